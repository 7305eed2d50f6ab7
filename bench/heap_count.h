// Live heap bytes (as the allocator sizes the blocks) and their peak, counted at every allocation
// and release of the program: operator new, the containers' calloc-backed allocators and the C
// library's own callers all end in the malloc family this header replaces (glibc lets a program
// replace malloc, free, calloc, realloc and the aligned forms together, and its own functions call
// the replacements). The resident set says little of one step's memory: it grows by whole heap
// extensions and huge pages, stays flat where the step reuses what earlier steps freed, and
// differs with the allocator's arenas from one machine to the next.
// Include this header in one source file of a program only (a benchmark program is one file).
#pragma once

#include <errno.h>
#include <malloc.h>
#include <stdlib.h>

#include <atomic>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace heap_count {

inline std::atomic<int64_t> live{0}, peak{0};

inline void* count(void* p) {
  if (!p) return p;
  const int64_t size = int64_t(malloc_usable_size(p));
  const int64_t now = live.fetch_add(size, std::memory_order_relaxed) + size;
  int64_t top = peak.load(std::memory_order_relaxed);
  while (now > top && !peak.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
  }
  return p;
}
inline void uncount(void* p) {
  if (p) live.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

// The live bytes now, from which the peak starts again.
inline int64_t reset_peak() {
  const int64_t now = live.load();
  peak.store(now);
  return now;
}
inline int64_t peak_bytes() { return peak.load(); }

}  // namespace heap_count

extern "C" {
void* malloc(size_t n) noexcept { return heap_count::count(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) noexcept { return heap_count::count(__libc_calloc(n, size)); }
void free(void* p) noexcept {
  heap_count::uncount(p);
  __libc_free(p);
}
void* realloc(void* p, size_t n) noexcept {
  const int64_t before = p ? int64_t(malloc_usable_size(p)) : 0;
  void* q = __libc_realloc(p, n);
  // A failed growth leaves the block as it was; realloc(p, 0) frees it and returns null.
  if (q || n == 0) {
    heap_count::live.fetch_sub(before, std::memory_order_relaxed);
    heap_count::count(q);
  }
  return q;
}
void* memalign(size_t alignment, size_t n) noexcept { return heap_count::count(__libc_memalign(alignment, n)); }
void* aligned_alloc(size_t alignment, size_t n) noexcept { return memalign(alignment, n); }
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
  if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* p = memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void* valloc(size_t n) noexcept { return heap_count::count(__libc_valloc(n)); }
void* pvalloc(size_t n) noexcept { return heap_count::count(__libc_pvalloc(n)); }
}
