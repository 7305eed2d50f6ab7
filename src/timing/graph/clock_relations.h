// Launch and capture relations of clocks: for two clocks, the launch edge and the capture edge
// that lie closest together within their common period, and the table of that pair for every
// ordered pair of clocks.
//
// The pair is found on an integer grid of 10^(timeunit+15) steps per ns (a femtosecond grid
// for ns libraries). Periods, edge offsets and the common period must fit a signed 32-bit
// integer on that grid and the stepped clock may take at most MAXSTEPPEDCLOCKEDGES edges over
// the common period; clocks outside these limits get an ERROR line and no pair (the largest
// double as both edge times).
#pragma once

#include <cstdint>
#include <vector>

constexpr int64_t MAXSTEPPEDCLOCKEDGES = 1000000;

// One row of the pair table: the row clock is the capture clock, each column a launch clock.
struct clocksrelativearrivaltimes_record {
  std::vector<double> launch;   // launch edge time per column clock, ns
  std::vector<double> capture;  // capture edge time per column clock; DBL_MAX = no pair
};

// The pair table: one row per clock of the list at the time it was built. It is dropped as
// soon as the clock list changes (readers then find no table), so its rows and columns are
// always the clocks of the list.
extern std::vector<clocksrelativearrivaltimes_record> clocksrelativearrivaltimesarray;

// The pair for a capture clock (period, first rising edge) and a launch clock: returns the
// capture edge time and writes the launch edge time. allowoverlaps 0 is the setup relation
// (the capture edge strictly after the launch edge), 1 the hold relation (equal times allowed;
// of several coincident pairs the last of the common period is kept). Edges may lie anywhere:
// a clock's edge is taken modulo its period against the other clock's. Any other flag gives 0
// with the launch time not written; clocks outside the grid's limits give the largest double
// for both after an ERROR line.
double get_launch_and_capture_clocks_waveforms_min_distance_arrival_times(double& launch, int allowoverlaps,
                                                                          double captureperiod, double captureedge,
                                                                          double launchperiod, double launchedge);
// The pair of one edge of a capture clock (period, edge time) and one edge of a launch clock,
// either edge of each waveform: setup (hold false) takes, over the launch edges of the common
// period, the capture edge strictly after each and keeps the closest; hold the capture edge at or
// before each, the closest too. The earliest such launch edge is kept. False, after an ERROR line,
// for clocks outside the grid's limits (both times then the largest double).
bool get_clock_edges_pair(double captureperiod, double captureedge, double launchperiod, double launchedge, bool hold,
                          double& capture, double& launch);
// Builds the table for all clocks: flag 0 the setup relation, any other the hold relation. An
// existing table of the current clock list is kept as it is. 0 built or kept; -1 without clocks.
int init_clocksrelativearrivaltimesarray(int flag);
// The pair of a capture and a launch clock: 1, or -1 with both times the largest double when
// there is no table or an index lies outside it.
int get_capture_launch_clocks_min_distance_arrival_times(long capture, long launch, double& capturetime,
                                                         double& launchtime);
// The same pair for one analysis (hold 0: setup, 1: hold): the table's own when it was built for
// that relation, else the pair of that relation for the table's clocks, computed once for all
// of them and kept until the table goes. -1 as above.
int get_capture_launch_clocks_pair_of_relation(long capture, long launch, int hold, double& capturetime,
                                                double& launchtime);
// Stores one pair: 1, or -1 when there is no table or an index lies outside it.
int insert_clock_relative_arrival_times_to_clocksrelativearrivaltimesarray(long capture, long launch,
                                                                          double capturetime, double launchtime);
void dump_clocksrelativearrivaltimesarray();
void clear_clocksrelativearrivaltimesarray();
// True when a table of the current clock list exists.
bool clocksrelativearrivaltimesarray_built();

// ---- integer helpers ----
// Euclid on 64-bit values; gcd(a, 0) = |a|.
int64_t gcd(int64_t a, int64_t b);
// Least common multiple of two positive values; -1 when an argument is not positive or the
// result does not fit 64 bits.
int64_t lcm(int64_t a, int64_t b);
// The first non-zero edge of clock A (the one with the larger period, stepped over the
// common period) that meets an edge of clock B, on a grid of `factor` steps per ns: 1 with
// that time; -1 with the common period when there is none (the largest double when the
// clocks are outside the grid's limits).
int identify_clocks_edges_alignment(double& time, double edgeA, double periodA, double edgeB, double periodB,
                                    int64_t factor);
// The greatest common divisor of the two clocks' periods (each halved when its full-period
// flag is 0), in ns; a clock's own period for the same clock and flags; 0 after an ERROR line
// for an index outside the clock list.
double calculate_minimum_edge_distance_between_clocks(long launch, int launchfullperiod, long capture,
                                                      int capturefullperiod);
