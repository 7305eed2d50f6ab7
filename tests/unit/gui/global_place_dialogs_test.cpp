// The global placement dialogs: their guards in order with their boxes, Cancel that writes
// nothing, the refusals after OK, and runs whose placements are those of the console commands
// given the same values (the adder flat and flat multi-level, a register bank clustered).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "../placement/placement_session.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/global/density_bins.h"
#include "placement/global/spreading_setup.h"
#include "placement/quadratic/qp_parameters.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kAdder = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";
const std::string kRegbank = std::string(TALVO_SOURCE_DIR) + "/tests/data/cellgroups/regbank.v";

class GlobalPlaceDialogs : public WindowSession {
 protected:
  void SetUp() override {
    WindowSession::SetUp();
    if (IsSkipped()) return;
    savedb2b_ = qpb2biterations;
    savedfinal_ = mlfinallevelclustersnum;
    savedexit_ = overlapmetricexit;
  }
  void TearDown() override {
    qpb2biterations = savedb2b_;
    mlfinallevelclustersnum = savedfinal_;
    overlapmetricexit = savedexit_;
    WindowSession::TearDown();
  }
  int savedb2b_ = 0;
  uint64_t savedfinal_ = 0;
  double savedexit_ = 0;
  // Runs the action, fills its dialog and answers it; what was printed. An error box that opens
  // on the way is answered and its text kept in `box`.
  std::string answer(const char* action, std::function<void(GtkWidget*)> fill, gint response = GTK_RESPONSE_OK,
                     const std::string& png = "") {
    box.clear();
    auto errors = wh::answer_error_box(box);
    return WindowSession::answer(action, "globalplacementdialog", fill, response, png);
  }
  // The guard refusal of an action: what was printed and the box's text.
  std::string refused(const char* action) {
    box.clear();
    return without_colour(captured([&] {
      auto hand = wh::answer_error_box(box);
      wh::activate(action);
      EXPECT_TRUE(hand->wait()) << action;
    }));
  }
  static void combo(GtkWidget* d, const char* name, int index) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(wh::find_widget(d, name)), index);
  }
  static void spin(GtkWidget* d, const char* name, double v) {
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(wh::find_widget(d, name)), v);
  }
  // The DEF of the step without its date line.
  std::string def(const std::string& name) {
    const std::string f = scratch_.file(name);
    EXPECT_EQ(run("save_def " + f).status, TCL_OK);
    static const std::regex date("#[^\n]*\n|DATE[^\n]*\n");
    return std::regex_replace(read_file(f), date, "");
  }
  void prepare(const std::string& netlist) {
    ASSERT_EQ(load_file(netlist).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK) << result();
    ASSERT_EQ(run("io_place").status, TCL_OK) << result();
    ASSERT_EQ(run("set_global_place_qpb2biterations 2").status, TCL_OK);
  }
  // The adder's hierarchy of multi-level clusters (its top level of about 100 objects).
  void cluster_adder() {
    ASSERT_EQ(run("set_mlfinallevelclustersnum 100").status, TCL_OK);
    ASSERT_EQ(run("extract_mlclusters").status, TCL_OK) << result();
  }
  std::string box;
};

bool has(const std::string& out, const std::string& line) { return out.find(line) != std::string::npos; }

TEST_F(GlobalPlaceDialogs, GuardsInOrderWithTheirBoxes) {
  std::string out = refused("GlobalFlatPlacementAction");
  EXPECT_TRUE(has(out, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.")) << out;
  EXPECT_EQ(box, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  out = refused("GlobalFlatPlacementAction");
  EXPECT_TRUE(has(out, "ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Global Placement."));
  EXPECT_EQ(box, "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking Global "
                 "Placement.");
  out = refused("GlobalFlatMLPlacementAction");
  EXPECT_EQ(box, "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking "
                 "Multi-Level Global Placement.");
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  out = refused("GlobalFlatPlacementAction");
  EXPECT_TRUE(has(out, "ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before "
                       "Global Placement."))
      << out;
  ASSERT_EQ(run("io_place").status, TCL_OK);
  out = refused("GlobalPlacementAction");
  EXPECT_TRUE(has(out, "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global "
                       "Group-Based Clustered Placement."))
      << out;
  EXPECT_EQ(box, "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Global Group-Based "
                 "Clustered Placement.");
  out = refused("GlobalFlatMLPlacementAction");
  EXPECT_TRUE(has(out, "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                       "running Multi-Level Global Clustered Placement."))
      << out;
  EXPECT_EQ(box, "ERROR: Multi-Level Clusters do NOT exist!\n\nYou must Create Multi-Level Clusters before running "
                 "Multi-Level Global Clustered Placement");
  placementstate[0] = PLACEMENT_FINALISED;
  out = refused("GlobalFlatPlacementAction");
  placementstate[0] = PLACEMENT_NODATA;
  EXPECT_TRUE(has(out, "ERROR: Design is in Finalised State! Cannot Run Global Placement at this point.")) << out;
  EXPECT_EQ(box, "ERROR: Design is in Finalised State!\n\nCannot Run Global Placement at this point.\n");
}

// Cancel writes nothing; the Poisson solver of the first entry is refused before anything is
// written, in every member; timing-driven without a library is refused after the settings were
// written, and nothing runs.
TEST_F(GlobalPlaceDialogs, CancelAndTheRefusalsAfterOk) {
  prepare(kAdder);
  const std::string before = run("report_global_place_parameters").out;
  answer("GlobalFlatPlacementAction", [](GtkWidget* d) { spin(d, "overlapexit", 0.25); }, GTK_RESPONSE_CANCEL);
  EXPECT_EQ(run("report_global_place_parameters").out, before);
  for (const char* action : {"GlobalFlatPlacementAction", "GlobalFlatMLPlacementAction"}) {
    if (std::string(action) == "GlobalFlatMLPlacementAction") cluster_adder();
    const std::string out = answer(action, [](GtkWidget* d) {
      combo(d, "gradientsolver", 0);
      spin(d, "overlapexit", 0.25);
    });
    EXPECT_TRUE(has(out, "ERROR: Selected Poison Solver is not supported in this version.")) << out;
    EXPECT_EQ(run("report_global_place_parameters").out, before) << action;
    EXPECT_EQ(placementstate[0], PLACEMENT_NODATA);
  }
  const std::string out = answer("GlobalFlatPlacementAction", [](GtkWidget* d) {
    combo(d, "timingdriven", 1);
    spin(d, "overlapexit", 0.25);
  });
  EXPECT_TRUE(has(out, "ERROR: No Timing Library Loaded.")) << out;
  EXPECT_EQ(box, "ERROR: No Timing Library Loaded.\n\nYou must load a Timing Library (.lib) to perform "
                 "Timing-Driven Placemennt!");
  EXPECT_DOUBLE_EQ(overlapmetricexit, 0.25);
  EXPECT_EQ(placementstate[0], PLACEMENT_NODATA);
}

// Every member opens with the values the program holds, also those outside a spin button's range
// or finer than its decimals (the recommended flow's 0.005 and 0.1, the overlap exit 0.05), and
// OK without a change leaves them as they were: the settings written before the refusal of a
// timing-driven run without a library are the ones shown.
TEST_F(GlobalPlaceDialogs, OpenWithTheProgramsValues) {
  prepare(kRegbank);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK) << result();
  const double savedtarget[2] = {targetxmovecoremultiplier, targetymovecoremultiplier},
               savedupper[2] = {upperxmoveboundcoremultiplier, upperymoveboundcoremultiplier},
               savedtotal = totaldensityexit, savedmax = maximumdensityexit;
  const int savedgradient = gradientsolver;
  ASSERT_EQ(run("set_global_place_targetmovecoremultiplier {0.005 0.0125}").status, TCL_OK) << result();
  ASSERT_EQ(run("set_global_place_uppermoveboundcoremultiplier {0.1 0.97}").status, TCL_OK) << result();
  overlapmetricexit = 0.05;
  totaldensityexit = 0.0025;
  maximumdensityexit = 120.5;
  gradientsolver = 5;
  const std::string before = run("report_global_place_parameters").out;
  struct Shown {
    const char* name;
    double value;
  } const spins[] = {{"targetx", 0.005},       {"targety", 0.0125},       {"upperx", 0.1},
                     {"uppery", 0.97},         {"overlapexit", 0.05},     {"maxdensityexit", 120.5},
                     {"totaldensityexit", 0.0025}, {"boundarygradient", 0.0}};
  for (const char* action : {"GlobalFlatPlacementAction", "GlobalPlacementAction"}) {
    std::vector<std::string> wrong;
    const std::string out = answer(action, [&](GtkWidget* d) {
      for (const Shown& s : spins) {
        GtkWidget* spin = wh::find_widget(d, s.name);
        const double shown = std::stod(gtk_entry_get_text(GTK_ENTRY(spin)));
        if (std::fabs(shown - s.value) > 1e-12) wrong.push_back(std::string(s.name) + " shows " + gtk_entry_get_text(GTK_ENTRY(spin)));
      }
      if (gtk_combo_box_get_active(GTK_COMBO_BOX(wh::find_widget(d, "gradientsolver"))) != 5)
        wrong.push_back("gradientsolver");
      combo(d, "timingdriven", 1);
    });
    EXPECT_TRUE(wrong.empty()) << action << ": " << ::testing::PrintToString(wrong);
    EXPECT_TRUE(has(out, "ERROR: No Timing Library Loaded.")) << out;
    EXPECT_EQ(run("report_global_place_parameters").out, before) << action;
    EXPECT_DOUBLE_EQ(totaldensityexit, 0.0025);
    EXPECT_EQ(gradientsolver, 5);
  }
  targetxmovecoremultiplier = savedtarget[0], targetymovecoremultiplier = savedtarget[1];
  upperxmoveboundcoremultiplier = savedupper[0], upperymoveboundcoremultiplier = savedupper[1];
  totaldensityexit = savedtotal, maximumdensityexit = savedmax;
  gradientsolver = savedgradient;
}

// OK with solver 4 and gradient 3 places the adder as global_place with the same values; GSL is
// warned about and run as UMFPACK.
TEST_F(GlobalPlaceDialogs, FlatRunIsTheConsoleRun) {
  prepare(kAdder);
  std::string out = answer(
      "GlobalFlatPlacementAction",
      [](GtkWidget* d) {
        combo(d, "linearsolver", 4);
        combo(d, "gradientsolver", 3);
        spin(d, "gpiterations", 30);
      },
      GTK_RESPONSE_OK, "global_flat_placement_dialog.png");
  EXPECT_TRUE(has(out, "INFO: Setting Solver Library to Custom Conjugate Gradient Iterative Solver.")) << out;
  EXPECT_TRUE(has(out, "INFO: Setting Gradient Solver to FFTW.")) << out;
  EXPECT_TRUE(has(out, "INFO: Setting Maximum Number of Iterations to 30.")) << out;
  EXPECT_EQ(placementstate[0], 9);
  const std::string gui = def("gui.def");
  ASSERT_EQ(run("global_place -solver 4 -gradient 3 -iterations 30").status, TCL_OK) << result();
  EXPECT_EQ(def("console.def"), gui);

  out = answer("GlobalFlatPlacementAction", [](GtkWidget* d) {
    combo(d, "linearsolver", 0);
    spin(d, "gpiterations", 2);
  });
  EXPECT_TRUE(has(out, "WARNING: GSL is currently NOT supported by Global Placer. Setting solver to SuiteSparse "
                       "UMFPACK."))
      << out;
  EXPECT_FALSE(has(out, "INFO: Setting Solver Library")) << out;
}

// The register bank's flip-flops in groups: the clustered dialog's run is global_place_cellgroups
// with the same values, ending with the dialog's own line, in the clustered state.
TEST_F(GlobalPlaceDialogs, ClusteredRunIsTheConsoleRun) {
  prepare(kRegbank);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK) << result();
  const std::string out = answer(
      "GlobalPlacementAction",
      [](GtkWidget* d) {
        combo(d, "linearsolver", 4);
        combo(d, "gradientsolver", 3);
        spin(d, "gpiterations", 20);
      },
      GTK_RESPONSE_OK, "global_clustered_placement_dialog.png");
  EXPECT_TRUE(has(out, "DEBUG: gradientsolvercomboboxvalue = 3")) << out;
  EXPECT_TRUE(has(out, "DEBUG: B2B QP Iteration 0, HPWL = ")) << out;
  EXPECT_TRUE(has(out, "DEBUG: End of B2B QP Iteration 2, HPWL = ")) << out;
  EXPECT_TRUE(has(out, "INFO: Global QP-based minimum WL, minimum Overlap Analytical Placer Optimisation Complete."))
      << out;
  EXPECT_EQ(placementstate[0], 12);
  // The console run from the same start: a fresh load, the same groups.
  const std::string gui = def("gui.def");
  ASSERT_EQ(run("clear_design_data").status, TCL_OK) << result();
  prepare(kRegbank);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK) << result();
  ASSERT_EQ(run("global_place_cellgroups -solver 4 -gradient 3 -iterations 20").status, TCL_OK) << result();
  EXPECT_EQ(def("console.def"), gui);
}

// The flat multi-level dialog runs global_mlplace over the adder's hierarchy.
TEST_F(GlobalPlaceDialogs, FlatMultiLevelRunIsTheConsoleRun) {
  prepare(kAdder);
  cluster_adder();
  const std::string out = answer("GlobalFlatMLPlacementAction", [](GtkWidget* d) {
    combo(d, "linearsolver", 4);
    combo(d, "gradientsolver", 3);
    spin(d, "gpiterations", 20);
  });
  EXPECT_TRUE(has(out, "INFO: Setting ML Scope to Level")) << out;
  EXPECT_EQ(placementstate[0], 9) << out;
  const std::string gui = def("gui.def");
  ASSERT_EQ(run("clear_design_data").status, TCL_OK) << result();
  prepare(kAdder);
  cluster_adder();
  ASSERT_EQ(run("global_mlplace -solver 4 -gradient 3 -iterations 20 -toplevelonly").status, TCL_OK) << result();
  EXPECT_EQ(def("console.def"), gui);
}

}  // namespace
