#include "shell/allocation.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "shell/backtrace.h"
#include "shell/messages.h"

// The linker binds __real_* to the C library when the wrap flags are given (the binary).
// Elsewhere (the unit tests) they stay null and the wrappers call the library directly.
extern "C" {
void* __real_malloc(size_t size) __attribute__((weak));
void* __real_calloc(size_t count, size_t size) __attribute__((weak));
void* __real_realloc(void* ptr, size_t size) __attribute__((weak));
}

void allocation_failure(const char* which) {
  print_error("ERROR: Unable to Allocate Memory (%s)!\n", which);
  dump_backtrace();
  printf("Exit...\n");
  fflush(nullptr);
  // No exit handlers: other threads may still be running, and memory is short.
  _exit(1);
}

extern "C" {

void* __wrap_malloc(size_t size) {
  void* p = __real_malloc ? __real_malloc(size) : std::malloc(size);
  if (!p && size != 0) allocation_failure("malloc");
  return p;
}

void* __wrap_calloc(size_t count, size_t size) {
  void* p = __real_calloc ? __real_calloc(count, size) : std::calloc(count, size);
  if (!p && size != 0 && count != 0) allocation_failure("calloc");
  return p;
}

void* __wrap_realloc(void* ptr, size_t size) {
  void* p = __real_realloc ? __real_realloc(ptr, size) : std::realloc(ptr, size);
  if (!p && size != 0) allocation_failure("realloc");
  return p;
}

}  // extern "C"

static void new_failed() { allocation_failure("new"); }

void install_new_handler() { std::set_new_handler(new_failed); }

// A large netlist fills hundreds of megabytes of tables page by page while it loads, and
// at 4 KiB a page the page faults cost as much as the reading (a 217,000-cell load spends
// a third of its time in them); the timing walks over the tables of even a small design
// take half as long again on 4 KiB pages, for the misses of the address translation. The
// allocator reads its huge-page setting from the environment only when a process starts,
// hence the restart; the heaps then grow 64 MiB at a time (heap_in_large_steps) in 2 MiB
// pages. A user's own GLIBC_TUNABLES is left as it is.
static const char LARGEPAGES[] = "glibc.malloc.hugetlb=1";

void restart_with_large_heap_pages(char** argv, bool largesteps) {
  if (getenv("GLIBC_TUNABLES") == nullptr) {
    if (setenv("GLIBC_TUNABLES", LARGEPAGES, 0) != 0) return;
    execv("/proc/self/exe", argv);
    return;
  }
  if (largesteps) heap_in_large_steps();
}

static bool large_pages_set() {
  const char* tunables = getenv("GLIBC_TUNABLES");
  return tunables != nullptr && strcmp(tunables, LARGEPAGES) == 0;
}

void heap_in_large_steps() {
  if (large_pages_set()) mallopt(M_TOP_PAD, 64 << 20);
}

// Every thread that allocates gets a heap of its own from the allocator, made with the step
// size in force at the time, and keeps it for the threads after it. In 64 MiB steps of 2 MiB
// pages each one costs at least a whole page, however little its threads keep there: a
// worker's few names and lists took 2 MiB each, a sixth of a small design's peak. So the
// workers' heaps are made first, in small steps, by threads that stay until the one thread
// that holds the design has taken a heap of its own in large steps.
//
// The allocator places each thread heap at a multiple of its largest size (64 MiB here), with
// its bookkeeping at the start: any block of the heap finds the heap's range from its address.
static constexpr uintptr_t THREADHEAPSIZE = uintptr_t(64) << 20;
static std::vector<uintptr_t> workerheaps;

void set_up_thread_heaps(unsigned workers, const std::function<void()>& claim) {
  std::mutex m;
  std::condition_variable cv;
  unsigned ready = 0;
  bool release = false;
  std::vector<std::thread> holders;
  holders.reserve(workers);
  for (unsigned i = 0; i < workers; ++i)
    holders.emplace_back([&] {
      void* volatile p = std::malloc(64);  // takes a heap for this thread
      std::unique_lock<std::mutex> lock(m);
      if (large_pages_set()) workerheaps.push_back(reinterpret_cast<uintptr_t>(p) & ~(THREADHEAPSIZE - 1));
      ++ready;
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
      std::free(p);
    });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return ready == workers; });
  }
  heap_in_large_steps();
  claim();
  {
    std::lock_guard<std::mutex> lock(m);
    release = true;
  }
  cv.notify_all();
  for (std::thread& t : holders) t.join();
}

// A large design's workers fill their heaps with names and lists by the hundred megabytes,
// and page faults come back as the cost of the load: their heaps take large pages as well.
void large_pages_for_thread_heaps() {
  static bool done = false;
  if (done || workerheaps.empty()) return;
  done = true;
#ifdef MADV_HUGEPAGE
  // A range that is no heap (another allocator) is refused or ignored by the kernel.
  for (uintptr_t base : workerheaps) madvise(reinterpret_cast<void*>(base), THREADHEAPSIZE, MADV_HUGEPAGE);
#endif
}
