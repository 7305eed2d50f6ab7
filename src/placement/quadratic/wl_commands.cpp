// The console commands that place the design by the quadratic wirelength model alone (no
// density spreading): one point-to-point or clique solve, or rounds of bound-to-bound rebuilds
// and solves from the core centre; and the report of the components the model leaves unconnected.
#include <tcl.h>
#include <time.h>

#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "netlist/design/placeable_modules.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/quadratic/ml_walk.h"
#include "placement/quadratic/b2b_parallel.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_cellgroups.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/quadratic/unconnected_components.h"
#include "placement/solvers/qp_solve.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "placement/run_clock.h"

namespace {

const char* const kSolverUsage = "-solver <0 (GSL) | 1 (SCS) | 2 (SUMF) | 3 (NEST) | 4 (CG)>";
constexpr int PHASE_QP_FLAT = 7;
constexpr int PHASE_QP_CLUSTERED = 10;
constexpr int PHASE_MLQP_FLAT = 8;
constexpr int PHASE_MLQP_CLUSTERED = 11;

// The checks of the wirelength commands, in order; the solver type on success.
bool read_solver_and_check_design(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* tierline,
                                  int& solver, const char* what = "Minimising the Total WL",
                                  bool cellgroups = false, int mlkind = 0) {
  CommandArgs args(interp, objc, objv, kSolverUsage);
  if (objc != 3) return args.usage();
  const int step = currentflowstep;
  if (currentvintegrationmode != 0 && step != initialtierindex) {
    print_error(tierline, initialtierindex);
    return false;
  }
  if (!check_design_loaded()) return false;
  if (!check_floorplan_initialised(step, what)) return false;
  if (moduleportspmhash[step].none()) {
    print_error("ERROR: No Top-Level I/O Pin Placement Exists! You must Place the Top-Level I/O Pins before %s.\n",
                what);
    return false;
  }
  if (cellgroups && plmodulecellgroups[step] != 1) {
    print_error("ERROR: Cell Groups do not Exist! You must create Cell Groups before %s.\n", what);
    return false;
  }
  if (mlkind != 0 && mlclusters[step].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before %s.\n", what);
    return false;
  }
  if (mlkind != 0 && plmlclustersexist[step] != mlkind) {
    print_error("ERROR: Design Multi-Level Clusters Type: %s.\n", mlclusters_type_name(step));
    if (mlkind == 2)
      print_error("ERROR: Design Multi-Level Clusters Type is NOT with cellgroups! Multi-Level Minimisation of Cell "
                  "Group and ungrouped cell Total WL cannot be performed at this point.\n");
    return false;
  }
  const int at = args.find("-solver");
  if (at == 0 || at == objc - 1) return args.usage();
  if (Tcl_GetIntFromObj(interp, objv[at + 1], &solver) != TCL_OK) {
    print_error("ERROR: TCL Error reading integer argument\n");
    return false;
  }
  if (unsigned(solver) > 4) return args.usage();
  return true;
}

// Fixed components move with the systems like any other row: they go back where they were fixed.
void restore_fixed_components() {
  const int step = currentflowstep;
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    ComponentRec& r = design[step].components[f.component];
    r.x = f.x;
    r.y = f.y;
  }
}

void free_run(int solver) {
  clear_componentindexhash();
  clear_QPmatrices(solver);
  clear_QPBvectors(solver);
  clear_QPwh_vector();
  clear_QPsolution(solver);
}

void print_bounds(int solver) {
  double minx, maxx, miny, maxy;
  compute_QPsolution_bounds(minx, maxx, miny, maxy, solver);
  print_info("INFO: Minimum WL Solution x-coordinates bounds: %.3f - %.3f\n", minx, maxx);
  print_info("INFO: Minimum WL Solution y-coordinates bounds: %.3f - %.3f\n", miny, maxy);
}

constexpr const char* kTierLine = "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Minimising Total WL allowed only on "
                              "Tier: %d.\n";

// One point-to-point or clique solve over component rows, or over components and level-0
// cell-group clusters.
struct one_solve {
  const char* what;  // the end of the check lines
  const char* tierline;
  const char* head;
  bool cellgroups;
  int mode;  // the CC mode the builder needs
  int (*setup)(int, int);
  int (*solve)(int, int);
  void (*from_solution)(int);
  int phase;
};

void release_cluster_tables() {
  clear_componentclusterindexhash();
  clear_level0grouplists();
  std::vector<double>().swap(sclusterWH);
  totalindexedgroups = 0;
}

template <const one_solve& o>
int one_solve_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int solver = 0;
  if (!read_solver_and_check_design(interp, objc, objv, o.tierline, solver, o.what, o.cellgroups))
    return TCL_ERROR;
  const int step = currentflowstep;
  print_info("%s%sbased on existing Top-Level I/O Pin Locations.\n", o.head, placement_solver_phrase(solver));
  if (o.cellgroups) filter_unmovable_cellgroups(step);
  prepare_placement_rows_and_ccs(o.mode, step);
  auto release = [&] {
    free_run(solver);
    if (o.cellgroups) release_cluster_tables();
  };
  if (!o.setup(solver, step)) {
    release();
    return TCL_ERROR;
  }
  remove_QPmatrices_duplicates(solver);
  const double start = wall_clock();
  if (!o.solve(solver, step)) {
    release();
    return TCL_ERROR;
  }
  print_times(start, wall_clock());
  print_bounds(solver);
  o.from_solution(solver);
  restore_fixed_components();
  release();
  placementstate[step] = o.phase;
  if (showgui) eco_update_drawbuffer();
  print_info("INFO: QP WL Minimisation Complete.\n");
  return TCL_OK;
}

int clique_setup(int solver, int step) { return QP_setup_clique_weights(solver, 0, 0, 0, 0, step); }
int clique_setup_cellgroups(int solver, int step) {
  return QP_setup_clique_weights_cellgroups(solver, 0, 0, 0, 0, step);
}

constexpr const char* kFlatHead = "INFO: Attempting to run Global QP-based WL Minimisation, ";
constexpr const char* kGroupHead =
    "INFO: Attempting to run Global QP-based, Cell Group and ungrouped cell, WL Minimisation, ";
constexpr const char* kGroupWhat = "Minimising Cell Group and ungrouped cell Total WL";
constexpr const char* kGroupTierLine = "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Minimising Cell Group and "
                                   "ungrouped cell Total WL allowed only on Tier: %d.\n";

constexpr one_solve kP2P{"Minimising the Total WL", kTierLine, kFlatHead, false, CC_ALL, QP_setup, QP_solve,
                         set_components_location_from_QPx_QPy_vectors_using_componentindexhash, PHASE_QP_FLAT};
constexpr one_solve kClique{"Minimising the Total WL", kTierLine, kFlatHead, false, CC_GATEOUT, clique_setup,
                            QP_solve, set_components_location_from_QPx_QPy_vectors_using_componentindexhash,
                            PHASE_QP_FLAT};
constexpr one_solve kP2PGroups{kGroupWhat, kGroupTierLine, kGroupHead, true, CC_ALL, QP_setup_cellgroups,
                               QP_solve_cellgroups, set_components_clusters_location_from_QPx_QPy_vectors,
                               PHASE_QP_CLUSTERED};
constexpr one_solve kCliqueGroups{kGroupWhat, kGroupTierLine, kGroupHead, true, CC_GATEOUT,
                                  clique_setup_cellgroups, QP_solve_cellgroups,
                                  set_components_clusters_location_from_QPx_QPy_vectors, PHASE_QP_CLUSTERED};

double current_HPWL(int step) {
  return GPHPWLtype != 0 ? compute_placement_connections_cost_HPWL(step)
                         : compute_placement_connections_cost_CCs_HPWL(step);
}

double cellgroups_HPWL(int step) {
  return GPHPWLtype != 0 ? compute_placement_connections_cost_HPWL_cellgroups(step)
                         : compute_placement_connections_cost_CCs_HPWL_cellgroups(step);
}

// The rounds' rebuild: the serial builders by useallcliqueedges, or the threaded all-clique one.
int serial_b2b(int solver, int step) {
  return useallcliqueedges == 1 ? QP_resetup_B2B_all_clique_edges(solver, 0, 0, 0, 0, step)
                                : QP_resetup_B2B(solver, 0, 0, 0, 0, step);
}
int threaded_b2b(int solver, int step) { return QP_resetup_B2B_all_clique_edges_MT(solver, 0, 0, 0, 0, step); }
// The clustered rebuild is serial in both commands (the systems do not depend on threads).
int cellgroups_b2b(int solver, int step) { return rebuild_B2B_cellgroups(solver, step); }

void release_flat() {}

void release_cellgroups() { release_cluster_tables(); }

// What the rounds run over: component rows, or components and level-0 cell-group clusters.
struct b2b_rows {
  const char* what;  // the end of the check lines
  const char* tierline;
  const char* head;
  bool cellgroups, threaded;
  int (*number)(int, int);
  void (*centre)();
  int (*rebuild)(int, int);
  int (*solve)(int, int);
  void (*from_solution)(int);
  void (*refresh)(int);
  double (*hpwl)(int);
  void (*release)();  // the tables beyond the component rows
  int phase;
};

constexpr b2b_rows kFlatRows{"Minimising the Total WL",
                             "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Minimising the Total WL allowed "
                             "only on Tier: %d.\n",
                             "INFO: Attempting to run Global QP-based WL Minimisation, ",
                             false,
                             false,
                             QP_setup_globals_only,
                             set_components_location_as_core_area_centre_for_B2B_using_componentindexhash,
                             serial_b2b,
                             QP_solve,
                             set_components_location_from_QPx_QPy_vectors_using_componentindexhash,
                             update_componentccBBshash,
                             current_HPWL,
                             release_flat,
                             PHASE_QP_FLAT};
constexpr b2b_rows kFlatRowsMT{kFlatRows.what, kFlatRows.tierline, kFlatRows.head, false, true,
                               QP_setup_globals_only, kFlatRows.centre, threaded_b2b, QP_solve,
                               kFlatRows.from_solution, update_componentccBBshash, current_HPWL, release_flat,
                               PHASE_QP_FLAT};
constexpr b2b_rows kGroupRows{"Minimising Cell Group and ungrouped cell Total WL",
                              "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Minimising Cell Group and "
                              "ungrouped cell Total WL allowed only on Tier: %d.\n",
                              "INFO: Attempting to run Global QP-based, Cell Group and ungrouped cell, WL "
                              "Minimisation, ",
                              true,
                              false,
                              QP_setup_globals_only_cellgroups,
                              set_components_clusters_location_as_core_area_centre,
                              cellgroups_b2b,
                              QP_solve_cellgroups,
                              set_components_clusters_location_from_QPx_QPy_vectors,
                              update_componentccBBshash_cellgroups,
                              cellgroups_HPWL,
                              release_cellgroups,
                              PHASE_QP_CLUSTERED};
constexpr b2b_rows kGroupRowsMT{kGroupRows.what, kGroupRows.tierline, kGroupRows.head, true, true,
                                QP_setup_globals_only_cellgroups, kGroupRows.centre, cellgroups_b2b,
                                QP_solve_cellgroups, kGroupRows.from_solution, update_componentccBBshash_cellgroups,
                                cellgroups_HPWL, release_cellgroups, PHASE_QP_CLUSTERED};

template <const b2b_rows& o>
int minimise_WL_B2B_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  int solver = 0;
  if (!read_solver_and_check_design(interp, objc, objv, o.tierline, solver, o.what, o.cellgroups))
    return TCL_ERROR;
  if (o.threaded && solver == 0) {
    print_error("ERROR: GSL Library does not supported in multithreading.\n");
    return TCL_ERROR;
  }
  const int step = currentflowstep;
  print_info("%s%sbased on existing Top-Level I/O Pin Locations.\n", o.head, placement_solver_phrase(solver));
  // A cluster holding a fixed or don't-cluster cell is not moved as one block.
  if (o.cellgroups) filter_unmovable_cellgroups(step);
  prepare_placement_rows_and_ccs(CC_GATEOUT, step);
  if (GPHPWLtype == 1) {
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(design[step].topmodule, step);
    extract_componenthashp_connected_components(CC_GATEOUT, step);
  }
  enablesorteddrawbuffer = 0;
  auto release = [&] {
    free_run(solver);
    o.release();
  };
  if (!o.number(solver, step)) {
    release();
    enablesorteddrawbuffer = 1;
    return TCL_ERROR;
  }
  init_QPwh_vector(solver, step);
  o.centre();
  if (enableccBBs == 1) o.refresh(step);
  clear_QPwh_vector();
  if (o.threaded) print_plain("DEBUG: Maximum Number of Threads: %d\n", maxthreads);
  const double start = wall_clock();
  const int savednetmodel = qpnetmodel;
  qpnetmodel = NETMODEL_B2B;
  // A failed round leaves the positions of the rounds before it and the parameters as they were.
  auto fail = [&] {
    release();
    qpnetmodel = savednetmodel;
    enablesorteddrawbuffer = 1;
    return TCL_ERROR;
  };
  uint64_t r = 0;
  for (; r < uint64_t(qpb2biterations > 0 ? qpb2biterations : 0); ++r) {
    print_plain("DEBUG: B2B QP Iteration %lu, HPWL = %.3f\n", (unsigned long)r, o.hpwl(step));
    if (!o.rebuild(solver, step)) return fail();
    remove_QPmatrices_duplicates(solver);
    if (!o.solve(solver, step)) return fail();
    print_bounds(solver);
    o.from_solution(solver);
    restore_fixed_components();
    if (enableccBBs == 1) o.refresh(step);
    clear_QPsolution(solver);
    if (showgui && !o.threaded) eco_update_drawbuffer();
  }
  print_plain("DEBUG: End of B2B QP Iteration %lu, HPWL = %.3f\n", (unsigned long)r, o.hpwl(step));
  print_times(start, wall_clock());
  release();
  enablesorteddrawbuffer = 1;
  placementstate[step] = o.phase;
  if (showgui) eco_update_drawbuffer();
  print_info("INFO: QP WL Minimisation Complete.\n");
  qpnetmodel = savednetmodel;
  return TCL_OK;
}

// The multi-level rounds: the top level over the core, then every cluster's members over its
// box, each step from the centre of its rectangle.
template <bool Groups>
int mlplace_minimise_WL_B2B_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const char* what = Groups ? "performing Multi-Level Minimisation of Cell Group and ungrouped cell Total WL"
                            : "performing Multi-Level Minimisation of Cell Total WL";
  const char* tierline = Groups ? "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Multi-Level Minimisation of "
                                  "Cell Group and ungrouped cell Total WL allowed only on Tier: %d.\n"
                                : "ERROR: Selected Vertical Integration Mode: 2.5D/3D - Multi-Level Minimisation of "
                                  "Cell Total WL allowed only on Tier: %d.\n";
  int solver = 0;
  if (!read_solver_and_check_design(interp, objc, objv, tierline, solver, what, Groups, Groups ? 2 : 1))
    return TCL_ERROR;
  const int step = currentflowstep;
  if (Groups)
    print_info("INFO: Attempting to run Global ML, QP-based, Cell Group and ungrouped cell, WL Minimisation, "
               "%sbased on existing Top-Level I/O Pin Locations.\n",
               placement_solver_phrase(solver));
  prepare_placement_rows_and_ccs(CC_GATEOUT, step);
  prepare_mlplace_cc_tables(step);
  if (Groups) {
    init_componentclusterindexhash(step);
    create_componentclusterindexhash(step);
    sclusterWH.clear();
    get_clusters_WH(sclusterWH, step);
  }
  reset_mlclusters_placed_flag(step);
  enablesorteddrawbuffer = 0;
  const int savednetmodel = qpnetmodel;
  mlscopetables_record& t = mlscopetables;
  // Between steps the numbering tables stay with the record for the next step; the run frees them.
  auto release_step = [&](bool keep) {
    if (keep) {
      park_componentmlindexhash(t);
    } else {
      clear_componentindexhash();
      clear_componentmlindexhash(t);
    }
    clear_QPmatrices(solver);
    clear_QPBvectors(solver);
    clear_QPsolution(solver);
  };
  auto place = [&]() -> bool {
    if (!(Groups ? QP_setup_globals_only_mlclusters_cellgroups(step, t) : QP_setup_globals_only_mlclusters(step, t)))
      return false;
    set_mlclusters_members_location_as_scope_area_centre_for_B2B(t, step);
    update_componentccBBshash_mlclusters_cellgroups(step);
    const double start = wall_clock();
    qpnetmodel = NETMODEL_B2B;
    uint64_t r = 0;
    for (; r < uint64_t(qpb2biterations > 0 ? qpb2biterations : 0); ++r) {
      print_plain("DEBUG: B2B MLQP Iteration %lu\n", (unsigned long)r);
      if (!QP_resetup_B2B_mlclusters_cellgroups(solver, step, t)) return false;
      remove_QPmatrices_duplicates(solver);
      clear_QPsolution(solver);
      if (!QP_solve_mlclusters_cellgroups(solver, step, t)) return false;
      set_mlclusters_members_origin_from_QPx_QPy_vectors(solver, t, step);
      restore_fixed_components();
      update_componentccBBshash_mlclusters_cellgroups(step);
      if (showgui && uiqpiterationinterval != 0 && r % uint64_t(uiqpiterationinterval) == 0) eco_update_drawbuffer();
    }
    print_plain("DEBUG: End of B2B MLQP Iteration %lu\n", (unsigned long)r);
    print_times(start, wall_clock());
    set_mlclusters_members_location_as_scope_mlclusters_parents_location(t, step);
    release_step(true);
    return true;
  };
  auto release_run = [&] {
    release_step(false);
    if (Groups) {
      clear_componentclusterindexhash();
      clear_level0grouplists();
    }
    std::vector<double>().swap(sclusterWH);
    qpnetmodel = savednetmodel;
  };
  std::vector<char> marks;
  const int64_t top = int64_t(mlclustersmaxlevel(step)) - 1;
  if (!mlclusters_scope_walk(step, top, marks, place)) {
    release_run();
    return TCL_ERROR;
  }
  release_run();
  clear_cccomponenthashaux(step);
  enablesorteddrawbuffer = 1;
  placementstate[step] = Groups ? PHASE_MLQP_CLUSTERED : PHASE_MLQP_FLAT;
  if (showgui) eco_update_drawbuffer();
  print_info("INFO: MLQP WL Minimisation Complete.\n");
  return TCL_OK;
}

template <bool Groups>
int report_unconnected_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  extract_componenthash_connected_components(CC_GATEOUT, 1, step);
  BorrowedPortTable ports(step, false);
  ports.extract(false);
  if (!Groups) {
    dump_unconnected_components(step);
    return TCL_OK;
  }
  // The cluster numbering is the command's own.
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  dump_unconnected_components_cellgroups(step);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  return TCL_OK;
}

// Numbers one level or one cluster's scope as the multi-level placers do and lists what stays
// unconnected; positions are left alone.
template <bool Groups>
int report_unconnected_components_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-level <mlclusterlevel> | -scope <mlclusterindex>");
  if (objc != 3) return args.usage() ? TCL_OK : TCL_ERROR;
  const int step = currentflowstep;
  if (mlclusters[step].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting "
                "Unconnected Components.\n");
    return TCL_ERROR;
  }
  const std::string word = Tcl_GetString(objv[1]);
  int level = 0;
  long scope = -1;
  if (word == "-level") {
    if (Tcl_GetIntFromObj(interp, objv[2], &level) != TCL_OK) {
      print_error("ERROR: TCL Error reading -level argument\n");
      return TCL_ERROR;
    }
    const long maxlevel = long(mlclustersmaxlevel(step));
    if (level < 0 || level > maxlevel) {
      print_error("ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is %ld, Minimum is 0 "
                  "(Flat).\n",
                  maxlevel);
      return TCL_ERROR;
    }
  } else if (word == "-scope") {
    if (Tcl_GetLongFromObj(interp, objv[2], &scope) != TCL_OK) {
      print_error("ERROR: TCL Error reading -scope argument\n");
      return TCL_ERROR;
    }
    if (scope < 0 || uint64_t(scope) >= mlclusters[step].size()) {
      print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n",
                  long(mlclusters[step].size()) - 1);
      return TCL_ERROR;
    }
  } else {
    return args.usage() ? TCL_OK : TCL_ERROR;
  }
  prepare_mlplace_cc_tables(step, 1);
  {
    BorrowedPortTable ports(step, false);
    ports.extract(false);
    mlscopetables_record& t = mlscopetables;
    init_componentindexhash(step);
    clear_componentmlindexhash(t);
    init_componentmlindexhash(t, step);
    if (Groups) {
      init_componentclusterindexhash(step);
      create_componentclusterindexhash(step);
    }
    if (scope < 0)
      Groups ? create_componentmlindexhash_level_cellgroups(level - 1, step, t, MLNUMBER_REPORT)
             : create_componentmlindexhash_level(level - 1, step, t, MLNUMBER_REPORT);
    else
      Groups ? create_componentmlindexhash_scope_cellgroups(uint64_t(scope), step, t, MLNUMBER_REPORT)
             : create_componentmlindexhash_scope(uint64_t(scope), step, t, MLNUMBER_REPORT);
    clear_componentindexhash();
    clear_componentmlindexhash(t);
    if (Groups) {
      clear_componentclusterindexhash();
      clear_level0grouplists();
    }
  }
  clear_cccomponenthashaux(step);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"minimise_WL", one_solve_TCL<kP2P>},
    {"minimise_WL_clique_weights", one_solve_TCL<kClique>},
    {"minimise_WL_cellgroups", one_solve_TCL<kP2PGroups>},
    {"minimise_WL_clique_weights_cellgroups", one_solve_TCL<kCliqueGroups>},
    {"minimise_WL_B2B", minimise_WL_B2B_TCL<kFlatRows>},
    {"minimise_WL_B2B_MT", minimise_WL_B2B_TCL<kFlatRowsMT>},
    {"minimise_WL_B2B_cellgroups", minimise_WL_B2B_TCL<kGroupRows>},
    {"minimise_WL_B2B_cellgroups_MT", minimise_WL_B2B_TCL<kGroupRowsMT>},
    {"report_unconnected_components", report_unconnected_components_TCL<false>},
    {"report_unconnected_components_cellgroups", report_unconnected_components_TCL<true>},
    {"mlplace_minimise_WL_B2B", mlplace_minimise_WL_B2B_TCL<false>},
    {"report_unconnected_components_mlclusters", report_unconnected_components_mlclusters_TCL<false>},
    {"report_mlplace_level_scope_mlclusters", report_unconnected_components_mlclusters_TCL<false>},
    {"report_unconnected_components_mlclusters_cellgroups", report_unconnected_components_mlclusters_TCL<true>},
    {"report_mlplace_level_scope_mlclusters_cellgroups", report_unconnected_components_mlclusters_TCL<true>},
    {"mlplace_minimise_WL_B2B_cellgroups", mlplace_minimise_WL_B2B_TCL<true>},
});

}  // namespace
