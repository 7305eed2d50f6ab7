// The SET incremental queue: gatepins changed after SET scenarios were generated or propagated,
// each queued once, and the scenarios they put out of date moved back (to PRE GENERATION when the
// struck driver feeds the changed cell directly, to POST GENERATION when its pulses only pass
// through it).
#pragma once

#include <vector>

#include "netlist/tables/keyed_table.h"

extern std::vector<hashref> delayIncrementalqueueSET;

// Queues the gatepin (a component input: its cell's outputs) and updates the scenario states.
void insert_delay_incremental_queue_element_SET(hashref g, int step);
// 1: one of the component's inputs is reached by the scenario and driven by its struck driver;
// 0: reached, but only through other cells; -1: not reached.
int check_SET_scenario_is_direct_or_transitive_to_component(hashref component, int step, int scenario);
void dump_delay_incremental_queue_set(int step);
void clear_delay_incremental_update_queue_set();
