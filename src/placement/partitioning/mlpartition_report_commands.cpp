// The statistics, the detail of one mlpartition and the histograms of their areas and member
// counts.
#include <tcl.h>

#include <cstring>
#include <vector>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/partitioning/histogram_plot.h"
#include "placement/partitioning/mlpartition_reports.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

const char* const NOPARTITIONS =
    "ERROR: Multi-Level Partitions do NOT exist! You must Create Multi-Level Partitions before Reporting Multi-Level "
    "Partitions Areas.\n";

int report_mlpartitions_hierarchy_stats_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("%s", NOPARTITIONS);
    return TCL_ERROR;
  }
  // The cut sizes closing the tables are counted afresh: a count that failed fails the report.
  const uint64_t errors = error_lines_printed();
  dump_mlpartitions_stats(fs);
  return error_lines_printed() == errors ? TCL_OK : TCL_ERROR;
}

int report_mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex> ");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  long index = 0;
  if (read_number(args.obj(1), index) != number_read::ok) {
    print_error("ERROR: TCL Error reading mlpartitionindex argument\n");
    return TCL_ERROR;
  }
  const long last = long(mlpartitions[fs].size()) - 1;
  if (index < 0 || index > last) {
    print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n", last);
    return TCL_ERROR;
  }
  dump_mlpartition(uint64_t(index), fs);
  return TCL_OK;
}

enum histogram_kind { AREAS, MEMBERS };

template <histogram_kind K>
int histogram_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-intervals <number>");
  if (!args.count_between(3, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("%s", NOPARTITIONS);
    return TCL_ERROR;
  }
  const int at = args.find("-intervals");
  long intervals = 0;
  // The bin width divides by the count: at least one interval.
  if (at == objc - 1 || read_number(args.obj(at == 1 ? 2 : 1), intervals) != number_read::ok || intervals < 1) {
    print_error("ERROR: TCL Error reading intervals argument\n");
    return TCL_ERROR;
  }
  std::vector<double> values;
  for (const mlpartitions_record& p : mlpartitions[fs]) values.push_back(K == AREAS ? p.area : double(p.count()));
  const bool plotted = K == AREAS ? plot_histogram(values, uint64_t(intervals), "Area (um)", "Number of partitions")
                                  : plot_histogram(values, uint64_t(intervals), "Number of members",
                                                   "Number of partitions");
  return plotted ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"report_mlpartitions_hierarchy_stats", report_mlpartitions_hierarchy_stats_TCL, ""},
    {"report_mlpartitions_stats", report_mlpartitions_hierarchy_stats_TCL, ""},
    {"report_mlpartition", report_mlpartition_TCL},
    {"report_mlpartitions_areas_histogram", histogram_TCL<AREAS>},
    {"report_mlpartitions_members_histogram", histogram_TCL<MEMBERS>},
});

}  // namespace
