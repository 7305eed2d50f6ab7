// Floorplan initialisation: the core sized from explicit dimensions or from a utilisation and
// an aspect ratio, rounded to whole sites and rows, placed in the die with the given offsets;
// the effective utilisation derived; the floorplan tree rebuilt; and what depended on the old
// floorplan (rows, CC model, I/O pins, module-port lists) discarded.
#pragma once

struct floorplan_request {
  bool explicitsize = false;  // width and height given, else utilisation and aspect ratio
  double width = 0, height = 0;
  double utilisation = 0;  // percent
  double aspectratio = 0;  // width / height
  double hoffset = 0, voffset = 0;
  bool exactcore = false;  // keep the given size and offsets unrounded
  // The refusals of a core narrower than half a site and lower than half a row (printf formats
  // of the site name); the window words them its own way.
  const char* nositestext =
      "ERROR: Core Area cannot be Covered Horizontally by Site %s. Please appropriately Re-Initialise Floorplan.\n";
  const char* norowstext =
      "ERROR: Core Area cannot be Covered Vertically by Site %s Rows. Please appropriately Re-Initialise "
      "Floorplan.\n";
};

// 0, or -1 (FLOORPLAN_BAD_UTILISATION for a core the cells would fill less than 0.1 % of)
// after its ERROR line with nothing changed.
enum { FLOORPLAN_BAD_UTILISATION = -2 };
int initialise_floorplan(const floorplan_request& request, int step);
// Drops the tree, its connections and the pins placed for it, and rebuilds the tree over the
// current core (the floorplan commands after a change of modules or modes).
void rebuild_fptree(int step, bool extractconnections);
// The top-level pins must be placed again: core sides and module-port lists emptied.
void reset_placed_pins(int step);
// Everything of the floorplan that belongs to a step whose design is cleared: its tree (when
// the tree holds that step's modules) with its connections, blockages, fixed and don't-cluster
// components and placed pins.
void clear_floorplan_of_step(int step);
