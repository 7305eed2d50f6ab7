// set_ui_currentpath over the adder's ten longest-delay paths, and the path-offset dialog: its
// guard box, and a range that keeps its first path when the step holds fewer than ten paths.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "gui/gui_state.h"
#include "netlist/tables/design_tables.h"
#include "timing/reports/path_display_list.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;

class PathSelection : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
  }
  void timed_adder(int paths) {
    ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
    ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
    ASSERT_EQ(run("set_input_delay 0 [all_inputs]").status, TCL_OK);
    ASSERT_EQ(run("set_output_delay 0 [all_outputs]").status, TCL_OK);
    ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
    ASSERT_EQ(run("report_top_longest_delay_paths -paths " + std::to_string(paths)).status, TCL_OK) << result();
  }
};

TEST_F(PathSelection, CurrentPathCommand) {
  timed_adder(10);
  struct Case {
    const char* value;
    int status;
    const char* line;
    uint64_t current;  // the path shown afterwards
  };
  const Case cases[] = {{"0", TCL_ERROR, "ERROR: currentpathvalue must be greater than 0.", 0},
                        {"abc", TCL_ERROR, "ERROR: TCL Error reading currentpathvalue.", 0},
                        {"3", TCL_OK, "INFO: Setting Current Path to 2.", 2},
                        {"11", TCL_ERROR, "ERROR: Path 10 Delay Data are not available!", 2}};
  for (const Case& c : cases) {
    const Result r = run(std::string("set_ui_currentpath ") + c.value);
    EXPECT_EQ(r.status, c.status) << c.value;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.value << "\n" << r.out;
    // Refusals keep the path chosen before.
    EXPECT_EQ(currentpath, c.current) << c.value;
  }
  EXPECT_FALSE(pathdrawbuffer.empty());
  EXPECT_NE(run("set_ui_currentpath").status, TCL_OK);
}

TEST_F(PathSelection, OffsetDialogRange) {
  if (!wh::start()) GTEST_SKIP() << "no virtual display";
  std::string text;
  {
    auto hand = wh::answer_error_box(text);
    wh::activate("SetPathOffsetAction");
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(text, "No STA Paths in Memory for the current EDA Flow Step.\n\nPlease load an STA Report file first.");
  // Five paths of a report: one page, whose first path the range still holds.
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  design[0].paths.resize(5);
  currentpathoffset = 0;
  wh::activate("SetPathOffsetAction");
  wh::pump(30);
  GtkWidget* dialog = wh::find_window("pathoffsetdialog");
  ASSERT_NE(dialog, nullptr);
  GtkSpinButton* spin = GTK_SPIN_BUTTON(wh::find_widget(dialog, "pathoffsetspin"));
  double lo = 0, hi = 0;
  gtk_spin_button_get_range(spin, &lo, &hi);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1);
  EXPECT_EQ(gtk_spin_button_get_value(spin), 1);
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_EQ(currentpathoffset, 0);
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(vpaths[0])), "Path 1");
  design[0].paths.clear();
}

}  // namespace
