#include "timing/graph/sdc_records.h"

#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "timing/graph/timing_tables.h"

// Records are made in raw chunk storage and never destroyed one by one.
static_assert(std::is_trivially_destructible<gatepin_sdc_record>::value, "pool records need no destructor");

// Zero until a chunk is made: the array costs no memory beyond the chunks in use.
gatepin_sdc_record* sdc_handle::chunks_[sdc_handle::CHUNKS];

namespace {
// The pool's free numbers and its size; never destroyed, since timing records may be released
// by the destructors of static tables at exit.
struct SdcPool {
  std::mutex lock;
  std::vector<uint32_t> free;  // numbers of released records, reused first
  uint32_t used = 0;           // numbers handed out so far
};
SdcPool& sdc_pool() {
  static SdcPool* pool = new SdcPool;
  return *pool;
}
}  // namespace

void sdc_handle::make() {
  reset();
  SdcPool& pool = sdc_pool();
  uint32_t k;
  {
    std::lock_guard<std::mutex> hold(pool.lock);
    if (!pool.free.empty()) {
      k = pool.free.back();
      pool.free.pop_back();
    } else {
      if (pool.used == CHUNK * CHUNKS) throw std::bad_alloc();
      k = pool.used++;
      // Raw storage, each record made when handed out: the pages of a chunk's unused part
      // are never touched (a small design has a few hundred constrained pins).
      if (!chunks_[k >> CHUNKBITS])
        chunks_[k >> CHUNKBITS] = static_cast<gatepin_sdc_record*>(::operator new(CHUNK * sizeof(gatepin_sdc_record)));
    }
  }
  index_ = k + 1;
  new (&record(index_)) gatepin_sdc_record{};
}

void sdc_handle::release() {
  SdcPool& pool = sdc_pool();
  std::lock_guard<std::mutex> hold(pool.lock);
  pool.free.push_back(index_ - 1);
  index_ = 0;
}

namespace {
delaygatepinhash_record* pin(TimingTable& table, hashref g) {
  return table.exists() && table.in_range(g) ? &table[g] : nullptr;
}

template <class F>
int store(TimingTable& table, hashref g, F&& write) {
  gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
  if (!sdc) return -1;
  write(table[g], *sdc);
  sdc->annotated = 1;
  return 0;
}
}  // namespace

gatepin_sdc_record* init_gatepin_SDC(TimingTable& table, hashref g) {
  if (!pin(table, g)) return nullptr;
  return &table.make_sdc(g);
}

void clear_gatepin_SDC(TimingTable& table, hashref g) {
  if (pin(table, g)) table.clear_sdc(g);
}

int insert_gatepin_SDC_wireload(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record&, gatepin_sdc_record& s) { s.wire_load = value; });
}

int insert_gatepin_SDC_pinload(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record&, gatepin_sdc_record& s) { s.pin_load = value; });
}

int insert_delaygatepinhash_rise_transition(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record& r, gatepin_sdc_record&) { r.rise_transition = value; });
}

int insert_delaygatepinhash_fall_transition(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record& r, gatepin_sdc_record&) { r.fall_transition = value; });
}

gatepin_sdc_record* init_gatepin_SDC_longest(hashref g) { return init_gatepin_SDC(delaylongestgatepinhash, g); }
gatepin_sdc_record* init_gatepin_SDC_shortest(hashref g) { return init_gatepin_SDC(delayshortestgatepinhash, g); }
void clear_gatepin_SDC_longest(hashref g) { clear_gatepin_SDC(delaylongestgatepinhash, g); }
void clear_gatepin_SDC_shortest(hashref g) { clear_gatepin_SDC(delayshortestgatepinhash, g); }
int insert_gatepin_SDC_wireload_longest(hashref g, double value) {
  return insert_gatepin_SDC_wireload(delaylongestgatepinhash, g, value);
}
int insert_gatepin_SDC_wireload_shortest(hashref g, double value) {
  return insert_gatepin_SDC_wireload(delayshortestgatepinhash, g, value);
}
int insert_gatepin_SDC_pinload_longest(hashref g, double value) {
  return insert_gatepin_SDC_pinload(delaylongestgatepinhash, g, value);
}
int insert_gatepin_SDC_pinload_shortest(hashref g, double value) {
  return insert_gatepin_SDC_pinload(delayshortestgatepinhash, g, value);
}
int insert_delaylongestgatepinhash_rise_transition(hashref g, double value) {
  return insert_delaygatepinhash_rise_transition(delaylongestgatepinhash, g, value);
}
int insert_delaylongestgatepinhash_fall_transition(hashref g, double value) {
  return insert_delaygatepinhash_fall_transition(delaylongestgatepinhash, g, value);
}
int insert_delayshortestgatepinhash_rise_transition(hashref g, double value) {
  return insert_delaygatepinhash_rise_transition(delayshortestgatepinhash, g, value);
}
int insert_delayshortestgatepinhash_fall_transition(hashref g, double value) {
  return insert_delaygatepinhash_fall_transition(delayshortestgatepinhash, g, value);
}
