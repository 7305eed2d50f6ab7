// The memory account of the timing library: cells at every corner, their pins, timing groups
// and the tables of their arcs (index vectors and values), current vectors included.
#include <memory>
#include <string>
#include <vector>

#include "shell/memory_accounts.h"
#include "timing/library/timing_library.h"

namespace {

template <class T>
size_t vector_bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

size_t string_bytes(const std::unique_ptr<std::string>& s) { return s ? sizeof(std::string) + owned_bytes(*s) : 0; }

size_t vectorset_bytes(const std::unique_ptr<timinghash_ccsvectorset_record>& set) {
  if (!set) return 0;
  size_t b = sizeof(*set) + vector_bytes(set->vectors) + vector_bytes(set->inputslewstarts);
  for (const auto& v : set->vectors)
    if (v)
      b += sizeof(*v) + vector_bytes(v->timevalues) + vector_bytes(v->currentvalues) + vector_bytes(v->thresholdtimes) +
           vector_bytes(v->thresholdvoltages);
  return b;
}

size_t arc_bytes(const timinghash_arc_record& a) {
  size_t b = vector_bytes(a.indexvalues) + vector_bytes(a.indexletters) + vector_bytes(a.values);
  for (const auto& index : a.indexvalues) b += vector_bytes(index);
  return b;
}

size_t pin_bytes(const timinghash_pin_record& p) {
  size_t b = sizeof(p) + vector_bytes(p.containers) + string_bytes(p.function) + vector_bytes(p.cover);
  if (p.risecapacitancerange) b += 2 * sizeof(double);
  if (p.fallcapacitancerange) b += 2 * sizeof(double);
  for (const timinghash_arccontainer_record& c : p.containers) {
    b += vector_bytes(c.arcs) + vector_bytes(c.arcnames) + string_bytes(c.sdfcond) + string_bytes(c.when) +
         vectorset_bytes(c.outputcurrentrise) + vectorset_bytes(c.outputcurrentfall);
    for (const timinghash_arc_record& a : c.arcs) b += arc_bytes(a);
    for (const std::string& name : c.arcnames) b += owned_bytes(name);
  }
  return b;
}

void library_bytes(int, MemoryParts& parts) {
  size_t bytes = vector_bytes(timinghash);
  for (const std::vector<timinghash_slot>& bucket : timinghash) {
    bytes += vector_bytes(bucket);
    for (const timinghash_slot& cell : bucket) {
      bytes += vector_bytes(cell.corners) + vector_bytes(cell.seqgroup.attributecodes) +
               vector_bytes(cell.seqgroup.attributevalues);
      for (const auto& corner : cell.corners) {
        if (!corner) continue;
        bytes += sizeof(*corner) + vector_bytes(corner->pins) + vector_bytes(corner->leakage);
        for (const auto& pin : corner->pins)
          if (pin) bytes += pin_bytes(*pin);
      }
    }
  }
  parts.add("cells, pins and arcs", bytes);
}

[[maybe_unused]] const bool registered = add_memory_account(20, "timing library", library_bytes);

}  // namespace
