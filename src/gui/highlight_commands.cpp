// The highlight commands: components, cell-group clusters, multi-level clusters and
// radiation-hardened groups marked in the layout view, and the list of what is marked.
#include <tcl.h>

#include <string>

#include "gui/highlights.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/rh_group_table.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlclusters.h"
#include "placement/detailed/rh_groups.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

void refresh_after_change() {
  if (showgui == 1) eco_update_drawbuffer();
}

// The name argument of the component and cluster commands, after the design guard.
bool component_argument(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], std::string& name) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  if (!args.count_between(2, 2)) return false;
  name = args.word(1);
  return check_design_loaded();
}

int highlight_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!component_argument(interp, objc, objv, name)) return TCL_ERROR;
  drawbuffer_record record;
  if (!component_highlight_record(name, HIGHLIGHT_COMPONENT, record)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  append_highlight(std::move(record));
  refresh_after_change();
  return TCL_OK;
}

int unhighlight_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!component_argument(interp, objc, objv, name)) return TCL_ERROR;
  if (highlights_empty()) {
    print_error("ERROR: Highlight Buffer is Empty.\n");
    return TCL_ERROR;
  }
  if (!remove_first_highlight(name)) {
    print_error("ERROR: Specified Component %s is not highlighted!\n", name.c_str());
    return TCL_ERROR;
  }
  refresh_after_change();
  return TCL_OK;
}

// The refusal of a cluster look-up that did not give its box; false.
bool cluster_refused(cluster_box_result result, const std::string& name, uint64_t cluster) {
  switch (result) {
    case cluster_box_result::ok: return true;
    case cluster_box_result::no_component:
      print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
      break;
    case cluster_box_result::no_cluster:
      print_error("ERROR: Specified Component %s is not Associated with a Cluster!\n", name.c_str());
      break;
    case cluster_box_result::no_parent:
      print_error("ERROR: The Cluster of Component %s cannot be Identified!\n", name.c_str());
      break;
    case cluster_box_result::no_row:
      print_error("ERROR: Cluster %lu of Component %s lies on no Placement Row!\n", (unsigned long)(cluster + 1),
                  name.c_str());
      break;
  }
  return false;
}

int highlight_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!component_argument(interp, objc, objv, name)) return TCL_ERROR;
  if (plmodulecellgroups[currentflowstep] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups and run Global Group-Based Clustered "
                "Placement to be able to highlight a Cluster.\n");
    return TCL_ERROR;
  }
  drawbuffer_record record;
  uint64_t cluster = 0;
  std::string group;
  if (!cluster_refused(cellgroup_cluster_highlight(name, record, cluster, group), name, cluster)) return TCL_ERROR;
  printf("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(cluster + 1),
         group.c_str());
  append_highlight(std::move(record));
  refresh_after_change();
  return TCL_OK;
}

int unhighlight_cluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  std::string name;
  if (!component_argument(interp, objc, objv, name)) return TCL_ERROR;
  if (plmodulecellgroups[currentflowstep] != 1) {
    print_error("ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based "
                "Clustered Placement.\n");
    return TCL_ERROR;
  }
  drawbuffer_record record;
  uint64_t cluster = 0;
  std::string group;
  const cluster_box_result found = cellgroup_cluster_highlight(name, record, cluster, group);
  // Removing needs only the cluster's name, not its box.
  if (found != cluster_box_result::no_row && !cluster_refused(found, name, cluster)) return TCL_ERROR;
  printf("INFO: Component %s, Associated Cluster %lu - Group Name %s.\n", name.c_str(), (unsigned long)(cluster + 1),
         group.c_str());
  if (!remove_first_highlight(group)) {
    print_error("ERROR: Specified Cluster %s is not highlighted!\n", name.c_str());
    return TCL_ERROR;
  }
  refresh_after_change();
  return TCL_OK;
}

bool mlclusters_exist() {
  if (!mlclusters[currentflowstep].empty()) return true;
  print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Highlighting an "
              "Multi-Level Cluster.\n");
  return false;
}

bool mlcluster_index(const CommandArgs& args, long& index) {
  if (!args.long_at(1, index, "ERROR: TCL Error reading mlclusterindex argument\n")) return false;
  const long last = long(mlclustersnum(currentflowstep)) - 1;
  if (index < 0 || index > last) {
    print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n", last);
    return false;
  }
  return true;
}

std::string mlcluster_name(long index) { return "MLC" + std::to_string(index); }

int highlight_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded() || !mlclusters_exist()) return TCL_ERROR;
  long index = 0;
  if (!mlcluster_index(args, index)) return TCL_ERROR;
  const mlclusters_record& c = mlclusters[currentflowstep][size_t(index)];
  drawbuffer_record record;
  record.name = c.name.empty() ? mlcluster_name(index) : c.name;
  record.kind = HIGHLIGHT_MLCLUSTER;
  record.x = c.x;
  record.y = c.y;
  record.width = c.width;
  record.height = c.height;
  append_highlight(std::move(record));
  refresh_after_change();
  return TCL_OK;
}

int unhighlight_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded() || !mlclusters_exist()) return TCL_ERROR;
  if (highlights_empty()) {
    print_error("ERROR: Highlight Buffer is Empty.\n");
    return TCL_ERROR;
  }
  long index = 0;
  if (!mlcluster_index(args, index)) return TCL_ERROR;
  const std::string name = mlcluster_name(index);
  if (!remove_first_highlight(name)) {
    print_error("ERROR: Specified Multi-Level Cluster %s is not highlighted!\n", name.c_str());
    return TCL_ERROR;
  }
  refresh_after_change();
  return TCL_OK;
}

int highlight_RH_groups_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-name <groupname> | -all | -violators");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  const int at_name = args.find("-name");
  const bool all = args.has("-all"), violators = args.has("-violators");
  if (!at_name && !all && !violators) return args.usage() ? TCL_OK : TCL_ERROR;
  const int fs = currentflowstep;
  const auto& components = design[fs].components;
  if (at_name && !all && !violators) {
    if (at_name + 1 >= args.count() || args.word(at_name + 1)[0] == '-') {
      args.usage();
      return TCL_ERROR;
    }
    const std::string group = args.word(at_name + 1);
    const size_t g = get_RH_group_index(group);
    if (g >= RHgroups.size()) {
      print_error("ERROR: RADHARD Group %s does not exists.\n", group.c_str());
      return TCL_ERROR;
    }
    const int kind = check_RH_group_spacing_violations(RH_CHECK_BOTH, g, fs) ? HIGHLIGHT_RH_VIOLATOR
                                                                            : HIGHLIGHT_RH_MEMBER;
    for (const hashref& member : RHgroups[g].components) {
      drawbuffer_record record;
      if (!component_highlight_record(components.name(member), kind, record)) continue;
      append_highlight(std::move(record));
    }
  } else {
    for (size_t g = 0; g < RHgroups.size(); ++g) {
      const bool violates = check_RH_group_spacing_violations(RH_CHECK_BOTH, g, fs) != 0;
      if (violators && !violates) continue;
      for (const hashref& member : RHgroups[g].components) {
        const auto& name = components.name(member);
        bool marked = false;
        {
          std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
          for (drawbuffer_record& e : highlightdrawbuffer) {
            if (e.name != name) continue;
            if (e.kind == HIGHLIGHT_RH_MEMBER && violates) e.kind = HIGHLIGHT_RH_VIOLATOR;
            marked = true;
            break;
          }
        }
        if (marked) continue;
        drawbuffer_record record;
        if (!component_highlight_record(name, violates ? HIGHLIGHT_RH_VIOLATOR : HIGHLIGHT_RH_MEMBER, record))
          continue;
        append_highlight(std::move(record));
      }
    }
  }
  refresh_after_change();
  return TCL_OK;
}

int clear_highlights_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (clear_highlight_list()) refresh_after_change();
  return TCL_OK;
}

int list_highlights_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const std::vector<std::string> names = highlight_names();
  if (names.empty()) return TCL_OK;
  print_divider_line();
  for (const std::string& n : names) printf("%s\n", n.c_str());
  print_divider_line();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"highlight_component", highlight_component_TCL},
    {"unhighlight_component", unhighlight_component_TCL},
    {"highlight_cluster", highlight_cluster_TCL},
    {"unhighlight_cluster", unhighlight_cluster_TCL},
    {"highlight_mlcluster", highlight_mlcluster_TCL},
    {"unhighlight_mlcluster", unhighlight_mlcluster_TCL},
    {"highlight_RH_groups", highlight_RH_groups_TCL},
    {"clear_highlights", clear_highlights_TCL},
    {"list_highlights", list_highlights_TCL},
});
}  // namespace
