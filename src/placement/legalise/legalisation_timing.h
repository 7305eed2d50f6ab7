// Timing-driven legalisation: a try moves cells in the legal positions only while the timing
// tables are updated incrementally with roll-back copies; its timing cost is read and
// the tables are rolled back before the next try. A committed cell is timed for good without
// copies. Between orders the design is re-timed in full by the caller's re-timing hook.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/legalise/legal_positions.h"

// Re-times the design in full in the legaliser's timing mode; false when the analysis failed.
// Set by the command that starts a timing-driven run (the engines do not reach the interpreter).
extern std::function<bool()> legalisation_retime;
bool legalisation_retime_design();

// The worst slack (of the worst endpoint) and the timing cost of the mode's table: the negative
// slacks of every constrained pin summed (get_all_pins_negative_slack), which a move that eases
// a path lowers at every pin of it, not the total negative slack of the endpoints.
double legalisation_worst_slack(int step);
double legalisation_all_pins_negative_slack(int step);

// Queues the output pins of the listed components and the drivers of their input nets for an
// incremental update of the mode's table.
void insert_modified_components_to_incremental_queue(int step, const std::vector<hashref>& components);
// Times the candidate positions (roll-back copies kept) and returns the all-pin negative slack;
// the legal positions are back to what they were on return, the timing tables are not.
double determine_timing_cost_2D(int step, const modifiedcomponents_list& list);
// Takes the timing tables back to before the last try.
void rollback_timing_try(int step);
// Called after every roll-back of a try (for checks that the tables are whole again).
extern std::function<void(int step)> legalisation_try_observer;
// Times the committed positions (already in the legal positions) for good.
void commit_timing(int step, const std::vector<hashref>& components);
// Releases the roll-back copies (between orders).
void clear_timing_rollback(int step);

// A try's timing verdict against the best so far: a strictly larger all-pin negative slack with
// a worst slack no worse.
struct timing_best {
  double wns = -1.7976931348623157e308, tns = -1.7976931348623157e308;
  bool accept(double w, double t) const { return w >= wns && t > tns; }
};
