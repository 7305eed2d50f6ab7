#include "placement/netmetrics/wirelength.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "netlist/module_hierarchy.h"
#include "netlist/successors.h"
#include "netlist/visit_marks.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/cc_queries.h"
#include "placement/floorplan/fptree_connections.h"
#include "placement/floorplan/placeable_modules.h"
#include "placement/floorplan/placement_rows.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_positions.h"
#include "shell/messages.h"

double THPWL = 0.0;
double IOHPWL = 0.0;

namespace {

constexpr double kSideTolerance = 0.0009765625;  // 2^-10

struct box {
  double xmin, xmax, ymin, ymax;
  explicit box(double x, double y) : xmin(x), xmax(x), ymin(y), ymax(y) {}
  void add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  double hpwl() const { return (xmax - xmin) + (ymax - ymin); }
};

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
template <class Entry>
double port_net_hpwl(uint64_t port, const std::vector<Entry>& list, int step) {
  double px = 0, py = 0;
  moduleport_point(port, step, px, py);
  box b(px, py);
  int drivers = 0;
  for (const Entry& e : list) {
    if (e.type == CC_ENTRY_COMPONENT) {
      if (!placed(e.ref, step)) continue;
      const placement_position p = component_location(e.ref, step);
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

template <class Records>
void add_port_nets(const Records& records, int step) {
  if (!records) return;
  const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records->size());
  for (uint64_t p = 0; p < ports; ++p)
    if (!(*records)[p].cc.empty()) THPWL += port_net_hpwl(p, (*records)[p].cc, step);
  IOHPWL = THPWL;
}

void print_hpwl() {
  print_info("INFO: Top-Level IO HPWL = %.3f\n", IOHPWL);
  print_info("INFO: Internal Net HPWL = %.3f\n", THPWL - IOHPWL);
  print_info("INFO: Total Half-Perimeter Wirelength (THPWL) = %.3f\n", THPWL);
}

// The pin-level nets of a placed component that reach no top-level output, each from the
// component point to its placed members.
double component_pin_nets_hpwl(hashref c, int step) {
  const auto& t = cccomponenthashp[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return 0;
  const std::vector<ccpin_entry>& list = (*t)[c].cc;
  const placement_position own = component_location(c, step);
  const bool reverse = topmodulecomponentshash[step].built();
  std::vector<uint64_t> ports;
  double sum = 0;
  box b(own.x, own.y);
  bool skipping = false;
  for (size_t i = 0; i < list.size(); ++i) {
    const ccpin_entry& e = list[i];
    if (e.component == c) {
      if (i > 0 && !skipping) sum += b.hpwl();
      b = box(own.x, own.y);
      ports.clear();
      skipping = reverse && get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT, LIBPIN_OUTPUT,
                                                                         ports, step) != 0;
      continue;
    }
    if (skipping || !placed(e.component, step)) continue;
    const placement_position p = component_location(e.component, step);
    b.add(p.x, p.y);
  }
  if (!list.empty() && !skipping) sum += b.hpwl();
  return sum;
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

double compute_placement_connections_cost_CCs_HPWL(int step) {
  THPWL = IOHPWL = 0;
  add_port_nets(moduleportscc[step], step);
  if (cccomponenthash[step]) {
    const CCComponentTable& t = *cccomponenthash[step];
    const bool reverse = topmodulecomponentshash[step].built();
    std::vector<uint64_t> ports;
    design[step].components.for_each([&](hashref c, auto&) {
      if (!(t[c].state & CC_PLACED)) return;
      ports.clear();
      if (reverse && get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step) != 0) return;
      const placement_position own = component_location(c, step);
      box b(own.x, own.y);
      for (const hashref m : t[c].cc)
        if (placed(m, step)) {
          const placement_position p = component_location(m, step);
          b.add(p.x, p.y);
        }
      THPWL += b.hpwl();
    });
  }
  print_hpwl();
  return THPWL;
}

double compute_placement_connections_cost_HPWL(int step) {
  THPWL = IOHPWL = 0;
  add_port_nets(moduleportsccp[step], step);
  if (cccomponenthashp[step])
    design[step].components.for_each([&](hashref c, auto&) {
      if (placed(c, step)) THPWL += component_pin_nets_hpwl(c, step);
    });
  print_hpwl();
  return THPWL;
}

double compute_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                           const std::vector<double>& oldx,
                                                           const std::vector<double>& oldy, int step) {
  DesignStep& d = design[step];
  if (moved.empty()) {
    reinit_gatepinhashv(step);
    return THPWL;
  }
  // The port nets that reach a moved component, and the drivers of the nets entering one.
  std::vector<uint64_t> portset;
  std::vector<hashref> drivers;
  const TopModuleComponentsTable& reverse = topmodulecomponentshash[step];
  if (!gatepinhashv.exists()) init_gatepinhashv(step);
  for (const hashref c : moved) {
    hashref r;
    if (reverse.built() && reverse.find(d.components.name(c), r))
      for (int64_t p : reverse[r])
        if (p >= 0 && std::find(portset.begin(), portset.end(), uint64_t(p)) == portset.end())
          portset.push_back(uint64_t(p));
    hashref_list found;
    std::vector<int> pins;
    get_component_connected_successors_or_predecessors_pins(c.bucket, c.slot, 0, 0, 0, found, pins, step);
    for (size_t k = 0; k < found.size(); ++k) {
      const hashref o = found[k];
      if (o == c) continue;
      const hashref lc = d.components[o].libcell;
      const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
      if (!cell || k >= pins.size() || pins[k] < 0 || size_t(pins[k]) >= cell->pins.size())
        print_error("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(o).c_str());
      if (std::find(drivers.begin(), drivers.end(), o) == drivers.end() &&
          std::find(moved.begin(), moved.end(), o) == moved.end())
        drivers.push_back(o);
    }
    reinit_gatepinhashv(step);
  }
  std::vector<pinnet_box> boxes;
  // Port nets count in both totals; component nets that are port nets were counted there.
  auto measure = [&](double sign) {
    for (const uint64_t p : portset) {
      boxes.clear();
      get_moduleportsccp_net_BB_and_size(p, boxes, 0, step);
      IOHPWL += sign * boxes[0].hpwl();
      THPWL += sign * boxes[0].hpwl();
    }
    auto components = [&](const std::vector<hashref>& list) {
      for (const hashref c : list) {
        boxes.clear();
        get_unique_cccomponenthashp_nets_BB_and_size(c, boxes, 0, step);
        for (const pinnet_box& b : boxes)
          if (b.ionet != 1) THPWL += sign * b.hpwl();
      }
    };
    components(drivers);
    components(moved);
  };
  std::vector<double> newx(moved.size()), newy(moved.size());
  for (size_t i = 0; i < moved.size(); ++i) {
    ComponentRec& r = d.components[moved[i]];
    newx[i] = r.x;
    newy[i] = r.y;
    r.x = oldx[i];
    r.y = oldy[i];
  }
  measure(-1.0);
  for (size_t i = 0; i < moved.size(); ++i) {
    ComponentRec& r = d.components[moved[i]];
    r.x = newx[i];
    r.y = newy[i];
  }
  measure(1.0);
  return THPWL;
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
