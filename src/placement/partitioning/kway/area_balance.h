// Narrowing the ratio of the largest to the smallest mlpartition area: a large mlpartition at a
// time gives mlobjects, chosen by k-way gain, to the smallest ones.
#pragma once

#include <cstdint>
#include <vector>

// Over the first n level mlobjects, moving only the first movablecount movable ones; arearatio
// (the ratio the bipartition reached) becomes the ratio reached, unless it already met the target
// or a step failed. 1, or 0 on a failure.
int optimise_mlpartitions_area_balance(const std::vector<uint64_t>& levellist, uint64_t n,
                                       std::vector<uint64_t>& movable, uint64_t movablecount, double& arearatio,
                                       int fs);

// Sorts the mlpartition ids and their areas together by decreasing area; equal areas keep their
// order.
void quicksort_mlpartitions_based_on_area_iterative(uint64_t first, uint64_t last, uint64_t count,
                                                    std::vector<uint64_t>& ids, std::vector<double>& areas);

// The bin count of areas sorted by decreasing area, and the mlpartitions of the destination bin
// (the smallest ones: within one bin width of the smallest area), in sorted order.
int64_t mlpartitions_area_bin_count(const std::vector<double>& sorted);
std::vector<uint64_t> mlpartitions_destination_bin(const std::vector<uint64_t>& ids, const std::vector<double>& sorted);
