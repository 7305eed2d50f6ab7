// What the latch commands share: their corner switch, the guards of the latch graph, the
// lookup of a latch by its instance name and the data input of a capturing latch.
#pragma once

#include <string>

#include "netlist/tables/keyed_table.h"
#include "shell/switches.h"

struct latch_record;

// Between lo and hi words with "-corner" present after the command word, else the usage
// answer. The corner is read as an integer (0 when it is none); a corner outside the loaded
// library is refused with "ERROR: Invalid Corner Number.".
bool latch_corner_args(const CommandArgs& args, int lo, int hi, int& corner);
// "ERROR: No Latch Graph Available." without one.
bool check_latch_graph();
// The latch of an instance name, or false after `error` (a format with one %s).
bool find_named_latch(const std::string& name, const char* error, hashref& out);
// The data-input gatepin of a capturing latch (its last data_in attribute): false after
// "ERROR: Cell %s is NOT Sequential!" or the floating-output warning.
bool capture_data_gatepin(hashref latch, hashref& out);
// The nine times of a latch, one line each, after "Latch Graph Timing Info:".
void print_latch_times(const latch_record& l);
