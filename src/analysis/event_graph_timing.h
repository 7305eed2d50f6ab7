// What the timing of an asynchronous circuit does with its event graph: building a graph edge
// by edge, resetting its analysis results, binding its events to the netlist by name, its
// cycle period, and carrying the event offsets into the setup timing table.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/event_graph.h"

// Index of the event of that name, -1 when there is none.
int64_t find_eventgraph_node(const eventgraph_record& g, const std::string& name);
// Appends an event without bindings, or nothing ("ERROR: Node ... already exists") when one
// has the name; returns its index.
int64_t insert_eventgraph_node(eventgraph_record& g, const std::string& name);
// Appends an edge between two events, creating a missing event (source first); returns its
// index. Parallel edges are kept.
uint64_t insert_eventgraph_edge(eventgraph_record& g, const std::string& source, const std::string& destination,
                                int64_t tokens, double delay);

// Keeps events, edges and bindings; drops offsets, delays, tokens, critical marks and the
// period, and sets eventgraphstate to 1. Nothing without a graph.
void clear_eventgraph_state(int step);
// A new, empty gatepin-to-event lookup ("ERROR: Gatepin Event Lookup is not empty!" first
// when one exists).
void init_gatepineventlookup(int step);
// Binds each event named after a top-level port (its name cut at the first '+', '-' or '~')
// to every component pin on the port's net: a+ the rise, a- the fall, a~ and a bare a both.
// eventgraphstate becomes 2; a component pin that cannot be found ends it after its ERROR.
void match_eventgraph_nodes_to_gatepins(eventgraph_record* g, int step);

// The cycle period: the largest ratio of delay to tokens over the cycles, the offsets x that
// realise it and the critical edges. -1 when already computed since the last reset, 0 when a
// cycle holds no token (no period exists), else the number of refinement steps.
int64_t eventgraph_period_computation(eventgraph_record& g);

// Carries the event offsets into the setup table of the step (created when absent) as the
// arrivals of the bound gatepins, keeps only the critical edges enabled, and classifies the
// design: 0 no datapath clocked by events, 2 flip-flops clocked by them, 3 latches enabled
// by them, 4 both; -1 when it cannot run; EVENTGRAPH_CLOCKS_NOT_BUILT (nothing changed) when
// events of listed asynchronous modules would have to generate clocks, which is not built yet.
constexpr int EVENTGRAPH_CLOCKS_NOT_BUILT = -2;
int annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(int step);
