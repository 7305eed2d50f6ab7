#include "timing/graph/bfs_frontiers.h"

#include <cstdio>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "timing/graph/levels.h"

bfs_frontiers bfsfrontiers;

void init_BFS_arrays() { clear_BFS_arrays(); }

void insert_successoroutputgatepin(uint64_t bucket, int slot) { bfsfrontiers.next.push_back(hashref{bucket, slot}); }

int get_currentoutputgatepin(uint64_t& bucket, int& slot) {
  if (bfsfrontiers.currentindex >= bfsfrontiers.current.size()) {
    bucket = 0;
    return -1;
  }
  const hashref g = bfsfrontiers.current[bfsfrontiers.currentindex++];
  bucket = g.bucket;
  slot = g.slot;
  return 1;
}

uint64_t replace_current_with_successors_BFS_arrays() {
  bfsfrontiers.current.swap(bfsfrontiers.next);
  std::vector<hashref>().swap(bfsfrontiers.next);
  bfsfrontiers.currentindex = 0;
  return bfsfrontiers.current.size();
}

void clear_currentoutputgatepins_BFS_arrays() {
  std::vector<hashref>().swap(bfsfrontiers.current);
  bfsfrontiers.currentindex = 0;
}

void clear_successoroutputgatepins_BFS_arrays() { std::vector<hashref>().swap(bfsfrontiers.next); }

void clear_BFS_arrays() {
  clear_successoroutputgatepins_BFS_arrays();
  clear_currentoutputgatepins_BFS_arrays();
}

void dump_successors_array() {
  const int step = currentflowstep;
  const auto& gatepins = design[step].gatepins;
  for (hashref g : bfsfrontiers.next) {
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    printf("Successor: %s, Level %lu\n", gatepins.valid(g) ? gatepins.name(g).c_str() : "none",
           (unsigned long)(e ? e->level : 0));
  }
}
