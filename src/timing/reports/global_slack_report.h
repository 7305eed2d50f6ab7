// The global slack report of a timing table: per gatepin the rise and fall slack and arrival, as
// aligned columns.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// `gatepins` (in their order, repeats kept) or, when null, every used gatepin of the step. rise
// and fall choose the edges (neither: both). A table without slacks prints "ERROR: Setup Slack
// Info NOT Present!" (hold: "ERROR: Hold Slack Info NOT Present!") instead and answers false.
bool dump_global_slack(const TimingTable& table, const std::vector<hashref>* gatepins, bool rise, bool fall, int step);
inline bool dump_global_slack_longest(const std::vector<hashref>* gatepins, bool rise, bool fall, int step) {
  return dump_global_slack(delaylongestgatepinhash, gatepins, rise, fall, step);
}
inline bool dump_global_slack_shortest(const std::vector<hashref>* gatepins, bool rise, bool fall, int step) {
  return dump_global_slack(delayshortestgatepinhash, gatepins, rise, fall, step);
}
