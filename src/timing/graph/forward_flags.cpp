#include "timing/graph/forward_flags.h"

#include <cstdint>
#include <utility>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"
#include "timing/graph/lookahead.h"
#include "timing/graph/timing_tables.h"

namespace {

// Marks a pin made after the copy (an edit's): its record's own flag is the forward one.
constexpr int8_t NOT_KEPT = 99;

// One copy per analysis; `reading` is set inside an incremental update.
struct KeptFlags {
  SideTable<int8_t> flags{SideTableKind::Gatepin, NOT_KEPT};
  bool reading = false;
};

KeptFlags& kept(const TimingTable& table) {
  static KeptFlags longest, shortest;
  return table.longest() ? longest : shortest;
}

// Whatever rebuilds, resets or drops a table leaves no copy to read: the next full forward
// pass makes one again.
void on_timing_table_event(TimingTable& table, TimingTableEvent, int) { kept(table).flags.clear(); }
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

}  // namespace

void keep_forward_flags(const TimingTable& table, int step) {
  KeptFlags& k = kept(table);
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  k.flags.build_like(gatepins, step);
  // In bucket order the timing records lie scattered: each is started a few pins before it is
  // read.
  LookaheadWindow<std::pair<hashref, uint32_t>> window;
  auto start = [&](const std::pair<hashref, uint32_t>& p, int stage) {
    if (stage == 1) table.prefetch_number(p.second);
  };
  auto copy = [&](const std::pair<hashref, uint32_t>& p) {
    k.flags.by_number(p.second) = table.at_number(p.second).constraint_flag;
  };
  gatepins.for_each_number([&](hashref g, uint32_t n) {
    if (gatepins.valid(g) && table.in_range(g)) window.push({g, n}, start, copy);
  });
  window.finish(copy);
}

ForwardFlagsScope::ForwardFlagsScope(const TimingTable& table) : table_(table), before_(kept(table).reading) {
  KeptFlags& k = kept(table);
  k.reading = k.flags.at_step(table.step());
}

ForwardFlagsScope::~ForwardFlagsScope() { kept(table_).reading = before_; }

int forward_flag(const TimingTable& table, hashref g) {
  const KeptFlags& k = kept(table);
  const int8_t flag = k.reading ? k.flags[g] : NOT_KEPT;
  return flag != NOT_KEPT ? flag : table[g].constraint_flag;
}

int forward_flag(const TimingTable& table, hashref g, const delaygatepinhash_record& r) {
  const KeptFlags& k = kept(table);
  const int8_t flag = k.reading ? k.flags[g] : NOT_KEPT;
  return flag != NOT_KEPT ? flag : r.constraint_flag;
}

void note_forward_flag(const TimingTable& table, hashref g) {
  KeptFlags& k = kept(table);
  if (k.reading) k.flags[g] = table[g].constraint_flag;
}
