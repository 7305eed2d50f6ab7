// The memory account of the RC nets of the setup and hold analyses of a flow step: each
// net's nodes, names, capacitors, resistors and stimuli, and the store's entry for it (what
// a net's analysis derives is made and dropped by the analyses and not counted).
#include "shell/memory_accounts.h"
#include "timing/interconnect/rc_net.h"

namespace {

template <class T>
size_t vector_bytes(const std::vector<T>& v) {
  return v.capacity() * sizeof(T);
}

void rcnet_bytes(int step, MemoryParts& parts) {
  size_t bytes = 0;
  for (int analysis : {RCNET_LONGEST, RCNET_SHORTEST}) {
    const rcnet_store& store = rcnets(analysis, step);
    store.for_each([&](hashref, const spefnet_record& net) {
      // The store's node for the net: its key, its pointer and the next link.
      bytes += sizeof(hashref) + 2 * sizeof(void*) + sizeof(spefnet_record) + vector_bytes(net.nodes) +
               owned_bytes(net.names) + vector_bytes(net.capacitors) + vector_bytes(net.resistors) +
               vector_bytes(net.supplies) + vector_bytes(net.initialconditions);
    });
  }
  parts.add("networks", bytes);
}

[[maybe_unused]] const bool registered = add_memory_account(40, "RC nets", rcnet_bytes);

}  // namespace
