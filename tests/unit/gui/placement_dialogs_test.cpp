// The I/O placement run, the placement set-up dialog and the legalisation dialogs on the OSU
// adder: the guards in their order with their lines and boxes, and each run doing what its
// console command does.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../placement/pin_parameters.h"
#include "../placement/placement_session.h"
#include "gui/dialogs/placement_dialogs.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/tables/parse_tables.h"
#include "placement/floorplan/fptree_connections.h"
#include "placement/legalise/legalisation_parameters.h"
#include "window_harness.h"
#include "window_session.h"

namespace {

namespace wh = window_harness;

const std::string kAdder = std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v";
const std::string kRegisterNames = kDesignData + "cellgroups/register_names.v";

class PlacementDialogs : public WindowSession {
 protected:
  void TearDown() override {
    run("remove_cellgroups");
    minimumcellspacinginrow = 0;
    clustershalos = 1;
    clustershalostype = 0;
    hhalo = vhalo = 0;
    // The setup dialog derives the pin parameters from its chosen layers.
    restore_pin_parameters();
    WindowSession::TearDown();
  }
  void adder_floorplan() {
    ASSERT_EQ(load_file(kAdder).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 181.6 -coreheight 130").status, TCL_OK);
  }
  static std::vector<std::string> combo_texts(GtkWidget* combo) {
    std::vector<std::string> texts;
    GtkTreeModel* m = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
    GtkTreeIter it;
    for (gboolean ok = gtk_tree_model_get_iter_first(m, &it); ok; ok = gtk_tree_model_iter_next(m, &it)) {
      gchar* t = nullptr;
      gtk_tree_model_get(m, &it, 0, &t, -1);
      texts.emplace_back(t ? t : "");
      g_free(t);
    }
    return texts;
  }
};

TEST_F(PlacementDialogs, IoPlacementGuardsInOrderAndTheConsolesPins) {
  std::string out;
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  EXPECT_EQ(refusal("IOPlacementRunAction", out), "ERROR: No LEF Library Loaded.\n");
  EXPECT_EQ(out, "ERROR: No LEF Library Loaded.\n");
  use_osu();
  EXPECT_EQ(refusal("IOPlacementRunAction", out), "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  EXPECT_EQ(out, "ERROR: No VERILOG Netlist Loaded For the Current Flow Step.\n");
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  EXPECT_EQ(refusal("IOPlacementRunAction", out),
            "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore invoking Top-Level I/O Pin "
            "Placement.");
  EXPECT_EQ(out,
            "ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan\nbefore invoking Top-Level I/O Pin "
            "Placement.\n");
  ASSERT_EQ(run("initialise_floorplan -corewidth 181.6 -coreheight 130").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  const std::string console = saved("save_io_placement", "console.tcl");
  // The run places afresh: twice gives the console's pins again.
  for (int i = 0; i < 2; ++i) {
    captured([&] { wh::activate("IOPlacementRunAction"); });
    EXPECT_EQ(saved("save_io_placement", "gui.tcl"), console);
  }
  wh::present_layout();
  wh::save_png(qelwindow, wh::picture(scratch_.path, "ioplacement.png"));

  // Pins that do not fit on a small core leave none placed.
  ASSERT_EQ(run("initialise_floorplan -corewidth 8 -coreheight 10 -exactcore").status, TCL_OK);
  out = without_colour(captured([&] { wh::activate("IOPlacementRunAction"); }));
  EXPECT_NE(out.find("ERROR: "), std::string::npos) << out;
  EXPECT_TRUE(moduleportspmhash[currentflowstep].none());
}

TEST_F(PlacementDialogs, SetupStoresWholeSitesScanPinsAndTheRoutingLayers) {
  adder_floorplan();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_FALSE(moduleportspmhash[currentflowstep].none());
  pinlayernameh = "metal3";
  pinlayernamev = "metal2";
  std::vector<std::string> h, v;
  const std::string out = answer(
      "PlacementSetupAction", "placementsetupdialog",
      [&](GtkWidget* d) {
        set(d, "minimumspacing", 1.2);
        gtk_entry_set_text(GTK_ENTRY(wh::find_widget(d, "scanpins")), "SE, SI TE");
        h = combo_texts(wh::find_widget(d, "hlayer"));
        v = combo_texts(wh::find_widget(d, "vlayer"));
      },
      GTK_RESPONSE_OK, "placementsetup.png");
  EXPECT_NE(out.find("INFO: Setting Core Area Placement LEF Site to core\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Set Minimum Cell Spacing to 0.800\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Cleared Component and Module Port CCs and Removed Top-Level I/O Pins.\n"),
            std::string::npos);
  EXPECT_NE(out.find("INFO: Set Top-Level Horizontal I/O Pin Layer to metal3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Set Top-Level Vertical I/O Pin Layer to metal2\n"), std::string::npos);
  EXPECT_NE(out.find("INFO: Setting the x and y Pin Metals Pitch Multipliers to (1, 1).\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(minimumcellspacinginrow, 0.8);
  EXPECT_EQ(scanpinnames, (std::vector<std::string>{"SE", "SI", "TE"}));
  EXPECT_TRUE(moduleportspmhash[currentflowstep].none());
  // The combos: the LEF's routing layers, each once.
  std::vector<std::string> routing;
  std::istringstream lef(read_file(kOsuLef));
  std::string line, layer;
  while (std::getline(lef, line)) {
    std::smatch m;
    if (std::regex_search(line, m, std::regex("^LAYER\\s+(\\S+)"))) layer = m[1];
    else if (std::regex_search(line, std::regex("^\\s*TYPE\\s+ROUTING"))) routing.push_back(layer);
  }
  ASSERT_FALSE(routing.empty());
  EXPECT_EQ(h, v);
  std::sort(h.begin(), h.end());
  std::sort(routing.begin(), routing.end());
  EXPECT_EQ(h, routing);

  // A second OK without pins placed prints no clearing line; an empty entry keeps the names; a
  // layer name that is no routing layer selects nothing and stays.
  pinlayernameh = "M1";
  const std::string again = answer("PlacementSetupAction", "placementsetupdialog", [](GtkWidget*) {});
  EXPECT_EQ(again.find("INFO: Cleared Component"), std::string::npos);
  EXPECT_NE(again.find("WARNING: No Top-Level Horizontal I/O Pin Layer Available!\n"), std::string::npos) << again;
  EXPECT_EQ(pinlayernameh, "M1");
  EXPECT_EQ(scanpinnames, (std::vector<std::string>{"SE", "SI", "TE"}));
  EXPECT_EQ(split_scanpin_entry(",\a SE,,\tSI\nTE "), (std::vector<std::string>{"SE", "SI", "TE"}));
}

// The set-up dialog opens with the values in force: the site chosen (not the LEF's first) and the
// cost factors as they are, so that OK without a change keeps them.
TEST_F(PlacementDialogs, SetupOpensWithTheValuesInForce) {
  std::string lef = read_file(kOsuLef);
  const size_t core = lef.find("SITE  core");
  ASSERT_NE(core, std::string::npos);
  lef.insert(core, "SITE  pad\n  CLASS PAD ;\n  SYMMETRY Y ;\n  SIZE 60 BY 120 ;\nEND  pad\n\n");
  const std::string file = scratch_.file("two_sites.lef");
  write_file(file, lef);
  clear_design_and_library();
  ASSERT_EQ(run("load_lef " + file).status, TCL_OK) << result();
  ASSERT_EQ(load_file(kAdder).status, TCL_OK);
  ASSERT_EQ(run("set_lefsitename core").status, TCL_OK) << result();
  const double savedwl = WLweightparam, savedfi = FIweightparam;
  WLweightparam = 250.5;
  FIweightparam = 0.5;
  std::string site;
  const std::string out = answer("PlacementSetupAction", "placementsetupdialog", [&](GtkWidget* d) {
    gchar* t = gtk_combo_box_get_active_text(GTK_COMBO_BOX(wh::find_widget(d, "site")));
    site = t ? t : "";
    g_free(t);
  });
  EXPECT_EQ(site, "core");
  EXPECT_NE(out.find("INFO: Setting Core Area Placement LEF Site to core\n"), std::string::npos) << out;
  EXPECT_EQ(plsitename, "core");
  EXPECT_DOUBLE_EQ(WLweightparam, 250.5);
  EXPECT_DOUBLE_EQ(FIweightparam, 0.5);
  WLweightparam = savedwl;
  FIweightparam = savedfi;
  use_osu();
}

TEST_F(PlacementDialogs, ComponentLegalisationAsTheConsoleAndItsStateGuard) {
  auto placed = [&] {
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
    adder_floorplan();
    ASSERT_EQ(run("io_place").status, TCL_OK);
    ASSERT_EQ(run("global_place -solver 2 -gradient 3").status, TCL_OK);
  };
  placed();
  ASSERT_EQ(run("legalise_components -order 0 -blockagesmethod 0").status, TCL_OK);
  const std::string console = saved("save_def -nets", "console.def");
  EXPECT_EQ(placementstate[currentflowstep], PLACEMENT_FINALISED);
  std::string out;
  EXPECT_EQ(refusal("LegaliseComponentsAction", out),
            "ERROR: Design is NOT in Global Flat Placement State OR\nPhase II Placement State!\n\nCannot Run Component "
            "Legalisation at this point.");
  EXPECT_NE(out.find("ERROR: Design is in Placement State: "), std::string::npos) << out;
  EXPECT_NE(out.find("ERROR: Design is NOT in Global Flat Placement State OR Phase II Placement State! Cannot Run "
                     "Component Legalisation at this point.\n"),
            std::string::npos);

  placed();
  displacementweight = 0.5;
  displacementcostfunction = 0;
  out = answer("LegaliseComponentsAction", "legalisecomponentsdialog", [](GtkWidget*) {}, GTK_RESPONSE_OK,
               "legalisecomponents.png");
  EXPECT_NE(out.find("DEBUG: legalisationdisplacementweightvalue = 1.000\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Setting Component Legalisation Displacent Cost Function to 2.\n"), std::string::npos);
  EXPECT_EQ(displacementweight, 1.0);
  EXPECT_EQ(displacementcostfunction, 2);
  EXPECT_EQ(saved("save_def -nets", "gui.def"), console);

  // The radiation-hardened dialog: the console's legalise_RH_components.
  placed();
  ASSERT_EQ(run("legalise_RH_components -order 0 -blockagesmethod 0").status, TCL_OK);
  const std::string rhconsole = saved("save_def -nets", "rhconsole.def");
  placed();
  answer("LegaliseRHComponentsAction", "legalisecomponentsdialog", [](GtkWidget*) {});
  EXPECT_EQ(saved("save_def -nets", "rhgui.def"), rhconsole);

  // Cancel runs nothing and stores nothing.
  placed();
  const std::string before = saved("save_def -nets", "before.def");
  displacementweight = 0.5;
  answer("LegaliseRHComponentsAction", "legalisecomponentsdialog", [](GtkWidget*) {}, GTK_RESPONSE_CANCEL);
  EXPECT_EQ(displacementweight, 0.5);
  EXPECT_EQ(saved("save_def -nets", "after.def"), before);
  displacementweight = 1.0;
}

TEST_F(PlacementDialogs, ClusterBoxDialogGuardsAndHalos) {
  use_osu();
  ASSERT_EQ(load_file(kRegisterNames).status, TCL_OK);
  std::string out;
  // Groups are asked for before the floorplan.
  EXPECT_EQ(refusal("LegaliseClustersBBsAction", out),
            "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Clusters BB Placement "
            "Legalisation.");
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  placementstate[currentflowstep] = 9;
  EXPECT_EQ(refusal("LegaliseClustersBBsAction", out),
            "ERROR: Design is NOT in Global Clustered Placement State!\n\nCannot Run Clusters BB Placement "
            "Legalisation at this point.");
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("global_place_cellgroups -solver 4 -gradient 3 -iterations 6").status, TCL_OK);
  ASSERT_EQ(placementstate[currentflowstep], 12);
  struct Case {
    int type;
    const char* line;
    double stored;
  } cases[] = {{0, "INFO: Setting Cluster BBs Halo Values as (25.0%, 25.0%)\n", 0.25},
               {1, "INFO: Setting Cluster BBs Halo Values as (25.000, 25.000)\n", 25.0}};
  for (const Case& c : cases) {
    placementstate[currentflowstep] = 12;
    out = answer(
        "LegaliseClustersBBsAction", "legaliseclustersdialog",
        [&](GtkWidget* d) {
          gtk_combo_box_set_active(GTK_COMBO_BOX(wh::find_widget(d, "halotype")), c.type);
          set(d, "hhalo", 25);
          set(d, "vhalo", 25);
        },
        GTK_RESPONSE_OK, c.type == 0 ? "legaliseclusters.png" : "");
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_DOUBLE_EQ(hhalo, c.stored);
    EXPECT_DOUBLE_EQ(vhalo, c.stored);
    EXPECT_EQ(clustershalostype, c.type);
  }
}

}  // namespace
