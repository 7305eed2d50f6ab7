// The controllers that steer the spreading loop between iterations: quality control of the
// spreading weights (the movement per iteration tracks the target movement), the move-force
// measure of the force bound, the boost and target-movement state machines, and object
// inflation to the bin size.
#pragma once

#include "placement/global/spreading_frame.h"

#include <vector>

// ---- Quality control -------------------------------------------------------------------------
// The multiplier of one axis for kind 1 (1 + tanh ln(T/d)), 2 (exponential within the bounds)
// or 3 (T/d), floored at 1/16 for 1 and 2. Always finite: kind 0 or another kind, a kind-3 axis
// that did not move, exponential bounds that give no real value, or a non-finite movement all
// answer 1 (no evidence to scale by).
double KW2_quality_control_multiplier(int kind, double target, double movement);

// Rescales every row's weights (and the matrix diagonals through the diagonal table) by one
// multiplier per axis computed from the mean movements; prints the weight range.
void KW2_quality_control_weight_adjustment(int kind, double& mx, double& my, double movex, double movey);
// The same with the boost: kinds 1 and 2 while boosting scale by 2^exponent; the filler
// weights follow the unboosted multipliers.
void KW2_quality_control_weight_adjustment_boost(int kind, double& mx, double& my, int boosting, double movex,
                                                  double movey, double exponent);
// One multiplier per row and axis from its own displacement; the extremes of the multipliers out.
void KW2_quality_control_individual_weight_adjustment(int kind, const std::vector<double>& dx,
                                                      const std::vector<double>& dy, double& minx, double& maxx,
                                                      double& miny, double& maxy);

// ---- Move forces -------------------------------------------------------------------------------
// Sum and largest magnitude of the right-hand-side entries per axis.
void compute_move_force_magnitude();

// ---- State machines ------------------------------------------------------------------------------
// Reset (1): idle, exponent 1, returns 1 (boosting untouched). Otherwise a shorter wirelength
// starts or strengthens a boost (exponent doubled); six iterations without one end it.
double boost_control(int reset, int& boosting, double previous, double current);
// Decision 0 nothing, 1 lower the targets to the achieved movement, 2 halve them.
void targetmovement_control(int reset, int deltacorrection, int overlapnear, int& decision);

// ---- Inflation ----------------------------------------------------------------------------------
// The object at least sqrt(2) bin sides wide and high (when the inflation strategy is 1).
void inflate_placement_object(double& outw, double& outh, int step, double w, double h);
void inflate_placement_object(double& outw, double& outh, const spreading_frame& f, double w, double h);
// Every component row of the run inflated in KW2wh from its library size; 0 (with its WARNING)
// when the run holds cell groups, whose rows keep their sizes.
int inflate_placement_objects(int step);
// A multi-level step's rows inflated from the frame's sizes; 0 (with the WARNING) when it holds
// cell-group clusters, whose blocks keep their sizes.
int inflate_placement_objects_mlclusters(const spreading_frame& f, int step);
