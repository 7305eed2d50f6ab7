// Density mode of the row legalisers: the legalisation region is covered by a grid of bins,
// each with a budget of free area (target density x bin area, less what blockages and fixed
// cells cover); the subrows are split at the bin column edges so that each belongs to one bin,
// and a position whose bin lacks the cell's area is refused.
#pragma once

#include <cstdint>
#include <vector>

struct lgdensitybins_record {
  double freearea = 0;
  uint64_t firstrow = 0;
  double width = 0, height = 0;
};

extern double lgdensitybinswidth, lgdensitybinsheight;
// Per slot, [bin row][bin column].
extern std::vector<std::vector<lgdensitybins_record>> lgdensitybins[6];

// Fits the bin size and counts to whole sites, whole rows and the region (prints INFO lines).
void set_lgdensitybins_dimensions(int slot, double regionwidth, double regionheight);
// The same fitting for any grid (the detailed placement bins share it).
void fit_density_bins_grid(uint64_t& countx, double& width, uint64_t& county, double& height, int slot,
                           double regionwidth, double regionheight);
// Builds the bins of the region, splits the slot's subrows of the region's rows at the bin
// column edges and takes the area their subrows leave uncovered off each bin's budget.
void init_lgdensitybins(int slot, uint64_t firstrow, uint64_t rowcount, double xorigin, double regionwidth);
void free_lgdensitybins(int slot);
// The bin of a point of the region.
lgdensitybins_record& lgdensitybin_at(int slot, uint64_t row, uint64_t firstrow, double x, double xorigin);
// True when the bin of (row, x) still has width x site height of free area.
bool density_bin_has_room(int slot, uint64_t row, uint64_t firstrow, double x, double xorigin, double width);
// Charges width x site height to the bin of each of count rows from row.
void update_densitybins_density(int slot, uint64_t count, uint64_t row, uint64_t firstrow, double width, double x,
                                double xorigin);
// The free areas of all bins of the slot, saved and put back.
std::vector<double> save_lgdensitybins(int slot);
void reset_lgdensitybins(int slot, const std::vector<double>& saved);
// The free areas of the bin row that holds a placement row, saved and put back (a try's undo).
std::vector<double> save_lgdensitybins_row(int slot, uint64_t row, uint64_t firstrow);
void reset_lgdensitybins_row(int slot, uint64_t row, uint64_t firstrow, const std::vector<double>& saved);
