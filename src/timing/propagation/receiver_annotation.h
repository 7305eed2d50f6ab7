// Receiver pin annotation: carries the timing of a driver across its net to one receiver (a
// component input or a top-level port) with the wire delay and slew of the current RC mode,
// and writes the receiver's slews, arrivals, clock-domain arrivals, wire delay, predecessor
// links and constraint flag.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/interconnect/wire_estimates.h"

class TimingTable;
struct driver_waveforms;

// `sequential` is 1 when the receiver is an input of a sequential library cell. With `save`
// the receiver's values are first kept in the table's restore store. During an incremental
// update (the table's delay queue not empty) incrementaltimingoverwritemode chooses what is
// written: 1 slews, 2 arrivals and wire delays, 3 both; links and the flag always.
// `component_pin`: the caller knows the receiver to be a component's pin (its fan-out list says
// so), which spares the look-up of whether it is a top-level port.
void timing_annotate_successor_input_gatepin(TimingTable& table, hashref driver, hashref receiver, int sequential,
                                             int step, const pi_model& pi, uint8_t save, driver_waveforms& waveform,
                                             bool component_pin = false);
// The same for a walk that holds both pins' timing records (d the driver's, r the receiver's),
// both pins in the table.
struct delaygatepinhash_record;
void timing_annotate_successor_input_records(TimingTable& table, hashref driver, const delaygatepinhash_record& d,
                                             hashref receiver, delaygatepinhash_record& r, int sequential, int step,
                                             const pi_model& pi, uint8_t save, driver_waveforms& waveform,
                                             bool component_pin);

void timing_annotate_successor_input_gatepin_longest(hashref driver, hashref receiver, int sequential, int step,
                                                     const pi_model& pi, uint8_t save, driver_waveforms& waveform);
void timing_annotate_successor_input_gatepin_shortest(hashref driver, hashref receiver, int sequential, int step,
                                                      const pi_model& pi, uint8_t save, driver_waveforms& waveform);

// A constrained top-level output that a clock-network driver reaches: the receiver annotation
// hands it the driver's clock-network flag; it is an end point of both edges of the clock (used
// as data there), counted among the constrained end points like any other output.
void constrain_clock_as_data_output(TimingTable& table, hashref port);
