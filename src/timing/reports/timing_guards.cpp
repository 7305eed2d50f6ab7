#include "timing/reports/timing_guards.h"

#include <algorithm>
#include <string>
#include <vector>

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
  const KeyedTable<ComponentRec>& components = design[step].components;
  // A component's answer is its library cell's: each cell is asked once, and the components
  // are read in the order their records lie in memory. Both analyses ask before and after
  // their walks.
  enum : int8_t { UNASKED = -1, NOTHING = 0, TIMED = 1, UNTIMED = 2 };
  std::vector<int8_t> answers(library.libhash.record_numbers(), UNASKED);
  auto answer = [&](hashref cell) -> int8_t {
    const uint32_t k = cell.bucket != 0 ? library.libhash.record_number(cell) : KeyedIndex::NO_RECORD;
    if (k < answers.size() && answers[k] != UNASKED) return answers[k];
    const libcell_record* lc = cell.bucket != 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
    // I/O stand-ins, fillers and other cells without signal pins have nothing to time.
    int8_t a = NOTHING;
    if (lc && std::any_of(lc->pins.begin(), lc->pins.end(), [](const libpin_record& p) {
          return p.direction == LIBPIN_INPUT || p.direction == LIBPIN_OUTPUT;
        }))
      a = cell_has_timing_data(cell.bucket, cell.slot) ? TIMED : UNTIMED;
    if (k < answers.size()) answers[k] = a;
    return a;
  };
  size_t cells = 0, untimed = 0;
  components.for_each_record([&](uint32_t, const KeyedSlot<ComponentRec>& sl) {
    if (sl.used != 1) return;
    const int8_t a = answer(sl.rec.libcell);
    cells += a != NOTHING;
    untimed += a == UNTIMED;
  });
  // The message names the first untimed cell in the table's own order.
  std::string first;
  bool named = false;
  if (untimed != 0)
    components.for_each([&](hashref, const KeyedSlot<ComponentRec>& sl) {
      if (named || answer(sl.rec.libcell) != UNTIMED) return;
      first = library.libhash.name(sl.rec.libcell);
      named = true;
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
