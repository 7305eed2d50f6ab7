// Extraction of the component and pin-level CC tables of one flow step from the netlist, the
// list insertions every builder of CC lists uses, and the placement-state resets. With
// maxthreads above 1 the extractions run on OpenMP threads and give the same tables.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// ---- list insertion (a list starts with its first insertion) ---------------------------
// Ignores the target itself; refuses an entry already present while the list is short.
void insert_componenthash_connected_component(hashref target, int step, hashref entry);
// No duplicate test; the target itself is accepted.
void insert_componenthashp_connected_component(hashref target, int step, hashref entry, int libpin);
// Refuses an entry of equal reference and type while the list is short. A component entry
// appended while the reverse table does not exist counts into its size.
void insert_moduleportscc_connected_component(uint64_t port, int step, hashref entry, int type, int direction);
void insert_moduleportsccp_connected_component(uint64_t port, int step, hashref entry, int libpin, int type,
                                               int direction);

// ---- extraction -------------------------------------------------------------------------
// Mode 3, 4 or 5. preserve 1 keeps every component's placement state; returns at once when
// the step's table already holds the mode.
void extract_componenthash_connected_components(int mode, int preserve, int step);
void extract_componenthash_connected_components_1T(int mode, int preserve, int step);
void extract_componenthash_connected_components_MT(int mode, int preserve, int step);
void extract_componenthashp_connected_components(int mode, int step);
void extract_componenthashp_connected_components_1T(int mode, int step);
void extract_componenthashp_connected_components_MT(int mode, int step);
// Both tables at once, as the two calls one after the other make them (component table
// first), with one scan of the nets.
void extract_componenthash_and_componenthashp_connected_components(int mode, int preserve, int modep, int step);

// ---- placement states ----------------------------------------------------------------------
// Placed (1) and legalised (9) become 0; fixed and temporarily fixed stay.
void reset_cccomponenthash_placed_flag(int step);
// Every state becomes 1.
void set_cccomponenthash_placed_flag(int step);
// Every member of every cell group becomes 0.
void reset_cccomponenthash_placed_flag_grouped_cells(int step);
