// Dense numbers 0..n-1 of the used components of a flow step, in table order (bucket, then
// slot), with the way back. Built for each run, so that edits in between never leave a stale
// number.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct component_numbering {
  std::vector<hashref> components;  // number -> component
  void build(int step);
  // The number of a component, ~0u for an unused or unknown slot.
  uint32_t id(hashref c) const {
    if (c.slot < 0 || c.bucket + 1 >= base_.size()) return ~0u;
    const uint64_t p = base_[c.bucket] + uint64_t(c.slot);
    return p < base_[c.bucket + 1] ? idof_[p] : ~0u;
  }
  size_t size() const { return components.size(); }

 private:
  std::vector<uint64_t> base_;  // per bucket: position of its first slot
  std::vector<uint32_t> idof_;  // per slot position
};
