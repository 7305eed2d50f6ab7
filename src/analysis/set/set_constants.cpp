// Spreading a scenario's constants, with the design's, through the combinational logic into the
// setup timing table, every changed record saved first so that the propagation restores the
// table after the scenario.
#include <deque>

#include "analysis/set/set_scenarios.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

bool is_constant(char v) { return v == '0' || v == '1'; }

void mark(TimingTable& table, hashref g, char value, int step, bool output) {
  save_gatepin_in_incrementalrestorehash(table, g, step);
  delaygatepinhash_record& r = table[g];
  r.constant_value = value;
  r.false_path_bits = uint8_t(output ? (r.false_path_bits | (value == '0' ? 2 : 1)) : 3);
  r.constraint_flag = CONSTRAINT_NONE;
}

// Every output pin of a component's cell, pushed onto the frontier.
bool push_outputs(hashref component, int step, std::deque<hashref>& frontier) {
  const ComponentRec& c = design[step].components[component];
  if (!library.libhash.valid(c.libcell)) return true;
  const auto& pins = library.libhash[c.libcell].pins;
  for (size_t p = 0; p < pins.size(); ++p) {
    if (pins[p].direction != LIBPIN_OUTPUT) continue;
    hashref out;
    if (get_gatepin_from_component_pin(component, int(p), out, step) == 1 && !out.none())
      frontier.push_back(out);
    else
      print_warning("WARNING: Cannot Find Output Gatepin %s/%s, Floating Output?\n",
                    design[step].components.name(component).c_str(), pins[p].name.c_str());
  }
  return true;
}

void save_inputs(TimingTable& table, hashref component, int step) {
  const ComponentRec& c = design[step].components[component];
  if (!library.libhash.valid(c.libcell)) return;
  const auto& pins = library.libhash[c.libcell].pins;
  for (size_t p = 0; p < pins.size(); ++p) {
    hashref in;
    if (pins[p].direction == LIBPIN_INPUT && get_gatepin_from_component_pin(component, int(p), in, step) == 1 &&
        !in.none())
      save_gatepin_in_incrementalrestorehash(table, in, step);
  }
}

}  // namespace

int propagate_SET_scenario_constants(TimingTable& table, int index, int corner, int step) {
  if (!table.at_step(step)) {
    print_error("ERROR: No Timing Table for the Current Flow Step.\n");
    return -1;
  }
  setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return -1;
  init_incrementalrestorehash(restore_store(table), step);
  std::deque<hashref> frontier;
  for (size_t i = 0; i < s->constants.size(); ++i) {
    const hashref g = s->constants[i];
    const char v = s->constantvalues[i];
    hashref libcell, component;
    const int pin = get_gatepin_libindices(g, libcell, step);
    if (pin < 0 || !library.libhash.valid(libcell)) {
      print_error("ERROR: Cannot Find Library Pin %s!\n", design[step].gatepins.name(g).c_str());
      return -1;
    }
    mark(table, g, v, step, true);
    if (library.libhash[libcell].pins[size_t(pin)].direction == LIBPIN_OUTPUT)
      frontier.push_back(g);
    else if (get_component_from_gatepin(g, component, step) == 1)
      push_outputs(component, step, frontier);
  }
  while (!frontier.empty()) {
    const hashref g = frontier.front();
    frontier.pop_front();
    delaygatepinhash_record& r = table[g];
    if (r.constraint_flag == -1) continue;
    char value = r.constant_value;
    if (value == 'x') {
      // The evaluation marks the inputs that cannot change the output: they are restored too.
      hashref component;
      if (get_component_from_gatepin(g, component, step) == 1) save_inputs(table, component, step);
      if (calculate_output_gatepin_constant_value(table, g, corner, step, value) < 0) return -1;
    }
    if (!is_constant(value)) continue;
    mark(table, g, value, step, true);
    const gatepinflatconns_record* fanout = nullptr;
    get_gatepin_successors(g.bucket, g.slot, fanout, step);
    if (!fanout) continue;
    for (size_t k = 0; k < fanout->gatepins.size(); ++k) {
      const hashref succ = flatconns_gatepin(*fanout, k, step);
      if (succ.none()) continue;
      if (table[succ].constant_value == value) continue;  // already spread
      mark(table, succ, value, step, false);
      if (fanout->libpins[k] < 0) continue;
      const hashref component = fanout->gatepins[k];
      const ComponentRec& c = design[step].components[component];
      const timinghash_slot* cell = timing_cell(c.libcell.bucket, c.libcell.slot);
      if (cell && cell->celltype == CELLTYPE_SEQUENTIAL) continue;
      push_outputs(component, step, frontier);
    }
  }
  table.boolconstantsstate = 2;
  return 0;
}
