// Flat global placement from the window's dialog, the window shown on a virtual display (Xvfb),
// against `global_place` with the same values in an interpreter with no window (showgui 0). Both
// start alike: the EPFL netlist (OSU 0.18 um) loaded, `initialise_floorplan -utilisation 70
// -aspectratio 1`, `io_place`. The dialog is filled by a timed hand as a person would (linear
// solver 4, gradient solver 3, the iterations) and answered with OK; the window's run rebuilds the
// layout display list after spreading iterations, which the console run does not. The runs
// alternate (console, window) for a number of rounds. Counters: the least wall of each, their
// ratio (window / console), and same_def (1 when every run wrote the same DEF, date lines aside).
//   TALVO_BENCH_DESIGN: the EPFL design (default mem_ctrl; "big" for big_osu018)
//   TALVO_BENCH_GP_ITERATIONS: the iterations of both runs (default 100, the dialog's preset)
//   TALVO_BENCH_ROUNDS: the rounds (default 3)
// Skips when the shared data, Xvfb or the window's description are absent.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "../tests/unit/test_files.h"
#include "bench_interp.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "gui/dialogs/global_place_dialogs.h"
#include "gui/main_window.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "window_bench.h"
#include "shell/shell_state.h"

namespace {

std::string design_name() {
  const char* d = getenv("TALVO_BENCH_DESIGN");
  return d && *d ? d : "mem_ctrl";
}

int iterations() {
  const char* i = getenv("TALVO_BENCH_GP_ITERATIONS");
  return i && *i ? std::atoi(i) : 100;
}

int rounds() {
  const char* r = getenv("TALVO_BENCH_ROUNDS");
  return r && *r ? std::max(1, std::atoi(r)) : 3;
}

bool window_started() {
  static int state = -1;
  static std::unique_ptr<XvfbDisplay> display;
  if (state >= 0) return state == 1;
  state = 0;
  if (!start_window_on_xvfb(display)) return false;
  state = 1;
  return true;
}

// The same start for both runs, made with no window.
bool fresh_start() {
  QuietStdout quiet;
  showgui = 0;
  if (design[0].allcomponentnum > 0 && !bench_eval("clear_design_data")) return false;
  return load_epfl_osu018(design_name()) && bench_eval("initialise_floorplan -utilisation 70 -aspectratio 1") &&
         bench_eval("io_place");
}

std::string def_of(const ScratchDir& dir, const std::string& name) {
  QuietStdout quiet;
  const int saved = showgui;
  showgui = 0;
  const bool ok = bench_eval("save_def " + dir.file(name));
  showgui = saved;
  if (!ok) return "";
  std::stringstream s;
  s << std::ifstream(dir.file(name)).rdbuf();
  static const std::regex date("#[^\n]*\n|DATE[^\n]*\n");
  return std::regex_replace(s.str(), date, "");
}

// The hand: once the dialog is shown, the values are chosen and OK is clicked.
gboolean fill_and_answer(gpointer) {
  GtkWidget* dialog = window_harness::find_window("globalplacementdialog");
  if (!dialog) return TRUE;
  gtk_combo_box_set_active(GTK_COMBO_BOX(window_harness::find_widget(dialog, "linearsolver")), 4);
  gtk_combo_box_set_active(GTK_COMBO_BOX(window_harness::find_widget(dialog, "gradientsolver")), 3);
  gtk_spin_button_set_value(GTK_SPIN_BUTTON(window_harness::find_widget(dialog, "gpiterations")), iterations());
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  return FALSE;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FlatGlobalPlaceDialog(benchmark::State& state) {
  if (access((shared_data_dir() + "/epfl/" + design_name() + "_osu018.v").c_str(), R_OK) != 0 ||
      !window_started()) {
    state.SkipWithError("design, Xvfb or window not available");
    return;
  }
  ScratchDir dir;
  double console = 1e30, window = 1e30;
  bool same = true;
  for (auto _ : state)
    for (int r = 0; r < rounds(); ++r) {
      if (!fresh_start()) {
        state.SkipWithError("the start failed");
        return;
      }
      auto t0 = std::chrono::steady_clock::now();
      bool ok;
      {
        QuietStdout quiet;
        ok = bench_eval("global_place -solver 4 -gradient 3 -iterations " + std::to_string(iterations()));
      }
      console = std::min(console, seconds_since(t0));
      const std::string consoledef = def_of(dir, "console.def");
      if (!ok || !fresh_start()) {
        state.SkipWithError("the console run failed");
        return;
      }
      showgui = 1;
      pump_events();
      t0 = std::chrono::steady_clock::now();
      {
        QuietStdout quiet;
        g_timeout_add(20, fill_and_answer, nullptr);
        globalflatplacementaction();
        pump_events();
      }
      window = std::min(window, seconds_since(t0));
      same = same && !consoledef.empty() && def_of(dir, "window.def") == consoledef;
    }
  state.counters["cells"] = double(design[0].allcomponentnum);
  state.counters["console_s"] = console;
  state.counters["window_s"] = window;
  state.counters["ratio"] = window / console;
  state.counters["same_def"] = same ? 1 : 0;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

}  // namespace

BENCHMARK(BM_FlatGlobalPlaceDialog)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
TALVO_BENCHMARK_MAIN()
