#include "timing/interconnect/awe_response.h"

#include <cmath>

#include "netlist/tables/crossreferencing.h"
#include "timing/interconnect/awe.h"
#include "timing/interconnect/rc_net.h"
#include "timing/library/timing_library.h"

node_model spefnode_model(const spefnet_record& net, int node) {
  node_model m;
  if (node == net.drivernode) {
    m.source = true;
    return m;
  }
  const spefnode_awe awe = net.awe(node);
  m.pole[0] = double(awe.pole1);
  m.pole[1] = double(awe.pole2);
  m.residue[0] = double(awe.residue1);
  m.residue[1] = double(awe.residue2);
  return m;
}

bool compute_awe_voltage_at_timepoints_multiramp(hashref driver, const double* times, const double* values,
                                                 double scale, double t1, double t2, int n,
                                                 std::vector<long double>& out1, std::vector<long double>& out2,
                                                 int step, int analysis) {
  const spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return false;
  const multiramp w = decompose_multiramp(times, values, n);
  out1.assign(size_t(net->nodecount()), 0.0L);
  out2.assign(size_t(net->nodecount()), 0.0L);
  const double ts[2] = {t1 * 1e-9, t2 * 1e-9};
  for (int i = 0; i < net->nodecount(); ++i) {
    long double v[2];
    node_responses(w, spefnode_model(*net, i), ts, 2, v);
    out1[size_t(i)] = scale * v[0];
    out2[size_t(i)] = scale * v[1];
  }
  return true;
}

double compute_awe_region_ceff_multiramp(hashref driver, int corner, const double* times, const double* values,
                                         double t1, double t2, double V1, double V2, int n, int step, int analysis) {
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net) return 0.0;
  for (int i = 0; i < net->nodecount(); ++i)
    if (i != net->drivernode && !net->awe_computed(i)) {
      obtain_awe_spefnet_poles_and_residues(driver, step, corner, 1, analysis);
      break;
    }
  std::vector<long double> v1, v2;
  if (!compute_awe_voltage_at_timepoints_multiramp(driver, times, values, 1.0, t1, t2, n, v1, v2, step, analysis))
    return 0.0;
  double ceff = 0.0;
  for (int i = 0; i < net->nodecount(); ++i) {
    double c = net->node_capacitance(i);
    // The driver's own pin belongs to its cell, not to the load.
    if (i != net->drivernode) c += spefnode_named_load(*net, i, corner, step);
    const double term = double((v2[size_t(i)] - v1[size_t(i)]) * c / (V2 - V1));
    if (std::isfinite(term)) ceff += term;
  }
  return ceff;
}

bool compute_awe_model_analytical_delay_slew_multiramp(hashref driver, int corner, int node, const double* times,
                                                       double scale, const double* values, int n, int edge,
                                                       double& delay, double& slew, int addpincapacitance, int step,
                                                       int stepmethod, int analysis) {
  delay = slew = 0.0;
  spefnet_record* net = get_gatepin_spefnet(analysis, driver, step);
  if (!net || node < 0 || node >= net->nodecount()) return false;
  // The fits take the pin capacitances of the corner the driver's annotation gave the net's
  // loads for (the analysis being timed), when it did.
  if (node != net->drivernode && !net->awe_computed(node))
    obtain_awe_spefnet_poles_and_residues(driver, step, net->analysis && !net->analysis->fitloads.empty()
                                                           ? net->analysis->fitcorner : corner,
                                          addpincapacitance, analysis);
  threshold_search search = AWE_SEARCH;
  search.stepmethod = stepmethod;
  return rc_delay_and_slew(times, values, n, edge, scale, spefnode_model(*net, node), search, delay, slew);
}

bool compute_awe_model_analytical_delay_slew_multiramp_rise(hashref driver, int node, const double* times,
                                                            const double* values, int n, double& delay, double& slew,
                                                            int step, int analysis) {
  return compute_awe_model_analytical_delay_slew_multiramp(driver, 0, node, times, 1.0, values, n, 1, delay, slew, 1,
                                                           step, 1, analysis);
}

bool compute_awe_model_analytical_delay_slew_multiramp_fall(hashref driver, int node, const double* times,
                                                            const double* values, int n, double& delay, double& slew,
                                                            int step, int analysis) {
  return compute_awe_model_analytical_delay_slew_multiramp(driver, 0, node, times, 1.0, values, n, 0, delay, slew, 1,
                                                           step, 1, analysis);
}
