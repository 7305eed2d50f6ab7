// The event graph drawn for the user: dot files of the whole graph with the analysis state of
// every edge, or with the critical cycle highlighted, converted to a PDF by graphviz.
#pragma once

#include <string>

#include "timing/eventgraph/event_graph.h"

// The plain drawing; false after the error line when the file cannot be written.
bool write_eventgraph_dot(const std::string& path, const eventgraph_record& g, const std::string& title);
// The drawing with the stored critical cycle highlighted (sequential cells drawn as boxes).
bool write_eventgraph_dot_critical_cycle(const std::string& path, const eventgraph_record& g,
                                         const std::string& title, int step);
