// Candidate positions of a cell in detailed placement: in the rows and density bins that meet
// its optimal region, every few sites, pushed right of any element the cell may not displace
// (a blockage, a fixed cell, a cell already placed in this pass), each priced by the wirelength
// its nets would save.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "placement/detailed/dp_state.h"
#include "placement/detailed/optimal_region.h"

struct dp_candidate {
  double x = 0, y = 0;  // the lower-left corner the cell would take
  double gain = 0;      // the half-perimeter wirelength of the cell's nets saved there
};

// The gain of moving a cell of size w x h from its reference point (rx, ry) to the corner
// (cx, cy), over the boxes of its nets without it; 0 without boxes.
double determine_location_cost(const std::vector<net_box>& boxes, double rx, double ry, double w, double h, double cx,
                               double cy);

// 1 when the row element may not be displaced by a chain move in `mode`.
bool dp_element_blocks(const rows_element_record& e, const DPstate& snapshot, int mode, int step);

// find_closest_greater_row_element_index(rs[k], step, xs[k]) into out[k] for every k < n (rows
// not empty): each search takes the same probes as that one, the searches taking turns so that
// their cache misses overlap.
void find_closest_greater_row_element_indices(int step, const uint64_t* rs, const double* xs, uint64_t* out,
                                              size_t n);

// The candidates of component c (boxes: its net boxes) in the window of bins around the optimal
// region (x1, y1)-(x2, y2), sorted by ascending gain; returns their number.
uint64_t extract_optimal_region_dp_locations(hashref c, const std::vector<net_box>& boxes,
                                             std::vector<dp_candidate>& out, const DPstate& snapshot, double x1,
                                             double y1, double x2, double y2, int step, int mode);
// The same candidates in the order they were found (rows bottom up, left to right), unsorted.
// `blocked`, when given, answers dp_element_blocks for the snapshot's components (1 blocks).
// `gainful` leaves out the candidates of negative gain (for a caller that never takes one).
uint64_t collect_optimal_region_dp_locations(hashref c, const std::vector<net_box>& boxes,
                                             std::vector<dp_candidate>& out, const DPstate& snapshot, double x1,
                                             double y1, double x2, double y2, int step, int mode,
                                             const dp_component_bytes* blocked = nullptr, bool gainful = false);

// What a search read: the stretches [x1, x2] of the rows it walked (those where no position
// could gain are never read); empty when it read no row (its answer then rests on the cell and
// its boxes alone).
struct dp_search_extent {
  struct stretch {
    uint64_t row;
    double x1, x2;
  };
  std::vector<stretch> stretches;
};

// The rows [first, last) that a search may place a cell in (every row by default): a cell of
// several rows needs all of them there.
struct dp_row_band {
  uint64_t first = 0, last = UINT64_MAX;
};

// Which candidates of a search are kept, by their rank: the sorted list read from its end
// ranks them (the highest gain first, of equal gains the one found later). Only those ranked
// below `above` are kept; once more than twice `room` are held, only those ranked from a cut
// near the room-th best on (`lowest`), then and for the rest of the search.
struct dp_candidate_window {
  struct key {
    double gain;
    uint64_t found;  // the candidate's place in the order of finding
    bool operator<(const key& o) const { return gain < o.gain || (!(o.gain < gain) && found < o.found); }
  };
  size_t room = 0;
  bool bounded = false;  // `above` holds
  key above{};
  bool cut = false;      // candidates ranked below `lowest` were let go
  key lowest{};
  std::vector<uint64_t> found;  // per kept candidate
  uint64_t seen = 0;
  std::vector<key> scratch;
};

// Hands out collected candidates in the order in which the sorted list is tried from its end
// (the highest gain first, of equal gains the one found later), ordering only as many as are
// taken: most cells take one candidate, or none.
class dp_candidate_order {
 public:
  void reset(const std::vector<dp_candidate>& candidates);
  // The next candidate; false when all were taken.
  bool next(dp_candidate& k);
  // The candidate next() gives next, left for it.
  bool peek(dp_candidate& k);

 private:
  bool take(dp_candidate& k);
  const std::vector<dp_candidate>* cands_ = nullptr;
  size_t taken_ = 0;
  std::vector<uint32_t> heap_;
  bool pending_ = false;
  dp_candidate held_;
};

// The candidates of a cell handed out as dp_candidate_order hands out the whole list, holding
// some 2 x `room` at a time: a cell with tens of thousands of candidates mostly takes the
// first, and its list would set the pass's peak. When the held ones are all taken, the search
// runs again for those ranked below them.
class dp_candidate_stream {
 public:
  explicit dp_candidate_stream(size_t room = 1024) : room_(room) {}
  // As collect_optimal_region_dp_locations (the mode aside); the boxes and the snapshot stay as
  // they are until the last candidate is asked for.
  void start(hashref c, const std::vector<net_box>& boxes, const DPstate& snapshot, double x1, double y1, double x2,
             double y2, int step, const dp_component_bytes* blocked, bool gainful, dp_row_band band = {});
  bool next(dp_candidate& k);
  bool peek(dp_candidate& k);
  // What the searches since start() read (every search of a start reads the same window).
  const dp_search_extent& extent() const { return extent_; }

 private:
  bool refill();
  void search();
  hashref c_;
  const std::vector<net_box>* boxes_ = nullptr;
  const DPstate* snapshot_ = nullptr;
  double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
  int step_ = 0;
  const dp_component_bytes* blocked_ = nullptr;
  bool gainful_ = false;
  dp_row_band band_;
  size_t room_;
  std::vector<dp_candidate> held_;
  dp_candidate_window window_;
  dp_candidate_order order_;
  dp_search_extent extent_;
};
