// Settings the propagation engines read.
#pragma once

#include <cstdint>

// ICVactive (1 while the iterative latch analysis runs: clock domains are neither copied nor
// compared, clock sources take their edge times even with several clocks) is the delay
// calculation's.
#include "timing/delay/output_annotation.h"

// timing_run_mode: 1 full propagation, 2 incremental update (set by the delay command).
enum timing_run_mode { TIMINGMODE_FULL = 1, TIMINGMODE_INCREMENTAL = 2 };
extern int timingmode;

// The corner the timing-driven optimisers (legalisers, detailed placement) time at.
extern int timingoptimisationcorner;
