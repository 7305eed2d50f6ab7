// Power side tables: per flow step, one record per Verilog module (parallel to modulehash) and
// one per component (parallel to componenthash) with a record per library pin of the
// component's cell; and the power unit exponents.
//
// The tables of a step are made on demand by the power commands and the SAIF reader, grow with
// the netlist tables through the side-table growth registry, and go with the step's design data
// (clear_power_of_step) or with clear_power_data. Internal power is not computed by anything,
// so it is not stored: every listing prints it as 0.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "netlist/tables/flow_step.h"
#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

// power_pin_state
enum power_pin_state { PINSTATE_SAIF = 1, PINSTATE_USER = 3, PINSTATE_UNSET = 4 };

// Activity of one pin read from SAIF, as it is read back. T0 and T1 hold their share of TX;
// times are in the file's time-scale units.
struct gatepinsaifinfo_record {
  double T0 = 0.0;
  double T1 = 0.0;
  double TX = 0.0;
  int TC = 0;
  int glitches = 0;  // TG
};

// Stored form of an activity: the file's own counts, from which the shared-out times are worked
// out again on reading (the same arithmetic, so the same doubles). Counts that do not fit 32 bits
// go to the wide pool whole: T0 is then WIDE and T1 the index there.
struct packed_activity_record {
  static constexpr uint32_t WIDE = ~uint32_t(0);
  uint32_t T0 = 0;
  uint32_t T1 = 0;
  uint32_t TX = 0;
  int32_t TC = 0;
  int32_t glitches = 0;
};

// One component pin: its probabilities (-1 never set), its state and its activity record.
struct powercomponenthash_pin_record {
  static constexpr uint32_t NOACTIVITY = ~uint32_t(0);
  double p1 = -1.0;
  double p0 = -1.0;
  uint32_t activity = NOACTIVITY;  // index into PowerStep::activities
  int32_t state = PINSTATE_UNSET;
};

struct powercomponent_record {
  static constexpr uint32_t NOPINS = ~uint32_t(0);
  double leakage = 0.0;    // in the library's leakage unit
  double switching = 0.0;  // in the switching unit
  uint32_t firstpin = NOPINS;  // its pin records: PowerStep::pins[firstpin, firstpin + pincount)
  uint32_t pincount = 0;
};

struct powermodule_record {
  double leakage = 0.0;
  double switching = 0.0;
};

// The power tables of one flow step.
struct PowerStep {
  explicit PowerStep(int step);
  SideTable<powermodule_record> modules;
  SideTable<powercomponent_record> components;
  // Pin records of all components, each component's run contiguous; a component whose cell
  // changes pin count (or that an edit added) gets a new run at the end.
  std::vector<powercomponenthash_pin_record> pins;
  // Activities of the annotated pins only.
  std::vector<packed_activity_record> activities;
  std::vector<gatepinsaifinfo_record> wideactivities;
  int step;
};

// Absent (null) until made for the step.
extern per_flow_step<std::unique_ptr<PowerStep>> powertables;

// Power-of-ten exponent of watts of the stored switching figures (leakagepowerunit, of the
// leakage figures, is set by the Liberty reader: leakage_power.h).
extern int switchingpowerunit;

inline bool power_tables_exist(int step) {
  return step >= 0 && step < FLOWSTEPNUM && powertables[size_t(step)] != nullptr;
}
// Makes both tables of the step (replacing any) and sets switchingpowerunit. Every used
// component gets one pin record per pin of its library cell, unset.
void init_powerdatastructures(int step);
// Makes them only when absent; the tables of the step.
PowerStep& ensure_powerdatastructures(int step);
// Frees both tables of the step: 1, or -1 after "ERROR: Power Data Structures have not been
// intialized!" when there are none.
int clear_power_data_structures(int step);
// The step's design is going: its tables go with it, silently.
void clear_power_of_step(int step);

// The pin records of a component of the step (made when missing or when the cell's pin count
// changed since), or null for a component without a library cell.
powercomponenthash_pin_record* component_power_pins(PowerStep& p, hashref component, int* count = nullptr);
// The same without making anything: null when the component has no records yet.
const powercomponenthash_pin_record* find_component_power_pins(const PowerStep& p, hashref component,
                                                               int* count = nullptr);
// T0 and T1 of a pin from the file's T0, T1 and TX counts: the unknown time is shared out in
// proportion to the known ones.
void share_unknown_time(double T0, double T1, double TX, double& t0, double& t1);
// Stores the activity of a pin from the file's counts (TC and TG already cut to int).
void set_pin_activity(PowerStep& p, powercomponenthash_pin_record& pin, double T0, double T1, double TX, int TC,
                      int glitches);
// The pin's activity into `a`: false when the pin has none.
bool pin_activity(const PowerStep& p, const powercomponenthash_pin_record& pin, gatepinsaifinfo_record& a);
// The pin's activity, or null: the record read back lives until the 8th call after (per thread).
const gatepinsaifinfo_record* pin_activity(const PowerStep& p, const powercomponenthash_pin_record& pin);
// Its toggle count (TC); 0 without activity.
inline int pin_toggle_count(const PowerStep& p, const powercomponenthash_pin_record& pin) {
  return pin.activity == powercomponenthash_pin_record::NOACTIVITY ? 0 : p.activities[pin.activity].TC;
}

void reset_powermodulehash_leakage_info(int step);
void reset_powermodulehash_switching_info(int step);
void reset_powercomponenthash_leakage_info(int step);
void reset_powercomponenthash_switching_info(int step);

// The unit text of switchingpowerunit and a line end.
void dump_switching_power_unit(FILE* out = stdout);
