// The transient simulator of one driver's RC net: modified nodal analysis of the net's
// resistors, grounded capacitors, receiver pin capacitances and attached sources, integrated by
// backward Euler with a fixed step. The system matrix is factorised once (UMFPACK); every step
// is one right-hand side and one pair of triangular solves. Every step is recorded into the
// net's SPICE probes.
#pragma once

#include "timing/interconnect/rc_net.h"

// Settings of the net simulation (seconds, farads).
extern double spicetimestep;       // 1e-13
extern double spicetotalduration;  // 1e-8
extern double bdcscap;             // 1e-12, the bias capacitance of bias-dependent pulses
extern double fermiconstant;       // 0.01
// Glitch generation: while active, the simulator tracks the injected pulse and, with the early
// exit on, stops once it has passed every node.
extern char SETgenerationactive;
extern int SETgenerationearlyexit;  // 1
extern double simulatorVDD;

// The simulator's work since start-up, for the benches: runs, time steps solved and the sum over
// steps of the unknowns solved (nodes and source branches).
struct transient_work {
  long long runs = 0, steps = 0, unknownsteps = 0;
};
extern transient_work transientwork;

struct transient_result {
  bool ok = false;  // false after an ERROR line
  long steps = 0;   // time steps solved
  bool earlyexit = false;
};

// Simulates the driver's net of the analysis (RCNET_LONGEST or RCNET_SHORTEST) with step h up
// to the stop time max(floor, spicetotalduration) (floor 1e-8 s with a double-exponential
// source, else 8e-9 s). Nothing happens (ok, 0 steps) for a driver without a net or a net
// without a source. `risingfirst` matters only under glitch generation. Receiver pin
// capacitances come from the library at `corner`.
transient_result simulate_gatepin_spefnet(int analysis, hashref driver, int risingfirst, int step, int corner = 0);

// The same on a net given directly (times t_k = k h, k = 1 .. floor(stop / h)); h must be > 0.
transient_result simulate_spefnet(spefnet_record& net, int analysis, double h, double stop, int risingfirst,
                                  int step, int corner = 0);
