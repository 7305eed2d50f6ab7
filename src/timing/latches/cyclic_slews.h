// Slews of circuits with combinational and sequential cycles (handshake controllers,
// C-elements, latch pipelines), which the levelised walk cannot order: a breadth-first walk
// from the start points that re-visits a driver whenever one of its inputs was re-annotated
// and stops expanding a driver once its slews no longer grow. Only the setup table is iterated.
//
// A cycle whose slews keep growing, or the pessimistic setting that never reports a driver of
// a cycle settled, would walk forever: the walk is capped (cyclicslewsmaxwaves waves, and
// cyclicslewsvisitsperpin driver visits per gatepin) and fails when it reaches the cap.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

extern uint64_t cyclicslewsmaxwaves;
extern uint64_t cyclicslewsvisitsperpin;

// From the top-level inputs and every sequential-cell output; the level table is rebuilt and
// the table left in state 2. 1 on success, -1 after its ERROR line (a missing gatepin: the
// analysis is discarded; the cap: the table keeps the slews found so far).
int async_propagate_transition_iterative_BFS_longest(int step, int corner);
// The same walk with the CCS annotator. The entry point makes the level table when it is absent
// (an earlier run's levels stay) and the setup table when it is absent. 1 on success, -1 on
// failure, 0 for a table that is neither timing table.
class TimingTable;
int async_propagate_transition_iterative_BFS_CCS(TimingTable* table, int step, int corner);
int async_propagate_transition_iterative_BFS_CCS_longest(int step, int corner);
// From the given gatepins only; levels untouched, state unchanged. Sequential-cell pins are
// always expanded. 1 on success, -1 after its ERROR line.
int incremental_async_propagate_transition_iterative_BFS_longest(int step, const std::vector<hashref>& start,
                                                                 int corner);
