// DEF in and out: a DEF written by another tool loads with its placement and connections,
// bad files are refused with their line and leave nothing behind, DEF placement applies to a
// Verilog netlist whatever its names hold, and a saved DEF reads back to the same design.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "design_session.h"
#include "design_snapshot.h"
#include "placed_adder.h"
#include "../placement/pin_parameters.h"
#include "io/def_reader.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"

namespace {

class DefTest : public PlacedAdderSession {
 protected:
  void SetUp() override {
    DesignSession::SetUp();
    reset();
    unitvalue = 1000;  // what a file without UNITS reads in a fresh session
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  }
  // The adder by hand, and a blockage.
  void place_adder() {
    place_adder_cells(false);
    ASSERT_EQ(run("create_placement_blockage -bbox {30 30 40 50}").status, TCL_OK);
  }
  // The netlist of the pin tests: two cells and three ports, with the OSU pin layers named.
  void load_pin_netlist() {
    const std::string path = dir_.file("pins.v");
    write_file(path,
               "module t (a, b, y);\n  input a;\n  input b;\n  output y;\n  wire w;\n"
               "  NAND2X1 u1 ( .A(a), .B(b), .Y(w) );\n  INVX1 u2 ( .A(w), .Y(y) );\nendmodule\n");
    ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
    ASSERT_EQ(run("reset_layers_info").status, TCL_OK);  // the pin grid from the two layers
    ASSERT_EQ(run("load_verilog " + path).status, TCL_OK);
  }
  // The statements of the PINS section (of `count` pins) of the file `save_def -nets` writes to
  // `name` in the test's folder; the whole file when it has no such section.
  std::string written_pins_section(const std::string& name, int count) {
    const std::string out = dir_.file(name);
    EXPECT_EQ(run("save_def -nets " + out).status, TCL_OK);
    const std::string all = read_file(out), head = "PINS " + std::to_string(count) + " ;\n";
    const size_t from = all.find(head), to = all.find("END PINS");
    return from == std::string::npos || to == std::string::npos ? all
                                                                : all.substr(from + head.size(), to - from - head.size());
  }
  // A file `saved` written to `out` by `save_def -nets` reads back, in a fresh session, to itself.
  void expect_reads_back_to_itself(const std::string& out, const std::string& saved) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const Result again = run("load_def " + out);
    ASSERT_EQ(again.status, TCL_OK) << again.out;
    const std::string out2 = out + ".again.def";
    ASSERT_EQ(run("save_def -nets " + out2).status, TCL_OK);
    const std::string saved2 = read_file(out2);
    EXPECT_EQ(saved2.substr(saved2.find("DESIGN t")), saved.substr(saved.find("DESIGN t")));
  }
  std::string def_path(const std::string& text) {
    const std::string p = dir_.file("t" + std::to_string(++files_) + ".def");
    write_file(p, text);
    return p;
  }
  ScratchDir dir_;
  int files_ = 0;
};

const std::string kAdderDef = kDesignData + "def/adder_qflow.def";

struct placed {
  std::string cell;
  double x, y;
  std::string orientation;
};

// The components of a DEF file as an independent reading sees them (one statement per line).
std::map<std::string, placed> def_components(const std::string& path, double units, double ox, double oy) {
  std::map<std::string, placed> out;
  std::ifstream in(path);
  std::string line;
  static const std::regex re(R"(^- (\S+) (\S+)\s*\+ (?:PLACED|FIXED) \( (-?\d+) (-?\d+) \) (\S+) ;)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, re))
      out[m[1]] = {m[2], std::stod(m[3]) / units - ox, std::stod(m[4]) / units - oy, m[5]};
  return out;
}

// Net name -> its (component, pin) pairs and PIN names, from the DEF text.
std::map<std::string, std::vector<std::pair<std::string, std::string>>> def_nets(const std::string& path) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> nets;
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  const size_t from = text.find("\nNETS "), to = text.find("END NETS");
  std::istringstream body(text.substr(from, to - from));
  std::string tok, net;
  std::getline(body, tok);  // the NETS line
  std::getline(body, tok);
  std::vector<std::string> words;
  while (body >> tok)
    if (tok != "(" && tok != ")") words.push_back(tok);
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "-") {
      net = words[++i];
      nets[net];
    } else if (words[i] == ";") {
      net.clear();
    } else if (!net.empty() && i + 1 < words.size()) {
      nets[net].emplace_back(words[i], words[i + 1]);
      ++i;
    }
  }
  return nets;
}

TEST_F(DefTest, AdderFromAnotherToolLandsWhereTheFileSaysWithItsConnections) {
  const Result r = run("load_def " + kAdderDef);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Die Origin in DEF is displaced by (-200.000, -160.000)"), std::string::npos);
  EXPECT_NE(r.out.find("WARNING: DEF File has no ROW Statements"), std::string::npos);
  EXPECT_EQ(defloaded[0], 1);
  EXPECT_EQ(verilogloaded[0], 0);
  EXPECT_EQ(dieareax[0], 800.0);
  EXPECT_EQ(dieareay[0], 640.0);
  const DesignStep& d = design[0];
  ASSERT_EQ(d.modules.name(d.topmodule), "adder");
  EXPECT_EQ(d.modules[d.topmodule].ports.size(), 385u);

  const auto expected = def_components(kAdderDef, 100, -200, -160);
  ASSERT_EQ(expected.size(), 710u);
  uint64_t count = 0;
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>&) { ++count; });
  EXPECT_EQ(count, 710u);
  for (const auto& [name, p] : expected) {
    hashref c;
    ASSERT_TRUE(d.components.find("adder/" + name, c)) << name;
    const ComponentRec& rec = d.components[c];
    EXPECT_EQ(library.libhash.name(rec.libcell), p.cell) << name;
    EXPECT_NEAR(rec.x, p.x, 1e-9) << name;
    EXPECT_NEAR(rec.y, p.y, 1e-9) << name;
    EXPECT_EQ(kOrientations[rec.orientation], p.orientation) << name;
    EXPECT_EQ(cc_component_state(0, c), CC_PLACED) << name;
  }

  // Every net joins exactly the pins the file lists: each pin's connections are the others.
  const auto nets = def_nets(kAdderDef);
  ASSERT_EQ(nets.size(), 966u);
  for (const auto& [net, pins] : nets) {
    std::set<std::string> members;
    for (const auto& [comp, pin] : pins) {
      std::string port = pin;
      if (comp == "PIN") {
        const size_t open = port.rfind('[');
        if (open != std::string::npos) port = port.substr(0, open) + "|" + port.substr(open + 1, port.size() - open - 2);
      }
      members.insert(comp == "PIN" ? "adder/" + port : "adder/" + comp + "/" + pin);
    }
    if (members.size() >= HIGHFANOUT) continue;
    for (const std::string& m : members) {
      hashref g;
      ASSERT_TRUE(d.gatepins.find(m, g)) << net << ": " << m;
      std::set<std::string> others;
      for (hashref o : d.gatepins[g].cons) others.insert(d.gatepins.name(o));
      std::set<std::string> want = members;
      want.erase(m);
      EXPECT_EQ(others, want) << net << ": " << m;
    }
  }
  EXPECT_EQ(run("load_def " + kAdderDef).status, TCL_ERROR);
}

TEST_F(DefTest, BadFilesAreRefusedWithTheirLineAndLeaveTheStepEmpty) {
  const std::string head = "VERSION 5.7 ;\nDESIGN t ;\n";
  const std::string die = "DIEAREA ( 0 0 ) ( 20000 20000 ) ;\n";
  const std::string comps = "COMPONENTS 1 ;\n- u1 INVX1 + PLACED ( 1000 2000 ) N ;\nEND COMPONENTS\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"zero units", head + "UNITS DISTANCE MICRONS 0 ;\n" + die + comps, "Syntax Error at Line 3: 0"},
      {"negative units", head + "UNITS DISTANCE MICRONS -5 ;\n" + die + comps, "Syntax Error at Line 3: -5"},
      {"words as units", head + "UNITS DISTANCE MICRONS many ;\n" + die + comps, "Syntax Error at Line 3: many"},
      {"two units", head + "UNITS DISTANCE MICRONS 100 ;\nUNITS DISTANCE MICRONS 100 ;\n" + die + comps,
       "Syntax Error at Line 4: UNITS"},
      {"two die areas", head + die + die + comps, "Syntax Error at Line 4: DIEAREA"},
      {"first line counted as 1", "DIEAREA ( 0 0 ) ( 1 1 ) ; DIEAREA ( 0 0 ) ( 1 1 ) ;\n" + comps,
       "Syntax Error at Line 1: DIEAREA"},
      {"missing dash", head + die + "COMPONENTS 1 ;\nu1 INVX1 ;\nEND COMPONENTS\n",
       "Expected - Character for COMPONENTS Section"},
      {"missing end", head + die + "COMPONENTS 1 ;\n- u1 INVX1 + PLACED ( 0 0 ) N ;\nPINS 0 ;\nEND PINS\n",
       "Syntax Error at Line 6: Missing END COMPONENTS"},
      {"no semicolon after header", head + die + "COMPONENTS 1\n- u1 INVX1 ;\nEND COMPONENTS\n",
       "Expected ; Character for COMPONENTS Section"},
      {"unknown cell", head + die + "COMPONENTS 1 ;\n- u1 NOSUCHCELL + PLACED ( 0 0 ) N ;\nEND COMPONENTS\n",
       "Syntax Error at Line 5: DEF library cell does not match to any stored library component."},
      {"unknown row site", head + die + "ROW r0 nosite 0 0 N DO 10 BY 1 STEP 800 0 ;\n" + comps,
       "Unable to find Library Row Site."},
      {"row count off the core", head + die +
           "PROPERTYDEFINITIONS\nDESIGN FE_CORE_BOX_LL_X REAL 0 ;\nDESIGN FE_CORE_BOX_UR_X REAL 16 ;\n"
           "DESIGN FE_CORE_BOX_LL_Y REAL 0 ;\nDESIGN FE_CORE_BOX_UR_Y REAL 20 ;\nEND PROPERTYDEFINITIONS\n"
           "ROW r0 core 0 0 N DO 20 BY 1 STEP 800 0 ;\n" + comps,
       "Rows Number Times Row Height do not Match"},
      {"pin without direction", head + die + comps + "PINS 1 ;\n- a + NET a + PLACED ( 0 0 ) N ;\nEND PINS\n",
       "DEF Top-Level I/O (PIN) DIRECTION ERROR."},
      {"net to an unknown component", head + die + comps + "NETS 1 ;\n- n1 ( u9 A ) ( u1 Y ) ;\nEND NETS\n",
       "Unable to find DEF Component in NETS section."},
      {"net to an unknown pin", head + die + comps + "NETS 1 ;\n- n1 ( u1 Q ) ;\nEND NETS\n",
       "Unable to find Library Pin."},
      {"a net's connection of one word", head + die + comps + "NETS 1 ;\n- n1 ( u1 Y ) ( u1 ) ;\nEND NETS\n",
       "Syntax Error at Line 8: u1"},
      {"outputs that nothing drives", head + die + comps +
           "PINS 2 ;\n- a + NET a + DIRECTION OUTPUT ;\n- b + NET b + DIRECTION OUTPUT ;\nEND PINS\n"
           "NETS 1 ;\n- n1 ( PIN a ) ( PIN b ) ( u1 A ) ;\nEND NETS\n",
       "No Recognised Output Pin exists for unsupported NET feedthrough statement."},
      {"a net's PIN that is no pin", head + die + comps +
           "PINS 1 ;\n- a + NET a + DIRECTION INPUT ;\nEND PINS\n"
           "NETS 1 ;\n- n1 ( PIN a ) ( PIN zz ) ( u1 A ) ;\nEND NETS\n",
       "Syntax Error at Line 11: NET PIN not declared in the PINS Section."},
      {"no components", head + die, "ERROR: Invalid DEF file"},
      {"a row of more sites than 64 bits count", head + die +
           "ROW r0 core 0 0 N DO 18446744073709551616 BY 1 STEP 800 0 ;\n" + comps,
       "Syntax Error at Line 4: 18446744073709551616"},
      {"a row 1e30 sites high", head + die + "ROW r0 core 0 0 N DO 25 BY 1e30 STEP 800 0 ;\n" + comps,
       "Syntax Error at Line 4: 1e30"},
      {"a row of half a site", head + die + "ROW r0 core 0 0 N DO 2.5 BY 1 STEP 800 0 ;\n" + comps,
       "Syntax Error at Line 4: 2.5"},
      {"a PIN on two nets", head + die + comps +
           "PINS 2 ;\n- a + NET a + DIRECTION INPUT ;\n- b + NET b + DIRECTION INPUT ;\nEND PINS\n"
           "NETS 2 ;\n- a ( PIN a ) ( u1 A ) ;\n- b ( PIN b ) ( PIN a ) ;\nEND NETS\n",
       "Syntax Error at Line 13: PIN on two NETS."},
      {"a pin's layer without its rectangle", head + die + comps +
           "PINS 1 ;\n- a + NET a + DIRECTION INPUT + LAYER metal2 ( 0 0 ) + PLACED ( 0 0 ) N ;\nEND PINS\n",
       "Syntax Error at Line 8: +"},
  };
  for (const Case& c : cases) {
    const Result r = run("load_def " + def_path(c.text));
    EXPECT_EQ(r.status, TCL_ERROR) << c.what;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(defloaded[0], 0) << c.what;
    EXPECT_EQ(flowdata[0], 0) << c.what;
    EXPECT_EQ(componentnum(0), 0u) << c.what;
    EXPECT_TRUE(deffilenames[0].empty()) << c.what;
  }
  // The step still takes a good file afterwards.
  const Result good = run("load_def " + def_path(head + die + comps));
  EXPECT_EQ(good.status, TCL_OK) << good.out;
}

TEST_F(DefTest, FileDetailsThatMustNotChangeTheResult) {
  const std::string body =
      "DIEAREA ( 1000 1000 ) ( 41000 21000 ) ;\n"
      "COMPONENTS 2 ;\n"
      "- u1 INVX1 + PLACED ( 101000 201000 ) FN + HALO 1000 2000 3000 4000 ;\n"
      "- u2 INVX1 + SOURCE NETLIST ;\n"
      "END COMPONENTS\n"
      "PINS 1 ;\n- a + NET a + DIRECTION INPUT + USE SIGNAL; + PLACED ( 1000 5000 ) E ;\nEND PINS\n"
      "NETS 1 ;\n- a ( PIN a ) ( u1 A ) ;\nEND NETS\nEND DESIGN\n";
  struct Case {
    const char* what;
    std::string text;
    double x, y;
  } cases[] = {
      {"comment line and blanks before #", "# DESIGN x ;\nDESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\n" + body, 100, 200},
      // The words of a comment are no statement: the UNITS after them are read (the file before
      // left 1000).
      {"comment after a statement", "DESIGN t ; # placed elsewhere\nUNITS DISTANCE MICRONS 2000 ;\n" + body, 50, 100},
      {"units 2000 halve", "DESIGN t ;\nUNITS DISTANCE MICRONS 2000 ;\n" + body, 50, 100},
      {"CRLF line ends", std::regex_replace("DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\n" + body,
                                            std::regex("\n"), "\r\n"),
       100, 200},
  };
  for (const Case& c : cases) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const Result r = run("load_def " + def_path(c.text));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("WARNING: COMPONENT u2 is not PLACED or FIXED!"), std::string::npos) << c.what;
    const DesignStep& d = design[0];
    hashref u1, u2;
    ASSERT_TRUE(d.components.find("t/u1", u1)) << c.what;
    ASSERT_TRUE(d.components.find("t/u2", u2)) << c.what;
    EXPECT_NEAR(d.components[u1].x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(d.components[u1].y, c.y, 1e-9) << c.what;
    EXPECT_EQ(d.components[u1].orientation, 2) << c.what;
    EXPECT_EQ(cc_component_state(0, u2), CC_NOTPLACED) << c.what;
    // The glued "SIGNAL;" closes nothing: the pin still has its placement.
    const plmodule_record& top = plmodule(0, d.topmodule);
    ASSERT_EQ(top.portpinx.size(), 1u) << c.what;
    EXPECT_EQ(top.portpinside[0], 0) << c.what;  // E: the west side
  }
}

TEST_F(DefTest, IncrementalPlacementOfAVerilogNetlistWithNamesTclWouldRead) {
  const std::string v = dir_.file("odd.v");
  write_file(v,
             "module odd (\\in[0] , \\x$exit , out);\n"
             "  input \\in[0] ;\n  input \\x$exit ;\n  output out;\n  wire \\w$1 ;\n"
             "  NAND2X1 \\u[3]$x ( .A(\\in[0] ), .B(\\x$exit ), .Y(\\w$1 ) );\n"
             "  INVX1 \\v[exit]\"x ( .A(\\w$1 ), .Y(out) );\nendmodule\n");
  ASSERT_EQ(run("load_verilog " + v).status, TCL_OK);
  const std::string def = def_path(
      "DESIGN odd ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 40000 40000 ) ;\n"
      "COMPONENTS 2 ;\n- \\u[3]$x NAND2X1 + PLACED ( 8000 10000 ) FS ;\n"
      "- \\v[exit]\"x INVX1 + FIXED ( 16000 20000 ) N + HALO 800 0 800 0 ;\nEND COMPONENTS\n"
      "PINS 1 ;\n- \\x$exit + NET \\x$exit + DIRECTION INPUT + PLACED ( 0 20000 ) E ;\nEND PINS\n");
  const Result r = run("load_def " + def);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("incremental mode"), std::string::npos);
  const DesignStep& d = design[0];
  hashref u, w;
  ASSERT_TRUE(d.components.find("odd/\\u[3]$x", u));
  ASSERT_TRUE(d.components.find("odd/\\v[exit]\"x", w));
  EXPECT_EQ(d.components[u].x, 8.0);
  EXPECT_EQ(d.components[u].y, 10.0);
  EXPECT_EQ(d.components[u].orientation, 3);
  EXPECT_EQ(d.components[w].x, 16.0);
  EXPECT_EQ(cc_component_state(0, w), CC_FIXED);
  EXPECT_EQ(verilogloaded[0], 1);
  EXPECT_EQ(defloaded[0], 0);
  ASSERT_EQ(plblockages[0].size(), 1u);  // the halo
  EXPECT_NEAR(plblockages[0][0].x, 15.2, 1e-9);
}

TEST_F(DefTest, IncrementalReportsComponentsTheNetlistLacksAndKeepsIt) {
  ASSERT_EQ(run("load_verilog " + std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v").status, TCL_OK);
  const uint64_t components = componentnum(0);
  const Result r = run("load_def " + kAdderDef);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: DEF Component XOR2X1_10 NOT found in the Verilog Netlist."), std::string::npos);
  EXPECT_NE(r.out.find("ERROR: 710 DEF Components are NOT in the Verilog Netlist."), std::string::npos);
  EXPECT_EQ(verilogloaded[0], 1);
  EXPECT_EQ(componentnum(0), components);
  EXPECT_EQ(run("list_component {adder/_0581_}").status, TCL_OK);
}

// The two cells of the pin netlist placed, and the pins given (one "- " statement each).
std::string pin_def(const std::string& die, const std::string& pins) {
  size_t count = 0;
  for (size_t at = pins.find("- "); at != std::string::npos; at = pins.find("\n- ", at + 1)) ++count;
  return "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) " + die +
         " ;\nCOMPONENTS 2 ;\n- u1 NAND2X1 + PLACED ( 8000 10000 ) N ;\n- u2 INVX1 + PLACED ( 16000 20000 ) FS ;\n"
         "END COMPONENTS\nPINS " + std::to_string(count) + " ;\n" + pins + "END PINS\n";
}

// A pin on a die edge within a pitch of a corner (where another tool's DEF, or this program's
// own of such a file, puts it) stays on its edge: the point is not snapped off the die onto the
// other side's line first, which left no slot there and refused the whole file.
TEST_F(DefTest, IncrementalPinsOnAnEdgeNearACornerStayOnTheirEdge) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  load_pin_netlist();
  if (HasFatalFailure()) return;
  struct Case {
    const char* what;
    const char* point;
    int side;
    double offset;  // along the side, on the pin grid of its layer
  };
  const Case cases[] = {
      {"the South edge 0.2 um from the East side", "( 39800 40000 )", SIDE_SOUTH, 39.6},
      {"the South-East corner", "( 40000 40000 )", SIDE_SOUTH, 39.6},
      {"the East edge 0.2 um from the South side", "( 40000 39800 )", SIDE_EAST, 39.5},
      {"the West edge", "( 0 20000 )", SIDE_WEST, 20.5},
  };
  for (const Case& c : cases) {
    const std::string def = def_path(pin_def("( 40000 40000 )",
                                             std::string("- a + NET a + DIRECTION INPUT + PLACED ") + c.point +
                                                 " N ;\n- b + NET b + DIRECTION INPUT + PLACED ( 20000 0 ) N ;\n"
                                                 "- y + NET y + DIRECTION OUTPUT + PLACED ( 0 10000 ) N ;\n"));
    const Result r = run("load_def " + def);
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    const auto& ports = design[0].modules[design[0].topmodule].ports;
    uint64_t a = ports.size();
    for (uint64_t p = 0; p < ports.size(); ++p)
      if (ports[p].name == "a") a = p;
    ASSERT_LT(a, ports.size()) << c.what;
    double offset = -1;
    EXPECT_EQ(find_pin_in_coresides(a, 0, offset), c.side) << c.what;
    EXPECT_NEAR(offset, c.offset, 1e-9) << c.what;
  }
}

// A DEF that builds the design puts each pin on the side it stands on: where its orientation
// names another side (another tool's N for every pin, say), the side of its point, as the load
// onto a netlist takes it; the side's table had a pin of the North edge on the South side,
// where it refused a later pin of that side as overlapping it. Pins outside the die stay where
// the file has them (another tool's unplaced pins stand anywhere), with a WARNING, where they
// were kept without a word.
TEST_F(DefTest, BuiltPinsTakeTheSideTheyStandOnAndThoseOffTheDieAreSaid) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
  ASSERT_EQ(run("reset_layers_info").status, TCL_OK);
  struct Case {
    const char* what;
    const char* place;  // of pin a, die 40 x 40
    int side;
    double x, y;
    const char* warning;
  };
  const Case cases[] = {
      {"the South edge, N as written here", "( 20000 40000 ) N", SIDE_SOUTH, 20, 40, nullptr},
      {"the North edge, N as another tool writes it", "( 20000 0 ) N", SIDE_NORTH, 20, 0, nullptr},
      {"the West edge, N", "( 0 20000 ) N", SIDE_WEST, 0, 20, nullptr},
      {"the East edge, S", "( 40000 20000 ) S", SIDE_EAST, 40, 20, nullptr},
      {"the East edge, W as written here", "( 40000 20000 ) W", SIDE_EAST, 40, 20, nullptr},
      {"the North-West corner, E", "( 0 0 ) E", SIDE_WEST, 0, 0, nullptr},
      {"the North-West corner, S", "( 0 0 ) S", SIDE_NORTH, 0, 0, nullptr},
      {"an orientation of no side", "( 20000 0 ) FN", SIDE_NORTH, 20, 0,
       "WARNING: PIN a has invalid orientation (not N, S, E or W)!"},
      {"1 um below the die", "( 20000 41000 ) N", SIDE_SOUTH, 20, 41,
       "WARNING: 1 placed PINs stand outside the Die (40.000 x 40.000), the first PIN a at (20.000, 41.000): place "
       "them again (io_place) before placement."},
      {"2 um left of the die", "( -2000 30000 ) E", SIDE_WEST, -2, 30,
       "WARNING: 1 placed PINs stand outside the Die (40.000 x 40.000), the first PIN a at (-2.000, 30.000)"},
      {"10 um beyond the die's East side", "( 50000 20000 ) N", SIDE_EAST, 50, 20,
       "WARNING: 1 placed PINs stand outside the Die (40.000 x 40.000), the first PIN a at (50.000, 20.000)"},
  };
  const std::string other = "- b + NET b + DIRECTION INPUT + PLACED ( 10000 40000 ) N ;\n";
  for (const Case& c : cases) {
    const Result r =
        run("load_def " + def_path(pin_def("( 40000 40000 )", std::string("- a + NET a + DIRECTION INPUT + PLACED ") +
                                                              c.place + " ;\n" + other)));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("outside the Die") != std::string::npos ||
                  r.out.find("invalid orientation") != std::string::npos,
              c.warning != nullptr)
        << c.what << "\n" << r.out;
    if (c.warning) {
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << c.what << "\n" << r.out;
    }
    const plmodule_record& top = plmodule(0, design[0].topmodule);
    const auto& ports = design[0].modules[design[0].topmodule].ports;
    ASSERT_EQ(ports.size(), 2u) << c.what;
    const uint64_t a = ports[0].name == "a" ? 0 : 1;
    double offset = -1;
    EXPECT_EQ(find_pin_in_coresides(a, 0, offset), c.side) << c.what;
    EXPECT_EQ(top.portpinside[a], c.side) << c.what;
    EXPECT_NEAR(top.portpinx[a], c.x, 1e-9) << c.what;
    EXPECT_NEAR(top.portpiny[a], c.y, 1e-9) << c.what;
    // The South side's slot at x = 20 is free unless pin a holds it.
    const Result moved = run("set_port_location -coordinate {20 40} b");
    EXPECT_EQ(moved.status, c.side == SIDE_SOUTH && c.x == 20 ? TCL_ERROR : TCL_OK) << c.what << "\n" << moved.out;
    reset();
    unitvalue = 1000;
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
    ASSERT_EQ(run("reset_layers_info").status, TCL_OK);
  }
}

// A die that is not a whole number of rows high, from a DEF without ROW statements or with a
// core box: the rows laid over it stop at the last one the die holds, so that the legaliser
// keeps every cell inside the die, where the nearest whole number of rows put a row half past
// it and cells in that row; the same file with its rows is taken onto a netlist, where the
// rows of the core box were counted to the nearest whole number and the file refused.
TEST_F(DefTest, RowsOfADieOfHalfARowKeepTheCellsInsideIt) {
  // Site 0.8 x 10; a die 4.5 rows high; u2 and u3 nearest to the half row.
  const std::string cells =
      "COMPONENTS 3 ;\n- u1 NAND2X1 + PLACED ( 8000 10000 ) N ;\n- u2 INVX1 + PLACED ( 16000 38000 ) N ;\n"
      "- u3 INVX1 + PLACED ( 24000 39000 ) N ;\nEND COMPONENTS\n";
  const std::string head = "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 40000 45000 ) ;\n";
  const Result r = run("load_def " + def_path(head + cells));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(rownum(0), 4u);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  const DesignStep& d = design[0];
  d.components.for_each([&](hashref h, const auto& slot) {
    const ComponentRec& c = slot.rec;
    EXPECT_LE(c.y + library.libhash[c.libcell].height, dieareay[0] + 1e-9) << d.components.name(h) << " at " << c.y;
  });
  // Onto the netlist of the three cells, the core box as high as the die and its four rows.
  reset();
  unitvalue = 1000;
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  const std::string v = dir_.file("three.v");
  write_file(v, "module t (a, b, y);\n  input a, b;\n  output y;\n  wire w, x;\n"
                "  NAND2X1 u1 ( .A(a), .B(b), .Y(w) );\n  INVX1 u2 ( .A(w), .Y(x) );\n  INVX1 u3 ( .A(x), .Y(y) );\n"
                "endmodule\n");
  ASSERT_EQ(run("load_verilog " + v).status, TCL_OK);
  std::string rows;
  for (int i = 0; i < 4; ++i)
    rows += "ROW r" + std::to_string(i) + " core 0 " + std::to_string(i * 10000) + " N DO 50 BY 1 STEP 800 0 ;\n";
  const std::string box =
      "PROPERTYDEFINITIONS\nDESIGN FE_CORE_BOX_LL_X REAL 0 ;\nDESIGN FE_CORE_BOX_UR_X REAL 40 ;\n"
      "DESIGN FE_CORE_BOX_LL_Y REAL 0 ;\nDESIGN FE_CORE_BOX_UR_Y REAL 45 ;\nEND PROPERTYDEFINITIONS\n";
  const Result onto = run("load_def " + def_path(head + box + rows + cells));
  ASSERT_EQ(onto.status, TCL_OK) << onto.out;
  EXPECT_EQ(rownum(0), 4u);
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  d.components.for_each([&](hashref h, const auto& slot) {
    const ComponentRec& c = slot.rec;
    EXPECT_LE(c.y + library.libhash[c.libcell].height, dieareay[0] + 1e-9) << d.components.name(h) << " at " << c.y;
  });
}

// Placement blockages of a file whose rows do not start at a multiple of the row height from
// the die corner (another tool's die origin): each blocks the rows the file puts it on, counted
// from the core corner as the rows are, and one on the top row is not cut to half a row and
// refused; one less than a row high blocks the row it stands in. Site 0.8 x 10; the die from (2, 4) um, the rows at 9, 19, 29 and 39 um (5 to 35 um
// from the die corner), 25 sites from x = 3 um.
TEST_F(DefTest, BlockagesLandOnTheRowsTheFileGivesThem) {
  std::string rowtext;
  for (int i = 0; i < 4; ++i)
    rowtext += "ROW r" + std::to_string(i) + " core 3000 " + std::to_string(9000 + i * 10000) +
            (i % 2 ? " N" : " FS") + " DO 25 BY 1 STEP 800 0 ;\n";
  const std::string head = "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 2000 4000 ) ( 26000 54000 ) ;\n" +
                           rowtext + "COMPONENTS 1 ;\n- u1 INVX1 + PLACED ( 3000 9000 ) FS ;\nEND COMPONENTS\n";
  struct Case {
    const char* what;
    const char* rect;  // in database units
    double y, height;  // from the die corner, um
    size_t row;        // the one row it blocks
  } cases[] = {
      {"the second row exactly", "( 15000 19000 ) ( 20000 29000 )", 15, 10, 1},
      {"the top row exactly", "( 15000 39000 ) ( 20000 49000 )", 35, 10, 3},
      {"the first row, a little off", "( 15000 9400 ) ( 20000 18600 )", 5, 10, 0},
      // Less than a row high: the whole row it stands in is kept free, where the load failed.
      {"a fifth of the second row", "( 15000 21000 ) ( 20000 23000 )", 15, 10, 1},
      {"a sliver at the top row's top", "( 15000 48500 ) ( 20000 49000 )", 35, 10, 3},
  };
  // Onto a netlist the core is the file's core box.
  const std::string box =
      "PROPERTYDEFINITIONS\nDESIGN FE_CORE_BOX_LL_X REAL 3 ;\nDESIGN FE_CORE_BOX_UR_X REAL 23 ;\n"
      "DESIGN FE_CORE_BOX_LL_Y REAL 9 ;\nDESIGN FE_CORE_BOX_UR_Y REAL 49 ;\nEND PROPERTYDEFINITIONS\n";
  const std::string v = dir_.file("one.v");
  write_file(v, "module t (a, y);\n  input a;\n  output y;\n  INVX1 u1 ( .A(a), .Y(y) );\nendmodule\n");
  for (const Case& c : cases) {
    for (bool onto : {false, true}) {
      reset();
      unitvalue = 1000;
      ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
      if (onto) {
        ASSERT_EQ(run("load_verilog " + v).status, TCL_OK);
      }
      const Result r = run("load_def " + def_path((onto ? box : "") + head + "BLOCKAGES 1 ;\n- PLACEMENT RECT " +
                                                  c.rect + " ;\nEND BLOCKAGES\nEND DESIGN\n"));
      ASSERT_EQ(r.status, TCL_OK) << c.what << (onto ? " onto the netlist" : "") << "\n" << r.out;
      ASSERT_NEAR(coreyoffset[0], 5.0, 1e-9) << c.what;
      ASSERT_EQ(plblockages[0].size(), 1u) << c.what;
      EXPECT_NEAR(plblockages[0][0].y, c.y, 1e-9) << c.what << (onto ? " onto the netlist" : "");
      EXPECT_NEAR(plblockages[0][0].height, c.height, 1e-9) << c.what << (onto ? " onto the netlist" : "");
      std::vector<size_t> blocked;
      for (size_t k = 0; k < rows[0].size(); ++k)
        for (const rows_element_record& e : rows[0][k].elements)
          if (e.kind == ROWELEMENT_BLOCKAGE) blocked.push_back(k);
      EXPECT_EQ(blocked, std::vector<size_t>{c.row}) << c.what << (onto ? " onto the netlist" : "");
    }
  }
}

// A placement blockage drawn as a POLYGON blocks what the polygon covers: a rectilinear one as
// the rectangles that make it up, a slanted one as its bounding box, with a WARNING. Site 0.8 x
// 10, three rows of 20 sites.
TEST_F(DefTest, PolygonPlacementBlockagesKeepTheAreaTheyCover) {
  const std::string head = "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 30000 ) ;\n"
                           "ROW r0 core 0 0 N DO 20 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 20 BY 1 STEP 800 0 ;\n"
                           "ROW r2 core 0 20000 N DO 20 BY 1 STEP 800 0 ;\n"
                           "COMPONENTS 1 ;\n- u1 INVX1 + PLACED ( 12000 20000 ) N ;\nEND COMPONENTS\n";
  struct Case {
    const char* what;
    const char* shapes;                            // after "- PLACEMENT", database units
    std::vector<std::array<double, 4>> expected;  // x, y, width, height in um
    bool warned;
  } cases[] = {
      {"an L", "POLYGON ( 0 0 ) ( 8000 0 ) ( 8000 10000 ) ( 4000 10000 ) ( 4000 30000 ) ( 0 30000 )",
       {{0, 0, 8, 10}, {0, 10, 4, 20}}, false},
      {"a rectangle drawn as a polygon", "POLYGON ( 8000 0 ) ( 16000 0 ) ( 16000 20000 ) ( 8000 20000 )",
       {{8, 0, 8, 20}}, false},
      {"a polygon after a rectangle", "RECT ( 12000 0 ) ( 16000 10000 ) POLYGON ( 0 10000 ) ( 4000 10000 ) "
       "( 4000 30000 ) ( 0 30000 )", {{12, 0, 4, 10}, {0, 10, 4, 20}}, false},
      {"a slanted edge", "POLYGON ( 0 0 ) ( 8000 0 ) ( 4000 10000 )", {{0, 0, 8, 10}}, true},
  };
  for (const Case& c : cases) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const Result r = run("load_def " + def_path(head + "BLOCKAGES 1 ;\n- PLACEMENT " + c.shapes +
                                                " ;\nEND BLOCKAGES\nEND DESIGN\n"));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    std::vector<std::array<double, 4>> got;
    for (const plblockages_record& b : plblockages[0]) got.push_back({b.x, b.y, b.width, b.height});
    EXPECT_EQ(got, c.expected) << c.what << "\n" << r.out;
    EXPECT_EQ(r.out.find("POLYGONs with slanted edges") != std::string::npos, c.warned) << c.what << "\n" << r.out;
  }
  // A polygon of two points, or a point without its y, is refused with its line.
  for (const char* bad : {"POLYGON ( 0 0 ) ( 8000 0 )", "POLYGON ( 0 0 ) ( 8000 0 ) ( 8000"}) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const Result r = run("load_def " + def_path(head + "BLOCKAGES 1 ;\n- PLACEMENT " + bad +
                                                " ;\nEND BLOCKAGES\nEND DESIGN\n"));
    EXPECT_EQ(r.status, TCL_ERROR) << bad;
    EXPECT_NE(r.out.find("ERROR: Syntax Error at Line 11: POLYGON"), std::string::npos) << bad << "\n" << r.out;
    EXPECT_EQ(design[0].components.count(), 0u) << bad;
  }
}

// Pins that cannot all be placed refuse the file before anything changes: the placement, the
// die, the rows, the pins of the design and the units of its next save stay as they were.
TEST_F(DefTest, IncrementalFileWhosePinsDoNotFitChangesNothing) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  load_pin_netlist();
  if (HasFatalFailure()) return;
  const std::string pins =
      "- a + NET a + DIRECTION INPUT + PLACED ( 0 5000 ) N ;\n- b + NET b + DIRECTION INPUT + PLACED ( 0 15000 ) N ;\n"
      "- y + NET y + DIRECTION OUTPUT + PLACED ( 40000 10000 ) N ;\n";
  const Result placed = run("load_def " + def_path(pin_def("( 40000 40000 )", pins)) + " -fillrows");
  ASSERT_EQ(placed.status, TCL_OK) << placed.out;
  const std::string before = design_snapshot(0);
  const auto sides = coresides[0];
  const std::string clash =
      "- a + NET a + DIRECTION INPUT + PLACED ( 0 5000 ) N ;\n- b + NET b + DIRECTION INPUT + PLACED ( 0 5000 ) N ;\n"
      "- y + NET y + DIRECTION OUTPUT + PLACED ( 30000 10000 ) N ;\n";
  struct Case {
    const char* what;
    std::string def;
  };
  // In other units than the design's, which the next save keeps writing.
  auto in_units = [](std::string def) {
    return def.replace(def.find("MICRONS 1000"), 12, "MICRONS 2000");
  };
  const Case cases[] = {
      {"two pins on one slot of a smaller die", in_units(pin_def("( 30000 30000 )", clash))},
      {"a pin far past the end of its side",
       in_units(pin_def("( 30000 30000 )", "- a + NET a + DIRECTION INPUT + PLACED ( -2000 90000 ) N ;\n"))},
  };
  for (const Case& c : cases) {
    const Result r = run("load_def " + def_path(c.def) + " -fillrows");
    EXPECT_EQ(unitvalue, 1000u) << c.what;
    EXPECT_EQ(r.status, TCL_ERROR) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("ERROR: User-Specified Pin Location is Invalid."), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find("DEF (Incremental) Top-Level I/O (PIN) ERROR."), std::string::npos) << c.what;
    expect_same_lines(design_snapshot(0), before);
    EXPECT_EQ(coresides[0], sides) << c.what;
    EXPECT_EQ(run("check_placement_is_legal").status, TCL_OK) << c.what;
  }
}

// -fillrows puts into the rows only the cells that stand on one: a cell between two rows (the
// rows another tool's DEF leaves out, laid here from the core's edge) is not held by a row, so
// the legality check names it and detailed placement, which moves cells along their rows,
// refuses to start, where both took it for legal and the detailed placement overlapped cells.
TEST_F(DefTest, FillrowsLeavesCellsBetweenTheRowsOutOfThem) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  const std::string head = "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 40000 40000 ) ;\n";
  struct Case {
    const char* what;
    const char* y;      // of u2, in database units
    bool ontonetlist;   // the file applied to the Verilog netlist of its two cells
    bool legal;
  };
  const Case cases[] = {
      {"on a row", "20000", false, true},
      {"3.5 um above a row", "23500", false, false},
      {"a thousandth of a micron below a row", "19999", false, false},
      {"on a row, onto the netlist", "20000", true, true},
      {"3.5 um above a row, onto the netlist", "23500", true, false},
  };
  for (const Case& c : cases) {
    reset();
    unitvalue = 1000;
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    if (c.ontonetlist) load_pin_netlist();
    if (HasFatalFailure()) return;
    const std::string def = def_path(head + "COMPONENTS 2 ;\n- u1 NAND2X1 + PLACED ( 8000 10000 ) N ;\n- u2 INVX1 + PLACED ( 16000 " +
                                     c.y + " ) FS ;\nEND COMPONENTS\n");
    const Result r = run("load_def " + def + " -fillrows");
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    const Result legal = run("check_placement_is_legal");
    ASSERT_EQ(legal.status, TCL_OK) << c.what;
    EXPECT_EQ(result(), c.legal ? "1" : "0") << c.what << "\n" << legal.out;
    if (!c.legal) {
      EXPECT_NE(legal.out.find("Current cell (t/u2) is not placed in any rows"), std::string::npos) << c.what;
      EXPECT_EQ(legal.out.find("t/u1"), std::string::npos) << c.what;
      ASSERT_EQ(run("set_detail_place_density_bins_constraints -horizontal 2 -vertical 2 -target 1.0").status, TCL_OK);
      const Result dp = run("detail_place -optmode 0");
      EXPECT_EQ(dp.status, TCL_ERROR) << c.what << "\n" << dp.out;
      EXPECT_NE(dp.out.find("Component t/u2 is not in the placement rows"), std::string::npos) << c.what << dp.out;
    }
  }
}

TEST_F(DefTest, SavedDefReadsBackToTheSameDesignAndWritesTheSameFile) {
  place_adder();
  if (HasFatalFailure()) return;
  const std::string first = dir_.file("first.def"), second = dir_.file("second.def");
  const Result saved = run("save_def -nets " + first);
  ASSERT_EQ(saved.status, TCL_OK) << saved.out;
  const std::string before = design_snapshot(0);
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  const Result loaded = run("load_def " + first);
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  expect_same_lines(design_snapshot(0), before);
  ASSERT_EQ(run("save_def -nets " + second).status, TCL_OK);
  expect_same_lines(without_comments(read_file(second)), without_comments(read_file(first)));
}

// The writer's output, dates aside, is exactly the recorded one: a hierarchical netlist with
// escaped names, a bus, two-output cells, a cell driving a top-level output and an inner cell,
// every orientation, a fixed, an unplaced and an off-die component, written from the component
// table and from the rows; and the placed adder.
TEST_F(DefTest, SaveDefWritesTheRecordedFiles) {
  const Result loaded = run("load_verilog " + kDesignData + "def/saved_hier.v");
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  ASSERT_EQ(run("initialise_floorplan -utilisation 10 -aspectratio 1 -dietocoreoffset {5 5}").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  std::vector<std::string> names;
  design[0].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) { names.push_back(sl.name); });
  ASSERT_EQ(names.size(), 7u);
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    std::ostringstream cmd;
    cmd << (i == 2 ? "set_component_fixed_constraint" : "set_component_location") << " -coordinate {"
        << (i == 4 ? -1.25 : corexoffset[0] + 1.9 * double(i)) << " " << coreyoffset[0] + 1.4 * double(i % 3)
        << "} -orientation " << kOrientations[i % 8] << " {" << names[i] << "}";
    ASSERT_EQ(run(cmd.str()).status, TCL_OK) << cmd.str();
  }
  std::ostringstream blockage;
  blockage << "create_placement_blockage -bbox {" << corexoffset[0] + 1 << " " << coreyoffset[0] + 20 << " "
           << corexoffset[0] + 2.5 << " " << coreyoffset[0] + 40 << "}";
  const Result blocked = run(blockage.str());
  ASSERT_EQ(blocked.status, TCL_OK) << blocked.out;
  const std::string out = dir_.file("out.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  expect_same_lines(without_comments(read_file(out)), read_file(kDesignData + "def/saved_hier.def"));
  for (size_t i = 0; i < names.size(); ++i) {
    const Result placed = run("set_component_row_location -row " + std::to_string(i % 2) + " -offset " +
                              std::to_string(2 * i) + " {" + names[i] + "}");
    // The fixed cell stands in the row already, elsewhere than asked: refused, and it stays.
    ASSERT_EQ(placed.status, i == 2 ? TCL_ERROR : TCL_OK) << placed.out;
    if (i == 2) {
      EXPECT_NE(placed.out.find("Row X-offset Mismatch. Expected at X-offset of 4.000"), std::string::npos);
    }
  }
  ASSERT_EQ(run("save_def -legal -nets " + out).status, TCL_OK);
  expect_same_lines(without_comments(read_file(out)), read_file(kDesignData + "def/saved_hier_legal.def"));

  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  place_adder();
  if (HasFatalFailure()) return;
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const UnpackedGzip adder(kDesignData + "def/adder_saved.def.gz", "adder_saved.def");
  ASSERT_FALSE(adder.path.empty());
  expect_same_lines(without_comments(read_file(out)), read_file(adder.path));
}

// A file several times the writer's output block, with a name longer than the block, is written
// whole: every component where it is, every net with its pins, read back by an independent
// reading of the text.
TEST_F(DefTest, SaveDefOfAFileLargerThanItsOutputBlock) {
  const int n = 12000;
  const std::string longname(1536 * 1024, 'L');
  std::ostringstream in;
  in << "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 1000000 2000000 ) ;\nCOMPONENTS " << n + 1
     << " ;\n";
  std::map<std::string, std::string> want;  // name -> "cell x y orientation"
  for (int i = 0; i < n; ++i) {
    std::ostringstream place;
    place << (i % 100) * 5000 << " " << (i / 100) * 10000 << " ) " << kOrientations[i % 8];
    in << "- c" << i << " INVX1 + PLACED ( " << place.str() << " ;\n";
    want["c" + std::to_string(i)] = "INVX1 ( " + place.str();
  }
  in << "- " << longname << " INVX1 + PLACED ( 7000 3000 ) N ;\nEND COMPONENTS\n";
  want[longname] = "INVX1 ( 7000 3000 ) N";
  in << "PINS 1 ;\n- a + NET a + DIRECTION INPUT ;\nEND PINS\nNETS " << n << " ;\n- a ( PIN a ) ( c0 A ) ;\n";
  std::map<std::string, std::multiset<std::pair<std::string, std::string>>> wantnets;
  wantnets["a"] = {{"PIN", "a"}, {"c0", "A"}};
  for (int i = 0; i + 1 < n; ++i) {
    const std::string c = "c" + std::to_string(i), next = "c" + std::to_string(i + 1);
    in << "- n" << i << " ( " << c << " Y ) ( " << next << " A )" << (i == 0 ? " ( " + longname + " A )" : "")
       << " ;\n";
    wantnets[c + "_net_Y"] = {{c, "Y"}, {next, "A"}};
  }
  wantnets["c0_net_Y"].emplace(longname, "A");
  in << "END NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(in.str()));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out.substr(0, 2000);
  const std::string out = dir_.file("big.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);

  const std::string text = read_file(out);
  EXPECT_GT(text.size(), size_t(3) << 20);
  std::map<std::string, std::string> got;
  {
    const size_t from = text.find("\nCOMPONENTS "), to = text.find("END COMPONENTS");
    ASSERT_NE(to, std::string::npos);
    std::istringstream body(text.substr(from, to - from));
    std::string line, word;
    std::getline(body, line);
    std::getline(body, line);  // the COMPONENTS line
    std::vector<std::string> w;
    while (body >> word) w.push_back(word);
    // "- name cell + PLACED ( x y ) orientation ;"
    ASSERT_EQ(w.size() % 11, 0u);
    for (size_t i = 0; i + 10 < w.size(); i += 11) {
      ASSERT_EQ(w[i] + w[i + 3] + w[i + 10], "-+;") << i;
      got[w[i + 1]] = w[i + 2] + " ( " + w[i + 6] + " " + w[i + 7] + " ) " + w[i + 9];
    }
  }
  EXPECT_EQ(got.size(), want.size());
  for (const auto& [name, placed] : want) EXPECT_EQ(got[name], placed) << name.substr(0, 20);
  std::map<std::string, std::multiset<std::pair<std::string, std::string>>> gotnets;
  for (const auto& [net, pins] : def_nets(out)) gotnets[net] = {pins.begin(), pins.end()};
  EXPECT_TRUE(gotnets == wantnets) << gotnets.size() << " nets, " << wantnets.size() << " wanted";
  EXPECT_NE(text.find("\nEND NETS\n\nEND DESIGN\n"), std::string::npos);
}

// Nets of any fanout and bus bits: built straight into connections they give the same tables,
// in the same order, as through the module wire tables; a port on two nets is refused by both.
TEST_F(DefTest, NetsBuildTheSameTablesWithOrWithoutTheWireTables) {
  std::ostringstream comps, nets;
  const int cells = 400;
  for (int i = 0; i < cells; ++i) comps << "- u" << i << " INVX1 + PLACED ( " << (i % 40) * 2000 << " " << (i / 40) * 10000 << " ) N ;\n";
  comps << "- b0 BUFX2 + PLACED ( 0 110000 ) N ;\n";
  nets << "- clk ( PIN clk )";  // a special net on a port
  for (int i = 0; i < 200; ++i) nets << " ( u" << i << " A )";
  nets << " ;\n- big ( b0 Y )";  // an inner special net
  for (int i = 200; i < 350; ++i) nets << " ( u" << i << " A )";
  nets << " ;\n- bin ( PIN bin ) ( b0 A ) ;\n";
  for (int i = 350; i < 399; ++i) nets << "- n" << i << " ( u" << i << " Y ) ( u" << i + 1 << " A ) ;\n";
  nets << "- out[3] ( u399 Y ) ( PIN out[3] ) ;\n";
  const std::string text = "DESIGN hf ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 80000 120000 ) ;\nCOMPONENTS " +
                           std::to_string(cells + 1) + " ;\n" + comps.str() +
                           "END COMPONENTS\nPINS 3 ;\n- clk + NET clk + DIRECTION INPUT ;\n"
                           "- bin + NET bin + DIRECTION INPUT ;\n- out[3] + NET out[3] + DIRECTION OUTPUT ;\n"
                           "END PINS\nNETS 52 ;\n" + nets.str() + "END NETS\nEND DESIGN\n";
  std::string twice = text;
  twice.insert(twice.find("END NETS"), "- clk2 ( PIN clk ) ( u0 Y ) ;\n");
  for (const bool through : {false, true}) {
    defnetsthroughwires = through;
    const Result r = run("load_def " + def_path(twice));
    defnetsthroughwires = false;
    EXPECT_EQ(r.status, TCL_ERROR) << r.out;
    EXPECT_NE(r.out.find("ERROR: DEF PIN clk is on NET clk and on NET clk2."), std::string::npos) << r.out;
    EXPECT_EQ(defloaded[0], 0);
  }
  for (const std::string& file : {def_path(text), kAdderDef}) {
    std::string tables[2];
    for (int through = 0; through < 2; ++through) {
      defnetsthroughwires = through == 1;
      const Result r = run("load_def " + file);
      defnetsthroughwires = false;
      ASSERT_EQ(r.status, TCL_OK) << file << "\n" << r.out;
      const std::string v = dir_.file("out.v");
      ASSERT_EQ(run("save_verilog " + v).status, TCL_OK);
      const std::string special = run("list_specialnets").out;
      if (file != kAdderDef) {
        EXPECT_NE(special.find("hf/clk\n"), std::string::npos) << special;
        EXPECT_NE(special.find("hf/big\n"), std::string::npos) << special;
      }
      tables[through] = run("list_gatepins").out + special + run("list_modules").out + read_file(v);
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
    expect_same_lines(tables[0], tables[1]);
  }
}

TEST_F(DefTest, NetNamedLikeAPortIsANetOfItsOwn) {
  // The port a is on net na; another net is called a. Its pins must not join the port.
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 40000 20000 ) ;\nCOMPONENTS 3 ;\n"
      "- u1 INVX1 + PLACED ( 1000 1000 ) N ;\n- u2 INVX1 + PLACED ( 9000 1000 ) N ;\n"
      "- u3 INVX1 + PLACED ( 17000 1000 ) N ;\nEND COMPONENTS\n"
      "PINS 2 ;\n- a + NET na + DIRECTION INPUT ;\n- y + NET y + DIRECTION OUTPUT ;\nEND PINS\n"
      "NETS 3 ;\n- na ( PIN a ) ( u1 A ) ;\n- a ( u1 Y ) ( u2 A ) ;\n- y ( u2 Y ) ( u3 A ) ( PIN y ) ;\n"
      "END NETS\nEND DESIGN\n";
  const std::string file = def_path(text);
  auto connected = [](const char* from, const char* to) {
    hashref f, t;
    if (!design[0].gatepins.find(from, f) || !design[0].gatepins.find(to, t)) return false;
    for (hashref m : design[0].gatepins[f].cons)
      if (m == t) return true;
    return false;
  };
  for (const bool through : {false, true}) {
    SCOPED_TRACE(through);
    defnetsthroughwires = through;
    const Result r = run("load_def " + file);
    defnetsthroughwires = false;
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_TRUE(connected("t/a", "t/u1/A"));
    EXPECT_TRUE(connected("t/u1/Y", "t/u2/A"));
    EXPECT_TRUE(connected("t/u2/Y", "t/y"));
    for (const char* pin : {"t/u1/Y", "t/u2/A"}) EXPECT_FALSE(connected("t/a", pin)) << pin;
    EXPECT_FALSE(connected("t/u1/Y", "t/u1/A"));
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

// The connections of the loaded step as sets: per gatepin its connection list, and the nets
// (what cons and special nets join), each a sorted list of gatepin names.
std::pair<std::map<std::string, std::set<std::string>>, std::set<std::vector<std::string>>> step_connections() {
  const DesignStep& d = design[0];
  std::map<std::string, std::set<std::string>> cons;
  std::map<std::string, std::vector<std::string>> edges;
  d.gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    auto& mine = cons[sl.name];
    for (hashref h : sl.rec.cons) {
      mine.insert(d.gatepins.name(h));
      edges[sl.name].push_back(d.gatepins.name(h));
      edges[d.gatepins.name(h)].push_back(sl.name);
    }
    if (!sl.rec.specialnet.none()) {
      const std::string net = "special " + d.specialnets.name(sl.rec.specialnet);
      edges[sl.name].push_back(net);
      edges[net].push_back(sl.name);
    }
  });
  d.specialnets.for_each([&](hashref, const KeyedSlot<NetRec>& sl) {
    for (hashref h : sl.rec.gatepins) {
      edges["special " + sl.name].push_back(d.gatepins.name(h));
      edges[d.gatepins.name(h)].push_back("special " + sl.name);
    }
  });
  std::set<std::vector<std::string>> nets;
  std::set<std::string> seen;
  for (const auto& [start, unused] : cons) {
    if (seen.count(start)) continue;
    std::vector<std::string> net, stack{start};
    seen.insert(start);
    while (!stack.empty()) {
      const std::string g = stack.back();
      stack.pop_back();
      if (g.rfind("special ", 0) != 0) net.push_back(g);
      for (const std::string& h : edges[g])
        if (seen.insert(h).second) stack.push_back(h);
    }
    std::sort(net.begin(), net.end());
    nets.insert(net);
  }
  return {cons, nets};
}

// Ports that assigns make one net and pins tied to constants, as DEF writes them (nets of
// several PINs; USE POWER and GROUND), read as the netlist that the Verilog reader builds from
// the assigns: the same nets, and every gatepin connected to the same others, whichever PIN
// of a net comes first and whichever way the nets are built. Large nets (a clock of 150 sinks
// on an input and an output, 150 tied inputs) are special nets.
TEST_F(DefTest, AssignedPortsAndTiedPinsReadAsTheNetlistHasThem) {
  const int many = 150;
  std::ostringstream v, comps, sinks, ties;
  v << "module ft (a, b, c, d, clk, y0, y1, y2, y3, y4, y5, clkout);\n  input a, b, c, d, clk;\n"
       "  output y0, y1, y2, y3, y4, y5, clkout;\n  wire n1, n2, n3;\n"
       "  INVX1 g1 (.A(a), .Y(n1));\n  NAND2X1 g2 (.A(n1), .B(1'h1), .Y(n2));\n"
       "  NOR2X1 g3 (.A(n2), .B(1'b0), .Y(n3));\n  BUFX2 g5 (.A(n3), .Y(y2));\n"
       "  AND2X2 g6 (.A(c), .B(y2), .Y(y5));\n";
  comps << "- g1 INVX1 ;\n- g2 NAND2X1 ;\n- g3 NOR2X1 ;\n- g5 BUFX2 ;\n- g6 AND2X2 ;\n";
  for (int i = 0; i < many; ++i) {
    v << "  INVX1 k" << i << " (.A(clk), .Y());\n  INVX1 t" << i << " (.A(1'h1), .Y());\n";
    comps << "- k" << i << " INVX1 ;\n- t" << i << " INVX1 ;\n";
    sinks << " ( k" << i << " A )";
    ties << " ( t" << i << " A )";
  }
  v << "  assign y0 = a;\n  assign y1 = b;\n  assign y3 = y2;\n  assign y4 = 1'h1;\n  assign clkout = clk;\n"
       "endmodule\n";
  const std::string verilog = dir_.file("ft.v");
  write_file(verilog, v.str());
  ASSERT_EQ(run("load_verilog " + verilog).status, TCL_OK);
  const auto want = step_connections();
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);

  const std::string head = "DESIGN ft ;\nDIEAREA ( 0 0 ) ( 100000 100000 ) ;\nCOMPONENTS " +
                           std::to_string(5 + 2 * many) + " ;\n" + comps.str() + "END COMPONENTS\nPINS 12 ;\n";
  std::string pins;
  for (const char* in : {"a", "b", "c", "d", "clk"})
    pins += std::string("- ") + in + " + NET " + in + " + DIRECTION INPUT ;\n";
  for (const char* out : {"y0", "y1", "y2", "y3", "y4", "y5", "clkout"})
    pins += std::string("- ") + out + " + NET " + out + " + DIRECTION OUTPUT ;\n";
  const std::string cells =
      "- c ( PIN c ) ( g6 A ) ;\n- y5 ( PIN y5 ) ( g6 Y ) ;\n- n1 ( g1 Y ) ( g2 A ) ;\n- n2 ( g2 Y ) ( g3 A ) ;\n"
      "- n3 ( g3 Y ) ( g5 A ) ;\n- y4 ( PIN y4 ) + USE POWER ;\n- zero ( g3 B ) + USE GROUND ;\n"
      "- one ( g2 B )" + ties.str() + " + USE POWER ;\n";
  struct Case {
    const char* what;
    std::string nets;
  } cases[] = {
      {"the input first", "- a ( PIN a ) ( PIN y0 ) ( g1 A ) ;\n- b ( PIN b ) ( PIN y1 ) ;\n"
                          "- y2 ( PIN y2 ) ( PIN y3 ) ( g5 Y ) ( g6 B ) ;\n- clk ( PIN clk ) ( PIN clkout )" +
                              sinks.str() + " ;\n"},
      {"the output first", "- y0 ( PIN y0 ) ( g1 A ) ( PIN a ) ;\n- y1 ( PIN y1 ) ( PIN b ) ;\n"
                           "- y3 ( g6 B ) ( PIN y3 ) ( g5 Y ) ( PIN y2 ) ;\n- clkout ( PIN clkout )" +
                               sinks.str() + " ( PIN clk ) ;\n"},
  };
  for (const Case& c : cases)
    for (const bool through : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (through ? ", through the wire tables" : ""));
      defnetsthroughwires = through;
      const Result r = run("load_def " + def_path(head + pins + "END PINS\nNETS 12 ;\n" + c.nets + cells +
                                                  "END NETS\nEND DESIGN\n"));
      defnetsthroughwires = false;
      ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 3000);
      EXPECT_EQ(r.out.find("WARNING: No Recognised Output Pin"), std::string::npos) << r.out.substr(0, 3000);
      const auto got = step_connections();
      EXPECT_TRUE(got.second == want.second) << got.second.size() << " nets, " << want.second.size() << " wanted";
      for (const auto& [gatepin, partners] : want.first) {
        const auto at = got.first.find(gatepin);
        EXPECT_TRUE(at != got.first.end() && at->second == partners) << gatepin;
      }
      EXPECT_EQ(got.first.size(), want.first.size());
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
}

// A cell pin that a file lists on a second net stays on the first, whatever kinds of net they
// are and wherever it stands among the later net's pins, and the file is said to list it twice:
// a tie that lists it ties nothing of the first net, and a pin on a ground net and then on a
// power net is not shorted to both. The cells' supply pins (LEF USE POWER and GROUND) that a
// supply net lists are no logic and join no net; what else the net lists is tied as its USE
// says. Each file reads as the netlist beside it, built either way.
TEST_F(DefTest, PinsOfTwoNetsAndSupplyPinsReadAsTheNetlistHasThem) {
  const std::string head =
      "DESIGN t ;\nDIEAREA ( 0 0 ) ( 100000 100000 ) ;\nCOMPONENTS 3 ;\n- u1 INVX1 ;\n- u2 NAND2X1 ;\n"
      "- u3 NOR2X1 ;\nEND COMPONENTS\nPINS 3 ;\n- a + NET a + DIRECTION INPUT ;\n- b + NET b + DIRECTION INPUT ;\n"
      "- y + NET y + DIRECTION OUTPUT ;\nEND PINS\nNETS 8 ;\n- a ( PIN a ) ( u1 A ) ;\n- n1 ( u1 Y ) ( u2 A ) ;\n"
      "- n2 ( u2 Y ) ( u3 A ) ;\n- y ( PIN y ) ( u3 Y ) ;\n";
  const std::string tied0 = "NAND2X1 u2 (.A(n1), .B(1'b0), .Y(n2));\nNOR2X1 u3 (.A(n2), .B(b), .Y(y));\n";
  const std::string tied1 = "NAND2X1 u2 (.A(n1), .B(1'b1), .Y(n2));\nNOR2X1 u3 (.A(n2), .B(b), .Y(y));\n";
  struct Case {
    const char* what;
    std::string nets, cells;
    const char* said;
  } cases[] = {
      {"a tie listing a pin of an earlier net first", "- b ( PIN b ) ( u3 B ) ;\n- tie0 ( u1 A ) ( u2 B ) + USE GROUND ;\n",
       tied0, "WARNING: DEF Pin u1 A is on NET a and on NET tie0: it stays on NET a."},
      {"a tie listing a pin of an earlier net last", "- b ( PIN b ) ( u3 B ) ;\n- tie0 ( u2 B ) ( u1 A ) + USE GROUND ;\n",
       tied0, "WARNING: DEF Pin u1 A is on NET a and on NET tie0: it stays on NET a."},
      {"a pin on a ground net, then on a power net",
       "- b ( PIN b ) ( u3 B ) ;\n- vss ( u2 B ) + USE GROUND ;\n- vdd ( u2 B ) + USE POWER ;\n", tied0,
       "WARNING: DEF Pin u2 B is on NET vss and on NET vdd: it stays on NET vss."},
      {"a pin on a power net, then on a ground net",
       "- b ( PIN b ) ( u3 B ) ;\n- vdd ( u2 B ) + USE POWER ;\n- vss ( u2 B ) + USE GROUND ;\n", tied1,
       "WARNING: DEF Pin u2 B is on NET vdd and on NET vss: it stays on NET vdd."},
      {"supply nets of the cells' supply pins",
       "- b ( PIN b ) ( u3 B ) ( u2 B ) ;\n- VDD ( u1 vdd ) ( u2 vdd ) ( u3 vdd ) + USE POWER ;\n"
       "- VSS ( u1 gnd ) ( u2 gnd ) ( u3 gnd ) + USE GROUND ;\n",
       "NAND2X1 u2 (.A(n1), .B(b), .Y(n2));\nNOR2X1 u3 (.A(n2), .B(b), .Y(y));\n", "INFO: 6 Cell Supply Pins"},
      {"a supply net that ties a cell input too",
       "- b ( PIN b ) ( u3 B ) ;\n- VDD ( u1 vdd ) ( u2 B ) ( u2 vdd ) ( u3 vdd ) + USE POWER ;\n", tied1,
       "INFO: 3 Cell Supply Pins"},
  };
  for (const Case& c : cases) {
    const std::string verilog = dir_.file("t.v");
    write_file(verilog, "module t (a, b, y);\ninput a, b;\noutput y;\nwire n1, n2;\nINVX1 u1 (.A(a), .Y(n1));\n" +
                            c.cells + "endmodule\n");
    ASSERT_EQ(run("load_verilog " + verilog).status, TCL_OK) << c.what;
    // The Verilog reader makes both constants of a module whether it uses them or not.
    auto connected = [](std::pair<std::map<std::string, std::set<std::string>>, std::set<std::vector<std::string>>> c) {
      for (auto at = c.first.begin(); at != c.first.end();) at = at->second.empty() ? c.first.erase(at) : std::next(at);
      for (auto at = c.second.begin(); at != c.second.end();) at = at->size() < 2 ? c.second.erase(at) : std::next(at);
      return c;
    };
    const auto want = connected(step_connections());
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    const std::string def = def_path(head + c.nets + "END NETS\nEND DESIGN\n");
    for (const bool through : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (through ? ", through the wire tables" : ""));
      defnetsthroughwires = through;
      const Result r = run("load_def " + def);
      defnetsthroughwires = false;
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
      EXPECT_EQ(r.out.find("WARNING: No Recognised Output Pin"), std::string::npos) << r.out;
      const auto got = connected(step_connections());
      EXPECT_TRUE(got.second == want.second) << got.second.size() << " nets, " << want.second.size() << " wanted";
      EXPECT_TRUE(got.first == want.first) << got.first.size() << " gatepins, " << want.first.size() << " wanted";
      ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    }
  }
}

// Pins are written back as the file drew them: on their layers (several rectangles; one
// written upper corner first comes back lower-left first), in their orientations, FIXED or
// PLACED. A pin the file gave no LAYER, or one moved since, takes the pin layers' shape: a
// rectangle as wide as the layer's pins reaching into the die from its side.
TEST_F(DefTest, PinsAreWrittenBackAsTheFileDrewThem) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
  ASSERT_EQ(run("reset_layers_info").status, TCL_OK);  // the pins' sizes from the two layers
  const std::string pins =
      "- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( 3200 0 ) N ;\n"
      "- b + NET b + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n"
      "  + LAYER metal2 ( -70 0 ) ( 70 100 )\n  + FIXED ( 0 8000 ) E ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
      "  + PLACED ( 9600 20000 ) S ;\n"
      "- c + NET c + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -150 0 ) ( 150 300 )\n"
      "  + PLACED ( 24000 5000 ) W ;\n";
  std::string read = pins;
  read.replace(read.find("( -70 0 ) ( 70 300 )\n  + PLACED ( 9600"), 20, "( 70 300 ) ( -70 0 )");
  read.replace(read.find("\n  + LAYER metal1 ( -150 0 ) ( 150 300 )"), 40, "");
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 1 ;\n- u1 NAND2X1 + PLACED ( 1600 0 ) N ;\nEND COMPONENTS\nPINS 4 ;\n" + read +
      "END PINS\nNETS 4 ;\n- a ( PIN a ) ( u1 A ) ;\n- b ( PIN b ) ( u1 B ) ;\n- y ( PIN y ) ( u1 Y ) ;\n"
      "- c ( PIN c ) ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  auto written_pins = [&] { return written_pins_section("pins.def", 4); };
  EXPECT_EQ(written_pins(), pins);
  // Moved: the South side's pins reach down from the die's top edge.
  const Result moved = run("set_port_location -coordinate {12 20} y");
  ASSERT_EQ(moved.status, TCL_OK) << moved.out;
  const std::string again = written_pins();
  EXPECT_NE(again.find("- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -150 -300 ) ( 150 0 )\n"
                       "  + PLACED ( "),
            std::string::npos)
      << again;
  EXPECT_EQ(again.substr(0, again.find("- y ")), pins.substr(0, pins.find("- y ")));
}

// Another tool's rows start the other way up from the rows laid here (N at the bottom, where
// these start FS): the rows keep the file's orientations, so that a fixed cell keeps the
// orientation the file gives it and the rows are written back as read, where the rows came back
// flipped, and the fixed cell with them, off the file's supply rails. A cell the file turned a
// quarter (E) is legalised upright in its row's orientation: kept turned, it stood in the row
// at its upright width, checked at its turned width, and overlapped its neighbour. A row shorter
// than the core holds cells only where the file has it, where it was laid across the core and
// written back so, and the legaliser put a cell past its end.
TEST_F(DefTest, RowsKeepTheFileOrientationsAndHoldTheirCellsUpright) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 20 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 12 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 4 ;\n- u1 INVX1 + FIXED ( 4800 0 ) N ;\n- u2 INVX1 + FIXED ( 1600 10000 ) FS ;\n"
      "- u3 INVX1 + PLACED ( 3200 1000 ) E ;\n- u4 NAND2X1 + PLACED ( 12000 11000 ) FW ;\nEND COMPONENTS\n"
      "NETS 1 ;\n- n ( u1 Y ) ( u3 A ) ( u4 A ) ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  const std::string out = dir_.file("rows.def");
  ASSERT_EQ(run("save_def " + out).status, TCL_OK);
  const std::string saved = read_file(out);
  EXPECT_NE(saved.find("ROW r0 core 0 0 N DO 20 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 12 BY 1 STEP 800 0 ;"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("- u1 INVX1 \n  + FIXED ( 4800 0 ) N ;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("- u2 INVX1 \n  + FIXED ( 1600 10000 ) FS ;"), std::string::npos) << saved;
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  const Result legal = run("check_placement_is_legal");
  ASSERT_EQ(legal.status, TCL_OK);
  EXPECT_EQ(result(), "1") << legal.out;
  // Per row its two orientations: the row's and the row's mirrored about the vertical axis.
  const std::set<int> upright[2] = {{0, 2}, {3, 1}};  // N, FN; FS, S
  const DesignStep& d = design[0];
  for (const char* name : {"t/u1", "t/u2", "t/u3", "t/u4"}) {
    hashref h;
    ASSERT_TRUE(d.components.find(name, h)) << name;
    const ComponentRec& c = d.components[h];
    const int row = int(std::lround(c.y / 10.0));
    ASSERT_TRUE(row == 0 || row == 1) << name << " at " << c.y;
    EXPECT_EQ(upright[row].count(c.orientation), 1u) << name << " in row " << row << ": " << c.orientation;
    if (row == 1) {
      EXPECT_LE(c.x + library.libhash[c.libcell].width, 9.6 + 1e-9) << name << " at " << c.x;
    }
  }
}

// Names and pins as other tools write them: a PIN whose name escapes its brackets (a name, not a
// bus bit) is written back as read, where "d\[0\]" came back as "d\[0]\"; a PIN of two PORTs
// keeps the first (its shape and place) and says so, where the second port's shape was drawn at
// the first one's place and its own place lost without a word.
// Onto a netlist, the pins of a die whose corner is off (0, 0) keep the shapes the file drew:
// moved to the die's corner, the file's point (on a slot of the pin grid) differs from the slot
// the command keeps by less than a database unit, which is the same point.
TEST_F(DefTest, IncrementalPinsOfADieOffTheOriginAreWrittenAsDrawn) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  load_pin_netlist();
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( -41000 -37000 ) ( -17000 -17000 ) ;\n"
      "ROW r0 core -41000 -37000 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core -41000 -27000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 2 ;\n- u1 NAND2X1 + PLACED ( -39400 -37000 ) N ;\n- u2 INVX1 + PLACED ( -36200 -37000 ) N ;\n"
      "END COMPONENTS\nPINS 3 ;\n"
      "- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( -37400 -37000 ) N ;\n"
      "- b + NET b + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n  + FIXED ( -41000 -28500 ) E ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( -31800 -17000 ) S ;\n"
      "END PINS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_EQ(written_pins_section("pins.def", 3),
            "- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( 3600 0 ) N ;\n"
            "- b + NET b + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n  + FIXED ( 0 8500 ) E ;\n"
            "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
            "  + PLACED ( 9200 20000 ) S ;\n");
}

// A pin drawn as a POLYGON keeps its shape: written back as the rectangles that make it up, in
// place of the default shape of its side.
TEST_F(DefTest, PinPolygonsAreWrittenBackAsTheirRectangles) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
  ASSERT_EQ(run("reset_layers_info").status, TCL_OK);
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 1 ;\n- u1 NAND2X1 + PLACED ( 1600 0 ) N ;\nEND COMPONENTS\nPINS 2 ;\n"
      "- a + NET a + DIRECTION INPUT + USE SIGNAL + POLYGON metal2 ( -70 0 ) ( 70 0 ) ( 70 300 ) ( -70 300 )\n"
      "  + PLACED ( 3200 0 ) N ;\n"
      "- b + NET b + DIRECTION INPUT + USE SIGNAL + POLYGON metal1 ( 0 -80 ) ( 250 -80 ) ( 250 80 ) ( 100 80 )"
      " ( 100 200 ) ( 0 200 )\n  + FIXED ( 0 8000 ) E ;\n"
      "END PINS\nNETS 2 ;\n- a ( PIN a ) ( u1 A ) ;\n- b ( PIN b ) ( u1 B ) ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_EQ(written_pins_section("pins.def", 2),
            "- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
            "  + PLACED ( 3200 0 ) N ;\n"
            "- b + NET b + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( 0 -80 ) ( 250 80 )\n"
            "  + LAYER metal1 ( 0 80 ) ( 100 200 )\n  + FIXED ( 0 8000 ) E ;\n");
}

// What a file says that a DEF building the design does not keep is said: a component's HALO
// (kept as a blockage only onto a netlist), and pins named with bus-bit characters other than
// the square brackets read as bus bits.
TEST_F(DefTest, HalosAndOtherBusBitCharactersOfABuiltDesignAreSaid) {
  struct Case {
    const char* what;
    const char* busbits;
    const char* cellplus;
    const char* pin;
    const char* warning;  // nullptr: no WARNING about either
  } cases[] = {
      {"a halo", "[]", " + HALO 100 100 100 100", "a",
       "WARNING: 1 DEF COMPONENTS HALOs are not kept: a DEF that builds the design places no blockage around its "
       "cells.\n"},
      {"angle brackets", "<>", "", "a<0>",
       "WARNING: DEF BUSBITCHARS \"<>\" are not read: 1 PINs such as a<0> are names of their own, not bus bits (bus "
       "bits are read in square brackets).\n"},
      {"angle brackets declared, square ones written", "<>", "", "a[0]", nullptr},
      {"square brackets", "[]", "", "a[0]", nullptr},
  };
  for (const Case& c : cases) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const std::string pin = c.pin;
    const std::string text = std::string("BUSBITCHARS \"") + c.busbits + "\" ;\nDESIGN t ;\n"
                             "UNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
                             "COMPONENTS 1 ;\n- u1 INVX1 + PLACED ( 1600 0 ) N" + c.cellplus + " ;\nEND COMPONENTS\n"
                             "PINS 1 ;\n- " + pin + " + NET " + pin + " + DIRECTION INPUT + PLACED ( 0 5000 ) E ;\n"
                             "END PINS\nNETS 1 ;\n- " + pin + " ( PIN " + pin + " ) ( u1 A ) ;\nEND NETS\nEND DESIGN\n";
    const Result r = run("load_def " + def_path(text));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    if (c.warning) {
      EXPECT_NE(r.out.find(c.warning), std::string::npos) << c.what << "\n" << r.out;
    }
    EXPECT_EQ(r.out.find("HALOs are not kept") != std::string::npos || r.out.find("BUSBITCHARS") != std::string::npos,
              c.warning != nullptr)
        << c.what << "\n" << r.out;
  }
}

TEST_F(DefTest, EscapedPinNamesAndPinsOfSeveralPortsAreWrittenAsKept) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
      "COMPONENTS 1 ;\n- u1 NAND2X1 + PLACED ( 1600 0 ) N ;\nEND COMPONENTS\n"
      "PINS 3 ;\n- d\\[0\\] + NET d\\[0\\] + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
      "  + PLACED ( 3200 0 ) N ;\n"
      "- b[1] + NET b[1] + DIRECTION INPUT + USE SIGNAL\n"
      "  + PORT\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n  + FIXED ( 0 8000 ) E\n"
      "  + PORT\n  + LAYER metal2 ( -70 0 ) ( 70 100 )\n  + FIXED ( 16000 8000 ) W ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
      "  + PLACED ( 9600 20000 ) S ;\nEND PINS\n"
      "NETS 3 ;\n- d\\[0\\] ( PIN d\\[0\\] ) ( u1 A ) ;\n- b[1] ( PIN b[1] ) ( u1 B ) ;\n- y ( PIN y ) ( u1 Y ) ;\n"
      "END NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_NE(loaded.out.find("WARNING: PIN b[1] has 2 PORTs: only the first is kept.\n"), std::string::npos)
      << loaded.out;
  const std::string out = dir_.file("names.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const std::string saved = read_file(out);
  EXPECT_NE(saved.find("- d\\[0\\] + NET d\\[0\\] + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
                       "  + PLACED ( 3200 0 ) N ;\n"),
            std::string::npos)
      << saved;
  EXPECT_NE(saved.find("- d\\[0\\]\n  ( PIN d\\[0\\] )\n  ( u1 A ) ;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("- b[1] + NET b[1] + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n"
                       "  + FIXED ( 0 8000 ) E ;\n"),
            std::string::npos)
      << saved;
  // The file written reads back to itself.
  expect_reads_back_to_itself(out, saved);
}

// A net's pin marked "+ SYNTHESIZED" (inside its parentheses, as DEF allows) ends nothing: the
// pins after it are on the net, where the net stopped at the mark and they were left unconnected
// without a word.
TEST_F(DefTest, PinsAfterASynthesizedPinStayOnTheNet) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
      "COMPONENTS 3 ;\n- u1 INVX1 + PLACED ( 4800 0 ) N ;\n- u2 INVX1 + PLACED ( 1600 10000 ) FS ;\n"
      "- u3 INVX1 + PLACED ( 8000 0 ) N ;\nEND COMPONENTS\n"
      "PINS 1 ;\n- y + NET y + DIRECTION OUTPUT + USE SIGNAL + PLACED ( 16000 5000 ) W ;\nEND PINS\n"
      "NETS 3 ;\n- n ( u1 Y ) ( u2 A + SYNTHESIZED ) ( u3 A ) + USE SIGNAL ;\n"
      "- w ( u2 Y + SYNTHESIZED ) ( u1 A ) ;\n- y ( PIN y ) ( u3 Y + SYNTHESIZED ) ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  const std::string out = dir_.file("synth.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const std::string saved = read_file(out);
  EXPECT_NE(saved.find("- u1_net_Y\n  ( u1 Y )\n  ( u2 A )\n  ( u3 A ) ;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("- u2_net_Y\n  ( u2 Y )\n  ( u1 A ) ;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("- y\n  ( PIN y )\n  ( u3 Y ) ;"), std::string::npos) << saved;
}

// A design without top-level ports (a DEF without PINS) saves its nets without an ERROR: no
// component stands on a port, where the look-up of the ports' components said twice that their
// table was empty, and the file was written all the same.
TEST_F(DefTest, NetsOfADesignWithoutPinsAreSavedWithoutAnError) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
      "COMPONENTS 2 ;\n- u1 INVX1 + PLACED ( 4800 0 ) N ;\n- u2 INVX1 + PLACED ( 8000 0 ) N ;\nEND COMPONENTS\n"
      "NETS 2 ;\n- n ( u1 Y ) ( u2 A ) ;\n- w ( u2 Y ) ( u1 A ) ;\nEND NETS\nEND DESIGN\n";
  ASSERT_EQ(run("load_def " + def_path(text)).status, TCL_OK);
  const std::string out = dir_.file("nopins.def");
  const Result saved = run("save_def -nets " + out);
  ASSERT_EQ(saved.status, TCL_OK) << saved.out;
  EXPECT_EQ(saved.out.find("ERROR"), std::string::npos) << saved.out;
  const std::string file = read_file(out);
  EXPECT_NE(file.find("- u1_net_Y\n  ( u1 Y )\n  ( u2 A ) ;"), std::string::npos) << file;
  EXPECT_NE(file.find("- u2_net_Y\n  ( u2 Y )\n  ( u1 A ) ;"), std::string::npos) << file;
}

// What a file holds that the load does not keep is said, one WARNING a kind, where it was read
// past without a word: the sections of routing, regions and groups, the nets' wiring, routing
// blockages, and soft or partial placement blockages (kept as full ones).
TEST_F(DefTest, WhatAFileHoldsThatIsNotKeptIsSaid) {
  const std::string head = "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n";
  const std::string cells = "COMPONENTS 2 ;\n- u1 INVX1 + PLACED ( 1600 0 ) N ;\n- u2 INVX1 + PLACED ( 8000 0 ) N ;\n"
                            "END COMPONENTS\n";
  const std::string net = "- n ( u1 Y ) ( u2 A )";
  struct Case {
    const char* what;
    std::string before, netplus, after, warning;
  } cases[] = {
      {"special nets, vias, rules", "VIAS 1 ;\n- v + RECT metal1 ( -100 -100 ) ( 100 100 ) ;\nEND VIAS\n"
       "NONDEFAULTRULES 1 ;\n- w + LAYER metal1 WIDTH 400 ;\nEND NONDEFAULTRULES\n", "",
       "SPECIALNETS 1 ;\n- vdd ( * vdd ) + ROUTED metal1 600 ( 0 10000 ) ( 16000 * ) + USE POWER ;\nEND SPECIALNETS\n",
       "WARNING: DEF VIAS, NONDEFAULTRULES and SPECIALNETS read past: not kept, and not written by save_def.\n"},
      {"regions and groups", "REGIONS 1 ;\n- r ( 0 0 ) ( 8000 10000 ) + TYPE FENCE ;\nEND REGIONS\n", "",
       "GROUPS 1 ;\n- g u1 + REGION r ;\nEND GROUPS\n",
       "WARNING: DEF REGIONS and GROUPS read past: not kept, and not written by save_def.\n"},
      {"properties", "PROPERTYDEFINITIONS\nDESIGN FE_CORE_BOX_LL_X REAL 0 ;\nCOMPONENT weight INTEGER ;\n"
       "END PROPERTYDEFINITIONS\nGCELLGRID X 0 DO 3 STEP 8000 ;\n", "", "",
       "WARNING: DEF PROPERTYDEFINITIONS and GCELLGRID read past: not kept, and not written by save_def.\n"},
      {"routed net", "", " + ROUTED metal1 ( 2400 1000 ) ( 8800 * ) M2_M1", "",
       "WARNING: 1 DEF NETS have wiring (ROUTED, FIXED or COVER): only their connections are kept.\n"},
      {"subnet", "", " + SUBNET s ( u1 A ) NONDEFAULTRULE w", "",
       "WARNING: 1 DEF NETS have SUBNETs: the pins and wiring of a SUBNET are not read.\n"},
      {"routing blockage", "BLOCKAGES 1 ;\n- LAYER metal1 RECT ( 0 0 ) ( 800 800 ) ;\nEND BLOCKAGES\n", "", "",
       "WARNING: 1 DEF LAYER BLOCKAGES (of routing layers) are not kept.\n"},
      {"soft and partial blockages",
       "BLOCKAGES 2 ;\n- PLACEMENT + SOFT RECT ( 0 10000 ) ( 4000 20000 ) ;\n"
       "- PLACEMENT + PARTIAL 50 RECT ( 8000 10000 ) ( 12000 20000 ) ;\nEND BLOCKAGES\n", "", "",
       "WARNING: 2 DEF PLACEMENT BLOCKAGES are SOFT or PARTIAL: each is kept as a full placement blockage.\n"},
  };
  for (const Case& c : cases) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const std::string text = head + c.before + cells + "NETS 1 ;\n" + net + c.netplus + " ;\nEND NETS\n" + c.after +
                             "END DESIGN\n";
    const Result r = run("load_def " + def_path(text));
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    EXPECT_NE(r.out.find(c.warning), std::string::npos) << c.what << "\n" << r.out;
    EXPECT_EQ(design[0].components.count(), 2u) << c.what;
  }
  // A file of this program's own (its core box alone among the properties) has nothing to say.
  const std::string out = dir_.file("own.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  clear_design_and_library();
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  const Result own = run("load_def " + out);
  ASSERT_EQ(own.status, TCL_OK) << own.out;
  EXPECT_EQ(own.out.find("not kept"), std::string::npos) << own.out;
}

TEST_F(DefTest, SaveDefWordsGuardsAndUnwritableFiles) {
  EXPECT_EQ(run("save_def " + dir_.file("x.def")).status, TCL_ERROR);  // nothing loaded
  const std::string def = def_path(
      "DESIGN t ;\nUNITS DISTANCE MICRONS 2000 ;\nDIEAREA ( 0 0 ) ( 40000 40000 ) ;\n"
      "COMPONENTS 2 ;\n- u1 INVX1 + PLACED ( 2469 6000 ) N ;\n- u2 INVX1 ;\nEND COMPONENTS\n"
      "PINS 1 ;\n- a + NET a + DIRECTION INPUT ;\nEND PINS\nNETS 1 ;\n- a ( PIN a ) ( u1 A ) ;\nEND NETS\n");
  ASSERT_EQ(run("load_def " + def).status, TCL_OK);
  const std::string out = dir_.file("out.def");
  struct Case {
    std::string words;
    int status;
  } cases[] = {
      {out, TCL_OK},
      {"-nets " + out, TCL_OK},
      {"-legal " + out, TCL_OK},
      {"-legal -nets " + out, TCL_OK},
      {"-nets " + out + " more", TCL_ERROR},
      {out + " -nets", TCL_ERROR},
      {"-nets -nets " + out, TCL_ERROR},
      {"", TCL_ERROR},
      {dir_.file("no/such/dir.def"), TCL_ERROR},
  };
  for (const Case& c : cases) {
    const Result r = run("save_def " + c.words);
    EXPECT_EQ(r.status, c.status) << c.words << "\n" << r.out;
    EXPECT_EQ(r.out.find("INFO: DEF Export Complete.") != std::string::npos, c.status == TCL_OK) << c.words;
  }
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const std::string text = read_file(out);
  // 2000 units per micron: u1 at (1.2345, 3.0) um is written 2469 6000; u2, unplaced, is listed
  // without a place for the nets that name it.
  EXPECT_NE(text.find("UNITS DISTANCE MICRONS 2000 ;"), std::string::npos);
  EXPECT_NE(text.find("COMPONENTS 2 ;\n- u1 INVX1 \n  + PLACED ( 2469 6000 ) N ;\n- u2 INVX1 ;\nEND COMPONENTS"),
            std::string::npos)
      << text;
  // Without the nets the unplaced component is left out.
  ASSERT_EQ(run("save_def " + out).status, TCL_OK);
  EXPECT_NE(read_file(out).find("COMPONENTS 1 ;\n- u1 INVX1 \n  + PLACED ( 2469 6000 ) N ;\nEND COMPONENTS"),
            std::string::npos);
  EXPECT_EQ(text.find("BLOCKAGES"), std::string::npos);
  EXPECT_NE(text.find("- a + NET a + DIRECTION INPUT + USE SIGNAL ;"), std::string::npos);
  EXPECT_NE(text.find("- a\n  ( PIN a )\n  ( u1 A ) ;"), std::string::npos);
  // A position left of the die keeps its sign.
  ASSERT_EQ(run("set_component_location -coordinate {-1.5 2} {t/u1}").status, TCL_OK);
  ASSERT_EQ(run("save_def " + out).status, TCL_OK);
  EXPECT_NE(read_file(out).find("+ PLACED ( -3000 4000 ) N ;"), std::string::npos);
}

TEST_F(DefTest, ComponentMappingWritesKeysAsTclWords) {
  const std::string def = def_path(
      "DESIGN t ;\nDIEAREA ( 0 0 ) ( 40000 40000 ) ;\n"
      "COMPONENTS 2 ;\n- a[1]\\x$y INVX1 + PLACED ( 0 0 ) N ;\n- {b;c} INVX1 + PLACED ( 0 0 ) N ;\n"
      "END COMPONENTS\n");
  ASSERT_EQ(run("load_def " + def).status, TCL_OK);
  const std::string out = dir_.file("map.txt");
  ASSERT_EQ(run("save_components_DEF_mapping " + out).status, TCL_OK);
  // Each line read back by Tcl gives the key and the DEF name unchanged.
  std::set<std::pair<std::string, std::string>> got;
  std::istringstream in(read_file(out));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    Tcl_Obj* l = Tcl_NewStringObj(line.c_str(), -1);
    Tcl_IncrRefCount(l);
    int n = 0;
    Tcl_Obj** items = nullptr;
    ASSERT_EQ(Tcl_ListObjGetElements(interp_, l, &n, &items), TCL_OK) << line;
    ASSERT_EQ(n, 2) << line;
    got.emplace(Tcl_GetString(items[0]), Tcl_GetString(items[1]));
    Tcl_DecrRefCount(l);
  }
  const std::set<std::pair<std::string, std::string>> want = {{"t/a[1]\\x$y", "a[1]\\x$y"}, {"t/{b;c}", "{b;c}"}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(run("save_components_DEF_mapping -x").status, TCL_ERROR);
  EXPECT_EQ(run("save_components_DEF_mapping " + dir_.file("no/dir/map.txt")).status, TCL_ERROR);
}

}  // namespace

// The cross references the load links from the pairs it has just looked up are those that
// the look-ups by name give, including files where it must leave them to the look-ups: a
// port whose name holds a "/", names that run through a "/".
TEST_F(DefTest, CrossReferencesLinkedDuringTheLoadAreThoseFoundByName) {
  auto links = [] {
    std::ostringstream o;
    const DesignStep& d = design[currentflowstep];
    d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      o << sl.name << " " << g.bucket << ":" << g.slot << " owner " << sl.rec.owner.bucket << ":" << sl.rec.owner.slot
        << " pin " << sl.rec.pinindex << " kind " << int(sl.rec.kind) << "\n";
    });
    d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
      o << sl.name << " module " << sl.rec.module.bucket << ":" << sl.rec.module.slot << " pins";
      for (hashref g : sl.rec.pingatepins) o << " " << g.bucket << ":" << g.slot;
      o << "\n";
    });
    for (const auto& e : d.modules[d.topmodule].ports) o << e.name << " " << e.gatepin.bucket << ":" << e.gatepin.slot << "\n";
    return o.str();
  };
  const std::string head = "DESIGN top ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 80000 120000 ) ;\n";
  const std::string comps = "COMPONENTS 4 ;\n- u1 INVX1 ;\n- u1/u2 INVX1 ;\n- b BUFX2 ;\n- n NAND2X1 ;\nEND COMPONENTS\n";
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"adder", kAdderDef},
      {"hierarchical component names, an unconnected pin",
       def_path(head + comps +
                "PINS 2 ;\n- a + NET a + DIRECTION INPUT ;\n- y + NET y + DIRECTION OUTPUT ;\nEND PINS\n"
                "NETS 4 ;\n- a ( PIN a ) ( u1 A ) ( n A ) ;\n- n1 ( u1 Y ) ( u1/u2 A ) ( n B ) ;\n"
                "- n2 ( u1/u2 Y ) ( b A ) ;\n- y ( b Y ) ( PIN y ) ;\nEND NETS\nEND DESIGN\n")},
      {"a port named like a component pin",
       def_path(head + comps +
                "PINS 2 ;\n- a + NET a + DIRECTION INPUT ;\n- u1/Y + NET u1/Y + DIRECTION OUTPUT ;\nEND PINS\n"
                "NETS 3 ;\n- a ( PIN a ) ( u1 A ) ( n A ) ( n B ) ;\n- n2 ( u1/u2 Y ) ( b A ) ;\n"
                "- u1/Y ( b Y ) ( PIN u1/Y ) ;\nEND NETS\nEND DESIGN\n")},
  };
  for (const auto& c : cases) {
    const Result r = run("load_def " + c.file);
    ASSERT_EQ(r.status, TCL_OK) << c.what << "\n" << r.out;
    const std::string loaded = links();
    EXPECT_NE(loaded.find(" kind 2\n"), std::string::npos) << c.what;
    disable_globalcrossreferencing(currentflowstep);
    enable_globalcrossreferencing(currentflowstep);
    EXPECT_EQ(loaded, links()) << c.what;
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

namespace {

// The lines of a DEF text that start with one of the words, in order.
std::vector<std::string> def_lines(const std::string& text, std::initializer_list<const char*> words) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    for (const char* w : words)
      if (line.rfind(w, 0) == 0) out.push_back(line);
  return out;
}

// A die whose lower-left corner is not at (0, 0), as other tools write it: the die is held from
// (0, 0) and the file written has it there, with the core box, every row, component, blockage and
// pin moved by the same amount, so that they keep their places on the die; the tracks start from
// the die's corner as the LEF's offsets say. The written file reads back to itself. Another tool's
// file whose origin is negative (qflow's adder) comes back with every component moved alike.
TEST_F(DefTest, DieOriginMovesToZeroWithEverythingOnTheDie) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 1000 2000 ) ( 25000 22000 ) ;\n"
      "ROW r0 core 1000 2000 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 1000 12000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 2 ;\n- u1 NAND2X1 + PLACED ( 2600 2000 ) N ;\n- u2 INVX1 + FIXED ( 5800 12000 ) FS ;\n"
      "END COMPONENTS\nPINS 2 ;\n- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
      "  + PLACED ( 4200 2000 ) N ;\n- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n"
      "  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( 10600 22000 ) S ;\nEND PINS\n"
      "BLOCKAGES 1 ;\n- PLACEMENT RECT ( 17000 2000 ) ( 21000 12000 ) ;\nEND BLOCKAGES\n"
      "NETS 3 ;\n- a ( PIN a ) ( u1 A ) ( u1 B ) ;\n- w ( u1 Y ) ( u2 A ) ;\n- y ( PIN y ) ( u2 Y ) ;\nEND NETS\n"
      "END DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_NE(loaded.out.find("INFO: Die Origin in DEF is displaced by (1.000, 2.000)"), std::string::npos) << loaded.out;
  hashref u1;
  ASSERT_TRUE(design[0].components.find("t/u1", u1));
  EXPECT_NEAR(design[0].components[u1].x, 1.6, 1e-9);  // held from the die's corner
  const std::string out = dir_.file("origin.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const std::string saved = read_file(out);
  const std::vector<std::string> want = {
      "DESIGN FE_CORE_BOX_LL_X REAL 0.000 ;",
      "DESIGN FE_CORE_BOX_UR_X REAL 24.000 ;",
      "DESIGN FE_CORE_BOX_LL_Y REAL 0.000 ;",
      "DESIGN FE_CORE_BOX_UR_Y REAL 20.000 ;",
      "DIEAREA ( 0 0 ) ( 24000 20000 ) ;",
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;",
      "ROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;",
      "  + PLACED ( 1600 0 ) N ;",
      "  + FIXED ( 4800 10000 ) FS ;",
      "RECT ( 16000 0 ) ( 20000 10000 ) ;",
      "  + PLACED ( 3200 0 ) N ;",
      "  + PLACED ( 9600 20000 ) S ;",
  };
  EXPECT_EQ(def_lines(saved, {"DESIGN FE_", "DIEAREA", "ROW ", "  + PLACED", "  + FIXED", "RECT"}), want) << saved;
  EXPECT_NE(saved.find("TRACKS X 400 DO 30 STEP 800 LAYER metal2 ;\nTRACKS Y 400 DO 25 STEP 800 LAYER metal2 ;"),
            std::string::npos)
      << saved;
  expect_reads_back_to_itself(out, saved);

  // qflow's adder: its die starts at (-200, -160) microns.
  clear_design_and_library();
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  ASSERT_EQ(run("load_def " + kAdderDef).status, TCL_OK);
  const std::string adder = dir_.file("adder.def");
  ASSERT_EQ(run("save_def " + adder).status, TCL_OK);
  EXPECT_EQ(def_lines(read_file(adder), {"DIEAREA"}),
            std::vector<std::string>{"DIEAREA ( 0 0 ) ( 80000 64000 ) ;"});
  // One statement a line, as the reading of the file read takes them.
  std::string joined = read_file(adder);
  for (size_t k = 0; (k = joined.find(" \n  + ", k)) != std::string::npos;) joined.replace(k, 6, " + ");
  const std::string adderjoined = def_path(joined);
  const auto read = def_components(kAdderDef, 100, -200, -160), written = def_components(adderjoined, 100, 0, 0);
  ASSERT_EQ(written.size(), read.size());
  for (const auto& [name, p] : read) {
    const auto w = written.find(name);
    ASSERT_NE(w, written.end()) << name;
    EXPECT_NEAR(w->second.x, p.x, 1e-9) << name;
    EXPECT_NEAR(w->second.y, p.y, 1e-9) << name;
  }
}

// A row split in two by a macro (two ROW statements at one y) is one row of two parts: the file
// loads, where it was refused because it had more ROWs than rows over the core; the legaliser
// (both ways of placing around blockages) puts no cell in the gap, and the file written gives
// the rows as read, without a blockage of its own for the gap, and reads back to itself.
TEST_F(DefTest, RowSplitInPartsKeepsItsGapFreeAndIsWrittenInParts) {
  const std::string rowlines =
      "ROW r0a core 0 0 N DO 10 BY 1 STEP 800 0 ;\nROW r0b core 16000 0 N DO 10 BY 1 STEP 800 0 ;\n"
      "ROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n";
  // The parts in another order than x in the file: as read, each part is one row line.
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\nROW r0b core 16000 0 N DO 10 BY 1 STEP 800 0 ;\n"
      "ROW r0a core 0 0 N DO 10 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 4 ;\n- u1 NAND2X1 + PLACED ( 9600 0 ) N ;\n- u2 INVX1 + PLACED ( 10400 0 ) N ;\n"
      "- u3 INVX1 + PLACED ( 12000 200 ) N ;\n- u4 INVX1 + PLACED ( 20000 10000 ) FS ;\nEND COMPONENTS\n"
      "NETS 1 ;\n- w ( u1 Y ) ( u2 A ) ( u3 A ) ( u4 A ) ;\nEND NETS\nEND DESIGN\n";
  const std::string path = def_path(text);
  for (int method : {0, 1}) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    const Result loaded = run("load_def " + path);
    ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
    EXPECT_EQ(rownum(0), 2u);
    const std::string out = dir_.file("split.def");
    ASSERT_EQ(run("save_def " + out).status, TCL_OK);
    const std::string saved = read_file(out);
    EXPECT_NE(saved.find(rowlines), std::string::npos) << saved;
    EXPECT_EQ(saved.find("BLOCKAGES"), std::string::npos) << saved;
    const Result legalised = run("legalise_components -order 0 -blockagesmethod " + std::to_string(method));
    ASSERT_EQ(legalised.status, TCL_OK) << legalised.out;
    ASSERT_EQ(run("check_placement_is_legal").status, TCL_OK);
    EXPECT_EQ(result(), "1") << method;
    design[0].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
      const ComponentRec& c = sl.rec;
      const double w = library.libhash[c.libcell].width;
      if (std::lround(c.y / 10.0) == 0) {
        EXPECT_TRUE(c.x + w <= 8.0 + 1e-9 || c.x >= 16.0 - 1e-9) << sl.name << " at " << c.x << ", method " << method;
      }
    });
    // The legal file: the same rows, and it reads back to itself.
    ASSERT_EQ(run("save_def -legal " + out).status, TCL_OK);
    const std::string legal = read_file(out);
    EXPECT_NE(legal.find(rowlines), std::string::npos) << legal;
    EXPECT_EQ(legal.find("BLOCKAGES"), std::string::npos) << legal;
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    ASSERT_EQ(run("load_def " + out + " -fillrows").status, TCL_OK);
    const std::string out2 = dir_.file("split2.def");
    ASSERT_EQ(run("save_def -legal " + out2).status, TCL_OK);
    const std::string again = read_file(out2);
    EXPECT_EQ(again.substr(again.find("DESIGN t")), legal.substr(legal.find("DESIGN t")));
  }
}

// A pin's USE (CLOCK, POWER, ... placed or not, moved since or not) and a COVER place are
// written back as read, where every pin came back USE SIGNAL and a COVER pin FIXED.
TEST_F(DefTest, PinUseAndCoverAreWrittenBackAsRead) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  ASSERT_EQ(run("set_toplevelpinlayers {metal1 metal2}").status, TCL_OK);
  ASSERT_EQ(run("reset_layers_info").status, TCL_OK);
  const std::string pins =
      "- a + NET a + DIRECTION INPUT + USE CLOCK\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n  + PLACED ( 3200 0 ) N ;\n"
      "- b + NET b + DIRECTION INPUT + USE SCAN\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n  + COVER ( 0 8000 ) E ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal2 ( -70 0 ) ( 70 300 )\n"
      "  + FIXED ( 9600 20000 ) S ;\n";
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 1 ;\n- u1 NAND2X1 + PLACED ( 1600 0 ) N ;\nEND COMPONENTS\nPINS 3 ;\n" + pins +
      "END PINS\nNETS 3 ;\n- a ( PIN a ) ( u1 A ) ;\n- b ( PIN b ) ( u1 B ) ;\n- y ( PIN y ) ( u1 Y ) ;\n"
      "END NETS\nEND DESIGN\n";
  ASSERT_EQ(run("load_def " + def_path(text)).status, TCL_OK);
  auto written_pins = [&] { return written_pins_section("use.def", 3); };
  EXPECT_EQ(written_pins(), pins);
  ASSERT_EQ(run("set_port_location -coordinate {12 0} a").status, TCL_OK);
  EXPECT_EQ(written_pins().rfind("- a + NET a + DIRECTION INPUT + USE CLOCK\n", 0), 0u);

  // A pin without a place keeps its USE too, onto a Verilog netlist as well, and stays without a
  // place beside a placed one, where it was written placed at (0, 0).
  const std::string unplaced =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 2 ;\n- u1 NAND2X1 + PLACED ( 1600 0 ) N ;\n- u2 INVX1 + PLACED ( 4000 0 ) N ;\nEND COMPONENTS\n"
      "PINS 3 ;\n- a + NET a + DIRECTION INPUT + USE CLOCK ;\n"
      "- b + NET b + DIRECTION INPUT + USE SIGNAL + PLACED ( 0 8000 ) E ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE ANALOG ;\nEND PINS\nEND DESIGN\n";
  const std::string path = def_path(unplaced);
  for (bool onverilog : {false, true}) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    if (onverilog) load_pin_netlist();
    const Result r = run("load_def " + path);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    const std::string out = dir_.file("unplaced.def");
    ASSERT_EQ(run("save_def " + out).status, TCL_OK);
    const std::vector<std::string> want = {"- a + NET a + DIRECTION INPUT + USE CLOCK ;",
                                           "- b + NET b + DIRECTION INPUT + USE SIGNAL",
                                           "- y + NET y + DIRECTION OUTPUT + USE ANALOG ;"};
    EXPECT_EQ(def_lines(read_file(out), {"- a ", "- b ", "- y "}), want) << onverilog;
  }
}

// "( * pin )" in a net (that pin of every component, as supply nets write it) is not a component:
// the file loads with a WARNING that the connection is not kept and the net keeps its other
// pins, where the whole file was refused ("Unable to find DEF Component in NETS section.").
TEST_F(DefTest, WildcardNetConnectionsAreSaidAndSkipped) {
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 20000 ) ;\n"
      "COMPONENTS 2 ;\n- u1 INVX1 + PLACED ( 1600 0 ) N ;\n- u2 INVX1 + PLACED ( 8000 0 ) N ;\nEND COMPONENTS\n"
      "PINS 1 ;\n- vdd + NET vdd + DIRECTION INOUT + USE POWER + FIXED ( 0 5000 ) E ;\nEND PINS\n"
      "NETS 3 ;\n- n ( u1 Y ) ( u2 A ) ;\n- vdd ( PIN vdd ) ( * vdd ) + USE POWER ;\n"
      "- gnd ( * gnd ) ( * GND ) + USE GROUND ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  EXPECT_NE(loaded.out.find("WARNING: 3 DEF NETS connections ( * pin ) to a pin of every component are not kept.\n"),
            std::string::npos)
      << loaded.out;
  EXPECT_EQ(design[0].components.count(), 2u);
  const std::string out = dir_.file("wild.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  EXPECT_NE(read_file(out).find("- u1_net_Y\n  ( u1 Y )\n  ( u2 A ) ;"), std::string::npos) << read_file(out);
}

}  // namespace

namespace {

// A FIXED cell off the site grid (as another tool may leave a macro) is quantised to the sites
// for the rows that hold it: the cell stands where the rows hold it, onto a netlist as in a
// design the file builds. It stood where the file had it while its rows held it half a site to
// the right, so that a cell legalised against the rows' record overlapped it, and
// check_placement_is_legal called that legal.
TEST_F(DefTest, FixedCellOffTheSiteGridStandsWhereItsRowsHoldIt) {
  struct restored {
    ~restored() { restore_pin_parameters(); }
  } atend;
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 16000 10000 ) ;\n"
      "ROW r0 core 0 0 N DO 20 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 2 ;\n- u1 NAND2X1 + FIXED ( 4400 0 ) N ;\n- u2 INVX1 + PLACED ( 3200 0 ) N ;\nEND COMPONENTS\n"
      "PINS 3 ;\n- a + NET a + DIRECTION INPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n"
      "  + PLACED ( 0 2000 ) E ;\n- b + NET b + DIRECTION INPUT + USE SIGNAL\n"
      "  + LAYER metal1 ( -80 0 ) ( 80 250 )\n  + PLACED ( 0 6000 ) E ;\n"
      "- y + NET y + DIRECTION OUTPUT + USE SIGNAL\n  + LAYER metal1 ( -80 0 ) ( 80 250 )\n"
      "  + PLACED ( 16000 4000 ) W ;\nEND PINS\n"
      "NETS 4 ;\n- a ( PIN a ) ( u1 A ) ;\n- b ( PIN b ) ( u1 B ) ;\n- w ( u1 Y ) ( u2 A ) ;\n"
      "- y ( PIN y ) ( u2 Y ) ;\nEND NETS\nEND DESIGN\n";
  const std::string path = def_path(text);
  for (bool onverilog : {false, true}) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
    if (onverilog) load_pin_netlist();
    const Result loaded = run("load_def " + path);
    ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
    const DesignStep& d = design[0];
    hashref fixed, movable;
    ASSERT_TRUE(d.components.find("t/u1", fixed));
    ASSERT_TRUE(d.components.find("t/u2", movable));
    ASSERT_EQ(plfixedcomponents[0].size(), 1u);
    const plfixedcomponents_record& f = plfixedcomponents[0][0];
    EXPECT_NEAR(f.x, 4.8, 1e-9) << onverilog;  // 5.5 sites from the core's edge, rounded up
    EXPECT_NEAR(d.components[fixed].x, f.x, 1e-9) << onverilog;
    EXPECT_NEAR(d.components[fixed].y, f.y, 1e-9) << onverilog;
    ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
    ASSERT_EQ(run("check_placement_is_legal").status, TCL_OK);
    EXPECT_EQ(result(), "1");
    const ComponentRec& a = d.components[fixed];
    const ComponentRec& b = d.components[movable];
    const double aw = library.libhash[a.libcell].width, bw = library.libhash[b.libcell].width;
    EXPECT_TRUE(b.x + bw <= a.x + 1e-9 || a.x + aw <= b.x + 1e-9)
        << onverilog << ": " << a.x << " + " << aw << " and " << b.x << " + " << bw;
  }
}

// A cell's bus pins (a macro's D[0], held by the LEF as D|0) are the pins the nets name: the
// file loaded with their connections and is written back with them as read, where the whole
// file was refused ("Unable to find Library Pin.").
TEST_F(DefTest, NetsOfABusPinOfACellKeepTheirConnections) {
  const std::string lef = dir_.file("ram.lef");
  write_file(lef,
             "VERSION 5.8 ;\nBUSBITCHARS \"[]\" ;\nMACRO RAM2\n  CLASS BLOCK ;\n  SIZE 8.0 BY 10.0 ;\n"
             "  PIN D[0]\n    DIRECTION INPUT ;\n    PORT\n      LAYER metal2 ;\n        RECT 0.5 0 0.8 0.3 ;\n"
             "    END\n  END D[0]\n  PIN D[1]\n    DIRECTION INPUT ;\n    PORT\n      LAYER metal2 ;\n"
             "        RECT 1.5 0 1.8 0.3 ;\n    END\n  END D[1]\n  PIN Q[0]\n    DIRECTION OUTPUT ;\n"
             "    PORT\n      LAYER metal2 ;\n        RECT 3.5 0 3.8 0.3 ;\n    END\n  END Q[0]\nEND RAM2\n"
             "END LIBRARY\n");
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kDesignData + "osu/osu018_stdcells.lef " + lef + "}").status, TCL_OK);
  const std::string text =
      "DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 24000 20000 ) ;\n"
      "ROW r0 core 0 0 N DO 30 BY 1 STEP 800 0 ;\nROW r1 core 0 10000 FS DO 30 BY 1 STEP 800 0 ;\n"
      "COMPONENTS 3 ;\n- m1 RAM2 + FIXED ( 8000 0 ) N ;\n- u1 INVX1 + PLACED ( 0 0 ) N ;\n"
      "- u2 INVX1 + PLACED ( 4000 10000 ) FS ;\nEND COMPONENTS\n"
      "NETS 2 ;\n- n1 ( u1 Y ) ( m1 D[0] ) ( m1 D[1] ) ;\n- n2 ( m1 Q[0] ) ( u2 A ) ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + def_path(text));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out;
  // Each gatepin joined to the others of its net.
  const std::map<std::string, std::set<std::string>> nets = {
      {"t/u1/Y", {"t/m1/D|0", "t/m1/D|1"}}, {"t/m1/D|0", {"t/u1/Y", "t/m1/D|1"}}, {"t/m1/Q|0", {"t/u2/A"}}};
  for (const auto& [pin, want] : nets) {
    hashref g;
    ASSERT_TRUE(design[0].gatepins.find(pin, g)) << pin;
    std::set<std::string> others;
    for (hashref o : design[0].gatepins[g].cons) others.insert(design[0].gatepins.name(o));
    EXPECT_EQ(others, want) << pin;
  }
  const std::string out = dir_.file("bus.def");
  ASSERT_EQ(run("save_def -nets " + out).status, TCL_OK);
  const std::string saved = read_file(out);
  EXPECT_NE(saved.find("\n  ( u1 Y )\n  ( m1 D[0] )\n  ( m1 D[1] ) ;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\n  ( m1 Q[0] )\n  ( u2 A ) ;"), std::string::npos) << saved;
}

}  // namespace
