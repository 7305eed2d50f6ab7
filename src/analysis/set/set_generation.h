// SET glitch generation: the strike of a scenario becomes a voltage pulse by a transient
// simulation of the struck driver's RC net, with the driver replaced by its equivalent
// resistance and the strike by a current source (double exponential, or the bias-dependent
// charge collection). Every element added to the net is taken out again afterwards.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "analysis/set/set_scenarios.h"
#include "timing/interconnect/rc_net.h"

// RC nets that generation built for drivers without parasitics, kept out of the timing table
// until the scenario list is cleared.
extern std::vector<std::unique_ptr<spefnet_record>> artificialspefnets;
void clear_artificial_spefnets();
// The driver's RC net, a star built for it when it has none (`built` then true; the caller takes
// it out again). Nullptr after the ERROR line.
spefnet_record* SET_driver_net(hashref driver, int corner, int step, bool& built);
// Releases the probes a scenario's last generation kept.
void release_SET_scenario_probes(setscenarios_record& s);

// Resistance method: 0 library (CCS vectors), 1 from the driver's slew and load.
// Folders: null or empty for none. True when the generation ran (a pulse or none); false after
// an ERROR line.
bool generate_scenario_SET_glitch(int index, int corner, int method, const char* waveformfolder,
                                  const char* pwlfolder, double threshold, int step);
bool generate_all_SET_scenarios_glitches(int corner, int method, const char* waveformfolder, const char* pwlfolder,
                                         int step, double threshold);
// A glitch for a user-given driver and strike; the receiver edges are printed, nothing stored.
// resistance in kOhm, 0 for the library's.
bool generate_gatepin_SET_glitch(hashref driver, int corner, int step, double tdelay, double tau1, double tau2,
                                 double q, double threshold, double resistance);
// Attaches user waveform points (s, V) to a scenario's receiver and prints their edges.
bool generate_scenario_SET_custom_glitch(int index, const std::vector<double>& times,
                                         const std::vector<double>& volts, int corner, double threshold, int step);
// Writes a waveform as one PWL line (ns times), resampled in n steps; 0 written, -1 after its
// message.
int save_scenario_generation_pulse_to_PWL(const std::vector<double>& time, const std::vector<double>& value,
                                          double max, double min, int n, const std::string& path, double vdd);
