// What the layout painter needs from the design tables besides the display list, copied on the
// thread that changes the design while it holds the display-list lock: the die, core, rows, site
// and the pin geometry of the placed cells' library cells. The painter reads only this copy and
// the display list, under the same lock, so edits and reloads on the console thread never free
// or move anything it is reading.
#pragma once

#include <string>
#include <vector>

struct scene_box {
  double x = 0, y = 0, width = 0, height = 0;
};

// Fill of a pin shape: the routing layer's order 0..9, FILL_BEYOND for a higher routing layer
// (grey, with a warning), FILL_NONE for a layer that is no routing layer.
constexpr int FILL_NONE = -1;
constexpr int FILL_BEYOND = 10;

struct scene_pin_shape {
  int kind = 0;  // shape_kind
  int fill = FILL_NONE;
  std::vector<double> coords;
};
struct scene_pin {
  std::string name;
  std::vector<scene_pin_shape> shapes;
};
struct scene_libcell {
  double width = 0, height = 0;
  std::vector<scene_pin> pins;
};

struct LayoutScene {
  int vintegrationmode = 0;
  int step = 0;         // the flow step (or first tier) drawn
  bool loaded = false;  // the step holds a netlist or DEF data
  double diex = 0, diey = 0;
  scene_box core;
  double siteheight = 0;  // 0 without a selected placement site
  std::vector<scene_box> rows;
  std::vector<scene_libcell> libcells;
  // Per display-list index of a placed cell: its library cell in libcells, -1 when unknown.
  std::vector<int> entrylibcell;
  double maxcw = 0;  // the widest placed-cell entry, microns
};

// Guarded by g__drawbuffermutex_lock.
extern LayoutScene layoutscene;

// Copies the scene for the step shown; the caller holds g__drawbuffermutex_lock and runs on the
// thread that may change the design.
void capture_layout_scene();
