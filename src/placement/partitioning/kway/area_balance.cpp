#include "placement/partitioning/kway/area_balance.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "placement/partitioning/kway/kway_pass.h"
#include "placement/partitioning/kway/kway_state.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"

void quicksort_mlpartitions_based_on_area_iterative(uint64_t first, uint64_t last, uint64_t, std::vector<uint64_t>& ids,
                                                    std::vector<double>& areas) {
  if (first >= last || last >= ids.size() || last >= areas.size()) return;
  std::vector<std::pair<double, uint64_t>> keyed;
  for (uint64_t i = first; i <= last; ++i) keyed.emplace_back(areas[i], ids[i]);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (uint64_t i = first; i <= last; ++i) {
    areas[i] = keyed[i - first].first;
    ids[i] = keyed[i - first].second;
  }
}

int64_t mlpartitions_area_bin_count(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  if (n == 0) return 1;
  // In 64 bits: the areas of large designs overflow a 32-bit difference.
  const int64_t U = int64_t(sorted[n / 4]), L = int64_t(sorted[(3 * n) / 4]);
  const int64_t B = int64_t(std::llround(std::pow(double(n), -1.0 / 3.0) * double(2 * (U - L)))) + 1;
  return std::max<int64_t>(B, 1);
}

std::vector<uint64_t> mlpartitions_destination_bin(const std::vector<uint64_t>& ids, const std::vector<double>& sorted) {
  std::vector<uint64_t> bin;
  if (sorted.empty()) return bin;
  const int64_t B = mlpartitions_area_bin_count(sorted);
  const double lowest = sorted.back(), width = (sorted.front() - lowest) / double(B);
  // Only bin 0 is ever a destination: no array of B bins is needed. A width of 0 (all areas
  // equal) or a single bin holds everything there.
  for (size_t i = 0; i < sorted.size(); ++i)
    if (B == 1 || !(width > 0) || (sorted[i] - lowest) / width < 1.0) bin.push_back(ids[i]);
  return bin;
}

namespace {

uint64_t level_offset(int fs) { return mlobjects_level_offset(mlobjectsmlpartitioninglevel[fs], fs); }

void release_balance(int fs) {
  clear_mlobjectkwaypartheap(fs);
  clear_mlobjectkwaypartheaplookup(fs);
  clear_mlobjectkwaypartlist(fs);
}

}  // namespace

int optimise_mlpartitions_area_balance(const std::vector<uint64_t>& levellist, uint64_t n,
                                       std::vector<uint64_t>& movable, uint64_t movablecount, double& arearatio,
                                       int fs) {
  const double target = mlkwaypartarearatio[fs] + mlkwaypartarearatioerrorthreshold[fs];
  if (target > arearatio) {
    printf("DEBUG: Exit condition: Area ratio achieved\n");
    return 1;
  }
  const double began = omp_get_wtime();
  const uint64_t k = uint64_t(mlpartitionssize(fs));
  n = std::min<uint64_t>(n, levellist.size());
  movablecount = std::min<uint64_t>(movablecount, movable.size());
  if (!kwaypart_pairs_fit(fs)) return 0;
  std::vector<char> tested(k, 0);
  init_mlobjectkwaypartheap(k * n, fs);
  init_mlobjectkwaypartheaplookup(fs);
  init_mlobjectkwaypartlist(std::vector<uint64_t>(levellist.begin(), levellist.begin() + int64_t(n)), fs);
  if (!insert_mlobjects_partitions_into_mlobjectkwaypartlist(fs)) {
    release_balance(fs);
    return 0;
  }
  insert_mlobjectkwaypartlist_movable_mlobjects(
      std::vector<uint64_t>(movable.begin(), movable.begin() + int64_t(movablecount)), fs);
  uint64_t cut = 0;
  extract_kwaypartition_cutsize_and_gains_mlobjects(cut, fs);
  auto& list = mlobjectkwaypartlist[fs];
  const uint64_t offset = level_offset(fs);
  const mlobjects_level_index& identity = mlobjects_level_identity(mlobjectsCCs[fs], mlobjectsmlpartitioninglevel[fs], fs);
  int iterations = 0;
  double r = arearatio, r1 = 0;
  // After the first rebuild every mlpartition holds its members in level order; a later one
  // changes only the candidate and the destinations it gave to.
  bool rebuilt = false;
  std::vector<char> touched(k, 0);
  for (;;) {
    ++iterations;
    std::vector<uint64_t> ids(k);
    std::iota(ids.begin(), ids.end(), 0);
    std::vector<double> areas(k);
    for (uint64_t q = 0; q < k; ++q) areas[q] = mlpartitions[fs][q].area;
    if (k > 1) quicksort_mlpartitions_based_on_area_iterative(0, k - 1, k, ids, areas);
    r = k ? areas.front() / areas.back() : 0;
    if (iterations == 1) r1 = r;
    else if ((r1 - r) / r1 < 0.05) break;
    if (target > r) {
      printf("DEBUG: Exit condition: Area ratio achieved\n");
      break;
    }
    const uint64_t h = uint64_t(std::floor(double(k) * 0.5));
    const double median = areas[h];
    int64_t candidate = -1;
    for (uint64_t i = 0; i < h; ++i)
      if (mlpartitions[fs][ids[i]].count() >= 2 && !tested[ids[i]]) {
        candidate = int64_t(ids[i]);
        break;
      }
    if (candidate < 0) {
      printf("DEBUG: Exit condition: all mlpartitions tested\n");
      break;
    }
    const std::vector<uint64_t> destination = mlpartitions_destination_bin(ids, areas);
    const mlpartitions_record& source = mlpartitions[fs][uint64_t(candidate)];
    for (uint64_t j = 0; j < source.count(); ++j) {
      uint64_t bucket = 0;
      int slot = 0, found = 0;
      const uint64_t record = mlobjects_identity_find(mlobjectsCCs[fs], identity, source.types[j], source.members[j], bucket,
                                                      slot, found, fs);
      if (!found || record < offset || record - offset >= list.size()) {
        release_balance(fs);
        return 0;
      }
      const uint64_t m = record - offset;
      if (!list[m].movable || !list[m].considered) continue;
      // A move into its own mlpartition would only lock the mlobject: no such node.
      for (uint64_t q : destination)
        if (int64_t(q) != candidate) mlobjectkwaypartheap_insert(m, int(q), fs);
    }
    double A = source.area;
    std::vector<uint64_t> moved;
    while (mlobjectkwaypartheapindex[fs] != 0) {
      uint64_t m = 0;
      int d = 0;
      mlobjectkwaypartheap_extract_max(m, d, fs);
      if (d < 0 || uint64_t(d) >= k) {
        release_balance(fs);
        return 0;
      }
      const double a = mlobjectkwaypart_area(m, fs);
      if (A - a < median) continue;
      for (uint64_t q = 0; q < k; ++q) {
        const uint64_t p = mlobjectkwaypartheaplookup[fs][m * k + q];
        if (p && !mlobjectkwaypartheap_direct_delete(p, fs)) {
          release_balance(fs);
          return 0;
        }
      }
      if (!swap_mlobject_kwaypartition(m, d, fs)) {
        release_balance(fs);
        return 0;
      }
      A -= a;
      list[m].actualpartition = d;
      moved.push_back(m);
      touched[size_t(d)] = 1;
    }
    tested[uint64_t(candidate)] = 1;
    // Only the moved mlobjects' lookup entries change: the others are refreshed to what they hold.
    if (!moved.empty()) {
      touched[uint64_t(candidate)] = 1;
      rebuild_mlpartitions_from_kwaypartlist(false, fs, &moved, rebuilt ? &touched : nullptr);
      rebuilt = true;
      std::fill(touched.begin(), touched.end(), 0);
    }
  }
  print_info("INFO: Optimised area ratio: %lf, Execution time %lf, Iterations: %d\n", r, omp_get_wtime() - began,
             iterations);
  arearatio = r;
  release_balance(fs);
  return 1;
}
