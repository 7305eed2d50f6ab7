// SET pulse propagation: the pulses a generation left at the receivers of a struck driver (or
// pulses the user gives at cell inputs) carried forward cell by cell in level order, through
// the cell arcs (electrical, inertial and, in probabilistic analysis, logical masking) and the
// wires, to the top-level outputs and the inputs of sequential cells. Each reached gatepin gets
// a timing point holding the pulses that arrive there.
//
// The walk reads the levels, loads, predecessor links and constants of the last setup timing
// analysis and never writes the timing table: a propagation leaves the timing results as they
// were, and its cost follows the reached cone, not the design.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "analysis/set/set_timing_points.h"
#include "netlist/tables/keyed_table.h"

// One pulse given at a gatepin: times in ns.
struct set_seed_pulse {
  double risearrival = 0, riseslew = 0, fallarrival = 0, fallslew = 0;
};
struct set_seed {
  hashref gatepin;
  std::vector<set_seed_pulse> pulses;
};

// Pulses electrically masked (width or inertial test) since the start.
extern uint64_t electricallymaskedpulsesnum;

// False (after its ERROR line) while a propagation mode without an annotator is chosen.
bool SET_propagation_mode_available();

// Every stored scenario in index order, then the generation probabilities. False after the ERROR
// line when there is no scenario or when a scenario could not be propagated (the others are).
bool propagate_all_SET_scenarios_glitches(int corner, int step);
// One scenario from its generation result; sets its state and timing points. False after the
// ERROR line when the scenario is missing or its generation result cannot be propagated; a
// scenario whose generation made no pulse is done (true).
bool propagate_scenario_SET_glitch(int index, int corner, int step);
// Seeds the pulses and walks; scenario -1 for user-given pulses (their timing points go to
// `points` and the user lookup). Returns the number of timing points.
long propagate_SET_glitch_from_gatepins(int scenario, const std::vector<set_seed>& seeds, double probability,
                                        int corner, timingpoint_list& points, int step);

// The delay and output slew of one arc (timing group) of a cell output for one output edge (1
// rise, 0 fall), as both pulse annotators time it. NLDM (timingmodel 0): the tables at `load`.
// CCS (timingmodel 1): from the output current vectors, on the output's RC net when it has one,
// else lumped (RCmode 0) or on the pi model of its bounding box (RCmode 1); nothing without
// vectors for that edge or in RCmode 2 without a net (false, delay and slew untouched).
bool SET_arc_delay_and_slew(hashref output, hashref libcell, int outpin, int corner, int group, double inslew,
                            int edge, double load, int step, double& delay, double& slew);
// The output pulses of one cell output from its inputs' pulses (deterministic annotation).
void timing_annotate_SET_output_gatepin(hashref output, int corner, timingpoint_list& points, SetGatepinTable* info,
                                        int step);
// Moves the driver's pulses over the wire to one receiver.
void timing_annotate_SET_successor_input_gatepin(hashref driver, hashref receiver, timingpoint_list& points,
                                                 SetGatepinTable* info, int step);

// One pulse-carrying input of a cell for the output probability: its gatepin, library pin and
// the timing sense of its arcs to the output (1 positive, 2 negative, else both).
struct set_probability_input {
  hashref gatepin;
  int libpin = 0;
  int sense = 0;
};
// The output SET probabilities of plain propagation: [0] positive and [1] negative when input
// pulses of both output polarities exist, else one entry for the polarity found (polarity in
// `which`: 1 positive, 0 negative, 2 both, -1 none).
std::vector<double> compute_output_gatepin_SET_probability(hashref output, const std::vector<set_probability_input>& inputs,
                                                           const timingpoint_list& points, const SetGatepinTable* info,
                                                           int corner, int step, int& which);

// ---- endpoints and impact ratio ------------------------------------------------------------------
// The top-level outputs and sequential-cell inputs reachable from a cell output, kept in its
// SET analysis info (count -1 until computed). False when none was found.
bool get_gatepin_SET_reachable_endpoints(hashref start, int step);
// The share of the gatepin's reachable endpoints that one scenario reached (the gatepins of its
// timing points), stored for that scenario; raises the worst impact ratio.
void update_impact_ratio(hashref g, int scenario, const std::unordered_set<hashref, hashref_hash>& reached, int step);
// The share of the gatepin's reachable endpoints each of its scenarios reaches (a fraction);
// raises the worst impact ratio.
void compute_gatepin_impact_ratio_per_SET_scenario_and_update_worst_impact_ratio(hashref g, int step);
