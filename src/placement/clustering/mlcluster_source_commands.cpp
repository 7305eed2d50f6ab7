// Other sources of one level of multi-level clusters: the user's floorplan modules, named
// netlist modules, a balanced random choice, partitions; and the physical set-up of clusters
// made without it.
#include <tcl.h>

#include <string>
#include <utility>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartition_edits.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/quadratic/qp_index.h"
#include "shell/command_registry.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

// Creates one level-1 cluster of `cells` through create_mlcluster_obsolete, the line shown
// first. The command goes as a list of words: names are never read as Tcl code.
bool create_obsolete_cluster(Tcl_Interp* interp, const std::vector<hashref>& cells, int fs) {
  Tcl_Obj* members = Tcl_NewListObj(0, nullptr);
  for (hashref c : cells) {
    const auto& n = design[fs].components.name(c);
    Tcl_ListObjAppendElement(nullptr, members, Tcl_NewStringObj(n.data(), int(n.size())));
  }
  const std::string name = "MLC" + std::to_string(mlclusters[fs].size());
  Tcl_Obj* words[] = {Tcl_NewStringObj("create_mlcluster_obsolete", -1), Tcl_NewStringObj("-mlclustername", -1),
                      Tcl_NewStringObj(name.c_str(), -1), Tcl_NewStringObj("-level", -1), Tcl_NewStringObj("1", -1),
                      members};
  Tcl_Obj* command = Tcl_NewListObj(6, words);
  Tcl_IncrRefCount(command);
  printf("%s\n\n", Tcl_GetString(command));
  const int ok = tclwrapeval(interp, command);
  Tcl_DecrRefCount(command);
  return ok == 1;
}

// The clusters of one source command, all or none: the command starts without clusters, and a
// refused one takes back those made before it and the structural tables its lines built, which
// would otherwise make the next extraction look grouped cells up as clusters.
class cluster_source_run {
 public:
  explicit cluster_source_run(int fs) : fs_(fs), hadtables_(structural_cluster_tables_exist()) {}
  int refuse() const {
    clear_mlclusters(fs_);
    if (!hadtables_) free_structural_cluster_tables();
    return TCL_ERROR;
  }

 private:
  int fs_;
  bool hadtables_;
};

void retier(int fs) {
  if (!currentvintegrationmode) return;
  clear_mlclustertier();
  init_mlclustertier(mlclusters[fs].size());
}

int create_random_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclustersnumber>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters already exist! You must Clear Multi-Level Clusters before Creating N "
                "Random Multi-Level Clusters.\n");
    return TCL_ERROR;
  }
  long N = 0;
  if (!args.long_at(1, N, "ERROR: TCL Error reading mlclustersnumber argument\n")) return TCL_ERROR;
  if (N < 2 || N > 100) {
    print_error("ERROR: Invalid Number of Multi-Level Clusters. Must be between 2 and 100.\n");
    return TCL_ERROR;
  }
  // Every cluster gets a cell: no more clusters than cells.
  if (uint64_t(N) > design[fs].components.count()) {
    print_error("ERROR: Invalid Number of Multi-Level Clusters. Must not exceed the %lu Components.\n",
                (unsigned long)design[fs].components.count());
    return TCL_ERROR;
  }
  // The clusters by decreasing area, a cluster put back after those of equal area; the last
  // (smallest) takes the next cell.
  std::vector<std::pair<uint64_t, double>> queue;
  for (long k = 0; k < N; ++k) queue.emplace_back(uint64_t(k), 0.0);
  std::vector<std::vector<hashref>> cells(static_cast<size_t>(N));
  uint64_t current = 0;
  design[fs].components.for_each([&](hashref c, auto&) {
    cells[current].push_back(c);
    size_t at = 0;
    while (queue[at].first != current) ++at;
    const double area = queue[at].second + component_cell_area(c, fs);
    queue.erase(queue.begin() + long(at));
    size_t to = 0;
    while (to < queue.size() && queue[to].second >= area) ++to;
    queue.insert(queue.begin() + long(to), {current, area});
    current = queue.back().first;
  });
  const cluster_source_run run(fs);
  for (const auto& list : cells)
    if (!list.empty() && !create_obsolete_cluster(interp, list, fs)) return run.refuse();
  if (Tcl_Eval(interp, "init_mlclusters_physical_parameters") != TCL_OK) return run.refuse();
  retier(fs);
  return TCL_OK;
}

int create_module_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<module1> <module2> ... <modulen>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters already exist! You must Clear Multi-Level Clusters before Creating Module "
                "Multi-Level Clusters.\n");
    return TCL_ERROR;
  }
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(1), &n, &items) != TCL_OK) return args.usage(), TCL_ERROR;
  std::vector<hashref> modules;
  for (int i = 0; i < n; ++i) {
    hashref m;
    const std::string name = Tcl_GetString(items[i]);
    if (!design[fs].modules.find(name, m)) {
      print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
      return TCL_ERROR;
    }
    modules.push_back(m);
  }
  const cluster_source_run run(fs);
  for (hashref m : modules) {
    std::vector<hashref> cells;
    get_module_all_cells_down(m, cells, fs);
    // A module without cells makes no cluster; the next is named by the clusters that exist.
    if (!cells.empty() && !create_obsolete_cluster(interp, cells, fs)) return run.refuse();
  }
  if (Tcl_Eval(interp, "init_mlclusters_physical_parameters") != TCL_OK) return run.refuse();
  retier(initialtierindex);
  return TCL_OK;
}

int create_mlclusters_from_floorplan_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  // A flat floorplan has no module of its own to make a cluster of: the refusal says so on its
  // ERROR line too, which is the command's result.
  if (fptreesize() == 0 || fptreesize() == 2) {
    const bool none = fptreesize() == 0;
    print_info(none ? "INFO: Floorplan not Initialised.\n" : "INFO: Floorplan is Flat.\n");
    print_error(none ? "ERROR: Floorplan not Initialised - Cannot Translate FP Modules to MLClusters.\n"
                     : "ERROR: Floorplan is Flat - Cannot Translate FP Modules to MLClusters.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Floorplan Size is %lu.\n", (unsigned long)fptreesize());
  if (!plmodulesexist[fs]) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Tranlsate FP Modules to MLClusters.\n");
    return TCL_ERROR;
  }
  if (!mlclusters[fs].empty()) {
    print_warning("WARNING: Clearing Existing Multi-Level Clusters.\n");
    clear_mlclusters(fs);
  }
  if (!componentclusterindexhash || sclusterWH.empty()) {
    init_componentclusterindexhash(fs);
    create_componentclusterindexhash(fs);
    sclusterWH.clear();
    get_clusters_WH(sclusterWH, fs);
  }
  if (mlclusterslevels[fs].empty()) begin_mlclusters_level(fs);
  for (hashref m : userdefinedfpmodules) {
    std::vector<module_object> objects;
    get_module_all_objects_down(m, objects, fs);
    const uint64_t index = mlclusters[fs].size();
    double area = 0;
    for (const module_object& o : objects) {
      area += component_cell_area(o.component, fs);
      insert_member_to_mlcluster(index, MLOBJECT_COMPONENT, o.component.bucket, o.component.slot, 0, area, fs);
      set_component_level_mlcluster(o.component, 0, int64_t(index), fs);
    }
    end_mlclusters_level(fs);
  }
  init_mlclusters_parameters(fs);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  return TCL_OK;
}

int create_mlclusters_from_mlpartitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  return mlpartitions_to_mlclusters(fs) == 1 ? TCL_OK : TCL_ERROR;
}

int init_mlclusters_physical_parameters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (mlclusters[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Initialising "
                "Multi-Level Clusters Physical Parameters.\n");
    return TCL_ERROR;
  }
  if (plmlclustersexist[fs] != 0) {
    print_error("ERROR: Multi-Level Clusters already available. Cannot Initialise Multi-Level Clusters Physical "
                "Parameters at this point.\n");
    return TCL_ERROR;
  }
  init_mlclusters_parameters(fs);
  plmlclustersexist[fs] = plmodulecellgroups[fs] ? 2 : 1;
  free_structural_cluster_tables();
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"create_random_mlclusters", create_random_mlclusters_TCL},
    {"create_module_mlclusters", create_module_mlclusters_TCL},
    {"create_mlclusters_from_floorplan_modules", create_mlclusters_from_floorplan_modules_TCL},
    {"create_mlclusters_from_mlpartitions", create_mlclusters_from_mlpartitions_TCL},
    {"init_mlclusters_physical_parameters", init_mlclusters_physical_parameters_TCL},
});

}  // namespace
