// The reduced event/timing graph of a netlist: every gatepin a levelised outbound walk reaches
// gets a rise and a fall event; net edges join equal transitions of a driver and its loads, cell
// edges join an input to an output by the unateness of the arc between them. The same walk
// without events levelises the netlist and finds the barrier gatepins at which loops are cut.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/eventgraph/event_graph.h"

// 1: the automatic edge-delay annotation takes worst-case side-input transitions.
extern int enableWCtransitions;
// 1: only the part of the netlist on or behind loops gets events (the first pass levelises).
extern int eventgraphcyclic;
// 1: with asynchronous modules listed, top-level I/O gatepins still get events.
extern char eventgraphincludePIs;
// 1: the input ports of the asynchronous modules are start points too.
extern char eventgraphincludeasyncmoduleinputpins;

// Fills the given empty graph and the signal lists; the highest level reached, or -1 after the
// ERROR line (the setup timing table is then cleared). eventgraphisRETG becomes 1 on success.
int64_t extract_RETG(eventgraph_record& g, int step, int corner, bool verbose);
// The walk alone: levels and barrier gatepins, no events. Highest level or -1.
int64_t netlist_outbound_toposort(int step, int corner);

// The rise and fall events of a gatepin (signal type 1 for class 1, else 2), bound to it when
// new. -1 for an unused gatepin.
int create_gatepin_eventgraph_nodes(eventgraph_record& g, hashref gatepin, int signalclass, int step);
// Driver events to load events of the same transition.
void create_output_input_connection_eventgraph_edge(eventgraph_record& g, hashref output, hashref input, int step);
// Input events to output events through the cell's timing arcs at the corner.
void create_input_output_connection_eventgraph_edge(eventgraph_record& g, hashref input, hashref output, int corner,
                                                    int step);

// The commands' work: extract_eventgraph replaces graph, lookup and signal lists (resetting
// propagated timing first; a failed extraction leaves no graph); report_barrier_gatepins runs
// the walk. False after a failure.
bool extract_eventgraph(int step, bool verbose);
bool report_barrier_gatepins(int step);
