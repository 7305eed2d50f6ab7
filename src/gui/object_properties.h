// The object properties window of a placed component (right-click in the layout view): what it
// is and where, its placement status, a picture of its cell's pins and timing arcs, and buttons
// that print the program's reports about it.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

// Builds and runs the modal window for display-list entry `index`.
void objectpropertieswindow(GtkWidget* canvas, GdkEventButton* event, uint64_t index);

// The console commands a button evaluates for a component, in order, each as its words; also
// what the window's buttons run, so that tests can compare them with the console.
enum class property_button {
  library_cell,       // "list_library_cell_info"
  dimensions,         // "list_component"
  connections,        // successors, then predecessors
  mlcluster,          // "list_component_mlclusters"
  cellgroup,          // "list_component <name> -cluster"
  highlight,          // highlight or unhighlight
  gatepins,           // per output pin
  library_timing,     // "list_library_cell_timing_info"
  fanout,             // per output pin
  delays,             // per output pin, longest then shortest
  timing_weights      // per output pin
};
std::vector<std::vector<std::string>> property_button_commands(property_button button, const std::string& component);

// The pin squares of the timing picture for a library cell, W x H pixels: per library pin its
// square's corner (x, y), or -1, -1 for a pin that is not drawn.
struct pin_anchor {
  int x = -1, y = -1;
};
std::vector<pin_anchor> timing_picture_anchors(const std::string& component, int W, int H);
