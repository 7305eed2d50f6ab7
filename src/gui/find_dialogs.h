// Find Gate and Find Net: a component or a gatepin of the current flow step looked up by name,
// what the netlist holds about it printed on the console. Nothing is selected or marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The dialogs (menu actions); they return at once, their response handlers print.
void findgateaction();
void findnetaction();

// What the answers print for a name; false after the not-found line.
bool find_gate_report(const std::string& name);
bool find_net_report(const std::string& name);

// One step of that mean: the mean of `count` lengths from the mean of the first count - 1.
uint64_t running_mean_length(uint64_t mean, uint64_t count, uint64_t length);
// The completion's minimum key length: the running mean of the name lengths, truncated at
// every step.
int completion_minimum_key_length(const std::vector<std::string>& names);
