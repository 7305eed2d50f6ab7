// A stable sort of large lists on eight segments at once: each segment sorted on its own
// thread, then neighbouring runs merged in three rounds. The merges keep the earlier run first on
// equal keys, so the result is the one-thread stable sort's whatever the team.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace parallel_sort_detail {

// How many elements of `a` the first d outputs of the stable merge of a and b hold (ties take
// from a first), so that a merge can be cut into pieces that land where the whole merge puts them.
template <class T, class Less>
size_t merge_corank(size_t d, const T* a, size_t na, const T* b, size_t nb, Less& less) {
  size_t lo = d > nb ? d - nb : 0, hi = std::min(d, na);
  while (lo < hi) {
    const size_t i = lo + (hi - lo) / 2, j = d - i;
    if (j > 0 && !less(b[j - 1], a[i])) lo = i + 1;  // a[i] precedes b[j - 1]: more of a
    else hi = i;
  }
  return lo;
}

// Raw storage for n elements, constructed by the first pass that writes them.
template <class T>
struct scratch_buffer {
  T* data;
  size_t n;
  explicit scratch_buffer(size_t count)
      : data(static_cast<T*>(::operator new(count * sizeof(T), std::align_val_t(alignof(T))))), n(count) {}
  ~scratch_buffer() {
    std::destroy_n(data, n);
    ::operator delete(data, std::align_val_t(alignof(T)));
  }
  scratch_buffer(const scratch_buffer&) = delete;
  scratch_buffer& operator=(const scratch_buffer&) = delete;
};

// A stable sort of a[0, n) that leaves the result in b[0, n), b holding a copy of a: insertion
// sorts of short runs, then merge passes from one array into the other. It takes no memory of
// its own: eight segment sorts each allocating and freeing a buffer fault their pages in and
// unmap them again on every call, which on a busy machine costs more than the sorting.
template <class T, class Less>
void stable_sort_into(T* a, T* b, size_t n, Less& less) {
  const size_t run = 32;
  size_t passes = 0;
  for (size_t w = run; w < n; w *= 2) ++passes;
  // Start in the array from which an even or odd number of passes ends in b.
  T* from = passes % 2 == 0 ? b : a;
  T* to = passes % 2 == 0 ? a : b;
  for (size_t lo = 0; lo < n; lo += run) {
    const size_t hi = std::min(n, lo + run);
    for (size_t i = lo + 1; i < hi; ++i) {
      T x = from[i];
      size_t j = i;
      for (; j > lo && less(x, from[j - 1]); --j) from[j] = from[j - 1];
      from[j] = x;
    }
  }
  for (size_t w = run; w < n; w *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * w) {
      const size_t mid = std::min(n, lo + w), hi = std::min(n, lo + 2 * w);
      std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, less);
    }
    std::swap(from, to);
  }
}

}  // namespace parallel_sort_detail

// The body of the eight-segment sort, for the threads of an enclosing parallel region (its
// loops are shared among them): the segments are copied into the scratch `other` (raw memory of
// n elements, constructed here) and sorted there; the three rounds then merge scratch -> v ->
// scratch -> v. Every round cuts each of its merges into pieces by the merge path, so all the
// threads work in every round, the last single merge included.
template <class T, class Less>
void eight_segment_stable_sort_in_region(T* v, T* other, size_t n, Less& less) {
  using namespace parallel_sort_detail;
  const size_t s = n / 8;
  size_t bound[9];
  for (size_t j = 0; j < 8; ++j) bound[j] = j * s;
  bound[8] = n;  // the last segment takes the remainder
#pragma omp for schedule(static, 1)
  for (int j = 0; j < 8; ++j) {
    std::uninitialized_copy(v + bound[j], v + bound[j + 1], other + bound[j]);
    stable_sort_into(v + bound[j], other + bound[j], bound[j + 1] - bound[j], less);
  }
  T* from = other;
  T* to = v;
  for (size_t width = 1; width < 8; width *= 2) {
    // Four pieces a thread, taken as threads come free: on a busy machine a thread that is
    // held up delays its round by a piece, not by an eighth of the array.
    const size_t merges = 8 / (2 * width), pieces = 32 / merges;
#pragma omp for schedule(dynamic, 1)
    for (int t = 0; t < 32; ++t) {
      const size_t m = size_t(t) / pieces, piece = size_t(t) % pieces;
      const size_t lo = bound[2 * width * m], mid = bound[2 * width * m + width], hi = bound[2 * width * (m + 1)];
      const T* a = from + lo;
      const T* b = from + mid;
      const size_t na = mid - lo, nb = hi - mid, total = na + nb;
      const size_t d0 = total * piece / pieces, d1 = total * (piece + 1) / pieces;
      const size_t i0 = merge_corank(d0, a, na, b, nb, less), i1 = merge_corank(d1, a, na, b, nb, less);
      std::merge(a + i0, a + i1, b + (d0 - i0), b + (d1 - i1), to + lo + d0, less);
    }
    std::swap(from, to);
  }
}

// The segments are fixed at eight whatever the team, so the order never depends on `threads`
// (at most eight are used).
template <class T, class Less>
void eight_segment_stable_sort(T* v, size_t n, Less less, int threads = 8) {
  parallel_sort_detail::scratch_buffer<T> buffer(n);
#pragma omp parallel num_threads(std::max(1, std::min(threads, 8)))
  eight_segment_stable_sort_in_region(v, buffer.data, n, less);
}
