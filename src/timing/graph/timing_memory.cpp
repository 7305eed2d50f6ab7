// The memory accounts of the timing tables of the setup and hold analyses and of their level
// tables: records (in whole chunks of the pool, with the pins' fan-out counts), their index, arc
// delays and user constraints.
#include <cstdint>

#include "netlist/tables/design_tables.h"
#include "shell/memory_accounts.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"

namespace {

void timing_table_bytes(const TimingTable& t, MemoryParts& parts) {
  if (!t.exists()) return;
  constexpr size_t CHUNK = 1024;  // the record pool's chunk
  const size_t records = (t.recordcount() + CHUNK - 1) / CHUNK * CHUNK;
  parts.add("records", records * sizeof(delaygatepinhash_record) + t.fanouts_bytes());
  const int step = t.step();
  size_t constraints = 0;
  if (step >= 0 && step < int(design.size())) {
    const KeyedTable<GatepinRec>& pins = design[step].gatepins;
    pins.for_each([&](hashref g, const auto&) {
      if (t.in_range(g) && t.sdc(g)) constraints += sizeof(gatepin_sdc_record);
    });
  }
  parts.add("slot index", t.index_bytes());
  const size_t drivers = (t.loadcount() + CHUNK - 1) / CHUNK * CHUNK;
  parts.add("driver loads", drivers * sizeof(driver_load_record) + t.loads_index_bytes());
  parts.add("arc delays", t.arcstore_bytes());
  parts.add("user constraints", constraints);
}

void setup_bytes(int, MemoryParts& parts) { timing_table_bytes(delaylongestgatepinhash, parts); }
void hold_bytes(int, MemoryParts& parts) { timing_table_bytes(delayshortestgatepinhash, parts); }

void level_bytes(int, MemoryParts& parts) {
  size_t bytes = 0;
  for (const auto* t : {llgatepinhash.get(), lsgatepinhash.get()})
    if (t && t->exists()) bytes += t->value_bytes();
  parts.add("records", bytes);
}

[[maybe_unused]] const bool registered = add_memory_account(30, "setup timing table", setup_bytes) &&
                                         add_memory_account(31, "hold timing table", hold_bytes) &&
                                         add_memory_account(32, "level tables", level_bytes);

}  // namespace
