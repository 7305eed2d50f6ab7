// Reading an I/O assignment file of an outside place-and-route tool: where its pins land, the
// errors that stop the reading with their true line number, and the pins placed before an
// error staying placed.
#include <gtest/gtest.h>

#include <string>

#include "floorplan_session.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/core_sides.h"

namespace {

const char kNetlist[] = R"(module top (clk, data, q);
  input clk;
  input [7:0] data;
  output q;
  wire n1;
  NAND2X1 u1 (.A(data[3]), .B(data[0]), .Y(n1));
  DFFPOSX1 u2 (.D(n1), .CLK(clk), .Q(q));
endmodule
)";

std::string pin(const std::string& name, const std::string& offset, const std::string& width = "0.1") {
  return "    (pin name=\"" + name + "\" offset=" + offset + " layer=2 width=" + width +
         " depth=0.5 place_status=placed )\n";
}

std::string file_of(const std::string& side, const std::string& pins) {
  return "(globals\n    version = 3\n    io_order = default\n)\n(iopin\n  (" + side + "\n" + pins + "  )\n)\n";
}

class IoAssignmentFile : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text(kNetlist).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 50 -coreheight 50 -exactcore").status, TCL_OK);
  }
  Result load_io(const std::string& text) {
    const std::string file = scratch_.file("io" + std::to_string(++files_) + ".io");
    write_file(file, text);
    return run("load_innovus_io " + file);
  }
  // Side and offset of a port by its stored name, side -1 when it has no slot.
  std::pair<int, double> slot(const std::string& name) {
    const auto& ports = design[0].modules[design[0].topmodule].ports;
    for (uint64_t k = 0; k < ports.size(); ++k)
      if (ports[k].name == name) {
        double offset = 0;
        const int side = find_pin_in_coresides(k, 0, offset);
        return {side, offset};
      }
    ADD_FAILURE() << "no port " << name;
    return {-1, 0};
  }
  int files_ = 0;
};

TEST_F(IoAssignmentFile, PinWithoutBlanksAroundEqualsLandsOnItsSide) {
  const Result r = load_io(file_of("left", "    (pin name=\"clk\" offset=12.5 layer=2 width=0.1 depth=0.5 place_status=placed )\n"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Port clk Placed Successfully."), std::string::npos) << r.out;
  EXPECT_EQ(slot("clk"), std::make_pair(int(SIDE_WEST), 12.5));
  const plmodule_record& pm = plmodule(0, design[0].topmodule);
  const auto& ports = design[0].modules[design[0].topmodule].ports;
  for (size_t k = 0; k < ports.size(); ++k)
    if (ports[k].name == "clk") {
      EXPECT_EQ(pm.portpinx[k], 0.0);
      EXPECT_EQ(pm.portpiny[k], 12.5);
      EXPECT_EQ(pm.portpinside[k], SIDE_WEST);
    }
}

TEST_F(IoAssignmentFile, ErrorsStopWithTheirLine) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"closing bracket against the status word",
       "(iopin\n (left\n    (pin name=\"clk\" offset=1 layer=2 width=0.1 depth=0.5 place_status=placed)\n" +
           pin("q", "5") + " )\n)\n",
       "ERROR: Syntax Error at Line 4: Unexpected opening bracket."},
      {"offset 0", file_of("left", pin("clk", "0")), "ERROR: Syntax Error at Line 7: Invalid pin offset value."},
      {"width not a number", file_of("top", pin("clk", "1", "x")),
       "ERROR: Syntax Error at Line 7: Invalid pin width value."},
      {"name without quotes", "(iopin (left\n    (pin name=clk offset=1 layer=2 width=0.1 depth=0.5 place_status=x )\n",
       "ERROR: Syntax Error at Line 2: Expected quotes around pin name."},
      {"misspelt field", "(iopin (left\n    (pin name=\"clk\" ofset=1 layer=2 width=0.1 depth=0.5 place_status=x )\n",
       "ERROR: Syntax Error at Line 2: Expected offset field."},
      {"lone closing bracket on the first line", ")\n", "ERROR: Syntax Error at Line 1: Unexpected closing bracket."},
      {"bracket inside globals", "(globals\n  (x\n)\n", "ERROR: Syntax Error at Line 2: Unexpected opening bracket."},
      {"second section after iopin", file_of("left", pin("clk", "1")) + "(globals\n)\n",
       "ERROR: Syntax Error at Line 10: Unexpected opening bracket."},
      {"entry closed before its width", "(iopin (left\n    (pin name=\"clk\" offset=1 )\n",
       "ERROR: Syntax Error at Line 2: "},
      {"unknown port", file_of("left", pin("nosuch", "1")), "ERROR: Port nosuch NOT found"},
      {"bus bit beyond the bus", file_of("bottom", pin("data[9]", "3")), "ERROR: Port data|9 NOT found"},
  };
  for (const Case& c : cases) {
    const Result r = load_io(c.text);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
  }
  const Result r = run("load_innovus_io " + scratch_.path + "/none.io");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Unable to open Innovus IO file"), std::string::npos) << r.out;
}

TEST_F(IoAssignmentFile, BusBitsRepeatsAndBounds) {
  // data[3] is the bit port data|3; a port listed twice ends where its second entry puts it.
  Result r = load_io(file_of("bottom", pin("data[3]", "3") + pin("q", "10")) +
                     "(iopin (right\n" + pin("q", "20") + "))\n");
  // The file's second iopin section is refused, after its first section was applied.
  EXPECT_EQ(slot("data|3"), std::make_pair(int(SIDE_SOUTH), 3.0));
  EXPECT_EQ(slot("q"), std::make_pair(int(SIDE_SOUTH), 10.0));
  EXPECT_EQ(r.status, TCL_ERROR);
  r = load_io(file_of("right", pin("q", "20")));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Port q is Placed! Will be made floating"), std::string::npos) << r.out;
  EXPECT_EQ(slot("q"), std::make_pair(int(SIDE_EAST), 20.0));
  const auto& ports = design[0].modules[design[0].topmodule].ports;
  size_t qslots = 0;
  for (int s = 0; s < 4; ++s)
    for (const coresides_record& e : coresides[0][s])
      if (ports[e.port].name == "q") ++qslots;
  EXPECT_EQ(qslots, 1u) << "the old slot is gone";

  // Past the end of its side by more than half a pitch: the reading stops, the pin before stays.
  const double tolerance = (minimumpinspacingincoreside[1] + pinsize[1]) / 2;
  const std::string over = std::to_string(50.0 - 1.0 + tolerance + 0.01);
  const std::string within = std::to_string(50.0 - 1.0 + tolerance - 0.01);
  r = load_io(file_of("left", pin("clk", "7") + pin("data[0]", over, "1")));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("INFO: Pin data[0] is Out of Core Side Bounds"), std::string::npos) << r.out;
  EXPECT_EQ(slot("clk"), std::make_pair(int(SIDE_WEST), 7.0));
  EXPECT_EQ(slot("data|0").first, -1);
  r = load_io(file_of("left", pin("data[0]", within, "1")));
  EXPECT_EQ(r.status, TCL_OK) << r.out;
}

TEST_F(IoAssignmentFile, LongLineIsReadWhole) {
  // Blanks pad the entry far beyond two thousand characters: a reader that cut the line would
  // see the status field on a line of its own.
  const std::string padding(3000, ' ');
  const std::string entry =
      "    (pin name=\"clk\" offset=4 layer=2 width=0.1 depth=0.5" + padding + "place_status=placed )\n";
  ASSERT_GT(entry.size(), 2047u);
  const Result r = load_io(file_of("up", entry));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(slot("clk"), std::make_pair(int(SIDE_NORTH), 4.0));
}

TEST_F(IoAssignmentFile, NeedsAFloorplan) {
  clear_fptree();
  const Result r = load_io(file_of("left", pin("clk", "1")));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before loading an Innovus "
                       "I/O Pin Placement File."),
            std::string::npos)
      << r.out;
}

}  // namespace
