// Full forward timing propagation: arrivals and slews of every gatepin reached from the timing
// start points (top-level inputs, undriven module ports, outputs of sequential cells), in
// topological order, wave by wave. A combinational output becomes a driver once every live
// input of its cell has arrived, so each driver is annotated once, after all its fan-in.
#pragma once

#include <cstdint>

class TimingTable;

// The deepest level of the last full setup and hold propagation.
extern uint64_t maxlllevel;
extern uint64_t maxlslevel;

// The deepest level found (0 or more) with the table in state 3, or -1 after its ERROR line:
// a start point or receiver without gatepin discards the analysis (the caller must not use the
// table); a failed driver annotation leaves the table as far as it got, not in state 3.
int64_t propagate_delay_BFS(TimingTable& table, int step, int corner);
int64_t propagate_delay_longest_BFS(int step, int corner);
int64_t propagate_delay_shortest_BFS(int step, int corner);
