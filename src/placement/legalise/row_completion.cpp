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

  // The sums of widths up to `top` sites that sets of the unlocked cells of segment s make, with
  // for each sum reached the last cell of the first set found (-1 for the empty set, -2 for a sum
  // not reached); the cells nearest the middle of the span [lo, hi) are taken first.
  struct width_sums {
    std::vector<size_t> cells;
    std::vector<long> by;
    bool reached(long v) const { return v >= 0 && v < long(by.size()) && by[size_t(v)] != -2; }
    std::vector<size_t> set(long v, const std::vector<cell_state>& cs) const {
      std::vector<size_t> out;
      while (v > 0) {
        const size_t c = cells[size_t(by[size_t(v)])];
        out.push_back(c);
        v -= cs[c].w;
      }
      return out;
    }
  };
  width_sums sums_of(size_t s, long top, long lo, long hi) const {
    width_sums w;
    const long mid = (lo + hi) / 2;
    for (const size_t c : segs[s].cells)
      if (!cs[c].locked && cs[c].w <= top) w.cells.push_back(c);
    std::stable_sort(w.cells.begin(), w.cells.end(), [&](size_t p, size_t q) {
      return std::labs(cs[p].site - mid) < std::labs(cs[q].site - mid);
    });
    w.by.assign(size_t(top) + 1, -2);
    w.by[0] = -1;
    for (size_t k = 0; k < w.cells.size(); ++k)
      for (long v = top; v >= cs[w.cells[k]].w; --v) {
        const long from = w.by[size_t(v - cs[w.cells[k]].w)];
        if (w.by[size_t(v)] == -2 && from != -2 && from < long(k)) w.by[size_t(v)] = long(k);
      }
    return w;
  }

  // The trade that carries the most of y's free room (up to `most` sites, and to `want`) into x:
  // a set of unlocked cells of x for a narrower set of unlocked cells of y (or none: a plain move),
  // the fewest sites moved breaking ties. False when there is none.
  bool best_trade(size_t x, size_t y, long most, long want, std::vector<size_t>& gives,
                  std::vector<size_t>& takes) const {
    const long top = 64;
    const long lo = std::max(segs[x].a, segs[y].a), hi = std::min(segs[x].b, segs[y].b);
    const width_sums sx = sums_of(x, top, lo, hi), sy = sums_of(y, top, lo, hi);
    long bestd = 0, bestu = 0, bestv = 0;
    for (long u = 1; u <= top; ++u) {
      if (!sx.reached(u)) continue;
      for (long v = std::max(0L, u - most); v < u; ++v) {
        if (!sy.reached(v)) continue;
        const long d = std::min(u - v, want);
        if (d > bestd || (d == bestd && u < bestu)) bestd = d, bestu = u, bestv = v;
      }
    }
    if (bestd == 0) return false;
    gives = sx.set(bestu, cs);
    takes = sy.set(bestv, cs);
    return true;
  }

  bool trade_within(size_t x, size_t y, long most) const {
    std::vector<size_t> g, k;
    return best_trade(x, y, most, 1, g, k);
  }

  // Frees `need` sites in segment t with room brought from segments any number of rows away,
  // where no segment nearby has room left: the nearest segment with free sites is found over
  // segments of neighbouring rows whose spans overlap, and its room is handed on row by row
  // towards t, each hop a trade of cells of the nearer segment for narrower cells (or none) of
  // the farther that its room takes. The cells moved are locked once t has the room; false (the
  // steps undone) when no room is left to bring, or it does not arrive within a bound of searches.
  bool pull_room(long t, long need) {
    const size_t mark = log.size();
    const size_t n = segs.size();
    const long rows = long(rowsegs.size());
    for (size_t round = 0; segs[size_t(t)].free() < need; ++round) {
      if (round > 4 * n + 100) {
        undo(mark);
        return false;
      }
      // The most room a trade can carry on: the most any segment has to give.
      long most = 0;
      for (size_t k = 0; k < n; ++k)
        if (long(k) != t) most = std::max(most, segs[k].free());
      if (most <= 0) {
        undo(mark);
        return false;
      }
      std::vector<long> parent(n, -2);
      std::vector<size_t> queue{size_t(t)};
      parent[size_t(t)] = -1;
      long found = -1;
      for (size_t q = 0; q < queue.size() && found < 0; ++q) {
        const size_t x = queue[q];
        const long r = long(segs[x].row - first);
        for (const long nr : {r - 1, r + 1}) {
          if (nr < 0 || nr >= rows || found >= 0) continue;
          for (const size_t y : rowsegs[size_t(nr)]) {
            if (parent[y] != -2 || segs[y].b <= segs[x].a || segs[y].a >= segs[x].b) continue;
            if (segs[y].free() > 0 && trade_within(x, y, segs[y].free())) {
              parent[y] = long(x);
              found = long(y);
              break;
            }
            if (!trade_within(x, y, most)) continue;
            parent[y] = long(x);
            queue.push_back(y);
          }
        }
      }
      if (found < 0) {
        undo(mark);
        return false;
      }
      for (long y = found; y != t; y = parent[size_t(y)]) {
        const size_t x = size_t(parent[size_t(y)]);
        std::vector<size_t> gives, takes;
        if (!best_trade(x, size_t(y), segs[size_t(y)].free(), std::max(1L, need - segs[size_t(t)].free()), gives,
                        takes))
          break;  // the room stays where it got to, nearer t for the next search
        for (const size_t a : gives) {
          log.push_back(move{a, long(x)});
          assign(a, y);
        }
        for (const size_t b : takes) {
          log.push_back(move{b, y});
          assign(b, long(x));
        }
      }
    }
    for (size_t k = mark; k < log.size(); ++k) cs[log[k].cell].locked = true;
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
    // Rows full to within a site or so: the room left is spread over rows too far for a trade,
    // and is brought to the nearest segments hop by hop.
    for (size_t k = 0; target < 0 && k < order.size() && k < tries; ++k)
      if (p.pull_room(order[k].second, c.w)) target = order[k].second;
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
