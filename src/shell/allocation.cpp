#include "shell/allocation.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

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
// a third of its time in them). The allocator reads its settings from the environment
// only when a process starts, hence the restart; its large blocks (the tables' record pools)
// then come in 2 MiB pages. The heap is not padded to grow in large steps: on a small design
// that costs more memory than the whole timing database. A user's own GLIBC_TUNABLES is left
// as it is.
void restart_with_large_heap_pages(char** argv) {
  if (getenv("GLIBC_TUNABLES") != nullptr) return;
  if (setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 0) != 0) return;
  execv("/proc/self/exe", argv);
}
