// The N worst timing endpoints of a flow step by one criterion each: largest setup arrival,
// smallest hold arrival, worst setup slack, worst hold slack, deepest longest-path level and
// shallowest shortest-path level. An endpoint is a top-level output port or an input pin of a
// storage cell. The families are read by the top-N reports, the path display list, the
// histograms and, through the components list, by the placers and optimisers.
#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

enum topn_family_kind {
  TOPN_LONGEST_DELAY,   // lpdelay: max(rise, fall) setup arrival, descending
  TOPN_SHORTEST_DELAY,  // spdelay: min(rise, fall) hold arrival, ascending
  TOPN_LONGEST_SLACK,   // lpslack: min(RAT - AT) of the setup table, ascending
  TOPN_SHORTEST_SLACK,  // spslack: min(AT - RAT) of the hold table, ascending
  TOPN_LONGEST_LEVELS,  // lphash: llgatepinhash level, descending
  TOPN_SHORTEST_LEVELS  // sphash: lsgatepinhash level, ascending
};

// One family: `size` entries, of which the first filled().size() are endpoints in the family's
// order; the others are unfilled (bucket 0, the initial value) and take no memory, so a request
// for many more entries than endpoints costs nothing. Levels are kept exactly in `level`.
struct topn_family {
  struct entry {
    hashref gatepin;
    double value = 0.0;
    uint64_t level = 0;
  };
  std::vector<entry> entries;  // the filled entries
  uint64_t size = 0;           // N of the last fill; 0 = empty

  bool empty() const { return size == 0; }
  // Entry i < size: filled, or the unfilled entry.
  entry at(uint64_t i) const;
  uint64_t filled() const { return entries.size(); }
};

// The six families (one set for the whole program).
topn_family& topn(topn_family_kind kind);
// The value of an unfilled entry.
double topn_initial_value(topn_family_kind kind);
uint64_t topn_initial_level(topn_family_kind kind);

// Fills a family with the N worst endpoints of the step. A missing source table prints the
// family's "... Gate Pins are Empty - Cannot obtain Top %lu Paths!" line and leaves the family as
// it was. A top-level output whose gatepin is missing ends the fill with its ERROR line: the delay
// and slack families are then empty, the level families hold what was found before it.
// Order of equal values (the scan meets ports first, then the storage cells bucket by bucket):
// setup slack, both delays and shortest levels put the endpoint met later first; hold slack and
// longest levels the one met earlier. A NaN never enters; neither does a setup arrival below 0
// nor a longest level of 0.
void get_top_paths(topn_family_kind kind, uint64_t n, int step);
inline void get_top_longest_delay_paths(uint64_t n, int step) { get_top_paths(TOPN_LONGEST_DELAY, n, step); }
inline void get_top_shortest_delay_paths(uint64_t n, int step) { get_top_paths(TOPN_SHORTEST_DELAY, n, step); }
inline void get_top_longest_slack_paths(uint64_t n, int step) { get_top_paths(TOPN_LONGEST_SLACK, n, step); }
inline void get_top_shortest_slack_paths(uint64_t n, int step) { get_top_paths(TOPN_SHORTEST_SLACK, n, step); }
inline void get_top_longest_paths(uint64_t n, int step) { get_top_paths(TOPN_LONGEST_LEVELS, n, step); }
inline void get_top_shortest_paths(uint64_t n, int step) { get_top_paths(TOPN_SHORTEST_LEVELS, n, step); }

// Empties a family (harmless on an empty one).
void clear_topn(topn_family_kind kind);
inline void clear_lpdelayarrays() { clear_topn(TOPN_LONGEST_DELAY); }
inline void clear_spdelayarrays() { clear_topn(TOPN_SHORTEST_DELAY); }
inline void clear_lpslackarrays() { clear_topn(TOPN_LONGEST_SLACK); }
inline void clear_spslackarrays() { clear_topn(TOPN_SHORTEST_SLACK); }
inline void clear_lphasharrays() { clear_topn(TOPN_LONGEST_LEVELS); }
inline void clear_sphasharrays() { clear_topn(TOPN_SHORTEST_LEVELS); }
// All six, as when the design's timing data go.
void clear_all_topn();

// One component met on the worst setup paths: the first of its gatepins met and how many of its
// gatepins were met.
struct topn_path_component {
  hashref component;
  hashref gatepin;
  uint64_t count = 0;
};
// Fills the longest-slack family with N entries and walks each path back from its endpoint
// (the worse edge first; equal slacks start on fall), collecting the components in the order
// first met. The family stays filled.
std::vector<topn_path_component> create_top_longest_slack_paths_components_list(uint64_t n, int step);
