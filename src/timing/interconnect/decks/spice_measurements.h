// The slews a SPICE simulator measured on a gatepin deck, read back into the RC nets' nodes and
// compared with the slews the analyser computed.
#pragma once

#include <string>

#include "timing/interconnect/rc_net.h"

// Reads the measurement lines after the first line that holds "tran" and prints the comparison
// of every net. A line that cannot be used gets its WARNING; false after the ERROR line when the
// file cannot be read, when no timing run left slews to compare with, or when no line was read.
bool process_interconnect_spice_measurements(const std::string& path, int step);
void compare_ceff_against_spice(int step);
// Prints one line per measured node; the average rise and fall errors in percent (-100 when
// nothing was compared).
void compare_spefnet_slews_against_spice(hashref driver, spefnet_record* net, double& rise, double& fall);
// A number with a trailing scale letter f p n u m k (case-sensitive; other letters unscaled).
double convert_spice_values_to_double(std::string text);
