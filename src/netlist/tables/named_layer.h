// A library layer named by the user.
#pragma once

#include <string_view>

#include "netlist/tables/keyed_table.h"

// The layer of that name; false after "ERROR: Specified Layer <name>, does not exist!".
bool find_named_layer(std::string_view name, hashref& layer);
