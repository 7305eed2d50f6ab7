// Timing weights for timing-driven placement: the setup slacks of the cell outputs mapped to
// dimensionless weights, 1 at the mean slack, rising toward the worst slack and falling to the
// minimum weight at the best. Callers scan the thresholds once after each timing update and
// pass them to every weight they ask for.
#pragma once

#include "netlist/tables/keyed_table.h"

// slack_to_weight_map_type: 1 linear, 2 exponential below the mean, 3 exponential below the
// mean anchored by tdplacecriticalslackperc; any other value one straight line for all slacks.
extern int tdplaceslacktoweightmaptype;
extern double tdplacemaxtimingweight;    // weight of the minimum slack (types 1 and 2)
extern double tdplacemintimingweight;    // weight of the maximum slack
extern double tdplacecriticalslackperc;  // fraction p of type 3

struct slack_thresholds {
  double maximum, minimum, mean;
};

// Over the timed cell outputs of the step (component output pins with both setup slacks):
// the largest, the smallest and the mean of their average slacks. With none the mean is NaN.
slack_thresholds identify_slack_to_weight_max_min_threshold(int step);
double map_slack_to_timing_weight(double slack, const slack_thresholds& t);
// 0 for a gatepin that is no component output; 1 with found false for an output without an
// average slack; else the mapped weight with found true.
double get_gatepin_timing_weight(int step, hashref g, bool& found, const slack_thresholds& t);
// The largest weight of the component's outputs; 1 when none yields one; 0 for an unused slot.
// An output the netlist leaves unconnected has no gatepin and is passed over.
double get_component_timing_weight(int step, hashref c, const slack_thresholds& t);

// The printers of the list commands; each refuses with "ERROR: Delay/Slack Information NOT
// Present!" while no table holds slacks.
void dump_gatepin_timing_weight(int step, hashref g, const slack_thresholds& t);
void dump_gatepins_timing_weight(int step, const slack_thresholds& t);
void dump_component_timing_weight(int step, hashref c, const slack_thresholds& t);
void dump_components_timing_weight(int step, const slack_thresholds& t);
