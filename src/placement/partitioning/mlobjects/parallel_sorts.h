// Sorts of large mlobject lists and connection lists on eight segments at once: each segment
// sorted on its own thread, then neighbouring runs merged in three rounds. The merges keep the
// earlier run first on equal keys, so the result is the one-thread stable sort's.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T, class Less>
void eight_segment_stable_sort(T* v, size_t n, Less less) {
  const size_t s = n / 8;
  size_t bound[9];
  for (size_t j = 0; j < 8; ++j) bound[j] = j * s;
  bound[8] = n;  // the last segment takes the remainder
#pragma omp parallel for schedule(static, 1) num_threads(8)
  for (int j = 0; j < 8; ++j) std::stable_sort(v + bound[j], v + bound[j + 1], less);
  for (size_t width = 1; width < 8; width *= 2) {
    const int merges = int(8 / (2 * width));
#pragma omp parallel for schedule(static, 1) num_threads(merges) if (merges > 1)
    for (int m = 0; m < merges; ++m) {
      const size_t lo = bound[2 * width * size_t(m)], mid = bound[2 * width * size_t(m) + width],
                   hi = bound[2 * width * size_t(m + 1)];
      std::vector<T> scratch;
      scratch.reserve(hi - lo);
      std::merge(std::make_move_iterator(v + lo), std::make_move_iterator(v + mid), std::make_move_iterator(v + mid),
                 std::make_move_iterator(v + hi), std::back_inserter(scratch), less);
      std::move(scratch.begin(), scratch.end(), v + lo);
    }
  }
}

// The parallel sort of ids[0..n-1] by decreasing key (the keys of the one-thread mlobject sort);
// below 1000 x threads + 1 mlobjects it sorts on one thread. 1, or 0 for a key above 5.
int quicksort_mlobjects_iterative_MT(uint64_t first, uint64_t last, uint64_t n, std::vector<uint64_t>& ids,
                                     unsigned key, int level, int fs, int threads);
// The parallel sort of one mlobject's connections in the connection order; a list of at most
// 500 x maxthreads entries is sorted on one thread.
void quicksort_mlobjectsCCs_iterative_MT(uint64_t index, uint64_t first, uint64_t last, uint64_t n, int fs);
