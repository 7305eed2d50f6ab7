// What the propagation engines ask of the cell delay calculation for one driver: the
// wirelength of its net, its load, and its output annotation (arrival, slew, arc delays and,
// in pi-model mode, its output waveform for the receivers of the same net).
//
// The engines call the delay calculation only through the annotator below, so that a walk
// can be exercised on its own with an annotator of the test's making.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/delay/nldm_delay.h"
#include "timing/interconnect/wire_estimates.h"

class TimingTable;
struct gatepinflatconns_record;

// The driver's output waveform, handed from its output annotation to the receiver
// annotations of its net: times in ns, voltages as fractions of the supply.
struct driver_waveforms {
  explicit driver_waveforms(int points);
  std::vector<double> risetimes, risevalues, falltimes, fallvalues;
  int points;  // used points of each array
  void zero();
};

struct driver_annotator {
  // The net wirelength of the driver (um) from placement, stored in its record; 0 or -1
  // after an ERROR line. Only called when the flow step has placement.
  int (*net_wirelength)(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout, int step);
  // The driver's load, then its arrival, slew and arc delays over its timing arcs (with
  // `save`, its values are first kept in the restore store); fills the waveform in pi-model
  // mode. 0, or -1 after an ERROR line.
  int (*annotate)(TimingTable& table, hashref driver, const gatepinflatconns_record* fanout, int corner, int step,
                  uint8_t save, driver_waveforms& waveform, const pi_model& pi);
  // Points of the driver waveform the annotation writes (five for NLDM, the CCS driver
  // waveform points for CCS), and the closing line of a hold propagation.
  int waveform_points = NLDM_WAVEFORM_POINTS;
  const char* shortest_level_line = "INFO: Shortest (Max) Path Level = %lu, Gatepin = %s\n";
};

// The annotator the engines use. Replacing it returns the previous one.
const driver_annotator& current_driver_annotator();
driver_annotator set_driver_annotator(const driver_annotator& annotator);
