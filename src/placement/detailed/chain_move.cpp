#include "placement/detailed/chain_move.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "netlist/design/design_state.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/visit_marks.h"
#include "placement/detailed/dp_candidates.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/optimal_region.h"
#include "placement/legalise/hyperrows.h"
#include "placement/parallel_sort.h"
#include "placement/placement_threads.h"
#include "placement/run_clock.h"
#include "shell/messages.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/reports/topn_endpoints.h"
#include "timing/required/endpoint_checks.h"
#include "placement/optimisation/gate_sizing.h"

bool dpchainmovecopywhole = false;
uint64_t dpbandrows = 9;
bool dpbandsdescending = false;
std::function<void(int, double, double, const DPstate&)> chain_move_observer;
dp_pass_phase_times* dp_pass_phases = nullptr;

namespace {

double cell_area(hashref c, int step) {
  double w = 0, h = 0;
  placed_size(c, design[step].components[c].libcell, step, w, h);
  return w * h;
}

}  // namespace

namespace {

// The validity test over whatever tells fixed and visited cells apart, asked by the overlapping
// element's index (fixed only for components).
template <class Fixed, class Visited, class Area>
int chain_move_validity(const std::vector<rows_element_record>& overlaps, uint64_t poolcount, double w, double h,
                        int mode, Fixed fixed, Visited visited, Area area) {
  const uint64_t n = overlaps.size();
  if (poolcount + n > dpmaximumchainsize) return -3;
  if (n == 0) return 1;
  // Blockages and fixed cells are never displaced (a cell of several rows can meet them in its
  // upper rows, which the candidate search does not look at).
  for (size_t k = 0; k < n; ++k)
    if (overlaps[k].kind != ROWELEMENT_COMPONENT || fixed(k)) return -1;
  // The radiation-hardened mode moves the other cells for wirelength as mode 0 does and keeps
  // its size rule: were a cell free to displace larger ones, each chain would grow until it met
  // a placed cell and be rolled back whole (a thousand cells a root on sqrt, minutes a pass).
  if (dpoverlaphandlingmethod == 2 || mode == 1) {
    for (size_t k = 0; k < n; ++k)
      if (visited(k)) return -1;
    return 1;
  }
  for (size_t k = 0; k < n; ++k) {
    if (visited(k)) return -1;
    if (area(k) > w * h + plsite.width / 10.0) return -2;
  }
  return 1;
}

}  // namespace

int check_chain_move_validity(const std::vector<rows_element_record>& overlaps, uint64_t poolcount, double w,
                              double h, const DPstate& snapshot, int mode, int step) {
  auto cell = [&overlaps](size_t k) { return hashref{overlaps[k].bucket, overlaps[k].slot}; };
  return chain_move_validity(
      overlaps, poolcount, w, h, mode, [&](size_t k) { return dp_component_is_fixed(cell(k), step); },
      [&](size_t k) { return snapshot[cell(k)].visited == 1; }, [&](size_t k) { return cell_area(cell(k), step); });
}

namespace {

// The distance of a cell from its median point: the key of the root order. `r` is scratch,
// kept from one cell to the next for its box list's room.
double median_distance(hashref c, int step, optimal_region& r) {
  find_component_nets_BB_center_of_mass_ignoring_current_component(c, r, 0, 0, step);
  const ComponentRec& rec = std::as_const(design[step].components)[c];
  return compute_Euclidean_distance_2D(rec.x, rec.y, r.medianx, r.mediany);
}

// The keys of roots[order[first]], ..., roots[order[last - 1]]: a root's question waits on
// loads started for it while the roots before it were asked (the roots lie at random in memory).
void median_distances(const std::vector<gatepinref>& roots, const std::vector<uint32_t>& order, size_t first,
                      size_t last, std::vector<double>& keys, int step, optimal_region& region) {
  constexpr size_t STAGES = 4, AHEAD = 4;
  for (size_t k = first; k < last; ++k) {
    for (size_t s = 0; s < STAGES; ++s) {
      const size_t at = k + (STAGES - s) * AHEAD;
      if (at < last) region_question_prefetch(roots[order[at]], int(s), step);
    }
    keys[order[k]] = median_distance(roots[order[k]], step, region);
  }
}

// Sorts `order` (indices in ascending order) stably by `less`, on the run's threads when it is
// long enough for them: the stable eight-segment sort gives the one-thread order whatever the team.
template <class Less>
void sort_indices(std::vector<uint32_t>& order, Less less) {
  const int threads = placement_loop_threads(order.size());
  if (threads > 1)
    eight_segment_stable_sort(order.data(), order.size(), less, threads);
  else
    std::stable_sort(order.begin(), order.end(), less);
}

// The tile of a point: squares of eight rows' height over the core, row-major (0 when the rows
// have no height).
uint64_t tile_of(double x, double y, int step) {
  const double side = 8.0 * plsite.height;
  if (!(side > 0.0)) return 0;
  auto cut = [side](double v, double origin) {
    const double t = std::floor((v - origin) / side);
    return t >= 0.0 && t < double(UINT32_MAX) ? uint64_t(t) : t >= 0.0 ? uint64_t(UINT32_MAX) : 0;
  };
  return cut(y, coreyoffset[step]) << 32 | cut(x, corexoffset[step]);
}

// The cells' indices, tile by tile (`tiles`: each cell's; table order within a tile). The first
// question about a cell files its nets, their points and the cell's own entry in the net
// caches: asked in this order, the cells of a net, and those a chain meets, lie close together
// there, and each later question reads fewer cache lines.
std::vector<uint32_t> nearby_first(const std::vector<uint64_t>& tiles) {
  std::vector<uint32_t> order(tiles.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  sort_indices(order, [&](uint32_t a, uint32_t b) { return tiles[a] < tiles[b]; });
  return order;
}

// Sorts the roots by ascending key (equal keys in list order), reversed on request. The order
// is made on indices and applied in place: the region questions that made the keys have just
// filled the net caches, so a second list of roots, or a sort buffer, would sit on top of the
// pass's peak.
template <class Root>
void order_roots(std::vector<Root>& roots, std::vector<double>& keys, int reverse) {
  std::vector<uint32_t> order(roots.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
  // Keys and then places are a total order, the same as a stable one by key, sorted without a
  // buffer; a key that is not a number orders nothing, and the stable sort keeps its result.
  if (std::any_of(keys.begin(), keys.end(), [](double k) { return std::isnan(k); }))
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  else
    sort_indices(order, [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
  std::vector<double>().swap(keys);
  if (reverse == 1) std::reverse(order.begin(), order.end());
  // Position i takes roots[order[i]]: each cycle of the permutation is followed once, the
  // indices it settles marked done.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    const Root first = roots[i];
    size_t at = i;
    while (order[at] != i) {
      const size_t from = order[at];
      roots[at] = roots[from];
      order[at] = uint32_t(at);
      at = from;
    }
    roots[at] = first;
    order[at] = uint32_t(at);
  }
}

}  // namespace

int64_t create_dp_sortedcomponents_list(int /*mode*/, int reverse, std::vector<gatepinref>& roots, int step) {
  roots.clear();
  DesignStep& d = design[step];
  const bool ownmarks = !gatepinhashv.exists();
  if (ownmarks) init_gatepinhashv(step);
  roots.reserve(d.components.count());
  // Each cell's tile is taken in record order, the records' order in memory; the roots are then
  // listed in table order from the index and these small tables (in table order the records
  // lie at random).
  std::vector<uint64_t> tileof(d.components.record_numbers());
  std::vector<uint8_t> placeable(tileof.size(), 0);
  std::as_const(d.components).for_each_record([&](uint32_t i, const auto& s) {
    if (s.used != 1 || s.rec.libcell.bucket == 0) return;
    placeable[i] = 1;
    tileof[i] = tile_of(s.rec.x, s.rec.y, step);
  });
  std::vector<uint64_t> tiles;
  tiles.reserve(d.components.count());
  d.components.for_each_number([&](hashref c, uint32_t i) {
    if (!placeable[i] || dp_component_is_fixed(i, c, step)) return;
    roots.push_back(c);
    tiles.push_back(tileof[i]);
  });
  std::vector<uint64_t>().swap(tileof);
  std::vector<uint8_t>().swap(placeable);
  std::vector<uint32_t> order = nearby_first(tiles);
  std::vector<uint64_t>().swap(tiles);
  // The walks of every root's nets run on the threads first; the questions then only read them,
  // those about the leading roots on the threads too.
  const size_t ready = net_walk_cache_prewalk(roots, order, step);
  std::vector<double> keys(roots.size());
  constexpr size_t SLICE = 1024;
  run_slices(
      item_slices(ready, SLICE),
      [&](uint64_t s) {
        optimal_region region;
        const uint64_t first = std::min<uint64_t>(ready, s * SLICE);
        median_distances(roots, order, first, std::min<uint64_t>(ready, first + SLICE), keys, step, region);
      },
      ready);
  optimal_region region;
  median_distances(roots, order, ready, order.size(), keys, step, region);
  std::vector<uint32_t>().swap(order);
  if (ownmarks) clear_gatepinhashv();
  order_roots(roots, keys, reverse);
  return int64_t(roots.size());
}

int64_t create_dp_sortedcomponents_list(int mode, int reverse, std::vector<dp_root>& roots, int step) {
  roots.clear();
  if (mode != 1) {
    std::vector<gatepinref> cells;
    create_dp_sortedcomponents_list(mode, reverse, cells, step);
    roots.reserve(cells.size());
    for (const gatepinref c : cells) roots.push_back(dp_root{c, hashref{}});
    return int64_t(roots.size());
  }
  std::vector<double> keys;
  DesignStep& d = design[step];
  optimal_region region;
  for (const topn_path_component& p : create_top_longest_slack_paths_components_list(dptopcriticalpathsnum, step)) {
    if (!d.components.valid(p.component) || dp_component_is_fixed(p.component, step)) continue;
    if (d.components[p.component].libcell.bucket == 0) continue;
    roots.push_back(dp_root{p.component, p.gatepin});
    const int m = dpcriticalcomponentssortingmethod;
    keys.push_back(m == 2   ? get_component_slack_longest(p.component, step)
                   : m == 1 ? median_distance(p.component, step, region) * double(p.count)
                            : median_distance(p.component, step, region));
  }
  order_roots(roots, keys, reverse);
  return int64_t(roots.size());
}

void insert_chainmove_components_to_incremental_queue_longest(int step, hashref root, uint64_t poolcount,
                                                              const std::vector<cellpool_record>& pool) {
  const bool ownmarks = !gatepinhashv.exists();
  if (ownmarks) init_gatepinhashv(step);
  const DesignStep& d = design[step];
  auto queue = [&](hashref g) { insert_delay_incremental_queue_element_longest(g.bucket, g.slot, 1, 1, 1, 1, 1, -1, step); };
  auto one = [&](hashref c) {
    if (!d.components.valid(c)) return;
    const hashref lc = d.components[c].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    if (!cell) return;
    for (size_t i = 0; i < cell->pins.size(); ++i) {
      hashref g;
      if (get_gatepin_from_component_pin(c, int(i), g, step) != 1 || g.none()) continue;
      if (cell->pins[i].direction == LIBPIN_OUTPUT) {
        queue(g);
      } else if (cell->pins[i].direction == LIBPIN_INPUT) {
        if (delaylongestgatepinhash.exists() && delaylongestgatepinhash[g].constraint_flag < 0) continue;
        hashref_list drivers;
        std::vector<int> pins;
        gatepin_reachable_components_topmodulemoduleports_gatepins(g.bucket, g.slot, REACH_FANIN, 1, drivers, pins, step);
        reinit_gatepinhashv(step);
        for (size_t k = 0; k < drivers.size(); ++k) {
          if (k < pins.size() && pins[k] == -1) {
            const long port = get_topmoduleport_index_from_gatepin(drivers[k], step);
            const auto& ports = d.modules[d.topmodule].ports;
            if (port >= 0 && size_t(port) < ports.size() && ports[size_t(port)].direction == PORT_OUTPUT) continue;
            queue(drivers[k]);
          } else if (k < pins.size()) {
            hashref dg;
            if (get_gatepin_from_component_pin(drivers[k], pins[k], dg, step) == 1 && !dg.none()) queue(dg);
          }
        }
      }
    }
  };
  one(root);
  for (uint64_t i = 0; i < poolcount && i < pool.size(); ++i) one(pool[i].component);
  if (ownmarks) clear_gatepinhashv();
}

namespace {

// Adds the thread CPU time of its life to `into` while the phase times are kept.
class phase_clock {
 public:
  explicit phase_clock(double dp_pass_phase_times::*into) : into_(dp_pass_phases ? into : nullptr) {
    if (into_) start_ = thread_cpu_seconds();
  }
  ~phase_clock() {
    if (into_ && dp_pass_phases) dp_pass_phases->*into_ += thread_cpu_seconds() - start_;
  }
  phase_clock(const phase_clock&) = delete;
  phase_clock& operator=(const phase_clock&) = delete;

 private:
  double dp_pass_phase_times::*into_;
  double start_ = 0;
};

struct undo_entry {
  hashref component;
  DPstate_entry working;
  double x, y;
  hashref libcell;
  int orientation;
};

class ChainMovePass {
 public:
  ChainMovePass(int mode, int step, int pass)
      : mode_(mode), step_(step), pass_(pass), d_(design[step]), copywhole_(dpchainmovecopywhole) {}
  // A band of the master's pass, on the master's tables.
  struct band_of {};
  ChainMovePass(const ChainMovePass& master, band_of, dp_row_band rows)
      : mode_(master.mode_), step_(master.step_), pass_(master.pass_), d_(master.d_), copywhole_(false),
        tables_(master.tables_) {
    bands_ = bands::worker;
    band_ = rows;
    init_cellpool(pool_, poolcount_);
  }

  double run() {
    if (mode_ == 1) {
      std::vector<dp_root> roots;
      tnsentry_ = besttns_ = get_all_pins_negative_slack_longest(step_);
      create_dp_sortedcomponents_list(1, 0, roots, step_);
      critical_.build_like(d_.components);
      for (const dp_root& r : roots) {
        critical_[r.component] = 1;
        rootpin_[r.component] = r.gatepin;
      }
      // The pass keeps the cells alone (a root's gatepin is in rootpin_).
      roots_.reserve(roots.size());
      for (const dp_root& r : roots) roots_.push_back(r.component);
    } else {
      const phase_clock clock(&dp_pass_phase_times::ordering);
      create_dp_sortedcomponents_list(mode_, 1, roots_, step_);
      // Every cell was asked for its region to order the roots: the net caches are complete
      // (settled before the pass's own tables are made, so that their peaks do not add up).
      net_caches_settled();
      if (mode_ == 0 && dpacceptbadmoves == 0) order_roots_by_bands();
    }
    init_DPstate(working_, mode_ == 2 ? 1 : 0, step_);
    blocked_.build_like(d_.components);
    traits_.build_like(d_.components);
    mark_all_blocked();
    if (copywhole_) {
      init_DPstate(best_, 0, step_);
      init_DPstate(start_, 0, step_);
      backup_ = rows[step_];
    } else {
      stamp_.build_like(d_.components);
    }
    init_cellpool(pool_, poolcount_);
    // The timing mode's sizing may edit the rows on its own; the copying reference puts whole
    // rows back.
    std::optional<dp_row_marks_scope> marks;
    if (mode_ != 1 && !copywhole_) marks.emplace(step_, blocked_, &traits_);
    // The roots' questions asked ahead on the threads (the wirelength mode, rows journalled):
    // the rows' edits are stamped for their answers' checks.
    const int threads = placement_loop_threads();
    std::optional<dp_row_stamps_scope> stamps;
    if (mode_ == 0 && !copywhole_ && threads > 1 && !banded()) {
      stamps.emplace(step_, STAMP_SITES * plsite.width);
      ahead_ = size_t(AHEAD_PER_THREAD) * size_t(threads);
    }
    const bool ownmarks = !gatepinhashv.exists();
    if (ownmarks) init_gatepinhashv(step_);
    if (bands_ == bands::parallel)
      run_phases();
    else
      chains(roots_, 0, roots_.size());
    if (bands_ == bands::serial) end_phase();
    if (ownmarks) clear_gatepinhashv();
    if (dp_pass_phases) {
      dp_pass_phases->asked_ahead += aheadtried_;
      dp_pass_phases->reused_ahead += aheadused_;
    }
    if (copywhole_) {
      update_componenthash_from_best_DPstate(best_, step_);
    } else {
      // The cells changed since the best placement go back to it; the rest are at it.
      for (const best_entry& b : sincebest_) {
        DPstate_entry& e = working_[b.component];
        e.x = b.x, e.y = b.y, e.libcell = b.libcell;
      }
      update_componenthash_from_best_DPstate(working_, step_);
    }
    // The nets see every cell where the pass leaves it: a tracker kept for the next pass reads
    // these positions.
    if (copywhole_)
      net_boxes_all_moved();
    else
      for (const best_entry& b : sincebest_) net_boxes_component_moved(b.component);
    // The gain of a banded pass is the change of the wirelength it was priced by: each band
    // priced its moves against the other bands of its phase as they stood at the phase's start.
    if (banded()) bestgain_ = lengthstart_ - net_boxes_total_length();
    std::vector<hashref> only;
    if (mode_ == 1)
      only.assign(roots_.begin(), roots_.end());
    update_row_contents(mode_, 0, {}, step_, mode_ == 1 ? &only : nullptr);
    clear_cellpool(pool_, poolcount_);
    return bestgain_;
  }

 private:
  // The greedy wirelength pass goes over a core of DP_MIN_BANDS bands or more in bands of
  // dpbandrows rows, fixed by the rows alone, in two phases: the even bands, then the odd ones,
  // each band's roots in the pass's order. A chain places its cells in its root's band only, and
  // a band prices its moves with the cells of the other bands of its phase where they stood when
  // the phase began (their moves are reported to the nets when the phase ends): the bands of a
  // phase read and change nothing of one another. Every other pass shifts the borders by half a
  // band, so that no border stays where it was. Going band by band also keeps the cells a chain
  // reads close to those the previous chains read: on big_osu018 at 70 % a pass takes 0.6 of the
  // time it took in the pass's order over the whole core, for a slightly shorter wirelength.
  // none: over the whole core; serial: the bands one after the other, each band's moves shown
  // to the nets where the phase found them once the band ends (when chains are observed, and in
  // the copying reference); parallel: each phase's bands side by side on the threads, each a
  // worker pass of its own on the master's tables (the same placement).
  enum class bands { none, serial, parallel, worker } bands_ = bands::none;
  bool banded() const { return bands_ != bands::none; }

  void order_roots_by_bands() {
    const uint64_t nrows = rows[step_].size();
    const uint64_t rowsof = std::max<uint64_t>(1, dpbandrows);
    if (nrows < DP_MIN_BANDS * rowsof || roots_.empty()) return;
    const uint64_t shift = pass_ % 2 == 0 ? rowsof / 2 : 0;
    const double sh = plsite.height;
    bandrows_ = rowsof, bandshift_ = shift, corerows_ = nrows;
    // Each cell's row, taken in record order (the records' order in memory); a cell of more rows
    // than a band would stand in two bands of one half.
    const auto& table = std::as_const(d_.components);
    constexpr uint64_t TALL = UINT64_MAX;
    // The same pass over the cell's column (DP_ROOT_COLUMN row heights wide from the core's left
    // edge).
    std::vector<uint64_t> rowof(table.record_numbers(), 0);
    std::vector<uint32_t> columnof(table.record_numbers(), 0);
    const double columnwidth = double(DP_ROOT_COLUMN) * sh;
    table.for_each_record([&](uint32_t i, const auto& s) {
      if (s.used != 1) return;
      double w = 0, h = 0;
      placed_size(s.rec.orientation, s.rec.libcell, w, h);
      if (sh > 0 && h > double(rowsof) * sh + sh / 2) {
        rowof[i] = TALL;
        return;
      }
      const double at = sh > 0 ? std::llround((s.rec.y - coreyoffset[step_]) / sh) : 0;
      rowof[i] = at > 0 ? std::min(uint64_t(at), nrows - 1) : 0;
      const double column = columnwidth > 0 ? std::floor((s.rec.x - corexoffset[step_]) / columnwidth) : 0;
      columnof[i] = column > 0 ? uint32_t(std::min(column, double(UINT32_MAX))) : 0;
    });
    std::vector<uint64_t> band(roots_.size());
    std::vector<uint32_t> column(roots_.size());
    for (size_t i = 0; i < roots_.size(); ++i) {
      const uint32_t k = table.record_number(roots_[i]);
      if (k >= rowof.size() || rowof[k] == TALL) return;
      band[i] = (rowof[k] + shift) / rowsof;
      column[i] = columnof[k];
    }
    std::vector<uint64_t>().swap(rowof);
    std::vector<uint32_t>().swap(columnof);
    // Even bands first, then odd ones, each band's roots column by column from the left, each
    // column's in the pass's order.
    std::vector<uint32_t> order(roots_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = uint32_t(i);
    auto key = [&](uint32_t i) {
      return std::make_tuple(band[i] % 2, dpbandsdescending ? UINT64_MAX - band[i] : band[i], column[i]);
    };
    sort_indices(order, [&](uint32_t a, uint32_t b) { return key(a) < key(b); });
    std::vector<gatepinref> sorted(roots_.size());
    rootband_.resize(roots_.size());
    for (size_t i = 0; i < order.size(); ++i) {
      sorted[i] = roots_[order[i]];
      rootband_[i] = band[order[i]];
    }
    roots_.swap(sorted);
    bands_ = copywhole_ || chain_move_observer ? bands::serial : bands::parallel;
    if (bands_ == bands::serial) phase_.build_like(d_.components);
    lengthstart_ = net_boxes_total_length();
  }

  // The even bands' chains, then the odd ones', each phase's bands side by side.
  void run_phases() {
    struct band_run {
      size_t first, last;
      dp_row_band rows;
    };
    std::vector<band_run> runs[2];
    for (size_t i = 0; i < roots_.size();) {
      size_t j = i;
      while (j < roots_.size() && rootband_[j] == rootband_[i]) ++j;
      runs[rootband_[i] % 2].push_back(band_run{i, j, band_of_root(i)});
      i = j;
    }
    size_t tried = 0;
    for (const std::vector<band_run>& phase : runs) {
      if (phase.empty()) continue;
      std::vector<gatepinref> cells;
      std::vector<uint32_t> ids;
      for (size_t k = 0; k < phase.size(); ++k)
        for (size_t i = phase[k].first; i < phase[k].last; ++i) {
          cells.push_back(roots_[i]);
          ids.push_back(uint32_t(k));
        }
      std::vector<std::unique_ptr<ChainMovePass>> done(phase.size());
      {
        const net_boxes_bands_scope scope(cells, ids);
        run_slices(phase.size(), [&](uint64_t k) {
          const net_boxes_band_binding binding{uint32_t(k)};
          done[k].reset(new ChainMovePass(*this, band_of{}, phase[k].rows));
          done[k]->chains(roots_, phase[k].first, phase[k].last);
          clear_cellpool(done[k]->pool_, done[k]->poolcount_);
        });
      }
      for (const std::unique_ptr<ChainMovePass>& w : done) {
        moved_ += w->moved_;
        running_ += w->running_;
        sincebest_.insert(sincebest_.end(), w->sincebest_.begin(), w->sincebest_.end());
        tried += w->tried_;
      }
      if (mode_ != 1 && roots_.size() > DP_PROGRESS_ROOTS && &phase == &runs[0]) progress(tried, roots_.size());
    }
  }

  // The chains of roots[first, last): the pass's, or a band's on a worker pass.
  void chains(const std::vector<gatepinref>& roots, size_t first, size_t last) {
    size_t next = first;
    hashref root;
    for (;;) {
      hashref c;
      bool isroot = false;
      if (poolcount_ != 0) {
        c = (*pool_)[cursor_++].component;
        if (working_[c].visited == 1)
          print_error("ERROR: Already visited component (%s) found in cellpool!\n", d_.components.name(c).c_str());
      } else if (next < last) {
        // A pass over a large design takes a while: the log shows how far it has got.
        if (mode_ != 1 && bands_ != bands::worker && next > 0 && next % DP_PROGRESS_ROOTS == 0)
          progress(next, roots.size());
        prefetch_roots_after(roots, next, last);
        c = roots[next++];
        ++tried_;
        if (bands_ == bands::serial) enter_band(next - 1);
        if (working_[c].visited == 1) continue;
        root = c;
        isroot = true;
        if (ahead_ != 0 && next - 1 >= aheadpausedto_ &&
            !(next - 1 >= aheadfirst_ && next - 1 < aheadfirst_ + aheadcount_))
          ask_ahead(next - 1);
      } else {
        break;
      }
      if (!place(c, isroot, isroot ? answer_for(next - 1, c) : nullptr)) {
        if (!rollback(root)) continue;
      }
      if (cursor_ < poolcount_) continue;
      commit(root);
    }
  }
  size_t tried_ = 0;

  // The loads that the questions about the roots after roots[i] will wait on, started a few
  // roots ahead, stage by stage (the roots lie at random in the tables).
  void prefetch_roots_after(const std::vector<gatepinref>& roots, size_t i, size_t last) const {
    constexpr size_t STAGES = 4, AHEAD = 4;
    for (size_t s = 0; s < STAGES; ++s) {
      const size_t at = i + (STAGES - s) * AHEAD;
      if (at >= last) continue;
      region_question_prefetch(roots[at], int(s), step_);
      if (s == 1) {
        const uint32_t n = d_.components.record_number(roots[at]);
        if (n < working_.values().size()) __builtin_prefetch(&working_.values()[n]);
      }
    }
  }

  // The progress line of a pass that has tried `tried` of its `roots` roots.
  void progress(size_t tried, size_t roots) {
    print_info("INFO: DP Iteration %d: %lu of %lu Cells Tried as Roots, %lu Cells Moved, Cost Improvement So Far: %.3lf\n",
               pass_, (unsigned long)tried, (unsigned long)roots, (unsigned long)moved_, running_);
    fflush(stdout);
  }

  // The rows of root i's band (band b starts bandshift_ rows below b bands up; the lowest is cut
  // at the core's edge, the highest at its top).
  dp_row_band band_of_root(size_t i) const {
    if (rootband_.empty()) return dp_row_band{};
    const uint64_t b = rootband_[i];
    return dp_row_band{b * bandrows_ > bandshift_ ? b * bandrows_ - bandshift_ : 0,
                       std::min(corerows_, (b + 1) * bandrows_ - bandshift_)};
  }

  // Root i's band begins: the band before it, if another, has ended, and its phase too when
  // the new band is of the other parity.
  void enter_band(size_t i) {
    const uint64_t now = rootband_[i];
    if (haveband_ && now == serialband_) return;
    if (haveband_) {
      if (serialband_ % 2 != now % 2)
        end_phase();
      else
        end_band();
    }
    serialband_ = now;
    band_ = band_of_root(i);
    haveband_ = true;
  }

  // The first move of c in this phase: where its nets saw it when the phase began.
  void note_phase_move(hashref c) {
    uint32_t& seen = phase_[c];
    if (seen == phaseid_) return;
    seen = phaseid_;
    placement_position at;
    if (net_boxes_kept_position(c, at)) phasemoves_.push_back(phase_move{c, at});
  }

  // The band's cells are shown to the nets where the phase found them again.
  void end_band() {
    for (size_t k = bandmoves_; k < phasemoves_.size(); ++k)
      net_boxes_component_at(phasemoves_[k].c, phasemoves_[k].start);
    bandmoves_ = phasemoves_.size();
  }

  // Every cell the phase moved is shown to the nets where it is now.
  void end_phase() {
    for (const phase_move& m : phasemoves_) net_boxes_component_moved(m.c);
    phasemoves_.clear();
    bandmoves_ = 0;
    ++phaseid_;
  }

  struct phase_move {
    hashref c;
    placement_position start;
  };
  std::vector<uint64_t> rootband_;  // per root, its band
  uint64_t bandrows_ = 0, bandshift_ = 0, corerows_ = 0;
  dp_row_band band_;
  uint64_t serialband_ = 0;  // the band the serial pass is in, once haveband_
  bool haveband_ = false;
  RecordTable<uint32_t, ComponentRec> phase_;  // per cell the last phase that moved it
  uint32_t phaseid_ = 1;
  std::vector<phase_move> phasemoves_;
  size_t bandmoves_ = 0;  // the current band's moves are phasemoves_[bandmoves_...]
  double lengthstart_ = 0;

  row_journal* journal() { return copywhole_ ? nullptr : &rows_; }

  // The candidate search and the validity test ask for every element they pass whether it is
  // fixed or visited in the working snapshot: the answers are kept in one byte per cell
  // (blocked_, which the rows' marks read), and again in the low bits of the cell's byte in
  // traits_, beside its area, so that the validity test reads one byte a displaced cell.
  static constexpr uint8_t FIXED = 1, VISITED = 2, FLAGS = FIXED | VISITED;
  void set_blocked(hashref c, uint8_t flags) {
    blocked_[c] = flags;
    uint8_t& t = traits_[c];
    t = uint8_t((t & ~FLAGS) | flags);
  }
  void mark_blocked(hashref c) {
    set_blocked(c, uint8_t((dp_component_is_fixed(c, step_) ? FIXED : 0) | (working_[c].visited == 1 ? VISITED : 0)));
    note_area(c);
  }
  void mark_visited(hashref c) { set_blocked(c, uint8_t(blocked_[c] | VISITED)); }
  // `bytes`: the displaced cells' traits_ bytes as their rows keep them, or empty.
  int validity(const std::vector<rows_element_record>& over, const std::vector<uint8_t>& bytes, double w, double h,
               int mode) const {
    auto trait = [&](size_t k) {
      return k < bytes.size() ? bytes[k] : traits_[hashref{over[k].bucket, over[k].slot}];
    };
    return chain_move_validity(
        over, poolcount_, w, h, mode, [&](size_t k) { return (trait(k) & FIXED) != 0; },
        [&](size_t k) { return (trait(k) & VISITED) != 0; },
        [&](size_t k) { return area(hashref{over[k].bucket, over[k].slot}, trait(k)); });
  }

  // The validity test compares the area of every cell it would displace: read from the cell's
  // record and library cell, that costs two cache misses a cell, so each cell keeps the index of
  // its area among the few distinct ones (0: not kept) in the high bits of its traits_ byte,
  // noted again wherever its library cell may have changed (a turn in its row keeps the area).
  static constexpr unsigned AREASHIFT = 2, AREAS = (256u >> AREASHIFT) - 1;
  void note_area(hashref c) {
    uint8_t& t = traits_[c];
    t = uint8_t((t & FLAGS) | area_bits(cell_area(c, step_)));
  }
  // The high bits of a traits_ byte for area a (a new distinct area is kept while there is room).
  uint8_t area_bits(double a) {
    size_t k = 0;
    while (k < areas_.size() && !(areas_[k] == a)) ++k;
    if (k == areas_.size() && k < AREAS) areas_.push_back(a);
    return uint8_t(k < areas_.size() ? (k + 1) << AREASHIFT : 0);
  }
  double area(hashref c, uint8_t trait) const {
    const unsigned k = unsigned(trait) >> AREASHIFT;
    return k != 0 ? areas_[k - 1] : cell_area(c, step_);
  }
  // In record order, the order of the records and of the tables beside them in memory (bucket
  // order hops across them all).
  void mark_all_blocked() {
    const std::vector<hashref> numbered = d_.components.refs_by_number();
    std::vector<uint8_t>& blocked = blocked_.values();
    std::vector<uint8_t>& traits = traits_.values();
    const std::vector<DPstate_entry>& working = working_.values();
    std::as_const(d_.components).for_each_record([&](uint32_t i, const auto& slot) {
      if (slot.used != 1) return;
      // mark_blocked() by record number: the tables by number read in step with the records.
      if (i >= blocked.size() || i >= traits.size() || i >= working.size()) {
        mark_blocked(numbered[i]);
        return;
      }
      const uint8_t flags = uint8_t((dp_component_is_fixed(i, numbered[i], step_) ? FIXED : 0) |
                                    (working[i].visited == 1 ? VISITED : 0));
      blocked[i] = flags;
      double w = 0, h = 0;
      placed_size(slot.rec.orientation, slot.rec.libcell, w, h);
      traits[i] = uint8_t(flags | area_bits(w * h));
    });
  }

  // Notes what a change to c is about to overwrite, once per chain and once since the best
  // placement was last taken.
  void touch(hashref c) {
    if (copywhole_) return;
    uint32_t& stamp = stamp_[c];
    if ((stamp & ~CHANGED) != chain_) {
      stamp = (stamp & CHANGED) | chain_;
      const ComponentRec& r = d_.components[c];
      undo_.push_back(undo_entry{c, working_[c], r.x, r.y, r.libcell, r.orientation});
    }
    if (!(stamp & CHANGED)) {
      stamp |= CHANGED;
      const DPstate_entry& e = working_[c];
      sincebest_.push_back(best_entry{c, e.libcell, e.x, e.y});
    }
  }

  void take_best() {
    if (copywhole_) {
      update_DPstate_from_state(best_, working_, step_);
      return;
    }
    for (const best_entry& b : sincebest_) stamp_[b.component] &= ~CHANGED;
    sincebest_.clear();
  }

  bool critical(hashref c) const { return mode_ != 1 || roots_.empty() || critical_[c] != 0; }

  hashref root_pin(hashref c) const {
    auto it = rootpin_.find(c);
    return it == rootpin_.end() ? hashref{} : it->second;
  }

  void accept(hashref c, bool isroot, const std::vector<rows_element_record>& over, const dp_candidate& k, double w) {
    if (bands_ == bands::serial) note_phase_move(c);
    if (!over.empty()) {
      std::vector<hashref>& offered = offered_;
      offered.clear();
      for (const rows_element_record& e : over) offered.push_back(hashref{e.bucket, e.slot});
      add_components_to_cellpool(mode_ == 1 ? 1 : 0, pool_, poolcount_, cursor_, offered, working_,
                                 mode_ == 1 && !roots_.empty() ? &critical_ : nullptr, step_, journal());
    }
    touch(c);
    // Visited, and its area noted (a resize may have given it another library cell), before it
    // enters its new rows, whose marks and traits read them.
    mark_visited(c);
    note_area(c);
    // A candidate's x is its row's start plus steps and edges of the cells passed, a sum that
    // drifts off the site grid by a little at each term: the cell takes the site itself (a whole
    // number of sites from the grid's origin), so that neighbours abut exactly however often they
    // move. The gain priced at the candidate's x differs by far less than the bookkeeping allows.
    const double x = snap_to_site(k.x, step_);
    place_component_to_DPlocation(c, working_, isroot ? 0 : 1, step_, w, x, k.y, journal());
    ComponentRec& r = d_.components[c];
    r.x = x;
    r.y = k.y;
    net_boxes_component_moved(c);
    if (mode_ != 1) running_ += k.gain;
  }

  // Tries the sizing search with c at the candidate; 1 when a new size was accepted there.
  int resize_at(hashref c, bool isroot, const dp_candidate& k, double& w, double& h) {
    ComponentRec& r = d_.components[c];
    const double ox = r.x, oy = r.y;
    const hashref oldcell = r.libcell;
    const hashref g = root_pin(c);
    r.x = k.x, r.y = k.y;
    lastsizing_ = g.none() ? -1 : timing_optimise_component_size(g.bucket, g.slot, 1, 3, 1, 1, step_);
    sized_ = true;
    r.x = ox, r.y = oy;
    if (lastsizing_ == -1) return -1;
    double nw = 0, nh = 0;
    placed_size(c, r.libcell, step_, nw, nh);
    const std::vector<rows_element_record> over = get_overlapping_elements(c, step_, nw, nh, k.x, k.y);
    const int v = check_chain_move_validity(over, poolcount_, nw, nh, working_, 1, step_);
    if (v != 1) {
      r.libcell = oldcell;
      return v;
    }
    const hashref newcell = r.libcell;
    r.libcell = oldcell;
    touch(c);
    r.libcell = newcell;
    working_[c].libcell = newcell;
    w = nw, h = nh;
    accept(c, isroot, over, k, nw);
    return 1;
  }

  // A root's region and candidates asked ahead, against the placement of the moment they were
  // asked (the counts of net_boxes_changes() and dp_row_stamps_clock() then in the pass).
  struct ahead_answer {
    hashref c;
    bool asked = false;
    double x = 0, y = 0;
    optimal_region reg;
    dp_candidate_stream cands;
    double cost = 0;  // thread CPU seconds the questions took
  };
  // Roots asked ahead at a time, per thread. A chain's moves make stale the answers of the roots
  // whose windows or nets they meet: on big_osu018 at 70 % (first pass, 8 threads) 87 % of the
  // answers were still current at 16 roots a thread, 71 % at 64. The roots' questions are some
  // 36 % of a pass's (the displaced cells ask the rest, about the rows their chain just edited).
  static constexpr unsigned AHEAD_PER_THREAD = 16;
  static constexpr unsigned AHEAD_REVIEW = 64;
  // The rows' edits are stamped by stretches of this many sites.
  static constexpr double STAMP_SITES = 16;

  // Asks the questions of roots [first, first + ahead_) that are not visited, on the run's
  // threads: each question only reads the kept nets, the rows and the marks, which nothing
  // changes meanwhile.
  void ask_ahead(size_t first) {
    // On a busy machine a team waits for its slowest thread, longer than the answers save: every
    // AHEAD_REVIEW batches the wall the batches took is set against the thread CPU time of the
    // answers used, and when they cost more, the next AHEAD_REVIEW batches' roots ask on the
    // calling thread alone. Which answers are used never changes what a root is told.
    if (++aheadbatches_ == AHEAD_REVIEW) {
      const bool paid = aheadwall_ <= aheadsaved_;
      aheadbatches_ = 0, aheadwall_ = 0, aheadsaved_ = 0;
      if (!paid) {
        aheadpausedto_ = first + size_t(AHEAD_REVIEW) * ahead_;
        aheadcount_ = 0;
        return;
      }
    }
    const auto start = std::chrono::steady_clock::now();
    aheadfirst_ = first;
    aheadcount_ = std::min(ahead_, roots_.size() - first);
    while (answers_.size() < aheadcount_) answers_.emplace_back(new ahead_answer);
    aheadboxes_ = net_boxes_changes();
    aheadrows_ = dp_row_stamps_clock();
    const bool gainful = dpacceptbadmoves == 0;
    run_slices(aheadcount_, [&](uint64_t k) {
      ahead_answer& a = *answers_[k];
      a.c = roots_[first + k];
      a.asked = std::as_const(working_)[a.c].visited != 1 && net_boxes_region_kept_since(a.c, aheadboxes_, step_);
      if (!a.asked) return;
      const double cpu = thread_cpu_seconds();
      const ComponentRec& r = d_.components[a.c];
      a.x = r.x, a.y = r.y;
      find_component_nets_BB_center_of_mass_ignoring_current_component(a.c, a.reg, 0, 0, step_);
      a.cands.start(a.c, a.reg.boxes, working_, a.reg.xlo, a.reg.ylo, a.reg.xhi, a.reg.yhi, step_, &blocked_,
                    gainful, band_of_root(first + k));
      a.cost = thread_cpu_seconds() - cpu;
    });
    aheadwall_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }

  // The answer asked ahead for root `index` (cell c) when it is still the answer now: nothing it
  // read has changed since (the cell's place, the points of its nets, the rows' stretches of
  // its window); null otherwise.
  ahead_answer* answer_for(size_t index, hashref c) {
    if (ahead_ == 0 || index < aheadfirst_ || index >= aheadfirst_ + aheadcount_) return nullptr;
    ahead_answer& a = *answers_[index - aheadfirst_];
    if (!a.asked || !(a.c == c)) return nullptr;
    ++aheadtried_;
    const ComponentRec& r = d_.components[c];
    if (!(r.x == a.x && r.y == a.y) || !net_boxes_region_kept_since(c, aheadboxes_, step_)) return nullptr;
    for (const dp_search_extent::stretch& e : a.cands.extent().stretches)
      if (!dp_row_unchanged_since(step_, e.row, e.x1, e.x2, aheadrows_)) return nullptr;
    ++aheadused_;
    aheadsaved_ += a.cost;
    return &a;
  }

  // Places c at its best valid candidate; false when the chain is given up. `ahead`: the root's
  // questions answered ahead.
  bool place(hashref c, bool isroot, ahead_answer* ahead = nullptr) {
    double w = 0, h = 0;
    placed_size(c, d_.components[c].libcell, step_, w, h);
    dp_candidate_stream& cands = ahead ? ahead->cands : cands_;
    // Without bad moves the wirelength modes give up a cell at its first candidate of negative
    // gain, whatever its validity: such candidates are never looked at.
    const bool gainful = mode_ != 1 && dpacceptbadmoves == 0;
    if (!ahead) {
      // The bands side by side keep no phase times.
      const bool timed = bands_ != bands::worker;
      {
        const phase_clock clock(timed ? &dp_pass_phase_times::regions : nullptr);
        find_component_nets_BB_center_of_mass_ignoring_current_component(c, reg_, 0, 0, step_);
      }
      const phase_clock clock(timed ? &dp_pass_phase_times::candidates : nullptr);
      cands_.start(c, reg_.boxes, working_, reg_.xlo, reg_.ylo, reg_.xhi, reg_.yhi, step_, &blocked_, gainful, band_);
    }
    dp_candidate k;
    while (cands.next(k)) {
      get_overlapping_elements(c, step_, w, h, k.x, k.y, over_, &traits_, &overbytes_);
      int v = validity(over_, overbytes_, w, h, mode_);
      if (v == 1 && dpacceptbadmoves == 0 && k.gain < 0) {
        if (mode_ != 1) return false;
        if (critical_.exists() && critical_[c] != 0) {
          v = resize_at(c, isroot, k, w, h);
          if (v == 1) return true;
        }
      }
      if (v == 1) {
        accept(c, isroot, over_, k, w);
        return true;
      }
      if (v == -2) {
        if (dpoverlaphandlingmethod == 1) return false;
        continue;
      }
      if (v == -1) {
        if (mode_ == 0) return false;
        dp_candidate after;
        if (sized_ && lastsizing_ != -1 && cands.peek(after) && after.gain == 0.0) continue;
        return false;
      }
      return false;
    }
    return false;
  }

  void retime(hashref root) {
    insert_chainmove_components_to_incremental_queue_longest(step_, root, poolcount_,
                                                             pool_ ? *pool_ : std::vector<cellpool_record>());
    moduleports_setup_check(d_.topmodule.bucket, d_.topmodule.slot, 1, step_);
    update_timing(&delaylongestgatepinhash, step_, 0, 1, 0);
  }

  void new_chain() {
    undo_.clear();
    rows_.clear();
    ++chain_;
    poolcount_ = 0;
    cursor_ = 0;
  }

  // Undoes the chain; true when a resize of the root displaced cells that now form a chain.
  bool rollback(hashref root) {
    if (copywhole_) {
      update_DPstate_from_state(working_, start_, step_);
      update_componenthash_from_best_DPstate(start_, step_);
      net_boxes_all_moved();
      // The earlier bands of the phase stay where the phase found them.
      for (size_t k = 0; banded() && k < bandmoves_; ++k)
        net_boxes_component_at(phasemoves_[k].c, phasemoves_[k].start);
      rows[step_] = backup_;
      mark_all_blocked();
    } else {
      for (size_t i = undo_.size(); i-- > 0;) {
        const undo_entry& u = undo_[i];
        working_[u.component] = u.working;
        ComponentRec& r = d_.components[u.component];
        r.x = u.x, r.y = u.y, r.libcell = u.libcell, r.orientation = u.orientation;
        mark_blocked(u.component);
        net_boxes_component_moved(u.component);
      }
      rows_.undo(step_);
    }
    if (mode_ != 1) running_ = chainstart_;
    if (mode_ == 1) retime(root);
    new_chain();
    bool chained = false;
    if (mode_ == 1 && working_[root].visited == 0 && critical_.exists() && critical_[root] != 0)
      chained = resize_root(root);
    working_[root].visited = 1;
    mark_visited(root);
    {
      const ComponentRec& r = d_.components[root];
      double w = 0, h = 0;
      placed_size(root, r.libcell, step_, w, h);
      dp_row_marks_refresh(step_, root, r.x, r.y, h);
    }
    if (copywhole_) start_[root].visited = 1;
    if (!chained) {
      if (chain_move_observer) chain_move_observer(step_, running_, bestgain_, working_);
      return false;
    }
    return true;
  }

  bool resize_root(hashref root) {
    const hashref g = root_pin(root);
    lastsizing_ = g.none() ? -1 : timing_optimise_component_size(g.bucket, g.slot, 1, 3, 1, 1, step_);
    sized_ = true;
    if (lastsizing_ == -1) return false;
    ComponentRec& r = d_.components[root];
    const hashref oldcell = working_[root].libcell;
    double w = 0, h = 0;
    placed_size(root, r.libcell, step_, w, h);
    const std::vector<rows_element_record> over = get_overlapping_elements(root, step_, w, h, r.x, r.y);
    if (check_chain_move_validity(over, 0, w, h, working_, 1, step_) != 1) {
      r.libcell = oldcell;
      return false;
    }
    const hashref newcell = r.libcell;
    r.libcell = oldcell;
    touch(root);
    r.libcell = newcell;
    working_[root].libcell = newcell;
    note_area(root);
    net_boxes_component_moved(root);
    uint64_t first = 0, count = 0;
    dp_cell_rows(step_, r.y, h, first, count);
    for (uint64_t row = first; row < first + count; ++row)
      update_row_element_width(root, step_, r.x, coreyoffset[step_] + double(row) * plsite.height, w);
    if (!over.empty()) {
      std::vector<hashref> offered;
      for (const rows_element_record& e : over) offered.push_back(hashref{e.bucket, e.slot});
      add_components_to_cellpool(1, pool_, poolcount_, 0, offered, working_, &critical_, step_, journal());
    }
    retime(root);
    return true;
  }

  void commit(hashref root) {
    if (copywhole_) {
      update_DPstate_from_state(start_, working_, step_);
      backup_ = rows[step_];
    }
    if (mode_ == 1) {
      retime(root);
      const double tns = get_all_pins_negative_slack_longest(step_);
      if (tns > besttns_) {
        bestgain_ = tnsentry_ - tns;
        take_best();
        besttns_ = tns;
      }
    } else if (running_ > bestgain_ || (banded() && running_ == bestgain_)) {
      // A banded pass keeps its chains of no gain too: which of them came after the last gain
      // would depend on the order of the bands.
      take_best();
      bestgain_ = running_;
    }
    chainstart_ = running_;
    moved_ += poolcount_ + 1;
    new_chain();
    if (chain_move_observer) chain_move_observer(step_, running_, bestgain_, working_);
  }

  const int mode_, step_, pass_;
  DesignStep& d_;
  uint64_t moved_ = 0;  // the cells placed by the chains committed so far
  const bool copywhole_;
  // The tables a pass's bands share: each band reads and writes the entries of its own cells.
  struct pass_tables {
    DPstate working;
    RecordTable<uint32_t, ComponentRec> stamp;
    dp_component_bytes critical, blocked, traits;
    std::vector<double> areas;
  };
  std::shared_ptr<pass_tables> tables_ = std::make_shared<pass_tables>();
  DPstate& working_ = tables_->working;
  DPstate best_, start_;
  std::vector<rows_record> backup_;
  row_journal rows_;
  std::vector<undo_entry> undo_;
  // Per cell the last chain that changed it, and CHANGED while it differs from the best
  // placement (one table: a pass keeps a value per cell, and runs far fewer chains than 2^31).
  static constexpr uint32_t CHANGED = 0x80000000u;
  RecordTable<uint32_t, ComponentRec>& stamp_ = tables_->stamp;
  dp_component_bytes& critical_ = tables_->critical;
  dp_component_bytes& blocked_ = tables_->blocked;
  dp_component_bytes& traits_ = tables_->traits;
  std::vector<double>& areas_ = tables_->areas;
  // The best placement is the working one but for the cells changed since it was taken, whose
  // entries at their first change are kept here (the copying reference keeps a whole snapshot).
  struct best_entry {
    gatepinref component, libcell;
    double x, y;
  };
  std::vector<best_entry> sincebest_;
  uint32_t chain_ = 1;
  cellpool pool_;
  uint64_t poolcount_ = 0, cursor_ = 0;
  std::vector<gatepinref> roots_;
  std::unordered_map<hashref, hashref, hashref_hash> rootpin_;
  dp_candidate_stream cands_;
  optimal_region reg_;
  // The questions asked ahead: none when ahead_ is 0, else answers_[k] for root aheadfirst_ + k.
  size_t ahead_ = 0, aheadfirst_ = 0, aheadcount_ = 0;
  uint64_t aheadboxes_ = 0, aheadrows_ = 0;
  std::vector<std::unique_ptr<ahead_answer>> answers_;
  uint64_t aheadtried_ = 0, aheadused_ = 0;
  // Since the last review: the batches asked, their wall and the CPU time of the answers used;
  // roots before aheadpausedto_ ask on the calling thread.
  unsigned aheadbatches_ = 0;
  double aheadwall_ = 0, aheadsaved_ = 0;
  size_t aheadpausedto_ = 0;
  std::vector<rows_element_record> over_;
  std::vector<uint8_t> overbytes_;
  std::vector<hashref> offered_;  // the cells a move displaces (its room kept from move to move)
  double running_ = 0, chainstart_ = 0, bestgain_ = 0;
  double tnsentry_ = 0, besttns_ = 0;
  int lastsizing_ = -1;
  bool sized_ = false;
};

}  // namespace

double chain_move_2D(int mode, int step, int pass) {
  if (rows[step].empty()) {
    print_error("ERROR: Cannot create backup of row contents!\n");
    return -1.0;
  }
  // The wirelength modes ask every cell for its region to order the roots.
  const net_walk_cache_scope nets(step, mode != 1);
  const dp_fixed_cache_scope fixed(step, mode != 1);
  const net_box_tracker_scope boxes(step, mode != 1);
  // Moves leave the netlist as it is, so what each special net reaches (a clock net, asked
  // from every register) is walked once a pass; sizing in the timing mode swaps library cells.
  std::optional<SpecialNetMemoScope> memo;
  if (mode != 1) memo.emplace(step);
  ChainMovePass chains(mode, step, pass);
  return chains.run();
}
