#include "timing/library/functional_classes.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/library/cell_function.h"

std::vector<fcarray_record> fcarray;
bool fcarraybuilt = false;

namespace {
const fc_library_view* g_view = nullptr;

const libcell_record* cell_of(hashref h) {
  return library.libhash.valid(h) ? &library.libhash[h] : nullptr;
}

void ensure_built() {
  if (!fcarraybuilt) extract_functionally_identical_components();
}

// Pin names matched by text: the fallback for functions over too many names for a table.
int same_shape_and_names(const exprtree_node* t, const exprtree_node* u) {
  if (!t || !u) return t == u;
  if (t->negation != u->negation || t->type != u->type) return 0;
  if (t->type == EXPR_LEAF) return t->text == u->text;
  return (same_shape_and_names(t->left, u->left) && same_shape_and_names(t->right, u->right)) ||
         (same_shape_and_names(t->left, u->right) && same_shape_and_names(t->right, u->left));
}

void collect_names(const exprtree_node* root, std::unordered_map<std::string, int>& vars) {
  std::vector<const exprtree_node*> order;
  exprtree_detail::postorder(root, order);
  for (const exprtree_node* n : order)
    if (n->type == EXPR_LEAF && expr_constant_value(n->text) < 0) vars.emplace(n->text, int(vars.size()));
}
}  // namespace

void set_fc_library_view(const fc_library_view* view) { g_view = view; }
const fc_library_view* get_fc_library_view() { return g_view; }

int check_binary_expression_trees_isomorphism(const exprtree_node* t, const exprtree_node* u) {
  if (!t || !u) return t == u;
  if (t->negation != u->negation) return 0;
  if (t->type == EXPR_LEAF) return u->type == EXPR_LEAF;
  if (u->type != t->type) return 0;
  return (check_binary_expression_trees_isomorphism(t->left, u->left) &&
          check_binary_expression_trees_isomorphism(t->right, u->right)) ||
         (check_binary_expression_trees_isomorphism(t->left, u->right) &&
          check_binary_expression_trees_isomorphism(t->right, u->left));
}

int check_expression_trees_same_function(const exprtree_node* t, const exprtree_node* u) {
  if (!t || !u) return t == u;
  std::unordered_map<std::string, int> vars;
  collect_names(t, vars);
  collect_names(u, vars);
  constexpr int kMaxVars = 20;
  if (int(vars.size()) > kMaxVars) return same_shape_and_names(t, u);
  auto var = [&](const std::string& s) {
    auto it = vars.find(s);
    return it == vars.end() ? -1 : it->second;
  };
  std::vector<uint64_t> a, b;
  expr_truth_table(t, int(vars.size()), var, a);
  expr_truth_table(u, int(vars.size()), var, b);
  return a == b;
}

int check_sequential_groups_equivalence(const fc_sequential_group& a, const fc_sequential_group& b) {
  if (a.type != b.type || a.firstvariable != b.firstvariable || a.secondvariable != b.secondvariable ||
      a.attributes.size() != b.attributes.size())
    return 0;
  // Attributes may come in any order; each code's expressions pair up in file order.
  std::vector<char> used(b.attributes.size(), 0);
  for (const auto& [code, text] : a.attributes) {
    bool matched = false;
    for (size_t k = 0; k < b.attributes.size() && !matched; ++k) {
      if (used[k] || b.attributes[k].first != code) continue;
      used[k] = 1;
      ExprTree ta, tb;
      if (text == b.attributes[k].second)
        matched = true;
      else if (ta.parse(text) == 0 && tb.parse(b.attributes[k].second) == 0)
        matched = check_expression_trees_same_function(ta.root, tb.root) == 1;
      if (!matched) return 0;
    }
    if (!matched) return 0;
  }
  return 1;
}

void extract_functionally_identical_components() {
  if (fcarraybuilt) return;
  fcarraybuilt = true;
  if (!g_view || !library.libhash.built()) return;
  std::vector<hashref> cells;
  library.libhash.for_each([&](hashref h, const auto&) {
    if (g_view->present(h) && g_view->cell_type(h) != CELLTYPE_EXCLUDED) cells.push_back(h);
  });
  for (hashref h : cells) insert_fcarray_element(h);
}

int insert_fcarray_element(hashref c) {
  const libcell_record* cell = cell_of(c);
  if (!cell) return 0;
  const int celltype = g_view ? g_view->cell_type(c) : CELLTYPE_COMBINATIONAL;
  auto function_of = [](hashref h, int pin) { return g_view ? g_view->pin_function(h, pin) : nullptr; };
  for (auto& cls : fcarray) {
    const hashref r = cls.representative;
    const libcell_record* rep = cell_of(r);
    if (!rep || rep->pins.size() != cell->pins.size()) continue;
    if ((g_view ? g_view->cell_type(r) : CELLTYPE_COMBINATIONAL) != celltype) continue;
    std::vector<int> map(cell->pins.size(), -1);
    bool pins_match = true;
    for (size_t p = 0; p < cell->pins.size() && pins_match; ++p) {
      for (size_t q = 0; q < rep->pins.size(); ++q)
        if (rep->pins[q].direction == cell->pins[p].direction && rep->pins[q].name == cell->pins[p].name) {
          map[p] = int(q);
          break;
        }
      pins_match = map[p] >= 0;
    }
    if (!pins_match) continue;
    // Same shape, and (since the shape test alone ignores which pin a leaf reads) the same
    // function with the pins matched through the map.
    int compared = 0;
    bool functions_match = true;
    for (size_t p = 0; p < cell->pins.size() && functions_match; ++p) {
      const char* text = function_of(c, int(p));
      const ExprTree* reptree = cls.functions[size_t(map[p])].get();
      if (!text || !reptree) continue;
      ExprTree tree;
      ++compared;
      functions_match = tree.parse(text) == 0 &&
                        check_binary_expression_trees_isomorphism(reptree->root, tree.root) &&
                        check_expression_trees_same_function(reptree->root, tree.root);
    }
    if (!functions_match || compared == 0) continue;
    // Output functions of sequential cells name their state; the state must change alike
    // (a rising-edge flip-flop never replaces a falling-edge one or a latch).
    if (g_view && !check_sequential_groups_equivalence(g_view->sequential_group(r), g_view->sequential_group(c)))
      continue;
    cls.members.push_back(c);
    cls.pinmaps.push_back(std::move(map));
    return 1;
  }
  fcarray_record cls;
  cls.representative = c;
  cls.members.push_back(c);
  std::vector<int> identity(cell->pins.size());
  for (size_t p = 0; p < identity.size(); ++p) identity[p] = int(p);
  cls.pinmaps.push_back(std::move(identity));
  cls.functions.resize(cell->pins.size());
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    const char* text = function_of(c, int(p));
    if (cell->pins[p].direction != LIBPIN_OUTPUT || !text) continue;
    auto tree = std::make_unique<ExprTree>();
    if (tree->parse(text) == 0) cls.functions[p] = std::move(tree);
  }
  fcarray.push_back(std::move(cls));
  return 1;
}

void clear_functionally_identical_components() {
  std::vector<fcarray_record>().swap(fcarray);
  fcarraybuilt = false;
}

int get_fcarray_bucket_with_equivalent_cells(hashref cell) {
  ensure_built();
  for (size_t j = 0; j < fcarray.size(); ++j)
    for (hashref m : fcarray[j].members)
      if (m == cell) return int(j);
  return -1;
}

int check_if_cells_are_equivalent(hashref a, hashref b) {
  ensure_built();
  for (const auto& cls : fcarray) {
    bool hasa = false, hasb = false;
    for (hashref m : cls.members) {
      hasa = hasa || m == a;
      hasb = hasb || m == b;
    }
    if (hasa && hasb) return 1;
    if (hasa || hasb) return 0;
  }
  return -1;
}

int libcell_outputs_have_functions(hashref c) {
  const libcell_record* cell = cell_of(c);
  if (!cell || !g_view) return 0;
  int outputs = 0;
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
    if (!g_view->pin_function(c, int(p))) return 0;
    ++outputs;
  }
  return outputs > 0;
}

void dump_libcell_identical_libcells(hashref cell) {
  ensure_built();
  int found = -1;
  for (size_t j = 0; j < fcarray.size(); ++j)
    for (hashref m : fcarray[j].members)
      if (m == cell) found = int(j);
  if (found < 0) {
    printf("No identical cells found\n");
    return;
  }
  printf("Identical cells list:\n");
  const auto& members = fcarray[size_t(found)].members;
  for (size_t i = 0; i < members.size(); ++i)
    if (members[i] != cell) printf("  %d. %s\n", int(i), library.libhash.name(members[i]).c_str());
}

void dump_component_identical_libcells(hashref component, int step) {
  if (step < 0 || step >= FLOWSTEPNUM || !design[size_t(step)].components.valid(component)) return;
  dump_libcell_identical_libcells(design[size_t(step)].components[component].libcell);
}

void dump_identical_components_list() {
  if (!fcarraybuilt) return;
  for (size_t j = 0; j < fcarray.size(); ++j) {
    print_divider_line();
    printf("Bucket %d:\n", int(j));
    for (hashref m : fcarray[j].members) printf("\t%s\n", library.libhash.name(m).c_str());
  }
  if (!fcarray.empty()) print_divider_line();
}

void dump_fcarray_bucket(int index) {
  if (index < 0 || size_t(index) >= fcarray.size()) return;
  const auto& cls = fcarray[size_t(index)];
  printf("Functional Categorisation Array bucket: %d\n", index);
  for (size_t i = 0; i < cls.members.size(); ++i) {
    printf("%d: %s, relative pin order: ", int(i), library.libhash.name(cls.members[i]).c_str());
    const auto& map = cls.pinmaps[i];
    for (size_t k = 0; k < map.size(); ++k) printf(k + 1 < map.size() ? "%d, " : "%d", map[k]);
    printf("\n");
  }
}

void quicksort_fcarray_bucket_elements_by_area(int index, int first, int last) {
  if (index < 0 || size_t(index) >= fcarray.size()) return;
  auto& cls = fcarray[size_t(index)];
  if (first < 0) first = 0;
  if (last >= cls.membercount()) last = cls.membercount() - 1;
  if (first >= last) return;
  std::vector<size_t> order;
  for (int i = first; i <= last; ++i) order.push_back(size_t(i));
  auto area = [&](size_t i) {
    const libcell_record* c = cell_of(cls.members[i]);
    return c ? c->width * c->height : 0.0;
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return area(a) < area(b); });
  std::vector<hashref> members(order.size());
  std::vector<std::vector<int>> maps(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    members[k] = cls.members[order[k]];
    maps[k] = std::move(cls.pinmaps[order[k]]);
  }
  for (size_t k = 0; k < order.size(); ++k) {
    cls.members[size_t(first) + k] = members[k];
    cls.pinmaps[size_t(first) + k] = std::move(maps[k]);
  }
}

int find_combinational_lib_cell_from_PCE_representation(const pce_matrix& cubes, int n, int corner, hashref& out) {
  ensure_built();
  if (!g_view) return 0;
  const pce_cube u = pce_universe(n);
  for (size_t j = 0; j < fcarray.size(); ++j) {
    auto& cls = fcarray[j];
    if (cls.members.empty()) continue;
    const hashref first = cls.members[0];
    if (g_view->cell_type(first) != CELLTYPE_COMBINATIONAL) continue;
    const libcell_record* cell = cell_of(first);
    if (!cell) continue;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      int stored_n = 0;
      const pce_matrix* stored = g_view->pin_cover(first, corner, int(p), stored_n);
      if (!stored || stored_n != n) continue;
      if (stored->empty() && !cubes.empty()) continue;
      bool all = true;
      for (pce_cube want : cubes) {
        if (n == 0) continue;
        bool hit = false;
        for (pce_cube have : *stored)
          if (((have ^ want) & u) == 0) {
            hit = true;
            break;
          }
        if (!hit) {
          all = false;
          break;
        }
      }
      if (!all) continue;
      quicksort_fcarray_bucket_elements_by_area(int(j), 0, cls.membercount() - 1);
      out = cls.members[0];
      return 1;
    }
  }
  return 0;
}
