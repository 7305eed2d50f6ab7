// The path ends of a trace command: one of -from/-rise_from/-fall_from and one of
// -to/-rise_to/-fall_to, each naming a gatepin.
#pragma once

#include <string>

#include "shell/switches.h"
#include "timing/paths/gate_path_tracing.h"

// Fills r.from, r.to and their transitions from the words, looked up in r.step, and the two names
// as given. False after the ERROR line for a missing or unknown end (the start is checked first).
bool read_trace_ends(const CommandArgs& args, trace_request& r, std::string& fromname, std::string& toname);
