#include "shell/allocation.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  remove_temp_files_but_backtrace();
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

namespace {

bool has_setting(char** envp, const char* name) {
  const size_t len = std::strlen(name);
  for (char** e = envp; *e; ++e)
    if (std::strncmp(*e, name, len) == 0 && (*e)[len] == '=') return true;
  return false;
}

}  // namespace

// A large netlist fills hundreds of megabytes of tables page by page while it loads, and
// at 4 KiB a page the page faults cost as much as the reading (a 217,000-cell load spends
// a third of its time in them). The allocator reads its settings from the environment
// only when a process starts, hence the restart; its large blocks (the tables' record pools)
// then come in 2 MiB pages. The heap is not padded to grow in large steps: on a small design
// that costs more memory than the whole timing database.
// The OpenMP runtime, also set up before main, lets an idle thread spin for a while before it
// sleeps. A placement run alternates wide regions with serial stretches (the incomplete
// Cholesky factorisation), and on a machine that other work shares, the spinners take the
// cores of the threads still working: with the threads sleeping at once a spreading run of
// 27,000 cells took half the wall and a third of the CPU time, with the same bits.
// A user's own settings of either are left as they are.
void restart_with_runtime_settings(char** argv, char** envp) {
  static char tunables[] = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
  static char waitpolicy[] = "OMP_WAIT_POLICY=passive";
  char* added[2];
  size_t nadded = 0;
  if (!has_setting(envp, "GLIBC_TUNABLES")) added[nadded++] = tunables;
  if (!has_setting(envp, "OMP_WAIT_POLICY") && !has_setting(envp, "GOMP_SPINCOUNT")) added[nadded++] = waitpolicy;
  if (nadded == 0) return;
  size_t count = 0;
  while (envp[count]) ++count;
  // Nothing of the C++ runtime yet when this runs before the libraries start: a plain array.
  char** env = static_cast<char**>(std::malloc((count + nadded + 1) * sizeof(char*)));
  if (!env) return;
  std::memcpy(env, envp, count * sizeof(char*));
  for (size_t i = 0; i < nadded; ++i) env[count + i] = added[i];
  env[count + nadded] = nullptr;
  execve("/proc/self/exe", argv, env);
  std::free(env);
}

// A thread's heap, unlike the main one, grows by exactly what an allocation lacks, rounded to
// a page, and each step is a system call that changes the mapping: the console thread, where
// every command runs, made 2,130 of them in the timing run of a small design (TAU s1494 with
// its SPEF), a twentieth of its time. Its first megabytes are made usable at once: blocks below
// the size that the allocator maps on its own are taken and given back, and the heap keeps the
// space (the pages themselves go back to the system, only the mapping stays writable). The
// blocks are freed first to last, so that they merge into the free top once, with the last.
void prepare_thread_heap() {
  constexpr size_t block = 120 * 1024;  // the allocator maps blocks of 128 KiB and more itself
  constexpr size_t count = (size_t(16) << 20) / block;
  void* blocks[count];
  size_t taken = 0;
  while (taken < count && (blocks[taken] = std::malloc(block)) != nullptr) ++taken;
  for (size_t i = 0; i < taken; ++i) std::free(blocks[i]);
}
