// The cyclic part of an event graph and its marking: the edges that lie on cycles ("strongly
// connected" edges), whether those cycles hang together, and the token game that makes a
// marking 1-bounded and reports deadlock and events that never fire.
#pragma once

#include <cstdint>
#include <vector>

#include "timing/eventgraph/event_graph.h"

// A cycle that begins with `startedge` (leaving `start`) and returns to `start`, found by a
// depth-first search: true with its nodes (start first) and edges (start edge first, closing
// edge last); false with both lists empty.
bool get_handle_DFS(const eventgraph_record& g, uint64_t start, uint64_t startedge, std::vector<uint64_t>& nodes,
                    std::vector<uint64_t>& edges);
// Labels every edge that lies on a cycle found from an edge not yet covered (stronglyconnected
// = 1; labels of earlier runs stay). 1 when at least two cycles were found and each shares an
// edge with another, else 0 (with a warning when there were two or more).
int compute_strongly_connected_RETG_edges(eventgraph_record& g);
// Plays the token game on the strongly connected edges, setting back to 1 every edge that would
// hold a second token. 1 when the marking was refined, 0 otherwise (also when skipped or
// unmarked), -1 after the ERROR line of a deadlock. The graph keeps the marking of the last firing.
int make_eventgraph_1_bounded(eventgraph_record& g);
