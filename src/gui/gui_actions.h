// Callbacks of the window's actions and signals, by the file that holds them.
#pragma once

#include <gtk/gtk.h>

#include "netlist/tables/keyed_table.h"

// tool_modes.cpp: tool modes and the flow-step buttons.
void createflowbuttons();
void setupflowbuttons();
void setupflowbuttons_singlepathmode();
void setupflowbuttons_multipathmode();
void setuppathbuttons_singlepathmode();
void setuppathbuttons_multipathmode();
void singlestepaction();
void multistepaction();
void flowbuttonclicked(GtkWidget* button, gpointer data);
// The flow-step button index (0..5) of a widget, -1 for any other.
int flowbutton_index(GtkWidget* button);

// navigation.cpp: zoom, scroll, fit, resize, mouse, rulers.
void zoomin(GtkWidget* widget);
void zoomout(GtkWidget* widget);
void fit();
gboolean scroll(GtkWidget* canvas, GdkEventScroll* event, gpointer);
gboolean maincanvashscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer);
gboolean maincanvasvscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer);
gboolean rhscanvashscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer);
gboolean rhscanvasvscroll(GtkRange* range, GtkScrollType, gdouble value, gpointer);
void setupscrolladjustments();
void setuprhscanvasscrolladjustments();
void resizemaincanvas(GtkWidget* canvas, GtkAllocation* allocation, gpointer);
void resizerhscanvas(GtkWidget* canvas, GtkAllocation* allocation, gpointer);
gboolean mousebutton(GtkWidget* widget, GdkEventButton* event, gpointer);
gboolean motionnotify(GtkWidget* canvas, GdkEventMotion* event, gpointer);
gboolean buttonrelease(GtkWidget*, GdkEventButton*, gpointer);
void updateboundaryrulersmarking(GtkWidget* canvas);
void ruleraction();
void rulerundoaction();
void rulerreset();

// The navigation steps without the toolkit (the handlers above call them; tests drive them).
// Canvas size W x H; `layout` selects the layout canvas's globals, else the path canvas's.
void zoom_about_centre(bool layout, bool in);
void zoom_about_point(bool in, int px, int py);
void resize_layout_canvas(int width, int height);
// A left click at canvas (x, y) with the ruler on: the ruler chain grows (or the click is
// outside the die); messages as printed by the handler.
void ruler_click(double x, double y);
// The placed cells in the canvas rectangle (x1, y1)-(x2, y2), listed in blue.
void list_region_components(double x1, double y1, double x2, double y2);
// The display-list index of the placed cell under canvas (px, py), or -1 (prints its name).
long get_component_drawbuffer_index_using_sorted_drawbuffer(double px, double py);
// Recomputes the visible die range for the boundary rulers (no redraw).
void mark_boundary_rulers();

// gui_commands.cpp: the view toggles of the View menu.
void lockaspectaction();
void flipyaction();
void drawmodulenamesaction();
void drawrowsaction();
void drawflylinesaction();
void drawcomponentflylinesaction();
void drawviasaction();
void drawlevel0groupbbsaction();
void drawblockagesaction();
void drawmultilevelclusterbbsaction();
void drawnetcongestionbinsaction();
void drawplacementfillersaction();
void drawplacementdensitybinsaction();
void clipaction();
void defpathaction();
void drawgatepinsaction();

// highlight_dialogs.cpp: the highlight actions.
void highlightcomponentaction();
void highlightclusteraction();
void clearhighlightsaction();

// floorplan_module_dialogs.cpp: one module's utilisation; the filter of floorplan modules.
void hierarchybrowserfloorplanoptionsdialog(hashref module);
void filterfloorplanmodulesaction();

// list_actions.cpp: the list and report rows (one handler, by the action's name).
void list_action_activated(GtkAction* action, gpointer);

// path_selection.cpp: the path buttons and the path-offset dialog.
void pathbuttonclicked(GtkWidget* button, gpointer);
void setpathoffsetaction();

// congestion_dialogs.cpp: congestion and density reports.
void reportnetcongestionaction();
void reportplacementdensityaction();
void removecongestionmapaction();

// set_view.cpp: the SET tool mode's panel; leaving it brings back the flow steps and paths.
extern GtkWidget *setvbox, *particleprofileslist, *setscenarioslist;
void settoolmodeaction();
void leave_set_view();
