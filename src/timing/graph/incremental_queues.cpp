#include "timing/graph/incremental_queues.h"

#include <algorithm>
#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"

incremental_queue delayincrementalqueuelongest;
incremental_queue RATincrementalqueuelongest;
incremental_queue delayincrementalqueueshortest;
incremental_queue RATincrementalqueueshortest;
std::vector<hashref> incrementalallocmemorylongest;
std::vector<hashref> incrementalallocmemoryshortest;

namespace {

enum class QueueKind { Delay, RAT };

incremental_queue& queue_of(const TimingTable& table, QueueKind kind) {
  if (kind == QueueKind::Delay) return delay_incremental_queue(table);
  return RAT_incremental_queue(table);
}

int32_t& position_of(gatepin_sdc_record& sdc, QueueKind kind) {
  return kind == QueueKind::Delay ? sdc.delay_queue_index : sdc.RAT_queue_index;
}

void release(incremental_queue& q) { incremental_queue().swap(q); }

// Empties a queue, setting the positions of its pins to -1.
void clear_queue(TimingTable& table, QueueKind kind) {
  incremental_queue& q = queue_of(table, kind);
  if (table.exists())
    for (const delayincrementalqueue_record& e : q)
      if (table.in_range(e.gatepin))
        if (gatepin_sdc_record* sdc = table.sdc(e.gatepin)) position_of(*sdc, kind) = -1;
  release(q);
}

// The pins a change at `g` puts in the queue: the other side of its cell (the outputs for the
// delay queue when g is a cell input, the inputs for the RAT queue when g is a cell output), or
// g itself. False after an ERROR line when a pin cannot be found.
bool pins_to_queue(hashref g, QueueKind kind, std::vector<hashref>& pins, int step) {
  pins.clear();
  hashref libcell;
  const int libpin = get_gatepin_libindices(g, libcell, step);
  const libcell_record* cell = libpin >= 0 ? get_libcell(libcell.bucket, libcell.slot) : nullptr;
  const int from = kind == QueueKind::Delay ? LIBPIN_INPUT : LIBPIN_OUTPUT;
  const int to = kind == QueueKind::Delay ? LIBPIN_OUTPUT : LIBPIN_INPUT;
  if (!cell || size_t(libpin) >= cell->pins.size() || cell->pins[size_t(libpin)].direction != from) {
    pins.push_back(g);
    return true;
  }
  hashref component;
  if (get_component_from_gatepin(g, component, step) != 1) {
    print_error("ERROR: Component NOT Found For Gatepin %s!\n", design[step].gatepins.name(g).c_str());
    return false;
  }
  for (size_t p = 0; p < cell->pins.size(); ++p) {
    if (cell->pins[p].direction != to) continue;
    hashref q;
    if (!component_pin_gatepin(component, int(p), q, step)) {
      print_error("ERROR: Gatepin %s NOT Found!\n", component_pin_name(component, int(p), step).c_str());
      return false;
    }
    pins.push_back(q);
  }
  return true;
}

int insert(TimingTable& table, QueueKind kind, hashref g, const int (&flags)[5], int annotated, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(g)) {
    print_error("ERROR: Gatepin on Indices (%lu, %d) NOT Present!\n", (unsigned long)g.bucket, g.slot);
    return -1;
  }
  if (!table.at_step(step)) return -1;
  if (std::all_of(std::begin(flags), std::end(flags), [](int f) { return f == -1; })) return 0;
  std::vector<hashref> pins;
  if (!pins_to_queue(g, kind, pins, step)) return -1;
  incremental_queue& q = queue_of(table, kind);
  for (const hashref p : pins) {
    if (!table.in_range(p)) continue;
    const bool hadrecord = bool(table.sdc(p));
    gatepin_sdc_record* sdc = init_gatepin_SDC(table, p);
    if (!hadrecord) incremental_alloc_memory(table).push_back(p);
    int32_t& position = position_of(*sdc, kind);
    if (position < 0) {
      position = int32_t(q.size());
      q.push_back(delayincrementalqueue_record{p});
      if (annotated != -1) sdc->annotated = uint8_t(annotated);
    }
    delayincrementalqueue_record& e = q[size_t(position)];
    int* fields[5] = {&e.rise_delay_dirty, &e.fall_delay_dirty, &e.rise_transition_dirty, &e.fall_transition_dirty,
                      &e.capacitance_dirty};
    for (int k = 0; k < 5; ++k)
      if (flags[k] != -1) *fields[k] = flags[k];
  }
  return 0;
}

void sort_queue(TimingTable& table, QueueKind kind, uint64_t first, uint64_t last) {
  incremental_queue& q = queue_of(table, kind);
  if (q.empty() || first > last || last >= q.size()) return;
  level_table* levels = table.longest() ? llgatepinhash.get() : lsgatepinhash.get();
  // Level and position: a total order, so equal levels keep their order.
  std::vector<std::pair<uint64_t, uint64_t>> keys;
  keys.reserve(last - first + 1);
  for (uint64_t i = first; i <= last; ++i) {
    const llgatepinhash_record* e = level_entry(levels, q[i].gatepin);
    keys.emplace_back(e ? e->level : 0, i);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<delayincrementalqueue_record> sorted;
  sorted.reserve(keys.size());
  for (const auto& k : keys) sorted.push_back(q[k.second]);
  for (uint64_t i = first; i <= last; ++i) {
    q[i] = sorted[i - first];
    if (table.exists() && table.in_range(q[i].gatepin))
      if (gatepin_sdc_record* sdc = table.sdc(q[i].gatepin)) position_of(*sdc, kind) = int32_t(i);
  }
}

void dump_queue(const TimingTable& table, QueueKind kind, int step) {
  const incremental_queue& q = queue_of(table, kind);
  level_table* levels = table.longest() ? llgatepinhash.get() : lsgatepinhash.get();
  const auto& gatepins = design[step].gatepins;
  print_divider_line();
  for (const delayincrementalqueue_record& e : q) {
    printf("Gatepin: %s\n", gatepins.valid(e.gatepin) ? gatepins.name(e.gatepin).c_str() : "none");
    printf("\tRise Delay Dirty: %d\n", e.rise_delay_dirty);
    printf("\tFall Delay Dirty: %d\n", e.fall_delay_dirty);
    printf("\tRise Transition Dirty: %d\n", e.rise_transition_dirty);
    printf("\tFall Transition Dirty: %d\n", e.fall_transition_dirty);
    printf("\tCapacitance Dirty: %d\n", e.capacitance_dirty);
    if (kind == QueueKind::Delay && table.exists() && table.in_range(e.gatepin))
      if (const gatepin_sdc_record* sdc = table.sdc(e.gatepin)) printf("\tIs Annotated Flag: %d\n", sdc->annotated);
    if (levels)
      if (const llgatepinhash_record* l = level_entry(levels, e.gatepin))
        printf("\tLevel: %lu\n", (unsigned long)l->level);
  }
}

// The table's own events: a new table has no queued pins; a reset empties the delay queue and,
// since it releases the records that were not annotated, gives the pins still in the RAT queue
// their records back; a cleared table takes its queues with it.
void on_timing_table_event(TimingTable& table, TimingTableEvent event, int /*step*/) {
  switch (event) {
    case TimingTableEvent::Init:
    case TimingTableEvent::Clear:
      release(delay_incremental_queue(table));
      release(RAT_incremental_queue(table));
      std::vector<hashref>().swap(incremental_alloc_memory(table));
      break;
    case TimingTableEvent::Reset: {
      clear_queue(table, QueueKind::Delay);
      incremental_queue& rat = RAT_incremental_queue(table);
      for (size_t i = 0; i < rat.size(); ++i)
        if (table.in_range(rat[i].gatepin))
          if (gatepin_sdc_record* sdc = init_gatepin_SDC(table, rat[i].gatepin)) sdc->RAT_queue_index = int32_t(i);
      break;
    }
    case TimingTableEvent::ErrorExit: break;
  }
}
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

}  // namespace

incremental_queue& delay_incremental_queue(const TimingTable& table) {
  return table.longest() ? delayincrementalqueuelongest : delayincrementalqueueshortest;
}
incremental_queue& RAT_incremental_queue(const TimingTable& table) {
  return table.longest() ? RATincrementalqueuelongest : RATincrementalqueueshortest;
}
std::vector<hashref>& incremental_alloc_memory(const TimingTable& table) {
  return table.longest() ? incrementalallocmemorylongest : incrementalallocmemoryshortest;
}

int insert_delay_incremental_queue_element(TimingTable& table, hashref gatepin, int risedelaydirty, int falldelaydirty,
                                           int risetransitiondirty, int falltransitiondirty, int capacitancedirty,
                                           int annotated, int step) {
  const int flags[5] = {risedelaydirty, falldelaydirty, risetransitiondirty, falltransitiondirty, capacitancedirty};
  return insert(table, QueueKind::Delay, gatepin, flags, annotated, step);
}

int insert_RAT_incremental_queue_element(TimingTable& table, hashref gatepin, int risedelaydirty, int falldelaydirty,
                                         int risetransitiondirty, int falltransitiondirty, int capacitancedirty,
                                         int step) {
  const int flags[5] = {risedelaydirty, falldelaydirty, risetransitiondirty, falltransitiondirty, capacitancedirty};
  return insert(table, QueueKind::RAT, gatepin, flags, -1, step);
}

void sort_delay_incremental_queue(TimingTable& table, uint64_t first, uint64_t last) {
  sort_queue(table, QueueKind::Delay, first, last);
}
void sort_RAT_incremental_queue(TimingTable& table, uint64_t first, uint64_t last) {
  sort_queue(table, QueueKind::RAT, first, last);
}
void clear_delay_incremental_update_queue(TimingTable& table) { clear_queue(table, QueueKind::Delay); }
void clear_RAT_incremental_update_queue(TimingTable& table) { clear_queue(table, QueueKind::RAT); }
void drop_gatepin_from_incremental_queues(TimingTable& table, hashref gatepin) {
  if (!table.exists() || !table.in_range(gatepin)) return;
  gatepin_sdc_record* sdc = table.sdc(gatepin);
  if (!sdc) return;
  for (const QueueKind kind : {QueueKind::Delay, QueueKind::RAT}) {
    int32_t& position = position_of(*sdc, kind);
    incremental_queue& q = queue_of(table, kind);
    if (position < 0 || size_t(position) >= q.size()) continue;
    q.erase(q.begin() + position);
    for (size_t i = size_t(position); i < q.size(); ++i)
      if (table.in_range(q[i].gatepin))
        if (gatepin_sdc_record* other = table.sdc(q[i].gatepin)) position_of(*other, kind) = int32_t(i);
    position = -1;
  }
}
void clear_incremental_temp_memory(TimingTable& table) { std::vector<hashref>().swap(incremental_alloc_memory(table)); }
void dump_delay_incremental_queue(const TimingTable& table, int step) { dump_queue(table, QueueKind::Delay, step); }
void dump_RAT_incremental_queue(const TimingTable& table, int step) { dump_queue(table, QueueKind::RAT, step); }

// ---- the named twins ----------------------------------------------------------------------
int insert_delay_incremental_queue_element_longest(uint64_t bucket, int slot, int rdd, int fdd, int rtd, int ftd,
                                                   int cd, int annotated, int step) {
  return insert_delay_incremental_queue_element(delaylongestgatepinhash, {bucket, slot}, rdd, fdd, rtd, ftd, cd,
                                                annotated, step);
}
int insert_delay_incremental_queue_element_shortest(uint64_t bucket, int slot, int rdd, int fdd, int rtd, int ftd,
                                                    int cd, int annotated, int step) {
  return insert_delay_incremental_queue_element(delayshortestgatepinhash, {bucket, slot}, rdd, fdd, rtd, ftd, cd,
                                                annotated, step);
}
int insert_RAT_incremental_queue_element_longest(uint64_t bucket, int slot, int rdd, int fdd, int rtd, int ftd, int cd,
                                                 int step) {
  return insert_RAT_incremental_queue_element(delaylongestgatepinhash, {bucket, slot}, rdd, fdd, rtd, ftd, cd, step);
}
int insert_RAT_incremental_queue_element_shortest(uint64_t bucket, int slot, int rdd, int fdd, int rtd, int ftd,
                                                  int cd, int step) {
  return insert_RAT_incremental_queue_element(delayshortestgatepinhash, {bucket, slot}, rdd, fdd, rtd, ftd, cd, step);
}
void quicksort_delay_incremental_queue_longest(uint64_t first, uint64_t last) {
  sort_delay_incremental_queue(delaylongestgatepinhash, first, last);
}
void quicksort_delay_incremental_queue_shortest(uint64_t first, uint64_t last) {
  sort_delay_incremental_queue(delayshortestgatepinhash, first, last);
}
void quicksort_RAT_incremental_queue_longest(uint64_t first, uint64_t last) {
  sort_RAT_incremental_queue(delaylongestgatepinhash, first, last);
}
void quicksort_RAT_incremental_queue_shortest(uint64_t first, uint64_t last) {
  sort_RAT_incremental_queue(delayshortestgatepinhash, first, last);
}
void clear_delay_incremental_update_queue_longest(int /*step*/) { clear_delay_incremental_update_queue(delaylongestgatepinhash); }
void clear_delay_incremental_update_queue_shortest(int /*step*/) {
  clear_delay_incremental_update_queue(delayshortestgatepinhash);
}
void clear_RAT_incremental_update_queue_longest() { clear_RAT_incremental_update_queue(delaylongestgatepinhash); }
void clear_RAT_incremental_update_queue_shortest() { clear_RAT_incremental_update_queue(delayshortestgatepinhash); }
void clear_incremental_temp_memory_longest() { clear_incremental_temp_memory(delaylongestgatepinhash); }
void clear_incremental_temp_memory_shortest() { clear_incremental_temp_memory(delayshortestgatepinhash); }
void dump_delay_incremental_queue_longest(int step) { dump_delay_incremental_queue(delaylongestgatepinhash, step); }
void dump_delay_incremental_queue_shortest(int step) { dump_delay_incremental_queue(delayshortestgatepinhash, step); }
void dump_RAT_incremental_queue_longest(int step) { dump_RAT_incremental_queue(delaylongestgatepinhash, step); }
void dump_RAT_incremental_queue_shortest(int step) { dump_RAT_incremental_queue(delayshortestgatepinhash, step); }
