#include "placement/cellgroups/cluster_move_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "shell/messages.h"

per_flow_step<std::unique_ptr<groupslock_table>> plmodulehashgroupslock;

void init_intervals(int n, std::vector<int>& widths, std::vector<int>& points) {
  if (n <= 0) return;
  widths.assign(size_t(n), 100 / n);
  points.assign(size_t(n), 0);
  for (int i = 0; i + 1 < n; ++i) points[size_t(i) + 1] = points[size_t(i)] + widths[size_t(i)];
}

int interval_roll(int n, const std::vector<int>& points) {
  if (n <= 0 || points.size() < size_t(n)) return n;
  const int v = rand() % 100;
  if (v >= points[size_t(n) - 1]) return n - 1;
  for (int i = 0; i + 1 < n; ++i)
    if (points[size_t(i)] <= v && v < points[size_t(i) + 1]) return i;
  return n;
}

void adjust_intervals(int n, std::vector<int>& widths, std::vector<int>& points, const std::vector<double>& gains) {
  if (n <= 0 || gains.size() < size_t(n)) return;
  double S = 0;
  for (int i = 0; i < n; ++i) S += gains[size_t(i)];
  if (S < 1) return;
  const int base = 100 / (2 * n);
  widths.resize(size_t(n));
  points.resize(size_t(n));
  for (int i = 0; i < n; ++i) widths[size_t(i)] = base + int(std::round(100.0 * gains[size_t(i)] / (2.0 * S)));
  points[0] = 0;
  for (int i = 0; i + 1 < n; ++i) points[size_t(i) + 1] = points[size_t(i)] + widths[size_t(i)];
  int total = 0;
  for (int w : widths) total += w;
  if (total < 95 || total > 105) print_plain("ERROR: Sum of Intervals Out of Bounds (%d)!\n", total);
}

namespace {

void dump_gains(int n, const std::vector<double>& gains, const std::vector<const char*>& labels,
                const char* sizeerror) {
  if (n != int(labels.size()) || gains.size() < labels.size()) {
    print_plain("%s", sizeerror);
    return;
  }
  print_divider_line();
  for (int i = 0; i < n; ++i) {
    printf(labels[size_t(i)], i);
    printf("Gain = %.3f\n", gains[size_t(i)]);
  }
  print_divider_line();
}

}  // namespace

void dump_opt_phasei_gains(int n, const std::vector<double>& gains) {
  dump_gains(n, gains,
             {"Cluster Move (%d): ", "Cluster Swap (%d): ", "Intra-Cluster Cell Swap (%d): ",
              "Intra-Cluster Row/Column Swap (%d): ", "Relative Group Move (%d): ", "Cluster Compaction (%d): ",
              "Cluster RxC Restructuring (%d): "},
             "ERROR: size should be 7 for Phase I Placement Optimisation.\n");
}

void dump_opt_intra_gains(int n, const std::vector<double>& gains) {
  dump_gains(n, gains, {"Intra-Cluster Cell Swap (%d): ", "Intra-Cluster Row/Column Swap (%d): "},
             "ERROR: size should be 2 for intra-cluster Placement Optimisation.\n");
}

uint64_t get_nearest_plmodule_cellgroup_member_to_x_y(hashref module, uint64_t group, int fs, double x, double y) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size() || groups[group].members.empty()) return 0;
  const cellgroup_record& g = groups[group];
  int boxrow = 0, rowsinbox = 0;
  double boxx = 0, boxwidth = 0;
  get_cellgroup_container_box(module, fs, boxrow, boxx, boxwidth, rowsinbox);
  const double sh = plsite.height > 0 ? plsite.height : 1;
  const int pointrow = int(std::round(std::max(0.0, y - coreyoffset[fs]) / sh));
  const int drow = pointrow - boxrow - g.originy;
  int64_t row = drow < 0 || g.ystride < 1 ? 0 : drow / g.ystride;
  row = std::min<int64_t>(row, std::max(0, g.rows - 1));
  int64_t column = g.xstride > 0 ? int64_t(std::round((x - boxx - g.originx) / g.xstride)) : 0;
  if (column < 0) column = 0;
  column = std::min<int64_t>(column, std::max(0, g.columns - 1));
  const uint64_t at = uint64_t(row) * uint64_t(std::max(1, g.columns)) + uint64_t(column);
  return std::min<uint64_t>(g.members.size() - 1, at);
}

void spiral(uint64_t n, int& dx, int& dy) {
  if (n == 0) return;
  const int64_t N = int64_t(n);
  const int64_t d = int64_t(std::sqrt(double(n)));
  int64_t k;
  if (d % 2 == 1)
    k = (d - 1) / 2;
  else
    k = N > d * (d + 1) ? d / 2 : d / 2 - 1;
  const int64_t e = 2 * k;
  int64_t x = 0, y = 0;
  if (e * (e + 1) < N && N <= (e + 1) * (e + 1)) {
    x = N - 4 * k * k - 3 * k;
    y = k;
  } else if ((e + 1) * (e + 1) < N && N <= (e + 1) * (e + 2)) {
    x = k + 1;
    y = 4 * k * k + 5 * k + 1 - N;
  } else if ((e + 1) * (e + 2) < N && N <= 4 * (k + 1) * (k + 1)) {
    x = 4 * k * k + 7 * k + 3 - N;
    y = -k - 1;
  } else {
    x = -k - 1;
    y = N - 4 * k * k - 9 * k - 5;
  }
  dx = int(x);
  dy = int(y);
}

void init_plmodulesgroupslock(int fs, uint64_t) {
  auto table = std::make_unique<groupslock_table>();
  for_each_placeable_module(fs, [&](hashref m, plmodule_record& r) {
    std::vector<std::vector<uint8_t>>& locks = (*table)[m];
    locks.resize(r.cellgroups.size());
    for (size_t g = 0; g < r.cellgroups.size(); ++g) locks[g].assign(r.cellgroups[g].members.size(), 0);
  });
  plmodulehashgroupslock[fs] = std::move(table);
}

void clear_plmodulesgroupslock(int fs) { plmodulehashgroupslock[fs].reset(); }

int64_t get_nearest_unlocked_group_member_to_memberindex(hashref module, uint64_t group, uint64_t member, int fs) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size()) return -1;
  const cellgroup_record& g = groups[group];
  const std::vector<uint8_t>* locks = nullptr;
  if (const groupslock_table* t = plmodulehashgroupslock[fs].get()) {
    auto it = t->find(module);
    if (it != t->end() && group < it->second.size()) locks = &it->second[group];
  }
  const int64_t m = int64_t(g.members.size());
  const int64_t R = g.rows, C = std::max(1, g.columns);
  const int64_t r0 = int64_t(member) / C, c0 = int64_t(member) % C;
  for (uint64_t n = 1;; ++n) {
    int dx = 0, dy = 0;
    spiral(n, dx, dy);
    const int64_t row = r0 - dy, column = c0 + dx;
    if (row >= 0 && row < R && column >= 0 && column < C) {
      const int64_t candidate = std::min(m - 1, row * C + column);
      const bool locked = locks && candidate >= 0 && size_t(candidate) < locks->size() && (*locks)[size_t(candidate)];
      // A place past the last member stands for the last one, which may be the member itself.
      if (candidate >= 0 && candidate != int64_t(member) && !locked) return candidate;
    }
    if (dx >= R && dy >= C) {
      print_warning("WARNING: Could not identify Nearest, Unlocked group member, for Group %s, Member Index %lu, in "
                    "%ld Steps!\n",
                    g.name.c_str(), (unsigned long)member, long(n + 1));
      return -1;
    }
  }
}
