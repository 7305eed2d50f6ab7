#include "placement/quadratic/ccbb_refresh.h"

#include <cmath>
#include <limits>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pass_points.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"

using namespace qp_internal;

namespace {

// x and y entries of one port net: from how many of its x (y) sides a component took and from
// the fixed pins (the port and other top-level pins) and components on it.
uint64_t port_entries(bool lo, bool hi, uint64_t t, uint64_t v) {
  const int64_t ti = int64_t(t), vi = int64_t(v);
  const int64_t n = lo && hi ? 8 * ti + 2 * vi - 12 : lo || hi ? 5 * ti + vi - 5 : 2 * ti;
  return n > 0 ? uint64_t(n) : 0;
}

}  // namespace

void update_componentccBBshash(int step) {
  qpsystems->QPmatrix_X_componentsedgesnum = qpsystems->QPmatrix_Y_componentsedgesnum = 0;
  qpsystems->QPmatrix_X_moduleportsedgesnum = qpsystems->QPmatrix_Y_moduleportsedgesnum = 0;
  if (!componentccBBshash[step]) {
    create_componentccBBshash(step);
  } else if (ccBBsstate != 1) {
    reset_componentccBBshash(step);
    create_componentccBBshash(step);
  }
  CCBBTable* cache = componentccBBshash[step].get();
  if (!cache) return;
  // Each component writes only its own entry; the entry counts are integers, summed per slice.
  auto& components = design[step].components;
  // Nothing moves while the boxes are refreshed: every point is read from one gathering.
  const std::shared_ptr<const pass_points> gathered = points_for(step);
  const pass_points& points = *gathered;
  const uint64_t slices = table_slices(components);
  // The tie keys likewise, each component's once (by record number) rather than once per list
  // it is on; NaN for a record not keyed.
  std::vector<double> keys(components.record_numbers(), std::numeric_limits<double>::quiet_NaN());
  for_each_sliced(components, slices, [&](uint64_t, hashref c, auto&) {
    const uint32_t k = components.record_number(c);
    if (k < keys.size()) keys[k] = get_component_tie_key(c, step);
  });
  auto tie_key = [&](hashref c) {
    const uint32_t k = components.record_number(c);
    return k < keys.size() && !std::isnan(keys[k]) ? keys[k] : get_component_tie_key(c, step);
  };
  std::vector<slice_own<uint64_t>> counts(slices);
  for_each_sliced(components, slices, [&](uint64_t s, hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list || c.bucket >= cache->bucketcount() || c.slot >= cache->depth(c.bucket)) return;
    netBB_record& e = (*cache)[c];
    if (e.ionet != 0) return;
    const placement_position own = points.at(c);
    double xmin = own.x, xmax = own.x, ymin = own.y, ymax = own.y;
    int64_t ixmin = -1, ixmax = -1, iymin = -1, iymax = -1;
    const double key = tie_key(c);
    double kxmin = key, kxmax = key, kymin = key, kymax = key;
    for (size_t j = 0; j < list->size(); ++j) {
      const hashref m = (*list)[j];
      const placement_position p = points.at(m);
      const double f = tie_key(m);
      const int64_t at = int64_t(j);
      if (p.x < xmin || (p.x - xmin <= 1e-6 && f < kxmin)) xmin = p.x, ixmin = at, kxmin = f;
      if (p.y < ymin || (p.y - ymin <= 1e-6 && f < kymin)) ymin = p.y, iymin = at, kymin = f;
      if (p.x > xmax || (xmax - p.x <= 1e-6 && f < kxmax)) xmax = p.x, ixmax = at, kxmax = f;
      if (p.y > ymax || (ymax - p.y <= 1e-6 && f < kymax)) ymax = p.y, iymax = at, kymax = f;
    }
    e.xmin = xmin, e.xmax = xmax, e.ymin = ymin, e.ymax = ymax;
    e.xminindex = ixmin, e.xmaxindex = ixmax, e.yminindex = iymin, e.ymaxindex = iymax;
    const uint64_t p = 1 + list->size();
    counts[s].value += 4 * (2 * p - 3);
  });
  for (const slice_own<uint64_t>& n : counts) {
    qpsystems->QPmatrix_X_componentsedgesnum += n.value;
    qpsystems->QPmatrix_Y_componentsedgesnum += n.value;
  }
  const unsigned long ports = QP_port_count(step);
  const PortTable& toppins = design[step].topmoduleports;
  // The port nets side by side too (the net of a port may reach thousands of components):
  // their entry counts are integers, summed per slice.
  constexpr uint64_t kPortsPerSlice = 16;
  const uint64_t portslices = item_slices(ports, kPortsPerSlice);
  std::vector<slice_own<uint64_t>> xentries(portslices), yentries(portslices);
  uint64_t entries = 0;
  for (unsigned long m = 0; m < ports; ++m) entries += (*moduleportscc[step])[m].cc.size();
  run_slices(portslices, [&](uint64_t s) {
    for (const uint64_t m : slice_items(s, kPortsPerSlice, ports)) {
      const auto& list = (*moduleportscc[step])[m].cc;
      if (list.empty()) continue;
      double x = 0, y = 0;
      points.pin(m, x, y);
      double xmin = x, xmax = x, ymin = y, ymax = y;
      // The pin holds all four sides with key 0: a component never takes a side from it on a tie.
      double kxmin = 0, kxmax = 0, kymin = 0, kymax = 0;
      bool txmin = false, txmax = false, tymin = false, tymax = false;
      uint64_t t = 0, v = 1;
      for (const ccport_entry& e : list) {
        if (e.type == CC_ENTRY_COMPONENT) {
          ++t;
          const placement_position p = points.at(e.ref);
          const double f = tie_key(e.ref);
          if (p.x < xmin || (p.x - xmin <= 1e-6 && f < kxmin)) xmin = p.x, kxmin = f, txmin = true;
          if (p.y < ymin || (p.y - ymin <= 1e-6 && f < kymin)) ymin = p.y, kymin = f, tymin = true;
          if (p.x > xmax || (xmax - p.x <= 1e-6 && f < kxmax)) xmax = p.x, kxmax = f, txmax = true;
          if (p.y > ymax || (ymax - p.y <= 1e-6 && f < kymax)) ymax = p.y, kymax = f, tymax = true;
          if (xmin == xmax) xmax = p.x, txmax = true;
          if (ymin == ymax) ymax = p.y, tymax = true;
        } else if (e.type == CC_ENTRY_MODULEGATEPIN) {
          hashref r;
          if (toppins.built() && toppins.find(design[step].gatepins.name(e.ref), r)) ++v;
        }
      }
      xentries[s].value += port_entries(txmin, txmax, t, v);
      yentries[s].value += port_entries(tymin, tymax, t, v);
    }
  }, entries);
  for (uint64_t s = 0; s < portslices; ++s) {
    qpsystems->QPmatrix_X_moduleportsedgesnum += xentries[s].value;
    qpsystems->QPmatrix_Y_moduleportsedgesnum += yentries[s].value;
  }
}

void update_componentccBBshash_cellgroups(int step) {
  reset_componentccBBshash(step);
  create_componentccBBshash_cellgroups(step);
}
