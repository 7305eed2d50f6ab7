#include "netlist/ccnets/cc_queries.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

bool reverse_port_index::current(int step) const {
  const auto& components = design[step].components;
  return reversechanges == topmodulecomponentshash[step].changes() && componentchanges == components.changes() &&
         numbers == components.record_numbers();
}

namespace {

std::mutex reverseindexmutex;
per_flow_step<std::shared_ptr<const reverse_port_index>> reverseindexes;
// The index last made per step, for the look-ups of the loops' threads without the lock. It is
// replaced only when a table changed, and no table changes while a loop reads it.
per_flow_step<std::atomic<const reverse_port_index*>> reverseindexnow;

std::shared_ptr<const reverse_port_index> make_reverse_index(int step) {
  const auto& components = design[step].components;
  auto x = std::make_shared<reverse_port_index>();
  x->reversechanges = topmodulecomponentshash[step].changes();
  x->componentchanges = components.changes();
  x->numbers = components.record_numbers();
  x->entry.assign(x->numbers, 0);
  // The names are looked up side by side over fixed parts of the table's buckets; the numbers
  // found are entered after, in bucket order.
  TopModuleComponentsTable& t = topmodulecomponentshash[step];
  constexpr long kParts = 64;
  const uint64_t buckets = t.bucketcount() + 1;
  std::vector<std::vector<std::pair<uint32_t, hashref>>> found(kParts);
  const int threads = int(std::min<uint64_t>(uint64_t(std::max(1, maxthreads)), 1 + t.count() / 8192));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
  for (long part = 0; part < kParts; ++part)
    t.for_each_in(buckets * uint64_t(part) / kParts, buckets * uint64_t(part + 1) / kParts,
                  [&](hashref r, const auto& sl) {
                    hashref c;
                    if (components.find(sl.name, c)) found[size_t(part)].emplace_back(components.record_number(c), r);
                  });
  for (const auto& part : found)
    for (const auto& [i, r] : part)
      if (i < x->entry.size()) {
        x->refs.push_back(r);
        x->entry[i] = uint32_t(x->refs.size());
      }
  return x;
}

}  // namespace

std::shared_ptr<const reverse_port_index> shared_reverse_index(int step) {
  std::lock_guard<std::mutex> lock(reverseindexmutex);
  std::shared_ptr<const reverse_port_index>& kept = reverseindexes[size_t(step)];
  if (!kept || !kept->current(step)) {
    kept = make_reverse_index(step);
    reverseindexnow[size_t(step)].store(kept.get(), std::memory_order_release);
  }
  return kept;
}

namespace {

const reverse_port_index* reverse_index(int step) {
  const reverse_port_index* x = reverseindexnow[size_t(step)].load(std::memory_order_acquire);
  if (x && x->current(step)) return x;
  return shared_reverse_index(step).get();
}

const std::vector<int64_t>* reverse_ports(hashref component, int step) {
  const TopModuleComponentsTable& t = topmodulecomponentshash[step];
  if (!t.built()) {
    // A design without top-level ports (a DEF without PINS) has no component on a port.
    if (topmodulemoduleportssize(step) == 0) return nullptr;
    print_error("ERROR: Module Ports Reverse Component Hash is Empty!\n");
    return nullptr;
  }
  const reverse_port_index* x = reverse_index(step);
  const uint32_t i = design[step].components.record_number(component);
  if (i < x->entry.size()) return x->entry[i] ? &t[x->refs[x->entry[i] - 1]] : nullptr;
  hashref r;
  if (!t.find(design[step].components.name(component), r)) return nullptr;
  return &t[r];
}

int port_direction(int step, int64_t port) {
  const auto& ports = moduleports_of_record(step);
  return port >= 0 && size_t(port) < ports.size() ? ports[size_t(port)].direction : -1;
}

// The ports of the component's reverse list whose list (of the kind given) holds a matching
// entry; a port listed twice is counted twice.
template <class Records, class Match>
uint64_t toplevel_pins(hashref component, int portdirection, const Records* records, Match match,
                       std::vector<uint64_t>& ports, int step) {
  const std::vector<int64_t>* list = reverse_ports(component, step);
  if (!list || !records) return 0;
  uint64_t n = 0;
  for (int64_t p : *list) {
    if (port_direction(step, p) != portdirection || size_t(p) >= records->size()) continue;
    for (const auto& e : (*records)[size_t(p)].cc)
      if (e.type == CC_ENTRY_COMPONENT && e.ref == component && match(e)) {
        ports.push_back(uint64_t(p));
        ++n;
        break;
      }
  }
  return n;
}

}  // namespace

uint64_t get_component_toplevel_pins(hashref component, int portdirection, int pindirection,
                                     std::vector<uint64_t>& ports, int step) {
  return toplevel_pins(
      component, portdirection, moduleportscc[step].get(),
      [&](const ccport_entry& e) { return e.direction == pindirection; }, ports, step);
}

uint64_t get_component_toplevel_pins_to_component_pin(hashref component, int libpin, int portdirection,
                                                      int pindirection, std::vector<uint64_t>& ports, int step) {
  return toplevel_pins(
      component, portdirection, moduleportsccp[step].get(),
      [&](const ccportp_entry& e) { return e.direction == pindirection && e.libpin == libpin; }, ports, step);
}

uint64_t get_component_toplevel_pins_to_component_pin(hashref component, int libpin, std::vector<uint64_t>& ports,
                                                      int step) {
  return get_component_toplevel_pins_to_component_pin(component, libpin, PORT_OUTPUT, LIBPIN_OUTPUT, ports, step);
}

PortListedComponents::PortListedComponents(int step) : step_(step), all_(!topmodulecomponentshash[step].built()) {
  if (!all_) index_ = shared_reverse_index(step);
}

bool PortListedComponents::may_be_listed(hashref component) const {
  if (all_) return true;
  const uint32_t i = design[step_].components.record_number(component);
  return i >= index_->entry.size() || index_->entry[i] != 0;
}

PortDrivers::PortDrivers(int step) : step_(step) {
  const auto& components = design[step].components;
  drives_.assign(components.record_numbers(), 0);
  const auto& records = moduleportsccp[step];
  if (!records) return;
  for (const auto& r : *records)
    for (const ccportp_entry& e : r.cc)
      if (e.type == CC_ENTRY_COMPONENT && e.direction == LIBPIN_OUTPUT) {
        const uint32_t i = components.record_number(e.ref);
        if (i < drives_.size()) drives_[i] = 1;
      }
}

bool PortDrivers::may_drive(hashref component) const {
  const uint32_t i = design[step_].components.record_number(component);
  return i < drives_.size() && drives_[i];
}

bool visit_unique_ccnets(int step, const std::function<void(const ccnet_record&)>& f) {
  if (!cccomponenthashp[step]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  if (CCstatep[step] != CC_GATEOUT) {
    print_error("ERROR: Improper CC Pins State!\n");
    return false;
  }
  const DesignStep& d = design[step];
  if (moduleportsccp[step]) {
    const auto& records = *moduleportsccp[step];
    const auto& names = moduleports_of_record(step);
    const uint64_t ports = std::min<uint64_t>(topmodulemoduleportssize(step), records.size());
    for (uint64_t i = 0; i < ports; ++i) {
      ccnet_record net;
      net.port = int64_t(i);
      int drivers = 0;
      for (const ccportp_entry& e : records[i].cc) {
        if (e.type != CC_ENTRY_COMPONENT) continue;
        net.pins.push_back(ccnet_pin{e.ref, e.libpin});
        drivers += e.direction == LIBPIN_OUTPUT;
      }
      if (drivers > 1)
        print_error("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d "
                    "Component CCs!\n",
                    i < names.size() ? names[i].name.c_str() : "", drivers);
      f(net);
    }
  }
  const CCComponentPTable& t = *cccomponenthashp[step];
  std::vector<uint64_t> driven;
  const PortListedComponents listed(step);
  // One record serves every net: its pin list keeps its room from one net to the next.
  ccnet_record net;
  d.components.for_each([&](hashref c, auto&) {
    const std::vector<ccpin_entry>& list = t[c].cc;
    if (list.empty()) return;
    const hashref lc = d.components[c].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    auto output = [&](int libpin) {
      return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() &&
             cell->pins[size_t(libpin)].direction == LIBPIN_OUTPUT;
    };
    size_t i = 0;
    while (i < list.size()) {
      // A group: the component on one of its output pins, then what that pin reaches.
      size_t end = i + 1;
      while (end < list.size() && !(list[end].component == c && output(list[end].libpin))) ++end;
      driven.clear();
      if (!listed.may_be_listed(c) || get_component_toplevel_pins_to_component_pin(c, list[i].libpin, driven, step) == 0) {
        net.driver = c;
        net.driverpin = list[i].libpin;
        net.pins.clear();
        for (size_t k = i; k < end; ++k) net.pins.push_back(ccnet_pin{list[k].component, list[k].libpin});
        f(net);
      }
      i = end;
    }
  });
  return true;
}

uint64_t get_total_unique_moduleportsccp_cccomponenthashp_nets(int step, uint64_t& pins) {
  uint64_t nets = 0, count = 0;
  const bool ok = visit_unique_ccnets(step, [&](const ccnet_record& net) {
    ++nets;
    // A port net counts the port's own pin besides its components.
    count += net.pins.size() + (net.port >= 0 ? 1 : 0);
  });
  if (!ok) return 0;
  pins = count;
  return nets;
}

uint64_t get_total_components(int step) { return design[step].components.count(); }

uint64_t get_total_placed_components(int step) {
  if (!cccomponenthash[step]) return 0;
  const CCComponentTable& t = *cccomponenthash[step];
  uint64_t n = 0;
  design[step].components.for_each([&](hashref c, auto&) { n += (t[c].state & CC_PLACED) != 0; });
  return n;
}

uint64_t get_total_components_in_rows(int step) {
  uint64_t n = 0;
  for (const rows_record& r : rows[step])
    for (const rows_element_record& e : r.elements) n += e.kind == ROWELEMENT_COMPONENT;
  return n;
}

uint64_t get_moduleports_size(int step) { return topmodulemoduleportssize(step); }
