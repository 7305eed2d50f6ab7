// Whole-design wirelength of the current placement of one flow step: the flyline cost
// (Manhattan length and crossings), the half-perimeter wirelength over the CC nets or the
// pin-level nets, its incremental update after moves, and the centre of mass of the placement.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The bounding box of a net's points, grown point by point, and its half perimeter.
struct hpwl_box {
  double xmin, xmax, ymin, ymax;
  explicit hpwl_box(double x, double y) : xmin(x), xmax(x), ymin(y), ymax(y) {}
  void add(double x, double y) {
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  double hpwl() const { return (xmax - xmin) + (ymax - ymin); }
};

// Results of the last half-perimeter measure: the total, and the part of the top-level port nets.
// Each thread has its own pair (a thread that measures on a private copy of the pin-level
// measure, below, keeps its totals apart too); the console thread's are the ones commands see.
extern thread_local double THPWL;
extern thread_local double IOHPWL;
// The cost weights WLweightparam and FIweightparam are the floorplan cost's (fptree_connections.h).

// 2.0 when the two flylines cross, else 0.0. Each line: its ends, then its box (min x, max x,
// min y, max y).
double compute_two_lines_FI_cost(double x1, double y1, double x2, double y2, double minx1, double maxx1,
                                 double miny1, double maxy1, double u1, double v1, double u2, double v2,
                                 double minx2, double maxx2, double miny2, double maxy2);
// The crossings of one line with every flyline of the step.
double compute_flyline_FI_cost(int step, double x1, double y1, double x2, double y2);
// WLweightparam x TWL + FIweightparam x TFI (TFI left 0 with noFI 1); prints the three lines.
double compute_placement_connections_cost(int noFI, int step);

// THPWL over the CC nets / over the pin-level nets; both set THPWL and IOHPWL and print them.
double compute_placement_connections_cost_CCs_HPWL(int step);
double compute_placement_connections_cost_HPWL(int step);
// The whole-design measures a run can log: over the CC nets or the pin-level nets, with the
// cell-group clusters standing for their unplaced cells or without.
enum class hpwl_measure { ccnets, pins, ccnets_cellgroups, pins_cellgroups };

// A measure as a sum of per-net terms: each port's net, then the nets each component drives
// (false: no net of that kind). `pins` names the connection tables the nets come from.
struct hpwl_terms {
  bool pins = false;
  uint64_t ports = 0;
  std::function<bool(uint64_t port, double& hpwl)> port;
  std::function<bool(hashref source, double& hpwl)> source;
  bool concurrentsources = false;  // source may run on several threads at once
};
// The port terms over a flow step's port table of either model (the reference must outlive the
// terms): `net`(port, its list) measures a port with a non-empty list.
template <class Records, class Net>
void set_port_terms(hpwl_terms& t, const Records& records, uint64_t ports, Net net) {
  t.ports = records ? std::min<uint64_t>(ports, records->size()) : 0;
  t.port = [&records, net](uint64_t p, double& h) {
    if (!records || p >= records->size() || (*records)[p].cc.empty()) return false;
    h = net(p, (*records)[p].cc);
    return true;
  };
}
// THPWL and IOHPWL as the sum of the terms (no lines printed).
double measure_hpwl_terms(const hpwl_terms& t, int step);

// compute_placement_connections_cost_CCs_HPWL in two halves, for a measure taken on another
// thread while nothing moves: made on the thread that reports it (the points held there are
// the ones measured), run() once on any one thread, then report() on the making thread sets
// its THPWL and IOHPWL, prints the lines and returns THPWL, the figures of the whole measure.
class ccnet_hpwl_job {
 public:
  explicit ccnet_hpwl_job(int step);
  void run();
  double report();

 private:
  hpwl_terms terms_;
  int step_;
  double total_ = 0, io_ = 0;
};

// A measure over a run in which only `movers` change place (and the clusters of their groups):
// the nets none of them is on are measured once by the split, the others by every measure,
// which gives the whole design's THPWL and IOHPWL (and their lines) at the cost of the movers'
// nets. Placed states must not change between the split and its measures.
struct hpwl_split {
  hpwl_measure measure = hpwl_measure::ccnets;
  bool split = false;                // false: every measure is the whole design's
  double still = 0, stillports = 0;  // internal and port nets without a mover
  std::vector<hashref> nets;         // the sources of the internal nets with a mover
  std::vector<uint64_t> ports;       // the port nets with a mover
  hpwl_terms terms;
};
// The lengths the splits of one run keep from one split to the next, so that a split measures
// the nets of its own movers and of the split before it, not the whole design again. A split
// given the cache trusts that since the split before nothing but that split's movers changed
// place or placed state; reset it when anything else did (or the tables changed).
struct hpwl_split_cache {
  bool built = false;
  int step = -1;
  hpwl_measure measure = hpwl_measure::ccnets;
  const void* table = nullptr;      // the net lists and port lists the entries were made from
  const void* porttable = nullptr;
  size_t records = 0;
  hpwl_terms terms;
  std::vector<hashref> sources;     // the components in table order (positions)
  std::vector<uint32_t> position;   // by record number (UINT32_MAX: none)
  std::vector<uint32_t> listedfirst, listedby;  // by position: the sources whose lists hold it
  std::vector<double> value, portvalue;
  std::vector<char> state, portstate;           // 0 no term, 1 the kept value, 2 to measure
  std::vector<char> moving, touched;            // scratch marks, clear between splits
  std::vector<uint32_t> lasttouched;            // the positions the split before re-measured
  std::vector<uint64_t> lastports;
  void reset() { *this = hpwl_split_cache{}; }
};
hpwl_split split_hpwl(const std::vector<hashref>& movers, hpwl_measure m, int step,
                      hpwl_split_cache* cache = nullptr);
double measure_split_hpwl(const hpwl_split& s, int step);
// The whole design's measure of the kind, with its lines.
double measure_hpwl(hpwl_measure m, int step);
// The pin-level measure without its lines.
double measure_placement_HPWL(int step);
// compute_placement_connections_cost_HPWL, lines and all, when since the last pin-level measure
// only the components of `moved` changed place (none its placed flag): their nets follow them
// and the index's totals follow their nets. The totals are sums that no order or history of
// terms changes, so they are the full measure's to the bit, at the cost of the moved
// components' nets. A full measure when the last one was of other tables.
double compute_placement_connections_cost_HPWL_followed(const std::vector<hashref>& moved, int step);

// THPWL after the components of `moved` left the positions (oldx, oldy) for the ones they hold
// now. THPWL and IOHPWL must hold a full pin-level measure of the step; the pin-level tables
// and the reverse port table must exist.
double compute_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                           const std::vector<double>& oldx,
                                                           const std::vector<double>& oldy, int step);
// The same for a try that is taken back: undo_placement_connections_cost_HPWL_try then puts the
// measure's nets and members back as they were before it, at the cost of what the try changed
// (THPWL and IOHPWL are the caller's to put back). The positions must go back with it.
double try_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                       const std::vector<double>& oldx,
                                                       const std::vector<double>& oldy, int step);
// The same try, and in focuschange the part of the change that falls on the nets of `focus`
// (those it is on) and on the other nets its drivers drive.
double try_placement_connections_cost_HPWL_incremental(const std::vector<hashref>& moved,
                                                       const std::vector<double>& oldx,
                                                       const std::vector<double>& oldy, int step, hashref focus,
                                                       double& focuschange);
// Only that part: the change of the nets of `focus` (and its drivers' other nets) after the
// moves, the other nets left as they were and THPWL and IOHPWL untouched; taken back in the same way.
double try_focus_HPWL_change(const std::vector<hashref>& moved, const std::vector<double>& oldx,
                             const std::vector<double>& oldy, int step, hashref focus);
void undo_placement_connections_cost_HPWL_try();

// Whether the pin-level measure holds every listed component where it now stands: following
// them would change nothing. False when the last full measure was not of the step's tables.
bool hpwl_measure_follows(const std::vector<hashref>& components, int step);

// A private copy of the pin-level measure (the nets of the last full measure with their boxes
// and totals), for a thread that moves cells apart from the others: while the copy is in use on
// a thread, that thread's incremental measures, tries and undos work on it, and the measure the
// other threads see stays as it was. Made on the thread that owns the measure (it registers a
// side table), filled where it is to be used.
class hpwl_private_measure {
 public:
  hpwl_private_measure();
  ~hpwl_private_measure();
  hpwl_private_measure(const hpwl_private_measure&) = delete;
  hpwl_private_measure& operator=(const hpwl_private_measure&) = delete;
  // Whether the last full pin-level measure was of the tables of `step`, as they stand.
  static bool can_copy(int step);
  // The measure as it stands now, of the tables of `step`; false (and nothing copied) without
  // can_copy.
  bool copy_current(int step);
  struct index;
  std::unique_ptr<index> copy;
};
// The copy in use on the calling thread while the scope lives (the thread's previous measure
// back after).
class hpwl_private_measure_scope {
 public:
  explicit hpwl_private_measure_scope(hpwl_private_measure& m);
  ~hpwl_private_measure_scope();
  hpwl_private_measure_scope(const hpwl_private_measure_scope&) = delete;
  hpwl_private_measure_scope& operator=(const hpwl_private_measure_scope&) = delete;

 private:
  void* previous_;
};

// Means and population deviations of the stored corners of the placed components; false (and
// the outputs untouched) without a CC table.
bool compute_placement_centre_of_mass(double& meanx, double& meany, double& devx, double& devy, int step);
