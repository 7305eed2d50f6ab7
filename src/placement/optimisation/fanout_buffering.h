// Maximum-fanout repair: a driver pin with more sinks than a maximum gets buffers in front of
// groups of its sinks, level after level, until no driver of the tree drives more than the
// maximum; and the estimate of how many buffers that takes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// fanout_splitting_method
enum fanout_splitting_method { FANOUT_ARBITRARY = 1, FANOUT_CAPACITANCE = 2, FANOUT_SLEW = 3 };

// The driver's sinks: the receivers of its net, component input pins and top-level output
// ports, across module ports whichever module they sit in (what list_gatepin_connections lists).
std::vector<hashref> gatepin_fanout_sinks(hashref driver, int step);
// Their number.
uint64_t gatepin_fanout_count(hashref driver, int step);

// Buffers one level needs for `fanout` sinks: one per `maximum` sinks, a remainder of exactly
// one sink staying on the driver.
uint64_t fanout_groups(uint64_t fanout, uint64_t maximum);

// Splits the driver's sinks by buffers of `cellname` until it drives at most `maximum`. 0 on
// success (the slew method changes nothing), -1 after an ERROR line (buffers already inserted
// stay). A maximum below 2 is refused: one sink per buffer never reduces a level. Sinks in
// another module than the driver get buffers of their own module, each in front of sinks of one
// wire; a net that reaches more wires than the maximum is refused before anything changes.
int drc_fix_gatepin_fanout(hashref driver, const char* cellname, int maximum, int method, int step);
// The buffers each pass of the arbitrary repair (drc_fix_gatepin_fanout, FANOUT_ARBITRARY)
// inserts for the driver, worked out from the receivers' counts per wire by the same grouping,
// without changing anything; refused (ERROR, false) where the repair refuses.
bool plan_arbitrary_fanout_repair(hashref driver, int maximum, std::vector<uint64_t>& levels, int step);
// Prints the buffers of each level of the arbitrary repair and their total; refused (ERROR,
// false) where the repair refuses.
bool dump_max_fanout_buffers(hashref driver, int maximum, int step);

// One capacitance per sink in order: the pin capacitance (the mean of its edge values, taking
// the bound of a range that suits the analysis, when it is 0); -1 for a sink that is no
// component pin. Nothing after an ERROR line.
std::optional<std::vector<double>> get_gatepins_list_capacitance_values(const TimingTable& table,
                                                                        const std::vector<hashref>& sinks, int corner,
                                                                        int step);
// Sorts the sinks and their capacitances together by ascending capacitance (equal values keep
// their order).
void quicksort_gatepin_list_by_capacitance(std::vector<hashref>& sinks, std::vector<double>& capacitances);
