#include "placement/legalise/row_completion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/hyperrows.h"
#include "shell/messages.h"

namespace {

// Everything below counts in sites of the row grid: segment ends and cell corners are whole
// numbers of sites from the grid's origin, so the layout never drifts off it.
struct segment {
  uint64_t row = 0;
  long a = 0, b = 0;  // sites [a, b)
  long used = 0;
  std::vector<size_t> cells;  // indices into the cell list
  bool changed = false;
  long length() const { return b - a; }
  long free() const { return b - a - used; }
};

struct cell_state {
  long w = 0;         // sites
  long wantsite = 0;  // where global placement put it
  uint64_t wantrow = 0;
  long site = 0;  // the corner it has (or is laid out from, in a segment that took a cell)
  uint64_t row = 0;
  long seg = -1;  // -1 while it has none
  bool locked = false;  // placed or moved by this pass: not moved again
};

struct completion {
  double sw, sh, origin, cy;
  std::vector<segment> segs;
  std::vector<std::vector<size_t>> rowsegs;  // per row of the region, its segments in x order
  uint64_t first = 0;
  std::vector<cell_state> cs;
  struct move {
    size_t cell;
    long from;
  };
  std::vector<move> log;

  // Displacement of a cell at (site, row) into segment s, horizontally to the segment's nearest end.
  double cost_into(long site, uint64_t row, long w, const segment& s) const {
    const double dy = std::fabs(double(s.row) - double(row)) * sh;
    long dx = 0;
    if (site < s.a)
      dx = s.a - site;
    else if (site + w > s.b)
      dx = site + w - s.b;
    return dy + double(dx) * sw;
  }

  void assign(size_t i, long s) {
    cell_state& c = cs[i];
    if (c.seg >= 0) {
      segment& o = segs[size_t(c.seg)];
      o.used -= c.w;
      o.cells.erase(std::find(o.cells.begin(), o.cells.end(), i));
    }
    c.seg = s;
    if (s >= 0) {
      segment& n = segs[size_t(s)];
      n.used += c.w;
      n.cells.push_back(i);
      n.changed = true;
    }
  }

  // The nearest segment other than `not` with room for cell i from where it stands; -1 when none.
  long nearest_with_room(size_t i, long not_) const {
    const cell_state& c = cs[i];
    double best = std::numeric_limits<double>::max();
    long found = -1;
    const long rows = long(rowsegs.size());
    const long r0 = long(c.row - first);
    for (long d = 0; d < rows; ++d) {
      if (double(d) * sh >= best) break;
      for (const long r : {r0 - d, r0 + d}) {
        if (r < 0 || r >= rows || (d == 0 && r != r0) || (d > 0 && r == r0)) continue;
        for (const size_t k : rowsegs[size_t(r)]) {
          const segment& s = segs[k];
          if (long(k) == not_ || s.free() < c.w) continue;
          const double cost = cost_into(c.site, c.row, c.w, s);
          if (cost < best) best = cost, found = long(k);
        }
        if (d == 0) break;
      }
    }
    return found;
  }

  // Frees `need` sites in segment t by moving its unlocked cells, the cheapest move first, to
  // the nearest segments with room; with `trading` (rows filled to within a few sites, where no
  // segment has room left for a whole cell) a cell of t may also trade places with a narrower
  // unlocked cell of a segment in the nearest rows that has room for the difference. False (the
  // steps undone) when none is left.
  bool make_room(long t, long need, bool trading) {
    const long reach = 4;
    const size_t mark = log.size();
    const long rows = long(rowsegs.size());
    while (segs[size_t(t)].free() < need) {
      double best = std::numeric_limits<double>::max();
      size_t givea = 0, takeb = 0;
      bool trade = false;
      long into = -1;
      const long r0 = long(segs[size_t(t)].row - first);
      for (const size_t a : segs[size_t(t)].cells) {
        if (cs[a].locked) continue;
        const long k = nearest_with_room(a, t);
        if (k >= 0) {
          const double cost = cost_into(cs[a].site, cs[a].row, cs[a].w, segs[size_t(k)]);
          if (cost < best) best = cost, givea = a, trade = false, into = k;
        }
        if (!trading) continue;
        for (long r = std::max(0L, r0 - reach); r <= std::min(rows - 1, r0 + reach); ++r)
          for (const size_t u : rowsegs[size_t(r)]) {
            if (long(u) == t) continue;
            const segment& su = segs[u];
            const double cost_a = cost_into(cs[a].site, cs[a].row, cs[a].w, su);
            if (cost_a >= best) continue;
            for (const size_t b : su.cells) {
              if (cs[b].locked || cs[b].w >= cs[a].w || su.free() < cs[a].w - cs[b].w) continue;
              const double cost = cost_a + cost_into(cs[b].site, cs[b].row, cs[b].w, segs[size_t(t)]);
              if (cost < best) best = cost, givea = a, takeb = b, trade = true, into = long(u);
            }
          }
      }
      if (into < 0) {
        undo(mark);
        return false;
      }
      log.push_back(move{givea, t});
      assign(givea, into);
      cs[givea].locked = true;
      if (trade) {
        log.push_back(move{takeb, into});
        assign(takeb, t);
        cs[takeb].locked = true;
      }
    }
    return true;
  }

  void undo(size_t mark) {
    while (log.size() > mark) {
      const move m = log.back();
      log.pop_back();
      cs[m.cell].locked = false;
      assign(m.cell, m.from);
    }
  }

  // A segment's cells in their row order, each as near its site as its neighbours allow: first
  // pushed right past the one before, then, from the right end, left of the one after.
  void lay_out(segment& s) {
    std::vector<size_t>& v = s.cells;
    std::stable_sort(v.begin(), v.end(), [&](size_t p, size_t q) { return cs[p].site < cs[q].site; });
    long end = s.a;
    for (const size_t i : v) {
      const long want = std::min(std::max(cs[i].site, s.a), s.b - cs[i].w);
      cs[i].site = std::max(want, end);
      end = cs[i].site + cs[i].w;
    }
    long start = s.b;
    for (auto it = v.rbegin(); it != v.rend(); ++it) {
      cs[*it].site = std::min(cs[*it].site, start - cs[*it].w);
      start = cs[*it].site;
    }
    for (const size_t i : v) cs[i].row = s.row;
  }
};

}  // namespace

completion_result complete_row_placement(int step, const legal_region& g, std::vector<completion_cell>& cells) {
  completion_result res;
  completion p;
  p.sw = plsite.width;
  p.sh = plsite.height;
  p.origin = site_grid_origin(step);
  p.cy = coreyoffset[step];
  p.first = g.first;
  if (!(p.sw > 0) || !(p.sh > 0) || g.count == 0) {
    res.error = "No placement rows to place the cells in";
    return res;
  }

  // The free segments: the subrows between blockages and fixed cells, less what the earlier
  // phases placed in the rows.
  init_hyperrows(step, rownum(step));
  create_hyperrows(step, g.first, g.count, g.x0, g.width);
  p.rowsegs.assign(g.count, {});
  for (uint64_t r = g.first; r < g.first + g.count && r < hyperrows[step].size(); ++r) {
    std::vector<std::pair<long, long>> free;
    for (const hyperrows_subrow_record& s : hyperrows[step][r].subrows) {
      const long a = long(site_number(s.x, step, site_snap::up));
      const long b = long(site_number(s.x + s.width, step, site_snap::down));
      if (b > a) free.emplace_back(a, b);
    }
    if (r < rows[step].size())
      for (const rows_element_record& e : rows[step][r].elements) {
        const long a = long(site_number(e.x, step, site_snap::down));
        const long b = long(site_number(e.x + e.width, step, site_snap::up));
        std::vector<std::pair<long, long>> cut;
        for (const auto& f : free) {
          if (b <= f.first || a >= f.second) {
            cut.push_back(f);
            continue;
          }
          if (a > f.first) cut.emplace_back(f.first, a);
          if (b < f.second) cut.emplace_back(b, f.second);
        }
        free.swap(cut);
      }
    for (const auto& f : free) {
      p.rowsegs[r - g.first].push_back(p.segs.size());
      segment s;
      s.row = r;
      s.a = f.first;
      s.b = f.second;
      p.segs.push_back(std::move(s));
    }
  }
  clear_hyperrows(step);

  // The cells, the placed ones in the segments that hold them.
  const DesignStep& d = design[step];
  long total = 0, freesites = 0, widest = 0;
  for (const segment& s : p.segs) freesites += s.length(), widest = std::max(widest, s.length());
  if (widest == 0 && !cells.empty()) {
    res.error = "The cells do not fit the rows: blockages, fixed cells and the cells placed before leave no free row length";
    return res;
  }
  p.cs.resize(cells.size());
  const auto row_of = [&](double y) {
    const double r = std::round((y - p.cy) / p.sh);
    const double lo = double(g.first), hi = double(g.first + g.count - 1);
    return uint64_t(std::min(std::max(r, lo), hi));
  };
  std::vector<size_t> leftover;
  for (size_t i = 0; i < cells.size(); ++i) {
    cell_state& c = p.cs[i];
    const completion_cell& k = cells[i];
    c.w = long(std::ceil(k.width / p.sw - 1e-9));
    c.wantsite = long(site_number(k.wantx, step));
    c.wantrow = row_of(k.wanty);
    total += c.w;
    if (c.w > widest) {
      res.error = formatted_text("Component %s is %.3f um wide, wider than every free row segment (the widest %.3f um)",
                                 d.components.name(k.component).c_str(), double(c.w) * p.sw, double(widest) * p.sw);
      return res;
    }
    if (k.placed) {
      c.site = long(site_number(k.x, step));
      c.row = row_of(k.y);
      long seg = -1;
      for (const size_t s : p.rowsegs[c.row - g.first])
        if (p.segs[s].a <= c.site && c.site + c.w <= p.segs[s].b) seg = long(s);
      if (seg >= 0) {
        p.assign(i, seg);
        p.segs[size_t(seg)].changed = false;
        continue;
      }
    }
    c.site = c.wantsite;
    c.row = c.wantrow;
    leftover.push_back(i);
  }
  if (total > freesites) {
    res.error = formatted_text("The cells do not fit the rows: they need %.3f um of row length, the free rows hold %.3f um",
                            double(total) * p.sw, double(freesites) * p.sw);
    return res;
  }

  // The widest first: the narrow ones fit the pieces that are left.
  std::stable_sort(leftover.begin(), leftover.end(), [&](size_t a, size_t b) { return p.cs[a].w > p.cs[b].w; });
  for (const size_t i : leftover) {
    cell_state& c = p.cs[i];
    std::vector<std::pair<double, long>> order;
    for (size_t k = 0; k < p.segs.size(); ++k)
      if (p.segs[k].length() >= c.w) order.emplace_back(p.cost_into(c.site, c.row, c.w, p.segs[k]), long(k));
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<double, long>& a, const std::pair<double, long>& b) { return a.first < b.first; });
    // The nearest segment long enough that has room or where room can be made by moving some of
    // its cells to other rows; making room is tried in the nearest few only, since a cell that
    // none of them can take would stand far from its nets wherever it went.
    const size_t tries = 32;
    long target = -1;
    size_t tried = 0;
    for (const auto& o : order) {
      if (p.segs[size_t(o.second)].free() >= c.w || (tried++ < tries && p.make_room(o.second, c.w, false))) {
        target = o.second;
        break;
      }
    }
    // Rows full to within a few sites: room made by trading cells for narrower ones as well, in
    // the same nearest few.
    for (size_t k = 0; target < 0 && k < order.size() && k < tries; ++k)
      if (p.make_room(order[k].second, c.w, true)) target = order[k].second;
    if (target < 0) {
      res.error = formatted_text("No room could be made for the cells left over: they need %.3f um of row length, the "
                              "free rows hold %.3f um",
                              double(total) * p.sw, double(freesites) * p.sw);
      return res;
    }
    p.assign(i, target);
    c.locked = true;
    res.filled.push_back(cells[i].component);
  }

  for (segment& s : p.segs)
    if (s.changed) p.lay_out(s);
  for (size_t i = 0; i < cells.size(); ++i) {
    completion_cell& k = cells[i];
    const double x = p.origin + double(p.cs[i].site) * p.sw;
    const double y = p.cy + double(p.cs[i].row) * p.sh;
    if (k.placed && (x != k.x || y != k.y)) ++res.moved;
    k.x = x;
    k.y = y;
    k.placed = true;
  }
  res.ok = true;
  return res;
}
