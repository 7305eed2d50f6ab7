// Histograms of one level of the multi-level hierarchy: the member counts or the areas of its
// clusters, and the areas of one level's objects of the partitioning graph.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/histogram_plot.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

constexpr const char* kUsage = "-intervals <number> -level <level>";

enum histogram_kind { MEMBERS, AREAS, MLOBJECT_AREAS };

// The number after a switch; a switch not given reads the first word. False after `error`.
bool read_switch_value(const CommandArgs& args, const char* sw, long& value, const char* error) {
  const int at = args.find(sw);
  if (at == args.count() - 1 || read_number(args.obj(at > 0 ? at + 1 : 1), value) != number_read::ok) {
    print_error("%s", error);
    return false;
  }
  return true;
}

// The areas of one level of the partitioning graph, in record order; false after the ERROR line.
// The graph has one level more than the hierarchy when it holds the components as their own
// level 0, so that level count bounds the level there.
bool mlobject_level_areas(long level, std::vector<double>& values, int fs) {
  const uint64_t top = mlclustersmaxlevel(fs);
  if (mlobjectCCsincludecomponents) {
    if (level < 0 || uint64_t(level) > top) {
      print_error("ERROR: TCL Error Level must be lower or equal than %lu\n", (unsigned long)top);
      return false;
    }
  } else if (level < 0 || uint64_t(level) >= top) {
    print_error("ERROR: TCL Error Level must be lower than %lu\n", (unsigned long)top);
    return false;
  }
  // A partitioning run keeps only the levels it unfolded to: the upper ones may be gone.
  if (level >= mlobjects_levels(fs)) {
    print_error("ERROR: Multi-Level Object CCs of level %ld do not exist! Extract them again with "
                "extract_mlobjects_CCs\n",
                level);
    return false;
  }
  const uint64_t size = mlobjects_level_size(int(level), fs), offset = mlobjects_level_offset(int(level), fs);
  for (uint64_t i = 0; i < size; ++i) values.push_back(get_mlobjectsCCs_mlobject_area(i, offset, fs));
  if (values.empty()) {
    print_error("ERROR: Multi-Level Object Level %ld holds no Multi-Level Objects!\n", level);
    return false;
  }
  return true;
}

// The member counts or the areas of one level's clusters, in index order; false after the ERROR line.
bool mlcluster_level_values(histogram_kind kind, long level, std::vector<double>& values, int fs) {
  const uint64_t top = mlclustersmaxlevel(fs);
  if (level < 0 || uint64_t(level) >= top) {
    print_error("ERROR: TCL Error Level must be lower than %lu\n", (unsigned long)top);
    return false;
  }
  const auto& levels = mlclusterslevels[fs];
  const uint64_t begin = level == 0 ? 0 : levels[size_t(level) - 1], end = levels[size_t(level)];
  for (uint64_t i = begin; i < end && i < mlclusters[fs].size(); ++i)
    values.push_back(kind == MEMBERS ? double(mlclusters[fs][i].members.size()) : mlclusters[fs][i].area);
  if (values.empty()) {
    print_error("ERROR: Multi-Level Cluster Level %ld holds no Multi-Level Clusters!\n", level);
    return false;
  }
  return true;
}

int histogram_TCL(histogram_kind kind, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, kUsage);
  if (!args.count_between(5, 5)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (kind == MLOBJECT_AREAS) {
    if (mlobjects_levels(fs) == 0) {
      print_error("ERROR: Multi-Level Partitions do NOT exist! You must Create Multi-Level Partitions before "
                  "Reporting Multi-Level Partitions Areas.\n");
      return TCL_ERROR;
    }
  } else if (mlclusters[fs].empty() || mlclusterslevels[fs].empty()) {
    print_error("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting "
                "Multi-Level Clusters Areas.\n");
    return TCL_ERROR;
  }
  long level = 0, intervals = 0;
  if (!read_switch_value(args, "-level", level, "ERROR: TCL Error reading level argument\n")) return TCL_ERROR;
  if (!read_switch_value(args, "-intervals", intervals, "ERROR: TCL Error reading intervals argument\n"))
    return TCL_ERROR;
  // At least one interval: the bin width divides by their count.
  if (intervals < 1) {
    print_error("ERROR: TCL Error reading intervals argument\n");
    return TCL_ERROR;
  }
  std::vector<double> values;
  if (!(kind == MLOBJECT_AREAS ? mlobject_level_areas(level, values, fs)
                               : mlcluster_level_values(kind, level, values, fs)))
    return TCL_ERROR;
  const char* ylabel =
      kind == MEMBERS ? "Number of members" : kind == AREAS ? "Number of mlclusters" : "Number of mlobjects";
  return plot_histogram(values, uint64_t(intervals), "Area (um)", ylabel) ? TCL_OK : TCL_ERROR;
}

template <histogram_kind K>
int histogram_entry(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return histogram_TCL(K, interp, objc, objv);
}

const CommandRegistrar registrar({
    {"report_mlclusters_members_histogram", histogram_entry<MEMBERS>},
    {"report_mlclusters_areas_histogram", histogram_entry<AREAS>},
    {"report_mlobjects_areas_histogram", histogram_entry<MLOBJECT_AREAS>},
});

}  // namespace
