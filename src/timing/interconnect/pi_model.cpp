#include "timing/interconnect/pi_model.h"

#include <algorithm>
#include <cmath>

#include "shell/messages.h"
#include "timing/interconnect/rc_response.h"

double pi_model_time_constant(double r, double cfar) {
  const double tau = r * cfar * 1e-9;
  return tau == 0.0 ? 1e-18 : tau;
}

void compute_pi_model_far_voltage_at_timepoints_multiramp(const double* times, const double* values, int n,
                                                          double& out1, double& out2, double scale, double r,
                                                          double cfar, double t1, double t2) {
  out1 = out2 = 0.0;
  if (n <= 0) return;
  const double ts[2] = {t1 * 1e-9, t2 * 1e-9};
  long double v[2];
  node_responses(times, values, n, single_pole_model(pi_model_time_constant(r, cfar)), ts, 2, v);
  out1 = scale * double(v[0]);
  out2 = scale * double(v[1]);
}

double compute_pi_model_region_ceff_multiramp(const double* times, const double* values, int n, int /*edge*/,
                                              double scale, double cnear, double r, double cfar, double t1, double t2,
                                              double V1, double V2) {
  double v1 = 0.0, v2 = 0.0;
  compute_pi_model_far_voltage_at_timepoints_multiramp(times, values, n, v1, v2, scale, r, cfar, t1, t2);
  const double ceff = cnear + cfar * (v2 - v1) / (V2 - V1);
  if (std::isnan(ceff)) print_error("ERROR: Ceff computed as NaN!\n");
  return ceff;
}

void compute_pi_model_adjacent_region_ceffs_multiramp(const double* times, const double* values, int n, double scale,
                                                      double cnear, double r, double cfar, const double t[3],
                                                      const double V[3], double& c1, double& c2) {
  double v[3] = {0.0, 0.0, 0.0};
  if (n > 0) {
    const double ts[3] = {t[0] * 1e-9, t[1] * 1e-9, t[2] * 1e-9};
    long double far[3];
    node_responses(times, values, n, single_pole_model(pi_model_time_constant(r, cfar)), ts, 3, far);
    for (int i = 0; i < 3; ++i) v[i] = scale * double(far[i]);
  }
  c1 = cnear + cfar * (v[1] - v[0]) / (V[1] - V[0]);
  if (std::isnan(c1)) print_error("ERROR: Ceff computed as NaN!\n");
  c2 = cnear + cfar * (v[2] - v[1]) / (V[2] - V[1]);
  if (std::isnan(c2)) print_error("ERROR: Ceff computed as NaN!\n");
}

bool compute_pi_model_analytical_delay_slew_multiramp(const double* times, const double* values, int n, int edge,
                                                      double& delay, double& slew, double scale, double r, double cfar,
                                                      int stepmethod) {
  threshold_search search = PI_SEARCH;
  search.stepmethod = stepmethod;
  return rc_delay_and_slew(times, values, n, edge, scale, single_pole_model(pi_model_time_constant(r, cfar)), search,
                           delay, slew);
}

bool compute_pi_model_analytical_delay_slew_multiramp_rise(const double* times, const double* values, int n,
                                                           double& delay, double& slew, double r, double c) {
  return compute_pi_model_analytical_delay_slew_multiramp(times, values, n, 1, delay, slew, 1.0, r, c, 1);
}

bool compute_pi_model_analytical_delay_slew_multiramp_fall(const double* times, const double* values, int n,
                                                           double& delay, double& slew, double r, double c) {
  return compute_pi_model_analytical_delay_slew_multiramp(times, values, n, 0, delay, slew, 1.0, r, c, 1);
}

pi_model reduce_admittance_moments_to_pi(double y1, double y2, double y3) {
  pi_model pi;
  pi.cnear = std::isfinite(y1) && y1 > 0.0 ? y1 * 1e12 : 0.0;
  if (!(y2 < 0.0) || !(y3 > 0.0) || !std::isfinite(y2) || !std::isfinite(y3) || pi.cnear == 0.0) return pi;
  // In an RC tree y2^2 <= y1 y3, so the far capacitance never exceeds the total; rounding may
  // still tip it over on a net of negligible resistance.
  const double cfar = std::min(y2 * y2 / y3, y1);
  const double r = -(y3 * y3) / (y2 * y2 * y2);
  if (!std::isfinite(cfar) || !std::isfinite(r) || r <= 0.0) return pi;
  pi.cfar = cfar * 1e12;
  pi.cnear = (y1 - cfar) * 1e12;
  pi.r = r * 1e-3;
  return pi;
}
