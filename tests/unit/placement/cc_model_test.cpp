// The connected-component net model on a small hierarchical design: component, pin-level
// and port lists as the walks give them, modes kept per flow step, duplicates, placement
// states, the reverse table and its queries, the net totals and the listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlist/ccnets/cc_duplicates.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placement_rows.h"
#include "placement_session.h"
#include "shell/shell_state.h"

namespace {

// g3 has both inputs on g1's net; sub's second input is tied to a constant; z drives g5.
const char* const kSmall = R"(
module sub (p, k, q);
  input p, k;
  output q;
  NAND2_X1 s1 (.A1(p), .A2(k), .ZN(q));
endmodule
module top (a, b, c, y, z, w);
  input a, b, c;
  output y, z, w;
  wire n1, n2, n3;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(n1));
  INV_X1 g2 (.A(n1), .ZN(n2));
  NAND2_X1 g3 (.A1(n1), .A2(n1), .ZN(n3));
  sub u (.p(n2), .k(1'b0), .q(y));
  NOR2_X1 g4 (.A1(n3), .A2(c), .ZN(z));
  INV_X1 g5 (.A(z), .ZN(w));
endmodule
)";

class CCModel : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    maxthreads = 1;
    for (int s = 0; s < 3; ++s) {
      currentflowstep = s;
      ASSERT_EQ(load_text(kSmall).status, TCL_OK);
    }
    currentflowstep = 0;
  }
  void TearDown() override {
    maxthreads = 8;
    PlacementSession::TearDown();
  }
  hashref c(const std::string& name, int step = 0) {
    hashref r;
    EXPECT_TRUE(design[step].components.find(name, r)) << name;
    return r;
  }
  // A component's list as "a b c".
  std::string cc(const std::string& name, int step = 0) {
    std::string out;
    for (hashref e : (*cccomponenthash[step])[c(name, step)].cc) out += (out.empty() ? "" : " ") + design[step].components.name(e);
    return out;
  }
  std::string ccp(const std::string& name, int step = 0) {
    std::string out;
    for (const ccpin_entry& e : (*cccomponenthashp[step])[c(name, step)].cc) {
      const hashref lc = design[step].components[e.component].libcell;
      out += (out.empty() ? "" : " ") + design[step].components.name(e.component) + "/" +
             library.libhash[lc].pins[size_t(e.libpin)].name;
    }
    return out;
  }
};

TEST_F(CCModel, ComponentListsInEveryMode) {
  const struct {
    int mode;
    const char* g1;
    const char* g3;
    const char* g4;
  } cases[] = {{CC_GATEIN, "", "top/g1", "top/g3"},
               {CC_GATEOUT, "top/g2 top/g3", "top/g4", "top/g5"},
               {CC_ALL, "top/g2 top/g3", "top/g1 top/g4", "top/g3 top/g5"}};
  for (const auto& k : cases) {
    extract_componenthash_connected_components(k.mode, 0, 0);
    ASSERT_EQ(CCstate[0], k.mode);
    EXPECT_EQ(cc("top/g1"), k.g1) << k.mode;
    EXPECT_EQ(cc("top/g3"), k.g3) << k.mode;  // g1 reached through both inputs, listed once
    EXPECT_EQ(cc("top/g4"), k.g4) << k.mode;
  }
  // Across the hierarchy, and not across the constant.
  EXPECT_EQ(cc("top/g2"), "top/g1 sub/s1");
  EXPECT_EQ(cc("sub/s1"), "top/g2");
  const std::string out = captured([] { extract_componenthash_connected_components(2, 0, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Component CC Extraction Parameter."));
  EXPECT_EQ(CCstate[0], CC_ALL);
}

TEST_F(CCModel, PinLevelListsGroupEveryWalkedPin) {
  extract_componenthashp_connected_components(CC_ALL, 0);
  EXPECT_EQ(ccp("top/g3"), "top/g3/A1 top/g1/ZN top/g3/A2 top/g1/ZN top/g3/ZN top/g4/A1");
  EXPECT_EQ(ccp("sub/s1"), "sub/s1/A1 top/g2/ZN sub/s1/A2 sub/s1/ZN");
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  EXPECT_EQ(ccp("top/g4"), "top/g4/ZN top/g5/A");
  // s1 drives only a top-level port: its list would hold nothing but itself.
  EXPECT_TRUE((*cccomponenthashp[0])[c("sub/s1")].cc.empty());
}

TEST_F(CCModel, ModesAreKeptPerFlowStep) {
  extract_componenthash_connected_components(CC_GATEOUT, 0, 1);
  extract_componenthash_connected_components(CC_GATEOUT, 0, 2);
  ASSERT_TRUE(cccomponenthash[2]);
  // A request for the mode a step holds returns at once, even after the netlist changed.
  (*cccomponenthash[1])[c("top/g1", 1)].cc.clear();
  extract_componenthash_connected_components(CC_GATEOUT, 0, 1);
  EXPECT_EQ(cc("top/g1", 1), "");
  // Another step's mode does not answer for step 1.
  extract_componenthash_connected_components(CC_ALL, 0, 2);
  extract_componenthash_connected_components(CC_ALL, 0, 1);
  EXPECT_EQ(CCstate[1], CC_ALL);
  EXPECT_EQ(cc("top/g3", 1), "top/g1 top/g4");
  // Clearing a step forgets that step's mode and cache only.
  init_componentccBBshash(1);
  init_componentccBBshash(2);
  clear_cccomponenthash(2);
  EXPECT_EQ(CCstate[2], CC_NOCCS);
  EXPECT_FALSE(componentccBBshash[2]);
  EXPECT_EQ(CCstate[1], CC_ALL);
  EXPECT_TRUE(componentccBBshash[1]);
  clear_cccomponenthash(3);  // no table: nothing
  EXPECT_EQ(CCstate[1], CC_ALL);
  // Parking moves a table with its mode and leaves the step without one.
  park_cccomponenthash(1);
  EXPECT_FALSE(cccomponenthash[1]);
  EXPECT_EQ(CCstateaux[1], CC_ALL);
  extract_componenthash_connected_components(CC_GATEIN, 0, 1);
  unpark_cccomponenthash(1);
  EXPECT_EQ(CCstate[1], CC_ALL);
  EXPECT_EQ(CCstateaux[1], CC_GATEIN);
  EXPECT_EQ(cc("top/g3", 1), "top/g1 top/g4");
}

TEST_F(CCModel, PlacementStatesSurviveOnlyPreservingExtractions) {
  extract_componenthash_connected_components(CC_ALL, 0, 0);
  (*cccomponenthash[0])[c("top/g1")].state = CC_FIXED;
  (*cccomponenthash[0])[c("top/g2")].state = CC_LEGALISED;
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  EXPECT_EQ(cc_component_state(0, c("top/g1")), CC_FIXED);
  EXPECT_EQ(get_total_placed_components(0), 2u);
  reset_cccomponenthash_placed_flag(0);
  EXPECT_EQ(cc_component_state(0, c("top/g1")), CC_FIXED);
  EXPECT_EQ(cc_component_state(0, c("top/g2")), CC_NOTPLACED);
  set_cccomponenthash_placed_flag(0);
  EXPECT_EQ(cc_component_state(0, c("top/g1")), CC_PLACED);
  EXPECT_EQ(get_total_placed_components(0), get_total_components(0));
  reset_cccomponenthash_placed_flag(0);
  EXPECT_EQ(get_total_placed_components(0), 0u);
  (*cccomponenthash[0])[c("top/g1")].state = CC_FIXED;
  extract_componenthash_connected_components(CC_ALL, 0, 0);
  EXPECT_EQ(cc_component_state(0, c("top/g1")), CC_NOTPLACED);
  clear_cccomponenthash(0);
  EXPECT_TRUE(contains(captured([] { reset_cccomponenthash_placed_flag(0); }),
                       "ERROR: CCs are Empty - Cannot Reset Placed Flag."));
  EXPECT_TRUE(contains(captured([] { reset_cccomponenthash_placed_flag_grouped_cells(0); }),
                       "ERROR: CCs are Empty - Cannot Reset Placed Flag of Grouped Components."));
}

TEST_F(CCModel, DuplicatesLeaveTheFirstOccurrences) {
  extract_componenthash_connected_components(CC_ALL, 0, 0);
  const std::vector<std::string> names = {"top/g1", "top/g2", "top/g3", "top/g4", "top/g5", "sub/s1"};
  // Twelve entries, the fourth and the twelfth naming the same component.
  hashref_list& list = (*cccomponenthash[0])[c("top/g1")].cc;
  list.clear();
  for (int i = 0; i < 12; ++i) list.push_back(c(names[size_t(i % 6)]));
  remove_cccomponenthash_connected_components_duplicates(c("top/g1"), 0);
  EXPECT_EQ(cc("top/g1"), "top/g1 top/g2 top/g3 top/g4 top/g5 sub/s1");
  list.clear();
  for (int i = 0; i < 10; ++i) list.push_back(c(names[0]));
  list.items[3] = c("top/g4");
  remove_cccomponenthash_connected_components_duplicates(c("top/g1"), 0);
  EXPECT_EQ(cc("top/g1"), "top/g1 top/g4");
  // Short lists refuse duplicates on insertion; the component itself never enters.
  list.clear();
  insert_componenthash_connected_component(c("top/g1"), 0, c("top/g2"));
  insert_componenthash_connected_component(c("top/g1"), 0, c("top/g2"));
  insert_componenthash_connected_component(c("top/g1"), 0, c("top/g1"));
  EXPECT_EQ(cc("top/g1"), "top/g2");
  // Port lists: a component entry's direction is the first one's; at pin level different
  // pins stay, a module gatepin of a component's name is kept with a DEBUG line.
  extract_moduleports_connected_components(design[0].topmodule, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  auto& port = (*moduleportscc[0])[0].cc;
  auto& portp = (*moduleportsccp[0])[0].cc;
  port.clear();
  portp.clear();
  hashref g;
  ASSERT_TRUE(design[0].gatepins.find("top/a", g));
  for (int i = 0; i < 12; ++i) {
    port.push_back(ccport_entry{c("top/g" + std::to_string(1 + i % 3)), CC_ENTRY_COMPONENT, 1 + i % 2});
    portp.push_back(ccportp_entry{c("top/g1"), i % 2, CC_ENTRY_COMPONENT, 1});
  }
  port.push_back(ccport_entry{g, CC_ENTRY_MODULEGATEPIN, 0});
  remove_moduleportscc_connected_components_duplicates(0, 0);
  remove_moduleportsccp_connected_components_duplicates(0, 0);
  ASSERT_EQ(port.size(), 4u);
  EXPECT_EQ(port[1].direction, 2);
  EXPECT_EQ(port[3].ref, g);
  ASSERT_EQ(portp.size(), 2u);
  EXPECT_EQ(portp[1].libpin, 1);
}

TEST_F(CCModel, PortListsFollowNetsIntoSubmodules) {
  extract_moduleports_connected_components(design[0].topmodule, 0);
  ASSERT_TRUE(moduleportscc[0]);
  EXPECT_EQ(moduleportspmhash[0], design[0].topmodule);
  const auto& ports = *moduleportscc[0];
  ASSERT_EQ(ports.size(), 6u);
  // y: the instance pin, sub's port, and the driver found behind it.
  ASSERT_EQ(ports[3].cc.size(), 3u);
  EXPECT_EQ(ports[3].cc[1].type, CC_ENTRY_MODULEGATEPIN);
  EXPECT_EQ(ports[3].cc[1].direction, PORT_OUTPUT);
  EXPECT_EQ(ports[3].cc[2].ref, c("sub/s1"));
  EXPECT_EQ(ports[3].cc[2].direction, LIBPIN_OUTPUT);
  // The reverse table: one bucket per component entry appended before it existed.
  EXPECT_EQ(topmodulecomponentshashsize[0], 7u);
  std::vector<uint64_t> found;
  EXPECT_EQ(get_component_toplevel_pins(c("top/g4"), PORT_OUTPUT, LIBPIN_OUTPUT, found, 0), 1u);
  EXPECT_EQ(found, std::vector<uint64_t>{4});
  found.clear();
  EXPECT_EQ(get_component_toplevel_pins(c("top/g4"), PORT_INPUT, LIBPIN_INPUT, found, 0), 1u);
  EXPECT_EQ(found, std::vector<uint64_t>{2});
  found.clear();
  EXPECT_EQ(get_component_toplevel_pins(c("top/g2"), PORT_OUTPUT, LIBPIN_OUTPUT, found, 0), 0u);
  // A second extraction changes nothing, even without the reverse table.
  clear_topmodulecomponentshash(0);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  EXPECT_FALSE(topmodulecomponentshash[0].built());
  EXPECT_TRUE(contains(captured([&] { get_component_toplevel_pins(c("top/g4"), 2, 2, found, 0); }),
                       "ERROR: Module Ports Reverse Component Hash is Empty!"));
  // The pin-level extraction then builds it from its own entries.
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  EXPECT_TRUE(topmodulecomponentshash[0].built());
  const auto& nor = library.libhash[design[0].components[c("top/g4")].libcell].pins;
  int zn = -1, a1 = -1;
  for (size_t i = 0; i < nor.size(); ++i) {
    if (nor[i].name == "ZN") zn = int(i);
    if (nor[i].name == "A1") a1 = int(i);
  }
  EXPECT_EQ(get_component_toplevel_pins_to_component_pin(c("top/g4"), zn, found, 0), 1u);
  EXPECT_EQ(get_component_toplevel_pins_to_component_pin(c("top/g4"), a1, found, 0), 0u);
}

TEST_F(CCModel, NetTotalsAndPlacementCounts) {
  uint64_t pins = 0;
  extract_componenthashp_connected_components(CC_ALL, 0);
  EXPECT_TRUE(contains(captured([&] { get_total_unique_moduleportsccp_cccomponenthashp_nets(0, pins); }),
                       "ERROR: Improper CC Pins State!"));
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  moduleportspmhash[0] = design[0].topmodule;
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  // Six port nets, then n1 (g1 with g2 and both pins of g3), n2 (g2, s1) and n3 (g3, g4);
  // g4, g5 and s1 drive ports.
  EXPECT_EQ(get_total_unique_moduleportsccp_cccomponenthashp_nets(0, pins), 9u);
  // Ports: a, b, c 2 each; y 2 (the port and s1), z 3, w 2; plus 4 + 2 + 2.
  EXPECT_EQ(pins, 13u + 8u);
  EXPECT_EQ(get_moduleports_size(0), 6u);
  EXPECT_EQ(get_total_components(0), 6u);
  EXPECT_EQ(get_total_placed_components(0), 0u);
  rows[0].assign(2, rows_record{});
  rows[0][0].elements.push_back(rows_element_record{ROWELEMENT_COMPONENT, 1, 0, 0, 1});
  rows[0][1].elements.push_back(rows_element_record{ROWELEMENT_COMPONENT, 1, 0, 0, 1});
  rows[0][1].elements.push_back(rows_element_record{ROWELEMENT_BLOCKAGE, 0, 0, 2, 1});
  EXPECT_EQ(get_total_components_in_rows(0), 2u);
  rows[0].clear();
}

TEST_F(CCModel, ModuleGatepinLookups) {
  const struct {
    const char* gatepin;
    int found;
    const char* module;
  } cases[] = {{"top/u/q", 1, "top"}, {"sub/q", 1, "sub"}, {"top/g1/A1", 1, "top"}, {"sub/s1/A1", 1, "sub"}};
  for (const auto& k : cases) {
    hashref g, m;
    ASSERT_TRUE(design[0].gatepins.find(k.gatepin, g)) << k.gatepin;
    EXPECT_EQ(check_gatepin_is_moduleport(0, g, m), k.found) << k.gatepin;
    EXPECT_EQ(design[0].modules.name(m), k.module) << k.gatepin;
  }
}

TEST_F(CCModel, ListingsPrintTheTables) {
  const struct {
    const char* command;
    const char* text;
  } listings[] = {
      {"list_stored_CCs", "INFO: Design is in CC State: noCCs - no CC data available.\nERROR: CCs are Empty!\n"},
      {"list_components_CCs -componentCCsgatein",
       "INFO: Design is in CC State: componentCCsgatein - gate predecessor CC data available.\n"
       "--------------------------------------\nDumping CCs per Component:\n"},
      {"list_components_CCs", "Component: top/g3\nCCs: top/g1, top/g4.\nComponent is not Placed.\n"},
      {"list_stored_CCs", "Component: top/g1\nCCs: top/g2, top/g3.\nComponent is not Placed.\n"},
      {"list_components_pins_CCs -componentCCsgateout",
       "Component: sub/s1\nCCs (pins): No Connected Components stored.\n"},
      {"list_components_pins_CCs", "Component: top/g4\nCCs (pins): top/g4 (/A1), top/g3 (/ZN), top/g4 (/A2), top/g4 (/ZN), "
                                   "top/g5 (/A).\n"},
      {"report_CCstatep",
       "INFO: Design is in CC Pins State: componentCCsALL - all gate CC (predecessor and successor CC) data available.\n"},
      {"list_moduleports_CCs", "Module Port: y (#3), Type: OUTPUT\nCCs: top/u/q (Module Gatepin of Module top) [UNKNOWN], "
                               "sub/q (Module Gatepin of Module sub) [OUTPUT], sub/s1 (Component) [OUTPUT]\n"},
      {"list_moduleports_pins_CCs_MT",
       "Module Port: y (#3), Type: OUTPUT\nCCs (pins): top/u/q (Module Gatepin of Module top) [UNKNOWN], sub/q (Module "
       "Gatepin of Module sub) (/q) [OUTPUT], sub/s1 (Component) (/ZN) [OUTPUT]\n"},
      {"list_moduleport_CCs z",
       "--------------------------------------\nModule Port: z (#4), Type: OUTPUT\nCCs: top/g4 (Component) [OUTPUT], "
       "top/g5 (Component) [INPUT]\n--------------------------------------\n"},
  };
  for (const auto& l : listings) {
    const Result r = run(l.command);
    EXPECT_EQ(r.status, TCL_OK) << l.command;
    EXPECT_TRUE(contains(r.out, l.text)) << l.command << "\n" << r.out;
  }
  // The port listings made their tables for themselves and dropped them again.
  EXPECT_FALSE(moduleportscc[0]);
  EXPECT_FALSE(moduleportsccp[0]);
  EXPECT_TRUE(moduleportspmhash[0].none());
  EXPECT_FALSE(topmodulecomponentshash[0].built());
  Result r = run("list_toplevel_pins_component top/g4");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Module Ports Reverse Component Hash is Empty!"));
  extract_moduleports_connected_components(design[0].topmodule, 0);
  r = run("list_toplevel_pins_component top/g4");
  EXPECT_TRUE(contains(r.out, "Component: top/g4, Top-Level I/O Ports: c, z.\n"));
  r = run("list_toplevel_pins_component top/g2");
  EXPECT_TRUE(contains(r.out, "INFO: Specified Component top/g2 is NOT Connected to any Top-Level I/O."));
  r = run("list_toplevel_pins_components");
  EXPECT_TRUE(contains(r.out, "Dumping Module Ports Reverse Component Hash:\n"));
  EXPECT_TRUE(contains(r.out, "Component: top/g5, Top-Level I/O Ports: z, w.\n"));
  r = run("list_toplevel_IOs");
  EXPECT_TRUE(contains(r.out, "Module Port: a (#0), Type: INPUT\nCCs: top/g1 (Component) [INPUT]\n"));
  // A table made before stays after the port listings.
  ASSERT_EQ(run("list_moduleports_CCs").status, TCL_OK);
  EXPECT_TRUE(moduleportscc[0]);
  ASSERT_EQ(run("get_toplevel_IOs -flowstep 0 -all").status, TCL_OK);
  EXPECT_EQ(result(), "a b c y z w");
  const struct {
    const char* command;
    const char* message;
  } refusals[] = {
      {"list_components_CCs -componentCCsgatein -componentCCsgateout", "wrong # args"},
      {"list_components_CCs -other", "should be \"list_components_CCs ?-componentCCsgatein"},
      {"list_moduleport_CCs nothing", "ERROR: Specified Module Port nothing, does not exist!"},
      {"list_moduleport_pins_CCs -a", "should be \"list_moduleport_pins_CCs <moduleportname>\""},
      {"get_toplevel_IOs -flowstep 6", "ERROR: invalid flowstep value."},
      {"get_toplevel_IOs -flowstep", "wrong # args"},
  };
  for (const auto& k : refusals) {
    r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command;
    EXPECT_TRUE(contains(r.out + result(), k.message)) << k.command << ": " << r.out << result();
  }
  clear_moduleportscc(0);
  r = run("list_toplevel_IOs");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Top-Level I/O Connectivity is NOT Established. Cannot List Top-Level I/Os!"));
}

TEST_F(CCModel, DesignReportCountsAndListsTheNets) {
  Result r = run("report_design");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "Gate-Level Pins, 9 Nets."));
  r = run("list_nets");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_TRUE(contains(r.out, "Net Name: top/z (Top-Level I/O)\nConnections (3):\ntop/z\ntop/g4/ZN\ntop/g5/A\n"));
  EXPECT_TRUE(contains(r.out, "Net Name: top/g1/ZN\nConnections (4):\ntop/g1/ZN\ntop/g2/A\ntop/g3/A1\ntop/g3/A2\n"));
  // The report borrowed the port table: nothing of it stays.
  EXPECT_FALSE(moduleportsccp[0]);
  EXPECT_TRUE(moduleportspmhash[0].none());
}

}  // namespace
