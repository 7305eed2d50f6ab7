// Hand-made mlobject graphs for the partitioner's tests: n mlclusters as the mlobjects of level
// 0 (their areas are the records' own), with the given successor connections and the
// predecessor side that mlobjectsCCtype 2 (both directions) or 3 (the reverse) holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/bipartition/bipartition_state.h"
#include "placement/partitioning/bipartition/bipartition_tree.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"

struct test_edge {
  uint64_t from, to, weight;
  double timing = 0, userdefined = 0;
};

inline mlobject_connection test_connection(uint64_t to, uint64_t w, double t, double u) {
  mlobject_connection c;
  c.type = MLOBJECT_MLCLUSTER;
  c.id = mlobject_id_record{to, 0, 0};
  c.index = to;
  c.weight = w;
  c.timing = t;
  c.userdefined = u;
  return c;
}

inline void make_test_graph(const std::vector<double>& areas, const std::vector<test_edge>& edges, int cctype,
                            int fs = 0) {
  const uint64_t n = areas.size();
  mlclusters[fs].assign(n, mlclusters_record{});
  for (uint64_t i = 0; i < n; ++i) mlclusters[fs][i].area = areas[i];
  for (mlobjects_graph* g : {&mlobjectsCCs[fs], &mlobjectsCCsaux[fs]}) {
    *g = mlobjects_graph{};
    g->built = true;
    g->records.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
      g->records[i].type = MLOBJECT_MLCLUSTER;
      g->records[i].id = mlobject_id_record{i, 0, 0};
    }
    g->sizes = {n};
    g->offsets = {0};
    init_mlobjectsCCslookuphash(*g, n);
    for (uint64_t i = 0; i < n; ++i) insert_mlobject_to_mlobjectsCCslookuphash(*g, "MLC" + std::to_string(i), 0, i);
  }
  for (const test_edge& e : edges) {
    mlobjectsCCs[fs].records[e.from].ccs.push_back(test_connection(e.to, e.weight, e.timing, e.userdefined));
    mlobjectsCCsaux[fs].records[e.to].ccs.push_back(test_connection(e.from, e.weight, e.timing, e.userdefined));
    if (cctype == 2)
      mlobjectsCCsaux[fs].records[e.from].ccs.push_back(test_connection(e.to, e.weight, e.timing, e.userdefined));
  }
  mlobjectsCCtype = cctype;
  mlobjectsmlpartitioninglevel[fs] = 0;
}

// The predecessor side as the level build leaves it: with both directions there (mlobjectsCCtype
// 2) a pair joined each way is one connection summing the two.
inline void merge_test_predecessor_side(int fs = 0) {
  for (auto& r : mlobjectsCCsaux[fs].records) {
    std::vector<mlobject_connection> merged;
    for (const mlobject_connection& c : r.ccs) {
      auto same = merged.begin();
      while (same != merged.end() && same->index != c.index) ++same;
      if (same == merged.end()) {
        merged.push_back(c);
        continue;
      }
      same->weight += c.weight;
      same->timing += c.timing;
      same->userdefined += c.userdefined;
    }
    r.ccs = merged;
  }
}

inline void clear_test_graph(int fs = 0) {
  clear_all_mlobjectsCCs(fs);
  clear_mlobjectbipartheap(fs);
  clear_mlobjectbipartheaplookup(fs);
  clear_mlobjectbipartlist(fs);
  clear_mlobjectbipartitionlog(fs);
  clear_recursive_partitions_tree(fs);
  clear_mlpartitions(fs);
  mlclusters[fs].clear();
  mlobjectsCCtype = 3;
  set_mlpartition_parameter_defaults();
}
