// CCS annotation of a driving gatepin: from the timing of its cell's inputs and the
// output-current vectors of the arcs that end at it, the pin's slews, arrivals, predecessors,
// constraint bits, receiver loads, stored arc delays and (pi-model and SPEF modes) the output
// waveform of the worst arc, written into its record of the setup or the hold timing table;
// and the CCS timing of one input-to-output arc without writing the table.
//
// Waveform arrays belong to the caller and hold at least the given number of points (the
// propagation passes FWPpointsnum, 80 in CCS mode); they are written only in pi-model and SPEF
// modes, and only when an arrival improves.
#pragma once

#include <cstdint>

#include "netlist/keyed_table.h"

class TimingTable;
struct gatepinflatconns_record;

// 0, or -1 after an error exit of the traversal (an unresolvable fan-out pin, an arc of an
// unknown timing type): the analysis is then discarded and the caller must stop using the
// table.
int timing_annotate_CCS_output_gatepin(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout,
                                       double cnear, double r, double cfar, int corner, int step, uint8_t save,
                                       double* risetimes, double* risevolts, int risepoints, double* falltimes,
                                       double* fallvolts, int fallpoints);

// The CCS delays and slews from input `in` to output `out` of the same component, combined into
// the four in/out results (setup: the larger slews and arrivals; hold: the smaller positive
// ones). The timing table is read, never written. 0; 1 refused after its ERROR line (pins of
// no component, wrong directions, different components); -1 after an error exit.
int calculate_CCS_timing_from_input_to_output_gatepin(TimingTable& table, hashref in, hashref out, int corner,
                                                      double cnear, double r, double cfar, int step,
                                                      double* risetimes, double* risevolts, int risepoints,
                                                      double* falltimes, double* fallvolts, int fallpoints,
                                                      double& riseslew, double& fallslew, double& risearrival,
                                                      double& fallarrival);
// Prints the calculation above from zero results: a divider, the INFO line naming the pins and
// the INFO line of the four results, which are also handed back. A corner outside the loaded
// ones is taken as 0. Returns what the calculation returned.
int dump_local_delay_calculation(TimingTable& table, hashref in, hashref out, int corner, double cnear, double r,
                                 double cfar, int step, double* risetimes, double* risevolts, int risepoints,
                                 double* falltimes, double* fallvolts, int fallpoints, double& riseslew,
                                 double& fallslew, double& risearrival, double& fallarrival);
