#include "placement/partitioning/kway/kway_pass.h"

#include <omp.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>

#include "netlist/tables/design_tables.h"
#include "placement/partitioning/bipartition/bipartition_state.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/kway/kway_state.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/threaded_room.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

int level_of(int fs) { return mlobjectsmlpartitioninglevel[fs]; }
double area_of(uint64_t m, int fs) { return mlobjectkwaypart_area(m, fs); }
bool near_zero(double a) { return std::fabs(a) < 1e-6; }

// The minimum of the committed areas: an empty partition, where allowed, does not count.
double rule_minimum(const std::vector<double>& areas, int fs) {
  double mn = DBL_MAX;
  for (double a : areas) {
    if (allowemptypartitions[fs] == 1 && near_zero(a)) continue;
    mn = std::min(mn, a);
  }
  return mn;
}
double plain_minimum(const std::vector<double>& areas) {
  return areas.empty() ? 0 : *std::min_element(areas.begin(), areas.end());
}
double maximum_of(const std::vector<double>& areas) {
  return areas.empty() ? 0 : *std::max_element(areas.begin(), areas.end());
}

// Every heap node of m, whatever its destination.
int delete_nodes_of(uint64_t m, int fs) {
  const uint64_t k = uint64_t(mlpartitionssize(fs));
  for (uint64_t d = 0; d < k; ++d) {
    const uint64_t p = mlobjectkwaypartheaplookup[fs][m * k + d];
    if (p && !mlobjectkwaypartheap_direct_delete(p, fs)) return 0;
  }
  return 1;
}

// The level ranges the scaled heap values are taken over, from the k-way gains of the level.
void compute_kway_level_ranges(int fs) {
  double amin = DBL_MAX, amax = 0, tmin = DBL_MAX, tmax = 0, umin = DBL_MAX, umax = 0;
  int64_t gmin = INT64_MAX, gmax = 0;
  const auto& list = mlobjectkwaypartlist[fs];
  const mlobjectkwaypartgains_table& g = mlobjectkwaypartgains[fs];
  for (uint64_t m = 0; m < list.size(); ++m) {
    const double a = area_of(m, fs);
    amin = std::min(amin, a);
    amax = std::max(amax, a);
    for (int j = 0; j < int(g.k); ++j) {
      gmin = std::min(gmin, g.wg(m, j));
      gmax = std::max(gmax, g.wg(m, j));
      tmin = std::min(tmin, g.t(m, j));
      tmax = std::max(tmax, g.t(m, j));
      umin = std::min(umin, g.ud(m, j));
      umax = std::max(umax, g.ud(m, j));
    }
  }
  minimumlevelarea[fs] = amin;
  maximumlevelarea[fs] = amax;
  minimumleveltimingweight[fs] = tmin;
  maximumleveltimingweight[fs] = tmax;
  minimumleveluserdefinedweight[fs] = umin;
  maximumleveluserdefinedweight[fs] = umax;
  minimumlevelgain[fs] = int64_t(double(gmin) - std::fabs(double(gmin) * 0.25));
  maximumlevelgain[fs] = int64_t(double(gmax) + std::fabs(double(gmax) * 0.25));
}

// What only the moves read: the log, the heap, its lookup and the stars.
void release_moves(int fs) {
  clear_mlobjectkwaypartitionlog(fs);
  clear_mlobjectkwaypartheap(fs);
  clear_mlobjectkwaypartheaplookup(fs);
  clear_mlobjectkwaypartstars(fs);
}

}  // namespace

int evaluate_kwaypart_FM_tentative_move(int from, int to, std::vector<double>& areas, double& ratio, int fs, double a,
                                        double R, double T, double minimum, double maximum) {
  return kwaypart_move_test(areas.data(), minimum, maximum, R, T, allowemptypartitions[fs] == 1)
      .feasible(from, to, a, ratio);
}

void kwaypart_close_destinations(const kwaypart_move_test& test, const std::vector<double>& areas, double amin,
                                 std::vector<char>& closed) {
  std::fill(closed.begin(), closed.end(), 0);
  const double lo = test.R - test.T, hi = test.R + test.T;
  if (!(test.T >= 0 && lo >= 0 && test.current < lo && test.minimum > 0 && test.maximum > 0 && amin >= 0) ||
      !std::isfinite(test.maximum) || !std::isfinite(amin))
    return;
  for (size_t d = 0; d < closed.size() && d < areas.size(); ++d) {
    const double x = std::max(test.maximum, areas[d] + amin) / test.minimum;
    closed[d] = x > lo && x >= hi && kwaypart_band_distance(x, test.R, test.T) > test.current;
  }
}

void kwaypart_close_sources(const kwaypart_move_test& test, const std::vector<double>& areas, double amin,
                            std::vector<char>& closed) {
  std::fill(closed.begin(), closed.end(), 0);
  const double lo = test.R - test.T, hi = test.R + test.T;
  if (test.allowempty ||
      !(test.T >= 0 && lo >= 0 && test.current < lo && test.minimum > 0 && test.maximum > 0 && amin >= 0) ||
      !std::isfinite(test.maximum) || !std::isfinite(amin))
    return;
  for (size_t f = 0; f < closed.size() && f < areas.size(); ++f) {
    const double left = areas[f] - amin;
    if (!(left > 0 && left < test.minimum)) continue;
    const double x = test.maximum / left;
    closed[f] = x > lo && x >= hi && kwaypart_band_distance(x, test.R, test.T) > test.current;
  }
}

int restart_kwaypartition_from_committed_partitions(uint64_t& cutsize, int fs) {
  for (auto& r : mlobjectkwaypartlist[fs]) {
    r.locked = 0;
    r.partition = r.actualpartition;
  }
  mlobjectkwaypartgains[fs].zero();
  return extract_kwaypartition_cutsize_and_gains_mlobjects(cutsize, fs);
}

int perform_actual_mlobjects_kwaypartitionlog_swaps(uint64_t best, int direction, int64_t bestindex,
                                                    uint64_t& cutsize, std::vector<double>& expected, int fs) {
  const auto& log = mlobjectkwaypartitionlog[fs];
  auto& list = mlobjectkwaypartlist[fs];
  if (log.empty()) {
    print_error("ERROR: Partition Log is Empty - Cannot Perform Actual Partition Log Swaps!\n");
    return 0;
  }
  // The entry where the walk stopped; none when every move was undone (best index -1).
  int64_t stop = -1;
  if (direction == 1) {
    for (int64_t i = int64_t(log.size()) - 1; i >= 0; --i) {
      const auto& e = log[size_t(i)];
      if (i == bestindex) {
        if (e.cutsize != best) print_error("ERROR: Minimum Cutsize not found at index %ld\n", (long)i);
        stop = i;
        break;
      }
      if (!swap_mlobject_kwaypartition(e.mlobject, list[e.mlobject].actualpartition, fs)) return 0;
      cutsize += uint64_t(e.gain);
    }
  } else {
    for (size_t i = 0; i < log.size(); ++i) {
      const auto& e = log[i];
      if (!swap_mlobject_kwaypartition(e.mlobject, e.destination, fs)) return 0;
      cutsize -= uint64_t(e.gain);
      stop = int64_t(i);
      if (e.cutsize == best) break;
    }
  }
  const std::vector<double> reached = stop >= 0 ? mlobjectkwaypartitionlog_areas(stop, fs) : std::vector<double>();
  for (size_t j = 0; j < expected.size() && j < reached.size(); ++j)
    if (!(reached[j] == expected[j] || std::fabs(reached[j] - expected[j]) < 1e-6)) {
      print_error("ERROR: Expected Areas Verification FAILED\n");
      break;
    }
  for (auto& r : list) {
    r.locked = 0;
    r.actualpartition = r.partition;
  }
  return 1;
}

void rebuild_mlpartitions_from_kwaypartlist(bool fresh, int fs, const std::vector<uint64_t>* moved,
                                            const std::vector<char>* only) {
  const int L = level_of(fs);
  const uint64_t offset = mlobjects_level_offset(L, fs), size = mlobjects_level_size(L, fs);
  const mlobjects_graph& g = mlobjectsCCs[fs];
  auto& lookup = mlpartitionslookuphash[fs];
  if (fresh) init_mlpartitionslookuphash(L, fs);
  const auto& list = mlobjectkwaypartlist[fs];
  auto& parts = mlpartitions[fs];
  const uint64_t k = list.empty() ? 0 : mlobjectkwaypartgains[fs].k;
  if (parts.empty()) {
    parts.resize(k);
    for (uint64_t i = 0; i < k; ++i) parts[i].name = "MLP" + std::to_string(i);
  }
  std::vector<uint64_t> counts(parts.size(), 0);
  std::vector<double> areas(parts.size(), 0.0);
  auto partition_of = [&](uint64_t m) -> int64_t {
    const int p = list[m].partition;
    if (p < 0 || size_t(p) >= parts.size() || (only && !(*only)[size_t(p)])) return -1;
    return p;
  };
  for (uint64_t m = 0; m < list.size(); ++m) {
    const int64_t p = list[m].considered ? partition_of(m) : -1;
    if (p < 0) continue;
    ++counts[size_t(p)];
    areas[size_t(p)] += area_of(m, fs);
  }
  for (size_t q = 0; q < parts.size(); ++q) {
    if (only && !(*only)[q]) continue;
    parts[q].types.resize(counts[q]);
    parts[q].members.resize(counts[q]);
    parts[q].area = areas[q];
    set_mlpartition_box(parts[q], fs);
    counts[q] = 0;
  }
  for (uint64_t m = 0; m < list.size(); ++m) {
    const int64_t p = list[m].considered ? partition_of(m) : -1;
    if (p < 0) continue;
    const mlobjectsccs_record& r = g.records[offset + m];
    const uint64_t at = counts[size_t(p)]++;
    parts[size_t(p)].types[at] = r.type;
    parts[size_t(p)].members[at] = r.id;
  }
  const uint64_t lsize = mlpartitionslookuphashsize[fs], loffset = mlpartitionslookuphashoffset[fs];
  if (!moved && lsize == size && loffset == offset) {
    // Every entry at once: each slot of the level's lookup holds its mlobject's index (names are
    // unique in a level), so one walk over it finds them all without building and hashing a
    // name per mlobject.
    // A record index sits in one slot at most, so the buckets are walked side by side.
    const int threads = std::max(1, maxthreads);
    std::vector<char> reached;
    resize_on_threads(reached, list.size(), threads);
    const int64_t buckets = int64_t(std::min<uint64_t>(
        std::min<uint64_t>(size + 1, lookup.size()), g.lookup.size() > offset ? g.lookup.size() - offset : 0));
#pragma omp parallel for schedule(static, 4096) num_threads(threads) if (buckets >= 16384)
    for (int64_t jj = 0; jj < buckets; ++jj) {
      const uint64_t j = uint64_t(jj);
      const auto& slots = g.lookup[offset + j].slots;
      for (size_t s = 0; s < slots.size() && s < lookup[j].size(); ++s) {
        if (slots[s].used != 1 || slots[s].index < int64_t(offset)) continue;
        const uint64_t m = uint64_t(slots[s].index) - offset;
        if (m >= list.size() || !list[m].considered || reached[m]) continue;
        reached[m] = 1;
        lookup[j][s] = list[m].partition;
      }
    }
    for (uint64_t m = 0; m < list.size(); ++m)
      if (list[m].considered && !reached[m]) print_plain("ERROR\n");
    return;
  }
  const int64_t n = int64_t(moved ? moved->size() : list.size());
  // Each mlobject owns its own (bucket, slot) entry, so the threads never write the same cell.
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, maxthreads))
  for (int64_t i = 0; i < n; ++i) {
    const uint64_t m = moved ? (*moved)[size_t(i)] : uint64_t(i);
    if (m >= list.size()) continue;
    if (!list[m].considered) continue;
    // Within the level the record's own cell is the one its name leads to (names are unique).
    uint64_t bucket = 0;
    int slot = 0, found = 0;
    if (lsize == size && loffset == offset) found = mlobjects_record_cell(g, offset + m, bucket, slot);
    else mlobjects_lookup_find(g, get_mlobjectsCCs_mlobject_name(m, offset, fs), lsize, loffset, bucket, slot, found);
    if (!found || bucket >= lookup.size() || size_t(slot) >= lookup[bucket].size()) {
      print_plain("ERROR\n");
      continue;
    }
    lookup[bucket][size_t(slot)] = list[m].partition;
  }
}

int update_mlpartitions_kway_partitioning(int fs) {
  rebuild_mlpartitions_from_kwaypartlist(true, fs);
  return 1;
}

int64_t mlobjectskwaypartition(std::vector<uint64_t>& considered, uint64_t n, std::vector<uint64_t>& movable,
                               uint64_t movablecount, int verbose, double& arearatio, double R, double T,
                               int performance, int fs) {
  print_info("INFO: Starting K-way Cutsize optimisation...:\n");
  const uint64_t k = uint64_t(mlpartitionssize(fs));
  if (!kwaypart_pairs_fit(fs)) return -1;
  n = std::min<uint64_t>(n, considered.size());
  movablecount = std::min<uint64_t>(movablecount, movable.size());
  auto& list = mlobjectkwaypartlist[fs];
  const auto& areas = mlobjectkwaypartareas[fs];
  double amin = 0;
  {
    // The list's flags hold both selections once they are set: the copies go before the stars.
    const std::vector<uint64_t> taken(considered.begin(), considered.begin() + int64_t(n));
    const std::vector<uint64_t> moving(movable.begin(), movable.begin() + int64_t(movablecount));
    init_mlobjectkwaypartheap(k * movablecount, fs);
    create_mlobjectkwaypartheaplookup(fs);
    clear_mlobjectkwaypartitionlog(fs);
    init_mlobjectkwaypartlist(taken, fs);
    if (!insert_mlobjects_partitions_into_mlobjectkwaypartlist(fs)) return -1;
    insert_mlobjectkwaypartlist_movable_mlobjects(moving, fs);
    if (!moving.empty()) amin = DBL_MAX;
    for (uint64_t m : moving)
      if (m < list.size()) amin = std::min(amin, m < areas.size() ? areas[m] : area_of(m, fs));
  }
  make_mlobjectkwaypartstars(fs);
  uint64_t cut = 0;
  extract_kwaypartition_cutsize_and_gains_mlobjects(cut, fs);
  print_info("INFO: Considered Mlobjects %lu, Movable mlobjects %lu\n", (unsigned long)n, (unsigned long)movablecount);

  std::vector<double> start(k), working(k), expected(k);
  for (uint64_t q = 0; q < k; ++q) start[q] = mlpartitions[fs][q].area;
  std::vector<std::string> rows{"Iteration\tCutsize\tArea Ratio\tArea Ratio Error\tPerformed Swaps\tTested Swaps\tExecution "
                                "Time\t"};
  if (!performance)
    rows.push_back(formatted_text("Init\t%lu\t%.3lf\t------\t------\t------\t------\t", (unsigned long)cut,
                                  maximum_of(start) / plain_minimum(start)));
  if (mlobjectpartheapscaledvalues[fs] == 1) compute_kway_level_ranges(fs);
  FILE* results = nullptr;
  if (verbose) {
    const DesignStep& d = design[fs];
    const std::string module = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
    results = initialise_results_file("results/" + results_module_name(module) + "/kwaypartitioning/level_" +
                                      std::to_string(level_of(fs)) + ".txt");
    if (!results) return -1;
  }
  auto fail = [&]() -> int64_t {
    if (results) fclose(results);
    return -1;
  };
  std::vector<char> closed(k, 0), drained(k, 0);
  auto close = [&](const kwaypart_move_test& test) {
    kwaypart_close_destinations(test, working, amin, closed);
    kwaypart_close_sources(test, working, amin, drained);
  };
  for (uint64_t iteration = 1;; ++iteration) {
    const double began = omp_get_wtime();
    if (!insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(fs)) return fail();
    const uint64_t startcut = cut;
    working = start;
    start_mlobjectkwaypartitionlog(start, fs);
    double mn = plain_minimum(working), mx = maximum_of(working);
    kwaypart_move_test test(working.data(), mn, mx, R, T, allowemptypartitions[fs] == 1);
    close(test);
    const double t0 = omp_get_wtime();
    uint64_t tested = 0, performed = 0, bestcut = UINT64_MAX, p = 1;
    while (mlobjectkwaypartheapindex[fs] != 0) {
      if (p >= mlobjectkwaypartheapindex[fs]) {
        empty_mlobjectkwaypartheap(fs);
        break;
      }
      // Most nodes tried are infeasible: their gain is read only once a move is taken.
      const mlobjectkwaypartheap_record& node = mlobjectkwaypartheap[fs][p];
      uint64_t m = node.mlobject;
      int d = node.destination;
      if (d < 0 || uint64_t(d) >= k) {
        get_mlobjectkwaypartheapnode(m, d, p, fs);  // its message
        return fail();
      }
      ++tested;
      if (closed[size_t(d)]) {
        ++p;
        continue;
      }
      const int f = list[m].partition;
      if (size_t(f) < drained.size() && drained[size_t(f)]) {
        ++p;
        continue;
      }
      const double a = m < areas.size() ? areas[m] : area_of(m, fs);
      double ratio = 0;
      if (!test.feasible(f, d, a, ratio)) {
        ++p;
        continue;
      }
      const int64_t gain = get_mlobjectkwaypartheapnode(m, d, p, fs);
      ++p;
      ++performed;
      if (!delete_nodes_of(m, fs) || !swap_mlobject_kwaypartition(m, d, fs)) return fail();
      working[size_t(d)] += a;
      working[size_t(f)] -= a;
      if (working[size_t(f)] < mn && !(allowemptypartitions[fs] == 1 && near_zero(working[size_t(f)])))
        mn = working[size_t(f)];
      mx = std::max(mx, working[size_t(d)]);
      test = kwaypart_move_test(working.data(), mn, mx, R, T, allowemptypartitions[fs] == 1);
      close(test);
      cut -= uint64_t(gain);
      bestcut = std::min(bestcut, cut);
      insert_move_mlobjectkwaypartitionlog(cut, gain, m, f, d, fs);
      if (results) fprintf(results, "%lu\n", (unsigned long)cut);
      bool stop = !kwaypart_FM_tentative_moves_cost_function(gain, cut, bestcut, fs);
      if (!stop && omp_get_wtime() - t0 > kwaypartiterationtimeout[fs]) {
        print_warning("WARNING: Mlpartitioning exiting internal loop because of timeout. Results may not be "
                      "deterministic\n");
        stop = true;
      }
      if (stop) {
        empty_mlobjectkwaypartheap(fs);
        break;
      }
      p = 1;
    }
    auto& log = mlobjectkwaypartitionlog[fs];
    // The state before the first move competes too: an iteration none of whose prefixes lowers
    // the cut is undone whole rather than left raising it.
    int64_t bestindex = -1;
    uint64_t best = startcut;
    expected = start;
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].cutsize < best) {
        bestindex = int64_t(i);
        best = log[i].cutsize;
      }
    if (bestindex >= 0) expected = mlobjectkwaypartitionlog_areas(bestindex, fs);
    const double emn = rule_minimum(expected, fs), emx = maximum_of(expected);
    std::string row;
    if (!performance)
      row = formatted_text("%lu\t%lu\t%.3lf\t%.3lf\t%lu\t%lu\t", (unsigned long)iteration, (unsigned long)best,
                           emx / emn, kwaypart_band_distance(emx / emn, R, T), (unsigned long)performed,
                           (unsigned long)tested);
    if (log.empty()) {
      if (!performance) rows.push_back(row + formatted_text("%.3lf\t", omp_get_wtime() - began));
      break;
    }
    int direction = 1;
    if (bestindex >= 0 && uint64_t(bestindex) < log.size() / 2) {
      direction = 0;
      if (!restart_kwaypartition_from_committed_partitions(cut, fs)) return fail();
    }
    if (!perform_actual_mlobjects_kwaypartitionlog_swaps(best, direction, bestindex, cut, expected, fs)) return fail();
    start = expected;
    clear_mlobjectkwaypartitionlog(fs);
    if (!performance) rows.push_back(row + formatted_text("%.3lf\t", omp_get_wtime() - began));
    if (!kwaypart_FM_iterations_cost_function(best, startcut, fs)) break;
  }
  if (results) fclose(results);
  // The mlpartitions are rebuilt from the list and its areas alone: what the moves read goes
  // first, so that the members' new arrays do not add to the pass's peak.
  release_moves(fs);
  update_mlpartitions_kway_partitioning(fs);
  if (!performance) dump_extended_columnformatted_report(rows, 1, rows.size());
  arearatio = maximum_of(start) / rule_minimum(start, fs);
  clear_mlobjectkwaypartlist(fs);
  return int64_t(cut);
}
