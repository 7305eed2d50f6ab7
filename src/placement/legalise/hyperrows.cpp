#include "placement/legalise/hyperrows.h"

#include <cmath>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/tolerant_compare.h"
#include "shell/messages.h"

per_flow_step_private<std::vector<hyperrows_record>> hyperrows;

namespace {

bool is_obstacle(const rows_element_record& e, int slot) {
  if (e.kind != ROWELEMENT_COMPONENT) return true;
  const int s = cc_component_state(slot, hashref{e.bucket, e.slot});
  return s >= CC_FIXED && s <= CC_TEMPORARILYFIXED;
}

// The left edge of a cell of width w at x kept inside the subrow.
double candidate_in(const hyperrows_subrow_record& s, double x, double w) {
  const double end = s.x + s.width;
  if (x >= end || x + w > end) return end - w;
  if (x < s.x) return s.x;
  return x;
}

}  // namespace

double compute_Euclidean_distance_2D(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

void init_hyperrows(int slot, uint64_t rowcount) {
  hyperrows[slot].clear();
  hyperrows[slot].resize(rowcount);
}

void clear_hyperrows(int slot) { std::vector<hyperrows_record>().swap(hyperrows[slot]); }

void create_hyperrows(int slot, uint64_t first, uint64_t count, double x, double width, int step) {
  const int table = step < 0 ? slot : step;
  const double hs = plsite.width / 2.0;
  const auto& defrows = design[slot].rows;
  for (uint64_t r = first; r < first + count && r < hyperrows[slot].size(); ++r) {
    // The range inside the row's own extent, its ends on the site grid.
    double lo = x, hi = x + width;
    if (r < defrows.size()) {
      lo = std::max(lo, defrows[r].x);
      hi = std::min(hi, defrows[r].x + defrows[r].width);
    }
    std::vector<hyperrows_subrow_record>& out = hyperrows[slot][r].subrows;
    auto append = [&](double a, double b) {
      a = snap_to_site(a, slot, site_snap::up);
      b = snap_to_site(b, slot, site_snap::down);
      if (b - a < hs) return;
      hyperrows_subrow_record s;
      s.x = a;
      s.width = b - a;
      out.push_back(std::move(s));
    };
    double o = lo;
    bool beyond = false;
    if (r < rows[slot].size())
      for (const rows_element_record& e : rows[slot][r].elements) {
        if (!is_obstacle(e, table)) continue;
        const double u = e.x, end = e.x + e.width;
        if (u >= hi || end <= lo) continue;
        if (u > o) append(o, u);
        o = std::max(o, end);
        if (o >= hi) {
          beyond = true;
          break;
        }
      }
    if (!beyond) append(o, hi);
  }
}

int get_subrow_full(double cellwidth, double subrowwidth, double usedwidth) {
  return fgte(subrowwidth * subrowtargetdensity, usedwidth + cellwidth, plsite.width / 2.0) ? 0 : 1;
}

long find_subrow(uint64_t row, int slot, double x, double width) {
  if (row >= hyperrows[slot].size()) return -1;
  const auto& s = hyperrows[slot][row].subrows;
  const double hs = plsite.width / 2.0;
  // Subrows are disjoint and sorted: the first whose right end reaches x + width - hs.
  auto it = std::lower_bound(s.begin(), s.end(), x + width - hs, [](const hyperrows_subrow_record& a, double v) {
    return a.x + a.width < v;
  });
  for (; it != s.end() && it->x - x <= hs; ++it)
    if (x - it->x >= -hs && it->x + it->width - (x + width) >= -hs) return long(it - s.begin());
  return -1;
}

long find_nearest_available_subrow(uint64_t row, uint64_t binfirstrow, int slot, double x, double width,
                                   double binxorigin) {
  if (row >= hyperrows[slot].size()) return -1;
  const auto& s = hyperrows[slot][row].subrows;
  if (s.empty()) return -1;
  auto room = [&](size_t k) {
    if (get_subrow_full(width, s[k].width, s[k].usedwidth)) return false;
    return lgdensitymodeflag != 1 || density_bin_has_room(slot, row, binfirstrow, s[k].x, binxorigin, width);
  };
  auto distance = [&](size_t k) { return std::fabs(candidate_in(s[k], x, width) - x); };
  // Outward from the subrow at x; the first side that finds room stops, the nearer one wins.
  const size_t at = size_t(std::lower_bound(s.begin(), s.end(), x, [](const hyperrows_subrow_record& a, double v) {
                              return a.x + a.width < v;
                            }) - s.begin());
  long best = -1;
  double bestd = 0;
  for (size_t k = at; k < s.size(); ++k)
    if (room(k)) {
      best = long(k), bestd = distance(k);
      break;
    }
  for (size_t k = std::min(at, s.size()); k-- > 0;)
    if (room(k)) {
      if (best < 0 || distance(k) < bestd) best = long(k);
      break;
    }
  return best;
}

bool update_row_subrows(uint64_t count, uint64_t first, int slot, double x, double width) {
  const double sw = plsite.width;
  for (uint64_t r = first; r < first + count; ++r) {
    const long k = find_subrow(r, slot, x, width);
    if (k < 0) {
      print_error("ERROR: Update row subrow failed\n");
      return false;
    }
    auto& subs = hyperrows[slot][r].subrows;
    hyperrows_subrow_record& s = subs[size_t(k)];
    const double left = x - s.x, right = s.x + s.width - (x + width);
    const bool keepleft = left >= sw - 1e-9, keepright = right >= sw - 1e-9;
    if (keepleft && !keepright) {
      s.width = left;
    } else if (!keepleft && keepright) {
      hyperrows_subrow_record n;
      n.x = x + width;
      n.width = right;
      s = std::move(n);
    } else if (keepleft && keepright) {
      hyperrows_subrow_record a, b;
      a.x = s.x;
      a.width = left;
      b.x = x + width;
      b.width = right;
      s = std::move(a);
      subs.insert(subs.begin() + k + 1, std::move(b));
    } else {
      subs.erase(subs.begin() + k);
    }
  }
  return true;
}
