#include "placement/edits/cell_resizing.h"

#include <algorithm>
#include <initializer_list>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/detailed/dp_state.h"
#include "placement/legalise/legality_check.h"
#include "shell/messages.h"
#include "timing/library/cell_function.h"
#include "timing/library/functional_classes.h"
#include "timing/library/timing_library.h"

namespace {

// Placed components that the component's footprint, at its own corner, overlaps in the rows.
std::vector<hashref> overlapping_placed_components(int step, hashref c) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
  if (!cell || rows[step].empty()) return {};
  const bool turned = r.orientation > 3;
  return get_overlapping_components(c, step, turned ? cell->height : cell->width, turned ? cell->width : cell->height,
                                    r.x, r.y);
}

// Takes the component out of the rows it stands in and records it as illegal.
void lift_as_illegal(int step, hashref c) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
  const double h = cell ? (r.orientation > 3 ? cell->width : cell->height) : 0.0;
  uint64_t first = 0, count = 0;
  dp_cell_rows(step, r.y, h, first, count);
  for (uint64_t row = first; row < first + count && row < rows[step].size(); ++row) {
    double x = 0;
    if (check_component_is_placed_in_row(row, c.bucket, c.slot, x, step, r.x) == 1)
      remove_component_from_row(row, c.bucket, c.slot, step, r.x);
  }
  add_cell_to_illegalcomponenthash(step, c);
}


}  // namespace

void explain_cells_without_function(std::initializer_list<hashref> cells) {
  for (hashref c : cells)
    if (!libcell_outputs_have_functions(c))
      print_error("ERROR: The library gives no function to the outputs of %s: no other cell can be found to do the "
                  "same.\n", get_libcell_name(c.bucket, c.slot).c_str());
}

int set_component_libcell_type(uint64_t b, int s, uint64_t cellb, int cells, int overlapsmethod, int step) {
  DesignStep& d = design[step];
  const hashref c{b, s}, newcell{cellb, cells};
  if (overlapsmethod < 0 || overlapsmethod > 3) {
    print_error("ERROR: Invalid overlaps handle mode\n");
    return -1;
  }
  if (!d.components.valid(c)) return -1;
  const hashref oldcell = d.components[c].libcell;
  const double oldarea = libcell_area(oldcell);
  if (check_if_cells_are_equivalent(oldcell, newcell) != 1) {
    print_error("ERROR: new cell is not identical with the component\n");
    explain_cells_without_function({oldcell, newcell});
    return -1;
  }
  const libcell_record* cell = get_libcell(cellb, cells);
  if (!cell) return -1;
  ComponentRec& cr = d.components[c];
  cr.libcell = newcell;
  // Interchangeable cells match pins by name, not by position: renumber the cross references.
  std::vector<hashref> pins(cell->pins.size());
  std::vector<hashref> touched;
  for (hashref g : cr.pingatepins) {
    if (g.none() || !d.gatepins.valid(g)) continue;
    const auto& name = d.gatepins.name(g);
    const std::string_view pin = std::string_view(name).substr(name.rfind('/') + 1);
    for (size_t i = 0; i < cell->pins.size(); ++i)
      if (cell->pins[i].name == pin) {
        pins[i] = g;
        d.gatepins[g].pinindex = int(i);
      }
    touched.push_back(g);
  }
  if (!cr.pingatepins.empty()) cr.pingatepins = std::move(pins);
  // Cached walk results and the connected components carry library pin numbers of this component.
  drop_connectivity_answers(step, touched);
  refresh_connected_components_after_edit(step, {c}, touched);
  hashref module;
  if (plmodulesexist[step] && find_component_module(step, c, module) == 1)
    update_module_area_and_utilisation(module, step, libcell_area(newcell) - oldarea);
  if (overlapsmethod == 0) return 0;
  const std::vector<hashref> overlapped = overlapping_placed_components(step, c);
  if (overlapped.empty()) return 0;
  if (!illegalcomponenthash[step]) init_illegalcomponenthash(step);
  if (overlapsmethod == 1 || overlapsmethod == 2)
    for (hashref o : overlapped) lift_as_illegal(step, o);
  if (overlapsmethod == 2 || overlapsmethod == 3) lift_as_illegal(step, c);
  return 0;
}

namespace {

// The largest max_capacitance of a cell's outputs: among cells of one area, the drive strength.
double max_output_capacitance(hashref cell) {
  double m = 0.0;
  const libcell_record* c = get_libcell(cell.bucket, cell.slot);
  if (!c) return m;
  for (size_t i = 0; i < c->pins.size(); ++i) {
    if (c->pins[i].direction != LIBPIN_OUTPUT) continue;
    const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, 0, int(i));
    if (p) m = std::max(m, p->maxcapacitance);
  }
  return m;
}

}  // namespace

int compare_cells_by_max_capacitance(uint64_t b, int s, uint64_t cellb, int cells, int overlapsmethod, int step) {
  const DesignStep& d = design[step];
  const hashref cur = d.components[hashref{b, s}].libcell;
  if (!(max_output_capacitance(hashref{cellb, cells}) > max_output_capacitance(cur))) return -2;
  if (set_component_libcell_type(b, s, cellb, cells, overlapsmethod, step) != 0) {
    print_error("ERROR: set_component_libcell_type failed to set new lib cell type to component\n");
    return -1;
  }
  return 0;
}

namespace {

// The component's class sorted by area, or -1 with a red line.
int sorted_class(hashref c, int step) {
  const hashref cell = design[step].components[c].libcell;
  const int index = get_fcarray_bucket_with_equivalent_cells(cell);
  if (index < 0) {
    print_error("ERROR: Library cell %s has no functionally equivalent cells\n", get_libcell_name(cell.bucket, cell.slot).c_str());
    return -1;
  }
  quicksort_fcarray_bucket_elements_by_area(index, 0, fcarray[size_t(index)].membercount() - 1);
  return index;
}

}  // namespace

int upsize_component(uint64_t b, int s, int overlapsmethod, int step) {
  const hashref c{b, s};
  if (!design[step].components.valid(c)) return -1;
  const int index = sorted_class(c, step);
  if (index < 0) return -1;
  const hashref cur = design[step].components[c].libcell;
  const double area = libcell_area(cur);
  const std::vector<hashref> members = fcarray[size_t(index)].members;
  for (hashref m : members) {
    const double a = libcell_area(m);
    if (a > area) {
      if (set_component_libcell_type(b, s, m.bucket, m.slot, overlapsmethod, step) != 0) {
        print_error("ERROR: set_component_libcell_type failed to set new lib cell type to component\n");
        return -1;
      }
      return 0;
    }
    if (a == area && m != cur && compare_cells_by_max_capacitance(b, s, m.bucket, m.slot, overlapsmethod, step) == 0)
      return 0;
  }
  print_warning("WARNING: No larger lib cell found\n");
  return 1;
}

int downsize_component(uint64_t b, int s, int overlapsmethod, int step) {
  const hashref c{b, s};
  if (!design[step].components.valid(c)) return -1;
  const int index = sorted_class(c, step);
  if (index < 0) return -1;
  const hashref cur = design[step].components[c].libcell;
  const double area = libcell_area(cur);
  const std::vector<hashref> members = fcarray[size_t(index)].members;
  // The mirror of the upsize: a cell of the same area that drives less (a smaller max_capacitance;
  // of those the one that drives most) comes before the cells of a smaller area, so that a
  // downsize takes back an upsize between cells of one area (AND2X2 to AND2X1 on OSU 0.18 um).
  const double drive = max_output_capacitance(cur);
  hashref next;
  double nextdrive = 0.0;
  for (hashref m : members) {
    if (m == cur || libcell_area(m) != area) continue;
    const double md = max_output_capacitance(m);
    if (md < drive && (next.none() || md > nextdrive)) next = m, nextdrive = md;
  }
  for (auto it = members.rbegin(); next.none() && it != members.rend(); ++it)
    if (libcell_area(*it) < area) next = *it;
  if (!next.none()) {
    if (set_component_libcell_type(b, s, next.bucket, next.slot, overlapsmethod, step) != 0) {
      print_error("ERROR: set_component_libcell_type failed to set new lib cell type to component\n");
      return -1;
    }
    return 0;
  }
  print_warning("WARNING: No smaller lib cell found\n");
  return 1;
}

int quicksort_partition_cellpool_components(int first, int last, std::vector<cellpool_record>& pool, double tolerance) {
  const double pivot = pool[size_t(first)].cost;
  auto greater = [&](int i) { return pool[size_t(i)].cost - pivot > tolerance; };
  int left = first + 1, right = last;
  while (true) {
    while (left <= right && !greater(left)) ++left;
    while (left <= right && greater(right)) --right;
    if (left > right) break;
    std::swap(pool[size_t(left)], pool[size_t(right)]);
  }
  std::swap(pool[size_t(first)], pool[size_t(right)]);
  return right;
}

int quicksort_cellpool_components_iterative(int first, int last, uint64_t length, std::vector<cellpool_record>& pool) {
  std::vector<int> stack;
  const uint64_t room = length;
  stack.push_back(first);
  stack.push_back(last);
  while (!stack.empty()) {
    int hi = stack.back();
    stack.pop_back();
    int lo = stack.back();
    stack.pop_back();
    while (lo < hi) {
      const int p = quicksort_partition_cellpool_components(lo, hi, pool, 1e-5);
      if (p + 1 < hi) {
        if (stack.size() + 2 > room) {
          print_error("ERROR: stackpointer: %d/%lu difference: %lu\n", int(stack.size()), (unsigned long)room,
                      (unsigned long)(stack.size() + 2 - room));
          return 1;
        }
        stack.push_back(p + 1);
        stack.push_back(hi);
      }
      hi = p - 1;  // the left part replaces the popped pair
    }
  }
  return 1;
}

int check_cell_is_buffer(const char* cellname, int corner) {
  uint64_t b = 0;
  int s = 0;
  if (get_libhash_indices(cellname, &b, &s) != 1) return 0;
  const libcell_record* cell = get_libcell(b, s);
  if (!cell) return 0;
  int in = -1, out = -1, inputs = 0, outputs = 0;
  for (size_t i = 0; i < cell->pins.size(); ++i) {
    if (cell->pins[i].direction == LIBPIN_INPUT) {
      in = int(i);
      ++inputs;
    } else if (cell->pins[i].direction == LIBPIN_OUTPUT) {
      out = int(i);
      ++outputs;
    }
  }
  if (inputs != 1 || outputs != 1) return 0;
  (void)in;
  pce_matrix cover;
  int n = 0;
  const timinghash_pin_record* p = timing_pin(b, s, corner, out);
  if (p && !p->cover.empty()) {
    cover.assign(p->cover.begin(), p->cover.end());
    n = p->coverinputcount;
  } else {
    int cubes = 0;
    if (!create_and_return_pce_based_on_bet_for_single_output_gatepin(b, s, out, cover, n, cubes)) return 0;
  }
  if (n != 1) return 0;
  // Output equals input: 0 for input 0, 1 for input 1.
  auto value = [&](int a) {
    for (pce_cube c : cover)
      if (pce_field(c, 0) & (a ? pce1 : pce0)) return 1;
    return 0;
  };
  return value(0) == 0 && value(1) == 1 ? 1 : 0;
}
