// The list and report rows of the menus: on an empty flow step each prints only its guard (some
// also show it in a box); with a design each prints what its console twin prints.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

class ListActions : public WindowSession {
 protected:
  // What an action prints; the text of its box, when it shows one, goes to `box`.
  std::string activate(const char* action, std::string& box) {
    box.clear();
    auto hand = wh::answer_error_box(box);
    const std::string out = without_colour(captured([&] { EXPECT_TRUE(wh::activate(action)) << action; }));
    wh::pump(10);
    return out;
  }
};

TEST_F(ListActions, GuardsOnAnEmptyStepAndTwinsWithADesign) {
  struct Case {
    const char* action;
    const char* guard;  // null: no guard
    bool box;
  };
  const char* const netlist = "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n";
  const Case cases[] = {
      {"ReportDesignAction", netlist, false},
      {"ListVerilogModulesAction", netlist, false},
      {"ListPhysicalComponentsAction", "ERROR: No VERILOG Netlist or DEF File Loaded For the Current Flow Step.\n", false},
      {"ListGatePinsAction", "ERROR: No DEF, SDF or VERILOG File Loaded For the Current Flow Step.\n", false},
      {"ListSpecialNetsAction", netlist, false},
      {"ListNetsAction", netlist, false},
      {"ListCellGroupsSummaryAction", netlist, false},
      {"ListCellGroupsDetailsAction", netlist, false},
      {"ListPlacementModulesAction", netlist, true},
      {"ListPlacementBlockagesAction", netlist, true},
      {"ListMLClustersHierarchyAction", netlist, true},
      {"ListMLClustersAction", netlist, true},
      {"ListTopLevelIOsAction", netlist, false},
      {"ListInterComponentTransitiveConnections", "ERROR: No VERILOG File Loaded For the Current Flow Step.\n", false},
      {"ListPathsAction", "ERROR: No STA Report File Loaded For the Current Flow Step.\n", false},
      {"DebugAction", netlist, false},
      {"DebugAction2", netlist, false},
  };
  std::string box;
  for (const Case& c : cases) {
    const std::string out = activate(c.action, box);
    EXPECT_EQ(out, c.guard) << c.action;
    EXPECT_EQ(box, c.box ? c.guard : "") << c.action;
  }
  EXPECT_NE(activate("ReportFloorplanAction", box).find("INFO: Floorplan not Initialised."), std::string::npos);

  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  const struct {
    const char* action;
    const char* twin;
  } twins[] = {{"ReportDesignAction", "report_design"},
               {"ListVerilogModulesAction", "list_verilog_modules"},
               {"ListPhysicalComponentsAction", "list_components"},
               {"ListNetsAction", "list_nets"},
               {"ListLibraryInformationAction", "list_library_info"},
               {"ReportFloorplanAction", "report_floorplan"}};
  for (const auto& t : twins) {
    const std::string out = activate(t.action, box);
    EXPECT_EQ(out, without_colour(run(t.twin).out)) << t.action;
    EXPECT_FALSE(out.empty()) << t.action;
  }
  EXPECT_NE(activate("ListTopLevelIOsAction", box).find("INFO: Top-Level Module is \"adder\"\n"), std::string::npos);
  const std::string debug2 = activate("DebugAction2", box);
  EXPECT_NE(debug2.find("****\n"), std::string::npos) << debug2.substr(0, 2000);
  // A guard past the design: placement blockages that do not exist.
  EXPECT_EQ(activate("ListPlacementBlockagesAction", box),
            "ERROR: Placement Blockages do not exist For the Current Flow Step.\n");
}

}  // namespace
