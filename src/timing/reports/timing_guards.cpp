#include "timing/reports/timing_guards.h"

#include "netlist/tables/flow_step.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

bool check_library_loaded() {
  if (libcornerscount != 0) return true;
  print_error("ERROR: No Timing Library Loaded.\n");
  return false;
}

bool table_of_current_step(const TimingTable& table) { return table.at_step(currentflowstep); }

bool timing_results_present() {
  for (const TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    if (table_of_current_step(*t) && t->state >= TABLE_REQUIRED) return true;
  return false;
}

bool check_timing_present() {
  if (timing_results_present()) return true;
  print_error(
      "ERROR: Delay/Slack Information NOT Present! STA Delay Analysis Information are required for this function. "
      "Please use the report_timing command first.\n");
  return false;
}

bool check_table_present(const TimingTable& table) {
  if (table_of_current_step(table)) return true;
  print_error(table.longest() ? "ERROR: Worst Case Delay Data Not Found.\n" : "ERROR: Best Case Delay Data Not Found.\n");
  return false;
}
