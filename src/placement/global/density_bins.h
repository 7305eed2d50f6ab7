// The density bins of a spreading run and its demand-supply map: KW2binsx x KW2binsy equal bins
// over the core, each holding its supply (minus what it may hold) plus the area charged to it by
// objects, blockages and fillers, normalised to the bin area; the five density metrics of the
// loop's exit tests; the arrays' life, the dynamic-bin schedule and the map writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "placement/global/bin_index.h"
#include "placement/global/spreading_frame.h"
#include "placement/netmetrics/density_map.h"  // KW2binsx, KW2binsy, targetbinutilisation

// density_gradient_solver: 1 finite-difference Poisson, 2 spectral on rows, 3 spectral with
// FFTW, 4 Gaussian blur, 5 three box blurs, 6 none.
extern int gradientsolver;
extern int positiveDS;  // +1 or -1: the sign of supply and demand alike
extern int overlapmetricinflation;
extern int largemoduleadjustabledemand;
extern double largemoduleavgareamultiplier;
extern int64_t maximumbiniteration;
extern thread_local double KW2utilisation;  // of the calling thread's last density map

// The map and its two slope maps in the layout of the solver: flat with row stride KW2binsx + 1
// and a spare row and column (1, 4, 5, 6; 1 has one value more, the Poisson auxiliary), flat
// with stride KW2binsx (3), or KW2binsy rows of KW2binsx (2). Bin (i, j) is flat entry
// i + stride x j, row j entry i.
struct kw2_density_arrays {
  std::vector<double> map, gx, gy;
  std::vector<std::vector<double>> maprows, gxrows, gyrows;
  // The counts the arrays were made for: the smoothers read these, not the run's counts, so
  // that maps of different grids can be smoothed side by side on threads.
  uint64_t binsx = 0, binsy = 0;
};

struct kw2_density_metrics {
  double overlap = 0;         // 1 - covered area / object area
  double targetoverlap = 0;   // area above the target utilisation / object area
  double maximumdensity = 0;  // largest bin density
  double totaldensity = 0;    // excess over full bins / bin count
  uint64_t overflowingbins = 0;
};

// Row stride of the run's flat maps.
uint64_t KW2_map_stride(int t);

// Adds the demand of one rectangle (corner relative to the area) to the bins it covers: its
// overlap with each, over the bin area, times sign x factor. Overlaps are clipped at 0, so a
// rectangle outside the area charges no border bin.
void update_density_demand(std::vector<double>& map, uint64_t stride, uint64_t binsx, uint64_t binsy, int sign,
                           double x, double y, double width, double height, double factor, double binwidth,
                           double binheight);

// Builds the map of the frame's objects over its rectangle and its metrics; the step's
// blockages and fillers count where the frame holds them. The step form spreads over the core.
void compute_density_demand_supply(kw2_density_arrays& a, int t, kw2_density_metrics& out, int step);
void compute_density_demand_supply(kw2_density_arrays& a, int t, kw2_density_metrics& out, const spreading_frame& f,
                                   int step);

// Zero-filled arrays of solver t for binsx x binsy bins (the first form: the run's counts); 1.
int init_density_demand_supply(kw2_density_arrays& a, int t);
int init_density_demand_supply(kw2_density_arrays& a, int t, uint64_t binsx, uint64_t binsy);
void clear_density_demand_supply(kw2_density_arrays& a);
// Dynamic bins after iteration u: the counts step linearly from the initial to the final ones
// (powers of two for t = 2), at least 1, and the arrays are made anew.
void adjust_KW2binsxy(kw2_density_arrays& a, int t, uint64_t u);
// The map into a file: the banner, then "row column value" lines.
void dump_density_demand_supply(const kw2_density_arrays& a, int t, const std::string& path, int step);
// Half the difference of the two neighbours of bin (i, j), borders clamped.
void compute_average_density_around_bin(const kw2_density_arrays& a, int t, uint64_t i, uint64_t j, double& sx,
                                        double& sy);
