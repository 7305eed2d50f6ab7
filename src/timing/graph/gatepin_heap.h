// The gatepin max-heap of the levelisation, with a reverse lookup that gives each gatepin's
// heap position, so that a pin whose key changes is taken out and put back in logarithmic time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct gatepinheap_element {
  int64_t key = 0;
  uint64_t bucket = 0;
  int slot = 0;
};

// Elements from position 1 (the parent of i is i / 2); position 0 is a placeholder with key 0.
// Empty (no placeholder either) when the heap holds nothing.
extern std::vector<gatepinheap_element> gatepinheap;
// Elements including the placeholder: 0 when empty, 2 with one entry.
inline uint64_t gatepinheapsize() { return gatepinheap.size(); }

// Per gatepin its heap position, 0 when it is not in the heap. Null while absent.
extern std::unique_ptr<SideTable<uint64_t>> gatepinheaplookup;

void init_gatepinheap();
void clear_gatepinheap();
void init_gatepinheaplookup(int step);
void clear_gatepinheaplookup();

void gatepinheap_insert(int64_t key, uint64_t bucket, int slot);
// The largest key and its gatepin, removed; on an empty heap the message, 0 and bucket 0.
int64_t gatepinheap_extract_max(uint64_t& bucket, int& slot);
// The largest key; on an empty heap the message and 0.
int64_t gatepinheap_maximum();
// Removes the element at a heap position.
void gatepinheap_direct_delete(uint64_t position);
// Removes the first element with `key` found in the subtree of `position`: 1 when one was
// removed, else 0.
int gatepinheap_delete(uint64_t position, int64_t key);
// Heap position of a gatepin (0 when not in the heap or without a lookup).
uint64_t gatepinheap_position(hashref g);
void dump_gatepinheap();
