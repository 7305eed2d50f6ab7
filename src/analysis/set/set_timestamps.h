// Timestamp-based SET pulse annotation: the pulses on a cell's inputs as one time-ordered stream
// of edges, swept cluster by cluster; wherever the set of pulsing inputs makes the output pulse
// (through the cell's logic and the other inputs' probabilities) an output edge is timed through
// the cell's arcs. Every combination of the input SET cases is tried, and the output pulses of
// all combinations are folded per polarity.
#pragma once

#include <vector>

#include "analysis/set/set_timing_points.h"
#include "netlist/tables/keyed_table.h"

// One input edge. Times in ns.
struct timestamp_record {
  double time = 0;
  int libpin = 0, input = 0, setcase = 0, edge = 0;
  char rising = 0;
};

// Appends the edges of one SET case: per pulse its leading edge, then its trailing edge; pulses
// that hold one edge only append that one. Nothing is read past the case's arrays.
void insert_timinginfo_to_timestamp(std::vector<timestamp_record>& list, const setscenarios_pulse_record& c, int libpin,
                                    int input, int setcase);
// Ascending time; equal times keep their order of insertion.
void sort_timestamp_arrivals(std::vector<timestamp_record>& list);
// The clusters of a sorted list: [first, last] index pairs, an entry joining its predecessor's
// cluster when it follows it by at most E.
std::vector<std::pair<size_t, size_t>> timestamp_clusters(const std::vector<timestamp_record>& list, double E);

// One output pulse: its leading and trailing edges (arrival, slew, cell delay) and probability.
struct set_edge_value {
  double arrival = 0, slew = 0, delay = 0;
};
struct set_fold_pulse {
  set_edge_value start, end;
  double probability = 0;
};
// Folds new pulses into the accumulated ones of the same polarity (both ordered by start): taken
// in order of start (the accumulated first on equal starts), pulses that overlap or lie at most E
// apart become one, which spans from the first start to the latest end and carries the largest
// probability of the pulses it covers.
std::vector<set_fold_pulse> fold_SET_pulses(const std::vector<set_fold_pulse>& added,
                                            const std::vector<set_fold_pulse>& accumulated, double E);

// The odometer over the inputs' case counts, the last input fastest: false after the last.
bool next_SET_case_combination(std::vector<int>& chosen, const std::vector<int>& counts);

// The annotator of both timestamp modes (1 every pulse, 2 one pulse spanning them).
void timing_annotate_SET_probabilistic_timestamp_sensitisation_output_gatepin(hashref output, int corner,
                                                                              timingpoint_list& points,
                                                                              SetGatepinTable* info, int step);
