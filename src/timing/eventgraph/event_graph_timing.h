// What the timing of an asynchronous circuit does with its event graph: binding its events to
// the netlist by name, and carrying the event offsets into the setup timing table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "timing/eventgraph/event_graph.h"

// A new, empty gatepin-to-event lookup ("ERROR: Gatepin Event Lookup is not empty!" first
// when one exists).
void init_gatepineventlookup(int step);
// Binds each event named after a top-level port (its name cut at the first '+', '-' or '~')
// to every component pin on the port's net: a+ the rise, a- the fall, a~ and a bare a both.
// eventgraphstate becomes 2; a component pin that cannot be found ends it after its ERROR.
void match_eventgraph_nodes_to_gatepins(eventgraph_record* g, int step);
// Binds a gatepin's transition (1 rise, 0 fall) to a node unless that pair is bound already,
// and lists the node under the gatepin. Nothing without a lookup.
void insert_gatepin_to_eventgraph_node(eventgraph_record& g, hashref gatepin, uint64_t node, int transition);
// The same with the gatepin's list of the lookup at hand.
void insert_gatepin_to_eventgraph_node(eventgraph_record& g, hashref gatepin, uint64_t node, int transition,
                                       gatepin_event_list& events);
// The lookup, gatepin by gatepin, then the bindings of every node of the graph.
void dump_gatepineventlookup(int step);
// Drops everything the netlist gave the graph: the lookup, the bindings, offsets, delays,
// tokens, paths and the period; the nodes, edges and strongly connected labels stay.
// eventgraphstate becomes 1.
void clear_eventgraph_all_annotation(int step);

// Appends "Edge <from> -> <to>" and the used gatepins of a path on one line.
void append_path_to_file(const std::vector<hashref>& path, const std::string& file, const std::string& from,
                         const std::string& to, int step);
// Appends "Path <number>: (<from> -> <to>)" and the used gatepins one per line between rules.
void append_gatepin_path_to_file(const std::vector<hashref>& path, int number, const std::string& file,
                                 const std::string& from, const std::string& to, int step);

// Appends a module and, depth first, every module instantiated below it.
void add_module_and_submodules_to_asyncmodules(hashref module, int step);
// 1 while no module is listed or when the gatepin's module is listed; 0 otherwise.
int gatepin_module_in_asynchronous_modules(hashref gatepin, int step);
void dump_asyncmodules(int step);

// Carries the event offsets into the setup table of the step (created when absent) as the
// arrivals of the bound gatepins; where an event output of the controller clocks flip-flops or
// enables latches outside the listed asynchronous modules, makes it an asynchronously generated
// clock with the graph's period and edges from the event offsets; keeps only the critical edges
// enabled; and classifies the design: 0 no datapath clocked by events, 2 flip-flops clocked by
// them, 3 latches enabled by them, 4 both; -1 when it cannot run (no graph, a fan-out gatepin
// that cannot be found).
constexpr int EVENTGRAPH_CLOCKS_NOT_BUILT = -2;  // no longer returned; kept for the callers' switch
int annotate_eventgraph_matched_gatepins_from_eventgraph_offsets_longest(int step);
// Moves the clocks from index `first` on by the earliest of their edges (kept as their
// asynchronous offset), each edge wrapped into its period.
void align_async_clocks(size_t first);
