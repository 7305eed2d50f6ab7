// SET probabilities and input-SET cubes: from a cell's output function in positional-cube form,
// the assignments of the inputs left free under which given input SETs (pulses on some inputs,
// static values on others) make the output pulse, for a positive and a negative output pulse;
// and the probabilities that the propagation attaches to pulses.
#pragma once

#include <utility>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "timing/library/pce_logic.h"

// One listed input, in ascending library pin order. value: static input the complement of its
// logic value (1 for logic 0); pulse input 1 positive pulse, 0 negative pulse.
struct input_SET {
  int libpin = 0;
  int pulse = 0;
  int value = 0;
};

enum cube_extraction_mode { CUBES_NEGATIVE = 0, CUBES_POSITIVE = 1, CUBES_BOTH = 2 };

// 0 done; 1 for an empty list (outputs untouched), a gatepin of no library cell, or a cell of
// more than 16 inputs (its warning printed). Results are memoised per function and inputs.
int extract_cubes_propagating_input_SETs_to_output(hashref output, int mode, const std::vector<input_SET>& inputs,
                                                   pce_matrix& positive, pce_matrix& negative, int corner, int step);

// The probability of the pulse generated at a scenario's driver; -1.0 after its ERROR line.
double calculate_initial_SET_scenario_probability(int index, int step);

struct setscenarios_timingpoint_record;
// The timing point's case probabilities from its pulses' probabilities.
void compute_timingpoint_event_SET_probability(setscenarios_timingpoint_record& point);

// A cover weighted by the static probabilities of the output's component pins: base b times,
// per cube, the product over its literals (literal k is library pin literalpins[k]).
double weight_cover_probability(const pce_matrix& cover, double b, int literals, const std::vector<int>& literalpins,
                                hashref component, int step);

// The positive and negative output-SET covers of the function F of n literals; literals[k] is the
// entry of `inputs` that literal k stands for, -1 for a free input. Memoised.
const std::pair<pce_matrix, pce_matrix>& input_SET_cubes(const pce_matrix& F, int n, const std::vector<int>& literals,
                                                        const std::vector<input_SET>& inputs);
// Drops the memoised cubes (when the library changes).
void clear_input_SET_cube_cache();
