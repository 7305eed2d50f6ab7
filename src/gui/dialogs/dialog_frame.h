// The frame every flow dialog shares: its guards (a red console line, then an error box), the
// modal OK/Cancel run under the busy cursor, and what follows a run (display list and views).
#pragma once

#include <gtk/gtk.h>

#include "gui/dialogs/dialog_widgets.h"
#include "gui/main_window.h"

// A refused guard: the console line in red, then the box; false.
bool refuse(const char* line, const char* box);

// "No VERILOG Netlist Loaded For the Current Flow Step."
bool netlist_guard();
// The floorplan guard whose texts end with `action` ("invoking ..." / "running ...").
bool floorplan_guard(const char* action);
// The placement-state refusal when not `accepted`: the state's name first, then line and box.
bool state_guard(bool accepted, const char* line, const char* box);
// The uncoloured "Design is in Placement State: <name>." line of the clustered dialogs.
void print_placement_state_line();

// After a run: the display list rebuilt and the window told (the console's own follow-up).
void view_follows();
// The layout and path views back at zoom 1 and origin 0.
void reset_views();

// The modal frame: busy cursor, the dialog built by `build`, OK runs `ok`; the dialog goes and
// the cursor comes back on every answer. True when OK was pressed.
template <typename Build, typename Ok>
bool run_dialog(const char* name, const char* prompt, int w, int h, Build build, Ok ok) {
  setcursor(1);
  GtkWidget* box = nullptr;
  GtkWidget* dialog = dialog_with_box(name, prompt, w, h, box);
  auto widgets = build(box);
  gtk_widget_show_all(dialog);
  const bool accepted = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
  if (accepted) ok(widgets);
  gtk_widget_destroy(dialog);
  setcursor(0);
  return accepted;
}
