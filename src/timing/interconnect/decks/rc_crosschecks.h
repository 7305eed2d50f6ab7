// Cross-checks of a driver's RC net against outside circuit simulators: a moment deck whose DC
// solutions are the transfer-function moments of every node (one copy of the net per order),
// and a transient deck of the net driven by a waveform with delay and slew measurements at
// every receiver. The simulators run through argument vectors; every file name part that comes
// from the design is reduced to [A-Za-z0-9_.#-] (file_name_part).
#pragma once

#include <string>
#include <vector>

#include "timing/interconnect/awe.h"
#include "timing/interconnect/rc_net.h"

// Node names in the decks.
std::string moment_deck_node_name(const std::string& name);
std::string moment_measurement_name(const std::string& name);
std::string transient_deck_node_name(const std::string& name);

bool write_spectre_deck_moments(const spefnet_record& net, int n, const std::string& path);
// Prints the table of program-minus-simulator moments; the largest difference relative to the
// program's moment in `largest`. False after its ERROR line (no file, a missing value).
bool parse_measurements_and_compare(const spefnet_record& net, const spefnet_moments& moments, int n,
                                    const std::string& path, double& largest);

// The transient deck (times in ns, values as fractions of the supply `vdd`); the receivers'
// deck names in node order in `receivers`.
bool write_spectre_spef_interconnect(const spefnet_record& net, const std::vector<double>& times,
                                     const std::vector<double>& values, bool rising, double vdd, double low,
                                     double high, double timestep, double stop, const std::string& path,
                                     std::vector<std::string>& receivers);
// Reads the measurement file and prints the relative errors of the AWE values (ns); false after
// its ERROR line (no file, a missing or zero measurement).
bool check_spectre_spef_interconnect_mt0_file(const std::string& path, const spefnet_record& net,
                                              const std::vector<std::string>& receivers,
                                              const std::vector<double>& awedelays,
                                              const std::vector<double>& aweslews, double vdd,
                                              double& delayerror, double& slewerror);
