// Local timing: a small window of the timing graph round one component timed again instead of
// the whole design. The window is the drivers of the component's inputs (one level back, with
// their receivers) and the component with N levels of fan-out forward. Values outside the
// window are taken as they stand in the table; inside it arrivals, slews and loads are
// recomputed with the cell-delay and wire models in force, and every gatepin touched is handed
// back with a copy of its values from before, so that the caller can print or undo the change.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/restore_store.h"

class TimingTable;

struct local_timing_window {
  // The gatepins timed again, in the order they were reached, and the outputs of the last
  // level (annotated, their receivers not); each list ends with a none entry when not empty.
  hashref_list gatepins, endpoints;
  // Per entry of the lists above, the gatepin's setup values from before the call. A gatepin
  // listed again repeats its first copy, so that restoring the list in order undoes the call.
  std::vector<incrementalrestorehash_record> copies, endcopies;
};

// Times the window of `component` with `levels` forward levels in `table` (made for the step
// when absent). With `zerostart` the inputs of the backward drivers start from arrival 0, so
// the window's arrivals measure the local segment alone. Levels below 1: its ERROR line and
// nothing changes. The table's incremental delay queue is gone afterwards.
void get_local_timing_analysis(TimingTable& table, hashref component, int levels, local_timing_window& window,
                               bool zerostart, int corner, int step);
