#include "placement/clustering/mlcluster_pin_queries.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

const TimingTable* mlcdelaygatepinhash = nullptr;

namespace {

// Walks the group of pin `libpin` in c's pin-level list, passing over every entry (self entries
// included) of a component that does not take part; `sink` is called for each taking-part sink.
template <class F>
void walk_considered_group(hashref c, int libpin, int fs, const SideTable<uint8_t>& considered, F&& sink) {
  const auto& t = cccomponenthashp[fs];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return;
  bool on = false;
  for (const ccpin_entry& e : (*t)[c].cc) {
    if (!considered[e.component]) continue;
    if (e.component == c) {
      if (e.libpin == libpin)
        on = true;
      else if (on)
        break;
    } else if (on) {
      sink(e.component);
    }
  }
}

void check_covered(hashref c, int libpin, int& covered, int level, int fs, const SideTable<uint8_t>& considered) {
  covered = 1;
  walk_considered_group(c, libpin, fs, considered, [&](hashref s) {
    int64_t found = -1;
    if (get_component_mlcluster(s, level, found, fs) == -1) covered = 0;
  });
}

// The timing record of the pin's gatepin, or null after the query's message.
const delaygatepinhash_record* pin_record(const TimingTable* table, hashref c, int libpin, int fs) {
  if (!table || !table->exists()) {
    print_error("ERROR: Timing Delay Data Not Found!\n");
    return nullptr;
  }
  std::string name = design[fs].components.name(c) + "/";
  const hashref lc = design[fs].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (cell && libpin >= 0 && size_t(libpin) < cell->pins.size()) name += cell->pins[size_t(libpin)].name;
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, fs) != 1 || !table->in_range(g)) {
    print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n", name.c_str());
    return nullptr;
  }
  return &(*table)[g];
}

}  // namespace

uint64_t get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(hashref c, int libpin, int& covered,
                                                                               int level, int fs,
                                                                               const SideTable<uint8_t>& considered) {
  uint64_t count = 0;
  covered = 1;
  walk_considered_group(c, libpin, fs, considered, [&](hashref s) {
    ++count;
    int64_t found = -1;
    if (get_component_mlcluster(s, level, found, fs) == -1) covered = 0;
  });
  return count;
}

double get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered) {
  const delaygatepinhash_record* r = pin_record(table, c, libpin, fs);
  if (!r) return DBL_MAX;
  const double value =
      table->longest() ? std::max(r->rise_arrival, r->fall_arrival) : std::min(r->rise_arrival, r->fall_arrival);
  check_covered(c, libpin, covered, level, fs, considered);
  return value;
}

double get_component_output_pin_slack_and_check_net_is_covered_by_mlclusters(const TimingTable* table, hashref c,
                                                                             int libpin, int& covered, int level,
                                                                             int fs,
                                                                             const SideTable<uint8_t>& considered) {
  const delaygatepinhash_record* r = pin_record(table, c, libpin, fs);
  if (!r) return DBL_MAX;
  // The most critical edge in either table: the smaller slack.
  const double value = std::min(r->rise_slack, r->fall_slack);
  check_covered(c, libpin, covered, level, fs, considered);
  return value;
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
