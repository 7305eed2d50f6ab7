#include "placement/partitioning/kway/unfold.h"

#include <string>

#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

per_flow_step<std::vector<uint64_t>> unfoldedmlobjectsindexes;
per_flow_step<uint64_t> unfoldedmlobjectsindexessize;
per_flow_step<bool> unfoldedmlobjectsindexesexist;

void clear_unfolded_mlobjects(int fs) {
  std::vector<uint64_t>().swap(unfoldedmlobjectsindexes[fs]);
  unfoldedmlobjectsindexessize[fs] = 0;
  unfoldedmlobjectsindexesexist[fs] = false;
}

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
  const uint64_t offset = mlobjects_level_offset(M, fs), size = mlobjects_level_size(M, fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  auto& lookup = mlpartitionslookuphash[fs];
  mlpartitionslookuphashsize[fs] = size;
  mlpartitionslookuphashoffset[fs] = offset;
  lookup.assign(size + 1, {});
  for (uint64_t j = 0; j <= size; ++j)
    lookup[j].assign(size_t(offset + j < g.lookup.size() ? g.lookup[offset + j].depth() : 0), -1);
  // The record index of a name at level M, with its lookup cell marked for partition p.
  auto enter = [&](const std::string& name, int p, uint64_t& record) {
    uint64_t bucket = 0;
    int slot = 0, found = 0;
    record = mlobjects_lookup_find(g, name, size, offset, bucket, slot, found);
    if (!found || bucket >= lookup.size() || size_t(slot) >= lookup[bucket].size()) return false;
    lookup[bucket][size_t(slot)] = p;
    return true;
  };
  auto& parts = mlpartitions[fs];
  for (size_t p = 0; p < parts.size(); ++p) {
    mlpartitions_record& rec = parts[p];
    std::vector<uint64_t> fresh;  // records at level M, in the order they were found
    for (uint64_t m = 0; m < rec.members.size();) {
      const std::string name = get_mlpartition_member_name(p, m, fs);
      uint64_t record = 0;
      if (enter(name, int(p), record)) {
        ++m;
        continue;
      }
      if (rec.types[m] != MLOBJECT_MLCLUSTER) {
        print_error("ERROR: Unfolded mlobject is not a Multi-Level cluster %s\n", name.c_str());
        return 0;
      }
      const uint64_t c = rec.members[m].first;
      if (c < mlclusters[fs].size()) {
        for (const mlobject& child : mlclusters[fs][c].members) {
          const std::string childname = mlobject_name(child.type, child.id, fs);
          if (!enter(childname, int(p), record)) {
            print_error("ERROR: Unable to find mlobject %s in mlobjectsCCs\n", childname.c_str());
            return 0;
          }
          // A zero-area child stays reachable through the lookup but takes no member place.
          if (get_mlobjectsCCs_mlobject_area(record - offset, offset, fs) != 0) {
            list.push_back(record - offset);
            ++count;
            fresh.push_back(record);
          }
        }
      }
      rec.types[m] = rec.types.back();
      rec.members[m] = rec.members.back();
      rec.types.pop_back();
      rec.members.pop_back();
    }
    for (uint64_t record : fresh) {
      rec.types.push_back(g.records[record].type);
      rec.members.push_back(g.records[record].id);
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
      const uint64_t below = mlobjects_level_offset(c - 1, fs), belowsize = mlobjects_level_size(c - 1, fs);
      for (uint64_t m : unfoldedmlobjectsindexes[fs]) {
        uint64_t bucket = 0;
        int slot = 0, found = 0;
        const uint64_t record = get_mlobjectsCCsaux_mlobject_index_by_name(
            get_mlobjectsCCs_mlobject_name(m, offset, fs), belowsize, below, bucket, slot, found, fs);
        if (found && record >= below) {
          list.push_back(record - below);
          ++count;
        }
      }
    }
    unfoldedmlobjectsindexes[fs] = std::move(list);
    unfoldedmlobjectsindexessize[fs] = count;
    unfoldedmlobjectsindexesexist[fs] = true;
    printf("DEBUG: Unfolded mlobjects size: %lu\n", (unsigned long)count);
  }
  return 1;
}
