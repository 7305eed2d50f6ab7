#include "placement/detailed/optimal_region.h"

#include <algorithm>
#include <bitset>
#include <cfloat>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/record_table.h"
#include "netlist/tables/side_table.h"
#include "netlist/connectivity/plain_nets.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/tables/visit_marks.h"
#include "netlist/design/tiers.h"
#include "placement/placement_threads.h"
#include "netlist/design/placement_positions.h"
#include "shell/messages.h"
#include "timing/graph/gatepin_ref.h"

bool net_boxes_leave_out_ports = false;

namespace {

// A placed pin, or the origin while the pins are not placed.
placement_position port_point(long port, int step) {
  placement_position p;
  toplevel_port_location(port, step, p);
  return p;
}

void widen(net_box& b, const placement_position& p) {
  b.xmin = std::min(b.xmin, p.x);
  b.xmax = std::max(b.xmax, p.x);
  b.ymin = std::min(b.ymin, p.y);
  b.ymax = std::max(b.ymax, p.y);
}

net_box point_box(const placement_position& p, int tier) {
  net_box b;
  b.xmin = b.xmax = p.x;
  b.ymin = b.ymax = p.y;
  b.zmin = b.zmax = tier;
  return b;
}

net_box empty_box() {
  net_box b;
  b.xmin = b.ymin = DBL_MAX;
  b.xmax = b.ymax = 0;
  b.zmin = INT_MAX;
  b.zmax = 0;
  return b;
}

// What the caches keep per net and per cell refers to tables in 8 bytes.
using ref32 = gatepinref;

// A sink of a net: a component (bucket, slot), or with bucket 0 a top-level I/O gatepin's port
// index in `slot`. A net's sinks are most of what the walk cache keeps: they lie in one pool.
struct net_sink {
  uint32_t bucket = 0;
  int32_t slot = -1;
  bool port() const { return bucket == 0; }
  hashref component() const { return hashref{bucket, slot}; }
};
using sink_pool = std::vector<net_sink>;

// A net as the box needs it: the driver resolved to its component or top-level port (as a
// sink is; a port index of -1 when it is neither), and each sink to a component or a port index
// ([first, first + count) of its pool).
struct resolved_net {
  ref32 driver;
  net_sink source;
  uint32_t first = 0, count = 0;
  bool drivercomponent() const { return !source.port(); }
  bool driverport() const { return source.port() && source.slot >= 0; }
};

resolved_net resolve_net(hashref driver, const hashref_list& sinks, const std::vector<int>& pins, int step,
                         sink_pool& pool) {
  resolved_net n;
  n.driver = driver;
  hashref owner;
  if (get_component_from_gatepin(driver, owner, step) == 1) {
    n.source = net_sink{uint32_t(owner.bucket), owner.slot};
  } else {
    n.source = net_sink{0, int32_t(get_topmoduleport_index_from_gatepin(driver, step))};
  }
  n.first = uint32_t(pool.size());
  for (size_t i = 0; i < sinks.size(); ++i) {
    if (i < pins.size() && pins[i] == -1)
      pool.push_back(net_sink{0, int32_t(get_topmoduleport_index_from_gatepin(sinks[i], step))});
    else if (sinks[i].none())
      pool.push_back(net_sink{0, -1});  // no position: the origin, as for an unknown port
    else
      pool.push_back(net_sink{uint32_t(sinks[i].bucket), sinks[i].slot});
  }
  n.count = uint32_t(sinks.size());
  return n;
}

// The top-level ports on a net (its driver's among them); an unresolved port entry is none.
uint32_t net_ports(const resolved_net& n, const sink_pool& pool) {
  if (net_boxes_leave_out_ports) return 0;
  uint32_t ports = n.driverport() ? 1 : 0;
  for (uint32_t i = n.first; i < n.first + n.count; ++i) ports += pool[i].port() && pool[i].slot >= 0;
  return ports;
}

// The box of a net without `ignored`. `onlyport` k >= 0 takes the net's k-th top-level port
// (counted as net_ports() counts them) as its only port; -1 takes them all.
uint64_t net_box_without(const resolved_net& n, const sink_pool& pool, hashref ignored, net_box& box, bool tiers,
                         int step, int onlyport = -1) {
  int port = 0;
  // Whether the next port counts in the box.
  auto counts = [&]() { return !net_boxes_leave_out_ports && (onlyport < 0 || port++ == onlyport); };
  if (n.drivercomponent()) {
    const hashref owner = n.source.component();
    box = owner == ignored ? empty_box() : point_box(component_location(owner, step), tiers ? component_tier(owner) : 0);
  } else if (n.driverport()) {
    box = counts() ? point_box(port_point(n.source.slot, step), 0) : empty_box();
  } else {
    print_error("ERROR: Net Driver Gatepin %s NOT Found!\n", design[step].gatepins.name(n.driver).c_str());
    return 0;
  }
  for (uint32_t i = n.first; i < n.first + n.count; ++i) {
    const net_sink& s = pool[i];
    if (s.port()) {
      if ((s.slot >= 0 || net_boxes_leave_out_ports) && !counts()) continue;
      widen(box, port_point(s.slot, step));
      if (tiers) box.zmin = 0;
    } else if (s.component() != ignored) {
      widen(box, component_location(s.component(), step));
      if (tiers) {
        const int t = component_tier(s.component());
        box.zmin = std::min(box.zmin, t);
        box.zmax = std::max(box.zmax, t);
      }
    }
  }
  return uint64_t(n.count) + 1;
}

// Bounds of what the net stores of a step hold once every cell was asked, from one walk over
// the pins: a net a driving pin (a component output or a port), a net's sinks among the other
// pins, its points among all the pins, a cell's nets one a component pin. Taken whole at the
// start, the stores do not grow by doubling (up to twice their size, and half as much again
// while each growth copies); a netlist with nets of several drivers can pass them, and the
// stores then grow as before.
struct net_store_bounds {
  size_t cells = 0, nets = 0, pins = 0, loads = 0, cellpins = 0;
  net_store_bounds() = default;
  explicit net_store_bounds(int step) {
    const DesignStep& d = design[step];
    cells = size_t(d.components.count());
    // In record order, the records' order in memory: the counts do not depend on the order.
    d.gatepins.for_each_record([&](uint32_t, const auto& s) {
      if (s.used != 1) return;
      ++pins;
      const bool component = s.rec.kind & GATEPIN_COMPONENT;
      if (component) ++cellpins;
      if ((s.rec.kind & GATEPIN_OUTPUT) || !component) ++nets;
      if (!(component && (s.rec.kind & GATEPIN_OUTPUT))) ++loads;
    });
  }
};

// The nets of each cell, kept while a run moves cells without editing the netlist: the walks
// then run once per net instead of once per question. A cell's list is taken again when its
// library cell changed (its pin directions may differ).
struct net_walk_cache {
  int step = 0;
  RecordTable<uint32_t, ComponentRec> cellindex{UINT32_MAX};
  // A driving pin's net; also a load pin's net when that net is plain with one driver (a load
  // then finds its driver without reading the whole connection list, which over all the loads
  // of a net of F of them reads F^2 entries). Needed only while cells' nets are recorded: a
  // run that has asked every cell lets it go (a net recorded again later is kept twice, with
  // the same box).
  RecordTable<uint32_t, GatepinRec> netindex{UINT32_MAX};
  // A cell's recorded nets, in recording order, are [first, first + count) of `cellnets` (taken
  // again at the end when its library cell changed).
  struct cell_nets {
    ref32 libcell;
    uint32_t first = 0, count = 0;
  };
  std::vector<cell_nets> cells;
  std::vector<uint32_t> cellnets;
  std::vector<resolved_net> nets;
  sink_pool sinks;
  // Taken when the run asks every cell (the box tracker sizes its stores by them too).
  net_store_bounds bounds;
  // The kept net that `driver` drives, or UINT32_MAX (an entry noted under a load pin is not
  // taken for the net that pin would drive after its cell changed).
  uint32_t driven_by(hashref driver) const {
    const uint32_t id = net_at(driver);
    return id != UINT32_MAX && hashref(nets[id].driver) == driver ? id : UINT32_MAX;
  }
  // The net noted under pin g, or UINT32_MAX.
  uint32_t net_at(hashref g) const { return netindex.exists() ? netindex[g] : UINT32_MAX; }
  // False when no special net of the step has a name of this length: a walk then need not
  // hash a gatepin's name to look it up among them (most names are longer than any of theirs).
  bool may_name_special_net(const std::string& name) {
    if (!specialsizes) {
      specialsizes.emplace();
      design[step].specialnets.for_each([this](hashref r, const auto&) {
        const size_t n = design[step].specialnets.name(r).size();
        if (n < specialsizes->size()) specialsizes->set(n);
        else speciallong = true;
      });
    }
    return name.size() < specialsizes->size() ? specialsizes->test(name.size()) : speciallong;
  }
  std::optional<std::bitset<256>> specialsizes;  // taken at the first question
  bool speciallong = false;
  void note_net(hashref g, uint32_t id) {
    if (netindex.exists()) netindex[g] = id;
  }
};
net_walk_cache* walkcache = nullptr;

// False when the walk from g cannot be read from connection lists: the walk lists nothing
// without its marks or its table, and also follows a special net named like the gatepin.
bool listable_pin(hashref g, int step) {
  const DesignStep& d = design[step];
  if (globalcrossreferencing != 1 || !gatepinhashv.exists() || !d.gatepins.built() || !d.gatepins.valid(g))
    return false;
  if (reachablecomponentsusespecialnets != 1 || d.specialnets.count() == 0) return true;
  const auto& name = d.gatepins.name(g);
  if (walkcache && walkcache->step == step && !walkcache->may_name_special_net(name)) return true;
  hashref special;
  return !d.specialnets.find(name, special);
}

// What the walk from g lists when its net is plain: the members facing the walk's way (loads
// forwards, drivers backwards), in list order; false when the net must be walked.
bool plain_members(hashref g, int direction, hashref_list& entries, std::vector<int>& pins, int step) {
  const DesignStep& d = design[step];
  if (!listable_pin(g, step)) return false;
  const int facing = direction == REACH_FANOUT ? LIBPIN_INPUT : LIBPIN_OUTPUT;
  return for_each_plain_net_member(
      d, g,
      [&d](hashref c) {
        const hashref lc = d.components[c].libcell;
        return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      },
      [&](hashref owner, int libpin, const libpin_record& pin) {
        if (pin.direction == facing) insert_chashlist_chashdepthlist_clibpinlist(owner, libpin, entries, pins);
      },
      direction == REACH_FANOUT ? (GATEPIN_COMPONENT | GATEPIN_OUTPUT) : GATEPIN_COMPONENT);
}

// The walk's list from g (gatepinhashv's marks up); a plain net is read from g's connection
// list (the first walks of a pass are most of its netlist reading).
void walk_net(hashref g, int direction, hashref_list& entries, std::vector<int>& pins, int step) {
  if (plain_members(g, direction, entries, pins, step)) return;
  entries.clear(), pins.clear();
  gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, direction, 1, entries, pins, step);
  reinit_gatepinhashv(step);
}

// Whether `driver` is its plain net's only member that a backward walk from a load reports
// (every other member a component input pin): a component output pin, or a top-level port
// other than an output (a load of a net from a primary input would otherwise walk the netlist
// backwards to find the port; its net is not plain from the load's side).
bool loads_find_driver(hashref driver, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(driver)) return false;
  const GatepinRec& gr = d.gatepins[driver];
  if (gatepin_leaves_the_net(gr)) return false;
  if (gr.kind & GATEPIN_COMPONENT) {
    if (!d.components.valid(gr.owner)) return false;
    const hashref lc = d.components[gr.owner].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    if (!cell || gr.pinindex < 0 || size_t(gr.pinindex) >= cell->pins.size()) return false;
    const libpin_record& pin = cell->pins[size_t(gr.pinindex)];
    if (pin.direction != LIBPIN_OUTPUT || is_scanpinname(pin.name)) return false;
  } else {
    if (!(gr.kind & GATEPIN_TOPLEVEL) || !listable_pin(driver, step)) return false;
    const long port = get_topmoduleport_index_from_gatepin(driver, step);
    const auto& ports = d.modules[d.topmodule].ports;
    if (port < 0 || size_t(port) >= ports.size() || ports[size_t(port)].direction == PORT_OUTPUT) return false;
  }
  for (const hashref m : gr.cons) {
    if (m == driver) continue;
    const GatepinRec* r = d.gatepins.find_record(m);
    if (r && r->kind != GATEPIN_COMPONENT) return false;
  }
  return true;
}

// The kept extremes of the nets the walk cache holds. Each net's points are its distinct
// components and its ports; the four directions are kept as smallest keys (a maximum as the
// smallest negated value, which negation keeps exact).
struct net_box_tracker {
  int step = 0;
  // The smallest distinct keys of a direction with their pin counts, in ascending order: a
  // prefix of all the keys (all of them when `complete`). Keys beyond a cut prefix are not
  // tracked; an emptied cut prefix is taken again from the points.
  struct extreme {
    // Four keys run detailed placement as fast as eight or sixteen in less room (a key costs a
    // large net 48 bytes over its four directions): a prefix emptied by moves is taken again
    // from the net's points, which is rare next to the questions.
    static constexpr int K = 4;
    double key[K];
    uint32_t count[K];
    int size = 0;
    bool complete = true, valid = false;
    void add(double v) {
      if (!valid) return;
      int i = 0;
      while (i < size && key[i] < v) ++i;
      if (i < size && key[i] == v) {
        ++count[i];
        return;
      }
      if (i == size && !complete) return;  // beyond the kept prefix
      if (size == K) {
        --size;
        complete = false;
        if (i == K) return;
      }
      for (int k = size; k > i; --k) key[k] = key[k - 1], count[k] = count[k - 1];
      key[i] = v, count[i] = 1;
      ++size;
    }
    void remove(double v) {
      if (!valid) return;
      int i = 0;
      while (i < size && key[i] < v) ++i;
      if (i == size || key[i] != v) return;  // beyond the kept prefix
      if (--count[i] != 0) return;
      for (int k = i; k + 1 < size; ++k) key[k] = key[k + 1], count[k] = count[k + 1];
      --size;
      if (size < 2 && !complete) valid = false;
    }
    // The smallest key, and the one after it (INFINITY when there is none).
    double best() const { return size > 0 ? key[0] : INFINITY; }
    double second() const { return size > 1 ? key[1] : INFINITY; }
  };
  // What a box question about a large net reads: per direction the smallest key, whether one
  // point alone holds it, and the next key (INFINITY when there is none); and the prefixes
  // (xmin, -xmax, ymin, -ymax) that keep it.
  struct large {
    double best[4], second[4];
    uint8_t single = 0;  // bit d: one point holds the smallest key of direction d
    extreme ex[4];
  };
  // Nets of up to this many points answer from their points; larger ones keep a summary (some
  // 300 bytes, and a link per cell: reading twenty points costs no more time).
  static constexpr size_t SMALL = 20;
  // A net's points are [first, first + count) of `points`, the driver's first; a large net's
  // summary is bigs[big].
  static constexpr uint32_t NONE = UINT32_MAX;
  struct net {
    uint32_t first = 0, count = 0;
    uint32_t big = NONE;
    bool built = false, usable = false, drivercomponent = false;
    // Joins several top-level ports: one box per port, each from the other points and that
    // port (its ports are not among its points but in `multiports`).
    bool multiport = false;
  };
  // A cell's position as last reported, the one copy that its points on every net read; the
  // last of its links to the large nets it is on (chained through `links`); and the net being
  // built when the cell was last met (a cell is one point of a net).
  struct cell_members {
    placement_position at;
    uint32_t last = NONE, lastnet = NONE;
  };
  // A cell on a large net: the net, and the cell's link before it (NONE: none). Small nets
  // read their points' positions directly and need no link back.
  struct link {
    uint32_t net = NONE, next = NONE;
  };
  std::vector<net> nets;
  std::vector<std::unique_ptr<large>> bigs;
  // A point is a cell's index in `members`, or with PORT set an index into `ports`.
  static constexpr uint32_t PORT = 0x80000000u;
  std::vector<uint32_t> points;
  std::vector<link> links;
  std::vector<placement_position> ports;
  // A net of several ports: its ports' positions, in the order the wirelength measure counts
  // them, are [first, first + count) of `portsets` (such nets are few).
  std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> multiports;
  std::vector<placement_position> portsets;
  // Indexed like the walk cache's cells (a cell met on a net before it was asked gets its index
  // there then): a pass keeps one index per cell, not two.
  std::vector<cell_members> members;

  // While bands of cells are served side by side (net_boxes_bands_scope): per member its band
  // (NONE: in none, unmoved meanwhile) and its position when they began, and per large net whether
  // members of two bands or more are on it. A thread serving a band (band_view) reads the other
  // bands' members at their starting positions, and the large nets joining bands from copies of
  // their summaries of its own: its moves change its members and those copies only.
  struct band_phase {
    std::vector<uint32_t> memberband;
    std::vector<placement_position> startat;
    std::vector<uint8_t> sharedbig;
  };
  std::unique_ptr<band_phase> phase;
  struct band_view {
    const net_box_tracker* tracker = nullptr;
    uint32_t band = NONE;
    std::unordered_map<uint32_t, std::unique_ptr<large>> own;
  };
  static inline thread_local band_view* view = nullptr;
  const band_view* view_here() const { return view && view->tracker == this ? view : nullptr; }

  // Point p as the view v (view_here(), asked once for a net's points) sees it.
  placement_position point(uint32_t p, const band_view* v) const {
    if (p & PORT) return ports[p & ~PORT];
    return v && phase->memberband[p] != v->band ? phase->startat[p] : members[p].at;
  }
  large& big(const net& n) { return const_cast<large&>(std::as_const(*this).big(n)); }
  const large& big(const net& n) const {
    const band_view* v = view_here();
    if (!v || !phase->sharedbig[n.big]) return *bigs[n.big];
    std::unique_ptr<large>& own = view->own[n.big];
    if (!own) own.reset(new large(*bigs[n.big]));
    return *own;
  }

  static double key(const placement_position& p, int d) {
    return d == 0 ? p.x : d == 1 ? -p.x : d == 2 ? p.y : -p.y;
  }

  uint32_t member_index(hashref c) {
    net_walk_cache& w = *walkcache;
    uint32_t& k = w.cellindex[c];
    if (k == UINT32_MAX) {
      // No nets recorded yet: the entry's empty library cell has the cell's nets taken when
      // it is asked (a cell without a library cell has none either way).
      k = uint32_t(w.cells.size());
      w.cells.emplace_back();
    }
    if (members.size() <= k) members.resize(size_t(k) + 1);
    return k;
  }

  void refresh(net& n, int d) {
    extreme& e = big(n).ex[d];
    e.size = 0;
    e.complete = true;
    e.valid = true;
    const band_view* v = view_here();
    for (uint32_t i = n.first; i < n.first + n.count; ++i) e.add(key(point(points[i], v), d));
  }

  // The summary of direction d from the net's prefix (taken again first when it was emptied).
  void sync(net& n, int d) {
    extreme& e = big(n).ex[d];
    if (!e.valid) refresh(n, d);
    large& h = big(n);
    h.best[d] = e.best();
    h.second[d] = e.second();
    const uint8_t bit = uint8_t(1u << d);
    h.single = uint8_t(e.size > 0 && e.count[0] == 1 ? h.single | bit : h.single & ~bit);
  }

  // The points of net r in the order they are filed: the driver's, then the sinks', a component
  // once (at its first entry). cell(c) for a component, port(index) for a port entry.
  template <class Cell, class Port>
  static void each_point(const resolved_net& r, const sink_pool& pool, Cell cell, Port port) {
    const uint32_t total = r.count + 1;
    auto entry = [&](uint32_t e) -> const net_sink& { return e == 0 ? r.source : pool[r.first + e - 1]; };
    // Scratch kept from one net to the next on each thread.
    thread_local std::vector<uint8_t> repeat;
    thread_local std::vector<std::pair<uint64_t, uint32_t>> sorted;
    repeat.assign(total, 0);
    auto key = [](const net_sink& s) { return uint64_t(s.bucket) << 32 | uint32_t(s.slot); };
    if (total <= 16) {
      for (uint32_t e = 1; e < total; ++e)
        for (uint32_t f = 0; f < e && !entry(e).port(); ++f)
          if (!entry(f).port() && key(entry(f)) == key(entry(e))) {
            repeat[e] = 1;
            break;
          }
    } else {
      sorted.clear();
      for (uint32_t e = 0; e < total; ++e)
        if (!entry(e).port()) sorted.emplace_back(key(entry(e)), e);
      std::sort(sorted.begin(), sorted.end());
      for (size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].first == sorted[i - 1].first) repeat[sorted[i].second] = 1;
    }
    for (uint32_t e = 0; e < total; ++e) {
      const net_sink& s = entry(e);
      if (s.port())
        port(long(s.slot));
      else if (!repeat[e])
        cell(s.component());
    }
  }

  // Net id's kind and point count from its walk; true when filing it needs the stores shared by
  // all nets (a port, or a component without an entry yet): it is then filed on one thread.
  bool shape(uint32_t id, const resolved_net& r, const sink_pool& pool) {
    net& n = nets[id];
    n = net{};
    n.built = true;
    n.usable = r.drivercomponent() || r.driverport();
    if (!n.usable) return false;
    n.drivercomponent = r.drivercomponent();
    n.multiport = net_ports(r, pool) >= 2;
    const auto& index = std::as_const(walkcache->cellindex);
    bool shared = false;
    each_point(
        r, pool,
        [&](hashref c) {
          shared = shared || index[c] == UINT32_MAX;
          ++n.count;
        },
        [&](long port) {
          if (net_boxes_leave_out_ports) return;
          shared = true;
          n.count += port < 0 || !n.multiport;
        });
    return shared;
  }

  // Writes net id's points from its first (the points are sized). index(c) gives a component's
  // member index, met(k, c) is told each; ports are appended to their stores.
  template <class Index, class Met>
  void fill(uint32_t id, const resolved_net& r, const sink_pool& pool, Index index, Met met) {
    uint32_t* out = points.data() + nets[id].first;
    each_point(
        r, pool,
        [&](hashref c) {
          const uint32_t k = index(c);
          met(k, c);
          *out++ = k;
        },
        [&](long port) {
          if (net_boxes_leave_out_ports) return;
          if (port >= 0 && nets[id].multiport) {
            portsets.push_back(port_point(port, step));
            ++multiports[id].second;
            return;
          }
          *out++ = PORT | uint32_t(ports.size());
          ports.push_back(port_point(port, step));
        });
  }

  // A large net's links from its cells (each cell's chain newest first) and its summary's room.
  void link_cells(uint32_t id) {
    net& n = nets[id];
    for (uint32_t i = n.first; i < n.first + n.count; ++i) {
      if (points[i] & PORT) continue;
      cell_members& m = members[points[i]];
      links.push_back(link{id, m.last});
      m.last = uint32_t(links.size() - 1);
    }
    n.big = uint32_t(bigs.size());
    bigs.emplace_back(new large);
  }

  void summarise(net& n) {
    for (int d = 0; d < 4; ++d) {
      refresh(n, d);
      sync(n, d);
    }
  }

  void build(uint32_t id, const resolved_net& r, const sink_pool& pool) {
    if (nets.size() <= id) nets.resize(size_t(id) + 1);
    shape(id, r, pool);
    net& n = nets[id];
    if (!n.usable) return;
    if (n.multiport) multiports[id] = {uint32_t(portsets.size()), 0};
    n.first = uint32_t(points.size());
    points.resize(size_t(n.first) + n.count);
    fill(
        id, r, pool, [this](hashref c) { return member_index(c); },
        [&](uint32_t k, hashref c) {
          members[k].lastnet = id;
          members[k].at = component_location(c, step);
        });
    if (n.count <= SMALL) return;
    link_cells(id);
    summarise(n);
  }

  // Builds the nets of the walk cache's cells [0, cells) that are not built yet, as their
  // questions in that order would (into an empty tracker), on the run's threads: each net's
  // points are found on its own, and placed by offsets taken in that order.
  void build_ahead(const std::vector<gatepinref>& list, const std::vector<uint32_t>& order, size_t cells);

  // Builds every net of the list not built yet (before the questions: building adds members).
  void prepare(const uint32_t* ids, const uint32_t* end, const std::vector<resolved_net>& walked,
               const sink_pool& pool) {
    for (; ids != end; ++ids)
      if (*ids >= nets.size() || !nets[*ids].built) build(*ids, walked[*ids], pool);
  }

  // The boxes of net id without `ignored` (whose tracker entry is `cell`, or null when it is on
  // no tracked net), each handed to `record`, exactly as the walk over its pins gives them; false
  // when the net's driver is neither a component pin nor a port (the walk reports it). The net
  // is built.
  template <class Record>
  bool boxes_without(uint32_t id, uint32_t cellindex, Record record) const {
    const net& n = nets[id];
    if (!n.usable) return false;
    bool own = false;
    double v[4] = {INFINITY, INFINITY, INFINITY, INFINITY};
    if (n.big == NONE) {
      // The smallest key of each direction over the other points (a cell is one point of a net).
      const band_view* seen = view_here();
      for (uint32_t i = n.first; i < n.first + n.count; ++i) {
        if (cellindex != UINT32_MAX && points[i] == cellindex) {
          own = true;
          continue;
        }
        const placement_position p = point(points[i], seen);
        for (int d = 0; d < 4; ++d) v[d] = std::min(v[d], key(p, d));
      }
    } else {
      if (cellindex != UINT32_MAX)
        for (uint32_t l = members[cellindex].last; l != NONE; l = links[l].next)
          if (links[l].net == id) {
            own = true;
            break;
          }
      const large& h = big(n);
      for (int d = 0; d < 4; ++d)
        v[d] = own && h.best[d] != INFINITY && key(members[cellindex].at, d) == h.best[d] && (h.single >> d & 1)
                   ? h.second[d]
                   : h.best[d];
    }
    // With the driver left out the walk starts from the empty box; else from the driver's point
    // (the driver of a net is its first point).
    const bool owndriver = n.drivercomponent && own && points[n.first] == cellindex;
    if (!n.multiport) {
      // A port left out as the net's driver starts the walk from the empty box too.
      record(box_from(v, owndriver || (net_boxes_leave_out_ports && !n.drivercomponent)));
      return true;
    }
    // Port k's box adds its point; a port driver that is not port k is left out as the cell is.
    const std::pair<uint32_t, uint32_t> set = multiports.at(id);
    for (uint32_t k = 0; k < set.second; ++k) {
      const placement_position& q = portsets[set.first + k];
      double w[4];
      for (int d = 0; d < 4; ++d) w[d] = std::min(v[d], key(q, d));
      record(box_from(w, owndriver || (!n.drivercomponent && k != 0)));
    }
    return true;
  }

  // The box of the smallest keys v (INFINITY: no point) from the walk's start: the empty box
  // when `fromempty`, else a point among those counted.
  static net_box box_from(const double v[4], bool fromempty) {
    net_box b;
    if (fromempty) b.zmin = INT_MAX;
    b.xmin = v[0] == INFINITY ? DBL_MAX : v[0];
    b.ymin = v[2] == INFINITY ? DBL_MAX : v[2];
    b.xmax = v[1] == INFINITY ? 0.0 : fromempty ? std::max(0.0, -v[1]) : -v[1];
    b.ymax = v[3] == INFINITY ? 0.0 : fromempty ? std::max(0.0, -v[3]) : -v[3];
    return b;
  }

  // The cell's index among the members, or UINT32_MAX when it has none (then it is on no
  // tracked net).
  uint32_t cell(hashref c) const {
    const uint32_t k = std::as_const(walkcache->cellindex)[c];
    return k < members.size() ? k : UINT32_MAX;
  }

  // The count of reported moves that changed a position, and per member and per large net the
  // count at its last change (0: none since the tracker was made): a kept answer about a cell's
  // nets is still the answer while none of them changed after it was taken.
  uint64_t changes = 0;
  std::vector<uint64_t> memberchanged, netchanged;
  static uint64_t changed_at(const std::vector<uint64_t>& v, uint32_t k) { return k < v.size() ? v[k] : 0; }
  static void note_change(std::vector<uint64_t>& v, uint32_t k, uint64_t at) {
    if (v.size() <= k) v.resize(size_t(k) + 1, 0);
    v[k] = at;
  }

  // True when the region question about c only reads the stores (every net of its kept entry
  // built and answered by the tracker), and no point of those nets changed after `since`.
  bool kept_since(hashref c, uint64_t since) const {
    if (!walkcache || walkcache->step != step) return false;
    const net_walk_cache& w = *walkcache;
    const uint32_t k = w.cellindex[c];
    if (k == UINT32_MAX || k >= w.cells.size() || !(hashref(w.cells[k].libcell) == design[step].components[c].libcell))
      return false;
    const uint32_t* ids = w.cellnets.data() + w.cells[k].first;
    const uint32_t* end = ids + w.cells[k].count;
    for (; ids != end; ++ids) {
      if (*ids >= nets.size()) return false;
      const net& n = nets[*ids];
      if (!n.built || !n.usable) return false;
      if (n.big != NONE) {
        if (changed_at(netchanged, *ids) > since) return false;
        continue;
      }
      for (uint32_t i = n.first; i < n.first + n.count; ++i)
        if (!(points[i] & PORT) && changed_at(memberchanged, points[i]) > since) return false;
    }
    return true;
  }

  void moved(hashref c) {
    const uint32_t k = cell(c);
    if (k == UINT32_MAX) return;
    moved_to(k, component_location(c, step));
  }

  // The sum over the nets' boxes with every point counted (a box without points counts 0).
  double total_length() const {
    double sum = 0;
    for (uint32_t id = 0; id < nets.size(); ++id) {
      if (!nets[id].built) continue;
      boxes_without(id, UINT32_MAX, [&](const net_box& b) {
        if (b.xmin <= b.xmax && b.ymin <= b.ymax) sum += (b.xmax - b.xmin) + (b.ymax - b.ymin);
      });
    }
    return sum;
  }

  void moved_to(uint32_t k, const placement_position p) {
    cell_members& cm = members[k];
    // Every net of the cell holds its last reported position.
    const placement_position old = cm.at;
    if (old.x == p.x && old.y == p.y) return;
    cm.at = p;
    // The change counts are for questions asked ahead, which bands served side by side do not ask.
    if (!view_here()) {
      note_change(memberchanged, k, ++changes);
      for (uint32_t l = cm.last; l != NONE; l = links[l].next) note_change(netchanged, links[l].net, changes);
    }
    // The small nets' points read the new position; the large ones' summaries follow it.
    for (uint32_t l = cm.last; l != NONE; l = links[l].next) {
      net& n = nets[links[l].net];
      large& h = big(n);
      for (int d = 0; d < 4; ++d) {
        h.ex[d].remove(key(old, d));
        h.ex[d].add(key(p, d));
      }
      for (int d = 0; d < 4; ++d) sync(n, d);
    }
  }
};
net_box_tracker* boxtracker = nullptr;

// Which of the consecutive sorted values enclose c (equal within tol counts as enclosing on
// its own). Rounding can leave a mean a hair outside the values it came from: the nearest
// end then.
template <class T>
void enclosing(const std::vector<T>& v, double c, double tol, T& lo, T& hi) {
  lo = hi = double(v.front()) >= c ? v.front() : v.back();
  for (size_t k = 0; k + 1 < v.size(); ++k) {
    const double a = double(v[k]), b = double(v[k + 1]);
    if (a < c && c < b) lo = v[k], hi = v[k + 1];
    if (std::fabs(a - c) <= tol) lo = hi = v[k];
  }
}

class RegionCollector {
 public:
  RegionCollector(hashref cell, optimal_region& out, int ownx, int owny, int owntier, bool tiers, int step)
      : cell_(cell), out_(out), ownx_(ownx), owny_(owny), owntier_(owntier), tiers_(tiers), step_(step),
        own_(component_location(cell, step)), tier_(tiers ? component_tier(cell) : 0) {
    drivers_.clear(), nets_.clear(), known_.clear(), sinks_.clear(), xs_.clear(), ys_.clear(), zs_.clear();
  }

  void run() {
    // A caller that asks cell after cell keeps its box list's room.
    std::vector<net_box> boxes;
    boxes.swap(out_.boxes);
    boxes.clear();
    out_ = optimal_region{};
    out_.boxes.swap(boxes);
    const hashref lc = design[step_].components[cell_].libcell;
    if (walkcache && walkcache->step == step_) {
      net_walk_cache& w = *walkcache;
      const uint32_t k = file(lc);
      const uint32_t* ids = w.cellnets.data() + w.cells[k].first;
      const uint32_t* idsend = ids + w.cells[k].count;
      if (boxtracker && boxtracker->step == step_ && !tiers_) {
        boxtracker->prepare(ids, idsend, w.nets, w.sinks);
        const uint32_t own = boxtracker->cell(cell_);
        for (const uint32_t* it = ids; it != idsend; ++it) {
          const uint32_t id = *it;
          if (!boxtracker->boxes_without(id, own, [this](const net_box& b) { record(b); }))
            record_box(w.nets[id], w.sinks);
        }
      } else {
        for (const uint32_t* it = ids; it != idsend; ++it) record_box(w.nets[*it], w.sinks);
      }
    } else {
      collect(lc);
      for (const resolved_net& n : nets_) record_box(n, sinks_);
    }
    finish();
  }

  // Files the cell's nets in the walk cache of the step unless they are kept for its library
  // cell `lc`; returns its entry there.
  uint32_t file(hashref lc) {
    net_walk_cache& w = *walkcache;
    uint32_t& k = w.cellindex[cell_];
    if (k == UINT32_MAX || !(hashref(w.cells[k].libcell) == lc)) {
      collect(lc);
      if (k == UINT32_MAX) {
        k = uint32_t(w.cells.size());
        w.cells.emplace_back();
      }
      net_walk_cache::cell_nets& kept = w.cells[k];
      kept.libcell = lc;
      kept.first = uint32_t(w.cellnets.size());
      for (size_t i = 0; i < nets_.size(); ++i) {
        if (known_[i] != UINT32_MAX) {
          w.cellnets.push_back(known_[i]);
          continue;
        }
        uint32_t id = w.driven_by(nets_[i].driver);
        if (id == UINT32_MAX) {
          id = uint32_t(w.nets.size());
          w.note_net(nets_[i].driver, id);
          note_loads(nets_[i].driver, id);
          resolved_net n = nets_[i];
          n.first = uint32_t(w.sinks.size());
          w.sinks.insert(w.sinks.end(), sinks_.begin() + nets_[i].first,
                         sinks_.begin() + nets_[i].first + nets_[i].count);
          w.nets.push_back(n);
        }
        w.cellnets.push_back(id);
      }
      kept.count = uint32_t(w.cellnets.size()) - kept.first;
      nets_.clear();
      known_.clear();
      sinks_.clear();
    }
    return k;
  }

 private:
  // The nets of the cell's pins, each driver once, in pin order.
  void collect(hashref lc) {
    const bool ownmarks = !gatepinhashv.exists();
    if (ownmarks) init_gatepinhashv(step_);
    const libcell_record* lib = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    if (lib)
      for (size_t i = 0; i < lib->pins.size(); ++i) {
        hashref g;
        if (get_gatepin_from_component_pin(cell_, int(i), g, step_) != 1 || g.none()) continue;
        if (lib->pins[i].direction == LIBPIN_OUTPUT) record_net_from(g);
        if (lib->pins[i].direction == LIBPIN_INPUT) record_nets_driving(g);
      }
    if (ownmarks) clear_gatepinhashv();
  }

  // The net that `driver` drives, when its walk reaches anything.
  void record_net_from(hashref driver) {
    // A net met again (through a second input pin on it, or from the cell's own output) is one
    // net: counted twice it would weigh double in the medians and the wirelength gains.
    for (hashref d : drivers_)
      if (d == driver) return;
    drivers_.push_back(driver);
    // A net another cell already resolved is not walked again: a clock net would otherwise be
    // walked whole once per register.
    if (walkcache && walkcache->step == step_) {
      const uint32_t id = walkcache->driven_by(driver);
      if (id != UINT32_MAX) {
        if (walkcache->nets[id].count == 0) return;  // walked ahead, reaching nothing
        nets_.emplace_back();
        known_.push_back(id);
        return;
      }
    }
    hashref_list sinks;
    std::vector<int> pins;
    walk_net(driver, REACH_FANOUT, sinks, pins, step_);
    if (sinks.empty()) return;
    nets_.push_back(resolve_net(driver, sinks, pins, step_, sinks_));
    known_.push_back(UINT32_MAX);
  }

  // The wirelength measure counts a net once per top-level port on it, from that port's pin and
  // the net's cells: a net joining several ports is recorded the same way, so that the gains of
  // the moves it prices are the measured changes.
  void record_box(const resolved_net& n, const sink_pool& pool) {
    const int ports = int(net_ports(n, pool));
    const int first = ports < 2 ? -1 : 0, end = ports < 2 ? 0 : ports;
    for (int k = first; k < end; ++k) {
      net_box b;
      if (net_box_without(n, pool, cell_, b, tiers_, step_, k) == 0) return;
      record(b);
    }
  }

  // Kept net `id` is driven by `driver`: when the loads find it without a walk, the net is noted
  // under each load pin.
  void note_loads(hashref driver, uint32_t id) const {
    if (!loads_find_driver(driver, step_)) return;
    const DesignStep& d = design[step_];
    for (const hashref m : d.gatepins[driver].cons)
      if (m != driver && d.gatepins.find_record(m)) walkcache->note_net(m, id);
  }

  void record_nets_driving(hashref input) {
    if (walkcache && walkcache->step == step_ && design[step_].gatepins.valid(input)) {
      const uint32_t id = walkcache->net_at(input);
      if (id != UINT32_MAX && !(hashref(walkcache->nets[id].driver) == input) &&
          !gatepin_leaves_the_net(design[step_].gatepins[input]) && listable_pin(input, step_)) {
        record_net_from(walkcache->nets[id].driver);
        return;
      }
    }
    hashref_list drivers;
    std::vector<int> pins;
    walk_net(input, REACH_FANIN, drivers, pins, step_);
    const DesignStep& d = design[step_];
    for (size_t k = 0; k < drivers.size(); ++k) {
      if (k < pins.size() && pins[k] == -1) {
        // A top-level output port reached backwards is a sink of the net, not its driver.
        const long port = get_topmoduleport_index_from_gatepin(drivers[k], step_);
        const auto& ports = d.modules[d.topmodule].ports;
        if (port >= 0 && size_t(port) < ports.size() && ports[size_t(port)].direction == PORT_OUTPUT) continue;
        record_net_from(drivers[k]);
      } else {
        hashref g;
        if (k >= pins.size() || get_gatepin_from_component_pin(drivers[k], pins[k], g, step_) != 1 || g.none())
          continue;
        record_net_from(g);
      }
    }
  }

  void record(net_box b) {
    if (ownx_ == 1) b.xmin = std::min(b.xmin, own_.x), b.xmax = std::max(b.xmax, own_.x);
    if (owny_ == 1) b.ymin = std::min(b.ymin, own_.y), b.ymax = std::max(b.ymax, own_.y);
    if (tiers_ && owntier_ == 1) b.zmin = std::min(b.zmin, tier_), b.zmax = std::max(b.zmax, tier_);
    // A net whose only other pin is the cell itself has no box: its sentinel edges would
    // otherwise enter the medians.
    if (b.xmin > b.xmax) return;
    out_.boxes.push_back(b);
    xs_.push_back(b.xmin), xs_.push_back(b.xmax);
    ys_.push_back(b.ymin), ys_.push_back(b.ymax);
    sumx_ += b.xmin + b.xmax;
    sumy_ += b.ymin + b.ymax;
    // The plane measure gives every tier figure 0.
    if (!tiers_) return;
    zs_.push_back(b.zmin), zs_.push_back(b.zmax);
    sumz_ += double(b.zmin) + double(b.zmax);
  }

  void finish() {
    optimal_region& o = out_;
    const size_t n = xs_.size();
    if (n == 0) {
      o.xlo = o.xhi = o.medianx = o.centrexlo = o.centrexhi = o.centrex = own_.x;
      o.ylo = o.yhi = o.mediany = o.centreylo = o.centreyhi = o.centrey = own_.y;
      o.zlo = o.zhi = o.centrezlo = o.centrezhi = tier_;
      o.medianz = o.centrez = tier_;
      return;
    }
    std::sort(xs_.begin(), xs_.end());
    std::sort(ys_.begin(), ys_.end());
    o.centrex = sumx_ / double(n);
    o.centrey = sumy_ / double(n);
    // The tiered measure compares with a tolerance, the plane one exactly.
    const double tol = tiers_ ? 1e-7 : 0.0;
    enclosing(xs_, o.centrex, tol, o.centrexlo, o.centrexhi);
    enclosing(ys_, o.centrey, tol, o.centreylo, o.centreyhi);
    const size_t m = n / 2;
    o.xlo = xs_[m - 1], o.xhi = xs_[m];
    o.ylo = ys_[m - 1], o.yhi = ys_[m];
    o.medianx = (o.xlo + o.xhi) * 0.5;
    o.mediany = (o.ylo + o.yhi) * 0.5;
    if (!tiers_) return;  // the tier figures stay 0
    std::sort(zs_.begin(), zs_.end());
    o.centrez = sumz_ / double(n);
    enclosing(zs_, o.centrez, 1e-7, o.centrezlo, o.centrezhi);
    o.zlo = zs_[m - 1], o.zhi = zs_[m];
    o.medianz = (double(o.zlo) + double(o.zhi)) * 0.5;
  }

  hashref cell_;
  optimal_region& out_;
  int ownx_, owny_, owntier_;
  bool tiers_;
  int step_;
  placement_position own_;
  int tier_;
  // Scratch lists, kept from one question to the next (a region is asked for per cell).
  struct scratch {
    std::vector<hashref> drivers;
    std::vector<resolved_net> nets;
    sink_pool sinks;
    std::vector<uint32_t> known;
    std::vector<double> xs, ys;
    std::vector<int> zs;
  };
  static scratch& lists() {
    static thread_local scratch s;
    return s;
  }
  std::vector<hashref>& drivers_ = lists().drivers;
  std::vector<resolved_net>& nets_ = lists().nets;
  sink_pool& sinks_ = lists().sinks;  // the sinks of nets_
  std::vector<uint32_t>& known_ = lists().known;  // per entry of nets_: the kept net it is, or UINT32_MAX
  std::vector<double>& xs_ = lists().xs;
  std::vector<double>& ys_ = lists().ys;
  std::vector<int>& zs_ = lists().zs;
  double sumx_ = 0, sumy_ = 0, sumz_ = 0;
};

}  // namespace

uint64_t compute_net_BB_ignoring_specified_component(hashref driver, hashref ignored, const hashref_list& sinks,
                                                     const std::vector<int>& pins, net_box& box, int step) {
  sink_pool pool;
  return net_box_without(resolve_net(driver, sinks, pins, step, pool), pool, ignored, box, false, step);
}

uint64_t compute_net_BB_ignoring_specified_component_3D(hashref driver, hashref ignored, const hashref_list& sinks,
                                                        const std::vector<int>& pins, net_box& box, int step) {
  sink_pool pool;
  return net_box_without(resolve_net(driver, sinks, pins, step, pool), pool, ignored, box, true, step);
}

void find_component_nets_BB_center_of_mass_ignoring_current_component(hashref component, optimal_region& out,
                                                                      int includeownx, int includeowny, int step) {
  RegionCollector(component, out, includeownx, includeowny, 0, false, step).run();
}

void region_question_prefetch(hashref c, int stage, int step) {
  const auto& table = std::as_const(design[step].components);
  const net_walk_cache* w = walkcache && walkcache->step == step ? walkcache : nullptr;
  switch (stage) {
    case 0:
      table.prefetch_bucket(c.bucket);
      return;
    case 1: {
      table.prefetch_slot(c);
      const uint32_t n = table.record_number(c);
      if (w && n < w->cellindex.values().size()) __builtin_prefetch(&w->cellindex.values()[n]);
      return;
    }
    case 2: {
      if (!w) return;
      const uint32_t k = w->cellindex[c];
      if (k < w->cells.size()) __builtin_prefetch(&w->cells[k]);
      if (boxtracker && boxtracker->step == step && k < boxtracker->members.size())
        __builtin_prefetch(&boxtracker->members[k]);
      return;
    }
    default: {
      if (!w) return;
      const uint32_t k = w->cellindex[c];
      if (k >= w->cells.size()) return;
      const net_walk_cache::cell_nets& e = w->cells[k];
      if (e.count == 0 || size_t(e.first) + e.count > w->cellnets.size()) return;
      __builtin_prefetch(&w->cellnets[e.first]);
      if (!boxtracker || boxtracker->step != step) return;
      for (uint32_t i = e.first; i < e.first + e.count; ++i)
        if (w->cellnets[i] < boxtracker->nets.size()) __builtin_prefetch(&boxtracker->nets[w->cellnets[i]]);
    }
  }
}

void find_component_nets_BB_center_of_mass_ignoring_current_component_3D(hashref component, optimal_region& out,
                                                                         int includeownx, int includeowny,
                                                                         int includeowntier, int step) {
  RegionCollector(component, out, includeownx, includeowny, includeowntier, true, step).run();
}

net_walk_cache_scope::net_walk_cache_scope(int step, bool everycell) {
  if (walkcache) return;
  owner_ = true;
  walkcache = new net_walk_cache;
  walkcache->step = step;
  walkcache->cellindex.build_like(design[step].components);
  walkcache->netindex.build_like(design[step].gatepins);
  if (!everycell) return;
  const net_store_bounds& b = walkcache->bounds = net_store_bounds(step);
  walkcache->cells.reserve(b.cells);
  walkcache->cellnets.reserve(b.cellpins);
  walkcache->nets.reserve(b.nets);
  walkcache->sinks.reserve(b.loads);
}

net_walk_cache_scope::~net_walk_cache_scope() {
  if (!owner_) return;
  delete walkcache;
  walkcache = nullptr;
}

namespace {

// A load pin's driver as its plain net's driver reports it: none, or several drivers claim it.
constexpr uint64_t NO_DRIVER = 0, SEVERAL_DRIVERS = ~uint64_t(0);
uint64_t packed(hashref g) { return uint64_t(g.bucket) << 32 | uint32_t(g.slot); }
hashref unpacked(uint64_t v) { return hashref{v >> 32, int32_t(uint32_t(v))}; }

// Each load of a plain net with its driver, by the load's record number: a load then finds its
// driver in one read, not by reading its net's connection list (over all the loads of a net of
// F of them, F^2 entries). A load two drivers claim gets SEVERAL_DRIVERS whichever writes
// first, and is walked.
std::vector<uint64_t> plain_load_drivers(int step) {
  const DesignStep& d = design[step];
  const auto& table = d.gatepins;
  std::vector<uint64_t> drivers(table.record_numbers(), NO_DRIVER);
  // The pins in record order, the records' order in memory (in table order they lie at random);
  // what each load gets does not depend on the order its drivers are met in.
  const std::vector<hashref> refs = table.refs_by_number();
  constexpr size_t SLICE = 4096;
  run_slices(
      item_slices(refs.size(), SLICE),
      [&](uint64_t s) {
        for (const size_t i : slice_items(s, SLICE, refs.size())) {
          const hashref g = refs[i];
          if (g.none() || !loads_find_driver(g, step)) continue;
          const uint64_t mine = packed(g);
          for (const hashref m : table[g].cons) {
            if (m == g || !table.find_record(m)) continue;
            const uint32_t k = table.record_number(m);
            if (k >= drivers.size()) continue;
            uint64_t seen = NO_DRIVER;
            if (!__atomic_compare_exchange_n(&drivers[k], &seen, mine, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED) &&
                seen != mine)
              __atomic_store_n(&drivers[k], SEVERAL_DRIVERS, __ATOMIC_RELAXED);
          }
        }
      },
      refs.size());
  return drivers;
}

// Appends the drivers of c's nets to `out` as collect() meets them (each once); false when one
// of its input pins needs the netlist walk (it then runs at the question, on one thread).
bool cell_net_drivers(hashref c, hashref lc, const std::vector<uint64_t>& loaddrivers, std::vector<ref32>& out,
                      hashref_list& entries, std::vector<int>& pins, int step) {
  const DesignStep& d = design[step];
  const libcell_record* lib = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  if (!lib) return true;
  const size_t first = out.size();
  auto add = [&](hashref g) {
    for (size_t i = first; i < out.size(); ++i)
      if (hashref(out[i]) == g) return;
    out.push_back(g);
  };
  for (size_t i = 0; i < lib->pins.size(); ++i) {
    hashref g;
    if (get_gatepin_from_component_pin(c, int(i), g, step) != 1 || g.none()) continue;
    if (lib->pins[i].direction == LIBPIN_OUTPUT) add(g);
    if (lib->pins[i].direction != LIBPIN_INPUT) continue;
    if (!d.gatepins.valid(g)) return false;
    if (!gatepin_leaves_the_net(d.gatepins[g]) && listable_pin(g, step)) {
      const uint32_t k = d.gatepins.record_number(g);
      const uint64_t v = k < loaddrivers.size() ? loaddrivers[k] : NO_DRIVER;
      if (v != NO_DRIVER && v != SEVERAL_DRIVERS && unpacked(v) != g) {
        add(unpacked(v));
        continue;
      }
    }
    entries.clear(), pins.clear();
    if (!plain_members(g, REACH_FANIN, entries, pins, step)) return false;
    for (size_t k = 0; k < entries.size(); ++k) {
      hashref dg;
      if (k >= pins.size() || get_gatepin_from_component_pin(entries[k], pins[k], dg, step) != 1 || dg.none())
        continue;
      add(dg);
    }
  }
  return true;
}

// The first two stages of reading r from its table ahead: its bucket (stage 0), then its record
// (stage 1); false for a later stage. Inlined, as the table's own prefetches are (a copy out of
// line reads as free of effects and its calls are dropped).
template <class Table>
__attribute__((always_inline)) inline bool prefetch_record_stage(const Table& table, hashref r, int stage) {
  if (stage == 0)
    table.prefetch_bucket(r.bucket);
  else if (stage == 1)
    table.prefetch_slot(r);
  else
    return false;
  return true;
}

// Starts, a stage at a time, the loads cell_net_drivers waits on for c: its bucket, its record,
// its pins' buckets, their records and names and their drivers' entries (a stage's loads read
// what the stage before brought in). The prewalk asks its cells in place order, in which their
// records lie at random.
void cell_drivers_prefetch(hashref c, int stage, const std::vector<uint64_t>& loaddrivers, int step) {
  const DesignStep& d = design[step];
  const auto& components = d.components;
  const auto& gatepins = d.gatepins;
  if (prefetch_record_stage(components, c, stage)) return;
  const ComponentRec* r = components.find_record(c);
  if (!r) return;
  for (size_t i = 0; i < r->pingatepins.size(); ++i) {
    const hashref g = r->pingatepins[i];
    if (g.none()) continue;
    if (stage == 2) {
      gatepins.prefetch_bucket(g.bucket);
    } else if (stage == 3) {
      gatepins.prefetch_slot(g);
    } else {
      __builtin_prefetch(gatepins.name(g).c_str());
      const uint32_t k = gatepins.record_number(g);
      if (k < loaddrivers.size()) __builtin_prefetch(&loaddrivers[k]);
    }
  }
}

// As cell_drivers_prefetch, for the walk of the net g drives (plain_members, resolve_net): g's
// bucket, its record and name, its members' buckets, their records, their cells' buckets and
// records (the first few members of a large net).
void net_walk_prefetch(hashref g, int stage, int step) {
  const DesignStep& d = design[step];
  const auto& gatepins = d.gatepins;
  if (prefetch_record_stage(gatepins, g, stage)) return;
  const GatepinRec* r = gatepins.find_record(g);
  if (!r) return;
  if (stage == 2) {
    __builtin_prefetch(gatepins.name(g).c_str());
    if (!r->cons.empty()) __builtin_prefetch(&*r->cons.begin());
    return;
  }
  constexpr size_t FEW = 16;
  size_t seen = 0;
  for (const hashref m : r->cons) {
    if (++seen > FEW) break;
    if (m == g) continue;
    if (stage == 3) {
      gatepins.prefetch_bucket(m.bucket);
    } else if (stage == 4) {
      gatepins.prefetch_slot(m);
    } else if (const GatepinRec* mr = gatepins.find_record(m)) {
      if (stage == 5)
        d.components.prefetch_bucket(mr->owner.bucket);
      else
        d.components.prefetch_slot(mr->owner);
    }
  }
}

// Slices of the walks: fixed by the lists, so that what each slice finds, and the stores made
// from the slices in order, do not depend on the number of threads.
constexpr size_t PREWALK_SLICE = 1024;
uint64_t prewalk_slices(size_t n) { return item_slices(n, PREWALK_SLICE); }

// A net's place in the order of the builds ahead, as a member's mark while they run: the
// smallest mark is the latest net (the one a serial build leaves in lastnet).
uint32_t ahead_mark(size_t j) { return ~uint32_t(j + 1); }
size_t ahead_place(uint32_t mark) { return size_t(~mark) - 1; }

void lower_to(uint32_t& v, uint32_t mark) {
  uint32_t seen = __atomic_load_n(&v, __ATOMIC_RELAXED);
  while (mark < seen && !__atomic_compare_exchange_n(&v, &seen, mark, true, __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

void net_box_tracker::build_ahead(const std::vector<gatepinref>& list, const std::vector<uint32_t>& order,
                                  size_t cells) {
  const net_walk_cache& w = *walkcache;
  // The nets in the order of first mention, as the questions build them (the list's cell i is
  // entry i of a cache filed for this list, another entry in a cache filed before).
  std::vector<uint32_t> ids;
  nets.resize(w.nets.size());
  uint32_t top = 0;
  for (size_t i = 0; i < cells; ++i) {
    const net_walk_cache::cell_nets& e = w.cells[std::as_const(w.cellindex)[list[order[i]]]];
    for (uint32_t k = e.first; k < e.first + e.count; ++k) {
      const uint32_t id = w.cellnets[k];
      if (nets[id].built) continue;
      nets[id].built = true;
      ids.push_back(id);
      top = std::max(top, id + 1);
    }
  }
  nets.resize(top);
  const uint64_t slices = prewalk_slices(ids.size());
  auto each = [&](uint64_t s, auto f) {
    for (const size_t j : slice_items(s, PREWALK_SLICE, ids.size())) f(j, ids[j]);
  };
  // Each net's kind and point count; a net that needs the shared stores is marked by its
  // summary index until it is filed.
  constexpr uint32_t SHARED = NONE - 1;
  std::vector<uint32_t> topmember(slices, 0);
  run_slices(
      slices,
      [&](uint64_t s) {
        each(s, [&](size_t, uint32_t id) {
          if (shape(id, w.nets[id], w.sinks)) {
            nets[id].big = SHARED;
            return;
          }
          const resolved_net& r = w.nets[id];
          each_point(
              r, w.sinks, [&](hashref c) { topmember[s] = std::max(topmember[s], std::as_const(w.cellindex)[c] + 1); },
              [](long) {});
        });
      },
      ids.size());
  // The offsets in build order, then the nets that need the shared stores filed in that order.
  uint32_t at = uint32_t(points.size());
  for (const uint32_t id : ids) {
    if (!nets[id].usable) continue;
    nets[id].first = at;
    at += nets[id].count;
  }
  points.resize(at);
  for (size_t j = 0; j < ids.size(); ++j) {
    const uint32_t id = ids[j];
    net& n = nets[id];
    if (n.big != SHARED) continue;
    if (n.multiport) multiports[id] = {uint32_t(portsets.size()), 0};
    fill(
        id, w.nets[id], w.sinks, [this](hashref c) { return member_index(c); },
        [&](uint32_t k, hashref c) {
          lower_to(members[k].lastnet, ahead_mark(j));
          members[k].at = component_location(c, step);
        });
  }
  // The others on the threads: their cells all have entries.
  const uint32_t most = topmember.empty() ? 0 : *std::max_element(topmember.begin(), topmember.end());
  if (members.size() < most) members.resize(most);
  run_slices(
      slices,
      [&](uint64_t s) {
        each(s, [&](size_t j, uint32_t id) {
          if (!nets[id].usable || nets[id].big == SHARED) return;
          fill(
              id, w.nets[id], w.sinks, [&w](hashref c) { return std::as_const(w.cellindex)[c]; },
              [&](uint32_t k, hashref) { lower_to(members[k].lastnet, ahead_mark(j)); });
        });
      },
      ids.size());
  // Each member met gets its position and the last net it was met on; a member filed above
  // has its position already. The members' cells are found from the index alone, by number (a
  // visit in table order reads the records at random).
  std::vector<gatepinref> cellof(members.size());
  const std::vector<uint32_t>& entryof = w.cellindex.values();
  design[step].components.for_each_number([&](hashref c, uint32_t i) {
    const uint32_t k = i < entryof.size() ? entryof[i] : UINT32_MAX;
    if (k < cellof.size()) cellof[k] = c;
  });
  const uint64_t memberslices = prewalk_slices(members.size());
  run_slices(
      memberslices,
      [&](uint64_t s) {
        for (const size_t k : slice_items(s, PREWALK_SLICE, members.size())) {
          cell_members& m = members[k];
          if (m.lastnet == NONE) continue;
          m.lastnet = ids[ahead_place(m.lastnet)];
          if (!hashref(cellof[k]).none()) m.at = component_location(cellof[k], step);
        }
      },
      members.size());
  // The large nets' links in build order, then their summaries on the threads.
  for (const uint32_t id : ids) {
    net& n = nets[id];
    if (n.big == SHARED) n.big = NONE;
    if (n.usable && n.count > SMALL) link_cells(id);
  }
  run_slices(
      slices,
      [&](uint64_t s) {
        each(s, [&](size_t, uint32_t id) {
          if (nets[id].usable && nets[id].count > SMALL) summarise(nets[id]);
        });
      },
      ids.size());
}

}  // namespace

namespace {

// A cache filed by an earlier run (a pass before this one): the leading cells of the list whose
// nets are all kept, for their present library cell, and plain; with an empty box tracker their
// nets are built too, as the questions in list order would build them.
size_t walk_cache_ready(const std::vector<gatepinref>& list, const std::vector<uint32_t>& order, int step) {
  const net_walk_cache& w = *walkcache;
  const DesignStep& d = design[step];
  const bool tracked = boxtracker && boxtracker->step == step;
  // A tracker kept from an earlier pass answers a question without changing while each of the
  // question's nets is built: the leading cells end at the first with a net not built.
  const bool kept = tracked && (!boxtracker->nets.empty() || !boxtracker->members.empty());
  size_t ready = 0;
  for (; ready < order.size(); ++ready) {
    const hashref c = list[order[ready]];
    const uint32_t k = std::as_const(w.cellindex)[c];
    if (k == UINT32_MAX || k >= w.cells.size() || !(hashref(w.cells[k].libcell) == d.components[c].libcell)) break;
    const net_walk_cache::cell_nets& e = w.cells[k];
    bool plain = true;
    for (uint32_t j = e.first; plain && j < e.first + e.count; ++j) {
      const uint32_t id = w.cellnets[j];
      const resolved_net& r = w.nets[id];
      plain = r.drivercomponent() || r.driverport();
      if (kept && (id >= boxtracker->nets.size() || !boxtracker->nets[id].built)) plain = false;
    }
    if (!plain) break;
  }
  if (tracked && !kept) boxtracker->build_ahead(list, order, ready);
  return ready;
}

}  // namespace

size_t net_walk_cache_prewalk(const std::vector<gatepinref>& list, const std::vector<uint32_t>& order, int step) {
  // The walked nets and cells are filed as the questions would file them, numbered in the
  // order of the list: the stores must hold none yet.
  if (!walkcache || walkcache->step != step) return 0;
  if (!walkcache->nets.empty() || !walkcache->cells.empty() || !walkcache->netindex.exists())
    return walk_cache_ready(list, order, step);
  net_walk_cache& w = *walkcache;
  const DesignStep& d = design[step];
  const bool ownmarks = !gatepinhashv.exists();
  if (ownmarks) init_gatepinhashv(step);
  w.may_name_special_net(std::string());  // its lazy table taken before the threads read it
  const size_t n = order.size();
  // The cells as the questions will come (filed in that order, the cells of a net and those a
  // chain meets lie close together in the stores).
  auto cell = [&](size_t i) -> hashref { return list[order[i]]; };

  // Each cell's drivers, slice by slice. Cell i is filed as entry i, its drivers' place in its
  // slice's list kept there until its nets are known; a cell whose walk is left to its question
  // keeps an entry without a library cell (its first question files it again).
  std::vector<uint64_t> loaddrivers = plain_load_drivers(step);
  w.cells.resize(n);
  for (size_t i = 0; i < n; ++i) w.cellindex[cell(i)] = uint32_t(i);
  std::vector<std::vector<ref32>> found(prewalk_slices(n));
  run_slices(
      found.size(),
      [&](uint64_t s) {
        hashref_list members;
        std::vector<int> pins;
        constexpr size_t STAGES = 5, AHEAD = 4;
        const size_t end = std::min<size_t>(n, (s + 1) * PREWALK_SLICE);
        for (const size_t i : slice_items(s, PREWALK_SLICE, n)) {
          for (size_t t = 0; t < STAGES; ++t) {
            const size_t at = i + (STAGES - t) * AHEAD;
            if (at < end) cell_drivers_prefetch(cell(at), int(t), loaddrivers, step);
          }
          net_walk_cache::cell_nets& e = w.cells[i];
          e.libcell = d.components[cell(i)].libcell;
          e.first = uint32_t(found[s].size());
          if (cell_net_drivers(cell(i), e.libcell, loaddrivers, found[s], members, pins, step)) {
            e.count = uint32_t(found[s].size()) - e.first;
          } else {
            found[s].resize(e.first);
            e = net_walk_cache::cell_nets{};
          }
        }
      },
      n);

  // The distinct drivers in order of first mention; each load of a plain net is noted with its
  // net, as the questions note them (a cell left to its question then finds its drivers without
  // reading whole nets).
  std::vector<ref32> distinct;
  for (const auto& f : found)
    for (const ref32 g : f) {
      uint32_t& at = w.netindex[g];
      if (at != UINT32_MAX) continue;
      at = uint32_t(distinct.size());
      distinct.push_back(g);
    }
  std::vector<uint32_t>& netat = w.netindex.values();
  for (size_t k = 0; k < loaddrivers.size() && k < netat.size(); ++k) {
    const uint64_t v = loaddrivers[k];
    if (v == NO_DRIVER || v == SEVERAL_DRIVERS || netat[k] != UINT32_MAX) continue;
    netat[k] = w.netindex[unpacked(v)];
  }
  std::vector<uint64_t>().swap(loaddrivers);

  // What each driver's walk reaches: plain nets on the threads, the others walked here after.
  const size_t m = distinct.size();
  w.nets.resize(m);
  // In groups of slices, each group's sinks appended before the next runs (the slices' own
  // lists do not all sit beside the whole store).
  const uint64_t slices = prewalk_slices(m), group = 16;
  std::vector<sink_pool> pools(group);
  std::vector<uint8_t> walked(m, 0);  // 1: not plain
  for (uint64_t g0 = 0; g0 < slices; g0 += group) {
    const uint64_t g1 = std::min(slices, g0 + group);
    run_slices(
        g1 - g0,
        [&](uint64_t j) {
          const uint64_t s = g0 + j;
          hashref_list members;
          std::vector<int> pins;
          constexpr size_t STAGES = 7, AHEAD = 3;
          const size_t end = std::min<size_t>(m, (s + 1) * PREWALK_SLICE);
          for (const size_t i : slice_items(s, PREWALK_SLICE, m)) {
            for (size_t t = 0; t < STAGES; ++t) {
              const size_t at = i + (STAGES - t) * AHEAD;
              if (at < end) net_walk_prefetch(distinct[at], int(t), step);
            }
            members.clear(), pins.clear();
            if (plain_members(distinct[i], REACH_FANOUT, members, pins, step))
              w.nets[i] = resolve_net(distinct[i], members, pins, step, pools[j]);
            else
              walked[i] = 1;
          }
        },
        m);
    for (uint64_t s = g0; s < g1; ++s) {
      const uint32_t offset = uint32_t(w.sinks.size());
      for (const size_t i : slice_items(s, PREWALK_SLICE, m))
        if (!walked[i]) w.nets[i].first += offset;
      sink_pool& p = pools[s - g0];
      w.sinks.insert(w.sinks.end(), p.begin(), p.end());
      p.clear();
    }
  }
  std::vector<sink_pool>().swap(pools);
  hashref_list members;
  std::vector<int> pins;
  for (size_t i = 0; i < m; ++i) {
    if (!walked[i]) continue;
    members.clear(), pins.clear();
    walk_net(distinct[i], REACH_FANOUT, members, pins, step);
    w.nets[i] = resolve_net(distinct[i], members, pins, step, w.sinks);
  }
  if (ownmarks) clear_gatepinhashv();

  // The cells' nets (a net whose walk reaches nothing is none of theirs).
  for (size_t s = 0; s < found.size(); ++s) {
    for (const size_t i : slice_items(s, PREWALK_SLICE, n)) {
      net_walk_cache::cell_nets& e = w.cells[i];
      const uint32_t first = e.first, count = e.count;
      e.first = uint32_t(w.cellnets.size());
      for (uint32_t k = first; k < first + count; ++k) {
        const uint32_t id = w.netindex[found[s][k]];
        if (w.nets[id].count != 0) w.cellnets.push_back(id);
      }
      e.count = uint32_t(w.cellnets.size()) - e.first;
    }
    std::vector<ref32>().swap(found[s]);
  }

  // The cells left to their questions are filed here, in list order, as those questions would
  // file them (their walks and what they add to the stores do not depend on the box tracker's
  // builds); the questions then only read what is kept, up to the first cell whose net has a
  // driver the box reports as not found (its ERROR line comes at its turn).
  size_t ready = 0;
  optimal_region scratch;
  const auto& components = d.components;
  const std::vector<uint32_t>& entryof = w.cellindex.values();
  for (; ready < n && w.cellindex[cell(ready)] == ready; ++ready) {
    // The look-ups of the cells a few places on started now (they lie at random in the index).
    if (ready + 16 < n) components.prefetch_bucket(cell(ready + 16).bucket);
    if (ready + 8 < n) {
      const uint32_t k = components.record_number(cell(ready + 8));
      if (k < entryof.size()) __builtin_prefetch(&entryof[k]);
    }
    if (ready + 4 < n) {
      const net_walk_cache::cell_nets& e = w.cells[ready + 4];
      for (uint32_t k = e.first; k < e.first + e.count && k < w.cellnets.size(); ++k)
        __builtin_prefetch(&w.nets[w.cellnets[k]]);
    }
    const hashref c = cell(ready);
    // An entry with a library cell took its cell's above; one without is filed by its question.
    if (hashref(w.cells[ready].libcell).none()) {
      const hashref lc = d.components[c].libcell;
      if (!lc.none()) RegionCollector(c, scratch, 0, 0, 0, false, step).file(lc);
    }
    const net_walk_cache::cell_nets& e = w.cells[ready];
    bool plain = true;
    for (uint32_t k = e.first; plain && k < e.first + e.count; ++k) {
      const resolved_net& r = w.nets[w.cellnets[k]];
      plain = r.drivercomponent() || r.driverport();
    }
    if (!plain) break;
  }
  if (boxtracker && boxtracker->step == step && boxtracker->nets.empty() && boxtracker->members.empty())
    boxtracker->build_ahead(list, order, ready);
  return ready;
}

net_box_tracker_scope::net_box_tracker_scope(int step, bool everycell) {
  if (boxtracker || !walkcache || walkcache->step != step) return;
  owner_ = true;
  boxtracker = new net_box_tracker;
  boxtracker->step = step;
  if (!everycell) return;
  // Taken with the walk cache when it asks every cell too.
  if (walkcache->bounds.pins == 0) walkcache->bounds = net_store_bounds(step);
  const net_store_bounds& b = walkcache->bounds;
  boxtracker->nets.reserve(b.nets);
  boxtracker->members.reserve(b.cells);
  boxtracker->points.reserve(b.pins);
}

net_box_tracker_scope::~net_box_tracker_scope() {
  if (!owner_) return;
  delete boxtracker;
  boxtracker = nullptr;
}

void net_boxes_component_moved(hashref component) {
  if (boxtracker) boxtracker->moved(component);
}

void net_boxes_all_moved() {
  if (boxtracker) design[boxtracker->step].components.for_each([](hashref c, auto&) { boxtracker->moved(c); });
}

bool net_boxes_kept_position(hashref component, placement_position& at) {
  if (!boxtracker) return false;
  const uint32_t k = boxtracker->cell(component);
  if (k == UINT32_MAX) return false;
  at = boxtracker->members[k].at;
  return true;
}

void net_boxes_component_at(hashref component, const placement_position& at) {
  if (!boxtracker) return;
  const uint32_t k = boxtracker->cell(component);
  if (k != UINT32_MAX) boxtracker->moved_to(k, at);
}

double net_boxes_total_length() { return boxtracker ? boxtracker->total_length() : 0.0; }

net_boxes_bands_scope::net_boxes_bands_scope(const std::vector<gatepinref>& cells, const std::vector<uint32_t>& bands) {
  if (!boxtracker || boxtracker->phase) return;
  owner_ = true;
  net_box_tracker& t = *boxtracker;
  auto phase = std::make_unique<net_box_tracker::band_phase>();
  phase->memberband.assign(t.members.size(), net_box_tracker::NONE);
  for (size_t i = 0; i < cells.size() && i < bands.size(); ++i) {
    const uint32_t k = t.cell(cells[i]);
    if (k != UINT32_MAX) phase->memberband[k] = bands[i];
  }
  phase->startat.resize(t.members.size());
  for (size_t k = 0; k < t.members.size(); ++k) phase->startat[k] = t.members[k].at;
  phase->sharedbig.assign(t.bigs.size(), 0);
  for (const net_box_tracker::net& n : t.nets) {
    if (!n.built || !n.usable || n.big == net_box_tracker::NONE) continue;
    uint32_t first = net_box_tracker::NONE;
    for (uint32_t i = n.first; i < n.first + n.count; ++i) {
      if (t.points[i] & net_box_tracker::PORT) continue;
      const uint32_t b = phase->memberband[t.points[i]];
      if (b == net_box_tracker::NONE) continue;
      if (first == net_box_tracker::NONE) {
        first = b;
      } else if (b != first) {
        phase->sharedbig[n.big] = 1;
        break;
      }
    }
  }
  t.phase = std::move(phase);
}

net_boxes_bands_scope::~net_boxes_bands_scope() {
  if (!owner_ || !boxtracker) return;
  net_box_tracker& t = *boxtracker;
  // The large nets that joined bands follow every move now.
  for (net_box_tracker::net& n : t.nets)
    if (n.built && n.usable && n.big != net_box_tracker::NONE && t.phase->sharedbig[n.big]) t.summarise(n);
  t.phase.reset();
}

net_boxes_band_binding::net_boxes_band_binding(uint32_t band) {
  if (!boxtracker || !boxtracker->phase) return;
  auto* v = new net_box_tracker::band_view;
  v->tracker = boxtracker;
  v->band = band;
  view_ = v;
  previous_ = net_box_tracker::view;
  net_box_tracker::view = v;
}

net_boxes_band_binding::~net_boxes_band_binding() {
  if (!view_) return;
  net_box_tracker::view = static_cast<net_box_tracker::band_view*>(previous_);
  delete static_cast<net_box_tracker::band_view*>(view_);
}

uint64_t net_boxes_changes() { return boxtracker ? boxtracker->changes : 0; }

bool net_boxes_region_kept_since(hashref component, uint64_t since, int step) {
  return boxtracker && boxtracker->step == step && boxtracker->kept_since(component, since);
}

namespace {

// Gives back a store's unused room when that is worth a copy of the rest (the copy and the old
// store are both held while it is made).
template <class V>
void settle(V& v) {
  if (v.capacity() - v.size() > v.size() / 4) v.shrink_to_fit();
}

}  // namespace

void net_caches_settled() {
  if (walkcache) {
    net_walk_cache& w = *walkcache;
    w.netindex.clear();
    settle(w.cells), settle(w.cellnets), settle(w.nets), settle(w.sinks);
  }
  if (boxtracker) {
    net_box_tracker& t = *boxtracker;
    settle(t.nets), settle(t.members), settle(t.ports), settle(t.points), settle(t.links), settle(t.bigs);
    settle(t.portsets);
  }
}

namespace {

// FNV-1a over the bytes of each value mixed in.
struct digest {
  uint64_t h = 1469598103934665603ull;
  template <class T>
  void mix(const T& v) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&v);
    for (size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void mix(const placement_position& p) { mix(p.x), mix(p.y); }
  void mix(const net_sink& s) { mix(s.bucket), mix(s.slot); }
  void mix(hashref r) { mix(r.bucket), mix(r.slot); }
};

}  // namespace

uint64_t net_caches_digest() {
  digest g;
  if (walkcache) {
    const net_walk_cache& w = *walkcache;
    g.mix(w.cells.size());
    for (const auto& c : w.cells) g.mix(hashref(c.libcell)), g.mix(c.first), g.mix(c.count);
    g.mix(w.cellnets.size());
    for (const uint32_t id : w.cellnets) g.mix(id);
    g.mix(w.nets.size());
    for (const resolved_net& n : w.nets) g.mix(hashref(n.driver)), g.mix(n.source), g.mix(n.first), g.mix(n.count);
    g.mix(w.sinks.size());
    for (const net_sink& s : w.sinks) g.mix(s);
  }
  if (boxtracker) {
    const net_box_tracker& t = *boxtracker;
    g.mix(t.nets.size());
    for (const auto& n : t.nets) {
      g.mix(n.first), g.mix(n.count), g.mix(n.big);
      g.mix(n.built), g.mix(n.usable), g.mix(n.drivercomponent), g.mix(n.multiport);
    }
    g.mix(t.points.size());
    for (const uint32_t p : t.points) g.mix(p);
    g.mix(t.links.size());
    for (const auto& l : t.links) g.mix(l.net), g.mix(l.next);
    g.mix(t.ports.size());
    for (const placement_position& p : t.ports) g.mix(p);
    g.mix(t.portsets.size());
    for (const placement_position& p : t.portsets) g.mix(p);
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> sets(t.multiports.begin(), t.multiports.end());
    std::sort(sets.begin(), sets.end());
    for (const auto& m : sets) g.mix(m.first), g.mix(m.second.first), g.mix(m.second.second);
    g.mix(t.members.size());
    for (const auto& m : t.members) g.mix(m.at), g.mix(m.last), g.mix(m.lastnet);
    g.mix(t.bigs.size());
    for (const auto& b : t.bigs) {
      for (int d = 0; d < 4; ++d) {
        g.mix(b->best[d]), g.mix(b->second[d]);
        const auto& e = b->ex[d];
        g.mix(e.size), g.mix(e.complete), g.mix(e.valid);
        for (int k = 0; k < e.size; ++k) g.mix(e.key[k]), g.mix(e.count[k]);
      }
      g.mix(b->single);
    }
  }
  return g.h;
}
