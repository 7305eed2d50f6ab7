#include "netlist/design/fptree.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

#include "netlist/design/bipartition.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"

std::vector<fptree_record> Fptree;
int fptreestep = -1;
int fphierarchymode = 1;
int fpfirstcutmethodtype = 0;
int fpflatmodecutmethodtype = 0;
std::vector<hashref> userdefinedfpmodules;

namespace {

double list_area(const std::vector<fptree_entry>& list) {
  double a = 0;
  for (const fptree_entry& e : list) a += e.area;
  return a;
}

// Children of node i must exist before it writes them; one doubling always suffices.
void ensure_children(uint64_t i) {
  if (2 * i + 1 >= Fptree.size()) grow_tree();
}

void set_children_rectangles(uint64_t i, double firstarea, bool both) {
  const fptree_record& n = Fptree[i];
  const double f = n.totalarea != 0.0 ? firstarea / n.totalarea : 0.0;
  const double x = n.x, y = n.y, w = n.width, h = n.height;
  const int cut = n.type;
  fptreenode_new_BB_and_totalarea(cut, 1, 2 * i, f, x, y, w, h);
  if (both) fptreenode_new_BB_and_totalarea(cut, 2, 2 * i + 1, f, x, y, w, h);
}

uint64_t floorplan_submodule_count(hashref module, int step) {
  uint64_t e = 0;
  for (hashref s : design[step].modules[module].submodules)
    if (plmodule(step, s).floorplanmodule == 1) ++e;
  return e;
}

}  // namespace

bool floorplan_exists(int step) { return !Fptree.empty() && fptreestep == step; }

void grow_tree() { Fptree.resize(Fptree.empty() ? 2 : Fptree.size() * 2); }

int init_fptree(uint64_t count, int step) {
  if (!plmodules_built(step) || plmodulesexist[step] == 0) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Initialise FP Tree.\n");
    return -1;
  }
  if (!Fptree.empty()) {
    print_error("ERROR: Floorplan Tree already exists in Memory.\n");
    return -1;
  }
  Fptree.assign(count + 1, fptree_record{});
  fptreestep = step;
  const hashref top = design[step].topmodule;
  fptree_record& root = Fptree[1];
  root.type = FPNODE_R;
  root.x = corexoffset[step];
  root.y = coreyoffset[step];
  root.width = coreareax[step];
  root.height = coreareay[step];
  root.totalarea = plmodule_floorplan_area(step, top);
  plmodule_record& t = plmodule(step, top);
  t.x = root.x;
  t.y = root.y;
  t.width = root.width;
  t.height = root.height;
  if (fphierarchymode == 1)
    fptreenode_expand_module(top, 1, step);
  else
    flat_mode_fptree_root_node_create(1, step);
  return 0;
}

void fptreenode_expand_module(hashref module, uint64_t node, int step) {
  fptree_record& n = Fptree[node];
  if (n.haslist) {
    print_plain("ERROR: Floorplan Tree Node is not empty, cannot Expand.\n");
    return;
  }
  n.haslist = true;
  n.modules.clear();
  const ModuleRec& m = design[step].modules[module];
  if (m.submodules.empty()) {
    n.modules.push_back({module, plmodule_floorplan_area(step, module)});
    return;
  }
  for (hashref s : m.submodules)
    if (plmodule(step, s).floorplanmodule == 1) n.modules.push_back({s, plmodule_floorplan_area(step, s)});
  // Ascending area; equal areas keep the order of the submodule list.
  std::stable_sort(n.modules.begin(), n.modules.end(),
                   [](const fptree_entry& a, const fptree_entry& b) { return a.area < b.area; });
}

void build_fptree(int step) {
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan Tree is not initialised - Cannot Build.\n");
    return;
  }
  // Children always lie after their parent, so one pass divides the tree level by level.
  for (uint64_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& n = Fptree[i];
    if ((n.type == FPNODE_X || n.type == FPNODE_R) && n.haslist) {
      if (fphierarchymode == 1)
        fptreenode_divide(i, step);
      else
        flat_mode_fptreenode_divide(i, step);
    }
  }
  for (uint64_t i = 0; i < Fptree.size(); ++i) {
    Fptree[i].origin = i;
    Fptree[i].turned = false;
  }
}

std::vector<std::pair<int, uint64_t>> fptree_edits_since_build() {
  std::vector<std::pair<int, uint64_t>> edits;
  // Replay on the built order: at[i] is the origin of the record now at node i of the replay.
  std::vector<uint64_t> at(Fptree.size());
  for (uint64_t i = 0; i < at.size(); ++i) at[i] = i;
  std::function<void(uint64_t, uint64_t)> exchange = [&](uint64_t a, uint64_t b) {
    while (a < at.size() && b < at.size()) {
      std::swap(at[a], at[b]);
      exchange(2 * a, 2 * b);
      a = 2 * a + 1;
      b = 2 * b + 1;
    }
  };
  // Top down: an exchange at a parent moves only nodes below it, so a node once right stays so.
  for (uint64_t i = 1; i < at.size(); ++i) {
    if (i > 1 && i % 2 == 0 && at[i] != Fptree[i].origin && i + 1 < at.size() && at[i + 1] == Fptree[i].origin) {
      exchange(i, i + 1);
      edits.push_back({1, i / 2});
    }
  }
  // The turns once every record stands where it ends: a turn travels with its record.
  for (uint64_t i = 1; i < Fptree.size(); ++i)
    if (Fptree[i].turned) edits.push_back({0, i});
  return edits;
}

int best_aspect_cut(uint64_t node, double a) {
  const fptree_record& n = Fptree[node];
  const double w = n.width, h = n.height, t = n.totalarea;
  const double devv = std::max(std::fabs(1.0 - (w * a / t) / h), std::fabs(1.0 - (w - w * a / t) / h));
  const double devh = std::max(std::fabs(1.0 - w / (a * h / t)), std::fabs(1.0 - w / (h - a * h / t)));
  return devv <= devh ? FPNODE_V : FPNODE_H;
}

void fptreenode_new_BB_and_totalarea(int cuttype, int childkind, uint64_t child, double f, double px, double py,
                                     double pw, double ph) {
  fptree_record& c = Fptree[child];
  if (!c.haslist) return;
  if (cuttype == FPNODE_V) {
    c.x = childkind == 1 ? px : px + f * pw;
    c.y = py;
    c.width = childkind == 1 ? f * pw : (1.0 - f) * pw;
    c.height = ph;
  } else {
    c.x = px;
    c.y = childkind == 1 ? py : py + f * ph;
    c.width = pw;
    c.height = childkind == 1 ? f * ph : (1.0 - f) * ph;
  }
  c.totalarea = list_area(c.modules);
}

uint64_t prefix_split(const std::vector<fptree_entry>& list, double& first, double& second) {
  const uint64_t n = list.size();
  first = second = 0;
  if (n < 2) {
    print_error("ERROR: Cannot Divide Placeable Modules of Size %lu. Their number should be greater or equal to 2.\n",
                (unsigned long)n);
    return 0;
  }
  if (n == 2) {
    first = list[0].area;
    second = list[1].area;
    return 0;
  }
  const double total = list_area(list);
  double l = 0, prev = 0;
  for (uint64_t j = 0; j < n; ++j) {
    l += list[j].area;
    const double r = j == n - 1 ? 0.0 : total - l;
    const double d = std::fabs(l - r);
    // Equal differences move the split to the later position.
    if (j > 0 && d > prev) return j - 1;
    first = l;
    second = r;
    prev = d;
  }
  return n;
}

uint64_t fptreenode_plmodules_divide(uint64_t node, int store, int step, double& first, double& second) {
  (void)step;
  const std::vector<fptree_entry> list = Fptree[node].modules;
  const uint64_t n = list.size();
  const uint64_t s = prefix_split(list, first, second);
  if (!store || n < 2) return s;
  if (2 * node + 1 >= Fptree.size() || Fptree[2 * node].haslist || Fptree[2 * node + 1].haslist) {
    print_error("ERROR: Left/Right Floorplan Tree Nodes are not empty, cannot Store Divided Placeable Modules.\n");
    return s;
  }
  if (s == n || s == 0) {
    print_error("ERROR: Floorplan Tree Placeable Modules Division Failed.\n");
    return s;
  }
  fptree_record& a = Fptree[2 * node];
  fptree_record& b = Fptree[2 * node + 1];
  a.haslist = b.haslist = true;
  a.modules.assign(list.begin(), list.begin() + long(s + 1));
  b.modules.assign(list.begin() + long(s + 1), list.end());
  return s;
}

void fptreenode_divide(uint64_t i, int step) {
  if (!Fptree[i].haslist) {
    print_error("ERROR: Floorplan Tree Node is empty, cannot Divide.\n");
    return;
  }
  const uint64_t k = Fptree[i].modules.size();
  if (k == 0) return;
  if (k == 1) {
    const fptree_entry m = Fptree[i].modules[0];
    const uint64_t e = floorplan_submodule_count(m.module, step);
    if (e == 0) {
      Fptree[i].type = FPNODE_M;
      return;
    }
    ensure_children(i);
    fptreenode_expand_module(m.module, 2 * i, step);
    double a = m.area;
    if (e >= 2) {
      double second = 0;
      std::vector<fptree_entry>& list = Fptree[2 * i].modules;
      const uint64_t s = prefix_split(list, a, second);
      fptree_record& b = Fptree[2 * i + 1];
      b.haslist = true;
      b.modules.clear();
      if (s + 1 < list.size()) {
        b.modules.assign(list.begin() + long(s + 1), list.end());
        list.resize(s + 1);
      }
      a = list_area(list);
    }
    Fptree[i].type = best_aspect_cut(i, a);
    set_children_rectangles(i, a, e >= 2);
    return;
  }
  if (k == 2) {
    const fptree_entry m0 = Fptree[i].modules[0], m1 = Fptree[i].modules[1];
    const double a = m0.area;
    Fptree[i].type = best_aspect_cut(i, a);
    ensure_children(i);
    fptreenode_expand_module(m0.module, 2 * i, step);
    fptreenode_expand_module(m1.module, 2 * i + 1, step);
    set_children_rectangles(i, a, true);
    return;
  }
  ensure_children(i);
  double a = 0, b = 0;
  if (fpfirstcutmethodtype == 1 && i == 1)
    fptreenode_plmodules_divide_by_balance_bipartition(i, step, a, b);
  else
    fptreenode_plmodules_divide(i, 1, step, a, b);
  Fptree[i].type = best_aspect_cut(i, a);
  set_children_rectangles(i, a, true);
}

void flat_mode_fptree_root_node_create(uint64_t node, int step) {
  fptree_record& n = Fptree[node];
  if (n.haslist) {
    print_plain("ERROR: Floorplan Tree Node is not empty, cannot Expand.\n");
    return;
  }
  n.haslist = true;
  n.modules.clear();
  double user = 0;
  for (hashref m : userdefinedfpmodules) {
    const double a = plmodule_floorplan_area(step, m);
    n.modules.push_back({m, a});
    user += a;
  }
  const hashref top = design[step].topmodule;
  n.modules.push_back({top, plmodule_floorplan_area(step, top) - user});
  std::stable_sort(n.modules.begin(), n.modules.end(),
                   [](const fptree_entry& a, const fptree_entry& b) { return a.area < b.area; });
}

void flat_mode_fptreenode_divide(uint64_t i, int step) {
  if (!Fptree[i].haslist) {
    print_error("ERROR: Floorplan Tree Node is empty, cannot Divide.\n");
    return;
  }
  const std::vector<fptree_entry> list = Fptree[i].modules;
  const uint64_t k = list.size();
  if (k == 0) return;
  if (k == 1) {
    Fptree[i].type = FPNODE_M;
    return;
  }
  ensure_children(i);
  std::vector<char> parts(k, 0);
  if (k == 2) {
    parts[1] = 1;
  } else if (fpflatmodecutmethodtype == 1) {
    std::vector<hashref> modules;
    for (const fptree_entry& e : list) modules.push_back(e.module);
    if (!fptree_balanced_bipartition(step, modules, parts)) parts = even_split(k);
  } else {
    parts = even_split(k);
  }
  fptree_record& a = Fptree[2 * i];
  fptree_record& b = Fptree[2 * i + 1];
  a.haslist = b.haslist = true;
  a.modules.clear();
  b.modules.clear();
  for (uint64_t j = 0; j < k; ++j) (parts[j] == 0 ? a : b).modules.push_back(list[j]);
  const double first = list_area(a.modules);
  Fptree[i].type = best_aspect_cut(i, first);
  set_children_rectangles(i, first, true);
}

void fptreenode_update_BB(uint64_t i) {
  if (i >= Fptree.size()) {
    print_error("ERROR: update_BB Treenode %lu Exceeded Tree Size (%lu)\n", (unsigned long)i,
                (unsigned long)Fptree.size());
    return;
  }
  while (i < Fptree.size()) {
    const fptree_record& n = Fptree[i];
    if (n.type != FPNODE_V && n.type != FPNODE_H) return;
    if (2 * i + 1 >= Fptree.size()) {
      print_plain("ERROR: update_BB Child Treenode %lu Exceeded Tree Size (%lu)\n", (unsigned long)(2 * i + 1),
             (unsigned long)Fptree.size());
      return;
    }
    const double f = n.totalarea != 0.0 ? Fptree[2 * i].totalarea / n.totalarea : 0.0;
    const double x = n.x, y = n.y, w = n.width, h = n.height;
    const int cut = n.type;
    if (Fptree[2 * i].type != FPNODE_X || Fptree[2 * i].haslist) {
      fptreenode_new_BB_and_totalarea(cut, 1, 2 * i, f, x, y, w, h);
      fptreenode_update_BB(2 * i);
    }
    if (Fptree[2 * i + 1].type == FPNODE_X && !Fptree[2 * i + 1].haslist) return;
    fptreenode_new_BB_and_totalarea(cut, 2, 2 * i + 1, f, x, y, w, h);
    i = 2 * i + 1;
  }
}

void extract_fptree_BB_to_plmodules(int step) {
  if (!plmodules_built(step) || plmodulesexist[step] == 0) {
    print_error("ERROR: Placeable Modules do not exist - Cannot Extract BBs from FP Tree.\n");
    return;
  }
  if (Fptree.empty()) {
    print_error("ERROR: Floorplan Tree does not exist - Cannot Extract BBs.\n");
    return;
  }
  auto copy = [&](hashref m, const fptree_record& r) {
    plmodule_record& p = plmodule(step, m);
    p.x = r.x;
    p.y = r.y;
    p.width = r.width;
    p.height = r.height;
  };
  for (uint64_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& n = Fptree[i];
    if (n.type == FPNODE_M) {
      if (n.modules.size() != 1) {
        print_plain("ERROR: Inconsistency in FP Tree, Node %lu, labelled as M, contains more than a single Module!\n",
               (unsigned long)i);
        return;
      }
      copy(n.modules[0].module, n);
    } else if (n.type == FPNODE_V || n.type == FPNODE_H) {
      if (n.modules.size() == 1) {
        copy(n.modules[0].module, n);
      } else if (n.modules.size() == 2 && 2 * i + 1 < Fptree.size()) {
        copy(n.modules[0].module, Fptree[2 * i]);
        copy(n.modules[1].module, Fptree[2 * i + 1]);
      }
    }
  }
}

uint64_t get_top_level_submodules(std::vector<hashref>& modules, int step) {
  uint64_t n = 0;
  for (hashref s : design[step].modules[design[step].topmodule].submodules)
    if (plmodule(step, s).floorplanmodule == 1) {
      modules.push_back(s);
      ++n;
    }
  return n;
}

uint64_t check_module_submodules_down(hashref module, int step) {
  const DesignStep& d = design[step];
  for (hashref u : userdefinedfpmodules)
    if (d.modules.name(u) == d.modules.name(module)) return 1;
  uint64_t n = 0;
  for (hashref s : d.modules[module].submodules) n += check_module_submodules_down(s, step);
  return n;
}

void print_floorplan_depth_line(uint64_t size) {
  if (size == 0)
    print_info("INFO: Floorplan not Initialised.\n");
  else if (size == 2)
    print_info("INFO: Floorplan is Flat.\n");
  else
    print_info("INFO: Floorplan is %lu Levels Deep.\n", (unsigned long)size);
}

void dump_fptree(int step) {
  static const char letters[5] = {'X', 'V', 'H', 'M', 'R'};
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Physical FP Tree (Size %lu):\n", (unsigned long)Fptree.size());
  for (uint64_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& n = Fptree[i];
    print_divider_line();
    printf("Physical FP Node %lu - Type %c\n", (unsigned long)i, n.type >= 0 && n.type < 5 ? letters[n.type] : '?');
    if (n.haslist) {
      printf("Physical Node Submodules: ");
      for (size_t k = 0; k < n.modules.size(); ++k)
        printf(k + 1 < n.modules.size() ? "%s (%.2fum^2), " : "%s (%.2fum^2).", d.modules.name(n.modules[k].module).c_str(),
               n.modules[k].area);
      printf("\n");
    }
    printf("Physical Node Total Area: %.2fum^2\n", n.totalarea);
    printf("Physical Node BB: (%.3f, %.3f)-(%.3f, %.3f)\n", n.x, n.y, n.width, n.height);
  }
  print_divider_line();
}

void clear_fptree() {
  std::vector<fptree_record>().swap(Fptree);
  fptreestep = -1;
}

void clear_userdefinedfpmodules() { std::vector<hashref>().swap(userdefinedfpmodules); }
