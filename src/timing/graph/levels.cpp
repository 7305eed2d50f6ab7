#include "timing/graph/levels.h"

#include <cstdio>

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/timing_tables.h"

std::unique_ptr<level_table> llgatepinhash;
std::unique_ptr<level_table> lsgatepinhash;

namespace {

void init_level_table(std::unique_ptr<level_table>& table, int step) {
  // Made for its step, so that edits of another step's netlist do not grow it; a table of the
  // same step is refilled in its own storage (levelling again costs no fresh memory).
  if (!table || table->step() != step) {
    table.reset();
    table = std::make_unique<level_table>(SideTableKind::Gatepin, llgatepinhash_record{}, step);
  }
  table->build_like(design[step].gatepins);
}

const char* gatepin_name_or_none(hashref g, int step) {
  const auto& gatepins = design[step].gatepins;
  return gatepins.valid(g) ? gatepins.name(g).c_str() : "none";
}

void dump_level_table(level_table* table, int step) {
  if (!table) return;
  design[step].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const llgatepinhash_record* e = level_entry(table, g);
    if (!e) return;
    printf("Gatepin %s, Level = %lu (Inverse Level = %ld), Previous Gatepin: %s (%ld, %d)\n", sl.name.c_str(),
           (unsigned long)e->level, (long)e->inverse_level, gatepin_name_or_none(e->previous_gatepin, step),
           (long)g.bucket, g.slot);
  });
}

void dump_level_path(level_table* table, hashref g, int step, bool shortest) {
  const auto& gatepins = design[step].gatepins;
  if (!table || !gatepins.valid(g)) return;
  print_divider_line();
  printf(shortest ? "Dumping Shortest Path (levelised) to Gatepin %s\n" : "Dumping Longest Path (levelised) to Gatepin %s\n",
         gatepins.name(g).c_str());
  // A chain longer than the table could only come from a corrupted table: stop rather than loop.
  const uint64_t limit = gatepins.count();
  uint64_t counter = 1;
  while (!g.none() && counter <= limit) {
    const llgatepinhash_record* e = level_entry(table, g);
    if (!e || !gatepins.valid(g)) break;
    if (shortest)
      printf("%lu: %s (Level = %ld) (Inverse Level = %ld)\n", (unsigned long)counter, gatepins.name(g).c_str(),
             (long)e->level, (long)e->inverse_level);
    else
      printf("%lu: %s (Level = %lu) (Inverse Level = %ld)\n", (unsigned long)counter, gatepins.name(g).c_str(),
             (unsigned long)e->level, (long)e->inverse_level);
    ++counter;
    g = e->previous_gatepin;
  }
  print_divider_line();
}

// An error exit discards the levels of its analysis and the frontiers of the traversal.
void on_timing_table_event(TimingTable& table, TimingTableEvent event, int /*step*/) {
  if (event != TimingTableEvent::ErrorExit) return;
  if (table.longest())
    clear_llgatepinhash();
  else
    clear_lsgatepinhash();
  clear_BFS_arrays();
}
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

}  // namespace

void clear_level_tables_of_step(int step) {
  if (llgatepinhash && llgatepinhash->step() == step) clear_llgatepinhash();
  if (lsgatepinhash && lsgatepinhash->step() == step) clear_lsgatepinhash();
}

void init_llgatepinhash(int step) { init_level_table(llgatepinhash, step); }
void init_lsgatepinhash(int step) { init_level_table(lsgatepinhash, step); }
void clear_llgatepinhash() { llgatepinhash.reset(); }
void clear_lsgatepinhash() { lsgatepinhash.reset(); }

llgatepinhash_record* level_entry(level_table* table, hashref g) {
  if (!table || g.bucket >= table->bucketcount() || g.slot < 0 || g.slot >= table->depth(g.bucket)) return nullptr;
  return &(*table)[g];
}

void dump_llgatepinhashlongest(int step) { dump_level_table(llgatepinhash.get(), step); }
void dump_lsgatepinhashlongest(int step) { dump_level_table(lsgatepinhash.get(), step); }
void dump_llgatepinhashpath(uint64_t bucket, int slot, int step) {
  dump_level_path(llgatepinhash.get(), {bucket, slot}, step, false);
}
void dump_lsgatepinhashpath(uint64_t bucket, int slot, int step) {
  dump_level_path(lsgatepinhash.get(), {bucket, slot}, step, true);
}
