#include "timing/reports/timing_guards.h"

#include <algorithm>
#include <string>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

bool check_library_loaded() {
  if (libcornerscount != 0) return true;
  print_error("ERROR: No Timing Library Loaded.\n");
  return false;
}

bool check_components_timed(int step) {
  size_t cells = 0, untimed = 0;
  std::string first;
  design[step].components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
    const hashref cell = sl.rec.libcell;
    const libcell_record* lc = cell.bucket != 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
    // I/O stand-ins, fillers and other cells without signal pins have nothing to time.
    if (!lc || std::none_of(lc->pins.begin(), lc->pins.end(), [](const libpin_record& p) {
          return p.direction == LIBPIN_INPUT || p.direction == LIBPIN_OUTPUT;
        }))
      return;
    ++cells;
    if (cell_has_timing_data(cell.bucket, cell.slot)) return;
    if (untimed++ == 0) first = library.libhash.name(cell);
  });
  if (untimed == 0) return true;
  if (untimed == cells) {
    print_error(
        "ERROR: No Component has Timing Data: the Library Cells of all %zu Components (%s, ...) are missing from the "
        "Loaded Timing Library.\n",
        cells, first.c_str());
    return false;
  }
  print_warning(
      "WARNING: %zu of %zu Components have no Timing Data in the Loaded Timing Library (%s, ...): their Paths are "
      "NOT Timed.\n",
      untimed, cells, first.c_str());
  return true;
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
