#include "netlist/tables/component_heap.h"

#include <cstdio>

#include "shell/messages.h"

std::vector<componentheap_record> componentheap;
SideTable<uint64_t> componentheaplookup(SideTableKind::Component, 0);

namespace {
void place(uint64_t node, const componentheap_record& rec) {
  if (componentheaplookup.exists()) componentheaplookup[rec.component] = node;
}

void forget(hashref component) {
  if (componentheaplookup.exists()) componentheaplookup[component] = 0;
}

void make_empty() { std::vector<componentheap_record>().swap(componentheap); }
}  // namespace

void init_componentheap() { componentheap.clear(); }
void clear_componentheap() { make_empty(); }

void init_componentheaplookup(int step) { componentheaplookup.build_like(design[step].components, step); }
void clear_componentheaplookup() { componentheaplookup.clear(); }

void componentheap_insert(int64_t key, hashref component) {
  if (componentheap.empty()) componentheap.push_back(componentheap_record{});
  componentheap.push_back({key, component});
  heap_rise(componentheap, componentheap.size() - 1, place);
}

int64_t componentheap_maximum(hashref& component) {
  if (componentheap.size() < 2) {
    print_plain("ERROR: Component Heap is Empty - Cannot Obtain Maximum Heap Value!\n");
    return 0;
  }
  component = componentheap[1].component;
  return componentheap[1].key;
}

void componentheap_heapify(uint64_t i) {
  if (i >= 1 && i < componentheap.size()) heap_sink(componentheap, i, place);
}

int64_t componentheap_extract_max(hashref& component) {
  if (componentheap.size() < 2) {
    print_plain("ERROR: Component Heap is Empty - Cannot Extract Maximum Heap Value!\n");
    return 0;
  }
  const componentheap_record root = componentheap[1];
  component = root.component;
  forget(root.component);
  if (componentheap.size() == 2) {
    make_empty();
    return root.key;
  }
  heap_remove(componentheap, 1, place);
  return root.key;
}

int componentheap_direct_delete(uint64_t node) {
  if (componentheap.size() < 2) {
    print_plain("ERROR: Component Heap is Empty - Cannot Delete!\n");
    return -1;
  }
  if (node == 0 || node >= componentheap.size()) {
    print_plain("ERROR: Node %lu Exceeds Heap Size - Cannot Delete\n", (unsigned long)node);
    return -1;
  }
  forget(componentheap[node].component);
  if (componentheap.size() == 2) {
    make_empty();
    return 0;
  }
  heap_remove(componentheap, node, place);
  return 0;
}

int componentheap_delete(uint64_t start, int64_t key) {
  if (componentheap.size() < 2) {
    print_plain("ERROR: Component Heap is Empty - Cannot Delete!\n");
    return 0;
  }
  // Pre-order search; subtrees whose root is below the key cannot hold it.
  std::vector<uint64_t> stack{start};
  while (!stack.empty()) {
    const uint64_t i = stack.back();
    stack.pop_back();
    if (i == 0 || i >= componentheap.size() || componentheap[i].key < key) continue;
    if (componentheap[i].key == key) return componentheap_direct_delete(i) == 0 ? 1 : 0;
    stack.push_back(2 * i + 1);
    stack.push_back(2 * i);
  }
  return 0;
}

void dump_componentheap(int step) {
  print_divider_line();
  printf("Dumping Component Heap:\n");
  if (componentheap.size() < 2) printf("INFO: Component Heap is Empty.\n");
  for (uint64_t i = 1; i < componentheap.size(); ++i) {
    const auto& rec = componentheap[i];
    const auto& t = design[step].components;
    printf("Node %lu: Value: %ld, Component: %s (%lu, %d)\n", (unsigned long)i, (long)rec.key,
           t.valid(rec.component) ? t.name(rec.component).c_str() : "", (unsigned long)rec.component.bucket,
           rec.component.slot);
    const uint64_t back = componentheaplookup.exists() ? componentheaplookup[rec.component] : 0;
    printf("Reverse Lookup Node: %lu\n", (unsigned long)back);
    if (back != i) print_plain("ERROR: Inconsistent Component Heap Reverse Lookup Detected!\n");
  }
  print_divider_line();
}
