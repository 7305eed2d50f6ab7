#include "placement/detailed/dp_candidates.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/detailed/dp_density_bins.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legality_check.h"
#include "placement/legalise/tolerant_compare.h"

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

// The room of the gain tables, kept from search to search (a pass searches a few times a cell).
struct gain_scratch {
  std::vector<double> ypart, xs, after, los, his, bp, dist;
  std::vector<int64_t> slopel, sloper;
};
gain_scratch& gain_scratch_of_thread() {
  thread_local gain_scratch s;
  return s;
}

// The gains of one cell at many positions: the lengths of its boxes with the cell at its
// present reference point are summed once, and in a row the y part of every box is fixed, so a
// position costs the x parts alone. The sums are taken in the same order as
// determine_location_cost takes them, so the gains are the same to the last bit.
class gain_table {
 public:
  // `reach`: no coordinate of a position or row of the search is farther from 0.
  gain_table(const std::vector<net_box>& boxes, double rx, double ry, double w, double h, double reach)
      : boxes_(boxes), w_(w), h_(h) {
    for (const net_box& b : boxes) {
      before_ += (std::max(b.xmax, rx) - std::min(b.xmin, rx)) + (std::max(b.ymax, ry) - std::min(b.ymin, ry));
      left_ = std::min(left_, b.xmin);
      right_ = std::max(right_, b.xmax);
    }
    shape(rx, ry, reach);
  }
  void row(double y) {
    if (placementlocationreference == 1) y += h_ / 2;
    ypart_.resize(boxes_.size());
    floor_ = 0;
    for (size_t i = 0; i < boxes_.size(); ++i) {
      ypart_[i] = std::max(boxes_[i].ymax, y) - std::min(boxes_[i].ymin, y);
      floor_ += (boxes_[i].xmax - boxes_[i].xmin) + ypart_[i];
    }
  }
  // False when no position of the row can gain: each box's x part is at least its width, and
  // rounding keeps that order through the same sums, so the bound holds to the last bit.
  bool row_may_gain() const { return !(before_ - floor_ < 0); }
  // The corners [xa, xb] of the row outside which every gain is negative; false when the boxes
  // give no such bound. A box's x part is its width and the point's distance outside it, so a
  // gain is the row's bound less the sum of those distances, which is convex in the point: the
  // corners where that sum stays within the bound are one stretch, widened here by far more than
  // the rounding of any sum of these magnitudes.
  bool row_range(double& xa, double& xb) const {
    if (!ranged_) return false;
    const double room = before_ - floor_ + slack_;
    const size_t n = bp_.size();
    const double hw = placementlocationreference == 1 ? w_ / 2 : 0;
    if (n == 0) {
      xa = -INFINITY, xb = INFINITY;
      return true;
    }
    if (dist_[lowest_] > room) {
      xa = INFINITY, xb = -INFINITY;
      return true;
    }
    // The distances fall to the lowest breakpoint and rise after it.
    size_t lo = 0, hi = lowest_;  // the first breakpoint within the room
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (dist_[mid] > room)
        lo = mid + 1;
      else
        hi = mid;
    }
    const double left = slopel_[lo] < 0 ? bp_[lo] - (room - dist_[lo]) / double(-slopel_[lo]) : -INFINITY;
    lo = lowest_, hi = n - 1;  // the last breakpoint within the room
    while (lo < hi) {
      const size_t mid = hi - (hi - lo) / 2;
      if (dist_[mid] > room)
        hi = mid - 1;
      else
        lo = mid;
    }
    const double right = sloper_[lo] > 0 ? bp_[lo] + (room - dist_[lo]) / double(sloper_[lo]) : INFINITY;
    xa = left - slack_ - hw, xb = right + slack_ - hw;
    return true;
  }
  // Where the point of the corner x lies: left of every box (or on the nearest edge), right of
  // every box (or on the farthest edge), or between. Left of every box each x part only shrinks
  // as x grows, right of every box it only grows, and so does each rounded sum of them: the gains
  // of the corners of a row rise to the first box and fall after the last.
  bool left_of_boxes(double x) const { return point(x) <= left_; }
  bool right_of_boxes(double x) const { return !(point(x) < right_); }
  // The gain at the corner x of the row, summed as gains() sums it.
  double gain(double x) const {
    x = point(x);
    double after = 0;
    for (size_t i = 0; i < boxes_.size(); ++i)
      after += (std::max(boxes_[i].xmax, x) - std::min(boxes_[i].xmin, x)) + ypart_[i];
    return before_ - after;
  }
  // The gains of the candidates [first, last) of one row, whose x they hold. The boxes are the
  // outer loop so that the candidates' sums are independent; each still adds its boxes in
  // their order.
  void gains(std::vector<dp_candidate>& c, size_t first, size_t last) {
    const size_t n = last - first;
    xs_.resize(n), after_.assign(n, 0.0);
    for (size_t j = 0; j < n; ++j) xs_[j] = placementlocationreference == 1 ? c[first + j].x + w_ / 2 : c[first + j].x;
    const double* x = xs_.data();
    double* after = after_.data();
    for (size_t i = 0; i < boxes_.size(); ++i) {
      const double lo = boxes_[i].xmin, hi = boxes_[i].xmax, y = ypart_[i];
      for (size_t j = 0; j < n; ++j) after[j] += (std::max(hi, x[j]) - std::min(lo, x[j])) + y;
    }
    for (size_t j = 0; j < n; ++j) c[first + j].gain = before_ - after[j];
  }

 private:
  double point(double x) const { return placementlocationreference == 1 ? x + w_ / 2 : x; }
  // The breakpoints of the distance outside the boxes (their x edges, sorted), the distance and
  // the slopes either side at each, and the lowest one. Only for finite boxes of ordered edges.
  void shape(double rx, double ry, double reach) {
    ranged_ = true;
    double m = std::max({std::fabs(rx), std::fabs(ry), std::fabs(reach)}) + std::fabs(w_) + std::fabs(h_);
    for (const net_box& b : boxes_) {
      if (!(b.xmin <= b.xmax && b.ymin <= b.ymax) || !std::isfinite(b.xmin) || !std::isfinite(b.xmax) ||
          !std::isfinite(b.ymin) || !std::isfinite(b.ymax)) {
        ranged_ = false;
        return;
      }
      m = std::max({m, std::fabs(b.xmin), std::fabs(b.xmax), std::fabs(b.ymin), std::fabs(b.ymax)});
    }
    if (!(m < 1e12)) {
      ranged_ = false;
      return;
    }
    slack_ = 1e-9 * double(boxes_.size() + 4) * (m + 1);
    const size_t nb = boxes_.size();
    los_.resize(nb), his_.resize(nb);
    for (size_t i = 0; i < nb; ++i) los_[i] = boxes_[i].xmin, his_[i] = boxes_[i].xmax;
    std::sort(los_.begin(), los_.end());
    std::sort(his_.begin(), his_.end());
    bp_.resize(2 * nb);
    std::merge(los_.begin(), los_.end(), his_.begin(), his_.end(), bp_.begin());
    dist_.resize(bp_.size()), slopel_.resize(bp_.size()), sloper_.resize(bp_.size());
    // Distances at each breakpoint X: past the right edges below X, short of the left edges above.
    double hisum = 0, losum = 0;
    for (double v : los_) losum += v;
    size_t h = 0, l = 0;  // right edges < X, left edges <= X
    lowest_ = 0;
    for (size_t k = 0; k < bp_.size(); ++k) {
      const double x = bp_[k];
      while (h < nb && his_[h] < x) hisum += his_[h++];
      while (l < nb && los_[l] <= x) losum -= los_[l++];
      size_t l2 = l, h2 = h;  // left edges < X, right edges <= X
      while (l2 > 0 && !(los_[l2 - 1] < x)) --l2;
      while (h2 < nb && his_[h2] <= x) ++h2;
      dist_[k] = (double(h) * x - hisum) + (losum - double(nb - l) * x);
      slopel_[k] = int64_t(h) - int64_t(nb - l2);
      sloper_[k] = int64_t(h2) - int64_t(nb - l);
      if (dist_[k] < dist_[lowest_]) lowest_ = k;
    }
  }
  const std::vector<net_box>& boxes_;
  double w_, h_, before_ = 0, floor_ = 0, left_ = INFINITY, right_ = -INFINITY;
  gain_scratch& s_ = gain_scratch_of_thread();
  std::vector<double>& ypart_ = s_.ypart;
  std::vector<double>& xs_ = s_.xs;
  std::vector<double>& after_ = s_.after;
  bool ranged_ = false;
  double slack_ = 0;
  size_t lowest_ = 0;
  std::vector<double>& los_ = s_.los;
  std::vector<double>& his_ = s_.his;
  std::vector<double>& bp_ = s_.bp;
  std::vector<double>& dist_ = s_.dist;
  std::vector<int64_t>& slopel_ = s_.slopel;
  std::vector<int64_t>& sloper_ = s_.sloper;
};

// Fixedness and visited marks decide whether an element blocks; both are asked for every
// element a window passes, so the component is looked up once per element.
inline bool element_blocks(const rows_element_record& e, const DPstate& snapshot, const dp_component_bytes* blocked,
                           int step) {
  if (e.kind != ROWELEMENT_COMPONENT) return true;
  const hashref c{e.bucket, e.slot};
  if (blocked) return (*blocked)[c] != 0;
  return snapshot[c].visited == 1 || dp_component_is_fixed(c, step);
}

// The index of the first mark from i on, or n; n too once the marks passed belong to elements
// starting at or after `end` (the row is sorted by x: no element from there on meets a window
// that ends at `end`). Late in a pass most elements block, and the next blocking one is mostly a
// few elements on: those are looked at before the longer search, which goes a block of marks at
// a time so that its work is bounded by the window's length, not by the rest of the row.
inline uint64_t next_mark(const dp_row_bytes& m, uint64_t i, uint64_t n, const row_elements& e, double end) {
  for (const uint64_t near = std::min(n, i + 8); i < near; ++i)
    if (m[i] == 1) return i;
  constexpr uint64_t BLOCK = 64;
  while (i < n) {
    const uint64_t to = std::min(n, i + BLOCK);
    const dp_row_bytes::runs r = m.runs_of(i, to);
    if (const void* hit = std::memchr(r.a, 1, r.an)) return i + uint64_t(static_cast<const uint8_t*>(hit) - r.a);
    if (const void* hit = r.bn ? std::memchr(r.b, 1, r.bn) : nullptr)
      return i + r.an + uint64_t(static_cast<const uint8_t*>(hit) - r.b);
    if (!(e[to - 1].x < end)) return n;
    i = to;
  }
  return n;
}

// One row of a cell's window: its x range [a, b) and where the walk along it starts.
struct row_walk {
  uint64_t r = 0;
  double a = 0, b = 0;
  enum : uint8_t { unsearched, searching, losing } state = unsearched;  // losing: no position gains
  bool blocking = false;  // a blocking element, the i-th, meets [a, b)
  uint64_t i = 0;
  const dp_row_bytes* marks = nullptr;
  bool ranged = false;  // only the corners in [xa, xb] may gain
  double xa = -INFINITY, xb = INFINITY;
};

struct row_search {
  const DPstate& snapshot;
  const dp_component_bytes* blocked;
  int step;
  double w;
  gain_table& gains;
  std::vector<dp_candidate>& out;
  bool gainful;
  dp_candidate_window* window;
  struct searches {
    std::vector<uint64_t> rows, out;
    std::vector<double> xs;
    std::vector<size_t> at;  // the walk of each search
  };
  searches& found_;

  // From index i on, the first blocking element meeting [x1, x2); false when there is none (the
  // row is sorted by x: the first element starting at or after x2 ends the search).
  bool next_blocking(const row_elements& e, const dp_row_bytes* marks, uint64_t& i,
                     double x1, double x2) const {
    const double t = plsite.width / 2.0;
    if (marks) {
      // Only the blocking elements are looked at: a passed one that starts at or after x2 ends
      // the search, and so does the next blocking one after it (the row is sorted by x).
      for (; i < e.size(); ++i) {
        i = next_mark(*marks, i, e.size(), e, x2);
        if (i == e.size()) return false;
        const double s = e[i].x;
        if (s < x1) {
          if (fgte(x1, s + e[i].width, t)) continue;
        } else if (!(s < x2)) {
          return false;
        }
        return true;
      }
      return false;
    }
    for (; i < e.size(); ++i) {
      const double s = e[i].x;
      if (s < x1) {
        if (fgte(x1, s + e[i].width, t)) continue;
      } else if (!(s < x2)) {
        return false;
      }
      if (element_blocks(e[i], snapshot, blocked, step)) return true;
    }
    return false;
  }

  // Where each row's walk starts, all rows at once (nothing in the rows changes while a cell's
  // candidates are collected): the index to scan from and whether a blocking element meets the
  // row's x range, as a row-by-row search would find them. The rows' searches take turns and each
  // prefetches what it reads next, so their cache misses overlap instead of following one another.
  void locate(std::vector<row_walk>& ws) {
    const auto& rs = rows[step];
    auto searched = [&](row_walk& w) -> const row_elements& { return rs[w.r].elements; };
    for (row_walk& w : ws) {
      w.i = 0, w.blocking = false, w.state = row_walk::unsearched;
      if (gainful) {
        gains.row(coreyoffset[step] + double(w.r) * plsite.height);
        if (!gains.row_may_gain()) {
          w.state = row_walk::losing;
          continue;
        }
        // No position from a to b less the cell's width (within the site tolerance) can gain.
        w.ranged = gains.row_range(w.xa, w.xb);
        if (w.ranged && (w.xb < w.a || w.xa > w.b - this->w + plsite.width / 2.0)) {
          w.state = row_walk::losing;
          continue;
        }
      }
      const row_elements& e = searched(w);
      if (e.empty()) continue;
      w.marks = dp_row_marks(step, w.r, blocked);
      w.state = row_walk::searching;
    }
    // Where each row's range starts, all at once: a halving search, whatever the row's length.
    found_.rows.clear(), found_.xs.clear(), found_.at.clear();
    for (size_t k = 0; k < ws.size(); ++k) {
      row_walk& w = ws[k];
      if (w.state != row_walk::searching) continue;
      found_.rows.push_back(w.r), found_.xs.push_back(w.a), found_.at.push_back(k);
    }
    found_.out.resize(found_.rows.size());
    find_closest_greater_row_element_indices(step, found_.rows.data(), found_.xs.data(), found_.out.data(),
                                             found_.rows.size());
    for (size_t k = 0; k < found_.at.size(); ++k) ws[found_.at[k]].i = found_.out[k];
    // The first blocking element from the found index on.
    for (row_walk& w : ws) {
      if (w.state != row_walk::searching) continue;
      const row_elements& e = searched(w);
      if (w.i >= e.size()) w.i = e.size() - 1;
      if (w.marks) {
        const uint64_t m = next_mark(*w.marks, w.i, e.size(), e, w.b);
        if (m < e.size()) __builtin_prefetch(&e[m]);
      }
    }
    for (row_walk& w : ws) {
      if (w.state != row_walk::searching) continue;
      const row_elements& e = searched(w);
      w.blocking = next_blocking(e, w.marks, w.i, w.a, w.b);
      if (!w.blocking) continue;
      // The walk reads on from there through the range, or the stretch of it that can gain: as
      // many elements as the row holds on average in that length, and some.
      const double span = e.back().x + e.back().width - e.front().x;
      const double length = std::min(w.b, w.xb + this->w) - w.a;
      if (!(span > 0) || !(length > 0)) continue;
      const double more = length / span * double(e.size()) * 1.25 + 2;
      const size_t end = size_t(std::min<double>(double(e.size()), double(w.i) + more));
      for (size_t k = size_t(w.i) + 2; k < end; k += 2) __builtin_prefetch(&e[k]);
    }
  }

  void row(const row_walk& w) {
    const size_t first = out.size();
    positions(w);
    if (window) keep(first);
  }

  // The window's rank of candidate j, found `found`-th.
  static dp_candidate_window::key rank(const dp_candidate& k, uint64_t found) {
    return dp_candidate_window::key{k.gain, found};
  }

  // Keeps the row's candidates from `first` on that the window takes; while it holds more than
  // twice its room, only those ranked from a cut near the room-th best on (the cut taken from a
  // sample of the ranks: the candidates kept are exactly those ranked from it on, whatever it is).
  void keep(size_t first) {
    dp_candidate_window& w = *window;
    if (!w.bounded && !w.cut) {
      // Nothing let go yet: the candidates' places are their ranks' second halves.
      w.seen += out.size() - first;
    } else {
      size_t to = first;
      for (size_t j = first; j < out.size(); ++j) {
        const dp_candidate_window::key k = rank(out[j], w.seen++);
        if ((w.bounded && !(k < w.above)) || (w.cut && k < w.lowest)) continue;
        out[to++] = out[j];
        w.found.push_back(k.found);
      }
      out.resize(to);
    }
    const size_t n = out.size();
    if (n <= 2 * w.room) return;
    if (w.found.size() != n)
      for (size_t j = w.found.size(); j < n; ++j) w.found.push_back(j);
    constexpr size_t S = 64;
    w.scratch.clear();
    for (size_t i = 0; i < S; ++i) {
      const size_t j = i * n / S;
      w.scratch.push_back(rank(out[j], w.found[j]));
    }
    const auto nth = w.scratch.end() - std::ptrdiff_t((S * w.room + n - 1) / n);
    std::nth_element(w.scratch.begin(), nth, w.scratch.end());
    w.lowest = *nth;
    w.cut = true;
    size_t to = 0;
    for (size_t j = 0; j < n; ++j) {
      if (rank(out[j], w.found[j]) < w.lowest) continue;
      out[to] = out[j];
      w.found[to++] = w.found[j];
    }
    out.resize(to);
    w.found.resize(to);
  }

  void positions(const row_walk& k) {
    if (k.state == row_walk::losing) return;
    const double t = plsite.width / 2.0;
    const double p = double(std::max(1, dplocationsextractionstep)) * plsite.width;
    const double y = coreyoffset[step] + double(k.r) * plsite.height;
    const double x1 = k.a, x2 = k.b;
    gains.row(y);
    const row_elements& e = rows[step][k.r].elements;
    const dp_row_bytes* marks = k.marks;
    uint64_t i = k.i;
    bool blocking = k.blocking;
    double x = x1;
    const size_t first = out.size();
    while (fgte(x2, x + w, t)) {
      while (blocking) {
        if (fgte(e[i].x, x + w, t)) break;
        if (e[i].x + e[i].width > x) x = e[i].x + e[i].width;
        ++i;
        blocking = next_blocking(e, marks, i, x1, x2);
      }
      if (!fgte(x2, x + w, t) || x > k.xb) break;
      if (!(x < k.xa)) out.push_back(dp_candidate{x, y, 0.0});
      x += p;
    }
    if (out.size() == first) return;
    if (!gainful) {
      gains.gains(out, first, out.size());
      return;
    }
    if (!k.ranged) {
      // Only the gainful corners are kept: on the rising run before the boxes the losing ones are a
      // prefix, on the falling run after them a suffix, both found by halving; only the corners
      // between are priced one by one.
      auto from = out.begin() + std::ptrdiff_t(first);
      auto rising = std::partition_point(from, out.end(), [&](const dp_candidate& c) { return gains.left_of_boxes(c.x); });
      auto falling =
          std::partition_point(rising, out.end(), [&](const dp_candidate& c) { return !gains.right_of_boxes(c.x); });
      auto begin = std::partition_point(from, rising, [&](const dp_candidate& c) { return gains.gain(c.x) < 0; });
      auto end = std::partition_point(falling, out.end(), [&](const dp_candidate& c) { return !(gains.gain(c.x) < 0); });
      out.erase(end, out.end());
      out.erase(from, begin);
    }
    gains.gains(out, first, out.size());
    out.erase(std::remove_if(out.begin() + std::ptrdiff_t(first), out.end(),
                             [](const dp_candidate& c) { return c.gain < 0; }),
              out.end());
  }
};

}  // namespace

namespace {

struct walk_scratch {
  std::vector<row_walk> walks;
  row_search::searches found;
};
walk_scratch& walk_scratch_of_thread() {
  thread_local walk_scratch s;
  return s;
}

uint64_t collect_in_window(hashref c, const std::vector<net_box>& boxes, std::vector<dp_candidate>& out,
                           const DPstate& snapshot, double x1, double y1, double x2, double y2, int step,
                           const dp_component_bytes* blocked, bool gainful, dp_candidate_window* window,
                           dp_search_extent* extent = nullptr, dp_row_band band = {}) {
  out.clear();
  if (extent) extent->stretches.clear();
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
  const double reach = std::max({std::fabs(wx1), std::fabs(wx2), std::fabs(y0), std::fabs(y0 + Hc)}) + w + h;
  gain_table gains(boxes, rx, ry, w, h, reach);
  walk_scratch& ws = walk_scratch_of_thread();
  row_search search{snapshot, blocked, step, w, gains, out, gainful, window, ws.found};
  const auto& defrows = design[step].rows;
  ws.walks.clear();
  const uint64_t top = std::min<uint64_t>(rows[step].size(), band.last);
  for (uint64_t r = std::max(fr, band.first); r < lr && r < top; ++r) {
    // A cell of several rows needs all of them inside the core (and the band).
    if (r + spanned > top) break;
    double a = wx1, b = wx2;
    if (r < defrows.size()) a = std::max(a, defrows[r].x), b = std::min(b, defrows[r].x + defrows[r].width);
    row_walk k;
    k.r = r, k.a = a, k.b = b;
    ws.walks.push_back(k);
  }
  search.locate(ws.walks);
  if (extent)
    for (const row_walk& k : ws.walks) {
      if (k.state == row_walk::losing) continue;
      // A walk of a row whose gainful corners end at xb reads nothing that starts past the cell
      // placed there.
      extent->stretches.push_back(dp_search_extent::stretch{k.r, k.a, k.ranged ? std::min(k.b, k.xb + w + sw) : k.b});
    }
  for (const row_walk& k : ws.walks) search.row(k);
  return out.size();
}

}  // namespace

void find_closest_greater_row_element_indices(int step, const uint64_t* rs, const double* xs, uint64_t* out,
                                              size_t n) {
  struct search {
    const row_elements* e;
    double x;
    uint64_t lo, hi;
    size_t k;
  };
  thread_local std::vector<search> active;
  active.clear();
  const double t = plsite.width / 2.0;
  for (size_t k = 0; k < n; ++k) {
    const row_elements& e = rows[step][rs[k]].elements;
    __builtin_prefetch(&e.front());
    __builtin_prefetch(&e.back());
    __builtin_prefetch(&e[e.size() / 2]);
  }
  for (size_t k = 0; k < n; ++k) {
    const row_elements& e = rows[step][rs[k]].elements;
    const uint64_t c = e.size();
    if (fgte(e[0].x, xs[k], t))
      out[k] = 0;
    else if (fgte(xs[k], e[c - 1].x + e[c - 1].width, t))
      out[k] = c;
    else
      active.push_back(search{&e, xs[k], 0, c, k});
  }
  while (!active.empty()) {
    size_t kept = 0;
    for (size_t j = 0; j < active.size(); ++j) {
      search& s = active[j];
      const uint64_t mid = s.lo + (s.hi - s.lo) / 2;
      const rows_element_record& m = (*s.e)[mid];
      if (feq(m.x, s.x, t)) {
        out[s.k] = mid;
        continue;
      }
      if (m.x + m.width >= s.x + t)
        s.hi = mid;
      else
        s.lo = mid + 1;
      if (s.lo >= s.hi) {
        out[s.k] = s.lo;
        continue;
      }
      __builtin_prefetch(&(*s.e)[s.lo + (s.hi - s.lo) / 2]);
      active[kept++] = s;
    }
    active.resize(kept);
  }
}

uint64_t collect_optimal_region_dp_locations(hashref c, const std::vector<net_box>& boxes,
                                             std::vector<dp_candidate>& out, const DPstate& snapshot, double x1,
                                             double y1, double x2, double y2, int step, int /*mode*/,
                                             const dp_component_bytes* blocked, bool gainful) {
  return collect_in_window(c, boxes, out, snapshot, x1, y1, x2, y2, step, blocked, gainful, nullptr);
}

uint64_t extract_optimal_region_dp_locations(hashref c, const std::vector<net_box>& boxes,
                                             std::vector<dp_candidate>& out, const DPstate& snapshot, double x1,
                                             double y1, double x2, double y2, int step, int mode) {
  collect_optimal_region_dp_locations(c, boxes, out, snapshot, x1, y1, x2, y2, step, mode);
  // Ascending gain; equal gains keep their extraction order.
  std::stable_sort(out.begin(), out.end(), [](const dp_candidate& a, const dp_candidate& b) { return a.gain < b.gain; });
  return out.size();
}

void dp_candidate_order::reset(const std::vector<dp_candidate>& c) {
  cands_ = &c;
  taken_ = 0;
  heap_.clear();
  pending_ = false;
}

bool dp_candidate_order::next(dp_candidate& k) {
  if (pending_) {
    pending_ = false;
    k = held_;
    return true;
  }
  return take(k);
}

bool dp_candidate_order::peek(dp_candidate& k) {
  if (!pending_) pending_ = take(held_);
  k = held_;
  return pending_;
}

bool dp_candidate_order::take(dp_candidate& k) {
  const std::vector<dp_candidate>& c = *cands_;
  if (taken_ >= c.size()) return false;
  // (gain, index) ordered: the sorted list read from its end.
  auto before = [&c](uint32_t a, uint32_t b) { return c[a].gain < c[b].gain || (!(c[b].gain < c[a].gain) && a < b); };
  uint32_t best = 0;
  if (taken_ == 0) {
    // Most cells take their first candidate or none: one scan, no ordering.
    for (uint32_t i = 1; i < c.size(); ++i)
      if (!before(i, best)) best = i;
  } else {
    // A cell whose candidates keep failing (larger cells under them) goes on from a heap to the
    // end if need be: sorting the rest once cost more, as most such cells stop long before it.
    if (taken_ == 1) {
      heap_.resize(c.size());
      for (uint32_t i = 0; i < c.size(); ++i) heap_[i] = i;
      std::make_heap(heap_.begin(), heap_.end(), before);
      std::pop_heap(heap_.begin(), heap_.end(), before);
      heap_.pop_back();
    }
    std::pop_heap(heap_.begin(), heap_.end(), before);
    best = heap_.back();
    heap_.pop_back();
  }
  ++taken_;
  k = c[best];
  return true;
}

void dp_candidate_stream::start(hashref c, const std::vector<net_box>& boxes, const DPstate& snapshot, double x1,
                                double y1, double x2, double y2, int step, const dp_component_bytes* blocked,
                                bool gainful, dp_row_band band) {
  c_ = c, boxes_ = &boxes, snapshot_ = &snapshot, band_ = band;
  x1_ = x1, y1_ = y1, x2_ = x2, y2_ = y2;
  step_ = step, blocked_ = blocked, gainful_ = gainful;
  window_.bounded = false;
  window_.room = room_;
  search();
}

void dp_candidate_stream::search() {
  window_.cut = false;
  window_.seen = 0;
  window_.found.clear();
  collect_in_window(c_, *boxes_, held_, *snapshot_, x1_, y1_, x2_, y2_, step_, blocked_, gainful_, &window_, &extent_,
                    band_);
  order_.reset(held_);
}

bool dp_candidate_stream::refill() {
  // Every candidate was held: none is left.
  if (!window_.cut) return false;
  window_.bounded = true;
  window_.above = window_.lowest;
  // A cell that took them all mostly goes on far: each search holds more.
  window_.room = std::min<size_t>(window_.room * 4, room_ << 6);
  search();
  return true;
}

bool dp_candidate_stream::next(dp_candidate& k) { return order_.next(k) || (refill() && order_.next(k)); }

bool dp_candidate_stream::peek(dp_candidate& k) { return order_.peek(k) || (refill() && order_.peek(k)); }
