// The congestion and density dialogs on the adder: the bin counts set from the spin buttons
// (unset counts shown clamped), the fullest bins listed as the console lists them, the bins in
// the layout view until Remove Congestion Map, and the density figures of the console's twin.
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "netlist/design/placement_state.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/netmetrics/density_map.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

class CongestionDialogs : public WindowSession {
 protected:
  void SetUp() override {
    WindowSession::SetUp();
    if (IsSkipped()) return;
    densitybinsx = densitybinsy = -1;
    clear_netbins();
  }
  void TearDown() override {
    clear_netbins();
    densitybinsx = densitybinsy = -1;
    WindowSession::TearDown();
  }
  // Runs an action whose dialog `fill` answers; returns what was printed.
  std::string answer(const char* action, const char* dialogname, std::function<void(GtkWidget*)> fill) {
    return without_colour(captured([&] {
      wh::Hand hand([&] {
        GtkWidget* dialog = wh::find_window(dialogname);
        if (!dialog) return false;
        fill(dialog);
        wh::save_png(dialog, wh::picture(scratch_.path, std::string(dialogname) + ".png"));
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
        return true;
      });
      wh::activate(action);
      EXPECT_TRUE(hand.done()) << action;
    }));
  }
  size_t netbin_entries() {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    size_t n = 0;
    if (drawbuffer)
      for (const drawbuffer_record& e : *drawbuffer) n += e.kind == DRAW_NETBIN;
    return n;
  }
};

TEST_F(CongestionDialogs, CongestionListAndBins) {
  std::string box;
  {
    auto hand = wh::answer_error_box(box);
    captured([] { wh::activate("ReportNetCongestionAction"); });
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_EQ(box, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("redraw").status, TCL_OK);
  double shownx = 0;
  const std::string out = answer("ReportNetCongestionAction", "netcongestiondialog", [&](GtkWidget* d) {
    GtkSpinButton* x = GTK_SPIN_BUTTON(wh::find_widget(d, "congestionbinsx"));
    shownx = gtk_spin_button_get_value(x);
    gtk_spin_button_set_value(x, 5);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, "congestionbinsy")), 5);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, "congestionreportbins")), 50);
  });
  EXPECT_EQ(shownx, 100);  // the unset count, clamped
  EXPECT_NE(out.find("INFO: Setting the Placement Congestion Density Bins x and y to 5 and 5."), std::string::npos);
  EXPECT_NE(out.find("is Clockwise."), std::string::npos);
  // 36 bins of the 5 x 5 grid, fullest first, numbered by rank.
  const size_t listed = out.find("INFO: Reporting Top 50 Net Congestion Bins:\n");
  ASSERT_NE(listed, std::string::npos) << out;
  const std::string lines = out.substr(listed);
  EXPECT_NE(lines.find("\n35: Bin "), std::string::npos);
  EXPECT_NE(lines.find("\n0: Bin "), std::string::npos);
  EXPECT_EQ(lines.find("\n36: Bin "), std::string::npos);
  EXPECT_EQ(lines, without_colour(run("report_net_congestion 50").out));
  // The view shows the 5 x 5 bins over the core.
  EXPECT_EQ(netbin_entries(), 25u);
  wh::activate("RemoveCongestionMapAction");
  EXPECT_EQ(netbin_entries(), 0u);
  EXPECT_TRUE(netbins.empty());
}

TEST_F(CongestionDialogs, DensityLegalCellsWarns) {
  ASSERT_EQ(run("load_def tests/data/def/adder_qflow.def").status, TCL_OK);
  placementstate[0] = 9;
  const std::string out = answer("ReportPlacementDensityAction", "placementdensitydialog", [](GtkWidget* d) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, "densitybinsx")), 8);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, "densitybinsy")), 8);
  });
  EXPECT_NE(out.find("WARNING: Computing Placement Density only for Legally Placed Components."), std::string::npos)
      << out;
  // The console's figures for the same bins and cells.
  const std::string twin = without_colour(run("report_placement_density").out);
  const size_t at = twin.find("INFO: Overlap Metric");
  ASSERT_NE(at, std::string::npos) << twin;
  EXPECT_NE(out.find(twin.substr(at)), std::string::npos) << out << "\n" << twin;
  placementstate[0] = PLACEMENT_NODATA;
}

}  // namespace
