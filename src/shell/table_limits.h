// The one bound on tables whose size comes from a number the user typed (bin grids, grid cells).
#pragma once

#include <cstdint>

// Entries of the largest such table. Each entry holds several doubles in the engines that use it,
// so a grid of this size already takes hundreds of MiB; a larger one would end the process at the
// next run (or the allocation would) instead of being refused where the number was given.
constexpr uint64_t largest_user_table = uint64_t(1) << 24;

// True when an x by y table (y = 1 for a plain count) stays within largest_user_table; else
// "ERROR: <what> (<x> x <y>) exceeds the largest table of <n> entries." and false.
bool user_table_fits(uint64_t x, uint64_t y, const char* what);
