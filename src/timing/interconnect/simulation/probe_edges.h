// The two timing edges of a pulse recorded on a voltage probe, and the mapping of a pulse that
// does not reach the full supply swing to an equivalent full-swing pulse.
#pragma once

#include "timing/interconnect/simulation/net_sources.h"

// 0 no mapping (slews rescaled to the full swing), 1 scaled slews, 2 preserving slews,
// 3 straight-line extension of each edge.
extern int generationpulsemappingmethod;  // 2
// Methods 1 and 2 shift the converted pulse by half the change of its width.
extern int setpulsemappinghiftingenable;  // 1

// The six crossing times of a pulse (ns in the converters, s on a probe): rising edge lower,
// delay, upper; falling edge upper, delay, lower.
struct pulse_times {
  double rl = 0, ro = 0, ru = 0, fu = 0, fo = 0, fl = 0;
};

// Partial-swing pulse to full swing. `positive`: the pulse rises first. va, vu: the voltages the
// crossings were measured at; vref: the full-swing end threshold (upper x VDD for a positive
// pulse, lower x VDD for a negative one).
pulse_times convert_non_full_swing_pulse_to_full_swing_with_scaled_slews(int positive, const pulse_times& in,
                                                                          double va, double vu, double vref);
pulse_times convert_non_full_swing_pulse_to_full_swing_preserving_slews(int positive, const pulse_times& in,
                                                                         double va, double vu, double vref);
// Each edge extended as the straight line through its two measured crossings to the full
// thresholds low, mid, high (V).
pulse_times convert_non_full_swing_pulse_to_full_swing_linear_equation_method(const pulse_times& in, double va,
                                                                               double vu, double low, double mid,
                                                                               double high);

// Appends the rising and the falling edge of the probe's pulse (arrivals and slews, s) to the
// probe's edge lists, at the fractions a (lower), b (delay), c (upper) of `vdd`. Nothing for a
// probe that is no voltage probe or whose maximum is below `minpeak`; nothing after
// "WARNING: noisy signal" for a waveform that starts neither at its minimum nor at its maximum.
// True when an edge pair was appended.
bool get_spice_probe_edge_slews_and_arrivals(spiceprobes_record* probe, double a, double b, double c, double vdd,
                                             double minpeak);
