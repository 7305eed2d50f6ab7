#include "placement/netmetrics/wirelength.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/side_table.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "placement/floorplan/fptree_connections.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pass_points.h"
#include "placement/netmetrics/pin_net_terms.h"
#include "placement/netmetrics/wirelength_cellgroups.h"
#include "netlist/design/placement_positions.h"
#include "placement/placement_threads.h"
#include "shell/messages.h"

thread_local double THPWL = 0.0;
thread_local double IOHPWL = 0.0;

namespace {

constexpr double kSideTolerance = 0.0009765625;  // 2^-10

bool placed(hashref c, int step) { return (cc_component_state(step, c) & CC_PLACED) != 0; }

const std::string& port_name(uint64_t port, int step) {
  static const std::string none;
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : none;
}

// The centre of a submodule's floorplan rectangle for a module-gatepin entry; false when the
// entry adds no point.
bool submodule_point(hashref gatepin, int step, double& x, double& y) {
  hashref m;
  if (!check_gatepin_is_moduleport(step, gatepin, m)) {
    print_error("ERROR: Module Port CC Gatepin %s, cannot be Verified as Module Gatepin.\n",
                design[step].gatepins.name(gatepin).c_str());
    return false;
  }
  if (m == design[step].topmodule) return false;
  const plmodule_record& r = plmodule(step, m);
  if (r.floorplanmodule != 1) return false;
  x = (2 * r.x + r.width) / 2;
  y = (2 * r.y + r.height) / 2;
  return true;
}

// Visits the flylines of the step: every placed component to each placed member of its CC
// list, then every port pin to the entries of its CC list; stored corners throughout.
template <class F>
void for_each_flyline(int step, F&& f) {
  const DesignStep& d = design[step];
  const CCComponentTable& t = *cccomponenthash[step];
  d.components.for_each([&](hashref c, const auto& slotrec) {
    const ComponentRec& r = slotrec.rec;
    if (!(t[c].state & CC_PLACED)) return;
    for (const hashref m : t[c].cc) {
      if (!placed(m, step)) continue;
      const ComponentRec& o = d.components[m];
      f(r.x, r.y, o.x, o.y);
    }
  });
  if (!moduleportscc[step]) return;
  const auto& records = *moduleportscc[step];
  const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records.size());
  for (uint64_t p = 0; p < ports; ++p) {
    if (records[p].cc.empty()) continue;
    double px = 0, py = 0;
    moduleport_point(p, step, px, py);
    for (const ccport_entry& e : records[p].cc) {
      double x = 0, y = 0;
      if (e.type == CC_ENTRY_COMPONENT) {
        if (!placed(e.ref, step)) continue;
        x = d.components[e.ref].x;
        y = d.components[e.ref].y;
      } else if (e.type != CC_ENTRY_MODULEGATEPIN || !submodule_point(e.ref, step, x, y)) {
        continue;
      }
      f(px, py, x, y);
    }
  }
}

// A port net of either model, at the pin and the placed component entries; entries of
// direction output are its drivers.
// `points`: the components' points gathered for this measure, or null to read each one.
template <class Entry>
double port_net_hpwl(uint64_t port, const std::vector<Entry>& list, int step, const pass_points* points = nullptr) {
  double px = 0, py = 0;
  if (points)
    points->pin(port, px, py);
  else
    moduleport_point(port, step, px, py);
  hpwl_box b(px, py);
  int drivers = 0;
  for (const Entry& e : list) {
    if (e.type == CC_ENTRY_COMPONENT) {
      if (!placed(e.ref, step)) continue;
      const placement_position p = points ? points->at(e.ref) : component_location(e.ref, step);
      b.add(p.x, p.y);
      drivers += e.direction == LIBPIN_OUTPUT;
    } else if (e.type == CC_ENTRY_MODULEGATEPIN) {
      double x = 0, y = 0;
      if (submodule_point(e.ref, step, x, y)) b.add(x, y);
    }
  }
  if (drivers > 1)
    print_error("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d Component "
                "CCs!\n",
                port_name(port, step).c_str(), drivers);
  return b.hpwl();
}

void print_hpwl() {
  print_info("INFO: Top-Level IO HPWL = %.3f\n", IOHPWL);
  print_info("INFO: Internal Net HPWL = %.3f\n", THPWL - IOHPWL);
  print_info("INFO: Total Half-Perimeter Wirelength (THPWL) = %.3f\n", THPWL);
}

// A sum of net lengths that does not depend on the order or history of its terms: each term
// on a grid of 2^-64 layout units (exact for every length above 2^-11), added as an integer. A
// total kept over moves, each net's old length taken off and its new one put on, is then to the
// bit the sum a fresh measure takes, at the cost of the nets that moved. A length that is not a
// number makes the total none, as it would a sum of doubles.
struct exact_length_sum {
  __int128 units = 0;
  int64_t nonfinite = 0;  // terms held that are not finite
  static __int128 on_grid(double v) {
    if (v == 0 || !std::isfinite(v)) return 0;
    int e = 0;
    const double f = std::frexp(std::fabs(v), &e);  // |v| = f 2^e, f in [0.5, 1)
    const __int128 m = int64_t(std::ldexp(f, 53));  // the 53-bit significand, exactly
    const int shift = e + 11;                         // its unit is 2^(e - 53) = 2^(shift - 64)
    __int128 u = 0;
    if (shift >= 0)
      u = m << std::min(shift, 73);  // lengths of 2^63 units and more saturate
    else if (shift > -64)
      u = m >> -shift;
    return v < 0 ? -u : u;
  }
  void add(double v) {
    units += on_grid(v);
    nonfinite += !std::isfinite(v);
  }
  void change(double before, double after) {
    units += on_grid(after) - on_grid(before);
    nonfinite += int64_t(!std::isfinite(after)) - int64_t(!std::isfinite(before));
  }
  void add(const exact_length_sum& o) {
    units += o.units;
    nonfinite += o.nonfinite;
  }
  double value() const { return nonfinite ? std::nan("") : std::ldexp(double(units), -64); }
};

// The pin-level nets of the last full measure, flat, so that a move re-measures only the nets
// of the moved components: each net's placed component members with the position each had
// when last measured, the points that no move shifts (a port's pin, submodule centres), its
// box with the number of points on each edge, and for each component its places in the nets.
// A move then costs O(1) per net unless it takes the last point off an edge inward.
struct pin_net_index {
  struct edges {
    hpwl_box b{0, 0};
    uint32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;  // points on each edge
    bool empty = true;
    void add(double x, double y) {
      if (empty) {
        b = hpwl_box(x, y);
        xmin = xmax = ymin = ymax = 1;
        empty = false;
        return;
      }
      count(x, b.xmin, xmin, x < b.xmin);
      count(x, b.xmax, xmax, x > b.xmax);
      count(y, b.ymin, ymin, y < b.ymin);
      count(y, b.ymax, ymax, y > b.ymax);
    }
    static void count(double v, double& edge, uint32_t& n, bool beyond) {
      if (beyond) {
        edge = v;
        n = 1;
      } else if (v == edge) {
        ++n;
      }
    }
    // False when a point left an edge that no other point holds: the box must be measured again.
    bool remove(double x, double y) {
      xmin -= x == b.xmin;
      xmax -= x == b.xmax;
      ymin -= y == b.ymin;
      ymax -= y == b.ymax;
      return xmin && xmax && ymin && ymax;
    }
    double hpwl() const { return empty ? 0.0 : b.hpwl(); }
  };
  int step = -1;
  uint64_t generation = 0;  // one more at every build
  const void* cctable = nullptr;
  const void* porttable = nullptr;
  uint64_t components = 0;
  std::vector<uint32_t> first;  // member offsets, one past the last net too
  std::vector<hashref> members;
  // Per member its position when last measured and its net, side by side: a move reads them
  // together, for members spread over the whole index.
  struct point {
    double x = 0, y = 0;
    uint32_t owner = 0;
  };
  std::vector<point> points;
  std::vector<hpwl_box> fixed;       // the fixed points of port nets (port nets come first)
  std::vector<edges> boxes;
  std::vector<uint32_t> driver;  // per net the member that drives it (UINT32_MAX: none placed)
  SideTable<uint32_t> dense{SideTableKind::Component, UINT32_MAX};
  std::vector<uint32_t> slotsfirst;  // per dense component: offsets into slots
  std::vector<uint32_t> slots;       // member positions
  exact_length_sum portlength, netlength;  // of the port nets, of the others

  size_t portnets() const { return fixed.size(); }
  exact_length_sum& length_of(size_t n) { return n < portnets() ? portlength : netlength; }
  // A box put back as it was: the totals follow.
  void restore(size_t n, const edges& e) {
    length_of(n).change(boxes[n].hpwl(), e.hpwl());
    boxes[n] = e;
  }
  size_t size() const { return boxes.size(); }
  // The member places [first, last) of component c in `slots`: empty when c is on no net.
  std::pair<uint32_t, uint32_t> places(hashref c) const {
    const uint32_t id = dense[c];
    if (id == UINT32_MAX || size_t(id) + 1 >= slotsfirst.size()) return {0, 0};
    return {slotsfirst[id], slotsfirst[id + 1]};
  }
  double hpwl(size_t n) const { return boxes[n].hpwl(); }
  void measure(size_t n) {
    edges e;
    if (n < fixed.size()) {
      e.add(fixed[n].xmin, fixed[n].ymin);
      e.add(fixed[n].xmax, fixed[n].ymax);
    }
    for (uint32_t k = first[n]; k < first[n + 1]; ++k) e.add(points[k].x, points[k].y);
    boxes[n] = e;
  }
  // The member at k moved to p, where its component is now; returns the change of its net.
  double follow(uint32_t k, const placement_position& p) {
    // A member that stayed changes nothing; taking it off and on again would measure its net
    // anew whenever it alone holds an edge.
    point& m = points[k];
    if (p.x == m.x && p.y == m.y) return 0.0;
    edges& e = boxes[m.owner];
    const double before = e.hpwl();
    const bool kept = e.remove(m.x, m.y);
    m.x = p.x;
    m.y = p.y;
    if (kept)
      e.add(p.x, p.y);
    else
      measure(m.owner);
    const double after = e.hpwl();
    length_of(m.owner).change(before, after);
    return after - before;
  }
  bool current(int s) const {
    return step == s && cctable == cccomponenthashp[s].get() && porttable == moduleportsccp[s].get() &&
           components == design[s].components.count();
  }
  // Everything of `o`, the dense numbers read through the component table of its step.
  void copy_from(const pin_net_index& o) {
    step = o.step;
    generation = o.generation;
    cctable = o.cctable;
    porttable = o.porttable;
    components = o.components;
    first = o.first;
    members = o.members;
    points = o.points;
    fixed = o.fixed;
    boxes = o.boxes;
    driver = o.driver;
    const auto& table = design[o.step].components;
    dense.build_like(table);
    table.for_each([&](hashref c, auto&) { dense[c] = o.dense[c]; });
    slotsfirst = o.slotsfirst;
    slots = o.slots;
    portlength = o.portlength;
    netlength = o.netlength;
  }
};

// The measure of the console thread, and the private copy a thread works on instead.
pin_net_index netindex;
thread_local pin_net_index* threadindex = nullptr;
pin_net_index& active_index() { return threadindex ? *threadindex : netindex; }

// What the follows of a try overwrote, in the order they did: put back from the end, the first
// record of a net or member (its value before the try) is the last put back.
struct hpwl_try_log {
  std::vector<uint32_t> members, nets;
  std::vector<placement_position> at;
  std::vector<pin_net_index::edges> boxes;
  int step = -1;
  void clear() {
    members.clear();
    nets.clear();
    at.clear();
    boxes.clear();
  }
};
thread_local hpwl_try_log trylog;

// What the nets read of one component, gathered once per build so that a net member costs one
// look-up: its location, its library cell, its dense number (UINT32_MAX for a slot not in use)
// and whether it is placed.
struct component_point {
  double x = 0, y = 0;
  const libcell_record* cell = nullptr;
  uint32_t dense = UINT32_MAX;
  bool placed = false;
};

// Collects the nets exactly as the full measure counts them and measures each.
void build_pin_net_index(int step) {
  pin_net_index& x = active_index();
  const DesignStep& d = design[step];
  const auto& table = d.components;
  x.step = step;
  ++x.generation;
  x.cctable = cccomponenthashp[step].get();
  x.porttable = moduleportsccp[step].get();
  x.components = table.count();
  x.first.assign(1, 0);
  x.members.clear();
  x.points.clear();
  x.fixed.clear();
  x.driver.clear();
  // One pass over the records in number order, the order they lie in memory, for what the
  // nets read of every component. The placed flags and the lists are read by record number
  // too when their tables are kept by the component table's numbers (they always are once
  // built for the step); a hashref is only looked up for a table that is not.
  const size_t numbered = table.record_numbers();
  std::vector<component_point> info(numbered);  // by record number
  std::vector<uint8_t> inuse(numbered, 0);      // the same, small, for the pass in table order
  const CCComponentTable* states = cccomponenthash[step].get();
  const bool statesbynumber = states && states->follows(table);
  const component_locator locate(step);
  std::vector<hashref> refs;  // by record number, when something is looked up by hashref
  if (locate.needs_refs() || (states && !statesbynumber)) refs = table.refs_by_number();
  table.for_each_record([&](uint32_t k, const auto& slot) {
    if (slot.used != 1) return;
    const hashref c = refs.empty() ? hashref{} : refs[k];
    component_point& p = info[k];
    inuse[k] = 1;
    p.placed = statesbynumber ? (states->by_number(k).state & CC_PLACED) != 0 : placed(c, step);
    const placement_position at = locate.at(k, c, slot.rec);
    p.x = at.x;
    p.y = at.y;
    p.cell = pin_net_libcell(slot.rec);
  });
  // Dense numbers in table order, as the readers of the index know them; the bucket index
  // alone gives that order, without reading a record.
  std::vector<hashref> order;     // by dense number: the nets below walk it, not the table again
  std::vector<uint32_t> numbers;  // by dense number: the record number
  order.reserve(x.components);
  numbers.reserve(x.components);
  x.dense.build_like(table);
  table.for_each_number([&](hashref c, uint32_t k) {
    if (!inuse[k]) return;
    x.dense.by_number(k) = uint32_t(order.size());
    order.push_back(c);
    numbers.push_back(k);
  });
  const uint32_t count = uint32_t(order.size());
  for (uint32_t k = 0; k < numbered; ++k) info[k].dense = x.dense.by_number(k);  // back in number order
  static const component_point nowhere;
  auto point_of = [&](hashref c) -> const component_point& {
    const uint32_t k = table.record_number(c);
    return k < numbered ? info[k] : nowhere;
  };
  // Per member its dense number, for the places per component at the end.
  std::vector<uint32_t> memberdense;
  memberdense.reserve(x.members.capacity());
  auto add_member = [&](hashref c, const component_point& p) {
    x.members.push_back(c);
    x.points.push_back(pin_net_index::point{p.x, p.y, 0});
    memberdense.push_back(p.dense);
  };
  std::vector<uint8_t> drivesport(count, 0);
  if (const auto& records = moduleportsccp[step]) {
    for (const auto& r : *records)
      for (const ccportp_entry& e : r.cc)
        if (e.type == CC_ENTRY_COMPONENT && e.direction == LIBPIN_OUTPUT) {
          const component_point& p = point_of(e.ref);
          if (p.dense != UINT32_MAX) drivesport[p.dense] = 1;
        }
    const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records->size());
    for (uint64_t p = 0; p < ports; ++p) {
      const auto& list = (*records)[p].cc;
      if (list.empty()) continue;
      double px = 0, py = 0;
      moduleport_point(p, step, px, py);
      hpwl_box b(px, py);
      int drivers = 0;
      uint32_t by = UINT32_MAX;
      for (const ccportp_entry& e : list) {
        if (e.type == CC_ENTRY_COMPONENT) {
          const component_point& m = point_of(e.ref);
          if (!m.placed) continue;
          if (e.direction == LIBPIN_OUTPUT && by == UINT32_MAX) by = uint32_t(x.members.size());
          add_member(e.ref, m);
          drivers += e.direction == LIBPIN_OUTPUT;
        } else if (e.type == CC_ENTRY_MODULEGATEPIN) {
          double sx = 0, sy = 0;
          if (submodule_point(e.ref, step, sx, sy)) b.add(sx, sy);
        }
      }
      if (drivers > 1)
        print_error("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d "
                    "Component CCs!\n",
                    port_name(p, step).c_str(), drivers);
      x.fixed.push_back(b);
      x.driver.push_back(by);
      x.first.push_back(uint32_t(x.members.size()));
    }
  }
  // The output-pin nets of placed components that reach no top-level output, each from the
  // component to its placed members. Only a component listed as a driver of some port net can
  // drive a top-level output.
  const auto& t = cccomponenthashp[step];
  const CCComponentPTable* lists = t && t->follows(table) ? t.get() : nullptr;  // read by number
  // Walked in table order, each list and what its entries lead to lie anywhere in memory: the
  // reads of the components some way ahead are started early, a step of the chain at a time
  // (the list, its data, where each entry's record number lies, the number, its point). The
  // hints are inlined: a copy left out of line reads as free of effects, and its calls are dropped.
  auto list_of = [&](uint32_t own) -> const std::vector<ccpin_entry>& {
    return lists->by_number(numbers[own]).cc;
  };
  auto prefetch_ahead = [&](uint32_t own) __attribute__((always_inline)) {
    constexpr uint32_t LIST = 16, DATA = 12, PLACE = 8, SLOT = 5, POINT = 2;
    if (own + LIST < count) {
      __builtin_prefetch(&lists->by_number(numbers[own + LIST]));
      __builtin_prefetch(&info[numbers[own + LIST]]);
    }
    if (own + DATA < count) __builtin_prefetch(list_of(own + DATA).data());
    if (own + PLACE < count)
      for (const ccpin_entry& e : list_of(own + PLACE)) table.prefetch_place(e.component.bucket);
    if (own + SLOT < count)
      for (const ccpin_entry& e : list_of(own + SLOT)) table.prefetch_bucket(e.component.bucket);
    if (own + POINT < count)
      for (const ccpin_entry& e : list_of(own + POINT)) {
        const uint32_t k = table.record_number(e.component);
        if (k < numbered) __builtin_prefetch(&info[k]);
      }
  };
  const bool reverse = topmodulecomponentshash[step].built();
  std::vector<uint64_t> ports;
  if (t)
    for (uint32_t own = 0; own < count; ++own) {
      if (lists) prefetch_ahead(own);
      const hashref c = order[own];
      const component_point& self = info[numbers[own]];
      if (!self.placed) continue;
      if (!lists && (c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket))) continue;
      const std::vector<ccpin_entry>& list = lists ? list_of(own) : (*t)[c].cc;
      const bool toports = reverse && drivesport[own];
      bool skipping = true;
      for (size_t i = 0; i < list.size(); ++i) {
        const ccpin_entry& e = list[i];
        const bool opens = opens_pin_net(c, e, self.cell);
        if (i > 0 && e.component == c && !opens) continue;  // at c's own point
        if (opens || i == 0) {
          if (i > 0 && !skipping) x.first.push_back(uint32_t(x.members.size()));
          ports.clear();
          skipping = opens && toports &&
                     get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT, LIBPIN_OUTPUT, ports,
                                                                  step) != 0;
          if (!skipping) {
            x.driver.push_back(uint32_t(x.members.size()));
            add_member(c, self);
          }
          if (e.component == c) continue;
        }
        if (skipping) continue;
        const component_point& m = point_of(e.component);
        if (m.placed) add_member(e.component, m);
      }
      if (!list.empty() && !skipping) x.first.push_back(uint32_t(x.members.size()));
    }
  const size_t nets = x.first.size() - 1;
  x.boxes.assign(nets, pin_net_index::edges{});
  x.portlength = x.netlength = exact_length_sum{};
  for (size_t n = 0; n < nets; ++n) {
    for (uint32_t k = x.first[n]; k < x.first[n + 1]; ++k) x.points[k].owner = uint32_t(n);
    x.measure(n);
    x.length_of(n).add(x.hpwl(n));
  }
  // Places per component, by a counting pass over the members.
  x.slotsfirst.assign(size_t(count) + 1, 0);
  for (const uint32_t m : memberdense) ++x.slotsfirst[m + 1];
  for (size_t i = 0; i < count; ++i) x.slotsfirst[i + 1] += x.slotsfirst[i];
  x.slots.resize(x.members.size());
  std::vector<uint32_t> fill(x.slotsfirst.begin(), x.slotsfirst.end() - 1);
  for (size_t k = 0; k < memberdense.size(); ++k) x.slots[fill[memberdense[k]]++] = uint32_t(k);
}
}  // namespace

double compute_two_lines_FI_cost(double x1, double y1, double x2, double y2, double minx1, double maxx1,
                                 double miny1, double maxy1, double u1, double v1, double u2, double v2,
                                 double minx2, double maxx2, double miny2, double maxy2) {
  const double h = plsite.width / 2;
  if (minx2 > maxx1 || std::fabs(maxx1 - minx2) < h || minx1 > maxx2 || std::fabs(minx1 - maxx2) < h ||
      miny2 > maxy1 || std::fabs(maxy1 - miny2) < h || miny1 > maxy2 || std::fabs(miny1 - maxy2) < h)
    return 0.0;
  const double e1[2][2] = {{x1, y1}, {x2, y2}}, e2[2][2] = {{u1, v1}, {u2, v2}};
  for (const auto& a : e1)
    for (const auto& b : e2)
      if (std::fabs(a[0] - b[0]) < h && std::fabs(a[1] - b[1]) < h) return 0.0;
  double bx = x2, by = y2, ox = x1, oy = y1;
  if (x1 - x2 >= kSideTolerance) bx = x1, by = y1, ox = x2, oy = y2;
  const double dx = ox - bx, dy = oy - by;
  auto positive = [&](double ex, double ey) { return (ey - by) * dx - (ex - bx) * dy > kSideTolerance; };
  return positive(u1, v1) != positive(u2, v2) ? 2.0 : 0.0;
}

double compute_flyline_FI_cost(int step, double x1, double y1, double x2, double y2) {
  if (!cccomponenthash[step]) return 0.0;
  const double minx1 = std::min(x1, x2), maxx1 = std::max(x1, x2), miny1 = std::min(y1, y2),
               maxy1 = std::max(y1, y2);
  double sum = 0;
  for_each_flyline(step, [&](double u1, double v1, double u2, double v2) {
    sum += compute_two_lines_FI_cost(x1, y1, x2, y2, minx1, maxx1, miny1, maxy1, u1, v1, u2, v2, std::min(u1, u2),
                                     std::max(u1, u2), std::min(v1, v2), std::max(v1, v2));
  });
  return sum;
}

double compute_placement_connections_cost(int noFI, int step) {
  if (!cccomponenthash[step]) {
    print_plain("ERROR: CCs are Empty - Unable to Compute Placement Connections Cost.\n");
    return 0;
  }
  double TWL = 0, TFI = 0;
  for_each_flyline(step, [&](double x1, double y1, double x2, double y2) {
    TWL += std::fabs(x1 - x2) + std::fabs(y1 - y2);
    if (noFI != 1) TFI += compute_flyline_FI_cost(step, x1, y1, x2, y2);
  });
  print_info("INFO: Total Wirelength (TWL) = %.3f, Total Flyline Intersections (TFI) = %.3f\n", TWL, TFI);
  print_info("INFO: WL Weight Parameter = %.3f, FI Weight Parameter = %.3f\n", WLweightparam, FIweightparam);
  const double cost = WLweightparam * TWL + FIweightparam * TFI;
  print_info("INFO: Total Placement Cost = %.3f\n", cost);
  return cost;
}

namespace {

// The CC net of placed component c (its box with its placed members); false for a component
// that is not placed or whose net is a top-level output's (measured with the port's net).
// `listed`: the components the reverse table may hold (the others drive no port: no name look-up).
// `points`: as for port_net_hpwl.
bool component_net_hpwl(hashref c, const CCComponentTable& t, bool reverse, const PortListedComponents& listed,
                        std::vector<uint64_t>& ports, int step, const pass_points* points, double& hpwl) {
  if (!(t[c].state & CC_PLACED)) return false;
  ports.clear();
  if (reverse && listed.may_be_listed(c) &&
      get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step) != 0)
    return false;
  const placement_position own = points ? points->at(c) : component_location(c, step);
  hpwl_box b(own.x, own.y);
  for (const hashref m : t[c].cc)
    if (placed(m, step)) {
      const placement_position p = points ? points->at(m) : component_location(m, step);
      b.add(p.x, p.y);
    }
  hpwl = b.hpwl();
  return true;
}

}  // namespace

namespace {

template <class Records>
void port_terms(hpwl_terms& t, const Records& records, int step,
                std::shared_ptr<const pass_points> points = nullptr) {
  set_port_terms(t, records, topmodulemoduleportssize(step), [step, points](uint64_t p, const auto& list) {
    return port_net_hpwl(p, list, step, points.get());
  });
}

// `points`: for terms measured once, where nothing moves between their making and their
// measure; null for terms kept across moves (each point read when measured).
hpwl_terms ccnet_terms(int step, std::shared_ptr<const pass_points> points = nullptr) {
  hpwl_terms t;
  port_terms(t, moduleportscc[step], step, points);
  const bool reverse = topmodulecomponentshash[step].built();
  const auto listed = std::make_shared<const PortListedComponents>(step);
  t.source = [step, reverse, listed, points](hashref c, double& h) {
    if (!cccomponenthash[step]) return false;
    std::vector<uint64_t> ports;
    return component_net_hpwl(c, *cccomponenthash[step], reverse, *listed, ports, step, points.get(), h);
  };
  t.concurrentsources = true;
  return t;
}

// The pin-level terms of the flat measure: placed components at their own points.
hpwl_terms pin_terms(int step) {
  hpwl_terms t;
  t.pins = true;
  port_terms(t, moduleportsccp[step], step);
  const bool reverse = topmodulecomponentshash[step].built();
  t.source = [step, reverse](hashref c, double& h) {
    const auto& table = cccomponenthashp[step];
    if (!table || c.bucket >= table->bucketcount() || c.slot < 0 || c.slot >= table->depth(c.bucket) ||
        !placed(c, step))
      return false;
    const placement_position own = component_location(c, step);
    h = pin_source_nets_hpwl(c, (*table)[c].cc, own.x, own.y, reverse, step, [step](hashref m, double& x, double& y) {
      if (!placed(m, step)) return false;
      const placement_position p = component_location(m, step);
      x = p.x;
      y = p.y;
      return true;
    });
    return true;
  };
  return t;
}

template <class Table>
bool in_table(const Table& t, hashref c) {
  return t && c.bucket < t->bucketcount() && c.slot >= 0 && c.slot < t->depth(c.bucket);
}

// Whether port p's net (of the pin-level model or the CC one) has a component entry that moves.
template <class Moves>
bool port_moves(bool pins, uint64_t p, int step, const Moves& moves) {
  auto listed = [&](const auto& records) {
    if (!records || p >= records->size()) return false;
    const auto& list = (*records)[p].cc;
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& e) { return e.type == CC_ENTRY_COMPONENT && moves(e.ref); });
  };
  return pins ? listed(moduleportsccp[step]) : listed(moduleportscc[step]);
}

// The term split: each port net and each source's nets that reach a mover go to the lists.
void split_terms(hpwl_split& s, const SideTable<char>& moving, int step) {
  auto moves = [&](hashref c) {
    return c.bucket < moving.bucketcount() && c.slot >= 0 && c.slot < moving.depth(c.bucket) && moving[c];
  };
  const hpwl_terms& t = s.terms;
  for (uint64_t p = 0; p < t.ports; ++p) {
    const bool touched = port_moves(t.pins, p, step, moves);
    double h = 0;
    if (touched)
      s.ports.push_back(p);
    else if (t.port(p, h))
      s.stillports += h;
  }
  const auto& cc = cccomponenthash[step];
  const auto& pins = cccomponenthashp[step];
  design[step].components.for_each([&](hashref c, auto&) {
    bool touched = moves(c);
    if (!touched && t.pins && in_table(pins, c)) {
      const auto& list = (*pins)[c].cc;
      touched = std::any_of(list.begin(), list.end(), [&](const ccpin_entry& e) { return moves(e.component); });
    } else if (!touched && !t.pins && in_table(cc, c)) {
      const auto& list = (*cc)[c].cc;
      touched = std::any_of(list.begin(), list.end(), moves);
    }
    double h = 0;
    if (touched)
      s.nets.push_back(c);
    else if (t.source(c, h))
      s.still += h;
  });
}

// The terms of a measure kind; false when the measure cannot be made.
bool measure_terms(hpwl_measure m, int step, hpwl_terms& t) {
  if (m == hpwl_measure::ccnets) {
    t = ccnet_terms(step);
    return true;
  }
  if (m == hpwl_measure::pins) {
    t = pin_terms(step);
    return true;
  }
  return cellgroup_hpwl_terms(m == hpwl_measure::pins_cellgroups, step, t);
}

const void* net_table(bool pins, int step) {
  return pins ? static_cast<const void*>(cccomponenthashp[step].get()) : cccomponenthash[step].get();
}
const void* port_table(bool pins, int step) {
  return pins ? static_cast<const void*>(moduleportsccp[step].get()) : moduleportscc[step].get();
}

// The members of source c's nets as split_terms reads them.
template <class F>
void for_each_net_member(const hpwl_terms& t, hashref c, int step, F&& f) {
  if (t.pins) {
    const auto& pins = cccomponenthashp[step];
    if (in_table(pins, c))
      for (const ccpin_entry& e : (*pins)[c].cc) f(e.component);
  } else {
    const auto& cc = cccomponenthash[step];
    if (in_table(cc, c))
      for (const hashref m : (*cc)[c].cc) f(m);
  }
}

bool cache_current(const hpwl_split_cache& k, hpwl_measure m, int step) {
  return k.built && k.step == step && k.measure == m && k.table == net_table(k.terms.pins, step) &&
         k.porttable == port_table(k.terms.pins, step) && k.records == design[step].components.record_numbers() &&
         k.sources.size() == design[step].components.count();
}

// The cache made afresh: the components in table order, for each the sources whose nets list
// it, every length still to measure.
bool build_split_cache(hpwl_split_cache& k, hpwl_measure m, int step) {
  k.reset();
  if (!measure_terms(m, step, k.terms)) return false;
  const auto& components = design[step].components;
  k.step = step;
  k.measure = m;
  k.table = net_table(k.terms.pins, step);
  k.porttable = port_table(k.terms.pins, step);
  k.records = components.record_numbers();
  k.position.assign(k.records, UINT32_MAX);
  components.for_each([&](hashref c, auto&) {
    const uint32_t r = components.record_number(c);
    if (r < k.records) k.position[r] = uint32_t(k.sources.size());
    k.sources.push_back(c);
  });
  const size_t n = k.sources.size();
  auto position_of = [&](hashref c) {
    const uint32_t r = components.record_number(c);
    return r < k.records ? k.position[r] : UINT32_MAX;
  };
  k.listedfirst.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i)
    for_each_net_member(k.terms, k.sources[i], step, [&](hashref m) {
      const uint32_t p = position_of(m);
      if (p != UINT32_MAX) ++k.listedfirst[p + 1];
    });
  for (size_t i = 0; i < n; ++i) k.listedfirst[i + 1] += k.listedfirst[i];
  k.listedby.resize(k.listedfirst[n]);
  std::vector<uint32_t> fill(k.listedfirst.begin(), k.listedfirst.end() - 1);
  for (size_t i = 0; i < n; ++i)
    for_each_net_member(k.terms, k.sources[i], step, [&](hashref m) {
      const uint32_t p = position_of(m);
      if (p != UINT32_MAX) k.listedby[fill[p]++] = uint32_t(i);
    });
  k.value.assign(n, 0.0);
  k.state.assign(n, 2);
  k.portvalue.assign(k.terms.ports, 0.0);
  k.portstate.assign(k.terms.ports, 2);
  k.moving.assign(n, 0);
  k.touched.assign(n, 0);
  k.built = true;
  return true;
}

// split_terms with the kept lengths: the nets touched are found from the movers' places in the
// lists, the lengths of the others read from the cache (measured where the split before touched
// them, or never yet), and every sum taken in the same order as split_terms takes it.
void split_terms_cached(hpwl_split& s, hpwl_split_cache& k, const std::vector<hashref>& movers, int step) {
  const auto& components = design[step].components;
  for (uint32_t i : k.lasttouched) k.state[i] = 2;
  for (uint64_t p : k.lastports) k.portstate[p] = 2;
  std::vector<uint32_t> touched;
  auto touch = [&](uint32_t i) {
    if (k.touched[i]) return;
    k.touched[i] = 1;
    touched.push_back(i);
  };
  std::vector<uint32_t> moved;
  for (hashref c : movers) {
    const uint32_t r = components.record_number(c);
    const uint32_t i = r < k.records ? k.position[r] : UINT32_MAX;
    if (i == UINT32_MAX || k.moving[i]) continue;
    k.moving[i] = 1;
    moved.push_back(i);
    touch(i);
    for (uint32_t j = k.listedfirst[i]; j < k.listedfirst[i + 1]; ++j) touch(k.listedby[j]);
  }
  auto moves = [&](hashref c) {
    const uint32_t r = components.record_number(c);
    return r < k.records && k.position[r] != UINT32_MAX && k.moving[k.position[r]];
  };
  const hpwl_terms& t = s.terms;
  for (uint64_t p = 0; p < t.ports; ++p) {
    if (port_moves(t.pins, p, step, moves)) {
      s.ports.push_back(p);
      continue;
    }
    if (k.portstate[p] == 2) k.portstate[p] = t.port(p, k.portvalue[p]) ? 1 : 0;
    if (k.portstate[p] == 1) s.stillports += k.portvalue[p];
  }
  std::sort(touched.begin(), touched.end());
  s.nets.reserve(touched.size());
  for (uint32_t i : touched) s.nets.push_back(k.sources[i]);
  for (size_t i = 0; i < k.sources.size(); ++i) {
    if (k.touched[i]) continue;
    if (k.state[i] == 2) k.state[i] = t.source(k.sources[i], k.value[i]) ? 1 : 0;
    if (k.state[i] == 1) s.still += k.value[i];
  }
  for (uint32_t i : moved) k.moving[i] = 0;
  for (uint32_t i : touched) k.touched[i] = 0;
  k.lasttouched = std::move(touched);
  k.lastports = s.ports;
}

}  // namespace

double measure_hpwl_terms(const hpwl_terms& t, int step) {
  THPWL = IOHPWL = 0;
  for (uint64_t p = 0; p < t.ports; ++p) {
    double h = 0;
    if (t.port(p, h)) THPWL += h;
  }
  IOHPWL = THPWL;
  auto& components = design[step].components;
  if (!t.concurrentsources) {
    components.for_each([&](hashref c, auto&) {
      double h = 0;
      if (t.source(c, h)) THPWL += h;
    });
    return THPWL;
  }
  // The nets measured side by side, their lengths added in table order as above.
  const uint64_t slices = table_slices(components);
  std::vector<slice_own<std::vector<double>>> terms(slices);
  for_each_sliced(components, slices, [&](uint64_t s, hashref c, auto&) {
    double h = 0;
    if (t.source(c, h)) terms[s].value.push_back(h);
  });
  for (const slice_own<std::vector<double>>& slice : terms)
    for (double h : slice.value) THPWL += h;
  return THPWL;
}

ccnet_hpwl_job::ccnet_hpwl_job(int step) : terms_(ccnet_terms(step, points_for(step))), step_(step) {}

void ccnet_hpwl_job::run() {
  // The running thread's own totals are left as they were.
  const double own = THPWL, ownio = IOHPWL;
  total_ = measure_hpwl_terms(terms_, step_);
  io_ = IOHPWL;
  THPWL = own;
  IOHPWL = ownio;
}

double ccnet_hpwl_job::report() {
  THPWL = total_;
  IOHPWL = io_;
  print_hpwl();
  return THPWL;
}

double compute_placement_connections_cost_CCs_HPWL(int step) {
  measure_hpwl_terms(ccnet_terms(step, points_for(step)), step);
  print_hpwl();
  return THPWL;
}

double measure_hpwl(hpwl_measure m, int step) {
  switch (m) {
    case hpwl_measure::pins: return compute_placement_connections_cost_HPWL(step);
    case hpwl_measure::ccnets_cellgroups: return compute_placement_connections_cost_CCs_HPWL_cellgroups(step);
    case hpwl_measure::pins_cellgroups: return compute_placement_connections_cost_HPWL_cellgroups(step);
    case hpwl_measure::ccnets: break;
  }
  return compute_placement_connections_cost_CCs_HPWL(step);
}

hpwl_split split_hpwl(const std::vector<hashref>& movers, hpwl_measure m, int step, hpwl_split_cache* cache) {
  hpwl_split s;
  s.measure = m;
  if (cache) {
    if (!cache_current(*cache, m, step) && !build_split_cache(*cache, m, step)) return s;
    s.terms = cache->terms;
    split_terms_cached(s, *cache, movers, step);
    s.split = true;
    return s;
  }
  if (!measure_terms(m, step, s.terms)) return s;
  SideTable<char> moving(SideTableKind::Component, 0, step);
  moving.build_like(design[step].components, step);
  for (hashref c : movers)
    if (c.bucket < moving.bucketcount() && c.slot >= 0 && c.slot < moving.depth(c.bucket)) moving[c] = 1;
  split_terms(s, moving, step);
  s.split = true;
  return s;
}

double measure_split_hpwl(const hpwl_split& s, int step) {
  if (!s.split) return measure_hpwl(s.measure, step);
  double h = 0;
  THPWL = s.stillports;
  for (uint64_t p : s.ports)
    if (s.terms.port(p, h)) THPWL += h;
  IOHPWL = THPWL;
  THPWL += s.still;
  for (hashref c : s.nets)
    if (s.terms.source(c, h)) THPWL += h;
  print_hpwl();
  return THPWL;
}

namespace {

// THPWL and IOHPWL from the index's kept totals.
void add_index_lengths() {
  const pin_net_index& x = active_index();
  IOHPWL = x.portlength.value();
  exact_length_sum all = x.portlength;
  all.add(x.netlength);
  THPWL = all.value();
}

}  // namespace

double measure_placement_HPWL(int step) {
  build_pin_net_index(step);
  add_index_lengths();
  return THPWL;
}

double compute_placement_connections_cost_HPWL(int step) {
  measure_placement_HPWL(step);
  print_hpwl();
  return THPWL;
}

namespace {

// Calls f(member, position) for every measured member of the listed components, each with where
// its component now stands; stops at the first f that returns false, and returns false then.
template <class Index, class F>
bool for_each_member_of(Index& x, const std::vector<hashref>& components, int step, F&& f) {
  const DesignStep& d = design[step];
  for (const hashref c : components) {
    if (!d.components.valid(c)) continue;
    const auto [first, last] = x.places(c);
    if (first == last) continue;
    const placement_position p = component_location(c, step);
    for (uint32_t i = first; i < last; ++i)
      if (!f(x.slots[i], p)) return false;
  }
  return true;
}

}  // namespace

double compute_placement_connections_cost_HPWL_followed(const std::vector<hashref>& moved, int step) {
  pin_net_index& x = active_index();
  if (!x.current(step)) return compute_placement_connections_cost_HPWL(step);
  for_each_member_of(x, moved, step, [&](uint32_t k, const placement_position& p) {
    x.follow(k, p);
    return true;
  });
  add_index_lengths();
  print_hpwl();
  return THPWL;
}

namespace {

const std::vector<uint32_t>& no_nets() {
  static const std::vector<uint32_t> none;
  return none;
}

// The nets whose length is put down to component f: the nets it is on and the other nets that
// its drivers drive (a port net counts only when f is on it), each once.
const std::vector<uint32_t>& focus_nets(hashref f, int step) {
  pin_net_index& x = active_index();
  // A cell is tried in many places in a row: its nets are the same each time.
  static thread_local std::vector<uint32_t> nets;
  static thread_local hashref lastfocus;
  static thread_local uint64_t lastgeneration = 0;
  if (lastgeneration == x.generation && lastfocus == f) return nets;
  lastfocus = f;
  lastgeneration = x.generation;
  nets.clear();
  if (!design[step].components.valid(f)) return nets;
  auto places = [&](hashref c, auto&& each) {
    const auto [first, last] = x.places(c);
    for (uint32_t i = first; i < last; ++i) each(x.slots[i]);
  };
  static thread_local std::vector<hashref> drivers;
  drivers.clear();
  places(f, [&](uint32_t k) {
    const uint32_t net = x.points[k].owner;
    nets.push_back(net);
    const uint32_t by = x.driver[net];
    if (by == UINT32_MAX || by == k) return;
    const hashref d = x.members[by];
    if (d != f && std::find(drivers.begin(), drivers.end(), d) == drivers.end()) drivers.push_back(d);
  });
  for (const hashref d : drivers)
    places(d, [&](uint32_t k) {
      const uint32_t net = x.points[k].owner;
      if (net >= x.portnets() && x.driver[net] == k) nets.push_back(net);
    });
  std::sort(nets.begin(), nets.end());
  nets.erase(std::unique(nets.begin(), nets.end()), nets.end());
  return nets;
}

// The index of the step, built where the moved components were when it is not current, so that
// following them is the whole change.
void current_index(const std::vector<hashref>& moved, const std::vector<double>& oldx,
                   const std::vector<double>& oldy, int step) {
  DesignStep& d = design[step];
  if (!active_index().current(step)) {
    // Measured where the moved components were, so that the update below is the whole change.
    std::vector<double> newx(moved.size()), newy(moved.size());
    for (size_t i = 0; i < moved.size() && i < oldx.size() && i < oldy.size(); ++i) {
      ComponentRec& r = d.components[moved[i]];
      newx[i] = r.x;
      newy[i] = r.y;
      r.x = oldx[i];
      r.y = oldy[i];
    }
    build_pin_net_index(step);
    for (size_t i = 0; i < moved.size() && i < oldx.size() && i < oldy.size(); ++i) {
      ComponentRec& r = d.components[moved[i]];
      r.x = newx[i];
      r.y = newy[i];
    }
  }
}

// Notes what a follow of member k is about to overwrite.
void log_follow(hpwl_try_log* log, uint32_t k, const placement_position& p) {
  const pin_net_index& x = active_index();
  const pin_net_index::point& m = x.points[k];
  if (!log || (p.x == m.x && p.y == m.y)) return;
  log->members.push_back(k);
  log->at.push_back(placement_position{m.x, m.y});
  log->nets.push_back(m.owner);
  log->boxes.push_back(x.boxes[m.owner]);
}

double follow_moves(const std::vector<hashref>& moved, const std::vector<double>& oldx,
                    const std::vector<double>& oldy, int step, hpwl_try_log* log, const hashref* focus = nullptr,
                    double* focuschange = nullptr) {
  DesignStep& d = design[step];
  current_index(moved, oldx, oldy, step);
  pin_net_index& x = active_index();
  static thread_local std::vector<double> focusbefore;
  const std::vector<uint32_t>& focused = focus ? focus_nets(*focus, step) : no_nets();
  if (focus) {
    focusbefore.resize(focused.size());
    for (size_t i = 0; i < focused.size(); ++i) focusbefore[i] = x.hpwl(focused[i]);
  }
  for (const hashref c : moved) {
    if (!d.components.valid(c)) continue;
    const auto [first, last] = x.places(c);
    if (first == last) continue;
    const placement_position p = component_location(c, step);
    for (uint32_t i = first; i < last; ++i) {
      const uint32_t k = x.slots[i];
      const uint32_t net = x.points[k].owner;
      log_follow(log, k, p);
      const double change = x.follow(k, p);
      THPWL += change;
      // Port nets count in both totals.
      if (net < x.portnets()) IOHPWL += change;
    }
  }
  if (focus) {
    double change = 0;
    for (size_t i = 0; i < focused.size(); ++i) change += x.hpwl(focused[i]) - focusbefore[i];
    *focuschange = change;
  }
  return THPWL;
}

}  // namespace

double compute_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                           const std::vector<double>& oldx,
                                                           const std::vector<double>& oldy, int step) {
  return follow_moves(moved, oldx, oldy, step, nullptr);
}

double try_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                       const std::vector<double>& oldx,
                                                       const std::vector<double>& oldy, int step) {
  trylog.clear();
  const double h = follow_moves(moved, oldx, oldy, step, &trylog);
  trylog.step = step;
  return h;
}

double try_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                       const std::vector<double>& oldx,
                                                       const std::vector<double>& oldy, int step, hashref focus,
                                                       double& focuschange) {
  trylog.clear();
  focuschange = 0;
  const double h = follow_moves(moved, oldx, oldy, step, &trylog, &focus, &focuschange);
  trylog.step = step;
  return h;
}

double try_focus_HPWL_change(const std::vector<hashref>& moved, const std::vector<double>& oldx,
                             const std::vector<double>& oldy, int step, hashref focus) {
  trylog.clear();
  trylog.step = step;
  current_index(moved, oldx, oldy, step);
  pin_net_index& x = active_index();
  static thread_local std::vector<double> before;
  static thread_local std::vector<char> onfocus;
  const std::vector<uint32_t>& focused = focus_nets(focus, step);
  if (focused.empty()) return 0.0;
  if (onfocus.size() < x.size()) onfocus.resize(x.size(), 0);
  before.resize(focused.size());
  for (size_t i = 0; i < focused.size(); ++i) {
    before[i] = x.hpwl(focused[i]);
    onfocus[focused[i]] = 1;
  }
  const DesignStep& d = design[step];
  for (const hashref c : moved) {
    if (!d.components.valid(c)) continue;
    const auto [first, last] = x.places(c);
    bool located = false;
    placement_position p;
    for (uint32_t i = first; i < last; ++i) {
      const uint32_t k = x.slots[i];
      if (!onfocus[x.points[k].owner]) continue;
      if (!located) {
        p = component_location(c, step);
        located = true;
      }
      log_follow(&trylog, k, p);
      x.follow(k, p);
    }
  }
  double change = 0;
  for (size_t i = 0; i < focused.size(); ++i) {
    change += x.hpwl(focused[i]) - before[i];
    onfocus[focused[i]] = 0;
  }
  return change;
}

bool hpwl_measure_follows(const std::vector<hashref>& components, int step) {
  const pin_net_index& x = active_index();
  if (!x.current(step)) return false;
  return for_each_member_of(x, components, step, [&](uint32_t k, const placement_position& p) {
    const pin_net_index::point& m = x.points[k];
    return m.x == p.x && m.y == p.y;
  });
}

struct hpwl_private_measure::index {
  pin_net_index x;
};

hpwl_private_measure::hpwl_private_measure() : copy(std::make_unique<index>()) {}
hpwl_private_measure::~hpwl_private_measure() = default;

bool hpwl_private_measure::can_copy(int step) { return netindex.current(step); }

bool hpwl_private_measure::copy_current(int step) {
  if (!netindex.current(step)) return false;
  copy->x.copy_from(netindex);
  return true;
}

hpwl_private_measure_scope::hpwl_private_measure_scope(hpwl_private_measure& m) : previous_(threadindex) {
  threadindex = &m.copy->x;
}

hpwl_private_measure_scope::~hpwl_private_measure_scope() { threadindex = static_cast<pin_net_index*>(previous_); }

void undo_placement_connections_cost_HPWL_try() {
  pin_net_index& x = active_index();
  if (trylog.step != x.step) return;
  for (size_t i = trylog.members.size(); i-- > 0;) {
    pin_net_index::point& m = x.points[trylog.members[i]];
    m.x = trylog.at[i].x;
    m.y = trylog.at[i].y;
    x.restore(trylog.nets[i], trylog.boxes[i]);
  }
  trylog.clear();
  trylog.step = -1;
}

bool compute_placement_centre_of_mass(double& meanx, double& meany, double& devx, double& devy, int step) {
  if (!cccomponenthash[step]) {
    print_plain("ERROR: CCs are Empty - Unable to Compute Placement Centre of Mass.\n");
    return false;
  }
  const DesignStep& d = design[step];
  double mx = 0, my = 0;
  uint64_t n = 0;
  d.components.for_each([&](hashref c, const auto& slotrec) {
    const ComponentRec& r = slotrec.rec;
    if (!placed(c, step)) return;
    ++n;
    mx = (mx * double(n - 1) + r.x) / double(n);
    my = (my * double(n - 1) + r.y) / double(n);
  });
  double vx = 0, vy = 0;
  n = 0;
  d.components.for_each([&](hashref c, const auto& slotrec) {
    const ComponentRec& r = slotrec.rec;
    if (!placed(c, step)) return;
    ++n;
    vx = (vx * double(n - 1) + (r.x - mx) * (r.x - mx)) / double(n);
    vy = (vy * double(n - 1) + (r.y - my) * (r.y - my)) / double(n);
  });
  meanx = mx;
  meany = my;
  devx = std::sqrt(vx);
  devy = std::sqrt(vy);
  return true;
}
