// Latch checks: the setup constraint of a latch from the library, the clock edge that closes
// it, the required times and slacks at its data pin, their verification and reports, and the
// minimum pulse-width check at the clock pins of latches and flip-flops.
#pragma once

#include <cstdint>

// The edge that closes a latch whose clock closes it at c0 (period p) and opened it at e, for
// latest arrivals ar and af: data arriving after the enabling edge and after c0 but within one
// period of it is checked against the next closing edge. All comparisons are strict.
double latch_closing_edge(double c0, double period, double e, double ar, double af);

// The clock of a latch: the first launch clock of its enable gatepin's clock domains, or -1.
int latch_clock_index(uint64_t bucket, int slot, int step);
// The latch type (1 rising-edge enable, 0 falling, -1 unknown) of a latch of the graph.
int latch_type_of(uint64_t bucket, int slot, int corner, int step);

// The setup constraints at the latch's data pin (rise, fall), derated; outputs untouched when
// a pin cannot be resolved.
void get_latch_setup_time(uint64_t bucket, int slot, double& rise, double& fall, int step, int corner);
// Required times at the data pin; prints its working. Outputs untouched for an unknown type.
void calculate_latch_RAT(uint64_t bucket, int slot, int type, int clock, double& riserat, double& fallrat, int step,
                         int corner);
// 1 after checking every latch; -1 without a graph, or on an error that ends the check.
int constraint_verification_ICV(int step, int corner);
// The worst slack over flip-flop and latch endpoints; 0 when nothing is constrained; the
// largest negative double on an error.
double get_worst_slack_longest_latch_gatepin(int step, int corner);
// Every latch with its times and connections, then the slack report and the worst slack.
void dump_latchgraph(int step, int corner);

// Largest minimum pulse width of the pin's min_pulse_width tables ("rise_constraint": high,
// "fall_constraint": low) for a component; 0 when none.
double get_latch_min_pulse_width(uint64_t cellbucket, int cellslot, int pin, uint64_t componentbucket,
                                 int componentslot, const char* tablename, int step, int corner);
// Prints the pulse-width violations of every latch and flip-flop.
void latch_pulse_width_check(int step, int corner);
