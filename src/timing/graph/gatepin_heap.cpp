#include "timing/graph/gatepin_heap.h"

#include <cstdio>

#include "netlist/tables/design_tables.h"
#include "shell/messages.h"

std::vector<gatepinheap_element> gatepinheap;
std::unique_ptr<SideTable<uint64_t>> gatepinheaplookup;

namespace {

uint64_t* lookup_entry(uint64_t bucket, int slot) {
  SideTable<uint64_t>* t = gatepinheaplookup.get();
  if (!t || bucket >= t->bucketcount() || slot < 0 || slot >= t->depth(bucket)) return nullptr;
  return &(*t)[hashref{bucket, slot}];
}

// Puts an element at a position and records the position in the lookup.
void place(uint64_t position, const gatepinheap_element& e) {
  gatepinheap[position] = e;
  if (uint64_t* l = lookup_entry(e.bucket, e.slot)) *l = position;
}

void forget(const gatepinheap_element& e) {
  if (uint64_t* l = lookup_entry(e.bucket, e.slot)) *l = 0;
}

void sift_up(uint64_t position) {
  const gatepinheap_element e = gatepinheap[position];
  // Equal keys do not move up: the earlier of two equal elements stays nearer the top.
  while (position > 1 && gatepinheap[position / 2].key < e.key) {
    place(position, gatepinheap[position / 2]);
    position /= 2;
  }
  place(position, e);
}

void sift_down(uint64_t position) {
  const uint64_t n = gatepinheap.size();
  for (;;) {
    uint64_t best = position;
    const uint64_t left = 2 * position, right = left + 1;
    // Strict comparisons: a child with a key equal to its parent's leaves the parent in place.
    if (left < n && gatepinheap[left].key > gatepinheap[best].key) best = left;
    if (right < n && gatepinheap[right].key > gatepinheap[best].key) best = right;
    if (best == position) return;
    const gatepinheap_element e = gatepinheap[position];
    place(position, gatepinheap[best]);
    place(best, e);
    position = best;
  }
}

// Takes the element at a valid position out: the last element fills the hole and moves up or
// down to where the order needs it (it may come from another subtree and be larger than the
// hole's parent).
void remove_at(uint64_t position) {
  forget(gatepinheap[position]);
  if (gatepinheap.size() <= 2) {
    clear_gatepinheap();
    return;
  }
  const uint64_t last = gatepinheap.size() - 1;
  if (position != last) {
    place(position, gatepinheap[last]);
    gatepinheap.pop_back();
    if (position > 1 && gatepinheap[position / 2].key < gatepinheap[position].key)
      sift_up(position);
    else
      sift_down(position);
  } else {
    gatepinheap.pop_back();
  }
}

}  // namespace

void init_gatepinheap() { std::vector<gatepinheap_element>().swap(gatepinheap); }
void clear_gatepinheap() { std::vector<gatepinheap_element>().swap(gatepinheap); }

void init_gatepinheaplookup(int step) {
  gatepinheaplookup = std::make_unique<SideTable<uint64_t>>(SideTableKind::Gatepin, 0, step);
  gatepinheaplookup->build_like(design[step].gatepins);
}
void clear_gatepinheaplookup() { gatepinheaplookup.reset(); }

void gatepinheap_insert(int64_t key, uint64_t bucket, int slot) {
  if (gatepinheap.empty()) gatepinheap.push_back(gatepinheap_element{});
  gatepinheap.push_back(gatepinheap_element{key, bucket, slot});
  sift_up(gatepinheap.size() - 1);
}

int64_t gatepinheap_extract_max(uint64_t& bucket, int& slot) {
  if (gatepinheap.size() < 2) {
    print_error("ERROR: Gatepin Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    bucket = 0;
    slot = 0;
    return 0;
  }
  const gatepinheap_element top = gatepinheap[1];
  remove_at(1);
  bucket = top.bucket;
  slot = top.slot;
  return top.key;
}

int64_t gatepinheap_maximum() {
  if (gatepinheap.size() < 2) {
    print_error("ERROR: Gatepin Heap is Empty - Cannot Obtain Maximum Heap Value!\n");
    return 0;
  }
  return gatepinheap[1].key;
}

void gatepinheap_direct_delete(uint64_t position) {
  if (gatepinheap.size() < 2) {
    print_error("ERROR: Gatepin Heap is Empty - Cannot Delete!\n");
    return;
  }
  if (position == 0 || position >= gatepinheap.size()) {
    print_error("ERROR: Node %lu Exceeds Heap Size - Cannot Delete\n", (unsigned long)position);
    return;
  }
  remove_at(position);
}

int gatepinheap_delete(uint64_t position, int64_t key) {
  if (gatepinheap.size() < 2) {
    print_error("ERROR: Gatepin Heap is Empty - Cannot Delete!\n");
    return 0;
  }
  // Only subtrees whose root key is at least `key` can hold it; the recursion is as deep as
  // the heap (logarithmic).
  struct Search {
    int64_t key;
    bool run(uint64_t p) {
      if (p == 0 || p >= gatepinheap.size()) return false;
      const int64_t k = gatepinheap[p].key;
      if (k == key) {
        remove_at(p);
        return true;
      }
      if (k < key) return false;
      return run(2 * p) || run(2 * p + 1);
    }
  };
  return Search{key}.run(position) ? 1 : 0;
}

uint64_t gatepinheap_position(hashref g) {
  const uint64_t* l = lookup_entry(g.bucket, g.slot);
  return l ? *l : 0;
}

void dump_gatepinheap() {
  print_divider_line();
  if (gatepinheap.size() < 2) {
    printf("INFO: Gatepin Heap is Empty.\n");
  } else {
    for (uint64_t p = 1; p < gatepinheap.size(); ++p) {
      const gatepinheap_element& e = gatepinheap[p];
      printf("Node %lu: Value: %ld (%lu, %d)\n", (unsigned long)p, (long)e.key, (unsigned long)e.bucket, e.slot);
      printf("Reverse Lookup Node: %lu\n", (unsigned long)gatepinheap_position(hashref{e.bucket, e.slot}));
    }
  }
  print_divider_line();
}
