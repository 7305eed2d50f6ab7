#include "analysis/set/set_decks.h"

#include <cmath>
#include <unordered_map>

#include "analysis/set/set_cubes.h"
#include "analysis/set/set_generation.h"
#include "analysis/set/set_scenarios.h"
#include "io/output_file.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/library/pce_logic.h"
#include "timing/library/timing_library.h"

namespace {

const char* const DEXP = "time > tdelay ? (q/(tau2-tau1)) * (exp(-(time-tdelay)/tau2)-exp(-(time-tdelay)/tau1)) : 0";

// The strike as a source of the driver's RC net for as long as a deck is being written.
class strike_source {
 public:
  strike_source(spefnet_record& net, const particleprofiles_record& p) : net_(net) {
    insert_spefnet_supply(net_, "ISET", 'I', SUPPLY_DEXP, -1, net_.drivernode);
    insert_spefnet_supply_dexp_parameters(net_, "ISET", 'I', p.tdelay, p.tau1, p.tau2, p.q);
  }
  ~strike_source() { remove_last_spefnet_supply(net_); }
  strike_source(const strike_source&) = delete;
  strike_source& operator=(const strike_source&) = delete;

 private:
  spefnet_record& net_;
};

std::string top_name(int step) {
  const DesignStep& d = design[step];
  return d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
}

// The supplies of the net in order, the strike included.
void write_supplies(FILE* f, const spefnet_record& net, bool spectre) {
  auto node = [&](int i) { return i < 0 ? std::string("0") : spice_rcnode_name(net.nodename(i)); };
  for (const spefsupply_record& s : net.supplies) {
    const bool dexp = s.kind == SUPPLY_DEXP;
    if (dexp)
      fprintf(f, "\t.PARAM tdelay=%g\n\t.PARAM tau1=%g\n\t.PARAM tau2=%g\n\t.PARAM q=%g\n", s.tdelay, s.tau1, s.tau2,
              std::fabs(s.q));
    if (!spectre) {
      fprintf(f, dexp ? "\tB%s " : "%s ", s.name.c_str());
      int pos = s.posnode, neg = s.negnode;
      // The expression holds the charge's magnitude: a negative strike's current is drawn out of
      // the node, as the simulation of generation does, by turning the source round.
      if (dexp && s.type == 'I' && s.q <= 0) std::swap(pos, neg);
      fprintf(f, "%s %s ", node(pos).c_str(), node(neg).c_str());
    }
    if (s.kind == SUPPLY_PWL) {
      fprintf(f, "PWL( ");
      for (int k = 0; k < s.points(); ++k) fprintf(f, "%g %g ", s.time[size_t(k)], s.value[size_t(k)]);
      fprintf(f, ")\n");
    }
    if (!dexp) continue;
    if (!spectre) {
      fprintf(f, "%s=%s\n", s.type == 'V' ? "V" : "I", DEXP);
      continue;
    }
    const std::string n = node(s.negnode >= 0 ? s.negnode : s.posnode);
    const size_t colon = n.find(':');
    const std::string a = n.substr(0, colon), b = colon == std::string::npos ? std::string() : n.substr(colon + 1);
    fprintf(f, "simulator lang=spectre\n");
    if (s.type == 'V')
      fprintf(f, "\t%s (0 %s\\:%s) bsource  v = %s\n", s.name.c_str(), a.c_str(), b.c_str(), DEXP);
    else if (s.q > 0)
      fprintf(f, "\t%s (0 %s\\:%s) bsource  i = %s\n", s.name.c_str(), a.c_str(), b.c_str(), DEXP);
    else
      fprintf(f, "\t%s (%s\\:%s VDD) bsource  i = %s\n", s.name.c_str(), a.c_str(), b.c_str(), DEXP);
    fprintf(f, "simulator lang=spice\n");
  }
}

// The pulse measurements at one receiver node: `node` inside V(), `label` before each measure's
// name, `tag` before MAX_VOLTAGE and MIN_VOLTAGE.
void write_measurements(FILE* f, const std::string& node, const std::string& label, const std::string& tag,
                        double vdd, double q, bool spectre) {
  const char* N = node.c_str();
  const char* L = label.c_str();
  const char* M = tag.c_str();
  const bool positive = q > 0;
  fprintf(f, positive ? "\t.IC V(%s)=0\n" : "\t.IC V(%s)=1.08\n", N);
  fprintf(f, "\t.MEAS TRAN %sMAX_VOLTAGE param=MAX(V(%s))\n", M, N);
  fprintf(f, "\t.MEAS TRAN %sMIN_VOLTAGE param=MIN(V(%s))\n", M, N);
  auto at = [&](const std::string& value) {
    return spectre ? formatted_text("V(%s) VAL=%s", N, value.c_str()) : formatted_text("V(%s)=%s", N, value.c_str());
  };
  auto threshold = [&](double fraction) { return formatted_text("%lf", vdd * fraction); };
  auto swing = [&](double fraction) {
    if (spectre && !positive)
      return formatted_text("'(%sMAX_VOLTAGE - %sMIN_VOLTAGE)*%lf + %sMIN_VOLTAGE'", M, M, fraction, M);
    return formatted_text("'%sMAX_VOLTAGE*%lf'", M, fraction);
  };
  for (int full = 0; full < 2; ++full) {
    auto v = [&](double fraction) { return at(full ? swing(fraction) : threshold(fraction)); };
    const char* prefix = full ? "FULL_SWING_" : "";
    fprintf(f, "\t.MEAS TRAN %s:%sRISE_ARRIVAL when %s RISE=1\n", L, prefix, v(outputthresholdpctrise).c_str());
    fprintf(f, "\t.MEAS TRAN %s:%sFALL_ARRIVAL when %s FALL=1\n", L, prefix, v(outputthresholdpctfall).c_str());
    fprintf(f, "\t.MEAS TRAN %s:%sRISE_SLEW trig %s RISE=1 targ %s RISE=1\n", L, prefix,
            v(slewlowerthresholdpctrise).c_str(), v(slewupperthresholdpctrise).c_str());
    fprintf(f, "\t.MEAS TRAN %s:%sFALL_SLEW trig %s FALL=1 targ %s FALL=1\n", L, prefix,
            v(slewupperthresholdpctfall).c_str(), v(slewlowerthresholdpctfall).c_str());
    // A negative pulse falls first: its width runs from the fall to the rise.
    const bool fallfirst = !positive && (full ? spectre : !spectre);
    if (fallfirst)
      fprintf(f, "\t.MEAS TRAN %s:%sPW trig %s FALL=1 targ %s RISE=1\n", L, prefix, v(outputthresholdpctfall).c_str(),
              v(outputthresholdpctrise).c_str());
    else
      fprintf(f, "\t.MEAS TRAN %s:%sPW trig %s RISE=1 targ %s FALL=1\n", L, prefix, v(outputthresholdpctrise).c_str(),
              v(outputthresholdpctfall).c_str());
  }
}

// The scenario and its driver's RC net: a driver without parasitics gets the star net that
// generation simulates it on, for as long as the deck is written.
class scenario_net {
 public:
  scenario_net(int index, int step) : step_(step) {
    s = checked_SET_scenario(index);
    if (!s) return;
    if (!s->profile) {
      print_error("ERROR: SET Scenario %d has no particle profile.\n", index);
      s = nullptr;
      return;
    }
    net = SET_driver_net(s->driver, 0, step, built_);
  }
  ~scenario_net() {
    if (built_) clear_gatepin_spefnet(RCNET_LONGEST, s->driver, step_);
  }
  scenario_net(const scenario_net&) = delete;
  scenario_net& operator=(const scenario_net&) = delete;
  explicit operator bool() const { return s && net; }

  const setscenarios_record* s = nullptr;
  spefnet_record* net = nullptr;

 private:
  int step_;
  bool built_ = false;
};

// Opens a scenario deck (the ERROR line when it cannot) and writes its banner.
FILE* open_deck(OutputFile& file, const std::string& path, const char* design_suffix, int step, bool spectre) {
  if (!file.open(path)) {
    print_error("ERROR: Unable to save SPEF SPICE deck file %s\n", path.c_str());
    return nullptr;
  }
  FILE* f = file.get();
  fprintf(f, "* Generated by: Talvo Toolset SPICE Deck Generator\n* Design: %s%s\n* %s\n\n*******************\n\n",
          top_name(step).c_str(), design_suffix, spice_deck_date().c_str());
  if (spectre) fprintf(f, "simulator lang=spice\n");
  return f;
}

// A port's node: its gatepin key as an RC-net node name.
std::string port_node(hashref g, int step) { return spice_rcnode_name(design[step].gatepins.name(g).c_str()); }

// The receivers of the driver in walk order: (component or port, library pin; -1 for a port).
std::vector<std::pair<hashref, int>> receivers_of(hashref driver, int step) {
  std::vector<std::pair<hashref, int>> out;
  const gatepinflatconns_record* succ = nullptr;
  get_gatepin_successors(driver.bucket, driver.slot, succ, step);
  for (size_t k = 0; succ && k < succ->gatepins.size(); ++k) out.push_back({succ->gatepins[k], succ->libpins[k]});
  return out;
}

}  // namespace

bool saveSETgenerationSPICEdeckfile(spice_deck_tables& tables, const std::string& path, int index,
                                    const std::vector<std::string>& files, double vdd, const std::string& power,
                                    const std::string& ground, bool spectre) {
  const int step = tables.step;
  const DesignStep& d = design[step];
  const scenario_net held(index, step);
  if (!held) return false;
  const setscenarios_record* s = held.s;
  spefnet_record* net = held.net;
  // The receivers are named by the nodes of the driver's net, which may have just been built.
  create_spicecomponenthash_nets(tables, step);
  const double q = s->profile->q;
  strike_source strike(*net, *s->profile);
  OutputFile file;
  FILE* f = open_deck(file, path, "", step, spectre);
  if (!f) return false;
  for (const std::string& n : files) fprintf(f, ".INCLUDE \"%s\"\n", n.c_str());
  fprintf(f, "VVDD %s 0 %lf\nVGND %s 0 %lf\n", power.c_str(), vdd, ground.c_str(), 0.0);
  int unconnected = 0;
  auto instance = [&](hashref c, bool driving) {
    std::vector<std::string> ports;
    std::vector<int> pinat;
    const ComponentRec& rec = d.components[c];
    const std::string cellname = get_libcell_name(rec.libcell.bucket, rec.libcell.slot);
    if (!spice_instance_ports(tables, c, power, ground, ports, &pinat)) {
      print_error("ERROR: Cell %s SPICE Technology NOT Found!\n", cellname.c_str());
      return false;
    }
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    const std::string name = spice_instance_name(d.components.name(c));
    fprintf(f, "\tX%s ", name.c_str());
    for (size_t k = 0; k < ports.size(); ++k) {
      if (ports[k].empty())
        fprintf(f, " UNCONNECTED%d", unconnected++);
      else if (ports[k] == power || ports[k] == ground || !driving)
        fprintf(f, " %s", ports[k].c_str());
      else
        fprintf(f, " %s:%s", name.c_str(), cell->pins[size_t(pinat[k])].name.c_str());
    }
    fprintf(f, " %s\n", cellname.c_str());
    return true;
  };

  hashref component;
  if (get_component_from_gatepin(s->driver, component, step) == 1) {
    fprintf(f, "* Driver\n");
    hashref libcell;
    const int outpin = get_gatepin_libindices(s->driver, libcell, step);
    const timinghash_pin_record* pin = outpin >= 0 ? timing_pin(libcell.bucket, libcell.slot, 0, outpin) : nullptr;
    const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
    if (!pin || !cell || pin->cover.empty()) {
      print_error("ERROR: No cube representation for gatepin %s\n", d.gatepins.name(s->driver).c_str());
      return false;
    }
    // The inputs that hold the struck node at the level the strike moves it away from.
    const std::vector<int> inputs = spice_cover_literal_pins(*cell);
    std::vector<int> values;
    if (!spice_tied_input_values(pin->cover, pin->coverinputcount, q > 0 ? 0 : 1, -1, values)) {
      if (q > 0)
        print_error("ERROR: No offset matrix found!\n");
      else
        print_error("ERROR: No cube representation for gatepin %s\n", d.gatepins.name(s->driver).c_str());
      return false;
    }
    const std::string inst = spice_instance_name(d.components.name(component));
    for (size_t k = inputs.size(); k-- > 0;) {
      const char* pn = cell->pins[size_t(inputs[k])].name.c_str();
      fprintf(f, "\tV%s:%s %s:%s 0 %s\n", inst.c_str(), pn, inst.c_str(), pn,
              k < values.size() && values[k] ? formatted_text("%lf", vdd).c_str() : "0");
    }
    if (!instance(component, true)) return false;
  }
  fprintf(f, "* SPEF Net\n");
  dump_spefnet_to_file(*net, "", f);
  write_supplies(f, *net, spectre);
  const auto receivers = receivers_of(s->driver, step);
  if (!receivers.empty()) fprintf(f, "* Receivers\n");
  std::unordered_map<hashref, char, hashref_hash> placed;
  for (const auto& [entry, pin] : receivers) {
    if (pin < 0) {
      const std::string n = port_node(entry, step);
      write_measurements(f, n, n, n, vdd, q, spectre);
      continue;
    }
    // A cell with two pins on the net is placed once and measured at each.
    if (placed.emplace(entry, 1).second && !instance(entry, false)) return false;
    const libcell_record* cell = get_libcell(d.components[entry].libcell.bucket, d.components[entry].libcell.slot);
    const std::string inst = spice_instance_name(d.components.name(entry));
    const std::string pn = cell && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name : std::string();
    write_measurements(f, inst + ":" + pn, inst + ":" + pn, inst + pn, vdd, q, spectre);
  }
  fprintf(f, "\n.TRAN %g %g\n", spicetimestep, spicetotalduration);
  return file.commit("SPICE deck");
}

bool saveSETgenerationmodelSPICEdeckfile(const spice_deck_tables& tables, const std::string& path, int index,
                                         const std::string& power, double vdd, const std::string& ground,
                                         bool spectre) {
  const int step = tables.step;
  if (path.empty()) {
    print_error("ERROR: No SET model deck file given.\n");
    return false;
  }
  const scenario_net held(index, step);
  if (!held) return false;
  const setscenarios_record* s = held.s;
  spefnet_record* net = held.net;
  const double q = s->profile->q;
  strike_source strike(*net, *s->profile);
  OutputFile file;
  FILE* f = open_deck(file, path, " (Model)", step, spectre);
  if (!f) return false;
  fprintf(f, "VVDD %s 0 %lf\nVGND %s 0 %lf\n", power.c_str(), vdd, ground.c_str(), 0.0);
  hashref component;
  if (get_component_from_gatepin(s->driver, component, step) == 1) {
    fprintf(f, "* Driver\n");
    dump_spefnet_to_file(*net, "", f);
  }
  // The driver as the resistance that its slew and load give.
  const std::string n = spice_driver_base_name(s->driver, step);
  double slew = 0, load = 0;
  const TimingTable& t = delaylongestgatepinhash;
  if (t.exists() && t.in_range(s->driver)) {
    const delaygatepinhash_record& r = t[s->driver];
    slew = q > 0 ? r.fall_transition : r.rise_transition;
    load = q > 0 ? t.loads(s->driver).fall_load : t.loads(s->driver).rise_load;
    if (load == 0.0) load = t.loads(s->driver).total_load;
  }
  const double R = load > 0 ? slew * 1e-9 / (2.2 * load * 1e-12) * 0.001 : 0.0;
  fprintf(f, q > 0 ? "\tReq %s 0 %.10lfK\n" : "\tReq %s VDD %.10lfK\n", n.c_str(), R);
  fprintf(f, q > 0 ? "\tDtest %s VDD 1mA_diode\n" : "\tDtest VSS %s 1mA_diode\n", n.c_str());
  fprintf(f, "\t.model 1mA_diode D (Is=100pA n=1.679)\n\n");
  write_supplies(f, *net, spectre);
  const auto receivers = receivers_of(s->driver, step);
  if (!receivers.empty()) fprintf(f, "* Receivers\n");
  for (const auto& [entry, pin] : receivers) {
    if (pin >= 0) continue;
    const std::string node = port_node(entry, step);
    write_measurements(f, node, node, node, vdd, q, spectre);
  }
  fprintf(f, "\n.TRAN %g %g\n", spicetimestep, spicetotalduration);
  return file.commit("SPICE deck");
}

bool saveSETscenariotimingpointstoSPICEdeckfile(spice_deck_tables& tables, int index, const std::string& power,
                                                const std::string& ground, const std::string& path,
                                                const std::vector<std::string>& files, double vdd, bool spectre,
                                                const std::string& pwl, bool includewires) {
  const int step = tables.step;
  const DesignStep& d = design[step];
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid Scenario Index %d\n", index);
    return false;
  }
  const setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return false;
  (void)includewires;  // RC nets from SPEF are written with their drivers; no other wire model exists here
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Can NOT Create File %s\n", path.c_str());
    return false;
  }
  FILE* f = file.get();
  fprintf(f, "*******************\n* Generated by Talvo Toolset SPICE Deck Generator\n* %s\n",
          spice_deck_date().c_str());
  fprintf(f, "* SET Scenario %d, driver gatepin %s\n*******************\n\n", index,
          d.gatepins.name(s->driver).c_str());
  if (spectre) {
    fprintf(f, "simulator lang=spectre\n");
    for (const std::string& n : files) fprintf(f, "include \"%s\"\n", n.c_str());
    fprintf(f, "simulator lang=spice\n");
  } else {
    for (const std::string& n : files) fprintf(f, ".INCLUDE \"%s\"\n", n.c_str());
  }
  fprintf(f, "\nVVDD %s 0 %lf\nVGND %s 0 %lf\n\n", power.c_str(), vdd, ground.c_str(), 0.0);
  fprintf(f, ".subckt SCENARIO_%d %s %s %s\n", index, power.c_str(), ground.c_str(), "in");

  // The timing points beside the driver's, and the pulse each carries.
  std::unordered_map<hashref, const setscenarios_timingpoint_record*, hashref_hash> points;
  std::vector<const setscenarios_timingpoint_record*> order;
  for (const setscenarios_timingpoint_record& p : s->timingpoints) {
    if (p.gatepin == s->driver) continue;
    points[p.gatepin] = &p;
    order.push_back(&p);
  }
  auto level = [](hashref g) {
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    return e ? long(e->level) : -1L;
  };
  auto first_direction = [](const setscenarios_timingpoint_record& p) {
    return !p.cases.empty() && !p.cases[0].directions.empty() ? p.cases[0].directions[0] : 1;
  };
  // The cells the driver feeds are driven from the subcircuit's input instead.
  std::vector<std::pair<std::string*, std::string>> replaced;
  std::vector<hashref> gatepins;
  for (const setscenarios_timingpoint_record* p : order) {
    hashref component;
    if (get_component_from_gatepin(p->gatepin, component, step) != 1) continue;
    gatepins.push_back(p->gatepin);
    if (level(p->gatepin) != level(s->driver) + 1) continue;
    hashref libcell;
    const int pin = get_gatepin_libindices(p->gatepin, libcell, step);
    size_t n = 0;
    std::string* names = tables.nodes(component, n);
    if (names && pin >= 0 && size_t(pin) < n) {
      replaced.push_back({&names[pin], names[pin]});
      names[pin] = "in";
    }
  }
  // Side inputs are held at the values that let the pulse through.
  auto rewrite = [&](hashref component, std::vector<std::string>& ports, const std::vector<int>& pinat) {
    const ComponentRec& rec = d.components[component];
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    if (!cell) return;
    hashref output;
    int outputdirection = 1;
    std::vector<input_SET> pulses;
    std::vector<int> ordinal(cell->pins.size(), -1);
    std::vector<char> side(cell->pins.size(), 0);
    int inputs = 0;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      const hashref g = rec.pingatepin(int(p));
      const auto it = g.bucket ? points.find(g) : points.end();
      if (cell->pins[p].direction == LIBPIN_OUTPUT) {
        if (output.none() || it != points.end()) output = g;
        if (it != points.end()) outputdirection = first_direction(*it->second);
        continue;
      }
      if (cell->pins[p].direction != LIBPIN_INPUT) continue;
      ordinal[p] = inputs++;
      if (it != points.end()) {
        pulses.push_back(input_SET{int(p), 1, first_direction(*it->second)});
        continue;
      }
      side[p] = 1;
      const TimingTable& t = delaylongestgatepinhash;
      if (g.bucket && t.exists() && t.in_range(g) && (t[g].constant_value == '0' || t[g].constant_value == '1'))
        print_warning("WARNING: Gatepin %s has a constant Value 1'b%c, currently not supported in save SPICE deck "
                      "file!\n",
                      d.gatepins.name(g).c_str(), t[g].constant_value);
    }
    pce_matrix positive, negative;
    if (!output.none() && !pulses.empty())
      extract_cubes_propagating_input_SETs_to_output(output, CUBES_BOTH, pulses, positive, negative, 0, step);
    const pce_matrix& cubes = outputdirection == 1 ? positive : negative;
    for (size_t k = 0; k < ports.size(); ++k) {
      const int p = k < pinat.size() ? pinat[k] : -1;
      if (p < 0 || !side[size_t(p)]) continue;
      if (cubes.empty()) {
        ports[k] = ground;
        continue;
      }
      const int literal = pce_field(cubes[0], ordinal[size_t(p)]);
      if (literal == pce1) {
        ports[k] = power;
      } else if (literal == pce0 || literal == pcedc) {
        ports[k] = ground;
      } else {
        print_error("ERROR: Invalid PCE value\n");
        ports[k].clear();
      }
    }
  };
  // The names stay replaced through the measurements: the cells' inputs are the port now.
  struct restore_names {
    std::vector<std::pair<std::string*, std::string>>& list;
    ~restore_names() {
      for (auto& r : list) *r.first = r.second;
    }
  } restore{replaced};
  const bool complete = write_spice_instances(tables, f, power, ground, gatepins, rewrite);
  if (!complete) {
    print_error("ERROR: SPICE Deck %s is Incomplete: Cells without Subcircuits.\n", path.c_str());
    return false;
  }
  fprintf(f, ".ends\n\nX%s %s %s %s SCENARIO_%d\n\n", "INST", power.c_str(), ground.c_str(), "in", index);
  if (!pwl.empty())
    fprintf(f, "V%s %s 0 %s\n\n", "in", "in", pwl.c_str());
  else
    fprintf(f, "V%s %s 0 PWL(... )\n\n", "in", "in");
  fprintf(f, "* MEASUREMENTS *\n");
  int k = 0;
  for (const setscenarios_timingpoint_record* p : order) {
    const std::string key = d.gatepins.name(p->gatepin);
    std::string S, D;
    hashref component;
    if (get_component_from_gatepin(p->gatepin, component, step) == 1) {
      S = key;
      for (char& c : S)
        if (c == '/') c = '_';
      hashref libcell;
      const int pin = get_gatepin_libindices(p->gatepin, libcell, step);
      size_t n = 0;
      const std::string* names = tables.nodes(component, n);
      D = names && pin >= 0 && size_t(pin) < n ? names[pin] : std::string();
    } else {
      const size_t slash = key.rfind('/');
      S = spice_port_node_name(slash == std::string::npos ? key : key.substr(slash + 1));
      // A port is measured on the node of the cell pin that drives it.
      const gatepinflatconns_record* pred = nullptr;
      get_gatepin_predecessors(p->gatepin.bucket, p->gatepin.slot, pred, step);
      for (size_t i = 0; pred && i < pred->gatepins.size() && D.empty(); ++i) {
        if (pred->libpins[i] < 0) continue;
        size_t n = 0;
        const std::string* names = tables.nodes(pred->gatepins[i], n);
        if (names && size_t(pred->libpins[i]) < n) D = names[pred->libpins[i]];
      }
    }
    const bool rising = first_direction(*p) == 1;
    const char* s_ = S.c_str();
    const char* d_ = D.c_str();
    fprintf(f, "* %s (%s) *\n", key.c_str(), rising ? "Rising" : "Falling");
    fprintf(f, ".meas tran _%02d_%s_rise_arrival when V(X%s.%s)=%lf rise=1\n", k, s_, "INST", d_,
            vdd * outputthresholdpctrise);
    fprintf(f, ".meas tran _%02d_%s_fall_arrival when V(X%s.%s)=%lf fall=1\n", k, s_, "INST", d_,
            vdd * outputthresholdpctfall);
    fprintf(f, ".meas tran _%02d_%s_rise_slew trig V(X%s.%s) val=%lf rise=1 targ V(X%s.%s) val=%lf rise=1\n", k, s_,
            "INST", d_, vdd * slewlowerthresholdpctrise, "INST", d_, vdd * slewupperthresholdpctrise);
    fprintf(f, ".meas tran _%02d_%s_fall_slew trig V(X%s.%s) val=%lf fall=1 targ V(X%s.%s) val=%lf fall=1\n", k, s_,
            "INST", d_, vdd * slewupperthresholdpctfall, "INST", d_, vdd * slewlowerthresholdpctfall);
    if (rising) {
      fprintf(f, ".meas tran _%02d_%s_pulse_width param='(_%02d_%s_fall_arrival - _%02d_%s_rise_arrival)*10^9'\n", k,
              s_, k, s_, k, s_);
      fprintf(f, ".meas tran _%02d_%s_max_voltage param='max(V(X%s.%s))'\n\n", k, s_, "INST", d_);
    } else {
      fprintf(f, ".meas tran _%02d_%s_pulse_width param='(_%02d_%s_rise_arrival - _%02d_%s_fall_arrival)*10^9'\n", k,
              s_, k, s_, k, s_);
      fprintf(f, ".meas tran _%02d_%s_min_voltage param='min(V(X%s.%s))'\n\n", k, s_, "INST", d_);
    }
    ++k;
  }
  fprintf(f, "\n.tran 1p 10n 0 1p\n");
  if (!file.commit("SPICE deck")) return false;
  print_info("INFO: Saved SET Scenario %d Timing Points to SPICE Deck File %s\n", index, path.c_str());
  return true;
}
