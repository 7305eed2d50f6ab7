// The density grid of detailed placement: the core of a flow step cut into bins of whole sites
// and rows. The bins that meet a cell's optimal region are the window in which its candidate
// positions are sought; each bin also keeps the area left free by the row contents, for the
// density report. Built by set_detail_place_density_bins_constraints; the grid reflects the
// rows as they were then.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/flow_step.h"

struct dpdensitybins_record {
  double freearea = 0;    // target x width x height, less what the row contents cover (may go negative)
  uint64_t firstrow = 0;  // the bin's lowest placement row
  double width = 0, height = 0;
};

extern uint64_t dpdensitybinsx, dpdensitybinsy;
extern double dpdensitybinswidth, dpdensitybinsheight;
extern double targetdpbindensity;
// Per flow step, [bin row][bin column], bin row 0 at the bottom; empty when absent.
extern per_flow_step<std::vector<std::vector<dpdensitybins_record>>> dpdensitybins;

inline bool dpdensitybins_exist(int step) { return !dpdensitybins[step].empty(); }

// Fits the full bin size and the counts to whole sites, whole rows and the core (INFO lines).
void set_dpdensitybins_dimensions(int step, double corewidth, double coreheight);
// Fills the bins from the fitted sizes; a last column or row narrower than a tenth of a site
// is dropped (the counts follow).
void init_dpdensitybins(int step, uint64_t firstrow, double corewidth, double coreheight);
// Takes the row contents (cells and blockages) off the bins' free areas.
void create_dpdensitybins_for_row_contents(int step, uint64_t firstrow, uint64_t rowcount, double xorigin,
                                           double corewidth, double coreheight);
// The number of bins that the rectangle (clamped to the core) touches, and their column and row
// spans when asked for; a rectangle edge on a bin boundary does not count the bin beyond it.
uint64_t find_region_dpdensitybins(int step, double x1, double x2, double y1, double y2, uint64_t* c1 = nullptr,
                                   uint64_t* c2 = nullptr, uint64_t* r1 = nullptr, uint64_t* r2 = nullptr);
void dump_dpdensitybins(int step);
void free_dpdensitybins(int step);
