// The save actions: each refusal prints its line and shows its box before any chooser; a
// cancelled chooser writes nothing; each body writes its console command's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "../placement/cellgroups/cellgroup_fixture.h"
#include "gui/dialogs/save_actions.h"
#include "netlist/design/design_state.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kRegisterNames = kDesignData + "cellgroups/register_names.v";

class SaveActions : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    if (!wh::start()) GTEST_SKIP() << "no virtual display";
    use_osu();
    tclinterp = interp_;
  }
  void TearDown() override {
    tclinterp = nullptr;
    CellGroupSession::TearDown();
  }
  // Activates the action; the box's text (empty when none showed) and whether a chooser opened,
  // which the hand cancels.
  std::string refusal(const char* action, std::string& out, bool& chooser) {
    std::string box;
    chooser = false;
    out = without_colour(captured([&] {
      wh::Hand hand([&] {
        if (GtkWidget* c = wh::find_window("savefilechooser")) {
          chooser = true;
          gtk_dialog_response(GTK_DIALOG(c), GTK_RESPONSE_CANCEL);
          return true;
        }
        GtkWidget* b = wh::find_window("errordialog");
        if (!b) return false;
        box = wh::message_text(b);
        gtk_dialog_response(GTK_DIALOG(b), GTK_RESPONSE_OK);
        return true;
      }, 2);
      wh::activate(action);
    }));
    return box;
  }
};

TEST_F(SaveActions, RefusalsBeforeTheChooser) {
  std::string out;
  bool chooser = false;
  // Without a netlist the single exports only print.
  EXPECT_EQ(refusal("SaveDEFAction", out, chooser), "");
  EXPECT_EQ(out, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  EXPECT_FALSE(chooser);
  ASSERT_EQ(load_file(kRegisterNames).status, TCL_OK);
  struct Case {
    const char* action;
    const char* line;
    const char* box;
  } cases[] = {
      {"SaveDEFAction", "ERROR: No Component Placement Data Exists For the Current Flow Step! Cannot Save DEF.\n",
       "ERROR: No Component Placement Data Exists For the Current Flow Step!\n\nCannot Save DEF.\n"},
      {"SaveCellGroups", "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups.\n",
       "ERROR: No Cell Groups exist in the Design.\n Cannot Save Cell Groups.\n"},
      {"SaveFloorplanTclAction",
       "ERROR: No Floorplan Data Exists For the Current Flow Step! Cannot Save Floorplan TCL Script.\n",
       "ERROR: No Floorplan Data Exists For the Current Flow Step!\n\nCannot Save Floorplan TCL Script.\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.action, out, chooser), c.box) << c.action;
    EXPECT_EQ(out, c.line) << c.action;
    EXPECT_FALSE(chooser) << c.action;
  }
  // Groups present: the chooser opens, and cancelled it writes nothing.
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  EXPECT_EQ(refusal("SaveCellGroups", out, chooser), "");
  EXPECT_TRUE(chooser);
  EXPECT_EQ(out, "");
}

TEST_F(SaveActions, BodiesWriteTheConsoleCommandsFiles) {
  ASSERT_EQ(load_file(kRegisterNames).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 0.7 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  struct Case {
    const char* action;
    const char* command;
  } cases[] = {
      {"SaveCellGroups", "save_cellgroups"},
      {"SaveCellGroupsReport", "save_cellgroups_report_file"},
      {"SaveCellGroupsComponentsList", "save_cellgroups_components_list"},
      {"SaveCellGroupsParametersTcl", "save_cellgroups_parameters"},
      {"SaveTopLevelIOPlacementTcl", "save_io_placement"},
      {"SaveFloorplanTclAction", "save_floorplan"},
  };
  for (const Case& c : cases) {
    const std::string gui = scratch_.file(std::string(c.action) + " [gui] $x");
    const std::string console = scratch_.file(std::string(c.action) + ".console");
    std::string out = without_colour(captured([&] { EXPECT_EQ(saveexportbody(c.action, gui), 0) << c.action; }));
    ASSERT_EQ(run(std::string(c.command) + " " + console).status, TCL_OK) << c.command;
    EXPECT_NE(out.find(gui), std::string::npos) << out;  // the start line names the path
    EXPECT_EQ(without_comments(read_file(gui)), without_comments(read_file(console))) << c.action;
  }
  // The design folder is save_design's, file for file.
  const std::string gui = scratch_.file("design [gui]"), console = scratch_.file("design.console");
  const std::string out = without_colour(captured([&] { EXPECT_EQ(savedesignactionbody(gui), 0); }));
  EXPECT_NE(out.find("INFO: Saving Design Complete."), std::string::npos) << out;
  ASSERT_EQ(run("save_design " + console).status, TCL_OK);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(console)) {
    ++files;
    EXPECT_EQ(without_comments(read_file(gui + "/" + e.path().filename().string())),
              without_comments(read_file(e.path().string())))
        << e.path().filename();
  }
  EXPECT_GT(files, 5u);
  EXPECT_TRUE(std::filesystem::exists(gui + "/cellgroups.4"));
}

TEST_F(SaveActions, DefExportIsSaveDefAndSaysCompleteOnlyOnSuccess) {
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  const std::string gui = scratch_.file("gui.def"), console = scratch_.file("console.def");
  std::string out = without_colour(captured([&] { EXPECT_EQ(saveexportbody("SaveDEFAction", gui), 0); }));
  EXPECT_NE(out.find("INFO: DEF Export Complete."), std::string::npos) << out;
  ASSERT_EQ(run("save_def " + console).status, TCL_OK);
  EXPECT_EQ(without_comments(read_file(gui)), without_comments(read_file(console)));
  out = without_colour(captured([&] { EXPECT_EQ(saveexportbody("SaveDEFAction", scratch_.file("no/such/dir/x.def")), -1); }));
  EXPECT_EQ(out.find("INFO: DEF Export Complete."), std::string::npos) << out;
}

}  // namespace
