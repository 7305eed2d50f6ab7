// The k-way cut size, its gains counted from scratch and kept up to date, and the move.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "placement/clustering/mlclustering_parameters.h"
#include "placement/partitioning/kway/kway_state.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

uint64_t offset_of(int fs) { return mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs); }
uint64_t size_of(int fs) { return mlobjects_level_size(mlobjectsmlpartitioninglevel[fs], fs); }
int k_of(int fs) { return mlpartitionssize(fs); }

bool heap_active(int fs) { return !mlobjectkwaypartheap[fs].empty() && mlobjectkwaypartheapindex[fs] != 0; }

uint64_t lookup(uint64_t m, int d, int fs) {
  const auto& l = mlobjectkwaypartheaplookup[fs];
  const uint64_t at = m * uint64_t(k_of(fs)) + uint64_t(d);
  return at < l.size() ? l[at] : 0;
}

bool refreshable(uint64_t m, int d, int fs) {
  const mlobjectkwaypartlist_record& r = mlobjectkwaypartlist[fs][m];
  return r.movable && !r.locked && d != r.partition && heap_active(fs) && lookup(m, d, fs) != 0;
}

// The node keeps its place in the heap's order by moving up or down.
void refresh_by_update(uint64_t m, int d, int fs) {
  if (refreshable(m, d, fs)) mlobjectkwaypartheap_update(lookup(m, d, fs), m, d, fs);
}

int refresh_by_reinsert(uint64_t m, int d, int fs) {
  if (!refreshable(m, d, fs)) return 1;
  if (!mlobjectkwaypartheap_direct_delete(lookup(m, d, fs), fs)) return 0;
  mlobjectkwaypartheap_insert(m, d, fs);
  return 1;
}

void add_gain(mlobjectkwaypartgains_table& g, uint64_t m, int d, int64_t nwg, int64_t wg, double t, double u) {
  g.add(m, d, nwg, wg, t, u);
}

// The pass's own copy of a side's stars, when it made one for the current list.
const mlobjectkwaypartstars_side* stars_of(const mlobjects_graph& g, int fs) {
  const int s = &g == &mlobjectsCCs[fs] ? 0 : &g == &mlobjectsCCsaux[fs] ? 1 : -1;
  if (s < 0) return nullptr;
  const mlobjectkwaypartstars_side& side = mlobjectkwaypartstars[fs][size_t(s)];
  return side.first.size() == mlobjectkwaypartlist[fs].size() + 1 ? &side : nullptr;
}

// Appends the considered targets of one side's record of m; 0 on a zero weight with weights on.
int append_connections(const mlobjects_graph& g, uint64_t m, bipart_star& star, int fs) {
  if (const mlobjectkwaypartstars_side* side = stars_of(g, fs)) {
    if (m + 1 >= side->first.size()) return 1;
    const uint64_t from = side->first[m], to = side->first[m + 1];
    const size_t at = star.ids.size(), n = size_t(to - from);
    star.ids.resize(at + n);
    star.weights.resize(at + n);
    star.timing.resize(at + n, side->timing);
    star.userdefined.resize(at + n, side->timing);
    for (size_t j = 0; j < n; ++j) {
      star.ids[at + j] = side->target[from + j];
      star.weights[at + j] = side->weight[from + j];
    }
    return 1;
  }
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  const auto& list = mlobjectkwaypartlist[fs];
  const bool weights = FMweightsactivated[fs] != 0;
  if (offset + m >= g.records.size()) return 1;
  const auto& ccs = g.records[offset + m].ccs;
  const size_t most = star.ids.size() + ccs.size();
  star.ids.reserve(most);
  star.weights.reserve(most);
  star.timing.reserve(most);
  star.userdefined.reserve(most);
  const bool predecessors = &g == &mlobjectsCCsaux[fs];
  thread_local std::vector<uint8_t> unweighted;
  if (!weights && predecessors) unweighted_predecessor_connections(offset + m, unweighted, fs);
  for (size_t i = 0; i < ccs.size(); ++i) {
    const mlobject_connection& c = ccs[i];
    const uint64_t one = !weights && predecessors ? unweighted[i] : 1;
    const uint64_t w = weights ? c.weight : one;
    if (w == 0) {
      print_error("ERROR: Invalid MlobjectsCCs connection weight\n");
      return 0;
    }
    if (c.index < offset || c.index - offset >= size) continue;
    const uint64_t t = c.index - offset;
    if (!list[t].considered) continue;
    star.ids.push_back(t);
    star.weights.push_back(w);
    star.timing.push_back(weights ? c.timing : double(one));
    star.userdefined.push_back(weights ? c.userdefined : double(one));
  }
  return 1;
}

void start_star(uint64_t m, bipart_star& star) {
  star.clear();
  star.ids.push_back(m);
  star.weights.push_back(0);
  star.timing.push_back(0);
  star.userdefined.push_back(0);
}

// Removes the star with m in `from` and adds it again with m in `to`.
int move_star(uint64_t m, int from, int to, const bipart_star& star, std::vector<int>& parts, int fs) {
  auto& list = mlobjectkwaypartlist[fs];
  list[m].partition = from;
  parts.clear();
  get_mlobject_CCs_partitions_kwaypart(star.ids, parts, fs);
  if (!update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains(star, parts, -1, fs)) return 0;
  list[m].partition = to;
  parts.clear();
  get_mlobject_CCs_partitions_kwaypart(star.ids, parts, fs);
  return update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains(star, parts, +1, fs);
}

// The partition counts of a star and the partitions it touches, in increasing order.
struct star_partitions {
  std::vector<uint32_t> count;
  std::vector<int> touched;
  void take(const std::vector<int>& parts, int k) {
    count.assign(size_t(k), 0);
    touched.clear();
    for (int p : parts)
      if (p >= 0 && p < k && count[size_t(p)]++ == 0) touched.push_back(p);
    std::sort(touched.begin(), touched.end());
  }
};

// Elements of a star grouped by partition in the order of `sp.touched`, each group in star order
// (an element outside 0..k-1 belongs to none), only those `take`(i) accepts: sorted by counting
// into buffers that live as long as the thread, so that a star costs its size and the
// partitions it touches, not k.
template <class Take>
const std::vector<size_t>& grouped_elements(const std::vector<int>& parts, const star_partitions& sp, int k,
                                            Take take) {
  static thread_local std::vector<size_t> order, fill;
  fill.assign(size_t(k), 0);
  size_t running = 0;
  for (int p : sp.touched) {
    fill[size_t(p)] = running;
    running += sp.count[size_t(p)];
  }
  order.resize(running);
  size_t taken = 0;
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i] >= 0 && parts[i] < k && take(i)) order[fill[size_t(parts[i])]++] = i, ++taken;
  // Close the gaps the refused elements left, keeping the groups in order.
  if (taken != running) {
    size_t to = 0, at = 0;
    for (int p : sp.touched) {
      const size_t end = fill[size_t(p)];
      for (size_t q = at; q < end; ++q) order[to++] = order[q];
      at += sp.count[size_t(p)];
    }
    order.resize(to);
  }
  return order;
}

// One sign of a star's per-split-net gains for the elements of `order` (grouped as
// grouped_elements leaves them); the partition counts are always those of the whole star.
int per_CCs_apply(const bipart_star& star, const std::vector<int>& parts, const star_partitions& sp,
                  const std::vector<size_t>& order, int s, int fs) {
  const int k = k_of(fs);
  auto& gains = mlobjectkwaypartgains[fs];
  const bool heap = heap_active(fs);
  const auto& count = sp.count;
  const auto& touched = sp.touched;
  for (size_t i : order) {
    const int p = parts[i];
    const uint64_t e = star.ids[i];
    if (count[size_t(p)] == 1) {
      // The lone element leaving for a touched partition lowers the partition count by one.
      for (int j : touched) {
        if (j == p) continue;
        add_gain(gains, e, j, s, s * int64_t(star.weights[i]), s * star.timing[i], s * star.userdefined[i]);
        if (heap && !refresh_by_reinsert(e, j, fs)) return 0;
      }
      continue;
    }
    // One of several leaving for an untouched partition raises it by one: the integer gains
    // fall toward every partition and rise back toward the touched ones.
    const int64_t w = s * int64_t(star.weights[i]);
    const double t = s * star.timing[i], u = s * star.userdefined[i];
    gains.add_to_all(e, -s, -w, 0, 0);
    for (int j : touched) gains.add(e, j, s, w, 0, 0);
    if (t != 0 || u != 0)
      for (int j = 0; j < k; ++j)
        if (count[size_t(j)] == 0) gains.add(e, j, 0, 0, -t, -u);
    if (heap && mlobjectkwaypartheap_nodes_of(e, fs) != 0)
      for (int j = 0; j < k; ++j)
        if (count[size_t(j)] == 0 && !refresh_by_reinsert(e, j, fs)) return 0;
  }
  return 1;
}

// One sign of a star's per-split-net gains, for every element.
int per_CCs_pass(const bipart_star& star, const std::vector<int>& parts, int s, int fs) {
  if (parts.empty()) {
    print_error("ERROR: Partition Vector is Empty - Cannot Update Partition Vector Gains!\n");
    return 0;
  }
  const int k = k_of(fs);
  static thread_local star_partitions sp;
  sp.take(parts, k);
  return per_CCs_apply(star, parts, sp, grouped_elements(parts, sp, k, [](size_t) { return true; }), s, fs);
}


// What one pass of sign s adds to the integer gains of element e (partition p, connection
// weight `weight`) of a star without timing or user-defined weights.
void add_star_share(mlobjectkwaypartgains_table& gains, uint64_t e, int p, uint64_t weight, const star_partitions& sp,
                    int s, int k) {
  if (p < 0 || p >= k) return;
  const int64_t w = s * int64_t(weight);
  if (sp.count[size_t(p)] == 1) {
    for (int j : sp.touched)
      if (j != p) gains.add(e, j, s, w, 0, 0);
    return;
  }
  gains.add_to_all(e, -s, -w, 0, 0);
  for (int j : sp.touched) gains.add(e, j, s, w, 0, 0);
}

// move_star for the per-split-net gains. Without timing or user-defined weights the gains are
// integers, whose sums do not depend on the order of their additions: only the elements with
// heap nodes run the two passes in their order (their nodes are re-keyed in between, and the
// heap's layout follows that order); the others take the difference of both shares at once,
// which spares a large star's move all but the few gains it changes.
int move_star_per_CCs(uint64_t m, int from, int to, const bipart_star& star, std::vector<int>& parts, int fs) {
  const size_t n = star.ids.size();
  for (size_t i = 0; i < n; ++i)
    if (star.timing[i] != 0 || star.userdefined[i] != 0) return move_star(m, from, to, star, parts, fs);
  const auto& list = mlobjectkwaypartlist[fs];
  const int k = k_of(fs);
  static thread_local std::vector<int> after;
  static thread_local star_partitions before_parts, after_parts;
  static thread_local std::vector<char> holds;
  // The partitions before the move (m in `from`) and after it (m in `to`), and which elements
  // hold heap nodes, in one walk over the star.
  const bool heap = heap_active(fs);
  parts.resize(n);
  after.resize(n);
  holds.assign(n, 0);
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    const uint64_t e = star.ids[i];
    const int p = list[e].partition;
    parts[i] = e == m ? from : p;
    after[i] = e == m ? to : p;
    if (heap && mlobjectkwaypartheap_nodes_of(e, fs) != 0) holds[i] = 1, any = true;
  }
  before_parts.take(parts, k);
  after_parts.take(after, k);
  if (any) {
    auto held = [&](size_t i) { return holds[i] != 0; };
    mlobjectkwaypartlist[fs][m].partition = from;
    if (!per_CCs_apply(star, parts, before_parts, grouped_elements(parts, before_parts, k, held), -1, fs)) return 0;
    mlobjectkwaypartlist[fs][m].partition = to;
    if (!per_CCs_apply(star, after, after_parts, grouped_elements(after, after_parts, k, held), +1, fs)) return 0;
  }
  mlobjectkwaypartlist[fs][m].partition = to;
  // An element that stays where it is and keeps its lone standing has two shares that differ
  // only toward the partitions the move adds to or takes from the touched ones.
  static thread_local std::vector<int> gained, lost;
  gained.clear();
  lost.clear();
  std::set_difference(after_parts.touched.begin(), after_parts.touched.end(), before_parts.touched.begin(),
                      before_parts.touched.end(), std::back_inserter(gained));
  std::set_difference(before_parts.touched.begin(), before_parts.touched.end(), after_parts.touched.begin(),
                      after_parts.touched.end(), std::back_inserter(lost));
  const bool same = gained.empty() && lost.empty();
  auto& gains = mlobjectkwaypartgains[fs];
  for (size_t i = 0; i < n; ++i) {
    if (holds[i]) continue;
    const int p = parts[i], q = after[i];
    if (p == q && (p < 0 || p >= k)) continue;
    if (p == q && (before_parts.count[size_t(p)] == 1) == (after_parts.count[size_t(p)] == 1)) {
      if (same) continue;
      const uint64_t e = star.ids[i];
      const int64_t w = int64_t(star.weights[i]);
      for (int j : gained) gains.add(e, j, 1, w, 0, 0);
      for (int j : lost) gains.add(e, j, -1, -w, 0, 0);
      continue;
    }
    add_star_share(gains, star.ids[i], p, star.weights[i], before_parts, -1, k);
    add_star_share(gains, star.ids[i], q, star.weights[i], after_parts, +1, k);
  }
  return 1;
}

}  // namespace

int get_mlobject_CCs_kwaypart(uint64_t m, bipart_star& star, int fs) {
  star.ids.push_back(m);
  star.weights.push_back(0);
  star.timing.push_back(0);
  star.userdefined.push_back(0);
  return append_connections(mlobjectsCCs[fs], m, star, fs);
}

void get_mlobject_CCs_partitions_kwaypart(const std::vector<uint64_t>& ids, std::vector<int>& parts, int fs) {
  for (uint64_t m : ids) parts.push_back(mlobjectkwaypartlist[fs][m].partition);
}

int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_flyline(const bipart_star& star,
                                                                       const std::vector<int>& parts, int s, int fs) {
  const size_t n = star.ids.size();
  if (n < 2) return 1;
  const int k = k_of(fs);
  auto& gains = mlobjectkwaypartgains[fs];
  const uint64_t c = star.ids[0];
  const int P0 = parts[0];
  for (size_t l = 1; l < n; ++l) {
    const uint64_t w = star.weights[l];
    if (w == 0) {
      print_error("ERROR: Invalid MlobjectsCCs connection weight\n");
      return 0;
    }
    const uint64_t e = star.ids[l];
    const int Pl = parts[l];
    const int64_t sw = int64_t(s) * int64_t(w);
    const double st = s * star.timing[l], su = s * star.userdefined[l];
    if (Pl == P0) {
      // Moving either end anywhere cuts the connection.
      gains.add_to_all(c, -sw, -sw, -st, -su);
      gains.add_to_all(e, -sw, -sw, -st, -su);
      if (!heap_active(fs)) continue;
      const bool re = mlobjectkwaypartheap_nodes_of(e, fs) != 0, rc = mlobjectkwaypartheap_nodes_of(c, fs) != 0;
      if (!re && !rc) continue;
      for (int j = 0; j < k; ++j) {
        if (j == P0) continue;
        if (re) refresh_by_update(e, j, fs);
        if (rc) refresh_by_update(c, j, fs);
      }
    } else {
      // Moving either end into the other's partition uncuts it.
      if (Pl >= 0 && Pl < k) {
        add_gain(gains, c, Pl, sw, sw, st, su);
        refresh_by_update(c, Pl, fs);
      }
      if (P0 >= 0 && P0 < k) {
        add_gain(gains, e, P0, sw, sw, st, su);
        refresh_by_update(e, P0, fs);
      }
    }
  }
  return 1;
}

int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_CCs(const bipart_star& star,
                                                                   const std::vector<int>& parts, int s, int fs) {
  return per_CCs_pass(star, parts, s, fs);
}

int update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains(const bipart_star& star, const std::vector<int>& parts,
                                                           int s, int fs) {
  switch (mlobjectkwaypartgaincalculationtype[fs]) {
    case 0: return update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_flyline(star, parts, s, fs);
    case 1: return update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains_per_CCs(star, parts, s, fs);
    default:
      print_error("ERROR: Invalid gains counter type: %d\n", mlobjectkwaypartgaincalculationtype[fs]);
      return 0;
  }
}

namespace {

void add_atomically(int64_t& x, int64_t v) { __atomic_fetch_add(&x, v, __ATOMIC_RELAXED); }

// Whether the count from scratch may run side by side: no heap node waits for a refresh (whose
// order would follow the stars'), and every connection of a considered mlobject has a non-zero
// weight and neither a timing nor a user-defined amount, so that each gain is a sum of
// integers, the same whatever the order of its additions.
bool integer_count(int type, int fs) {
  if ((type != 0 && type != 1) || heap_active(fs) || FMweightsactivated[fs] == 0 || maxthreads < 2) return false;
  const auto& list = mlobjectkwaypartlist[fs];
  if (list.size() < 4096) return false;
  const uint64_t offset = offset_of(fs);
  const auto& records = mlobjectsCCs[fs].records;
  const int64_t n = int64_t(list.size());
  int plain = 1;
#pragma omp parallel for schedule(static, 4096) num_threads(maxthreads) reduction(min : plain)
  for (int64_t i = 0; i < n; ++i) {
    if (!list[size_t(i)].considered || offset + uint64_t(i) >= records.size()) continue;
    for (const mlobject_connection& c : records[offset + uint64_t(i)].ccs)
      if (c.weight == 0 || c.timing != 0 || c.userdefined != 0) plain = 0;
  }
  return plain == 1;
}

// The count from scratch of integer gains, star by star on the threads: the same additions as
// the serial count (update_..._per_flyline and per_CCs_pass of sign +1 without a heap), made
// atomically. The weighted gains of the per-split-net count are kept apart from the start and
// dropped again when no addition would have set them apart.
void count_integer_gains(uint64_t& cutsize, int type, int fs) {
  const uint64_t offset = offset_of(fs), size = size_of(fs);
  const int k = k_of(fs);
  const auto& list = mlobjectkwaypartlist[fs];
  const auto& records = mlobjectsCCs[fs].records;
  auto& gains = mlobjectkwaypartgains[fs];
  const bool wasapart = !gains.WG.empty();
  if (type == 1) gains.make_weighted_apart();
  const bool apart = !gains.WG.empty();
  int64_t* const nwg = gains.NWG.data();
  int64_t* const nwgbase = gains.NWGbase.data();
  int64_t* const wg = apart ? gains.WG.data() : nullptr;
  int64_t* const wgbase = apart ? gains.WGbase.data() : nullptr;
  auto add = [&](uint64_t e, int j, int64_t a, int64_t b) {
    add_atomically(nwg[gains.at(e, j)], a);
    if (wg) add_atomically(wg[gains.at(e, j)], b);
  };
  auto add_to_all = [&](uint64_t e, int64_t a, int64_t b) {
    add_atomically(nwgbase[e], a);
    if (wgbase) add_atomically(wgbase[e], b);
  };
  const int64_t n = int64_t(list.size());
  uint64_t cut = 0;
  int differs = 0;
#pragma omp parallel num_threads(maxthreads) reduction(+ : cut) reduction(max : differs)
  {
    std::vector<uint64_t> ids, weights;
    std::vector<int> parts;
    std::vector<char> marked(size_t(k), 0);
    star_partitions sp;
#pragma omp for schedule(dynamic, 256)
    for (int64_t x = 0; x < n; ++x) {
      const uint64_t i = uint64_t(x);
      if (!list[i].considered) continue;
      ids.assign(1, i);
      weights.assign(1, 0);
      if (offset + i < records.size())
        for (const mlobject_connection& c : records[offset + i].ccs) {
          if (c.index < offset || c.index - offset >= size) continue;
          const uint64_t t = c.index - offset;
          if (!list[t].considered) continue;
          ids.push_back(t);
          weights.push_back(c.weight);
        }
      const int own = list[i].partition;
      parts.resize(ids.size());
      for (size_t l = 0; l < ids.size(); ++l) parts[l] = list[ids[l]].partition;
      for (size_t l = 1; l < ids.size(); ++l) {
        const int p = parts[l];
        if (p == own) continue;
        if (type == 0) cut += weights[l];
        else if (p >= 0 && p < k) marked[size_t(p)] = 1;
      }
      if (type == 1)
        for (char& c : marked) {
          cut += uint64_t(c);
          c = 0;
        }
      if (ids.size() < 2) continue;
      if (type == 0) {
        for (size_t l = 1; l < ids.size(); ++l) {
          const int64_t w = int64_t(weights[l]);
          const uint64_t e = ids[l];
          const int p = parts[l];
          if (p == own) {
            add_to_all(i, -w, -w);
            add_to_all(e, -w, -w);
            continue;
          }
          if (p >= 0 && p < k) add(i, p, w, w);
          if (own >= 0 && own < k) add(e, own, w, w);
        }
        continue;
      }
      sp.take(parts, k);
      for (size_t l = 0; l < ids.size(); ++l) {
        const int p = parts[l];
        if (p < 0 || p >= k) continue;
        const uint64_t e = ids[l];
        const int64_t w = int64_t(weights[l]);
        if (sp.count[size_t(p)] == 1) {
          for (int j : sp.touched)
            if (j != p) {
              add(e, j, 1, w);
              if (w != 1) differs = 1;
            }
          continue;
        }
        add_to_all(e, -1, -w);
        if (w != 1) differs = 1;
        for (int j : sp.touched) add(e, j, 1, w);
      }
    }
  }
  if (type == 1 && !wasapart && !differs) {
    zeroed_vector<int64_t>().swap(gains.WG);
    zeroed_vector<int64_t>().swap(gains.WGbase);
  }
  cutsize += cut;
}

}  // namespace

int extract_kwaypartition_cutsize_and_gains_mlobjects(uint64_t& cutsize, int fs) {
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Uninitialised mlpartitions\n");
    return 0;
  }
  const int type = mlobjectkwaypartgaincalculationtype[fs];
  if (integer_count(type, fs)) {
    cutsize = 0;
    count_integer_gains(cutsize, type, fs);
    return 1;
  }
  const int k = k_of(fs);
  auto& list = mlobjectkwaypartlist[fs];
  cutsize = 0;
  bipart_star star;
  std::vector<int> parts;
  std::vector<char> marked(size_t(k), 0);
  for (uint64_t i = 0; i < list.size(); ++i) {
    if (!list[i].considered) continue;
    start_star(i, star);
    if (!append_connections(mlobjectsCCs[fs], i, star, fs)) return 0;
    const int own = list[i].partition;
    uint64_t contribution = 0;
    for (size_t l = 1; l < star.ids.size(); ++l) {
      const int p = list[star.ids[l]].partition;
      if (p == own) continue;
      if (type == 0) contribution += star.weights[l];
      else if (type == 1) {
        if (p >= 0 && p < k) marked[size_t(p)] = 1;
      } else {
        print_error("ERROR: Invalid gains counter type: %d\n", type);
        print_error("ERROR: Detected error in update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains\n");
        return 0;
      }
    }
    if (type == 1)
      for (char& c : marked) {
        contribution += uint64_t(c);
        c = 0;
      }
    if (star.ids.size() > 1) {
      parts.clear();
      get_mlobject_CCs_partitions_kwaypart(star.ids, parts, fs);
      if (!update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains(star, parts, +1, fs)) {
        print_error("ERROR: Detected error in update_mlobjectkwaypartheap_mlobjectkwaypartlist_gains\n");
        return 0;
      }
    }
    cutsize += contribution;
  }
  return 1;
}

int swap_mlobject_kwaypartition(uint64_t m, int d, int fs) {
  auto& list = mlobjectkwaypartlist[fs];
  const int old = list[m].partition;
  list[m].locked = 1;
  const int type = mlobjectkwaypartgaincalculationtype[fs];
  // Kept by the thread: a move's stars reuse the room of the previous ones.
  static thread_local bipart_star star;
  static thread_local std::vector<int> parts;
  static thread_local std::vector<uint64_t> centres;
  if (type == 1) {
    // The stars holding m: its own and those centred on what drives it. A centre met twice
    // (both directions in the predecessor side) is moved once, or its star would count twice.
    centres.assign(1, m);
    const uint64_t offset = offset_of(fs), size = size_of(fs);
    const auto& aux = mlobjectsCCsaux[fs].records;
    if (const mlobjectkwaypartstars_side* side = stars_of(mlobjectsCCsaux[fs], fs)) {
      if (m + 1 < side->first.size())
        centres.insert(centres.end(), side->target.begin() + int64_t(side->first[m]),
                       side->target.begin() + int64_t(side->first[m + 1]));
    } else if (offset + m < aux.size()) {
      for (const mlobject_connection& c : aux[offset + m].ccs)
        if (c.index >= offset && c.index - offset < size && list[c.index - offset].considered)
          centres.push_back(c.index - offset);
    }
    std::sort(centres.begin() + 1, centres.end());
    centres.erase(std::unique(centres.begin() + 1, centres.end()), centres.end());
    for (size_t i = 0; i < centres.size(); ++i) {
      const uint64_t o = centres[i];
      if (i > 0 && o == m) continue;
      start_star(o, star);
      if (!append_connections(mlobjectsCCs[fs], o, star, fs) || !move_star_per_CCs(m, old, d, star, parts, fs)) {
        list[m].partition = old;
        return 0;
      }
      if (o != m && heap_active(fs) && list[o].movable && !list[o].locked && mlobjectkwaypartheap_nodes_of(o, fs) != 0)
        for (int j = 0; j < k_of(fs); ++j)
          if (j != list[o].partition && !refresh_by_reinsert(o, j, fs)) {
            list[m].partition = old;
            return 0;
          }
    }
    return 1;
  }
  if (type == 0) {
    start_star(m, star);
    if (mlobjectsCCtype == 3 && !append_connections(mlobjectsCCs[fs], m, star, fs)) {
      list[m].partition = old;
      return 0;
    }
    if (!append_connections(mlobjectsCCsaux[fs], m, star, fs) || !move_star(m, old, d, star, parts, fs)) {
      list[m].partition = old;
      return 0;
    }
    return 1;
  }
  return 1;
}
