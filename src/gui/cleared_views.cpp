// What the window shows of a design goes when the design is cleared, whichever way it is cleared
// (clear_design_data, a load over it, the clear question of the window): the highlights over the
// layout and the global-placement graph. The timing path goes with the timing data themselves,
// and the layout with the display list.
//
// A clear may run on the console thread, or on the main thread while it holds the display-list
// lock (the window's clear question): the views are dropped afterwards on the main thread, with
// the toolkit's lock, before anything else is drawn there.
#include <gtk/gtk.h>

#include <atomic>

#include "gui/gp_view.h"
#include "gui/highlights.h"
#include "gui/main_window.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/flow_step.h"
#include "shell/shell_state.h"

namespace {

// A clear of the step the window shows is pending, and how many highlights had been appended by
// then: marks added after it are of the design loaded since, and stay.
std::atomic<bool> shownstepcleared{false};
std::atomic<uint64_t> appendedatclear{0};
std::atomic<bool> dropscheduled{false};

gboolean drop_cleared_views(gpointer) {
  dropscheduled.store(false);
  const bool shown = shownstepcleared.exchange(false);
  if (!qelwindow) return FALSE;
  // Highlights mark components of the step shown.
  if (shown && highlights_appended() == appendedatclear.load()) clear_highlight_list();
  // Drawn again from the analytics there are now: none, until the next global placement.
  if (gp_view_shown()) refreshgpresultsimage();
  refresh();
  return FALSE;
}

void views_of_cleared_step(int step) {
  if (step == currentflowstep) {
    appendedatclear.store(highlights_appended());
    shownstepcleared.store(true);
  }
  if (!dropscheduled.exchange(true)) gdk_threads_add_idle(drop_cleared_views, nullptr);
}

const DesignClearer views(design_clear_stage::analyses, 10, views_of_cleared_step);

}  // namespace
