// How far placement has gone in each flow step (placement_state codes 0..13).
#pragma once

#include "netlist/flow_step.h"

enum placement_state_code { PLACEMENT_NODATA = 0, PLACEMENT_MANUAL = 1, PLACEMENT_FINALISED = 13 };

extern per_flow_step<int> placementstate;

// The state's name, without a line end; nothing for 2 and for codes outside 0..13.
void dump_placementstate(int step);
