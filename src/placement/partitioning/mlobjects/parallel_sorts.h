// Sorts of large mlobject lists and connection lists on eight segments at once (the stable
// eight-segment sort of placement/parallel_sort.h).
#pragma once

#include <cstdint>
#include <vector>

#include "placement/parallel_sort.h"

// The parallel sort of ids[0..n-1] by decreasing key (the keys of the one-thread mlobject sort);
// below 1000 x threads + 1 mlobjects it sorts on one thread. 1, or 0 for a key above 5.
int quicksort_mlobjects_iterative_MT(uint64_t first, uint64_t last, uint64_t n, std::vector<uint64_t>& ids,
                                     unsigned key, int level, int fs, int threads);
// The parallel sort of one mlobject's connections in the connection order; a list of at most
// 500 x maxthreads entries is sorted on one thread.
void quicksort_mlobjectsCCs_iterative_MT(uint64_t index, uint64_t first, uint64_t last, uint64_t n, int fs);
