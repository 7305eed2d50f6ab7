// Voltage thresholds of the effective-capacitance iteration, as fractions of the supply.
#pragma once

#include <vector>

// Empty until set; the defaults are {0, 0.1, 0.5, 0.9}.
extern std::vector<double> ceffvoltagethresholdsrise;
extern std::vector<double> ceffvoltagethresholdsfall;

// Sets both lists to the defaults when both are unset.
void init_ceff_default_thresholds();
// When both lists hold 4 entries still at their defaults, replaces entries 1..3 by the
// library's slew-lower, output and slew-upper thresholds and returns 1; else -1.
int lib_override_effective_capacitance_default_voltage_thresholds();
