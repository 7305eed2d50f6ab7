#include "netlist/ccnets/moduleport_extraction.h"

#include <omp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_duplicates.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_walks.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/netlist_listings.h"
#include "shell/messages.h"
#include "shell/shell_state.h"

// ---- one port ---------------------------------------------------------------------------------

namespace {

enum class Resolved { Appended, Skipped, NameError };

// A connected gatepin G of a port: a component pin becomes a component entry with its
// pin's direction, a submodule port a module-gatepin entry with the port's direction; a
// constant pin of a submodule is no entry.
Resolved resolve_port_entry(hashref g, int step, std::vector<ccport_entry>* list, std::vector<ccportp_entry>* listp,
                            uint64_t& appended) {
  const DesignStep& d = design[step];
  const auto& name = d.gatepins.name(g);
  const size_t cut = name.rfind('/');
  if (cut == std::string::npos) {
    print_plain("ERROR: Could not determine Component name for Gatepin Connection %s\n", name.c_str());
    return Resolved::NameError;
  }
  const std::string_view owner = std::string_view(name).substr(0, cut);
  std::string_view pin = std::string_view(name).substr(cut + 1);
  hashref c;
  if (d.components.find(owner, c)) {
    if (is_scanpinname(pin)) return Resolved::Skipped;
    const hashref lc = d.components[c].libcell;
    const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
    if (!cell) {
      print_error("ERROR: Cannot Identify Library Cell for Component %s!\n", std::string(owner).c_str());
      return Resolved::Skipped;
    }
    int libpin = -1;
    for (size_t k = 0; k < cell->pins.size() && libpin < 0; ++k)
      if (cell->pins[k].name == pin) libpin = int(k);
    if (libpin < 0) {
      print_error("ERROR: Cannot Find Library Pin %s in Library Cell %s\n", std::string(pin).c_str(),
                  get_libcell_name(lc.bucket, lc.slot).c_str());
      return Resolved::Skipped;
    }
    const int direction = cell->pins[size_t(libpin)].direction;
    if (list) append_moduleport_entry(*list, c, CC_ENTRY_COMPONENT, direction, appended);
    if (listp) append_moduleportp_entry(*listp, c, libpin, CC_ENTRY_COMPONENT, direction, appended);
    return Resolved::Appended;
  }
  hashref m;
  if (check_gatepin_is_direct_moduleport(step, g, m) == 1) {
    // An escaped port name may itself hold "/": the port is what follows the module's name.
    pin = std::string_view(name).substr(std::min(name.size(), d.modules.name(m).size() + 1));
    if (pin == "1'b1" || pin == "1'b0") return Resolved::Skipped;
    const long q = get_moduleport_index_from_gatepin(g, m, step);
    const auto& ports = d.modules[m].ports;
    if (q < 0 || size_t(q) >= ports.size()) {
      print_warning("WARNING: Cannot Find Module Port %s in Module %s (dotted module port?)\n",
                    std::string(pin).c_str(), d.modules.name(m).c_str());
      return Resolved::Skipped;
    }
    if (list) append_moduleport_entry(*list, g, CC_ENTRY_MODULEGATEPIN, ports[size_t(q)].direction, appended);
    if (listp) append_moduleportp_entry(*listp, g, int(q), CC_ENTRY_MODULEGATEPIN, ports[size_t(q)].direction, appended);
    return Resolved::Appended;
  }
  if (list) append_moduleport_entry(*list, g, CC_ENTRY_MODULEGATEPIN, 0, appended);
  if (listp) append_moduleportp_entry(*listp, g, 0, CC_ENTRY_MODULEGATEPIN, 0, appended);
  return Resolved::Appended;
}

}  // namespace

PortEntriesResult collect_port_entries(hashref module, uint64_t port, int step, std::vector<ccport_entry>* list,
                                       std::vector<ccportp_entry>* listp, uint64_t& appended) {
  const DesignStep& d = design[step];
  const auto& ports = d.modules[module].ports;
  if (port >= ports.size()) return PortEntriesResult::Done;
  const std::string key = d.modules.name(module) + "/" + ports[port].name;
  hashref g;
  if (!d.gatepins.find(key, g)) return PortEntriesResult::Done;
  const GatepinRec& gr = d.gatepins[g];
  if (!gr.cons.empty() && !gr.net.none()) {
    print_error("ERROR: Gatepin and Net Connections are not Mutually Exclusive for Gatepin %s (gpcons = %d, net = %d)\n",
                key.c_str(), 1, 1);
    return PortEntriesResult::MutualExclusion;
  }
  compact_hashref_list netmembers;
  const compact_hashref_list* source = &gr.cons;
  if (gr.cons.empty() && !gr.net.none()) {
    net_members_of(g, step, netmembers);
    source = &netmembers;
  }
  for (hashref h : *source) {
    if (h == g || !d.gatepins.valid(h)) continue;
    if (resolve_port_entry(h, step, list, listp, appended) == Resolved::NameError) return PortEntriesResult::NameError;
  }
  if (reachablecomponentsusespecialnets == 1 && specialnetnum(step) != 0) {
    // The special net of the port's wire; one made by an edit under another name is the
    // gatepin's own.
    hashref sn;
    if (!d.specialnets.find(key, sn) && !gr.specialnet.none() && d.specialnets.valid(gr.specialnet))
      sn = gr.specialnet;
    if (!sn.none() && d.specialnets.valid(sn))
      for (hashref h : d.specialnets[sn].gatepins) {
        if (!d.gatepins.valid(h)) continue;
        if (resolve_port_entry(h, step, list, listp, appended) == Resolved::NameError)
          return PortEntriesResult::NameError;
      }
  }
  return PortEntriesResult::Done;
}

void walk_port_module_gatepins(std::vector<ccport_entry>* list, std::vector<ccportp_entry>* listp,
                               const ReachContext& ctx, int step, uint64_t& appended) {
  const DesignStep& d = design[step];
  hashref_list found;
  std::vector<int> pins;
  // Entries appended here are components and are not walked again.
  if (list)
    for (size_t i = 0, n = list->size(); i < n; ++i) {
      if ((*list)[i].type != CC_ENTRY_MODULEGATEPIN) continue;
      const hashref g = (*list)[i].ref;
      for (int direction : {REACH_FANOUT, REACH_FANIN}) {
        reach_from_gatepin(ctx, ReachVariant::Components, g, direction, 0, found, nullptr, step);
        ctx.marks.reinit(step);
        const int pindirection = direction == REACH_FANOUT ? LIBPIN_INPUT : LIBPIN_OUTPUT;
        for (hashref c : found) append_moduleport_entry(*list, c, CC_ENTRY_COMPONENT, pindirection, appended);
        found.clear();
      }
    }
  if (listp)
    for (size_t i = 0, n = listp->size(); i < n; ++i) {
      if ((*listp)[i].type != CC_ENTRY_MODULEGATEPIN) continue;
      const hashref g = (*listp)[i].ref;
      for (int direction : {REACH_FANOUT, REACH_FANIN}) {
        reach_from_gatepin(ctx, ReachVariant::Pins, g, direction, 0, found, &pins, step);
        ctx.marks.reinit(step);
        const int pindirection = direction == REACH_FANOUT ? LIBPIN_INPUT : LIBPIN_OUTPUT;
        for (size_t k = 0; k < found.size(); ++k) {
          const hashref lc = d.components[found[k]].libcell;
          const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
          if (!cell || pins[k] < 0 || size_t(pins[k]) >= cell->pins.size())
            print_plain("ERROR: Invalid Library Pin stored for CC %s!\n", d.components.name(found[k]).c_str());
          append_moduleportp_entry(*listp, found[k], pins[k], CC_ENTRY_COMPONENT, pindirection, appended);
        }
        found.clear();
        pins.clear();
      }
    }
}

// ---- whole tables ---------------------------------------------------------------------------

namespace {

// Component entries of the port lists, in port and list order, with their port.
template <class Record>
void build_reverse_table(const std::vector<Record>& records, int step) {
  if (topmodulecomponentshash[step].built()) return;
  if (topmodulecomponentshashsize[step] != 0) init_topmodulecomponentshash(step, topmodulecomponentshashsize[step]);
  TopModuleComponentsTable& t = topmodulecomponentshash[step];
  if (!t.built()) return;
  const auto& components = design[step].components;
  for (size_t i = 0; i < records.size(); ++i)
    for (const auto& e : records[i].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      hashref r;
      // A full bucket reports itself (hasherror) and ends the table here.
      if (t.insert(components.name(e.ref), r, true) == InsertStatus::Full) return;
      t[r].push_back(int64_t(i));
    }
}

// The table kind a port extraction fills.
struct PortTableKind {
  bool pinlevel;
  bool exists(int step) const { return pinlevel ? moduleportsccp[step] != nullptr : moduleportscc[step] != nullptr; }
  void init(int step, uint64_t ports) const {
    if (pinlevel)
      init_moduleportsccp(step, ports);
    else
      init_moduleportscc(step, ports);
  }
  std::vector<ccport_entry>* list(int step, uint64_t i) const {
    return pinlevel ? nullptr : &(*moduleportscc[step])[i].cc;
  }
  std::vector<ccportp_entry>* listp(int step, uint64_t i) const {
    return pinlevel ? &(*moduleportsccp[step])[i].cc : nullptr;
  }
  size_t size(int step, uint64_t i) const {
    return pinlevel ? (*moduleportsccp[step])[i].cc.size() : (*moduleportscc[step])[i].cc.size();
  }
  void remove_duplicates(int step, uint64_t i) const {
    if (pinlevel)
      remove_moduleportsccp_connected_components_duplicates(i, step);
    else
      remove_moduleportscc_connected_components_duplicates(i, step);
  }
  // Entries that lead into the netlist beyond the port (submodule ports and wires): only
  // these are walked further.
  uint64_t module_gatepin_entries(int step, uint64_t ports) const {
    uint64_t n = 0;
    for (uint64_t i = 0; i < ports; ++i) {
      if (pinlevel) {
        for (const ccportp_entry& e : *listp(step, i)) n += e.type == CC_ENTRY_MODULEGATEPIN;
      } else {
        for (const ccport_entry& e : *list(step, i)) n += e.type == CC_ENTRY_MODULEGATEPIN;
      }
    }
    return n;
  }
  void reverse_table(int step) const {
    if (pinlevel)
      build_reverse_table(*moduleportsccp[step], step);
    else
      build_reverse_table(*moduleportscc[step], step);
  }
};

// Phase 1 on the calling thread: false when a name error ended the extraction.
bool collect_all_ports(const PortTableKind& kind, hashref module, uint64_t ports, int step, uint64_t& appended) {
  for (uint64_t i = 0; i < ports; ++i) {
    const PortEntriesResult r = collect_port_entries(module, i, step, kind.list(step, i), kind.listp(step, i), appended);
    if (r == PortEntriesResult::MutualExclusion) break;
    if (r == PortEntriesResult::NameError) return false;
  }
  return true;
}

void count_appended(uint64_t appended, int step) {
  if (!topmodulecomponentshash[step].built()) topmodulecomponentshashsize[step] += appended;
}

// Everything before the walks; the port count, or -1 when there is nothing to do.
long start_port_extraction(const PortTableKind& kind, hashref module, int step) {
  if (kind.exists(step)) return -1;
  const DesignStep& d = design[step];
  if (!d.modules.valid(module)) return -1;
  moduleportspmhash[step] = module;
  const uint64_t ports = d.modules[module].ports.size();
  kind.init(step, ports);
  if (!topmodulecomponentshash[step].built()) topmodulecomponentshashsize[step] = 0;
  return long(ports);
}

// The walks on the calling thread with the one global set of visit marks, then the duplicates.
void walk_ports_1T(const PortTableKind& kind, long ports, int step, uint64_t& appended) {
  // The visit marks span every gatepin: without an entry to walk they are not made.
  if (kind.module_gatepin_entries(step, uint64_t(ports)) != 0) {
    init_gatepinhashv(step);
    const ReachContext ctx = global_reach_context();
    for (long i = 0; i < ports; ++i)
      walk_port_module_gatepins(kind.list(step, uint64_t(i)), kind.listp(step, uint64_t(i)), ctx, step, appended);
    clear_gatepinhashv();
  }
  for (long i = 0; i < ports; ++i)
    if (kind.size(step, uint64_t(i)) >= CCsslowfiltersize) kind.remove_duplicates(step, uint64_t(i));
}

void extract_ports_1T(const PortTableKind& kind, hashref module, int step) {
  const long ports = start_port_extraction(kind, module, step);
  if (ports < 0) return;
  uint64_t appended = 0;
  const bool complete = collect_all_ports(kind, module, uint64_t(ports), step, appended);
  if (complete) walk_ports_1T(kind, ports, step, appended);
  count_appended(appended, step);
  if (complete) kind.reverse_table(step);
}

void extract_ports_MT(const PortTableKind& kind, hashref module, int step) {
  const long ports = start_port_extraction(kind, module, step);
  if (ports < 0) return;
  uint64_t appended = 0;
  const bool complete = collect_all_ports(kind, module, uint64_t(ports), step, appended);
  // Each thread needs visit marks over every gatepin, which cost more to make than a few
  // thousand walks: threads are taken only for many entries to walk.
  const uint64_t entries = complete ? kind.module_gatepin_entries(step, uint64_t(ports)) : 0;
  const int threads = int(std::min<uint64_t>(uint64_t(std::max(1, maxthreads)), 1 + entries / 16384));
  if (complete && threads == 1) {
    walk_ports_1T(kind, ports, step, appended);
  } else if (complete) {
    std::vector<std::unique_ptr<VisitMarks>> marks;
    std::vector<int> flags(size_t(threads), 0);
    // Counted per thread and added after the region: no increment is lost.
    std::vector<uint64_t> counts(size_t(threads), 0);
    for (int t = 0; t < threads; ++t) {
      marks.push_back(std::make_unique<VisitMarks>());
      init_gatepinhashv_MT(step, *marks.back());
    }
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
    for (long i = 0; i < ports; ++i) {
      const int tid = omp_get_thread_num();
      const ReachContext ctx{*marks[size_t(tid)], flags[size_t(tid)], nullptr};
      walk_port_module_gatepins(kind.list(step, uint64_t(i)), kind.listp(step, uint64_t(i)), ctx, step,
                                counts[size_t(tid)]);
      if (kind.size(step, uint64_t(i)) >= CCsslowfiltersize) kind.remove_duplicates(step, uint64_t(i));
    }
    for (auto& m : marks) m->clear();
    for (uint64_t c : counts) appended += c;
  }
  count_appended(appended, step);
  if (complete) kind.reverse_table(step);
}

}  // namespace

void extract_moduleports_connected_components(hashref module, int step) {
  if (maxthreads > 1)
    extract_moduleports_connected_components_MT(module, step);
  else
    extract_moduleports_connected_components_1T(module, step);
}
void extract_moduleports_connected_components_1T(hashref module, int step) {
  extract_ports_1T(PortTableKind{false}, module, step);
}
void extract_moduleports_connected_components_MT(hashref module, int step) {
  extract_ports_MT(PortTableKind{false}, module, step);
}
void extract_moduleportsp_connected_components(hashref module, int step) {
  if (maxthreads > 1)
    extract_moduleportsp_connected_components_MT(module, step);
  else
    extract_moduleportsp_connected_components_1T(module, step);
}
void extract_moduleportsp_connected_components_1T(hashref module, int step) {
  extract_ports_1T(PortTableKind{true}, module, step);
}
void extract_moduleportsp_connected_components_MT(hashref module, int step) {
  extract_ports_MT(PortTableKind{true}, module, step);
}

BorrowedPortTable::BorrowedPortTable(int step, bool pinlevel) : step_(step), pinlevel_(pinlevel) {
  if (moduleportspmhash[step].none()) {
    moduleportspmhash[step] = design[step].topmodule;
    made_ = true;
  }
}

BorrowedPortTable::~BorrowedPortTable() {
  if (!made_) return;
  if (pinlevel_)
    clear_moduleportsccp(step_);
  else
    clear_moduleportscc(step_);
  if (!moduleportscc[step_] && !moduleportsccp[step_]) {
    clear_topmodulecomponentshash(step_);
    moduleportspmhash[step_] = hashref{};
  }
}

void BorrowedPortTable::extract(bool multithreaded) const {
  const hashref top = design[step_].topmodule;
  if (pinlevel_ && !moduleportsccp[step_]) {
    if (multithreaded)
      extract_moduleportsp_connected_components_MT(top, step_);
    else
      extract_moduleportsp_connected_components(top, step_);
  } else if (!pinlevel_ && !moduleportscc[step_]) {
    if (multithreaded)
      extract_moduleports_connected_components_MT(top, step_);
    else
      extract_moduleports_connected_components(top, step_);
  }
}

void with_pin_level_nets(int step, const std::function<void()>& f) {
  extract_componenthashp_connected_components(CC_GATEOUT, step);
  BorrowedPortTable ports(step, true);
  ports.extract(false);
  f();
}
