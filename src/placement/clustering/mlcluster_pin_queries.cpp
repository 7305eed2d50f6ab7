#include "placement/clustering/mlcluster_pin_queries.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/component_output.h"

const TimingTable* mlcdelaygatepinhash = nullptr;

namespace {

// Whether every taking-part sink of the pin's net has a cluster at the level (covered 1, else
// 0); returns the number of those sinks.
uint64_t check_covered(hashref c, int libpin, int& covered, int level, int fs, const SideTable<uint8_t>& considered) {
  uint64_t count = 0;
  covered = 1;
  auto takes_part = [&](hashref m) { return considered[m] != 0; };
  for_each_component_pin_sink(c, libpin, fs, takes_part, [&](hashref s) {
    ++count;
    int64_t found = -1;
    if (get_component_mlcluster(s, level, found, fs) == -1) covered = 0;
  });
  return count;
}

// The timing record of the pin's gatepin, or null after the query's message.
const delaygatepinhash_record* pin_record(const TimingTable* table, hashref c, int libpin, int fs) {
  if (!table || !table->exists()) {
    print_error("ERROR: Timing Delay Data Not Found!\n");
    return nullptr;
  }
  hashref g;
  return find_component_pin_gatepin(c, libpin, fs, g, table) ? &(*table)[g] : nullptr;
}

// The pin's timing value by `value` of its record, and whether its net is covered; DBL_MAX
// after the query's message when the pin has no record.
template <class Value>
double pin_value_and_cover(const TimingTable* table, hashref c, int libpin, int& covered, int level, int fs,
                           const SideTable<uint8_t>& considered, Value&& value) {
  const delaygatepinhash_record* r = pin_record(table, c, libpin, fs);
  if (!r) return DBL_MAX;
  const double v = value(*r);
  check_covered(c, libpin, covered, level, fs, considered);
  return v;
}

}  // namespace

uint64_t get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(hashref c, int libpin, int& covered,
                                                                               int level, int fs,
                                                                               const SideTable<uint8_t>& considered) {
  return check_covered(c, libpin, covered, level, fs, considered);
}

double get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered) {
  return pin_value_and_cover(table, c, libpin, covered, level, fs, considered, [&](const delaygatepinhash_record& r) {
    return table->longest() ? std::max(r.rise_arrival, r.fall_arrival) : std::min(r.rise_arrival, r.fall_arrival);
  });
}

double get_component_output_pin_slack_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered) {
  // The most critical edge in either table: the smaller slack.
  return pin_value_and_cover(table, c, libpin, covered, level, fs, considered, [](const delaygatepinhash_record& r) {
    return std::min(r.rise_slack, r.fall_slack);
  });
}

void mlclusternets_insert_sort_fanout(std::vector<mlclusternet>& nets, const mlclusternet& n) {
  nets.insert(std::upper_bound(nets.begin(), nets.end(), n,
                               [](const mlclusternet& a, const mlclusternet& b) { return a.value > b.value; }),
              n);
}

void mlclusternets_insert_sort_delay_or_slack(std::vector<mlclusternet>& nets, const mlclusternet& n) {
  nets.insert(std::upper_bound(nets.begin(), nets.end(), n,
                               [](const mlclusternet& a, const mlclusternet& b) { return a.value < b.value; }),
              n);
}
