#include "netlist/design/bipartition.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "netlist/design/fptree.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

namespace {

struct member {
  double value;
  int id;  // the member's composition, an index into the search's composition list
};

// Depth-first over the differencing tree, difference child first: the leaves are met in the
// order of their heap indices, so keeping the strictly smaller value keeps the first of equal
// minima. The path to the best leaf is kept as one bit per level (1 = sum).
struct search {
  double best = std::numeric_limits<double>::infinity();
  std::vector<char> path, bestpath;

  void visit(const std::vector<member>& list) {
    if (list.size() == 1) {
      if (list[0].value < best) {
        best = list[0].value;
        bestpath = path;
      }
      return;
    }
    const double a = list[0].value, b = list[1].value;
    std::vector<member> next;
    next.reserve(list.size() - 1);
    // Difference: inserted before the first member strictly smaller, keeping the order.
    bool placed = false;
    for (size_t k = 2; k < list.size(); ++k) {
      if (!placed && list[k].value < a - b) {
        next.push_back({a - b, -1});
        placed = true;
      }
      next.push_back(list[k]);
    }
    if (!placed) next.push_back({a - b, -1});
    path.push_back(0);
    visit(next);
    path.back() = 1;
    next.clear();
    next.push_back({a + b, -1});
    for (size_t k = 2; k < list.size(); ++k) next.push_back(list[k]);
    visit(next);
    path.pop_back();
  }
};

}  // namespace

std::vector<char> even_split(uint64_t n) {
  std::vector<char> parts(n);
  for (uint64_t i = 0; i < n; ++i) parts[i] = char(((i + 1) / 2) % 2);
  return parts;
}

std::vector<char> balanced_bipartition(const std::vector<double>& values) {
  const size_t n = values.size();
  std::vector<char> parts(n, 0);
  if (n < 2) return parts;
  // The root holds the caller's list reversed (descending).
  std::vector<member> root;
  for (size_t k = n; k-- > 0;) root.push_back({values[k], int(k)});
  search s;
  s.visit(root);
  // Replay the best path, each member carrying its modules with their side relative to it.
  struct composed {
    double value;
    std::vector<std::pair<int, int>> modules;  // caller index, +1 same side, -1 opposite
  };
  std::vector<composed> list;
  for (const member& m : root) list.push_back({m.value, {{m.id, 1}}});
  for (char sum : s.bestpath) {
    composed a = std::move(list[0]), b = std::move(list[1]);
    list.erase(list.begin(), list.begin() + 2);
    composed c;
    c.modules = std::move(a.modules);
    for (auto& m : b.modules) c.modules.push_back({m.first, sum ? m.second : -m.second});
    if (sum) {
      c.value = a.value + b.value;
      list.insert(list.begin(), std::move(c));
    } else {
      c.value = a.value - b.value;
      auto at = std::find_if(list.begin(), list.end(), [&](const composed& x) { return x.value < c.value; });
      list.insert(at, std::move(c));
    }
  }
  // The last combination's first member is part 0.
  for (auto& m : list[0].modules) parts[size_t(m.first)] = m.second > 0 ? 0 : 1;
  return parts;
}

bool fptree_balanced_bipartition(int step, const std::vector<hashref>& modules, std::vector<char>& assignment) {
  const uint64_t n = modules.size();
  if (n >= 64) {
    print_error("ERROR: Too many objects for balanced bipartition (2^%lu).\n", (unsigned long)n);
    return false;
  }
  if (n > MAXEXACTBIPARTITION) {
    print_warning("WARNING: %lu Modules are too many for the exact Area Balance Bipartition (at most %lu) - Using "
                  "a Simple Split Instead.\n",
                  (unsigned long)n, (unsigned long)MAXEXACTBIPARTITION);
    return false;
  }
  std::vector<double> values;
  for (hashref m : modules) values.push_back(plmodule_floorplan_area(step, m));
  assignment = balanced_bipartition(values);
  return true;
}

void fptreenode_plmodules_divide_by_balance_bipartition(uint64_t node, int step, double& first, double& second) {
  first = second = 0;
  const std::vector<fptree_entry> list = Fptree[node].modules;
  if (list.size() < 2) {
    print_error("ERROR: Cannot Divide Placeable Modules of Size %lu. Their number should be greater or equal to 2.\n",
                (unsigned long)list.size());
    return;
  }
  std::vector<hashref> top;
  get_top_level_submodules(top, step);
  std::stable_sort(top.begin(), top.end(),
                   [&](hashref a, hashref b) { return plmodule(step, a).area < plmodule(step, b).area; });
  std::vector<char> parts;
  if (!fptree_balanced_bipartition(step, top, parts)) {
    if (top.size() < 64) fptreenode_plmodules_divide(node, 1, step, first, second);
    return;
  }
  for (size_t k = 0; k < top.size(); ++k) (parts[k] == 0 ? first : second) += plmodule_floorplan_area(step, top[k]);
  fptree_record& a = Fptree[2 * node];
  fptree_record& b = Fptree[2 * node + 1];
  a.haslist = b.haslist = true;
  a.modules.clear();
  b.modules.clear();
  for (const fptree_entry& e : list) {
    const auto at = std::find(top.begin(), top.end(), e.module);
    if (at == top.end()) {
      print_error("ERROR: Could not find module %s in FPtree.\n", design[step].modules.name(e.module).c_str());
      return;
    }
    (parts[size_t(at - top.begin())] == 0 ? Fptree[2 * node] : Fptree[2 * node + 1]).modules.push_back(e);
  }
}
