// CCS arc delay: the delay and output slew of one timing arc (a timing group of a library
// cell's output pin) from its output-current vectors. The lumped form treats the driven net as
// one capacitance and iterates the receivers' CCS capacitances until the output slew settles;
// the waveform form builds the driver's output waveform point by point at the driver waveform
// points, each region with its own effective capacitance (pi model or the AWE of the driver's
// RC network), and hands the waveform back for the wire calculation.
//
// Edge 1 rise (the output_current_rise vectors, rise receiver capacitances), any other value
// fall. Times ns, capacitances pF, resistance kOhm. Without CCS data for the cell, a corner
// other than 0, or no vectors for the edge, the delay is 0.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

class TimingTable;
struct spefnet_record;

// The library's answer at one (slew, load) point, without receivers: the arc's delay and slew
// with `load` for every region. Returns the delay; 0 without CCS data.
double get_CCS_delay_at_load(hashref cell, int corner, double slew, double load, int pin, int group, int edge,
                             double& delay, double& outslew);

// Lumped form; the slew output is written in every iteration; returns the delay.
double get_CCS_delay(TimingTable& table, hashref driver, hashref cell, int corner, double slew, int pin, int group,
                     int edge, double& delay, double& outslew, int step);

// Waveform form: times[0..points-1] and volts (fractions of the supply) receive the driver
// waveform; with `net` the AWE effective capacitance of each region, else with RCmode 1 the pi
// model (cnear, r, cfar plus the receivers). Returns the delay; 0 when an array is missing.
double get_CCS_FWPtimepoints_ceff(TimingTable& table, hashref driver, hashref cell, int corner, double slew,
                                  double cnear, double r, double cfar, int pin, int group, int edge,
                                  spefnet_record* net, double* times, double* volts, int points, double& delay,
                                  double& outslew, int step);

// The output slew of the pin's arcs for an edge at two loads: the lower-threshold time read at
// `load1`, the upper-threshold time at `load2` (as the lumped form reads its two regions). Every
// timing group with vectors for the edge is evaluated in turn and the last one's slew is
// written and returned; without any, `slew` keeps its value.
double get_CCS_slew(hashref cell, int corner, int pin, int edge, double& slew, double inputslew, double load1,
                    double load2);

// The durations of the driver's output transition between voltage bounds (fractions of the
// supply, `boundcount` of them), region j between bounds j and j + 1 read at loads[j]: a
// region from 0 to the slew lower threshold lasts from the waveform's start to the lower trip
// time, one from the lower to the output threshold from the lower to the output trip time (and
// gives the delay, from the input's reference time), one from the output to the slew upper
// threshold from the output to the upper trip time; a region that matches none of these
// repeats the previous duration (0 for the first). The slew is the upper trip time of its
// region less the lower trip time of the lower-to-output region (or, without that, of the
// start region); 0 unless both are met. Delay and slew start at 0; group -1 evaluates every
// group in turn and leaves the last one's values.
void get_CCS_delay_and_multiregion_slews(hashref cell, int corner, int pin, int group, int edge, double inputslew,
                                         double& delay, double& slew, double* durations, const double* loads,
                                         const double* bounds, int boundcount);
