// Processor time of the calling thread, for the speed ceilings of the tests: the commands run on
// it, and neither other jobs on a busy machine nor idle worker threads of this process (which
// spin while they wait) count.
#pragma once

#include <ctime>

inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}
