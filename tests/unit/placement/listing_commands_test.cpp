// The listings of the floorplan's inter-module connections, of the top-level pins on each core
// side and of the display list's stripes, with their refusals.
#include <gtest/gtest.h>

#include <string>

#include "floorplan/floorplan_session.h"
#include "placement/floorplan/fptree_connections.h"

namespace {

class Listings : public FloorplanSession {
 protected:
  // a_blk drives b_blk inside top: the top-level input feeds a_blk, b_blk feeds the output.
  void load_two_blocks() {
    ASSERT_EQ(load_text("module a_blk (x, y);\n input x;\n output y;\n INV_X1 g (.A(x), .ZN(y));\nendmodule\n"
                        "module b_blk (p, q);\n input p;\n output q;\n BUF_X1 g (.A(p), .Z(q));\nendmodule\n"
                        "module top (i, o);\n input i;\n output o;\n wire w;\n"
                        " a_blk u_a (.x(i), .y(w));\n b_blk u_b (.p(w), .q(o));\nendmodule\n")
                  .status,
              TCL_OK);
  }
  // Three top-level ports a (#0), y (#1), z (#2) on a 50 x 38 die.
  void load_three_ports() {
    load_on_core("module top (a, y, z);\n input a;\n output y, z;\n wire n1;\n"
                 " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(y));\n INV_X1 u3 (.A(n1), .ZN(z));\n"
                 "endmodule\n");
  }
};

// Each connection from the driving side: the top-level input into a_blk, a_blk into b_blk,
// b_blk out to the top-level output.
TEST_F(Listings, InterModuleConnectionsOfTheFloorplanModules) {
  load_two_blocks();
  EXPECT_TRUE(contains(listing("list_intermodule_connections"), "Dumping Inter-Module Connections (0):"));
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("toggle_floorplan_module a_blk").status, TCL_OK);
  ASSERT_EQ(run("toggle_floorplan_module b_blk").status, TCL_OK);
  const std::string out = listing("list_intermodule_connections");
  EXPECT_TRUE(contains(out, "Dumping Inter-Module Connections (3):\n")) << out;
  for (const char* line : {"Source Module top, Port #0(i), Destination Module a_blk, Port #0(x)\n",
                           "Source Module a_blk, Port #1(y), Destination Module b_blk, Port #0(p)\n",
                           "Source Module b_blk, Port #1(q), Destination Module top, Port #1(o)\n"})
    EXPECT_EQ(occurrences(out, line), 1u) << line << out;
  EXPECT_EQ(occurrences(out, "Source Module"), 3u) << out;
  // The connections name modules of this step: another step's listing has none of them, even
  // where its tables hold other modules under the same references.
  ASSERT_EQ(load("tau2015/c17.v", 1).status, TCL_OK);
  const std::string other = listing("list_intermodule_connections", 1);
  EXPECT_TRUE(contains(other, "Dumping Inter-Module Connections (0):\n")) << other;
  EXPECT_EQ(occurrences(other, "Source Module"), 0u) << other;
  EXPECT_EQ(listing("list_intermodule_connections"), out);
}

// One side by either of its names: the pins in offset order (along y on the East side), with
// their port order numbers and the offsets of the whole listing.
TEST_F(Listings, CoreSideListingsNameTheSideAndItsPins) {
  load_three_ports();
  place_ports({"{0 8} a", "{50 20} y", "{50 30} z"});
  const std::string all = listing("list_coresides_contents");
  struct Side {
    const char* names[2];
    const char* heading;
    std::vector<std::string> pins;
  } sides[] = {
      {{"West", "Left"}, "West/Left:", {"a (#0)"}},
      {{"South", "Bottom"}, "South/Bottom:", {}},
      {{"East", "Right"}, "East/Right:", {"y (#1)", "z (#2)"}},
      {{"North", "Top"}, "North/Top:", {}},
  };
  for (const Side& s : sides) {
    const std::string one = listing(std::string("list_placed_IOs -side ") + s.names[0]);
    EXPECT_EQ(listing(std::string("list_coresides_contents -side ") + s.names[1]), one);
    EXPECT_EQ(one.rfind(std::string("Dumping Core Sides - I/O Pin Contents for Core Side ") + s.heading + "\n", 0), 0u)
        << one;
    EXPECT_EQ(occurrences(one, "PIN "), s.pins.size()) << one;
    for (size_t k = 0; k < s.pins.size(); ++k) {
      const std::string head = "PIN " + std::to_string(k + 1) + ": " + s.pins[k] + ", Offset: ";
      const size_t at = one.find(head);
      ASSERT_NE(at, std::string::npos) << head << "\n" << one;
      const std::string offset = one.substr(at + head.size(), one.find('\n', at) - at - head.size());
      // The whole listing gives the same pin the same offset, after its direction.
      const std::string whole = "PIN " + std::to_string(k + 1) + ": " + s.pins[k] + ", Type: ";
      const size_t w = all.find(whole);
      ASSERT_NE(w, std::string::npos) << whole << "\n" << all;
      EXPECT_TRUE(contains(all.substr(w, all.find('\n', w) - w), "Offset: " + offset)) << all;
    }
  }
}

TEST_F(Listings, RefusalsOfTheListings) {
  struct Case {
    const char* command;
    const char* message;  // empty: the interpreter's usage answer
  } nodesign[] = {
      {"list_intermodule_connections", "ERROR: No Design Information Loaded For the Current Flow Step."},
      {"list_components_ystripes", "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step."},
      {"list_placed_IOs", "ERROR: No Design Information Loaded For the Current Flow Step."},
  };
  for (const Case& c : nodesign) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  load_three_ports();
  const Case refused[] = {
      {"list_intermodule_connections extra", ""},
      {"list_components_ystripes extra", ""},
      {"list_placed_IOs -side", ""},
      {"list_placed_IOs Top", ""},
      {"list_placed_IOs Top -side", ""},
      {"list_placed_IOs Top North", ""},
      {"list_placed_IOs -side Top North", ""},
      {"list_placed_IOs -side top", "Invalid Side top\n"},
      {"list_coresides_contents -side NorthTop", "Invalid Side NorthTop\n"},
  };
  for (const Case& c : refused) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(result(), "wrong # args")) << c.command << ": " << result();
    EXPECT_TRUE(contains(r.out, c.message)) << c.command << "\n" << r.out;
  }
  // Without a display list there are no stripes: the count alone.
  EXPECT_EQ(listing("list_components_ystripes"), "DEBUG: ystripesnum = 0\n");
}

}  // namespace
