// SET analyses: generation and propagation of many scenarios at once. Exhaustive: every
// combinational cell output for every particle profile; heuristic: the listed gatepins for the
// listed profiles (kept scenarios are run again too).
#pragma once

#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"

// A used component output pin of a used cell with timing data and at least one input pin, the
// cell not sequential: what the exhaustive analysis strikes.
bool is_SET_generation_target(hashref g, int step);
// method: 0 library resistance, 1 Elmore. 0, or -1 when a scenario could not be made, generated (a
// pulse file not written included) or propagated: the others are still analysed and reported.
int exhaustive_SET_analysis(const std::string& waveforms, const std::string& pwls, int method, int step, int corner);
int heuristic_SET_analysis(const std::vector<int>& profiles, const std::vector<hashref>& gatepins,
                           const std::string& waveforms, const std::string& pwls, int method, int step, int corner);
