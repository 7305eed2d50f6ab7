// Assign resolution and wire processing: turn the wires of the module being read into
// gatepin connections, port gatepins and special nets of the flow step.
#pragma once

#include <string_view>

#include "netlist/tables/parse_tables.h"

// -1 when there is no list or two assigns share a destination (red message); else 0,
// with a warning for every port-to-port assign.
int check_assigns();
// 1 when candidate is one of wire's ancestors through the parent links.
int check_assign_fromwire_contained_in_towire_transitive_parent(hashref wire, hashref candidate);
// Resolves the assign list in order (merging internal wires, linking port wires).
void process_assigns(int step, std::string_view modulename);
// Turns every wire into direct connections (fewer than 128 gatepins) or a special net.
// 0 done; -1 when there is no wire table, no such module or a special net could not be
// stored. The direct connections are spread over up to `threads` threads.
int process_wires(int step, std::string_view modulename, int threads = 1);
