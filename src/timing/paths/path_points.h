// Which gatepins may start and end a timing path, as the path searches test a single pin: a
// top-level input or a pin of the clock network (a flip-flop clock pin once clocks were
// propagated in the table) starts a path; an input pin of a sequential cell or a top-level
// output ends one.
#pragma once

#include "netlist/keyed_table.h"
#include "timing/graph/timing_tables.h"

namespace path_points {
// 1 when the gatepin starts a timing path, else -1 (always -1 without a table). A gatepin that
// is neither a component pin nor a top-level port prints "ERROR: Cannot Find Gatepin!" (yellow).
int startpoint(const TimingTable* table, hashref g, int step);
// 1 when the gatepin ends a timing path, else -1; the unknown gatepin as above.
int endpoint(hashref g, int step);
// True for a cell that stops the searches: a flip-flop of the timing library, or, without a
// library, a cell whose name holds the flip-flop substring.
bool cell_is_flipflop(hashref libcell);
// The same, with latches (sequential cells without a flip-flop group) crossed as the path
// searches cross them.
bool cell_is_flipflop_group(hashref libcell);
}  // namespace path_points
