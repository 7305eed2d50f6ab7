// What the multi-net growth asks of one output pin while it harvests a cluster's nets: the pin's
// fanout over the components taking part in the build, or its delay or slack in a timing table,
// each with whether every taking-part sink already lies in a cluster at the level or below (such
// a net has nothing left to offer). Also the sorted insertion of a harvested net into a net's
// list of additional nets.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

class TimingTable;

// The timing table extract_mlclusters chose for delay or slack sorting (null until then).
extern const TimingTable* mlcdelaygatepinhash;

// Sinks of library pin `libpin` of component c that take part (`considered` 1); covered is 1 when
// every one of them is in a cluster at level index `level` or below. No pin-level list: 0,
// covered 1.
uint64_t get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(hashref c, int libpin, int& covered,
                                                                               int level, int fs,
                                                                               const SideTable<uint8_t>& considered);
// The pin's delay (setup table: the later arrival; hold table: the earlier) or slack (the smaller
// of rise and fall in either table), with the same covered test. A missing table or gatepin: its
// message and the largest double, covered left as it was.
double get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered);
double get_component_output_pin_slack_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered);

// One additional net of a net's list: a component's output pin and its fanout, delay or slack.
struct mlclusternet {
  hashref component;
  int pin = 0;
  double value = 0;
};
// Descending fanout, a new entry after every entry of greater or equal fanout.
void mlclusternets_insert_sort_fanout(std::vector<mlclusternet>& nets, const mlclusternet& n);
// Ascending delay or slack, a new entry after every entry of smaller or equal value.
void mlclusternets_insert_sort_delay_or_slack(std::vector<mlclusternet>& nets, const mlclusternet& n);
