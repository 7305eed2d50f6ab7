#include "placement/cellgroups/cellgroup_strong_seeds.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/messages.h"

namespace {

// The sets of one module slot, numbered in the order they open. A merge keeps the smaller
// number: the larger set's members are spliced, in their order, onto the end of the smaller
// one, and the larger number then names the smaller set (union-find), so a merge costs O(1)
// whatever the sets' sizes.
class slot_sets {
 public:
  static constexpr int64_t NONE = -1;

  // The set the component joined in this slot (the set it now belongs to), or NONE.
  int64_t set_of(hashref c) const {
    const auto it = recorded_.find(c);
    return it == recorded_.end() ? NONE : find(it->second);
  }
  bool recorded(hashref c) const { return recorded_.count(c) != 0; }
  int64_t open() {
    parent_.push_back(int64_t(parent_.size()));
    head_.push_back(NONE);
    tail_.push_back(NONE);
    return int64_t(parent_.size()) - 1;
  }
  size_t count() const { return parent_.size(); }
  void join(hashref c, int64_t set) {
    recorded_[c] = set;
    const int64_t n = int64_t(pool_.size());
    pool_.push_back({c, NONE});
    if (tail_[set] == NONE)
      head_[set] = n;
    else
      pool_[tail_[set]].next = n;
    tail_[set] = n;
  }
  // Moves every member of `from` to the end of `into` (both representatives) and empties it.
  void merge(int64_t from, int64_t into) {
    if (from == into) return;
    if (head_[from] != NONE) {
      if (tail_[into] == NONE)
        head_[into] = head_[from];
      else
        pool_[tail_[into]].next = head_[from];
      tail_[into] = tail_[from];
    }
    head_[from] = tail_[from] = NONE;
    parent_[from] = into;
  }
  // The members of set k in order (empty for a set merged away).
  std::vector<hashref> members(int64_t k) const {
    std::vector<hashref> out;
    if (parent_[k] != k) return out;
    for (int64_t n = head_[k]; n != NONE; n = pool_[n].next) out.push_back(pool_[n].component);
    return out;
  }

 private:
  struct node {
    hashref component;
    int64_t next;
  };
  int64_t find(int64_t k) const {
    while (parent_[k] != k) {
      parent_[k] = parent_[parent_[k]];
      k = parent_[k];
    }
    return k;
  }
  std::unordered_map<hashref, int64_t, hashref_hash> recorded_;
  mutable std::vector<int64_t> parent_;
  std::vector<int64_t> head_, tail_;
  std::vector<node> pool_;
};

// The slot that recorded each component: a component another slot took counts as taken there,
// so its connections neither merge nor join sets of this slot.
using slot_owners = std::unordered_map<hashref, hashref, hashref_hash>;

// Builds the sets of one slot from the members of its groups and their connection lists.
void build_slot_sets(hashref module, const std::vector<cellgroup_record>& groups, slot_sets& sets, slot_owners& owners,
                     int step) {
  const CCComponentTable& cc = *cccomponenthash[step];
  auto here = [&](hashref c) {
    const auto it = owners.find(c);
    return it == owners.end() || it->second == module;
  };
  auto take = [&](hashref c, int64_t set) {
    sets.join(c, set);
    owners.emplace(c, module);
  };
  for (const cellgroup_record& g : groups)
    for (hashref c : g.members) {
      if (!here(c)) continue;
      const hashref_list& list = cc[c].cc;
      // The lowest-numbered set among c's own and those of its recorded connections.
      int64_t d = sets.set_of(c);
      for (hashref w : list) {
        if (!here(w)) continue;
        const int64_t e = sets.set_of(w);
        if (e != slot_sets::NONE && (d == slot_sets::NONE || e < d)) d = e;
      }
      // A cell without connections that nobody reached stays out of the groups.
      if (d == slot_sets::NONE) {
        if (list.empty()) continue;
        d = sets.open();
      }
      if (!sets.recorded(c)) take(c, d);
      for (hashref w : list) {
        if (!here(w)) continue;
        const int64_t e = sets.set_of(w);
        if (e == slot_sets::NONE)
          take(w, d);
        else if (e != d)
          sets.merge(e, d);
      }
    }
}

}  // namespace

bool extract_strongly_connected_cellgroups_from_intra_cluster_connections(int step) {
  if (plmodulesexist[step] == 0 || !plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Extract Strongly Connected Seed Groups.\n");
    return false;
  }
  if (plmodulecellgroups[step] != 1) {
    print_error("ERROR: Module Groups do not exist in Memory - Cannot Extract Strongly Connected Seed Groups.\n");
    return false;
  }
  if (CCstate[step] != CC_INTRAGROUP || !cccomponenthash_exists(step)) {
    print_error("ERROR: Cell Groups Connectivity Mode be set to Intra.\n");
    return false;
  }
  totalgroupedcells = 0;
  print_info("INFO: Extracting Strongly-Connected Seed Groups for N-level (%d) backwards connections.\n",
             intragroupconnectionslevels);
  const uint64_t before = get_total_level0_grouped_cells(step);
  slot_owners owners;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    if (r.cellgroups.empty()) return;
    slot_sets sets;
    build_slot_sets(m, r.cellgroups, sets, owners, step);
    std::vector<cellgroup_record> fresh;
    for (size_t k = 0; k < sets.count(); ++k) {
      std::vector<hashref> members = sets.members(int64_t(k));
      if (members.empty()) continue;
      cellgroup_record g;
      g.name = design[step].components.name(members[0]);
      g.members = std::move(members);
      fresh.push_back(std::move(g));
    }
    r.cellgroups = std::move(fresh);
    for (const cellgroup_record& g : r.cellgroups) {
      totalgroupedcells += g.members.size();
      print_added_group_line(g.members.size(), step);
    }
  });
  cellgroups_changed();
  print_info("INFO: N-level (%d) Strongly-Connected Seed Group Extraction Complete.\n", intragroupconnectionslevels);
  print_info(
      "INFO: Original Level 0 Seed Cells = %lu, Strongly-Connected Level 0 Seed Cells = %lu, Reduction Ratio "
      "= %.2f%%\n",
      (unsigned long)before, (unsigned long)totalgroupedcells,
      cellgroup_ratio(double(totalgroupedcells), double(before)));
  if (totalgroupedcells != 0) {
    plmodulecellgroups[step] = 1;
  } else {
    plmodulecellgroups[step] = 0;
    print_warning("WARNING: No Strongly-Connected Seed Groups Cells Extracted!\n");
  }
  return true;
}
