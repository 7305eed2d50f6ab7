// NLDM arc delay and output slew of one timing arc for one output edge: with a lumped
// capacitive load, and with a pi-model load through an effective-capacitance iteration that
// also gives the driver waveform; and the output slews a cell output gets from one input.
//
// An arc is a timing group (container) of a library cell's output pin at a corner. Edge 1 is
// rise ("cell_rise", "rise_transition", rise thresholds); any other value is fall. Times in
// ns, capacitances in pF, resistances in kOhm. No delay or slew that is not a finite number is
// ever written: the timing tables and slack sums downstream could not recover from one.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// Number of points of an NLDM driver waveform: 0, lower slew, delay, upper slew threshold, 1.
constexpr int NLDM_WAVEFORM_POINTS = 5;

// The edge's delay and slew read at (slew, load) into that edge's two outputs (the other
// edge's outputs untouched); returns the delay. A missing table reads 0.
double get_NLDM_delay_and_slew_lumped(uint64_t bucket, int slot, int pin, uint8_t corner, int container, double slew,
                                      double load, int edge, double& risedelay, double& falldelay, double& riseslew,
                                      double& fallslew);

// Both edges of one arc at once: the rise read at (riseinslew, riseload), the fall at
// (fallinslew, fallload); the values the two one-edge calls give, from one look-up of the arc.
void get_NLDM_delays_and_slews_lumped(uint64_t bucket, int slot, int pin, uint8_t corner, int container,
                                      double riseinslew, double riseload, double fallinslew, double fallload,
                                      double& risedelay, double& falldelay, double& riseslew, double& fallslew);
// The same on the arc's timing group already at hand.
struct timinghash_arccontainer_record;
void NLDM_delays_and_slews_lumped(const timinghash_arccontainer_record& c, double riseinslew, double riseload,
                                  double fallinslew, double fallload, double& risedelay, double& falldelay,
                                  double& riseslew, double& fallslew);

// Effective-capacitance iteration on the pi model (cnear, r, cfar); fills times[0..4] and
// volts[0..4] with the final driver waveform and writes the edge's delay and slew; returns
// the delay. Returns 0 and writes nothing when an array is missing or n is not 5. With equal
// slew thresholds (no region to iterate on) or a result that is not finite, the lumped values
// at cnear + cfar are used, with a straight ramp through the delay as waveform.
// The iteration ends when the slew moves by less than `tolerance` (ns) between two iterations;
// the first one, compared with a slew of 0, ends at once when its slew is below the tolerance.
// The default suits the estimated pi of the wire-estimate mode; a network reduced from
// parasitics, whose clock and short nets have slews of a few ps, asks for
// PI_CEFF_NETWORK_TOLERANCE, else its drivers keep the whole capacitance of the first iteration.
constexpr double PI_CEFF_ESTIMATE_TOLERANCE = 0.01;
constexpr double PI_CEFF_NETWORK_TOLERANCE = 1e-5;
double get_NLDM_delay_and_slew_pi_ceff(uint64_t bucket, int slot, int pin, uint8_t corner, int container, double slew,
                                       double cnear, double r, double cfar, int edge, double* times, double* volts,
                                       int n, double& risedelay, double& falldelay, double& riseslew,
                                       double& fallslew, double tolerance = PI_CEFF_ESTIMATE_TOLERANCE);

// The slews of output gatepin `out` caused by its cell's input `in` (same instance), read from
// the setup timing table's input slews and output loads; 0 when no table applies. After
// "ERROR: Cannot Find Gatepins ..." for pins without library data, the outputs are untouched.
void get_input_to_output_gatepin_slew(hashref in, hashref out, double& riseslew, double& fallslew, int corner,
                                      int step);
