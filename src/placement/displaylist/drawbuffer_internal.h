// What the 2D and the tier builders share: table look-ups and the region mechanics.
#pragma once

#include <cstdint>
#include <string>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/library_tables.h"

struct drawbuffer_record;

namespace drawbuffer_detail {

const libcell_record* libcell_of(int fs, hashref component);
// The component's placement state has its low bit set (placed, fixed, temporarily fixed, legalised).
bool placed(int fs, hashref component);
// The component's non-empty CC list, or null.
const hashref_list* cc_list(int fs, hashref component);
// Stored corner plus half the library size (never swapped).
void centre(int fs, hashref component, double& x, double& y);

// False, after "ERROR: Drawing Buffer is Empty - Cannot Append <what>.", when there is no list.
bool drawbuffer_exists(const char* what);
uint64_t count_fpnodes();
uint64_t count_cellflylines(int fs);
uint64_t count_level0_groups(int fs);
uint64_t count_pinflylines(int fs);

enum class empty_policy {
  whole_region,       // the region from its start to the new end
  new_slots,          // the slots the resize added
  region_when_shrunk  // the region when the list shrank, else the added slots
};
// Makes the list end one slot behind the region [start, start + count) when it is too short,
// when a later watched region has entries, or (whenever_differs) when it has any other size.
bool resize_region(uint64_t start, uint64_t count, bool laterentries, bool whenever_differs, empty_policy policy);

// A new list (allocated for allocstep) with the floorplan tree nodes and flylines; false
// after its ERROR line without a tree (the old list kept).
bool start_floorplan_list(int allocstep);
// Rewrites the cell region from the components of slot `source` (only those of `tier` when
// tier >= 0); returns the number of slots written.
uint64_t write_cells(int source, int tier);
// The cell region rewritten as above and sorted (enablesorteddrawbuffer); nothing, after its
// ERROR line, without the CCs of `source` or a list.
void append_cells(int source, int tier);
// The cell flylines of slot `source` into [at, at + count): from each placed component's centre
// to every placed member of its CC list (of `tier` only when tier >= 0).
void write_cell_flylines(int source, uint64_t at, uint64_t count, int tier);
void write_pin(drawbuffer_record& e, const std::string& name, double px, double py, int side);
// The placed pins of the ports of slot fs into [start, start + count), as far as they go.
void write_pins(int fs, uint64_t start, uint64_t count);
// The pin flylines of slot fs into [start, start + q): to every placed component (of `tier`
// only, and always to its centre, when tier >= 0) and to floorplan submodules.
void write_moduleport_flylines(int fs, uint64_t start, uint64_t q, uint64_t p, int tier);
void write_blockages(int fs, uint64_t start);
// The placed multi-level clusters of slot fs from `start`, in table order.
void write_mlclusters(int fs, uint64_t start);

}  // namespace drawbuffer_detail
