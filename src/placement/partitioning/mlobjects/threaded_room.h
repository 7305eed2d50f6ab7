// Room for large arrays whose pages the threads map first. A fresh page costs a fault and its
// zeroing at its first write; an array grown, value-initialised or moved on one thread pays
// that page after page on that thread alone, however many threads later fill it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "netlist/tables/keyed_table.h"

// Maps the pages under bytes [lo, hi) on up to `threads` threads, a slice each at a time. The
// slices are aligned to the 2 MiB of a huge page, so that no two threads fault the same one.
inline void map_pages_on_threads(uintptr_t lo, uintptr_t hi, int threads) {
  constexpr uintptr_t slice = uintptr_t(1) << 21;
  if (hi <= lo) return;
  const uintptr_t start = lo & ~(slice - 1);
  const int64_t n = int64_t((hi - start + slice - 1) / slice);
#pragma omp parallel for schedule(dynamic, 1) num_threads(std::max(1, threads)) if (n >= 4)
  for (int64_t i = 0; i < n; ++i) {
    const uintptr_t a = start + uintptr_t(i) * slice;
    map_pages(std::max(lo, a), std::min(hi, a + slice));
  }
}

// Maps the pages of v's unused room from element `from` to element `to` (within its capacity).
template <class T>
void map_room_on_threads(const std::vector<T>& v, size_t from, size_t to, int threads) {
  to = std::min(to, v.capacity());
  if (to <= from) return;
  const auto base = reinterpret_cast<uintptr_t>(v.data());
  map_pages_on_threads(base + from * sizeof(T), base + to * sizeof(T), threads);
}

// v's elements moved into fresh room for n (at least v.size()), whose pages the threads map
// first; v keeps its storage and the moved-from elements.
template <class T>
std::vector<T> moved_on_threads(std::vector<T>& v, size_t n, int threads) {
  std::vector<T> room;
  room.reserve(std::max(n, v.size()));
  map_room_on_threads(room, 0, v.size(), threads);
  room.insert(room.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  return room;
}

// v.reserve(n), the pages its elements move to mapped on the threads first.
template <class T>
void reserve_on_threads(std::vector<T>& v, size_t n, int threads) {
  if (n <= v.capacity()) return;
  std::vector<T> room = moved_on_threads(v, n, threads);
  v.swap(room);
}

// v.resize(n, value), the pages of the elements added mapped on the threads first; grows the
// room as resize would.
template <class T>
void resize_on_threads(std::vector<T>& v, size_t n, int threads, const T& value = T()) {
  if (n > v.capacity()) reserve_on_threads(v, std::max(n, 2 * v.size()), threads);
  map_room_on_threads(v, v.size(), n, threads);
  v.resize(n, value);
}
