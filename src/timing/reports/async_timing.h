// The asynchronous mode of report_timing: the event-graph commands time the asynchronous
// controller, and the class of the design chooses how its datapath is timed.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

// Evaluates one composed command, each word passed verbatim; false when it failed.
bool evaluate_command_words(Tcl_Interp* interp, const std::vector<std::string>& words);

// Classifies the design after the event graph was timed (see
// annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest).
using eventgraph_design_classifier = int (*)(int step);

// Everything report_timing -async does between its switch scan and its CPU-time line:
// `passthrough` holds the words handed on to the composed commands, `target` the gatepin of
// "-to" (empty without). TCL_ERROR at the first composed command that fails.
int report_timing_async(Tcl_Interp* interp, const std::vector<std::string>& passthrough, const std::string& target,
                        bool savecycles, int step, eventgraph_design_classifier classify);
