// The load actions: a cancelled chooser or question changes nothing; each body loads as its
// console command does (Verilog, DEF onto a netlist, a design folder), and chosen paths are
// taken literally.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "gui/dialogs/load_actions.h"
#include "gui/hierarchy_browser.h"
#include "netlist/design/design_state.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kHierV = kDesignData + "def/saved_hier.v";
const std::string kHierDef = kDesignData + "def/saved_hier.def";

class LoadActions : public WindowSession {
 protected:
  std::string saved_floorplan(const std::string& name) {
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run("save_floorplan " + f).status, TCL_OK);
    return without_comments(read_file(f));
  }
  std::string saved_def(const std::string& name) {
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run("save_def -nets " + f).status, TCL_OK);
    return without_comments(read_file(f));
  }
};

TEST_F(LoadActions, CancelledChooserAndQuestionChangeNothing) {
  // Nothing loaded: no question, the chooser cancelled.
  std::string out = without_colour(captured([&] {
    wh::Hand hand([&] {
      GtkWidget* chooser = wh::find_window("loadfilechooser");
      if (!chooser) return false;
      wh::save_png(chooser, wh::picture(scratch_.path, "loadfilechooser.png"));
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
      return true;
    });
    wh::activate("LoadVERILOGAction");
    EXPECT_TRUE(hand.done());
  }));
  EXPECT_EQ(out, "");
  EXPECT_EQ(flowdata[currentflowstep], 0);
  // A netlist loaded: the question, cancelled; the netlist stays and no chooser opens.
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  const std::string before = saved_def("before.def");
  for (const char* action : {"LoadVERILOGAction", "LoadDesignAction"}) {
    bool chooser = false;
    out = without_colour(captured([&] {
      wh::Hand hand([&] {
        chooser = chooser || wh::find_window("loadfilechooser");
        GtkWidget* q = wh::find_window("cleardesigndatadialog");
        if (!q) return false;
        gtk_dialog_response(GTK_DIALOG(q), GTK_RESPONSE_CANCEL);
        return true;
      });
      wh::activate(action);
      EXPECT_TRUE(hand.done()) << action;
    }));
    EXPECT_EQ(out, "INFO: Aborting Loading Data.\n") << action;
    EXPECT_FALSE(chooser);
    EXPECT_EQ(saved_def("after.def"), before) << action;
  }
}

TEST_F(LoadActions, VerilogThenDefAsTheConsoleLoadsThem) {
  ASSERT_EQ(run("load_verilog " + kHierV).status, TCL_OK);
  ASSERT_EQ(run("load_def " + kHierDef).status, TCL_OK);
  const std::string console = saved_def("console.def");
  const std::string report = run("report_design").out;
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);

  std::string out = without_colour(captured([&] { EXPECT_EQ(loadverilogbody(kHierV), 0); }));
  EXPECT_NE(out.find("INFO: Verilog Netlist Loaded."), std::string::npos) << out;
  EXPECT_FALSE(uimodulelist.empty());  // the browser follows the load
  out = without_colour(captured([&] { EXPECT_EQ(loaddefbody(kHierDef), 0); }));
  EXPECT_NE(out.find("INFO: Reading DEF design data in incremental mode."), std::string::npos) << out;
  EXPECT_EQ(saved_def("gui.def"), console);
  EXPECT_EQ(run("report_design").out, report);
}

TEST_F(LoadActions, BadDefShowsItsBoxAndLoadsNothing) {
  const std::string bad = scratch_.file("bad.def");
  write_file(bad, "VERSION 5.6 ;\nDESIGN x ;\nCOMPONENTS 1 ;\n- a\n");
  std::string box;
  {
    auto hand = wh::answer_error_box(box);
    const std::string out = without_colour(captured([&] { EXPECT_EQ(loaddefbody(bad), -1); }));
    EXPECT_NE(out.find("ERROR: Invalid DEF file " + bad + "."), std::string::npos) << out;
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(box, "ERROR: Invalid DEF File!");
  EXPECT_EQ(flowdata[currentflowstep], 0);
}

TEST_F(LoadActions, DesignFolderAndScriptPathsAreLiteral) {
  ASSERT_EQ(run("load_verilog " + kHierV).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const std::string before = saved_floorplan("before.tcl");
  const std::string folder = scratch_.file("my design [1] $x");
  Tcl_Obj* save = Tcl_NewListObj(0, nullptr);
  Tcl_ListObjAppendElement(nullptr, save, Tcl_NewStringObj("save_design", -1));
  Tcl_ListObjAppendElement(nullptr, save, Tcl_NewStringObj(folder.c_str(), -1));
  Tcl_IncrRefCount(save);
  ASSERT_EQ(Tcl_EvalObjEx(interp_, save, 0), TCL_OK);
  Tcl_DecrRefCount(save);
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  std::string out = without_colour(captured([&] { EXPECT_EQ(loaddesignactionbody(folder), 0); }));
  EXPECT_NE(out.find("INFO: Loading Design Complete."), std::string::npos) << out;
  EXPECT_EQ(saved_floorplan("after.tcl"), before);

  // Without io.3 the load stops there.
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  std::filesystem::remove(folder + "/io.3");
  out = without_colour(captured([&] { EXPECT_EQ(loaddesignactionbody(folder), -1); }));
  EXPECT_NE(out.find("ERROR: TCL Error with Design File " + folder + "/io.3\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("INFO: Loading Design Complete."), std::string::npos);

  // A script whose name would substitute is sourced by that name.
  const std::string script = scratch_.file("set [x] $y.tcl");
  write_file(script, "set sourcedliterally 1\nlist\n");
  out = without_colour(captured([&] { sourcetclscriptbody(script); }));
  EXPECT_EQ(out, "INFO: Sourcing TCL Script from File: " + script + "\nINFO: TCL Script Sourcing Complete.\n");
  const char* v = Tcl_GetVar(interp_, "sourcedliterally", TCL_GLOBAL_ONLY);
  ASSERT_NE(v, nullptr);
  EXPECT_STREQ(v, "1");
}

}  // namespace
