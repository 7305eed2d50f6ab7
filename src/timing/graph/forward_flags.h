#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;

// The constraint flags as the forward pass left them. The required-time pass takes a pin out
// of the constrained set when no constrained endpoint lies behind it; an incremental forward
// update that re-times such a pin's cell must still see the flags its inputs had after the
// forward pass, as a full run does, or an arrival and the flags behind it differ from a full
// run's. A full forward pass keeps a copy of every flag; an incremental update reads it and
// keeps it up to date for the pins it re-times.

// The flags of the table, just propagated, kept for `step`.
void keep_forward_flags(const TimingTable& table, int step);

// Inside an incremental forward update of `table`, forward_flag reads the kept copy.
class ForwardFlagsScope {
 public:
  explicit ForwardFlagsScope(const TimingTable& table);
  ~ForwardFlagsScope();
  ForwardFlagsScope(const ForwardFlagsScope&) = delete;
  ForwardFlagsScope& operator=(const ForwardFlagsScope&) = delete;

 private:
  const TimingTable& table_;
  bool before_;
};

// The pin's flag as the forward pass sees it: the kept copy inside an incremental update, else
// the record's own.
int forward_flag(const TimingTable& table, hashref g);
// The same where g's record `r` is at hand (a full pass reads the record's own flag).
struct delaygatepinhash_record;
int forward_flag(const TimingTable& table, hashref g, const delaygatepinhash_record& r);
// The pin was just re-timed by an incremental update: its flag is the forward pass's again.
void note_forward_flag(const TimingTable& table, hashref g);

// Whether an input whose forward flag is q passes its transition `bit` (1 rise, 2 fall; 3 either)
// on to its cell's outputs: its own bit, or any mark of the clock network. The data of an input
// a false path or an unconstrained start leaves without the bit give the outputs no arrival, and
// no launch clock either.
inline bool has_constrained_bit(int q, int bit) { return (q & bit) != 0 || (uint8_t(q) & 0xE0) != 0; }
