// The all-clique-edges form of the B2B model for one net, shared by the serial rebuild and the
// parallel ones: every pair with an object on a bound of the net (the driving component paired
// with each member, then the members pairwise, closer pairs than the clique-equality distance
// left out; a port net's components anchored to its pin when they are a bound). Entries go to a
// sink: edge(direction, i, j, w) and anchor(direction, i, w, c). Not an interface of the
// subsystem.
#pragma once

#include <cmath>
#include <type_traits>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_positions.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_setup_internal.h"
#include "placement/quadratic/qp_systems.h"

namespace b2b_internal {

// One object of a net: its row, reference point and the factor its edges carry (its timing
// weight in timed rebuilds, else 1, which leaves a weight's bits as they are).
struct CliqueObject {
  int64_t row;
  double x, y;
  double factor;
};

// The sink of the serial rebuilds: straight into the global systems of the type.
struct SystemStamps {
  int type;
  void edge(int d, int64_t i, int64_t j, double w) const { QP_stamp_edge(type, d, i, j, w); }
  void anchor(int d, int64_t i, double w, double c) const { QP_stamp_anchor(type, d, i, w, c); }
};

inline bool on_bound(double v, double lo, double hi) { return v == lo || v == hi; }

// Whether a sink's systems hold an object without a row as a fixed point (multi-level steps:
// the objects outside the step pull from where they stand); otherwise such an edge is dropped.
template <class Sink>
struct outside_is_fixed : std::false_type {};

// The edge between two objects of a net in direction d.
template <class Sink>
void object_edge(int d, const CliqueObject& a, const CliqueObject& b, double w, Sink& sink) {
  if (outside_is_fixed<std::remove_const_t<Sink>>::value && (a.row < 0 || b.row < 0)) {
    if (b.row >= 0) sink.anchor(d, b.row, w, d == 0 ? a.x : a.y);
    else if (a.row >= 0) sink.anchor(d, a.row, w, d == 0 ? b.x : b.y);
    return;
  }
  sink.edge(d, a.row, b.row, w);
}

// The member pairs of a net's objects (size: the net size the weights use). A pair gives an edge
// only when one of its objects is on a bound, so an object off every bound is paired only with
// the (few) objects on one, in index order: the edges of the pairs of all objects, in their
// order, in time linear in the net's size where the pairs are quadratic (a port net of 485
// components took 1.3 ms).
template <class Sink>
void clique_pairs(const std::vector<CliqueObject>& objs, const netBB_record& bb, uint64_t size, double closeness,
                  Sink& sink) {
  auto bound = [&](const CliqueObject& o) {
    return on_bound(o.x, bb.xmin, bb.xmax) || on_bound(o.y, bb.ymin, bb.ymax);
  };
  auto pair = [&](const CliqueObject& A, const CliqueObject& B) {
    if ((on_bound(A.x, bb.xmin, bb.xmax) || on_bound(B.x, bb.xmin, bb.xmax)) && std::fabs(A.x - B.x) > closeness)
      object_edge(0, A, B, B2B_edge_weight(A.x, B.x, size) * A.factor, sink);
    if ((on_bound(A.y, bb.ymin, bb.ymax) || on_bound(B.y, bb.ymin, bb.ymax)) && std::fabs(A.y - B.y) > closeness)
      object_edge(1, A, B, B2B_edge_weight(A.y, B.y, size) * A.factor, sink);
  };
  static thread_local std::vector<size_t> onbound;
  onbound.clear();
  for (size_t b = 0; b < objs.size(); ++b)
    if (bound(objs[b])) onbound.push_back(b);
  size_t next = 0;  // the first entry of onbound beyond a
  for (size_t a = 0; a < objs.size(); ++a) {
    while (next < onbound.size() && onbound[next] <= a) ++next;
    if (next > 0 && onbound[next - 1] == a) {
      for (size_t b = a + 1; b < objs.size(); ++b) pair(objs[a], objs[b]);
    } else {
      for (size_t k = next; k < onbound.size(); ++k) pair(objs[a], objs[onbound[k]]);
    }
  }
}

// A source's net: the source paired with each member (no closeness test), then the member pairs;
// every edge carries the source's factor.
template <class Sink>
void clique_source_net(const CliqueObject& self, const std::vector<CliqueObject>& objs, const netBB_record& bb,
                       uint64_t size, double closeness, Sink& sink) {
  for (const CliqueObject& m : objs) {
    if (on_bound(self.x, bb.xmin, bb.xmax) || on_bound(m.x, bb.xmin, bb.xmax))
      object_edge(0, self, m, B2B_edge_weight(self.x, m.x, size) * self.factor, sink);
    if (on_bound(self.y, bb.ymin, bb.ymax) || on_bound(m.y, bb.ymin, bb.ymax))
      object_edge(1, self, m, B2B_edge_weight(self.y, m.y, size) * self.factor, sink);
  }
  clique_pairs(objs, bb, size, closeness, sink);
}

// A port's net: each object anchored to the pin (px, py) when it is a bound, with its own
// factor, then the object pairs.
template <class Sink>
void clique_anchored_net(double px, double py, const std::vector<CliqueObject>& objs, const netBB_record& bb,
                         uint64_t size, double closeness, Sink& sink) {
  for (const CliqueObject& m : objs) {
    if (on_bound(m.x, bb.xmin, bb.xmax)) sink.anchor(0, m.row, B2B_edge_weight(px, m.x, size) * m.factor, px);
    if (on_bound(m.y, bb.ymin, bb.ymax)) sink.anchor(1, m.row, B2B_edge_weight(py, m.y, size) * m.factor, py);
  }
  clique_pairs(objs, bb, size, closeness, sink);
}

// The net of component c (its list non-empty, its box bb, not a port's net). factor multiplies
// every edge (the component's timing weight, or 1). A member without a row gets its ERROR line.
template <class Sink>
void clique_component_net(hashref c, const hashref_list& list, const netBB_record& bb, double factor, int step,
                          int fs, double closeness, std::vector<CliqueObject>& objs, Sink& sink) {
  if (bb.size < 2) return;
  const placement_position own = component_location(c, fs);
  const CliqueObject self{get_componentindex(c), own.x, own.y, factor};
  objs.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    const hashref m = list[i];
    const int64_t r = qp_internal::row_of(m, step);
    const placement_position p = component_location(m, fs);
    objs.push_back(CliqueObject{r, p.x, p.y, factor});
  }
  clique_source_net(self, objs, bb, bb.size, closeness, sink);
}

// The net of a port: its components with rows, each anchored to the pin when it is a bound, and
// their pairs. weight(c) gives a component's factor; a pair carries its first object's.
template <class Sink, class Factor>
void clique_port_net(uint64_t port, const std::vector<ccport_entry>& list, const netBB_record& bb, int fs,
                     double closeness, const Factor& weight, std::vector<CliqueObject>& objs, Sink& sink) {
  if (bb.size < 2) return;
  double px = 0, py = 0;
  moduleport_point(port, fs, px, py);
  objs.clear();
  for (const ccport_entry& e : list) {
    if (e.type != CC_ENTRY_COMPONENT) continue;
    const int64_t r = get_componentindex(e.ref);
    if (r < 0) continue;
    const placement_position p = component_location(e.ref, fs);
    objs.push_back(CliqueObject{r, p.x, p.y, weight(e.ref)});
  }
  clique_anchored_net(px, py, objs, bb, bb.size, closeness, sink);
}

}  // namespace b2b_internal
