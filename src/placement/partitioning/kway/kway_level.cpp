#include "placement/partitioning/kway/kway_level.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/kway/unfold.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

// Efforts: 0 low, 1 normal, 2 high, 3 ultra, 4 custom (the user's own settings stay).
int get_kwaypartitioning_level_heap_size_strategy(int effort, int fs) {
  switch (effort) {
    case 0:
    case 1:
      mlobjectkwaypartheapsizestartegy[fs] = 1;
      print_info("INFO: Heap size strategy: normal_density selection\n");
      break;
    case 2:
    case 3:
      mlobjectkwaypartheapsizestartegy[fs] = 2;
      print_info("INFO: Heap size strategy: high_density selection\n");
      break;
    case 4: print_info("INFO: Heap size strategy: Custom selection\n"); break;
    default: break;
  }
  return 0;
}

int get_kwaypartitioning_level_timeout_value(int effort, int fs) {
  static const double seconds[] = {30.0, 60.0, 90.0, 120.0};
  if (effort >= 0 && effort <= 3) {
    kwaypartiterationtimeout[fs] = seconds[effort];
    print_info("INFO: Timeout set for: %d seconds\n", int(seconds[effort]));
  } else if (effort == 4) {
    kwaypartiterationtimeout[fs] = DBL_MAX;
    print_info("INFO: Timeout set for: UNLIMITED\n");
  }
  return 0;
}

namespace {

uint64_t level_offset(int fs) { return mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs); }
uint64_t level_size(int fs) { return mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs); }

// "INFO: Movable Objects: <selection>" stays open for the bound that may follow it; a warning or
// an error of the list builders ends it first, so that it starts a line of its own.
bool selection_line_open = false;
void end_selection_line() {
  if (!selection_line_open) return;
  printf("\n");
  selection_line_open = false;
}

// The mlpartition of a name of the level through its lookup cell (-1: in none); false when the
// name is not in the level's lookup, with the bucket's position in the whole table.
bool partition_of_name(const std::string& name, int& partition, uint64_t& where, int fs) {
  const uint64_t size = level_size(fs), offset = level_offset(fs);
  uint64_t bucket = 0;
  int slot = 0, found = 0;
  mlobjects_lookup_find(mlobjectsCCs[fs], name, size, offset, bucket, slot, found);
  where = offset + bucket;
  if (!found) return false;
  const auto& lookup = mlpartitionslookuphash[fs];
  partition = bucket < lookup.size() && size_t(slot) < lookup[bucket].size() ? lookup[bucket][size_t(slot)] : -1;
  return true;
}

// Whether m has a connection on one side into another mlpartition; -1 on a name not found.
int on_cut(uint64_t m, bool aux, int fs) {
  const uint64_t offset = level_offset(fs);
  const mlobjects_graph& side = aux ? mlobjectsCCsaux[fs] : mlobjectsCCs[fs];
  uint64_t where = 0;
  auto missing = [&](const std::string& name) {
    end_selection_line();
    if (aux) print_error("ERROR: Inconsistency between mlobjectsCCsaux and mlobjectsCCslookuphash\n");
    else
      print_error("ERROR: Inconsistency between mlobjectsCCs and mlobjectsCCslookuphash. Searching for %s in hash %lu\n",
                  name.c_str(), (unsigned long)where);
    return -1;
  };
  int own = -1;
  const std::string name = get_mlobjectsCCs_mlobject_name(m, offset, fs);
  if (!partition_of_name(name, own, where, fs)) return missing(name);
  if (offset + m >= side.records.size()) return 0;
  for (const mlobject_connection& c : side.records[offset + m].ccs) {
    const std::string other = mlobject_name(c.type, c.id, fs);
    int p = -1;
    if (!partition_of_name(other, p, where, fs)) return missing(other);
    if (p != own) return 1;
  }
  return 0;
}

void inconsistent(std::vector<uint64_t>& list, uint64_t& count, int fs) {
  const int level = mlobjectsmlpartitioninglevel[fs];
  dump_mlobjectsCCslookuphash(level, fs);
  dump_mlobjectsCCslookuphashaux(level, fs);
  std::vector<uint64_t>().swap(list);
  count = 0;
}

// The mlpartition of every mlobject of the level by its index, read in one walk over the
// level's lookup (names are unique in a level, so each slot holds its mlobject's index): the
// same cells the names lead to, without building and hashing a name per connection.
struct level_partitions {
  std::vector<int> partition;
  std::vector<char> reached;
  explicit level_partitions(int fs) {
    const uint64_t size = level_size(fs), offset = level_offset(fs);
    const mlobjects_graph& g = mlobjectsCCs[fs];
    const auto& lookup = mlpartitionslookuphash[fs];
    partition.assign(size, -1);
    reached.assign(size, 0);
    for (uint64_t b = 0; b <= size && offset + b < g.lookup.size(); ++b) {
      const auto& slots = g.lookup[offset + b].slots;
      for (size_t s = 0; s < slots.size(); ++s) {
        if (slots[s].used != 1 || slots[s].index < int64_t(offset) || uint64_t(slots[s].index) - offset >= size) continue;
        const uint64_t m = uint64_t(slots[s].index) - offset;
        reached[m] = 1;
        partition[m] = b < lookup.size() && s < lookup[b].size() ? lookup[b][s] : -1;
      }
    }
  }
  // Whether m has a connection on one side into another mlpartition; -1 where the lookup lacks
  // m or a target (on_cut then names it).
  int on_cut(uint64_t m, const mlobjects_graph& side, uint64_t offset) const {
    if (m >= reached.size() || !reached[m]) return -1;
    const int own = partition[m];
    if (offset + m >= side.records.size()) return 0;
    for (const mlobject_connection& c : side.records[offset + m].ccs) {
      if (c.index < offset || c.index - offset >= reached.size() || !reached[c.index - offset]) return -1;
      if (partition[c.index - offset] != own) return 1;
    }
    return 0;
  }
};

// The mlobjects of `candidates` (all of the level when null) with a connection on one side into
// another mlpartition, in their order, tested side by side; false after the inconsistency's
// messages.
bool collect_on_cut(const std::vector<uint64_t>* candidates, bool aux, std::vector<uint64_t>& list, uint64_t& count,
                    int fs) {
  const level_partitions parts(fs);
  const uint64_t offset = level_offset(fs);
  const mlobjects_graph& side = aux ? mlobjectsCCsaux[fs] : mlobjectsCCs[fs];
  const int64_t n = int64_t(candidates ? candidates->size() : level_size(fs));
  std::vector<int8_t> cut(size_t(n), 0);
#pragma omp parallel for schedule(static, 4096) num_threads(std::max(1, maxthreads))
  for (int64_t i = 0; i < n; ++i)
    cut[size_t(i)] = int8_t(parts.on_cut(candidates ? (*candidates)[size_t(i)] : uint64_t(i), side, offset));
  for (int64_t i = 0; i < n; ++i) {
    const uint64_t m = candidates ? (*candidates)[size_t(i)] : uint64_t(i);
    if (cut[size_t(i)] < 0) {
      // The name walk finds what is missing and says it.
      on_cut(m, aux, fs);
      inconsistent(list, count, fs);
      return false;
    }
    if (cut[size_t(i)]) {
      list.push_back(m);
      ++count;
    }
  }
  return true;
}


}  // namespace

int get_mlobjects_on_cut(std::vector<uint64_t>& list, uint64_t& count, int fs) {
  return collect_on_cut(nullptr, false, list, count, fs) ? 1 : 0;
}

int get_unfolded_mlobjects_on_cut(std::vector<uint64_t>& list, uint64_t& count, int fs) {
  std::vector<uint64_t>().swap(list);
  count = 0;
  return collect_on_cut(&unfoldedmlobjectsindexes[fs], true, list, count, fs) ? 1 : 0;
}

int get_mlobjectslist_from_mlpartitions_and_unfolded_mlobjects(int strategy, std::vector<uint64_t>& list,
                                                                uint64_t& count, int fs) {
  std::vector<uint64_t>().swap(list);
  count = 0;
  auto missing = [&] {
    if (unfoldedmlobjectsindexesexist[fs]) return false;
    end_selection_line();
    print_error("ERROR: Unfolded mlobjects do not exists\n");
    return true;
  };
  auto warn_empty = [&](const char* which) {
    if (count != 0) return;
    end_selection_line();
    print_warning("WARNING: Mlobjects list could not be created due to luck of mlobjects (%s)\n", which);
  };
  switch (strategy) {
    case 0:
      for (uint64_t m = 0; m < level_size(fs); ++m) list.push_back(m);
      count = list.size();
      warn_empty("all_mlobjects");
      return 1;
    case 1: return get_mlobjects_on_cut(list, count, fs);
    case 2: {
      if (missing() || !get_mlobjects_on_cut(list, count, fs)) return 0;
      std::vector<char> listed(level_size(fs), 0);
      for (uint64_t m : list)
        if (m < listed.size()) listed[m] = 1;
      for (uint64_t m : unfoldedmlobjectsindexes[fs])
        if (m < listed.size() && !listed[m]) {
          listed[m] = 1;
          list.push_back(m);
        }
      count = list.size();
      warn_empty("unfolded_mlobjects_and_mlobjects_on_cut");
      return 1;
    }
    case 3:
      if (missing()) return 0;
      return get_unfolded_mlobjects_on_cut(list, count, fs);
    case 4:
      list = unfoldedmlobjectsindexes[fs];
      count = list.size();
      warn_empty("unfolded_mlobjects");
      return 1;
    default: return 1;
  }
}

int get_kwaypartitioning_level_movable_objects(int effort, std::vector<uint64_t>& movable, uint64_t& count,
                                               uint64_t& found, int fs) {
  std::vector<uint64_t>().swap(movable);
  count = 0;
  print_info("INFO: Movable Objects: ");
  selection_line_open = true;
  auto fail = [&] {
    end_selection_line();
    print_error("ERROR: Failed to get the mlobjects of the next level\n");
    return -1;
  };
  switch (effort) {
    case 0:
      if (!unfoldedmlobjectsindexesexist[fs]) {
        end_selection_line();
        print_error("ERROR: Unfolded mlobjects do not exists\n");
        return fail();
      }
      if (!get_unfolded_mlobjects_on_cut(movable, count, fs)) return fail();
      printf("unfolded_mlobjects_on_cut selection");
      break;
    case 1:
      movable = unfoldedmlobjectsindexes[fs];
      printf("unfolded_mlobjects selection");
      if (movable.empty()) {
        end_selection_line();
        print_warning("WARNING: Mlobjects list could not be created due to luck of mlobjects (unfolded_mlobjects)\n");
      }
      break;
    case 2:
    case 3:
      if (!get_mlobjects_on_cut(movable, count, fs)) return fail();
      printf("mlobjects_on_cut selection");
      break;
    case 4:
      printf("Custom selection");
      if (!get_mlobjectslist_from_mlpartitions_and_unfolded_mlobjects(movablemlobjectsstrategy[currentflowstep], movable,
                                                                      count, fs))
        return fail();
      break;
    default: break;
  }
  found = movable.size();
  const uint64_t bound = mlpartitioninglevelmlobjectsupperbound[fs];
  if (found > bound) {
    printf(", Bounded to %lu objects from %lu\n", (unsigned long)bound, (unsigned long)found);
    movable.resize(bound);
  } else if (selection_line_open) {
    printf("\n");
  }
  selection_line_open = false;
  const auto& fixed = mlpartitionfixedobjects[fs];
  if (!fixed.empty()) {
    std::unordered_set<hashref, hashref_hash> pinned;
    for (const mlobject& f : fixed)
      if (f.type == MLOBJECT_COMPONENT) pinned.insert(f.component());
    const uint64_t offset = level_offset(fs);
    // The last entry takes each freed place, which is examined again.
    for (size_t i = 0; i < movable.size();) {
      const mlobjectsccs_record& r = mlobjectsCCs[fs].records[offset + movable[i]];
      if (r.type == MLOBJECT_COMPONENT && pinned.count(hashref{r.id.first, r.id.slot})) {
        movable[i] = movable.back();
        movable.pop_back();
      } else {
        ++i;
      }
    }
  }
  count = movable.size();
  return 0;
}
