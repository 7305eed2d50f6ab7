#include "placement/detailed/row_refinement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/detailed/dp_state.h"
#include "placement/detailed/rh_groups.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/netmetrics/pin_net_terms.h"

namespace {

constexpr int32_t OBSTACLE = -1;
constexpr double EPS = 1e-9;
// A net of more pins than LARGE_NET is not measured again for a move of a few cells: its box
// comes from the outermost pins of each side that stayed (rf_sides). A net of more than
// REGION_NET_LIMIT pins does not count towards a cell's optimal region (a clock or reset net
// spans the core wherever the cell is).
constexpr size_t LARGE_NET = 16;
constexpr size_t REGION_NET_LIMIT = 64;

struct rf_point {
  double x = 0, y = 0;
};

struct rf_box {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  double length() const { return (xmax - xmin) + (ymax - ymin); }
  // A box that holds nothing yet: the first point added makes it that point.
  static rf_box empty() {
    const double big = std::numeric_limits<double>::max();
    return rf_box{big, -big, big, -big};
  }
  bool holds_nothing() const { return xmin > xmax; }
  void add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
};

// A pin: its net and its offset from the cell's corner in the library's own orientation (N).
struct rf_pin {
  uint32_t net = 0;
  uint32_t cell = 0;
  double px = 0, py = 0;
};

struct rf_cell {
  hashref c;
  double lw = 0, lh = 0;  // library width and height
  double w = 0;           // placed width (the row element's)
  double x = 0, y = 0;
  uint32_t row = 0;
  int orient = 0;
  std::array<int, 3> orientfor{};  // in a row of even, odd or unknown orientation
  bool movable = false;
  bool mirrorable = false;  // its library cell allows the mirror image about its vertical axis
  hashref module;
  double x0 = 0;
  uint32_t row0 = 0;
  uint64_t examined = 0;       // the commit count when the swap pass last tried it (0 never)
  // The run of three the reorder pass last found no better order for with this cell first: the
  // commit count then plus one (0 never), the other two cells and the three left edges.
  uint64_t reordered = 0;
  std::array<uint32_t, 2> reorderrest{};
  std::array<double, 3> reorderx{};
  std::vector<uint32_t> pins;  // indices into the pins
  std::vector<uint32_t> nets;  // distinct
};

// A large net's two pins furthest out on each side of its box (left, right, bottom, top: the
// least x, the greatest x, the least y, the greatest y) and their coordinates there, where the
// last commit left them. The pins a try leaves in place reach the first one's coordinate on a
// side where the first stayed, and the second one's where only the first moved: a move of a few
// cells is priced without measuring the net's other pins again.
struct rf_sides {
  std::array<std::array<uint32_t, 2>, 4> pin{};
  std::array<std::array<double, 2>, 4> at{};
};

// A row element: a movable cell (its index) or an obstacle.
struct rf_item {
  double x = 0, w = 0;
  int32_t cell = OBSTACLE;
};

// A pin's point relative to the corner for orientation code o (library width w, height h).
void oriented_offset(int o, double px, double py, double w, double h, double& ox, double& oy) {
  switch (o) {
    case 1: ox = w - px; oy = h - py; break;
    case 2: ox = w - px; oy = py; break;
    case 3: ox = px; oy = h - py; break;
    case 4: ox = h - py; oy = px; break;
    case 5: ox = py; oy = w - px; break;
    case 6: ox = py; oy = px; break;
    case 7: ox = h - py; oy = w - px; break;
    default: ox = px; oy = py; break;
  }
}

// The centre of the box of a library pin's shapes; the cell's centre for a pin without any.
void libpin_centre(const libcell_record* lc, int libpin, double& px, double& py) {
  px = lc ? lc->width / 2 : 0;
  py = lc ? lc->height / 2 : 0;
  if (!lc || libpin < 0 || size_t(libpin) >= lc->pins.size()) return;
  rf_box b = rf_box::empty();
  for (const libhash_pinshape_record& layer : lc->pins[size_t(libpin)].shapes)
    for (const libshape& s : layer.shapes)
      for (size_t k = 0; k + 1 < s.coords.size(); k += 2) b.add(s.coords[k], s.coords[k + 1]);
  if (!b.holds_nothing()) {
    px = (b.xmin + b.xmax) / 2;
    py = (b.ymin + b.ymax) / 2;
  }
}

struct refiner {
  int step = 0;
  double sw = 0, sh = 0, cy = 0, xlo = 0, xhi = 0, spacing = 0;
  bool ownmodule = false;  // several modules: trades within a module only, no gap moves
  std::vector<rf_cell> cells;
  std::vector<rf_pin> pins;
  // Each pin's point with its cell where it now stands, and where the nets' boxes have it (at
  // the last commit). A net's pins lie side by side: net n's are netfirst[n] to netfirst[n + 1].
  std::vector<rf_point> at, boxedat;
  std::vector<uint32_t> netfirst;
  std::vector<rf_box> netbox;
  // Per net its entry in sides, or -1 for a net of LARGE_NET pins or fewer.
  std::vector<int32_t> sideof;
  std::vector<rf_sides> sides;
  // Per net the commit count when its box last changed: a cell none of whose nets changed since
  // its last try would find what it found then.
  std::vector<uint64_t> netchanged;
  uint64_t commits = 0;
  std::vector<std::vector<rf_item>> items;
  std::vector<int> rowkind;  // 0 even orientation, 1 odd, 2 unknown
  std::vector<double> rowlo, rowhi;  // each row's extent within the core, on the sites
  // The nets a try touches and their lengths after it.
  std::vector<uint32_t> touched;
  std::vector<rf_box> newbox;
  std::vector<uint32_t> lastmoved;
  std::vector<uint32_t> seen;
  uint32_t stamp = 0;
  // A swap's terms per cell and per mirror image of it (see swap_terms).
  std::array<std::vector<double>, 2> aterms, bterms;
  // The swap pass's bounds (see reach_of). Per net of a cell: the box of its other pins and the
  // range of the cell's own pins on it about the cell's corner, in any of the orientations a row
  // gives it; per cell those of its nets, the sum over them of the other pins' length less the
  // net's, and the commit count when they were measured plus one (0 never).
  struct net_reach {
    rf_box others;
    double oxlo = 0, oxhi = 0, oylo = 0, oyhi = 0;
  };
  struct cell_reach {
    std::vector<net_reach> nets;
    double base = 0;
    uint64_t measured = 0;
  };
  std::vector<cell_reach> reaches;
  // The cells on the nets of the cell examined: neighbour[c] == examining.
  std::vector<uint32_t> neighbour;
  uint32_t examining = 0;
  row_refinement_result result;

  double snap(double x) const { return snap_to_site(x, step); }
  // The site nearest t for a cell's left edge within [lo, hi]; false when no site lies there.
  bool snap_within(double t, double lo, double hi, double& x) const {
    x = snap(std::min(std::max(t, lo), hi));
    if (x < lo - EPS) x = snap_to_site(lo, step, site_snap::up);
    if (x > hi + EPS) x = snap_to_site(hi, step, site_snap::down);
    return x >= lo - EPS && x <= hi + EPS;
  }

  // A cell's pins where it now stands.
  void locate(uint32_t i) {
    const rf_cell& c = cells[i];
    for (uint32_t p : c.pins) {
      double ox, oy;
      oriented_offset(c.orient, pins[p].px, pins[p].py, c.lw, c.lh, ox, oy);
      at[p] = rf_point{c.x + ox, c.y + oy};
    }
  }

  uint32_t net_size(uint32_t n) const { return netfirst[n + 1] - netfirst[n]; }
  rf_box net_box(uint32_t n) const {
    rf_box b = rf_box::empty();
    for (uint32_t p = netfirst[n], end = netfirst[n + 1]; p < end; ++p) b.add(at[p].x, at[p].y);
    return b;
  }
  // A large net's outermost pins on each side where the pins now stand (after a commit: where it
  // left them).
  void measure_sides(uint32_t n) {
    rf_sides& s = sides[size_t(sideof[n])];
    const double big = std::numeric_limits<double>::max();
    for (size_t e = 0; e < 4; ++e) {
      s.pin[e] = {netfirst[n], netfirst[n]};
      s.at[e] = {big, big};
    }
    // Each side as a least value: the right and top ones negated, which is exact.
    for (uint32_t p = netfirst[n], end = netfirst[n + 1]; p < end; ++p) {
      const double v[4] = {at[p].x, -at[p].x, at[p].y, -at[p].y};
      for (size_t e = 0; e < 4; ++e) {
        if (v[e] < s.at[e][0]) {
          s.at[e][1] = s.at[e][0];
          s.pin[e][1] = s.pin[e][0];
          s.at[e][0] = v[e];
          s.pin[e][0] = p;
        } else if (v[e] < s.at[e][1]) {
          s.at[e][1] = v[e];
          s.pin[e][1] = p;
        }
      }
    }
  }
  // The box of a large net after a try: its other pins' sides from the outermost pins that did
  // not move, and the moved pins where they now stand; measured again where the two outermost
  // pins of a side both moved.
  rf_box moved_net_box(uint32_t n, const uint32_t* moved, size_t k) const {
    auto moves = [&](uint32_t p) { return std::find(moved, moved + k, pins[p].cell) != moved + k; };
    const rf_sides& s = sides[size_t(sideof[n])];
    double v[4];
    for (size_t e = 0; e < 4; ++e) {
      if (!moves(s.pin[e][0]))
        v[e] = s.at[e][0];
      else if (!moves(s.pin[e][1]))
        v[e] = s.at[e][1];
      else
        return net_box(n);
    }
    rf_box b{v[0], -v[1], v[2], -v[3]};
    for (size_t m = 0; m < k; ++m)
      for (uint32_t p : cells[moved[m]].pins)
        if (pins[p].net == n) b.add(at[p].x, at[p].y);
    return b;
  }

  // The cell at (x, row), oriented as the row mirrors its cells; its pins' points untouched.
  void put(uint32_t i, double x, uint32_t row) {
    rf_cell& c = cells[i];
    c.x = x;
    c.row = row;
    c.y = cy + double(row) * sh;
    c.orient = c.orientfor[size_t(rowkind[row])];
  }
  void place(uint32_t i, double x, uint32_t row) {
    put(i, x, row);
    locate(i);
  }
  // The cell mirrored about its vertical axis in whichever row it stands: N <-> FN, S <-> FS
  // (its pins' points untouched).
  void mirror(uint32_t i) {
    static const int mirrored[4] = {2, 3, 0, 1};
    for (int& o : cells[i].orientfor)
      if (o >= 0 && o <= 3) o = mirrored[o];
  }
  // A cell tried elsewhere back where the last commit left it, at (x, row).
  void restore(uint32_t i, double x, uint32_t row) {
    put(i, x, row);
    for (uint32_t p : cells[i].pins) at[p] = boxedat[p];
  }

  // The change of wirelength with the listed cells where they now stand; the nets and their new
  // lengths stay in touched/newlen for commit().
  double change(const uint32_t* moved, size_t k) {
    if (++stamp == 0) {
      std::fill(seen.begin(), seen.end(), 0);
      stamp = 1;
    }
    touched.clear();
    newbox.clear();
    lastmoved.assign(moved, moved + k);
    double d = 0;
    for (size_t m = 0; m < k; ++m)
      for (uint32_t n : cells[moved[m]].nets) {
        if (seen[n] == stamp) continue;
        seen[n] = stamp;
        touched.push_back(n);
        const rf_box b = net_size(n) > LARGE_NET ? moved_net_box(n, moved, k) : net_box(n);
        newbox.push_back(b);
        d += b.length() - netbox[n].length();
      }
    return d;
  }
  // The terms change(moved, k) adds for the nets of cell i, in its order, with i where it now
  // stands. Where the moved cells share no net, each net's box depends on its own cell's place
  // alone, and change() is these terms of each cell in turn, added from zero in that order: a
  // swap's four mirror images are priced from two places of each cell, to the same bits.
  void swap_terms(uint32_t i, const uint32_t* moved, size_t k, std::vector<double>& t) const {
    t.clear();
    for (uint32_t n : cells[i].nets) {
      const rf_box b = net_size(n) > LARGE_NET ? moved_net_box(n, moved, k) : net_box(n);
      t.push_back(b.length() - netbox[n].length());
    }
  }
  // The last try's cells stay where they stand: the boxes follow.
  void commit() {
    ++commits;
    for (size_t k = 0; k < touched.size(); ++k) {
      netbox[touched[k]] = newbox[k];
      netchanged[touched[k]] = commits;
    }
    for (uint32_t m : lastmoved)
      for (uint32_t p : cells[m].pins) boxedat[p] = at[p];
    for (uint32_t n : touched)
      if (sideof[n] >= 0) measure_sides(n);
  }

  // A try of cell i at a place changes its nets by at least the growth of each net's other pins'
  // box to the range i's pins may take there (least_change); a swap that shares no net by the
  // two cells' least changes. A place whose bound is not below the best found so far (less a
  // margin far above the sums' rounding) cannot be taken, and is not tried: the choices stay
  // the same. The bounds hold for a cell whose orientations are N, S, FN or FS only.
  static bool boundable(const rf_cell& c) {
    return c.orient <= 3 && std::all_of(c.orientfor.begin(), c.orientfor.end(), [](int o) { return o >= 0 && o <= 3; });
  }
  // Measured again only where a commit changed one of the cell's nets since; a large net's other
  // pins' box comes from its outermost pins (rf_sides) where two of a side's are not the cell's.
  const cell_reach& reach_of(uint32_t i) {
    cell_reach& cr = reaches[i];
    const rf_cell& c = cells[i];
    if (cr.measured > 0 &&
        std::none_of(c.nets.begin(), c.nets.end(), [&](uint32_t n) { return netchanged[n] >= cr.measured; }))
      return cr;
    const double big = std::numeric_limits<double>::max();
    cr.nets.clear();
    cr.base = 0;
    for (uint32_t n : c.nets) {
      net_reach r{rf_box::empty(), big, -big, big, -big};
      for (uint32_t p : c.pins) {
        const rf_pin& pin = pins[p];
        if (pin.net != n) continue;
        r.oxlo = std::min(r.oxlo, std::min(pin.px, c.lw - pin.px));
        r.oxhi = std::max(r.oxhi, std::max(pin.px, c.lw - pin.px));
        r.oylo = std::min(r.oylo, std::min(pin.py, c.lh - pin.py));
        r.oyhi = std::max(r.oyhi, std::max(pin.py, c.lh - pin.py));
      }
      if (!others_from_sides(n, i, r.others))
        for (uint32_t q = netfirst[n], end = netfirst[n + 1]; q < end; ++q)
          if (pins[q].cell != i) r.others.add(at[q].x, at[q].y);
      cr.base += (r.others.holds_nothing() ? 0.0 : r.others.length()) - netbox[n].length();
      cr.nets.push_back(r);
    }
    cr.measured = commits + 1;
    return cr;
  }
  // A large net's box of the pins other than cell i's, from its outermost pins; false where a
  // side's two are both i's, or the net is not large.
  bool others_from_sides(uint32_t n, uint32_t i, rf_box& b) const {
    if (sideof[n] < 0) return false;
    const rf_sides& s = sides[size_t(sideof[n])];
    double v[4];
    for (size_t e = 0; e < 4; ++e) {
      if (pins[s.pin[e][0]].cell != i)
        v[e] = s.at[e][0];
      else if (pins[s.pin[e][1]].cell != i)
        v[e] = s.at[e][1];
      else
        return false;
    }
    b = rf_box{v[0], -v[1], v[2], -v[3]};
    return true;
  }
  // The least change of cell i's nets with its corner at (x, row), its nets as they were
  // committed.
  double least_change(uint32_t i, double x, uint32_t row) {
    const cell_reach& cr = reach_of(i);
    const double y = cy + double(row) * sh;
    double d = cr.base;
    for (const net_reach& r : cr.nets) {
      if (r.others.holds_nothing()) continue;
      const double xl = x + r.oxlo, xh = x + r.oxhi, yl = y + r.oylo, yh = y + r.oyhi;
      d += std::max(0.0, std::max(xl - r.others.xmax, r.others.xmin - xh)) +
           std::max(0.0, std::max(yl - r.others.ymax, r.others.ymin - yh));
    }
    return d;
  }
  void mark_neighbours(uint32_t a) {
    if (++examining == 0) {
      std::fill(neighbour.begin(), neighbour.end(), 0);
      examining = 1;
    }
    for (uint32_t n : cells[a].nets)
      for (uint32_t q = netfirst[n], end = netfirst[n + 1]; q < end; ++q) neighbour[pins[q].cell] = examining;
  }
  static constexpr double BOUND_MARGIN = 1e-6;

  double total() const {
    double t = 0;
    for (const rf_box& b : netbox) t += b.length();
    return t;
  }

  bool build();
  void swap_or_gap_pass();
  void reorder_pass();
  void shift_pass();
  void flip_pass();
  void write_back();

  // The cell-x interval and the row range where the cell's nets are shortest (the median of
  // the edges of its nets' boxes over their other pins); false when it has no such net.
  bool optimal(uint32_t i, double& xl, double& xh, double& yl, double& yh) const;
  size_t item_at(uint32_t row, double x, int32_t cell) const;
};

bool refiner::build() {
  DesignStep& d = design[step];
  sw = plsite.width;
  sh = plsite.height;
  if (sw <= 0 || sh <= 0 || ::rows[step].empty()) return false;
  cy = coreyoffset[step];
  const legal_region g = core_region(step);
  xlo = g.x0;
  xhi = g.x0 + g.width;
  spacing = minimumcellspacinginrow;
  ownmodule = fptreesize() != 2;

  // The rows' orientations: a representative row of each parity gives a cell's orientation
  // there as the rows set it.
  const size_t R = ::rows[step].size();
  rowkind.assign(R, 2);
  std::array<long, 2> sample{-1, -1};
  for (size_t r = 0; r < R; ++r) {
    const int ro = ::rows[step][r].orientation;
    if (ro < 0 || ro > 7) continue;
    rowkind[r] = ro % 2;
    if (sample[size_t(ro % 2)] < 0) sample[size_t(ro % 2)] = long(r);
  }

  SideTable<uint32_t> index{SideTableKind::Component};
  index.build_like(d.components, step);
  // Every placed component with a library cell is a cell of the model; the rows say which move.
  d.components.for_each([&](hashref c, auto& s) {
    const ComponentRec& rec = s.rec;
    if (rec.libcell.bucket == 0) return;
    const libcell_record* lc = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    if (!lc) return;
    rf_cell cell;
    cell.c = c;
    cell.lw = lc->width;
    cell.lh = lc->height;
    cell.w = rec.orientation >= 4 ? lc->height : lc->width;
    cell.x = cell.x0 = rec.x;
    cell.y = rec.y;
    cell.orient = rec.orientation;
    cell.mirrorable = lc->mirrors_about_y;
    cell.module = rec.module;
    for (int k = 0; k < 2; ++k) {
      ComponentRec probe;
      probe.orientation = rec.orientation;
      if (sample[size_t(k)] >= 0) update_component_orientation_from_row(probe, uint64_t(sample[size_t(k)]), step);
      cell.orientfor[size_t(k)] = probe.orientation;
    }
    cell.orientfor[2] = rec.orientation;
    cells.push_back(std::move(cell));
    index[c] = uint32_t(cells.size());
  });

  items.assign(R, {});
  rowlo.assign(R, xlo);
  rowhi.assign(R, xhi);
  for (size_t r = 0; r < R && r < d.rows.size(); ++r) {
    rowlo[r] = snap_to_site(std::max(xlo, d.rows[r].x), step, site_snap::up);
    rowhi[r] = snap_to_site(std::min(xhi, d.rows[r].x + d.rows[r].width), step, site_snap::down);
  }
  for (size_t r = 0; r < R; ++r) {
    const double yrow = cy + double(r) * sh;
    for (const rows_element_record& e : ::rows[step][r].elements) {
      rf_item it{e.x, e.width, OBSTACLE};
      if (e.kind == ROWELEMENT_COMPONENT) {
        const hashref c{e.bucket, e.slot};
        const uint32_t k = d.components.valid(c) ? index[c] : 0;
        if (k > 0) {
          rf_cell& cell = cells[k - 1];
          const bool here = cell.x == e.x && std::fabs(cell.y - yrow) < 1e-6 && cell.lh <= sh + 1e-6 &&
                            cell.orient < 4 && std::fabs(cell.w - e.width) < 1e-9;
          if (here && !cell.movable && !dp_component_is_fixed(c, step) && !isRHcell(c)) {
            cell.movable = true;
            cell.row = cell.row0 = uint32_t(r);
            it.cell = int32_t(k - 1);
          }
        }
      }
      items[r].push_back(it);
    }
  }

  // The nets from the pin-level connections: each component's list holds a net per output pin
  // (the pin, then its loads); a net that a top-level input drives comes from the port's list.
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  // A net as its pins (cell, library pin). The lists come in the order the extraction met
  // them, which its threads may change: the nets are put in one order of their own, so that the
  // sums and the ties of the moves come out the same at any thread count.
  using pin_key = std::pair<uint32_t, int>;
  std::vector<std::vector<pin_key>> found;
  std::vector<pin_key> net;
  auto add_pin = [&](hashref c, int libpin) {
    if (libpin < 0 || !d.components.valid(c)) return;
    const uint32_t k = index[c];
    if (k > 0) net.emplace_back(k - 1, libpin);
  };
  auto close_net = [&]() {
    std::sort(net.begin(), net.end());
    net.erase(std::unique(net.begin(), net.end()), net.end());
    if (net.size() >= 2) found.push_back(net);
    net.clear();
  };
  if (cccomponenthashp[step]) {
    const CCComponentPTable& t = *cccomponenthashp[step];
    d.components.for_each([&](hashref c, auto& s) {
      const std::vector<ccpin_entry>& list = t[c].cc;
      const libcell_record* lc = pin_net_libcell(s.rec);
      bool open = false;
      for (const ccpin_entry& e : list) {
        if (e.component == c && opens_pin_net(c, e, lc)) {
          close_net();
          open = true;
        }
        if (open) add_pin(e.component, e.libpin);
      }
      close_net();
    });
  }
  // The nets that top-level inputs drive (a net a cell drives is that cell's already).
  if (moduleportsccp[step])
    for (const moduleportsccp_record& port : *moduleportsccp[step]) {
      bool driven = false;
      for (const ccportp_entry& e : port.cc) {
        if (e.type != CC_ENTRY_COMPONENT || !d.components.valid(e.ref)) continue;
        const libcell_record* lc = pin_net_libcell(e.ref, step);
        const int dir = lc && e.libpin >= 0 && size_t(e.libpin) < lc->pins.size() ? lc->pins[size_t(e.libpin)].direction
                                                                                 : e.direction;
        if (dir == LIBPIN_OUTPUT || dir == LIBPIN_INOUT) driven = true;
      }
      if (driven) continue;
      for (const ccportp_entry& e : port.cc)
        if (e.type == CC_ENTRY_COMPONENT) add_pin(e.ref, e.libpin);
      close_net();
    }
  // A pin lies on one net: the same pins twice are one net met twice (from two drivers, or two
  // ports).
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  netfirst.assign(1, 0);
  for (const std::vector<pin_key>& v : found) {
    for (const pin_key& k : v) {
      const rf_cell& cell = cells[k.first];
      const ComponentRec& rec = d.components[cell.c];
      rf_pin p;
      p.cell = k.first;
      p.net = uint32_t(netfirst.size() - 1);
      libpin_centre(get_libcell(rec.libcell.bucket, rec.libcell.slot), k.second, p.px, p.py);
      pins.push_back(p);
    }
    netfirst.push_back(uint32_t(pins.size()));
  }
  const uint32_t nets = uint32_t(netfirst.size() - 1);
  for (uint32_t p = 0; p < pins.size(); ++p) cells[pins[p].cell].pins.push_back(p);
  for (rf_cell& c : cells) {
    for (uint32_t p : c.pins) c.nets.push_back(pins[p].net);
    std::sort(c.nets.begin(), c.nets.end());
    c.nets.erase(std::unique(c.nets.begin(), c.nets.end()), c.nets.end());
  }
  at.resize(pins.size());
  for (uint32_t i = 0; i < cells.size(); ++i) locate(i);
  boxedat = at;
  netbox.resize(nets);
  netchanged.assign(nets, 0);
  for (uint32_t n = 0; n < nets; ++n) netbox[n] = net_box(n);
  sideof.assign(nets, -1);
  for (uint32_t n = 0; n < nets; ++n)
    if (net_size(n) > LARGE_NET) {
      sideof[n] = int32_t(sides.size());
      sides.emplace_back();
      measure_sides(n);
    }
  seen.assign(nets, 0);
  neighbour.assign(cells.size(), 0);
  reaches.assign(cells.size(), cell_reach{});
  return true;
}

bool refiner::optimal(uint32_t i, double& xl, double& xh, double& yl, double& yh) const {
  static thread_local std::vector<double> xs, ys;
  xs.clear();
  ys.clear();
  const rf_cell& c = cells[i];
  for (uint32_t p : c.pins) {
    const rf_pin& own = pins[p];
    if (net_size(own.net) > REGION_NET_LIMIT) continue;
    const double ox = at[p].x - c.x, oy = at[p].y - c.y;
    rf_box b = rf_box::empty();
    for (uint32_t q = netfirst[own.net], end = netfirst[own.net + 1]; q < end; ++q)
      if (pins[q].cell != i) b.add(at[q].x, at[q].y);
    if (b.holds_nothing()) continue;
    xs.push_back(b.xmin - ox);
    xs.push_back(b.xmax - ox);
    ys.push_back(b.ymin - oy);
    ys.push_back(b.ymax - oy);
  }
  if (xs.empty()) return false;
  std::sort(xs.begin(), xs.end());
  std::sort(ys.begin(), ys.end());
  const size_t m = xs.size() / 2;
  xl = xs[m - 1];
  xh = xs[m];
  yl = ys[m - 1];
  yh = ys[m];
  return true;
}

size_t refiner::item_at(uint32_t row, double x, int32_t cell) const {
  const std::vector<rf_item>& v = items[row];
  size_t k = size_t(std::lower_bound(v.begin(), v.end(), x - EPS, [](const rf_item& a, double b) { return a.x < b; }) -
                    v.begin());
  while (k < v.size() && v[k].cell != cell) ++k;
  return k;
}

// Each movable cell that stands outside its optimal region tries the cells of its width and the
// gaps it fits in the rows around the region's nearest point, and takes the best that pays.
void refiner::swap_or_gap_pass() {
  const uint32_t R = uint32_t(items.size());
  for (uint32_t a = 0; a < cells.size(); ++a) {
    rf_cell& ca = cells[a];
    if (!ca.movable) continue;
    if (ca.examined > 0 &&
        std::none_of(ca.nets.begin(), ca.nets.end(), [&](uint32_t n) { return netchanged[n] >= ca.examined; }))
      continue;
    ca.examined = commits + 1;
    double xl, xh, yl, yh;
    if (!optimal(a, xl, xh, yl, yh)) continue;
    const double tx = std::min(std::max(ca.x, xl), xh);
    const double ty = std::min(std::max(ca.y, yl), yh);
    if (tx == ca.x && ty == ca.y) continue;
    const long trow = std::lround((ty - cy) / sh);
    const uint32_t r0 = uint32_t(std::max(0L, std::min(long(R) - 1, trow - 1)));
    const uint32_t r1 = uint32_t(std::max(0L, std::min(long(R) - 1, trow + 1)));
    const double reach = std::max(3.0 * ca.w, 3.0 * sh);
    const double ax = ca.x;
    const uint32_t arow = ca.row;
    // The reaches are measured before a moves (a try leaves the other cells where they were).
    mark_neighbours(a);
    const bool bounded = boundable(ca);
    if (bounded) reach_of(a);
    double best = -1e-6;
    int kind = 0;  // 1 swap, 2 gap
    uint32_t bestb = 0, bestrow = 0;
    double bestx = 0;
    // Each place is also tried with the moved cells mirrored (bit 0 a, bit 1 b), in a row whose
    // orientation is known.
    int bestflip = 0;
    auto mirrorable = [&](uint32_t i, uint32_t r) {
      return cells[i].mirrorable && rowkind[r] <= 1 && cells[i].orient <= 3;
    };
    // A gap [left, right) of row r that a may take (nearest tx, on the sites). Each try places a
    // afresh: it goes back where it stood once, after them all.
    auto try_gap = [&](double left, double right, uint32_t r) {
      double x;
      if (right - left < ca.w - EPS || !snap_within(tx, left, right - ca.w, x)) return;
      if (bounded && least_change(a, x, r) > best + BOUND_MARGIN) return;
      for (int flip = 0; flip < (mirrorable(a, r) ? 2 : 1); ++flip) {
        if (flip) mirror(a);
        place(a, x, r);
        if (flip) mirror(a);
        const uint32_t moved[1] = {a};
        const double dl = change(moved, 1);
        if (dl < best) {
          best = dl;
          kind = 2;
          bestrow = r;
          bestx = x;
          bestflip = flip;
        }
      }
    };
    for (uint32_t r = r0; r <= r1; ++r) {
      const std::vector<rf_item>& v = items[r];
      size_t k = size_t(std::lower_bound(v.begin(), v.end(), tx - reach,
                                         [](const rf_item& it, double b) { return it.x + it.w < b; }) -
                        v.begin());
      if (k > 0) --k;
      // The gaps are a's own neighbours' only where a is not next to them (a move beside itself
      // is the shift pass's).
      if (!ownmodule && k == 0 && rowlo[r] <= tx + reach && (v.empty() || v[0].cell != int32_t(a)))
        try_gap(rowlo[r], v.empty() ? rowhi[r] : v[0].x - spacing, r);
      for (; k < v.size() && v[k].x <= tx + reach; ++k) {
        const rf_item& it = v[k];
        if (it.cell >= 0 && uint32_t(it.cell) != a && std::fabs(it.w - ca.w) < 1e-9 &&
            (!ownmodule || cells[uint32_t(it.cell)].module == ca.module)) {
          const uint32_t b = uint32_t(it.cell);
          const double bx = cells[b].x;
          const uint32_t brow = cells[b].row;
          const uint32_t moved[2] = {a, b};
          const bool shared = neighbour[b] == examining;
          const bool hopeless = !shared && bounded && boundable(cells[b]) &&
                                least_change(a, bx, brow) + least_change(b, ax, arow) > best + BOUND_MARGIN;
          if (!shared && !hopeless) {
            // Each cell's mirror images are asked about once it stands in its new row, as below.
            place(a, bx, brow);
            swap_terms(a, moved, 2, aterms[0]);
            place(b, ax, arow);
            swap_terms(b, moved, 2, bterms[0]);
            const bool ma = mirrorable(a, brow), mb = mirrorable(b, arow);
            if (ma) {
              mirror(a);
              place(a, bx, brow);
              mirror(a);
              swap_terms(a, moved, 2, aterms[1]);
            }
            if (mb) {
              mirror(b);
              place(b, ax, arow);
              mirror(b);
              swap_terms(b, moved, 2, bterms[1]);
            }
            for (int flip = 0; flip < 4; ++flip) {
              if (((flip & 1) && !ma) || ((flip & 2) && !mb)) continue;
              double dl = 0;
              for (double t : aterms[size_t(flip & 1)]) dl += t;
              for (double t : bterms[size_t(flip >> 1)]) dl += t;
              if (dl < best) {
                best = dl;
                kind = 1;
                bestb = b;
                bestflip = flip;
              }
            }
          }
          for (int flip = 0; flip < 4 && shared; ++flip) {
            if (((flip & 1) && !mirrorable(a, brow)) || ((flip & 2) && !mirrorable(b, arow))) continue;
            if (flip & 1) mirror(a);
            if (flip & 2) mirror(b);
            place(a, bx, brow);
            place(b, ax, arow);
            if (flip & 1) mirror(a);
            if (flip & 2) mirror(b);
            const double dl = change(moved, 2);
            if (dl < best) {
              best = dl;
              kind = 1;
              bestb = b;
              bestflip = flip;
            }
          }
          // b untried has its pins' points where the last commit left them: its place is set
          // again as restore() sets it, the points stay.
          if (hopeless)
            put(b, bx, brow);
          else
            restore(b, bx, brow);
        }
        if (ownmodule || it.cell == int32_t(a) || (k + 1 < v.size() && v[k + 1].cell == int32_t(a))) continue;
        // The gap right of this element, before the next or the row's end.
        try_gap(it.x + it.w + spacing, k + 1 < v.size() ? v[k + 1].x - spacing : rowhi[r], r);
      }
    }
    restore(a, ax, arow);
    if (kind == 1) {
      const uint32_t b = bestb;
      const double bx = cells[b].x;
      const uint32_t brow = cells[b].row;
      const size_t ia = item_at(arow, ax, int32_t(a)), ib = item_at(brow, bx, int32_t(b));
      if (bestflip & 1) mirror(a);
      if (bestflip & 2) mirror(b);
      place(a, bx, brow);
      place(b, ax, arow);
      const uint32_t moved[2] = {a, b};
      change(moved, 2);
      commit();
      items[arow][ia].cell = int32_t(b);
      items[brow][ib].cell = int32_t(a);
      ++result.swaps;
    } else if (kind == 2) {
      std::vector<rf_item>& from = items[arow];
      from.erase(from.begin() + long(item_at(arow, ax, int32_t(a))));
      if (bestflip) mirror(a);
      place(a, bestx, bestrow);
      const uint32_t moved[1] = {a};
      change(moved, 1);
      commit();
      std::vector<rf_item>& to = items[bestrow];
      auto at = std::lower_bound(to.begin(), to.end(), bestx, [](const rf_item& it, double b) { return it.x < b; });
      to.insert(at, rf_item{bestx, ca.w, int32_t(a)});
      ++result.gapmoves;
    }
  }
}

// Every order of each run of three neighbouring movable cells of a row, packed from the run's
// left edge with the gaps between them kept in place.
void refiner::reorder_pass() {
  static const int perms[5][3] = {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (uint32_t r = 0; r < items.size(); ++r) {
    std::vector<rf_item>& v = items[r];
    for (size_t i = 0; i + 2 < v.size(); ++i) {
      if (v[i].cell < 0 || v[i + 1].cell < 0 || v[i + 2].cell < 0) continue;
      const uint32_t id[3] = {uint32_t(v[i].cell), uint32_t(v[i + 1].cell), uint32_t(v[i + 2].cell)};
      if (ownmodule && !(cells[id[0]].module == cells[id[1]].module && cells[id[1]].module == cells[id[2]].module))
        continue;
      // The same three cells at the same places, none of whose nets changed since they were last
      // tried here, would find no better order again.
      rf_cell& first = cells[id[0]];
      const auto unchanged = [&](uint32_t c) {
        return std::none_of(cells[c].nets.begin(), cells[c].nets.end(),
                            [&](uint32_t n) { return netchanged[n] >= first.reordered; });
      };
      if (first.reordered > 0 && first.reorderrest[0] == id[1] && first.reorderrest[1] == id[2] &&
          first.reorderx[0] == v[i].x && first.reorderx[1] == v[i + 1].x && first.reorderx[2] == v[i + 2].x &&
          unchanged(id[0]) && unchanged(id[1]) && unchanged(id[2]))
        continue;
      const double x0 = v[i].x;
      const double g1 = v[i + 1].x - (v[i].x + v[i].w), g2 = v[i + 2].x - (v[i + 1].x + v[i + 1].w);
      const double old[3] = {v[i].x, v[i + 1].x, v[i + 2].x};
      double best = -1e-6;
      int bestp = -1;
      double bx[3] = {0, 0, 0};
      // Each order places all three afresh: they go back once, after the five.
      for (int p = 0; p < 5; ++p) {
        const uint32_t a = id[perms[p][0]], b = id[perms[p][1]], c = id[perms[p][2]];
        const double xa = x0, xb = snap(xa + cells[a].w + g1), xc = snap(xb + cells[b].w + g2);
        place(a, xa, r);
        place(b, xb, r);
        place(c, xc, r);
        const double dl = change(id, 3);
        if (dl < best) {
          best = dl;
          bestp = p;
          bx[0] = xa;
          bx[1] = xb;
          bx[2] = xc;
        }
      }
      for (int k = 0; k < 3; ++k) restore(id[k], old[k], r);
      if (bestp < 0) {
        first.reordered = commits + 1;
        first.reorderrest = {id[1], id[2]};
        first.reorderx = {old[0], old[1], old[2]};
        continue;
      }
      for (int k = 0; k < 3; ++k) {
        const uint32_t c = id[perms[bestp][k]];
        place(c, bx[k], r);
        v[i + size_t(k)] = rf_item{bx[k], cells[c].w, int32_t(c)};
      }
      change(id, 3);
      commit();
      ++result.reorders;
    }
  }
}

// Each movable cell to its best place within the free space between its neighbours.
void refiner::shift_pass() {
  for (uint32_t r = 0; r < items.size(); ++r) {
    std::vector<rf_item>& v = items[r];
    for (size_t i = 0; i < v.size(); ++i) {
      if (v[i].cell < 0) continue;
      const uint32_t a = uint32_t(v[i].cell);
      const double w = v[i].w;
      const double lo = i > 0 ? v[i - 1].x + v[i - 1].w + spacing : rowlo[r];
      const double hi = (i + 1 < v.size() ? v[i + 1].x - spacing : rowhi[r]) - w;
      if (hi - lo < sw - EPS) continue;
      double xl, xh, yl, yh;
      if (!optimal(a, xl, xh, yl, yh)) continue;
      const double ax = v[i].x;
      if (ax >= xl - EPS && ax <= xh + EPS) continue;
      double best = -1e-6, bestx = ax;
      for (double t : {xl, xh}) {
        double x;
        if (!snap_within(t, lo, hi, x) || x == ax) continue;
        place(a, x, r);
        const uint32_t moved[1] = {a};
        const double dl = change(moved, 1);
        if (dl < best) {
          best = dl;
          bestx = x;
        }
        restore(a, ax, r);
      }
      if (bestx == ax) continue;
      place(a, bestx, r);
      const uint32_t moved[1] = {a};
      change(moved, 1);
      commit();
      v[i].x = bestx;
      ++result.shifts;
    }
  }
}

// Each movable cell mirrored about its vertical axis (N and FN in a row of even orientation, FS
// and S in an odd one, as the rows allow either) where that shortens its nets. A cell in a row
// whose orientation is not known stays as it is, and so does a cell whose library (the LEF's
// SYMMETRY) allows no mirror image.
void refiner::flip_pass() {
  for (uint32_t a = 0; a < cells.size(); ++a) {
    rf_cell& c = cells[a];
    if (!c.movable || !c.mirrorable || rowkind[c.row] > 1 || c.orient > 3) continue;
    const std::array<int, 3> was = c.orientfor;
    mirror(a);
    place(a, c.x, c.row);
    const uint32_t moved[1] = {a};
    if (change(moved, 1) < -1e-6) {
      commit();
      ++result.flips;
    } else {
      c.orientfor = was;
      restore(a, c.x, c.row);
    }
  }
}

void refiner::write_back() {
  DesignStep& d = design[step];
  for (const rf_cell& c : cells)
    if (c.movable && (c.x != c.x0 || c.row != c.row0))
      remove_component_from_row(c.row0, c.c.bucket, c.c.slot, step, c.x0);
  for (const rf_cell& c : cells) {
    if (!c.movable) continue;
    ComponentRec& rec = d.components[c.c];
    // The row keeps a cell's mirror image about its vertical axis as it sets its orientation.
    rec.orientation = c.orient;
    if (c.x != c.x0 || c.row != c.row0) {
      rec.x = c.x;
      rec.y = c.y;
      insert_component_to_row(c.row, c.c.bucket, c.c.slot, ROWELEMENT_COMPONENT, step, c.x, c.w);
    }
  }
}

}  // namespace

row_refinement_result refine_legal_placement(int step, int maxpasses, double stop) {
  refiner f;
  f.step = step;
  if (!f.build()) return f.result;
  double t = f.total();
  f.result.before = t;
  for (int p = 0; p < maxpasses; ++p) {
    f.swap_or_gap_pass();
    f.reorder_pass();
    f.shift_pass();
    f.flip_pass();
    ++f.result.passes;
    const double now = f.total();
    const double gain = t - now;
    t = now;
    if (gain < stop * now) break;
  }
  f.result.after = t;
  f.write_back();
  return f.result;
}
