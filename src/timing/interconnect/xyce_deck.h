// The Xyce cross-check of a pi-model wire estimate: the deck of a pi circuit driven by a
// multi-ramp source, with measurements of the far node's delay and slew, and the reader of the
// measurement file Xyce writes.
#pragma once

#include <string>

// Writes the deck (times in ns, values as fractions of the supply, Cnear and Cfar in pF, R in
// kOhm; time step and end time in s). Nothing for no points. False when the file cannot be made.
bool pi_model_xyce_deck_multiramp_input(const std::string& path, const double* times, const double* values, int n,
                                        double cnear, double r, double cfar, double timestep, double endtime);

// Reads WIREDELAY and WIRESLEW (s) of a measurement file into ns. False when the file is
// missing or lacks either value.
bool pi_model_xyce_measurements_in(const std::string& path, double& delay, double& slew);
