// The progress files of a spreading run in the temporary output directory: one row per
// measurement so that a run can be watched and plotted (ui/gp_*.gnuplot read the analytics
// file). Every file opens with the common header (program and version, design, placement
// type) and its "# Format: " line; a file that cannot be made is warned about and skipped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct progress_file {
  FILE* f = nullptr;
  progress_file() = default;
  progress_file(const progress_file&) = delete;
  progress_file& operator=(const progress_file&) = delete;
  ~progress_file() { close(); }
  // Opens `name` in the temporary output directory and writes the header; `warning` (with a %s
  // for the full name) when it cannot be made, or nothing when null. Analytics files also get
  // the design and placement characteristics.
  bool open(const char* name, const char* format, const char* warning, bool characteristics, int step);
  void close();
  explicit operator bool() const { return f != nullptr; }
  void row(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
};

// |previous - current| / previous: 0 when they are equal (also both 0), not finite for a
// previous of 0 alone (printed as such).
inline double relative_change(double previous, double current) {
  if (previous == current) return 0;
  return (previous > current ? previous - current : current - previous) / previous;
}
