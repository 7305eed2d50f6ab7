// How far placement has gone in each flow step (placement_state codes 0..13).
#pragma once

#include <array>

#include "netlist/tables/flow_step.h"

enum placement_state_code { PLACEMENT_NODATA = 0, PLACEMENT_MANUAL = 1, PLACEMENT_FINALISED = 13 };

extern per_flow_step<int> placementstate;

// The state's name, without a line end; nothing for 2 and for codes outside 0..13.
void dump_placementstate(int step);

// What the step holds that a placement state presumes, in this order: top-level pins placed,
// cell groups, cluster pre-placement boxes, cell-group constraints, row contents (each 0 or 1).
// A saved design writes it behind its state, and set_placementstate checks it on the way back.
using placement_state_vector = std::array<int, 5>;
placement_state_vector get_placement_state_vector(int step);
// Whether a step holding `v` can be in placement state `state`.
bool placement_state_vector_valid(int state, const placement_state_vector& v);
