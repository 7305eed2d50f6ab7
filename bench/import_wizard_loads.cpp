// The import wizard's DEF and SDF loads of a physical step against the console's load_def and the
// SDF reader itself (the console has no SDF load command; the window's SDF loads call the reader
// through load_annotation_file, both passes, which runs here with no window). The window is shown
// on a virtual display (Xvfb) for the wizard, not for the console (showgui 0). The wizard is
// walked as a person would: opened (its clear-everything question answered OK, not timed), the
// OSU 0.18 um LEF selected (counted), the step's DEF and SDF chosen, the last page prepared (the
// SDF counted) and Apply; the console loads the LEF, then the DEF and the SDF into flow step 1.
// Two walks: the DEF alone, then the DEF with the SDF; the wizard's SDF figure is the difference
// of the two. The rounds alternate, and the least wall of each is kept.
//
//   bench_import_wizard_loads <def> <sdf> [rounds]     (default rounds: 2)
// The DEF (with its nets) and the SDF of EPFL big_osu018 are made with Talvo itself:
//   load_lef tests/data/osu/osu018_stdcells.lef; load_lib {{tests/data/osu/osu018_stdcells.lib}}
//   load_verilog <shared data>/epfl/big_osu018.v
//   initialise_floorplan -utilisation 70 -aspectratio 1; io_place; save_def -nets big.def
//   report_timing -corner 0 -longest; save_sdf big.sdf -corner 0 -longest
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

#include "gui/dialogs/import_wizard.h"
#include "gui/dialogs/load_actions.h"
#include "gui/main_window.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "process_stats.h"
#include "quiet_stdout.h"
#include "window_bench.h"
#include "shell/allocation.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"

namespace {

const std::string kLef = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lef";

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool answered = false;

// Answers the wizard's clear-everything question with OK once it is shown.
gboolean answer_question(gpointer) {
  GtkWidget* q = window_harness::find_window("importwizardquestion");
  if (!q) return TRUE;
  gtk_dialog_response(GTK_DIALOG(q), GTK_RESPONSE_OK);
  answered = true;
  return FALSE;
}

// Opens the wizard on an empty memory; false when it did not open.
bool open_wizard() {
  QuietStdout quiet;
  answered = false;
  const guint hand = g_timeout_add(20, answer_question, nullptr);
  importaction();
  pump_events();
  if (!answered) g_source_remove(hand);
  return import_wizard_open();
}

// The walk after the wizard opened: the wall from the LEF selection to the end of Apply, and
// whether the step was loaded.
double walk(const std::string& def, const std::string& sdf, bool& ok) {
  QuietStdout quiet;
  const auto t0 = std::chrono::steady_clock::now();
  ok = wizardlefselection({kLef}) == 0 && wizardfileselected(WIZARD_DEF, 1, def) == 0 &&
       (sdf.empty() || wizardfileselected(WIZARD_SDF, 1, sdf) == 0);
  if (ok) {
    wizardprepare(4);
    wizardapply();
    wizardclose();
    pump_events();
  }
  const double s = seconds_since(t0);
  ok = ok && defloaded[1] == 1 && (sdf.empty() || sdfloaded[1] == 1);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  restart_with_runtime_settings(argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <def> <sdf> [rounds]\n", argv[0]);
    return 1;
  }
  const std::string def = argv[1], sdf = argv[2];
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 2;
  std::unique_ptr<XvfbDisplay> display;
  Tcl_Interp* interp = start_interp_and_window(display);
  if (!interp) return 0;
  auto eval = [&](const std::string& s) {
    QuietStdout quiet;
    return Tcl_Eval(interp, s.c_str()) == TCL_OK;
  };
  auto timed_eval = [&](const std::string& s, bool& ok) {
    const auto t0 = std::chrono::steady_clock::now();
    ok = eval(s);
    return seconds_since(t0);
  };
  bool ok = true, step = true;
  double clef = 1e30, cdef = 1e30, csdf = 1e30, wdef = 1e30, wboth = 1e30;
  uint64_t components = 0;
  for (int r = 0; r < rounds && ok; ++r) {
    // Everything cleared as the wizard clears it (the console keeps a loaded LEF).
    ok = open_wizard();
    wizardclose();
    showgui = 0;
    clef = std::min(clef, timed_eval("load_lef " + kLef, step));
    ok = ok && step && eval("set_flowstep 1");
    cdef = std::min(cdef, timed_eval("load_def " + def, step));
    ok = ok && step;
    {
      QuietStdout quiet;
      const auto t0 = std::chrono::steady_clock::now();
      ok = ok && load_annotation_file(sdf, 1, true, false) == 0 && sdfloaded[1] == 1;
      csdf = std::min(csdf, seconds_since(t0));
    }
    components = design[1].allcomponentnum;
    ok = ok && eval("set_flowstep 0");
    showgui = 1;
    for (const bool withsdf : {false, true}) {
      ok = ok && open_wizard();
      if (!ok) break;
      const double s = walk(def, withsdf ? sdf : "", step);
      ok = ok && step && design[1].allcomponentnum == components;
      (withsdf ? wboth : wdef) = std::min(withsdf ? wboth : wdef, s);
    }
  }
  const double wsdf = wboth - wdef, console = clef + cdef;
  std::printf("%s: %lu components in step 1, best of %d rounds\n", ok ? "OK" : "FAILED", (unsigned long)components,
              rounds);
  std::printf("console load_lef + load_def            %7.2f s  (load_lef %.2f s)\n", console, clef);
  std::printf("wizard LEF + DEF (window)              %7.2f s  ratio %.3f\n", wdef, wdef / console);
  std::printf("SDF reader, no window                  %7.2f s\n", csdf);
  std::printf("wizard SDF (LEF + DEF + SDF - LEF + DEF) %5.2f s  ratio %.3f\n", wsdf, wsdf / csdf);
  std::printf("wizard LEF + DEF + SDF                 %7.2f s  ratio %.3f to the console's %.2f s\n", wboth,
              wboth / (console + csdf), console + csdf);
  std::printf("peak memory                            %7.0f MB\n", peak_rss_mb());
  // The display goes first, and nothing of the window's may run after it: the exit handlers
  // would talk to the server that is gone.
  std::fflush(stdout);
  display.reset();
  _exit(ok ? 0 : 1);
}
