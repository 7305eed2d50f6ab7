// Fork skew of a driving pin: how unequal the distances from the driver to its sinks are, and,
// once a setup timing analysis has run, the spread of the sinks' arc delays plus the wire delay
// of each distance; and the report of every driver of the design.
#pragma once

#include <cstdint>

struct fork_skew {
  double distance = 0.0;  // largest minus smallest driver-to-sink distance
  double rise = 0.0;      // the same over (arc rise delay + wire delay) of the sinks
  double fall = 0.0;
  uint64_t sinks = 0;     // component sinks with a valid library pin
};

// 1 measured, 0 when the gatepin drives nothing (an input pin, an output port, no sinks), -1
// after its ERROR line when cross-referencing is off. With fewer than two sinks the skews are
// left as they were.
int get_gatepin_fanout_skew(uint64_t bucket, int slot, fork_skew& out, int step);

// The column report of every used gatepin that drives more than one component sink.
// 0, or -1 after its ERROR lines.
int dump_gatepins_fanout_skew(int step);
