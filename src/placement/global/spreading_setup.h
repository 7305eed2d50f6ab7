// The state of one force-directed spreading run (the KW2 loop): the object sizes and positions,
// the run values the set-up fills (bins, blur radius, move bounds, targets, exit thresholds),
// the spreading weights on the system diagonals, and the routines around a run: the set-up, the
// trimmed mean object size, the resets and clears, the write-back of positions, the clamps into
// the core and the movement statistics. One spreading run at a time uses these globals.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/global/spreading_frame.h"
#include "placement/global/spreading_state.h"
#include "placement/quadratic/qp_systems.h"

// ---- The systems a run spreads ----------------------------------------------------------------
// Row r of the two placement systems is object r: the numbered components first (their rows in
// componentindexhash), then the level-0 cell groups (none in flat runs). The start positions are
// the solution vectors QPx_cs and QPy_cs; the spreading weights go onto the diagonals of the
// triplet systems QPmatrix_X_cs and QPmatrix_Y_cs (absent ones receive nothing).
// Objects of the run: totalindexedcomponents + totalindexedgroups.
uint64_t KW2_object_count();

// ---- Parameters of the set-up ----------------------------------------------------------------
extern int upperboundtype;  // 0 site based, 1 or 2 core based, other: no bounds
extern double upperxmoveboundsitewmultiplier, upperymoveboundsitehmultiplier;
extern double upperxmoveboundcoremultiplier, upperymoveboundcoremultiplier;
extern double uppermoveboundviolationscale;
extern double overlapmetricexit, overlapmetrictargetutilisationexit, maximumdensityexit, totaldensityexit;
extern int staticbinstype;  // 0 core / mean area, 1 sqrt(n), 2 core / minimum side, 3 core / mean side
extern int dynamicbins;
extern int64_t dynamicbinsinitialbinnumx, dynamicbinsinitialbinnumy;
extern double initialgaussianblurradiuscoremultiplier;
extern int initialstatesmoothingfactor;
extern int targetavgmovetype;  // 0 site based, 1 core based, other: no targets
extern double targetxmovesitewmultiplier, targetymovesitehmultiplier;
extern double targetxmovecoremultiplier, targetymovecoremultiplier;
extern int densitymapinflation;  // 0 plain, 1 objects inflated by 1 / sqrt(U), 2 filler cells
extern int placementobjectinflationstrategy;  // 1: objects at least a bin side x sqrt(2)
extern int usefanoutinweightmatrix;

// ---- Set-up -----------------------------------------------------------------------------------
// Prepares a run of flow step `step` over the numbered rows and their systems: 1 when the loop may start, 0 on failure
// (after its ERROR line). Smoothing type 2 rounds the bin counts to powers of two.
int KW2_setup(int weighting, int solver, int smoothing, int step);

// The same for one multi-level step over its frame: sizes, fill factors and start points from the
// frame, bounds, targets and bins from its rectangle (a cluster's box divides its bin measure by
// localMLGPscopebinsmultiplier; a whole level takes mlglobalscopebinnumx/y when set), weights
// relative to the mean object and capped at maximumweight. Fillers are refused.
int KW2_setup_mlclusters(int weighting, int solver, int smoothing, const spreading_frame& f, int step);
// The same on a run state of its own over the given systems (their diagonals take the weights).
// An empty frame has no bin measure: the bins refusal, 0.
int KW2_setup_mlclusters(kw2threadstate_record& s, qpsystems_record& q, int weighting, int solver, int smoothing,
                         const spreading_frame& f, int step);

// Sizes of the run's objects from their library cells (W, E, FW, FE swap width and height);
// KW2whoriginal gets a copy. 0 when the run holds cell groups, whose blocks this build cannot
// organise yet.
int init_KW2wh_vector(int step);
void clear_KW2wh_vector();
void clear_KW2wh_vector(kw2threadstate_record& s);

// Trimmed mean object area: widths and heights sorted separately (returned ascending), the
// ranges [lo n, hi n) averaged, the product returned. With an empty trimmed range the mean runs
// over the first `components` entries; with nothing at all to average, 0.
double get_average_object_area_min_max_outliers(std::vector<double>& widths, std::vector<double>& heights, double lo,
                                                double hi);
// The same result with both sorts spread over threads (large runs); "ERROR" and 0 without objects.
double get_average_object_area_min_max_outliers_MT(std::vector<double>& widths, std::vector<double>& heights,
                                                   double lo, double hi);

// 2^floor(log2 v) or 2^ceil(log2 v): mode 1 the lower, mode 0 the nearer (a tie goes up), any
// other mode the upper. 0 gives 1.
uint64_t get_nearest_power_of_2(uint64_t value, int mode);

// The stored position of each row's diagonal in the x, then the y triplet system.
void init_QPmatrices_XY_diagindices();
void init_QPmatrices_XY_diagindices(uint64_t n);  // a run of n rows
void init_QPmatrices_XY_diagindices(kw2threadstate_record& s, const cs_dl* x, const cs_dl* y, uint64_t n);
void clear_QPmatrices_XY_diagindices();
// After the connectivity of n objects is built again: the diagonal positions found anew and the
// objects' spreading weights added on them again.
void add_KW2_weights_to_diagonals(uint64_t n);

// ---- Reset and clears --------------------------------------------------------------------------
void KW2_reset_globals();
// The cell area of level-0 cell group k's cluster tree, each cell with the row spacing beside it.
double level0_cellgroup_cell_area(uint64_t k, int step);
// Weights, the diagonal table and the iteration solver's kept factorisations.
void clear_KW2matrices();
void clear_KW2solution();
// Area of the intersection of two rectangles, 0 when they only touch or are apart.
double compute_overlap(double x1min, double x1max, double y1min, double y1max, double x2min, double x2max,
                       double y2min, double y2max);

// ---- Write-back, clamps, movement statistics ------------------------------------------------
// Writes KW2xy into the component rows' locations (corner = centre - half the spreading size
// with placementlocationreference 1) and marks them placed; solver type 0 only counts.
void set_components_location_from_KW2xy_vectors_using_componentindexhash(int solver);
void reset_fixed_components_location_using_componentindexhash();
void reset_fixed_components_KW2xy_using_componentindexhash();
// Moves every object back inside the core of `step`; an object wider than the core ends at the
// core's right (top) side.
void move_KW2xy_KW2wh_components_clusters_in_corearea(int step);
// The same into the frame's rectangle, over its rows.
void move_KW2xy_KW2wh_in_frame(const spreading_frame& f);

struct movement_statistics {
  double averagex = 0, averagey = 0, minimumx = 0, minimumy = 0, maximumx = 0, maximumy = 0;
};
// Over the absolute moves; non-finite moves become 0 in the arrays themselves. Without objects
// the averages are not a number and the extremes keep their starts (DBL_MAX, -DBL_MAX).
movement_statistics compute_average_min_max_dxdy_movement(std::vector<double>& dx, std::vector<double>& dy);
