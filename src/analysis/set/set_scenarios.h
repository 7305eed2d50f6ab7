// Particle profiles (the double-exponential current of a strike) and SET scenarios (a struck
// driver gatepin, optionally one receiver on its net, and the profile), with each scenario's
// own case-analysis constants and the SET scenario file reader. Profiles and scenarios are
// program-wide; a scenario's gatepins belong to the flow step it was made in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/set/set_timing_points.h"
#include "netlist/tables/keyed_table.h"

struct particleprofiles_record {
  std::string name;
  double tdelay = 0, tau1 = 0, tau2 = 0;  // s
  double q = 0;  // C; > 0 positive SET, <= 0 negative SET
};

// Kept sorted by name.
extern std::vector<std::unique_ptr<particleprofiles_record>> particleprofiles;

enum set_scenario_state {
  SET_PRE_GENERATION = 0,
  SET_POST_GENERATION = 1,
  SET_POST_PROPAGATION = 2,
  SET_NO_PULSE_GENERATED = 3,
  SET_ELECTRICALLY_MASKED = 4,
  SET_LOGICALLY_MASKED = 5,
  SET_PROBABILISTICALLY_MASKED = 6
};

// The pulse a receiver saw in the last generation of a scenario (s, V), kept with the
// scenario so that it outlives the probe and the net it was measured on.
struct set_receiver_pulse {
  hashref gatepin;
  std::string node;
  int probe = -1;  // the SPICE probe that measured it, -1 once released
  double max = 0, min = 0;
  std::vector<double> risearrivals, riseslews, fallarrivals, fallslews;
};

struct setscenarios_record {
  hashref driver;
  hashref receiver;  // bucket 0: none
  int step = 0;      // the flow step of its gatepins
  double risearrival = 0, fallarrival = 0, riseslew = 0, fallslew = 0;  // s
  double wavemax = 0, wavemin = 0;                                      // V
  particleprofiles_record* profile = nullptr;
  std::vector<set_receiver_pulse> receivers;
  timingpoint_list timingpoints;
  std::vector<hashref> constants;
  std::vector<char> constantvalues;
  int state = SET_PRE_GENERATION;
};

// A deleted scenario leaves a null slot: an index is a scenario's identity for life.
extern std::vector<std::unique_ptr<setscenarios_record>> setscenarios;
extern bool setscenariosexist;  // the list has been created
inline int setscenariossize() { return int(setscenarios.size()); }

// ---- profiles ----------------------------------------------------------------------------------
// The existing profile of that name unchanged, or a new one.
particleprofiles_record* insert_particle_profile(const std::string& name, double tdelay, double tau1, double tau2,
                                                 double q);
particleprofiles_record* get_particle_profile(const std::string& name);
// 1 with the position, -1 with the insertion position.
int find_particle_profile(const std::string& name, int& position);
particleprofiles_record* get_particle_profile_by_characteristics(double tdelay, double tau1, double tau2, double q);
// The profile with exactly these values, or a new "Particle_profile_<n>" one (n from the
// profile count up, the first name not taken) with its INFO line.
particleprofiles_record* profile_for_characteristics(double tdelay, double tau1, double tau2, double q);
// The scenarios using the profile.
std::vector<int> get_particle_profile_associated_SET_scenarios(const std::string& name);
// 0 removed; -1 absent; -2 refused (scenarios use it, each named in an ERROR line).
int remove_particle_profile(const std::string& name);
// 0 cleared; -1 refused while scenarios use profiles.
int clear_particle_profiles();
void print_particle_profiles();

// ---- scenarios ------------------------------------------------------------------------------------
void init_SET_scenarios();
// 1, or -1 after its error.
int insert_SET_scenario(const char* driver, const char* receiver, particleprofiles_record* profile, int step);
// 1 deleted (or empty slot); -1 for a bad index or no list.
int delete_SET_scenario(int index);
void clear_SET_scenarios();
// The scenario at a valid index whose gatepins are still those it was made with; nullptr after
// the ERROR line otherwise.
setscenarios_record* checked_SET_scenario(int index);
// True when the gatepin is still a used gatepin of its step.
bool set_gatepin_alive(hashref g, int step);

// ---- case analysis -----------------------------------------------------------------------------------
int insert_constant_gatepin_to_SET_scenario_case_analysis(int index, const std::string& name, char value, int step);
int dump_SET_scenario_case_analysis(int index, int step);
int dump_all_SET_scenarios_case_analysis(int step);
int clear_SET_scenario_case_analysis(int index);
int clear_all_SET_scenarios_case_analysis();

// Spreads the scenario's constants through the combinational logic into the table (the design's
// constants are there already), saving every record it changes in the table's restore store
// (restore_delaygatepinhash_values puts them back). 0, or -1 after its ERROR line.
class TimingTable;
int propagate_SET_scenario_constants(TimingTable& table, int index, int corner, int step);

// ---- numbers and files ------------------------------------------------------------------------------
// A number with an optional trailing scale letter (f p n u m, and k when `kilo`; any other
// letter dropped). False for text without a finite number.
bool read_set_value(const std::string& text, double& out, bool kilo);
// 1 read to the end; -1 after its ERROR line with the line number (a missing field, a bad number or
// a pin the design does not have): nothing changed, the scenarios and profiles before stay.
int process_SET_scenario_file(const std::string& path, int step);
