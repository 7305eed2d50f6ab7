// Timing path dumps: the worst path into one gatepin, followed back through the previous links
// of a timing table and printed point by point from its start, as free text or as columns; the
// slack verdicts of the setup and hold tables; and the backward walk that every path reader
// shares.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// 1: the dumps that can print columns do; 0 (the default): free text.
extern int columnformattedtimingreport;
// 1 (fixed): the setup slack dump by name prints hierarchical gatepin names; 0: keys.
extern int gatepinnametype;

// One point of a path: the gatepin and the transition followed there (1 rise, 0 fall).
struct path_point {
  hashref gatepin;
  int rise = 1;
};

// One step of the backward walk from `g` on transition `rise`: the predecessor of that
// transition's worst arrival and the transition it came from (the other one when the arrival
// was inverted). next.bucket 0 ends the path.
void backward_path_step(const TimingTable& table, hashref g, int rise, hashref& next, int& nextrise);

// The path into `g` starting on transition `rise`, the requested gatepin first and the path's
// start last. Through a sequential cell's output the walk continues on its clock edge. With
// `stop_at_storage` the walk ends at the first pin of a clocked sequential cell (kept, with the
// transition the walk gave it). A chain of links longer than the gatepin table (a cycle) prints
// "ERROR: Timing Path to Gatepin %s Does Not End (Cyclic Previous Links)." and gives false,
// `path` holding what was walked.
bool walk_path_backward(const TimingTable& table, hashref g, int rise, int step, bool stop_at_storage,
                        std::vector<path_point>& path);

// The dump family. mode 0 starts on fall, 1 on rise, any other value chooses: once the table
// holds slacks, the transition whose slack the verdict prints (the worse one, rise on a tie);
// before, the setup dumps the worse required time minus arrival (fall on a tie), the hold dump
// rise when the fall arrival is the later one. A bucket of 0 prints nothing.
void dump_delaylongestgatepinhashpath(uint64_t bucket, int slot, int mode, int step);
void dump_delayshortestgatepinhashpath(uint64_t bucket, int slot, int mode, int step);
void dump_delaylongestgatepinhashpath_hierarchy_gatepin_names(uint64_t bucket, int slot, int mode, int step);
// The first two as free text, with lines of a higher layer after each point (the clusters of a
// component pin's component, say).
using path_point_extra = void (*)(hashref gatepin, int step);
void dump_delaylongestgatepinhashpath_with(uint64_t bucket, int slot, int mode, int step, path_point_extra extra);
void dump_delayshortestgatepinhashpath_with(uint64_t bucket, int slot, int mode, int step, path_point_extra extra);
// The setup path between two storage elements, free text without divider lines.
void dump_latch_to_latch_path(uint64_t bucket, int slot, int mode, int step);

// The column form of a path (key or hierarchical names), delays and loads with `precision`
// decimals. No table or no points: "ERROR: NULL Parameter is Specified!".
void dump_path_column_formatted(const TimingTable* table, const std::vector<path_point>& path, int precision,
                                int step);
void dump_path_column_formatted_hierarchy_gatepin_names(const TimingTable* table, const std::vector<path_point>& path,
                                                        int precision, int step);

// Verdicts: 1 met, -1 violated (NaN included), 0 without slacks (state below 4, with its line)
// and 0 after an ERROR line for a gatepin without a slack (not constrained, or its required
// times not propagated).
int check_gatepin_setup_slack(uint64_t bucket, int slot);
int check_gatepin_hold_slack(uint64_t bucket, int slot);

// The path into a gatepin named by key or hierarchical name, and its verdict. An unknown name
// prints "ERROR: Gatepin %s not found." and gives false; so does a verdict of 0.
bool dump_slack_path_longest_from_gatepin_name(const char* name, int step);
bool dump_slack_path_shortest_from_gatepin_name(const char* name, int step);
