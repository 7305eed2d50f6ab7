// Pi-model responses: with the driver output an ideal source at the near node, the far node of
// a pi model (near capacitance, resistance, far capacitance) is one RC stage of time constant
// R x Cfar. Its voltage for a multi-ramp waveform, the far voltages at two times, the
// effective capacitance over a voltage region, and the far-end wire delay and slew.
// R in kOhm, capacitances in pF, so that R x C is in ns; a product of 0 counts as 1e-18 s.
#pragma once

#include "timing/interconnect/wire_estimates.h"

// The time constant (s) of the far node.
double pi_model_time_constant(double r, double cfar);

// scale x the far voltage at t1 and t2 (ns).
void compute_pi_model_far_voltage_at_timepoints_multiramp(const double* times, const double* values, int n,
                                                          double& out1, double& out2, double scale, double r,
                                                          double cfar, double t1, double t2);

// Cnear + Cfar x (scale x far voltage at t2 - scale x far voltage at t1) / (V2 - V1), pF;
// "ERROR: Ceff computed as NaN!" when it is not a number.
double compute_pi_model_region_ceff_multiramp(const double* times, const double* values, int n, int edge, double scale,
                                              double cnear, double r, double cfar, double t1, double t2, double V1,
                                              double V2);

// The effective capacitances of two adjacent regions, t[0]..t[1] over V[0]..V[1] and t[1]..t[2]
// over V[1]..V[2], each as compute_pi_model_region_ceff_multiramp gives it: the waveform is
// decomposed once and the far voltage at the shared time evaluated once.
void compute_pi_model_adjacent_region_ceffs_multiramp(const double* times, const double* values, int n, double scale,
                                                      double cnear, double r, double cfar, const double t[3],
                                                      const double V[3], double& c1, double& c2);

// Far-end delay and slew (ns); edge 1 rising, 0 falling; step method 1 third-order steps with
// bisection as safeguard, else bisection only. False, with 0 results, for fewer than 2 points.
bool compute_pi_model_analytical_delay_slew_multiramp(const double* times, const double* values, int n, int edge,
                                                      double& delay, double& slew, double scale, double r, double cfar,
                                                      int stepmethod);
// The timing engine's forms: scale 1, third-order steps; C is the far capacitance with the load.
bool compute_pi_model_analytical_delay_slew_multiramp_rise(const double* times, const double* values, int n,
                                                           double& delay, double& slew, double r, double c);
bool compute_pi_model_analytical_delay_slew_multiramp_fall(const double* times, const double* values, int n,
                                                           double& delay, double& slew, double r, double c);

// The pi model whose driving-point admittance matches the first three moments of a net's,
// y1 (F), y2 (F s), y3 (F s^2): Cfar = y2^2 / y3, Cnear = y1 - Cfar, R = -y3^2 / y2^3, in pF and
// kOhm. A net without resistance (y2 or y3 not of their signs) is all near capacitance.
pi_model reduce_admittance_moments_to_pi(double y1, double y2, double y3);
