// Switching power: per output pin, its load times its toggle rate; per component, the sum over
// its outputs times half the square of the supply voltage. Toggle rates come from the SAIF
// activity; without any, a pin of the clock network toggles at its clock's rate and every other
// pin at 0.23 per ns. Loads come from the step's setup (else hold) timing table.
#pragma once

#include "analysis/power/power_tables.h"
#include "netlist/tables/keyed_table.h"

class TimingTable;

constexpr double DEFAULT_TOGGLE_RATE = 0.23;  // toggles per ns

// Toggles per ns of a pin on the clock network of `loads` (as the clock propagation marked it):
// twice per edge pair per period of the fastest clock that reaches it; 0 for any other pin.
double clock_toggle_rate(const TimingTable& loads, hashref gatepin);
// Toggles per ns of a component pin: its SAIF activity, else `unannotated`.
double calculate_gatepin_switching_activity(const PowerStep& p, hashref component, int libpin,
                                            double unannotated = DEFAULT_TOGGLE_RATE);
// Cl * a for a component pin; -1.0 after its message for any other gatepin.
double calculate_gateping_switching_power(hashref gatepin, int step, double Cl, double a);
// The component's switching power with supply voltage V, loads from `loads`.
double calculate_component_switching_power(const PowerStep& p, hashref component, const TimingTable& loads,
                                           double V);
// The timing table that gives the loads of the step: setup, else hold; null without either.
const TimingTable* switching_loads_table(int step);
// The supply voltage of a corner: its nominal voltage unless that is 0, then its voltage.
double corner_supply_voltage(int corner);
// Recomputes every component and module of the step (figures from 0) and returns the total;
// -1.0 after the red line when the step has no power tables. The caller checks that the library
// and a timing table exist.
double calculate_total_switching_power(int corner, int step);
