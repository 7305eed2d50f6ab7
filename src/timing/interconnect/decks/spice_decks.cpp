#include "timing/interconnect/decks/spice_decks.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <sstream>

#include "io/mapped_file.h"
#include "io/output_file.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/library/pce_logic.h"
#include "timing/library/timing_library.h"

namespace {

std::string without_first_segment(const std::string& key) {
  const size_t slash = key.find('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

std::string slashes_to_colons(std::string s) {
  for (char& c : s)
    if (c == '/') c = ':';
  return s;
}

std::string instance_name(const std::string& componentkey) {
  const size_t slash = componentkey.rfind('/');
  return slash == std::string::npos ? componentkey : componentkey.substr(slash + 1);
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string now_text() {
  const time_t t = time(nullptr);
  tm local{};
  localtime_r(&t, &local);
  char date[64];
  asctime_r(&local, date);  // 24 characters and its own line end
  return date;
}

// The component pins a driver reaches: (component, library pin) and the top-level ports.
struct fanout {
  std::vector<std::pair<hashref, int>> pins;
  std::vector<hashref> ports;
};

// Visits the cached successor lists of a driver without copying them: f(entry, libpin), libpin
// -1 for a top-level port.
template <class F>
void for_each_successor(hashref g, int step, F&& f) {
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(g.bucket, g.slot, succ, step);
  if (!succ) return;
  for (size_t k = 0; k < succ->gatepins.size(); ++k) f(hashref(succ->gatepins[k]), int(succ->libpins[k]));
}

fanout successors_of(hashref g, int step) {
  fanout f;
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(g.bucket, g.slot, succ, step);
  if (!succ) return f;
  for (size_t k = 0; k < succ->gatepins.size(); ++k) {
    if (succ->libpins[k] >= 0)
      f.pins.push_back({succ->gatepins[k], succ->libpins[k]});
    else
      f.ports.push_back(succ->gatepins[k]);
  }
  return f;
}

const libcell_record* cell_of(const ComponentRec& c) {
  return c.libcell.bucket != 0 ? get_libcell(c.libcell.bucket, c.libcell.slot) : nullptr;
}

}  // namespace

std::string spice_driver_base_name(hashref gatepin, int step) {
  return slashes_to_colons(without_first_segment(design[step].gatepins.name(gatepin)));
}

std::string spice_rcnode_name(const char* spefnodename) {
  const std::string n = spefnodename;
  return n.find('/') == std::string::npos ? n : slashes_to_colons(without_first_segment(n));
}

std::string spice_port_node_name(const std::string& portname) {
  std::string s = portname;
  const size_t bar = s.find('|');
  if (bar != std::string::npos) s[bar] = '#';
  return s;
}

// ---- the subcircuit library -------------------------------------------------------------------

bool processSPICE(const std::string& path, spice_deck_tables& tables) {
  std::string text;
  if (!read_regular_file(path, text)) return false;
  std::istringstream in(text);
  int state = 0, position = 0;
  spice_subcircuit* current = nullptr;
  hashref cell;
  for (std::string line; std::getline(in, line);) {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && std::strchr(" \t\r\n()", line[i])) ++i;
      const size_t start = i;
      while (i < line.size() && !std::strchr(" \t\r\n()", line[i])) ++i;
      if (i == start) break;
      const std::string token = line.substr(start, i - start);
      const std::string low = lower(token);
      if (low == ".subckt" || low == "subckt") {
        state = 2;
        position = 0;
      } else if (low == ".ends" || low == "ends") {
        state = 0;
      } else if (state == 2) {
        // A subcircuit of a cell that has one already, or of no library cell, is passed by.
        current = nullptr;
        uint64_t b = 0;
        int s = 0;
        if (get_libhash_indices(token.c_str(), &b, &s) == 1 && !tables.library.count(hashref{b, s})) {
          cell = hashref{b, s};
          const libcell_record* rec = get_libcell(b, s);
          current = &tables.library[cell];
          current->portorder.assign(rec ? rec->pins.size() : 0, -1);
        }
        state = 4;
      } else if (state == 4) {
        if (current) {
          const libcell_record* rec = get_libcell(cell.bucket, cell.slot);
          int pin = -1;
          for (size_t p = 0; rec && p < rec->pins.size(); ++p)
            if (rec->pins[p].name == token) pin = int(p);
          if (pin < 0)
            print_error("ERROR: Cannot Find Library Pin %s of Component %s!\n", token.c_str(),
                        get_libcell_name(cell.bucket, cell.slot).c_str());
          else
            current->portorder[size_t(pin)] = position;
          current->ports = position + 1;
        }
        ++position;
      }
    }
    // The port list stands on the header line: continuation lines are not read as ports.
    if (state == 4) state = 0;
  }
  return true;
}

// ---- node names ----------------------------------------------------------------------------------

std::string* spice_deck_tables::nodes(hashref component, size_t& n) {
  n = 0;
  const uint32_t i = design[step].components.record_number(component);
  if (i >= first.size() || count[i] == 0) return nullptr;
  n = count[i];
  return &names[first[i]];
}

namespace {

// The HPWL kept in a driver's setup timing record (0 without one).
double driver_hpwl(hashref g) {
  const TimingTable& t = delaylongestgatepinhash;
  return t.exists() && t.in_range(g) ? t.loads(g).net_hpwl : 0.0;
}

// Whether a driver's net is drawn as a bounding-box wire: an HPWL that is not 0 (NaN included).
bool bounding_box_wire(hashref g, bool includewires) { return includewires && !(driver_hpwl(g) == 0.0); }

}  // namespace

void create_spicecomponenthash_nets(spice_deck_tables& tables, int step, bool includewires) {
  tables.step = step;
  tables.wires = includewires;
  DesignStep& d = design[step];
  // The successor lists of every driver in one sweep instead of one walk per driver.
  fill_gatepin_flatconns(step);
  tables.first.assign(d.components.record_numbers(), 0);
  tables.count.assign(d.components.record_numbers(), 0);
  size_t total = 0;
  d.components.for_each_numbered([&](hashref, uint32_t i, const auto& slot) {
    const libcell_record* cell = cell_of(slot.rec);
    tables.first[i] = uint32_t(total);
    tables.count[i] = cell ? uint32_t(cell->pins.size()) : 0;
    total += tables.count[i];
  });
  tables.names.assign(total, std::string());
  auto name_pin = [&](hashref component, int pin, const std::string& name) {
    size_t n = 0;
    std::string* pins = tables.nodes(component, n);
    if (pins && pin >= 0 && size_t(pin) < n) pins[pin] = name;
  };
  d.components.for_each([&](hashref c, const auto& slot) {
    const libcell_record* cell = cell_of(slot.rec);
    if (!cell) return;
    for (size_t i = 0; i < cell->pins.size(); ++i) {
      if (cell->pins[i].direction != LIBPIN_OUTPUT) continue;
      const hashref g = slot.rec.pingatepin(int(i));
      if (g.bucket == 0 || !d.gatepins.valid(g)) continue;
      const std::string base = spice_driver_base_name(g, step);
      const bool rcnet = get_gatepin_spefnet(RCNET_LONGEST, g, step) != nullptr;
      std::string near = base, far = base;
      if (!rcnet && bounding_box_wire(g, includewires)) {
        // With SPEF wires a net without parasitics has no model to draw: its driver and
        // receivers share one node rather than leave the driver unconnected.
        if (RCmode == RCMODE_LUMPED) near = base + "_R_Lumped", far = base + "_C_Lumped";
        else if (RCmode == RCMODE_PIMODEL) near = base + "_Cnear", far = base + "_Cfar";
      }
      name_pin(c, int(i), near);
      for_each_successor(g, step, [&](hashref receiver, int pin) {
        if (pin < 0) return;
        if (!rcnet) {
          name_pin(receiver, pin, far);
          return;
        }
        const libcell_record* rc = cell_of(d.components[receiver]);
        if (!rc || size_t(pin) >= rc->pins.size()) return;
        name_pin(receiver, pin,
                 slashes_to_colons(without_first_segment(d.components.name(receiver)) + "/" + rc->pins[size_t(pin)].name));
      });
    }
  });
  // Top-level ports name the nets they sit on.
  if (!d.modules.valid(d.topmodule)) return;
  for (const ModulePortEntry& port : d.modules[d.topmodule].ports) {
    if (port.gatepin.bucket == 0 || !d.gatepins.valid(port.gatepin)) continue;
    const std::string name = spice_port_node_name(port.name);
    if (port.direction == PORT_INPUT) {
      for (const auto& [receiver, pin] : successors_of(port.gatepin, step).pins) {
        const libcell_record* rc = cell_of(d.components[receiver]);
        if (rc && size_t(pin) < rc->pins.size() && rc->pins[size_t(pin)].direction == LIBPIN_INPUT)
          name_pin(receiver, pin, name);
      }
    } else if (port.direction == PORT_OUTPUT) {
      const gatepinflatconns_record* pred = nullptr;
      get_gatepin_predecessors(port.gatepin.bucket, port.gatepin.slot, pred, step);
      for (size_t k = 0; pred && k < pred->gatepins.size(); ++k) {
        if (pred->libpins[k] < 0) continue;
        const hashref driver = flatconns_gatepin(*pred, k, step);
        // An RC net joins its driver to the port node itself; a drawn wire keeps its own names
        // and the writer hangs the port's load on its far end.
        if (driver.bucket != 0 && get_gatepin_spefnet(RCNET_LONGEST, driver, step)) continue;
        if (driver.bucket != 0 && bounding_box_wire(driver, includewires) &&
            (RCmode == RCMODE_LUMPED || RCmode == RCMODE_PIMODEL))
          continue;
        name_pin(pred->gatepins[k], pred->libpins[k], name);
        if (driver.bucket != 0)
          for (const auto& [receiver, pin] : successors_of(driver, step).pins) name_pin(receiver, pin, name);
      }
    }
  }
}

// ---- wires -----------------------------------------------------------------------------------------

void dump_spefnet_to_file(const spefnet_record& net, const std::string& prefix, FILE* f, const char* suffix) {
  if (!f) return;
  auto node = [&](int i) { return i < 0 ? std::string("0") : spice_rcnode_name(net.nodename(i)) + suffix; };
  for (int k = 0; k < net.capcount(); ++k) {
    const spefcapacitor_record& c = net.capacitors[size_t(k)];
    fprintf(f, "\tC%d%s%s %s %s %.10lfp\n", k + 1, prefix.empty() ? "" : ":", (prefix + suffix).c_str(),
            node(c.nodeA).c_str(), node(c.nodeB).c_str(), c.value);
  }
  fprintf(f, "\n");
  for (int k = 0; k < net.rescount(); ++k) {
    const spefresistor_record& r = net.resistors[size_t(k)];
    fprintf(f, "\tR%d%s%s %s %s %.10lfK\n", k + 1, prefix.empty() ? "" : ":", (prefix + suffix).c_str(),
            node(r.nodeA).c_str(), node(r.nodeB).c_str(), r.value);
  }
  fprintf(f, "\n");
}

void dump_lumpedRC_to_file(hashref driver, int step, FILE* f) {
  if (!f) return;
  const double hpwl = driver_hpwl(driver);
  if (hpwl == 0.0) {
    printf("DEBUG: HPWL for specified net (%s) is 0\n", design[step].gatepins.name(driver).c_str());
    return;
  }
  if (lowestmetalh == 0) get_lef_lowest_metal();
  if (lowestmetalh == 0) return;
  const std::string n = spice_driver_base_name(driver, step);
  const double r = adjust_resistance(0, get_net_BB_resistance(lowestmetalh, lowestmetald, hpwl));
  const double c = get_net_BB_capacitance(lowestmetalh, lowestmetald, hpwl);
  fprintf(f, "\tR%s_R_Lumped %s_R_Lumped %s_C_Lumped %.10lfK\n", n.c_str(), n.c_str(), n.c_str(), r);
  fprintf(f, "\tC%s_C_Lumped %s_C_Lumped 0 %.10lfp\n\n", n.c_str(), n.c_str(), c);
}

void dump_pimodel_to_file(hashref driver, int step, FILE* f) {
  if (!f) return;
  const double hpwl = driver_hpwl(driver);
  if (hpwl == 0.0) return;
  if (lowestmetalh == 0) get_lef_lowest_metal();
  if (lowestmetalh == 0) return;
  const std::string n = spice_driver_base_name(driver, step);
  const pi_model pi = get_BB_HPWL_pi_model_parameters(lowestmetalh, lowestmetald, hpwl);
  fprintf(f, "\tR%s_Cnear %s_Cnear %s_Cfar %.10lfK\n", n.c_str(), n.c_str(), n.c_str(), pi.r);
  fprintf(f, "\tC%s_Cnear %s_Cnear 0 %.10lfp\n", n.c_str(), n.c_str(), pi.cnear);
  fprintf(f, "\tC%s_Cfar %s_Cfar 0 %.10lfp\n\n", n.c_str(), n.c_str(), pi.cfar);
}

// ---- instances -------------------------------------------------------------------------------------

namespace {

// The port list of one instance: per port position the node written there, empty for none.
// False (after its ERROR) for a cell without a subcircuit.
bool instance_ports(const spice_deck_tables& tables, hashref component, const std::string& power,
                    const std::string& ground, std::vector<std::string>& ports, std::vector<int>* pinat = nullptr) {
  const DesignStep& d = design[tables.step];
  const ComponentRec& c = d.components[component];
  auto sub = tables.library.find(c.libcell);
  if (sub == tables.library.end()) return false;
  const libcell_record* cell = cell_of(c);
  size_t count = 0;
  const std::string* names = tables.nodes(component, count);
  ports.assign(size_t(sub->second.ports), std::string());
  if (pinat) pinat->assign(size_t(sub->second.ports), -1);
  for (size_t p = 0; cell && p < cell->pins.size(); ++p) {
    const int at = sub->second.portorder[p];
    if (at < 0 || at >= sub->second.ports) continue;
    std::string node = names && p < count ? names[p] : std::string();
    if (node.empty() && cell->pins[p].name == power) node = power;
    if (node.empty() && cell->pins[p].name == ground) node = ground;
    ports[size_t(at)] = node;
    if (pinat && !node.empty()) (*pinat)[size_t(at)] = int(p);
  }
  return true;
}

}  // namespace

bool spice_tied_input_values(const std::vector<uint32_t>& cover, int inputs, int level, int switching,
                             std::vector<int>& values) {
  values.assign(size_t(std::max(inputs, 0)), 0);
  if (inputs < 0 || inputs > MAXPCELITERALS) return false;
  if (switching < 0) {
    const pce_matrix cubes = level ? pce_matrix(cover) : positional_cube_universe_sharp_matrix(cover, inputs);
    if (cubes.empty()) return false;
    for (int k = 0; k < inputs; ++k) values[size_t(k)] = pce_field(cubes[0], k) == pce1 ? 1 : 0;
    return true;
  }
  if (switching >= inputs) return false;
  const std::vector<uint64_t> table = pce_truth_table(cover, inputs);
  auto on = [&](uint32_t m) { return (table[m >> 6] >> (m & 63)) & 1u; };
  const uint32_t bit = 1u << switching;
  for (uint32_t m = 0; m < (1u << inputs); ++m) {
    if (m & bit) continue;
    if (on(m) == on(m | bit)) continue;
    for (int k = 0; k < inputs; ++k) values[size_t(k)] = int((m >> k) & 1u);
    return true;
  }
  return false;
}

std::vector<int> spice_cover_literal_pins(const libcell_record& cell) {
  std::vector<int> pins;
  for (size_t p = 0; p < cell.pins.size(); ++p)
    if (cell.pins[p].direction == LIBPIN_INPUT) pins.push_back(int(p));
  return pins;
}

std::string spice_deck_date() { return now_text(); }
std::string spice_instance_name(const std::string& componentkey) { return instance_name(componentkey); }
bool spice_instance_ports(const spice_deck_tables& tables, hashref component, const std::string& power,
                          const std::string& ground, std::vector<std::string>& ports, std::vector<int>* pinat) {
  return instance_ports(tables, component, power, ground, ports, pinat);
}

bool write_spice_instances(spice_deck_tables& tables, FILE* f, const std::string& power, const std::string& ground,
                           const std::vector<hashref>& gatepins, const spice_port_rewrite& rewrite) {
  const int step = tables.step;
  DesignStep& d = design[step];
  std::unordered_map<hashref, char, hashref_hash> selected;
  for (hashref g : gatepins) {
    hashref c;
    if (get_component_from_gatepin(g, c, step) == 1) selected[c] = 1;
  }
  int unconnected = 0;
  bool complete = true;
  std::vector<std::string> ports;
  std::vector<int> pinat;
  d.components.for_each([&](hashref c, const auto& slot) {
    if (!selected.empty() && !selected.count(c)) return;
    const libcell_record* cell = cell_of(slot.rec);
    if (!cell) return;
    const std::string cellname = get_libcell_name(slot.rec.libcell.bucket, slot.rec.libcell.slot);
    if (!instance_ports(tables, c, power, ground, ports, rewrite ? &pinat : nullptr)) {
      print_warning("WARNING: Cell %s SPICE Technology NOT Found!\n", cellname.c_str());
      complete = false;
      return;
    }
    if (rewrite) rewrite(c, ports, pinat);
    fprintf(f, "\tX%s", instance_name(slot.name).c_str());
    for (const std::string& p : ports) {
      if (p.empty())
        fprintf(f, " UNCONNECTED%d", unconnected++);
      else
        fprintf(f, " %s", p.c_str());
    }
    fprintf(f, " %s\n", cellname.c_str());
    size_t count = 0;
    const std::string* names = tables.nodes(c, count);
    for (size_t i = 0; i < cell->pins.size(); ++i) {
      const hashref g = slot.rec.pingatepin(int(i));
      if (g.bucket == 0) continue;
      if (cell->pins[i].direction == LIBPIN_OUTPUT && names && i < count && !names[i].empty()) {
        // Output ports load the net with their constraint loads (pF), at the far end of a drawn
        // wire.
        std::string node = names[i];
        if (tables.wires) {
          const char* from = RCmode == RCMODE_LUMPED ? "_R_Lumped" : RCmode == RCMODE_PIMODEL ? "_Cnear" : nullptr;
          const char* to = RCmode == RCMODE_LUMPED ? "_C_Lumped" : "_Cfar";
          const size_t at = from ? node.rfind(from) : std::string::npos;
          if (at != std::string::npos && at + std::strlen(from) == node.size()) node = node.substr(0, at) + to;
        }
        for_each_successor(g, step, [&](hashref port, int pin) {
          if (pin >= 0) return;
          double load = 0.0001;
          if (delaylongestgatepinhash.exists() && delaylongestgatepinhash.in_range(port))
            if (const gatepin_sdc_record* sdc = delaylongestgatepinhash.sdc(port)) load = sdc->wire_load + sdc->pin_load;
          fprintf(f, "\tC%s %s 0 %.10lfp\n", without_first_segment(d.gatepins.name(port)).c_str(), node.c_str(),
                  load);
        });
      }
      if (const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, g, step))
        dump_spefnet_to_file(*net, d.gatepins.name(g), f);
      else if (tables.wires && cell->pins[i].direction == LIBPIN_OUTPUT && RCmode == RCMODE_LUMPED)
        dump_lumpedRC_to_file(g, step, f);
      else if (tables.wires && cell->pins[i].direction == LIBPIN_OUTPUT && RCmode == RCMODE_PIMODEL)
        dump_pimodel_to_file(g, step, f);
    }
  });
  return complete;
}

namespace {
// Opens a deck (the ERROR line when it cannot) and writes its banner; `top` is the top module's name.
FILE* open_deck(OutputFile& file, const std::string& path, int step, std::string& top) {
  if (!file.open(path)) {
    print_error("ERROR: Can NOT Create File %s\n", path.c_str());
    return nullptr;
  }
  FILE* f = file.get();
  const DesignStep& d = design[step];
  top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
  fprintf(f, "* Generated by Talvo Toolset SPICE Deck Generator\n* Design: %s\n* %s\n*******************\n",
          top.c_str(), now_text().c_str());
  return f;
}
}  // namespace

bool saveSPICEdeckfile(spice_deck_tables& tables, const std::string& path, const std::string& power,
                       const std::string& ground, const std::vector<hashref>& gatepins, bool includewires) {
  const int step = tables.step;
  DesignStep& d = design[step];
  OutputFile file;
  std::string top;
  FILE* f = open_deck(file, path, step, top);
  if (!f) return false;
  fprintf(f, ".subckt %s %s %s", top.c_str(), power.c_str(), ground.c_str());
  if (d.modules.valid(d.topmodule))
    for (const ModulePortEntry& p : d.modules[d.topmodule].ports) fprintf(f, " %s", spice_port_node_name(p.name).c_str());
  fprintf(f, "\n");
  tables.wires = includewires;
  const bool complete = write_spice_instances(tables, f, power, ground, gatepins);
  fprintf(f, ".ends\n");
  if (!complete) {
    print_error("ERROR: SPICE Deck %s is Incomplete: Cells without Subcircuits.\n", path.c_str());
    return false;
  }
  return file.commit("SPICE deck");
}

bool savegatepinSPICEdeckfile(const spice_deck_tables& tables, const std::string& path,
                              const std::vector<std::string>& files, hashref driver, double vdd,
                              const std::string& power, const std::string& ground, bool spectre) {
  const int step = tables.step;
  DesignStep& d = design[step];
  OutputFile file;
  std::string top;
  FILE* f = open_deck(file, path, step, top);
  if (!f) return false;
  fprintf(f, "\n");
  if (spectre) fprintf(f, "simulator lang=spice\n");
  for (const std::string& n : files) fprintf(f, ".INCLUDE \"%s\"\n", n.c_str());
  fprintf(f, "VVDD %s 0 %lf\nVGND %s 0 %lf\n", power.c_str(), vdd, ground.c_str(), 0.0);
  int unconnected = 0;
  std::string measurements;
  hashref component;
  std::string inst, out;
  const bool isdriver = get_component_from_gatepin(driver, component, step) == 1;
  auto write_copy = [&](hashref c, const char* suffix, bool driving) {
    std::vector<std::string> ports;
    std::vector<int> pinat;
    const ComponentRec& rec = d.components[c];
    const std::string cellname = get_libcell_name(rec.libcell.bucket, rec.libcell.slot);
    if (!instance_ports(tables, c, power, ground, ports, &pinat)) {
      print_error("ERROR: Cell %s SPICE Technology NOT Found!\n", cellname.c_str());
      return false;
    }
    const libcell_record* cell = cell_of(rec);
    const std::string name = instance_name(d.components.name(c));
    fprintf(f, "\tX%s%s ", name.c_str(), suffix);
    for (size_t k = 0; k < ports.size(); ++k) {
      if (ports[k].empty())
        fprintf(f, " UNCONNECTED%d", unconnected++);
      else if (ports[k] == power || ports[k] == ground)
        fprintf(f, " %s", ports[k].c_str());
      else if (driving)
        fprintf(f, " %s:%s%s", name.c_str(), cell->pins[size_t(pinat[k])].name.c_str(), suffix);
      else
        fprintf(f, " %s%s", ports[k].c_str(), suffix);
    }
    fprintf(f, " %s\n", cellname.c_str());
    return true;
  };
  const TimingTable& t = delaylongestgatepinhash;
  const bool timed = t.exists() && t.in_range(driver);
  if (isdriver) {
    hashref libcell;
    const int outpin = get_gatepin_libindices(driver, libcell, step);
    const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
    inst = instance_name(d.components.name(component));
    out = cell && outpin >= 0 ? cell->pins[size_t(outpin)].name : std::string();
    fprintf(f, "* Driver\n");
    hashref pr, pf;
    double srise = 0.1, sfall = 0.1;
    bool rinv = false, finv = false;
    // Each copy is driven on the pin of its own worst arrival, with the edge and the slew that
    // pin had there: through an inverting arc the rise copy's input falls.
    if (timed) {
      const delaygatepinhash_record& r = t[driver];
      pr = r.previous_rise_gatepin;
      pf = r.previous_fall_gatepin;
      rinv = r.rise_from_fall != 0;
      finv = r.fall_from_rise != 0;
      auto ramp = [&](hashref g, bool rising) {
        if (g.bucket == 0 || !t.in_range(g)) return 0.1;
        return rising ? t[g].rise_transition / (slewupperthresholdpctrise - slewlowerthresholdpctrise)
                      : t[g].fall_transition / (slewupperthresholdpctfall - slewlowerthresholdpctfall);
      };
      srise = ramp(pr, !rinv);
      sfall = ramp(pf, finv);
    }
    auto pinname = [&](hashref g) {
      hashref lc;
      const int p = g.bucket != 0 ? get_gatepin_libindices(g, lc, step) : -1;
      const libcell_record* rc = p >= 0 ? get_libcell(lc.bucket, lc.slot) : nullptr;
      return rc ? rc->pins[size_t(p)].name : std::string("A");
    };
    const std::string prn = pinname(pr), pfn = pinname(pf);
    // The rise copy's output rises: its input rises through a non-inverting arc, falls through an
    // inverting one.
    const std::string rin = prn, fin = pfn;
    if (!rinv)
      fprintf(f, "Vrise_in %s:%s_RISE 0 PWL(0 0 0.5n 0 %lfn %lf)\n", inst.c_str(), rin.c_str(), srise + 0.5, vdd);
    else
      fprintf(f, "Vrise_in %s:%s_RISE 0 PWL(0 %lf 0.5n %lf %lfn 0)\n", inst.c_str(), rin.c_str(), vdd, vdd, srise + 0.5);
    if (!finv)
      fprintf(f, "Vfall_in %s:%s_FALL 0 PWL(0 %lf 0.5n %lf %lfn 0)\n", inst.c_str(), fin.c_str(), vdd, vdd, sfall + 0.5);
    else
      fprintf(f, "Vfall_in %s:%s_FALL 0 PWL(0 0 0.5n 0 %lfn %lf)\n", inst.c_str(), fin.c_str(), sfall + 0.5, vdd);
    // The other inputs of each copy are held where they let its switching pin's edge through,
    // from the output's function: a floating gate would follow the internal nodes through its
    // overlap capacitance and slow the very edge being measured.
    const timinghash_pin_record* timing = outpin >= 0 ? timing_pin(libcell.bucket, libcell.slot, 0, outpin) : nullptr;
    if (cell && timing && !timing->cover.empty()) {
      const std::vector<int> inputs = spice_cover_literal_pins(*cell);
      for (const auto& [switching, suffix] : {std::make_pair(rin, "_RISE"), std::make_pair(fin, "_FALL")}) {
        int literal = -1;
        for (size_t k = 0; k < inputs.size(); ++k)
          if (cell->pins[size_t(inputs[k])].name == switching) literal = int(k);
        std::vector<int> values;
        if (literal < 0 || !spice_tied_input_values(timing->cover, timing->coverinputcount, 0, literal, values))
          continue;
        for (size_t k = 0; k < inputs.size() && k < values.size(); ++k) {
          if (int(k) == literal) continue;
          const char* pn = cell->pins[size_t(inputs[k])].name.c_str();
          fprintf(f, "Vside_%s:%s%s %s:%s%s 0 %lf\n", inst.c_str(), pn, suffix, inst.c_str(), pn, suffix,
                  values[k] ? vdd : 0.0);
        }
      }
    }
    measurements += formatted_text(
        "\t.MEAS TRAN DRIVER:%s:%s:RISE_DELAY trig V(%s:%s_RISE) VAL=%lf %s targ V(%s:%s_RISE) VAL=%lf RISE=1\n",
        inst.c_str(), out.c_str(), inst.c_str(), rin.c_str(), vdd * outputthresholdpctrise, rinv ? "FALL=1" : "RISE=1",
        inst.c_str(), out.c_str(), vdd * outputthresholdpctrise);
    measurements += formatted_text(
        "\t.MEAS TRAN DRIVER:%s:%s:RISE_SLEW trig V(%s:%s_RISE) VAL=%lf RISE=1 targ V(%s:%s_RISE) VAL=%lf RISE=1\n",
        inst.c_str(), out.c_str(), inst.c_str(), out.c_str(), vdd * slewlowerthresholdpctrise, inst.c_str(),
        out.c_str(), vdd * slewupperthresholdpctrise);
    measurements += formatted_text(
        "\t.MEAS TRAN DRIVER:%s:%s:FALL_DELAY trig V(%s:%s_FALL) VAL=%lf %s targ V(%s:%s_FALL) VAL=%lf FALL=1\n",
        inst.c_str(), out.c_str(), inst.c_str(), fin.c_str(), vdd * outputthresholdpctfall, finv ? "RISE=1" : "FALL=1",
        inst.c_str(), out.c_str(), vdd * outputthresholdpctfall);
    measurements += formatted_text(
        "\t.MEAS TRAN DRIVER:%s:%s:FALL_SLEW trig V(%s:%s_FALL) VAL=%lf FALL=1 targ V(%s:%s_FALL) VAL=%lf FALL=1\n",
        inst.c_str(), out.c_str(), inst.c_str(), out.c_str(), vdd * slewupperthresholdpctfall, inst.c_str(),
        out.c_str(), vdd * slewlowerthresholdpctfall);
    if (!write_copy(component, "_RISE", true) || !write_copy(component, "_FALL", true)) return false;
  }
  if (const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step)) {
    fprintf(f, "* SPEF Net\n");
    dump_spefnet_to_file(*net, "", f, "_RISE");
    dump_spefnet_to_file(*net, "", f, "_FALL");
    // The node measurements follow the driver's at the end of the deck: a simulator reports them
    // in deck order, and the reader binds node lines to the net of the driver line before them.
    for (int i = 0; i < net->nodecount() && isdriver; ++i) {
      if (i == net->drivernode) continue;
      const std::string u = spice_rcnode_name(net->nodename(i));
      const char* kind = net->nodes[size_t(i)].gatepin.bucket != 0 ? "RECEIVER" : "NODE";
      const char* n = u.c_str();
      measurements += formatted_text(
          "\t.MEAS TRAN %s:%s:RISE_SLEW trig V(%s_RISE) VAL=%lf RISE=1 targ V(%s_RISE) VAL=%lf RISE=1\n", kind, n, n,
          vdd * slewlowerthresholdpctrise, n, vdd * slewupperthresholdpctrise);
      measurements += formatted_text(
          "\t.MEAS TRAN %s:%s:FALL_SLEW trig V(%s_FALL) VAL=%lf FALL=1 targ V(%s_FALL) VAL=%lf FALL=1\n", kind, n, n,
          vdd * slewupperthresholdpctfall, n, vdd * slewlowerthresholdpctfall);
      measurements += formatted_text(
          "\t.MEAS TRAN %s:%s:RISE_DELAY trig V(%s:%s_RISE) VAL=%lf RISE=1 targ V(%s_RISE) VAL=%lf RISE=1\n", kind, n,
          inst.c_str(), out.c_str(), vdd * outputthresholdpctrise, n, vdd * outputthresholdpctrise);
      measurements += formatted_text(
          "\t.MEAS TRAN %s:%s:FALL_DELAY trig V(%s:%s_FALL) VAL=%lf FALL=1 targ V(%s_FALL) VAL=%lf FALL=1\n", kind, n,
          inst.c_str(), out.c_str(), vdd * outputthresholdpctfall, n, vdd * outputthresholdpctfall);
    }
  }
  const fanout fo = successors_of(driver, step);
  if (!fo.pins.empty()) {
    fprintf(f, "* Receivers\n");
    std::vector<hashref> receivers;
    for (const auto& pr : fo.pins)
      if (receivers.empty() || receivers.back() != pr.first) receivers.push_back(pr.first);
    for (const char* suffix : {"_RISE", "_FALL"})
      for (hashref c : receivers)
        if (!write_copy(c, suffix, false)) return false;
    // The receivers' other inputs are held where their pin on this net switches the output, as
    // when the library measured that pin's capacitance; a node two receivers share is held once.
    std::unordered_map<std::string, char> held;
    for (hashref c : receivers) {
      const ComponentRec& rec = d.components[c];
      const libcell_record* cell = cell_of(rec);
      size_t count = 0;
      const std::string* names = tables.nodes(c, count);
      if (!cell || !names) continue;
      const timinghash_pin_record* timing = nullptr;
      for (size_t p = 0; p < cell->pins.size() && !timing; ++p)
        if (cell->pins[p].direction == LIBPIN_OUTPUT) {
          const timinghash_pin_record* t = timing_pin(rec.libcell.bucket, rec.libcell.slot, 0, int(p));
          if (t && !t->cover.empty()) timing = t;
        }
      if (!timing) continue;
      auto on_net = [&](int pin) {
        for (const auto& [r, p] : fo.pins)
          if (r == c && p == pin) return true;
        return false;
      };
      const std::vector<int> inputs = spice_cover_literal_pins(*cell);
      int literal = -1;
      for (size_t k = 0; k < inputs.size() && literal < 0; ++k)
        if (on_net(inputs[k])) literal = int(k);
      std::vector<int> values;
      if (literal < 0 || !spice_tied_input_values(timing->cover, timing->coverinputcount, 0, literal, values)) continue;
      for (size_t k = 0; k < inputs.size() && k < values.size(); ++k) {
        const size_t pin = size_t(inputs[k]);
        if (int(k) == literal || on_net(int(pin)) || pin >= count || names[pin].empty()) continue;
        if (names[pin] == power || names[pin] == ground || !held.emplace(names[pin], 1).second) continue;
        for (const char* suffix : {"_RISE", "_FALL"})
          fprintf(f, "Vside_%s%s %s%s 0 %lf\n", names[pin].c_str(), suffix, names[pin].c_str(), suffix,
                  values[k] ? vdd : 0.0);
      }
    }
  }
  fprintf(f, "\n%s\n.TRAN %g %g\n", measurements.c_str(), spicetimestep, spicetotalduration);
  return file.commit("SPICE deck");
}
