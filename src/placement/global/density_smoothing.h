// Smoothing of the demand-supply map into a potential whose slopes push objects out of crowded
// bins: a finite-difference Poisson solve (UMFPACK), spectral Poisson solves (cosine transforms,
// the row form through the 2-D transform layer below, the flat form with FFTW directly), a
// Gaussian blur, three box blurs that approximate it, or nothing; with the state-space contrast
// smoothing and the schedules of the blur radius and of the smoothing exponent.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include <cs.h>

#include "placement/global/density_bins.h"
#include "placement/global/spreading_frame.h"

extern int blurdensitymap;
extern int64_t maximumbluriteration;
extern int statesmoothing;
extern int64_t statesmoothingfactorlastiteration;
extern int fftgradientcomputationscheme;  // solvers 2, 3: 1 spectral slopes, 0 central differences

// The 2-D cosine and sine sums of the spectral solver on row maps of n1 rows by n2 columns,
// unnormalised:
//   ddct2d sign -1: C(k1, k2) = sum a(j1, j2) cos(pi (j1 + 1/2) k1 / n1) cos(pi (j2 + 1/2) k2 / n2)
//   ddct2d sign +1: C(k1, k2) = sum a(j1, j2) cos(pi j1 (k1 + 1/2) / n1) cos(pi j2 (k2 + 1/2) / n2)
//   ddcst2d sign +1: cosine (+1 form) along rows, along columns S(k) = sum_{j=1..n2} A(j)
//     sin(pi j (k + 1/2) / n2) with A(j) = a(j) for j < n2 and A(n2) = a(0)
//   ddsct2d sign +1: the sine sum along rows, the cosine (+1 form) along columns.
// Results replace the input. Other signs leave the map unchanged.
void ddct2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a);
void ddcst2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a);
void ddsct2d(int n1, int n2, int isgn, std::vector<std::vector<double>>& a);

// Appends part p (0..6) of the finite-difference Poisson system of the node grid of binsx x
// binsy bins of w x h to the triplet matrix; b is the right-hand side (node values weighted 1,
// 1/2 on edges, 1/4 at corners; entry N zero), read only.
void custom_poisson_solver_matrix_bvector_construct(int part, cs_dl* matrix, const std::vector<double>& b,
                                                    uint64_t binsx, uint64_t binsy, double w, double h);

// One horizontal (rows) or vertical (columns) running-mean pass of radius r over a map of
// rowlength x rows values; values beyond a row's ends repeat its end values, whatever r.
void box_pass_rows(const double* source, double* target, uint64_t rowlength, uint64_t rows, int r);
void box_pass_columns(const double* source, double* target, uint64_t rowlength, uint64_t rows, int r);
// The passes on a node grid of l columns by m rows.
void boxblur_H(const std::vector<double>& source, std::vector<double>& target, uint64_t l, uint64_t m, int r);
void boxblur_T(const std::vector<double>& source, std::vector<double>& target, uint64_t l, uint64_t m, int r);
void boxblur(std::vector<double>& map, std::vector<double>& work, uint64_t l, uint64_t m, int r);
// Widths of the three boxes that approximate a Gaussian of sigma (2 sigma - 1, 2 sigma + 1,
// 2 sigma + 1; 1, 1, 1 for sigma 0).
void three_box_widths(int sigma, int widths[3]);
// The three box blurs of sigma on a map of rowlength x rows values, in place: the blur pre-pass
// of the loop and the body of solver 5.
void three_box_blur(std::vector<double>& map, uint64_t rowlength, uint64_t rows, int sigma);
// (v + 1) n / S - 1 over the first n values, S the sum of v + 1; a sum of 0 leaves the map.
void renormalise_density(std::vector<double>& map, uint64_t n);

// What the smoothers take from a spreading loop's schedule: the blur radius (solvers 4, 5) and
// the state-smoothing exponent. A run on one thread hands over its current values; the maps'
// grids come with the maps, so smoothing reads no shared state.
struct kw2_smoothing_schedule {
  int blurradius = 0;
  int statefactor = 1;
};
// The single-thread run's present values (KW2gaussianblurradius, KW2statesmoothingfactor).
kw2_smoothing_schedule current_smoothing_schedule();

void state_space_smooth_density_demand_supply(kw2_density_arrays& a, int t, int step);
void state_space_smooth_density_demand_supply(kw2_density_arrays& a, int t, const kw2_smoothing_schedule& s);
// The blur radius of iteration u: from the frame's side times the initial multiplier (in bins)
// down to the mean object side (in bins, at least 1), 0 past maximumbluriteration. The step form
// uses the core.
void adjust_KW2gaussianblurradius(uint64_t u, int step);
void adjust_KW2gaussianblurradius(uint64_t u, const spreading_frame& f);
void adjust_KW2statesmoothingfactor(uint64_t u);

// The dispatcher: smooths the map of solver t in place and writes its slopes (when the slope
// arrays exist). Solver 1 reports UMFPACK failures and then writes no slope.
// The bins of solver 1 are those of the frame (the step form: the core's); the forms without a
// schedule take the run's present one.
void smooth_density_demand_supply(kw2_density_arrays& a, int t, int step);
void smooth_density_demand_supply(kw2_density_arrays& a, int t, const spreading_frame& f, int step);
void smooth_density_demand_supply(kw2_density_arrays& a, int t, const spreading_frame& f,
                                  const kw2_smoothing_schedule& s);
