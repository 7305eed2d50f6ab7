// The B2B walk over one net, shared by the edge enumerators (which hand each edge to a callback)
// and the rebuild drivers (which stamp each edge straight into the triplets): one order for the
// placer's matrices and the listings. Not an interface of the subsystem.
#pragma once

#include <cstdint>

namespace b2b_internal {

// A net of n list positions (i in 0..n-1) plus its source (-1); member(i) tells whether
// position i takes part in edges. Bounds m (smallest) and M (largest) are positions or -1.
// emit(a, b) gets each edge as two positions, -1 standing for the source. A bound that names
// no position of the list (or one that is no member, bar a maximum bound when flaggedmaxok)
// makes no edge: the caller's count check then reports the net. Returns the edge count.
template <class Member, class Emit>
uint64_t b2b_walk(int64_t n, const Member& member, int64_t m, int64_t M, bool flaggedmaxok, Emit&& emit) {
  auto valid = [&](int64_t k, bool flaggedok) { return k == -1 || (k >= 0 && k < n && (member(k) || flaggedok)); };
  if (!valid(m, false) || !valid(M, flaggedmaxok)) return 0;
  uint64_t count = 0;
  auto edge = [&](int64_t a, int64_t b) {
    ++count;
    emit(a, b);
  };
  auto each = [&](int64_t skip1, int64_t skip2, auto&& f) {
    for (int64_t i = 0; i < n; ++i)
      if (member(i) && i != skip1 && i != skip2) f(i);
  };
  constexpr int64_t S = -1;
  if (m == -1 && M == -1) {
    each(-2, -2, [&](int64_t i) { edge(S, i); });
    int64_t first = -1;
    for (int64_t i = 0; i < n && first < 0; ++i)
      if (member(i)) first = i;
    if (first >= 0) each(first, -2, [&](int64_t i) { edge(i, first); });
  } else if (m == M) {
    edge(m, S);
    each(m, -2, [&](int64_t i) { edge(m, i); });
    each(m, -2, [&](int64_t i) { edge(i, S); });
  } else if (m == -1) {
    each(-2, -2, [&](int64_t i) { edge(S, i); });
    each(M, -2, [&](int64_t i) { edge(i, M); });
  } else {
    edge(m, S);
    each(m, -2, [&](int64_t i) { edge(m, i); });
    const int64_t B = M == -1 ? S : M;
    each(m, M, [&](int64_t i) { edge(i, B); });
    if (M != -1) edge(S, M);
  }
  return count;
}

inline uint64_t expected_edges(uint64_t size) { return size >= 2 ? 2 * size - 3 : 0; }

}  // namespace b2b_internal
