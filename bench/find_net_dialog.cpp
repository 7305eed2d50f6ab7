// Find Net on the EPFL "big" netlist (217,717 OSU 0.18 um cells): opening the dialog, whose
// completion lists every gatepin name of the flow step, and closing it again, under a virtual
// display (Xvfb); with the growth of the resident memory over the opens (first figures: 1.42 s
// and +108.5 MB per open for 790,507 gatepins). Skips when the shared
// data, Xvfb or the window's description are absent.
#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>

#include "../tests/unit/gui/xvfb_display.h"
#include "benchmark_main.h"
#include "big_core.h"
#include "gui/find_dialogs.h"
#include "gui/main_window.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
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
  display = std::make_unique<XvfbDisplay>();
  if (!display->available()) return false;
  setenv("DISPLAY", display->display().c_str(), 1);
  showgui = 1;
  if (!start_gui() || !qelwindow) return false;
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  state = 1;
  return true;
}

void close_dialog(const char* name) {
  // Found first, destroyed after: a destroyed window leaves the list.
  GList* all = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = all; l; l = l->next) {
    const char* n = gtk_widget_get_name(GTK_WIDGET(l->data));
    if (n && std::string(n) == name) found = GTK_WIDGET(l->data);
  }
  g_list_free(all);
  if (found) gtk_widget_destroy(found);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void BM_FindNetDialogBig(benchmark::State& state) {
  if (!window_with_big()) {
    state.SkipWithError("design, Xvfb or window not available");
    return;
  }
  const double before = status_kb("VmRSS:") / 1024.0;
  double peak = before;
  for (auto _ : state) {
    findnetaction();
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    peak = std::max(peak, status_kb("VmRSS:") / 1024.0);
    close_dialog("findnetdialog");
  }
  state.counters["gatepins"] = double(gatepinnum(0));
  state.counters["added_MB"] = peak - before;
  state.counters["peak_rss_MB"] = peak_rss_mb();
}

}  // namespace

BENCHMARK(BM_FindNetDialogBig)->Unit(benchmark::kMillisecond)->Iterations(5);
TALVO_BENCHMARK_MAIN()
