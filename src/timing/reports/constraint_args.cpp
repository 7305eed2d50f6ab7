#include "timing/reports/constraint_args.h"

#include <cstring>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/clocks.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

constraint_sides select_sides(const CommandArgs& args, const char* setupswitch, const char* holdswitch) {
  const bool s = args.has(setupswitch), h = args.has(holdswitch);
  return {s || !h, h || !s};
}

bool constraint_operands(const CommandArgs& args, const std::vector<const char*>& names, std::vector<Tcl_Obj*>& out) {
  const std::vector<int> at = args.positionals();
  if (at.size() != names.size()) {
    // Taking the last word as the list, or the first as the value, would put the constraint on
    // whatever word stands there: a clock's name, a switch's value.
    std::string expected;
    for (const char* name : names) expected += std::string(expected.empty() ? "" : " then ") + name;
    print_error("ERROR: %s takes %s, with its switches before, between or after them; found %zu word%s besides the "
                "switches and their values.\n",
                args.command(), expected.c_str(), at.size(), at.size() == 1 ? "" : "s");
    return args.usage();
  }
  out.clear();
  for (int i : at) out.push_back(args.obj(i));
  return true;
}

bool list_first_words(Tcl_Interp* interp, Tcl_Obj* list, std::vector<std::string>& out) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(interp, list, &n, &elems) != TCL_OK) {
    print_error("ERROR: Invalid list %s: %s.\n", Tcl_GetString(list), Tcl_GetStringResult(interp));
    return false;
  }
  for (int i = 0; i < n; ++i) {
    // A name holds no blank: an element without one is the name as written. Splitting it again
    // would read the backslash of an escaped name (`adder/\a[0]` from `all_inputs`) as a Tcl
    // escape.
    const char* text = Tcl_GetString(elems[i]);
    if (*text && !std::strpbrk(text, " \t\n\r\f\v")) {
      out.emplace_back(text);
      continue;
    }
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(interp, elems[i], &m, &words) != TCL_OK) {
      print_error("ERROR: Invalid list %s: %s.\n", text, Tcl_GetStringResult(interp));
      return false;
    }
    if (m == 0) continue;
    out.emplace_back(Tcl_GetString(words[0]));
  }
  return true;
}

bool constraint_objects(Tcl_Interp* interp, const CommandArgs& args, Tcl_Obj* list, std::vector<std::string>& out) {
  if (!list_first_words(interp, list, out)) return false;
  if (out.empty()) {
    print_warning("WARNING: %s: the object list is empty, nothing constrained.\n", args.command());
    return true;
  }
  // The commands that take these lists constrain pins and ports: a clock among them is said and
  // left out, never taken for the port it shares its name with.
  size_t kept = 0;
  for (std::string& name : out) {
    if (listed_clock(name) >= 0) {
      print_warning("WARNING: %s: %s is a clock, not a pin or port; the clock is not applied.\n", args.command(),
                    name.c_str());
      continue;
    }
    if (&out[kept] != &name) out[kept] = std::move(name);
    ++kept;
  }
  out.resize(kept);
  return true;
}

long listed_clock(const std::string& name) {
  hashref g;
  if (design[currentflowstep].gatepins.find(name, g)) return -1;
  return find_clock_by_name(name);
}

bool find_gatepin(const std::string& name, hashref& g) { return find_gatepin(name, g, currentflowstep); }

bool find_gatepin(const std::string& name, hashref& g, int step) {
  if (get_gatepinhash_indices(name.c_str(), g, step) == 1) return true;
  if (name.find('[') == std::string::npos) return false;
  std::string bus = name;
  convert_busexpansion(bus);
  if (get_gatepinhash_indices(bus.c_str(), g, step) == 1) return true;
  // Under an escaped instance name ("\g[1].u/q[2]", as yosys names a generate block's instance)
  // the whole name is one escaped identifier to the bus conversion above; the pin after the last
  // '/' still names its bus bit as every other pin does.
  const size_t slash = name.rfind('/');
  if (name[0] == '\\' && slash != std::string::npos && slash + 1 < name.size()) {
    std::string pin = name.substr(slash + 1);
    convert_busexpansion(pin);
    if (get_gatepinhash_indices((name.substr(0, slash + 1) + pin).c_str(), g, step) == 1) return true;
  }
  std::string escaped = name;
  replace_substring(escaped, "[", "\\[", 0);
  replace_substring(escaped, "]", "\\]", 0);
  replace_escapedbrackets(escaped);
  return get_gatepinhash_indices(escaped.c_str(), g, step) == 1;
}

TimingTable& current_table(bool setup) {
  TimingTable& table = setup ? delaylongestgatepinhash : delayshortestgatepinhash;
  // A constraint writes a few pins; the hold table of a setup-only run would otherwise hold a
  // record for every gatepin. The analysis's reset makes the rest.
  if (!table.at_step(currentflowstep)) init_delaygatepinhash(table, currentflowstep, false);
  return table;
}

void ensure_tables(constraint_sides sides) {
  if (sides.setup) current_table(true);
  if (sides.hold) current_table(false);
}

double user_time(double value) { return adjust_time(value); }
double user_capacitance(double value) { return adjust_capacitance(value); }
