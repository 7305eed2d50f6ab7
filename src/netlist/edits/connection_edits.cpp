#include "netlist/edits/connection_edits.h"

#include <algorithm>
#include <unordered_set>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/connectivity/successors.h"
#include "netlist/design/placeable_modules.h"
#include "shell/messages.h"

// ---- unique hash-indices list ----------------------------------------------------------

void clear_uniquehashindiceslist(uniquehashindiceslist* list) {
  if (!list) {
    print_error("ERROR: indiceslist is NULL\n");
    return;
  }
  std::vector<uint64_t>().swap(list->buckets);
  std::vector<int>().swap(list->slots);
  list->count = 0;
}

// A list starts as a cleared one.
void init_uniquehashindiceslist(uniquehashindiceslist* list) { clear_uniquehashindiceslist(list); }

void append_indices_to_uniquehashindiceslist(uniquehashindiceslist* list, uint64_t bucket, int slot) {
  if (!list) {
    print_error("ERROR: indiceslist is NULL\n");
    return;
  }
  // The lists of one edit hold a handful of entries: a scan is cheaper than a set.
  for (int i = 0; i < list->count; ++i)
    if (list->buckets[size_t(i)] == bucket && list->slots[size_t(i)] == slot) return;
  list->buckets.push_back(bucket);
  list->slots.push_back(slot);
  ++list->count;
}

// ---- live inserts ----------------------------------------------------------------------

int insert_gatepin_and_resize_hashdepth_for_all_gatepinhash_related_hash_tables(int step, std::string_view name,
                                                                               uint64_t n, uint64_t& bucket,
                                                                               int& slot, int check) {
  (void)n;  // the table keeps its own modulus; the growth hook deepens every side table
  hashref out;
  const int r = insert_gatepin(step, name, out, check);
  if (r == 0 || r == -1) {
    bucket = out.bucket;
    slot = out.slot;
  }
  return r == 0 ? 0 : -1;
}

int insert_component_and_resize_all_componenthash_related_hash_tables(int step, std::string_view name, uint64_t n,
                                                                      uint64_t libbucket, int libslot,
                                                                      uint64_t& bucket, int& slot) {
  (void)n;
  hashref out;
  const int r = insert_component(step, name, hashref{libbucket, libslot}, out);
  if (r == 0 || r == -1) {
    bucket = out.bucket;
    slot = out.slot;
  }
  return r == 0 ? 0 : -1;
}

int insert_component_into_module(int step, const std::string& key, hashref libcell, hashref module, hashref& out) {
  DesignStep& d = design[step];
  if (insert_component(step, key, libcell, out) != 0) return -1;
  ComponentRec& c = d.components[out];
  c.module = module;
  ModuleRec& m = d.modules[module];
  m.components.push_back(out);
  ++m.owncomponents;
  if (plmodulesexist[step]) update_module_area_and_utilisation(module, step, libcell_area(libcell));
  return 0;
}

void create_component_pin_gatepins(int step, hashref component, hashref module, std::vector<hashref>& pins) {
  DesignStep& d = design[step];
  const hashref cellref = d.components[component].libcell;
  const libcell_record* cell = get_libcell(cellref.bucket, cellref.slot);
  pins.assign(cell ? cell->pins.size() : 0, hashref{});
  if (!cell) return;
  const std::string key = d.components.name(component);
  d.components[component].pingatepins.assign(cell->pins.size(), hashref{});
  for (size_t i = 0; i < cell->pins.size(); ++i) {
    const int dir = cell->pins[i].direction;
    if (dir != LIBPIN_INPUT && dir != LIBPIN_OUTPUT) continue;
    hashref g;
    insert_gatepin(step, key + "/" + cell->pins[i].name, g, 0);
    GatepinRec& gr = d.gatepins[g];
    // Cross references are written whatever the setting, so that switching it on later
    // finds them as the loader would have left them.
    gr.owner = component;
    gr.pinindex = int(i);
    gr.kind = dir == LIBPIN_INPUT ? GATEPIN_COMPONENT : (GATEPIN_COMPONENT | GATEPIN_OUTPUT);
    d.components[component].pingatepins[i] = g;
    ModuleRec& m = d.modules[module];
    m.gatepins.push_back(g);
    ++m.owngatepins;
    ++d.allgatepinnum;
    pins[i] = g;
  }
}

namespace {

template <class List>
void erase_from(List& list, hashref r) {
  auto it = std::find_if(list.items.begin(), list.items.end(), [r](hashref x) { return x == r; });
  if (it != list.items.end()) list.items.erase(it);
}

}  // namespace

void remove_component_from_module_lists(int step, hashref module, hashref component) {
  DesignStep& d = design[step];
  if (!d.modules.valid(module)) return;
  ModuleRec& m = d.modules[module];
  const size_t before = m.components.size();
  erase_from(m.components, component);
  if (m.components.size() < before && m.owncomponents > 0) --m.owncomponents;
  if (m.components.size() < before && plmodulesexist[step] && d.components.valid(component))
    update_module_area_and_utilisation(module, step, -libcell_area(d.components[component].libcell));
}

void remove_gatepin_from_module_lists(int step, hashref module, hashref gatepin) {
  DesignStep& d = design[step];
  if (!d.modules.valid(module)) return;
  ModuleRec& m = d.modules[module];
  const size_t before = m.gatepins.size();
  erase_from(m.gatepins, gatepin);
  if (m.gatepins.size() < before && m.owngatepins > 0) --m.owngatepins;
}

// ---- connection lists ------------------------------------------------------------------

void release_gatepin_connections(GatepinRec& g) {
  g.cons.clear();
  if (gatepin_extras* x = g.extras.get()) std::vector<connection_delay>().swap(x->delays);
}

std::vector<hashref> wire_members(int step, hashref g) {
  const DesignStep& d = design[step];
  std::vector<hashref> members;
  if (!d.gatepins.valid(g)) return members;
  const GatepinRec& gr = d.gatepins[g];
  if (!gr.cons.empty()) {
    members.reserve(gr.cons.size() + 1);
    members.push_back(g);
    for (hashref h : gr.cons) members.push_back(h);
    return members;
  }
  if (gr.specialnet.none() || !d.specialnets.valid(gr.specialnet)) return members;
  const auto& net = d.specialnets[gr.specialnet].gatepins;
  members.assign(net.begin(), net.end());
  hashref port;
  if (d.gatepins.find(d.specialnets.name(gr.specialnet), port) &&
      std::find(members.begin(), members.end(), port) == members.end())
    members.push_back(port);
  return members;
}

bool gatepin_lists(const GatepinRec& g, hashref partner) {
  return std::find(g.cons.begin(), g.cons.end(), partner) != g.cons.end();
}

bool specialnet_has_member(int step, hashref net, hashref g) {
  const DesignStep& d = design[step];
  if (net.none() || !d.specialnets.valid(net)) return false;
  const auto& m = d.specialnets[net].gatepins;
  return std::find(m.begin(), m.end(), g) != m.end();
}

int replace_gatepin_connection(uint64_t b, int s, hashref from, hashref to, int step) {
  DesignStep& d = design[step];
  GatepinRec& g = d.gatepins[hashref{b, s}];
  for (compact_hashref& e : g.cons)
    if (e == from) {
      e = to;
      return 1;
    }
  if (g.specialnet.none() || !d.specialnets.valid(g.specialnet)) return 0;
  for (hashref& e : d.specialnets[g.specialnet].gatepins)
    if (e == from) {
      e = to;
      return 1;
    }
  return 0;
}

namespace {

// Erases from `list` (and from the parallel delay array when it matches it) every entry
// in `removal`.
template <class List>
void erase_entries(List& list, gatepin_extras* extras, const std::unordered_set<hashref, hashref_hash>& removal) {
  const bool delays = extras && extras->delays.size() == list.size();
  size_t w = 0;
  for (size_t r = 0; r < list.size(); ++r) {
    if (removal.count(list[r])) continue;
    if (delays) extras->delays[w] = extras->delays[r];
    list[w++] = list[r];
  }
  list.items.resize(w);
  if (delays) extras->delays.resize(w);
}

}  // namespace

void remove_gatepin_connections(hashref g, const std::vector<hashref>& removal, int step) {
  DesignStep& d = design[step];
  GatepinRec& gr = d.gatepins[g];
  const std::unordered_set<hashref, hashref_hash> set(removal.begin(), removal.end());
  if (!gr.cons.empty()) {
    erase_entries(gr.cons, gr.extras.get(), set);
    return;
  }
  if (!gr.specialnet.none() && d.specialnets.valid(gr.specialnet))
    erase_entries(d.specialnets[gr.specialnet].gatepins, nullptr, set);
}

void remove_gatepins_from_gatepin_and_gatepincons(hashref driver, const std::vector<hashref>& loads, int step) {
  DesignStep& d = design[step];
  GatepinRec& dr = d.gatepins[driver];
  const std::unordered_set<hashref, hashref_hash> loadset(loads.begin(), loads.end());
  if (!dr.cons.empty()) {
    erase_entries(dr.cons, dr.extras.get(), loadset);
    for (hashref h : dr.cons) {
      GatepinRec& hr = d.gatepins[h];
      erase_entries(hr.cons, hr.extras.get(), loadset);
    }
    // Each load forgets the driver and the rest of the driver's net; loads keep each other.
    std::unordered_set<hashref, hashref_hash> rest(dr.cons.begin(), dr.cons.end());
    rest.insert(driver);
    for (hashref l : loads) {
      GatepinRec& lr = d.gatepins[l];
      erase_entries(lr.cons, lr.extras.get(), rest);
    }
    return;
  }
  if (dr.specialnet.none() || !d.specialnets.valid(dr.specialnet)) return;
  erase_entries(d.specialnets[dr.specialnet].gatepins, nullptr, loadset);
  for (hashref l : loads) d.gatepins[l].specialnet = hashref{};
}

// ---- module ports ----------------------------------------------------------------------

int direct_moduleport_direction(int step, hashref g, hashref& module) {
  const DesignStep& d = design[step];
  hashref m;
  if (check_gatepin_is_direct_moduleport(step, g, m) != 1) return -1;
  const long index = get_moduleport_index_from_gatepin(g, m, step);
  const auto& ports = d.modules[m].ports;
  if (index < 0 || size_t(index) >= ports.size()) return -1;
  module = m;
  return ports[size_t(index)].direction;
}

int component_pin_direction(int step, hashref g) {
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  if (pin < 0) return -1;
  const libcell_record* c = get_libcell(cell.bucket, cell.slot);
  if (!c || size_t(pin) >= c->pins.size()) return -1;
  return c->pins[size_t(pin)].direction;
}

// ---- the driver of a gatepin ---------------------------------------------------------------

int get_gatepin_moduleport_or_component_output_predecessor(uint64_t b, int s, uint64_t& outb, int& outs, int step) {
  const DesignStep& d = design[step];
  const hashref g{b, s};
  if (!d.gatepins.valid(g)) return -1;
  const GatepinRec& gr = d.gatepins[g];
  // The candidates: the gatepin's own connections, or else its special net's gatepins.
  const compact_hashref_list* cons = nullptr;
  const hashref_list* candidates = nullptr;
  if (!gr.cons.empty()) {
    cons = &gr.cons;
  } else if (!gr.specialnet.none() && d.specialnets.valid(gr.specialnet)) {
    candidates = &d.specialnets[gr.specialnet].gatepins;
    // A module port that is the special net itself drives it unless it is an output port.
    hashref p;
    if (d.gatepins.find(d.specialnets.name(gr.specialnet), p)) {
      if (globalcrossreferencing == 1) {
        if ((d.gatepins[p].kind & ~GATEPIN_TOPLEVEL) != (GATEPIN_MODULEPORT | GATEPIN_OUTPUT)) {
          outb = p.bucket;
          outs = p.slot;
          return 0;
        }
      } else {
        hashref pm;
        if (check_gatepin_is_direct_moduleport(step, p, pm) == 1) {
          hashref m2;
          const int dir = direct_moduleport_direction(step, p, m2);
          if (dir < 0) {
            print_error("ERROR: could not obtain moduleport index from gatepin %s (%lu, %d)\n",
                        d.gatepins.name(p).c_str(), (unsigned long)p.bucket, p.slot);
            return -1;
          }
          if (dir != PORT_OUTPUT) {
            outb = p.bucket;
            outs = p.slot;
            return 0;
          }
        }
      }
    }
  }
  if (!cons && !candidates) return -1;
  hashref m;
  if (get_gatepin_module(step, g, m) != 1) return -1;
  auto scan = [&](const auto& list) {
    for (hashref c : list) {
      if (c == g || !d.gatepins.valid(c)) continue;
      hashref p;
      const int dir = direct_moduleport_direction(step, c, p);
      if (dir >= 0) {
        if ((dir == PORT_INPUT && p == m) || (dir != PORT_INPUT && p != m)) {
          outb = c.bucket;
          outs = c.slot;
          return 0;
        }
        continue;
      }
      if (component_pin_direction(step, c) != LIBPIN_OUTPUT) continue;
      hashref cm;
      if (get_gatepin_module(step, c, cm) == 1 && cm == m) {
        outb = c.bucket;
        outs = c.slot;
        return 0;
      }
      return -1;
    }
    return -1;
  };
  return cons ? scan(*cons) : scan(*candidates);
}

// ---- special nets ----------------------------------------------------------------------

bool specialnets_available(int step) {
  const auto& t = design[step].specialnets;
  return t.built() && t.bucketcount() > 0;
}

bool create_specialnet(int step, const std::string& name, hashref& out) {
  if (!specialnets_available(step)) return false;
  return design[step].specialnets.insert(name, out, false) == InsertStatus::Inserted;
}

hashref convert_net_to_specialnet(int step, const std::string& name, hashref holder, bool holderinlist) {
  DesignStep& d = design[step];
  hashref net;
  if (!create_specialnet(step, name, net)) return hashref{};
  GatepinRec& hr = d.gatepins[holder];
  auto& members = d.specialnets[net].gatepins;
  members.items.assign(hr.cons.begin(), hr.cons.end());
  if (holderinlist) members.push_back(holder);
  for (hashref m : members) {
    if (m == holder) continue;
    GatepinRec& mr = d.gatepins[m];
    release_gatepin_connections(mr);
    mr.specialnet = net;
  }
  release_gatepin_connections(hr);
  hr.specialnet = net;
  return net;
}

void dissolve_specialnet(int step, hashref net, hashref driver) {
  DesignStep& d = design[step];
  std::vector<hashref> members;
  members.reserve(d.specialnets[net].gatepins.size() + 1);
  members.push_back(driver);
  bool drivermember = false;
  for (hashref m : d.specialnets[net].gatepins)
    if (m != driver)
      members.push_back(m);
    else
      drivermember = true;
  for (hashref m : members) {
    GatepinRec& mr = d.gatepins[m];
    // The port the net is named after lists the wire on its other side: that wire stays.
    if (m != driver || drivermember) release_gatepin_connections(mr);
    if (mr.specialnet == net || m != driver || drivermember) mr.specialnet = hashref{};
    for (hashref o : members)
      if (o != m) mr.cons.push_back(o);
  }
  d.specialnets.erase(net);
}

// ---- connectivity answers --------------------------------------------------------------

void drop_connectivity_answers(int step, const std::vector<hashref>& gatepins) {
  DesignStep& d = design[step];
  if (!d.gatepins.built()) return;
  // A walk stops at component pins, so the reach of any pin on a flat net is that net:
  // flood each net through its lists, special nets and module ports, not beyond component pins.
  std::unordered_set<hashref, hashref_hash> seen;
  std::vector<hashref> stack;
  auto visit = [&](hashref h) {
    if (d.gatepins.valid(h) && seen.insert(h).second) stack.push_back(h);
  };
  for (hashref g : gatepins) {
    if (!d.gatepins.valid(g)) continue;
    clear_gatepin_flatconns(g.bucket, g.slot, step);
    const GatepinRec& gr = d.gatepins[g];
    for (hashref h : gr.cons) visit(h);
    if (!gr.specialnet.none() && d.specialnets.valid(gr.specialnet))
      for (hashref h : d.specialnets[gr.specialnet].gatepins) visit(h);
    seen.insert(g);
  }
  while (!stack.empty()) {
    const hashref h = stack.back();
    stack.pop_back();
    clear_gatepin_flatconns(h.bucket, h.slot, step);
    const GatepinRec& hr = d.gatepins[h];
    if (hr.kind & GATEPIN_COMPONENT) continue;
    for (hashref x : hr.cons) visit(x);
    hashref named;
    if (specialnets_available(step) && d.specialnets.find(d.gatepins.name(h), named))
      for (hashref x : d.specialnets[named].gatepins) visit(x);
    if (!hr.specialnet.none() && d.specialnets.valid(hr.specialnet)) {
      for (hashref x : d.specialnets[hr.specialnet].gatepins) visit(x);
      hashref p;
      if (d.gatepins.find(d.specialnets.name(hr.specialnet), p)) visit(p);
    }
  }
  clear_unconnectedmoduleports(step);
  notify_netlist_edit(step, gatepins, NetlistEdit::Rewired);
}

namespace {
std::vector<NetlistEditListener>& edit_listeners() {
  static std::vector<NetlistEditListener> listeners;
  return listeners;
}
}  // namespace

bool add_netlist_edit_listener(NetlistEditListener listener) {
  edit_listeners().push_back(listener);
  return true;
}

void notify_netlist_edit(int step, const std::vector<hashref>& gatepins, NetlistEdit what) {
  if (gatepins.empty()) return;
  for (NetlistEditListener listener : edit_listeners()) listener(step, gatepins, what);
}

void drop_connectivity_answers(int step, const uniquehashindiceslist& gatepins) {
  std::vector<hashref> list;
  list.reserve(size_t(gatepins.count));
  for (int i = 0; i < gatepins.count; ++i) list.push_back(hashref{gatepins.buckets[size_t(i)], gatepins.slots[size_t(i)]});
  drop_connectivity_answers(step, list);
}

