#include "placement/detailed/dp_candidates.h"

#include <algorithm>
#include <cmath>

#include "io/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/floorplan/floorplan_guards.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legality_check.h"

namespace {

bool fgte(double a, double b, double tol) { return a > b || a == b || std::fabs(a - b) < tol; }

}  // namespace

double determine_location_cost(const std::vector<net_box>& boxes, double rx, double ry, double w, double h, double cx,
                               double cy) {
  if (placementlocationreference == 1) cx += w / 2, cy += h / 2;
  double before = 0, after = 0;
  for (const net_box& b : boxes) {
    before += (std::max(b.xmax, rx) - std::min(b.xmin, rx)) + (std::max(b.ymax, ry) - std::min(b.ymin, ry));
    after += (std::max(b.xmax, cx) - std::min(b.xmin, cx)) + (std::max(b.ymax, cy) - std::min(b.ymin, cy));
  }
  return before - after;
}

bool dp_element_blocks(const rows_element_record& e, const DPstate& snapshot, int /*mode*/, int step) {
  if (e.kind != ROWELEMENT_COMPONENT) return true;
  const hashref c{e.bucket, e.slot};
  return dp_component_is_fixed(c, step) || snapshot[c].visited == 1;
}

namespace {

struct row_search {
  const std::vector<net_box>& boxes;
  const DPstate& snapshot;
  int mode, step;
  double w, h, rx, ry;
  std::vector<dp_candidate>& out;

  // From index i on, the first blocking element meeting [x1, x2); false at the row's end.
  bool next_blocking(const std::vector<rows_element_record>& e, uint64_t& i, double x1, double x2) const {
    const double t = plsite.width / 2.0;
    for (; i < e.size(); ++i) {
      const double s = e[i].x;
      if (s < x1) {
        if (fgte(x1, s + e[i].width, t)) continue;
      } else if (!(s < x2)) {
        continue;
      }
      if (dp_element_blocks(e[i], snapshot, mode, step)) return true;
    }
    return false;
  }

  void row(uint64_t r, double x1, double x2) {
    const double t = plsite.width / 2.0;
    const double p = double(std::max(1, dplocationsextractionstep)) * plsite.width;
    const double y = coreyoffset[step] + double(r) * plsite.height;
    const std::vector<rows_element_record>& e = rows[step][r].elements;
    uint64_t i = 0;
    bool blocking = false;
    if (!e.empty()) {
      i = find_closest_greater_row_element_index(r, step, x1);
      if (i >= e.size()) i = e.size() - 1;
      blocking = next_blocking(e, i, x1, x2);
    }
    double x = x1;
    while (fgte(x2, x + w, t)) {
      while (blocking) {
        if (fgte(e[i].x, x + w, t)) break;
        if (e[i].x + e[i].width > x) x = e[i].x + e[i].width;
        ++i;
        blocking = next_blocking(e, i, x1, x2);
      }
      if (!fgte(x2, x + w, t)) break;
      out.push_back(dp_candidate{x, y, determine_location_cost(boxes, rx, ry, w, h, x, y)});
      x += p;
    }
  }
};

}  // namespace

uint64_t extract_optimal_region_dp_locations(hashref c, const std::vector<net_box>& boxes,
                                             std::vector<dp_candidate>& out, const DPstate& snapshot, double x1,
                                             double y1, double x2, double y2, int step, int mode) {
  out.clear();
  const auto& bins = dpdensitybins[step];
  if (bins.empty() || bins[0].empty()) return 0;
  const ComponentRec& rec = design[step].components[c];
  const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
  if (!cell) return 0;
  const bool turned = rec.orientation > 3;
  const double w = turned ? cell->height : cell->width, h = turned ? cell->width : cell->height;
  double rx = rec.x, ry = rec.y;
  if (placementlocationreference == 1) rx += w / 2, ry += h / 2;

  const double sw = plsite.width, sh = plsite.height;
  const double x0 = corexoffset[step], y0 = coreyoffset[step], Wc = coreareax[step], Hc = coreareay[step];
  double xl = std::max(x0, x1), yl = std::max(y0, y1), xh = std::min(x0 + Wc, x2), yh = std::min(y0 + Hc, y2);
  xl = std::max(x0, std::floor(xl / sw) * sw);
  yl = std::max(y0, std::floor(yl / sh) * sh);
  xh = std::min(x0 + Wc, std::ceil(xh / sw) * sw);
  yh = std::min(y0 + Hc, std::ceil(yh / sh) * sh);
  uint64_t c1 = 0, c2 = 0, r1 = 0, r2 = 0;
  if (find_region_dpdensitybins(step, xl, xh, yl, yh, &c1, &c2, &r1, &r2) == 0) return 0;
  const double W = dpdensitybinswidth;
  // The window is whole bins, on the rows' site grid.
  const double wx1 = snap_to_site(x0 + double(c1) * W, step, site_snap::up);
  const double wx2 = x0 + double(c2) * W + bins[r1][c2].width;
  const uint64_t fr = bins[r1][c1].firstrow;
  const uint64_t lr = bins[r2][c1].firstrow + uint64_t(std::llround(bins[r2][c1].height / sh));
  const uint64_t spanned = std::max<uint64_t>(1, uint64_t(std::llround(h / sh)));
  row_search search{boxes, snapshot, mode, step, w, h, rx, ry, out};
  const auto& defrows = design[step].rows;
  for (uint64_t r = fr; r < lr && r < rows[step].size(); ++r) {
    // A cell of several rows needs all of them inside the core.
    if (r + spanned > rows[step].size()) break;
    double a = wx1, b = wx2;
    if (r < defrows.size()) a = std::max(a, defrows[r].x), b = std::min(b, defrows[r].x + defrows[r].width);
    search.row(r, a, b);
  }
  // Ascending gain; equal gains keep their extraction order.
  std::stable_sort(out.begin(), out.end(), [](const dp_candidate& a, const dp_candidate& b) { return a.gain < b.gain; });
  return out.size();
}
