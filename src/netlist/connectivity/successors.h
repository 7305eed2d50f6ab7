// Successors and predecessors of gatepins (with the flat-connection cache) and of
// components, and the listings that print them for a whole flow step.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/connectivity/reachability.h"

// ---- gatepins ---------------------------------------------------------------------------
// Points `out` at the gatepin's successor (predecessor) lists, walking and caching them on
// the first request in that direction; leaves it null when there are none. The lists
// belong to the gatepin (they lie in the step's list pool, flatconns_pool.h): valid until
// clear_gatepin_flatconns of the gatepin, netlist_connectivity_changed, or the table is
// built again or cleared; the room of a dropped list serves a later list.
// `out` must be null on entry (else the red "NOT Empty" line and nothing happens).
void get_gatepin_successors(uint64_t b, int s, const gatepinflatconns_record*& out, int step);
void get_gatepin_predecessors(uint64_t b, int s, const gatepinflatconns_record*& out, int step);
// Stores a non-empty walk result (entries and their library pins) as the gatepin's cached lists
// of `direction`, in the step's pool (when none is cached yet); returns the stored record or nullptr.
const gatepinflatconns_record* insert_gatepin_flatconns(uint64_t b, int s, const hashref_list& entries,
                                                        const std::vector<int>& libpins, int direction, int step);
// A record of n entries in a block of its own, freed with the hold (see gatepinflatconns_record);
// the lists a gatepin caches are made in its step's pool instead.
gatepinflatconns_ptr make_gatepinflatconns(const hashref* entries, const int* libpins, const hashref* pins, size_t n,
                                           int direction);
// The gatepin a list entry stands for: the entry itself for a port (libpin -1), else the
// component's gatepin of the library pin, none when it has none (as component_pin_gatepin).
hashref flatconns_entry_gatepin(hashref entry, int libpin, int step);
// flatconns_entry_gatepin of entry i of list l: the gatepin resolved when the list was made,
// while it is still a record (a gatepin deleted since is looked for afresh).
hashref flatconns_gatepin(const gatepinflatconns_record& l, size_t i, int step);
// Fills, in one sweep over the wires of the step, the lists that a timing pass asks for of
// nearly every pin: the forward lists of the drivers and the backward lists of their
// receivers, for the wires whose walks read nothing but the wire (entry for entry what the
// walks give). Lists kept already stay; the rest are left to the walks. Nothing is printed.
void fill_gatepin_flatconns(int step);
// Drops the gatepin's cached lists (both directions), their rooms left to the pool.
void clear_gatepin_flatconns(uint64_t b, int s, int step);
// The receivers of the net a gatepin drives, in walk order: the gatepins of the component input
// pins and top-level output ports it reaches across module ports, whichever module they sit
// in (the successors of get_gatepin_successors, as gatepins). Walked afresh, never cached, so
// that an edit in progress may ask it between its steps.
std::vector<hashref> gatepin_net_receivers(hashref driver, int step);
// 1 when the gatepin has no predecessor (successor), else 0.
int input_gatepin_is_unconnected(uint64_t b, int s, int step);
int output_gatepin_is_unconnected(uint64_t b, int s, int step);

// Drops every answer kept about the step's connectivity (the flat-connection caches of all
// gatepins and the unconnected-module-port analysis). Every netlist edit calls it (or drops
// the records of the pins it rewired).
void netlist_connectivity_changed(int step);
// Counts the connectivity changes of a step (netlist_connectivity_changed and the dropped lists of
// clear_gatepin_flatconns): an answer derived from the wiring and stamped with the count is stale
// once the count moves.
uint64_t netlist_connectivity_generation(int step);

// ---- components ---------------------------------------------------------------------------
// Caller contract: marks made for the step, empty lists passed, marks reset after each call.
void get_component_connected_successors_or_predecessors(uint64_t b, int s, int direction, int ffflag,
                                                        int samemodule, hashref_list& components, int step);
void get_component_connected_successors_or_predecessors_pins(uint64_t b, int s, int direction, int ffflag,
                                                             int samemodule, hashref_list& components,
                                                             std::vector<int>& pins, int step);
void get_component_connected_successors_or_predecessors_topmodulemoduleports_pins(
    uint64_t b, int s, int direction, int ffflag, int samemodule, int allios, hashref_list& entries,
    std::vector<int>& pins, int step);

void get_component_connected_successors_or_predecessors_MT(uint64_t b, int s, int direction, int ffflag,
                                                           int samemodule, hashref_list& components, int step,
                                                           VisitMarks& marks, int& calledfromspecialnet);
void get_component_connected_successors_or_predecessors_pins_MT(uint64_t b, int s, int direction, int ffflag,
                                                                int samemodule, hashref_list& components,
                                                                std::vector<int>& pins, int step,
                                                                VisitMarks& marks, int& calledfromspecialnet);
void get_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(
    uint64_t b, int s, int direction, int ffflag, int samemodule, int allios, hashref_list& entries,
    std::vector<int>& pins, int step, VisitMarks& marks, int& calledfromspecialnet);

// The engine under the six component walks.
void component_connected_walk(const ReachContext& ctx, ReachVariant v, hashref component, int direction, int ffflag,
                              int samemodule, int allios, hashref_list& entries, std::vector<int>* pins, int step);

// ---- listings ------------------------------------------------------------------------------
void dump_gatepin_connected_successors_or_predecessors(int direction, int allios, int step);
void dump_component_connected_successors_or_predecessors(int direction, int ffflag, int samemodule, int step);
void dump_component_connected_successors_or_predecessors_pins(int direction, int ffflag, int samemodule, int step);
void dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins(int direction, int ffflag,
                                                                                   int samemodule, int allios,
                                                                                   int step);
// Twins: the same text, walked with the caller's mark set (made at the start, freed at the
// end) instead of the program-wide marks.
void dump_gatepin_connected_successors_or_predecessors_MT(int direction, int allios, int step, VisitMarks& marks,
                                                          int& calledfromspecialnet);
void dump_component_connected_successors_or_predecessors_MT(int direction, int ffflag, int samemodule, int step,
                                                            VisitMarks& marks, int& calledfromspecialnet);
void dump_component_connected_successors_or_predecessors_pins_MT(int direction, int ffflag, int samemodule, int step,
                                                                 VisitMarks& marks, int& calledfromspecialnet);
void dump_component_connected_successors_or_predecessors_topmodulemoduleports_pins_MT(
    int direction, int ffflag, int samemodule, int allios, int step, VisitMarks& marks, int& calledfromspecialnet);

// Prints walk entries on the current line: components as "name, " (pins == nullptr) or
// "name (/pin), ", top-level ports (pin -1) as "name, ", the last ending with ".\n"; an
// invalid library pin prints its red line in place of the entry.
void print_reach_entries(const hashref* entries, const int* pins, size_t count, int step);
void print_reach_entries(const compact_hashref* entries, const int* pins, size_t count, int step);
inline void print_reach_entries(const hashref_list& entries, const std::vector<int>* pins, int step) {
  print_reach_entries(entries.items.data(), pins ? pins->data() : nullptr, entries.size(), step);
}

// ---- predicates -----------------------------------------------------------------------------
// 1 when `candidate` is a direct successor of `driver` (a component pin on the driver's net, or
// a module or top-level port gatepin reached directly), else 0. A gatepin that is neither a
// component pin nor a port gets "ERROR: Did not find gatepin ..." and 0. Resets gatepinhashv.
int check_gatepin_is_successor(hashref candidate, hashref driver, int step);
