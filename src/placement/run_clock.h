// The wall clock the placement runs time themselves with, and the lines they report it in.
#pragma once

#include <ctime>

#include "shell/messages.h"

inline double wall_clock() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

inline void print_times(double start, double end) {
  print_plain("DEBUG: clock_end = %.0f, clock_start = %.0f\n", end, start);
  print_report("REPORT: CPU Time = %.3f sec\n", end - start);
}
