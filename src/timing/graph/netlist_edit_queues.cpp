#include "timing/graph/netlist_edit_queues.h"

#include <algorithm>

#include "netlist/connectivity/successors.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/rc_net.h"

namespace {

// The pins the timing walks treat: component pins and top-level ports. A hierarchical port
// carries no timing of its own; the flat drivers of its net are queued instead.
bool timed_pin(hashref g, int step) {
  return component_pin_direction(step, g) >= 0 || toplevel_port_direction(g, step) != PORT_UNKNOWN;
}

void queue_pin(TimingTable& table, hashref g, int step) {
  insert_delay_incremental_queue_element(table, g, 1, 1, 1, 1, 1, -1, step);
  insert_RAT_incremental_queue_element(table, g, 1, 1, 1, 1, 1, step);
}

// Gatepins about to be deleted leave the queues, their records (timing and levels) go back to
// the initial values and the RC nets they drive go: a gatepin a later edit puts in the same slot
// starts clean (it had timed with the parasitics of the removed buffer's output).
void forget_gatepins(int step, const std::vector<hashref>& gatepins) {
  for (const int analysis : {RCNET_LONGEST, RCNET_SHORTEST})
    for (const hashref g : gatepins) rcnets(analysis, step).erase(g);
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    if (!table->at_step(step)) continue;
    for (const hashref g : gatepins) {
      if (!table->in_range(g)) continue;
      drop_gatepin_from_incremental_queues(*table, g);
      delaygatepinhash_record& r = (*table)[g];
      table->drop_arcdelays(r);
      table->clear_sdc(g);
      table->initialise(r);
      table->clear_fanouts(g);
    }
  }
  for (level_table* levels : {llgatepinhash.get(), lsgatepinhash.get()})
    if (levels && levels->at_step(step))
      for (const hashref g : gatepins)
        if (llgatepinhash_record* e = level_entry(levels, g)) *e = llgatepinhash_record{};
}

// An edit that touches a clock-network or asynchronous pin changes what the incremental updates
// never walk: the analysis of each table that has one is reset, and the clock network, which
// the edit changed, goes with it, with what the data walk left on the gates' other inputs, so
// that the next update, incremental or not, is a full one that propagates the clocks through the
// edited network as on a fresh table.
void reset_after_clock_network_edit(int step, const std::vector<hashref>& gatepins) {
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    // A table reset already (eco_optimise_gatepin_timing resets for a clock pin) still holds
    // the old clock network: only clocks left to be propagated need nothing.
    if (!table->at_step(step) || table->clocksstate == 0) continue;
    const bool clockpin = std::any_of(gatepins.begin(), gatepins.end(), [&](hashref g) {
      return design[step].gatepins.valid(g) && table->in_range(g) && (*table)[g].constraint_flag < 0;
    });
    if (!clockpin) continue;
    table->clocksstate = 0;
    reset_delaygatepinhash(*table, step);
    forget_data_walk_links(*table, step);
    table->full_delay_due = table->full_slack_due = true;
  }
}

void on_netlist_edit(int step, const std::vector<hashref>& gatepins, NetlistEdit what) {
  if (what == NetlistEdit::Removing) {
    reset_after_clock_network_edit(step, gatepins);
    forget_gatepins(step, gatepins);
  } else {
    reset_after_clock_network_edit(step, gatepins);
    queue_edited_gatepins(step, gatepins);
  }
}
[[maybe_unused]] const bool registered = add_netlist_edit_listener(on_netlist_edit);

}  // namespace

void queue_edited_gatepins(int step, const std::vector<hashref>& gatepins) {
  const auto& pins = design[step].gatepins;
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    if (!table->at_step(step)) continue;
    for (const hashref g : gatepins) {
      if (!pins.valid(g)) continue;
      if (timed_pin(g, step)) queue_pin(*table, g, step);
      // A cell output's new drive or load changes no other driver's timing: only the inputs'
      // drivers are queued (asking an output for its drivers is a caller's mistake and warns).
      if (component_pin_direction(step, g) == LIBPIN_OUTPUT) continue;
      const gatepinflatconns_record* fanin = nullptr;
      get_gatepin_predecessors(g.bucket, g.slot, fanin, step);
      for (size_t e = 0; fanin && e < fanin->gatepins.size(); ++e) {
        const hashref D = flatconns_gatepin(*fanin, e, step);
        if (!D.none() && pins.valid(D)) queue_pin(*table, D, step);
      }
    }
  }
}

std::vector<hashref> component_gatepins(hashref component, int step) {
  std::vector<hashref> out;
  const libcell_record* cell = component_libcell(component, step);
  for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
    hashref g;
    if (component_pin_gatepin(component, int(p), g, step)) out.push_back(g);
  }
  return out;
}
