// The clocks of the timing analyser: one list for the whole program, each clock defined on a
// source gatepin with a period and a waveform of (rising, falling) edge pairs. A clock's
// position in the list is the clock index that every other timing structure stores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "netlist/tables/keyed_table.h"

// A virtual clock has no source gatepin: it is the reference of input and output delays of
// ports that no clock of the design reaches (a combinational design's I/O).
enum clock_type { CLOCK_USER_DEFINED = 1, CLOCK_ASYNC_GENERATED = 2, CLOCK_GENERATED = 3, CLOCK_VIRTUAL = 4 };

struct clock_uncertainty_record {
  double setup = 0.0, hold = 0.0, rise = 0.0, fall = 0.0;
};

struct clock_waveform_record {
  clock_uncertainty_record uncertainty;
  std::vector<double> rising;   // ns, one per edge pair; rising[0] is the active edge
  std::vector<double> falling;  // ns, one per edge pair
  uint64_t edgepairs() const { return rising.size(); }
};

struct clocksarray_record {
  std::string name;
  std::string sourcename;  // the gatepin key of the source as it was looked up
  double period = 0.0;     // ns
  double asyncoffset = 0.0;  // written by the event-graph annotation only
  clock_waveform_record waveform;
  hashref source;  // source gatepin in the gatepin table of `step`; none for a virtual clock
  int step = 0;    // the flow step the clock was created on
  int type = CLOCK_USER_DEFINED;  // clock_type
  // The time of the first rising edge of the waveform (falling false), or of its first falling one.
  double first_edge(bool falling) const {
    const std::vector<double>& e = falling ? waveform.falling : waveform.rising;
    if (!e.empty()) return e[0];
    return falling ? 0.5 * period : 0.0;
  }
};

// Indices are positions in this list; clear_async_clocks moves the clocks behind a removed one.
extern std::vector<clocksarray_record> clocksarray;
inline uint64_t clocksnum() { return clocksarray.size(); }
// Counts every change of the list (a clock added, overwritten or removed), so that tables
// derived from the clocks can tell that they are out of date.
extern uint64_t clocksversion;

// Adds a clock on the gatepin `sourcename` (a user-defined clock: a port of the top module,
// named without the module; otherwise a gatepin key or hierarchical name), or overwrites the
// clock already defined on that gatepin (with a WARNING line; its index, source and offset
// stay). The clock is named `clockname`, or `sourcename` when that is empty. The edge lists
// are the rising and falling edges of each pair, in ns. Returns the clock index, or -1 after
// its ERROR line when the gatepin is not found or the edge lists are empty or differ in
// length (the list is then unchanged). A CLOCK_VIRTUAL clock takes no source (`sourcename` is
// empty) and a name, and is always added.
long insert_clock(std::string_view sourcename, std::string_view clockname, std::vector<double> rising,
                  std::vector<double> falling, int type, double period, int step);
// -1 when no clock has exactly this name; the first match wins.
long find_clock_by_name(std::string_view name);
// The clock whose source gatepin is g, or -1 (a virtual clock is the clock of no gatepin).
long find_clock_by_indices(hashref g);
// Stores one uncertainty ("setup", "hold", "rise" or "fall", exact case) of a clock; any other
// kind or an index outside the list changes nothing.
void insert_clock_uncertainty(long index, std::string_view kind, double value);
void dump_clocks();
void clear_clocks();
// Removes every asynchronously generated clock, keeping the order of the others.
void clear_async_clocks();
// Removes the clocks created on flow step `step` (their source gatepins go with its design).
void clear_step_clocks(int step);
