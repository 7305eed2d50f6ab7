#include "shell/command_registry.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "shell/message_once.h"
#include "shell/messages.h"
#include "shell/parameter_setters.h"
#include "shell/switches.h"

namespace {
std::unordered_map<std::string, CommandBinding>& bindings() {
  static std::unordered_map<std::string, CommandBinding> table;
  return table;
}
}  // namespace

CommandRegistrar::CommandRegistrar(std::initializer_list<CommandBinding> list) {
  for (const auto& b : list) bindings()[b.name] = b;
}

CommandRegistrar::CommandRegistrar(const std::vector<CommandBinding>& list) {
  for (const auto& b : list) bindings()[b.name] = b;
}

TclCommandProc find_command_handler(const std::string& name) {
  auto it = bindings().find(name);
  return it == bindings().end() ? nullptr : it->second.proc;
}

const std::vector<std::string>& all_command_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v = {
#include "shell/command_names.inc"
    };
    // Bound commands that are missing from the list still get registered.
    std::unordered_set<std::string> seen(v.begin(), v.end());
    std::vector<std::string> extra;
    for (const auto& b : bindings())
      if (!seen.count(b.first)) extra.push_back(b.first);
    std::sort(extra.begin(), extra.end());
    v.insert(v.end(), extra.begin(), extra.end());
    return v;
  }();
  return names;
}

int command_not_available(ClientData, Tcl_Interp*, int, Tcl_Obj* const objv[]) {
  print_error("ERROR: Command %s is not available yet.\n", Tcl_GetString(objv[0]));
  return TCL_ERROR;
}

namespace {

// The last result made of an ERROR line on this thread; cleared when an outermost command starts.
thread_local std::string error_line_result;

// What a command's handler returned, with the result a failure needs. `workers` is the count of
// worker threads' ERROR lines when the command began: a line of its workers fails the command
// even when the handler answered OK (the workers could not), and says why when nothing else does.
int with_error_result(Tcl_Interp* interp, int status, const ErrorLineCapture& errors, uint64_t workers) {
  const bool inherited = result_is_printed_error_line(interp);
  const bool workerfailed = worker_error_lines() != workers;
  if (workerfailed && status == TCL_OK) {
    status = TCL_ERROR;
    Tcl_ResetResult(interp);
  }
  if (status == TCL_ERROR) {
    const std::string line = errors.line().empty() && workerfailed ? worker_error_line_after(workers) : errors.line();
    if ((inherited || !*Tcl_GetStringResult(interp)) && !line.empty()) {
      error_line_result = line;
      Tcl_SetObjResult(interp, Tcl_NewStringObj(error_line_result.data(), int(error_line_result.size())));
    }
  } else if (status == TCL_OK && inherited) {
    Tcl_ResetResult(interp);
  }
  return status;
}

// Thrown at a command's first check of its words when only the check was asked for.
struct words_checked_only {};

// One command being run; commands that others evaluate nest.
struct command_call {
  bool check_only;
  bool checked = false;
  bool ran_unchecked = false;  // the handler returned without checking its words
  SwitchCheck check = SwitchCheck::usage;
  command_call* outer;
  explicit command_call(bool only);
  ~command_call();
};

thread_local command_call* innermost_call = nullptr;

command_call::command_call(bool only) : check_only(only), outer(innermost_call) {
  if (!outer) error_line_result.clear();
  innermost_call = this;
}
command_call::~command_call() { innermost_call = outer; }

// Runs a bound handler. Its words are checked before it does anything: by the wrapper against the
// binding's usage, or by the handler's own CommandArgs. A word the check refuses ends the command
// with its message already printed.
int run_binding(const CommandBinding& b, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], command_call& call) {
  struct command_messages {
    command_messages() { begin_command_messages(); }
    ~command_messages() { end_command_messages(); }
  } scope;
  const ErrorLineCapture errors;
  const uint64_t workers = worker_error_lines();
  try {
    if (b.usage) CommandArgs(interp, objc, objv, b.usage, SwitchCheck::exact);
    const int status = b.proc(nullptr, interp, objc, objv);
    // A handler that never looked at its words must not take a switch as done: the rule holds for
    // a handler that forgot its check too, if only after it ran.
    call.ran_unchecked = !call.checked;
    if (status == TCL_OK && call.ran_unchecked) CommandArgs(interp, objc, objv, "");
    return with_error_result(interp, status, errors, workers);
  } catch (const unknown_switch&) {
    return with_error_result(interp, TCL_ERROR, errors, workers);
  } catch (const words_checked_only&) {
    return TCL_OK;
  }
}

// Every bound handler runs through here, its binding as client data.
int run_handler(ClientData binding, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  command_call call(false);
  return run_binding(*static_cast<const CommandBinding*>(binding), interp, objc, objv, call);
}

int run_unavailable(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  command_call call(false);
  const ErrorLineCapture errors;
  const uint64_t workers = worker_error_lines();
  return with_error_result(interp, command_not_available(nullptr, interp, objc, objv), errors, workers);
}

}  // namespace

bool result_is_printed_error_line(Tcl_Interp* interp) {
  if (error_line_result.empty()) return false;
  int length = 0;
  const char* result = Tcl_GetStringFromObj(Tcl_GetObjResult(interp), &length);
  return std::string_view(result, size_t(length)) == error_line_result;
}

void note_words_checked(SwitchCheck check, bool refused) {
  command_call* call = innermost_call;
  // A later CommandArgs of the same call (or one outside any command) changes nothing.
  if (!call || call->checked) return;
  call->checked = true;
  call->check = check;
  if (call->check_only && !refused) throw words_checked_only{};
}

words_verdict check_command_words(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto it = bindings().find(Tcl_GetString(objv[0]));
  if (it == bindings().end()) return words_verdict::unbound;
  command_call call(true);
  const int status = run_binding(it->second, interp, objc, objv, call);
  if (call.ran_unchecked) return words_verdict::unchecked;
  if (status == TCL_ERROR) return words_verdict::refused;
  return call.check == SwitchCheck::none ? words_verdict::passed_on : words_verdict::accepted;
}

namespace {

// The tables the manual's generator reads (scripts/command_usages.tcl): without words, the rows
// of the setter and flag commands; with "-switches <usage>", the switches the scanner takes from
// that usage text, as {name takes_value} pairs. Outside the global namespace, so that it is no
// command of the user's and no page of the manual.
int command_tables_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc == 1) {
    const std::string tables = parameter_tables();
    Tcl_SetObjResult(interp, Tcl_NewStringObj(tables.data(), int(tables.size())));
    return TCL_OK;
  }
  if (objc != 3 || std::string_view(Tcl_GetString(objv[1])) != "-switches") {
    Tcl_WrongNumArgs(interp, 1, objv, "?-switches <usage>?");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const usage_switch& s : switches_of_usage(Tcl_GetString(objv[2]))) {
    Tcl_Obj* pair[2] = {Tcl_NewStringObj(s.name.data(), int(s.name.size())), Tcl_NewIntObj(s.takes_value)};
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(2, pair));
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

}  // namespace

namespace {

// The commands are spelt the British way (legalise, optimise, analyse, centre): a name that is
// unknown but names a command once spelt so gets that command named in its error, as a hint; it
// is never run in its place. Tcl's own unknown handler (the auto-loader of its script library)
// has the first word, after the bus bits.
const char* const kUnknownWithHint = R"tcl(
namespace eval ::talvo_unknown {}
if {[llength [info commands ::unknown]] && ![llength [info commands ::talvo_unknown::tcl_unknown]]} {
  rename ::unknown ::talvo_unknown::tcl_unknown
}
proc ::talvo_unknown::british {name} {
  return [string map {ization isation izing ising ized ised izes ises ize ise yze yse yzing ysing
                      center centre color colour behavior behaviour} $name]
}
proc ::unknown {args} {
  # A bus bit written without braces ("get_ports y[0]", "a[*]", as constraint files have them)
  # is its own text, as SDC readers take it, rather than a command named "0".
  if {[llength $args] == 1 && [regexp {^([0-9]+|\*)$} [lindex $args 0]]} {
    return "\[[lindex $args 0]\]"
  }
  if {[llength [info commands ::talvo_unknown::tcl_unknown]]} {
    set code [catch {uplevel 1 [list ::talvo_unknown::tcl_unknown {*}$args]} result options]
    if {$code != 1 || ![string match "invalid command name *" $result]} {
      dict incr options -level
      return -options $options $result
    }
  }
  set name [lindex $args 0]
  if {[::talvo_unknown::sdc_not_supported $name [info script]]} { return "" }
  set british [::talvo_unknown::british $name]
  if {$british ne $name && [llength [info commands ::$british]]} {
    return -code error -errorcode [list TCL LOOKUP COMMAND $name] \
        [format {invalid command name "%s" (the command is spelt "%s")} $name $british]
  }
  return -code error -errorcode [list TCL LOOKUP COMMAND $name] [format {invalid command name "%s"} $name]
}
)tcl";

// Constraint files written for other tools use SDC commands this program does not have. Each such
// command is named in a WARNING, once per command and file, and the file goes on: the lines after
// it are applied, and the one constraint left out is said, never dropped unseen nor put on
// something else. The object queries among them answer no objects, with the same WARNING, so
// that the command given their answer reports its empty list. Any other unknown name stays an
// error.
enum class SdcAnswer { constraint, query, units, propagated };

const std::unordered_map<std::string_view, SdcAnswer>& sdc_commands_not_supported() {
  static const std::unordered_map<std::string_view, SdcAnswer> table = {
      {"create_generated_clock", SdcAnswer::constraint}, {"group_path", SdcAnswer::constraint},
      {"set_clock_gating_check", SdcAnswer::constraint}, {"set_clock_groups", SdcAnswer::constraint},
      {"set_clock_latency", SdcAnswer::constraint},      {"set_clock_sense", SdcAnswer::constraint},
      {"set_clock_transition", SdcAnswer::constraint},   {"set_clock_uncertainty", SdcAnswer::constraint},
      {"set_data_check", SdcAnswer::constraint},         {"set_disable_timing", SdcAnswer::constraint},
      {"set_drive", SdcAnswer::constraint},              {"set_driving_cell", SdcAnswer::constraint},
      {"set_fanout_load", SdcAnswer::constraint},        {"set_ideal_latency", SdcAnswer::constraint},
      {"set_ideal_network", SdcAnswer::constraint},      {"set_ideal_transition", SdcAnswer::constraint},
      {"set_logic_dc", SdcAnswer::constraint},           {"set_logic_one", SdcAnswer::constraint},
      {"set_logic_zero", SdcAnswer::constraint},         {"set_max_area", SdcAnswer::constraint},
      {"set_max_capacitance", SdcAnswer::constraint},    {"set_max_delay", SdcAnswer::constraint},
      {"set_max_time_borrow", SdcAnswer::constraint},    {"set_max_transition", SdcAnswer::constraint},
      {"set_min_capacitance", SdcAnswer::constraint},    {"set_min_delay", SdcAnswer::constraint},
      {"set_min_pulse_width", SdcAnswer::constraint},    {"set_multicycle_path", SdcAnswer::constraint},
      {"set_operating_conditions", SdcAnswer::constraint}, {"set_port_fanout_number", SdcAnswer::constraint},
      {"set_resistance", SdcAnswer::constraint},         {"set_sense", SdcAnswer::constraint},
      {"set_wire_load_min_block_size", SdcAnswer::constraint}, {"set_wire_load_mode", SdcAnswer::constraint},
      {"set_wire_load_model", SdcAnswer::constraint},    {"set_wire_load_selection_group", SdcAnswer::constraint},
      {"set_hierarchy_separator", SdcAnswer::constraint}, {"set_units", SdcAnswer::units},
      {"set_propagated_clock", SdcAnswer::propagated},
      {"all_registers", SdcAnswer::query},               {"get_cells", SdcAnswer::query},
      {"get_lib_cells", SdcAnswer::query},
      {"get_lib_pins", SdcAnswer::query},                {"get_libs", SdcAnswer::query},
      {"get_nets", SdcAnswer::query},
  };
  return table;
}

// sdc_not_supported <name> <script file>: 1 when <name> is one of the SDC commands above (its
// WARNING printed the first time it comes in that file), else 0.
int sdc_not_supported_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (objc != 3) {
    Tcl_WrongNumArgs(interp, 1, objv, "name script");
    return TCL_ERROR;
  }
  const std::string name = Tcl_GetString(objv[1]);
  const auto it = sdc_commands_not_supported().find(name);
  if (it == sdc_commands_not_supported().end()) {
    Tcl_SetObjResult(interp, Tcl_NewIntObj(0));
    return TCL_OK;
  }
  static std::unordered_set<std::string> warned;
  if (warned.insert(name + '\n' + Tcl_GetString(objv[2])).second) {
    switch (it->second) {
      case SdcAnswer::constraint:
        print_warning("WARNING: %s is not supported; its constraint is not applied.\n", name.c_str());
        break;
      case SdcAnswer::query:
        print_warning("WARNING: %s is not supported; it finds no objects.\n", name.c_str());
        break;
      case SdcAnswer::units:
        print_warning("WARNING: %s is not supported; times and capacitances are read in the library's units.\n",
                      name.c_str());
        break;
      case SdcAnswer::propagated:
        print_warning("WARNING: %s is not supported; every clock is timed through its tree.\n", name.c_str());
        break;
    }
  }
  Tcl_SetObjResult(interp, Tcl_NewIntObj(1));
  return TCL_OK;
}

}  // namespace

void tclregistercommands(Tcl_Interp* interp) {
  Tcl_CreateNamespace(interp, "::talvo_unknown", nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::talvo_unknown::sdc_not_supported", sdc_not_supported_TCL, nullptr, nullptr);
  if (Tcl_Eval(interp, kUnknownWithHint) != TCL_OK)
    print_warning("WARNING: Unknown-command hints not installed (%s).\n", Tcl_GetStringResult(interp));
  Tcl_ResetResult(interp);
  Tcl_CreateNamespace(interp, "::talvo_manual", nullptr, nullptr);
  Tcl_CreateObjCommand(interp, "::talvo_manual::command_tables", command_tables_TCL, nullptr, nullptr);
  for (const auto& name : all_command_names()) {
    // Bindings are made once, before main(): the map's entries stay where they are.
    auto it = bindings().find(name);
    if (it == bindings().end())
      Tcl_CreateObjCommand(interp, name.c_str(), run_unavailable, nullptr, nullptr);
    else
      Tcl_CreateObjCommand(interp, name.c_str(), run_handler, &it->second, nullptr);
  }
}
