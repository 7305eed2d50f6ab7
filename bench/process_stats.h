// Process figures the benchmarks report beside their timings: CPU time (steadier than wall time
// on a shared machine) and memory from /proc and getrusage.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// User plus system time of this process, in seconds.
inline double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec);
}

// User time alone: the part of the CPU time that is the program's own work, without the
// kernel's (page faults, zeroing fresh memory), which varies with the load of the machine.
inline double user_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_utime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec);
}

// User time of the calling thread alone: a single-threaded pass measured without the time that
// idle worker threads of an earlier parallel step spend waiting for work.
inline double thread_user_seconds() {
  rusage ru{};
  getrusage(RUSAGE_THREAD, &ru);
  return double(ru.ru_utime.tv_sec) + 1e-6 * double(ru.ru_utime.tv_usec);
}

// Lets VmHWM start again from the present resident set: the peak of what follows.
inline void reset_peak_rss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A kB field of /proc/self/status ("VmRSS:", "VmHWM:"), 0 when absent.
inline long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n);
  return 0;
}

// The largest resident set of the process so far, in MB.
inline double peak_rss_mb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return double(ru.ru_maxrss) / 1024.0;
}
