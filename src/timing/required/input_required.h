// Required times of one cell input pin, worked backwards through its cell: the final required
// times of the cell's outputs less the stored delays of the arcs from this input give the
// input's rise and fall required times, its successor on the worst path and its slacks. With
// clock pairs the same is done per (launch clock, capture clock) pair, and the input's
// per-capture-clock required-time references are folded so that they travel further back.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/library/ccs_thresholds.h"

class TimingTable;
struct delaygatepinhash_record;

// Mode 0 (full run): required times only tighten. Mode 1 (incremental): a pin whose worst path
// still goes through the same successor takes the new value even when it is looser. Callers
// pass pins whose constraint flag is positive, after every output of the cell holds its final
// required times and its arc delays. `ccs` selects the rules of the CCS delay model.
// Writes `result` (the smaller required time for setup and CCS, the larger for hold) and
// returns 0, or -1 when a `when` condition needed a pin that is missing (the analysis was
// then discarded; the caller must not touch the table again).
int annotate_input_required_times(TimingTable& table, hashref input, int corner, int mode, int step, bool ccs,
                                  double& result);
// The same for a walk that holds the input's timing record.
int annotate_input_required_times(TimingTable& table, hashref input, delaygatepinhash_record& record, int corner,
                                  int mode, int step, bool ccs, double& result);

// The named operations. They return the required time (see above); after a discarded analysis
// the negative largest double.
double timing_annotate_input_RAT_longest(uint64_t bucket, int slot, int corner, int mode, int step);
double timing_annotate_input_RAT_shortest(uint64_t bucket, int slot, int corner, int mode, int step);
// Either timing table; any other pointer: "ERROR: Invalid delaygatepinhash Pointer Specified!"
// and 0.
double timing_annotate_input_RAT_CCS(TimingTable* table, uint64_t bucket, int slot, int corner, int mode, int step);
