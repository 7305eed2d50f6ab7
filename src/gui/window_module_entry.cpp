// The window module's entry: its table, handed to the program as the module is loaded (or, where
// the window is linked into a program, at its start).
#include <gtk/gtk.h>

#include "gui/gp_view.h"
#include "gui/gui_actions.h"
#include "gui/layout_painter.h"
#include "gui/main_window.h"
#include "gui/window_module.h"

namespace {

bool window_built() { return qelwindow != nullptr; }

void single_step_mode() {
  GdkGuard gdk;
  singlestepaction();
}

void set_mode() {
  GdkGuard gdk;
  settoolmodeaction();
}

void gp_mode() {
  GdkGuard gdk;
  gptoolmodeaction();
}

const WindowModule table = {init_toolkit_threads, start_gui, show_gui, hide_gui,         window_built,
                            single_step_mode, set_mode, gp_mode, refreshrhscanvas,
                            take_maincanvas_screenshot};

[[maybe_unused]] const bool registered = (set_window_module(&table), true);

}  // namespace
