// The cell-group, clustered placement and multi-level cluster dialogs on the OSU register bank:
// their guards with lines and boxes, and each OK doing what its console command does.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_placement_runs.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/loop_parameters.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kRegbank = kDesignData + "cellgroups/regbank.v";

class GroupDialogs : public WindowSession {
 protected:
  void TearDown() override {
    set_phaseI_trial_engine(nullptr);
    run("remove_cellgroups");
    run("remove_mlclusters");
    intragroupconnectionslevels = 2;
    placementoptimisationtemperatureratio = 0;
    mlfinallevelclustersnum = 1000;
    mlminimumnumberofmembers = 50;
    mlupperareaboundratio = 5.0;
    mllevelupperareaboundratio = 2.0;
    WindowSession::TearDown();
  }
  // The register bank with a floorplan and its DFF groups, the console's way.
  void grouped() {
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    ASSERT_EQ(load_file(kRegbank).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 35 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  }
  void phaseI() {
    grouped();
    srand(3);
    ASSERT_EQ(run("cluster_initial_place -trials 5").status, TCL_OK);
    ASSERT_EQ(placementstate[currentflowstep], 3);
  }
  std::string summary() { return run("report_cellgroups_summary").out; }
  static bool active(GtkWidget* d, const char* name) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(wh::find_widget(d, name))) == TRUE;
  }
  static void press(GtkWidget* d, const char* name, bool on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(wh::find_widget(d, name)), on ? TRUE : FALSE);
  }
};

bool has(const std::string& out, const std::string& s) { return out.find(s) != std::string::npos; }

TEST_F(GroupDialogs, StructuralGroupsExtractGrowAndRemove) {
  std::string out;
  EXPECT_EQ(refusal("PlacementGroupExtractAction", out), "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  grouped();
  const std::string console = summary();
  ASSERT_FALSE(console.empty());

  // An empty substring: its line and box, the groups kept.
  std::string box;
  auto hand = wh::answer_error_box(box);
  out = answer("PlacementGroupExtractAction", "placementgroupextractdialog", [](GtkWidget*) {});
  hand->wait();
  EXPECT_EQ(box, "ERROR: Flip-Flop Cells Name Substring is Empty!\n");
  EXPECT_TRUE(has(out, "ERROR: Flip-Flop Cells Name Substring is Empty!\n")) << out;
  EXPECT_EQ(summary(), console);

  // OK with "DFF": the groups of extract_cellgroups; identical cells always offered off.
  growcellgroupsidenticalcells = 1;
  bool samecells = true;
  out = answer(
      "PlacementGroupExtractAction", "placementgroupextractdialog",
      [&](GtkWidget* d) {
        samecells = active(d, "samecells");
        gtk_entry_set_text(GTK_ENTRY(wh::find_widget(d, "ffname")), "DFF");
      },
      GTK_RESPONSE_OK, "groupextract.png");
  EXPECT_FALSE(samecells);
  EXPECT_TRUE(has(out, "INFO: Setting Flip-Flop Cell Name Substring to DFF\n")) << out;
  EXPECT_TRUE(has(out, "INFO: Cell Groups already exist in Memory - Clearing Existing Cell Groups\n"));
  EXPECT_TRUE(has(out, "INFO: Setting Algorithm Type to Greedy.\n"));
  EXPECT_EQ(growcellgroupsidenticalcells, 0);
  EXPECT_EQ(summary(), console);

  // Isomorphism with identical cells: the enabling line, its warning, the setting stored.
  out = answer("PlacementGroupExtractAction", "placementgroupextractdialog", [&](GtkWidget* d) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(wh::find_widget(d, "algorithm")), 1);
    press(d, "samecells", true);
    gtk_entry_set_text(GTK_ENTRY(wh::find_widget(d, "ffname")), "DFF");
  });
  EXPECT_TRUE(has(out, "INFO: Enabling Identical Cells Constraint for Cell Groups.\nWARNING: Isomorphism Algorithm "
                       "does NOT support Identical Cells. Results will not be affected.\n"))
      << out;
  EXPECT_TRUE(has(out, "INFO: Setting Algorithm Type to Isomorphism.\n"));
  EXPECT_EQ(growcellgroupsidenticalcells, 1);
  growcellgroupsidenticalcells = 0;

  // The grown groups hold levels above 0: growth is refused.
  ASSERT_NE(get_total_level0_cellgroups(currentflowstep), get_total_cellgroups(currentflowstep));
  EXPECT_EQ(refusal("PlacementSeedGroupGrowAction", out),
            "ERROR: Non Level 0 Groups Present!\n\nDesign must only Contain Seed Groups\n(Level 0) to Grow Cell Groups.");
  EXPECT_TRUE(has(out, "ERROR: Non Level 0 Groups Present! Your design must only Contain Seed Groups (Level 0) to Grow "
                       "Cell Groups.\n"));

  // Strongly connected seeds traced four levels back, then grown: the console's groups.
  grouped();
  ASSERT_EQ(run("set_cluster_place_intragroupconnectionslevels 4").status, TCL_OK);
  ASSERT_EQ(run("extract_strongly_connected_seed_cellgroups").status, TCL_OK);
  const std::string seeds = summary();
  ASSERT_EQ(get_total_level0_cellgroups(currentflowstep), get_total_cellgroups(currentflowstep));
  ASSERT_EQ(run("grow_seed_cellgroups").status, TCL_OK);
  const std::string grown = summary();
  EXPECT_NE(grown, seeds);
  grouped();
  intragroupconnectionslevels = 2;
  out = answer("ExtractStronglyConnectedSeedGroupsAction", "stronglyconnectedgroupsdialog",
               [&](GtkWidget* d) { set(d, "backwardlevels", 4); }, GTK_RESPONSE_OK, "stronglyconnected.png");
  EXPECT_EQ(intragroupconnectionslevels, 4);
  EXPECT_TRUE(has(out, "INFO: Cell Groups Connectivity Mode set to Intra.\n")) << out;
  EXPECT_EQ(summary(), seeds);
  out = answer("PlacementSeedGroupGrowAction", "placementseedgroupgrowdialog", [](GtkWidget*) {}, GTK_RESPONSE_OK,
               "seedgroupgrow.png");
  EXPECT_TRUE(has(out, "INFO: Disabling Greedy Algorithm Module Crossing.\nINFO: Setting Algorithm Type to Greedy.\n"))
      << out;
  EXPECT_EQ(summary(), grown);

  // Removal: Cancel changes nothing, OK removes; then there is nothing to remove.
  grouped();
  out = answer("PlacementGroupsRemoveAction", "removegroupsdialog", [](GtkWidget*) {}, GTK_RESPONSE_CANCEL,
               "removegroups.png");
  EXPECT_EQ(out, "");
  EXPECT_EQ(summary(), console);
  out = answer("PlacementGroupsRemoveAction", "removegroupsdialog", [](GtkWidget*) {});
  EXPECT_EQ(out, "INFO: Stored Cell Groups Removed.\n");
  EXPECT_NE(plmodulecellgroups[currentflowstep], 1);
  EXPECT_EQ(refusal("PlacementGroupsRemoveAction", out), "ERROR: Module Groups do NOT exist!\n\nNo Groups to Remove.");
  EXPECT_EQ(out, "ERROR: Module Groups do NOT exist! No Groups to Remove.\n");
  EXPECT_EQ(refusal("PlacementSeedGroupGrowAction", out),
            "ERROR: Module Groups do NOT exist!\n\nYou must Specify Seed Groups (Level 0) to Grow Cell Groups.");
}

TEST_F(GroupDialogs, InitialPlacementAsTheConsoleAndItsWayBack) {
  phaseI();
  const std::string console = saved("save_def", "console.def");

  grouped();
  bool incremental = true;
  srand(3);
  std::string out = answer(
      "InitialisePlacementAction", "initialiseplacementdialog",
      [&](GtkWidget* d) {
        incremental = active(d, "incremental");
        set(d, "trials", 5);
      },
      GTK_RESPONSE_OK, "initialiseplacement.png");
  EXPECT_FALSE(incremental);
  EXPECT_TRUE(has(out, "DEBUG: trialsvalue = 5\n")) << out;
  EXPECT_TRUE(has(out, "INFO: Setting Initial Clustering Algorithm Type to Cluster Growth\n"));
  EXPECT_TRUE(has(out, "INFO: Initial Clustered Placement Complete.\n"));
  EXPECT_EQ(placementstate[currentflowstep], 3);
  EXPECT_EQ(saved("save_def", "gui.def"), console);

  // Cancel changes nothing and still prints the state after the view reset.
  out = answer("InitialisePlacementAction", "initialiseplacementdialog", [](GtkWidget*) {}, GTK_RESPONSE_CANCEL);
  size_t lines = 0;
  for (size_t at = out.find("Design is in Placement State: "); at != std::string::npos;
       at = out.find("Design is in Placement State: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 2u) << out;
  EXPECT_EQ(out.find("INFO: "), std::string::npos) << out;
  EXPECT_EQ(saved("save_def", "cancelled.def"), console);

  // Incremental chosen in state 3: the warning, a non-incremental run.
  out = answer("InitialisePlacementAction", "initialiseplacementdialog",
               [&](GtkWidget* d) { press(d, "incremental", true); });
  EXPECT_TRUE(has(out, "WARNING: Incremental Initial Clustered Placement will not be performed, as Placement State "
                       "does not include GP data.\n"))
      << out;

  // In state 12 the dialog opens incremental; ten failing trials bring state and placement back.
  grouped();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("global_place_cellgroups -solver 4 -gradient 3 -iterations 6").status, TCL_OK);
  ASSERT_EQ(placementstate[currentflowstep], 12);
  const std::string before = saved("save_def", "before.def");
  set_phaseI_trial_engine([](int) { return -1; });
  out = answer("InitialisePlacementAction", "initialiseplacementdialog",
               [&](GtkWidget* d) { incremental = active(d, "incremental"); });
  EXPECT_TRUE(incremental);
  EXPECT_TRUE(has(out, "INFO: Initial Clustered Placement Trial 9\n")) << out;
  EXPECT_FALSE(has(out, "Trial 10"));
  EXPECT_TRUE(has(out, "INFO: Reverting to Prior Placement Data.\n"));
  EXPECT_FALSE(has(out, "INFO: Initial Clustered Placement Complete."));
  EXPECT_EQ(placementstate[currentflowstep], 12);
  EXPECT_EQ(saved("save_def", "after.def"), before);
  set_phaseI_trial_engine(nullptr);

  // A state outside 0, 3, 5, 12 is refused.
  placementstate[currentflowstep] = 9;
  EXPECT_EQ(refusal("InitialisePlacementAction", out),
            "ERROR: Design is NOT in no Placement data or in Global Clustered Placement state! Cannot Run Initial "
            "Clustered Placement at this point.\n");
}

TEST_F(GroupDialogs, PrePlacementGuardsInOrderAndItsRun) {
  std::string out;
  ASSERT_EQ(load_file(kRegbank).status, TCL_OK);
  EXPECT_EQ(refusal("ClusterAutoPreplaceAction", out),
            "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Cluster Auto Pre-Placement "
            "and Compaction.");
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  EXPECT_EQ(refusal("ClusterAutoPreplaceAction", out),
            "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore running Cluster Auto "
            "Pre-Placement and Compaction.");
  phaseI();
  EXPECT_EQ(refusal("ClusterAutoPreplaceAction", out),
            "ERROR: Design is NOT in no Placement data State!\n\nCannot Run Cluster Auto Pre-Placement and Compaction "
            "at this point...\n");
  EXPECT_TRUE(has(out, "ERROR: Design is NOT in no Placement data State! Cannot Run Cluster Auto Pre-Placement and "
                       "Compaction at this point.\n"))
      << out;

  grouped();
  preplacemaxcompactionperc = 10;
  out = answer("ClusterAutoPreplaceAction", "clusterautopreplacedialog", [](GtkWidget*) {}, GTK_RESPONSE_OK,
               "clusterautopreplace.png");
  EXPECT_TRUE(has(out, "DEBUG: preplacemaxcompactionpercvalue = 30\n")) << out;
  EXPECT_TRUE(has(out, "INFO: Setting Pre-Placement Maximum Compaction Percentage to 30%.\n"));
  EXPECT_EQ(preplacemaxcompactionperc, 30);
  EXPECT_TRUE(has(out, "INFO: Automatic Cluster Pre-Placement Performed Successfully.\n")) << out;

  // Removing the groups takes their pre-placement boxes with them (they name groups by index).
  ASSERT_EQ(plmodulecellgroupspreplacementBBs[currentflowstep], 1);
  answer("PlacementGroupsRemoveAction", "removegroupsdialog", [](GtkWidget*) {});
  EXPECT_EQ(plmodulecellgroupspreplacementBBs[currentflowstep], 0);
}

TEST_F(GroupDialogs, OptimisationOpensAtItsBoundsAndRunsAsTheConsole) {
  std::string out;
  grouped();
  placementstate[currentflowstep] = 9;
  EXPECT_EQ(refusal("GroupPlacementRunAction", out),
            "ERROR: Design is NOT in Initial Clustered Placement, Clustered Placement Optimisation or\n Combined "
            "Initial, GP, Clustered Placement Optimisation, GP state!\n\nCannot Run Clustered Placement Optimisation "
            "at this point.\n");
  EXPECT_EQ(refusal("GroupPlacementRunHPWLIntraAction", out),
            "ERROR: Design is NOT in Initial Clustered Placement, Clustered Placement Optimisation or\n Combined "
            "Initial, GP, Clustered Placement Optimisation, GP state!\n\nCannot Run HPWL-based Clustered Placement "
            "Optimisation at this point.\n");

  // The console's run from the same placement and random sequence.
  phaseI();
  const int step = currentflowstep;
  const double G = double(get_total_cellgroups(step)), M = double(get_total_grouped_cells(step));
  ASSERT_GT(G * M, 0);
  placementoptimisationtemperatureratio = 1.0;
  srand(7);
  ASSERT_NE(run("cluster_placement_optimisation -maxiterations 300").out, "");
  const std::string console = saved("save_def", "console.def");
  const int consolestate = placementstate[step];

  phaseI();
  placementoptimisationtemperatureratio = 0;
  double value = 0, upper = 0, increment = 0, cutoff = 0;
  srand(7);
  out = answer(
      "GroupPlacementRunAction", "groupplacementrundialog",
      [&](GtkWidget* d) {
        GtkSpinButton* s = GTK_SPIN_BUTTON(wh::find_widget(d, "maxiterations"));
        value = gtk_spin_button_get_value(s);
        GtkAdjustment* a = gtk_spin_button_get_adjustment(s);
        upper = gtk_adjustment_get_upper(a);
        increment = gtk_adjustment_get_step_increment(a);
        cutoff = gtk_spin_button_get_value(GTK_SPIN_BUTTON(wh::find_widget(d, "deltacutoff")));
        set(d, "maxiterations", 300);
      },
      GTK_RESPONSE_OK, "groupplacementrun.png");
  EXPECT_EQ(value, 70 * G * M);
  EXPECT_EQ(upper, 700 * G * M);
  EXPECT_EQ(increment, G);
  EXPECT_DOUBLE_EQ(cutoff, 2.0);
  EXPECT_TRUE(has(out, "INFO: Setting Maximum Clustered Placement Optimisation Iterations to 300\n")) << out;
  EXPECT_TRUE(has(out, "INFO: Setting Delta Cut Off % to 2.000\n"));
  EXPECT_TRUE(has(out, "Design is in Placement State: "));
  EXPECT_TRUE(has(out, "INFO: Phase I - Placement Optimisation Complete.") ||
              has(out, "Optimisation Failed - No Cost Improvement."))
      << out;
  EXPECT_DOUBLE_EQ(placementoptimisationtemperatureratio, 1.0);
  EXPECT_EQ(placementstate[step], consolestate);
  EXPECT_EQ(saved("save_def", "gui.def"), console);

  // The intra-cluster dialogs open at 20 x G x M; Cancel still prints the state; the HPWL run
  // stores nothing.
  for (const char* action : {"GroupPlacementRunIntraAction", "GroupPlacementRunHPWLIntraAction"}) {
    const bool intra = std::string(action) == "GroupPlacementRunIntraAction";
    out = answer(
        action, intra ? "groupplacementrunintradialog" : "groupplacementrunhpwlintradialog",
        [&](GtkWidget* d) { value = gtk_spin_button_get_value(GTK_SPIN_BUTTON(wh::find_widget(d, "maxiterations"))); },
        GTK_RESPONSE_CANCEL, intra ? "groupplacementrunintra.png" : "groupplacementrunhpwl.png");
    EXPECT_EQ(value, 20 * G * M) << action;
    EXPECT_EQ(out.find("INFO: Setting"), std::string::npos) << out;
    EXPECT_TRUE(has(out, "Design is in Placement State: ")) << out;
  }
  // The intra-cluster run: the console's -intra from the same placement.
  phaseI();
  placementoptimisationtemperatureratio = 1.0;
  srand(7);
  run("cluster_placement_optimisation -maxiterations 300 -intra");
  const std::string intraconsole = saved("save_def", "intraconsole.def");
  phaseI();
  srand(7);
  out = answer("GroupPlacementRunIntraAction", "groupplacementrunintradialog",
               [&](GtkWidget* d) { set(d, "maxiterations", 300); });
  EXPECT_TRUE(has(out, "INFO: Setting Maximum Clustered Placement Intra-Cluster Connections Optimisation Iterations "
                       "to 300\n"))
      << out;
  EXPECT_EQ(saved("save_def", "intragui.def"), intraconsole);

  // The HPWL-based run: the console's cluster_placement_HPWL_optimisation; it stores nothing.
  phaseI();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  srand(7);
  run("cluster_placement_HPWL_optimisation -maxiterations 50");
  const std::string hpwlconsole = saved("save_def", "hpwlconsole.def");
  phaseI();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  const int costtype = placementoptimisationcosttype, hpwltype = HPWLtype;
  placementoptimisationtemperatureratio = 0.5;
  srand(7);
  out = answer("GroupPlacementRunHPWLIntraAction", "groupplacementrunhpwlintradialog",
               [&](GtkWidget* d) { set(d, "maxiterations", 50); });
  EXPECT_TRUE(has(out, "INFO: Setting Maximum Clustered Placement HPWL-based Intra-Cluster Connections Optimisation "
                       "Iterations to 50\n"))
      << out;
  EXPECT_TRUE(has(out, "INFO: Clustered Placement Optimisation (largest HPWL nets) Complete.\n"));
  EXPECT_EQ(placementoptimisationcosttype, costtype);
  EXPECT_EQ(HPWLtype, hpwltype);
  EXPECT_DOUBLE_EQ(placementoptimisationtemperatureratio, 0.5);
  EXPECT_EQ(saved("save_def", "hpwlgui.def"), hpwlconsole);
}

// A chain of `n` inverters: n ungrouped components.
std::string inverter_chain(int n) {
  std::string v = "module chain(a, y);\n  input a;\n  output y;\n";
  for (int i = 1; i < n; ++i) v += "  wire n" + std::to_string(i) + ";\n";
  for (int i = 0; i < n; ++i) {
    const std::string in = i == 0 ? "a" : "n" + std::to_string(i);
    const std::string o = i == n - 1 ? "y" : "n" + std::to_string(i + 1);
    v += "  INVX1 u" + std::to_string(i) + " (.A(" + in + "), .Y(" + o + "));\n";
  }
  return v + "endmodule\n";
}

TEST_F(GroupDialogs, MultiLevelClustersCheckedThenBuiltAsTheConsole) {
  ASSERT_EQ(load_text(inverter_chain(900), "chain.v").status, TCL_OK);
  struct Case {
    double final, upper, level;
    const char* line;
  } cases[] = {
      {1000, 5.0, 2.0,
       "ERROR: Invalid value for mlfinallevelclustersnum (1000), must be less than design components (900).\n"},
      {100, 2.0, 2.0,
       "ERROR: Invalid value for mllevelupperareaboundratio (2.000), must be less than mlupperareaboundratio "
       "(2.000).\n"},
  };
  for (const Case& c : cases) {
    std::string box;
    auto hand = wh::answer_error_box(box);
    const std::string out = answer(
        "MLClustersExtractAction", "mlclustersextractdialog",
        [&](GtkWidget* d) {
          set(d, "finallevelclustersnum", c.final);
          set(d, "upperareaboundratio", c.upper);
          set(d, "levelupperareaboundratio", c.level);
        },
        GTK_RESPONSE_OK, c.final == 1000 ? "mlclustersextract.png" : "");
    hand->wait();
    EXPECT_TRUE(has(out, c.line)) << out;
    EXPECT_EQ(box, "ERROR: Invalid Multi-Level Clusters Parameters.\n");
    // Stored although refused.
    EXPECT_EQ(mlfinallevelclustersnum, uint64_t(c.final));
    EXPECT_TRUE(mlclusters[currentflowstep].empty());
  }

  // Valid values: the hierarchy of extract_mlclusters.
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  mlfinallevelclustersnum = 100;
  mlminimumnumberofmembers = 10;
  mlupperareaboundratio = 5.0;
  mllevelupperareaboundratio = 2.0;
  ASSERT_EQ(run("extract_mlclusters").status, TCL_OK);
  const std::string console = run("report_mlclusters_hierarchy").out;
  ASSERT_EQ(run("remove_mlclusters").status, TCL_OK);
  const std::string out = answer("MLClustersExtractAction", "mlclustersextractdialog", [](GtkWidget*) {});
  EXPECT_TRUE(has(out, "INFO: Multi-Level Cluster Final Number Value is 100.\n")) << out;
  EXPECT_TRUE(has(out, "INFO: Multi-Level Clusters Extraction Complete.\n")) << out;
  EXPECT_EQ(run("report_mlclusters_hierarchy").out, console);

  // Removal asks nothing and prints nothing, twice.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(captured([] { wh::activate("MLClustersRemoveAction"); }), "");
  EXPECT_TRUE(mlclusters[currentflowstep].empty());
}

}  // namespace
