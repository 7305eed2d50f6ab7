// Cross references: owner, pin index and kind of every gatepin, the gatepin of every
// component pin and module port, the module of every component; and the program-wide
// lookups from names and owners to records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "netlist/tables/design_tables.h"

// `threads` links the components on up to that many threads; the result is the same.
// `componentslinked`: the loader has already given every component its module and its
// pins' gatepins (link_component_pin_gatepin), so only the module ports are linked here.
void create_crossreferencing_for_components_gatepins_and_modules(int step, int threads = 1,
                                                                 bool componentslinked = false);
// For a loader that made a component pin's gatepin from the known component and library
// pin: links the two as the look-up of "component/pin" would, without the look-up. The
// component's pingatepins must already hold one entry per library pin.
void link_component_pin_gatepin(int step, hashref component, int libpin, hashref gatepin);
// For a loader that gave each component pin's gatepin its owner, pin index and kind as it
// made it: sizes every component's pin entries and fills them from those gatepins, walking
// both tables in order. False when two gatepins claim one entry (the caller then forgets the
// links and has them looked up).
bool fill_component_pins_from_gatepins(int step);
// Clears the owner, pin index and kind of every gatepin.
void forget_component_pin_links(int step);
void enable_globalcrossreferencing(int step);
void disable_globalcrossreferencing(int step);

int gatepin_is_pin(hashref g, int step);
int gatepin_is_moduleport(hashref g, int step);
int gatepin_is_TopLevelIO(hashref g, int step);
int gatepin_is_connected_to_constant(hashref g, int step);
// Owner (component or module) of a gatepin from its name; index -1 when not found.
void get_gatepin_parent_indices(hashref g, hashref& owner, int& index, int step);

// ---- lookups by name: 1 found, -1 not ----------------------------------------------
int get_modulehash_indices(const char* name, hashref& out, int step);
int get_componenthash_indices(const char* name, hashref& out, int step);
// An internal key, else a user hierarchical name ("u1/u2/inst/pin", "d[2]").
int get_gatepinhash_indices(const char* name, hashref& out, int step);
int get_gatepinhash_indices_from_hierarchy_name(std::string name, hashref& out, int step);
int get_gatepinhash_indices_case_insensitive(const char* name, hashref& out, int step);

// ---- owners and pins ---------------------------------------------------------------
int get_component_from_gatepin(hashref g, hashref& component, int step);
// Index of the gatepin's pin in its component's library cell (and the cell), or -1.
int get_gatepin_libindices(hashref g, hashref& libcell, int step);
// 100 (rising_edge) or 101 (falling_edge) with the clock pin's index in relatedpin for a
// pin of a sequential cell whose timing at that corner is clocked; 0 (relatedpin -1) otherwise.
int get_gatepin_timingtype(hashref g, int& relatedpin, int corner, int step);
long get_topmoduleport_index_from_gatepin(hashref g, int step);
// Index of a module's port entry that the gatepin is (a direct port of that module), or -1.
long get_moduleport_index_from_gatepin(hashref g, hashref module, int step);
int get_gatepin_from_component_pin(hashref component, int libpin, hashref& gatepin, int step);
int get_gatepin_from_component_or_moduleport(hashref owner, int index, hashref& gatepin, int moduleflag, int step);
// The ports of one direction of the step's top module in port order, each with its gatepin:
// f(port index, gatepin, found), found false when the port has no valid gatepin. f returns false
// to stop the walk, which then returns false; nothing without a top module.
template <class F>
bool for_each_top_port_gatepin(int step, moduleport_direction direction, F&& f) {
  const DesignStep& d = design[step];
  if (!d.modules.valid(d.topmodule)) return true;
  const ModuleRec& top = d.modules[d.topmodule];
  for (size_t p = 0; p < top.ports.size(); ++p) {
    if (top.ports[p].direction != direction) continue;
    hashref g;
    const bool found = get_gatepin_from_component_or_moduleport(d.topmodule, int(p), g, 1, step) == 1 &&
                       d.gatepins.valid(g);
    if (!f(p, g, found)) return false;
  }
  return true;
}
template <class F>
bool for_each_top_input_gatepin(int step, F&& f) {
  return for_each_top_port_gatepin(step, PORT_INPUT, std::forward<F>(f));
}
// The user hierarchical name of a gatepin. 1, or -1 when its module is unknown.
int get_gatepin_hierarchy_name(std::string& name, hashref g, int step);
int get_module_from_gatepin(hashref g, hashref& module, int step);
