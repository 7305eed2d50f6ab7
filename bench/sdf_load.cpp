// SDF read speed: a generated file of INTERCONNECT lines (default 1,000,000) read with both passes
// onto an empty flow step, as the interface's load does: MB/s of the whole read (counting pass,
// table build, annotation pass) and the growth of the peak resident size, with the heap settings
// of the program (large pages).
//
// Drivers "u<i>/Y" of fan-out 1 to 4 feed receivers "u<j>/A<k>"; every entry has two triples.
// With -onedriver every entry has the same driver (a clock or reset net of the whole design):
// the time must grow with the entries as in the other shape, not with their square.
//
//   bench_sdf_load [-onedriver] [lines [file]]   (a file named is written only when it does not exist)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "../tests/unit/test_files.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "shell/allocation.h"
#include "quiet_stdout.h"
#include "timing/outside/outside_annotation.h"
#include "timing/outside/sdf_reader.h"

namespace {

size_t write_sdf(const std::string& file, long lines, bool onedriver) {
  std::ofstream f(file);
  f << "(DELAYFILE\n (SDFVERSION \"3.0\")\n (DESIGN \"generated\")\n (TIMESCALE 1ns)\n (CELL\n  (CELLTYPE "
       "\"generated\")\n  (INSTANCE)\n  (DELAY\n   (ABSOLUTE\n";
  char buf[256];
  long driver = 0;
  for (long i = 0; i < lines;) {
    const int fanout = onedriver ? 1 : int(driver % 4) + 1;
    for (int k = 0; k < fanout && i < lines; ++k, ++i) {
      const double r = double(i % 997) * 0.0001, fa = double(i % 991) * 0.0001;
      const int n = onedriver ? std::snprintf(buf, sizeof buf,
                                              "    (INTERCONNECT u0/Y u%ld/A (%.4f:%.4f:%.4f) (%.4f:%.4f:%.4f))\n",
                                              driver + 1, r, r, r, fa, fa, fa)
                              : std::snprintf(buf, sizeof buf,
                                              "    (INTERCONNECT u%ld/Y u%ld/A%d (%.4f:%.4f:%.4f) (%.4f:%.4f:%.4f))\n",
                                              driver, (driver * 7919 + k) % (lines + 1), k, r, r, r, fa, fa, fa);
      f.write(buf, n);
    }
    ++driver;
  }
  f << "   )\n  )\n )\n)\n";
  f.flush();
  return size_t(f.tellp());
}

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_runtime_settings(argv);
  const bool onedriver = argc > 1 && std::string(argv[1]) == "-onedriver";
  if (onedriver) {
    --argc;
    ++argv;
  }
  const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
  ScratchDir dir;
  // A file named after the count is kept, and read as it is when it exists (a profile then sees
  // the read alone).
  const std::string file = argc > 2 ? std::string(argv[2]) : dir.file("generated.sdf");
  const bool exists = argc > 2 && std::ifstream(file).good();
  const size_t bytes = exists ? size_t(std::ifstream(file, std::ios::binary | std::ios::ate).tellg())
                              : write_sdf(file, lines, onedriver);
  uint64_t count = 0, result = 0;
  double seconds = 0.0, cpu = 0.0, user = 0.0, counting = 0.0, countingcpu = 0.0;
  const long before = status_kb("VmRSS:");
  {
    QuietStdout quiet;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpu_seconds(), user0 = user_seconds();
    count = processSDF(file, 0, 1, 0);
    counting = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    countingcpu = cpu_seconds() - cpu0;
    if (count != OUTSIDE_READ_FAILED) {
      init_gatepinhash(0, count);
      result = processSDF(file, 0, 2, count);
    }
    cpu = cpu_seconds() - cpu0;
    user = user_seconds() - user0;
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  const long peak = status_kb("VmHWM:");
  if (count == OUTSIDE_READ_FAILED || result != count) {
    std::printf("FAILED: the file was refused\n");
    return 1;
  }
  const double mb = double(bytes) / 1048576.0;
  std::printf("%.1f MB, %lu gatepins: %.3f s (counting pass %.3f s; %.3f s CPU of which %.3f s user, counting pass "
              "%.3f s), %.0f MB/s (%.0f MB/s of CPU time, %.0f MB/s of user time); peak growth %.0f MB\n",
              mb, static_cast<unsigned long>(design[0].gatepins.count()), seconds, counting, cpu, user, countingcpu,
              mb / seconds, mb / cpu, mb / user, double(peak - before) / 1024.0);
  // Where the growth goes: the records of the gatepin table, and the drivers whose connection
  // lists and delay arrays are separate blocks of the heap.
  size_t drivers = 0, connections = 0;
  design[0].gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
    if (sl.rec.cons.empty()) return;
    ++drivers;
    connections += sl.rec.cons.size();
  });
  const size_t records = design[0].gatepins.record_numbers();
  std::printf("gatepin records %zu x %zu B = %.0f MB; %zu drivers with %zu connections\n", records,
              sizeof(KeyedSlot<GatepinRec>), double(records * sizeof(KeyedSlot<GatepinRec>)) / 1048576.0, drivers,
              connections);
  return 0;
}
