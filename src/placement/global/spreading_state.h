// The values one spreading run owns: its positions and sizes, its bins, bounds, targets and exit
// thresholds, the weights it keeps on the system diagonals and the forces it measured. They are
// one record so that runs over different multi-level scopes can each hold their own (one per
// worker thread) and hand it to the same code; the serial runs use `kw2serialstate`.
#pragma once

#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

struct kw2threadstate_record {
  // Positions (x of row r at r, y at n + r), sizes (widths then heights, possibly inflated),
  // the sizes before any inflation, and per cluster row its cell area over its box area.
  std::vector<double> KW2xy, KW2wh, KW2whoriginal, KW2clusterBButil;
  std::vector<double> KW2weightmatrix_X, KW2weightmatrix_Y;
  std::vector<uint64_t> QPmatrices_XY_diagindices;  // stored position of each row's diagonal, x then y

  // Unset: -1 counts, INT_MAX ints, DBL_MAX doubles.
  int64_t KW2binsx = -1, KW2binsy = -1;
  int64_t dynamicbinsfinalbinnumx = -1, dynamicbinsfinalbinnumy = -1;
  int KW2gaussianblurradius = INT_MAX;
  int KW2statesmoothingfactor = INT_MAX;
  double KW2Uboundmovex = DBL_MAX, KW2Uboundmovey = DBL_MAX;
  double KW2targetavgmovex = DBL_MAX, KW2targetavgmovey = DBL_MAX;
  double KW2movementscale = DBL_MAX;
  double KW2overlapmetric = DBL_MAX, KW2overlaptargetutilisationmetric = DBL_MAX, KW2maximumdensity = DBL_MAX,
         KW2totaldensity = DBL_MAX;

  // Size statistics of the last set-up.
  double KW2cellarea = 0, KW2avgcellarea = 0, KW2avgcellwidth = 0, KW2avgcellheight = 0, KW2mincellwidth = DBL_MAX,
         KW2mincellheight = DBL_MAX;
  double KW2fillerweight_X = 0, KW2fillerweight_Y = 0;

  // Sums and maxima of the absolute spreading forces of the last bounded solve.
  double KW2moveforcex = 0, KW2moveforcey = 0, KW2maxmoveforcex = 0, KW2maxmoveforcey = 0;
};

extern kw2threadstate_record kw2serialstate;
// The record the spreading code of this thread works on: the serial record unless a worker has
// bound its own (thread_binding).
extern thread_local kw2threadstate_record* kw2state;

// Bins, bounds, targets, thresholds, blur radius and smoothing factor of `s` back to unset.
void KW2_reset_globals(kw2threadstate_record& s);
