// The commands that set a group's placement constraints, organisation and member order by hand,
// and that check, reset and remove constraints, boxes, organisations and whole group sets.
#include <tcl.h>

#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cluster_address.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_updates.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_runs.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

const char* const CONSTRAINT_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n -R "
    "<rowssize> -C <columnssize>\n(-origin {<originx> <originy>} | -originbounds {<originminx> <originmaxx> "
    "<originminy> <originmaxy>})\n(-strides {<xstride> <ystride>} | -stridebounds {<xstridemin> <xstridemax> "
    "<ystridemin> <ystridemax>})";
const char* const PARAMETERS_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n -R "
    "<rowssize> -C <columnssize>\n -origin {<originx> <originy>}\n -strides {<xstride> <ystride>}\n "
    "?-preplacementBB {<BBxoffset> <BByoffset> <BBwidth> <BBheight>}?";
const char* const ORDER_USAGE =
    "(-module <modulename> (-groupname <groupname> | -groupid <groupid>) |\n -flatsortedgroupid <sortedgroupid>)\n "
    "{<member1> <member2> ... <membern>};\n";

// A list of exactly `n` values after a switch, each read through its first word: doubles where
// `isdouble` says so, else ints. False after the read error of the element (or the usage).
bool read_value_list(const CommandArgs& args, const char* sw, const std::vector<bool>& isdouble,
                     const std::vector<const char*>& errors, std::vector<double>& out) {
  const int at = args.find(sw);
  if (at + 1 >= args.count()) return args.usage();
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(at + 1), &count, &items) != TCL_OK || size_t(count) != isdouble.size())
    return args.usage();
  out.assign(isdouble.size(), 0.0);
  for (int k = 0; k < count; ++k) {
    Tcl_Obj* first = nullptr;
    if (Tcl_ListObjIndex(nullptr, items[k], 0, &first) != TCL_OK || !first) first = items[k];
    bool ok = false;
    if (isdouble[size_t(k)]) {
      ok = read_number(first, out[size_t(k)]) == number_read::ok;
    } else {
      int v = 0;
      ok = read_number(first, v) == number_read::ok;
      out[size_t(k)] = v;
    }
    if (!ok) {
      print_error("%s", errors[size_t(k)]);
      return false;
    }
  }
  return true;
}

bool read_R_C(const CommandArgs& args, const char* rlast, const char* clast, int& R, int& C) {
  const int atR = args.find("-R"), atC = args.find("-C");
  if (atR + 1 >= args.count()) {
    print_error("%s", rlast);
    return args.usage();
  }
  if (atC + 1 >= args.count()) {
    print_error("%s", clast);
    return args.usage();
  }
  return args.int_at(atR + 1, R, "ERROR: TCL Error reading -R argument\n") &&
         args.int_at(atC + 1, C, "ERROR: TCL Error reading -C argument\n");
}

int set_group_placement_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, CONSTRAINT_USAGE);
  if (objc - 1 < 6) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool R = args.has("-R"), C = args.has("-C");
  const bool origin = args.has("-origin"), originbounds = args.has("-originbounds");
  const bool strides = args.has("-strides"), stridebounds = args.has("-stridebounds");
  if (R != C || (origin && originbounds) || (strides && stridebounds)) return args.usage(), TCL_ERROR;
  hashref module;
  uint64_t group = 0;
  if (!get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(args, module, group,
                                                                                                   step, false))
    return TCL_ERROR;
  print_info("INFO: Attempting to Set Group Placement Constraints for Module %s, Group %s\n",
             design[step].modules.name(module).c_str(), plmodule(step, module).cellgroups[group].name.c_str());
  int rows = 0, columns = 0;
  if (R && !read_R_C(args, "ERROR: Unspecified R constraint!\n", "ERROR: Unspecified C constraint!\n", rows, columns))
    return TCL_ERROR;
  if (R && (rows < 1 || columns < 1)) {
    print_error("ERROR: Invalid (R x C) Constraint (%d, %d)! R and C must be at least 1.\n", rows, columns);
    return TCL_ERROR;
  }
  std::vector<double> o, s;
  if (origin && !read_value_list(args, "-origin", {true, false},
                                 {"ERROR: TCL Error reading originx coordinate\n",
                                  "ERROR: TCL Error reading originy coordinate\n"},
                                 o))
    return TCL_ERROR;
  if (originbounds && !read_value_list(args, "-originbounds", {true, true, false, false},
                                       {"ERROR: TCL Error reading originminx coordinate\n",
                                        "ERROR: TCL Error reading originmaxx coordinate\n",
                                        "ERROR: TCL Error reading originminy coordinate\n",
                                        "ERROR: TCL Error reading originmaxy coordinate\n"},
                                       o))
    return TCL_ERROR;
  if (strides && !read_value_list(args, "-strides", {true, false},
                                  {"ERROR: TCL Error reading xstride coordinate\n",
                                   "ERROR: TCL Error reading ystride coordinate\n"},
                                  s))
    return TCL_ERROR;
  if (stridebounds && !read_value_list(args, "-stridebounds", {true, true, false, false},
                                       {"ERROR: TCL Error reading xstridemin coordinate\n",
                                        "ERROR: TCL Error reading xstridemax coordinate\n",
                                        "ERROR: TCL Error reading ystridemin coordinate\n",
                                        "ERROR: TCL Error reading ystridemax coordinate\n"},
                                       s))
    return TCL_ERROR;
  cellgroup_constraint_record* c = writable_cellgroup_constraint(module, group, step);
  if (!c) return TCL_ERROR;
  if (R) {
    c->rckind = 1;
    c->rlow = c->rhigh = rows;
    c->clow = c->chigh = columns;
    print_info("INFO: Successfully Set Exact (R x C) Constraint: (%d, %d).\n", rows, columns);
  }
  if (origin) {
    c->originxkind = c->originykind = 1;
    c->originxlow = c->originxhigh = o[0];
    c->originylow = c->originyhigh = int(o[1]);
    print_info("INFO: Successfully Set Exact Origin Constraint: (%.3f, %d).\n", o[0], int(o[1]));
  }
  if (originbounds) {
    c->originxkind = c->originykind = 2;
    c->originxlow = o[0];
    c->originxhigh = o[1];
    c->originylow = int(o[2]);
    c->originyhigh = int(o[3]);
    print_info("INFO: Successfully Set Origin Bounds Constraints: ([%.3f-%.3f], [%d-%d]).\n", o[0], o[1], int(o[2]),
               int(o[3]));
  }
  if (strides) {
    c->xstridekind = c->ystridekind = 1;
    c->xstridelow = c->xstridehigh = s[0];
    c->ystridelow = c->ystridehigh = int(s[1]);
    print_info("INFO: Successfully Set Exact Strides Constraint: (%.3f, %d).\n", s[0], int(s[1]));
  }
  if (stridebounds) {
    c->xstridekind = c->ystridekind = 2;
    c->xstridelow = s[0];
    c->xstridehigh = s[1];
    c->ystridelow = int(s[2]);
    c->ystridehigh = int(s[3]);
    print_info("INFO: Successfully Set Strides Bounds Constraints: ([%.3f-%.3f], [%d-%d]).\n", s[0], s[1], int(s[2]),
               int(s[3]));
  }
  return TCL_OK;
}

double snapped(double v, double grid) { return grid * std::round(v / grid); }

int set_group_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PARAMETERS_USAGE);
  if (objc - 1 != 10 && objc - 1 != 12 && objc - 1 != 14) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!args.has("-origin") || !args.has("-strides") || args.has("-R") != args.has("-C")) return args.usage(), TCL_ERROR;
  double sitew = 0, siteh = 0;
  // The site named for the rows, or the one the design load fell back to when it names none.
  if (!lefsite_getsite(plsitename.c_str(), &sitew, &siteh) &&
      (plsite.name.empty() || !lefsite_getsite(plsite.name.c_str(), &sitew, &siteh))) {
    print_warning("ERROR: Unable to find Site %s in Declared LEF Sites!\n", plsitename.c_str());
    return TCL_ERROR;
  }
  hashref module;
  uint64_t group = 0;
  if (!get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(args, module, group,
                                                                                                   step, false))
    return TCL_ERROR;
  if (!args.has("-R")) {
    print_error("ERROR: TCL Error reading -R argument\n");
    return TCL_ERROR;
  }
  int rows = 0, columns = 0;
  if (!read_R_C(args, "ERROR: Unspecified R!\n", "ERROR: Unspecified C!\n", rows, columns)) return TCL_ERROR;
  std::vector<double> o, s, bb;
  if (!read_value_list(args, "-origin", {true, false},
                       {"ERROR: TCL Error reading originx coordinate\n", "ERROR: TCL Error reading originy coordinate\n"},
                       o) ||
      !read_value_list(args, "-strides", {true, false},
                       {"ERROR: TCL Error reading xstride coordinate\n", "ERROR: TCL Error reading ystride coordinate\n"},
                       s))
    return TCL_ERROR;
  plmodule_record& r = plmodule(step, module);
  cellgroup_record& g = r.cellgroups[group];
  // Every layout divides by the columns: an organisation either holds every member or is the
  // all-zero one of a group not placed yet.
  const bool unplaced = rows == 0 && columns == 0;
  if (rows < 0 || columns < 0 || s[0] < 0 || s[1] < 0 ||
      (!unplaced && (rows == 0 || columns == 0 || uint64_t(rows) * uint64_t(columns) < g.members.size()))) {
    print_error("ERROR: Invalid Group Organisation (R = %d, C = %d, Strides = (%.3f, %d)) for Group %s of Size %lu!\n",
                rows, columns, s[0], int(s[1]), g.name.c_str(), (unsigned long)g.members.size());
    return TCL_ERROR;
  }
  const bool box = args.has("-preplacementBB");
  if (box) {
    if (!read_value_list(args, "-preplacementBB", {true, true, true, true},
                         {"ERROR: TCL Error reading groupxBBoffset coordinate\n",
                          "ERROR: TCL Error reading groupyBBoffset coordinate\n",
                          "ERROR: TCL Error reading groupBBwidth coordinate\n",
                          "ERROR: TCL Error reading groupBBheight coordinate\n"},
                         bb))
      return TCL_ERROR;
    if (g.level != 0) {
      print_error("ERROR: PreplacementBB values can only be set for Clusters, specified by Level 0 Groups. Group %s is "
                  "not a Cluster!\n",
                  g.name.c_str());
      return TCL_ERROR;
    }
    bb = {snapped(bb[0], sitew), snapped(bb[1], siteh), snapped(bb[2], sitew), snapped(bb[3], siteh)};
    if (!(bb[2] > 0) || !(bb[3] > 0)) {
      print_error("ERROR: PreplacementBB width and height values must both be greater than 0.0!\n");
      return TCL_ERROR;
    }
  }
  g.xstride = s[0];
  g.ystride = int(s[1]);
  g.rows = rows;
  g.originx = o[0];
  g.columns = columns;
  g.originy = int(o[1]);
  if (box) {
    if (r.cellgrouppreplacementBBs.size() < r.cellgroups.size())
      for_each_placeable_module(step, [&](hashref, plmodule_record& m) {
        m.cellgrouppreplacementBBs.resize(std::max(m.cellgrouppreplacementBBs.size(), m.cellgroups.size()));
      });
    r.cellgrouppreplacementBBs[group] = cellgroup_preplacementbb_record{bb[0], bb[1], bb[2], bb[3]};
    plmodulecellgroupspreplacementBBs[step] = 1;
  }
  return TCL_OK;
}

int set_group_order_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, ORDER_USAGE);
  if (objc - 1 < 3) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  hashref module;
  uint64_t group = 0;
  if (!get_pmhash_pmhashdepth_cellgroup_from_module_groupname_groupid_flatsortedgroupid_parameters(args, module, group,
                                                                                                   step, false))
    return TCL_ERROR;
  cellgroup_record& g = plmodule(step, module).cellgroups[group];
  print_info("INFO: Attempting to Set Group Order for Module %s, Group %s\n", design[step].modules.name(module).c_str(),
             g.name.c_str());
  int count = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, objv[objc - 1], &count, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  if (size_t(count) != g.members.size()) {
    print_error("ERROR: Specified Number of Cells, %d, does not match Group Size, %lu!\n", count,
                (unsigned long)g.members.size());
    return TCL_ERROR;
  }
  std::vector<hashref> order;
  for (int k = 0; k < count; ++k) {
    Tcl_Obj* first = nullptr;
    if (Tcl_ListObjIndex(nullptr, items[k], 0, &first) != TCL_OK || !first) {
      print_error("ERROR: TCL Error reading Cell Name at list index %d\n", k);
      return TCL_ERROR;
    }
    hashref c;
    if (!find_component_by_user_name(step, Tcl_GetString(items[k]), c)) {
      print_error("ERROR: Specified Cell Name %s does not exist!\n", Tcl_GetString(items[k]));
      return TCL_ERROR;
    }
    order.push_back(c);
  }
  // Counted once: a replayed design directory orders groups of any size.
  std::unordered_map<hashref, size_t, hashref_hash> counts;
  for (hashref c : order) ++counts[c];
  for (hashref m : g.members) {
    const auto it = counts.find(m);
    const size_t times = it == counts.end() ? 0 : it->second;
    if (times == 1) continue;
    print_error(times == 0 ? "ERROR: Group Component %s does not exist in specified cells!\n"
                           : "ERROR: Group Component %s is specified multiple times!\n",
                design[step].components.name(m).c_str());
    return TCL_ERROR;
  }
  int changes = 0;
  for (size_t k = 0; k < order.size(); ++k) changes += !(order[k] == g.members[k]);
  if (changes == 0) {
    print_info("INFO: Specified order is identical to current group order.\n");
    return TCL_OK;
  }
  g.members = order;
  print_info("INFO: Performed %d Modifications to Re-order Group Components.\n", changes);
  return TCL_OK;
}

int check_groups_placement_constraints_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  check_placement_site(step);
  double w = 0, h = 0;
  if (!lefsite_getsite(plsitename.c_str(), &w, &h)) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    return TCL_ERROR;
  }
  plsite.name = plsitename;
  plsite.width = w;
  plsite.height = h;
  print_plain("%d\n", check_module_cellgroups_constraints_are_valid(step));
  return TCL_OK;
}

int remove_groups_placement_constraints_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  clear_module_cellgroups_constraints(step);
  init_module_cellgroups_constraints(step);
  print_info("INFO: Stored Cell Group Placement Constraints Removed.\n");
  return TCL_OK;
}

int remove_groups_preplacementBBs_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  clear_module_cellgroups_preplacementBBs(currentflowstep);
  print_info("INFO: Stored Cell Group Pre-Placement BBs Removed.\n");
  return TCL_OK;
}

// Every group of the cluster back to no organisation, no strides and no origin.
void reset_cluster_parameters(uint64_t group, hashref module, int step) {
  std::vector<uint64_t> groups;
  get_cluster_cellgroups(group, module, groups, step);
  for (uint64_t g : groups) {
    cellgroup_record& r = plmodule(step, module).cellgroups[g];
    r.xstride = 0;
    r.ystride = r.rows = r.columns = r.originy = 0;
    r.originx = 0;
  }
}

int reset_cellgroups_parameters_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups to Reset their Parameters.\n");
    return TCL_ERROR;
  }
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
      if (r.cellgroups[g].level == 0) reset_cluster_parameters(g, m, step);
  });
  print_info("INFO: All Cell Groups Parameters Reset.\n");
  return TCL_OK;
}

int remove_cellgroups_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  remove_all_cellgroups(currentflowstep);
  return TCL_OK;
}

// The origins a clustered global placement saved, written back into the numbered clusters.
bool restore_clusters_origins(int step) {
  if (clusterX[step].size() != totalindexedgroups || clusterY[step].size() != totalindexedgroups) {
    print_error("ERROR: Saved Cluster Origins do not match the Clusters - Cannot Revert Cluster Origins.\n");
    return false;
  }
  for (uint64_t k = 0; k < totalindexedgroups; ++k)
    if (cellgroup_record* g = level0_group_record(k, step)) {
      g->originx = clusterX[step][k];
      g->originy = clusterY[step][k];
    }
  return true;
}

int restore_cellgroups_global_place_origins_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  constexpr int PHASE_GP = 12;
  if (placementstate[step] != PHASE_GP) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_plain(".\n");
    print_error("ERROR: Design in NOT in Global Clustered Placement State (phaseGP). Cannot Revert Cluster Origins at "
                "this point.\n");
    return TCL_ERROR;
  }
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  const bool restored = restore_clusters_origins(step);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  if (!restored) return TCL_ERROR;
  if (showgui == 1) eco_update_drawbuffer();
  print_info("INFO: Global Placement Cluster Origins Reverted.\n");
  return TCL_OK;
}

int reset_cellgroups_connections_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-intra | -all");
  if (objc < 2) return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before Resetting Cell Groups "
                "Connections.\n");
    return TCL_ERROR;
  }
  const bool intra = args.has("-intra"), all = args.has("-all");
  if (intra == all) return args.usage(), TCL_ERROR;
  const int mode = intra ? 1 : 2;
  const char* what = intra ? "Intra" : "All (Internal, Intra and Inter)";
  if (CCstate[step] == mode) {
    print_info("INFO: Cell Groups Connectivity Mode already set to %s.\n", what);
    return TCL_OK;
  }
  extract_group_connected_components(mode, 1, step);
  print_info("INFO: Cell Groups Connectivity Mode set to %s.\n", what);
  if (showgui == 1) eco_update_drawbuffer();
  return TCL_OK;
}

// A flat global placement becomes a clustered one: every cluster at the centroid of its cells,
// its organisation fixed as exact constraints.
int move_clusters_to_centroids_locations_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int step = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  constexpr int PHASE_QPFLAT = 7, PHASE_GPFLAT = 9, PHASE_QP = 10, PHASE_GP = 12;
  const int state = placementstate[step];
  if (state != PHASE_QPFLAT && state != PHASE_GPFLAT) {
    print_error("ERROR: Design is in Placement State: ");
    dump_placementstate(step);
    print_plain(".\n");
    print_error("ERROR: Design is NOT in Global Placement State! Cannot Move Clusters to Centroid Locations at this "
                "point.\n");
    return TCL_ERROR;
  }
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  sclusterWH.clear();
  get_clusters_WH(sclusterWH, step);
  set_clusters_origin_from_cluster_tree_centroid(step);
  shift_clusters_relative_groups_origins(step);
  set_clusters_constraints_as_cluster_parameters(step);
  std::vector<double>().swap(sclusterWH);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  placementstate[step] = state == PHASE_QPFLAT ? PHASE_QP : PHASE_GP;
  if (showgui == 1) eco_update_drawbuffer();
  print_info("INFO: Moving Cluster BBs to their Components Centroid Location Complete.\n");
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"set_group_placement_constraint", set_group_placement_constraint_TCL},
    {"set_cellgroup_placement_constraint", set_group_placement_constraint_TCL},
    {"set_group_parameters", set_group_parameters_TCL},
    {"set_cellgroup_parameters", set_group_parameters_TCL},
    {"set_group_order", set_group_order_TCL},
    {"check_groups_placement_constraints", check_groups_placement_constraints_TCL, ""},
    {"check_cellgroups_placement_constraints", check_groups_placement_constraints_TCL, ""},
    {"remove_groups_placement_constraints", remove_groups_placement_constraints_TCL, ""},
    {"remove_cellgroups_placement_constraints", remove_groups_placement_constraints_TCL, ""},
    {"remove_groups_preplacementBBs", remove_groups_preplacementBBs_TCL, ""},
    {"remove_cellgroups_preplacementBBs", remove_groups_preplacementBBs_TCL, ""},
    {"reset_cellgroups_parameters", reset_cellgroups_parameters_TCL, ""},
    {"move_clusters_to_centroids_locations", move_clusters_to_centroids_locations_TCL, ""},
    {"move_clusters_to_centre_of_mass_locations", move_clusters_to_centroids_locations_TCL, ""},
    {"remove_cellgroups", remove_cellgroups_TCL, ""},
    {"restore_cellgroups_global_place_origins", restore_cellgroups_global_place_origins_TCL, ""},
    {"reset_cellgroups_connections", reset_cellgroups_connections_TCL},
});

}  // namespace
