#include "gui/dialogs/group_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "gui/dialogs/dialog_frame.h"
#include "gui/gui_actions.h"
#include "gui/main_window.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_runs.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_placement_runs.h"
#include "placement/cellgroups/cluster_preplacement.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/global/loop_parameters.h"
#include "shell/console_jobs.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

GtkWidget* check_button(const char* name, const char* label, bool on) {
  GtkWidget* b = gtk_check_button_new_with_label(label);
  gtk_widget_set_name(b, name);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), on ? TRUE : FALSE);
  return b;
}
bool checked(GtkWidget* b) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b)) == TRUE; }
int combo_index(GtkWidget* c) { return gtk_combo_box_get_active(GTK_COMBO_BOX(c)); }

// A row of several label/widget pairs (a null label: the widget alone).
void dialog_pairs(GtkWidget* rows, std::initializer_list<std::pair<const char*, GtkWidget*>> pairs,
                  bool homogeneous = true) {
  GtkWidget* r = gtk_hbox_new(homogeneous ? TRUE : FALSE, 0);
  for (const auto& p : pairs) {
    if (p.first) gtk_box_pack_start(GTK_BOX(r), gtk_label_new(p.first), homogeneous, homogeneous, 0);
    gtk_box_pack_start(GTK_BOX(r), p.second, homogeneous, homogeneous, 0);
  }
  gtk_box_pack_start(GTK_BOX(rows), r, TRUE, TRUE, 0);
}

bool groups_guard(const char* line, const char* box) {
  return plmodulecellgroups[currentflowstep] == 1 || refuse(line, box);
}

// The algorithm and settings frames the extract and grow dialogs share.
struct GrowthWidgets {
  GtkWidget *algorithm = nullptr, *across = nullptr, *samecells = nullptr, *save = nullptr, *ffname = nullptr;
};

void growth_frames(GtkWidget* box, GrowthWidgets& w, bool samecells) {
  w.algorithm = dialog_combo("algorithm", {"Greedy", "Isomorphism"}, 0);
  dialog_row(dialog_frame(box, "Group Extraction Algorithm Type"), "Group Extraction Algorithm Type", w.algorithm);
  GtkWidget* f = dialog_frame(box, "Group Extraction Algorithm Settings");
  w.across = check_button("acrossmodules", "Extract Across Module Boundaries", growcellgroupstopatmodules == 0);
  dialog_row(f, nullptr, w.across);
  if (samecells) {
    // Always offered off: the constraint is a choice of this run only.
    w.samecells = check_button("samecells", "Identical Cells Constraint for Cell Groups", false);
    dialog_row(f, nullptr, w.samecells);
  }
  w.save = check_button("savecommoncomponents", "Save Common Components", storecommoncomponents == 1);
  dialog_row(f, nullptr, w.save);
}

cellgroup_growth_choice growth_choice(const GrowthWidgets& w) {
  cellgroup_growth_choice c;
  c.iso = combo_index(w.algorithm) == 1;
  c.across = checked(w.across);
  c.samecells = w.samecells && checked(w.samecells);
  c.save = checked(w.save);
  c.isoname = "Isomorphism";
  return c;
}

// The view back at its origin and zoom 1 and the state line: what every clustered placement
// dialog ends with, answered or not.
void finish_clustered_dialog() {
  reset_views();
  print_placement_state_line();
  if (showgui == 1 && after_console_command) {
    GdkGuard hold;
    after_console_command();
  }
}

// The three optimisation dialogs.
enum class optimisation { full, intra, hpwl };

void optimisation_dialog(optimisation kind) {
  const int step = currentflowstep;
  const int s = placementstate[step];
  const bool hpwl = kind == optimisation::hpwl;
  const std::string what = hpwl ? "HPWL-based Clustered Placement Optimisation" : "Clustered Placement Optimisation";
  const std::string line = "ERROR: Design is NOT in Initial Clustered Placement, Clustered Placement Optimisation "
                           "state or Combined Initial, GP, Clustered Placement Optimisation, GP state! Cannot Run " +
                           what + " at this point.\n";
  const std::string box = "ERROR: Design is NOT in Initial Clustered Placement, Clustered Placement Optimisation or\n "
                          "Combined Initial, GP, Clustered Placement Optimisation, GP state!\n\nCannot Run " +
                          what + " at this point.\n";
  if (!netlist_guard() || !state_guard(s >= 3 && s <= 6, line.c_str(), box.c_str())) return;
  print_placement_state_line();
  const uint64_t G = get_total_cellgroups(step), M = get_total_grouped_cells(step);
  const uint64_t per = kind == optimisation::full ? 70 : 20;
  // At least one: a step with no grouped cell still gets a usable spin button.
  const double start = double(std::max<uint64_t>(1, per * G * M)), step_by = double(std::max<uint64_t>(1, G));
  struct Widgets {
    GtkWidget *cost = nullptr, *ignore = nullptr, *hpwltype = nullptr, *maxit = nullptr, *temperature = nullptr,
              *initial = nullptr, *reduction = nullptr, *compaction = nullptr, *deltait = nullptr,
              *deltacut = nullptr, *costcut = nullptr;
  };
  const char* prompt =
      kind == optimisation::full
          ? "Clustered Placement Optimisation:\n\nPlease Fine-tune Clustered Placement Optimisation Parameters,\nor "
            "select OK to run with current Parameters."
          : "Intra-Cluster Placement Optimisation:\n\nPlease Fine-tune Intra-Cluster Placement Optimisation "
            "Parameters,\nor select OK to run with current Parameters.";
  const int w = hpwl ? 560 : 600, h = kind == optimisation::full ? 640 : kind == optimisation::intra ? 570 : 320;
  const int before_hpwltype = HPWLtype;
  const bool accepted = run_dialog(
      kind == optimisation::full    ? "groupplacementrundialog"
      : kind == optimisation::intra ? "groupplacementrunintradialog"
                                    : "groupplacementrunhpwlintradialog",
      prompt, w, h,
      [&](GtkWidget* b) {
        Widgets x;
        if (!hpwl) {
          GtkWidget* f = dialog_frame(b, "Optimisation Cost Type");
          x.cost = dialog_combo("costtype", {"P2PWL/FI", "HPWL"}, placementoptimisationcosttype);
          x.ignore = check_button("ignoregp", "Ignore Global Placement", false);
          dialog_pairs(f, {{"Optimisation Cost Type", x.cost}, {nullptr, x.ignore}});
          x.hpwltype = dialog_combo("hpwltype", {"Component CCs", "Net-based Pin to Pin CCs"}, HPWLtype);
          dialog_row(f, "HPWL Cost Type", x.hpwltype);
        }
        GtkWidget* f = dialog_frame(b, "Maximum Number of Iterations");
        x.maxit = dialog_spin("maxiterations", start, 1, 10 * start, step_by, 0);
        dialog_row(f, "Maximum Iterations Bound", x.maxit);
        if (!hpwl) {
          x.temperature = dialog_spin("temperatureratio", 1.0, 0, 1, 0.1, 2, 0.1);
          dialog_row(f, "Temperature Ratio (accepting bad moves)", x.temperature);
          x.initial = dialog_spin("initialiterations", 10, 1, 1000, 10, 0);
          dialog_row(dialog_frame(b, "Initial Number of Iterations"), "Initial Iterations", x.initial);
        }
        if (kind == optimisation::full) {
          GtkWidget* p = dialog_frame(b, "Clustered Placement Optimisation Parameters");
          x.reduction = dialog_spin("maxdistancereduction", 50, 5, 90, 1, 0);
          x.compaction = dialog_spin("maxcompaction", 30, 5, 80, 1, 0);
          dialog_row(p, "Maximum Distance Reduction %\n(for Relative Group Moves)", x.reduction);
          dialog_row(p, "Maximum Compaction %", x.compaction);
        }
        GtkWidget* t = dialog_frame(b, "Improvement Termination Parameters");
        x.deltait = dialog_spin("deltaiterations", 20, 10, 15000, 10, 0);
        x.deltacut = dialog_spin("deltacutoff", 2.0, 0.005, 20, 0.1, 2, 0.01);
        dialog_row(t, "Delta Iterations Interval", x.deltait);
        dialog_row(t, "Delta Improvement Termination %", x.deltacut);
        if (!hpwl) {
          x.costcut = dialog_spin("costcutoff", 200, 100, 5000, 1, 0);
          dialog_row(dialog_frame(b, "Maximum Distance from Best Solution Termination Parameter"),
                     "Maximum Distance Termination %", x.costcut);
        }
        return x;
      },
      [&](const Widgets& x) {
        const uint64_t maxit = uint64_t(spin_value(x.maxit));
        const uint64_t deltait = uint64_t(spin_int(x.deltait));
        const double deltacut = spin_value(x.deltacut);
        if (hpwl) {
          run_on_console_thread([step, maxit, deltait, deltacut] {
            print_info("INFO: Setting Maximum Clustered Placement HPWL-based Intra-Cluster Connections Optimisation "
                       "Iterations to %lu\n",
                       (unsigned long)maxit);
            print_info("INFO: Setting Delta Iterations Value to %lu\n", (unsigned long)deltait);
            print_info("INFO: Setting Delta Cut Off %% to %.3f\n", deltacut);
            optimise_largest_HPWL_nets(step, maxit, deltait, deltacut);
            finish_clustered_dialog();
          });
          return;
        }
        const int cost = combo_index(x.cost), type = combo_index(x.hpwltype);
        const double temperature = spin_value(x.temperature);
        cluster_optimisation_run r;
        r.intra = kind == optimisation::intra;
        r.maxiterations = maxit;
        r.initialiterations = spin_int(x.initial);
        if (x.reduction) r.maxdistancereductionperc = spin_int(x.reduction);
        if (x.compaction) r.maxcompactionperc = spin_int(x.compaction);
        r.deltaiterations = deltait;
        r.deltacutoffperc = deltacut;
        r.costcutoffperc = spin_int(x.costcut);
        // The intra-cluster run after a global placement keeps the pin-level connections when
        // the HPWL type in force was the net-based one; the full run always takes the
        // component connections.
        r.pinconnections = r.intra && before_hpwltype == 1;
        if (checked(x.ignore)) {
          if (s == 5 || s == 6) r.ignoreGP = true;
          else print_warning("WARNING: Current Placement State does not include Global Placement GP, cannot Ignore GP.\n");
        }
        run_on_console_thread([step, r, cost, type, temperature] {
          build_optimisation_connections(step, r);
          print_info("INFO: Setting the Placement Optimisation Cost Type to %d.\n", cost);
          print_info("INFO: Setting the HPWL Type to %d\n", type);
          if (r.intra) {
            print_info("INFO: Setting Maximum Clustered Placement Intra-Cluster Connections Optimisation Iterations "
                       "to %lu\n",
                       (unsigned long)r.maxiterations);
            print_info("INFO: Setting the Placement Optimisation Temperature Ratio to %.3f.\n", temperature);
            print_info("INFO: Setting Initial Iterations of Intra-Cluster Connections Placement Optimisation to %d\n",
                       r.initialiterations);
          } else {
            print_info("INFO: Setting Maximum Clustered Placement Optimisation Iterations to %lu\n",
                       (unsigned long)r.maxiterations);
            print_info("INFO: Setting the Placement Optimisation Temperature Ratio to %.3f.\n", temperature);
            print_info("INFO: Setting Initial Iterations of Clustered Placement Optimisation to %d\n",
                       r.initialiterations);
            print_info("INFO: Setting Maximum Distance Reduction %% Value to %d\n", r.maxdistancereductionperc);
            print_info("INFO: Setting Maximum Compaction Reduction %% Value to %d\n", r.maxcompactionperc);
          }
          print_info("INFO: Setting Delta Iterations Value to %lu\n", (unsigned long)r.deltaiterations);
          print_info("INFO: Setting Delta Cut Off %% to %.3f\n", r.deltacutoffperc);
          print_info("INFO: Setting Cost Cut Off %% to %d\n", r.costcutoffperc);
          placementoptimisationcosttype = cost;
          HPWLtype = type;
          placementoptimisationtemperatureratio = temperature;
          optimise_clusters(step, r);
          eco_update_drawbuffer();
          finish_clustered_dialog();
        });
      });
  if (!accepted) finish_clustered_dialog();
}

}  // namespace

void placementgroupextractaction() {
  if (!netlist_guard()) return;
  run_dialog(
      "placementgroupextractdialog",
      "Extract Structural Groups and Grow Clusters:\n\nPlease Specify Algorithm Type, Settings and\nLibrary specific "
      "Cell Name Substring\nIdentifying Flip-Flop Cells.",
      450, 390,
      [](GtkWidget* box) {
        GrowthWidgets w;
        growth_frames(box, w, true);
        w.ffname = gtk_entry_new();
        gtk_widget_set_name(w.ffname, "ffname");
        dialog_row(dialog_frame(box, "Library Flip-Flop Identification"), "Flip-Flop Cells Name Substring", w.ffname);
        return w;
      },
      [](const GrowthWidgets& w) {
        const std::string ffname = gtk_entry_get_text(GTK_ENTRY(w.ffname));
        if (ffname.empty()) {
          refuse("ERROR: Flip-Flop Cells Name Substring is Empty!\n", "ERROR: Flip-Flop Cells Name Substring is Empty!\n");
          return;
        }
        if (set_libffname(ffname) != 0) return;
        print_info("INFO: Setting Flip-Flop Cell Name Substring to %s\n", ffname.c_str());
        const cellgroup_growth_choice choice = growth_choice(w);
        const int step = currentflowstep;
        run_on_console_thread([step, choice] { extract_and_grow_cellgroups(step, choice); });
      });
}

void placementseedgroupgrowaction() {
  const int step = currentflowstep;
  if (!netlist_guard() ||
      !groups_guard(
          "ERROR: Module Groups do NOT exist! You must Specify Seed Groups (Level 0) to Grow Cell Groups.\n",
          "ERROR: Module Groups do NOT exist!\n\nYou must Specify Seed Groups (Level 0) to Grow Cell Groups."))
    return;
  if (get_total_level0_cellgroups(step) != get_total_cellgroups(step)) {
    refuse("ERROR: Non Level 0 Groups Present! Your design must only Contain Seed Groups (Level 0) to Grow Cell "
           "Groups.\n",
           "ERROR: Non Level 0 Groups Present!\n\nDesign must only Contain Seed Groups\n(Level 0) to Grow Cell "
           "Groups.");
    return;
  }
  run_dialog(
      "placementseedgroupgrowdialog", "Grow Seed Groups and Grow Clusters:\n\nPlease Specify Algorithm Type and Settings.",
      450, 260,
      [](GtkWidget* box) {
        GrowthWidgets w;
        growth_frames(box, w, false);
        return w;
      },
      [step](const GrowthWidgets& w) {
        const cellgroup_growth_choice choice = growth_choice(w);
        run_on_console_thread([step, choice] { grow_existing_seed_cellgroups(step, choice); });
      });
}

void placementstronglyconnectedgroupextraction() {
  if (!netlist_guard() ||
      !groups_guard("ERROR: Module Groups do NOT exist! You must Specify Seed Groups (Level 0) to Extract "
                    "Strongly-Connected Cell Groups.\n",
                    "ERROR: Module Groups do NOT exist!\n\nYou must Specify Seed Groups (Level 0) to Extract "
                    "Strongly-Connected Cell Groups."))
    return;
  const int step = currentflowstep;
  run_dialog(
      "stronglyconnectedgroupsdialog", "Extract Strongly-Connected Clusters:\n\nPlease Specify Settings.", 450, 210,
      [](GtkWidget* box) {
        GtkWidget* levels = dialog_spin("backwardlevels", intragroupconnectionslevels, 1, 10, 1, 0);
        dialog_row(dialog_frame(box, "Number of Backward Tracing Levels"), "Number of Backward Levels", levels);
        return levels;
      },
      [step](GtkWidget* levels) {
        const int n = spin_int(levels);
        run_on_console_thread([step, n] {
          intragroupconnectionslevels = n;
          extract_strongly_connected_seeds(step);
        });
      });
}

void placementgroupsremoveaction() {
  if (!netlist_guard() ||
      !groups_guard("ERROR: Module Groups do NOT exist! No Groups to Remove.\n",
                    "ERROR: Module Groups do NOT exist!\n\nNo Groups to Remove."))
    return;
  GtkWidget* dialog = gtk_message_dialog_new(GTK_WINDOW(qelwindow), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_OK_CANCEL, "%s",
                                             "WARNING: Remove Structural Groups\n\nAre you sure?");
  gtk_widget_set_name(dialog, "removegroupsdialog");
  const bool ok = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  gtk_widget_destroy(dialog);
  if (!ok) return;
  const int step = currentflowstep;
  // The boxes go with the groups as well: they name groups by index.
  run_on_console_thread([step] { remove_all_cellgroups(step); });
}

void initialiseplacementaction() {
  const int step = currentflowstep;
  const int s = placementstate[step];
  const char* const stateline =
      "ERROR: Design is NOT in no Placement data or in Global Clustered Placement state! Cannot Run Initial Clustered "
      "Placement at this point.\n";
  if (!netlist_guard() ||
      !groups_guard("ERROR: Module Groups do NOT exist! You must Extract Groups before running Initial Clustered "
                    "Placement.\n",
                    "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Initial Clustered "
                    "Placement.") ||
      // The trials build rows in the core: without a floorplan there is none.
      !floorplan_guard("running Initial Clustered Placement.") ||
      !state_guard(s == 0 || s == 3 || s == 5 || s == 12, stateline, stateline))
    return;
  print_placement_state_line();
  struct Widgets {
    GtkWidget *type, *incremental, *trials, *ar, *sort, *totalsort, *limit, *distance, *spread0, *spread, *rowspan,
        *xdistance, *rowdistance;
  };
  const bool accepted = run_dialog(
      "initialiseplacementdialog", "Initial Clustered Placement Parameters:\n\nPlease Specify.", 670, 610,
      [s](GtkWidget* box) {
        Widgets w;
        w.type = dialog_combo("placementtype", {"Random Spread", "Cluster Growth"}, 1);
        w.incremental = check_button("incremental", "Incremental\n(post Global Placement)", s == 5 || s == 12);
        dialog_pairs(dialog_frame(box, "Initial Clustered Placement Type"),
                     {{"Initial Clustered Placement\nAlgorithm Type", w.type}, {nullptr, w.incremental}});
        w.trials = dialog_spin("trials", 10, 1, 1000, 1, 0);
        dialog_row(dialog_frame(box, "Total Number of Trials"), "Number of Initial Placement Trials", w.trials);
        GtkWidget* g = dialog_frame(box, "Initial Clustered Placement Global Settings");
        w.ar = dialog_spin("aspectratiomodifier", groupaspectratiomultiplier, 0.1, 4.0, 0.05, 2, 0.05);
        w.sort = check_button("modulesort", "Module-based\n Cell Group Sort", initialplacementsort == 1);
        w.totalsort = check_button("totalsort", "Total Sort Cell Groups", initialplacementtotalsort != 0);
        dialog_pairs(g, {{"Group AR Modifier", w.ar}, {nullptr, w.sort}, {nullptr, w.totalsort}});
        w.limit = dialog_spin("intersectionlimit", double(level0intersectioniterationlimit), 1, 1000, 1, 0);
        w.distance = check_button("spacegroups", "Space Groups", initialplacementdistance == 1);
        dialog_pairs(g, {{"Seed Group Intersection\n Iteration Limit", w.limit}, {nullptr, w.distance}});
        w.spread0 = dialog_spin("localspread0", localspread0, 1, 10, 1, 0);
        w.spread = dialog_spin("localspread", localspread, 1, 10, 1, 0);
        dialog_pairs(g, {{"Level 0 Group\n Local Spread", w.spread0}, {"Non-Level 0 Group\n Local Spread", w.spread}});
        w.rowspan = dialog_spin("rowspan", centroidrowspan, 1, 5, 1, 0);
        dialog_row(dialog_frame(box, "Row Span Parameter (for Cluster Growth only)"), "Growth Row Span Parameter",
                   w.rowspan);
        GtkWidget* d = dialog_frame(box, "Maximum Relative Group Distances (for Random Spread only)");
        w.xdistance = dialog_spin("xdistance", maxrelativegroupxdistanceBBperc, 5, 100, 1, 0);
        w.rowdistance = dialog_spin("rowdistance", maxrelativegrouprowdistanceBB, 1, 20, 1, 0);
        dialog_row(d, "Maximum Relative Group Horizontal Distance %", w.xdistance);
        dialog_row(d, "Maximum Relative Group Row Distance", w.rowdistance);
        return w;
      },
      [step, s](const Widgets& w) {
        const int type = combo_index(w.type);
        bool incremental = checked(w.incremental);
        const int trials = spin_int(w.trials);
        const double ar = spin_value(w.ar);
        const int sort = checked(w.sort), totalsort = checked(w.totalsort), distance = checked(w.distance);
        const uint64_t limit = uint64_t(spin_int(w.limit));
        const int spread0 = spin_int(w.spread0), spread = spin_int(w.spread), rowspan = spin_int(w.rowspan);
        const int xdistance = spin_int(w.xdistance), rowdistance = spin_int(w.rowdistance);
        printf("DEBUG: initialplacementtypecomboboxvalue = %d\n", type);
        printf("DEBUG: incrementalbuttonvalue = %d\n", int(incremental));
        printf("DEBUG: trialsvalue = %d\n", trials);
        printf("DEBUG: groupaspectratiomultipliervalue = %.3f\n", ar);
        printf("DEBUG: sortbuttonvalue = %d\n", sort);
        printf("DEBUG: totalsortbuttonvalue = %d\n", totalsort);
        printf("DEBUG: level0intersectioniterationlimitvalue = %lu\n", (unsigned long)limit);
        printf("DEBUG: distancebuttonvalue = %d\n", distance);
        printf("DEBUG: localspread0value = %d\n", spread0);
        printf("DEBUG: localspreadvalue = %d\n", spread);
        printf("DEBUG: centroidrowspanvalue = %d\n", rowspan);
        printf("DEBUG: maxrelativegroupxdistancepercvalue = %d\n", xdistance);
        printf("DEBUG: maxrelativegrouprowdistancevalue = %d\n", rowdistance);
        initialplacementtype = type;
        print_info(type == 0 ? "INFO: Setting Initial Clustering Algorithm Type to Random Spread\n"
                             : "INFO: Setting Initial Clustering Algorithm Type to Cluster Growth\n");
        print_info("INFO: Setting Number of Trials to %d\n", trials);
        groupaspectratiomultiplier = ar;
        print_info("INFO: Setting Group AR Modifier to %.1f\n", ar);
        initialplacementsort = sort;
        print_info(sort ? "INFO: Module-based Cell Group Sorting by Size is Enabled.\n"
                        : "INFO: Module-based Cell Group Sorting by Size is Disabled.\n");
        initialplacementtotalsort = totalsort;
        print_info(totalsort ? "INFO: Total Sorting of Cell Groups across all Modules is Enabled. This setting "
                               "overrides the Module-based Cell Group Sorting setting.\n"
                             : "INFO: Total Sorting of Cell Groups across all Modules is Disabled.\n");
        level0intersectioniterationlimit = limit;
        print_info("INFO: Setting Seed Group Intersection Iteration Limit to %lu.\n", (unsigned long)limit);
        initialplacementdistance = distance;
        print_info(distance ? "INFO: Cell Group Distance Spacing is Enabled.\n"
                            : "INFO: Cell Group Distance Spacing is Disabled.\n");
        localspread0 = spread0;
        localspread = spread;
        print_info("INFO: Setting Local Spread for Level 0 Groups to %d.\n", spread0);
        print_info("INFO: Setting Local Spread for Non-Level 0 Groups to %d.\n", spread);
        maxrelativegrouprowdistanceBB = rowdistance;
        maxrelativegroupxdistanceBBperc = xdistance;
        centroidrowspan = rowspan;
        print_info("INFO: Setting Centroid Row Span to %d\n", rowspan);
        print_info("INFO: Setting Maximum Relative Group X Distance %% to %d\n", xdistance);
        print_info("INFO: Setting Maximum Relative Group Row Distance to %d\n", rowdistance);
        run_on_console_thread([step, s, incremental, trials]() mutable {
          if (!moduleportspmhash[step].none() && !incremental) {
            reset_placed_pins(step);
            eco_update_drawbuffer();
          } else if (incremental && s != 5 && s != 12) {
            print_warning("WARNING: Incremental Initial Clustered Placement will not be performed, as Placement State "
                          "does not include GP data.\n");
            incremental = false;
          }
          run_phaseI_trials(step, trials, incremental, false);
          finish_clustered_dialog();
        });
      });
  if (!accepted) finish_clustered_dialog();
}

void clusterautopreplaceaction() {
  const int step = currentflowstep;
  if (!netlist_guard() ||
      !groups_guard("ERROR: Module Groups do NOT exist! You must Extract Groups before running Cluster Auto "
                    "Pre-Placement and Compaction.\n",
                    "ERROR: Module Groups do NOT exist!\n\nYou must Extract Groups\nbefore running Cluster Auto "
                    "Pre-Placement and Compaction."))
    return;
  if (Fptree.empty()) {
    refuse("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan\nbefore invoking running Cluster Auto "
           "Pre-Placement and Compaction..\n",
           "ERROR: Floorplan NOT Initialised!\n\nYou must Initialise the Floorplan\nbefore running Cluster Auto "
           "Pre-Placement and Compaction.");
    return;
  }
  if (!state_guard(placementstate[step] == 0,
                   "ERROR: Design is NOT in no Placement data State! Cannot Run Cluster Auto Pre-Placement and "
                   "Compaction at this point.\n",
                   "ERROR: Design is NOT in no Placement data State!\n\nCannot Run Cluster Auto Pre-Placement and "
                   "Compaction at this point...\n"))
    return;
  struct Widgets {
    GtkWidget *compaction, *maxperc, *rate, *iterations;
  };
  run_dialog(
      "clusterautopreplacedialog", "Cluster Auto Pre-Placement and Compaction Parameters:\n\nPlease Specify.", 460,
      320,
      [](GtkWidget* box) {
        Widgets w;
        w.compaction = check_button("compaction", "Pre-Placement Compaction Enabled", preplacecompaction == 1);
        dialog_row(dialog_frame(box, "Pre-Placement Compaction"), nullptr, w.compaction);
        GtkWidget* f = dialog_frame(box, "Pre-Placement Compaction Settings", false);
        w.maxperc = dialog_spin("maxcompaction", 30, 1, 50, 1, 0);
        w.rate = dialog_spin("reductionrate", 3, 1, 10, 1, 0);
        w.iterations = dialog_spin("compactioniterations", 50, 1, 100, 1, 0);
        dialog_pairs(f, {{"Maximum Compaction %", w.maxperc}}, false);
        dialog_pairs(f, {{"Compaction Reduction Rate", w.rate}}, false);
        dialog_pairs(f, {{"Compaction Iterations", w.iterations}}, false);
        return w;
      },
      [step](const Widgets& w) {
        const int compaction = checked(w.compaction), maxperc = spin_int(w.maxperc), rate = spin_int(w.rate),
                  iterations = spin_int(w.iterations);
        printf("DEBUG: preplacecompactionbuttonvalue = %d\n", compaction);
        printf("DEBUG: preplacemaxcompactionpercvalue = %d\n", maxperc);
        printf("DEBUG: preplacecompactionreductionratevalue = %d\n", rate);
        printf("DEBUG: preplacecompactioniterationsvalue = %d\n", iterations);
        preplacecompaction = compaction;
        print_info("INFO: Setting Pre-Placement Cluster Compaction to %d\n", compaction);
        preplacemaxcompactionperc = maxperc;
        print_info("INFO: Setting Pre-Placement Maximum Compaction Percentage to %d%%.\n", maxperc);
        preplacecompactionreductionrate = rate;
        print_info("INFO: Setting Pre-Placement Compaction Percentage Reduction per Iteration to %d.\n", rate);
        preplacecompactioniterations = iterations;
        print_info("INFO: Setting Pre-Placement Compaction Iterations to %d.\n", iterations);
        run_on_console_thread([step] {
          if (auto_PhaseI_preplace_clusters_compute_BBs(step, 0, hashref{}, 0) != -1)
            print_info("INFO: Automatic Cluster Pre-Placement Performed Successfully.\n");
          view_follows();
        });
      });
}

void groupplacementrunaction() { optimisation_dialog(optimisation::full); }
void groupplacementrunintraaction() { optimisation_dialog(optimisation::intra); }
void groupplacementrunHPWLintraaction() { optimisation_dialog(optimisation::hpwl); }
