// The steps of the latch timing iteration: the departure update of one latch (data through a
// transparent latch, or the enabling edge), the data-to-output and enable-to-output arc delays
// it uses, the backward walk that tells from which edge of the launching latch a path starts,
// and the fast arrival update that turns arrivals at latch data pins into latch-graph edge
// delays and capture arrivals. Edges are coded 1 rise, 0 fall.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/delay/output_annotation.h"  // ICVactive

// 1: data arriving after a latch's closing edge is an error that ends the iteration.
extern uint8_t latchdataoverruncheck;

// 0 after the update (or a latch skipped with its message); -1 when it could not be done; -2
// after a data overrun ("ERROR: Data Error (Data Overrun) at Latch ...!", the latch's error
// flag set): the caller ends its iteration and its command fails.
int update_latch_latest_departure_time_propagate_slews_ICV(uint64_t bucket, int slot, int corner, int step);

// Worst data-to-output (or enable-to-output) cell delays at a latch output gatepin.
void get_latch_data_in_to_output_arc_delay(hashref q, int corner, int pin, double& rise, double& fall, int step);
void get_latch_enable_to_output_arc_delay(hashref q, int corner, int pin, double& rise, double& fall, int step);

// Walks the worst path to gatepin g back to the output of a sequential cell, starting on edge
// `start` (0 or 1; any other value picks the edge with the smaller slack), prints it and
// returns the edge with which the walk reached that output; -1 (launch untouched) when the path
// starts elsewhere.
int latch_to_latch_longest_path_unateness(hashref g, int start, int& launch, int step);

// For each launching latch and each of its connections: the capturing latch's latest arrivals
// and incoming slews raised to its data pin's values, and the connection's maximum delays. 0,
// or -1 when it ended at an unresolvable latch or pin.
int update_latch_latest_arrival_time_fast_ICV(const std::vector<hashref>& launching, int corner, int step);

// The latest departures of the latch of a latch output gatepin, for the output annotator
// while the iteration runs; false for any other pin.
bool latch_output_departures(hashref g, int step, double& rise, double& fall);
