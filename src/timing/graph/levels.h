// Logic levels of the gatepins: one table for the setup ("longest") and one for the hold
// ("shortest") analysis, parallel to the gatepin table of the current flow step, with the
// gatepin through which each level was reached, and their listings.
#pragma once

#include <cstdint>
#include <memory>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"
#include "timing/graph/gatepin_ref.h"

// 12 bytes: one per gatepin slot of a design of millions of pins. Levels count stages, far
// below 2^31 on any netlist.
struct llgatepinhash_record {
  uint32_t level = 0;          // 0: a start point, or a pin no walk has reached
  int32_t inverse_level = 0;   // printed beside the level; kept for the engines that fill it
  packed_hashref previous_gatepin;  // bucket 0: none
};
static_assert(sizeof(llgatepinhash_record) == 12, "level records stay compact");

using level_table = SideTable<llgatepinhash_record>;

// Null while absent. Each is made for the flow step it was initialised on and grows with the
// gatepin table of that step.
extern std::unique_ptr<level_table> llgatepinhash;
extern std::unique_ptr<level_table> lsgatepinhash;

// (Re)make the table for the step, every entry 0.
void init_llgatepinhash(int step);
void init_lsgatepinhash(int step);
// Release the table; nothing happens when it is absent.
void clear_llgatepinhash();
void clear_lsgatepinhash();

// Releases the level tables built for `step` (its design is going).
void clear_level_tables_of_step(int step);

// The level entry of a gatepin, or nullptr when the table is absent or does not cover it.
llgatepinhash_record* level_entry(level_table* table, hashref g);

// For every used gatepin: "Gatepin %s, Level = %lu (Inverse Level = %ld), Previous Gatepin: %s
// (%ld, %d)" with the gatepin's own bucket and slot; "none" for a missing previous gatepin.
void dump_llgatepinhashlongest(int step);
void dump_lsgatepinhashlongest(int step);
// The chain of previous gatepins from a gatepin back to a pin without one, numbered from 1.
void dump_llgatepinhashpath(uint64_t bucket, int slot, int step);
void dump_lsgatepinhashpath(uint64_t bucket, int slot, int step);
