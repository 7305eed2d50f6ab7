#include "placement/tiers/tier_cut_size.h"

#include <algorithm>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"

namespace {

const std::vector<ccpin_entry>* pin_list(int fs, hashref c) {
  const auto& t = cccomponenthashp[fs];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket) || (*t)[c].cc.empty()) return nullptr;
  return &(*t)[c].cc;
}

const libcell_record* cell_of(int fs, hashref c) {
  const hashref lc = design[fs].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

uint64_t key(hashref c) { return (c.bucket << 32) | uint64_t(uint32_t(c.slot)); }

}  // namespace

void for_each_tier_cut_group(int fs, const std::function<void(const tier_cut_group&)>& f) {
  if (!cccomponenthashp[fs]) return;
  std::vector<hashref> members;
  tier_cut_group g;
  g.members = &members;
  const auto& portnets = moduleportsccp[fs];
  const uint64_t nports = topmodulemoduleportssize(fs);
  if (portnets && nports > 0) {
    const auto& ports = moduleports_of_record(fs);
    for (uint64_t i = 0; i < nports && i < portnets->size(); ++i) {
      members.clear();
      int drivers = 0;
      hashref driver;
      bool crosses = false;
      for (const ccportp_entry& e : (*portnets)[i].cc) {
        if (e.type != CC_ENTRY_COMPONENT) continue;
        members.push_back(e.ref);
        if (component_tier(e.ref) != fs) crosses = true;
        if (e.direction == LIBPIN_OUTPUT && pin_list(fs, e.ref)) {
          ++drivers;
          driver = e.ref;
        }
      }
      if (drivers > 1)
        print_error("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d "
                    "Component CCs!\n",
                    i < ports.size() ? ports[i].name.c_str() : "", drivers);
      g.port = true;
      g.portindex = i;
      g.owner = driver;
      g.libpin = -1;
      g.crosses = crosses;
      f(g);
    }
  }
  g.port = false;
  const bool reverse = topmodulecomponentshash[fs].built();
  std::vector<uint64_t> reached;
  design[fs].components.for_each([&](hashref c, auto&) {
    if (!(cc_component_state(fs, c) & CC_PLACED)) return;
    const std::vector<ccpin_entry>* list = pin_list(fs, c);
    if (!list) return;
    const int own = component_tier(c);
    const libcell_record* cell = cell_of(fs, c);
    auto opens = [&](const ccpin_entry& e) {
      return e.component == c && cell && e.libpin >= 0 && size_t(e.libpin) < cell->pins.size() &&
             cell->pins[size_t(e.libpin)].direction == LIBPIN_OUTPUT;
    };
    size_t i = 0;
    while (i < list->size()) {
      const int libpin = (*list)[i].libpin;
      size_t k = i + 1;
      members.clear();
      bool crosses = false;
      while (k < list->size() && !opens((*list)[k])) {
        members.push_back((*list)[k].component);
        if (component_tier((*list)[k].component) != own) crosses = true;
        ++k;
      }
      // A net that reaches a top-level output was counted with its port.
      reached.clear();
      const bool portnet = reverse && get_component_toplevel_pins_to_component_pin(c, libpin, reached, fs) > 0;
      if (!portnet) {
        g.owner = c;
        g.libpin = libpin;
        g.crosses = crosses;
        f(g);
      }
      i = k;
    }
  });
}

int64_t compute_cutsize(int fs) {
  if (!cccomponenthashp[fs]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return 0;
  }
  int64_t n = 0;
  for_each_tier_cut_group(fs, [&](const tier_cut_group& g) { n += g.crosses ? 1 : 0; });
  return n;
}

void tier_cut_index::build(int fs) {
  fs_ = fs;
  owner_.clear();
  first_.clear();
  members_.clear();
  cellgroups_.clear();
  for_each_tier_cut_group(fs, [&](const tier_cut_group& g) {
    const uint32_t id = uint32_t(owner_.size());
    // A port net's reference is the first tier, whatever cell drives it.
    owner_.push_back(g.port ? hashref{} : g.owner);
    first_.push_back(uint32_t(members_.size()));
    if (!g.port) cellgroups_.emplace_back(key(g.owner), id);
    for (const hashref m : *g.members) {
      members_.push_back(m);
      cellgroups_.emplace_back(key(m), id);
    }
  });
  first_.push_back(uint32_t(members_.size()));
  std::sort(cellgroups_.begin(), cellgroups_.end());
  cellgroups_.erase(std::unique(cellgroups_.begin(), cellgroups_.end()), cellgroups_.end());
}

int tier_cut_index::increment(hashref c, int target) const {
  const int now = component_tier(c);
  if (now == target || fs_ < 0) return 0;
  const uint64_t k = key(c);
  auto it = std::lower_bound(cellgroups_.begin(), cellgroups_.end(), std::make_pair(k, uint32_t(0)));
  int delta = 0;
  for (; it != cellgroups_.end() && it->first == k; ++it) {
    const uint32_t g = it->second;
    const hashref o = owner_[g];
    const bool owned = !o.none() && o == c;
    const int refnow = o.none() ? fs_ : component_tier(o);
    const int refafter = owned ? target : refnow;
    bool before = false, after = false;
    for (uint32_t m = first_[g]; m < first_[g + 1] && !(before && after); ++m) {
      const hashref x = members_[m];
      const int t = component_tier(x);
      if (t != refnow) before = true;
      if ((x == c ? target : t) != refafter) after = true;
    }
    delta += int(after) - int(before);
  }
  return delta;
}

int compute_component_incremental_cutsize(hashref c, int fs, int target) {
  tier_cut_index index;
  index.build(fs);
  return index.increment(c, target);
}
