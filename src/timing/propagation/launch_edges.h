// The edge of the clock that launched a signal. With one clock, a flip-flop behind an odd number
// of inverters (or one clocked on the falling edge) launches and captures on the clock's falling
// edge: a path launched on one edge and captured on the other is checked against the nearest
// capture edge after its launch, not a whole period after the capture pin's clock.
//
// The edges are the waveform's first rising edge and its first falling edge. The clock network
// carries, per pin and transition, the edge it came from (found back along the pin's arrival:
// each inversion swaps them); every pin of the data network is marked with the edges whose
// signals reach it. A pin that both edges reach keeps one arrival per transition, the worse of
// both: the arrival of each edge is worked out again from the pin's arc delays, at the end points
// that need it.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;

enum clock_edge_class { EDGE_RISING = 0, EDGE_FALLING = 1 };
constexpr uint8_t EDGES_RISING = 1, EDGES_FALLING = 2;  // launch_edges bits of a timing record

// The clock edge (clock_edge_class) a clock-network pin's rise (rise true) or fall comes from.
int clock_edge_of(const TimingTable& table, hashref pin, bool rise, int step);

// Marks the launch edges of every pin of the data network of the table, when there is one clock
// and some flip-flop launches or captures on its falling edge, or some input's delay is given
// from it. Otherwise (the usual case) marks nothing and leaves table.falling_edges false: every
// path is launched and captured on the rising edge. Run before the checks of a required-time
// pass, after the arrivals they read; `full`: a pass that checks every end point again (the
// checks recorded below are forgotten).
void mark_launch_edges(TimingTable& table, int step, int corner, bool full);

// The check of the rise (rise true) or fall at end point `pin` against capture edge `capture` of
// the clock of period `period`: for each edge whose data reach the pin, the required time
// base + capture_shift(that edge, capture) + offset (offset: the constraint's or delay's side,
// negative for setup) against that edge's arrival. Returns the worse slack (DBL_MAX when no edge's
// arrival is known) and gives the tighter required time in `required` (none() without one). Where
// both edges reach the pin its slack is not that required time less the pin's (worse) arrival:
// the check keeps the required time and arrival of the edge that gave the slack, which
// edge_check reads back (false for a pin one edge reaches).
double edge_check_slack(TimingTable& table, hashref pin, bool rise, int capture, double period, double base,
                        double offset, int step, double& required);
bool edge_check(const TimingTable& table, hashref pin, bool rise, double& required, double& arrival);

// The edge the rise (rise true) or fall of a path's start point is launched on: an input's by
// its delay, a sequential output's by its clock pin, a clock pin's by the clock network; another
// pin's by its marks when they name one edge; else the rising edge.
int start_launch_edge(const TimingTable& table, hashref start, bool rise, int step);

// With clock pairs: the edge of its clock the rise (rise true) or fall at `pin` is launched on,
// found back along the pin's arrival to its start point (an input by its delay, a sequential
// output by its clock pin, a pin of the clock network by the clock's edge); the rising edge when
// the walk finds no start point.
int clock_pair_launch_edge(const TimingTable& table, hashref pin, bool rise, int step);
// Bits of TimingTable::clock_gate_data_edges: the transition's edge is known, it is the falling one.
enum : uint8_t {
  DATA_EDGE_RISE_KNOWN = 1,
  DATA_EDGE_FALL_KNOWN = 2,
  DATA_EDGE_RISE_FALLING = 4,
  DATA_EDGE_FALL_FALLING = 8
};

// The launch edge of the rise (rise true) or fall that DATA_EDGE_ bits give.
inline int data_launch_edge(uint8_t bits, bool rise) {
  return (bits & (rise ? DATA_EDGE_RISE_FALLING : DATA_EDGE_FALL_FALLING)) ? EDGE_FALLING : EDGE_RISING;
}

// The launch edges (EDGES_ bits) of a pin: rising alone when nothing is marked.
uint8_t launch_edges_of(const TimingTable& table, hashref pin);

// The time from the capture pin's clock arrival to the edge its check is against, for a path
// launched on edge `launch` and captured on edge `capture` of a clock of period `period`: for
// setup the first capture edge after the launch edge, for hold the one before that. period for
// setup and 0 for hold when both are the same edge.
double capture_shift(bool longest, int launch, int capture, double period);
// The time of the one clock's first rising (EDGE_RISING) or falling edge, of a clock of period
// `period` (its waveform's, else 0 and half the period).
double clock_edge_time(int edge, double period);
// The edge a top-level output's rise (rise true) or fall is required from: the falling edge when
// its delay was given from it (-clock_fall), else the rising one.
int output_capture_edge(const TimingTable& table, hashref port, bool rise);
// True when one clock times the table and some top-level output is required from its falling edge.
bool outputs_required_from_falling_edge(const TimingTable& table, int step);

