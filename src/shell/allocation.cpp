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
