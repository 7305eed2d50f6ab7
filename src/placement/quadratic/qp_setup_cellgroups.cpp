#include "placement/quadratic/qp_setup_cellgroups.h"

#include <utility>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"

namespace qp_internal {

void number_cellgroup_rows(int step, bool markmembers) {
  init_componentclusterindexhash(step);
  create_componentclusterindexhash(step);
  sclusterWH.clear();
  if (enableccBBs == 1) get_clusters_WH(sclusterWH, step);
  static constexpr auto ungrouped = [](hashref c) { return get_componentclusterindex(c) == -1; };
  SideTable<char> marks(SideTableKind::Component, 0, step);
  marks.build_like(design[step].components, step);
  auto mark = [&](hashref c) {
    if (c.bucket < marks.bucketcount() && c.slot < marks.depth(c.bucket) && ungrouped(c)) marks[c] = 1;
  };
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    mark(c);
    if (markmembers)
      for (const hashref m : *list) mark(m);
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long p = 0; p < ports; ++p)
    if (const auto* list = port_list(p, step))
      for (const ccport_entry& e : *list)
        if (e.type == CC_ENTRY_COMPONENT) mark(e.ref);
  totalindexedcomponents = uint64_t(number_marked_components(step, marks, [](hashref c) { return !ungrouped(c); }));
}

}  // namespace qp_internal

using namespace qp_internal;

namespace {

// The cluster of a component, or -1 when it stands for itself.
int64_t cluster_of(hashref c) {
  const int64_t k = get_componentclusterindex(c);
  return k >= 0 && uint64_t(k) < totalindexedgroups ? k : -1;
}

// A component's row: its cluster's, else its own (-1 with the row ERROR line).
int64_t object_row(hashref c, int step) {
  const int64_t k = cluster_of(c);
  return k >= 0 ? int64_t(totalindexedcomponents) + k : row_of(c, step);
}

// The tables of a refused or failed build.
void release_cellgroup_tables(int type) {
  release_run_tables(type);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  totalindexedgroups = 0;
}

// Distinct keys in first-met order with how often each was met (lists are short: a net's
// members).
struct tally {
  std::vector<std::pair<int64_t, uint64_t>> items;
  void add(int64_t key) {
    for (auto& it : items)
      if (it.first == key) {
        ++it.second;
        return;
      }
    items.push_back({key, 1});
  }
  void clear() { items.clear(); }
};

// How much a cluster met m times weighs.
double multiplicity(uint64_t m) { return uniquifyclusterccs == 1 ? 1.0 : double(m); }

// The net size the clique and hybrid weights use: the measure's, or every member met with
// uniquifyclusterccs 0.
uint64_t counted_size(uint64_t measured, const cluster_net_lists& lists) {
  return uniquifyclusterccs == 1 ? measured : uint64_t(lists.flags.size()) + 1;
}

bool ignored(const cluster_net_lists& lists, size_t k) { return k < lists.flags.size() && lists.flags[k] == 1; }

}  // namespace

int QP_setup_cellgroups(int type, int step) {
  if (!check_inputs(step, 5, "ERROR: CCstate is not componentCCsALL - Cannot Setup QP!")) return 0;
  number_cellgroup_rows(step, false);
  const uint64_t T = totalindexedcomponents, n = T + totalindexedgroups;
  if (!allocate_QPsystems(type, n)) {
    release_cellgroup_tables(type);
    return 0;
  }
  std::vector<double> diagonal(n, 0.0);
  // 1. ungrouped components: each ungrouped member once, a cluster once or at every meeting.
  tally clusters;
  design[step].components.for_each([&](hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || cluster_of(c) >= 0) return;
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    clusters.clear();
    for (const hashref m : *list) {
      const int64_t g = cluster_of(m);
      if (g < 0)
        diagonal[size_t(r)] += 1;
      else
        clusters.add(g);
    }
    for (const auto& [g, m] : clusters.items) diagonal[size_t(r)] += multiplicity(m);
  });
  // 2. clusters: their cells' connections leaving the cluster.
  std::vector<tally> neighbours(totalindexedgroups), otherclusters(totalindexedgroups);
  std::vector<hashref> cells;
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    cells.clear();
    get_cluster_cells(level0cellgrouplist[k], hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}, cells, step);
    for (const hashref cell : cells) {
      const hashref_list* list = cc_list(cell, step);
      if (!list) {
        print_warning("WARNING: No Connected Components stored for Clustered Component %s, Cluster %lu.\n",
                      component_name(cell, step).c_str(), (unsigned long)k);
        continue;
      }
      for (const hashref m : *list) {
        const int64_t g = cluster_of(m);
        if (g == int64_t(k)) continue;
        if (g >= 0)
          otherclusters[k].add(g);
        else if (get_componentindex(m) >= 0)
          neighbours[k].add(get_componentindex(m));
      }
    }
    double d = 0;
    for (const tally* t : {&neighbours[k], &otherclusters[k]})
      for (const auto& it : t->items) d += uniquifyclusterccs == 1 ? 1.0 : double(it.second);
    diagonal[size_t(T + k)] = d;
  }
  // 3. ports: a pin pulls its ungrouped entries once each, a cluster by its multiplicity.
  for_each_port_list(step, [&](unsigned long, const std::vector<ccport_entry>& list, double px, double py) {
    clusters.clear();
    for (const ccport_entry& e : list) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const int64_t g = cluster_of(e.ref);
      if (g >= 0) {
        clusters.add(g);
        continue;
      }
      const int64_t r = get_componentindex(e.ref);
      if (r < 0) continue;
      diagonal[size_t(r)] += 1;
      QP_add_rhs(type, 0, r, px);
      QP_add_rhs(type, 1, r, py);
    }
    for (const auto& [g, m] : clusters.items) {
      const int64_t r = int64_t(T) + g;
      const double q = multiplicity(m);
      diagonal[size_t(r)] += q;
      QP_add_rhs(type, 0, r, q * px);
      QP_add_rhs(type, 1, r, q * py);
    }
    return true;
  });
  // The diagonals first, then the off-diagonals, each pair written from both of its ends.
  for (uint64_t r = 0; r < n; ++r) {
    QP_add_entry(type, 0, int64_t(r), int64_t(r), diagonal[r]);
    QP_add_entry(type, 1, int64_t(r), int64_t(r), diagonal[r]);
  }
  auto off = [&](int64_t i, int64_t j, double w) {
    QP_add_entry(type, 0, i, j, -w);
    QP_add_entry(type, 1, i, j, -w);
  };
  design[step].components.for_each([&](hashref c, auto&) {
    if (cluster_of(c) >= 0) return;
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    const int64_t r = row_of(c, step);
    clusters.clear();
    for (const hashref m : *list) {
      if (cluster_of(m) >= 0) {
        clusters.add(cluster_of(m));
        continue;
      }
      const int64_t j = row_of(m, step);
      if (r >= 0 && j >= 0) off(r, j, 1.0);
    }
    if (r < 0) return;
    for (const auto& [g, m] : clusters.items) off(r, int64_t(T) + g, multiplicity(m));
  });
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const int64_t K = int64_t(T + k);
    for (const auto& [g, m] : otherclusters[k].items) off(K, int64_t(T) + g, multiplicity(m));
    for (const auto& [j, m] : neighbours[k].items) off(K, j, multiplicity(m));
  }
  return 1;
}

namespace {

// The weight of a net of p counted objects; star tells whether it becomes a star about its
// centroid instead of a clique.
using net_weight = double (*)(uint64_t p, bool& star);

// The clique and hybrid systems over the clusters, one walk: each net of two counted objects or
// more (its source and the members that count; a port's pin and its entries) is a clique of
// w(p), or a star of w(p) about its centroid. The measures put the clusters at the points
// clusterWH gives them.
void stamp_cellgroup_nets(int type, int step, const std::vector<double>& clusterWH, net_weight weight) {
  std::vector<int64_t> rows;
  netBB_record bb;
  cluster_net_lists lists;
  auto anchor = [&](int64_t r, double w) {
    QP_stamp_anchor(type, 0, r, w, bb.centroidx);
    QP_stamp_anchor(type, 1, r, w, bb.centroidy);
  };
  auto clique_pairs = [&](double w) {
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b) QP_stamp_edge_xy(type, rows[a], rows[b], w);
  };
  design[step].components.for_each([&](hashref c, auto&) {
    const hashref_list* list = cc_list(c, step);
    if (!list) return;
    lists.clear();
    const uint64_t p =
        counted_size(get_unique_cccomponenthash_net_BB_and_size_cellgroups(c, bb, clusterWH, lists, 0, step), lists);
    // A port's net is the port's; w(p) is infinite below two objects: such a net has no edge.
    if (bb.ionet == 1 || p < 2) return;
    bool star = false;
    const double w = weight(p, star);
    const int64_t i = object_row(c, step);
    if (star) anchor(i, w);
    rows.clear();
    for (size_t k = 0; k < list->size(); ++k) {
      if (ignored(lists, k)) continue;
      const int64_t j = object_row((*list)[k], step);
      rows.push_back(j);
      QP_stamp_edge_xy(type, i, j, w);
      if (star) anchor(j, w);
    }
    if (!star) clique_pairs(w);
  });
  for_each_port_list(step, [&](unsigned long k, const std::vector<ccport_entry>& list, double px, double py) {
    lists.clear();
    const uint64_t p = counted_size(get_moduleportscc_net_BB_and_size_cellgroups(k, bb, clusterWH, lists, 0, step),
                                    lists);
    if (p < 2) return true;
    bool star = false;
    const double w = weight(p, star);
    rows.clear();
    for (size_t e = 0; e < list.size(); ++e) {
      const ccport_entry& entry = list[e];
      if (entry.type != CC_ENTRY_COMPONENT || ignored(lists, e)) continue;
      const int64_t j = object_row(entry.ref, step);
      if (j < 0) continue;
      rows.push_back(j);
      QP_stamp_anchor(type, 0, j, w, px);
      QP_stamp_anchor(type, 1, j, w, py);
      if (star) anchor(j, w);
    }
    if (!star) clique_pairs(w);
    return true;
  });
}

}  // namespace

int QP_setup_clique_weights_cellgroups(int type, int, int, int, int, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!")) return 0;
  number_cellgroup_rows(step, true);
  if (!allocate_QPsystems(type, totalindexedcomponents + totalindexedgroups)) {
    release_cellgroup_tables(type);
    return 0;
  }
  stamp_cellgroup_nets(type, step, sclusterWH, [](uint64_t p, bool& star) {
    star = false;
    return 2.0 / double(p);
  });
  return 1;
}

int QP_resetup_hybrid_cellgroups(int type, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP HYBRID!")) return 0;
  if (!allocate_QPsystems(type, totalindexedcomponents + totalindexedgroups)) return 0;
  // Zero sizes: a cluster counts at its placed corner in the net's box and centroid.
  const std::vector<double> corners(2 * totalindexedgroups, 0.0);
  stamp_cellgroup_nets(type, step, corners, [](uint64_t p, bool& star) {
    star = p >= starccsize;
    return star ? 1.0 / double(p + 1) : 2.0 / double(p);
  });
  return 1;
}
