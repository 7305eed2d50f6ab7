// The commands that apply one cluster move to one cluster the user names: each puts back what
// the move touched when it fails, so a failed edit leaves the design as it was.
#include <tcl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "io/def_reader.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_address.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_placement_runs.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

#define ADDRESS "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n"

const char* const CELLS_USAGE = ADDRESS " -indices {<index1> <index2>}";
const char* const RC_USAGE = ADDRESS " (-R | -C) -indices {<rcindex1> <rcindex2>}";
const char* const ORIGIN_USAGE = ADDRESS " -origin {<groupx> <groupy (row)}>";
const char* const MANUAL_USAGE = ADDRESS
    " -origin {<groupx> <groupy (row)}>\n ?-clusteraspectscale <clusteraspectscale>?\n ?-strides {<xstride> <ystride "
    "(rows)>}?\n ?-R <rowsize> -C <columnssize>?";
const char* const PLAIN_USAGE = ADDRESS;
const char* const COMPACT_USAGE = ADDRESS " -compact | -expand\n";
const char* const SWAP_USAGE =
    "(-module1 <modulename1> (-groupname1 <groupname1> | -groupid1 <groupid1>) |\n -flatsortedgroupid1 "
    "<sortedgroupid1>)\n(-module2 <modulename1> (-groupname2 <groupname2> | -groupid2 <groupid2>) |\n "
    "-flatsortedgroupid2 <sortedgroupid2>)\n";

#undef ADDRESS

bool usage_error(const CommandArgs& args) {
  args.usage();
  return false;
}

// Steps common to the placed-cluster edits: word count, design, and a clustered placement state.
bool edit_precheck(const CommandArgs& args, int minwords, const char* operation, bool plainstate) {
  if (args.count() < minwords) return usage_error(args);
  if (!check_design_loaded()) return false;
  const int step = currentflowstep;
  const int s = placementstate[step];
  if (s < 3 || s > 6) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_error(".\nERROR: Design is NOT Initially Clustered Placed or Clustered Placement Optimised! %s cannot be "
                "performed this point.\n",
                operation);
    return false;
  }
  if (plainstate) print_placement_state_line(step);
  return true;
}

// The address reader answers a wrong form with the usage and a group that does not exist with
// its ERROR line alone, which is then the command's result.
bool resolve(const CommandArgs& args, hashref& module, uint64_t& group) {
  return get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
      args, module, group, currentflowstep, true);
}

cellgroup_record& group_record(hashref module, uint64_t group) {
  return plmodule(currentflowstep, module).cellgroups[group];
}

bool placed(hashref module, uint64_t cluster) {
  if (check_cluster_is_placed_no_parameters(module, cluster, currentflowstep) == 1) return true;
  print_error("ERROR: Cluster %s is not Placed!\n", group_record(module, cluster).name.c_str());
  return false;
}

bool level0(hashref module, uint64_t group, const char* message) {
  if (group_record(module, group).level == 0) return true;
  print_error(message, group_record(module, group).name.c_str());
  return false;
}

// A switch followed by a list of exactly two words.
bool pair_after(const CommandArgs& args, const char* sw, Tcl_Obj*& a, Tcl_Obj*& b) {
  const int i = args.find(sw);
  if (i == 0 || i == args.count() - 1) return usage_error(args);
  int n = 0;
  Tcl_Obj** words = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(i + 1), &n, &words) != TCL_OK || n != 2) return usage_error(args);
  a = words[0];
  b = words[1];
  return true;
}

// The move put back when it fails (from its undo log: a snapshot of the whole placement per
// edit made a script of n edits quadratic).
int run_move(const std::function<int()>& move, const char* success) {
  const int step = currentflowstep;
  if (run_undoable_move(move, step) == -1) {
    print_info("INFO: Reverting to Prior Placement Data.\n");
    return TCL_ERROR;
  }
  print_info("%s", success);
  if (showgui == 1) eco_update_drawbuffer();
  return TCL_OK;
}

std::string module_name(hashref m) { return design[currentflowstep].modules.name(m); }

int eco_swap_placed_cluster_cells_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CELLS_USAGE);
  if (!edit_precheck(args, 5, "ECO Cluster Cell Swap", true)) return TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  Tcl_Obj *a = nullptr, *b = nullptr;
  if (!args.has("-indices") || !resolve(args, m, g) || !placed(m, g) || !pair_after(args, "-indices", a, b))
    return TCL_ERROR;
  long i1 = 0, i2 = 0;
  if (read_number(a, i1) != number_read::ok) return print_error("ERROR: TCL Error reading index1 cell group index\n"), TCL_ERROR;
  if (read_number(b, i2) != number_read::ok) return print_error("ERROR: TCL Error reading index2 cell group index\n"), TCL_ERROR;
  if (i1 < 1 || i2 < 1) return print_error("ERROR: Negative/Zero Cell Group Index\n"), TCL_ERROR;
  if (i1 == i2) return print_error("ERROR: Equal Cell Group Indices\n"), TCL_ERROR;
  const cellgroup_record& r = group_record(m, g);
  print_info("INFO: Attempting to ECO Swap Cells of Module %s, Cluster %s, Cell Indices: %lu, %lu\n",
             module_name(m).c_str(), r.name.c_str(), (unsigned long)i1, (unsigned long)i2);
  if (uint64_t(i1) > r.members.size() || uint64_t(i2) > r.members.size()) {
    print_error("ERROR: Invalid Cell Group Indices, Group Size is %lu\n", (unsigned long)r.members.size());
    return TCL_ERROR;
  }
  if (!level0(m, g, "ERROR: ECO Swap Placed Cluster Cells only works with Clusters, i.e. Level 0 Groups. Group %s is "
                    "not a Cluster!\n"))
    return TCL_ERROR;
  return run_move([&] { return swap_two_cluster_cells(g, m, 1, uint64_t(i1 - 1), uint64_t(i2 - 1), 0, currentflowstep); },
                  "INFO: ECO Cell Swap Performed Successfully.\n");
}

int eco_swap_placed_cluster_RC_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, RC_USAGE);
  if (!edit_precheck(args, 6, "ECO Cluster Row/Column Swap", true)) return TCL_ERROR;
  const bool rows = args.has("-R"), columns = args.has("-C");
  if (rows == columns || !args.has("-indices")) return usage_error(args), TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  Tcl_Obj *a = nullptr, *b = nullptr;
  if (!resolve(args, m, g) || !placed(m, g) || !pair_after(args, "-indices", a, b)) return TCL_ERROR;
  int v1 = 0, v2 = 0;
  if (read_number(a, v1) != number_read::ok) return print_error("ERROR: TCL Error reading rc1 Row/Column index\n"), TCL_ERROR;
  if (read_number(b, v2) != number_read::ok) return print_error("ERROR: TCL Error reading rc2 Row/Column index\n"), TCL_ERROR;
  if (v1 < 1 || v2 < 1) return print_error("ERROR: Negative/Zero Row/Column Index\n"), TCL_ERROR;
  if (v1 == v2) return print_error("ERROR: Equal Row/Column Indices\n"), TCL_ERROR;
  const cellgroup_record& r = group_record(m, g);
  if (columns)
    print_info("INFO: Attempting to ECO Swap Columns of Module %s, Cluster %s, Column Indices: %d, %d\n",
               module_name(m).c_str(), r.name.c_str(), v1, v2);
  else
    print_info("INFO: Attempting to ECO Swap Rows of Module %s, Cluster %s, Rows Indices: %d, %d\n",
               module_name(m).c_str(), r.name.c_str(), v1, v2);
  double h = 0, average = 0;
  uint64_t n = 0;
  get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(g, m, h, average, n, currentflowstep);
  const int64_t R = r.rows, C = r.columns;
  for (int v : {v1, v2}) {
    if (columns) {
      if (v > C) return print_error("ERROR: Specified Column Indices exceed Total number of Columns (%d).\n", int(C)), TCL_ERROR;
      if ((v - 1) + C * (R - 1) >= int64_t(n))
        return print_error("ERROR: Specified Columns are Not Fully-Occupied - Cannot Swap.\n"), TCL_ERROR;
    } else {
      if (v > R) return print_error("ERROR: Specified Row Indices exceed Total number of Rows (%d).\n", int(R)), TCL_ERROR;
      if (C * v - 1 >= int64_t(n)) return print_error("ERROR: Specified Rows are Not Fully-Occupied - Cannot Swap.\n"), TCL_ERROR;
    }
  }
  if (!level0(m, g, "ERROR: ECO Placed Cluster R/C Swap only works with Clusters, i.e. Level 0 Groups. Group %s is "
                    "not a Cluster!\n"))
    return TCL_ERROR;
  return run_move([&] { return swap_cluster_RC(g, m, 1, v1 - 1, v2 - 1, columns ? 1 : 0, currentflowstep, 2); },
                  "INFO: ECO Cluster R/C Swap Performed Successfully.\n");
}

// A row number of the cluster's placement (an origin row, a row stride) lies within the design's
// rows: the placers add and multiply them in ints, and a cluster reaching past the rows fits nowhere.
bool within_rows(int row, const char* what) {
  const uint64_t rows = rownum(currentflowstep);
  if (row >= 0 && uint64_t(row) <= rows) return true;
  print_error("ERROR: Specified %s (%d) exceeds the %lu Placement Rows!\n", what, row, (unsigned long)rows);
  return false;
}

// -origin {x row}: x above 0, the row not below 0; x a coordinate of the design, the row one of its rows.
bool read_origin(const CommandArgs& args, double& x, int& y, const char* xerror, const char* yerror) {
  Tcl_Obj *a = nullptr, *b = nullptr;
  if (!pair_after(args, "-origin", a, b)) return false;
  if (read_number(a, x) != number_read::ok) return print_error("%s", xerror), false;
  if (read_number(b, y) != number_read::ok) return print_error("%s", yerror), false;
  if (!(x > 0) || y < 0) return print_error("ERROR: Specified groupx and groupy must be positive!\n"), false;
  return within_rows(y, "groupy") && coordinate_in_range(x, double(y) * plsite.height);
}

int eco_move_cluster_to_origin_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ORIGIN_USAGE);
  if (!edit_precheck(args, 5, "ECO Move to Origin", true)) return TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  if (!args.has("-origin") || !resolve(args, m, g) || !placed(m, g)) return TCL_ERROR;
  double x = 0;
  int y = 0;
  if (!read_origin(args, x, y, "ERROR: TCL Error reading groupx coordinate\n", "ERROR: TCL Error reading groupy coordinate\n"))
    return TCL_ERROR;
  if (!level0(m, g, "ERROR: ECO Move Cluster to Origin only works with Clusters, i.e. Level 0 Groups. Group %s is not "
                    "a Cluster!\n"))
    return TCL_ERROR;
  print_info("INFO: Attempting to ECO Move Module %s, Cluster %s to new origin (%.3f, %d)\n", module_name(m).c_str(),
             group_record(m, g).name.c_str(), x, y);
  return run_move([&] { return move_cluster_to_origin(g, m, y, currentflowstep, x); },
                  "INFO: ECO Move Cluster to Origin Performed Successfully.\n");
}

int eco_manual_init_place_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, MANUAL_USAGE);
  if (args.count() < 5) return usage_error(args), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const int state = placementstate[step];
  if (state == 0) {
    if (rownum(step) == 0) {
      check_placement_site(step);
      if (create_placement_rows(step) != 0) return TCL_ERROR;
      insert_plblockages_to_rows(step);
      insert_plfixedcomponents_to_rows(step);
    }
    if (!cccomponenthash[step] || CCstate[step] != 2) extract_group_connected_components(2, 0, step);
  }
  print_placement_state_line(step);
  if (!args.has("-origin") || args.has("-R") != args.has("-C")) return usage_error(args), TCL_ERROR;
  for (const char* sw : {"-origin", "-clusteraspectscale", "-strides", "-R", "-C"})
    if (args.find(sw) == args.count() - 1) return usage_error(args), TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  if (!resolve(args, m, g)) return TCL_ERROR;
  double x = 0;
  int y = 0;
  if (!read_origin(args, x, y, "ERROR: TCL Error reading groupx coordinate.\n", "ERROR: TCL Error reading groupy coordinate.\n"))
    return TCL_ERROR;
  double scale = 1.0;
  if (args.has("-clusteraspectscale")) {
    if (!args.double_after("-clusteraspectscale", scale, "ERROR: TCL Error reading clusteraspectscale.\n")) return TCL_ERROR;
    if (scale < 0.0 || scale > 10.0) return print_error("ERROR:clusteraspectscale must be between 0.0 and 10.0.\n"), TCL_ERROR;
  }
  double xs = 0;
  int ys = 0;
  const bool strides = args.has("-strides");
  if (strides) {
    Tcl_Obj *a = nullptr, *b = nullptr;
    if (!pair_after(args, "-strides", a, b)) return TCL_ERROR;
    if (read_number(a, xs) != number_read::ok) return print_error("ERROR: TCL Error reading xstride.\n"), TCL_ERROR;
    if (read_number(b, ys) != number_read::ok) return print_error("ERROR: TCL Error reading ystride.\n"), TCL_ERROR;
    if (!(xs > 0) || ys < 0) return print_error("ERROR: Specified xstride and ystride must be positive!\n"), TCL_ERROR;
    if (!fits_def_units(xs)) return print_error("ERROR: Specified xstride %g does not fit the DEF Database Units.\n", xs), TCL_ERROR;
    if (!within_rows(ys, "ystride")) return TCL_ERROR;
  }
  int R = 0, C = 0;
  const bool rc = args.has("-R");
  if (rc) {
    if (!args.int_after("-R", R, "ERROR: TCL Error reading R.\n") || !args.int_after("-C", C, "ERROR: TCL Error reading C.\n"))
      return TCL_ERROR;
    const uint64_t n = group_record(m, g).members.size();
    // Beyond the member count a row or a column stays empty.
    if (R < 1 || C < 1 || uint64_t(R) * uint64_t(C) < n || uint64_t(R) > std::max<uint64_t>(n, 1) ||
        uint64_t(C) > std::max<uint64_t>(n, 1)) {
      print_error("ERROR: (R x C) Organisation specified, (%d x %d), is invalid for Group Size, %lu!\n", R, C,
                  (unsigned long)n);
      return TCL_ERROR;
    }
  }
  if (!level0(m, g, "ERROR: ECO Manual Initial Placement only works with Clusters, i.e. Level 0 Groups. Group %s is "
                    "not a Cluster!\n"))
    return TCL_ERROR;
  print_info("INFO: Attempting to ECO Manual Initial Place Module %s, Cluster %s at origin (%.3f, %d)\n",
             module_name(m).c_str(), group_record(m, g).name.c_str(), x, y);
  const int result = run_move(
      [&] { return manual_init_place_cluster(g, m, 0, y, strides ? 0 : 1, x, scale, xs, ys, rc ? 0 : 1, R, C, step); },
      "INFO: ECO Manual Initial Cluster Placement Performed Successfully.\n");
  if (result == TCL_OK) {
    if (placementstate[step] == 12)
      placementstate[step] = 5;
    else if (placementstate[step] == 0)
      placementstate[step] = 3;
  }
  return result;
}

// The commands that take only an address and run one move on its cluster.
int simple_edit(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* operation, const char* levelmessage,
                const char* attempt, const char* success, const std::function<int(uint64_t, hashref)>& move) {
  CommandArgs args(interp, objc, objv, PLAIN_USAGE);
  if (!edit_precheck(args, 3, operation, false)) return TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  if (!resolve(args, m, g) || !placed(m, g) || !level0(m, g, levelmessage)) return TCL_ERROR;
  print_info(attempt, module_name(m).c_str(), group_record(m, g).name.c_str());
  return run_move([&] { return move(g, m); }, success);
}

int eco_move_placed_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return simple_edit(interp, objc, objv, "ECO Move Cluster",
                     "ERROR: ECO Move Placed Cluster only works with Clusters, i.e. Level 0 Groups. Group %s is not a "
                     "Cluster!\n",
                     "INFO: Attempting to ECO Move Module %s, Cluster %s\n", "INFO: ECO Move Cluster Performed Successfully.\n",
                     [](uint64_t g, hashref m) { return move_cluster(g, m, currentflowstep, 50); });
}

int eco_RC_restruct_placed_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return simple_edit(interp, objc, objv, "ECO RC Restruct Cluster",
                     "ERROR: ECO RC Restruct Cluster only works with Clusters, i.e. Level 0 Groups. Group %s is not a "
                     "Cluster!\n",
                     "INFO: Attempting to ECO RC Restruct Module %s, Cluster %s\n",
                     "INFO: ECO RC Restruct Cluster Performed Successfully.\n",
                     [](uint64_t g, hashref m) { return RC_restruct_cluster(g, m, currentflowstep); });
}

int eco_move_placed_cluster_relative_group_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PLAIN_USAGE);
  if (!edit_precheck(args, 3, "ECO Relative Group Move", false)) return TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  if (!resolve(args, m, g)) return TCL_ERROR;
  if (group_record(m, g).level == 0) {
    print_error("ERROR: ECO Relative Group Move only works with non Level 0 Groups. Group %s is not a non Level 0 "
                "Group!\n",
                group_record(m, g).name.c_str());
    return TCL_ERROR;
  }
  const int64_t root = get_cellgroup_cluster_parent(g, m, currentflowstep);
  if (root < 0 || !placed(m, uint64_t(root))) return TCL_ERROR;
  print_info("INFO: Attempting to ECO Relative Group Move Module %s, Cluster %s\n", module_name(m).c_str(),
             group_record(m, g).name.c_str());
  return run_move([&] { return move_relative_group(g, m, 50, currentflowstep, 10); },
                  "INFO: ECO Move Relative Group Performed Successfully.\n");
}

int eco_compact_expand_placed_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, COMPACT_USAGE);
  if (!edit_precheck(args, 4, "ECO Cluster Compaction", false)) return TCL_ERROR;
  const bool compact = args.has("-compact");
  if (!compact && !args.has("-expand")) return usage_error(args), TCL_ERROR;
  hashref m;
  uint64_t g = 0;
  if (!resolve(args, m, g) || !placed(m, g) ||
      !level0(m, g, "ERROR: ECO Compact/Expand Cluster only works with Clusters, i.e. Level 0 Groups. Group %s is not "
                    "a Cluster!\n"))
    return TCL_ERROR;
  print_info(compact ? "INFO: Attempting to ECO Compact Module %s, Cluster %s\n"
                     : "INFO: Attempting to ECO Expand Module %s, Cluster %s\n",
             module_name(m).c_str(), group_record(m, g).name.c_str());
  return run_move([&] { return compact_or_expand_cluster(g, m, 30, compact ? 0 : 1, currentflowstep, 50, 0); },
                  "INFO: ECO Compact/Expand Cluster Performed Successfully.\n");
}

// One address of the two-cluster swap, with its own suffixed switches.
bool suffixed_address(Tcl_Interp* interp, const CommandArgs& args, const char* suffix, hashref& m, uint64_t& g) {
  auto pos = [&](const char* base) { return args.find((std::string(base) + suffix).c_str()); };
  const int mi = pos("-module"), gn = pos("-groupname"), gi = pos("-groupid"), fl = pos("-flatsortedgroupid");
  const bool accepted = (mi > 0 && (gn > 0 || gi > 0) && fl == 0) || (fl > 0 && mi == 0 && gn == 0 && gi == 0);
  if (!accepted) return usage_error(args);
  // The plain address reader sees this address's words under the plain switch names.
  std::vector<Tcl_Obj*> words{args.obj(0)};
  auto take = [&](int at, const char* name) {
    if (at == 0) return;
    words.push_back(Tcl_NewStringObj(name, -1));
    if (at + 1 < args.count()) words.push_back(args.obj(at + 1));
  };
  take(mi, "-module");
  take(gn, "-groupname");
  take(gi, "-groupid");
  take(fl, "-flatsortedgroupid");
  for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
  CommandArgs plain(interp, int(words.size()), words.data(), PLAIN_USAGE, SwitchCheck::none);
  const bool ok = get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(
      plain, m, g, currentflowstep, false);
  for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
  // A wrong form answers with this command's usage, not with the plain address's.
  if (!ok && *Tcl_GetStringResult(interp)) return usage_error(args);
  return ok;
}

int eco_swap_placed_clusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, SWAP_USAGE);
  if (!edit_precheck(args, 5, "ECO Swap Clusters", false)) return TCL_ERROR;
  hashref m1, m2;
  uint64_t g1 = 0, g2 = 0;
  if (!suffixed_address(interp, args, "1", m1, g1) || !placed(m1, g1) || !suffixed_address(interp, args, "2", m2, g2) ||
      !placed(m2, g2))
    return TCL_ERROR;
  if (m1 != m2) {
    print_error("ERROR: ECO Cluster Swap only works with Clusters of the same Placeable Module!\n");
    return TCL_ERROR;
  }
  const char* const levelmessage =
      "ERROR: ECO Cluster Swap only works with Clusters, i.e. Level 0 Groups. Group %s is not a Cluster!\n";
  if (!level0(m1, g1, levelmessage) || !level0(m2, g2, levelmessage)) return TCL_ERROR;
  print_info("INFO: Attempting to ECO Swap Module %s, Clusters %s and %s\n", module_name(m1).c_str(),
             group_record(m1, g1).name.c_str(), group_record(m2, g2).name.c_str());
  return run_move(
      [&] {
        cluster_swap_refusal why = cluster_swap_refusal::none;
        const int result = swap_clusters(g1, g2, m1, currentflowstep, &why);
        if (why == cluster_swap_refusal::box)
          print_error("ERROR: Cluster Swap Failed. BB Violation!\n");
        else if (why == cluster_swap_refusal::overlap)
          print_error("ERROR: Cluster Swap Failed. Unable to Identify Valid Location for All Cluster Cells!\n");
        return result;
      },
      "INFO: ECO Swap Clusters Performed Successfully.\n");
}

const CommandRegistrar registrar({
    {"eco_swap_placed_cluster_cells", eco_swap_placed_cluster_cells_TCL},
    {"eco_swap_placed_cluster_RC", eco_swap_placed_cluster_RC_TCL},
    {"eco_move_cluster_to_origin", eco_move_cluster_to_origin_TCL},
    {"eco_manual_init_place_cluster", eco_manual_init_place_cluster_TCL},
    {"eco_move_placed_cluster", eco_move_placed_cluster_TCL},
    {"eco_swap_placed_clusters", eco_swap_placed_clusters_TCL},
    {"eco_move_placed_cluster_relative_group", eco_move_placed_cluster_relative_group_TCL},
    {"eco_compact_expand_placed_cluster", eco_compact_expand_placed_cluster_TCL},
    {"eco_RC_restruct_placed_cluster", eco_RC_restruct_placed_cluster_TCL},
});

}  // namespace
