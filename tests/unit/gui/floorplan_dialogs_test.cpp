// The floorplan dialogs on the adder (OSU site core, 0.8 x 10): the core and die of each way of
// filling the dialog, the floorplan the console's initialise_floorplan makes from the same
// values, the refusals that change nothing, and the optimisation dialog's guard and bounds.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>

#include "../placement/placement_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kAdder = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";

class FloorplanDialogs : public WindowSession {
 protected:
  static void set(GtkWidget* d, const char* name, double v) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, name)), v);
  }
  std::string floorplan_file(const std::string& name) {
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run("save_floorplan " + f).status, TCL_OK);
    return without_comments(read_file(f));
  }
  std::string geometry() {
    const int s = currentflowstep;
    return std::to_string(coreareax[s]) + " " + std::to_string(coreareay[s]) + " " + std::to_string(corexoffset[s]) +
           " " + std::to_string(coreyoffset[s]) + " " + std::to_string(dieareax[s]) + " " +
           std::to_string(dieareay[s]);
  }
};

TEST_F(FloorplanDialogs, InitialiseAsTheConsoleDoes) {
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  struct Case {
    double w, h;
    bool exact;
    double u, ar, ho, vo;
    std::vector<std::string> lines;
    const char* console;
  } cases[] = {
      {203.75, 200, false, 70, 1, 10, 10,
       {"INFO: Setting Core Dimensions to (204.000, 200.000)", "INFO: Setting Core Offset to (10.400, 10.000)",
        "INFO: Setting Die Dimensions to (224.800, 220.000)"},
       "initialise_floorplan -corewidth 203.75 -coreheight 200 -dietocoreoffset {10 10}"},
      {203.75, 200, true, 70, 1, 10, 10,
       {"INFO: Setting Core Dimensions to (203.750, 200.000)", "INFO: Setting Die Dimensions to (223.750, 220.000)"},
       "initialise_floorplan -corewidth 203.75 -coreheight 200 -dietocoreoffset {10 10} -exactcore"},
      {0, 0, false, 70, 1, 0, 0, {"INFO: Setting Core Dimensions to (183.200, 180.000)"},
       "initialise_floorplan -utilisation 70 -aspectratio 1"},
  };
  for (const Case& c : cases) {
    const std::string out = answer(
        "InitialiseFloorplanAction", "initialisefloorplandialog",
        [&](GtkWidget* d) {
          set(d, "corewidth", c.w);
          set(d, "coreheight", c.h);
          gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wh::find_widget(d, "exactcore")), c.exact);
          set(d, "utilisation", c.u);
          set(d, "aspectratio", c.ar);
          set(d, "hoffset", c.ho);
          set(d, "voffset", c.vo);
        },
        GTK_RESPONSE_OK, c.exact ? "" : "initialisefloorplandialog.png");
    for (const std::string& line : c.lines) EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    const std::string gui = floorplan_file("gui.tcl"), shown = geometry();
    ASSERT_EQ(run(c.console).status, TCL_OK) << c.console;
    EXPECT_EQ(geometry(), shown) << c.console;
    EXPECT_EQ(floorplan_file("console.tcl"), gui) << c.console;
  }
}

// The dialog opens with the utilisation of the floorplan in force, also above the spin button's
// usual range and between whole percents; Cancel changes nothing.
TEST_F(FloorplanDialogs, OpensWithTheUtilisationInForce) {
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  for (const char* request : {"90", "43.5"}) {
    ASSERT_EQ(run(std::string("initialise_floorplan -utilisation ") + request + " -aspectratio 1").status, TCL_OK);
    const double inforce = 100 * coreutilisation;
    double shown = 0;
    answer("InitialiseFloorplanAction", "initialisefloorplandialog",
           [&](GtkWidget* d) {
             shown = gtk_spin_button_get_value(GTK_SPIN_BUTTON(wh::find_widget(d, "utilisation")));
           },
           GTK_RESPONSE_CANCEL);
    EXPECT_NEAR(shown, inforce, 1e-6) << request;
    EXPECT_DOUBLE_EQ(100 * coreutilisation, inforce);
  }
}

TEST_F(FloorplanDialogs, RefusalsChangeNothing) {
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const std::string before = floorplan_file("before.tcl"), shape = geometry();
  // Cancel.
  std::string out = answer("InitialiseFloorplanAction", "initialisefloorplandialog",
                           [](GtkWidget* d) { set(d, "corewidth", 300), set(d, "coreheight", 300); },
                           GTK_RESPONSE_CANCEL);
  EXPECT_EQ(geometry(), shape);
  // A core narrower than half a site.
  out = answer("InitialiseFloorplanAction", "initialisefloorplandialog",
               [](GtkWidget* d) { set(d, "corewidth", 0.3), set(d, "coreheight", 200); });
  EXPECT_NE(out.find("ERROR: Core Area cannot be Covered Vertically by Site core Rows. Please appropriately "
                     "Re-Initialise Floorplan."),
            std::string::npos)
      << out;
  EXPECT_EQ(geometry(), shape);
  // A core the cells fill less than 0.1 % of: its line and box.
  std::string box;
  {
    auto hand = wh::answer_error_box(box);
    out = answer("InitialiseFloorplanAction", "initialisefloorplandialog",
                 [](GtkWidget* d) { set(d, "corewidth", 100000), set(d, "coreheight", 100000); });
    ASSERT_TRUE(hand->wait());
  }
  EXPECT_NE(out.find("ERROR: Invalid Utilisation! Cannot Initialise Floorplan"), std::string::npos) << out;
  EXPECT_EQ(box, "ERROR: Invalid Utilisation!\n\nCannot Initialise Floorplan\n");
  EXPECT_EQ(geometry(), shape);
  EXPECT_EQ(floorplan_file("after.tcl"), before);
}

TEST_F(FloorplanDialogs, OptimisationGuardAndIterationBound) {
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  ASSERT_EQ(fptreesize(), 0u);
  std::string box;
  {
    auto hand = wh::answer_error_box(box);
    const std::string out = without_colour(captured([] { wh::activate("FloorplanRunAction"); }));
    ASSERT_TRUE(hand->wait());
    EXPECT_EQ(out, "ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan\nbefore invoking Floorplan "
                   "Optimisation.\n");
  }
  EXPECT_EQ(box, "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking Floorplan "
                 "Optimisation.");
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const double n = double(fptreesize());
  double shown = 0, lowest = 0;
  answer(
      "FloorplanRunAction", "floorplanrundialog",
      [&](GtkWidget* d) {
        GtkSpinButton* it = GTK_SPIN_BUTTON(wh::find_widget(d, "fpiterations"));
        shown = gtk_spin_button_get_value(it);
        gtk_spin_button_set_value(it, 0);
        lowest = gtk_spin_button_get_value(it);
        gtk_spin_button_set_value(it, shown);
      },
      GTK_RESPONSE_OK, "floorplanrundialog.png");
  EXPECT_EQ(shown, 20 * n);
  EXPECT_EQ(lowest, 2 * n);
}

}  // namespace
