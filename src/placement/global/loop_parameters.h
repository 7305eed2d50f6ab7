// Parameters of the spreading loop itself (the set-up's own live with spreading_setup.h, the
// density side with density_bins.h and density_smoothing.h): net model of the iterations,
// quality control, movement controls, progress files and display refresh. Set by the global
// placement setters, read when a run starts or while it runs.
#pragma once

#include <cstdint>

extern int gpnetmodel;                     // placement_net_model of the iterations (2)
extern int qcstrategy;                     // 0 global, 1 per-object quality control (0)
extern double qcexponentiallowerbound;     // bounds of the exponential quality control (0, 2)
extern double qcexponentialupperbound;
extern double maximumweight;               // cap on every spreading weight (largest double)
extern int DHPWLcontrol;                   // 1: re-solve when a move lengthens the nets too much (1)
extern double DHPWLratio;                  // ... by more than this times the iteration reference (2.0)
extern int Dbingradientsnegativecontrol;   // 1: an axis whose move roughens the density stays (0)
extern int stricttargetmove;               // 1: forces cut to the target movement (0)
extern int persistentupperbound;           // 1: movement multipliers carried into the next iteration (0)
extern double persistentupperboundadjustmentscale;  // (0.75)
extern int enableplacementanalytics;       // 1: the wide analytics progress file (1)
extern int uiqpiterationinterval;          // display refresh of the initial rounds (1)
extern int uigpiterationinterval;          // display refresh of the spreading iterations (1)
extern int placementfillersiterations;     // filler-only iterations before the main ones (0)
extern int GPsizedmatrix;                  // 1 while a sized-matrix run spreads (GPtimingdriven: placement_positions.h)

// Density-side parameters of the multi-level runs and of the smoothing's boundary.
extern double mltdeltaoverlapperc;          // multi-level delta-overlap terminator, a fraction (0.02)
extern double mltdeltaoverlapprogressperc;  // (0.0001)
extern int mltdeltamaxfailures;             // (5)
extern int64_t mlglobalscopebinnumx, mlglobalscopebinnumy;  // manual bins of the global scope (-1 unset)
extern double localMLGPscopebinsmultiplier;  // (1.0)
// The fewest objects the first placed level of a multi-level run must have: mlfinallevelclustersnum
// (placement/clustering/mlclustering_parameters.h).
extern int boundarytype;                     // 0 Neumann, 1 Dirichlet (0)
extern double boundarygradient;              // (0.0)
extern double boundaryvalue;                 // (0.0)

// Timing-driven runs: passes between two timing analyses and the most analyses of one run.
extern int tdplacestaiterationinterval;  // (4)
extern int tdplacemaxstaiterations;      // (4)
extern int HPWLtype;                     // HPWL of the cell-group flows: 0 CC nets, 1 pin-to-pin nets (1)
// Filler cells, cell groups and their pre-placement.
extern double fillerspiralstepxmultiplier, fillerspiralstepymultiplier;  // (5, 5)
extern int fillersinitialplacementstrategy;                              // (1)
extern int incrementalclusters;                                          // (1)
extern int originxrange, originrowrange, stridexrange, striderowrange;   // percentages (0)
extern double maximumdensityconstraint;                                  // (1.0)
