// AWE responses of the nodes of a driver's RC net (of one analysis's store, the setup one
// unless named) to a multi-ramp driver
// waveform: node voltages, the effective capacitance the net presents over a voltage region,
// and the wire delay and slew at a node. A node without a model gets the AWE of its net first.
// The driver node is the source: its voltage is the waveform itself.
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/rc_response.h"

struct spefnet_record;

// The model of a node as its net holds it.
node_model spefnode_model(const spefnet_record& net, int node);

// Every node's voltage at t1 and t2 (ns) times `scale`, in node order; false without a net.
bool compute_awe_voltage_at_timepoints_multiramp(hashref driver, const double* times, const double* values,
                                                 double scale, double t1, double t2, int n,
                                                 std::vector<long double>& out1, std::vector<long double>& out2,
                                                 int step, int analysis = RCNET_LONGEST);

// The effective capacitance (pF) over the region V1..V2 that the driver output crosses at t1
// and t2 (ns): the charge the nodes take between the two times over the voltage change; each
// node's capacitors and the library capacitance of the pin named like it (not the driver's)
// count. The net's AWE is made first when a node has no model.
double compute_awe_region_ceff_multiramp(hashref driver, int corner, const double* times, const double* values,
                                         double t1, double t2, double V1, double V2, int n, int step,
                                         int analysis = RCNET_LONGEST);

// The wire delay and slew (ns) at a node of the driver's net; edge 1 rising, 0 falling; step
// method 1 third-order steps, else bisection only. False, with 0 results, without a net or node.
bool compute_awe_model_analytical_delay_slew_multiramp(hashref driver, int corner, int node, const double* times,
                                                       double scale, const double* values, int n, int edge,
                                                       double& delay, double& slew, int addpincapacitance, int step,
                                                       int stepmethod, int analysis = RCNET_LONGEST);
// The timing engine's forms: corner 0, pin capacitances added, scale 1, third-order steps.
bool compute_awe_model_analytical_delay_slew_multiramp_rise(hashref driver, int node, const double* times,
                                                            const double* values, int n, double& delay, double& slew,
                                                            int step, int analysis = RCNET_LONGEST);
bool compute_awe_model_analytical_delay_slew_multiramp_fall(hashref driver, int node, const double* times,
                                                            const double* values, int n, double& delay, double& slew,
                                                            int step, int analysis = RCNET_LONGEST);
