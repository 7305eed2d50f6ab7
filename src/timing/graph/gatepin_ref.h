// Gatepin references inside the per-gatepin timing records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "netlist/tables/keyed_table.h"

using gatepinref = compact_hashref;

// 4 bytes for a reference that nearly every pin's record holds several of (the timing
// records' predecessors and successors). A bucket below 2^26 with a slot below 32, which
// covers every slot of a table of up to tens of millions of records, sits in the word
// itself; any other value (a deep bucket, a marker with a negative slot) is kept once in a
// process-wide list of such values, and the word holds its place there. Every value is
// kept exactly and has one word, so words compare as their references do.
class packed_hashref {
 public:
  packed_hashref() = default;
  packed_hashref(hashref r) : word_(encode(uint64_t(r.bucket), r.slot)) {}  // NOLINT
  packed_hashref(compact_hashref r) : word_(encode(r.bucket, r.slot)) {}  // NOLINT
  operator compact_hashref() const { return (word_ & SPILLED) ? spilled(word_) : compact_hashref(word_ >> SLOTBITS, int32_t(word_ & SLOTMASK)); }  // NOLINT
  operator hashref() const { return hashref(compact_hashref(*this)); }  // NOLINT
  bool none() const { return (word_ & SPILLED) ? spilled(word_).none() : (word_ >> SLOTBITS) == 0; }
  friend bool operator==(packed_hashref a, packed_hashref b) { return a.word_ == b.word_; }
  friend bool operator!=(packed_hashref a, packed_hashref b) { return a.word_ != b.word_; }
  friend bool operator==(packed_hashref a, compact_hashref b) { return compact_hashref(a) == b; }
  friend bool operator!=(packed_hashref a, compact_hashref b) { return compact_hashref(a) != b; }
  friend bool operator==(compact_hashref a, packed_hashref b) { return a == compact_hashref(b); }
  friend bool operator!=(compact_hashref a, packed_hashref b) { return a != compact_hashref(b); }
  friend bool operator==(packed_hashref a, const hashref& b) { return hashref(a) == b; }
  friend bool operator!=(packed_hashref a, const hashref& b) { return hashref(a) != b; }

  static constexpr uint32_t SLOTBITS = 5;
  static constexpr uint32_t SLOTMASK = (1u << SLOTBITS) - 1;
  static constexpr uint32_t SPILLED = 1u << 31;
  // Values kept in the process-wide list so far.
  static size_t spilled_count();

 private:
  // Inline, since the walks store a reference per pin and arc; the list only off the fast path.
  __attribute__((always_inline)) static uint32_t encode(uint64_t bucket, int64_t slot) {
    if (__builtin_expect(bucket < (uint64_t(1) << (31 - SLOTBITS)) && slot >= 0 && slot <= int64_t(SLOTMASK), 1))
      return uint32_t(bucket << SLOTBITS) | uint32_t(slot);
    return spill(compact_hashref(uint32_t(bucket), int32_t(slot)));
  }
  static uint32_t spill(compact_hashref r);
  static compact_hashref spilled(uint32_t word);

  uint32_t word_ = 0;
};
static_assert(sizeof(packed_hashref) == 4, "a packed reference takes the room of an index");
