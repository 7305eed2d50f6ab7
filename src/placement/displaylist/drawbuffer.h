// The layout display list: one flat array of everything the layout view draws for one flow
// step (or one die tier), filled by the builders from the design tables, so that the painter
// never walks the design tables itself. The array is a fixed sequence of regions (cells,
// floorplan nodes, floorplan flylines, cell flylines, [vias,] group boxes, pins, pin flylines,
// blockages, cluster boxes, congestion bins, fillers, density bins); each region's start is
// recounted from the tables whenever a builder runs, so one overlay and the ones after it can
// be refreshed without rebuilding the cells.
//
// Entries own their names (copies), so the painter never reads a table that the console
// thread may free or reallocate. The painter holds g__drawbuffermutex_lock while it reads the
// list; every writer holds it around its whole sequence of builder calls and releases it
// before it asks the view to redraw.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"

// drawbuffer_kind. Values 10 to 14 belong to the view's highlight list and never occur here.
enum drawbuffer_kind {
  DRAW_CELL = 0,             // component name; corner, library size (swapped for W, E, FW, FE)
  DRAW_PIN = 1,              // top-level pin; orientation 4 West, 1 South, 5 East, 0 North
  DRAW_FLYLINE = 2,          // floorplan-tree or pin flyline: (x, y) -> (width, height)
  DRAW_CELLFLYLINE = 3,      // cell centre -> connected cell centre
  DRAW_VIA = 4,              // tier-crossing via square
  DRAW_FPMODULE = 5,         // floorplan leaf, named after its module
  DRAW_FPNODE = 6,           // floorplan cut or root node; level-0 cell-group box (named)
  DRAW_GROUPPREPLACEMENT = 7,
  DRAW_MLCLUSTER = 8,
  DRAW_BLOCKAGE = 9,
  DRAW_NETBIN = 15,          // weight: nets crossing the bin in percent of the busiest bin
  DRAW_FILLER = 16,
  DRAW_DENSITYBIN = 17,      // weight: the bin's value; name: its label (may be empty)
  DRAW_EMPTY = 18            // a slot no builder wrote; the painter skips it
};

struct drawbuffer_record {
  std::string name;  // empty = none
  int kind = DRAW_EMPTY;
  double x = 0, y = 0;           // origin corner; start point of a flyline
  double width = 0, height = 0;  // size; end point of a flyline
  int orientation = 0;
  double red = -1, green = -1, blue = -1;  // -1 in any channel: the kind's default colour
  int weight = 0;

  bool has_colour() const { return red >= 0 && green >= 0 && blue >= 0; }
};

// The list; null when there is none (before the first build and after clear_drawbuffer).
extern std::unique_ptr<std::vector<drawbuffer_record>> drawbuffer;
inline uint64_t drawbuffersize() { return drawbuffer ? drawbuffer->size() : 0; }
// The largest library height of any cell entry written since the list was cleared.
extern double maxch;

// The display-list lock (also guards the view's highlight list).
extern std::mutex g__drawbuffermutex_lock;

// Cluster colour table: COLOURSNUM entries of (red, green, blue), 0 to 255.
constexpr int COLOURSNUM = 105;
extern const int colours[COLOURSNUM][3];
// The colour of cluster index i, or false when i has no colour (outside 0 .. COLOURSNUM - 1).
bool cluster_colour(long i, double& red, double& green, double& blue);

// Switches the builders read (set by the view's commands and menus).
extern int drawcomponentflylines;  // 0: cell flylines
extern int drawflylines;           // 0: top-level pin flylines
extern int drawfillercells;        // 1
extern int drawdensitybins;        // 0
extern per_flow_step<int> colourcodecomponentsbasedonmlclusters;  // 0
extern int enablesorteddrawbuffer;  // 1; placement runs set 0 while they move cells
// Density bins below this value (percent) get no label; -1 labels every bin.
extern double densitymapdrawthreshold;

// Frees the list and the stripe index (maxch and the stripe globals back to 0).
void clear_drawbuffer();
// A new list of allcomponentnum + 1 empty entries of the current flow step (of step fs).
void init_drawbuffer();
void init_drawbuffer_3D(int fs);
// Entries lo to hi - 1 become empty entries.
void empty_drawbuffer_range(uint64_t lo, uint64_t hi);

// ---- Refresh of the view -------------------------------------------------------------------
// The view registers what it does after the list changed; without a view nothing is called.
struct drawbuffer_view_hooks {
  bool (*shown)() = nullptr;               // the layout view exists
  void (*refresh_highlights)() = nullptr;  // called with the lock held after a full rebuild
  void (*redraw)(bool immediate) = nullptr;  // called after the lock is released
  // The graphs of a global placement run's progress, after the spreading loop refreshed the
  // list (or the run ended): only the loop changes what they show.
  void (*progress_graphs)() = nullptr;
};
void set_drawbuffer_view_hooks(const drawbuffer_view_hooks& hooks);
bool drawbuffer_view_shown();
// Asks the view to redraw (call without the lock).
void request_drawbuffer_redraw(bool immediate);

// Full rebuild of the 2D list for currentflowstep under the lock, then a redraw.
void update_drawbuffer();
// The same, only while the view is shown, with an immediate redraw.
void eco_update_drawbuffer();
// The refresh after each iteration of a long run: eco_update_drawbuffer (with `graphs`, then the
// progress graphs too), skipped while the wall since the last refresh is under kRebuildWallShare
// times what that refresh took, so that a design whose rebuild is long (a few hundred ms for 10^5
// cells), or a graph drawn by an outside program, keeps the run near its console speed and the
// view still moves. The run's own end refreshes in full.
constexpr double kRebuildWallShare = 20;
void paced_eco_update_drawbuffer(bool graphs);
// The progress graphs of the view, when it is shown (no rebuild of the list).
void refresh_progress_graphs();
// eco_update_drawbuffer when the main window is open (not with -no_gui).
void refresh_view();
// The tier list of the shown tier (currentflowstep) under the lock, then a redraw.
void update_drawbuffer_3D();
void eco_update_drawbuffer_3D();
// The rebuild sequences themselves, for callers that already hold the lock.
void rebuild_drawbuffer(int fs);
void rebuild_drawbuffer_3D(int tier);
// update_drawbuffer or update_drawbuffer_3D, whichever the vertical-integration mode asks.
void refresh_drawbuffer();
