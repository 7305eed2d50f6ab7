// The text placement file: what each component line says with and without a timing library,
// unplaced and unconnected components, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "../placement/floorplan/floorplan_session.h"

namespace {

// A flip-flop fed by a NAND gate, and an inverter whose output goes nowhere.
const char kNetlist[] = R"(module top (clk, a, b, q);
  input clk, a, b;
  output q;
  wire n1, n2;
  NAND2X1 u1 (.A(a), .B(b), .Y(n1));
  DFFPOSX1 u2 (.D(n1), .CLK(clk), .Q(q));
  INVX1 u3 (.A(a), .Y(n2));
endmodule
)";

class TextPlacement : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text(kNetlist).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 50 -aspectratio 1").status, TCL_OK);
  }
  std::vector<std::string> lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static bool has(const std::vector<std::string>& all, const std::string& line) {
    for (const std::string& l : all)
      if (l == line) return true;
    return false;
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

TEST_F(TextPlacement, RefusalsWriteNothing) {
  const std::string file = scratch_.file("early.txt");
  Result r = run("save_practicalformat " + file);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before "
                       "Saving Design Data in Practical Format."),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(std::ifstream(file).good());

  ASSERT_EQ(run("io_place").status, TCL_OK);
  r = run("save_practicalformat " + scratch_.path + "/missing/dir/out.txt");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Unable to create file"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Complete"), std::string::npos) << r.out;
  for (const char* bad : {"save_practicalformat", "save_practicalformat -x", "save_practicalformat a b"})
    EXPECT_EQ(run(bad).status, TCL_ERROR) << bad;
}

TEST_F(TextPlacement, ComponentLinesWithoutAndWithTimingLibrary) {
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("set_component_location -coordinate {2 2} top/u1").status, TCL_OK);
  const std::string plain = scratch_.file("plain.txt");
  Result r = run("save_practicalformat " + plain);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // Once per component: the line, and its two repeats counted at the command's end.
  EXPECT_EQ(count(r.out, "WARNING: Timing Info is missing.\n"), 1u) << r.out;
  EXPECT_EQ(count(r.out, "WARNING: Timing Info is missing. (repeated 2 times)\n"), 1u) << r.out;
  std::vector<std::string> all = lines(plain);
  ASSERT_FALSE(all.empty());

  // The driven pins come from an independent reading of the netlist: u1 drives u2's D.
  static const std::regex u1(R"(^Component: top/u1 Cell_Type: NAND2X1 Width: \d+\.\d{3} Height: \d+\.\d{3} CCs: (.*)$)");
  bool seen = false;
  for (const std::string& l : all) {
    std::smatch m;
    if (!std::regex_match(l, m, u1)) continue;
    seen = true;
    EXPECT_NE(m[1].str().find("top/u2 (/D)"), std::string::npos) << l;
    EXPECT_NE(m[1].str().back(), ' ') << "the last entry ends the line: " << l;
  }
  EXPECT_TRUE(seen);
  struct Want {
    const char* line;
    bool present;
  } wants[] = {
      {"Component: top/u2 Location: UNPLACED", true},
      {"Component: top/u3 Location: UNPLACED", true},
      {"Component: top/u1 Location: UNPLACED", false},
      {"# Top-Level I/O Ports:", true},
      {"# Components CCs:", true},
  };
  for (const Want& w : wants) EXPECT_EQ(has(all, w.line), w.present) << w.line;
  bool u3line = false, placed = false;
  for (const std::string& l : all) {
    if (l.rfind("Component: top/u3 Cell_Type: INVX1 ", 0) == 0) {
      u3line = true;
      // The walk lists the driver itself at its output pin first; nothing else is driven.
      EXPECT_EQ(l.substr(l.find(" CCs: ")), " CCs: top/u3 (/Y)") << l;
    }
    if (l.rfind("Component: top/u1 Location: ", 0) == 0) placed = true;
  }
  EXPECT_TRUE(u3line);
  EXPECT_TRUE(placed);
  // Every port has its location line followed by the side it was placed on.
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].rfind("IO: ", 0) == 0 && all[i].find(" Location: ") != std::string::npos) {
      ASSERT_LT(i + 1, all.size());
      EXPECT_TRUE(std::regex_match(all[i + 1], std::regex("# (WEST|SOUTH|EAST|NORTH) SIDE"))) << all[i + 1];
    }

  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  const std::string timed = scratch_.file("timed.txt");
  r = run("save_practicalformat " + timed);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("Timing Info is missing"), std::string::npos);
  all = lines(timed);
  bool sequential = false, combinational = false, function = false;
  for (const std::string& l : all) {
    if (l.rfind("Component: top/u2 Cell_Type: DFFPOSX1 Cell_Timing_Type: Sequential ", 0) == 0) sequential = true;
    if (l.rfind("Component: top/u1 Cell_Type: NAND2X1 Cell_Timing_Type: Combinational ", 0) == 0) combinational = true;
    if (l.rfind("Component: top/u1, Output Pin: Y, Boolean Function: ", 0) == 0) function = true;
  }
  EXPECT_TRUE(sequential);
  EXPECT_TRUE(combinational);
  EXPECT_TRUE(function);
}

}  // namespace
