// The SET tool mode's view: built once however often it is chosen, its list and button clicks
// reported, the Timing and SET rows inert, and the single-step switch bringing the flow steps back.
#include <gtest/gtest.h>

#include <string>

#include "../placement/placement_session.h"
#include "gui/gui_actions.h"
#include "gui/gui_state.h"
#include "window_harness.h"

namespace {

namespace wh = window_harness;

class SetView : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    if (!wh::start()) GTEST_SKIP() << "no virtual display";
  }
};

TEST_F(SetView, BuiltOnceReportsClicksAndGoesBack) {
  Result r = run("set_ui_mode SET");
  ASSERT_EQ(r.status, TCL_OK);
  GtkWidget* panel = setvbox;
  ASSERT_NE(panel, nullptr);
  r = run("set_ui_mode SET");
  EXPECT_EQ(r.out, "DEBUG: SET Tool Mode Action.\n");
  EXPECT_EQ(setvbox, panel);
  EXPECT_EQ(kessomode, 3);
  wh::pump(50);
  wh::present_layout();
  EXPECT_TRUE(wh::save_png(qelwindow, wh::picture(scratch_.path, "set_view.png")));

  // A right-click on the second scenario row.
  GtkTreePath* path = gtk_tree_path_new_from_string("1");
  GdkRectangle rect;
  gtk_tree_view_get_background_area(GTK_TREE_VIEW(setscenarioslist), path,
                                    gtk_tree_view_get_column(GTK_TREE_VIEW(setscenarioslist), 0), &rect);
  gtk_tree_path_free(path);
  GdkEventButton e{};
  e.type = GDK_BUTTON_PRESS;
  e.window = gtk_tree_view_get_bin_window(GTK_TREE_VIEW(setscenarioslist));
  e.x = rect.x + rect.width / 2, e.y = rect.y + rect.height / 2;
  e.button = 3;
  gboolean handled = FALSE;
  std::string out = captured([&] { g_signal_emit_by_name(setscenarioslist, "button-press-event", &e, &handled); });
  EXPECT_EQ(out, "DEBUG: SET Scenarios List Selection 1\n");
  out = captured([&] { gtk_button_clicked(GTK_BUTTON(wh::find_widget(setvbox, "Perform Fast SET Analysis"))); });
  EXPECT_EQ(out, "DEBUG: SET Button Clicked\nDEBUG: Fast SET Analysis Button\n");
  // The Timing and SET rows do nothing.
  for (const char* action : {"CreateClockAction", "ComputeSTADelayAction", "ECOSETGenerationAction",
                             "ProduceSETCircuitSensitivitiesReportAction", "DEFDiffToolModeAction"})
    EXPECT_EQ(captured([&] { EXPECT_TRUE(wh::activate(action)); }), "") << action;
  EXPECT_EQ(kessomode, 3);

  ASSERT_EQ(run("set_ui_mode singlepath").status, TCL_OK);
  EXPECT_EQ(setvbox, nullptr);
  EXPECT_EQ(kessomode, 0);
  EXPECT_EQ(gtk_widget_get_parent(flowstepsframe), lhsvpane);
  EXPECT_TRUE(gtk_widget_get_visible(rhsvpane));
}

}  // namespace
