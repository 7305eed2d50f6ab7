// The relative-timing commands: named collections of timed gatepin paths, constraints between
// two collections, their listings and the violation report.
#include <tcl.h>

#include <string>
#include <vector>

#include "analysis/eventgraph/relative_timing.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/paths/trace_arguments.h"

namespace {

const char* const SET_RT_PATH_USAGE =
    "(-from | -rise_from | -fall_from) <gatepinname> (-to | -rise_to | -fall_to) <gatepinname> -corner <cornerindex> "
    "-longest | -shortest ?-stopatsequential <0 | 1 (default)>? -name <path collection name>";
const char* const SET_RT_CONSTRAINT_USAGE =
    "-primary_path <path name> -reference_path <path name> -margin <margin value> -less|-greater";
const char* const LIST_RT_PATH_USAGE =
    "<path name> ?-max (default) | -min? ?-verbose (default: disabled)? ?-file <filename>?";
const char* const LIST_RT_PATHS_USAGE = "?-max (default) | -min? ?-verbose (default: disabled)? ?-file <filename>?";
const char* const REMOVE_RT_PATH_USAGE = "<path name> | -all";
const char* const REMOVE_RT_CONSTRAINTS_USAGE =
    "(<path name> | -all) (-match_primary_paths | -match_reference_paths | -match_all_paths) | (-primary_path <path "
    "name> -reference_path <path name>)";
const char* const RT_FILE_USAGE = "?-file <file path>?";

int syntax_error(const char* message, const char* usage) {
  print_error("%s\n", message);
  print_error("Syntax: %s\n", usage);
  return TCL_ERROR;
}

bool last_word(const CommandArgs& args, const char* sw) {
  const int at = args.find(sw);
  return at > 0 && at == args.count() - 1;
}

int set_RT_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, SET_RT_PATH_USAGE);
  if (objc < 10 || objc > 12) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const bool from = args.has("-from"), risefrom = args.has("-rise_from"), fallfrom = args.has("-fall_from");
  const bool to = args.has("-to"), riseto = args.has("-rise_to"), fallto = args.has("-fall_to");
  const bool longest = args.has("-longest"), shortest = args.has("-shortest");
  bool valid = from ? !risefrom && !fallfrom && (to || riseto || fallto) && !(to && (riseto || fallto))
                    : (to ? !riseto && !fallto : (riseto || fallto || risefrom || fallfrom));
  // The usage asks for exactly one of the two tables.
  valid = valid && longest != shortest && args.has("-name");
  for (const char* sw : {"-from", "-rise_from", "-fall_from", "-to", "-rise_to", "-fall_to", "-corner",
                         "-stopatsequential", "-name"})
    valid = valid && !last_word(args, sw);
  if (!valid) return args.usage(), TCL_ERROR;
  trace_request r;
  r.step = currentflowstep;
  std::string fromname, toname;
  if (!read_trace_ends(args, r, fromname, toname)) return TCL_ERROR;
  const std::string name = args.word(args.find("-name") + 1);
  if (args.has("-corner") && !args.int_after("-corner", r.corner, "ERROR: TCL Error reading cornerindex value.\n"))
    return args.usage(), TCL_ERROR;
  int stop = 1;
  if (args.has("-stopatsequential") &&
      !args.int_after("-stopatsequential", stop, "ERROR: TCL Error reading stopatsequential value.\n"))
    return args.usage(), TCL_ERROR;
  if (stop < 0 || stop > 1) {
    print_error("ERROR: stopatsequential must be 0 or 1.\n");
    return TCL_ERROR;
  }
  r.stopatsequential = stop == 1;
  r.longest = r.largest = longest;
  const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.at_step(r.step) || table.state < 3)
    print_warning(
        "WARNING: Timing Graph is NOT yet annotated. Path Delays and Slews will be inaccurate. Please run STA before "
        "this command.\n");
  // A collection is never replaced: its constraints point at its paths.
  if (search_RTpath(RTpathsconstraints, name) > 0) {
    print_error("ERROR: Path Collection \"%s\" already exists!\n", name.c_str());
    return TCL_ERROR;
  }
  std::vector<traced_path> paths;
  const int traced = trace_from_gatepin_to_gatepin_path(r, paths);
  for (const traced_path& p : paths) insert_RTpath(RTpathsconstraints, p, &name);
  if (traced != 1) return TCL_ERROR;
  print_info("INFO: Storing %d paths under name \"%s\":\n", search_RTpath(RTpathsconstraints, name), name.c_str());
  quicksort_RTpaths(RTpathsconstraints);
  dump_RTpaths(RTpathsconstraints, true, -1, false, nullptr, &name, r.step);
  return TCL_OK;
}

int set_RT_constraint_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, SET_RT_CONSTRAINT_USAGE);
  if (objc != 8) return args.usage(), TCL_ERROR;
  const bool less = args.has("-less"), greater = args.has("-greater");
  if ((!less && !greater) || last_word(args, "-primary_path") || last_word(args, "-reference_path") ||
      last_word(args, "-margin") || !args.has("-primary_path") || !args.has("-reference_path") ||
      !args.has("-margin"))
    return syntax_error("ERROR: Invalid parameter combination", SET_RT_CONSTRAINT_USAGE);
  double margin = 0.0;
  if (!args.double_after("-margin", margin))
    return syntax_error("ERROR: Invalid margin value.", SET_RT_CONSTRAINT_USAGE);
  const std::string primary = args.word(args.find("-primary_path") + 1);
  const std::string reference = args.word(args.find("-reference_path") + 1);
  if (primary == reference) {
    print_error("ERROR: Primary and Reference Path Collections are the same!\n");
    return TCL_ERROR;
  }
  // Less-than binds the slowest primary against the fastest reference, greater-than the
  // reverse: the worst case of each.
  const rtpaths_record* p = less ? get_slowest_RTpath_from_collection(RTpathsconstraints, primary)
                                 : get_fastest_RTpath_from_collection(RTpathsconstraints, primary);
  const rtpaths_record* q = less ? get_fastest_RTpath_from_collection(RTpathsconstraints, reference)
                                 : get_slowest_RTpath_from_collection(RTpathsconstraints, reference);
  if (!p) {
    print_error("ERROR: Primary Path Collection \"%s\" is empty!\n", primary.c_str());
    return TCL_ERROR;
  }
  if (!q) {
    print_error("ERROR: Reference Path Collection \"%s\" is empty!\n", reference.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Adding RT Constraint: Primary Path Collection \"%s\" vs Reference Path Collection \"%s\" with "
             "Margin %lf\n",
             primary.c_str(), reference.c_str(), margin);
  insert_RTconstraint(p, q, less ? 0 : 1, margin);
  return TCL_OK;
}

// The shared part of the two path listings; `name` null for every collection.
int list_paths(const CommandArgs& args, const char* usage, const std::string* name) {
  if ((args.has("-max") && args.has("-min")) || last_word(args, "-file"))
    return syntax_error("ERROR: Incomplete parameter combination", usage);
  std::string file;
  if (args.has("-file")) file = args.word(args.find("-file") + 1);
  if (name)
    print_info("INFO: Listing Path Collection \"%s\":\n", name->c_str());
  else
    print_info("INFO: Listing all Path Collections:\n");
  return dump_RTpaths(RTpathsconstraints, !args.has("-min"), -1, args.has("-verbose"),
                      file.empty() ? nullptr : &file, name, currentflowstep)
             ? TCL_OK
             : TCL_ERROR;
}

int list_RT_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LIST_RT_PATH_USAGE);
  if (!args.count_between(2, 6)) return TCL_ERROR;
  const std::string name = args.word(1);
  if (!(args.has("-max") && args.has("-min")) && !last_word(args, "-file") && name[0] == '-') {
    print_error("ERROR: Invalid argument \"%s\"\n", name.c_str());
    return TCL_ERROR;
  }
  return list_paths(args, LIST_RT_PATH_USAGE, &name);
}

int list_RT_paths_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, LIST_RT_PATHS_USAGE);
  if (!args.count_between(1, 6)) return TCL_ERROR;
  return list_paths(args, LIST_RT_PATHS_USAGE, nullptr);
}

int remove_RT_path_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, REMOVE_RT_PATH_USAGE);
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (RTpathsconstraints.empty()) {
    print_error("ERROR: No Path Collections Found!\n");
    return TCL_ERROR;
  }
  const std::string name = args.word(1);
  if (name == "-all") {
    print_info("INFO: Removing All Path Collections\n");
    clear_RTpaths(RTpathsconstraints, nullptr, true, true, true);
  } else {
    print_info("INFO: Removing Path Collection \"%s\"\n", name.c_str());
    clear_RTpaths(RTpathsconstraints, &name, true, true, true);
  }
  return TCL_OK;
}

int remove_RT_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, REMOVE_RT_CONSTRAINTS_USAGE);
  if (objc != 2 && objc != 3 && objc != 5) return args.usage(), TCL_ERROR;
  const bool all = args.has("-all"), mp = args.has("-match_primary_paths"), mr = args.has("-match_reference_paths"),
             ma = args.has("-match_all_paths"), pp = args.has("-primary_path"), rp = args.has("-reference_path");
  const int matches = int(mp) + int(mr) + int(ma);
  if (all && !pp && !rp && matches <= 1) {
    print_info("INFO: Removing All RT Constraints\n");
    clear_RTconstraints();
    return TCL_OK;
  }
  if (pp && rp && objc == 5 && !all && matches == 0 && !last_word(args, "-primary_path") &&
      !last_word(args, "-reference_path")) {
    const std::string primary = args.word(args.find("-primary_path") + 1);
    const std::string reference = args.word(args.find("-reference_path") + 1);
    print_info("INFO: Removing RT Constraints for Primary Path Collection \"%s\" and Reference Path Collection "
               "\"%s\"\n",
               primary.c_str(), reference.c_str());
    clear_RTconstraint_containing_path_pair(primary, reference);
    return TCL_OK;
  }
  if (objc == 3 && matches == 1 && !pp && !rp && !all) {
    const std::string name = args.word(1);
    print_info("INFO: Removing RT Constraints for Path Collection \"%s\" %s%s%spaths\n", name.c_str(),
               mr ? "" : "as primary ", ma ? "and " : "", mp ? "" : "as reference ");
    clear_RTconstraint_containing_path(name, !mr, !mp);
    return TCL_OK;
  }
  return syntax_error("ERROR: Invalid parameter combination", REMOVE_RT_CONSTRAINTS_USAGE);
}

// list_RT_constraints and report_RT_violations.
int constraint_report(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], bool violations) {
  CommandArgs args(interp, objc, objv, RT_FILE_USAGE);
  if (objc != 1 && objc != 3) return args.usage(), TCL_ERROR;
  if (objc == 3 && last_word(args, "-file")) return syntax_error("ERROR: Invalid parameter combination", RT_FILE_USAGE);
  std::string file;
  if (args.has("-file")) file = args.word(args.find("-file") + 1);
  const std::string* target = file.empty() ? nullptr : &file;
  if (violations) {
    print_info("INFO: Reporting RT Violations:\n");
    return check_RTconstraint_violations(target) ? TCL_OK : TCL_ERROR;
  }
  print_info("INFO: Listing RT Constraints:\n");
  return dump_RTconstraints(target) ? TCL_OK : TCL_ERROR;
}

int list_RT_constraints_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return constraint_report(interp, objc, objv, false);
}

int report_RT_violations_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return constraint_report(interp, objc, objv, true);
}

const CommandRegistrar registrar({
    {"list_RT_path", list_RT_path_TCL},
    {"list_RT_paths", list_RT_paths_TCL},
    {"set_RT_path", set_RT_path_TCL},
    {"remove_RT_path", remove_RT_path_TCL},
    {"set_RT_constraint", set_RT_constraint_TCL},
    {"list_RT_constraints", list_RT_constraints_TCL},
    {"remove_RT_constraints", remove_RT_constraints_TCL},
    {"report_RT_violations", report_RT_violations_TCL},
});

}  // namespace
