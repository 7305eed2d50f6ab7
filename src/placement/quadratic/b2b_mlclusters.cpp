#include "placement/quadratic/b2b_mlclusters.h"

#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/b2b_clique_nets.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/thread_binding.h"
#include "shell/messages.h"
#include "shell/cxsparse_library.h"

using namespace qp_internal;

void prepare_mlplace_cc_tables(int step, int preserve) {
  if (CCstate[step] == CC_ALL) {
    park_cccomponenthash(step);
    extract_componenthash_connected_components(CC_GATEOUT, preserve, step);
  } else if (CCstate[step] == CC_GATEOUT) {
    park_cccomponenthash(step);
    extract_componenthash_connected_components(CC_ALL, preserve, step);
    unpark_cccomponenthash(step);
    if (!preserve) reset_cccomponenthash_placed_flag(step);
  } else {
    clear_cccomponenthash(step);
    extract_componenthash_connected_components(CC_ALL, preserve, step);
    park_cccomponenthash(step);
    extract_componenthash_connected_components(CC_GATEOUT, preserve, step);
  }
}

int64_t mlstep_effective_level(int step) {
  if (currentMLGPlevel != -2) return currentMLGPlevel;
  if (currentMLGPscope == -2) return 0;
  if (currentMLGPscope < 0 || uint64_t(currentMLGPscope) >= mlclusters[step].size()) return -1;
  return int64_t(mlcluster_level(uint64_t(currentMLGPscope), step)) - 1;
}

namespace {

int setup_step(int step, mlscopetables_record& t, bool groups) {
  renew_componentmlindexhash(t, step);
  int status = 1;
  if (currentMLGPlevel != -2)
    status = groups ? create_componentmlindexhash_level_cellgroups(int(currentMLGPlevel), step, t)
                    : create_componentmlindexhash_level(int(currentMLGPlevel), step, t);
  else if (currentMLGPscope >= 0)
    status = groups ? create_componentmlindexhash_scope_cellgroups(uint64_t(currentMLGPscope), step, t)
                    : create_componentmlindexhash_scope(uint64_t(currentMLGPscope), step, t);
  else
    print_plain("ERROR: Invalid MLGP State - Cannot Setup MLGP QP!\n");
  return status == 0 ? 1 : 0;
}

bool has_row(const mlscopetables_record& t, hashref c, int64_t& row) {
  row = -1;
  const auto& rows = *t.componentindexhash;
  if (!rows || c.bucket >= rows->bucketcount() || c.slot < 0 || c.slot >= rows->depth(c.bucket)) return false;
  row = (*rows)[c];
  return row >= 0 && uint64_t(row) < mlstep_order(t);
}

void cell_size(hashref c, int step, double& w, double& h) {
  w = h = 0;
  const ComponentRec& r = design[step].components[c];
  if (!r.libcell.none())
    if (const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot)) w = cell->width, h = cell->height;
  if (r.orientation >= 4 && r.orientation <= 7) std::swap(w, h);
}

void mark_placed(hashref c, int step) { mark_cc_component_placed(step, c); }

}  // namespace

// The rows come fresh (or put back as fresh) with the record's tables: a worker's record numbers
// into rows of its own, the serial record into the run-wide table.
int QP_setup_globals_only_mlclusters(int step, mlscopetables_record& t) { return setup_step(step, t, false); }

int QP_setup_globals_only_mlclusters_cellgroups(int step, mlscopetables_record& t) {
  return setup_step(step, t, true);
}

int64_t mlstep_component_row(const mlscopetables_record& t, hashref c) {
  int64_t row = -1;
  return has_row(t, c, row) ? row : -1;
}

void reset_fixed_components_in_mlstep(const mlscopetables_record& t, int step) {
  for (const plfixedcomponents_record& f : plfixedcomponents[step]) {
    if (mlstep_component_row(t, f.component) < 0) continue;
    ComponentRec& c = design[step].components[f.component];
    c.x = f.x;
    c.y = f.y;
  }
}

int get_component_scope_and_index_location_as_mlclusters_member(hashref c, int64_t level, int64_t& row, double& x,
                                                                 double& y, const mlscopetables_record& t,
                                                                 int step) {
  if (has_row(t, c, row)) {
    // The numbering puts the plain components first, then the step's clusters, then its
    // cell-group clusters, so the row names the object: no look-up of its type and id.
    const uint64_t r = uint64_t(row), nc = t.totalindexedcomponentsatmlscope;
    const uint64_t nm = t.totalindexedmlclustersatmlscope;
    if (r >= nc + nm && r - nc - nm < t.scopeclusters.size()) {
      cellgroup_cluster_point(t.scopeclusters[r - nc - nm], sclusterWH, step, x, y);
    } else if (r >= nc && r < nc + nm && r - nc < t.scopemlclusters.size()) {
      mlcluster_point(t.scopemlclusters[r - nc], step, x, y);
    } else {
      const placement_position p = component_location(c, step);
      x = p.x;
      y = p.y;
    }
    return 1;
  }
  row = -1;
  int64_t found = -1;
  const int64_t ml = level >= 0 ? get_component_mlcluster(c, int(level), found, step) : -1;
  if (ml >= 0) {
    mlcluster_point(uint64_t(ml), step, x, y);
    return 0;
  }
  const int64_t k = componentclusterindexhash ? get_componentclusterindex(c) : -1;
  if (k >= 0) {
    cellgroup_cluster_point(uint64_t(k), sclusterWH, step, x, y);
    return 0;
  }
  const placement_position p = component_location(c, step);
  x = p.x;
  y = p.y;
  return 0;
}

namespace {

// What the stamping callbacks of one rebuild read; one per thread, so that rebuilds of
// different scopes may run side by side.
struct ml_rebuild {
  const mlscopetables_record* t = nullptr;
  int64_t level = -1;
  bool timed = false;  // edges weighted by the step's timing weights
};
thread_local ml_rebuild current;

struct End {
  int64_t row = -1;
  double x = 0, y = 0;
};

End end_of(hashref c, int step) {
  End e;
  get_component_scope_and_index_location_as_mlclusters_member(c, current.level, e.row, e.x, e.y, *current.t, step);
  return e;
}

// The timing factor of a timed rebuild: the weight of the object standing for `e`.
double timing_factor(const End& e) { return current.timed ? mlstep_row_timing_weight(*current.t, e.row) : 1.0; }

// The entries of one slice of a sliced rebuild, by direction and part of the columns, each list
// in the order the walk makes them, and its right-hand-side terms in that order.
struct part_entry {
  uint32_t row, column;
  double value;
};
struct rhs_term {
  int64_t row;
  double value;
  int direction;
};
struct slice_stamps {
  std::vector<std::vector<part_entry>> parts;  // direction * parts + part
  std::vector<rhs_term> rhs;
};

// Where a slice of a sliced rebuild records (null: stamps go to the systems).
struct stamp_recorder {
  slice_stamps* slice = nullptr;
  uint64_t order = 0, partwidth = 1, parts = 1;
};
thread_local stamp_recorder recording;

void add_entry(int direction, int64_t row, int64_t column, double value) {
  if (!recording.slice) {
    QP_add_entry(1, direction, row, column, value);
    return;
  }
  // What QP_add_entry would refuse is dropped here already.
  if ((direction != 0 && direction != 1) || row < 0 || column < 0 || uint64_t(row) >= recording.order ||
      uint64_t(column) >= recording.order)
    return;
  recording.slice->parts[size_t(uint64_t(direction) * recording.parts + uint64_t(column) / recording.partwidth)]
      .push_back(part_entry{uint32_t(row), uint32_t(column), value});
}

void add_rhs(int direction, int64_t row, double value) {
  if (recording.slice)
    recording.slice->rhs.push_back(rhs_term{row, value, direction});
  else
    QP_add_rhs(1, direction, row, value);
}

void stamp_pair(const End& a, const End& b, int direction, uint64_t size, double factor) {
  const double ca = direction == 0 ? a.x : a.y, cb = direction == 0 ? b.x : b.y;
  if (a.row < 0 && b.row < 0) return;
  // Two ends of one object are one point: no force between them.
  if (a.row == b.row) return;
  const double w = B2B_edge_weight(ca, cb, size) * factor;
  if (a.row >= 0 && b.row >= 0) {
    add_entry(direction, a.row, a.row, w);
    add_entry(direction, a.row, b.row, -w);
    add_entry(direction, b.row, a.row, -w);
    add_entry(direction, b.row, b.row, w);
  } else if (b.row >= 0) {
    add_entry(direction, b.row, b.row, w);
    add_rhs(direction, b.row, w * ca);
  } else {
    add_entry(direction, a.row, a.row, w);
    add_rhs(direction, a.row, w * cb);
  }
}

// The ends of one net, each resolved at its first edge and kept for the net's other edges (of
// both directions): a bound takes part in an edge with every other member, and its lookup costs
// more than the edge. Position -1 is the net's source (a component, or a port's pin).
class net_ends {
 public:
  // `rows`: the rows of the first n ends, when known, and the source's.
  void start(hashref source, size_t n, int step, const int64_t* rows = nullptr, int64_t sourcerow = -1) {
    step_ = step;
    source_ = source;
    ends_.assign(n + 1, End{});
    known_.assign(n + 1, 0);
    if (!rows) return;
    for (size_t i = 0; i < n; ++i) ends_[i].row = rows[i];
    ends_[n].row = sourcerow;
    std::fill(known_.begin(), known_.end(), char(1));
  }
  // The points the net's box was measured at (as `rows`; NaN: not measured) for the ends in
  // another object of the step or outside it: the box measure and end_of place those alike. A
  // plain component's row is left to end_of, which reads no cell-group cluster for it.
  void take_points(const std::vector<placement_position>& points, uint64_t components) {
    if (points.size() != ends_.size()) return;
    for (size_t i = 0; i < points.size(); ++i) {
      if (known_[i] != 1 || std::isnan(points[i].x) || (ends_[i].row >= 0 && uint64_t(ends_[i].row) < components))
        continue;
      ends_[i].x = points[i].x;
      ends_[i].y = points[i].y;
      known_[i] = 2;
    }
  }
  // A port net: its pin is a fixed point with no row.
  void start_port(uint64_t port, size_t n, int step, const int64_t* rows = nullptr) {
    start(hashref{}, n, step, rows);
    moduleport_point(port, step, ends_[n].x, ends_[n].y);
    known_[n] = 2;
  }
  const End& at(int64_t k, hashref ref) {
    const size_t i = k < 0 ? ends_.size() - 1 : size_t(k);
    if (known_[i] != 2) {
      ends_[i] = end_of(k < 0 ? source_ : ref, step_);
      known_[i] = 2;
    }
    return ends_[i];
  }
  // An end's row alone: the point is looked up only for an edge that stamps.
  int64_t row(int64_t k, hashref ref) {
    const size_t i = k < 0 ? ends_.size() - 1 : size_t(k);
    if (known_[i] == 0) {
      has_row(*current.t, k < 0 ? source_ : ref, ends_[i].row);
      known_[i] = 1;
    }
    return ends_[i].row;
  }
  // Whether the edge (a, b) gives an entry: not with both ends fixed, nor between two ends of
  // one object (stamp_pair's rule, read from the rows alone).
  bool stamps(int64_t a, hashref refa, int64_t b, hashref refb) {
    const int64_t ra = row(a, refa), rb = row(b, refb);
    return ra != rb && (ra >= 0 || rb >= 0);
  }

 private:
  std::vector<End> ends_;
  std::vector<char> known_;  // 0 nothing resolved, 1 the row, 2 the row and the point
  hashref source_;
  int step_ = 0;
};

// An edge into the step takes the weight of its end inside it (b's when both are).
void component_edge(const End& a, const End& b, int direction, uint64_t size) {
  stamp_pair(a, b, direction, size, timing_factor(b.row >= 0 ? b : a));
}

// A port net's edge: between two components as above; from the pin only to an end in the step.
void port_edge(const End& a, const End& b, bool porta, bool portb, int direction, uint64_t size) {
  if (!porta && !portb) {
    component_edge(a, b, direction, size);
    return;
  }
  const End& e = porta ? b : a;
  if (e.row < 0) return;
  stamp_pair(a, b, direction, size, timing_factor(e));
}

}  // namespace

namespace {

// The checks every multi-level rebuild makes first, each with its line; true when all hold.
bool mlstep_rebuild_inputs(int step, const mlscopetables_record& t) {
  if (!moduleportscc[step]) {
    print_plain("ERROR: Module Ports CCs are Empty - Cannot Setup QP without Top-Level I/O Pins Placed!\n");
    return false;
  }
  if (!cccomponenthash[step]) {
    print_plain("ERROR: CCs are Empty - Cannot Setup QP without CCs Extracted!\n");
    return false;
  }
  if (!t.componentmlindexhash) {
    print_plain("ERROR: Multi-Level Components are Empty - Cannot Re-Setup QP B2B!\n");
    return false;
  }
  if (CCstate[step] != CC_GATEOUT) {
    print_plain("%s\n", kB2BModeError);
    return false;
  }
  if (!cccomponenthashaux[step]) {
    print_plain("ERROR: Auxiliary componentCCsALL do NOT exist - Cannot Re-Setup QP B2B!\n");
    return false;
  }
  return true;
}

bool scope_step(int step) {
  return currentMLGPlevel == -2 && currentMLGPscope >= 0 && uint64_t(currentMLGPscope) < mlclusters[step].size();
}

// The line a scope's rebuild starts with.
void print_scope_line(int step, int64_t level) {
  const mlclusters_record& r = mlclusters[step][size_t(currentMLGPscope)];
  print_plain("Multi-Level Cluster Scope Index: %lu, Level: %ld, Number of Members: %lu, Area: %.3fum^2, Origin (x, "
              "y): (%.3f, %.3f), Width, Height: (%.3f, %.3f)\n",
              (unsigned long)currentMLGPscope, long(level + 1),
              (unsigned long)r.members.size(), r.area, r.x, r.y,
              r.width, r.height);
}

// The net sources a rebuild of the step visits: in level mode every component; in scope mode
// (with its line) the scope's cells and their neighbours in componentCCsALL, each once.
template <class F>
void for_each_mlstep_source(int step, int64_t level, const mlscopetables_record& t, F&& source) {
  DesignStep& d = design[step];
  if (!scope_step(step)) {
    d.components.for_each([&](hashref c, auto&) { source(c); });
    return;
  }
  print_scope_line(step, level);
  std::vector<hashref> cells;
  get_mlcluster_cells(uint64_t(currentMLGPscope), cells, step);
  const auto& aux = *cccomponenthashaux[step];
  // Visited marks by generation, in a table kept with the record: a design-sized table made for
  // every rebuild of every scope would cost more than the scope's own nets.
  auto& seen = t.sourcestamps;
  if (!seen || seen->step() != step || seen->bucketcount() != d.components.bucketcount() + 1 ||
      ++t.sourcegeneration == 0) {
    if (!seen) seen = std::make_unique<SideTable<uint32_t>>(SideTableKind::Component, 0u, step);
    seen->build_like(d.components, step);
    t.sourcegeneration = 1;
  }
  const uint32_t generation = t.sourcegeneration;
  auto once = [&](hashref c) {
    if (c.bucket >= seen->bucketcount() || c.slot < 0 || c.slot >= seen->depth(c.bucket) ||
        (*seen)[c] == generation)
      return;
    (*seen)[c] = generation;
    source(c);
  };
  for (hashref c : cells) {
    if (c.bucket >= aux.bucketcount() || c.slot < 0 || c.slot >= aux.depth(c.bucket) || aux[c].cc.empty()) continue;
    once(c);
    for (const hashref m : aux[c].cc) once(m);
  }
}

// Whether a net whose end rows are `rows` can give an entry: an end in the step, and an end
// fixed outside it or in another object (two ends of one object are one point).
bool net_may_stamp(const int64_t* rows, size_t n) {
  int64_t first = -1;
  bool inside = false, apart = false;
  for (size_t i = 0; i < n && !(inside && apart); ++i) {
    if (rows[i] < 0) {
      apart = true;
    } else if (!inside) {
      first = rows[i];
      inside = true;
    } else if (rows[i] != first) {
      apart = true;
    }
  }
  return inside && apart;
}

// The nets the rebuilds of the step stamp (the record's, found by the first rebuild of its
// numbering): the sources in the order for_each_mlstep_source visits them, with their output
// port rules, and the ports with an entry in the step (or without a list, for the rebuild's
// warning); the end rows of each. A scope's rebuild prints its line each time.
void find_stamp_nets(int step, int64_t level, const mlscopetables_record& t) {
  if (t.stampnetsfound) {
    if (scope_step(step)) print_scope_line(step, level);
    return;
  }
  DesignStep& d = design[step];
  t.stampsources.clear();
  t.stampports.clear();
  t.stamprules.clear();
  t.stamprowsat.clear();
  std::vector<int64_t>& rows = t.stamprows;
  rows.clear();
  auto row_of = [&](hashref c) {
    int64_t row = -1;
    has_row(t, c, row);
    return row;
  };
  for_each_mlstep_source(step, level, t, [&](hashref c) {
    const hashref_list* list = d.components.valid(c) ? cc_list(c, step) : nullptr;
    if (!list) return;
    const size_t at = rows.size();
    for (const hashref m : *list) rows.push_back(row_of(m));
    rows.push_back(row_of(c));
    if (!net_may_stamp(rows.data() + at, rows.size() - at)) {
      rows.resize(at);
      return;
    }
    t.stampsources.push_back(c);
    t.stamprules.push_back(component_output_port_rule(c, step));
    t.stamprowsat.push_back(at);
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long k = 0; k < ports; ++k) {
    const std::vector<ccport_entry>* list = port_list(k, step);
    const size_t at = rows.size();
    bool inside = !list;
    for (size_t e = 0; list && e < list->size(); ++e) {
      rows.push_back((*list)[e].type == CC_ENTRY_COMPONENT ? row_of((*list)[e].ref) : -1);
      inside = inside || rows.back() >= 0;
    }
    rows.push_back(-1);
    if (!inside) {
      rows.resize(at);
      continue;
    }
    t.stampports.push_back(k);
    t.stamprowsat.push_back(at);
  }
  t.stamprowsat.push_back(rows.size());
  t.stampoutside.assign(rows.size(), numbered_net_rows::outside_end{});
  t.stampnetsfound = true;
}

// The box of the net a rebuild is about to stamp. Every pass moves the step's objects, so a
// cached box is of an earlier pass (its bounds pick the wrong pairs): the entry is measured
// afresh here, and so after a rebuild the cache holds the present boxes of the nets it stamped.
// `rule`: the component's output port rule, when known.
void fresh_net_box(hashref c, int64_t level, bool groups, netBB_record& bb, cluster_net_lists& lists, int step,
                   const output_port_rule* rule = nullptr, const numbered_net_rows* numbered = nullptr) {
  auto& cache = componentccBBshash[step];
  if (netbox_cache_on() && cache && c.bucket < cache->bucketcount() && c.slot >= 0 && c.slot < cache->depth(c.bucket))
    (*cache)[c].size = ~uint64_t(0);
  lists.clear();
  if (groups && rule)
    get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(c, int(level), bb, sclusterWH, lists, *rule, step,
                                                                     numbered);
  else if (groups)
    get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(c, int(level), bb, sclusterWH, lists, 0, step);
  else
    get_unique_cccomponenthash_net_BB_and_size_mlclusters(c, int(level), bb, lists, 0, step);
}

// A rebuild walks its nets in slices from this many sources on (a level's step, not a scope's
// neighbourhood, whose slices would cost more to hand over and merge than they save), in
// slices of kSourcesPerSlice.
constexpr uint64_t kSlicedRebuildSources = 16384;
constexpr uint64_t kSourcesPerSlice = 2048;

// The component nets of a rebuild, one source at a time, on the calling thread's stamping.
class component_net_walker {
 public:
  component_net_walker(int64_t level, int step) : level_(level), step_(step) {
    edge_ = [this](int64_t a, int64_t b, int direction, uint64_t size) {
      const hashref ra = a < 0 ? source_ : (*members_)[size_t(a)], rb = b < 0 ? source_ : (*members_)[size_t(b)];
      if (ends_.stamps(a, ra, b, rb)) component_edge(ends_.at(a, ra), ends_.at(b, rb), direction, size);
    };
  }
  component_net_walker(const component_net_walker&) = delete;
  component_net_walker& operator=(const component_net_walker&) = delete;

  // Source i of find_stamp_nets.
  void visit(const mlscopetables_record& t, size_t i) {
    const hashref c = t.stampsources[i];
    const hashref_list* list = cc_list(c, step_);
    if (!list) return;
    // The end rows found with the step's nets spare the measure its cluster look-ups (the
    // numbering and the measure stand the members at the same level).
    const int64_t* rows = t.stamprows.data() + t.stamprowsat[i];
    const numbered_net_rows numbered{rows, t.totalindexedcomponentsatmlscope, &t.scopemlclusters, &points_,
                                     t.stampoutside.data() + t.stamprowsat[i]};
    fresh_net_box(c, level_, true, bb_, lists_, step_, &t.stamprules[i], &numbered);
    if (bb_.size == 0 || bb_.ionet == 1) return;
    source_ = c;
    members_ = list;
    ends_.start(c, std::min<size_t>(list->size(), lists_.flags.size()), step_, rows, rows[list->size()]);
    if (lists_.flags.size() >= list->size()) ends_.take_points(points_, t.totalindexedcomponentsatmlscope);
    walk_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb_.xminindex, bb_.xmaxindex, 0, bb_.size,
                                                          lists_.flags.data(), lists_.flags.size(), 0, step_, edge_);
    walk_B2B_clique_edges_ignoreclustered_cccomponenthash(c.bucket, c.slot, bb_.yminindex, bb_.ymaxindex, 0, bb_.size,
                                                          lists_.flags.data(), lists_.flags.size(), 1, step_, edge_);
  }

 private:
  int64_t level_;
  int step_;
  netBB_record bb_;
  cluster_net_lists lists_;
  net_ends ends_;
  hashref source_;
  const hashref_list* members_ = nullptr;
  std::vector<placement_position> points_;
  B2B_position_edge edge_;
};

}  // namespace

// The storage of the sliced rebuilds of one numbering, kept from one rebuild to the next (made
// afresh, its pages would be faulted in and zeroed by every rebuild).
struct mlrebuild_scratch {
  std::vector<slice_stamps> slices;
  std::vector<cs_dl*> merged;             // direction * parts + part
  std::vector<qpsystems_record> mergers;  // the merge scratch of each
  mlrebuild_scratch() = default;
  mlrebuild_scratch(const mlrebuild_scratch&) = delete;
  mlrebuild_scratch& operator=(const mlrebuild_scratch&) = delete;
  ~mlrebuild_scratch() {
    for (cs_dl* m : merged) cxsparse::spfree(m);
  }
};

namespace {

// The column parts of a sliced rebuild: enough for the threads to share the merges, few enough
// that the merges' scratch (two arrays of the order each) stays small.
uint64_t column_parts(uint64_t order) {
  return std::clamp<uint64_t>((uint64_t(1) << 20) / std::max<uint64_t>(order, 1), 1, 32);
}

// Entry list k (direction * parts + part) of every slice, in slice order, into its triplet and
// merged there. False when the triplet cannot be had (the lists then go to the systems as they
// are).
bool merge_part(mlrebuild_scratch& s, uint64_t k, uint64_t order, const char* name) {
  uint64_t count = 0;
  for (const slice_stamps& slice : s.slices) count += slice.parts[k].size();
  cs_dl*& m = s.merged[k];
  if (m && uint64_t(m->nzmax) < count) {
    cxsparse::spfree(m);
    m = nullptr;
  }
  if (!m) m = cxsparse::spalloc(long(order), long(order), long(std::max<uint64_t>(count, 1)), 1, 1);
  if (!m) return false;
  m->m = m->n = long(order);
  m->nz = 0;
  for (const slice_stamps& slice : s.slices)
    for (const part_entry& e : slice.parts[k]) {
      m->i[m->nz] = long(e.row);
      m->p[m->nz] = long(e.column);
      m->x[m->nz] = e.value;
      ++m->nz;
    }
  const thread_binding<qpsystems_record> bound(qpsystems, s.mergers[k]);
  merge_triplet_duplicates(m, name);
  return true;
}

// A walk over `sources` cut into slices on the loop threads, walk(first, last) stamping sources
// first..last - 1. Each slice records its entries by direction and part of the columns; the
// systems then get part after part, each merged on its own, and the right-hand-side terms in
// slice order. Read slice after slice, a part's list holds the entries of its columns in the
// order of the serial walk, and the columns of a part meet no other: the merge of the whole
// triplet (by column, each column's entries in the order stamped) comes out the same to the
// bit at any thread count, and the merges run side by side instead of one long play-back.
template <class Walk>
void sliced_walk(mlrebuild_scratch& s, const std::vector<hashref>& sources, uint64_t order, Walk&& walk) {
  const uint64_t slices = std::min<uint64_t>(sources.size() / kSourcesPerSlice, 256);
  const uint64_t parts = column_parts(order), lists = 2 * parts;
  s.slices.resize(slices);
  for (slice_stamps& slice : s.slices) {
    slice.parts.resize(lists);
    for (std::vector<part_entry>& l : slice.parts) l.clear();
    slice.rhs.clear();
  }
  s.merged.resize(lists, nullptr);
  s.mergers.resize(lists);
  run_slices(slices, [&](uint64_t k) {
    recording = stamp_recorder{&s.slices[k], order, (order + parts - 1) / parts, parts};
    walk(part_begin(sources.size(), int(k), int(slices)), part_begin(sources.size(), int(k + 1), int(slices)));
    recording = stamp_recorder{};
  });
  std::vector<char> merged(lists, 0);
  run_slices(lists, [&](uint64_t k) { merged[k] = merge_part(s, k, order, k < parts ? "X" : "Y") ? 1 : 0; });
  for (uint64_t k = 0; k < lists; ++k) {
    const int d = k < parts ? 0 : 1;
    if (merged[k]) {
      const cs_dl* m = s.merged[k];
      for (long q = 0; q < m->nz; ++q) QP_add_entry(1, d, m->i[q], m->p[q], m->x[q]);
    } else {
      for (const slice_stamps& slice : s.slices)
        for (const part_entry& e : slice.parts[k]) QP_add_entry(1, d, e.row, e.column, e.value);
    }
  }
  for (const slice_stamps& slice : s.slices)
    for (const rhs_term& r : slice.rhs) QP_add_rhs(1, r.direction, r.row, r.value);
}

}  // namespace

int QP_resetup_B2B_mlclusters_cellgroups(int type, int step, const mlscopetables_record& t) {
  if (!mlstep_rebuild_inputs(step, t)) return 0;
  if (type == 0) {
    print_error("ERROR: GSL Dense Systems are not supported by the B2B Edge Enumeration - Cannot Re-Setup QP B2B!\n");
    return 0;
  }
  if (!allocate_QPsystems(type, mlstep_order(t))) return 0;
  if (type < 1 || type > 4) return 1;
  if (plmlclustersexist[step] == 2 && sclusterWH.empty()) get_clusters_WH(sclusterWH, step);
  const int64_t level = mlstep_effective_level(step);
  const ml_rebuild saved = current;
  // A timing-driven run weights the edges by the step's timing weights (renewed after every
  // analysis); the rounds before its loop run with GPtimingdriven 0, unweighted.
  const bool timed = GPtimingdriven == 1;
  current = ml_rebuild{&t, level, timed};
  component_net_walker walker(level, step);
  const int threads = placement_loop_threads();
  find_stamp_nets(step, level, t);
  const std::vector<hashref>& sources = t.stampsources;
  const uint64_t order = qpsystems->QPsystemorder;
  if (threads <= 1 || sources.size() < kSlicedRebuildSources || order > UINT32_MAX) {
    for (size_t i = 0; i < sources.size(); ++i) walker.visit(t, i);
  } else {
    // Each source's cache entry is its own; the table is made before the threads share it.
    if (netbox_cache_on() && !componentccBBshash[step]) init_componentccBBshash(step);
    if (!t.rebuildscratch) t.rebuildscratch = std::make_shared<mlrebuild_scratch>();
    sliced_walk(*t.rebuildscratch, sources, order, [&](uint64_t first, uint64_t last) {
      const ml_rebuild outer = current;
      current = ml_rebuild{&t, level, timed};
      component_net_walker w(level, step);
      for (uint64_t i = first; i < last; ++i) w.visit(t, size_t(i));
      current = outer;
    });
  }
  netBB_record bb;
  cluster_net_lists lists;
  struct {
    net_ends ends;
    const std::vector<ccport_entry>* entries = nullptr;
  } net;
  const B2B_position_edge port_net_edge = [&net](int64_t a, int64_t b, int direction, uint64_t size) {
    const hashref ra = a < 0 ? hashref{} : (*net.entries)[size_t(a)].ref;
    const hashref rb = b < 0 ? hashref{} : (*net.entries)[size_t(b)].ref;
    if (net.ends.stamps(a, ra, b, rb)) port_edge(net.ends.at(a, ra), net.ends.at(b, rb), a < 0, b < 0, direction, size);
  };
  for (size_t j = 0; j < t.stampports.size(); ++j) {
    const uint64_t k = t.stampports[j];
    lists.clear();
    get_moduleportscc_net_BB_and_size_mlclusters_cellgroups(k, int(level), bb, sclusterWH, lists, 0, step);
    if (bb.size == 0) continue;
    const std::vector<ccport_entry>* list = port_list(k, step);
    if (!list) {
      print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port_name(k, step).c_str());
      continue;
    }
    net.entries = list;
    net.ends.start_port(k, list->size(), step, t.stamprows.data() + t.stamprowsat[sources.size() + j]);
    walk_B2B_clique_edges_ignoreclustered_moduleportscc(k, bb.xminindex, bb.xmaxindex, bb.size, lists.flags.data(),
                                                        lists.flags.size(), 0, step, port_net_edge);
    walk_B2B_clique_edges_ignoreclustered_moduleportscc(k, bb.yminindex, bb.ymaxindex, bb.size, lists.flags.data(),
                                                        lists.flags.size(), 1, step, port_net_edge);
  }
  current = saved;
  return 1;
}

int get_component_scope_index_location_and_timing_weight_as_mlclusters_member(hashref c, int64_t level, int64_t& row,
                                                                               double& x, double& y, double& weight,
                                                                               const mlscopetables_record& t,
                                                                               int step) {
  const int inside = get_component_scope_and_index_location_as_mlclusters_member(c, level, row, x, y, t, step);
  weight = inside ? mlstep_row_timing_weight(t, row) : 1.0;
  return inside;
}

namespace {

// The sink of the multi-level systems: an object outside the step is a fixed point.
struct MLStamps : b2b_internal::SystemStamps {};

}  // namespace

template <>
struct b2b_internal::outside_is_fixed<MLStamps> : std::true_type {};

namespace {

// The all-clique-edges rebuild of a step: every object resolved by the member lookup (outside
// the step a fixed point at its representative's point); `timed`: every edge of a net times the
// weight of its source's object from the step's lists, a port edge its entry's, a pair of port
// entries its first entry's, as in the flat and clustered timed rebuilds.
int ml_clique_rebuild(int type, int step, const mlscopetables_record& t, bool groups, bool timed) {
  if (!mlstep_rebuild_inputs(step, t)) return 0;
  if (!allocate_QPsystems(type, mlstep_order(t))) return 0;
  if (groups && plmlclustersexist[step] == 2 && sclusterWH.empty()) get_clusters_WH(sclusterWH, step);
  const int64_t level = mlstep_effective_level(step);
  const double closeness = b2berrorthresholdcliqueeqmult * plsite.width;
  const MLStamps sink{{type}};
  auto object = [&](hashref c, bool weighed) {
    b2b_internal::CliqueObject o{-1, 0, 0, 1.0};
    double w = 1.0;
    get_component_scope_index_location_and_timing_weight_as_mlclusters_member(c, level, o.row, o.x, o.y, w, t, step);
    if (timed && weighed) o.factor = w;
    return o;
  };
  // uniquifyclusterccs 0 weighs a net by every member met, an object's repeats too.
  auto counted = [](uint64_t measured, const cluster_net_lists& lists) {
    return uniquifyclusterccs == 1 ? measured : uint64_t(lists.flags.size()) + 1;
  };
  auto ignored = [](const cluster_net_lists& lists, size_t k) { return k < lists.flags.size() && lists.flags[k] == 1; };
  DesignStep& d = design[step];
  netBB_record bb;
  cluster_net_lists lists;
  std::vector<b2b_internal::CliqueObject> objs;
  for_each_mlstep_source(step, level, t, [&](hashref c) {
    const hashref_list* list = d.components.valid(c) ? cc_list(c, step) : nullptr;
    if (!list) return;
    fresh_net_box(c, level, groups, bb, lists, step);
    if (bb.size == 0 || bb.ionet == 1) return;
    const uint64_t p = counted(bb.size, lists);
    if (p < 2) return;
    const b2b_internal::CliqueObject self = object(c, true);
    bool any = self.row >= 0;
    objs.clear();
    for (size_t j = 0; j < list->size(); ++j) {
      if (ignored(lists, j)) continue;
      b2b_internal::CliqueObject o = object((*list)[j], false);
      o.factor = self.factor;
      any = any || o.row >= 0;
      objs.push_back(o);
    }
    // A net wholly outside the step moves nothing in it.
    if (any) b2b_internal::clique_source_net(self, objs, bb, p, closeness, sink);
  });
  const unsigned long ports = QP_port_count(step);
  for (unsigned long k = 0; k < ports; ++k) {
    lists.clear();
    if (groups)
      get_moduleportscc_net_BB_and_size_mlclusters_cellgroups(k, int(level), bb, sclusterWH, lists, 0, step);
    else
      get_moduleportscc_net_BB_and_size_mlclusters(k, int(level), bb, lists, 0, step);
    if (bb.size == 0) continue;
    const std::vector<ccport_entry>* list = port_list(k, step);
    if (!list) {
      print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port_name(k, step).c_str());
      continue;
    }
    const uint64_t p = counted(bb.size, lists);
    if (p < 2) continue;
    double px = 0, py = 0;
    moduleport_point(k, step, px, py);
    objs.clear();
    for (size_t e = 0; e < list->size(); ++e) {
      if ((*list)[e].type != CC_ENTRY_COMPONENT || ignored(lists, e)) continue;
      // An entry outside the step gets no pin edge (its anchor has no row) but pulls the others.
      objs.push_back(object((*list)[e].ref, true));
    }
    b2b_internal::clique_anchored_net(px, py, objs, bb, p, closeness, sink);
  }
  return 1;
}

}  // namespace

int QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges(int type, int step, const mlscopetables_record& t) {
  return ml_clique_rebuild(type, step, t, true, false);
}

int QP_resetup_B2B_mlclusters_all_clique_edges(int type, int step, const mlscopetables_record& t) {
  return ml_clique_rebuild(type, step, t, false, false);
}

int QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges(int type, int step,
                                                                         const mlscopetables_record& t) {
  return ml_clique_rebuild(type, step, t, true, true);
}

int QP_resetup_B2B_timing_weights_mlclusters_all_clique_edges(int type, int step, const mlscopetables_record& t) {
  return ml_clique_rebuild(type, step, t, false, true);
}

std::vector<double> mlstep_object_sizes(const mlscopetables_record& t, int step) {
  const uint64_t nc = t.totalindexedcomponentsatmlscope, nm = t.totalindexedmlclustersatmlscope;
  const uint64_t n = mlstep_order(t), g = sclusterWH.size() / 2;
  std::vector<double> wh(2 * n, 0.0);
  for (uint64_t i = 0; i < nc && i < t.scopemlcomponenthash.size(); ++i)
    cell_size(t.scopemlcomponenthash[i], step, wh[i], wh[n + i]);
  for (uint64_t j = 0; j < nm && j < t.scopemlclusters.size(); ++j) {
    const mlclusters_record& r = mlclusters[step][size_t(t.scopemlclusters[j])];
    wh[nc + j] = r.width;
    wh[n + nc + j] = r.height;
  }
  for (uint64_t j = 0; j < t.scopeclusters.size() && nc + nm + j < n; ++j) {
    const uint64_t k = t.scopeclusters[j];
    if (k >= g) continue;
    wh[nc + nm + j] = sclusterWH[k];
    wh[n + nc + nm + j] = sclusterWH[g + k];
  }
  return wh;
}

void get_mlstep_points(const mlscopetables_record& t, int step, std::vector<double>& x, std::vector<double>& y) {
  const uint64_t nc = t.totalindexedcomponentsatmlscope, nm = t.totalindexedmlclustersatmlscope;
  const uint64_t n = mlstep_order(t);
  x.assign(n, 0.0);
  y.assign(n, 0.0);
  for (uint64_t i = 0; i < nc && i < t.scopemlcomponenthash.size(); ++i) {
    const placement_position p = component_location(t.scopemlcomponenthash[i], step);
    x[i] = p.x;
    y[i] = p.y;
  }
  for (uint64_t j = 0; j < nm && j < t.scopemlclusters.size(); ++j)
    mlcluster_point(t.scopemlclusters[j], step, x[nc + j], y[nc + j]);
  for (uint64_t j = 0; j < t.scopeclusters.size() && nc + nm + j < n; ++j)
    cellgroup_cluster_point(t.scopeclusters[j], sclusterWH, step, x[nc + nm + j], y[nc + nm + j]);
}

void set_mlclusters_members_origin_from_points(const mlscopetables_record& t, int step, const double* x,
                                               const double* y) {
  const uint64_t nc = t.totalindexedcomponentsatmlscope, nm = t.totalindexedmlclustersatmlscope;
  const uint64_t n = mlstep_order(t);
  const bool centre = placementlocationreference == 1;
  const std::vector<double> wh = mlstep_object_sizes(t, step);
  for (uint64_t i = 0; i < nc && i < t.scopemlcomponenthash.size(); ++i) {
    const hashref c = t.scopemlcomponenthash[i];
    ComponentRec& r = design[step].components[c];
    r.x = x[i] - (centre ? wh[i] / 2 : 0);
    r.y = y[i] - (centre ? wh[n + i] / 2 : 0);
    mark_placed(c, step);
  }
  for (uint64_t j = 0; j < nm && j < t.scopemlclusters.size(); ++j) {
    mlclusters_record& r = mlclusters[step][size_t(t.scopemlclusters[j])];
    r.x = x[nc + j] - (centre ? r.width / 2 : 0);
    r.y = y[nc + j] - (centre ? r.height / 2 : 0);
    r.placed = 1;
  }
  for (uint64_t j = 0; j < t.scopeclusters.size() && nc + nm + j < n; ++j) {
    const uint64_t r = nc + nm + j;
    set_cellgroup_cluster_corner(t.scopeclusters[j], step, x[r] - (centre ? wh[r] / 2 : 0),
                                 y[r] - (centre ? wh[n + r] / 2 : 0));
  }
}

void set_mlclusters_members_origin_from_QPx_QPy_vectors(int type, const mlscopetables_record& t, int step) {
  const uint64_t n = mlstep_order(t);
  std::vector<double> x(n), y(n);
  for (uint64_t r = 0; r < n; ++r)
    if (!solved_position(type, r, x[r], y[r])) return;
  set_mlclusters_members_origin_from_points(t, step, x.data(), y.data());
}

void set_mlclusters_members_location_as_scope_area_centre_for_B2B(const mlscopetables_record& t, int step) {
  const uint64_t n = mlstep_order(t);
  const double cx = t.mlscopexoffset + t.mlscopeareax / 2, cy = t.mlscopeyoffset + t.mlscopeareay / 2;
  // Reference points at the centre: in corner mode the corners go there, as in the flat runs.
  const std::vector<double> x(n, cx), y(n, cy);
  set_mlclusters_members_origin_from_points(t, step, x.data(), y.data());
}

int QP_solve_mlclusters_cellgroups(int type, int step, const mlscopetables_record& t) {
  const uint64_t n = mlstep_order(t);
  if (n == 0) {
    print_error("ERROR: No Placeable Components Numbered - Cannot Solve QP.\n");
    return 0;
  }
  qp_rows_frame frame;
  frame.wh = mlstep_object_sizes(t, step);
  get_mlstep_points(t, step, frame.startx, frame.starty);
  frame.x = t.mlscopexoffset;
  frame.y = t.mlscopeyoffset;
  frame.width = t.mlscopeareax;
  frame.height = t.mlscopeareay;
  return QP_solve_rows_in_frame(type, n, frame, step);
}

void set_mlclusters_members_location_as_scope_mlclusters_parents_location(const mlscopetables_record& t, int step) {
  for (uint64_t m : t.scopemlclusters) {
    const mlclusters_record& r = mlclusters[step][size_t(m)];
    set_mlcluster_members_location_as_parent_location(m, step, r.x, r.y);
  }
}

namespace {

// Whether every cache entry stored since the last full renewal is marked (stored_netbox_marks):
// from a scope's full renewal on, until a level's, which measures the whole design.
bool storestracked = false;

}  // namespace

void update_componentccBBshash_mlclusters_cellgroups(int step) {
  if (enableccBBs != 1) return;
  GPcurrenteffectivelevel = int(mlstep_effective_level(step));
  // The boxes depend on the level as much as on the positions: nothing measured before stays.
  // Within a walk of scopes the entries that hold a box are those stored since the last renewal
  // (the scope before's cells, the nets the rebuilds stamped): those alone are made stale, not
  // every entry of the design once per step.
  const bool scope = scope_step(step);
  std::vector<hashref> stored;
  if (scope && storestracked && componentccBBshash[step] && cccomponenthash[step] &&
      take_stored_netbox_entries(step, stored)) {
    CCBBTable& cache = *componentccBBshash[step];
    const CCComponentTable& cc = *cccomponenthash[step];
    for (hashref c : stored)
      if (!cc[c].cc.empty()) cache[c].size = ~uint64_t(0);
  } else {
    reset_componentccBBshash(step);
    clear_stored_netbox_marks(step);
  }
  storestracked = scope;
  create_componentccBBshash_mlclusters_cellgroups(step);
}
