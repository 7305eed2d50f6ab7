#include "timing/reports/constraint_args.h"

#include "netlist/flow_step.h"
#include "shell/switches.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

constraint_sides select_sides(const CommandArgs& args, const char* setupswitch, const char* holdswitch) {
  const bool s = args.has(setupswitch), h = args.has(holdswitch);
  return {s || !h, h || !s};
}

bool list_first_words(Tcl_Obj* list, std::vector<std::string>& out) {
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, list, &n, &elems) != TCL_OK) return false;
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK || m == 0) continue;
    out.emplace_back(Tcl_GetString(words[0]));
  }
  return true;
}

TimingTable& current_table(bool setup) {
  TimingTable& table = setup ? delaylongestgatepinhash : delayshortestgatepinhash;
  if (!table.exists() || table.step() != currentflowstep) init_delaygatepinhash(table, currentflowstep);
  return table;
}

void ensure_tables(constraint_sides sides) {
  if (sides.setup) current_table(true);
  if (sides.hold) current_table(false);
}

double user_time(double value) { return adjust_time(value); }
double user_capacitance(double value) { return adjust_capacitance(value); }
