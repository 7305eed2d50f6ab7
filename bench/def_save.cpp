// DEF save of a placed design of a million components: MB/s of written DEF, with and without
// the NETS section, best of several runs, by wall time and by CPU time (steadier on a shared
// machine), and the peak memory of the process. The first save with nets also builds the
// pin-level connection model that the NETS section is written from; it is reported apart.
//
// The design is the placed adder replicated side by side (see replicated_def.h), loaded once
// from a generated DEF; every file goes into a scratch directory removed afterwards.
//
//   bench_def_save [components [runs]]     (default: 1,000,000 and 3; the best figures are of
//                                          the runs after the first, when there are several)
#include <tcl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/allocation.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "replicated_def.h"
#include "netlist/tables/design_tables.h"
#include "shell/command_registry.h"

namespace {

struct best_run {
  bool ok = true;
  double wall = 1e30, cpu = 1e30;
  double firstwall = 0, firstcpu = 0;
  size_t bytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_runtime_settings(argv);
  using namespace replicated_def;
  const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const adder_sections a = read_adder(adder_path());
  const int copies = int((wanted + long(a.components.size()) - 1) / long(a.components.size()));
  ScratchDir dir;
  const std::string in = dir.file("replicated.def");
  write_replicated(a, in, copies);

  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  auto eval = [&](const std::string& s) { return Tcl_Eval(interp, s.c_str()) == TCL_OK; };
  bool loaded = false;
  {
    QuietStdout quiet;
    loaded = eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef") &&
             eval("load_def " + in);
  }
  const double loadedmb = peak_rss_mb();
  const char* const words[2] = {"-nets ", ""};
  best_run best[2];
  for (int r = 0; r < runs && loaded; ++r)
    for (int k = 0; k < 2; ++k) {
      const std::string out = dir.file(k == 0 ? "nets.def" : "plain.def");
      QuietStdout quiet;
      const double c0 = cpu_seconds();
      const auto t0 = std::chrono::steady_clock::now();
      best[k].ok = best[k].ok && eval("save_def " + std::string(words[k]) + out);
      const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      const double cpu = cpu_seconds() - c0;
      if (r == 0) best[k].firstwall = wall, best[k].firstcpu = cpu;
      if (r == 0 && runs > 1) continue;
      best[k].wall = std::min(best[k].wall, wall);
      best[k].cpu = std::min(best[k].cpu, cpu);
      best[k].bytes = file_exists(out) ? size_t(std::ifstream(out, std::ios::ate).tellg()) : 0;
    }
  const uint64_t components = design[0].allcomponentnum;
  Tcl_DeleteInterp(interp);

  const bool ok = loaded && best[0].ok && best[1].ok;
  std::printf("%s: %d copies of the adder, %lu components, best of runs 2..%d\n", ok ? "OK" : "FAILED", copies,
              (unsigned long)components, runs);
  for (int k = 0; k < 2; ++k) {
    const double mb = double(best[k].bytes) / 1048576.0;
    std::printf("save_def %-6s %8.1f MB  wall %6.2f s %7.1f MB/s  cpu %6.2f s %7.1f MB/s\n", k == 0 ? "-nets" : "",
                mb, best[k].wall, mb / best[k].wall, best[k].cpu, mb / best[k].cpu);
  }
  const double mb = double(best[0].bytes) / 1048576.0;
  std::printf("first save_def -nets (with the model build): wall %.2f s %.1f MB/s  cpu %.2f s %.1f MB/s\n",
              best[0].firstwall, mb / best[0].firstwall, best[0].firstcpu, mb / best[0].firstcpu);
  std::printf("peak memory %.0f MB after loading, %.0f MB at the end\n", loadedmb, peak_rss_mb());
  return ok ? 0 : 1;
}
