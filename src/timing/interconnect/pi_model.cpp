#include "timing/interconnect/pi_model.h"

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
  const multiramp w = decompose_multiramp(times, values, n);
  const node_model m = single_pole_model(pi_model_time_constant(r, cfar));
  out1 = scale * double(node_response(w, m, t1 * 1e-9));
  out2 = scale * double(node_response(w, m, t2 * 1e-9));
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
