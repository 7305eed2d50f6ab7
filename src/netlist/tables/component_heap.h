// Max-heap of components by a signed key, with a reverse lookup (a component side table)
// giving each component's node in constant time. One heap at a time. The same heap discipline
// over dense ids, with the positions in an array indexed by id, serves engines that number
// their components (`id_heap`): both yield equal keys in the same order.
#pragma once

#include <cstdint>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"

// Node 0 of a heap array is a placeholder; nodes 1..size-1 hold the heap. The sifts below work on
// the array's nodes through two functions: `key`(record) orders them, `place`(node, record)
// writes a record to a node and keeps whatever follows the records (a reverse lookup) current.
// Every heap moves its nodes through them, so equal keys come out in one order everywhere.

// Record rec, meant for node `node`, goes up past every parent of a smaller key.
template <class Rec, class Key, class Place>
void heap_rise_at(Rec* h, uint64_t node, const Rec rec, Key key, Place place) {
  const auto k = key(rec);
  while (node > 1 && key(h[node / 2]) < k) {
    place(node, h[node / 2]);
    node /= 2;
  }
  place(node, rec);
}

// Record rec, meant for node i, sinks below every child of larger key, each such child moving up
// once; on equal keys of the two children the left one rises. `written`: rec is at node i
// already, and is not written again when it stays there.
template <class Rec, class Key, class Place>
void heap_sink_at(Rec* h, uint64_t size, uint64_t i, const Rec rec, Key key, Place place, bool written) {
  const uint64_t start = i;
  const auto k = key(rec);
  for (;;) {
    const uint64_t l = 2 * i, r = l + 1;
    // The grandchildren lie side by side, and so do the great-grandchildren: asked for now, they
    // arrive while the levels above them are compared, so a sink through a heap larger than the
    // caches (a deletion near the root) overlaps the misses of its next levels.
    if (4 * i + 3 < size) {
      __builtin_prefetch(h + 4 * i);
      __builtin_prefetch(h + 4 * i + 3);
    }
    if (8 * i + 7 < size) {
      __builtin_prefetch(h + 8 * i);
      __builtin_prefetch(h + 8 * i + 3);
      __builtin_prefetch(h + 8 * i + 4);
      __builtin_prefetch(h + 8 * i + 7);
    }
    uint64_t largest = i;
    auto v = k;
    if (l < size && key(h[l]) > v) largest = l, v = key(h[l]);
    if (r < size && key(h[r]) > v) largest = r;
    if (largest == i) break;
    place(i, h[largest]);
    i = largest;
  }
  if (i != start || !written) place(i, rec);
}

// Record rec put at node i, which lies inside the heap, where it may belong above as well as below.
template <class Rec, class Key, class Place>
void heap_settle_at(Rec* h, uint64_t size, uint64_t i, const Rec rec, Key key, Place place) {
  if (i > 1 && key(rec) > key(h[i / 2])) heap_rise_at(h, i, rec, key, place);
  else heap_sink_at(h, size, i, rec, key, place, false);
}

namespace heap_detail {
template <class Rec>
auto record_key() {
  return [](const Rec& r) { return r.key; };
}
// The vector heaps' `place` is told each record's new node after the record is written there.
template <class Rec, class Place>
auto write_then(std::vector<Rec>& h, Place& place) {
  return [&h, &place](uint64_t n, const Rec& r) {
    h[n] = r;
    place(n, h[n]);
  };
}
}  // namespace heap_detail

// The same sifts over a vector holding nodes 0..size-1, ordered by the records' `key`; `place`
// (node, record) is told each record's new node, so that a reverse lookup follows the moves.
template <class Rec, class Place>
void heap_rise(std::vector<Rec>& h, uint64_t node, Place place) {
  heap_rise_at(h.data(), node, h[node], heap_detail::record_key<Rec>(), heap_detail::write_then(h, place));
}

template <class Rec, class Place>
void heap_sink(std::vector<Rec>& h, uint64_t i, Place place) {
  heap_sink_at(h.data(), h.size(), i, h[i], heap_detail::record_key<Rec>(), heap_detail::write_then(h, place), false);
}

// Removes node i (1 <= i < size): the last record takes its place and rises or sinks.
template <class Rec, class Place>
void heap_remove(std::vector<Rec>& h, uint64_t i, Place place) {
  const bool last = i == h.size() - 1;
  const Rec moved = h.back();
  h.pop_back();
  if (last) return;
  heap_settle_at(h.data(), h.size(), i, moved, heap_detail::record_key<Rec>(), heap_detail::write_then(h, place));
}

// Ids 0..n-1 by key; every id at most once.
template <class Key>
class id_heap {
 public:
  struct record {
    Key key;
    uint32_t id;
  };
  // Empty, for ids 0..ids-1 (an emptied heap has every position 0 already).
  void reset(size_t ids) {
    for (size_t n = 1; n < heap_.size(); ++n) node_[heap_[n].id] = 0;
    heap_.assign(1, record{});
    node_.resize(ids, 0);
  }
  bool empty() const { return heap_.size() < 2; }
  bool holds(uint32_t id) const { return node_[id] != 0; }
  uint32_t top() const { return heap_[1].id; }  // the heap must not be empty
  void insert(Key key, uint32_t id) {
    heap_.push_back({key, id});
    heap_rise(heap_, heap_.size() - 1, mark());
  }
  // The root's id and key, removed; the heap must not be empty.
  Key extract_max(uint32_t& id) {
    const record root = heap_[1];
    id = root.id;
    node_[id] = 0;
    heap_remove(heap_, 1, mark());
    return root.key;
  }
  // Removed and inserted again with the new key, as the component heap re-keys.
  void rekey(uint32_t id, Key key) {
    heap_remove(heap_, node_[id], mark());
    insert(key, id);
  }

 private:
  auto mark() {
    return [this](uint64_t n, const record& r) { node_[r.id] = uint32_t(n); };
  }
  std::vector<record> heap_;
  std::vector<uint32_t> node_;  // id -> its node, 0 outside the heap
};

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
