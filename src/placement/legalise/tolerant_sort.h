// The legaliser's quicksort on keys that count as equal within a tolerance. Its order on equal
// keys is observable (it decides which cell is placed first), so both sorts of the legaliser use
// this one partition; it is quadratic on many equal keys.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/messages.h"

// Sorts [lo, hi] of n objects by key(i), swapping through swap(i, j); an explicit stack instead
// of recursion. 0 (after its ERROR line) if the stack outgrew n ranges, else 1.
template <class Key, class Swap>
int tolerant_quicksort(uint64_t lo, uint64_t hi, uint64_t n, double t, Key key, Swap swap) {
  if (n < 2 || lo >= hi) return 1;
  std::vector<uint64_t> stack;
  stack.reserve(2 * n);
  stack.push_back(lo);
  stack.push_back(hi);
  while (!stack.empty()) {
    const uint64_t h = stack.back();
    stack.pop_back();
    const uint64_t l = stack.back();
    stack.pop_back();
    if (l >= h) continue;
    const double p = key(l);
    uint64_t i = l, j = h;
    for (;;) {
      while (i <= h && p - key(i) >= -t) ++i;
      while (key(j) - p > t) --j;
      if (i >= j) break;
      swap(i, j);
    }
    swap(l, j);
    if (j > 0 && l < j - 1) {
      stack.push_back(l);
      stack.push_back(j - 1);
    }
    if (j + 1 < h) {
      stack.push_back(j + 1);
      stack.push_back(h);
    }
    if (stack.size() / 2 > n) {
      print_error("ERROR: stackpointer: %d/%lu difference: %lu\n", int(stack.size() / 2), (unsigned long)n,
                  (unsigned long)(stack.size() / 2 - n));
      return 0;
    }
  }
  return 1;
}
