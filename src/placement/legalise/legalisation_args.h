// The switches every legalisation command shares.
#pragma once

#include "shell/switches.h"

// "-order <0..3>": false after the usage (switch missing) or the reading or range error.
bool read_legalisation_order(const CommandArgs& args, int& order);
// How the run lines name an order (0..3): "All Orders.", "Increasing Order.", ...
const char* legalisation_order_text(int order);

// "-order <0..3> -blockagesmethod <0|1>", both required: false after the usage or an error.
bool read_legalisation_order_and_method(const CommandArgs& args, int& order, int& method);
