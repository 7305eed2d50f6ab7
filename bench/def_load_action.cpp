// The DEF load action's body against the console's load_def, on the replicated placed adder of
// bench/def_load.cpp (a million components by default): the body runs with the window shown on
// a virtual display (Xvfb), so its figure includes what the window does after the load (the
// display list, the hierarchy browser, the view); load_def runs with no window (showgui 0). The
// OSU 0.18 um LEF is loaded first; the step is cleared between the loads. The rounds alternate
// (console, window), and the least wall of each is kept.
//
//   bench_def_load_action [components [rounds]]     (default: 1,000,000 and 2)
// Skips (exit 0 with a line) when Xvfb or the window's description is absent.
#include <gtk/gtk.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/unit/test_files.h"
#include "gui/dialogs/load_actions.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "window_bench.h"
#include "replicated_def.h"
#include "shell/allocation.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"

namespace {

template <class F>
double timed(F&& f, bool& ok) {
  QuietStdout quiet;
  const auto t0 = std::chrono::steady_clock::now();
  ok = f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  restart_with_runtime_settings(argv);
  const long wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  using namespace replicated_def;
  const adder_sections a = read_adder(adder_path());
  const int copies = int((wanted + long(a.components.size()) - 1) / long(a.components.size()));
  ScratchDir dir;
  const std::string in = dir.file("replicated.def");
  const size_t inbytes = write_replicated(a, in, copies);

  std::unique_ptr<XvfbDisplay> display;
  Tcl_Interp* interp = start_interp_and_window(display);
  if (!interp) return 0;
  auto eval = [&](const std::string& s) { return Tcl_Eval(interp, s.c_str()) == TCL_OK; };
  bool ok = true, step = true;
  showgui = 0;
  timed([&] { return eval("load_lef " + std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef"); },
        step);
  ok = ok && step;
  double console = 1e30, window = 1e30;
  uint64_t components = 0;
  for (int r = 0; r < rounds && ok; ++r) {
    showgui = 0;
    console = std::min(console, timed([&] { return eval("load_def " + in); }, step));
    ok = ok && step;
    components = design[0].allcomponentnum;
    timed([&] { return eval("clear_design_data"); }, step);
    ok = ok && step;
    showgui = 1;
    pump_events();
    window = std::min(window, timed(
                                  [&] {
                                    const bool loaded = loaddefbody(in) == 0;
                                    pump_events();
                                    return loaded;
                                  },
                                  step));
    ok = ok && step && design[0].allcomponentnum == components;
    showgui = 0;
    timed([&] { return eval("clear_design_data"); }, step);
    ok = ok && step;
  }
  const double mb = double(inbytes) / 1048576.0;
  std::printf("%s: %d copies of the adder, %lu components, %.1f MB, best of %d rounds\n", ok ? "OK" : "FAILED",
              copies, (unsigned long)components, mb, rounds);
  std::printf("load_def (console)        %7.2f s %7.1f MB/s\n", console, mb / console);
  std::printf("DEF load action (window)  %7.2f s %7.1f MB/s\n", window, mb / window);
  std::printf("ratio window / console    %7.3f\n", window / console);
  std::printf("peak memory               %7.0f MB\n", peak_rss_mb());
  // The display goes first, and nothing of the window's may run after it: the exit handlers
  // would talk to the server that is gone.
  std::fflush(stdout);
  display.reset();
  _exit(ok ? 0 : 1);
}
