// The hierarchy editing commands: flattening, emptying, merging, moving, reshaping and removing
// multi-level clusters of the current flow step.
#include <tcl.h>

#include <optional>
#include <string>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

bool clusters_exist(int fs) {
  if (!mlclusters[fs].empty()) return true;
  print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting a "
              "Multi-Level Cluster.\n");
  return false;
}

bool flattenable(int fs) {
  if (plmlclustersexist[fs] != 0 && plmlclustersflattened[fs] == 0) return true;
  print_error("ERROR: No Multi-Level Clusters available or Already Flattened. Cannot Flatten Multi-Level Clusters at "
              "this point.\n");
  return false;
}

// An "MLC<index>" name below mlclustersnum; the index message of the flattening commands.
bool named_cluster(const std::string& name, uint64_t& index, int fs) {
  if (!parse_mlcluster_name(name, index)) {
    print_error("ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!\n");
    return false;
  }
  if (index >= mlclusters[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n", long(mlclusters[fs].size()) - 1);
    return false;
  }
  return true;
}

// Runs an edit of the members with the structural-cluster tables it needs; what is built over
// the hierarchy is made again when it ends. An edit that printed an ERROR line (its own, or the
// rebuild's: a graph that cannot be made over the edited members) fails the command.
template <class Edit>
int run_members_edit(int fs, bool tablesonlyifabsent, Edit edit) {
  const uint64_t errors = error_lines_printed();
  {
    const mlclusters_edit_scope scope(fs);
    const structural_cluster_tables tables(fs, tablesonlyifabsent);
    edit();
  }
  return error_lines_printed() == errors ? TCL_OK : TCL_ERROR;
}

int flatten_all_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !flattenable(fs)) return TCL_ERROR;
  return run_members_edit(fs, false, [&] {
    print_info("INFO: Attempting to Flatten All Multi-Level Clusters.\n");
    if (mlflattentype != 0)
      flatten_mlclusters(fs);
    else
      flatten_mlclusters_simple(fs);
    plmlclustersflattened[fs] = 1;
    print_info("INFO: Multi-Level Clusters Flattening Complete.\n");
  });
}

int flatten_all_mlclusters_of_level_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  // "<n>" or "-level <n>".
  CommandArgs args(interp, objc, objv, "<level> | -level <level>");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  const int k = args.find("-level");
  if ((objc == 3) != (k == 1)) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !flattenable(fs)) return TCL_ERROR;
  int level = 0;
  if (!args.int_at(k == 1 ? 2 : 1, level, "ERROR: TCL Error reading -level argument\n")) return TCL_ERROR;
  if (level < 0 || uint64_t(level) > mlclustersmaxlevel(fs)) {
    print_error("ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is %ld, Minimum is 0 "
                "(Flat).\n",
                long(mlclustersmaxlevel(fs)));
    return TCL_ERROR;
  }
  return run_members_edit(fs, false, [&] { collapse_mlclusters_of_level(fs, level); });
}

int flatten_mlcluster_members_obsolete_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !clusters_exist(fs)) return TCL_ERROR;
  long index = 0;
  if (!args.long_at(1, index, "ERROR: TCL Error reading mlclusterindex argument\n")) return TCL_ERROR;
  if (index < 0 || uint64_t(index) >= mlclusters[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n", long(mlclusters[fs].size()) - 1);
    return TCL_ERROR;
  }
  return run_members_edit(fs, false, [&] {
    print_info("INFO: Attempting to Flatten Multi-Level Cluster %ld Members.\n", index);
    collapse_mlcluster_members(uint64_t(index), fs);
    print_info("INFO: Multi-Level Cluster %ld Flattening Complete.\n", index);
  });
}

int eco_flatten_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlcluster name>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !clusters_exist(fs)) return TCL_ERROR;
  uint64_t index = 0;
  if (!named_cluster(args.word(1), index, fs)) return TCL_ERROR;
  const int status = run_members_edit(fs, false, [&] {
    print_info("INFO: Attempting to Flatten Multi-Level Cluster %ld Members.\n", long(index));
    empty_mlcluster(index, fs);
    print_info("INFO: Multi-Level Cluster %ld Flattening Complete.\n", long(index));
  });
  refresh_view();
  return status;
}

int eco_merge_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, " <mlclustername_source> <mlclustername_dest>\n");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !clusters_exist(fs)) return TCL_ERROR;
  uint64_t S = 0, D = 0;
  if (!named_cluster(args.word(1), S, fs) || !named_cluster(args.word(2), D, fs)) return TCL_ERROR;
  if (S == D) {
    print_error("ERROR: Invalid, source and destination Multi-Level Clusters are the same (MLC%lu)!\n", (unsigned long)S);
    return TCL_ERROR;
  }
  if (get_mlcluster_level(S, fs) > get_mlcluster_level(D, fs)) {
    print_error("ERROR: Invalid, source and destination Multi-Level Clusters! MLC%lu is in greater level than MLC%lu so "
                "they can not be merged! Try the other way round\n",
                (unsigned long)S, (unsigned long)D);
    return TCL_ERROR;
  }
  const int status = run_members_edit(fs, true, [&] { merge_mlcluster(S, D, fs); });
  refresh_view();
  return status;
}

// The -name switch of the box commands: present with a word, "MLC<index>", below mlclustersnum.
bool box_command_name(const CommandArgs& args, uint64_t& index, std::string& name, int fs) {
  const int k = args.find("-name");
  if (k == 0 || k + 1 >= args.count()) {
    print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster Name!\n");
    return false;
  }
  name = args.word(k + 1);
  if (name[0] == '-') return args.usage();
  if (!parse_mlcluster_name(name, index)) {
    print_error("ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!\n");
    return false;
  }
  if (index >= mlclusters[fs].size()) {
    print_error("ERROR: Invalid Multi-Level Cluster Index, there are only %lu Multi-Level Clusters!\n",
                (unsigned long)mlclusters[fs].size());
    return false;
  }
  return true;
}

// Every switch given takes one word: the word count is twice the switches found.
bool paired_switches(const CommandArgs& args, std::initializer_list<const char*> switches) {
  int given = 0;
  for (const char* s : switches) given += args.has(s);
  return args.count() - 1 == 2 * given ? true : args.usage();
}

// A value switch: absent (`given` false) or a readable number; the unspecified message when it
// is the last word (and, for a required one, when it is absent).
bool value_switch(const CommandArgs& args, const char* sw, bool required, double& out, bool& given,
                  const char* unspecified, const char* unreadable) {
  const int k = args.find(sw);
  given = k > 0;
  if ((!given && required) || (given && k + 1 >= args.count())) {
    print_error("%s", unspecified);
    return false;
  }
  return !given || args.double_after(sw, out, unreadable);
}

int eco_move_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <mlclustername> \n-xoffset <mlcluster xoffset> \n-yoffset <mlcluster yoffset> "
                   "\n?-locationref <mlcluster locationref>?\n");
  if (objc != 7 && objc != 9) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!paired_switches(args, {"-name", "-xoffset", "-yoffset", "-locationref"})) return TCL_ERROR;
  uint64_t K = 0;
  std::string name;
  if (!box_command_name(args, K, name, fs)) return TCL_ERROR;
  double x = 0, y = 0;
  bool given = false;
  if (!value_switch(args, "-xoffset", true, x, given, "ERROR: Invalid, or Unspecified Multi-Level Cluster Xoffset!\n",
                    "ERROR: TCL Error reading -xoffset argument\n") ||
      !value_switch(args, "-yoffset", true, y, given, "ERROR: Invalid, or Unspecified Multi-Level Cluster Yoffset!\n",
                    "ERROR: TCL Error reading -yoffset argument\n"))
    return TCL_ERROR;
  int reference = placementlocationreference;
  if (args.has("-locationref")) {
    if (args.find("-locationref") + 1 >= objc) {
      print_error("ERROR: Invalid, or Unspecified Multi-Level Cluster LocationRef!\n");
      return TCL_ERROR;
    }
    if (!args.int_after("-locationref", reference, "ERROR: TCL Error reading -locationref argument\n")) return TCL_ERROR;
  }
  mlclusters_record& r = mlclusters[fs][K];
  const double W = r.width, H = r.height;
  if (!convert_location_reference(reference, W, H, x, y)) return TCL_ERROR;
  const int P = placementlocationreference;
  keep_box_inside_core(P, W, H, x, y, formatted_text("WARNING: Shifting Mlcluster %s inside core.\n", name.c_str()), fs);
  // The origin is the box's corner whatever the reference.
  if (P == 1) {
    x -= W / 2;
    y -= H / 2;
  }
  // The members move with their connections: connections that could not be made leave the box
  // where it was.
  const uint64_t errors = error_lines_printed();
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  if (error_lines_printed() != errors) return TCL_ERROR;
  // Members that are cell groups move by their group's box: the sizes are built when absent.
  std::optional<structural_cluster_tables> sizes;
  if (plmlclustersexist[fs] == 2) sizes.emplace(fs, true);
  setmlclustercomponentsasplaced = 1;
  const int moved = r.placed ? move_mlcluster_members_location_as_parent_location(K, fs, x, y)
                             : set_mlcluster_members_location_as_parent_location(K, fs, x, y);
  setmlclustercomponentsasplaced = 0;
  if (moved != 0) return TCL_ERROR;
  if (!r.placed) enter_mlclusters_placed_state(fs);
  r.x = x;
  r.y = y;
  r.placed = 1;
  refresh_view();
  return TCL_OK;
}

int eco_reshape_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-name <mlcluster name> \n-height <mlcluster height> \n-width <mlcluster width> \n-aspectratio "
                   "<mlcluster aspectratio> \n-utilisation <mlcluster utilisation> \n");
  if (objc < 3 || objc > 11) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!paired_switches(args, {"-name", "-height", "-width", "-aspectratio", "-utilisation"})) return TCL_ERROR;
  uint64_t K = 0;
  std::string name;
  if (!box_command_name(args, K, name, fs)) return TCL_ERROR;
  double h = 0, w = 0, ar = 0, u = 0;
  bool hg = false, wg = false, ag = false, ug = false;
  if (!value_switch(args, "-height", false, h, hg, "ERROR: Invalid, or Unspecified Multi-Level Cluster Height!\n",
                    "ERROR: TCL Error reading -height argument\n") ||
      !value_switch(args, "-width", false, w, wg, "ERROR: Invalid, or Unspecified Multi-Level Cluster Width!\n",
                    "ERROR: TCL Error reading -width argument\n") ||
      !value_switch(args, "-aspectratio", false, ar, ag,
                    "ERROR: Invalid, or Unspecified Multi-Level Cluster AspectRatio!\n",
                    "ERROR: TCL Error reading -aspectratio argument\n") ||
      !value_switch(args, "-utilisation", false, u, ug,
                    "ERROR: Invalid, or Unspecified Multi-Level Cluster Utilisation!\n",
                    "ERROR: TCL Error reading -utilisation argument\n"))
    return TCL_ERROR;
  // A box cannot have a negative side; a ratio or fill of zero or less has no box at all.
  if ((hg && h < 0) || (wg && w < 0)) {
    print_error("ERROR: Invalid Multi-Level Cluster %s, must not be negative!\n", hg && h < 0 ? "Height" : "Width");
    return TCL_ERROR;
  }
  if ((ag && ar <= 0) || (ug && u <= 0)) {
    print_error("ERROR: Invalid Multi-Level Cluster %s, must be greater than 0!\n",
                ag && ar <= 0 ? "AspectRatio" : "Utilisation");
    return TCL_ERROR;
  }
  // A size of 0 leaves that side to the area, as when it is not given.
  hg = hg && h > 0;
  wg = wg && w > 0;
  extract_componenthashp_connected_components(CC_GATEOUT, fs);
  extract_componenthash_connected_components(CC_GATEOUT, 1, fs);
  if (set_mlcluster_BB_size(K, hg, wg, ag, ug, h, w, ar, u / 100.0, fs) == 1) return TCL_ERROR;
  mlclusters_record& r = mlclusters[fs][K];
  if (r.x + r.width > coreareax[fs]) r.x = coreareax[fs] - r.width;
  if (r.y + r.height > coreareay[fs]) r.y = coreareay[fs] - r.height;
  if (r.placed) {
    std::optional<structural_cluster_tables> sizes;
    if (plmlclustersexist[fs] == 2) sizes.emplace(fs, true);
    setmlclustercomponentsasplaced = 1;
    const int moved = set_mlcluster_members_location_as_parent_location(K, fs, r.x, r.y);
    setmlclustercomponentsasplaced = 0;
    if (moved != 0) return TCL_ERROR;
  }
  refresh_view();
  return TCL_OK;
}

int eco_reshape_mlclusters_to_core_aspect_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters Uninitialised!\n");
    return TCL_ERROR;
  }
  for (uint64_t i = 0; i < mlclusters[fs].size(); ++i) set_mlcluster_BB_size(i, 0, 0, 0, 0, 0, 0, 0, 0, fs);
  return TCL_OK;
}

int remove_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  remove_mlclusters(currentflowstep);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"flatten_all_mlclusters", flatten_all_mlclusters_TCL},
    {"flatten_all_mlclusters_of_level", flatten_all_mlclusters_of_level_TCL},
    {"flatten_mlcluster_members_obsolete", flatten_mlcluster_members_obsolete_TCL},
    {"eco_flatten_mlcluster", eco_flatten_mlcluster_TCL},
    {"eco_merge_mlcluster", eco_merge_mlcluster_TCL},
    {"eco_move_mlcluster", eco_move_mlcluster_TCL},
    {"eco_reshape_mlcluster", eco_reshape_mlcluster_TCL},
    {"eco_reshape_mlclusters_to_core_aspect", eco_reshape_mlclusters_to_core_aspect_TCL},
    {"remove_mlclusters", remove_mlclusters_TCL},
});

}  // namespace
