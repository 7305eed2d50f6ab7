// Logic cones: the gatepins that reach a gatepin through combinational logic (backward, fan-in)
// or that it reaches (forward, fan-out). The walks cross nets and combinational cells, include
// but do not cross flip-flops, and include top-level ports where they stop. The timing table
// names the analysis: it selects the level table (for ordering), the constants (for the dumps)
// and nothing else; the walks never change timing data.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"

// The cone of `start`, each gatepin once: the start gatepin first, then the others in the order
// the walk met them, or, with `sortbylevel`, by level (of the table's analysis) and name. Empty
// for a start pin of inout or unknown direction, and when the walk met a connection to a
// gatepin the gatepin table does not hold (its red line is printed; nothing else is touched).
// Prints "INFO: Getting ... Logic Cone ..." for a non-empty cone.
void get_backward_logic_cone_to_gatepin(const TimingTable& table, hashref start, hashref_list& cone, bool sortbylevel,
                                        int step);
void get_forward_logic_cone_from_gatepin(const TimingTable& table, hashref start, hashref_list& cone, bool sortbylevel,
                                         int step);

// The backward cone visited by levels from the deepest down, appended to `cone` in visiting
// order (deepest first). Nothing without the analysis' level table. A gatepin whose level is
// beyond the deepest level of the analysis, or met after its level was visited, is visited
// with the level being processed, so nothing is lost.
void get_backward_logic_cone_to_gatepin_levelised(const TimingTable& table, hashref start, hashref_list& cone,
                                                  int step);

// Print the cone level by level ("Level: %lu" after a divider, then "Gatepin: %s" lines, with
// ", Value 1'b0" etc. when `constants`). Needs propagated constants in the table.
void dump_backward_logic_cone_constants_to_gatepin(const TimingTable& table, hashref start, bool constants, int step);
void dump_forward_logic_cone_constants_from_gatepin(const TimingTable& table, hashref start, bool constants, int step);

// The level table of the table's analysis, or nullptr.
level_table* analysis_level_table(const TimingTable& table);
// The deepest level of the analysis.
uint64_t analysis_deepest_level(const TimingTable& table);
// The level of a gatepin (0 without a table or an entry).
uint64_t gatepin_level(const level_table* levels, hashref g);

// Orders gatepins by ascending level, then by name (strcmp order). O(n log n) whatever the keys.
void sort_gatepins_by_level_and_name(const level_table* levels, hashref_list& list, int step);

// True for a cell that stops the searches: a flip-flop of the timing library, or, without a
// library, a cell whose name holds the flip-flop substring.
bool cell_is_flipflop(hashref libcell);
// The same, with latches (sequential cells without a flip-flop group) crossed as the path
// searches cross them.
bool cell_is_flipflop_group(hashref libcell);
