// Event-graph edge delays measured on the netlist: every gate-level path between the gatepins
// bound to an edge's two events is timed with the slews the cyclic slew computation left in the
// setup table, and each edge keeps the largest path delay, the smallest one and the gatepins of
// the slowest path. The setup table's arrivals serve as scratch values and are 0 afterwards.
#pragma once

#include <string>
#include <vector>

#include "timing/eventgraph/event_graph.h"

// Annotates every edge; 1, or -1 when refused (no graph or no binding lookup, the path file not
// writable, a fan-out gatepin that cannot be found). eventgraphstate becomes 3. `file` (when not
// empty) is emptied and gets every path walked.
int automatic_event_graph_edge_delay_annotation(eventgraph_record* g, const std::string& file, int corner,
                                                bool verbose, int step);
// Times one path for one edge from a launch transition (1 rise, 0 fall) and stores the delays
// when they are worse (larger, or smaller for the minimum). 1, or -1 after its warning when the
// path does not belong to the edge.
int annotate_eventgraph_edge_delay_of_path(eventgraph_record& g, uint64_t edge, const std::vector<hashref>& path,
                                           int transition, int corner, bool verbose, int step);
// Times a path named pin by pin from an event's gatepin (launch transition 1 rise, 0 fall) with
// the library's delay tables, wires taken as zero; the first edge whose ends the path joins
// gets the delay when it is larger. 1, or -1 (the lines of the debug mode say why).
int annotate_eventgraph_edge_delay_of_path_gatepin_names(eventgraph_record& g, const std::vector<std::string>& names,
                                                         int transition, int corner, int step, bool debug);
// The rise and fall arrivals, slews and increments of a timed path.
void dump_path(const std::vector<hashref>& path, int step);
