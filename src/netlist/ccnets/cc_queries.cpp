#include "netlist/ccnets/cc_queries.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

namespace {

const std::vector<int64_t>* reverse_ports(hashref component, int step) {
  const TopModuleComponentsTable& t = topmodulecomponentshash[step];
  if (!t.built()) {
    print_error("ERROR: Module Ports Reverse Component Hash is Empty!\n");
    return nullptr;
  }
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

namespace {

// The marks last made for each step with the change counts of the two tables they were read
// from: the spreading loop measures its wirelength every iteration over tables that stay as
// they are, and a mark of a large design costs a name look-up per listed component.
struct port_listed_marks {
  uint64_t reversechanges = 0, componentchanges = 0;
  size_t components = 0;
  std::shared_ptr<const std::vector<char>> listed;
};
std::mutex portlistedmarksmutex;
per_flow_step<port_listed_marks> portlistedmarks;

std::shared_ptr<const std::vector<char>> mark_port_listed(int step) {
  const auto& components = design[step].components;
  auto listed = std::make_shared<std::vector<char>>(components.record_numbers(), 0);
  // The names are looked up side by side over fixed parts of the table's buckets; the numbers
  // found are marked after.
  TopModuleComponentsTable& t = topmodulecomponentshash[step];
  constexpr long kParts = 64;
  const uint64_t buckets = t.bucketcount() + 1;
  std::vector<std::vector<uint32_t>> found(kParts);
  const int threads = int(std::min<uint64_t>(uint64_t(std::max(1, maxthreads)), 1 + t.count() / 8192));
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads) if (threads > 1)
  for (long part = 0; part < kParts; ++part)
    t.for_each_in(buckets * uint64_t(part) / kParts, buckets * uint64_t(part + 1) / kParts,
                  [&](hashref, const auto& sl) {
                    hashref c;
                    if (components.find(sl.name, c)) found[size_t(part)].push_back(components.record_number(c));
                  });
  for (const std::vector<uint32_t>& part : found)
    for (const uint32_t i : part)
      if (i < listed->size()) (*listed)[i] = 1;
  return listed;
}

}  // namespace

PortListedComponents::PortListedComponents(int step) : step_(step), all_(!topmodulecomponentshash[step].built()) {
  if (all_) return;
  const uint64_t reversechanges = topmodulecomponentshash[step].changes();
  const auto& components = design[step].components;
  const uint64_t componentchanges = components.changes();
  const size_t numbers = components.record_numbers();
  std::lock_guard<std::mutex> lock(portlistedmarksmutex);
  port_listed_marks& m = portlistedmarks[size_t(step)];
  if (!m.listed || m.reversechanges != reversechanges || m.componentchanges != componentchanges ||
      m.components != numbers) {
    m.listed = mark_port_listed(step);
    m.reversechanges = reversechanges;
    m.componentchanges = componentchanges;
    m.components = numbers;
  }
  listed_ = m.listed;
}

bool PortListedComponents::may_be_listed(hashref component) const {
  if (all_) return true;
  const uint32_t i = design[step_].components.record_number(component);
  return i >= listed_->size() || (*listed_)[i];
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
