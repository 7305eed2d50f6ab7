// report_from_gatepin_to_gatepin_path: every gatepin path between two gatepins with its delay,
// listed by delay.
#include <tcl.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "io/output_file.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/corner_argument.h"
#include "timing/library/timing_library.h"
#include "timing/paths/gate_path_tracing.h"
#include "timing/paths/trace_arguments.h"
#include "timing/reports/column_report.h"

namespace {

const char* const TRACE_USAGE =
    "(-from | -rise_from | -fall_from) <gatepinname> (-to | -rise_to | -fall_to) <gatepinname> -corner <cornerindex> "
    "-longest | -shortest ?-file <filename>? ?-stopatsequential <0 | 1 (default)>? ?-min? ?-verbose? ?-gui? ?-path "
    "<pathindex>?";

// The listing of the paths, largest delay first (smallest first with `smallestfirst`); one path
// with `index` >= 0.
void dump_paths(FILE* out, const std::vector<traced_path>& paths, bool smallestfirst, long index, bool verbose,
                int step) {
  std::vector<const traced_path*> order;
  for (const traced_path& p : paths) order.push_back(&p);
  std::stable_sort(order.begin(), order.end(), [](const traced_path* a, const traced_path* b) { return a->delay < b->delay; });
  if (!smallestfirst) std::reverse(order.begin(), order.end());
  auto one = [&](const traced_path& p) {
    fprintf(out, "\nPath:\tPath Delay: %lf\tStart: %c --> End: %c\n", p.delay, p.points.front().direction,
            p.points.back().direction);
    if (verbose) {
      std::vector<std::string> lines = {"Point\tDelay\tSlew"};
      for (const traced_point& pt : p.points) {
        lines.push_back(design[step].gatepins.name(pt.gatepin) + ":\t" +
                        formatted_text("%lf (%c)\t%lf (%c)", pt.arrival, pt.direction, pt.transition, pt.direction));
      }
      if (out == stdout)
        dump_columnformatted_report(lines, 0);
      else
        dump_columnformatted_report_to_file(out, lines);
    }
    fprint_divider_line(out);
  };
  if (index >= 0) {
    if (size_t(index) >= order.size()) {
      if (out == stdout)
        print_warning("ERROR: %d paths have been found; Path index %d not available!\n", int(order.size()), int(index));
      else
        fprintf(out, "ERROR: %d paths have been found; Path index %d not available!\n", int(order.size()), int(index));
      return;
    }
    one(*order[size_t(index)]);
    fprintf(out, "\n");
    return;
  }
  if (order.empty()) return;
  double largest = -DBL_MAX, smallest = DBL_MAX;
  for (const traced_path* p : order) {
    one(*p);
    largest = std::max(largest, p->delay);
    smallest = std::min(smallest, p->delay);
  }
  fprintf(out, "\n");
  if (out == stdout) {
    print_info("INFO: Total Paths: %d\n", int(order.size()));
    print_info("INFO: Max Path Delay: %lf\n", largest);
    print_info("INFO: Min Path Delay: %lf\n", smallest);
  } else {
    fprintf(out, "INFO: Total Paths: %d\nINFO: Max Path Delay: %lf\nINFO: Min Path Delay: %lf\n", int(order.size()),
            largest, smallest);
  }
  fprintf(out, "\n");
}

int report_from_gatepin_to_gatepin_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, TRACE_USAGE);
  if (!args.count_between(8, 17)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int from = args.find("-from"), risefrom = args.find("-rise_from"), fallfrom = args.find("-fall_from");
  const int to = args.find("-to"), riseto = args.find("-rise_to"), fallto = args.find("-fall_to");
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  if ((from && (risefrom || fallfrom)) || (to && (riseto || fallto)) ||
      !(from || risefrom || fallfrom || to || riseto || fallto) || longest == shortest)
    return args.usage(), TCL_ERROR;
  for (const char* sw : {"-from", "-rise_from", "-fall_from", "-to", "-rise_to", "-fall_to", "-corner", "-file",
                         "-stopatsequential", "-path"})
    if (args.find(sw) == objc - 1) return args.usage(), TCL_ERROR;
  trace_request r;
  r.step = currentflowstep;
  std::string fromname, toname;
  if (!read_trace_ends(args, r, fromname, toname)) return TCL_ERROR;
  if (args.has("-corner")) {
    if (!args.int_after("-corner", r.corner, "ERROR: TCL Error reading cornerindex value.\n")) return args.usage(), TCL_ERROR;
    if (r.corner < 0 || r.corner >= int(libcornerscount)) {
      print_invalid_corner();
      return TCL_ERROR;
    }
  }
  if (const int at = args.find("-file")) r.file = args.word(at + 1);
  if (args.has("-stopatsequential")) {
    int stop = 1;
    if (!args.int_after("-stopatsequential", stop, "ERROR: TCL Error reading stopatsequential value.\n"))
      return args.usage(), TCL_ERROR;
    if (stop != 0 && stop != 1) {
      print_error("ERROR: stopatsequential must be 0 or 1.\n");
      return TCL_ERROR;
    }
    r.stopatsequential = stop == 1;
  }
  int index = -1;
  if (args.has("-path") && !args.int_after("-path", index, "ERROR: TCL Error reading path parameter\n")) return TCL_ERROR;
  const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(r.step) || table.state <= TABLE_CYCLIC_SLEWS)
    print_warning(
        "WARNING: Timing Graph is NOT yet annotated. Path Delays and Slews will be inaccurate. Please run STA before "
        "this command.\n");
  r.longest = longest;
  r.largest = !args.has("-min");
  print_info("INFO: Tracing Gatepin to Gatepin Paths from %s to %s.\n", fromname.c_str(), toname.c_str());
  std::vector<traced_path> paths;
  if (trace_from_gatepin_to_gatepin_path(r, paths) != 1) return TCL_ERROR;
  if (!r.file.empty()) {
    print_info("INFO: RT Paths stored in File %s\n", r.file.c_str());
    OutputFile f;
    if (!f.open(r.file)) {
      print_error("ERROR: Cannot Open File %s!\n", r.file.c_str());
      return TCL_ERROR;
    }
    dump_paths(f.get(), paths, !r.largest, index, args.has("-verbose"), r.step);
    if (!f.commit("paths")) return TCL_ERROR;
  } else {
    print_info("INFO: RT Paths:\n");
    dump_paths(stdout, paths, !r.largest, index, args.has("-verbose"), r.step);
  }
  // "-gui" draws into the path view of the graphical interface, which a console session has not.
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_from_gatepin_to_gatepin_path", report_from_gatepin_to_gatepin_path_TCL},
});

}  // namespace
