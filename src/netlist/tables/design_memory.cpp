// The memory accounts of the design tables of a flow step, part by part: each table's records
// (the pool's whole room, reserved or used), its bucket index, its name store, and what the
// records own on the heap.
#include <cstdint>

#include "netlist/tables/design_tables.h"
#include "shell/memory_accounts.h"

namespace {

// The bucket heads, grown bits and slot positions with their name tags: every bucket has
// its depth's run of positions (runs a grown bucket left behind are not counted).
template <class Rec>
size_t index_bytes(const KeyedTable<Rec>& t) {
  if (!t.built()) return 0;
  const uint64_t n = t.bucketcount();
  size_t slots = 0;
  for (uint64_t b = 0; b <= n; ++b) slots += size_t(t.depth(b));
  return slots * (sizeof(uint32_t) + sizeof(uint8_t)) + t.head_bytes() + size_t(n / 64 + 1) * sizeof(uint64_t);
}

template <class Rec>
size_t record_bytes(const KeyedTable<Rec>& t) {
  return t.record_room() * sizeof(typename KeyedTable<Rec>::Slot);
}

template <class Rec>
size_t name_bytes(const KeyedTable<Rec>& t) {
  return t.name_bytes();
}

// Records, index and names of a table: the parts every table has.
template <class Rec>
void add_table_parts(const KeyedTable<Rec>& t, MemoryParts& parts) {
  parts.add("records", record_bytes(t));
  parts.add("index", index_bytes(t));
  parts.add("names", name_bytes(t));
}

// What a keyed table's used records own, summed by `owned`.
template <class Rec, class Owned>
size_t owned_by_records(const KeyedTable<Rec>& t, Owned owned) {
  size_t bytes = 0;
  t.for_each([&](hashref, const typename KeyedTable<Rec>::Slot& sl) { bytes += owned(sl.rec); });
  return bytes;
}

template <class R>
size_t list_bytes(const basic_hashref_list<R>& l) { return l.items.heap_bytes(); }

size_t flatconns_bytes(const gatepinflatconns_ptr& p) {
  return p ? sizeof(gatepinflatconns_record) + p->gatepins.size() * (2 * sizeof(compact_hashref) + sizeof(int)) : 0;
}

void gatepin_bytes(int step, MemoryParts& parts) {
  const auto& t = design[step].gatepins;
  add_table_parts(t, parts);
  parts.add("connection lists", owned_by_records(t, [](const GatepinRec& g) { return list_bytes(g.cons); }));
  parts.add("flat connection lists", owned_by_records(t, [](const GatepinRec& g) {
              return flatconns_bytes(g.flatconns[0]) + flatconns_bytes(g.flatconns[1]);
            }));
  parts.add("connection delays", owned_by_records(t, [](const GatepinRec& g) {
              const gatepin_extras* x = g.extras.get();
              return x ? sizeof(gatepin_extras) + x->delays.capacity() * sizeof(connection_delay) : 0;
            }));
}

void component_bytes(int step, MemoryParts& parts) {
  const auto& t = design[step].components;
  add_table_parts(t, parts);
  parts.add("pin lists", owned_by_records(t, [](const ComponentRec& c) {
              return c.pingatepins.heap_bytes() + c.mlpingatepins.capacity() * sizeof(hashref);
            }));
}

void module_bytes(int step, MemoryParts& parts) {
  const auto& t = design[step].modules;
  add_table_parts(t, parts);
  parts.add("instance names", owned_by_records(t, [](const ModuleRec& m) {
              return owned_bytes(m.instancename) + owned_bytes(m.hierarchyname);
            }));
  parts.add("member lists", owned_by_records(t, [](const ModuleRec& m) {
              return list_bytes(m.components) + list_bytes(m.gatepins) + list_bytes(m.submodules);
            }));
  parts.add("ports", owned_by_records(t, [](const ModuleRec& m) {
              size_t b = m.ports.capacity() * sizeof(ModulePortEntry);
              for (const ModulePortEntry& p : m.ports) b += owned_bytes(p.name);
              if (m.porttable) b += sizeof(PortTable) + record_bytes(*m.porttable) + index_bytes(*m.porttable) +
                                    name_bytes(*m.porttable);
              return b;
            }));
}

void net_parts(const KeyedTable<NetRec>& t, MemoryParts& parts) {
  add_table_parts(t, parts);
  parts.add("connection lists", owned_by_records(t, [](const NetRec& n) { return list_bytes(n.gatepins); }));
}

void net_bytes(int step, MemoryParts& parts) { net_parts(design[step].nets, parts); }
void specialnet_bytes(int step, MemoryParts& parts) { net_parts(design[step].specialnets, parts); }

[[maybe_unused]] const bool registered = add_memory_account(10, "gatepin table", gatepin_bytes) &&
                                         add_memory_account(11, "component table", component_bytes) &&
                                         add_memory_account(12, "module table", module_bytes) &&
                                         add_memory_account(13, "net table", net_bytes) &&
                                         add_memory_account(14, "special net table", specialnet_bytes);

}  // namespace
