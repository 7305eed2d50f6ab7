#include "placement/netmetrics/wirelength_cellgroups.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pin_net_terms.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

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

// One port net at the pin and its component entries' points; entries of direction output are its
// drivers.
template <class List>
double port_net_hpwl(uint64_t p, const List& list, const point_source& ps, int step) {
  double px = 0, py = 0;
  moduleport_point(p, step, px, py);
  hpwl_box b(px, py);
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
  return b.hpwl();
}

template <class Records>
void port_terms(hpwl_terms& t, const Records& records, std::shared_ptr<const point_source> ps, int step) {
  set_port_terms(t, records, topmodulemoduleportssize(step),
                 [ps, step](uint64_t p, const auto& list) { return port_net_hpwl(p, list, *ps, step); });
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

bool cellgroup_hpwl_terms(bool pins, int step, hpwl_terms& t) {
  if (!clusters_numbered()) return false;
  auto ps = std::make_shared<const point_source>(make_points(step));
  const bool reverse = topmodulecomponentshash[step].built();
  t = hpwl_terms{};
  t.pins = pins;
  if (!pins) {
    port_terms(t, moduleportscc[step], ps, step);
    t.source = [ps, reverse, step](hashref c, double& h) {
      if (!cccomponenthash[step]) return false;
      const CCComponentTable& table = *cccomponenthash[step];
      double x = 0, y = 0;
      int64_t own = -1;
      if (!ps->point(c, x, y, own)) return false;
      std::vector<uint64_t> ports;
      if (reverse && get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step) != 0) return false;
      const bool placedsource = (table[c].state & CC_PLACED) != 0;
      hpwl_box b(x, y);
      for (const hashref m : table[c].cc) {
        double mx = 0, my = 0;
        if (member_counts(*ps, m, placedsource, own, mx, my)) b.add(mx, my);
      }
      h = b.hpwl();
      return true;
    };
    return true;
  }
  port_terms(t, moduleportsccp[step], ps, step);
  t.source = [ps, reverse, step](hashref c, double& h) {
    const auto& table = cccomponenthashp[step];
    if (!table) return false;
    double x = 0, y = 0;
    int64_t own = -1;
    if (!ps->point(c, x, y, own)) return false;
    if (c.bucket >= table->bucketcount() || c.slot >= table->depth(c.bucket)) return false;
    const bool placedsource = (cc_component_state(step, c) & CC_PLACED) != 0;
    h = pin_source_nets_hpwl(c, (*table)[c].cc, x, y, reverse, step, [&](hashref m, double& mx, double& my) {
      return member_counts(*ps, m, placedsource, own, mx, my);
    });
    return true;
  };
  return true;
}

namespace {

double cellgroup_measure(bool pins, int step) {
  THPWL = IOHPWL = 0;
  hpwl_terms t;
  if (!cellgroup_hpwl_terms(pins, step, t)) return 0;
  measure_hpwl_terms(t, step);
  print_hpwl();
  return THPWL;
}

}  // namespace

double compute_placement_connections_cost_CCs_HPWL_cellgroups(int step) { return cellgroup_measure(false, step); }

double compute_placement_connections_cost_HPWL_cellgroups(int step) { return cellgroup_measure(true, step); }
