// The free space of the placement rows as the row legalisers see it: per row the subrows (the
// free x-segments between placement blockages and fixed cells, in increasing x), each with the
// row groups of the single-row-height cells packed into it and the width already used.
// Every operation takes the slot of the per-flow-step tables it works on (a flow step, or a
// die tier in 2.5D/3D designs).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/flow_step_private.h"
#include "netlist/tables/keyed_table.h"

// A vector that grows and shrinks at both ends in amortised constant time. Elements keep a
// logical index (front-inserts count down) that stays theirs while others come and go.
template <class T>
class end_vector {
 public:
  size_t size() const { return tail_ - head_; }
  bool empty() const { return tail_ == head_; }
  T& operator[](size_t i) { return buf_[head_ + i]; }
  const T& operator[](size_t i) const { return buf_[head_ + i]; }
  T& front() { return buf_[head_]; }
  T& back() { return buf_[tail_ - 1]; }
  const T& front() const { return buf_[head_]; }
  const T& back() const { return buf_[tail_ - 1]; }
  void push_back(const T& v) {
    if (tail_ == buf_.size()) regrow();
    buf_[tail_++] = v;
  }
  void push_front(const T& v) {
    if (head_ == 0) regrow();
    buf_[--head_] = v;
  }
  void pop_back() { --tail_; }
  void pop_front() { ++head_; }
  void clear() {
    std::vector<T>().swap(buf_);
    head_ = tail_ = 0;
    origin_ = 0;
  }
  // Logical index of the front element, and the element of a logical index.
  long front_index() const { return origin_ + long(head_); }
  T& at_index(long i) { return buf_[size_t(i - origin_)]; }
  const T& at_index(long i) const { return buf_[size_t(i - origin_)]; }

 private:
  void regrow() {
    const size_t n = size();
    const size_t cap = 2 * n + 4;
    const size_t nh = (cap - n) / 2;
    std::vector<T> b(cap);
    std::move(buf_.begin() + long(head_), buf_.begin() + long(tail_), b.begin() + long(nh));
    origin_ += long(head_) - long(nh);
    buf_.swap(b);
    head_ = nh;
    tail_ = nh + n;
  }
  std::vector<T> buf_;
  size_t head_ = 0, tail_ = 0;
  long origin_ = 0;  // logical index of buf_[0]
};

// One cell of a subrow, in left-to-right order.
struct hyperrows_cell {
  hashref component;
  double width = 0;
};

// A run of abutting cells of one subrow: the cells at logical indices first .. first+count-1 of
// the subrow's cell list. x its left edge, y the row's y, e the weight (member count), w the
// total width, q the numerator of the weighted mean position.
struct hyperrows_rowgroup_record {
  double x = 0, y = 0, e = 0, w = 0, q = 0;
  long first = 0;
  uint64_t count = 0;
};

struct hyperrows_subrow_record {
  double x = 0;
  double width = 0;
  double usedwidth = 0;
  end_vector<hyperrows_cell> cells;
  end_vector<hyperrows_rowgroup_record> rowgroups;
};

struct hyperrows_record {
  std::vector<hyperrows_subrow_record> subrows;
};

// The subrows of each slot; a thread trying one order of a legaliser beside the others may work
// on a set of its own (per_flow_step_private::private_slot).
extern per_flow_step_private<std::vector<hyperrows_record>> hyperrows;

// The site grid of a slot: multiples of the site width counted from the rows' own origin (row
// 0's x; the core's x without rows), so that rows that do not start at a multiple of the site
// width from x = 0 keep their sites.
// Defined here, as the legalisers and the refinement snap a position at every try.
inline double site_grid_origin(int slot) {
  const auto& r = design[slot].rows;
  return r.empty() ? corexoffset[slot] : r[0].x;
}
enum class site_snap { nearest, up, down };
// The number of the site of x counted from the grid's origin (see snap_to_site; x itself
// without a site width): a position built as site_grid_origin(slot) + n x site width from it is
// on the grid to the last bit, where a sum of steps drifts off it.
inline double site_number(double x, int slot, site_snap mode = site_snap::nearest) {
  const double sw = plsite.width;
  if (sw <= 0) return x;
  const double k = (x - site_grid_origin(slot)) / sw;
  double n = std::round(k);
  if (mode == site_snap::up && n < k && k - n > 1e-9) n += 1;
  if (mode == site_snap::down && n > k && n - k > 1e-9) n -= 1;
  return n;
}
// x moved to the site grid of the slot: the nearest site (halves away from the origin's left),
// the first at or right of x, or the last at or left of x (within 1e-9 of a site: that site).
inline double snap_to_site(double x, int slot, site_snap mode = site_snap::nearest) {
  const double sw = plsite.width;
  if (sw <= 0) return x;
  return site_grid_origin(slot) + site_number(x, slot, mode) * sw;
}

// Every row of the slot empty (no subrows).
void init_hyperrows(int slot, uint64_t rowcount);
// Appends to each row of [first, first + count) the free segments of [x, x + width] between its
// obstacles (blockages; fixed and temporarily fixed components), each inside the row's own
// extent, with edges on the site grid; segments narrower than half a site are dropped. `step`
// is the slot whose component table the rows' components belong to (a die tier's rows hold
// the first tier's); -1 for the slot itself.
void create_hyperrows(int slot, uint64_t first, uint64_t count, double x, double width, int step = -1);
void clear_hyperrows(int slot);

// 1 when a cell of width w does not fit a subrow (capacity width x subrowtargetdensity).
int get_subrow_full(double cellwidth, double subrowwidth, double usedwidth);
// Index of the first subrow of the row holding [x, x + width] within half a site; -1 when none.
long find_subrow(uint64_t row, int slot, double x, double width);
// A subrow of the row with room for the width (capacity and, in density mode, its density bin)
// whose nearest position for the cell is closest to x; -1 when none has room.
long find_nearest_available_subrow(uint64_t row, uint64_t binfirstrow, int slot, double x, double width,
                                   double binxorigin);
// Cuts [x, x + width] out of one subrow of each row of [first, first + count): false (after
// "ERROR: Update row subrow failed") when a row has no subrow holding the span.
bool update_row_subrows(uint64_t count, uint64_t first, int slot, double x, double width);
double compute_Euclidean_distance_2D(double x1, double y1, double x2, double y2);
