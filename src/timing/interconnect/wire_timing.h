// Wire delay and slew from one driver output to one of its receivers under the current RC
// mode, without writing any timing table: the lumped bounding-box estimate (mode 0), the pi
// model (mode 1), or AWE at the receiver's node of the driver's RC net (mode 2).
#pragma once

#include "netlist/tables/keyed_table.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"

struct wire_timing {
  double riseslew = 0.0, fallslew = 0.0, risedelay = 0.0, falldelay = 0.0;  // ns
  // Detailed RC without a node for the receiver (a net the parasitics leave out): the wire is
  // ideal, no delay, and the receiver sees the driver's own slew, not the slews above.
  bool ideal = false;
};

// The driver's net wirelength and its rise and fall loads come from its record in the setup
// timing table (none without a table: the lumped and pi models then give 0). `pi` is the pi
// model of the driver's net. The waveforms are the driver output's rising and falling
// multi-ramp waveforms (times in ns, values as fractions of the supply, the falling one
// falling). A receiver without a node in the driver's net gets "WARNING: Cannot Find SPEF Node
// %s, Wire Delay Annotation Skipped!", zeros and `ideal`; a result no model sets is 0. The RC
// nets are those the analysis (rcnet_analysis) times with (timing_rcnet_analysis).
wire_timing calculate_interconnect_timing_from_output_to_input_gatepin(
    hashref driver, hashref receiver, int step, const pi_model& pi,
    const double* risetimes, const double* risevalues, int risecount, const double* falltimes,
    const double* fallvalues, int fallcount, int analysis = RCNET_LONGEST);
