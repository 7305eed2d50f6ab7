// SET sensitivity metrics of probabilistic analysis: per gatepin and scenario the maximum pulse
// width, the broadening factor, the timing-window-masking probability of flip-flop inputs and
// the accumulated SET probability and pulse width of endpoints, with their per-gatepin worst
// values and totals and the process-wide sums the analyses report; and the SET generation
// probabilities of every gatepin.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

extern double latchedaccumulatedsets;
extern uint64_t endpointsnum;

// The five metrics of the gatepin for currentSETscenarioindex (probabilistic analysis only).
void compute_gatepin_sensitivity_metrics(hashref g, int step);
void compute_gatepin_scenario_maximum_pulse_width(hashref g, int scenario);
void compute_gatepin_scenario_maximum_broadening_factor(hashref g, int scenario, int step);
void compute_ff_gatepin_timing_window_masking_probability(hashref g, int scenario, int step);
void compute_gatepin_accumulated_SETs(hashref g, int scenario, int step);
void compute_gatepin_accumulated_PWs(hashref g, int scenario, int step);
// Positive and negative generation probabilities of every gatepin (probabilistic analysis only).
void compute_SET_generation_probability_for_all_gatepins_and_scenarios(int step);
void compute_gatepin_SET_generation_probability(hashref g, int step);
// The gatepins of the step marked as reached endpoints.
int count_enpoints_in_setanalyisinfo(int step);
// Starts a propagation run: the missing-latching-window warning is printed once per run.
void begin_SET_metrics_run();
