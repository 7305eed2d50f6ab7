#include "placement/partitioning/bipartition/recursive_bipartition.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/bipartition/bipartition_state.h"
#include "placement/partitioning/bipartition/bipartition_tree.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/parallel_sorts.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/partitioning/partition_fixes.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

uint64_t offset_of(int fs) { return mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs); }
double area_of(uint64_t m, int fs) { return bipartition_mlobject_area(m, fs); }
bool feq(double a, double b, double tolerance) { return a == b || std::fabs(a - b) < tolerance; }

double key_of(uint64_t x, unsigned key, int fs) {
  const uint64_t offset = offset_of(fs);
  switch (key) {
    case 0: return double(x);
    case 1: return bipartition_mlobject_area(x, fs);
    case 2: return double(get_mlobjectsCCs_mlobject_connectionsnum(x, offset, fs));
    case 3: return double(get_mlobjectsCCs_mlobject_connectionsweight(x, offset, fs));
    case 4: return double(get_mlobjectsCCsaux_mlobject_connectionsnum(x, offset, fs));
    default: return double(get_mlobjectsCCsaux_mlobject_connectionsweight(x, offset, fs));
  }
}

void set_side(uint64_t m, int side, int fs) {
  mlobjectbipartlist_record& r = mlobjectbipartlist[fs][m];
  r.partition = r.actualpartition = int8_t(side);
  r.locked = 0;
  r.gain = r.weightedgain = 0;
  r.timinggain = r.userdefinedgain = 0;
}

const recursivebipartitiontree_record& node(uint64_t n, int fs) { return recursivebipartitiontree[fs][n]; }

}  // namespace

double mlobject_sort_key(uint64_t x, unsigned key, int fs) { return key_of(x, key, fs); }

int quicksort_mlobjects_iterative(uint64_t first, uint64_t last, uint64_t count, std::vector<uint64_t>& ids,
                                  unsigned key, int level, int fs, int threads) {
  if (key > 5) {
    print_error("ERROR: Invalid sorting cost function\n");
    return 0;
  }
  if (ids.empty() || first >= last || last >= ids.size()) return 1;
  if (threads > 1 && first == 0 && last + 1 == count && count > 1000 * uint64_t(threads))
    return quicksort_mlobjects_iterative_MT(first, last, count, ids, key, level, fs, threads);
  // Areas repeat per cell type: a stable sort on the key stays O(n log n) and leaves equal keys
  // in their order, whatever the thread count.
  std::vector<std::pair<double, uint64_t>> keyed;
  keyed.reserve(last - first + 1);
  for (uint64_t i = first; i <= last; ++i) keyed.emplace_back(key_of(ids[i], key, fs), ids[i]);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (uint64_t i = first; i <= last; ++i) ids[i] = keyed[i - first].second;
  return 1;
}

int random_partition_mlobjectbipartlist(std::vector<uint64_t>& ids, double& area0, double& area1, uint64_t n, int fs,
                                        double ratio) {
  const uint64_t count = ids.size();
  const uint64_t T = uint64_t(double(count) * ratio);
  const int balance = mlobjectsCCsrandombipartitionbalancetype[currentflowstep];
  if (balance != 2)
    print_warning("WARNING: The selected random balance type may not produce partitions with the specified area "
                  "ratio\nShould change it to 2 and start the flow from the beginning\n");
  const recursivebipartitiontree_record& left = node(2 * n + 1, fs);
  const recursivebipartitiontree_record& right = node(2 * n + 2, fs);
  uint64_t fixed0 = 0, fixed1 = 0;
  if (!mlpartitionfixedobjects[fs].empty()) {
    const auto pins = fixed_partitions(fs);
    const uint64_t offset = offset_of(fs);
    for (uint64_t i = 0; i < count - fixed0 - fixed1;) {
      const mlobjectsccs_record& r = mlobjectsCCs[fs].records[offset + ids[i]];
      auto it = r.type == MLOBJECT_COMPONENT ? pins.find(hashref{r.id.first, r.id.slot}) : pins.end();
      if (it == pins.end()) {
        ++i;
        continue;
      }
      const int P = it->second;
      int side = -1;
      if (P >= left.mostlhspartition && P <= left.mostrhspartition) side = 0;
      else if (P >= right.mostlhspartition && P <= right.mostrhspartition) side = 1;
      if (side < 0) {
        print_error("ERROR: Mlobject found with invalid partition assignment for the current intermediate node\n");
        return -1;
      }
      set_side(ids[i], side, fs);
      (side == 0 ? fixed0 : fixed1) += 1;
      std::swap(ids[i], ids[count - fixed0 - fixed1]);
    }
  }
  const uint64_t F = count - fixed0 - fixed1;
  uint64_t need0 = 0, need1 = 0, S = 0;
  if (!allowemptypartitions[fs]) {
    need0 = left.leafcount > fixed0 ? left.leafcount - fixed0 : 0;
    need1 = right.leafcount > fixed1 ? right.leafcount - fixed1 : 0;
    S = 2 * std::max(need0, need1);
    if (count < S) {
      print_warning("WARNING: Insufficient amount of mlobjects, nodeid: %d necessary size: %lu, currentsize: %lu\n",
                    int(n), (unsigned long)S, (unsigned long)count);
      return -2;
    }
  }
  if (F > 1) quicksort_mlobjects_iterative(0, F - 1, F, ids, 1, mlobjectsmlpartitioninglevel[fs], fs, maxthreads);
  uint64_t n0 = 0, n1 = 0;
  auto put = [&](uint64_t m, int side) {
    set_side(m, side, fs);
    (side == 0 ? area0 : area1) += area_of(m, fs);
    (side == 0 ? n0 : n1) += 1;
  };
  for (uint64_t i = 0; i < S && i < F; ++i) put(ids[i], int(i % 2));
  uint64_t j = 1;
  for (uint64_t i = S; i < F; ++i, ++j) {
    int side = 0;
    if (balance == 0) side = j < T ? 1 : 0;
    else if (balance == 1) side = area1 < area0 ? 1 : 0;
    else side = area0 / area1 >= ratio + mlbipartarearatioerrorthreshold[fs] ? 1 : 0;
    put(ids[i], side);
  }
  if (allowemptypartitions[fs]) return 1;
  if (area1 == 0 || area0 == 0) {
    print_warning("ERROR: Zero area partition created\n");
    return -2;
  }
  if (n0 < need0) {
    print_warning("WARNING: Insufficient amount of mlobjects, nodeid: %d LHS necessary size: %lu, currentsize: %lu\n",
                  int(n), (unsigned long)S, (unsigned long)n0);
    return -2;
  }
  if (n1 < need1) {
    print_warning("WARNING: Insufficient amount of mlobjects, nodeid: %d RHS necessary size: %lu, currentsize: %lu\n",
                  int(n), (unsigned long)S, (unsigned long)n1);
    return -2;
  }
  return 1;
}

namespace {

// The distance of a ratio x from the window [r - d, r + d]. A ratio inside the window (its
// bounds within 1e-4 included) is at distance 0. Measuring a ratio just inside a bound by its
// distance to that bound would make every move inward look like one away from the window, and a
// split that starts there could never move at all.
double window_distance(double x, double r, double d) {
  if (x < r - d && !feq(x, r - d, 1e-4)) return std::fabs(r - d - x);
  if (x > r + d && !feq(x, r + d, 1e-4)) return std::fabs(r + d - x);
  return 0.0;
}

double moved_ratio(int p, double A0, double A1, double a) {
  if (p == 0) return (A0 - a) / (A1 + a);
  return A1 - a < 1e-6 ? DBL_MAX : (A0 + a) / (A1 - a);
}

}  // namespace

int evaluate_bipart_FM_tentative_move(int p, uint64_t c0, uint64_t c1, uint64_t n, double& newratio, int fs, double A0,
                                      double A1, double r, double a) {
  newratio = moved_ratio(p, A0, A1, a);
  const double d = mlbipartarearatioerrorthreshold[fs];
  if (window_distance(newratio, r, d) > window_distance(A0 / A1, r, d)) return 0;
  if (allowemptypartitions[fs]) return 1;
  if (p == 0) return c0 - 1 >= node(2 * n + 1, fs).leafcount;
  if (p == 1) return c1 - 1 >= node(2 * n + 2, fs).leafcount;
  print_error("ERROR: Invalid partition ID\n");
  return -1;
}

uint64_t first_feasible_mlobjectbipartheap_position(uint64_t from, uint64_t c0, uint64_t c1, uint64_t n, double A0,
                                                    double A1, double ratio, int fs) {
  const auto& heap = mlobjectbipartheap[fs];
  const uint64_t index = mlobjectbipartheapindex[fs];
  if (heap.empty() || index == 0 || from >= index) return 0;
  const bipartheap_positions& t = mlobjectbipartheappositions[fs];
  // evaluate_bipart_FM_tentative_move's test with what one search holds fixed taken once: the
  // search tests many nodes per move.
  const double d = mlbipartarearatioerrorthreshold[fs], current = window_distance(A0 / A1, ratio, d);
  const bool empties = allowemptypartitions[fs] != 0;
  const bool keeps0 = c0 - 1 >= node(2 * n + 1, fs).leafcount, keeps1 = c1 - 1 >= node(2 * n + 2, fs).leafcount;
  auto feasible = [&](int side, double a) {
    if (window_distance(moved_ratio(side, A0, A1, a), ratio, d) > current) return false;
    if (empties) return true;
    if (side == 0) return keeps0;
    if (side == 1) return keeps1;
    double newratio = 0;
    return evaluate_bipart_FM_tentative_move(side, c0, c1, n, newratio, fs, A0, A1, ratio, a) != 0;
  };
  // A node that fails or is invalid stops the scan just as its own test would.
  // A node's side is its mlobject's: it leaves the heap before it moves.
  auto node_feasible = [&](uint64_t p) { return feasible(heap[p].side, heap[p].area); };
  if (64 * t.words.size() < index) {
    for (uint64_t p = from; p < index; ++p)
      if (node_feasible(p)) return p;
    return 0;
  }
  // The new ratio of a move is monotone in the mlobject's area (side 0: for areas up to A0) and
  // the window's distance falls then rises, so the feasible areas of a side run from 0 up to a
  // bound: when the smallest area the heap holds fails, every node of that side fails. Where
  // that cannot be relied on (negative sides, huge or negative areas) the side is scanned.
  const bool monotone = A0 >= 0 && A1 >= 0 && A0 + A1 < 1e250 && t.smallest >= 0;
  const bool open0 = !monotone || t.largest > A0 || feasible(0, t.smallest);
  const bool open1 = !monotone || feasible(1, t.smallest);
  const uint64_t mask0 = open0 ? ~uint64_t(0) : 0, mask1 = open1 ? ~uint64_t(0) : 0;
  const uint64_t words = (index + 63) / 64;
  for (uint64_t w = from >> 6; w < words; ++w) {
    const auto& v = t.words[w];
    uint64_t candidates = (v[0] & mask0) | (v[1] & mask1) | v[2];
    if (w == from >> 6) candidates &= ~uint64_t(0) << (from & 63);
    while (candidates) {
      const uint64_t p = 64 * w + uint64_t(__builtin_ctzll(candidates));
      if (p >= index) return 0;
      if (node_feasible(p)) return p;
      candidates &= candidates - 1;
    }
  }
  return 0;
}

namespace {

int rekey_centre(uint64_t x, int fs) {
  if (mlobjectbipartheap[fs].empty()) return 1;
  const mlobjectbipartlist_record& r = mlobjectbipartlist[fs][x];
  // A pinned centre never enters the heap: inserted here, it would hold a copy of gains that no
  // later update refreshes and could be chosen for a move.
  if (r.locked || r.movable != 1) return 1;
  return mlobjectbipartheap_rekey(x, fs);
}

// Removes a star's contribution with m on side p and adds it back with m on side q.
int restar(const bipart_star& star, uint64_t m, int p, int q, int fs) {
  thread_local std::vector<int> sides;
  sides.clear();
  mlobjectbipartlist[fs][m].partition = int8_t(p);
  get_mlobjectsCCs_partitions_bipart(star.ids, sides, fs);
  if (!update_mlobjectbipartheap_mlobjectbipartlist_gains(star, sides, -1, fs)) return 0;
  mlobjectbipartlist[fs][m].partition = int8_t(q);
  sides.clear();
  get_mlobjectsCCs_partitions_bipart(star.ids, sides, fs);
  return update_mlobjectbipartheap_mlobjectbipartlist_gains(star, sides, 1, fs);
}

}  // namespace

int swap_mlobject_bipartition(uint64_t m, int fs) {
  auto& list = mlobjectbipartlist[fs];
  const int p = list[m].partition, q = p == 0 ? 1 : 0;
  list[m].locked = 1;
  const uint64_t offset = offset_of(fs), size = mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs);
  const bool weights = FMweightsactivated[fs] != 0;
  const int type = mlobjectbipartgaincalculationtype[fs];
  bool ok = true;
  if (type == 1) {
    if (mlobjectsCCtype != 2 && mlobjectsCCtype != 3) {
      print_error("ERROR: Unable to perform bipartitioning swap because mlobjectsCCtype has invalid value\n");
      return 0;
    }
    // Scratch kept between moves: a move allocates nothing.
    thread_local std::vector<uint64_t> centres;
    centres.assign(1, m);
    if (const bipart_packed_row* row = mlobjectbipart_packed_row(m, fs)) {
      const bipart_packed_connection* k = mlobjectbipart_packed(*row, fs) + row->successors;
      for (const bipart_packed_connection* e = k + row->predecessors; k != e; ++k) centres.push_back(k->target);
    } else
      for (const mlobject_connection& c : mlobjectsCCsaux[fs].records[offset + m].ccs) {
        if (weights && c.weight == 0) {
          list[m].partition = int8_t(p);
          return 0;
        }
        if (c.index < offset || c.index - offset >= size) continue;
        if (list[c.index - offset].considered == 1) centres.push_back(c.index - offset);
      }
    thread_local bipart_star star;
    for (uint64_t x : centres) {
      star.clear();
      if (!get_mlobjectsCCs_connections_bipart(x, star, fs)) {
        list[m].partition = int8_t(p);
        return 0;
      }
      if (!restar(star, m, p, q, fs)) {
        ok = false;
        break;
      }
      if (x != m && !rekey_centre(x, fs)) {
        ok = false;
        break;
      }
    }
  } else if (type == 0) {
    if (mlobjectsCCtype != 2 && mlobjectsCCtype != 3) {
      print_error("ERROR: Unable to perform bipartitioning swap because mlobjectsCCtype has invalid value\n");
      return 0;
    }
    thread_local bipart_star star;
    star.clear();
    star.ids.push_back(m);
    star.weights.push_back(0);
    star.timing.push_back(0);
    star.userdefined.push_back(0);
    thread_local std::vector<uint8_t> unweighted;
    auto add = [&](const mlobjects_graph& g) {
      const bool predecessors = &g == &mlobjectsCCsaux[fs];
      if (!weights && predecessors) unweighted_predecessor_connections(offset + m, unweighted, fs);
      const auto& ccs = g.records[offset + m].ccs;
      for (size_t i = 0; i < ccs.size(); ++i) {
        const mlobject_connection& c = ccs[i];
        const uint64_t one = !weights && predecessors ? unweighted[i] : 1;
        const uint64_t w = weights ? c.weight : one;
        if (w == 0) return false;
        if (c.index < offset || c.index - offset >= size || list[c.index - offset].considered != 1) continue;
        star.ids.push_back(c.index - offset);
        star.weights.push_back(w);
        star.timing.push_back(weights ? c.timing : double(one));
        star.userdefined.push_back(weights ? c.userdefined : double(one));
      }
      return true;
    };
    if (const bipart_packed_row* row = mlobjectbipart_packed_row(m, fs)) {
      const bipart_packed_connection* k = mlobjectbipart_packed(*row, fs);
      const bipart_packed_connection* e = k + row->successors + row->predecessors;
      if (mlobjectsCCtype != 3) k += row->successors;
      prefetch_mlobjectbipart_targets(k, e, fs);
      ok = move_mlobject_per_flyline(m, p, q, k, e, fs) != 0;
    } else if ((mlobjectsCCtype == 3 && !add(mlobjectsCCs[fs])) || !add(mlobjectsCCsaux[fs])) {
      list[m].partition = int8_t(p);
      return 0;
    } else
      ok = restar(star, m, p, q, fs) != 0;
  } else {
    print_error("ERROR: Invalid gains counter type: %d\n", type);
    return 0;
  }
  if (!ok) {
    list[m].partition = int8_t(p);
    print_error("ERROR:\n");
    return 0;
  }
  list[m].partition = int8_t(q);
  return 1;
}

namespace {
void account_move(uint64_t m, double a, double& A0, double& A1, uint64_t& c0, uint64_t& c1, int fs) {
  if (mlobjectbipartlist[fs][m].partition == 0) {
    ++c0;
    --c1;
    A0 += a;
    A1 -= a;
  } else {
    ++c1;
    --c0;
    A1 += a;
    A0 -= a;
  }
}
}  // namespace

int perform_actual_mlobjects_bipartitionlog_swaps(uint64_t lowest, int direction, int64_t best, uint64_t& cutsize,
                                                  double& area0, double& area1, uint64_t& c0, uint64_t& c1, int fs) {
  const auto& log = mlobjectbipartitionlog[fs];
  if (log.empty()) {
    print_error("ERROR: Partition Log is Empty - Cannot Perform Actual Partition Log Swaps!\n");
    return 0;
  }
  // Many moves to replay on a large node: each takes its mlobject to the other side and locks it,
  // and the gains are counted afresh once at the end on the idle threads, which leaves them as
  // moving the mlobjects one by one would. The cut, areas and counts follow the log as before.
  uint64_t replayed = 0;
  if (direction == 0) {
    while (replayed < log.size() && uint64_t(log[replayed].cutsize) != lowest) ++replayed;
    replayed = std::min<uint64_t>(replayed + 1, log.size());
  } else
    replayed = uint64_t(int64_t(log.size()) - 1 - std::max<int64_t>(best, -1));
  const bool recount = 16 * replayed > mlobjectbipartmembers[fs].size() && mlobjectbipart_gains_recountable(fs);
  auto move = [&](uint64_t m) {
    if (!recount) return swap_mlobject_bipartition(m, fs);
    mlobjectbipartlist_record& r = mlobjectbipartlist[fs][m];
    r.partition = int8_t(r.partition == 0 ? 1 : 0);
    r.locked = 1;
    return 1;
  };
  int64_t reached = -1;
  if (direction == 0) {
    for (size_t i = 0; i < log.size(); ++i) {
      if (!move(log[i].mlobject)) return 0;
      cutsize = uint64_t(int64_t(cutsize) - log[i].gain);
      account_move(log[i].mlobject, mlobjectbipart_area(log[i].mlobject, fs), area0, area1, c0, c1, fs);
      reached = int64_t(i);
      if (uint64_t(log[i].cutsize) == lowest) break;
    }
  } else {
    for (int64_t i = int64_t(log.size()) - 1; i >= 0; --i) {
      if (i == best) {
        reached = i;
        break;
      }
      if (!move(log[size_t(i)].mlobject)) return 0;
      cutsize = uint64_t(int64_t(cutsize) + log[size_t(i)].gain);
      account_move(log[size_t(i)].mlobject, mlobjectbipart_area(log[size_t(i)].mlobject, fs), area0, area1, c0, c1,
                   fs);
    }
    if (best >= 0 && size_t(best) < log.size() && uint64_t(log[size_t(best)].cutsize) != lowest)
      print_error("ERROR: Minimum Cutsize not found at index %d\n", int(best));
  }
  if (recount) recount_mlobjectbipart_gains(fs);
  if (reached >= 0) {
    const auto& r = log[size_t(reached)];
    if (!feq(area0, r.LHSarea, 1e-5) && !feq(area1, r.RHSarea, 1e-5)) {
      print_error("ERROR: Expected LHS, RHS Areas Verified FAILED(LHS: %lf, lohLHS: %lf), (RHS: %lf, lohRHS: %lf)\n",
                  area0, r.LHSarea, area1, r.RHSarea);
      return 0;
    }
  }
  if (cutsize != lowest) {
    print_error("ERROR: Min Cutsize Verified FAILEDmin: %lu, cut: %lu\n", (unsigned long)lowest, (unsigned long)cutsize);
    return 0;
  }
  auto& list = mlobjectbipartlist[fs];
  const mlobjectbipart_scan scan(fs);
  for (uint64_t j = 0; j < scan.size(); ++j) {
    mlobjectbipartlist_record& r = list[scan[j]];
    if (r.considered != 0) {
      r.locked = 0;
      r.actualpartition = r.partition;
    }
  }
  return 1;
}

std::string results_module_name(const std::string& module) {
  std::string s = module;
  for (char& c : s)
    if (c == '/') c = '_';
  if (!s.empty() && s[0] == '.') s[0] = '_';
  return s;
}

FILE* initialise_results_file(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/' || c == '\n') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  std::string dir;
  for (size_t i = 0; i < parts.size(); ++i) {
    dir += (i ? "/" : "") + parts[i];
    if (i == 0) continue;
    if (parts[i].find('.') != std::string::npos) break;
    struct stat st {};
    if (stat(dir.c_str(), &st) != 0) mkdir(dir.c_str(), 0700);
  }
  FILE* f = fopen(path.c_str(), "w+");
  if (!f) print_error("ERROR: Unable to initialise required path\n");
  return f;
}

namespace {

// Frees what one FM call made, and the bipartition list (with the lookup and area cache kept
// for the next node) on a failure.
void release_fm(int fs, bool failed) {
  empty_mlobjectbipartheap(fs);
  clear_mlobjectbipartheap(fs);
  clear_mlobjectbipartitionlog(fs);
  end_mlobjectbipart_node(fs);
  if (failed) clear_mlobjectbipartlist(fs);
}

}  // namespace

uint64_t mlobjectsbipartition(uint64_t n, const std::vector<uint64_t>& ids, int IOsincluded, std::vector<uint64_t>& lhs,
                              double ratio, std::vector<uint64_t>& rhs, double& area0, double& area1, int verbose,
                              int fs) {
  const uint64_t FAIL = ~uint64_t(0);
  const uint64_t count = ids.size();
  const uint64_t lmin = node(2 * n + 1, fs).leafcount, rmin = node(2 * n + 2, fs).leafcount;
  init_mlobjectbipartheap(count, fs);
  begin_mlobjectbipart_node(ids, fs);
  clear_mlobjectbipartitionlog(fs);
  uint64_t cut = 0, c0 = 0, c1 = 0;
  if (extract_bipartition_cutsize_and_gains_mlobjects(IOsincluded, 0, cut, c0, c1, fs) == 0) {
    release_fm(fs, true);
    return FAIL;
  }
  if (c0 + c1 != count) {
    print_error("ERROR: Invalid partitions sizes assigned\n");
    release_fm(fs, true);
    return FAIL;
  }
  if (mlobjectpartheapscaledvalues[fs] == 1) compute_mlobjects_level_ranges(fs);
  FILE* results = nullptr;
  if (verbose == 1) {
    const DesignStep& d = design[fs];
    const std::string module = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
    results = initialise_results_file("results/" + results_module_name(module) + "/Recursive/node_" +
                                      std::to_string(n) + ".txt");
    if (!results) {
      release_fm(fs, true);
      return FAIL;
    }
  }
  auto fail = [&] {
    if (results) fclose(results);
    release_fm(fs, true);
    return FAIL;
  };
  auto& list = mlobjectbipartlist[fs];
  for (;;) {
    insert_mlobjectbipartlist_gains_mlobjectbipartheap(fs);
    const uint64_t start = cut;
    uint64_t lowest = ~uint64_t(0);
    double A0 = area0, A1 = area1;
    while (!mlobjectbipartheap[fs].empty() && mlobjectbipartheapindex[fs] != 0) {
      // The candidate is the first node in heap array order whose move is feasible; the
      // positions index finds it without testing every infeasible node before it.
      const uint64_t at = first_feasible_mlobjectbipartheap_position(1, c0, c1, n, A0, A1, ratio, fs);
      if (at == 0) {
        empty_mlobjectbipartheap(fs);
        break;
      }
      prefetch_mlobjectbipart_move(mlobjectbipartheap[fs][at].mlobject, fs);
      uint64_t m = 0;
      const int64_t gain = get_mlobjectbipartheapnode(m, at, fs);
      if (gain != list[m].gain) {
        print_error("Verification ERROR: mlobjectbipartheap[] and mlobjectbipartlist[] verification failed on mlobject "
                    "%s Gain (H: %lu, L: %ld)\n",
                    get_mlobjectsCCs_mlobject_name(m, offset_of(fs), fs).c_str(), (unsigned long)gain,
                    (long)list[m].gain);
        if (results) fclose(results);
        clear_mlobjectbipart_areas(fs);
        return FAIL;
      }
      // The node holds the area it was keyed with: the candidate search reads no cell record.
      const double a = mlobjectbipartheap[fs][at].area;
      double newratio = 0;
      const int feasible = evaluate_bipart_FM_tentative_move(list[m].partition, c0, c1, n, newratio, fs, A0, A1, ratio, a);
      if (feasible == -1) return fail();
      prefetch_mlobjectbipart_row(m, fs);
      if (!mlobjectbipartheap_direct_delete(at, fs) || !swap_mlobject_bipartition(m, fs)) return fail();
      account_move(m, a, A0, A1, c0, c1, fs);
      cut = uint64_t(int64_t(cut) - gain);
      if (cut < lowest) lowest = cut;
      if (!allowemptypartitions[fs] && (c0 < lmin || c1 < rmin)) {
        print_error("ERROR: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n", (unsigned long)rmin,
                    (unsigned long)c1);
        print_error("ERROR: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n", (unsigned long)lmin,
                    (unsigned long)c0);
        return fail();
      }
      insert_move_mlobjectbipartitionlog(int64_t(cut), gain, m, c1, rmin, c0, A0, A1, lmin, fs);
      if (results) fprintf(results, "%lu\n", (unsigned long)cut);
      if (!bipart_FM_tentative_moves_cost_function(gain, cut, lowest, fs)) {
        empty_mlobjectbipartheap(fs);
        break;
      }
    }
    auto& log = mlobjectbipartitionlog[fs];
    if (log.empty()) break;
    int64_t best = 0;
    for (size_t i = 1; i < log.size(); ++i)
      if (log[i].cutsize < log[size_t(best)].cutsize) best = int64_t(i);
    uint64_t L = uint64_t(log[size_t(best)].cutsize);
    int direction = 1;
    // The state before the first move is a point of the pass too: when every logged move left a
    // larger cut (an early stop right after the pass began), all of them are undone rather than
    // keeping the least bad one, so that a pass never ends worse than it began.
    if (L > start) {
      best = -1;
      L = start;
    }
    if (best < 0 || uint64_t(best) >= log.size() / 2) {
      area0 = log.back().LHSarea;
      area1 = log.back().RHSarea;
    } else {
      direction = 0;
      for (uint64_t m : ids) {
        mlobjectbipartlist_record& r = list[m];
        r.partition = r.actualpartition;
        r.locked = 0;
        r.gain = r.weightedgain = 0;
        r.timinggain = r.userdefinedgain = 0;
      }
      c0 = c1 = 0;
      // The heap must not re-key anything while the gains are counted afresh.
      empty_mlobjectbipartheap(fs);
      if (extract_bipartition_cutsize_and_gains_mlobjects(IOsincluded, 0, cut, c0, c1, fs) == 0) return fail();
      if (c0 + c1 != count) {
        print_error("ERROR: Invalid partitions sizes assigned\n");
        return fail();
      }
    }
    empty_mlobjectbipartheap(fs);
    if (!perform_actual_mlobjects_bipartitionlog_swaps(L, direction, best, cut, area0, area1, c0, c1, fs)) return fail();
    clear_mlobjectbipartitionlog(fs);
    empty_mlobjectbipartheap(fs);
    if (!bipart_FM_iterations_cost_function(cut, start, fs)) break;
  }
  if (results) fclose(results);
  uint64_t n0 = 0, n1 = 0;
  for (uint64_t m : ids) (list[m].partition == 1 ? n1 : n0) += 1;
  if (!allowemptypartitions[fs] && (n1 < rmin || n0 < lmin)) {
    if (n1 < rmin) {
      print_error("ERROR: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n", (unsigned long)rmin,
                  (unsigned long)n1);
      print_coloured(COLOUR_OPTINFO, "INFO: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n",
                     (unsigned long)lmin, (unsigned long)n0);
    } else {
      print_error("ERROR: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n", (unsigned long)lmin,
                  (unsigned long)n0);
      print_coloured(COLOUR_OPTINFO, "INFO: Minimum partition objects number violated (Exp: %lu, Cur: %lu)\n",
                     (unsigned long)rmin, (unsigned long)n1);
    }
    lhs.clear();
    rhs.clear();
    release_fm(fs, true);
    return FAIL;
  }
  lhs.clear();
  rhs.clear();
  lhs.reserve(n0);
  rhs.reserve(n1);
  area0 = area1 = 0;
  for (uint64_t m : ids) {
    if (list[m].partition == 1) {
      rhs.push_back(m);
      area1 += area_of(m, fs);
    } else {
      lhs.push_back(m);
      area0 += area_of(m, fs);
    }
  }
  release_fm(fs, false);
  return cut;
}

void release_recursive_bipartition_driver(int fs) {
  clear_mlobjectbipartlist(fs);
  clear_bipartition_level_areas(fs);
  clear_recursive_partitions_tree(fs);
}

bool start_recursive_bipartition(std::vector<uint64_t>& mlobjects, uint64_t k, int level, double totalarea, int fs) {
  const uint64_t n = mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs);
  if (k > n) {
    print_info("INFO: Not enough objects at level %d proceeding to the next\n", level);
    return false;
  }
  take_bipartition_level_areas(fs);
  init_recursive_partitions_tree(k, fs);
  auto& tree = recursivebipartitiontree[fs];
  tree[0].mlobjects = std::move(mlobjects);
  mlobjects.clear();
  tree[0].area = totalarea;
  tree[0].partitioned = 1;
  tree[0].IOsincluded = 0;
  return true;
}

uint64_t recursive_bipartition_1T(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                                  double& arearatio, double totalarea, int fs) {
  const uint64_t FAIL = ~uint64_t(0), TOOFEW = ~uint64_t(0) - 1;
  if (!start_recursive_bipartition(mlobjects, k, level, totalarea, fs)) return TOOFEW;
  init_mlobjectbipartlist(fs);
  auto& tree = recursivebipartitiontree[fs];
  uint64_t total = 0, nonempty = k;
  double largest = 0, smallest = DBL_MAX;
  const auto pins = fixed_partitions(fs);
  const uint64_t offset = offset_of(fs);
  for (uint64_t i = 0; k >= 2 && i <= k - 2; ++i) {
    if (tree[i].partitioned != 1) continue;
    double a0 = 0, a1 = 0;
    const int initial = random_partition_mlobjectbipartlist(tree[i].mlobjects, a0, a1, i, fs, tree[i].areabalance);
    bool skipsplit = false;
    if (initial == -1) {
      print_plain("INFO: Recursive bi-partitioning node %d finished with error\n", int(i));
      release_recursive_bipartition_driver(fs);
      return FAIL;
    }
    if (initial == -2) {
      if (!allowemptypartitions[fs]) {
        release_recursive_bipartition_driver(fs);
        return TOOFEW;
      }
      skipsplit = true;
    }
    if (!skipsplit) {
      for (uint64_t m : tree[i].mlobjects) {
        mlobjectbipartlist[fs][m].considered = 1;
        mlobjectbipartlist[fs][m].movable = 1;
      }
      if (!pins.empty())
        for (uint64_t m : tree[i].mlobjects) {
          const mlobjectsccs_record& r = mlobjectsCCs[fs].records[offset + m];
          if (r.type != MLOBJECT_COMPONENT) continue;
          auto it = pins.find(hashref{r.id.first, r.id.slot});
          if (it != pins.end() && it->second >= tree[i].mostlhspartition && it->second <= tree[i].mostrhspartition)
            mlobjectbipartlist[fs][m].movable = 0;
        }
      std::vector<uint64_t> left, right;
      const uint64_t cut = mlobjectsbipartition(i, tree[i].mlobjects, tree[i].IOsincluded, left, tree[i].areabalance,
                                                right, a0, a1, verbose, fs);
      if (cut == FAIL) {
        release_recursive_bipartition_driver(fs);
        return FAIL;
      }
      tree[2 * i + 1].mlobjects = std::move(left);
      tree[2 * i + 2].mlobjects = std::move(right);
      if (!allowemptypartitions[fs] && (a0 == 0 || a1 == 0)) {
        print_error("ERROR: Zero area partition created\n");
        release_recursive_bipartition_driver(fs);
        return FAIL;
      }
      // The node's records rest with no gains, as the threaded driver leaves them: the level
      // ranges of scaled heap values then come from the next node's own mlobjects only.
      for (uint64_t m : tree[i].mlobjects) {
        mlobjectbipartlist_record& r = mlobjectbipartlist[fs][m];
        r.considered = 0;
        r.movable = 0;
        r.gain = r.weightedgain = 0;
        r.timinggain = r.userdefinedgain = 0;
      }
      std::vector<uint64_t>().swap(tree[i].mlobjects);
      total += cut;
    }
    const double areas[2] = {a0, a1};
    for (int side = 0; side < 2; ++side) {
      recursivebipartitiontree_record& child = tree[2 * i + 1 + uint64_t(side)];
      if (areas[side] == 0) {
        child.partitioned = 0;
        nonempty -= child.leaf ? 1 : uint64_t(child.mostrhspartition - child.mostlhspartition + 1);
      } else {
        child.partitioned = 1;
        child.area = areas[side];
        child.IOsincluded = 0;
        if (child.leaf) {
          largest = std::max(largest, child.area);
          smallest = std::min(smallest, child.area);
        }
      }
    }
  }
  return finish_recursive_bipartition(k, nonempty, total, largest, smallest, arearatio, fs);
}

uint64_t finish_recursive_bipartition(uint64_t k, uint64_t nonempty, uint64_t total, double largest, double smallest,
                                      double& arearatio, int fs) {
  const uint64_t FAIL = ~uint64_t(0);
  const int level_kept = mlobjectsmlpartitioninglevel[fs];
  clear_mlpartitions(fs);
  mlobjectsmlpartitioninglevel[fs] = level_kept;
  if (allowemptypartitions[fs])
    print_info("INFO: Form %d requested partitions %d are zero area and will not be created\n", int(k),
               int(k - nonempty));
  else if (nonempty != k) {
    print_error("ERROR: Zero area partition detected\n");
    release_recursive_bipartition_driver(fs);
    return FAIL;
  }
  if (update_mlpartitions_from_recursive_bipartition_tree(k, nonempty, fs) != 0) {
    clear_mlpartitions(fs);
    mlobjectsmlpartitioninglevel[fs] = level_kept;
    release_recursive_bipartition_driver(fs);
    return FAIL;
  }
  if (mlobjectbipartgaincalculationtype[fs] == 1) {
    uint64_t hoc = 0, coc = 0;
    extract_mlpartitions_cutsize(hoc, coc, fs);
    total = hoc;
  }
  arearatio = k >= 2 && smallest > 0 && smallest < DBL_MAX ? largest / smallest : 0;
  print_info("INFO: Total cutsize: %lu, Area ratio: %lf\n", (unsigned long)total, arearatio);
  release_recursive_bipartition_driver(fs);
  return total;
}

uint64_t recursive_bipartition(std::vector<uint64_t>& mlobjects, uint64_t k, int level, int verbose,
                               double& arearatio, double totalarea, int fs) {
  if (maxthreads >= 2) return recursive_bipartition_MT(mlobjects, k, level, verbose, arearatio, totalarea, fs);
  return recursive_bipartition_1T(mlobjects, k, level, verbose, arearatio, totalarea, fs);
}
