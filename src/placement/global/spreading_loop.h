// The force-directed spreading loop of flat global placement: from the quadratic solution the
// set-up prepared, each iteration measures the bin density, smooths it into a potential, turns
// its slopes at the objects into forces on the right-hand sides, solves for the displacements,
// checks and corrects them (wirelength growth, movement bounds), moves the objects and writes
// them back, until an exit test chosen by the terminator or the iteration limit ends the run.
// Each iteration writes its rows to the progress files (progress_files.h).
#pragma once

#include <cstdint>
#include <vector>

#include "placement/global/density_bins.h"

// The values of the latest measurement of a spreading pass and those of the pass before, as the
// flat and the variant loops keep them.
struct spreading_measurement {
  double hpwl = 0, previoushpwl = 0;
  kw2_density_metrics density, previousdensity;
  double referencetargetoverlap = 0;  // the first pass's: the target-density changes run against it
  double tns = 0, previoustns = 0, wns = 0, previouswns = 0;  // timing-driven runs
  // The latest values become those of the pass before.
  void keep_as_previous() {
    previousdensity = density;
    previoushpwl = hpwl;
    previoustns = tns;
    previouswns = wns;
  }
};

// Terminator kw2_terminator: 0 any test, 1 overlap, 2 target-density overlap, 3 maximum
// density, 4 total density, other values none (only the limit ends the run).
// 1 when the loop ended by a test or the limit, 0 when a solve failed (its files closed).
int KW2_optimise_placement(int solver, int gradient, uint64_t iterations, int weighting, int qc, int mc,
                           int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step);

// For a loop that used all its iterations without meeting an exit test: the WARNING with the
// overlap of the final positions (measured once more on `maps`) against its exit bound, unless
// the last move reached an overlap exit of the terminator. Such a placement has not spread, and a
// legaliser would carry its cells far.
struct kw2_density_arrays;
struct spreading_frame;
struct kw2_density_metrics;
void warn_spreading_iteration_limit(kw2_density_arrays& maps, int gradient, const spreading_frame& f,
                                    uint64_t iterations, int terminator, int step);

// After an iteration's line: the measure of the exit test the terminator chose (the overlap
// metric for the tests that have none of their own) against its bound, as measured at the
// iteration's start, so that a log shows how far the spreading is from its exit.
void print_spreading_progress(const kw2_density_metrics& d, int terminator);

// What one tentative move (KW2xy + (dx, dy)) would do, KW2xy left as it is: the growth of the
// CC net boxes per axis and the change of the summed gradient magnitudes (positive: the move
// flattens the density).
struct iteration_quality {
  double DHPWLx = 0, DHPWLy = 0, Dgradx = 0, Dgrady = 0;
  bool measured = false;  // false without CC net boxes: all four 0
};

// The fraction of numbered components whose CC net box keeps the objects holding its sides;
// with track 1 the x/y-stable arrays mark (1.0) the rows of such nets. The flags say whether the
// gradient change beats the wirelength change per axis. Gradient maps are those of the current
// iteration in the smoothing type's layout. Without CC net boxes: the WARNING and 0, outputs
// untouched; without numbered components: 1.
struct kw2_density_arrays;
double compute_GP_iteration_QOR(uint64_t iteration, const std::vector<double>& dx, const std::vector<double>& dy,
                                int track, std::vector<double>& xstable, std::vector<double>& ystable,
                                const kw2_density_arrays& current, int& xflag, int& yflag, iteration_quality& q,
                                int gradient, int step);
