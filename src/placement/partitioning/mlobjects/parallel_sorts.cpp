#include "placement/partitioning/mlobjects/parallel_sorts.h"

#include <iterator>
#include <utility>

#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "shell/messages.h"

int quicksort_mlobjects_iterative_MT(uint64_t, uint64_t, uint64_t n, std::vector<uint64_t>& ids, unsigned key,
                                     int level, int fs, int threads) {
  if (key > 5) {
    print_error("ERROR: Invalid sorting cost function\n");
    return 0;
  }
  n = std::min<uint64_t>(n, ids.size());
  if (n < 2) return 1;
  if (threads < 2 || 1000 * uint64_t(threads) >= n) return quicksort_mlobjects_iterative(0, n - 1, n, ids, key, level, fs, 1);
  // Each key is read once; the sort and the merges then touch only the pairs. One parallel
  // region reads the keys, sorts and writes the ids back: the pairs are made by the threads
  // that read the keys, with no serial pass to zero them first, and the threads are started once.
  using keyed_id = std::pair<double, uint64_t>;
  parallel_sort_detail::scratch_buffer<keyed_id> keyed(n), scratch(n);
  keyed_id* const pairs = keyed.data;
  auto by_key = [](const keyed_id& a, const keyed_id& b) { return a.first > b.first; };
#pragma omp parallel num_threads(std::min(threads, 8))
  {
#pragma omp for schedule(static)
    for (int64_t i = 0; i < int64_t(n); ++i)
      new (pairs + i) keyed_id(mlobject_sort_key(ids[size_t(i)], key, fs), ids[size_t(i)]);
    eight_segment_stable_sort_in_region(pairs, scratch.data, size_t(n), by_key);
#pragma omp for schedule(static)
    for (int64_t i = 0; i < int64_t(n); ++i) ids[size_t(i)] = pairs[i].second;
  }
  return 1;
}
