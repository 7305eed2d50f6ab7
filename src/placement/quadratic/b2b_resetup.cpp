#include "placement/quadratic/b2b_resetup.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/b2b_clique_nets.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"
#include "shell/cxsparse_library.h"

using namespace qp_internal;

namespace {

// The enumerator-based rebuilds stamp through the triplet store only.
bool refuse_dense(int type) {
  if (type != 0) return false;
  print_error("ERROR: GSL Dense Systems are not supported by the B2B Edge Enumeration - Cannot Re-Setup QP B2B!\n");
  return true;
}

// Every used component with a CC list whose net is its own (not a top-level port's), with its box.
template <class F>
void for_each_component_net(int step, F&& f) {
  netBB_record bb;
  design[step].components.for_each([&](hashref c, auto&) {
    if (!cc_list(c, step)) return;
    get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
    if (bb.ionet == 1) return;
    row_of(c, step);
    f(c, bb);
  });
}

// Every port, with its box; a port without a list gets its warning and no call.
template <class F>
void for_each_port_net(int step, F&& f) {
  netBB_record bb;
  for_each_port_list(step, [&](unsigned long k, const std::vector<ccport_entry>&, double, double) {
    get_moduleportscc_net_BB_and_size(k, bb, 0, step, B2B_rebuild_points(step));
    f(k, bb);
    return true;
  });
}

// The port nets of a B2B rebuild into tx and ty, in port order.
void stamp_port_nets(int step, int fs, cs_dl* tx, cs_dl* ty) {
  for_each_port_net(step, [&](unsigned long k, const netBB_record& bb) {
    if (const std::vector<ccport_entry>* list = port_list(k, fs)) {
      B2B_stamp_port_net_into(k, *list, bb, fs, tx, ty);
    } else {
      for (int d = 0; d < 2; ++d)
        print_warning("WARNING: Module Port %s has No Connected Components stored!\n", port_name(k, fs).c_str());
    }
  });
}

// The component nets of a B2B rebuild stamped slice by slice of the component table into each
// slice's own triplets, which are then appended to the systems' in slice order: the entries of
// the walk in table order, so the systems do not depend on the thread count. The slices go in
// waves, each appended before the next stamps into the same triplets, so that the copies held
// beside the systems stay a small share of them; the triplets are kept, emptied, for the next
// rebuild (a slice's grow once, not on every round). A net that has something to say (a component without a row or
// list, an edge count that does not add up) makes the whole pass give way to the walk on one
// thread, which says it in order: false then, the systems as they were.
// The port nets, which the rebuild stamps after the component nets, take one more slice of the
// first wave, into triplets of their own appended after the last wave's: a port's net may reach
// thousands of components, and on one thread after the waves they were a serial stretch of every
// rebuild. `ports` says whether they were stamped; when not (one had something to say, or the
// component nets gave way), their right-hand-side terms are taken back and the caller stamps them.
bool stamp_component_nets_in_slices(int step, int fs, bool& ports) {
  ports = false;
  cs_dl* systems[2] = {qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs};
  if (!systems[0] || !systems[1]) return false;
  const long start[2] = {systems[0]->nz, systems[1]->nz};
  // The boxes' cache is made before the workers read it.
  if (enableccBBs == 1 && !componentccBBshash[step]) init_componentccBBshash(step);
  auto& components = design[step].components;
  const uint64_t slices = table_slices(components), buckets = components.bucketcount() + 1;
  // Slice s's component nets stamped into tx and ty; false when a net had something to say.
  auto stamp_slice = [&](uint64_t s, cs_dl* tx, cs_dl* ty) {
    uint64_t first = 0, last = 0;
    slice_buckets(buckets, slices, s, first, last);
    const MessageHold hold;
    netBB_record bb;
    components.for_each_in(first, last, [&](hashref c, auto&) {
      if (!cc_list(c, step)) return;
      get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, step);
      if (bb.ionet == 1) return;
      row_of(c, step);
      if (const hashref_list* list = cc_list(c, fs))
        B2B_stamp_component_net_into(c, *list, bb, fs, tx, ty);
      else
        print_warning("WARNING: Component %s has No Connected Components stored!\n", component_name(c, fs).c_str());
    });
    return hold.dropped() == 0;
  };
  // A table of one slice (a small design's) stamps straight into the systems: the entries its
  // slice's triplets would hold, appended in the same order, without the copy.
  if (slices == 1) {
    if (stamp_slice(0, systems[0], systems[1])) return true;
    for (int d = 0; d < 2; ++d) systems[d]->nz = start[d];
    return false;
  }
  constexpr uint64_t kWave = 32;
  const long n = long(qpsystems->QPsystemorder);
  struct part {
    cs_dl* t[2] = {nullptr, nullptr};
    bool quiet = true;
    long at[2] = {0, 0};
  };
  bool quiet = true;
  // The ports' triplets: the pair after the waves' own, which no later wave takes.
  part portpart;
  const std::vector<double> rhsx = qpsystems->Bvector_X_cs, rhsy = qpsystems->Bvector_Y_cs;
  for (uint64_t w0 = 0; quiet && w0 < slices; w0 += kWave) {
    std::vector<part> parts(std::min(kWave, slices - w0));
    const bool first = w0 == 0;
    // Each slice's triplets are kept for the next wave and the next rebuild.
    cs_dl* const* kept = QP_slice_triplets(first ? kWave + 1 : parts.size(), uint64_t(n));
    if (!kept) {
      quiet = false;
      break;
    }
    for (size_t k = 0; k < parts.size(); ++k)
      for (int d = 0; d < 2; ++d) parts[k].t[d] = kept[2 * k + size_t(d)];
    if (first)
      for (int d = 0; d < 2; ++d) portpart.t[d] = kept[2 * kWave + size_t(d)];
    // The first wave's slice 0 is the ports' (the longest, so taken first).
    const uint64_t lead = first ? 1 : 0;
    run_slices(
        parts.size() + lead,
        [&](uint64_t k) {
          if (k < lead) {
            const MessageHold hold;
            stamp_port_nets(step, fs, portpart.t[0], portpart.t[1]);
            portpart.quiet = hold.dropped() == 0;
            return;
          }
          part& p = parts[k - lead];
          p.quiet = stamp_slice(w0 + k - lead, p.t[0], p.t[1]);
        },
        components.count());
    for (const part& p : parts) quiet = quiet && p.quiet;
    for (int d = 0; quiet && d < 2; ++d) {
      long total = systems[d]->nz;
      for (part& p : parts) {
        p.at[d] = total;
        total += p.t[d]->nz;
      }
      if (total > systems[d]->nzmax && !cxsparse::sprealloc(systems[d], total)) quiet = false;
    }
    if (quiet) {
      // Appended at their places, side by side.
      run_slices(parts.size(), [&](uint64_t k) {
        for (int d = 0; d < 2; ++d) {
          const cs_dl* t = parts[k].t[d];
          cs_dl* into = systems[d];
          std::copy(t->i, t->i + t->nz, into->i + parts[k].at[d]);
          std::copy(t->p, t->p + t->nz, into->p + parts[k].at[d]);
          std::copy(t->x, t->x + t->nz, into->x + parts[k].at[d]);
        }
      });
      for (int d = 0; d < 2; ++d) systems[d]->nz = parts.back().at[d] + parts.back().t[d]->nz;
    }
  }
  if (quiet && portpart.quiet && portpart.t[0] && portpart.t[1]) {
    ports = true;
    for (int d = 0; d < 2; ++d) {
      const long total = systems[d]->nz + portpart.t[d]->nz;
      if (total > systems[d]->nzmax && !cxsparse::sprealloc(systems[d], total)) ports = false;
    }
    for (int d = 0; ports && d < 2; ++d) {
      const cs_dl* t = portpart.t[d];
      cs_dl* into = systems[d];
      std::copy(t->i, t->i + t->nz, into->i + into->nz);
      std::copy(t->p, t->p + t->nz, into->p + into->nz);
      std::copy(t->x, t->x + t->nz, into->x + into->nz);
      into->nz += t->nz;
    }
  }
  if (!quiet)
    for (int d = 0; d < 2; ++d) systems[d]->nz = start[d];
  if (!ports) {
    qpsystems->Bvector_X_cs = rhsx;
    qpsystems->Bvector_Y_cs = rhsy;
  }
  return quiet;
}

}  // namespace

namespace {

// Both B2B drivers: the same entries in the same order, through the enumerators' walk. The
// incremental driver grows its triplets as it goes; the sized one has them sized by the entry
// counts of the last cache refresh (when there was one) instead of letting them grow by
// doubling, each growth copying and faulting in fresh pages. Both grow a triplet before a net
// that would overrun it (at most 4 entries per edge, 2p - 3 edges).
int rebuild_B2B(int type, int step) {
  if (!check_inputs(step, 4, kB2BModeError) || refuse_dense(type)) return 0;
  if (!allocate_QPsystems(type, totalindexedgroups + totalindexedcomponents,
                          qpsystems->QPmatrix_X_moduleportsedgesnum + qpsystems->QPmatrix_X_componentsedgesnum,
                          qpsystems->QPmatrix_Y_moduleportsedgesnum + qpsystems->QPmatrix_Y_componentsedgesnum))
    return 0;
  // Other types hold no triplets to stamp into.
  if (type < 1 || type > 4) return 1;
  const int fs = currentflowstep;
  B2B_cache_row_positions(fs);
  bool ports = false;
  if (!stamp_component_nets_in_slices(step, fs, ports))
    for_each_component_net(step, [&](hashref c, const netBB_record& bb) {
      // The walk reads the list of the current flow step, as the enumerators do.
      if (const hashref_list* list = cc_list(c, fs)) {
        B2B_stamp_component_net(c, *list, bb, fs);
      } else {
        for (int d = 0; d < 2; ++d)
          print_warning("WARNING: Component %s has No Connected Components stored!\n", component_name(c, fs).c_str());
      }
    });
  if (!ports) stamp_port_nets(step, fs, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs);
  B2B_drop_row_positions();
  return 1;
}

}  // namespace

int QP_resetup_B2B(int type, int, int, int, int, int step) { return rebuild_B2B(type, step); }

int QP_sized_matrix_resetup_B2B(int type, int, int, int, int, int step) { return rebuild_B2B(type, step); }

namespace {

// The all-clique-edges rebuild; with slacks every edge of a component's net carries the
// component's timing weight, a port edge its entry's, a pair of port entries its first entry's
// (the rule of the threaded builders too, so that both build the same systems).
int clique_rebuild(int type, int step, const slack_thresholds* slacks) {
  if (!check_inputs(step, 4, kB2BModeError)) return 0;
  if (!allocate_QPsystems(type, totalindexedgroups + totalindexedcomponents)) return 0;
  const double closeness = b2berrorthresholdcliqueeqmult * plsite.width;
  const int fs = currentflowstep;
  const b2b_internal::SystemStamps sink{type};
  auto weight = [&](hashref c) { return slacks ? get_component_timing_weight(step, c, *slacks) : 1.0; };
  std::vector<b2b_internal::CliqueObject> objs;
  for_each_component_net(step, [&](hashref c, const netBB_record& bb) {
    b2b_internal::clique_component_net(c, *cc_list(c, step), bb, weight(c), step, fs, closeness, objs, sink);
  });
  for_each_port_net(step, [&](unsigned long k, const netBB_record& bb) {
    b2b_internal::clique_port_net(k, *port_list(k, step), bb, fs, closeness, weight, objs, sink);
  });
  return 1;
}

}  // namespace

int QP_resetup_B2B_all_clique_edges(int type, int, int, int, int, int step) {
  return clique_rebuild(type, step, nullptr);
}

int QP_resetup_B2B_timing_weights_all_clique_edges(int type, int, int, int, int, int step, double maxslack,
                                                   double minslack, double threshold) {
  const slack_thresholds slacks{maxslack, minslack, threshold};
  return clique_rebuild(type, step, &slacks);
}

int QP_resetup_hybrid(int type, int step) {
  if (!check_inputs(step, 4, "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP HYBRID!")) return 0;
  if (!allocate_QPsystems(type, totalindexedcomponents)) return 0;
  std::vector<int64_t> rows;
  auto weight = [](uint64_t p, bool& star) {
    star = p >= starccsize;
    return star ? 1.0 / double(p + 1) : 2.0 / double(p);
  };
  auto anchor = [&](int64_t r, double w, const netBB_record& bb) {
    QP_stamp_anchor(type, 0, r, w, bb.centroidx);
    QP_stamp_anchor(type, 1, r, w, bb.centroidy);
  };
  auto clique_pairs = [&](double w) {
    for (size_t a = 0; a < rows.size(); ++a)
      for (size_t b = a + 1; b < rows.size(); ++b) QP_stamp_edge_xy(type, rows[a], rows[b], w);
  };
  for_each_component_net(step, [&](hashref c, const netBB_record& bb) {
    // 2/p is infinite below two objects: such a net has no edge.
    if (bb.size < 2) return;
    bool star = false;
    const double w = weight(bb.size, star);
    const int64_t i = get_componentindex(c);
    if (star) anchor(i, w, bb);
    const hashref_list& list = *cc_list(c, step);
    rows.clear();
    for (size_t k = 0; k < list.size(); ++k) {
      const int64_t j = row_of(list[k], step);
      rows.push_back(j);
      QP_stamp_edge_xy(type, i, j, w);
      if (star) anchor(j, w, bb);
    }
    if (!star) clique_pairs(w);
  });
  for_each_port_net(step, [&](unsigned long k, const netBB_record& bb) {
    if (bb.size < 2) return;
    bool star = false;
    const double w = weight(bb.size, star);
    double px = 0, py = 0;
    moduleport_point(k, step, px, py);
    rows.clear();
    for (const ccport_entry& e : *port_list(k, step)) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      const int64_t j = get_componentindex(e.ref);
      if (j < 0) continue;
      rows.push_back(j);
      QP_stamp_anchor(type, 0, j, w, px);
      QP_stamp_anchor(type, 1, j, w, py);
      if (star) anchor(j, w, bb);
    }
    if (!star) clique_pairs(w);
  });
  return 1;
}
