#include "placement/legalise/legalisation_timing.h"

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "placement/legalise/legalisation_parameters.h"
#include "netlist/design/placement_positions.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/propagation/propagation_settings.h"

std::function<bool()> legalisation_retime;
std::function<void(int)> legalisation_try_observer;

namespace {

TimingTable& mode_table() { return lgtimingdrivenmodeflag == 2 ? delayshortestgatepinhash : delaylongestgatepinhash; }

// The worst-slack pin and the all-pin negative slack of the table before a try: the roll-back
// puts both back as they were (undoing the try's sums would leave rounding behind).
hashref worstbefore;
double tnsbefore = 0;

void queue_pin(TimingTable& table, hashref g, int step) {
  // An unconnected pin has no gatepin to time.
  if (g.bucket == 0 || !design[step].gatepins.valid(g)) return;
  insert_delay_incremental_queue_element(table, g, 1, 1, 1, 1, 1, -1, step);
}

void update(int step, const std::vector<hashref>& components, uint8_t save) {
  TimingTable& table = mode_table();
  reset_incrementalrestorehash(restore_store(table));
  insert_modified_components_to_incremental_queue(step, components);
  // The output ports are not checked again here: the required-time update checks every port
  // the change reaches, and a check of all of them would make each try cost the design's ports.
  // Incremental mode: the per-clock required references of a visited pin start again from
  // its fanouts instead of keeping the tighter values of before the move.
  const int mode = timingmode;
  timingmode = TIMINGMODE_INCREMENTAL;
  update_timing(&table, step, timingoptimisationcorner, 1, save);
  timingmode = mode;
}

}  // namespace

bool legalisation_retime_design() { return !legalisation_retime || legalisation_retime(); }

double legalisation_worst_slack(int step) {
  const TimingTable& t = mode_table();
  if (t.worstslack.bucket == 0) return 0;
  return get_gatepin_slack(t, t.worstslack, step);
}

double legalisation_all_pins_negative_slack(int step) { return get_all_pins_negative_slack(mode_table(), step); }

void insert_modified_components_to_incremental_queue(int step, const std::vector<hashref>& components) {
  TimingTable& table = mode_table();
  const DesignStep& d = design[step];
  for (const hashref c : components) {
    const hashref lc = d.components[c].libcell;
    if (!library.libhash.valid(lc)) continue;
    const auto& pins = library.libhash[lc].pins;
    for (size_t p = 0; p < pins.size(); ++p) {
      hashref g;
      if (pins[p].direction == LIBPIN_OUTPUT) {
        if (get_gatepin_from_component_pin(c, int(p), g, step) == 1) queue_pin(table, g, step);
      } else if (pins[p].direction == LIBPIN_INPUT) {
        if (get_gatepin_from_component_pin(c, int(p), g, step) != 1 || !design[step].gatepins.valid(g)) continue;
        // Clock-tree and asynchronous pins keep their own timing.
        if (!table.in_range(g) || table[g].constraint_flag < 0) continue;
        // Moving the cell changes the load of its input nets: their drivers are timed again.
        const gatepinflatconns_record* drivers = nullptr;
        get_gatepin_predecessors(g.bucket, g.slot, drivers, step);
        for (size_t k = 0; drivers && k < drivers->gatepins.size(); ++k) {
          if (drivers->libpins[k] < 0) {
            const hashref port = drivers->gatepins[k];
            const long idx = get_topmoduleport_index_from_gatepin(port, step);
            if (idx >= 0 && d.modules.valid(d.topmodule) && size_t(idx) < d.modules[d.topmodule].ports.size() &&
                d.modules[d.topmodule].ports[size_t(idx)].direction == PORT_OUTPUT)
              continue;
            queue_pin(table, port, step);
          } else {
            hashref dg;
            if (get_gatepin_from_component_pin(drivers->gatepins[k], drivers->libpins[k], dg, step) == 1)
              queue_pin(table, dg, step);
          }
        }
      }
    }
  }
}

double determine_timing_cost_2D(int step, const modifiedcomponents_list& list) {
  auto& legal = *legalcomponenthash[size_t(step)];
  static thread_local std::vector<placement_position> saved;
  static thread_local std::vector<hashref> moved;
  saved.resize(list.count());
  moved.clear();
  for (size_t i = 0; i < list.count(); ++i) {
    saved[i] = legal[list.components[i]];
    // A cell of the repacked group that keeps its place changes no net: the tables already
    // hold its timing, and timing it again would walk its cones for nothing.
    if (saved[i].x != list.x[i] || saved[i].y != list.y[i]) moved.push_back(list.components[i]);
    legal[list.components[i]] = placement_position{list.x[i], list.y[i]};
  }
  worstbefore = mode_table().worstslack;
  tnsbefore = mode_table().allpinsnegativeslack;
  update(step, moved, 1);
  for (size_t i = 0; i < list.count(); ++i) legal[list.components[i]] = saved[i];
  return legalisation_all_pins_negative_slack(step);
}

void rollback_timing_try(int step) {
  TimingTable& table = mode_table();
  restore_delaygatepinhash_values(table, step);
  reset_incrementalrestorehash(restore_store(table));
  table.worstslack = worstbefore;
  table.allpinsnegativeslack = tnsbefore;
  if (legalisation_try_observer) legalisation_try_observer(step);
}

void commit_timing(int step, const std::vector<hashref>& components) {
  update(step, components, 0);
  worstbefore = mode_table().worstslack;
}

void clear_timing_rollback(int) { clear_incrementalrestorehash(restore_store(mode_table())); }
