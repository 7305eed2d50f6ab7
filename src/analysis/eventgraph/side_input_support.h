// Which top-level ports support the side inputs of the paths that leave a gatepin: the other
// inputs of every cell reached downstream must hold values that let a transition through, and
// those values come from the ports that drive them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Fills `gatepins` with the supporting top-level port gatepins (the start port never). With
// `iosuccessors` each port is replaced by the component pins it drives, and `ports` gets,
// parallel to them, the driving port's index in the top module. `allios` lets every netlist
// walk report every top-level port it meets. Returns the number of entries, or -1 after an
// ERROR line when a component pin has no gatepin.
int get_gatepin_side_input_support(hashref gatepin, std::vector<hashref>& gatepins, std::vector<uint64_t>& ports,
                                   bool allios, bool iosuccessors, int step);

struct eventgraph_record;
// The direction of the nearest event of `signal` met walking backwards from `start` (level by
// level; a node with several leaving edges waits until most of them have reached it): 1 a rise,
// 0 a fall, -1 when none is met. `includestart` lets the start event itself answer.
int get_side_input_event_direction(const eventgraph_record* g, uint64_t start, const std::string& signal,
                                   bool includestart);

struct signals_record;
// The state of every input and then every output signal of `s` (in list order, names in
// `names`) as the nearest events met walking backwards level by level from the start nodes
// leave them: 1 last seen rising, -1 falling, 0 unknown. With `stopatjoins` a node with two or
// more entering edges ends its branch. The walk stops when every state is known, a level is
// empty, or after as many levels as the graph has nodes (a cycle without some signal).
void get_eventgraph_all_signals_state_using_nodes_BFS(const eventgraph_record& g, const signals_record& s,
                                                      const std::vector<uint64_t>& start,
                                                      std::vector<signed char>& states,
                                                      std::vector<std::string>& names, bool stopatjoins);
