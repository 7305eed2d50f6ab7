// Composite-current-source vectors as the CCS delay needs them: each vector's output voltage
// waveform (its current integrated over its load), the times at which that waveform crosses
// the 80 threshold points, its trip times at the library's slew and delay thresholds, and the
// four vectors that surround an (input slew, load) point.
//
// Selectors: library cell (bucket, slot), corner, output pin index, timing group (container)
// index, edge (1 the output_current_rise set, any other value the fall set), vector index.
// Vectors exist for corner 0 only: any other corner reads as a cell without CCS data (finders
// -1, getters 0, preparations nothing). Times ns, capacitances pF, currents mA, voltages V.
#pragma once

#include <cstdint>

struct timinghash_ccsvectorset_record;
struct timinghash_ccsvector_record;

// The set of a timing group for an edge, or nullptr (also for a corner other than 0).
const timinghash_ccsvectorset_record* get_ccs_vector_set(uint64_t bucket, int slot, int corner, int pin, int group,
                                                         int edge);

// Prepares the newest vector of the edge's set of the pin's last timing group: its voltage
// waveform samples at the threshold points and its cached trip times. The Liberty reader calls
// it after each vector. A waveform that goes back in time or reaches infinity is reported and
// kept.
void prepare_current_vector_voltage_values(uint64_t bucket, int slot, int corner, int pin, int edge);
// The alternative preparation: the current samples replaced by the cumulative charge.
void replace_current_vector_values_with_integral(uint64_t bucket, int slot, int corner, int pin, int edge);

// The three trip times of one vector at the edge's slew lower, output and slew upper
// thresholds; an output whose threshold is never met keeps the caller's value.
void calculate_output_voltage_waveform_trippoint_and_slew(uint64_t bucket, int slot, int corner, int pin, int group,
                                                          int edge, int vector, double& lower, double& output,
                                                          double& upper);
void calculate_vector_trip_times(const timinghash_ccsvector_record& v, int corner, int edge, double& lower,
                                 double& output, double& upper);
// The cached trip times of a vector (computed afresh when not in integral form).
void get_current_vector_trip_point_time_values(uint64_t bucket, int slot, int corner, int pin, int group, int edge,
                                               int vector, double& lower, double& output, double& upper);
// The time at which the vector's waveform reaches threshold point `point`; 0 without data.
double get_current_vector_voltage_timepoint_at_threshold_index(uint64_t bucket, int slot, int corner, int pin,
                                                               int group, int edge, int vector, int point);

// The four vectors around (slew, load): a = (a1, a2) two loads of the lower-slew run, b the
// same loads of the upper-slew run ((-1, -1) with a single run). 1, or -1 without CCS data.
int find_interpolation_current_vector_indices(uint64_t bucket, int slot, int corner, int pin, int group, int edge,
                                              double slew, double load, int& a1, int& a2, int& b1, int& b2);
int find_interpolation_current_vector_indices_linear_search(uint64_t bucket, int slot, int corner, int pin, int group,
                                                            int edge, double slew, double load, int& a1, int& a2,
                                                            int& b1, int& b2);
// One vector of each of the two runs around the slew (second -1 with a single run). 1, or -1.
int find_reference_time_interpolation_current_vector_indices(uint64_t bucket, int slot, int corner, int pin,
                                                             int group, int edge, double slew, int& first,
                                                             int& second);
int find_reference_time_interpolation_current_vector_indices_linear_search(uint64_t bucket, int slot, int corner,
                                                                           int pin, int group, int edge, double slew,
                                                                           int& first, int& second);

// A transition measured between two thresholds restated between two others.
double scale_value_to_new_thresholds(double value, double oldlow, double oldhigh, double newlow, double newhigh);

// The charge of one trapezoid of a sampled current (or the area of any sampled curve) between
// two samples, whichever way the times are ordered.
double calculate_trapezoidal_integral_part(double t1, double t2, double y1, double y2);

// A rising input ramp at `count` points, voltages as fractions of the supply: the slope makes
// the library's rise slew thresholds `slew` apart and the ramp crosses 0.5 at `t50` (a slew or
// t50 not above 0 is taken as 0.001). The points are evenly spaced from one step after 0 to
// where the ramp reaches the full swing; before the ramp leaves 0 the voltage is 0. Nothing is
// written when the library's slew thresholds span nothing.
void create_input_FWP_rise_waveform(double* times, double* volts, int count, double t50, double slew);
