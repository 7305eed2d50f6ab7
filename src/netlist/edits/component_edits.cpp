#include "netlist/edits/component_edits.h"

#include <algorithm>
#include <unordered_set>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"
#include "timing/library/functional_classes.h"

uint64_t replicacellscount = 0;

namespace {

const char* const SPNET_PREFIX = "Vuruzavuvudar_SPNET_";
const char* const REPLICA_PREFIX = "Vuruzavuvudar_REPLICA";

void append(uniquehashindiceslist* list, hashref r) {
  if (list) append_indices_to_uniquehashindiceslist(list, r.bucket, r.slot);
}

// Appends the gatepin and, for a component pin, its component.
void touch(hashref g, uniquehashindiceslist* components, uniquehashindiceslist* gatepins, int step) {
  append(gatepins, g);
  hashref c;
  if (components && get_component_from_gatepin(g, c, step) == 1) append(components, c);
}

bool on_specialnet(const DesignStep& d, const GatepinRec& g) {
  return g.cons.empty() && !g.specialnet.none() && d.specialnets.valid(g.specialnet);
}

// A source must be a component output or a top-level input; module ports and gatepins
// without a kind pass.
bool check_source(hashref s, int step) {
  const DesignStep& d = design[step];
  const int kind = d.gatepins[s].kind;
  if ((kind & GATEPIN_COMPONENT) && kind != (GATEPIN_COMPONENT | GATEPIN_OUTPUT)) {
    print_error("ERROR: source gatepin %s, is not an output pin\n", d.gatepins.name(s).c_str());
    return false;
  }
  if ((kind & GATEPIN_TOPLEVEL) && kind != (GATEPIN_TOPLEVEL | GATEPIN_MODULEPORT)) {
    print_error("ERROR: Source gatepin %s is top level output pin, aborting function %s\n", d.gatepins.name(s).c_str(),
                "connect_gatepins");
    return false;
  }
  return true;
}

// A destination must be a component input or an output module port.
bool check_destination(hashref t, int step) {
  const DesignStep& d = design[step];
  const auto& name = d.gatepins.name(t);
  if (globalcrossreferencing == 1) {
    const int kind = d.gatepins[t].kind;
    if (kind != (GATEPIN_MODULEPORT | GATEPIN_OUTPUT) && kind != (GATEPIN_TOPLEVEL | GATEPIN_MODULEPORT | GATEPIN_OUTPUT) &&
        kind != GATEPIN_COMPONENT) {
      print_error("ERROR: destination gatepin %s, is not an input gatepin nor an output module port, aborting %s\n",
                  name.c_str(), "connect_gatepins");
      return false;
    }
    return true;
  }
  hashref c;
  if (get_component_from_gatepin(t, c, step) == 1) {
    if (component_pin_direction(step, t) != LIBPIN_INPUT) {
      print_error("ERROR: destination gatepin %s, is not an input pin\n", name.c_str());
      return false;
    }
    return true;
  }
  hashref m;
  if (direct_moduleport_direction(step, t, m) != PORT_OUTPUT) {
    print_error("ERROR: Destination module port %s is not an output port, aborting %s\n", name.c_str(),
                "connect_gatepins");
    return false;
  }
  return true;
}

// The checks of disconnect_gatepin_from_driver_gatepin before it changes anything.
bool check_disconnectable(hashref g, hashref& drv, int step) {
  const DesignStep& d = design[step];
  const auto& name = d.gatepins.name(g);
  hashref c;
  if (get_component_from_gatepin(g, c, step) == 1) {
    if (component_pin_direction(step, g) != LIBPIN_INPUT) {
      print_error("ERROR: source gatepin %s, is not an input pin, disconnect gatepin from driver failed\n",
                  name.c_str());
      return false;
    }
  } else {
    hashref m;
    if (direct_moduleport_direction(step, g, m) != PORT_OUTPUT) {
      print_error("ERROR: Destination module port %s is not an output port, aborting %s\n", name.c_str(),
                  "disconnect_gatepin_from_driver_gatepin");
      return false;
    }
  }
  if (gatepin_driver(g, drv, step) != 0) {
    print_error("ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin %s!\n", name.c_str());
    return false;
  }
  return true;
}

// Takes G out of its own net, whose driver is D.
void detach_from_driver(hashref g, hashref drv, uniquehashindiceslist* components, uniquehashindiceslist* gatepins,
                        int step) {
  DesignStep& d = design[step];
  GatepinRec& gr = d.gatepins[g];
  if (!gr.cons.empty()) {
    remove_gatepins_from_gatepin_and_gatepincons(drv, {g}, step);
    release_gatepin_connections(d.gatepins[g]);
  } else if (on_specialnet(d, gr)) {
    const hashref net = gr.specialnet;
    auto& m = d.specialnets[net].gatepins.items;
    m.erase(std::remove(m.begin(), m.end(), g), m.end());
    d.gatepins[g].specialnet = hashref{};
    // What stays below the size rule becomes an ordinary net of its driver.
    if (d.gatepins[drv].specialnet == net && d.gatepins[drv].cons.empty() && d.specialnets[net].gatepins.size() <= HIGHFANOUT - 1)
      dissolve_specialnet(step, net, drv);
  }
  touch(g, components, gatepins, step);
  touch(drv, components, gatepins, step);
}

// Takes G out of a net that has no driver: its partners forget it.
void detach_without_driver(hashref g, uniquehashindiceslist* components, uniquehashindiceslist* gatepins, int step) {
  DesignStep& d = design[step];
  GatepinRec& gr = d.gatepins[g];
  for (hashref h : gr.cons) {
    remove_gatepin_connections(h, {g}, step);
    touch(h, components, gatepins, step);
  }
  release_gatepin_connections(gr);
  if (on_specialnet(d, gr)) {
    auto& m = d.specialnets[gr.specialnet].gatepins.items;
    m.erase(std::remove(m.begin(), m.end(), g), m.end());
  }
  gr.specialnet = hashref{};
  touch(g, components, gatepins, step);
}

// The checks of connect_gatepins; the destinations without repeats in `unique`.
bool check_connection(hashref s, const std::vector<hashref>& destinations, std::vector<hashref>& unique, int step) {
  const DesignStep& d = design[step];
  if (!d.gatepins.valid(s) || !check_source(s, step)) return false;
  std::unordered_set<hashref, hashref_hash> seen;
  unique.clear();
  for (hashref t : destinations) {
    if (!d.gatepins.valid(t) || !check_destination(t, step)) return false;
    if (seen.insert(t).second) unique.push_back(t);
  }
  const GatepinRec& sr = d.gatepins[s];
  if (!on_specialnet(d, sr) && unique.size() + sr.cons.size() > HIGHFANOUT - 1 && !specialnets_available(step)) {
    print_error("ERROR: No special net table in the current flow step\n");
    return false;
  }
  return true;
}

// connect_gatepins after its checks passed.
void connect_checked(hashref s, const std::vector<hashref>& dests, uniquehashindiceslist* components,
                     uniquehashindiceslist* gatepins, int step) {
  DesignStep& d = design[step];
  touch(s, components, gatepins, step);
  for (hashref t : dests) touch(t, components, gatepins, step);
  for (hashref t : dests) {
    const GatepinRec& tr = d.gatepins[t];
    if (tr.cons.empty() && tr.specialnet.none()) continue;
    hashref drv;
    if (gatepin_driver(t, drv, step) == 0)
      detach_from_driver(t, drv, components, gatepins, step);
    else
      detach_without_driver(t, components, gatepins, step);
  }
  GatepinRec& sr = d.gatepins[s];
  const bool toplevel = (sr.kind & GATEPIN_TOPLEVEL) != 0;
  if (!sr.specialnet.none() && d.specialnets.valid(sr.specialnet) && sr.cons.empty()) {
    // Joins the source's special net.
  } else if (dests.size() + sr.cons.size() > HIGHFANOUT - 1) {
    const auto& sname = d.gatepins.name(s);
    const std::string name = toplevel ? sname : std::string(SPNET_PREFIX) + "/" + sname;
    convert_net_to_specialnet(step, name, s, !toplevel);
  } else {
    for (hashref t : dests) {
      hashref tm;
      const bool tfound = get_gatepin_module(step, t, tm) == 1;
      if (!tfound) print_warning("Warning: Destination gatepin %s module indices not found\n", d.gatepins.name(t).c_str());
      const std::vector<hashref> members = d.gatepins[s].cons.items;
      for (hashref m : members) {
        hashref mm;
        if (get_gatepin_module(step, m, mm) != 1) {
          print_warning("Warning: Connected gatepin %s module indices not found\n", d.gatepins.name(m).c_str());
          continue;
        }
        if (!tfound) continue;
        if (mm == tm) {
          d.gatepins[t].cons.push_back(m);
          d.gatepins[m].cons.push_back(t);
        } else {
          print_warning("Warning: Dest and connected gatepin belong to different modules, skipping connection\n");
        }
      }
      d.gatepins[s].cons.push_back(t);
      d.gatepins[t].cons.push_back(s);
    }
    return;
  }
  const hashref net = d.gatepins[s].specialnet;
  for (hashref t : dests) {
    GatepinRec& tr = d.gatepins[t];
    release_gatepin_connections(tr);
    tr.specialnet = net;
    d.specialnets[net].gatepins.push_back(t);
  }
}

hashref gatepin_named(const std::string& name, int step) {
  hashref g;
  design[step].gatepins.find(name, g);
  return g;
}

}  // namespace

int disconnect_gatepin_from_driver_gatepin(uint64_t b, int s, uniquehashindiceslist* components,
                                           uniquehashindiceslist* gatepins, int step) {
  const hashref g{b, s};
  if (!design[step].gatepins.valid(g)) return -1;
  hashref drv;
  if (!check_disconnectable(g, drv, step)) return -1;
  uniquehashindiceslist touched;
  detach_from_driver(g, drv, components, &touched, step);
  for (int i = 0; i < touched.count; ++i) append(gatepins, hashref{touched.buckets[size_t(i)], touched.slots[size_t(i)]});
  drop_connectivity_answers(step, touched);
  return 0;
}

int connect_gatepins(uint64_t sb, int ss, const std::vector<hashref>& destinations, uniquehashindiceslist* components,
                     uniquehashindiceslist* gatepins, int step) {
  const hashref s{sb, ss};
  std::vector<hashref> dests;
  if (!check_connection(s, destinations, dests, step)) return -1;
  uniquehashindiceslist touched;
  connect_checked(s, dests, components, &touched, step);
  for (int i = 0; i < touched.count; ++i) append(gatepins, hashref{touched.buckets[size_t(i)], touched.slots[size_t(i)]});
  drop_connectivity_answers(step, touched);
  return 0;
}

int insert_new_component(const std::string& name, uint64_t cellb, int cells, const std::vector<hashref>& predecessors,
                         const std::vector<std::vector<hashref>>& successors, uint64_t& outb, int& outs, int step) {
  DesignStep& d = design[step];
  hashref first;
  for (hashref p : predecessors)
    if (!p.none()) {
      first = p;
      break;
    }
  if (first.none()) {
    print_error("ERROR: predecessors list is NULL\n");
    return -1;
  }
  if (name.empty()) {
    print_error("ERROR: New component name is NULL\n");
    return -1;
  }
  const libcell_record* cell = get_libcell(cellb, cells);
  if (!cell) {
    print_error("ERROR: Could not find library cell %s.\n", name.c_str());
    return -1;
  }
  hashref m;
  if (get_gatepin_module(step, first, m) != 1) {
    print_error("ERROR: Failed to obtain module %s hash\n",
                std::string(name_before_last_slash(d.gatepins.name(first))).c_str());
    return -1;
  }
  const std::string key = d.modules.name(m) + "/" + name;

  // Every connection is checked before the component exists.
  std::vector<int> inputs, outputs;
  for (size_t i = 0; i < cell->pins.size(); ++i) {
    if (cell->pins[i].direction == LIBPIN_INPUT) inputs.push_back(int(i));
    if (cell->pins[i].direction == LIBPIN_OUTPUT) outputs.push_back(int(i));
  }
  std::vector<hashref> unique;
  for (size_t k = 0; k < inputs.size() && k < predecessors.size(); ++k)
    if (!predecessors[k].none() && (!d.gatepins.valid(predecessors[k]) || !check_source(predecessors[k], step)))
      return -1;
  for (size_t k = 0; k < outputs.size() && k < successors.size(); ++k)
    for (hashref t : successors[k])
      if (!d.gatepins.valid(t) || !check_destination(t, step)) return -1;
  for (size_t k = 0; k < outputs.size() && k < successors.size(); ++k)
    if (successors[k].size() > HIGHFANOUT - 1 && !specialnets_available(step)) {
      print_error("ERROR: No special net table in the current flow step\n");
      return -1;
    }

  hashref c;
  if (insert_component_into_module(step, key, hashref{cellb, cells}, m, c) != 0) {
    print_error("ERROR: Failed to insert new component %s\n", key.c_str());
    return -1;
  }
  uniquehashindiceslist components, gatepins;
  append(&components, c);
  std::vector<hashref> pins;
  create_component_pin_gatepins(step, c, m, pins);
  for (hashref g : pins)
    if (!g.none()) append(&gatepins, g);
  for (size_t k = 0; k < outputs.size() && k < successors.size(); ++k)
    if (!successors[k].empty()) {
      std::vector<hashref> dests;
      check_connection(pins[size_t(outputs[k])], successors[k], dests, step);
      connect_checked(pins[size_t(outputs[k])], dests, &components, &gatepins, step);
    }
  for (size_t k = 0; k < inputs.size() && k < predecessors.size(); ++k)
    if (!predecessors[k].none()) connect_checked(predecessors[k], {pins[size_t(inputs[k])]}, &components, &gatepins, step);
  refresh_connected_components_after_edit(step, components, gatepins);
  drop_connectivity_answers(step, gatepins);
  outb = c.bucket;
  outs = c.slot;
  print_info("INFO: Inserted new component %s\n", key.c_str());
  ++d.allcomponentnum;
  return 0;
}

namespace {

// The drivers of a component's inputs in pin order, or the red line of the first missing.
bool component_input_drivers(hashref c, std::vector<hashref>& drivers, int step) {
  const DesignStep& d = design[step];
  const hashref cr = d.components[c].libcell;
  const libcell_record* cell = get_libcell(cr.bucket, cr.slot);
  drivers.clear();
  if (!cell) return false;
  const auto& key = d.components.name(c);
  for (const libpin_record& p : cell->pins) {
    if (p.direction != LIBPIN_INPUT) continue;
    const std::string name = key + "/" + p.name;
    hashref g;
    if (!d.gatepins.find(name, g)) {
      print_error("ERROR: Gateping not found %s\n", name.c_str());
      return false;
    }
    hashref drv;
    if (gatepin_driver(g, drv, step) != 0) {
      print_error("ERROR: Predecessor not found for pin %s\n", name.c_str());
      return false;
    }
    drivers.push_back(drv);
  }
  if (drivers.empty()) {
    print_error("ERROR: predecessors list is NULL\n");
    return false;
  }
  return true;
}

// The key a new component named `name` gets beside its first predecessor.
std::string key_beside(hashref first, const std::string& name, int step) {
  hashref m;
  if (get_gatepin_module(step, first, m) != 1) return name;
  return design[step].modules.name(m) + "/" + name;
}

bool key_is_free(const std::string& key, int step) {
  hashref r;
  if (!design[step].components.find(key, r)) return true;
  print_error("ERROR: Inconsistency in Verilog Netlist Naming. Identical Component (%s) Already Exists - Please Correct!\n",
              key.c_str());
  return false;
}

}  // namespace

int replicate_component(uint64_t b, int s, const std::vector<std::vector<hashref>>& successors,
                        const std::string& name, uint64_t& outb, int& outs, int step) {
  DesignStep& d = design[step];
  const hashref c{b, s};
  outb = 0;
  outs = 0;
  if (!d.components.valid(c)) return -1;
  const bool generated = name.empty();
  const std::string replicaname = generated ? std::string(REPLICA_PREFIX) + "_" + std::to_string(replicacellscount) : name;
  std::vector<hashref> drivers;
  if (!component_input_drivers(c, drivers, step)) return -1;
  const hashref cell = d.components[c].libcell;
  if (insert_new_component(replicaname, cell.bucket, cell.slot, drivers, successors, outb, outs, step) != 0) {
    outb = 0;
    outs = 0;
    return -1;
  }
  if (generated) ++replicacellscount;
  return 0;
}

namespace {

int find_cell_by_cover(const pce_matrix& cubes, int n, uint64_t& b, int& s) {
  hashref out;
  if (find_combinational_lib_cell_from_PCE_representation(cubes, n, 0, out) != 1) return 0;
  const libcell_record* cell = get_libcell(out.bucket, out.slot);
  int inputs = 0, outputs = 0;
  if (cell)
    for (const libpin_record& p : cell->pins) {
      inputs += p.direction == LIBPIN_INPUT;
      outputs += p.direction == LIBPIN_OUTPUT;
    }
  if (inputs != n || outputs < 1) return 0;
  b = out.bucket;
  s = out.slot;
  return 1;
}

std::string first_output_pin(hashref cellref) {
  const libcell_record* cell = get_libcell(cellref.bucket, cellref.slot);
  for (const libpin_record& p : cell->pins)
    if (p.direction == LIBPIN_OUTPUT) return p.name;
  return std::string();
}

}  // namespace

int identify_NAND2_lib_cell(uint64_t& b, int& s) {
  // Complement of one input or of the other (10 complemented, 11 absent).
  return find_cell_by_cover(pce_matrix{11, 14}, 2, b, s);
}

int identify_NAND3_lib_cell(uint64_t& b, int& s) { return find_cell_by_cover(pce_matrix{47, 59, 62}, 3, b, s); }

int tmr_component(uint64_t b, int s, int step) {
  DesignStep& d = design[step];
  const hashref c{b, s};
  if (!d.components.valid(c)) return -1;
  hashref_out nand2, nand3;
  if (identify_NAND2_lib_cell(nand2.bucket, nand2.slot) != 1) {
    print_warning("WARNING: Could not find NAND2 cell in library, aborting TMR\n");
    return -1;
  }
  if (identify_NAND3_lib_cell(nand3.bucket, nand3.slot) != 1) {
    print_warning("WARNING: Could not find NAND3 cell in library, aborting TMR\n");
    return -1;
  }
  const std::string key = d.components.name(c);
  const hashref cellref = d.components[c].libcell;
  const libcell_record* cell = get_libcell(cellref.bucket, cellref.slot);
  if (!cell) return -1;

  // Outputs and their loads as they are now.
  struct Output {
    std::string pin;
    hashref gatepin;
    std::vector<hashref> loads;
  };
  std::vector<Output> outputs;
  for (const libpin_record& p : cell->pins) {
    if (p.direction != LIBPIN_OUTPUT) continue;
    const std::string name = key + "/" + p.name;
    Output o{p.name, gatepin_named(name, step), {}};
    if (o.gatepin.none()) {
      print_error("ERROR: Gateping not found %s\n", name.c_str());
      return -1;
    }
    const GatepinRec& gr = d.gatepins[o.gatepin];
    if (!gr.cons.empty()) {
      o.loads = gr.cons.items;
    } else if (on_specialnet(d, gr)) {
      for (hashref m : d.specialnets[gr.specialnet].gatepins)
        if (m != o.gatepin) o.loads.push_back(m);
    }
    outputs.push_back(std::move(o));
  }

  // Everything the edit will need, before the first change.
  std::string base = key;
  replace_char(base, '/', '_');
  const std::string r1name = base + "_tmr_replica_1";
  const std::string r2name = base + "_tmr_replica_2";
  std::vector<hashref> drivers;
  if (!component_input_drivers(c, drivers, step)) return -1;
  if (!key_is_free(key_beside(drivers[0], r1name, step), step) || !key_is_free(key_beside(drivers[0], r2name, step), step))
    return -1;
  for (size_t j = 0; j < outputs.size(); ++j) {
    if (outputs[j].loads.empty()) continue;
    for (const char* v : {"_tmr_voter_nand2_1_", "_tmr_voter_nand2_2_", "_tmr_voter_nand2_3_", "_tmr_voter_nand3_"})
      if (!key_is_free(key_beside(outputs[j].gatepin, base + v + std::to_string(j), step), step)) return -1;
    for (hashref l : outputs[j].loads)
      if (!check_destination(l, step)) return -1;
  }

  hashref_out r1, r2;
  if (replicate_component(b, s, {}, r1name, r1.bucket, r1.slot, step) != 0) {
    print_error("ERROR: Failed in insert first replica %s\n", r1name.c_str());
    return -1;
  }
  if (replicate_component(b, s, {}, r2name, r2.bucket, r2.slot, step) != 0) return -1;
  const std::string r1key = d.components.name(r1);
  const std::string r2key = d.components.name(r2);
  const std::string nand2out = first_output_pin(nand2);
  for (size_t j = 0; j < outputs.size(); ++j) {
    const Output& o = outputs[j];
    if (o.loads.empty()) continue;
    const hashref ro1 = gatepin_named(r1key + "/" + o.pin, step);
    const hashref ro2 = gatepin_named(r2key + "/" + o.pin, step);
    const std::string n = std::to_string(j);
    const std::pair<hashref, hashref> pairs[3] = {{o.gatepin, ro1}, {ro2, ro1}, {ro2, o.gatepin}};
    std::vector<hashref> voted;
    for (int v = 0; v < 3; ++v) {
      const std::string vname = base + "_tmr_voter_nand2_" + std::to_string(v + 1) + "_" + n;
      hashref_out vc;
      if (insert_new_component(vname, nand2.bucket, nand2.slot, {pairs[v].first, pairs[v].second}, {}, vc.bucket,
                               vc.slot, step) != 0) {
        print_error("ERROR: Failed to insert component %s, aborting function %s\n", vname.c_str(), "tmr_component");
        return -1;
      }
      const std::string vout = d.components.name(vc) + "/" + nand2out;
      const hashref vg = gatepin_named(vout, step);
      if (vg.none()) {
        print_error("ERROR: %s gateping not found %s\n", "tmr_component", vout.c_str());
        return -1;
      }
      voted.push_back(vg);
    }
    const std::string v3name = base + "_tmr_voter_nand3_" + n;
    hashref_out v3;
    if (insert_new_component(v3name, nand3.bucket, nand3.slot, voted, {o.loads}, v3.bucket, v3.slot, step) != 0) {
      print_error("ERROR: Failed to insert component %s, aborting function %s\n", v3name.c_str(), "tmr_component");
      return -1;
    }
  }
  return 0;
}

int swap_component_pins_predecessors(uint64_t b1, int s1, uint64_t b2, int s2, int step) {
  const DesignStep& d = design[step];
  const hashref g1{b1, s1}, g2{b2, s2};
  hashref c1, c2;
  if (get_component_from_gatepin(g1, c1, step) != 1) {
    print_error("ERROR: First gatepin is not a component pin\n");
    return -1;
  }
  if (component_pin_direction(step, g1) != LIBPIN_INPUT) {
    print_error("ERROR: First gatepin is not an input pin\n");
    return -1;
  }
  if (get_component_from_gatepin(g2, c2, step) != 1) {
    print_error("ERROR: Second gatepin is not a component pin\n");
    return -1;
  }
  if (component_pin_direction(step, g2) != LIBPIN_INPUT) {
    print_error("ERROR: Second gatepin is not an input pin\n");
    return -1;
  }
  if (c1 != c2) {
    print_error(
        "ERROR: Gatepins %s and %s do not belong to the same component, gatepin1 belongs to component %s and gatepin2 "
        "to component %s\n",
        d.gatepins.name(g1).c_str(), d.gatepins.name(g2).c_str(), d.components.name(c1).c_str(),
        d.components.name(c2).c_str());
    return -1;
  }
  hashref d1, d2;
  for (auto [g, drv] : {std::pair<hashref, hashref*>{g1, &d1}, {g2, &d2}})
    if (gatepin_driver(g, *drv, step) != 0) {
      print_error("ERROR: Cannot obtain hierarchical gatepin predecessor for gatepin %s!\n",
                  d.gatepins.name(g).c_str());
      return -1;
    }
  std::vector<hashref> unused;
  if (!check_connection(d2, {g1}, unused, step) || !check_connection(d1, {g2}, unused, step)) return -1;
  uniquehashindiceslist gatepins, components;
  append(&gatepins, g1);
  append(&gatepins, g2);
  connect_checked(d2, {g1}, nullptr, &gatepins, step);
  connect_checked(d1, {g2}, nullptr, &gatepins, step);
  refresh_connected_components_after_edit(step, components, gatepins);
  drop_connectivity_answers(step, gatepins);
  return 0;
}
