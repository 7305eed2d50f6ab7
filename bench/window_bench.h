// The window of the benchmarks that time it: shown on a virtual display (Xvfb) of their own.
#pragma once

#include <gtk/gtk.h>
#include <tcl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../tests/unit/gui/widget_lookup.h"
#include "../tests/unit/gui/xvfb_display.h"
#include "gui/main_window.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"

// Runs every pending toolkit event.
inline void pump_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Starts a virtual display, kept in `display`, and the window on it; false when either is not
// available.
inline bool start_window_on_xvfb(std::unique_ptr<XvfbDisplay>& display) {
  display = std::make_unique<XvfbDisplay>();
  if (!display->available()) return false;
  setenv("DISPLAY", display->display().c_str(), 1);
  showgui = 1;
  if (!start_gui() || !qelwindow) return false;
  pump_events();
  return true;
}

// The program's interpreter (every command registered, kept in tclinterp) and the window on a
// virtual display; null, after a SKIPPED line, when either is not available.
inline Tcl_Interp* start_interp_and_window(std::unique_ptr<XvfbDisplay>& display) {
  Tcl_Interp* interp = Tcl_CreateInterp();
  tclregistercommands(interp);
  tclinterp = interp;
  if (start_window_on_xvfb(display)) return interp;
  std::printf("SKIPPED: no Xvfb, or the window could not start\n");
  return nullptr;
}
