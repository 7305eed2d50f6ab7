// The switches every legalisation command shares.
#pragma once

#include <tcl.h>

#include "shell/switches.h"

// "-order <0..3>": false after the usage (switch missing) or the reading or range error, or after
// the refusal of a "-timingdriven" word other than longest or shortest.
bool read_legalisation_order(const CommandArgs& args, int& order);
// How the run lines name an order (0..3): "All Orders.", "Increasing Order.", ...
const char* legalisation_order_text(int order);

// "-order <0..3> -blockagesmethod <0|1>", both required: false after the usage or an error.
bool read_legalisation_order_and_method(const CommandArgs& args, int& order, int& method);

// "-horizontal <n> -vertical <n> -target <density>", all required, as the legaliser's and the
// detailed placer's density bins take them: at least one bin across and up, the target from 0
// to 1. False after the usage or a reading or range error.
bool read_density_bins_switches(const CommandArgs& args, long& across, long& up, double& target);

// "-timingdriven <longest | shortest>": mode 1 or 2, with the design re-timed in full at once
// through the run's re-timing hook; mode 0 without the switch, mode 1 when it is the last word.
// Any other word is refused before anything changes. False after a refusal or when that analysis failed.
bool read_legalisation_timing_mode(Tcl_Interp* interp, const CommandArgs& args);
