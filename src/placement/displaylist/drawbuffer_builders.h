// The builders of the display list. Each takes the flow step (or tier) it builds, takes no
// lock (its caller holds g__drawbuffermutex_lock around the whole sequence) and prints its
// ERROR line and leaves the list as it was when what it needs does not exist.
//
// A builder of a region from the cell flylines on first resizes the list to end one slot
// behind its own region when the list is too short or a later region it watches has entries,
// so a caller that re-appends one region re-appends, in order, every later one it keeps.
#pragma once

#include <cstdint>

// ---- Region starts (recounted from the tables) --------------------------------------------
struct drawbuffer_layout {
  uint64_t cells = 0;        // Nc + 1 slots
  uint64_t fpnodes = 0;      // T
  uint64_t fpflylines = 0;   // K (then two empty slots)
  uint64_t cellflylines = 0; // A
  uint64_t vias = 0;         // L (tier list only)
  uint64_t groups = 0;       // G (doubled with pre-placement boxes)
  uint64_t pins = 0;         // P
  uint64_t pinflylines = 0;  // Q
  uint64_t blockages = 0;    // B
  uint64_t mlclusters = 0;   // M
  uint64_t netbins = 0;      // N
  uint64_t fillers = 0;      // F
  // First index of each region.
  uint64_t fpnodes_start() const { return cells; }
  uint64_t cellflylines_start() const { return cells + fpnodes + fpflylines + 2; }
  uint64_t vias_start() const { return cellflylines_start() + cellflylines + 1; }
  uint64_t groups_start() const { return vias_start() + (threed ? vias + 1 : 0); }
  uint64_t pins_start() const { return groups_start() + groups + 1; }
  uint64_t pinflylines_start() const { return pins_start() + pins + 1; }
  uint64_t blockages_start() const { return pinflylines_start() + pinflylines + 1; }
  uint64_t mlclusters_start() const { return blockages_start() + blockages + 1; }
  uint64_t netbins_start() const { return mlclusters_start() + mlclusters + 1; }
  uint64_t fillers_start() const { return netbins_start() + netbins + 1; }
  uint64_t densitybins_start() const { return fillers_start() + fillers + 1; }
  bool threed = false;  // the tier list has a via region after the cell flylines
};
// The counts of the 2D list of step fs, and of the tier list of tier `tier` (tables of the
// first tier's slot, blockages of the tier's slot).
drawbuffer_layout drawbuffer_layout_2D(int fs);
drawbuffer_layout drawbuffer_layout_3D(int tier);

// ---- 2D builders ---------------------------------------------------------------------------
void create_floorplan_drawbuffer(int fs);
void append_placed_cells_to_drawbuffer(int fs);
void append_placed_cell_flylines_to_drawbuffer(int fs);
void append_level0_group_BBs_to_drawbuffer(int fs);
void append_moduleports_to_drawbuffer(int fs);
void append_moduleport_flylines_to_drawbuffer(int fs);
void append_plblockages_to_drawbuffer(int fs);
void append_mlcluster_BBs_to_drawbuffer(int fs);
void append_netbins_to_drawbuffer(int fs);
void append_placement_fillers_to_drawbuffer(int fs);
// The placement-density overlay; the last step of a full rebuild only.
void append_placement_density_bins_to_drawbuffer(int fs);

// ---- Tier (2.5D/3D) builders: I is the first tier's slot, tier the slot shown ---------------
void create_floorplan_drawbuffer_3D(int I);
void append_placed_cells_to_drawbuffer_3D(int tier);
void append_placed_cell_flylines_to_drawbuffer_3D(int I, int tier);
void append_vias_to_drawbuffer_3D(int I);
void append_moduleports_to_drawbuffer_3D(int I);
void append_moduleport_flylines_to_drawbuffer_3D(int I, int tier);
void append_plblockages_to_drawbuffer_3D(int fs);
void append_mlcluster_BBs_to_drawbuffer_3D(int tier);

// The floorplan commands' refresh: a new list with the floorplan tree, then the pins and their
// flylines when the pins are placed and the blockages when there are any (the cell region stays
// empty until the next full rebuild). Takes the lock, then asks the view to redraw. Like the
// two below, it refreshes a list that exists (or the view's); it makes none for a session that
// never drew.
void refresh_floorplan_drawbuffer(int fs);
// Re-appends the pins, pin flylines and blockages (I/O pin placement), or the blockages and
// cluster boxes (blockage commands), under the lock, then asks the view to redraw.
void refresh_moduleports_drawbuffer(int fs);
void refresh_plblockages_drawbuffer(int fs);
