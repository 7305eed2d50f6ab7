// The token game on the event graph, one synchronous step at a time, with its own marking (the
// graph is never changed).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/eventgraph/event_graph.h"

// Starts a simulation of the graph: its marking, zeroed occurrence counts.
void initialise_eventgraph_simulation(const eventgraph_record& g);
// One step: every event enabled at the start of the step (no entering edge, or a token on each)
// fires; `fired` gets their indices. Starts a simulation first when the graph is another one
// than the simulated graph. Returns the number of events fired (0: the game is dead).
size_t step_eventgraph_tokens(const eventgraph_record& g, std::vector<uint64_t>& fired);
void dump_simulationeventgraph_tokens();
void dump_simulationeventgraph_nodeeventoccurrences();
// True while a simulation of exactly this graph runs.
bool simulating_eventgraph(const eventgraph_record& g);
