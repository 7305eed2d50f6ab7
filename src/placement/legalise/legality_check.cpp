#include "placement/legalise/legality_check.h"

#include <algorithm>
#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/legalise/tolerant_compare.h"
#include "shell/messages.h"

per_flow_step<std::unique_ptr<SideTable<illegalcomponent_entry>>> illegalcomponenthash;

namespace {

std::string element_name(const rows_element_record& e, int step) {
  if (e.kind != ROWELEMENT_COMPONENT) return "PLACEMENT BLOCKAGE";
  return design[step].components.name(hashref{e.bucket, e.slot});
}

// The index of component c's element in row e (e.size() when it stands in none): looked up at x
// first, where the cell should stand (the row is sorted by x), and only then over the whole row.
size_t element_of(const row_elements& e, hashref c, double x) {
  auto mine = [&](const rows_element_record& a) {
    return a.kind == ROWELEMENT_COMPONENT && a.bucket == c.bucket && a.slot == c.slot;
  };
  if (!std::isnan(x)) {
    auto it = std::lower_bound(e.begin(), e.end(), x, [](const rows_element_record& a, double v) { return a.x < v; });
    for (; it != e.end() && it->x == x; ++it)
      if (mine(*it)) return size_t(it - e.begin());
  }
  for (size_t i = 0; i < e.size(); ++i)
    if (mine(e[i])) return i;
  return e.size();
}

}  // namespace

int check_cell_row_legality(int step, hashref c, long first, long count, double x) {
  const auto& name = design[step].components.name(c);
  bool found = false, illegal = false;
  for (long r = first; count > 0 && r < first + count; ++r) {
    if (r < 0 || uint64_t(r) >= rows[step].size()) {
      printf("Current cell (%s) is not placed in row %ld\n", name.c_str(), r);
      illegal = true;
      continue;
    }
    const auto& e = rows[step][uint64_t(r)].elements;
    const size_t at = element_of(e, c, x);
    if (at == e.size()) {
      // A cell missing from a row its height spans overlaps whatever stands there.
      printf("Current cell (%s) is not placed in row %ld\n", name.c_str(), r);
      illegal = true;
      continue;
    }
    found = true;
    const double x = e[at].x, w = e[at].width;
    if (at > 0) {
      const double l = e[at - 1].x, lw = e[at - 1].width;
      if (l + lw - x > 1e-9) {
        printf("DEBUG: Left cell (%s): (xmin, max) = (%lf, %lf) | Current cell (%s): xmin = %lf => overlap = %lf\n",
               element_name(e[at - 1], step).c_str(), l, l + lw, name.c_str(), x, l + lw - x);
        illegal = true;
      }
    }
    if (at + 1 < e.size()) {
      const double rx = e[at + 1].x;
      if (x + w - rx > 1e-9) {
        printf("DEBUG: Current cell (%s): (xmin, xmax) = (%lf, %lf) | Right cell (%s): xmin = %lf => overlap = %lf\n",
               name.c_str(), x, x + w, element_name(e[at + 1], step).c_str(), rx, x + w - rx);
        illegal = true;
      }
    }
  }
  if (!found && !illegal) {
    printf("Current cell (%s) is not placed in any rows\n", name.c_str());
    return 1;
  }
  if (!found) printf("Current cell (%s) is not placed in any rows\n", name.c_str());
  return illegal || !found ? 1 : 0;
}

int is_cell_legal(int step, hashref c) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
  if (!cell || plsite.height <= 0) return 1;
  const long first = long(std::llround((r.y - coreyoffset[step]) / plsite.height));
  const long count = long(std::llround(cell->height / plsite.height));
  return check_cell_row_legality(step, c, first, count, r.x);
}

void init_illegalcomponenthash(int step) {
  auto& t = illegalcomponenthash[step];
  t = std::make_unique<SideTable<illegalcomponent_entry>>(SideTableKind::Component);
  t->build_like(design[step].components, step);
}

void add_cell_to_illegalcomponenthash(int step, hashref c) {
  auto& t = illegalcomponenthash[step];
  if (!t) init_illegalcomponenthash(step);
  const ComponentRec& r = design[step].components[c];
  (*t)[c] = illegalcomponent_entry{design[step].components.name(c), 1, r.x, r.y};
}

void clear_illegalcomponenthash(int step) { illegalcomponenthash[step].reset(); }

int is_placement_legal(int step) {
  if (rows[step].empty()) {
    print_error("ERROR: Placement rows are not initialised! Please perform placement or load a DEF file first!\n");
    return 0;
  }
  clear_illegalcomponenthash(step);
  int legal = 1;
  design[step].components.for_each([&](hashref c, auto& s) {
    if (s.rec.libcell.bucket == 0) return;
    const int state = cc_component_state(step, c);
    const bool unplaced = state != CC_FIXED && state != CC_TEMPORARILYFIXED && !(state & CC_PLACED);
    if (unplaced) printf("Current cell (%s) is not placed\n", design[step].components.name(c).c_str());
    if (is_cell_legal(step, c) || unplaced) {
      add_cell_to_illegalcomponenthash(step, c);
      (*illegalcomponenthash[step])[c].unplaced = unplaced;
      legal = 0;
    }
  });
  // Positions are written back as computed; a micron's millionth is far below any site.
  constexpr double moved_tolerance = 1e-6;
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    if (!design[step].components.valid(f.component)) continue;
    const ComponentRec& r = design[step].components[f.component];
    if (std::fabs(r.x - f.x) <= moved_tolerance && std::fabs(r.y - f.y) <= moved_tolerance) continue;
    printf("Fixed cell (%s) moved from (%lf, %lf) to (%lf, %lf)\n",
           design[step].components.name(f.component).c_str(), f.x, f.y, r.x, r.y);
    add_cell_to_illegalcomponenthash(step, f.component);
    (*illegalcomponenthash[step])[f.component].moved = true;
    legal = 0;
  }
  return legal;
}

void dump_illegalcomponenthash(int step) {
  print_divider_line();
  printf("INFO: Illegal Components:\n");
  const auto& t = illegalcomponenthash[step];
  if (!t) {
    printf("No illegal cells\n");
    return;
  }
  uint64_t k = 0, unplaced = 0, moved = 0;
  design[step].components.for_each([&](hashref c, auto& s) {
    if (c.slot >= t->depth(c.bucket)) return;
    const illegalcomponent_entry& e = (*t)[c];
    if (e.flag != 1) return;
    const libcell_record* cell = get_libcell(s.rec.libcell.bucket, s.rec.libcell.slot);
    printf("%lu. %s (%lf, %lf) [w = %lf, h = %lf]%s%s\n", (unsigned long)++k, e.name.c_str(), e.x, e.y,
           cell ? cell->width : 0.0, cell ? cell->height : 0.0, e.unplaced ? " NOT Placed" : "",
           e.moved ? " Fixed, Moved" : "");
    if (e.unplaced) ++unplaced;
    if (e.moved) ++moved;
  });
  print_info("INFO: Total Illegal Components: %lu (NOT Placed: %lu)\n", (unsigned long)k, (unsigned long)unplaced);
  if (moved) print_info("INFO: Fixed Components Moved: %lu\n", (unsigned long)moved);
}

uint64_t find_closest_greater_row_element_index(uint64_t row, int step, double x) {
  const auto& e = rows[step][row].elements;
  const uint64_t c = e.size();
  const double t = plsite.width / 2.0;
  if (fgte(e[0].x, x, t)) return 0;
  if (fgte(x, e[c - 1].x + e[c - 1].width, t)) return c;
  uint64_t lo = 0, hi = c;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (feq(e[mid].x, x, t)) return mid;
    if (e[mid].x + e[mid].width >= x + t)
      hi = mid;
    else
      lo = mid + 1;
  }
  return lo;
}

uint64_t find_closest_lesser_row_element_index(uint64_t row, int step, double x) {
  const auto& e = rows[step][row].elements;
  const uint64_t c = e.size();
  const double t = plsite.width / 2.0;
  if (fgte(e[0].x, x, t)) return c;
  if (fgte(x, e[c - 1].x + e[c - 1].width, t)) return c - 1;
  uint64_t lo = 0, hi = c - 1;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo + 1) / 2;
    if (e[mid].x <= x - t)
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

void list_placed_components_inside_region(int step, double x, double width, double y, double height,
                                          uint64_t startrow, uint64_t rowcount) {
  const bool givenrows = startrow != 0 || rowcount != 0;
  if (x < corexoffset[step]) {
    width -= corexoffset[step] - x;
    x = corexoffset[step];
  }
  if (x + width > corexoffset[step] + coreareax[step]) width = corexoffset[step] + coreareax[step] - x;
  if (!givenrows || startrow == 0) {
    if (y < coreyoffset[step]) {
      height -= coreyoffset[step] - y;
      y = coreyoffset[step];
    }
    if (y + height > coreyoffset[step] + coreareay[step]) height = coreyoffset[step] + coreareay[step] - y;
  }
  const double sh = plsite.height;
  if (startrow == 0) startrow = uint64_t(std::max(0.0, std::round((y - coreyoffset[step]) / sh)));
  if (rowcount == 0) rowcount = uint64_t(std::max(0.0, std::round(height / sh)));
  const uint64_t n = rows[step].size();
  if (startrow >= n)
    rowcount = 0;
  else if (startrow + rowcount > n)
    rowcount = n - startrow;
  print_divider_line();
  printf("Components placed in the specified region:\n");
  uint64_t total = 0;
  for (uint64_t r = startrow; r < startrow + rowcount; ++r) {
    printf("Row %lu: ", (unsigned long)r);
    const auto& e = rows[step][r].elements;
    if (!e.empty()) {
      const uint64_t first = find_closest_greater_row_element_index(r, step, x);
      if (first != e.size()) {
        const uint64_t last = find_closest_lesser_row_element_index(r, step, x + width);
        if (last != e.size())
          for (uint64_t i = first; i <= last && i < e.size(); ++i, ++total)
            printf("%s ", element_name(e[i], step).c_str());
      }
    }
    printf("\n");
  }
  print_divider_line();
  const double yy = givenrows ? double(startrow) * sh + coreyoffset[step] : y;
  const double hh = givenrows ? double(rowcount) * sh : height;
  print_info("Total number of components placed inside region (x, y) [(%.3lf, %.3lf), (%.3lf, %.3lf): %lu\n", x, yy,
             x + width, yy + hh, (unsigned long)total);
  print_divider_line();
}
