// What the timing of an asynchronous circuit does with its event graph: binding its events to
// the netlist by name, and carrying the event offsets into the setup timing table.
#pragma once

#include <cstdint>
#include <string>

#include "analysis/eventgraph/event_graph.h"

// A new, empty gatepin-to-event lookup ("ERROR: Gatepin Event Lookup is not empty!" first
// when one exists).
void init_gatepineventlookup(int step);
// Binds each event named after a top-level port (its name cut at the first '+', '-' or '~')
// to every component pin on the port's net: a+ the rise, a- the fall, a~ and a bare a both.
// eventgraphstate becomes 2; a component pin that cannot be found ends it after its ERROR.
void match_eventgraph_nodes_to_gatepins(eventgraph_record* g, int step);

// Carries the event offsets into the setup table of the step (created when absent) as the
// arrivals of the bound gatepins, keeps only the critical edges enabled, and classifies the
// design: 0 no datapath clocked by events, 2 flip-flops clocked by them, 3 latches enabled
// by them, 4 both; -1 when it cannot run; EVENTGRAPH_CLOCKS_NOT_BUILT (nothing changed) when
// events of listed asynchronous modules would have to generate clocks, which is not built yet.
constexpr int EVENTGRAPH_CLOCKS_NOT_BUILT = -2;
int annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(int step);
