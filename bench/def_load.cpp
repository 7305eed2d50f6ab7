// DEF load and save of a placed design of a million components: MB/s and peak memory.
//
// The placed EPFL adder (tests/data/def/adder_qflow.def, 710 cells) is replicated side by side
// under new names (copy k prefixes every component and net with "k<k>_") into one DEF that
// the reader loads; save_def then writes it with its nets, and the written file is loaded again
// into an emptied step. Everything is generated into a scratch directory removed afterwards.
// The peak-memory figures are the process's peak resident size after each load.
//
//   bench_def_load [components [keep/]]     (default: 1,000,000)
// A directory after the count keeps the two files there, for profiling the loads on their own.
#include <tcl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "process_stats.h"
#include "replicated_def.h"
#include "io/def_reader.h"
#include "io/def_writer.h"
#include "netlist/design/design_state.h"
#include "shell/allocation.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "shell/command_registry.h"
#include "../tests/unit/test_files.h"

namespace {

using namespace replicated_def;

struct timed {
  bool ok;
  double seconds;
};

template <class F>
timed run_quietly(F&& f) {
  std::FILE* saved = fdopen(dup(fileno(stdout)), "w");
  std::fflush(stdout);
  if (!std::freopen("/dev/null", "w", stdout)) return {false, 0};
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = f();
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::fflush(stdout);
  dup2(fileno(saved), fileno(stdout));
  std::fclose(saved);
  return {ok, s};
}

}  // namespace

int main(int argc, char** argv) {
  // The heap settings the program itself runs with.
  restart_with_runtime_settings(argv);
  const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const adder_sections a = read_adder(adder_path());
  const int copies = int((wanted + long(a.components.size()) - 1) / long(a.components.size()));
  ScratchDir dir;
  const std::string in = dir.file("replicated.def"), out = dir.file("saved.def");
  const size_t inbytes = write_replicated(a, in, copies);

  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  auto eval = [&](const std::string& s) { return Tcl_Eval(interp, s.c_str()) == TCL_OK; };
  const bool lef = run_quietly([&] {
    return eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef");
  }).ok;
  const timed load1 = run_quietly([&] { return lef && eval("load_def " + in); });
  const long peak1 = status_kb("VmHWM:");
  const timed save = run_quietly([&] { return load1.ok && eval("save_def -nets " + out); });
  const size_t outbytes = file_exists(out) ? size_t(std::ifstream(out, std::ios::ate).tellg()) : 0;
  const timed save2 = run_quietly([&] { return load1.ok && eval("save_def " + dir.file("nonets.def")); });
  const size_t out2bytes = save2.ok ? size_t(std::ifstream(dir.file("nonets.def"), std::ios::ate).tellg()) : 0;
  if (argc > 2)
    for (const std::string& f : {in, out})
      std::ofstream(std::string(argv[2]) + "/" + f.substr(f.rfind('/') + 1), std::ios::binary)
          << std::ifstream(f, std::ios::binary).rdbuf();
  const timed clear = run_quietly([&] { return eval("clear_design_data"); });
  const timed load2 = run_quietly([&] { return save.ok && clear.ok && eval("load_def " + out); });
  const long peak2 = status_kb("VmHWM:");
  const uint64_t components = design[0].allcomponentnum;
  Tcl_DeleteInterp(interp);

  const double mb1 = double(inbytes) / 1048576.0, mb2 = double(outbytes) / 1048576.0;
  const double mb3 = double(out2bytes) / 1048576.0;
  std::printf("%s: %d copies of the adder, %lu components\n", load1.ok && save.ok && load2.ok ? "OK" : "FAILED",
              copies, (unsigned long)components);
  std::printf("load_def (generated)   %8.1f MB %7.2f s %7.1f MB/s, peak memory %.0f MB\n", mb1, load1.seconds,
              mb1 / load1.seconds, double(peak1) / 1024.0);
  std::printf("save_def -nets         %8.1f MB %7.2f s %7.1f MB/s\n", mb2, save.seconds, mb2 / save.seconds);
  std::printf("save_def               %8.1f MB %7.2f s %7.1f MB/s\n", mb3, save2.seconds, mb3 / save2.seconds);
  std::printf("load_def (saved)       %8.1f MB %7.2f s %7.1f MB/s, peak memory %.0f MB\n", mb2, load2.seconds,
              mb2 / load2.seconds, double(peak2) / 1024.0);
  return load1.ok && save.ok && load2.ok ? 0 : 1;
}
