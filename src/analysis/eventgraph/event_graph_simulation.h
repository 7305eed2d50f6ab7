// The token game on the event graph, one synchronous step at a time, with its own marking (the
// graph is never changed).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "timing/eventgraph/event_graph.h"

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

// Firings so far of every node whose name, cut at its first '/', is `name`.
int get_total_event_occurrences(const std::string& name);
// The SPICE step after a token step: each fired event of a top-level input port becomes a
// breakpoint of the port's PWL source in the stimulus file (at the latest measured time of the
// events that enable it), each fired event of an output port a measurement statement in the
// measurement-command file (rewritten); `voltage` is the supply. Missing files are created
// empty. False after its ERROR line when a file cannot be written.
bool step_eventgraph_SPICE_pwl_file(const eventgraph_record& g, const std::string& stimulus,
                                    const std::string& measvalues, const std::string& meascommand,
                                    const std::vector<uint64_t>& fired, double voltage, int step);
// The PWL source lines of a stimulus file (with their line ends) and the measured values of a
// measurement file (name and seconds); nothing for a file that cannot be read.
std::vector<std::string> read_SPICE_pwl_stimulus(const std::string& file);
std::vector<std::pair<std::string, double>> read_SPICE_measurements(const std::string& file);
