#include "timing/reports/topn_endpoints.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/launch_edges.h"
#include "timing/reports/path_dumps.h"

namespace {

std::array<topn_family, 6> families;

const char* const EMPTY_MESSAGES[] = {
    "ERROR: Longest Delay Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
    "ERROR: Shortest Delay Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
    "ERROR: Longest Slack Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
    "ERROR: Shortest Slack Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
    "ERROR: Longest Level Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
    "ERROR: Shortest Level Gate Pins are Empty - Cannot obtain Top %lu Paths!\n",
};

bool is_level_family(topn_family_kind k) { return k == TOPN_LONGEST_LEVELS || k == TOPN_SHORTEST_LEVELS; }

// The required time less the arrival of an end point's rise (rise true) or fall: for one that
// both clock edges reach, those of the edge whose check gave its slack.
double required_less_arrival(const TimingTable& table, hashref g, bool rise) {
  const delaygatepinhash_record& r = table[g];
  double required = rise ? r.rise_RAT : r.fall_RAT, arrival = rise ? r.rise_arrival : r.fall_arrival;
  edge_check(table, g, rise, required, arrival);
  return required - arrival;
}

const TimingTable& source_table(topn_family_kind k) {
  return k == TOPN_LONGEST_DELAY || k == TOPN_LONGEST_SLACK ? delaylongestgatepinhash : delayshortestgatepinhash;
}

bool source_present(topn_family_kind k, int step) {
  if (k == TOPN_LONGEST_LEVELS) return llgatepinhash != nullptr;
  if (k == TOPN_SHORTEST_LEVELS) return lsgatepinhash != nullptr;
  const TimingTable& t = source_table(k);
  if (!t.at_step(step)) return false;
  return (k != TOPN_LONGEST_SLACK && k != TOPN_SHORTEST_SLACK) || t.state == TABLE_REQUIRED;
}

// Descending families put larger values first.
bool descending(topn_family_kind k) { return k == TOPN_LONGEST_DELAY || k == TOPN_LONGEST_LEVELS; }
// Families in which, of equal values, the endpoint met later comes first.
bool later_first(topn_family_kind k) { return k != TOPN_SHORTEST_SLACK && k != TOPN_LONGEST_LEVELS; }

struct candidate {
  topn_family::entry e;
  size_t order;  // scan position
};

// The endpoint's value; false when it does not enter the family at all.
bool endpoint_value(topn_family_kind k, hashref g, topn_family::entry& e) {
  e.gatepin = g;
  if (is_level_family(k)) {
    const llgatepinhash_record* r =
        level_entry(k == TOPN_LONGEST_LEVELS ? llgatepinhash.get() : lsgatepinhash.get(), g);
    e.level = r ? r->level : 0;
    e.value = double(e.level);
    return k == TOPN_SHORTEST_LEVELS || e.level > 0;
  }
  const delaygatepinhash_record& r = source_table(k)[g];
  switch (k) {
    case TOPN_LONGEST_DELAY:
      if (r.constraint_flag == 0) return false;
      e.value = std::max(r.rise_arrival, r.fall_arrival);
      return e.value >= 0.0;  // NaN fails too
    case TOPN_SHORTEST_DELAY:
      if (r.constraint_flag == 0) return false;
      e.value = std::min(r.rise_arrival, r.fall_arrival);
      break;
    case TOPN_LONGEST_SLACK:
      if (r.constraint_flag <= 0) return false;
      e.value = std::min(required_less_arrival(source_table(k), g, true),
                         required_less_arrival(source_table(k), g, false));
      break;
    default:
      if (r.constraint_flag <= 0) return false;
      e.value = std::min(-required_less_arrival(source_table(k), g, true),
                         -required_less_arrival(source_table(k), g, false));
      break;
  }
  return !std::isnan(e.value);
}

// Every endpoint of the step in scan order: the top-level outputs in port order, then the input
// pins (library pin order) of the storage cells, bucket by bucket. False when a top-level
// output has no gatepin (after its ERROR line); `found` then holds what came before it.
bool scan_endpoints(topn_family_kind k, int step, std::vector<candidate>& found) {
  const DesignStep& d = design[step];
  const bool levels = is_level_family(k);
  std::string key;
  if (d.modules.valid(d.topmodule)) {
    const auto& top = d.modules.name(d.topmodule);
    for (const ModulePortEntry& port : d.modules[d.topmodule].ports) {
      if (port.direction != PORT_OUTPUT) continue;
      key.assign(top).append("/").append(port.name);
      hashref g;
      const bool ok = d.gatepins.find(key, g) ||
                      (!levels && get_gatepinhash_indices_from_hierarchy_name(key, g, step) == 1);
      if (!ok) {
        print_error("ERROR: Cannot Find Module Port Gatepin %s!\n", key.c_str());
        return false;
      }
      candidate c;
      if (endpoint_value(k, g, c.e)) found.push_back({c.e, found.size()});
    }
  }
  d.components.for_each([&](hashref, const KeyedSlot<ComponentRec>& slot) {
    const hashref cell = slot.rec.libcell;
    if (cell.bucket == 0 || !library.libhash.valid(cell)) return;
    if (levels) {
      if (!libcell_is_flipflop(cell)) return;
    } else {
      const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
      if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return;
    }
    for (const libpin_record& pin : library.libhash[cell].pins) {
      if (pin.direction != LIBPIN_INPUT) continue;
      key.assign(slot.name).append("/").append(pin.name);
      hashref g;
      if (!d.gatepins.find(key, g) && (levels || get_gatepinhash_indices_from_hierarchy_name(key, g, step) != 1)) {
        print_error("ERROR: Cannot Find Component Input Gatepin %s!\n", key.c_str());
        continue;
      }
      candidate c;
      if (endpoint_value(k, g, c.e)) found.push_back({c.e, found.size()});
    }
  });
  return true;
}

// The families name gatepins of the tables they were filled from: they go with them.
void on_timing_table(TimingTable&, TimingTableEvent event, int) {
  if (event == TimingTableEvent::Clear || event == TimingTableEvent::ErrorExit) clear_all_topn();
}
[[maybe_unused]] const bool listening = add_timing_table_listener(on_timing_table);

}  // namespace

topn_family& topn(topn_family_kind kind) { return families[kind]; }

double topn_initial_value(topn_family_kind kind) {
  switch (kind) {
    case TOPN_LONGEST_DELAY: return 0.0;
    case TOPN_LONGEST_LEVELS: return 0.0;
    case TOPN_SHORTEST_LEVELS: return double(topn_initial_level(kind));
    default: return DBL_MAX;
  }
}

uint64_t topn_initial_level(topn_family_kind kind) {
  return kind == TOPN_SHORTEST_LEVELS ? uint64_t(9223372036854775807LL) : 0;
}

topn_family::entry topn_family::at(uint64_t i) const {
  if (i < entries.size()) return entries[i];
  const topn_family_kind kind = topn_family_kind(this - families.data());
  entry e;
  e.value = topn_initial_value(kind);
  e.level = topn_initial_level(kind);
  return e;
}

void clear_topn(topn_family_kind kind) {
  std::vector<topn_family::entry>().swap(families[kind].entries);
  families[kind].size = 0;
}

void clear_all_topn() {
  for (int k = 0; k < 6; ++k) clear_topn(topn_family_kind(k));
}

void get_top_paths(topn_family_kind kind, uint64_t n, int step) {
  if (!source_present(kind, step)) {
    print_error(EMPTY_MESSAGES[kind], (unsigned long)n);
    return;
  }
  topn_family& f = families[kind];
  clear_topn(kind);
  f.size = n;
  if (n == 0) return;
  std::vector<candidate> found;
  if (!scan_endpoints(kind, step, found) && !is_level_family(kind)) {
    clear_topn(kind);
    return;
  }
  // A sort that keeps the documented order of equal values at any size.
  const bool desc = descending(kind), later = later_first(kind);
  auto before = [&](const candidate& a, const candidate& b) {
    if (is_level_family(kind)) {
      if (a.e.level != b.e.level) return desc ? a.e.level > b.e.level : a.e.level < b.e.level;
    } else if (a.e.value != b.e.value) {
      return desc ? a.e.value > b.e.value : a.e.value < b.e.value;
    }
    return later ? a.order > b.order : a.order < b.order;
  };
  const size_t keep = size_t(std::min<uint64_t>(n, found.size()));
  std::partial_sort(found.begin(), found.begin() + long(keep), found.end(), before);
  f.entries.reserve(keep);
  for (size_t i = 0; i < keep; ++i) f.entries.push_back(found[i].e);
}

std::vector<topn_path_component> create_top_longest_slack_paths_components_list(uint64_t n, int step) {
  std::vector<topn_path_component> list;
  get_top_longest_slack_paths(n, step);
  const topn_family& f = families[TOPN_LONGEST_SLACK];
  const TimingTable& table = delaylongestgatepinhash;
  if (f.entries.empty() || !table.at_step(step)) return list;
  std::unordered_map<hashref, size_t, hashref_hash> index;
  std::vector<path_point> path;
  for (const topn_family::entry& e : f.entries) {
    // The worse edge first; equal slacks start on fall.
    const int rise =
        required_less_arrival(table, e.gatepin, false) > required_less_arrival(table, e.gatepin, true) ? 1 : 0;
    walk_path_backward(table, e.gatepin, rise, step, false, path);
    for (const path_point& p : path) {
      hashref c;
      if (get_component_from_gatepin(p.gatepin, c, step) != 1) continue;
      const auto it = index.find(c);
      if (it != index.end()) {
        ++list[it->second].count;
      } else {
        index.emplace(c, list.size());
        list.push_back({c, p.gatepin, 1});
      }
    }
  }
  return list;
}
