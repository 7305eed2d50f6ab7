#include "placement/partitioning/bipartition/bipartition_tree.h"

#include <cmath>
#include <cstdio>

per_flow_step<std::vector<recursivebipartitiontree_record>> recursivebipartitiontree;

uint64_t init_recursive_partitions_tree(uint64_t k, int fs) {
  auto& t = recursivebipartitiontree[fs];
  t.assign(k == 0 ? 0 : 2 * k - 1, recursivebipartitiontree_record{});
  for (uint64_t i = k - 1; k && i < 2 * k - 1; ++i) t[i].leaf = 1;
  assign_area_ratios_to_bipartition_tree_nodes(k, fs);
  return k ? k - 1 : 0;
}

void assign_area_ratios_to_bipartition_tree_nodes(uint64_t k, int fs) {
  auto& t = recursivebipartitiontree[fs];
  const uint64_t n = t.size();
  if (n == 0) return;
  const uint64_t D = uint64_t(std::log(double(n)) / std::log(2.0) + 1);
  const uint64_t F = (uint64_t(1) << (D - 1)) - 1;
  for (uint64_t i = n; i-- > 0;) {
    recursivebipartitiontree_record& r = t[i];
    if (r.leaf) {
      if (i > 0) {
        if (i % 2) t[(i - 1) / 2].LHSchildarea = 100.0 / double(k);
        else t[(i - 2) / 2].RHSchildarea = 100.0 / double(k);
      }
      r.leafcount = 1;
      r.mostlhspartition = r.mostrhspartition = int(i >= F ? i - F : i + k - F);
    } else {
      r.areabalance = r.LHSchildarea / r.RHSchildarea;
      r.leafcount = 2 * std::max(t[2 * i + 1].leafcount, t[2 * i + 2].leafcount);
      r.mostlhspartition = t[2 * i + 1].mostlhspartition;
      r.mostrhspartition = t[2 * i + 2].mostrhspartition;
      if (i > 0) {
        const double share = r.LHSchildarea + r.RHSchildarea;
        if (i % 2) t[(i - 1) / 2].LHSchildarea = share;
        else t[(i - 2) / 2].RHSchildarea = share;
      }
    }
  }
}

void clear_recursive_partitions_tree(int fs) {
  std::vector<recursivebipartitiontree_record>().swap(recursivebipartitiontree[fs]);
}

void dump_recursive_partitions_tree(int fs) {
  for (const auto& r : recursivebipartitiontree[fs])
    printf("List size (%lu) Area %lf LHSchildarea %lf RHSchildarea %lf Area balance (%lf) Partitioned (%d) Leaf (%d) IOs "
           "included (%d) Most LHS partition (%d) Most RHS partition (%d)\n",
           (unsigned long)r.mlobjects.size(), r.area, r.LHSchildarea, r.RHSchildarea, r.areabalance, r.partitioned,
           r.leaf, r.IOsincluded, r.mostlhspartition, r.mostrhspartition);
}
