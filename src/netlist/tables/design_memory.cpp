// The memory accounts of the design tables of a flow step: each table's records (the pool's
// whole room, reserved or used), its bucket index, and what its records own on the heap.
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
  return slots * (sizeof(uint32_t) + sizeof(uint8_t)) + size_t(n + 1) * 2 * sizeof(uint32_t) +
         size_t(n / 64 + 1) * sizeof(uint64_t);
}

// Records, index, and the names and lists the used records own (`owned` gives a record's).
template <class Rec, class Owned>
size_t table_bytes(const KeyedTable<Rec>& t, Owned owned) {
  size_t bytes = t.record_room() * sizeof(typename KeyedTable<Rec>::Slot) + index_bytes(t);
  t.for_each([&](hashref, const typename KeyedTable<Rec>::Slot& sl) { bytes += owned_bytes(sl.name) + owned(sl.rec); });
  return bytes;
}

size_t list_bytes(const hashref_list& l) { return l.items.capacity() * sizeof(hashref); }

size_t flatconns_bytes(const gatepinflatconns_ptr& p) {
  return p ? sizeof(gatepinflatconns_record) + p->gatepins.size() * (2 * sizeof(hashref) + sizeof(int)) : 0;
}

size_t gatepin_bytes(int step) {
  return table_bytes(design[step].gatepins, [](const GatepinRec& g) {
    size_t b = list_bytes(g.cons) + flatconns_bytes(g.flatconns[0]) + flatconns_bytes(g.flatconns[1]);
    if (g.extras) b += sizeof(gatepin_extras) + g.extras->delays.capacity() * sizeof(connection_delay);
    return b;
  });
}

size_t component_bytes(int step) {
  return table_bytes(design[step].components, [](const ComponentRec& c) {
    return (c.pingatepins.capacity() + c.mlpingatepins.capacity()) * sizeof(hashref);
  });
}

size_t module_bytes(int step) {
  return table_bytes(design[step].modules, [](const ModuleRec& m) {
    size_t b = owned_bytes(m.instancename) + owned_bytes(m.hierarchyname) + list_bytes(m.components) +
               list_bytes(m.gatepins) + list_bytes(m.submodules) + m.ports.capacity() * sizeof(ModulePortEntry);
    for (const ModulePortEntry& p : m.ports) b += owned_bytes(p.name);
    if (m.porttable) b += sizeof(PortTable) + table_bytes(*m.porttable, [](const OrderedPortRec&) { return size_t(0); });
    return b;
  });
}

size_t net_bytes(int step) {
  return table_bytes(design[step].nets, [](const NetRec& n) { return list_bytes(n.gatepins); });
}

size_t specialnet_bytes(int step) {
  return table_bytes(design[step].specialnets, [](const NetRec& n) { return list_bytes(n.gatepins); });
}

[[maybe_unused]] const bool registered = add_memory_account(10, "gatepin table", gatepin_bytes) &&
                                         add_memory_account(11, "component table", component_bytes) &&
                                         add_memory_account(12, "module table", module_bytes) &&
                                         add_memory_account(13, "net table", net_bytes) &&
                                         add_memory_account(14, "special net table", specialnet_bytes);

}  // namespace
