// What the event graph's structure alone gives: topological orders of the enabled edges,
// shortest delays along an order, offset distances, the cycle period with the offsets that
// realise it, the repair of a marking that leaves a cycle without tokens, the critical cycle
// and its listings.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "timing/eventgraph/event_graph.h"

// True with every node ordered by levels of the enabled subgraph; false (order cleared) when it
// has a cycle.
bool eventgraph_topological_sort(const eventgraph_record& g, std::vector<uint64_t>& order);
// The nodes that can be ordered (those on or behind a cycle are missing).
void eventgraph_topological_sort_ignore_cycles(const eventgraph_record& g, std::vector<uint64_t>& order);
// The mirror order from the sinks backwards; false when the enabled subgraph has a cycle.
bool eventgraph_reverse_topological_sort(const eventgraph_record& g, std::vector<uint64_t>& order);
// Shortest minimum-delay sum from source to destination along the order; -1 after the message.
int eventgraph_shortest_path_forward(const eventgraph_record& g, const std::vector<uint64_t>& order,
                                     const std::string& source, const std::string& destination, double& distance);
int eventgraph_shortest_path_backward(const eventgraph_record& g, const std::vector<uint64_t>& order,
                                      const std::string& source, const std::string& destination, double& distance);
// |x(a) - x(b)|; 0 after the error line when a node is missing.
double get_eventgraph_nodes_x_distance(const eventgraph_record& g, const std::string& a, const std::string& b);

// Results of eventgraph_period_computation besides the number of reductions (>= 0).
constexpr int64_t EVENTGRAPH_PERIOD_KNOWN = -1;   // computed before: nothing done
constexpr int64_t EVENTGRAPH_PERIOD_FAILED = -2;  // after the ERROR line; periodstate stays -1
// Computes the period, the offsets, the critical flags and the critical cycle; afterwards only
// the critical edges are enabled.
int64_t eventgraph_period_computation(eventgraph_record& g);
// Critical flags at the stored period; then only the critical edges stay enabled.
void compute_eventgraph_critical_edges(eventgraph_record& g);
// Gives every token-free feedback edge of the enabled subgraph one token; the feedback cycles
// go to the cycles file.
void mark_unmarked_feedbacks_eventgraph(eventgraph_record& g);
// Finds, lists (listing mode 1: with offsets) and stores the first cycle of the enabled
// subgraph; listing mode 0 also writes it to the cycles file (file mode 0 truncated, 1 appended).
// False after the error line when there is none.
bool detect_cycle_eventgraph(eventgraph_record& g, int filemode, int listingmode);
// 1 when the node is on the stored critical cycle.
int check_if_eventgraph_node_is_in_critical_cycle(uint64_t node);
// The delay listing of the stored critical cycle (nothing when none is stored).
void dump_critical_cycle(const eventgraph_record& g);
// The cycles file of the current flow step's design.
std::string eventgraph_cycles_file_path();
