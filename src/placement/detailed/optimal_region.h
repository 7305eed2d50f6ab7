// The optimal region of a cell: the boxes of the cell's nets with the cell itself left out, and
// from their sorted edges the rectangle where, with every other pin fixed, the sum of the
// boxes' half-perimeters is smallest (between the two middle edges in x and in y). The same
// pass gives the median point (that rectangle's centre), the centre of mass of the box centres
// and the pair of edges around that centre. Detailed placement moves cells towards the
// region; the net reports print it. The tiered twin adds the die tier as a third coordinate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "netlist/design/placement_positions.h"
#include "netlist/tables/keyed_table.h"
#include "timing/graph/gatepin_ref.h"

// A net box; the empty box (no point counted) is xmin = ymin = the largest double,
// xmax = ymax = 0, zmin = the largest int, zmax = 0.
struct net_box {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int zmin = 0, zmax = 0;
};

struct optimal_region {
  std::vector<net_box> boxes;  // one per recorded net (a net with several drivers once per driver)
  // The optimal region (the median interval) and its centre.
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  int zlo = 0, zhi = 0;
  double medianx = 0, mediany = 0, medianz = 0;
  // The mean of the box centres, and the consecutive edges that enclose it.
  double centrexlo = 0, centrexhi = 0, centreylo = 0, centreyhi = 0;
  int centrezlo = 0, centrezhi = 0;
  double centrex = 0, centrey = 0, centrez = 0;
};

// True: the boxes below leave the top-level ports out (each net spans its cells alone).
extern bool net_boxes_leave_out_ports;

// The box of the net driven by `driver` (a component pin or a top-level port) over its sinks
// (entries and pins as the reachability walk gives them: pin -1 = a top-level I/O gatepin),
// `ignored` left out. Returns the sink count + 1; 0 with its ERROR line when the driver is
// neither a component pin nor a top-level port.
uint64_t compute_net_BB_ignoring_specified_component(hashref driver, hashref ignored, const hashref_list& sinks,
                                                     const std::vector<int>& pins, net_box& box, int step);
uint64_t compute_net_BB_ignoring_specified_component_3D(hashref driver, hashref ignored, const hashref_list& sinks,
                                                        const std::vector<int>& pins, net_box& box, int step);

// Every net of the component reached through its output pins (the net it drives) and its input
// pins (once per driver of the net; a net driven only by a top-level output port is not
// counted). includeownx / includeowny 1 widen every box by the cell's own coordinate. A cell
// without nets gets its own position for every point and interval.
void find_component_nets_BB_center_of_mass_ignoring_current_component(hashref component, optimal_region& out,
                                                                      int includeownx, int includeowny, int step);
// Starts the loads that the question above about c waits on, stage by stage: 0 the component's
// place in the hash index, 1 its record and its entry among the kept cells, 2 its kept nets'
// list, 3 the box tracker's nets of it (each stage reads what the one before fetched). A loop
// that knows its cells some steps ahead calls the stages at falling distances; nothing changes.
void region_question_prefetch(hashref c, int stage, int step);
// The tiered twin (the callers make sure a tier table exists); includeowntier 1 widens the tier
// span by the cell's tier.
void find_component_nets_BB_center_of_mass_ignoring_current_component_3D(hashref component, optimal_region& out,
                                                                         int includeownx, int includeowny,
                                                                         int includeowntier, int step);

// While one lives, the collection above keeps every cell's nets for the flow step instead of
// walking the netlist at each question: for runs that move cells and never edit the netlist.
// Nested scopes share the outermost one's store. `everycell`: the run asks every cell (its
// stores are then sized for the whole netlist at once).
class net_walk_cache_scope {
 public:
  explicit net_walk_cache_scope(int step, bool everycell = false);
  ~net_walk_cache_scope();
  net_walk_cache_scope(const net_walk_cache_scope&) = delete;
  net_walk_cache_scope& operator=(const net_walk_cache_scope&) = delete;

 private:
  bool owner_ = false;
};

// While one lives (inside a net_walk_cache_scope of the same step), the plane collection above
// answers each net's box without the asking cell from one kept position per cell (and, for a
// large net, its kept extremes, each with the number of pins on it and the next value), instead
// of walking every pin of the net: large nets such as a clock are asked once per cell they reach. The owner reports every change of a
// component's position, library cell or orientation with net_boxes_component_moved(), or all
// of them at once with net_boxes_all_moved().
class net_box_tracker_scope {
 public:
  // `everycell` as for net_walk_cache_scope.
  explicit net_box_tracker_scope(int step, bool everycell = false);
  ~net_box_tracker_scope();
  net_box_tracker_scope(const net_box_tracker_scope&) = delete;
  net_box_tracker_scope& operator=(const net_box_tracker_scope&) = delete;

 private:
  bool owner_ = false;
};
// Files the cells list[order[0]], list[order[1]], ... with their nets in the kept nets of a
// net_walk_cache_scope of the step that holds none yet, their walks run on the run's threads,
// so that the first question about each cell reads them instead of walking (a cell whose nets need the full netlist walk is
// left to its question). What each cell is told does not depend on the order of the questions
// or the number of threads. With an empty net_box_tracker_scope of the step, the tracker's nets
// of the cells up to the first one left to its question are built too, on the threads, as those
// questions in list order would build them. Returns that count of leading cells: questions about
// them only read the stores, and may run on several threads at once.
size_t net_walk_cache_prewalk(const std::vector<gatepinref>& list, const std::vector<uint32_t>& order, int step);
void net_boxes_component_moved(hashref component);
void net_boxes_all_moved();
// The tracker's kept position of the component (as component_location gave it when last
// reported); false without a tracker or when the component is on no tracked net.
bool net_boxes_kept_position(hashref component, placement_position& at);
// Reports the component at `at` instead of where it stands: the nets then answer as if it were
// there, until it is reported again.
void net_boxes_component_at(hashref component, const placement_position& at);
// The half-perimeter lengths of every box the tracked nets answer with no cell left out, summed
// (the wirelength that the region questions' gains are changes of); 0 without a tracker.
double net_boxes_total_length();
// While one lives, bands of cells may be moved side by side, each on a thread of its own under
// a net_boxes_band_binding: the nets a band is asked about show the cells of the other bands
// where they stood when the scope began, and the band's own cells where it moved them. cells[i]
// is of band bands[i]; cells in no band stay where they are meanwhile. When it ends, the nets
// show every cell where it is (made and ended on the thread that owns the tracker).
class net_boxes_bands_scope {
 public:
  net_boxes_bands_scope(const std::vector<gatepinref>& cells, const std::vector<uint32_t>& bands);
  ~net_boxes_bands_scope();
  net_boxes_bands_scope(const net_boxes_bands_scope&) = delete;
  net_boxes_bands_scope& operator=(const net_boxes_bands_scope&) = delete;

 private:
  bool owner_ = false;
};
// On the calling thread, for its life, the questions and moves are those of band `band` of the
// live net_boxes_bands_scope (nothing without one).
class net_boxes_band_binding {
 public:
  explicit net_boxes_band_binding(uint32_t band);
  ~net_boxes_band_binding();
  net_boxes_band_binding(const net_boxes_band_binding&) = delete;
  net_boxes_band_binding& operator=(const net_boxes_band_binding&) = delete;

 private:
  void* view_ = nullptr;
  void* previous_ = nullptr;
};
// The count of reported moves that changed a kept position so far (0 without a tracker).
uint64_t net_boxes_changes();
// True when the tracker of the step answers the region question about the component from its
// kept nets alone (the question then only reads the stores and may run on several threads at
// once), and no point of those nets has moved after `since` (a net_boxes_changes() count): the
// answer taken at that count is then the answer now, the component's own position aside.
bool net_boxes_region_kept_since(hashref component, uint64_t since, int step);
// The kept nets hold little room to grow any more, and the pins' net index is let go: for a run
// that has asked every cell once and changes no library cell (later questions about new nets
// still work, growing the stores again).
void net_caches_settled();
// A digest of what the kept nets and the box tracker hold, store by store in store order: two
// runs that filed the same nets and cells in the same places give the same one.
uint64_t net_caches_digest();
