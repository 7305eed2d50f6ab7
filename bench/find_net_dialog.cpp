// Find Net on the EPFL "big" netlist (217,717 OSU 0.18 um cells): opening the dialog, whose
// completion lists every gatepin name of the flow step, and closing it again, under a virtual
// display (Xvfb), typing a name up to the completion's minimum key length; with the growth of
// the resident memory over the opens (first figures, when each open copied every name into the
// completion: 1.42 s and +108.5 MB per open for 790,507 gatepins). Skips when the shared
// data, Xvfb or the window's description are absent.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

#include "benchmark_main.h"
#include "big_core.h"
#include "gui/find_dialogs.h"
#include "gui/main_window.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "window_bench.h"
#include "shell/shell_state.h"

namespace {

bool window_with_big() {
  static int state = -1;
  static std::unique_ptr<XvfbDisplay> display;
  if (state >= 0) return state == 1;
  state = 0;
  {
    QuietStdout quiet;
    if (!load_big_on_core()) return false;
  }
  if (!start_window_on_xvfb(display)) return false;
  state = 1;
  return true;
}

void close_dialog(const char* name) {
  if (GtkWidget* found = window_harness::find_window(name)) gtk_widget_destroy(found);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Types the first gatepin's name up to the completion's minimum key length, which fills the
// completion with the names of that prefix.
void type_key_prefix(const char* dialog) {
  GtkWidget* entry =
      window_harness::find_widget(window_harness::find_window(dialog), (std::string(dialog) + "entry").c_str());
  if (!entry) return;
  const int m = gtk_entry_completion_get_minimum_key_length(gtk_entry_get_completion(GTK_ENTRY(entry)));
  std::string first;
  auto& pins = design[0].gatepins;
  pins.for_each([&](hashref r, const auto&) {
    if (first.empty()) first = pins.name(r);
  });
  gtk_entry_set_text(GTK_ENTRY(entry), first.substr(0, size_t(std::max(m, 0))).c_str());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void run_opens(benchmark::State& state, bool type) {
  if (!window_with_big()) {
    state.SkipWithError("design, Xvfb or window not available");
    return;
  }
  const double before = status_kb("VmRSS:") / 1024.0;
  double peak = before;
  for (auto _ : state) {
    findnetaction();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    if (type) type_key_prefix("findnetdialog");
    peak = std::max(peak, status_kb("VmRSS:") / 1024.0);
    close_dialog("findnetdialog");
  }
  state.counters["gatepins"] = double(gatepinnum(0));
  state.counters["added_MB"] = peak - before;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

// Opening and closing: the aim is 1 s and 100 MB.
void BM_FindNetDialogBig(benchmark::State& state) { run_opens(state, false); }
// Opening, typing the minimum key and closing. On this design the running mean of the name
// lengths, truncated at every step, stops at 6, so the key "big/\u" is a prefix of nearly every
// gatepin and the completion holds them all.
void BM_FindNetDialogBigTypedKey(benchmark::State& state) { run_opens(state, true); }

}  // namespace

BENCHMARK(BM_FindNetDialogBig)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindNetDialogBigTypedKey)->Unit(benchmark::kMillisecond)->Iterations(3);
TALVO_BENCHMARK_MAIN()
