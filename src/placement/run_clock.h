// The wall clock the placement runs time themselves with, and the lines they report it in.
#pragma once

#include <ctime>

#include "shell/messages.h"

inline double wall_clock() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Processor time of the calling thread: neither other jobs on the machine nor idle worker
// threads of this process count.
inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Processor seconds of the process since `start`, a clock() reading.
inline double seconds_since(clock_t start) { return double(clock() - start) / CLOCKS_PER_SEC; }

// The lines of a run timed by clock() from `start`: the two readings, then the processor time.
inline void print_clock_times(clock_t start) {
  const clock_t end = clock();
  print_plain("DEBUG: clock_end = %.0f, clock_start = %.0f\n", double(end), double(start));
  print_report("REPORT: CPU Time = %.3f sec\n", double(end - start) / 1000000.0);
}

inline void print_times(double start, double end) {
  print_plain("DEBUG: clock_end = %.0f, clock_start = %.0f\n", end, start);
  print_report("REPORT: CPU Time = %.3f sec\n", end - start);
}
