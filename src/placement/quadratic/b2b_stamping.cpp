#include "placement/quadratic/b2b_stamping.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/placement_threads.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pass_points.h"
#include "placement/quadratic/b2b_walk.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_systems.h"
#include "shell/messages.h"
#include "timing/propagation/timing_weights.h"
#include "shell/cxsparse_library.h"

double B2B_edge_weight(double a, double b, uint64_t size) {
  const double floor = b2berrorthresholdmult * plsite.width;
  return 2.0 / (double(size - 1) * std::max(std::fabs(a - b), floor));
}

namespace {

// The reference points of the rows while a rebuild runs, so that an edge end costs one index
// lookup; empty outside a rebuild (then each end is measured on its own). x and y side by side:
// an end's two coordinates come with one memory access.
std::vector<placement_position> rowpoints;
// The components' and top-level pins' points while a rebuild runs; null outside one.
std::shared_ptr<const pass_points> rebuildpoints;

}  // namespace

const pass_points* B2B_rebuild_points(int step) {
  return rebuildpoints && rebuildpoints->step() == step ? rebuildpoints.get() : nullptr;
}

void B2B_cache_row_positions(int step) {
  rebuildpoints = points_for(step);
  rowpoints.assign(totalindexedcomponents, placement_position{0.0, 0.0});
  // Every row is numbered once, so the slices write apart.
  auto& components = design[step].components;
  const pass_points& points = *rebuildpoints;
  for_each_sliced(components, table_slices(components), [&](uint64_t, hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || uint64_t(r) >= rowpoints.size()) return;
    rowpoints[size_t(r)] = points.at(c);
  });
}

void B2B_drop_row_positions() {
  std::vector<placement_position>().swap(rowpoints);
  rebuildpoints.reset();
}

namespace {

// Where the entries of one callback go.
enum class Sink { arrays, triplets };

struct End {
  int64_t row = -1;
  double coord = 0;
};

End component_end(uint64_t bucket, int slot, int direction, int step) {
  const hashref c{bucket, slot};
  const int64_t r = get_componentindex(c);
  if (r >= 0 && uint64_t(r) < rowpoints.size()) {
    const placement_position& p = rowpoints[size_t(r)];
    return End{r, direction == 0 ? p.x : p.y};
  }
  const placement_position p = component_location(c, step);
  return End{r, direction == 0 ? p.x : p.y};
}

double port_coord(uint64_t port, int direction, int step) {
  double x = 0, y = 0;
  if (const pass_points* pins = B2B_rebuild_points(step))
    pins->pin(port, x, y);
  else
    moduleport_point(port, step, x, y);
  return direction == 0 ? x : y;
}

void put(Sink sink, int direction, int64_t row, int64_t column, double value, uint64_t* counter, uint64_t* rows,
         uint64_t* columns, double* values) {
  if (row < 0 || column < 0) return;
  if (sink == Sink::triplets) {
    QP_add_entry(1, direction, row, column, value);
    return;
  }
  const uint64_t n = (*counter)++;
  rows[n] = uint64_t(row);
  columns[n] = uint64_t(column);
  values[n] = value;
}

double timing_factor(uint64_t bucket, int slot, int step) {
  return get_component_timing_weight(step, hashref{bucket, slot},
                                     slack_thresholds{tdmaxslack, tdminslack, tdslackthreshold});
}

void component_edge(Sink sink, bool timed, uint64_t abucket, int aslot, uint64_t bbucket, int bslot, int direction,
                    uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values, int step) {
  if (direction != 0 && direction != 1) return;
  const End a = component_end(abucket, aslot, direction, step);
  const End b = component_end(bbucket, bslot, direction, step);
  // An edge with an end that has no row would anchor the other end to 0: dropped whole.
  if (a.row < 0 || b.row < 0) return;
  double w = B2B_edge_weight(a.coord, b.coord, size);
  if (timed) w *= timing_factor(abucket, aslot, step);
  put(sink, direction, a.row, a.row, w, counter, rows, columns, values);
  put(sink, direction, a.row, b.row, -w, counter, rows, columns, values);
  put(sink, direction, b.row, a.row, -w, counter, rows, columns, values);
  put(sink, direction, b.row, b.row, w, counter, rows, columns, values);
}

void port_edge(Sink sink, bool timed, uint64_t a, int aslot, uint64_t b, int bslot, int aportflag, int bportflag,
               int direction, uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values,
               int step) {
  if (aportflag != -1 && bportflag != -1) {
    component_edge(sink, timed, a, aslot, b, bslot, direction, size, counter, rows, columns, values, step);
    return;
  }
  if (direction != 0 && direction != 1) return;
  const bool portfirst = aportflag == -1;
  const uint64_t port = portfirst ? a : b;
  const uint64_t cb = portfirst ? b : a;
  const int cs = portfirst ? bslot : aslot;
  const End c = component_end(cb, cs, direction, step);
  if (c.row < 0) return;
  const double pc = port_coord(port, direction, step);
  double w = B2B_edge_weight(c.coord, pc, size);
  if (timed) w *= timing_factor(cb, cs, step);
  put(sink, direction, c.row, c.row, w, counter, rows, columns, values);
  QP_add_rhs(1, direction, c.row, w * pc);
}

}  // namespace

void B2B_components_edge_add_to_QPmatrix(uint64_t ab, int as, uint64_t bb, int bs, int d, uint64_t size,
                                         uint64_t* counter, uint64_t* rows, uint64_t* columns, double* values,
                                         int step) {
  component_edge(Sink::arrays, false, ab, as, bb, bs, d, size, counter, rows, columns, values, step);
}
void B2B_moduleports_edge_add_to_QPmatrix(uint64_t a, int as, uint64_t b, int bs, int af, int bf, int d,
                                          uint64_t size, uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                          double* values, int step) {
  port_edge(Sink::arrays, false, a, as, b, bs, af, bf, d, size, counter, rows, columns, values, step);
}
void B2B_components_edge_add_to_QPmatrix_timing_weight(uint64_t ab, int as, uint64_t bb, int bs, int d, uint64_t size,
                                                       uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                                       double* values, int step) {
  component_edge(Sink::arrays, true, ab, as, bb, bs, d, size, counter, rows, columns, values, step);
}
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight(uint64_t a, int as, uint64_t b, int bs, int af, int bf,
                                                        int d, uint64_t size, uint64_t* counter, uint64_t* rows,
                                                        uint64_t* columns, double* values, int step) {
  port_edge(Sink::arrays, true, a, as, b, bs, af, bf, d, size, counter, rows, columns, values, step);
}
void B2B_components_edge_add_to_QPmatrix_incremental(uint64_t ab, int as, uint64_t bb, int bs, int d, uint64_t size,
                                                     uint64_t* counter, uint64_t* rows, uint64_t* columns,
                                                     double* values, int step) {
  component_edge(Sink::triplets, false, ab, as, bb, bs, d, size, counter, rows, columns, values, step);
}
void B2B_moduleports_edge_add_to_QPmatrix_incremental(uint64_t a, int as, uint64_t b, int bs, int af, int bf, int d,
                                                      uint64_t size, uint64_t* counter, uint64_t* rows,
                                                      uint64_t* columns, double* values, int step) {
  port_edge(Sink::triplets, false, a, as, b, bs, af, bf, d, size, counter, rows, columns, values, step);
}
void B2B_components_edge_add_to_QPmatrix_timing_weight_incremental(uint64_t ab, int as, uint64_t bb, int bs, int d,
                                                                   uint64_t size, uint64_t* counter, uint64_t* rows,
                                                                   uint64_t* columns, double* values, int step) {
  component_edge(Sink::triplets, true, ab, as, bb, bs, d, size, counter, rows, columns, values, step);
}
void B2B_moduleports_edge_add_to_QPmatrix_timing_weight_incremental(uint64_t a, int as, uint64_t b, int bs, int af,
                                                                    int bf, int d, uint64_t size, uint64_t* counter,
                                                                    uint64_t* rows, uint64_t* columns,
                                                                    double* values, int step) {
  port_edge(Sink::triplets, true, a, as, b, bs, af, bf, d, size, counter, rows, columns, values, step);
}

namespace {

// One net's positions as the net stampers read them: row, reference point and component of
// each list position (and of the source at the back), and whether it takes part in edges.
struct NetEnds {
  std::vector<int64_t> row;
  std::vector<placement_position> at;
  std::vector<hashref> ref;
  std::vector<char> member;
  void resize(size_t n) {
    row.resize(n);
    at.resize(n);
    ref.resize(n);
    member.resize(n);
  }
};
// Each thread's own: rebuilds stamp slices of the component nets side by side.
thread_local NetEnds ends;

// What component_end gives, for an end that is a component.
void take_end(size_t k, hashref c, int step) {
  const int64_t r = get_componentindex(c);
  ends.row[k] = r;
  ends.ref[k] = c;
  ends.at[k] = r >= 0 && uint64_t(r) < rowpoints.size() ? rowpoints[size_t(r)] : component_location(c, step);
}

// Room for `more` entries past the triplet's count: a short triplet doubles at least, as
// cs_dl_entry grows it. False when it cannot grow (then nothing is written).
bool room_for(cs_dl* t, uint64_t more) {
  if (uint64_t(t->nz) + more <= uint64_t(t->nzmax)) return true;
  const uint64_t want = std::max<uint64_t>(uint64_t(t->nz) + more, 2 * uint64_t(t->nzmax));
  return cxsparse::sprealloc(t, long(want)) != 0;
}

inline void append(cs_dl* t, int64_t row, int64_t column, double value) {
  const long k = t->nz++;
  t->i[k] = row;
  t->p[k] = column;
  t->x[k] = value;
}

// What the stamping callbacks write for the edge (a, b), its ends given as list positions (-1
// the source, which stands at position `source` of `ends`). In a port net the source is the
// port: its placed pin's point, read once a net; without placed pins the point is read per edge
// as the callbacks read it, with their warning each time.
struct NetStamp {
  int direction;
  uint64_t size;
  double floor;
  bool timed;
  int step;
  size_t source;
  cs_dl* t;
  std::vector<double>* rhs;
  uint64_t port;  // the source port of a port net, else ~0
  bool portplaced;
  double portx, porty;

  double coord(size_t k) const { return direction == 0 ? ends.at[k].x : ends.at[k].y; }
  double weight(double a, double b) const { return 2.0 / (double(size - 1) * std::max(std::fabs(a - b), floor)); }

  void operator()(int64_t a, int64_t b) const {
    const size_t ka = a < 0 ? source : size_t(a), kb = b < 0 ? source : size_t(b);
    const bool porta = a < 0 && port != ~uint64_t(0), portb = b < 0 && port != ~uint64_t(0);
    if (!porta && !portb) {
      // An edge with an end that has no row would anchor the other end to 0: dropped whole.
      const int64_t ra = ends.row[ka], rb = ends.row[kb];
      if (ra < 0 || rb < 0 || uint64_t(ra) >= qpsystems->QPsystemorder || uint64_t(rb) >= qpsystems->QPsystemorder)
        return;
      double w = weight(coord(ka), coord(kb));
      if (timed) w *= timing_factor(ends.ref[ka].bucket, ends.ref[ka].slot, step);
      append(t, ra, ra, w);
      append(t, ra, rb, -w);
      append(t, rb, ra, -w);
      append(t, rb, rb, w);
      return;
    }
    const size_t kc = porta ? kb : ka;
    const int64_t r = ends.row[kc];
    if (r < 0 || uint64_t(r) >= qpsystems->QPsystemorder) return;
    const double pc = portplaced ? (direction == 0 ? portx : porty) : port_coord(port, direction, step);
    double w = weight(coord(kc), pc);
    if (timed) w *= timing_factor(ends.ref[kc].bucket, ends.ref[kc].slot, step);
    append(t, r, r, w);
    if (uint64_t(r) < rhs->size()) (*rhs)[size_t(r)] += w * pc;
  }
};

// Both directions of one net whose positions are in `ends` (source at position n), into the
// triplets tx and ty.
void stamp_net(uint64_t n, const netBB_record& bb, uint64_t port, int step, cs_dl* tx, cs_dl* ty) {
  const bool timed = GPtimingdriven != 0;
  const double floor = b2berrorthresholdmult * plsite.width;
  auto member = [](int64_t k) { return ends.member[size_t(k)] != 0; };
  double portx = 0, porty = 0;
  const pass_points* points = B2B_rebuild_points(step);
  const bool portplaced = port != ~uint64_t(0) && (points ? points->placed_pin(port, portx, porty)
                                                          : placed_port_pin_point(port, step, portx, porty));
  for (int d = 0; d < 2; ++d) {
    cs_dl* t = d == 0 ? tx : ty;
    if (!t || !room_for(t, 4 * b2b_internal::expected_edges(bb.size))) continue;
    const NetStamp emit{d,    bb.size,   floor, timed,
                        step, size_t(n), t,     d == 0 ? &qpsystems->Bvector_X_cs : &qpsystems->Bvector_Y_cs,
                        port, portplaced, portx, porty};
    const uint64_t count = b2b_internal::b2b_walk(int64_t(n), member, d == 0 ? bb.xminindex : bb.yminindex,
                                                  d == 0 ? bb.xmaxindex : bb.ymaxindex, false, emit);
    const uint64_t expected = b2b_internal::expected_edges(bb.size);
    if (count == expected) continue;
    if (port == ~uint64_t(0))
      print_error("ERROR:  Inconsistent B2B Number of Edges for Component: ccsize = %lu, count = %lu, B2B edges "
                  "count = %lu\n",
                  (unsigned long)bb.size, (unsigned long)count, (unsigned long)expected);
    else
      print_error("ERROR: Inconsistent B2B Number of Edges for Top-Level I/O: ccsize = %lu, count = %lu, B2B "
                  "edges count = %lu\n",
                  (unsigned long)bb.size, (unsigned long)count, (unsigned long)expected);
  }
}

}  // namespace

void B2B_stamp_component_net(hashref c, const hashref_list& list, const netBB_record& bb, int step) {
  B2B_stamp_component_net_into(c, list, bb, step, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs);
}

void B2B_stamp_component_net_into(hashref c, const hashref_list& list, const netBB_record& bb, int step, cs_dl* tx,
                                  cs_dl* ty) {
  if (bb.size == 0) return;
  const size_t n = std::min<size_t>(list.size(), size_t(bb.size - 1));
  ends.resize(n + 1);
  for (size_t i = 0; i < n; ++i) {
    take_end(i, list[i], step);
    ends.member[i] = 1;
  }
  take_end(n, c, step);
  stamp_net(n, bb, ~uint64_t(0), step, tx, ty);
}

void B2B_stamp_port_net(uint64_t port, const std::vector<ccport_entry>& list, const netBB_record& bb, int step) {
  B2B_stamp_port_net_into(port, list, bb, step, qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs);
}

void B2B_stamp_port_net_into(uint64_t port, const std::vector<ccport_entry>& list, const netBB_record& bb, int step,
                             cs_dl* tx, cs_dl* ty) {
  if (bb.size == 0) return;
  const size_t n = list.size();
  ends.resize(n + 1);
  for (size_t i = 0; i < n; ++i) {
    ends.member[i] = list[i].type == CC_ENTRY_COMPONENT;
    if (ends.member[i]) take_end(i, list[i].ref, step);
  }
  ends.row[n] = -1;
  stamp_net(n, bb, port, step, tx, ty);
}
