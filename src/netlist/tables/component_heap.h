// Max-heap of components by a signed key, with a reverse lookup (a component side table)
// giving each component's node in constant time. One heap at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"

struct componentheap_record {
  int64_t key = 0;
  hashref component;
};

// Node 0 is a placeholder; nodes 1..size-1 hold the heap. Empty: no entries.
extern std::vector<componentheap_record> componentheap;
extern SideTable<uint64_t> componentheaplookup;
inline uint64_t componentheapsize() { return componentheap.size(); }

void init_componentheap();
void clear_componentheap();
void init_componentheaplookup(int step);
void clear_componentheaplookup();
inline uint64_t heap_parent(uint64_t i) { return i / 2; }
void componentheap_insert(int64_t key, hashref component);
// Root key and component, removed; 0 with the message on an empty heap.
int64_t componentheap_extract_max(hashref& component);
int64_t componentheap_maximum(hashref& component);
void componentheap_heapify(uint64_t i);
// -1 with a message when the heap is empty or the node is out of range.
int componentheap_direct_delete(uint64_t node);
// 1 when the first node (pre-order from start) with that key was removed.
int componentheap_delete(uint64_t start, int64_t key);
void dump_componentheap(int step);
