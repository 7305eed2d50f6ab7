#include "timing/graph/gatepin_ref.h"

#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {
// The references that do not fit in a packed word, in the order they were first stored: a
// place never changes, so a word stays valid for the life of the process. Few or none on any
// real design; the lock keeps stores from several threads apart.
struct SpilledRefs {
  std::mutex lock;
  std::vector<compact_hashref> refs;
  std::unordered_map<uint64_t, uint32_t> place;
};
SpilledRefs& spilled_refs() {
  static SpilledRefs* list = new SpilledRefs;  // outlives every static table that holds words
  return *list;
}
uint64_t spill_key(compact_hashref r) { return (uint64_t(r.bucket) << 32) | uint32_t(r.slot); }
}  // namespace

uint32_t packed_hashref::spill(compact_hashref r) {
  SpilledRefs& s = spilled_refs();
  std::lock_guard<std::mutex> hold(s.lock);
  auto found = s.place.find(spill_key(r));
  if (found != s.place.end()) return SPILLED | found->second;
  if (s.refs.size() >= SPILLED) throw std::bad_alloc();
  const uint32_t k = uint32_t(s.refs.size());
  s.refs.push_back(r);
  s.place.emplace(spill_key(r), k);
  return SPILLED | k;
}

compact_hashref packed_hashref::spilled(uint32_t word) {
  SpilledRefs& s = spilled_refs();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.refs[word & ~SPILLED];
}

size_t packed_hashref::spilled_count() {
  SpilledRefs& s = spilled_refs();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.refs.size();
}
