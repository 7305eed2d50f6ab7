#include "placement/partitioning/kway/unfold.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/threaded_room.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

per_flow_step<std::vector<uint64_t>> unfoldedmlobjectsindexes;
per_flow_step<uint64_t> unfoldedmlobjectsindexessize;
per_flow_step<bool> unfoldedmlobjectsindexesexist;

void clear_unfolded_mlobjects(int fs) {
  std::vector<uint64_t>().swap(unfoldedmlobjectsindexes[fs]);
  unfoldedmlobjectsindexessize[fs] = 0;
  unfoldedmlobjectsindexesexist[fs] = false;
}

namespace {

// Where a name sits in a level's lookup.
struct found_name {
  uint64_t record = 0, bucket = 0;
  int slot = 0, found = 0;
  double area = 0;  // of an unfolded child, read beside the look-up
};

// Found by identity: the cell its name leads to, without making the name.
found_name find_object(const mlobjects_graph& g, const mlobjects_level_index& identity, int type,
                       const mlobject_id_record& id, int fs) {
  found_name f;
  f.record = mlobjects_identity_find(g, identity, type, id, f.bucket, f.slot, f.found, fs);
  return f;
}

}  // namespace

int unfold_current_level_mlpartitions_by_one_level(int L, std::vector<uint64_t>& list, uint64_t& count, int fs) {
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Mlpartitions not created yet\n");
    return 0;
  }
  if (L == 0) {
    print_error("ERROR: Mlobjects partitioning level can not be 0\n");
    return 0;
  }
  const int M = L - 1;
  const uint64_t offset = mlobjects_level_offset(M, fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  auto& lookup = mlpartitionslookuphash[fs];
  init_mlpartitionslookuphash(M, fs);
  auto& parts = mlpartitions[fs];
  const mlobjects_level_index& identity = mlobjects_level_identity(g, M, fs);
  const int threads = std::max(1, maxthreads);
  for (size_t p = 0; p < parts.size(); ++p) {
    mlpartitions_record& rec = parts[p];
    // The names are looked up side by side first (the lookup is only read); the members are
    // then taken in their order, as they always were.
    const int64_t n = int64_t(rec.members.size());
    std::vector<found_name> own;
    resize_on_threads(own, size_t(n), threads);
    // The children of member i (an mlcluster not found at level M) from first[i] on, in one array.
    std::vector<uint64_t> first;
    resize_on_threads(first, size_t(n) + 1, threads);
    auto unfolded = [&](int64_t i) -> const std::vector<mlobject>* {
      if (own[size_t(i)].found || rec.types[size_t(i)] != MLOBJECT_MLCLUSTER) return nullptr;
      const uint64_t c = rec.members[size_t(i)].first;
      return c < mlclusters[fs].size() ? &mlclusters[fs][c].members : nullptr;
    };
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
    for (int64_t i = 0; i < n; ++i) {
      own[size_t(i)] = find_object(g, identity, rec.types[size_t(i)], rec.members[size_t(i)], fs);
      const std::vector<mlobject>* members = unfolded(i);
      first[size_t(i) + 1] = members ? members->size() : 0;
    }
    for (int64_t i = 0; i < n; ++i) first[size_t(i) + 1] += first[size_t(i)];
    std::vector<found_name> children;
    resize_on_threads(children, size_t(first[size_t(n)]), threads);
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
    for (int64_t i = 0; i < n; ++i) {
      const std::vector<mlobject>* members = unfolded(i);
      if (!members) continue;
      for (size_t j = 0; j < members->size(); ++j) {
        found_name f = find_object(g, identity, (*members)[j].type, (*members)[j].id, fs);
        if (f.found && f.record >= offset) f.area = get_mlobjectsCCs_mlobject_area(f.record - offset, offset, fs);
        children[first[size_t(i)] + j] = f;
      }
    }
    // The record index at level M of a found name, with its lookup cell marked for partition p.
    auto enterable = [&](const found_name& f) {
      return f.found && f.bucket < lookup.size() && size_t(f.slot) < lookup[f.bucket].size();
    };
    auto enter = [&](const found_name& f, uint64_t& record) {
      record = f.record;
      if (!enterable(f)) return false;
      lookup[f.bucket][size_t(f.slot)] = int(p);
      return true;
    };
    // Where every member and unfolded child is found, their lookup cells (one each: names are
    // unique in a level) are marked side by side, and the walk below only orders the members;
    // otherwise the walk marks them in turn and stops at the first it cannot find, as it says.
    std::vector<char> kept;  // member i found at level M itself
    resize_on_threads(kept, size_t(n), threads);
    int failed = 0;
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads) reduction(max : failed)
    for (int64_t i = 0; i < n; ++i) {
      if (enterable(own[size_t(i)])) {
        kept[size_t(i)] = 1;
        continue;
      }
      if (rec.types[size_t(i)] != MLOBJECT_MLCLUSTER) {
        failed = 1;
        continue;
      }
      const uint64_t c = rec.members[size_t(i)].first;
      const uint64_t children_of = c < mlclusters[fs].size() ? mlclusters[fs][c].members.size() : 0;
      if (first[size_t(i) + 1] - first[size_t(i)] != children_of) {
        failed = 1;
        continue;
      }
      for (uint64_t j = first[size_t(i)]; j < first[size_t(i) + 1]; ++j)
        if (!enterable(children[j])) failed = 1;
    }
    const bool marked = !failed;
    if (marked) {
#pragma omp parallel for schedule(dynamic, 256) num_threads(threads)
      for (int64_t i = 0; i < n; ++i) {
        uint64_t record = 0;
        if (kept[size_t(i)]) enter(own[size_t(i)], record);
        else
          for (uint64_t j = first[size_t(i)]; j < first[size_t(i) + 1]; ++j) enter(children[j], record);
      }
    }
    std::vector<uint64_t> original(static_cast<size_t>(n));  // the first position of each member
    for (int64_t i = 0; i < n; ++i) original[size_t(i)] = uint64_t(i);
    std::vector<uint64_t> fresh;  // records at level M, in the order they were found
    for (uint64_t m = 0; m < rec.members.size();) {
      const uint64_t i = original[m];
      uint64_t record = 0;
      if (marked ? kept[i] != 0 : enter(own[i], record)) {
        ++m;
        continue;
      }
      if (rec.types[m] != MLOBJECT_MLCLUSTER) {
        print_error("ERROR: Unfolded mlobject is not a Multi-Level cluster %s\n",
                    get_mlpartition_member_name(p, m, fs).c_str());
        return 0;
      }
      const uint64_t c = rec.members[m].first;
      if (c < mlclusters[fs].size()) {
        const auto& members = mlclusters[fs][c].members;
        for (size_t j = 0; j < members.size(); ++j) {
          const bool looked = first[i] + j < first[i + 1];  // not when the member was found itself
          const found_name& child = looked ? children[first[i] + j] : found_name{};
          record = child.record;
          if (!looked || !(marked || enter(child, record))) {
            print_error("ERROR: Unable to find mlobject %s in mlobjectsCCs\n",
                        mlobject_name(members[j].type, members[j].id, fs).c_str());
            return 0;
          }
          // A zero-area child stays reachable through the lookup but takes no member place.
          if (child.area != 0) {
            list.push_back(record - offset);
            ++count;
            fresh.push_back(record);
          }
        }
      }
      rec.types[m] = rec.types.back();
      rec.members[m] = rec.members.back();
      original[m] = original[rec.members.size() - 1];
      rec.types.pop_back();
      rec.members.pop_back();
    }
    const size_t base = rec.members.size();
    rec.types.resize(base + fresh.size());
    rec.members.resize(base + fresh.size());
    const int64_t added = int64_t(fresh.size());
#pragma omp parallel for schedule(static, 1024) num_threads(threads) if (added >= 16384)
    for (int64_t q = 0; q < added; ++q) {
      const mlobjectsccs_record& r = g.records[fresh[size_t(q)]];
      rec.types[base + size_t(q)] = r.type;
      rec.members[base + size_t(q)] = r.id;
    }
  }
  return 1;
}

int unfold_mlpartitions(int targetlevel, int fs) {
  const int L = mlobjectsmlpartitioninglevel[fs];
  if (L <= targetlevel) return 1;
  for (int c = L; c > targetlevel; --c) {
    std::vector<uint64_t> list;
    uint64_t count = 0;
    if (!unfold_current_level_mlpartitions_by_one_level(c, list, count, fs)) return 0;
    if (unfoldedmlobjectsindexesexist[fs]) {
      // An mlobject unfolded earlier stays unfolded while it remains an mlobject one level down.
      const uint64_t offset = mlobjects_level_offset(c, fs);
      const uint64_t below = mlobjects_level_offset(c - 1, fs);
      const std::vector<uint64_t>& earlier = unfoldedmlobjectsindexes[fs];
      const int64_t n = int64_t(earlier.size());
      std::vector<found_name> at(static_cast<size_t>(n));
      const mlobjects_graph& aux = mlobjectsCCsaux[fs];
      const mlobjects_level_index& identity = mlobjects_level_identity(aux, c - 1, fs);
      const auto& records = mlobjectsCCs[fs].records;
#pragma omp parallel for schedule(dynamic, 256) num_threads(std::max(1, maxthreads))
      for (int64_t i = 0; i < n; ++i) {
        const uint64_t r = offset + earlier[size_t(i)];
        if (r < records.size()) at[size_t(i)] = find_object(aux, identity, records[r].type, records[r].id, fs);
      }
      for (const found_name& f : at)
        if (f.found && f.record >= below) {
          list.push_back(f.record - below);
          ++count;
        }
    }
    unfoldedmlobjectsindexes[fs] = std::move(list);
    unfoldedmlobjectsindexessize[fs] = count;
    unfoldedmlobjectsindexesexist[fs] = true;
    printf("DEBUG: Unfolded mlobjects size: %lu\n", (unsigned long)count);
  }
  return 1;
}
