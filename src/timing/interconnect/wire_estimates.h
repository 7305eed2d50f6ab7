// Wire resistance, capacitance, delay and slew of a net estimated from its bounding box, laid
// out on one routing layer (normally the lowest routing layer chosen for the technology), and
// the interconnect model the timing analysis uses.
//
// A layer with capacitance-table rows takes its per-length capacitance and its sheet
// resistance from the table; other layers use their LEF RC parameters. Lengths, widths and
// spacings in microns; capacitances in pF; resistances in ohm (kOhm in the pi model); delays
// and slews in ns.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// rc_mode
enum rc_mode { RCMODE_LUMPED = 0, RCMODE_PIMODEL = 1, RCMODE_DETAILED = 2 };

extern int RCmode;                  // the interconnect model of the timing analysis (initially lumped)
extern double wireRCderatefactor;   // multiplies the lumped delay and slew (1.0)

// Pi-model values of a net: near capacitance (pF), resistance (kOhm), far capacitance (pF).
struct pi_model {
  double cnear = 0.0;
  double r = 0.0;
  double cfar = 0.0;
};

// Every estimate takes a layer of liblayerhash and a length. Without a layer table, or for a
// layer bucket of 0, the results are 0. A layer width not greater than 0 gives 0 R and C.
double get_BB_wire_lumped_RC_delay(uint64_t bucket, int slot, double length);
double get_BB_wire_lumped_RC_slew(uint64_t bucket, int slot, double length);
pi_model get_BB_HPWL_pi_model_parameters(uint64_t bucket, int slot, double length);
// Ohm, two vias included; the table's sheet resistance when the layer has table rows.
double get_net_BB_resistance(uint64_t bucket, int slot, double length);
// Ohm from RperSQ alone, two vias included.
double get_net_BB_resistance_LEF(uint64_t bucket, int slot, double length);
// pF from the LEF area and edge capacitances.
double get_net_BB_capacitance_LEF(uint64_t bucket, int slot, double length);
// pF from the table at the layer's own width and minimum space; 0 without table rows.
double get_net_BB_captable_capacitance(uint64_t bucket, int slot, double length);
// pF from the table at a given width and spacing; 0 without table rows.
double get_interconnect_captable_capacitance(uint64_t bucket, int slot, double length, double width, double space);
// The model capacitance: the table's when the layer has rows, else the LEF one.
double get_net_BB_capacitance(uint64_t bucket, int slot, double length);
