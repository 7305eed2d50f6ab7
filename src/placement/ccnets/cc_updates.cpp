#include "placement/ccnets/cc_updates.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/connectivity/reachability.h"
#include "netlist/ccnets/cc_duplicates.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_walks.h"
#include "shell/messages.h"

namespace {

bool netlist_mode(int mode) {
  if (mode >= CC_GATEIN && mode <= CC_ALL) return true;
  print_error("ERROR: Invalid Component CC Extraction Parameter.\n");
  return false;
}

template <class Table>
bool in_table(const Table& table, hashref c) {
  return c.bucket < table.bucketcount() && c.slot >= 0 && c.slot < table.depth(c.bucket);
}

// A deleted component keeps no list: a new extraction would give it none.
void rebuild_component_list(hashref c, int mode, const ReachContext& ctx, int step) {
  if (!netlist_mode(mode) || !cccomponenthash[step] || !in_table(*cccomponenthash[step], c)) return;
  (*cccomponenthash[step])[c].cc.clear();
  if (design[step].components.valid(c)) walk_component_cc_list(c, mode, ctx, step);
}

void rebuild_component_pin_list(hashref c, int mode, const ReachContext& ctx, int step) {
  if (!netlist_mode(mode) || !cccomponenthashp[step] || !in_table(*cccomponenthashp[step], c)) return;
  std::vector<ccpin_entry>().swap((*cccomponenthashp[step])[c].cc);
  if (design[step].components.valid(c)) walk_component_ccp_list(c, mode, ctx, step);
}

void update_component(hashref c, const ReachContext& ctx, int step) {
  if (CCstate[step] != CC_NOCCS) rebuild_component_list(c, CCstate[step], ctx, step);
  if (CCstatep[step] != CC_NOCCS) rebuild_component_pin_list(c, CCstatep[step], ctx, step);
}

// The port of the recorded module that the gatepin is, or -1 (silently when the gatepin is
// no port of that module at all).
long recorded_port_of(hashref g, int step) {
  const DesignStep& d = design[step];
  const hashref module = moduleportspmhash[step];
  if (!d.gatepins.valid(g) || module.none() || !d.modules.valid(module)) return -1;
  hashref c;
  if (get_component_from_gatepin(g, c, step) == 1) return -1;
  if (name_before_last_slash(d.gatepins.name(g)) != d.modules.name(module)) return -1;
  const long p = get_moduleport_index_from_gatepin(g, module, step);
  if (p < 0) {
    print_plain("ERROR: %s failed to obtain moduleport index\n", "update_moduleport_moduleports_and_moduleportsp_connected_components");
    return -1;
  }
  return p;
}

// The reverse table after port p's component entries changed from `before` to `after`:
// p leaves the lists of the components it no longer reaches and joins, in port order, those
// of the components it reaches, once per entry, as a new extraction would list it.
void update_reverse_table(uint64_t p, const std::vector<hashref>& before, const std::vector<hashref>& after,
                          int step) {
  TopModuleComponentsTable& t = topmodulecomponentshash[step];
  const auto& components = design[step].components;
  std::unordered_set<hashref, hashref_hash> seen;
  for (hashref c : before) {
    if (!seen.insert(c).second) continue;
    hashref r;
    if (!t.find(components.name(c), r)) continue;
    std::vector<int64_t>& ports = t[r];
    ports.erase(std::remove(ports.begin(), ports.end(), int64_t(p)), ports.end());
    if (ports.empty()) t.erase(r);
  }
  for (hashref c : after) {
    hashref r;
    if (t.insert(components.name(c), r, true) == InsertStatus::Full) return;
    std::vector<int64_t>& ports = t[r];
    ports.insert(std::upper_bound(ports.begin(), ports.end(), int64_t(p)), int64_t(p));
  }
}

template <class Entry>
std::vector<hashref> component_entries(const std::vector<Entry>& list) {
  std::vector<hashref> out;
  for (const Entry& e : list)
    if (e.type == CC_ENTRY_COMPONENT) out.push_back(e.ref);
  return out;
}

void update_port(hashref g, const ReachContext& ctx, int step) {
  if (!moduleportscc[step] && !moduleportsccp[step]) return;
  const long p = recorded_port_of(g, step);
  if (p < 0) return;
  const uint64_t port = uint64_t(p);
  std::vector<ccport_entry>* list = moduleportscc[step] && port < moduleportscc[step]->size()
                                        ? &(*moduleportscc[step])[port].cc
                                        : nullptr;
  std::vector<ccportp_entry>* listp = moduleportsccp[step] && port < moduleportsccp[step]->size()
                                          ? &(*moduleportsccp[step])[port].cc
                                          : nullptr;
  const std::vector<hashref> before =
      list && !list->empty() ? component_entries(*list) : (listp ? component_entries(*listp) : std::vector<hashref>());
  if (list) std::vector<ccport_entry>().swap(*list);
  if (listp) std::vector<ccportp_entry>().swap(*listp);
  // The port's lists as the extraction builds them.
  uint64_t appended = 0;
  if (collect_port_entries(moduleportspmhash[step], port, step, list, listp, appended) != PortEntriesResult::NameError) {
    walk_port_module_gatepins(list, listp, ctx, step, appended);
    if (list && list->size() >= CCsslowfiltersize) remove_moduleportscc_connected_components_duplicates(port, step);
    if (listp && listp->size() >= CCsslowfiltersize) remove_moduleportsccp_connected_components_duplicates(port, step);
  }
  if (!topmodulecomponentshash[step].built()) {
    topmodulecomponentshashsize[step] += appended;
    return;
  }
  update_reverse_table(port, before, list ? component_entries(*list) : component_entries(*listp), step);
}

struct OrderedSet {
  std::vector<hashref> items;
  std::unordered_set<hashref, hashref_hash> seen;
  void add(hashref r) {
    if (seen.insert(r).second) items.push_back(r);
  }
};

bool model_exists(int step) {
  return cccomponenthash[step] || cccomponenthashp[step] || moduleportscc[step] || moduleportsccp[step];
}

}  // namespace

void extract_component_componenthash_connected_components(hashref component, int mode, int step) {
  if (!netlist_mode(mode) || !cccomponenthash[step]) return;
  init_gatepinhashv(step);
  rebuild_component_list(component, mode, global_reach_context(), step);
  clear_gatepinhashv();
}

void extract_component_componenthashp_connected_components(hashref component, int mode, int step) {
  if (!netlist_mode(mode) || !cccomponenthashp[step]) return;
  init_gatepinhashv(step);
  rebuild_component_pin_list(component, mode, global_reach_context(), step);
  clear_gatepinhashv();
}

void update_component_componenthash_and_componenthashp_connected_components(hashref component, int step) {
  if (CCstate[step] == CC_NOCCS && CCstatep[step] == CC_NOCCS) return;
  init_gatepinhashv(step);
  update_component(component, global_reach_context(), step);
  clear_gatepinhashv();
}

void update_moduleport_moduleports_and_moduleportsp_connected_components(hashref gatepin, int step) {
  if (!moduleportscc[step] && !moduleportsccp[step]) return;
  init_gatepinhashv(step);
  update_port(gatepin, global_reach_context(), step);
  clear_gatepinhashv();
}

// Every component and top-level port on the nets of the touched gatepins gets its lists
// rebuilt: their nets are the ones the edit changed (a gatepin taken off a net is touched
// together with that net's driver).
void refresh_connected_components_after_edit(int step, const std::vector<hashref>& components,
                                             const std::vector<hashref>& gatepins) {
  if (!model_exists(step)) return;
  const DesignStep& d = design[step];
  init_gatepinhashv(step);
  const ReachContext ctx = global_reach_context();
  OrderedSet affected, ports;
  for (hashref c : components) affected.add(c);
  hashref_list reached;
  std::vector<int> pins;
  for (hashref g : gatepins) {
    if (!d.gatepins.valid(g)) continue;
    hashref owner;
    if (get_component_from_gatepin(g, owner, step) == 1)
      affected.add(owner);
    else
      ports.add(g);
    for (int direction : {REACH_FANOUT, REACH_FANIN}) {
      reach_from_gatepin(ctx, ReachVariant::TopPorts, g, direction, 1, reached, &pins, step);
      ctx.marks.reinit(step);
      for (size_t i = 0; i < reached.size(); ++i) {
        if (pins[i] == -1)
          ports.add(reached[i]);
        else
          affected.add(reached[i]);
      }
      reached.clear();
      pins.clear();
    }
  }
  for (hashref c : affected.items) update_component(c, ctx, step);
  for (hashref g : ports.items) update_port(g, ctx, step);
  clear_gatepinhashv();
}

void refresh_connected_components_after_edit(int step, const uniquehashindiceslist& components,
                                             const uniquehashindiceslist& gatepins) {
  std::vector<hashref> c, g;
  for (int i = 0; i < components.count; ++i) c.push_back(hashref{components.buckets[size_t(i)], components.slots[size_t(i)]});
  for (int i = 0; i < gatepins.count; ++i) g.push_back(hashref{gatepins.buckets[size_t(i)], gatepins.slots[size_t(i)]});
  refresh_connected_components_after_edit(step, c, g);
}
