// The timing analyses of a timing-driven spreading run, shared by every loop that re-times the
// design between passes: the schedule (tdplacestaiterationinterval, tdplacemaxstaiterations;
// the first pass analyses), the analysis itself and the TNS and WNS progress files.
#pragma once

#include <cstdint>

#include "timing/propagation/timing_weights.h"

struct progress_file;

struct timing_schedule {
  int64_t countdown = 0;
  int analyses = 0;
  slack_thresholds slacks{0, 0, 0};
  double tns = 0, wns = 0;  // of the latest analysis
};

// A schedule whose first pass analyses.
timing_schedule start_timing_schedule();
// Whether this pass's turn will analyse (the design can be made ready for the analysis first).
bool timing_schedule_due(const timing_schedule& t);
// One pass's turn. True when an analysis ran: the design re-timed through the console command
// (which also back-annotates and keeps the slack tables the weights read), then TNS, WNS and the
// slack triple; with `publish` the triple also lands in tdmaxslack, tdminslack, tdslackthreshold
// (the enumerator builders read it there).
bool timing_schedule_pass(timing_schedule& t, bool publish, int step);
// TNS.temp and WNS.temp with their headers.
void open_timing_progress_files(progress_file& tns, progress_file& wns, int step);
