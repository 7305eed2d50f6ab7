// The checks that the timing report commands share: each prints its refusal once, in red, and
// answers false; the handler then returns TCL_ERROR.
#pragma once

#include "timing/graph/timing_tables.h"

// "ERROR: No Timing Library Loaded." unless a library corner is loaded.
bool check_library_loaded();
// The components of the step whose library cell has signal pins but no timing data in the loaded
// Liberty files drop out of the analysis: "WARNING: %zu of %zu Components have no Timing Data
// ..." with their count; when no such component has timing data, an ERROR line and false.
bool check_components_timed(int step);
// True when the table was built for the current flow step.
bool table_of_current_step(const TimingTable& table);
// True when the setup or the hold table of the current flow step holds required times and slacks.
bool timing_results_present();
// The timing guard: "ERROR: Delay/Slack Information NOT Present! ..." unless
// timing_results_present().
bool check_timing_present();
// "ERROR: Worst Case Delay Data Not Found." (setup) or "ERROR: Best Case Delay Data Not Found."
// (hold) unless the table was built for the current flow step.
bool check_table_present(const TimingTable& table);
