#include "netlist/edits/buffer_edits.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include "netlist/edits/connection_edits.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "shell/messages.h"

uint64_t specialnetid = 0;

namespace {

const char* const BUF_PREFIX = "Vuruzavuvudar_BUF_";
const char* const BUF_ALLF_PREFIX = "Vuruzavuvudar_BUF_ALLF_";
const char* const BUF_MULTF_PREFIX = "Vuruzavuvudar_BUF_MULTF_";
const char* const SPNET_PREFIX = "Vuruzavuvudar_SPNET_";

// Index of the cell's last pin of a direction, or -1.
int last_pin_of_direction(const libcell_record& cell, int direction) {
  int found = -1;
  for (size_t i = 0; i < cell.pins.size(); ++i)
    if (cell.pins[i].direction == direction) found = int(i);
  return found;
}

int pins_of_direction(const libcell_record& cell, int direction) {
  return int(std::count_if(cell.pins.begin(), cell.pins.end(),
                           [direction](const libpin_record& pin) { return pin.direction == direction; }));
}

// What insert_new_buffer needs: a cell of one input and one output pin, and the module of the
// reference gatepin. Prints why not. The buffer gets gatepins for those two pins only, so a cell
// with a second input or output (a gate, a flip-flop) would stand in the netlist with a signal
// pin that has no gatepin, which every later timing run trips over.
bool buffer_can_be_built(int step, hashref ref, const char* cellname) {
  uint64_t b = 0;
  int s = 0;
  if (get_libhash_indices(cellname, &b, &s) != 1) {
    print_error("ERROR: Cell type specified does not exist!\n");
    return false;
  }
  const libcell_record* cell = get_libcell(b, s);
  if (!cell || pins_of_direction(*cell, LIBPIN_INPUT) != 1 || pins_of_direction(*cell, LIBPIN_OUTPUT) != 1) {
    print_error("ERROR: Cell type %s cannot stand as a buffer: it needs one input and one output pin!\n", cellname);
    return false;
  }
  hashref m;
  if (get_gatepin_module(step, ref, m) != 1) {
    print_error("ERROR: Failed to obtain module of gatepin %s\n", design[step].gatepins.name(ref).c_str());
    return false;
  }
  return true;
}

void count_buffer(int step, uint64_t& counter) {
  ++counter;
  ++design[step].allcomponentnum;
}

// The open batch: its step and the gatepins its insertions touched, each once, in first-touch order.
struct PendingRefresh {
  int step = -1;
  std::vector<hashref> touched;
  std::unordered_set<hashref, hashref_hash> seen;
};
PendingRefresh* openbatch = nullptr;

void refresh_after_rewiring(int step, const std::vector<hashref>& touched) {
  drop_connectivity_answers(step, touched);
  refresh_connected_components_after_edit(step, {}, touched);
}

// The common end of every buffer insertion: count it, drop what the rewiring invalidates (or
// leave that to the open batch) and hand back the buffer's input and output pins.
int finish_buffer_insert(int step, uint64_t& counter, const std::vector<hashref>& touched, hashref in, hashref out,
                         uint64_t& inb, int& ins, uint64_t& outb, int& outs) {
  count_buffer(step, counter);
  if (openbatch && openbatch->step == step) {
    for (hashref g : touched)
      if (openbatch->seen.insert(g).second) openbatch->touched.push_back(g);
  } else {
    refresh_after_rewiring(step, touched);
  }
  inb = in.bucket;
  ins = in.slot;
  outb = out.bucket;
  outs = out.slot;
  return 0;
}

// The work of insert_new_buffer, giving the pins as hashrefs (the callers here keep them so;
// hashref's packed fields cannot take the (bucket, slot) references of the named function).
int make_new_buffer(hashref ref, const char* cellname, const char* prefix, uint64_t counter, hashref& in,
                    hashref& out, int step) {
  DesignStep& d = design[step];
  if (!buffer_can_be_built(step, ref, cellname)) return -1;
  uint64_t lb = 0;
  int ls = 0;
  get_libhash_indices(cellname, &lb, &ls);
  const libcell_record& cell = *get_libcell(lb, ls);
  hashref m;
  get_gatepin_module(step, ref, m);
  const std::string base = d.modules.name(m) + "/" + prefix + std::to_string(counter);
  hashref c;
  // A taken name prints the insert's inconsistency line and the next candidate is tried.
  if (insert_component_into_module(step, base, hashref{lb, ls}, m, c) != 0) {
    for (uint64_t suffix = 0;; suffix += 4)
      if (insert_component_into_module(step, base + "_" + std::to_string(suffix), hashref{lb, ls}, m, c) == 0) break;
  }
  const int inpin = last_pin_of_direction(cell, LIBPIN_INPUT);
  const int outpin = last_pin_of_direction(cell, LIBPIN_OUTPUT);
  const std::string key = d.components.name(c);
  d.components[c].pingatepins.assign(cell.pins.size(), hashref{});
  for (int pin : {inpin, outpin}) {
    hashref g;
    insert_gatepin(step, key + "/" + cell.pins[size_t(pin)].name, g, 0);
    GatepinRec& gr = d.gatepins[g];
    gr.owner = c;
    gr.pinindex = pin;
    gr.kind = pin == inpin ? GATEPIN_COMPONENT : (GATEPIN_COMPONENT | GATEPIN_OUTPUT);
    d.components[c].pingatepins[size_t(pin)] = g;
    ModuleRec& mr = d.modules[m];
    mr.gatepins.push_back(g);
    ++mr.owngatepins;
    ++d.allgatepinnum;
    (pin == inpin ? in : out) = g;
  }
  return 0;
}

}  // namespace

BufferInsertBatch::BufferInsertBatch(int step) {
  if (openbatch) return;
  openbatch = new PendingRefresh;
  openbatch->step = step;
  outermost_ = true;
}

BufferInsertBatch::~BufferInsertBatch() {
  if (!outermost_ || !openbatch) return;
  // Closed before the refresh: the refresh's own walks must see no batch.
  std::unique_ptr<PendingRefresh> batch(openbatch);
  openbatch = nullptr;
  if (!batch->touched.empty()) refresh_after_rewiring(batch->step, batch->touched);
}

int insert_new_buffer(uint64_t refb, int refs, const char* cellname, const char* prefix, uint64_t counter,
                      uint64_t& inb, int& ins, uint64_t& outb, int& outs, int step) {
  hashref in, out;
  if (make_new_buffer(hashref{refb, refs}, cellname, prefix, counter, in, out, step) != 0) return -1;
  inb = in.bucket;
  ins = in.slot;
  outb = out.bucket;
  outs = out.slot;
  return 0;
}

int insert_buffer_at_component_input_or_module_IO_gatepin(uint64_t lb, int ls, const char* cellname, uint64_t& inb,
                                                          int& ins, uint64_t& outb, int& outs, int step) {
  DesignStep& d = design[step];
  const hashref g{lb, ls};
  hashref drv;
  if (gatepin_driver(g, drv, step) != 0) {
    print_error("ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin %s!\n", d.gatepins.name(g).c_str());
    return -1;
  }
  const GatepinRec& gr0 = d.gatepins[g];
  const bool ordinary = !gr0.cons.empty();
  const hashref net = gr0.specialnet;
  if (ordinary ? !gatepin_lists(d.gatepins[drv], g) : !specialnet_has_member(step, net, g)) {
    print_error("ERROR: Connection replacement failed!\n");
    return -1;
  }
  if (!buffer_can_be_built(step, g, cellname)) return -1;

  uint64_t& counter = d.bufferatcomponentinputormoduleIOcomponentnum;
  hashref in, out;
  make_new_buffer(hashref{lb, ls}, cellname, BUF_PREFIX, counter, in, out, step);
  std::vector<hashref> touched{g, drv, in, out};
  if (ordinary) {
    // In takes G's place in the old net; G and Out form a net of two.
    d.gatepins[in].cons.push_back(drv);
    release_gatepin_connections(d.gatepins[g]);
    d.gatepins[g].cons.push_back(out);
    const std::vector<hashref> others = d.gatepins[drv].cons.items;
    for (hashref h : others) {
      // Only G's own wire: a port's list also holds the wire on its other side.
      if (h != g && replace_gatepin_connection(h.bucket, h.slot, g, in, step)) d.gatepins[in].cons.push_back(h);
    }
    replace_gatepin_connection(drv.bucket, drv.slot, g, in, step);
  } else {
    d.gatepins[in].specialnet = net;
    d.gatepins[g].specialnet = hashref{};
    d.gatepins[g].cons.push_back(out);
    for (hashref& e : d.specialnets[net].gatepins)
      if (e == g) {
        e = in;
        break;
      }
  }
  d.gatepins[out].cons.push_back(g);
  return finish_buffer_insert(step, counter, touched, in, out, inb, ins, outb, outs);
}

int insert_buffer_at_gatepin(uint64_t db, int ds, const char* cellname, uint64_t& inb, int& ins, uint64_t& outb,
                             int& outs, int step) {
  DesignStep& d = design[step];
  const hashref drv{db, ds};
  const GatepinRec& dr0 = d.gatepins[drv];
  const bool ordinary = !dr0.cons.empty();
  const hashref net = dr0.specialnet;
  bool consistent = true;
  if (ordinary) {
    for (hashref c : dr0.cons)
      if (!gatepin_lists(d.gatepins[c], drv)) consistent = false;
  } else if (!net.none()) {
    // A member hands its place over; a port drives the special net named after it from outside
    // the member list.
    consistent = specialnet_has_member(step, net, drv) ||
                 (d.specialnets.valid(net) && d.gatepins.name(drv) == d.specialnets.name(net));
  }
  if (!consistent) {
    print_error("ERROR: Connection replacement failed!\n");
    return -1;
  }
  if (!buffer_can_be_built(step, drv, cellname)) return -1;

  uint64_t& counter = d.bufferatgatepincomponentnum;
  hashref in, out;
  make_new_buffer(hashref{db, ds}, cellname, BUF_ALLF_PREFIX, counter, in, out, step);
  std::vector<hashref> touched{drv, in, out};
  hashref portmodule;
  const bool subport = ordinary && check_gatepin_is_direct_moduleport(step, drv, portmodule) == 1 &&
                       portmodule != d.topmodule;
  GatepinRec& dr = d.gatepins[drv];
  if (subport) {
    // A submodule's port lists the wire outside its module too, which another pin drives: only
    // the wire inside, the pins it drives, moves to Out.
    const std::vector<hashref> inside = driven_wire_members(step, drv);
    for (hashref c : inside) replace_gatepin_connection(c.bucket, c.slot, drv, out, step);
    remove_gatepin_connections(drv, inside, step);
    for (hashref c : inside) d.gatepins[out].cons.push_back(c);
  } else if (ordinary) {
    // Out takes D's place in the old net; D and In form a net of two.
    for (hashref c : dr.cons) replace_gatepin_connection(c.bucket, c.slot, drv, out, step);
    d.gatepins[out].cons = std::move(dr.cons);
    release_gatepin_connections(dr);
  } else if (!net.none() && !specialnet_has_member(step, net, drv)) {
    // The net is named after the port, and a net's name finds its driving port: Out drives the
    // same members on a net of a name of its own, and the port's net goes.
    hashref module;
    get_gatepin_module(step, drv, module);
    const std::string base = d.modules.name(module) + "/" + SPNET_PREFIX + "ALLF_" + std::to_string(counter);
    std::string name = base;
    hashref taken;
    for (uint64_t suffix = 0; d.specialnets.find(name, taken); suffix += 4) name = base + "_" + std::to_string(suffix);
    const std::vector<hashref> members = d.specialnets[net].gatepins.items;
    for (hashref m : members) d.gatepins[m].specialnet = hashref{};
    d.specialnets.erase(net);
    dr.specialnet = hashref{};
    GatepinRec& orec = d.gatepins[out];
    for (hashref m : members) orec.cons.push_back(m);
    convert_net_to_specialnet(step, name, out, true);
    touched.insert(touched.end(), members.begin(), members.end());
  } else if (!net.none()) {
    d.gatepins[out].specialnet = net;
    for (hashref& e : d.specialnets[net].gatepins)
      if (e == drv) {
        e = out;
        break;
      }
    dr.specialnet = hashref{};
  }
  d.gatepins[in].cons.push_back(drv);
  dr.cons.push_back(in);
  return finish_buffer_insert(step, counter, touched, in, out, inb, ins, outb, outs);
}

int insert_buffer_at_multiple_component_inputs_or_module_IO_gatepins(uint64_t db, int ds, const char* cellname,
                                                                     const std::vector<hashref>& loads0, uint64_t& inb,
                                                                     int& ins, uint64_t& outb, int& outs, int step) {
  DesignStep& d = design[step];
  const hashref drv{db, ds};
  // A load named twice would be detached twice; each counts once.
  std::vector<hashref> loads;
  {
    std::unordered_set<hashref, hashref_hash> seen;
    for (hashref l : loads0)
      if (seen.insert(l).second) loads.push_back(l);
  }
  if (loads.empty()) {
    print_error("ERROR: No loads given for buffer insertion at %s\n", d.gatepins.name(drv).c_str());
    return -1;
  }
  if (loads.size() == 1)
    return insert_buffer_at_component_input_or_module_IO_gatepin(loads[0].bucket, loads[0].slot, cellname, inb, ins,
                                                                 outb, outs, step);
  // The loads' wire, the one the buffer cuts: the driver's own, or, where the net reaches the
  // loads through module ports, the wire of their module that the port `drv` drives. A port
  // lists the wires on both of its sides; only this one is rewired. `onwire` gathers what stays
  // on it once an ordinary wire (small: a large one is a special net) is known.
  const GatepinRec& l0 = d.gatepins[loads[0]];
  const bool ordinary = !l0.cons.empty();
  const hashref net = ordinary ? hashref{} : hashref(l0.specialnet);
  std::unordered_set<hashref, hashref_hash> onwire;
  if (ordinary) onwire.insert(l0.cons.begin(), l0.cons.end());
  const GatepinRec& dr0 = d.gatepins[drv];
  if (ordinary && loads.size() == dr0.cons.size())
    return insert_buffer_at_gatepin(db, ds, cellname, inb, ins, outb, outs, step);
  // On a special net the driver is a member or the port the net is named after.
  const bool drivesnet = !net.none() && d.specialnets.valid(net) &&
                         (dr0.specialnet == net || d.gatepins.name(drv) == d.specialnets.name(net));

  for (hashref l : loads) {
    const bool connected = ordinary ? gatepin_lists(dr0, l) && gatepin_lists(d.gatepins[l], drv)
                                    : drivesnet && d.gatepins[l].specialnet == net;
    if (!connected) {
      print_error("ERROR: Connection between gatepins %s and %s does not exist!\n", d.gatepins.name(drv).c_str(),
                  d.gatepins.name(l).c_str());
      return -1;
    }
  }
  if (loads.size() >= HIGHFANOUT && !specialnets_available(step)) {
    print_error("ERROR: No special net table in the current flow step\n");
    return -1;
  }
  // The buffer goes into the loads' module: its two wires are wires of that module.
  if (!buffer_can_be_built(step, loads[0], cellname)) return -1;

  uint64_t& counter = d.bufferatmultiplecomponentinputsormoduleIOgatepinscomponentnum;
  const uint64_t n = counter;
  hashref in, out;
  make_new_buffer(loads[0], cellname, BUF_MULTF_PREFIX, n, in, out, step);
  std::vector<hashref> touched{drv, in, out};
  touched.insert(touched.end(), loads.begin(), loads.end());
  const bool bignet = loads.size() >= HIGHFANOUT;
  for (size_t i = 0; i < loads.size(); ++i) {
    const hashref l = loads[i];
    d.gatepins[out].cons.push_back(l);
    if (ordinary) {
      replace_gatepin_connection(l.bucket, l.slot, drv, out, step);
    } else if (!bignet) {
      // The loads leave the special net as one ordinary net with Out (all pairs).
      GatepinRec& lr = d.gatepins[l];
      lr.cons.push_back(out);
      for (size_t j = i + 1; j < loads.size(); ++j) {
        lr.cons.push_back(loads[j]);
        d.gatepins[loads[j]].cons.push_back(l);
      }
    }
  }
  bool stillspecial = false;
  if (ordinary) {
    remove_gatepins_from_gatepin_and_gatepincons(drv, loads, step);
  } else {
    const std::unordered_set<hashref, hashref_hash> leaving(loads.begin(), loads.end());
    auto& members = d.specialnets[net].gatepins.items;
    members.erase(std::remove_if(members.begin(), members.end(), [&](hashref m) { return leaving.count(m) > 0; }),
                  members.end());
    for (hashref l : loads) d.gatepins[l].specialnet = hashref{};
    // What stays of a special net below the size rule becomes an ordinary net.
    if (d.specialnets[net].gatepins.size() + 1 <= HIGHFANOUT - 1) {
      onwire.insert(members.begin(), members.end());
      dissolve_specialnet(step, net, drv);
    } else {
      stillspecial = true;
    }
  }

  hashref module;
  get_gatepin_module(step, in, module);
  if (bignet) {
    const std::string name = d.modules.name(module) + "/" + SPNET_PREFIX + std::to_string(n);
    if (!ordinary) {
      // The loads were left without lists: Out's list names them all.
      for (hashref l : loads) release_gatepin_connections(d.gatepins[l]);
    }
    convert_net_to_specialnet(step, name, out, true);
  }

  GatepinRec& dr = d.gatepins[drv];
  if (stillspecial) {
    d.gatepins[in].specialnet = net;
    d.specialnets[net].gatepins.push_back(in);
  } else {
    // In joins what stays of the loads' wire, not the wire on the far side of a driving port.
    const std::vector<hashref> others = dr.cons.items;
    d.gatepins[in].cons.push_back(drv);
    dr.cons.push_back(in);
    for (hashref b : others) {
      if (!onwire.count(b)) continue;
      d.gatepins[in].cons.push_back(b);
      d.gatepins[b].cons.push_back(in);
    }
  }
  return finish_buffer_insert(step, counter, touched, in, out, inb, ins, outb, outs);
}

namespace {

// The pin of the instance that stands for submodule port `port` on the parent's wire, named
// after the parent module, the instance (the last name of the module's hierarchical name) and
// the port. None when the port's list holds no such pin.
hashref instance_pin_of_port(int step, hashref port, hashref module) {
  const DesignStep& d = design[step];
  const std::string& portname = d.gatepins.name(port);
  const std::string& modulename = d.modules.name(module);
  std::string hier = d.modules[module].hierarchyname;
  if (!hier.empty() && hier.back() == '/') hier.pop_back();
  const size_t cut = hier.rfind('/');
  if (hier.empty() || cut == std::string::npos || portname.size() <= modulename.size() + 1) return hashref{};
  const std::string tail = hier.substr(cut) + "/" + portname.substr(modulename.size() + 1);
  for (hashref c : d.gatepins[port].cons) {
    const std::string& name = d.gatepins.name(c);
    hashref m;
    if (name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0 &&
        check_gatepin_is_direct_moduleport(step, c, m) != 1 && component_pin_direction(step, c) < 0)
      return c;
  }
  return hashref{};
}

}  // namespace

std::vector<hashref> driven_wire_members(int step, hashref driver) {
  const DesignStep& d = design[step];
  const GatepinRec& dr = d.gatepins[driver];
  hashref module;
  if (check_gatepin_is_direct_moduleport(step, driver, module) != 1 || module == d.topmodule)
    return std::vector<hashref>(dr.cons.begin(), dr.cons.end());
  std::vector<hashref> inside;
  const hashref pin = direct_moduleport_direction(step, driver, module) == PORT_INPUT
                          ? instance_pin_of_port(step, driver, module)
                          : hashref{};
  if (pin.none()) {
    for (hashref c : dr.cons) {
      hashref cd;
      if (gatepin_driver(c, cd, step) == 0 && cd == driver) inside.push_back(c);
    }
    return inside;
  }
  // The outside wire is the instance pin's; the rest of the port's list is inside, ports of
  // deeper modules included.
  std::unordered_set<hashref, hashref_hash> outside(d.gatepins[pin].cons.begin(), d.gatepins[pin].cons.end());
  outside.insert(pin);
  for (hashref c : dr.cons)
    if (!outside.count(c)) inside.push_back(c);
  return inside;
}

bool buffer_cut_of_receivers(int step, hashref source, const std::vector<hashref>& receivers, hashref& driver,
                             std::vector<hashref>& loads) {
  const DesignStep& d = design[step];
  // Each gatepin of the cut with the driver of its wire; a port the cut climbed to keeps the
  // driver of its instance pin (its own list holds both wires).
  std::vector<std::pair<hashref, hashref>> cut;
  for (hashref r : receivers) {
    hashref w;
    if (gatepin_driver(r, w, step) != 0) return false;
    cut.emplace_back(r, w);
  }
  for (;;) {
    std::vector<hashref> drivers;
    for (const auto& e : cut)
      if (std::find(drivers.begin(), drivers.end(), e.second) == drivers.end()) drivers.push_back(e.second);
    bool climbed = false;
    for (hashref w : drivers) {
      hashref module;
      // Only an input port leads up towards the source.
      if (w == source || direct_moduleport_direction(step, w, module) != PORT_INPUT || module == d.topmodule)
        continue;
      const std::vector<hashref> inside = driven_wire_members(step, w);
      std::unordered_set<hashref, hashref_hash> group;
      for (const auto& e : cut)
        if (e.second == w) group.insert(e.first);
      if (group.size() != inside.size() ||
          !std::all_of(inside.begin(), inside.end(), [&](hashref c) { return group.count(c) > 0; }))
        continue;
      const hashref pin = instance_pin_of_port(step, w, module);
      hashref outer;
      if (pin.none() || gatepin_driver(pin, outer, step) != 0) continue;
      cut.erase(std::remove_if(cut.begin(), cut.end(), [&](const auto& e) { return e.second == w; }), cut.end());
      cut.emplace_back(pin, outer);
      cut.emplace_back(w, outer);
      climbed = true;
      break;
    }
    if (climbed) continue;
    if (drivers.size() != 1) return false;
    driver = drivers[0];
    loads.clear();
    for (const auto& e : cut) loads.push_back(e.first);
    return true;
  }
}

// ---- removal ---------------------------------------------------------------------------

bool buffer_pin_names(int step, hashref component, std::string& in, std::string& out) {
  const DesignStep& d = design[step];
  if (!d.components.valid(component)) return false;
  const hashref cr = d.components[component].libcell;
  const libcell_record* cell = get_libcell(cr.bucket, cr.slot);
  const auto& key = d.components.name(component);
  const int i = cell ? last_pin_of_direction(*cell, LIBPIN_INPUT) : -1;
  const int o = cell ? last_pin_of_direction(*cell, LIBPIN_OUTPUT) : -1;
  in = i >= 0 ? key + "/" + cell->pins[size_t(i)].name : key + "/";
  out = o >= 0 ? key + "/" + cell->pins[size_t(o)].name : key + "/";
  return i >= 0 && o >= 0;
}

namespace {

// The buffer's two gatepins, or the red line naming the first one missing.
bool find_buffer_pins(int step, hashref component, hashref& in, hashref& out, bool removal) {
  std::string inname, outname;
  buffer_pin_names(step, component, inname, outname);
  const auto& t = design[step].gatepins;
  if (!t.find(inname, in)) {
    print_error("ERROR: Could Not Find Gatepin %s.\n", inname.c_str());
    return false;
  }
  if (!t.find(outname, out)) {
    if (removal)
      print_error("ERROR: Could Not Find Gatepin %s.\n", outname.c_str());
    else
      print_error("ERROR: Could not find Gatepin %s!\n", outname.c_str());
    return false;
  }
  return true;
}

bool connected(const GatepinRec& g) { return !g.cons.empty() || !g.specialnet.none(); }

// Leaves a special net without gatepin g.
void leave_specialnet(int step, hashref g) {
  DesignStep& d = design[step];
  GatepinRec& gr = d.gatepins[g];
  if (!gr.specialnet.none() && d.specialnets.valid(gr.specialnet)) {
    auto& m = d.specialnets[gr.specialnet].gatepins.items;
    m.erase(std::remove(m.begin(), m.end(), g), m.end());
  }
  gr.specialnet = hashref{};
}

}  // namespace

int disconnect_buffer(uint64_t b, int s, int step) {
  DesignStep& d = design[step];
  hashref in, out;
  if (!find_buffer_pins(step, hashref{b, s}, in, out, false)) return -1;
  if (!connected(d.gatepins[in]) && !connected(d.gatepins[out])) return 0;
  hashref drv;
  const bool hasdriver = connected(d.gatepins[in]) && gatepin_driver(in, drv, step) == 0;
  if (connected(d.gatepins[in]) && !hasdriver) {
    print_error("ERROR: Could Gatepin %s Predecessor.\n", d.gatepins.name(in).c_str());
    return -1;
  }
  const bool outspecial = !d.gatepins[out].specialnet.none() && d.specialnets.valid(d.gatepins[out].specialnet);
  if (!hasdriver) {
    // Unconnected input: the output's net loses the buffer and stays without a driver.
    std::vector<hashref> touched{out};
    if (outspecial) {
      leave_specialnet(step, out);
    } else {
      for (hashref w : d.gatepins[out].cons) remove_gatepin_connections(w, {out}, step);
      release_gatepin_connections(d.gatepins[out]);
    }
    drop_connectivity_answers(step, touched);
    refresh_connected_components_after_edit(step, {}, touched);
    return 0;
  }
  // The input's net keeps every gatepin of the output's net.
  std::vector<hashref> touched{drv, in, out};
  // The input's wire (not the far side of a driving port) takes the output's gatepins.
  std::vector<hashref> inwire;
  for (hashref h : d.gatepins[in].cons)
    if (h != drv) inwire.push_back(h);
  const hashref s1 = d.gatepins[in].specialnet;
  const bool inspecial = d.gatepins[in].cons.empty() && !s1.none() && d.specialnets.valid(s1);
  if (inspecial)
    leave_specialnet(step, in);
  else
    remove_gatepins_from_gatepin_and_gatepincons(drv, {in}, step);
  release_gatepin_connections(d.gatepins[in]);
  if (inspecial) {
    printf("DEBUG: CASE 1.\n");
    if (outspecial) {
      // Both nets special: the output net's members join the input's, and its slot is freed.
      const hashref s2 = d.gatepins[out].specialnet;
      const std::vector<hashref> members = d.specialnets[s2].gatepins.items;
      for (hashref w : members) {
        if (w == out) continue;
        d.gatepins[w].specialnet = s1;
        d.specialnets[s1].gatepins.push_back(w);
        touched.push_back(w);
      }
      d.specialnets.erase(s2);
      d.gatepins[out].specialnet = hashref{};
    } else {
      for (hashref w : d.gatepins[out].cons) {
        GatepinRec& wr = d.gatepins[w];
        release_gatepin_connections(wr);
        wr.specialnet = s1;
        d.specialnets[s1].gatepins.push_back(w);
      }
      release_gatepin_connections(d.gatepins[out]);
    }
    drop_connectivity_answers(step, touched);
    refresh_connected_components_after_edit(step, {}, touched);
    return 0;
  }
  printf("DEBUG: CASE 2.\n");
  if (outspecial) {
    const hashref s2 = d.gatepins[out].specialnet;
    const std::vector<hashref> members = d.gatepins[drv].cons.items;
    for (hashref m : members) {
      GatepinRec& mr = d.gatepins[m];
      release_gatepin_connections(mr);
      mr.specialnet = s2;
      d.specialnets[s2].gatepins.push_back(m);
    }
    for (hashref& e : d.specialnets[s2].gatepins)
      if (e == out) {
        e = drv;
        break;
      }
    GatepinRec& dr2 = d.gatepins[drv];
    release_gatepin_connections(dr2);
    dr2.specialnet = s2;
    d.gatepins[out].specialnet = hashref{};
  } else {
    const std::vector<hashref>& dmembers = inwire;
    const std::vector<hashref> omembers = d.gatepins[out].cons.items;
    for (hashref w : omembers) {
      for (hashref m : dmembers) {
        d.gatepins[m].cons.push_back(w);
        d.gatepins[w].cons.push_back(m);
      }
      d.gatepins[drv].cons.push_back(w);
      replace_gatepin_connection(w.bucket, w.slot, out, drv, step);
    }
    release_gatepin_connections(d.gatepins[out]);
    if (d.gatepins[drv].cons.size() > HIGHFANOUT - 1 && specialnets_available(step)) {
      hashref m;
      get_gatepin_module(step, drv, m);
      const std::string name = d.modules.name(m) + "/" + SPNET_PREFIX + std::to_string(specialnetid);
      convert_net_to_specialnet(step, name, drv, true);
      ++specialnetid;
    }
  }
  drop_connectivity_answers(step, touched);
  refresh_connected_components_after_edit(step, {}, touched);
  return 0;
}

int remove_buffer_component(uint64_t b, int s, int step) {
  DesignStep& d = design[step];
  const hashref c{b, s};
  hashref in, out;
  if (!find_buffer_pins(step, c, in, out, true)) return -1;
  if (disconnect_buffer(b, s, step) != 0) return -1;
  hashref m = d.components[c].module;
  if (!d.modules.valid(m)) {
    int flattened = 0;
    uint64_t cut = 0;
    get_component_module(step, c, flattened, cut, m);
  }
  // Any other pin gatepin of the component goes with it.
  std::vector<hashref> pins{in, out};
  for (hashref g : d.components[c].pingatepins)
    if (!g.none() && g != in && g != out && d.gatepins.valid(g)) pins.push_back(g);
  const std::string key = d.components.name(c);
  notify_netlist_edit(step, pins, NetlistEdit::Removing);
  remove_component_from_module_lists(step, m, c);
  for (hashref g : pins) remove_gatepin_from_module_lists(step, m, g);
  delete_component(step, key);
  for (hashref g : pins) {
    const std::string name = d.gatepins.name(g);
    delete_gatepin(step, name);
  }
  return 0;
}
