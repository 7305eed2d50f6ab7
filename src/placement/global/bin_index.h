// The bin of a coordinate on a grid of equal bins: the one look-up every density, congestion,
// display and partitioning grid shares. Inline: the density map and the slope sampling call it
// four times per object.
#pragma once

#include <algorithm>
#include <cstdint>

// "ERROR: Cannot get coordinate KW2 Bin." in red.
void report_coordinate_KW2bin_error();

// The bin of coordinate c among n bins of size s: 0 below 0, n - 1 beyond (n - 1) s, a bin edge
// belongs to the upper bin (bin i holds i s <= c < (i + 1) s, products as computed). A
// coordinate that fits no bin (not a number, a size of 0) prints the ERROR line and gives 0.
// As get_coordinate_KW2bin without the line: false (and bin 0) where it would print it.
inline bool find_coordinate_KW2bin(uint64_t n, double c, double s, uint64_t& bin) {
  bin = 0;
  if (n == 0 || c < 0) return true;
  if (c > double(n - 1) * s) {
    bin = n - 1;
    return true;
  }
  const double q = c / s;
  if (q >= 0 && q < 9.0e18) {
    // The truncated quotient or a neighbour: the intervals of consecutive bins share their
    // computed edge, so at most one of them holds c.
    int64_t i = int64_t(q);
    if (double(i) * s > c)
      --i;
    else if (double(i + 1) * s <= c)
      ++i;
    if (i >= 0 && double(i) * s <= c && c < double(i + 1) * s) {
      bin = std::min<uint64_t>(uint64_t(i), n - 1);
      return true;
    }
  }
  return false;
}

inline uint64_t get_coordinate_KW2bin(uint64_t n, double c, double s) {
  uint64_t bin = 0;
  if (!find_coordinate_KW2bin(n, c, s, bin)) report_coordinate_KW2bin_error();
  return bin;
}
