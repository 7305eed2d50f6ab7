#include "placement/netmetrics/wirelength_cellgroups.h"

#include <algorithm>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/cc_queries.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/placement_positions.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

struct box {
  double xmin, xmax, ymin, ymax;
  box(double x, double y) : xmin(x), xmax(x), ymin(y), ymax(y) {}
  void add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  double hpwl() const { return (xmax - xmin) + (ymax - ymin); }
};

// A component's point: its own when placed, its cluster's when not placed but clustered; false
// when it has none. `cluster` gets its cluster number (-1: none).
struct point_source {
  int step;
  std::vector<double> WH;
  bool point(hashref c, double& x, double& y, int64_t& cluster) const {
    cluster = get_componentclusterindex(c);
    if (cc_component_state(step, c) & CC_PLACED) {
      const placement_position p = component_location(c, step);
      x = p.x;
      y = p.y;
      return true;
    }
    if (cluster < 0 || uint64_t(cluster) >= totalindexedgroups) return false;
    cellgroup_cluster_point(uint64_t(cluster), WH, step, x, y);
    return true;
  }
};

bool clusters_numbered() {
  if (componentclusterindexhash && level0pmhashlist.size() == totalindexedgroups &&
      level0pmhashdepthlist.size() == totalindexedgroups && level0cellgrouplist.size() == totalindexedgroups)
    return true;
  print_error("ERROR: Component to Cluster Index does not exist - Cannot Compute Cell Groups Placement HPWL.\n");
  return false;
}

const char* port_name(uint64_t port, int step) {
  const auto& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name.c_str() : "";
}

template <class Records>
void add_port_nets(const Records& records, const point_source& ps, int step) {
  if (!records) return;
  const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records->size());
  for (uint64_t p = 0; p < ports; ++p) {
    const auto& list = (*records)[p].cc;
    if (list.empty()) continue;
    double px = 0, py = 0;
    moduleport_point(p, step, px, py);
    box b(px, py);
    int drivers = 0;
    for (const auto& e : list) {
      double x = 0, y = 0;
      int64_t k = -1;
      if (e.type != CC_ENTRY_COMPONENT || !ps.point(e.ref, x, y, k)) continue;
      b.add(x, y);
      drivers += e.direction == LIBPIN_OUTPUT;
    }
    if (drivers > 1)
      print_error("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d "
                  "Component CCs!\n",
                  port_name(p, step), drivers);
    THPWL += b.hpwl();
  }
  IOHPWL = THPWL;
}

void print_hpwl() {
  print_info("INFO: Top-Level IO HPWL = %.3f\n", IOHPWL);
  print_info("INFO: Internal Net HPWL = %.3f\n", THPWL - IOHPWL);
  print_info("INFO: Total Half-Perimeter Wirelength (THPWL) = %.3f\n", THPWL);
}

point_source make_points(int step) {
  point_source ps{step, {}};
  get_clusters_WH(ps.WH, step);
  return ps;
}

// Whether a member adds its point: an unplaced clustered source skips its own cluster's members.
bool member_counts(const point_source& ps, hashref m, bool sourceplaced, int64_t sourcecluster, double& x,
                   double& y) {
  int64_t k = -1;
  if (!ps.point(m, x, y, k)) return false;
  return sourceplaced || sourcecluster < 0 || k != sourcecluster;
}

}  // namespace

double compute_placement_connections_cost_CCs_HPWL_cellgroups(int step) {
  THPWL = IOHPWL = 0;
  if (!clusters_numbered()) return 0;
  const point_source ps = make_points(step);
  add_port_nets(moduleportscc[step], ps, step);
  if (cccomponenthash[step]) {
    const CCComponentTable& t = *cccomponenthash[step];
    const bool reverse = topmodulecomponentshash[step].built();
    std::vector<uint64_t> ports;
    design[step].components.for_each([&](hashref c, auto&) {
      double x = 0, y = 0;
      int64_t own = -1;
      if (!ps.point(c, x, y, own)) return;
      ports.clear();
      if (reverse && get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step) != 0) return;
      const bool placedsource = (t[c].state & CC_PLACED) != 0;
      box b(x, y);
      for (const hashref m : t[c].cc) {
        double mx = 0, my = 0;
        if (member_counts(ps, m, placedsource, own, mx, my)) b.add(mx, my);
      }
      THPWL += b.hpwl();
    });
  }
  print_hpwl();
  return THPWL;
}

double compute_placement_connections_cost_HPWL_cellgroups(int step) {
  THPWL = IOHPWL = 0;
  if (!clusters_numbered()) return 0;
  const point_source ps = make_points(step);
  add_port_nets(moduleportsccp[step], ps, step);
  const auto& t = cccomponenthashp[step];
  if (t) {
    const bool reverse = topmodulecomponentshash[step].built();
    std::vector<uint64_t> ports;
    design[step].components.for_each([&](hashref c, auto&) {
      double x = 0, y = 0;
      int64_t own = -1;
      if (!ps.point(c, x, y, own)) return;
      if (c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return;
      const bool placedsource = (cc_component_state(step, c) & CC_PLACED) != 0;
      const std::vector<ccpin_entry>& list = (*t)[c].cc;
      box b(x, y);
      bool skipping = false;
      for (size_t i = 0; i < list.size(); ++i) {
        const ccpin_entry& e = list[i];
        if (e.component == c) {
          if (i > 0 && !skipping) THPWL += b.hpwl();
          b = box(x, y);
          ports.clear();
          skipping = reverse && get_component_toplevel_pins_to_component_pin(c, e.libpin, PORT_OUTPUT, LIBPIN_OUTPUT,
                                                                             ports, step) != 0;
          continue;
        }
        double mx = 0, my = 0;
        if (!skipping && member_counts(ps, e.component, placedsource, own, mx, my)) b.add(mx, my);
      }
      if (!list.empty() && !skipping) THPWL += b.hpwl();
    });
  }
  print_hpwl();
  return THPWL;
}
