// The search of gate sizing over one class of interchangeable cells sorted by area: start from
// the middle cell, walk right while the right neighbour is the cheapest seen, or take the left
// neighbour once when it is cheaper. Comparisons are strict, so ties keep the earlier choice
// and finally the current cell.
#pragma once

#include <cfloat>

// n members, the current cell at `current` (-1 when it is none of them) with cost `c0`;
// cost(i, out) prices member i (false aborts the search). The member to take, or -1 for none.
template <typename Cost>
int sizing_search(int n, int current, double c0, Cost cost) {
  if (n <= 0) return -1;
  auto price = [&](int i, double& out) { return i == current ? (out = c0, true) : cost(i, out); };
  int mid = n / 2, candidate = -1;
  double best = 0.0, cm = 0.0;
  if (!price(mid, cm)) return -1;
  if (c0 <= cm) {
    best = c0;
  } else {
    best = cm;
    candidate = mid;
  }
  int lo = 0;
  const int hi = n;
  while (true) {
    double left = DBL_MAX, right = DBL_MAX;
    if (lo < mid && !price(mid - 1, left)) return -1;
    if (mid + 1 < hi && !price(mid + 1, right)) return -1;
    if (right < best && right < left) {
      candidate = mid + 1;
      best = right;
      lo = mid + 1;
      mid = (lo + hi) / 2;
      if (!price(mid, cm)) return -1;
      if (cm < best) {
        candidate = mid;
        best = cm;
      }
      if (lo >= hi) break;
    } else {
      if (left < best) candidate = mid - 1;
      break;
    }
  }
  return candidate;
}
