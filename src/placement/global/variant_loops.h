// The leaner spreading loops beside the flat loop of spreading_loop.h: the same density,
// smoothing, force and solve pipeline with movement bounds and plain quality control, but no
// fillers, wirelength-delta control, strict target move, target-movement control or boost.
// Their iteration number counts solves: a re-solve after a movement-bound violation takes the
// next number and counts against the limit.
//  - the multi-threaded loops rebuild the bound-to-bound systems in all-clique-edges form on
//    thread packets or in OpenMP regions (the only parallel part; the results do not depend on
//    the thread count);
//  - the timing-driven loops re-time the design on a fixed pass schedule
//    (tdplacestaiterationinterval, tdplacemaxstaiterations), log TNS and WNS, and weight every
//    edge of a net by its driver's timing weight;
//  - the sized-matrix loop rebuilds with triplets sized from the cached net boxes.
// All take the arguments of KW2_optimise_placement and return 1 when an exit test or the limit
// ended the run, 0 when a solve failed (its files closed, its maps freed).
//
// Terminators (0 always selects every test): the multi-threaded loops 1 overlap and target-density
// overlap, 2 maximum density, 3 and 4 total density; the single-threaded timing-driven loop as
// the flat loop (1 overlap, 2 target-density overlap, 3 maximum, 4 total density); the
// sized-matrix loop 1 overlap and target-density overlap, 2 target-density overlap, 3 maximum,
// 4 total density. Saturation of the overlap (blur smoothing past maximumbiniteration) ends
// every run but the single-threaded timing-driven one with a terminator other than 0.
#pragma once

#include <cstdint>

int KW2_optimise_placement_MT(int solver, int gradient, uint64_t iterations, int weighting, int qc, int mc,
                              int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step);
int KW2_optimise_placement_OpenMP_MT(int solver, int gradient, uint64_t iterations, int weighting, int qc, int mc,
                                     int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step);
// The caller sets GPtimingdriven to 1 for the call (the plain bound-to-bound rebuild weights its
// edges only then); the slack triple of each analysis lands in tdmaxslack, tdminslack and
// tdslackthreshold. The threaded twin keeps the triple to itself.
int KW2_optimise_placement_timing_weights(int solver, int gradient, uint64_t iterations, int weighting, int qc,
                                          int mc, int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step);
int KW2_optimise_placement_timing_weights_MT(int solver, int gradient, uint64_t iterations, int weighting, int qc,
                                             int mc, int terminator, uint64_t, uint64_t, uint64_t, uint64_t,
                                             int step);
int KW2_sized_matrix_optimise_placement(int solver, int gradient, uint64_t iterations, int weighting, int qc, int mc,
                                        int terminator, uint64_t, uint64_t, uint64_t, uint64_t, int step);
