// The clustered placement commands of the current flow step: the initial (Phase I) placement of
// every cluster, its optimisers and the compaction of every cluster, and the queries and removal
// of one cluster named by its address.
#include <tcl.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "io/def_reader.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_address.h"
#include "placement/cellgroups/cluster_move_selection.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_optimisation.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/cluster_placement_runs.h"
#include "placement/cellgroups/cluster_preplacement.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/optimisation/group_weights.h"
#include "placement/quadratic/qp_index.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/global/loop_parameters.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

const char* const ADDRESS_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)";
const char* const NEAREST_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n"
    "-coordinate {<x> <y>}";

int cluster_initial_place_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-trials <trials> ?-non-incremental?");
  if (!args.count_between(3, 4)) return TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Initial Clustered "
                "Placement.\n");
    return TCL_ERROR;
  }
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before Initial Clustered "
                "Placement.\n");
    return TCL_ERROR;
  }
  const int state = placementstate[step];
  if (state != 0 && state != 3 && state != 5 && state != 12) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_error(".\nERROR: Design is NOT in no Placement data or in Global Clustered Placement state! Cannot Run "
                "Initial Clustered Placement at this point.\n");
    return TCL_ERROR;
  }
  if (!args.has("-trials")) {
    args.usage();
    return TCL_ERROR;
  }
  int trials = 0;
  if (!args.int_after("-trials", trials, "ERROR: TCL Error reading trials parameter\n")) return TCL_ERROR;
  if (trials <= 0) {
    print_refusal(COLOUR_INFO, "INFO: Specified Number of Trials is Negative or Zero!\n");
    return TCL_ERROR;
  }
  bool incremental = true;
  if (objc == 4) {
    if (std::string(args.word(3)) != "-non-incremental" && std::string(args.word(1)) != "-non-incremental") {
      args.usage();
      return TCL_ERROR;
    }
    incremental = false;
  }
  print_placement_state_line(step);
  if (!moduleportspmhash[step].none() && !incremental) {
    reset_placed_pins(step);
    refresh_view();
  }
  print_info("INFO: Attempting to run Initial Clustered Placement\n");
  if (incremental && state != 5 && state != 12) {
    print_warning("WARNING: Incremental Initial Clustered Placement will not be performed, as Placement State does "
                  "not include GP data.\n");
    incremental = false;
  }
  // Every trial failing fails the command in every state.
  return run_phaseI_trials(step, trials, incremental, true) ? TCL_OK : TCL_ERROR;
}

// The address of a cluster command, resolved: false after the usage answer to a wrong form, or
// after the ERROR line (the command's result) for a group that does not exist.
bool cluster_address(const CommandArgs& args, hashref& module, uint64_t& group, int step) {
  return get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(args, module,
                                                                                                    group, step, true);
}

// The common checks of the one-cluster commands: a level-0 group of existing groups.
bool level0_cluster(const CommandArgs& args, const char* nogroups, const char* notcluster, hashref& module,
                    uint64_t& group) {
  const int step = currentflowstep;
  if (!args.count_between(3, INT32_MAX)) return false;
  if (!check_design_loaded()) return false;
  if (plmodulecellgroups[step] != 1) {
    print_error("%s", nogroups);
    return false;
  }
  if (!cluster_address(args, module, group, step)) return false;
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  if (g.level != 0) {
    print_error(notcluster, g.name.c_str());
    return false;
  }
  return true;
}

const char* const NO_GROUPS_TO_FILTER =
    "ERROR: Module Groups do NOT exist! You must Extract Groups before running Cell Group Filtering.\n";

int report_cluster_cellgroups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ADDRESS_USAGE);
  hashref module;
  uint64_t group = 0;
  if (!level0_cluster(args, NO_GROUPS_TO_FILTER,
                      "ERROR: Only Clusters, i.e. Level 0 Groups are to be reported. Group %s is not a Cluster!\n",
                      module, group))
    return TCL_ERROR;
  const int step = currentflowstep;
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  print_info("INFO: Reporting Module %s, Cluster %s Cell Groups:\n", design[step].modules.name(module).c_str(),
             g.name.c_str());
  const uint64_t tree = get_cluster_tree_size(group, module, step);
  printf("Level 0 Group %lu - Group Name: %s, Group Size: %lu, Total Cluster Size: %lu:\n",
         (unsigned long)(group + 1), g.name.c_str(), (unsigned long)g.members.size(),
         (unsigned long)(tree * g.members.size()));
  std::vector<uint64_t> cluster;
  get_cluster_cellgroups(group, module, cluster, step);
  for (size_t i = 0; i < cluster.size(); ++i)
    printf("Group Index %lu : %s (%lu)\n", (unsigned long)(i + 1),
           plmodule(step, module).cellgroups[cluster[i]].name.c_str(), (unsigned long)(cluster[i] + 1));
  return TCL_OK;
}

int remove_cellgroup_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ADDRESS_USAGE);
  hashref module;
  uint64_t group = 0;
  if (!level0_cluster(args, NO_GROUPS_TO_FILTER,
                      "ERROR: Only entire Clusters, specified by Level 0 Groups may be removed. Group %s is not a "
                      "Cluster!\n",
                      module, group))
    return TCL_ERROR;
  const int step = currentflowstep;
  const int hadboxes = plmodulecellgroupspreplacementBBs[step];
  print_info("INFO: Removing Module %s, Cluster %s\n", design[step].modules.name(module).c_str(),
             plmodule(step, module).cellgroups[group].name.c_str());
  // The snapshots name the groups about to go.
  clear_placement_snapshots();
  if (remove_cluster_from_cellgroups(group, module, step) == -1) return TCL_ERROR;
  if (hadboxes == 1) refresh_view();
  return TCL_OK;
}

int compute_nearest_cellgroup_member_to_x_y_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, NEAREST_USAGE);
  if (!args.count_between(5, INT32_MAX)) return TCL_ERROR;
  const int step = currentflowstep;
  // The address resolves against existing groups: without them it is a usage error as well.
  hashref module;
  uint64_t group = 0;
  const int c = args.find("-coordinate");
  if (c == 0 || c == objc - 1) {
    args.usage();
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** xy = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(c + 1), &n, &xy) != TCL_OK || n != 2) {
    args.usage();
    return TCL_ERROR;
  }
  if (!plmodules_built(step) || !cluster_address(args, module, group, step)) return TCL_ERROR;
  double x = 0, y = 0;
  if (read_number(xy[0], x) != number_read::ok) {
    print_error("ERROR: TCL Error reading x coordinate.\n");
    return TCL_ERROR;
  }
  if (read_number(xy[1], y) != number_read::ok) {
    print_error("ERROR: TCL Error reading y coordinate.\n");
    return TCL_ERROR;
  }
  if (!(x > 0) || !(y > 0)) {
    print_error("ERROR: Specified x and y coordinates must be positive!\n");
    return TCL_ERROR;
  }
  // The point becomes a row and a column in ints.
  if (!coordinate_in_range(x, y)) return TCL_ERROR;
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  printf("Nearest Member Index of Group %s to Coordinates: (%.3f, %.3f)\n", g.name.c_str(), x, y);
  printf("Module: %s, Group %lu - Group Name: %s, Member Index %lu.\n", design[step].modules.name(module).c_str(),
         (unsigned long)(group + 1), g.name.c_str(),
         (unsigned long)get_nearest_plmodule_cellgroup_member_to_x_y(module, group, step, x, y));
  return TCL_OK;
}

const char* const OPTIMISATION_USAGE =
    "-maxiterations <maxiterations> (if <=0: (groupcount x groupedcells x operations x 10))\n?-intra?\n?-ignoreGP?\n"
    "?-initialiterations <initialiterations> (default:10)?\n"
    "?-maxdistancereductionperc <reduction percentage> (for relative group move) (default: 50%)?\n"
    "?-maxcompactionperc <compaction percentage> (for cluster compaction) (default: 30%)?\n"
    "?-deltaiter <deltaiterations> (default: 20)?\n?-deltacutoff <deltacutoff> (default: 2%)?\n"
    "?-costcutoff <costcutoff> (default: 200%)?";
const char* const HPWL_OPTIMISATION_USAGE =
    "-maxiterations <maxiterations> (if <=0: (groupcount x groupedcells x operations x 10))\n"
    "?-deltaiter <deltaiterations> (default: 20)?\n?-deltacutoff <deltacutoff> (default: 2%)?";
const char* const COMPACT_ALL_USAGE =
    "?-iterations <iterationsvalue>?\n?-maxcompactionperc <compaction percentage> (for cluster compaction) (default: "
    "30%)?\n";

// Each pass tries every cluster up to 50 times; a count beyond this is a mistyped number.
constexpr long MAX_COMPACTION_ITERATIONS = 10000;
const char* const MAX_COMPACTION_ITERATIONS_ERROR =
    "ERROR: Specified Number of Iterations exceeds the Maximum of 10000!\n";

const char* const OPTIMISATION_STATES =
    "ERROR: Design is NOT in Initial Clustered Placement, Clustered Placement Optimisation state or Combined Initial, "
    "GP, Clustered Placement Optimisation, GP state! Cannot Run %s at this point.\n";

// The checks the two optimisation commands share: design, groups, floorplan, a clustered state.
bool optimisation_precheck(const char* what) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return false;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running %s.\n", what);
    return false;
  }
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before %s.\n", what);
    return false;
  }
  const int s = placementstate[step];
  if (s < 3 || s > 6) {
    print_placement_state_refusal(step, formatted_text(OPTIMISATION_STATES, what).c_str());
    return false;
  }
  return true;
}

// -maxiterations, required; 0 or less takes groups x grouped cells x operations x 10.
bool read_maxiterations(const CommandArgs& args, uint64_t operations, uint64_t& out) {
  if (!args.has("-maxiterations")) return args.usage();
  long v = 0;
  if (!args.long_after("-maxiterations", v, "ERROR: TCL Error reading maxiterations argument\n")) return false;
  if (v <= 0) {
    out = optimisation_iterations(currentflowstep, operations);
    print_info("INFO: Specified Number of Maximum Iterations is Negative or Zero! Setting Maximum Iterations to "
               "Default Value of %lu.\n",
               (unsigned long)out);
  } else {
    out = uint64_t(v);
  }
  return true;
}

bool read_deltaiterations(const CommandArgs& args, long least, uint64_t& out) {
  long v = 20;
  if (args.has("-deltaiter") && !args.long_after("-deltaiter", v, "ERROR: TCL Error reading deltaiter argument\n"))
    return false;
  if (v < least) {
    print_info("INFO: Specified Number of Delta Iterations is Less than %ld! Setting Delta Iterations to %ld.\n",
               least, least);
    v = least;
  }
  out = uint64_t(v);
  return true;
}

bool read_deltacutoff(const CommandArgs& args, double& out) {
  out = 2.0;
  if (args.has("-deltacutoff") &&
      !args.double_after("-deltacutoff", out, "ERROR: TCL Error reading deltacutoff argument\n"))
    return false;
  if (out < 0.01) {
    print_refusal(COLOUR_INFO, "INFO: Specified Value of Delta Cut Off is too small!\n");
    return false;
  }
  return true;
}

bool read_maxcompactionperc(const CommandArgs& args, int& out) {
  out = 30;
  if (args.has("-maxcompactionperc") &&
      !args.int_after("-maxcompactionperc", out, "ERROR: TCL Error reading maxcompactionperc argument\n"))
    return false;
  if (out < 5) {
    print_info("INFO: Specified Value of Maximum Compaction Percentage is Less than 5%%! Setting Maximum Compaction "
               "Percentage to 5.\n");
    out = 5;
  }
  return true;
}

int cluster_placement_optimisation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, OPTIMISATION_USAGE);
  if (!args.count_between(3, 17)) return TCL_ERROR;
  if (!optimisation_precheck("Clustered Placement Optimisation")) return TCL_ERROR;
  const int step = currentflowstep;
  const int state = placementstate[step];
  const bool intra = args.has("-intra");
  bool ignoreGP = false;
  if (args.has("-ignoreGP")) {
    if (state == 5 || state == 6) {
      print_info("INFO: Clustered Placement Optimisation will ignore Global Placement.\n");
      ignoreGP = true;
    } else {
      print_warning("WARNING: Current Placement State does not include Global Placement GP, cannot Ignore GP.\n");
    }
  }
  int initialiterations = 10;
  if (args.has("-initialiterations") &&
      !args.int_after("-initialiterations", initialiterations, "ERROR: TCL Error reading initialiterations argument\n"))
    return TCL_ERROR;
  if (initialiterations <= 10) {
    print_info("INFO: Specified Number of Initial Iterations is Less than 10! Setting Initial Iterations to 10.\n");
    initialiterations = 10;
  }
  uint64_t maxiterations = 0;
  if (!read_maxiterations(args, intra ? 2 : 7, maxiterations)) return TCL_ERROR;
  int maxdistancereductionperc = 50;
  if (args.has("-maxdistancereductionperc") &&
      !args.int_after("-maxdistancereductionperc", maxdistancereductionperc,
                      "ERROR: TCL Error reading maxdistancereductionperc argument\n"))
    return TCL_ERROR;
  if (maxdistancereductionperc < 5) {
    print_info("INFO: Specified Value of Maximum Distance Reduction Percentage is Less than 5%%! Setting Maximum "
               "Distance Reduction Percentage to 5.\n");
    maxdistancereductionperc = 5;
  }
  int maxcompactionperc = 30;
  if (!read_maxcompactionperc(args, maxcompactionperc)) return TCL_ERROR;
  uint64_t deltaiterations = 20;
  if (!read_deltaiterations(args, 10, deltaiterations)) return TCL_ERROR;
  double deltacutoff = 2.0;
  if (!read_deltacutoff(args, deltacutoff)) return TCL_ERROR;
  int costcutoff = 200;
  if (args.has("-costcutoff") &&
      !args.int_after("-costcutoff", costcutoff, "ERROR: TCL Error reading costcutoff argument\n"))
    return TCL_ERROR;
  if (costcutoff < 100) {
    print_refusal(COLOUR_INFO, "INFO: Specified Value of Cost Cut Off is too small! Must be greater than 100.\n");
    return TCL_ERROR;
  }
  cluster_optimisation_run run;
  run.intra = intra;
  run.ignoreGP = ignoreGP;
  run.pinconnections = HPWLtype == 1;
  run.maxiterations = maxiterations;
  run.maxdistancereductionperc = maxdistancereductionperc;
  run.maxcompactionperc = maxcompactionperc;
  run.deltaiterations = deltaiterations;
  run.initialiterations = initialiterations;
  run.deltacutoffperc = deltacutoff;
  run.costcutoffperc = costcutoff;
  build_optimisation_connections(step, run);
  print_info("INFO: Attempting to run Clustered Placement Optimisation\n");
  const int result = optimise_clusters(step, run);
  refresh_view();
  print_info(intra ? "INFO: Clustered Placement Optimisation (Intra) Complete.\n"
                   : "INFO: Clustered Placement Optimisation Complete.\n");
  // No improvement was reported as an ERROR: the best (initial) placement stands, and a script learns so.
  return result == 0 ? TCL_OK : TCL_ERROR;
}

int cluster_placement_HPWL_optimisation_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, HPWL_OPTIMISATION_USAGE);
  if (!args.count_between(3, 7)) return TCL_ERROR;
  const char* what = "HPWL-based Clustered Placement Optimisation";
  if (!optimisation_precheck(what)) return TCL_ERROR;
  const int step = currentflowstep;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins to Run %s.\n",
                what);
    return TCL_ERROR;
  }
  uint64_t maxiterations = 0, deltaiterations = 20;
  double deltacutoff = 2.0;
  if (!read_maxiterations(args, 1, maxiterations) || !read_deltaiterations(args, 2, deltaiterations) ||
      !read_deltacutoff(args, deltacutoff))
    return TCL_ERROR;
  const int result = optimise_largest_HPWL_nets(step, maxiterations, deltaiterations, deltacutoff);
  return result == 0 ? TCL_OK : TCL_ERROR;
}

int eco_compact_all_clusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, COMPACT_ALL_USAGE);
  if (!args.count_between(1, 5)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int s = placementstate[step];
  if (s < 3 || s > 6) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_error(".\nERROR: Design is NOT Initially Clustered Placed or Clustered Placement Optimised! ECO All Cluster "
                "Compaction cannot be performed this point.\n");
    return TCL_ERROR;
  }
  if (objc > 1 && !args.has("-iterations") && !args.has("-maxcompactionperc")) {
    args.usage();
    return TCL_ERROR;
  }
  long iterations = 1;
  if (args.has("-iterations") &&
      !args.long_after("-iterations", iterations, "ERROR: TCL Error reading iterationsvalue\n",
                       {LONG_MIN, MAX_COMPACTION_ITERATIONS, MAX_COMPACTION_ITERATIONS_ERROR}))
    return TCL_ERROR;
  if (iterations < 1) {
    print_info("INFO: Specified Number of Iterations is less than 1! Setting Iterations to 1.\n");
    iterations = 1;
  }
  int maxcompactionperc = 30;
  if (!read_maxcompactionperc(args, maxcompactionperc)) return TCL_ERROR;
  // Groups extracted after the placement (or never placed) stand nowhere to be compacted from;
  // so do members found away from their places (the check's own ERROR lines).
  const uint64_t errors = error_lines_printed();
  bool unplaced = false;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size() && !unplaced; ++g) {
      if (r.cellgroups[g].level != 0 || check_cluster_is_placed_no_parameters(m, g, step) == 1) continue;
      print_error("ERROR: Cluster %s is not Placed! ECO All Cluster Compaction cannot be performed this point.\n",
                  r.cellgroups[g].name.c_str());
      unplaced = true;
    }
  });
  if (unplaced || error_lines_printed() != errors) return TCL_ERROR;
  for (long i = 0; i < iterations; ++i) {
    print_optinfo("OPT-INFO: Iteration #%lu:\n", (unsigned long)i);
    bool moved = false;
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
        if (r.cellgroups[g].level != 0) continue;
        print_info("INFO: Attempting to ECO Compact Module %s, Cluster %s\n", design[step].modules.name(m).c_str(),
                   r.cellgroups[g].name.c_str());
        // A compaction draws its percentage at random and may draw none: only new strides moved
        // the cluster.
        const double xstride = r.cellgroups[g].xstride;
        const int ystride = r.cellgroups[g].ystride;
        // A failed compaction is put back from its own log (a snapshot of the whole placement
        // per cluster made the command quadratic). Each is a trial: what it says is held, and a
        // cluster that cannot be compacted keeps its place, which is no failure of the command.
        int compacted = 0;
        {
          const MessageHold trial;
          compacted = run_undoable_move(
              [&] { return compact_or_expand_cluster(g, m, maxcompactionperc, 0, step, 50, 0); }, step);
        }
        if (compacted == -1)
          print_info("INFO: Cluster %s could not be Compacted - its Placement is kept.\n", r.cellgroups[g].name.c_str());
        else if (r.cellgroups[g].xstride != xstride || r.cellgroups[g].ystride != ystride)
          moved = true;
      }
    });
    // Compaction only narrows the strides, so the passes settle: one that moved no cluster ends the run.
    if (!moved) {
      print_info("INFO: No Cluster was Compacted in Iteration #%lu. Stopping.\n", (unsigned long)i);
      break;
    }
  }
  clear_temp_placement(step);
  print_info("INFO: Iterative ECO Compact All Clusters Completed.\n");
  refresh_view();
  return TCL_OK;
}

int report_cluster_timing_weight_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ADDRESS_USAGE);
  hashref module;
  uint64_t group = 0;
  if (!level0_cluster(args,
                      "ERROR: Module Groups do NOT exist! You must Extract Groups before reporting Cell Group Timing "
                      "Weight.\n",
                      "ERROR: Only Clusters, i.e. Level 0 Groups are to be reported. Group %s is not a Cluster!\n",
                      module, group))
    return TCL_ERROR;
  const int step = currentflowstep;
  print_info("INFO: Reporting Module %s, Cluster %s Timing Weight:\n", design[step].modules.name(module).c_str(),
             plmodule(step, module).cellgroups[group].name.c_str());
  return dump_cluster_timing_weight(step, group, module, identify_slack_to_weight_max_min_threshold(step)) ? TCL_OK
                                                                                                      : TCL_ERROR;
}

int cluster_auto_preplace_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-only <componentname> | <groupname>?");
  if (objc != 1 && objc != 3) {
    args.usage();
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan NOT Initialised! You must Initialise the Floorplan before invoking Cluster Auto "
                "Pre-Placement and Compaction.\n");
    return TCL_ERROR;
  }
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Cluster Auto Pre-Placement "
                "and Compaction.\n");
    return TCL_ERROR;
  }
  if (placementstate[step] != 0) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_error(".\nERROR: Design is NOT in No Placement Data State! Cluster Auto Pre-Placement and Compaction cannot "
                "be performed this point.\n");
    return TCL_ERROR;
  }
  hashref module;
  uint64_t root = 0;
  const bool only = objc == 3;
  if (only) {
    if (std::string(args.word(1)) != "-only") {
      args.usage();
      return TCL_ERROR;
    }
    const std::string name = args.word(2);
    uint64_t group = 0, member = 0;
    hashref c;
    if (!design[step].components.find(name, c) || get_cellgroup_of_component(c, module, group, member, step) != 1) {
      if (get_cellgroup_by_cellgroup_name(name, module, group, step) != 1) {
        print_error("ERROR: Specified Cell Group %s does not exist!\n", name.c_str());
        return TCL_ERROR;
      }
    }
    const int64_t r = get_cellgroup_cluster_parent(group, module, step);
    if (r < 0) return TCL_ERROR;
    root = uint64_t(r);
    print_info("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(root + 1),
               plmodule(step, module).cellgroups[root].name.c_str());
    if (cccomponenthash[step]) reset_cccomponenthash_placed_flag(step);
  }
  print_info("INFO: Attempting to perform Cluster Auto Pre-Placement and Compaction\n");
  const int result = auto_PhaseI_preplace_clusters_compute_BBs(step, only ? 1 : 0, module, root);
  refresh_view();
  if (result == -1) return TCL_ERROR;
  print_info("INFO: Automatic Cluster Pre-Placement Performed Successfully.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"cluster_initial_place", cluster_initial_place_TCL},
    {"report_cluster_cellgroups", report_cluster_cellgroups_TCL},
    {"remove_cellgroup", remove_cellgroup_TCL},
    {"remove_cluster", remove_cellgroup_TCL},
    {"compute_nearest_cellgroup_member_to_x_y", compute_nearest_cellgroup_member_to_x_y_TCL},
    {"cluster_placement_optimisation", cluster_placement_optimisation_TCL},
    {"cluster_placement_HPWL_optimisation", cluster_placement_HPWL_optimisation_TCL},
    {"eco_compact_all_clusters", eco_compact_all_clusters_TCL},
    {"compact_all_clusters", eco_compact_all_clusters_TCL},
    {"report_cluster_timing_weight", report_cluster_timing_weight_TCL},
    {"cluster_auto_preplace", cluster_auto_preplace_TCL},
});

}  // namespace
