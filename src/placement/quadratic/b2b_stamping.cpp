#include "placement/quadratic/b2b_stamping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/tables/design_tables.h"

#include "placement/floorplan/placement_rows.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/placement_positions.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_systems.h"
#include "timing/propagation/timing_weights.h"

double B2B_edge_weight(double a, double b, uint64_t size) {
  const double floor = b2berrorthresholdmult * plsite.width;
  return 2.0 / (double(size - 1) * std::max(std::fabs(a - b), floor));
}

namespace {

// The reference points of the rows while a rebuild runs, so that an edge end costs one index
// lookup; empty outside a rebuild (then each end is measured on its own).
std::vector<double> rowx, rowy;

}  // namespace

void B2B_cache_row_positions(int step) {
  rowx.assign(totalindexedcomponents, 0.0);
  rowy.assign(totalindexedcomponents, 0.0);
  design[step].components.for_each([&](hashref c, auto&) {
    const int64_t r = get_componentindex(c);
    if (r < 0 || uint64_t(r) >= rowx.size()) return;
    const placement_position p = component_location(c, step);
    rowx[size_t(r)] = p.x;
    rowy[size_t(r)] = p.y;
  });
}

void B2B_drop_row_positions() {
  std::vector<double>().swap(rowx);
  std::vector<double>().swap(rowy);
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
  if (r >= 0 && uint64_t(r) < rowx.size()) return End{r, direction == 0 ? rowx[size_t(r)] : rowy[size_t(r)]};
  const placement_position p = component_location(c, step);
  return End{r, direction == 0 ? p.x : p.y};
}

double port_coord(uint64_t port, int direction, int step) {
  double x = 0, y = 0;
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
