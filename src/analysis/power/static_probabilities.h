// Static probabilities of component pins: set by the user, read from SAIF, or propagated level
// by level through the cells' functions (inputs taken as independent: an output's logic-one
// probability is the sum over the minterms of its function of the products of the inputs'
// literal probabilities).
#pragma once

#include <vector>

#include "analysis/power/power_tables.h"
#include "netlist/tables/keyed_table.h"

// Computes and stores P1 and P0 of output pin j of a component, unless its state is SAIF or
// user. Returns P1, or -1 when nothing was computed (P1 = P0 = 0.5 for an output without cover).
double calculate_component_output_gatepin_static_probabilities(PowerStep& p, hashref component, int j);
// Propagates from the start gatepins over the longest-path levels of the step: 1 done (also
// when the step has no levels: nothing to do), -1 after the red line that ended it.
int levelised_static_probabilities_propagation(int step, const std::vector<hashref>& starts);
// The probability table, the propagation from every gatepin at level 0, the table again.
int propagate_PIs_startpoints_static_probabilities(int digits, int step);

void set_gatepin_logic_one_probability(hashref gatepin, int step, double p);
void set_all_gatepins_logic_one_probability(int step, double p);
// -1 after the red line that ended it, else 1.
int set_startpoints_logic_one_probability(int step, double p);
// P1 = P0 = 0, state unset on every input and output pin of every component of the step.
void reset_powercomponenthash_static_probabilities(int step);
