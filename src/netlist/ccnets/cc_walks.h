// The walks that fill one CC list, shared by the whole-table extractions and the
// incremental updates, so that an update rebuilds a list exactly as an extraction would.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/connectivity/reachability.h"

// Readies the step's component table for an extraction in `mode` (keeping the placement
// states with preserve 1); false when it already holds that mode.
bool prepare_component_table(int mode, int preserve, int step);

// Appends the component's CC list (dropped by the caller) in mode 3, 4 or 5 and removes its
// duplicates when it is long.
void walk_component_cc_list(hashref component, int mode, const ReachContext& ctx, int step);
// The same for the pin-level list; a list of nothing but the component's own pins is dropped.
void walk_component_ccp_list(hashref component, int mode, const ReachContext& ctx, int step);

// Port-list appends with the short-list duplicate test; appendedcomponents counts the
// component entries appended.
void append_moduleport_entry(std::vector<ccport_entry>& list, hashref entry, int type, int direction,
                             uint64_t& appendedcomponents);
void append_moduleportp_entry(std::vector<ccportp_entry>& list, hashref entry, int libpin, int type, int direction,
                              uint64_t& appendedcomponents);

// What one port's net gives, before the walks behind its submodule pins.
enum class PortEntriesResult { Done, MutualExclusion, NameError };
// The first phase of a port's lists: the port gatepin's connections (or its net, or its
// special net), each resolved into a component or module-gatepin entry. The lists given
// (either may be null) receive the entries. NameError: a connected gatepin without "/" ends
// the whole extraction.
PortEntriesResult collect_port_entries(hashref module, uint64_t port, int step, std::vector<ccport_entry>* list,
                                       std::vector<ccportp_entry>* listp, uint64_t& appendedcomponents);
// The second phase: the components behind every module-gatepin entry, reached at input pins
// (direction 1) and then at output pins (direction 2).
void walk_port_module_gatepins(std::vector<ccport_entry>* list, std::vector<ccportp_entry>* listp,
                               const ReachContext& ctx, int step, uint64_t& appendedcomponents);
