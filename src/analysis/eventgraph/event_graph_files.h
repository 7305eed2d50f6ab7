// The event graph in and out of text: petrify .g signal transition graphs (with their signal
// lists and marking), graphviz dot graphs whose edge labels carry delays and tokens, and the .g
// and LPN Petri-net writers for the outside verification tools.
#pragma once

#include <string>
#include <string_view>

#include "timing/eventgraph/event_graph.h"

// 0 on success, -1 after the error lines; what was read so far stays in `g` and `s`.
int read_petrify_g_file(const std::string& path, eventgraph_record& g, signals_record& s);
// The same for the text of a .g file.
int read_petrify_g_text(std::string_view text, eventgraph_record& g, signals_record& s);
// Applies the text of a .marking section; false after the error line (the marking is then part-applied:
// the caller drops the graph).
bool petrify_g_file_parse_and_insert_markings(eventgraph_record& g, const std::string& marking);
// 0 on success, -1 after the error line.
int read_eventgraph_dot(const std::string& path, eventgraph_record& g);
// Parses a label "(d - Np)" into delay and tokens. A label that cannot be read, a negative delay,
// or a token count outside 0..EVENTGRAPH_MAX_TOKENS: false after the error line, both outputs
// unchanged.
bool parse_g_or_dot_file_edge_label(const std::string& label, double& delay, int64_t& tokens);

// The writers: `safenames` rewrites names for the outside tools, `scconly` writes only the
// strongly-connected part. False after the error line. The .g writer refuses a graph that its
// file would not give back when read (names that are no transitions of the signal lists, or
// with `safenames` names that the rewriting merges).
bool write_eventgraph_RETG_g(const std::string& path, const eventgraph_record& g, const signals_record* s,
                             bool safenames, bool scconly);
bool write_eventgraph_RETG_petrinet(const std::string& path, const eventgraph_record& g, bool safenames,
                                    bool scconly);

// A Petri net with places turned into an event graph: each place becomes the edges from its
// input to its output transitions with the place's tokens. False (nothing built) after the
// error line when two places are joined.
bool convert_ptnet_to_eventgraph(const eventgraph_record& net, eventgraph_record& out);
// Index of the first edge source -> destination, -1 (with a warning for a missing node) when none.
int64_t find_eventgraph_edge_from_to(const eventgraph_record& g, const std::string& source,
                                     const std::string& destination);
// Sets (or with `add` adds) the tokens of the edge source -> destination; false when no such edge.
bool insert_eventgraph_edge_tokens_num(eventgraph_record& g, long tokens, const std::string& source,
                                       const std::string& destination, bool add);
