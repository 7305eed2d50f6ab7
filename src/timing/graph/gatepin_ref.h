// A gatepin reference inside the per-gatepin timing records.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"

// 8 bytes where a hashref takes 12: the timing records hold one per gatepin and more.
struct gatepinref {
  uint32_t bucket = 0;  // 0 = none
  int32_t slot = 0;
  gatepinref() = default;
  gatepinref(hashref r) : bucket(uint32_t(r.bucket)), slot(r.slot) {}
  operator hashref() const { return hashref{bucket, slot}; }
  bool none() const { return bucket == 0; }
};
inline bool operator==(gatepinref a, gatepinref b) { return a.bucket == b.bucket && a.slot == b.slot; }
inline bool operator!=(gatepinref a, gatepinref b) { return !(a == b); }
