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

#include "netlist/tables/keyed_table.h"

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

// How several arcs' arrivals are folded: the larger or the smaller.
using combine_function = double (*)(double, double);
double combine_max(double a, double b);
double combine_min(double a, double b);

// The output arrivals over every arc from one related input pin of the driver's cell, for one
// input transition (1 rise, 0 fall), from arrivals and slews the caller supplies, with the cell
// delay model in force (timingmodel), on the setup table. Results start at 0 for combine_max,
// at the largest double for combine_min (another function keeps them, after its warning);
// sources are -1 until a direction is computed (0 from the same input edge, 1 from the
// opposite one). `both` (in/out): 1 computes both output directions; set for a sequential cell
// and when two arcs of the pin differ in timing sense. A direction that is not computed is
// neither combined nor stored; arcs that give no direction (no timing sense, a sequential
// cell's non-edge arcs) are passed over.
void get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
    hashref driver, hashref cell, int outpin, int relatedpin, double risearrival, double fallarrival, double riseslew,
    double fallslew, double cnear, double r, double cfar, int inputtransition, combine_function combine,
    double* riseresult, double* fallresult, int* outputtransition, int* risesource, int* fallsource, int* both,
    double* risetimes, double* risevolts, int risepoints, double* falltimes, double* fallvolts, int fallpoints,
    int corner, int step);

// One step of the cyclic slew iteration on a driver of the setup table: its slews (raised
// only), loads and constraint flag from its inputs' current slews. 0 when a slew changed (or
// after the ramps of a pin without a cell), 1 when the driver is settled, -1 after an error
// exit.
int annotate_output_gatepin_iterative_transition_CCS(TimingTable& table, hashref driver,
                                                     const gatepinflatconns_record* fanout, double cnear, double r,
                                                     double cfar, int corner, int step, double* risetimes,
                                                     double* risevolts, int risepoints, double* falltimes,
                                                     double* fallvolts, int fallpoints);
