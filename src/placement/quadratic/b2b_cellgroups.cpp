#include "placement/quadratic/b2b_cellgroups.h"

#include <gsl/gsl_vector.h>

#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_clique_nets.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"
#include "shell/gsl_library.h"

using namespace qp_internal;

int QP_setup_globals_only_cellgroups(int type, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!", false)) return 0;
  (void)type;
  number_cellgroup_rows(step, true);
  qpsystems->QPmatrix_X_componentsedgesnum = qpsystems->QPmatrix_X_moduleportsedgesnum = 0;
  qpsystems->QPmatrix_Y_componentsedgesnum = qpsystems->QPmatrix_Y_moduleportsedgesnum = 0;
  return 1;
}

namespace {

// The rows' points while a rebuild runs (components, then clusters); empty outside one.
std::vector<placement_position> points;

void cache_points(int step) {
  points.assign(totalindexedcomponents + totalindexedgroups, placement_position{});
  design[step].components.for_each([&](hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    if (r >= 0 && uint64_t(r) < totalindexedcomponents && get_componentclusterindex(c) == -1)
      points[size_t(r)] = component_location(c, step);
  });
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    placement_position& p = points[size_t(totalindexedcomponents + k)];
    cellgroup_cluster_point(k, sclusterWH, step, p.x, p.y);
  }
}

struct End {
  int64_t row = -1;
  double coord = 0;
  int64_t cluster = -1;
};

End end_of(hashref c, int direction, int step) {
  End e;
  e.cluster = get_componentclusterindex(c);
  if (e.cluster >= 0 && uint64_t(e.cluster) < totalindexedgroups) {
    e.row = int64_t(totalindexedcomponents) + e.cluster;
  } else {
    e.cluster = -1;
    e.row = get_componentindex(c);
  }
  if (e.row >= 0 && uint64_t(e.row) < points.size()) {
    e.coord = direction == 0 ? points[size_t(e.row)].x : points[size_t(e.row)].y;
  } else if (e.cluster >= 0) {
    double x = 0, y = 0;
    cellgroup_cluster_point(uint64_t(e.cluster), sclusterWH, step, x, y);
    e.coord = direction == 0 ? x : y;
  } else {
    const placement_position p = component_location(c, step);
    e.coord = direction == 0 ? p.x : p.y;
  }
  return e;
}

double weight_of(const End& e, hashref c, int step) {
  if (e.cluster >= 0)
    return uint64_t(e.cluster) < level0timingweightlist.size() ? level0timingweightlist[size_t(e.cluster)] : 1.0;
  return get_component_timing_weight(step, c, slack_thresholds{tdmaxslack, tdminslack, tdslackthreshold});
}

void component_edge(bool timed, hashref a, hashref b, int direction, uint64_t size, int step) {
  if (direction != 0 && direction != 1) return;
  const End ea = end_of(a, direction, step), eb = end_of(b, direction, step);
  // An end without a row would anchor the other to 0; two ends of one cluster are one object.
  if (ea.row < 0 || eb.row < 0 || ea.row == eb.row) return;
  double w = B2B_edge_weight(ea.coord, eb.coord, size);
  if (timed) w *= weight_of(ea, a, step);
  QP_add_entry(1, direction, ea.row, ea.row, w);
  QP_add_entry(1, direction, ea.row, eb.row, -w);
  QP_add_entry(1, direction, eb.row, ea.row, -w);
  QP_add_entry(1, direction, eb.row, eb.row, w);
}

void port_edge(bool timed, uint64_t a, int aslot, uint64_t b, int bslot, int aportflag, int bportflag, int direction,
               uint64_t size, int step) {
  if (aportflag != -1 && bportflag != -1) {
    component_edge(timed, hashref{a, aslot}, hashref{b, bslot}, direction, size, step);
    return;
  }
  if (direction != 0 && direction != 1) return;
  const bool portfirst = aportflag == -1;
  const hashref c = portfirst ? hashref{b, bslot} : hashref{a, aslot};
  const End e = end_of(c, direction, step);
  if (e.row < 0) return;
  double px = 0, py = 0;
  moduleport_point(portfirst ? a : b, step, px, py);
  const double pc = direction == 0 ? px : py;
  double w = B2B_edge_weight(e.coord, pc, size);
  if (timed) w *= weight_of(e, c, step);
  QP_add_entry(1, direction, e.row, e.row, w);
  QP_add_rhs(1, direction, e.row, w * pc);
}

}  // namespace

void B2B_components_edge_add_to_QPmatrix_cellgroups_incremental(uint64_t ab, int as, uint64_t bb, int bs, int d,
                                                                uint64_t size, uint64_t*, uint64_t*, uint64_t*,
                                                                double*, int step) {
  component_edge(false, hashref{ab, as}, hashref{bb, bs}, d, size, step);
}
void B2B_moduleports_edge_add_to_QPmatrix_cellgroups_incremental(uint64_t a, int as, uint64_t b, int bs, int af,
                                                                 int bf, int d, uint64_t size, uint64_t*, uint64_t*,
                                                                 uint64_t*, double*, int step) {
  port_edge(false, a, as, b, bs, af, bf, d, size, step);
}
void B2B_components_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental(uint64_t ab, int as, uint64_t bb,
                                                                              int bs, int d, uint64_t size,
                                                                              uint64_t*, uint64_t*, uint64_t*,
                                                                              double*, int step) {
  component_edge(true, hashref{ab, as}, hashref{bb, bs}, d, size, step);
}
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental(uint64_t a, int as, uint64_t b, int bs,
                                                                               int af, int bf, int d, uint64_t size,
                                                                               uint64_t*, uint64_t*, uint64_t*,
                                                                               double*, int step) {
  port_edge(true, a, as, b, bs, af, bf, d, size, step);
}

int QP_resetup_B2B_cellgroups(int type, int step) {
  if (sclusterWH.empty()) get_clusters_WH(sclusterWH, step);
  if (!check_inputs(step, 4, kB2BModeError)) return 0;
  if (type == 0) {
    print_error("ERROR: GSL Dense Systems are not supported by the B2B Edge Enumeration - Cannot Re-Setup QP B2B!\n");
    return 0;
  }
  if (!allocate_QPsystems(type, totalindexedcomponents + totalindexedgroups)) return 0;
  if (type < 1 || type > 4) return 1;
  const bool timed = GPtimingdriven == 1;
  const B2B_component_edge_callback ccb = timed
                                              ? B2B_components_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental
                                              : B2B_components_edge_add_to_QPmatrix_cellgroups_incremental;
  const B2B_moduleport_edge_callback pcb =
      timed ? B2B_moduleports_edge_add_to_QPmatrix_timing_weight_cellgroups_incremental
            : B2B_moduleports_edge_add_to_QPmatrix_cellgroups_incremental;
  const int fs = currentflowstep;
  cache_points(fs);
  netBB_record bb;
  cluster_net_lists lists;
  design[step].components.for_each([&](hashref c, auto&) {
    if (!cc_list(c, step)) return;
    lists.clear();
    get_unique_cccomponenthash_net_BB_and_size_cellgroups(c, bb, sclusterWH, lists, 0, step);
    if (bb.ionet == 1) return;
    if (get_componentclusterindex(c) == -1 && get_componentindex(c) == -1) {
      print_plain("ERROR: Component Index of Component %s is -1.\n", component_name(c, step).c_str());
      return;
    }
    enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb.xminindex, bb.xmaxindex, 0,
                                                               bb.size, lists.flags.data(), lists.flags.size(), 0,
                                                               nullptr, nullptr, nullptr, nullptr, fs, ccb);
    enumerate_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb.yminindex, bb.ymaxindex, 0,
                                                               bb.size, lists.flags.data(), lists.flags.size(), 1,
                                                               nullptr, nullptr, nullptr, nullptr, fs, ccb);
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long k = 0; k < ports; ++k) {
    lists.clear();
    get_moduleportscc_net_BB_and_size_cellgroups(k, bb, sclusterWH, lists, 0, step);
    if (!port_list(k, step)) {
      print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port_name(k, step).c_str());
      continue;
    }
    enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(k, bb.xminindex, bb.xmaxindex, bb.size,
                                                             lists.flags.data(), lists.flags.size(), 0, nullptr,
                                                             nullptr, nullptr, nullptr, fs, pcb);
    enumerate_B2B_clique_edges_ignoreclustered_moduleportscc(k, bb.yminindex, bb.ymaxindex, bb.size,
                                                             lists.flags.data(), lists.flags.size(), 1, nullptr,
                                                             nullptr, nullptr, nullptr, fs, pcb);
  }
  std::vector<placement_position>().swap(points);
  return 1;
}

namespace {

// The all-clique-edges rebuild over the clusters; with slacks every edge of a net carries the
// timing weight of its source (a port edge its entry's, a pair of port entries its first
// entry's), a clustered component's being its cluster's.
int clique_rebuild_cellgroups(int type, int step, const slack_thresholds* slacks) {
  if (!check_inputs(step, 4, kB2BModeError)) return 0;
  if (!allocate_QPsystems(type, totalindexedcomponents + totalindexedgroups)) return 0;
  // Sizes of this rebuild's own: the run's sclusterWH is kept only while the box cache is on.
  std::vector<double> wh;
  get_clusters_WH(wh, step);
  const double closeness = b2berrorthresholdcliqueeqmult * plsite.width;
  const int fs = currentflowstep;
  const b2b_internal::SystemStamps sink{type};
  auto cluster_of = [](hashref c) {
    const int64_t k = get_componentclusterindex(c);
    return k >= 0 && uint64_t(k) < totalindexedgroups ? k : int64_t(-1);
  };
  auto weight = [&](hashref c) {
    if (!slacks) return 1.0;
    const int64_t k = cluster_of(c);
    if (k < 0) return get_component_timing_weight(step, c, *slacks);
    return uint64_t(k) < level0timingweightlist.size() ? level0timingweightlist[size_t(k)] : 1.0;
  };
  // A component stands for its cluster at the cluster's point, else for itself (an ungrouped one
  // without a row gets the row ERROR line; its entries are not stored).
  auto object = [&](hashref c, double factor) {
    b2b_internal::CliqueObject o{-1, 0, 0, factor};
    const int64_t k = cluster_of(c);
    if (k >= 0) {
      o.row = int64_t(totalindexedcomponents) + k;
      cellgroup_cluster_point(uint64_t(k), wh, fs, o.x, o.y);
    } else {
      o.row = row_of(c, step);
      const placement_position p = component_location(c, fs);
      o.x = p.x;
      o.y = p.y;
    }
    return o;
  };
  // uniquifyclusterccs 0 weighs a net by every member met, a cluster's repeats too.
  auto counted = [](uint64_t measured, const cluster_net_lists& lists) {
    return uniquifyclusterccs == 1 ? measured : uint64_t(lists.flags.size()) + 1;
  };
  auto ignored = [](const cluster_net_lists& lists, size_t k) { return k < lists.flags.size() && lists.flags[k] == 1; };
  netBB_record bb;
  cluster_net_lists lists;
  std::vector<b2b_internal::CliqueObject> objs;
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    lists.clear();
    get_unique_cccomponenthash_net_BB_and_size_cellgroups(c, bb, wh, lists, 0, fs);
    if (bb.ionet == 1) return;
    const b2b_internal::CliqueObject self = object(c, weight(c));
    const uint64_t p = counted(bb.size, lists);
    if (p < 2) return;
    objs.clear();
    for (size_t j = 0; j < list->size(); ++j)
      if (!ignored(lists, j)) objs.push_back(object((*list)[j], self.factor));
    b2b_internal::clique_source_net(self, objs, bb, p, closeness, sink);
  });
  for_each_port_list(step, [&](unsigned long k, const std::vector<ccport_entry>& list, double px, double py) {
    lists.clear();
    get_moduleportscc_net_BB_and_size_cellgroups(k, bb, wh, lists, 0, fs);
    const uint64_t p = counted(bb.size, lists);
    if (p < 2) return true;
    objs.clear();
    for (size_t e = 0; e < list.size(); ++e) {
      if (list[e].type != CC_ENTRY_COMPONENT || ignored(lists, e)) continue;
      const b2b_internal::CliqueObject o = object(list[e].ref, weight(list[e].ref));
      if (o.row >= 0) objs.push_back(o);
    }
    b2b_internal::clique_anchored_net(px, py, objs, bb, p, closeness, sink);
    return true;
  });
  return 1;
}

}  // namespace

int QP_resetup_B2B_cellgroups_all_clique_edges(int type, int, int, int, int, int step) {
  return clique_rebuild_cellgroups(type, step, nullptr);
}

int QP_resetup_B2B_timing_weights_cellgroups_all_clique_edges(int type, int, int, int, int, int step,
                                                              double maxslack, double minslack, double threshold) {
  const slack_thresholds slacks{maxslack, minslack, threshold};
  return clique_rebuild_cellgroups(type, step, &slacks);
}

int rebuild_B2B_cellgroups(int type, int step) {
  if (useallcliqueedges != 1) return QP_resetup_B2B_cellgroups(type, step);
  if (GPtimingdriven == 1)
    return QP_resetup_B2B_timing_weights_cellgroups_all_clique_edges(type, 0, 0, 0, 0, step, tdmaxslack, tdminslack,
                                                                     tdslackthreshold);
  return QP_resetup_B2B_cellgroups_all_clique_edges(type, 0, 0, 0, 0, step);
}

namespace {

void cluster_half_size(uint64_t k, double& hw, double& hh) {
  hw = hh = 0;
  const uint64_t n = sclusterWH.size() / 2;
  if (placementlocationreference != 1 || k >= n) return;
  hw = sclusterWH[k] / 2;
  hh = sclusterWH[n + k] / 2;
}

}  // namespace

void set_components_clusters_location_from_QPx_QPy_vectors(int type) {
  set_components_location_from_QPx_QPy_vectors_using_componentindexhash(type);
  const int step = currentflowstep;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const uint64_t r = totalindexedcomponents + k;
    double x = 0, y = 0;
    if (!solved_position(type, r, x, y)) return;
    double hw, hh;
    cluster_half_size(k, hw, hh);
    set_cellgroup_cluster_corner(k, step, x - hw, y - hh);
  }
}

void set_QPx_QPy_vectors_from_components_clusters_location(int type) {
  set_QPx_QPy_vectors_from_components_clusters_location_using_componentindexhash(type);
  const int step = currentflowstep;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    double x = 0, y = 0;
    cellgroup_cluster_point(k, sclusterWH, step, x, y);
    const uint64_t r = totalindexedcomponents + k;
    if (type == 0) {
      gsl_library::vector_set(qpsystems->QPx_gsl, r, x);
      gsl_library::vector_set(qpsystems->QPy_gsl, r, y);
    } else {
      qpsystems->QPx_cs[r] = x;
      qpsystems->QPy_cs[r] = y;
    }
  }
}

void set_components_clusters_location_as_core_area_centre() {
  set_components_location_as_core_area_centre_for_B2B_using_componentindexhash();
  const int step = currentflowstep;
  const double cx = corexoffset[step] + coreareax[step] / 2;
  const double cy = coreyoffset[step] + coreareay[step] / 2;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    double hw, hh;
    cluster_half_size(k, hw, hh);
    set_cellgroup_cluster_corner(k, step, cx - hw, cy - hh);
  }
}
