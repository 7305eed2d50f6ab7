// The memory accounts of the timing tables of the setup and hold analyses and of their level
// tables: records (in whole chunks of the pool), slot indices, arc delays and user constraints.
#include <cstdint>

#include "netlist/tables/design_tables.h"
#include "shell/memory_accounts.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"

namespace {

// Slots of buckets [0, last) of a table shaped like the gatepin table.
template <class Table>
size_t slots_of(const Table& t, uint64_t last) {
  size_t slots = 0;
  for (uint64_t b = 0; b < last; ++b) slots += size_t(t.depth(b));
  return slots;
}

size_t timing_table_bytes(const TimingTable& t) {
  if (!t.exists()) return 0;
  constexpr size_t CHUNK = 1024;  // the record pool's chunk
  const size_t records = (t.recordcount() + CHUNK - 1) / CHUNK * CHUNK;
  size_t bytes = records * sizeof(delaygatepinhash_record);
  const int step = t.step();
  if (step < 0 || step >= int(design.size())) return bytes;
  const KeyedTable<GatepinRec>& pins = design[step].gatepins;
  bytes += slots_of(pins, pins.bucketcount() + 1) * sizeof(uint32_t);
  pins.for_each([&](hashref g, const auto&) {
    if (!t.in_range(g)) return;
    const delaygatepinhash_record& r = t[g];
    bytes += t.arcdelays(r).size() * 2 * sizeof(double);
    if (r.sdc) bytes += sizeof(gatepin_sdc_record);
  });
  return bytes;
}

size_t setup_bytes(int) { return timing_table_bytes(delaylongestgatepinhash); }
size_t hold_bytes(int) { return timing_table_bytes(delayshortestgatepinhash); }

size_t level_bytes(int) {
  size_t bytes = 0;
  for (const auto* t : {llgatepinhash.get(), lsgatepinhash.get()})
    if (t && t->exists()) bytes += slots_of(*t, t->bucketcount()) * sizeof(llgatepinhash_record);
  return bytes;
}

[[maybe_unused]] const bool registered = add_memory_account(30, "setup timing table", setup_bytes) &&
                                         add_memory_account(31, "hold timing table", hold_bytes) &&
                                         add_memory_account(32, "level tables", level_bytes);

}  // namespace
