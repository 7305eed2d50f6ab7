// Net boxes of the CC and pin-level models, the report commands that print them, and their
// refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/placement_characteristics.h"
#include "shell/shell_state.h"

namespace {

// Nangate INV_X1 is 0.38 x 1.4: centres sit 0.19 right and 0.7 above the corners.
// u1 drives u2 and u3; u3 drives the output y and u2 drives u4, which drives z.
class NetBoxes : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core(kFourInverters);
    place_components({"{10 10} top/u1", "{20 10} top/u2", "{10 20} top/u3", "{30 30} top/u4"});
  }
  void place_pins() {
    // On the sides of the 50 x 38 die.
    place_ports({"{0 8} a", "{50 20} y", "{50 30} z"});
  }
  // Position of a member in a component's CC list.
  int64_t position(hashref owner, hashref member) {
    const hashref_list& l = (*cccomponenthash[0])[owner].cc;
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == member) return int64_t(i);
    return -2;
  }
  void extract() {
    extract_gateout_ccs();
  }
};

TEST_F(NetBoxes, ComponentNetTakesTiesByKeyAndPortNetsStandForOutputDrivers) {
  place_pins();
  extract();
  const hashref u1 = component("top/u1"), u2 = component("top/u2"), u3 = component("top/u3");
  netBB_record bb;
  ASSERT_EQ(get_unique_cccomponenthash_net_BB_and_size(u1, bb, 0, 0), 3u);
  EXPECT_DOUBLE_EQ(bb.xmin, 10.19);
  EXPECT_DOUBLE_EQ(bb.xmax, 20.19);
  EXPECT_DOUBLE_EQ(bb.ymin, 10.7);
  EXPECT_DOUBLE_EQ(bb.ymax, 20.7);
  EXPECT_NEAR(bb.centroidx, (10.19 + 20.19 + 10.19) / 3, 1e-12);
  EXPECT_NEAR(bb.centroidy, (10.7 + 10.7 + 20.7) / 3, 1e-12);
  // Ties go to the smaller key, which grows with the length of a member's own list: u3 (no
  // list) takes xmin from u1 (two entries) at the same x, u2 (one entry) takes ymin.
  EXPECT_EQ(bb.xminindex, position(u1, u3));
  EXPECT_EQ(bb.xmaxindex, position(u1, u2));
  EXPECT_EQ(bb.yminindex, position(u1, u2));
  EXPECT_EQ(bb.ymaxindex, position(u1, u3));
  EXPECT_EQ(bb.ionet, 0);

  // u3 drives y: its net is y's, from the pin, indices in the port's list.
  ASSERT_EQ(get_unique_cccomponenthash_net_BB_and_size(u3, bb, 0, 0), 2u);
  EXPECT_EQ(bb.ionet, 1);
  EXPECT_DOUBLE_EQ(bb.xmax, 50);
  EXPECT_EQ(bb.xmaxindex, -1);
  EXPECT_EQ(bb.xminindex, 0);

  // The cache answers a second query with the same values, also after the cell moved;
  // a verbose query recomputes.
  ASSERT_TRUE(componentccBBshash[0]);
  ASSERT_EQ(run("set_component_location -coordinate {40 10} top/u2").status, TCL_OK);
  get_unique_cccomponenthash_net_BB_and_size(u1, bb, 0, 0);
  EXPECT_DOUBLE_EQ(bb.xmax, 20.19);
  get_unique_cccomponenthash_net_BB_and_size(u1, bb, 1, 0);
  EXPECT_DOUBLE_EQ(bb.xmax, 40.19);
}

TEST_F(NetBoxes, PinNetsAndUnplacedPorts) {
  extract();
  // No pins placed yet: the port is measured from the origin, with the warning.
  moduleportspmhash[0] = design[0].topmodule;
  std::vector<pinnet_box> nets;
  const std::string out = captured([&] { get_moduleportsccp_net_BB_and_size(0, nets, 0, 0); });
  EXPECT_NE(out.find("WARNING: Pin a is NOT Placed! Using Origin (0, 0) Coordinates."), std::string::npos) << out;
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].size, 2u);
  EXPECT_DOUBLE_EQ(nets[0].xmin, 0);
  EXPECT_DOUBLE_EQ(nets[0].xmax, 10.19);

  place_pins();
  clear_moduleportsccp(0);
  clear_topmodulecomponentshash(0);
  extract();
  struct Case {
    const char* component;
    uint64_t size;
    double xmin, xmax, ymin, ymax;
    int ionet;
  } cases[] = {
      {"top/u1", 3, 10.19, 20.19, 10.7, 20.7, 0},
      // u3's only output drives y: the port's net from the pin.
      {"top/u3", 2, 10.19, 50, 20, 20.7, 1},
      {"top/u4", 2, 30.19, 50, 30, 30.7, 1},
  };
  for (const Case& c : cases) {
    nets.clear();
    get_unique_cccomponenthashp_nets_BB_and_size(component(c.component), nets, 0, 0);
    ASSERT_EQ(nets.size(), 1u) << c.component;
    EXPECT_EQ(nets[0].size, c.size) << c.component;
    EXPECT_DOUBLE_EQ(nets[0].xmin, c.xmin) << c.component;
    EXPECT_DOUBLE_EQ(nets[0].xmax, c.xmax) << c.component;
    EXPECT_DOUBLE_EQ(nets[0].ymin, c.ymin) << c.component;
    EXPECT_DOUBLE_EQ(nets[0].ymax, c.ymax) << c.component;
    EXPECT_EQ(nets[0].ionet, c.ionet) << c.component;
  }
  // Appending keeps what the arrays held.
  const size_t before = nets.size();
  get_unique_cccomponenthashp_nets_BB_and_size(component("top/u1"), nets, 0, 0);
  EXPECT_EQ(nets.size(), before + 1);
  std::vector<port_driver> drivers;
  EXPECT_EQ(create_moduleportsccp_cccomponenthashp_common_output_components_arrays(0, drivers), 2u);
  EXPECT_EQ(create_moduleportsccp_cccomponenthashp_common_output_components_arrays(0, drivers), 0u);
}

TEST_F(NetBoxes, ReportCommandsPrintTheBoxesAndRefuseWhatTheyCannotReport) {
  // Before the pins are placed every report refuses.
  const Result early = run("report_component_CC_net_BB_size top/u1");
  EXPECT_EQ(early.status, TCL_ERROR);
  EXPECT_NE(early.out.find("ERROR: No Top-Level I/O Pin Placement Exists!"), std::string::npos) << early.out;
  place_pins();
  struct Case {
    const char* command;
    int status;
    const char* text;
  } cases[] = {
      {"report_component_CC_net_BB_size top/u1", TCL_OK,
       "INFO: Component CC Net Size = 3, BB Coordinates (xmin, ymin)-(xmax, ymax) = (10.190, 10.700)-(20.190, 20.700)"},
      {"report_component_CC_net_BB_size top/u3", TCL_OK, "INFO: Component top/u3 CC net is Part of Top-Level I/O CC net y"},
      {"report_component_CC_net_BB_size -u1", TCL_ERROR, "wrong # args"},
      {"report_component_CC_net_BB_size top/nothere", TCL_ERROR, "ERROR: Specified Component top/nothere, does not exist!"},
      {"report_component_CC_net_BB_size", TCL_ERROR, "wrong # args"},
      {"report_moduleport_CC_net_BB_size z", TCL_OK, "INFO: Module Port CC Net Size = 2"},
      {"report_moduleport_CC_net_BB_size q", TCL_ERROR, "ERROR: Specified Module Port q, does not exist!"},
      {"report_moduleport_net_BB_size a", TCL_OK,
       "INFO: Module Port Net Size = 2, BB Coordinates (xmin, ymin)-(xmax, ymax) = (0.000, 8.000)-(10.190, 10.700)"},
      {"report_component_nets_BB_sizes top/u2", TCL_OK, "INFO: Component Pin ZN: Net Size = 2"},
      {"report_all_components_CC_net_BB_size", TCL_OK, "DEBUG: x coordinate B2B Clique Edges:"},
      {"report_all_moduleport_CC_net_BB_size", TCL_OK, "INFO: Module Port CC Net Size = 2"},
      {"report_all_components_nets_BB_sizes x", TCL_ERROR, "wrong # args"},
      // No tier data in a 2D design: nothing to read.
      {"report_component_nets_BB_sizes_3D top/u1", TCL_ERROR, "2D - Nothing to report"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.command << "\n" << r.out << result();
  }
}

}  // namespace

namespace {

TEST_F(NetBoxes, NetCountsAndLargestNetListings) {
  struct Case {
    const char* command;
    int status;
    const char* text;  // a line of the output, or the refusal
    const char* absent = nullptr;
  } before[] = {
      // Pins not placed: the lists of port nets refuse, the others answer.
      {"report_largest_size_moduleport_CC_nets 6", TCL_ERROR,
       "before Reporting the Largest Size Moduleport CC Nets."},
      {"report_largest_HPWL_component_nets 6", TCL_ERROR, "before Reporting the Largest HPWL Component Nets."},
      // The three ports, u1's and u2's nets, and u3 and u4, whose outputs reach only ports and
      // so have no list: each counts as one net.
      {"report_number_of_nets", TCL_OK, "INFO: Total Number of Nets: 7"},
  };
  for (const Case& c : before) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.command << "\n" << r.out;
  }
  // A borrowed port table is dropped again.
  EXPECT_TRUE(moduleportspmhash[0].none());
  EXPECT_FALSE(moduleportsccp[0]);
  place_pins();
  const Case after[] = {
      {"report_largest_size_component_CC_nets 5", TCL_ERROR, "ERROR: Invalid Size Value. Must be greater than 5!"},
      {"report_largest_size_component_CC_nets six", TCL_ERROR, "ERROR: TCL Error reading size argument"},
      // Far more rows asked than nets exist: only the filled rows, and no huge allocation.
      {"report_largest_size_component_nets 10000000000", TCL_OK, "0: top/u1/ZN (3)", "4: "},
      {"report_largest_size_component_CC_nets 6", TCL_OK, "0: top/u1 (3)"},
      {"report_largest_size_moduleport_nets 6", TCL_OK, "INFO: Reporting Largest 6 Moduleport Component CC Nets:"},
      {"report_largest_HPWL_component_nets 6", TCL_OK, "Top-Level I/O CC Net 0: y (40.510)"},
      {"report_largest_CCs_HPWL_component_nets 6", TCL_OK, "Component CC Net 3: top/u1 (20.000)"},
      {"report_largest_size_nets", TCL_OK, "INFO: Total Number of Nets: 7"},
      {"report_number_of_grouped_cells_nets", TCL_ERROR, "ERROR: Module Groups do NOT exist!"},
      {"report_specialnets_sizes", TCL_OK, "Dumping Special Nets (0):"},
  };
  for (const Case& c : after) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.command << "\n" << r.out;
    if (c.absent) {
      EXPECT_EQ(r.out.find(c.absent), std::string::npos) << c.command << "\n" << r.out;
    }
  }
}

}  // namespace

#include "netlist/tables/crossreferencing.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/component_output.h"

namespace {

TEST_F(NetBoxes, OutputPinFanoutAndMissingTiming) {
  hashref g;
  ASSERT_EQ(get_gatepinhash_indices("top/u1/ZN", g, 0), 1);
  // Without pin-level lists nothing can be counted.
  std::string out = captured([&] { EXPECT_EQ(get_component_output_gatepin_fanout(g, 0), 0); });
  EXPECT_NE(out.find("ERROR: CCs with library pins are Empty!"), std::string::npos) << out;
  extract();
  struct Case {
    const char* gatepin;
    long fanout;
    const char* error;
  } cases[] = {
      {"top/u1/ZN", 2, nullptr},
      {"top/u2/ZN", 1, nullptr},
      {"top/u3/ZN", 0, nullptr},  // drives only the port
      {"top/u1/A", 0, "ERROR: Component Pin A is NOT an Output!"},
      {"top/a", 0, "ERROR: Component top NOT Found!"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(get_gatepinhash_indices(c.gatepin, g, 0), 1) << c.gatepin;
    long fanout = -1;
    out = captured([&] { fanout = get_component_output_gatepin_fanout(g, 0); });
    EXPECT_EQ(fanout, c.fanout) << c.gatepin;
    if (c.error) {
      EXPECT_NE(out.find(c.error), std::string::npos) << c.gatepin << "\n" << out;
    }
  }
  // No timing table: the largest double after its message.
  double delay = 0;
  out = captured([&] { delay = get_component_output_pin_delay(nullptr, component("top/u1"), 1, 0); });
  EXPECT_EQ(delay, kNoTimingValue);
  EXPECT_NE(out.find("ERROR: Timing Delay Data Not Found!"), std::string::npos);
  out = captured([&] { delay = get_component_output_pin_slack(&delaylongestgatepinhash, component("top/u1"), 1, 0); });
  EXPECT_EQ(delay, kNoTimingValue);
}

// The command builds the pin-level lists when it finds none, and prints the fanout (0 after
// the query's own ERROR line for a pin that is not an output).
TEST_F(NetBoxes, FanoutCommandBuildsThePinListsItNeeds) {
  ASSERT_FALSE(cccomponenthashp[0]);
  struct Case {
    const char* words;
    int status;
    const char* text;
  } cases[] = {
      {"top/u1/ZN", TCL_OK, "Gate Pin: top/u1/ZN\nFanout: 2\n"},
      {"top/u3/ZN", TCL_OK, "Gate Pin: top/u3/ZN\nFanout: 0\n"},
      {"top/u1/A", TCL_OK, "ERROR: Component Pin A is NOT an Output!\n"},
      {"top/nothing", TCL_ERROR, "ERROR: Specified Gatepin top/nothing, does not exist!"},
      {"", TCL_ERROR, ""},
      {"top/u1/ZN top/u2/ZN", TCL_ERROR, ""},
      {"-1", TCL_ERROR, ""},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("list_component_output_gatepin_fanout ") + c.words);
    EXPECT_EQ(r.status, c.status) << c.words << "\n" << r.out;
    EXPECT_NE(r.out.find(c.text), std::string::npos) << c.words << "\n" << r.out;
  }
  EXPECT_TRUE(cccomponenthashp[0]);
  EXPECT_NE(run("list_component_output_gatepin_fanout top/u1/A").out.find("Gate Pin: top/u1/A\nFanout: 0\n"),
            std::string::npos);
  clear_design_and_library();
  const Result r = run("list_component_output_gatepin_fanout top/u1/ZN");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Design Information Loaded For the Current Flow Step."), std::string::npos) << r.out;
}

}  // namespace

namespace {

// a feeds u1-u3 (pin and three cells: a star); b feeds u4 alone; u1 drives u5-u7 (four objects);
// u4 drives the output y and u8-u10, so its net is y's and counts among the ports only.
class StarCounts : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, b, y);\n input a, b;\n output y;\n"
                 " wire n1, n2, n3, n5, n6, n7, n8, n9, n10;\n"
                 " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(a), .ZN(n2));\n INV_X1 u3 (.A(a), .ZN(n3));\n"
                 " INV_X1 u4 (.A(b), .ZN(y));\n INV_X1 u5 (.A(n1), .ZN(n5));\n INV_X1 u6 (.A(n1), .ZN(n6));\n"
                 " INV_X1 u7 (.A(n1), .ZN(n7));\n INV_X1 u8 (.A(y), .ZN(n8));\n INV_X1 u9 (.A(y), .ZN(n9));\n"
                 " INV_X1 u10 (.A(y), .ZN(n10));\nendmodule\n");
  }
};

TEST_F(StarCounts, PortNetExtremesMoveOnlyForPointsStrictlyBeyond) {
  // a drives u1, u2 and u3. u1 and u2 share the largest x: the entry met first keeps xmax. u3's
  // centre lies at the port's own y, the smallest: ymin stays with the port (index -1).
  const double porty = 7.3 + 1.4 / 2;  // u3's centre, as the placement computes it
  const std::string places[] = {"{20 10} top/u1", "{20 20} top/u2", "{10 7.3} top/u3"};
  for (const std::string& p : places)
    ASSERT_EQ(run("set_component_location -coordinate " + p).status, TCL_OK);
  char port[64];
  snprintf(port, sizeof port, "{0 %.17g} a", porty);
  ASSERT_EQ(run(std::string("set_port_location -forcecoordinates -coordinate ") + port).status, TCL_OK);
  ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {0 20} b").status, TCL_OK);
  ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {50 20} y").status, TCL_OK);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  moduleportspmhash[0] = design[0].topmodule;
  const std::vector<ccport_entry>& list = (*moduleportscc[0])[0].cc;
  auto position = [&](const char* name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(name, c)) << name;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].ref == c) return int64_t(i);
    return int64_t(-2);
  };
  netBB_record bb;
  ASSERT_EQ(get_moduleportscc_net_BB_and_size(0, bb, 0, 0), 4u);
  const int64_t u1 = position("top/u1"), u2 = position("top/u2");
  ASSERT_GE(u1, 0);
  ASSERT_GE(u2, 0);
  EXPECT_DOUBLE_EQ(bb.xmax, 20.19);
  EXPECT_EQ(bb.xmaxindex, std::min(u1, u2));
  EXPECT_EQ(bb.ymin, porty);
  EXPECT_EQ(bb.yminindex, -1);
  EXPECT_EQ(bb.xminindex, -1);  // the port at x 0
  EXPECT_DOUBLE_EQ(bb.ymax, 20.7);
  EXPECT_EQ(bb.ymaxindex, u2);
}

TEST_F(StarCounts, CountsNetsOfFourObjectsAndRefusesWhatIsNotThere) {
  const Result early = run("report_starinfo");
  EXPECT_EQ(early.status, TCL_ERROR);
  EXPECT_NE(early.out.find("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins "
                           "before Reporting Star Model Information."),
            std::string::npos)
      << early.out;
  // The region commands need no placed pins; they find the component first.
  const Result region = run("compute_component_nets_BB_center_of_mass top/nothere");
  EXPECT_EQ(region.status, TCL_ERROR);
  EXPECT_NE(region.out.find("ERROR: Specified Component top/nothere, does not exist!"), std::string::npos)
      << region.out;
  place_ports({"{0 8} a", "{0 20} b", "{50 20} y"});
  struct Case {
    const char* command;
    int status;
    const char* text;
  } cases[] = {
      {"report_starinfo", TCL_OK, "INFO: Component CC Net Star Model Nodes = 1\n"},
      {"report_starinfo", TCL_OK, "INFO: Moduleport CC Net Star Mode Nodes = 2\n"},
      {"report_starinfo extra", TCL_ERROR, "wrong # args"},
      // Without cell groups the collapsed counts are the flat ones.
      {"report_starinfo_cellgroups", TCL_OK, "INFO: Component, Cluster CC Net Star Model Nodes = 1\n"},
      {"report_starinfo_cellgroups", TCL_OK, "INFO: Moduleport CC Net Star Mode Nodes = 2\n"},
      {"compute_component_nets_BB_center_of_mass", TCL_ERROR, "wrong # args"},
      {"compute_component_nets_BB_center_of_mass -u1", TCL_ERROR, "ERROR: Specified Component -u1, does not exist!"},
      {"compute_component_nets_BB_center_of_mass_3D top/u1", TCL_ERROR, "2D - Nothing to report"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.command << "\n" << r.out << result();
  }
}

}  // namespace

namespace {

// u1 and u2 are a chain from a to y; u3 hangs on wires nothing drives or reads, and nothing
// drives the output q.
class Characteristics : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, y, q);\n input a;\n output y, q;\n wire n1, n8, n9;\n"
                 " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(y));\n"
                 " INV_X1 u3 (.A(n9), .ZN(n8));\nendmodule\n");
  }
  std::string written() {
    FILE* f = std::tmpfile();
    EXPECT_NE(f, nullptr);
    if (!f) return "";
    Tcl_Interp* const console = tclinterp;
    tclinterp = interp_;
    captured([&] { dump_placement_characteristics(f, 0); });
    tclinterp = console;
    std::rewind(f);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
};

TEST_F(Characteristics, CountsAndTheMeanAreaOverTheCellsSummed) {
  extract_moduleports_connected_components(design[0].topmodule, 0);
  const hashref portmodule = moduleportspmhash[0];
  const std::string text = written();
  const char* lines[] = {
      "# Design Characteristics\n",
      "# Total Components: 3\n",
      "# Unconnected Components: 1\n",
      "# Total Top-Level I/O Ports: 3\n",
      "# Unconnected Top-Level I/O Ports: 1\n",
      // Every cell is 0.38 x 1.4: the mean is that area, the unconnected cell summed and counted.
      "# Components (Min, Average, Max) Area: (0.532, 0.532, 0.532)\n",
      "# Exporting Components Area Distribution to file: NOT SUPPORTED\n",
      "# Top-Level I/O Port to Top-Level I/O Port (Top-Level Feedthrough) Nets: NOT SUPPORTED\n",
      "# Core Width, Height: 40.000, 28.000, Aspect Ratio: 1.429\n",
      // No density bins chosen yet: none, and no division by them.
      "# Placement Bins Number: 0 (0 x 0)\n",
      "# Placement Bin-Components Area Aspect Ratio (Min, Average, Max): (0.000, 0.000, 0.000)\n",
  };
  for (const char* line : lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  // A borrowed port module is given back.
  EXPECT_EQ(moduleportspmhash[0], portmodule);
}

}  // namespace
