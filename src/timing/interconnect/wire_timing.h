// Wire delay and slew from one driver output to one of its receivers under the current RC
// mode, without writing any timing table: the lumped bounding-box estimate (mode 0), the pi
// model (mode 1), or AWE at the receiver's node of the driver's RC net (mode 2).
#pragma once

#include "netlist/keyed_table.h"
#include "timing/interconnect/wire_estimates.h"

// What the driver's timing record holds about its net: the half-perimeter wirelength (um) and
// the driver's rise and fall loads (pF). The caller reads them from the setup timing table.
struct driver_wire_data {
  double hpwl = 0.0;
  double riseload = 0.0;
  double fallload = 0.0;
};

struct wire_timing {
  double riseslew = 0.0, fallslew = 0.0, risedelay = 0.0, falldelay = 0.0;  // ns
};

// The waveforms are the driver output's rising and falling multi-ramp waveforms (times in ns,
// values as fractions of the supply, the falling one falling). A receiver without a node in
// the driver's net gets "WARNING: Cannot Find SPEF Node %s, Wire Delay Annotation Skipped!" and
// zeros; a result no model sets is 0.
wire_timing calculate_interconnect_timing_from_output_to_input_gatepin(
    hashref driver, hashref receiver, int step, const driver_wire_data& data, const pi_model& pi,
    const double* risetimes, const double* risevalues, int risecount, const double* falltimes,
    const double* fallvalues, int fallcount);
