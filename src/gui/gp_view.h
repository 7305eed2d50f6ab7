// The GP results view: global placement's progress graphs in place of the path view.
#pragma once

#include <gtk/gtk.h>

// The graph shown (0 to 8), the image as loaded and as scaled to the pane, the event box around it.
extern int rhsgpbutton;
extern GdkPixbuf *rhscavaspixbuf, *rhscavaspixbufdrawn;
extern GtkWidget* rhscanvaseventbox;

// Enters the view (once; the debug line every time).
void gptoolmodeaction();
// Puts the path pane back (the single-step and SET switches); nothing when the view is not shown.
void leave_gp_view();
bool gp_view_shown();
// Graph k rendered to TOPLOT.png in the temporary output directory at the pane size.
void creategpgraph(int k);
// The shown graph rendered again and reloaded (the spreading loop's refreshes, the resize).
void refreshgpresultsimage();
// After the pane's size changed: rendered again when it moved by more than 10 %.
void gp_view_resized();
// Graph button k (0 to 8; 9 does nothing).
void gpgraphbuttonclicked(int k);
// The current graph's data in an interactive gnuplot window.
void plotgpgraph();
