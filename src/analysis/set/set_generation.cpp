#include "analysis/set/set_generation.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "analysis/set/set_settings.h"
#include "io/output_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/simulation/driver_resistance.h"
#include "timing/interconnect/simulation/net_sources.h"
#include "timing/interconnect/simulation/probe_edges.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

std::vector<std::unique_ptr<spefnet_record>> artificialspefnets;

void clear_artificial_spefnets() { std::vector<std::unique_ptr<spefnet_record>>().swap(artificialspefnets); }

namespace {

// The probe still observing what it was made for (its number may have been reused).
spiceprobes_record* live_probe(int number, hashref driver, int step) {
  release_stale_spice_probes();
  if (number < 0 || size_t(number) >= spiceprobes.size()) return nullptr;
  spiceprobes_record* p = spiceprobes[size_t(number)].get();
  return p && p->driver == driver && p->step == step ? p : nullptr;
}

// The elements one injection added to a net, so that exactly they are taken out again.
struct injection {
  spefnet_record* net = nullptr;
  size_t nodes = 0, capacitors = 0, resistors = 0, supplies = 0, conditions = 0;
};

injection begin_injection(spefnet_record* net) {
  injection in;
  in.net = net;
  in.nodes = net->nodes.size();
  in.capacitors = net->capacitors.size();
  in.resistors = net->resistors.size();
  in.supplies = net->supplies.size();
  in.conditions = net->initialconditions.size();
  return in;
}

// Nodes, elements, sources and the starting voltages of a negative SET all go: a later
// positive SET on the same driver starts from 0.
void end_injection(const injection& in) {
  spefnet_record& net = *in.net;
  net.supplies.resize(in.supplies);
  net.initialconditions.resize(in.conditions);
  net.resistors.resize(in.resistors);
  net.capacitors.resize(in.capacitors);
  if (net.nodes.size() > in.nodes) {
    net.names.resize(net.nodes[in.nodes].name);
    net.nodes.resize(in.nodes);
  }
  net.shape_changed();
}

int add_supply(spefnet_record& net, const char* name, char type, int kind, int pos, int neg) {
  return insert_spefnet_supply(net, name, type, kind, pos, neg);
}

void set_strike(spefnet_record& net, int i, double tdelay, double tau1, double tau2, double Q) {
  spefsupply_record& s = net.supplies[size_t(i)];
  s.tdelay = tdelay;
  s.tau1 = tau1;
  s.tau2 = tau2;
  s.q = Q;
}

int add_vdd(spefnet_record& net, double vdd) {
  const int node = net.add_node("VDD");
  const int v = add_supply(net, "VVDD", 'V', SUPPLY_PWL, node, -1);
  net.supplies[size_t(v)].time = {0.0, 0.0};
  net.supplies[size_t(v)].value = {vdd, vdd};
  return node;
}

int add_bias_source(spefnet_record& net, const char* name, int pos, int neg, int charge, int biaspos, int biasneg,
                    double tdelay, double tau1, double tau2, double Q) {
  const int i = add_supply(net, name, 'I', SUPPLY_BIASDEXP, pos, neg);
  set_strike(net, i, tdelay, tau1, tau2, Q);
  spefsupply_record& s = net.supplies[size_t(i)];
  s.ctrlposnode = charge;
  s.biasposnode = biaspos;
  s.biasnegnode = biasneg;
  return i;
}

// The injection circuit of the model and polarity (R in kOhm). `gatepinform`: the negative
// DEXP current returns to the VDD node instead of ground.
void add_injection(spefnet_record& net, double R, double vdd, double tdelay, double tau1, double tau2, double q,
                   bool gatepinform) {
  const int D = net.drivernode;
  const double Q = std::fabs(q);
  const bool positive = q > 0;
  int vddnode = -1;
  if (SETgenerationmodel == 0) {
    vddnode = add_vdd(net, vdd);
    if (positive) {
      add_supply(net, "Dclamp", 'D', SUPPLY_NONE, D, vddnode);
      net.add_resistor(D, -1, R);
      set_strike(net, add_supply(net, "ISET", 'I', SUPPLY_DEXP, -1, D), tdelay, tau1, tau2, Q);
    } else {
      net.add_resistor(D, vddnode, R);
      set_strike(net, add_supply(net, "ISET", 'I', SUPPLY_DEXP, D, gatepinform ? vddnode : -1), tdelay, tau1, tau2, Q);
      add_supply(net, "Dclamp", 'D', SUPPLY_NONE, -1, D);
    }
  } else {
    const int cs = net.add_node("Cs");
    net.add_capacitor(cs, bdcscap * 1e12);
    set_strike(net, add_supply(net, "ISET", 'I', SUPPLY_DEXP, -1, cs), tdelay, tau1, tau2, Q);
    insert_spefnet_dependent_supply(net, "GREC", 'G', cs, -1, cs, bdcscap * recombconstant, -1, "");
    add_bias_source(net, "GSEE", cs, -1, cs, D, -1, tdelay, tau1, tau2, Q);
    if (positive) {
      net.add_resistor(D, -1, R);
      add_bias_source(net, "GSEEB", -1, D, cs, D, -1, tdelay, tau1, tau2, Q);
    } else {
      vddnode = add_vdd(net, vdd);
      net.add_resistor(D, vddnode, R);
      add_bias_source(net, "GSEEB", D, vddnode, cs, D, vddnode, tdelay, tau1, tau2, Q);
    }
  }
  if (!positive)
    for (int i = 0; i < net.nodecount(); ++i) insert_spefnet_node_initial_condition(net, i, vdd);
}

double corner_vdd(int corner) {
  return corner >= 0 && size_t(corner) < operatingconditions.size() && operatingconditions[size_t(corner)]
             ? operatingconditions[size_t(corner)]->voltage
             : 0.0;
}

// The library pin of a component pin and its direction; -1 when it is none.
int component_pin(hashref g, hashref& libcell, int step, int& direction) {
  const int pin = get_gatepin_libindices(g, libcell, step);
  direction = LIBPIN_UNKNOWN;
  if (pin < 0 || !library.libhash.valid(libcell)) return -1;
  const auto& pins = library.libhash[libcell].pins;
  if (size_t(pin) >= pins.size()) return -1;
  direction = pins[size_t(pin)].direction;
  return pin;
}

// The library pin of a driver; -1 after the ERROR line when it is no component output.
int driver_output_pin(hashref driver, hashref& libcell, int step) {
  int direction = 0;
  const int pin = component_pin(driver, libcell, step, direction);
  if (pin >= 0 && direction == LIBPIN_OUTPUT) return pin;
  print_error("ERROR: Gatepin %s is NOT Driver Component Output!\n", design[step].gatepins.name(driver).c_str());
  return -1;
}

// The driver's equivalent resistance (kOhm) by the method; 0 for an unknown method.
double equivalent_resistance(hashref driver, hashref libcell, int pin, int corner, int method, double q, int step) {
  const delaygatepinhash_record& r = delaylongestgatepinhash[driver];
  const driver_load_record& loads = delaylongestgatepinhash.loads(driver);
  double load = q > 0 ? loads.fall_load : loads.rise_load;
  if (load == 0.0) load = loads.total_load;
  // With RC nets the timing load leaves the wire to the net; the driver still charges it.
  if (RCmode != RCMODE_LUMPED)
    if (const spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step))
      for (const spefcapacitor_record& c : net->capacitors) load += c.value;
  if (method == 0)
    return q > 0 ? get_cell_equivalent_pulldown_resistance(libcell.bucket, libcell.slot, corner, pin, 0, nullptr, load)
                 : get_cell_equivalent_pullup_resistance(libcell.bucket, libcell.slot, corner, pin, 0, nullptr, load);
  if (method == 1) {
    const double slew = q > 0 ? r.fall_transition : r.rise_transition;
    if (load <= 0.0) return 0.0;
    // A 10 % to 90 % transition of one RC stage lasts 2.2 RC.
    return (slew * 1e-9) / (load * 2.2 * 1e-12) * 0.001;
  }
  (void)step;
  return 0.0;
}

// Waveform buffers kept from one generation to the next: a strike's probes record thousands of
// steps, and fresh vectors would grow by copying and fault in new pages on every scenario.
std::vector<std::vector<double>> sparewaveforms;

// The probe starts on recycled buffers with the node at rest at time 0 (0 V, or VDD before a
// negative SET): the simulator records from its first step on, and a strike at once must still
// start from rest.
void seed_probe(spiceprobes_record* p, double rest) {
  if (!p) return;
  for (std::vector<double>* v : {&p->time, &p->value})
    if (v->empty() && v->capacity() == 0 && !sparewaveforms.empty()) {
      v->swap(sparewaveforms.back());
      sparewaveforms.pop_back();
    }
  p->time.push_back(0.0);
  p->value.push_back(rest);
  if (rest > p->max) p->max = rest;
  if (rest < p->min) p->min = rest;
}

// The probe's waveform goes back to the spare buffers; its extremes and edges stay.
void recycle_waveform(spiceprobes_record* p) {
  if (!p) return;
  for (std::vector<double>* v : {&p->time, &p->value}) {
    v->clear();
    if (v->capacity()) sparewaveforms.push_back(std::move(*v));
    *v = std::vector<double>();
  }
}

// A pulse must cross the detection threshold away from its resting level: a positive one rises
// to it, a negative one falls to VDD less it. A waveform that stays at VDD (a negative SET
// without charge) is no pulse, although its maximum lies above the threshold.
void extract_edges(spiceprobes_record* p, double vdd, double threshold) {
  const bool negative = !p->value.empty() && std::fabs(p->value.front() - p->max) <= 1e-5 &&
                        std::fabs(p->value.front() - p->min) > 1e-5;
  if (p->max - p->min <= 1e-5 || (negative && p->min > vdd - threshold)) return;
  get_spice_probe_edge_slews_and_arrivals(p, slewlowerthresholdpctrise, outputthresholdpctrise,
                                          slewupperthresholdpctrise, vdd, threshold);
}

// The net built for a driver without parasitics leaves the timing table: timing must never
// see it. Its probes go with it (their pulses were copied into the scenario).
void retire_artificial_net(hashref driver, int step) {
  std::unique_ptr<spefnet_record> net = rcnets(RCNET_LONGEST, step).take(driver);
  if (net) artificialspefnets.push_back(std::move(net));
  release_stale_spice_probes();
}

// A receiver's pulse as its probe recorded it; `probe` -1 when the probe is not kept with it.
set_receiver_pulse receiver_pulse(const spiceprobes_record& p, hashref gatepin, const char* node, int probe) {
  set_receiver_pulse r;
  r.gatepin = gatepin;
  r.node = node;
  r.probe = probe;
  r.max = p.max;
  r.min = p.min;
  r.risearrivals = p.risearrivals;
  r.riseslews = p.riseslews;
  r.fallarrivals = p.fallarrivals;
  r.fallslews = p.fallslews;
  return r;
}

}  // namespace

// The driver's RC net, a star built for it when it has none (`built` then true). Nullptr after
// the ERROR line.
spefnet_record* SET_driver_net(hashref driver, int corner, int step, bool& built) {
  built = false;
  if (spefnet_record* net = get_gatepin_spefnet(RCNET_LONGEST, driver, step)) return net;
  spefnet_record* net = nullptr;
  if (create_gatepin_spefnet(RCNET_LONGEST, driver, &net, corner, step) != 1 || !net) {
    if (get_gatepin_spefnet(RCNET_LONGEST, driver, step)) clear_gatepin_spefnet(RCNET_LONGEST, driver, step);
    print_error("ERROR: Cannot Build an RC Net for Gatepin %s (no fan-out?).\n",
                design[step].gatepins.name(driver).c_str());
    return nullptr;
  }
  levelise_spefnet(*net, net->drivernode);
  built = true;
  return net;
}

void release_SET_scenario_probes(setscenarios_record& s) {
  for (set_receiver_pulse& r : s.receivers) {
    if (r.probe >= 0 && live_probe(r.probe, s.driver, s.step)) spiceprobes[size_t(r.probe)].reset();
    r.probe = -1;
  }
  while (!spiceprobes.empty() && !spiceprobes.back()) spiceprobes.pop_back();
}

bool generate_scenario_SET_glitch(int index, int corner, int method, const char* waveformfolder,
                                  const char* pwlfolder, double threshold, int step) {
  const double vdd = corner_vdd(corner);
  simulatorVDD = vdd;
  setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return false;
  if (s->driver.none()) return true;
  if (!s->profile) {
    print_error("ERROR: SET Scenario %d has no Particle Profile!\n", index);
    return false;
  }
  if (s->step != step) {
    print_error("ERROR: SET Scenario %d belongs to flow step %d, not to the current one!\n", index, s->step);
    return false;
  }
  const hashref driver = s->driver;
  hashref libcell;
  const int pin = driver_output_pin(driver, libcell, step);
  if (pin < 0) return false;
  bool built = false;
  spefnet_record* net = SET_driver_net(driver, corner, step, built);
  if (!net) return false;
  print_info("INFO: SET Generation for Scenario %d, Driver pin %s\n", index, net->nodename(net->drivernode));
  const particleprofiles_record& p = *s->profile;
  const double R = equivalent_resistance(driver, libcell, pin, corner, method, p.q, step);
  if (!(R > 0.0) || !std::isfinite(R)) {
    print_error("ERROR: No Equivalent Resistance for Driver %s (no slew or load: run the timing first).\n",
                design[step].gatepins.name(driver).c_str());
    return false;
  }

  release_SET_scenario_probes(*s);
  const injection in = begin_injection(net);
  add_injection(*net, R, vdd, p.tdelay, p.tau1, p.tau2, p.q, false);
  std::vector<int> receivers;
  insert_probes_to_all_spefnet_receiver_nodes(RCNET_LONGEST, driver, step, receivers);
  const int driverprobe = insert_spefnet_node_probe(RCNET_LONGEST, driver, step, net->drivernode);
  const double rest = p.q > 0 ? 0.0 : vdd;
  for (int number : receivers) seed_probe(spiceprobes[size_t(number)].get(), rest);
  if (driverprobe >= 0) seed_probe(spiceprobes[size_t(driverprobe)].get(), rest);

  SETgenerationactive = 1;
  const transient_result run = simulate_gatepin_spefnet(RCNET_LONGEST, driver, p.q > 0 ? 1 : 0, step, corner);
  SETgenerationactive = 0;

  bool ok = run.ok;
  bool pulse = false;
  spiceprobes_record* dp = driverprobe >= 0 ? spiceprobes[size_t(driverprobe)].get() : nullptr;
  if (ok && dp) {
    extract_edges(dp, vdd, threshold);
    if (pwlfolder && *pwlfolder) {
      const std::string path = formatted_text("%s/SET_%d.pwl", pwlfolder, index);
      if (save_scenario_generation_pulse_to_PWL(dp->time, dp->value, dp->max, dp->min, 200, path, vdd) == 0)
        print_info("INFO: Generation pulse saved to PWL in %s\n", path.c_str());
      else
        print_error("ERROR: SET generation pulse could not be saved to %s\n", path.c_str()), ok = false;
    }
    if (waveformfolder && *waveformfolder) {
      const std::string path = formatted_text("%s/SET_%d.gnuplot", waveformfolder, index);
      if (save_spice_probe_data_to_gnuplot_format(driverprobe, path) == 0)
        print_info("INFO: Generation pulse saved to gnuplot in %s\n", path.c_str());
      else
        print_error("ERROR: SET generation pulse could not be saved to %s\n", path.c_str()), ok = false;
    }
    s->wavemax = dp->max;
    s->wavemin = dp->min;
    if (!dp->risearrivals.empty() && !dp->fallarrivals.empty()) {
      s->risearrival = dp->risearrivals[0];
      s->fallarrival = dp->fallarrivals[0];
      s->riseslew = dp->riseslews[0];
      s->fallslew = dp->fallslews[0];
      pulse = true;
    } else {
      print_info("INFO: No SET pulse generated at the output of the gate %s\n",
                 design[step].gatepins.name(driver).c_str());
    }
  }
  if (driverprobe >= 0) {
    recycle_waveform(dp);
    remove_last_spice_probe();
  }
  end_injection(in);

  s->receivers.clear();
  for (int number : receivers) {
    spiceprobes_record* rp = live_probe(number, driver, step);
    if (!rp) continue;
    if (ok) extract_edges(rp, vdd, threshold);
    set_receiver_pulse r =
        receiver_pulse(*rp, net->nodes[size_t(rp->index)].gatepin, net->nodename(rp->index), built ? -1 : number);
    recycle_waveform(rp);
    s->receivers.push_back(std::move(r));
  }
  if (built) retire_artificial_net(driver, step);
  if (!ok) return false;
  s->state = pulse ? SET_POST_GENERATION : SET_NO_PULSE_GENERATED;
  return true;
}

bool generate_all_SET_scenarios_glitches(int corner, int method, const char* waveformfolder, const char* pwlfolder,
                                         int step, double threshold) {
  bool ok = true;
  for (int i = 0; i < setscenariossize(); ++i) {
    if (!setscenarios[size_t(i)]) continue;
    currentSETscenarioindex = i;
    if (!generate_scenario_SET_glitch(i, corner, method, waveformfolder, pwlfolder, threshold, step)) ok = false;
  }
  return ok;
}

bool generate_gatepin_SET_glitch(hashref driver, int corner, int step, double tdelay, double tau1, double tau2,
                                 double q, double threshold, double resistance) {
  if (driver.none()) return false;
  hashref libcell;
  const int pin = driver_output_pin(driver, libcell, step);
  if (pin < 0) return false;
  bool built = false;
  spefnet_record* net = SET_driver_net(driver, corner, step, built);
  if (!net) return false;
  const double vdd = corner_vdd(corner);
  const double R = resistance != 0.0 ? resistance : equivalent_resistance(driver, libcell, pin, corner, 0, q, step);
  const injection in = begin_injection(net);
  add_injection(*net, R, vdd, tdelay, tau1, tau2, q, true);
  std::vector<int> receivers;
  insert_probes_to_all_spefnet_receiver_nodes(RCNET_LONGEST, driver, step, receivers);
  for (int number : receivers) seed_probe(spiceprobes[size_t(number)].get(), q > 0 ? 0.0 : vdd);
  const transient_result run = simulate_gatepin_spefnet(RCNET_LONGEST, driver, q > 0 ? 1 : 0, step, corner);
  end_injection(in);
  for (int number : receivers) {
    spiceprobes_record* rp = live_probe(number, driver, step);
    if (!rp || !run.ok) continue;
    extract_edges(rp, vdd, threshold);
    auto edges = [](const char* title, const std::vector<double>& slews, const std::vector<double>& arrivals) {
      printf("%s\n", title);
      if (arrivals.empty()) return;
      for (size_t k = 0; k < arrivals.size(); ++k) {
        print_divider_line();
        printf("%d. Slew: %lf, Arrival: %lf\n", int(k), slews[k] * 1e9, arrivals[k] * 1e9);
      }
      print_divider_line();
    };
    edges("Rise Edges:", rp->riseslews, rp->risearrivals);
    edges("Fall Edges:", rp->fallslews, rp->fallarrivals);
  }
  for (int number : receivers) recycle_waveform(live_probe(number, driver, step));
  for (size_t k = 0; k < receivers.size(); ++k) remove_last_spice_probe();
  // A star net built for the call stays: it is what the driver's timing would build itself.
  return run.ok;
}

bool generate_scenario_SET_custom_glitch(int index, const std::vector<double>& times,
                                         const std::vector<double>& volts, int corner, double threshold, int step) {
  setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return false;
  if (s->receiver.none() || times.empty() || times.size() != volts.size()) return true;
  bool built = false;
  spefnet_record* net = SET_driver_net(s->driver, corner, step, built);
  if (!net) return false;
  print_info("INFO: SET Scenario %d\n", index);
  printf("----------------\n");
  print_divider_line();
  hashref libcell;
  int direction = 0;
  if (component_pin(s->receiver, libcell, step, direction) < 0 || direction != LIBPIN_INPUT) {
    print_error("ERROR: Gatepin %s is NOT Receiver Component Input!\n",
                design[step].gatepins.name(s->receiver).c_str());
    return false;
  }
  int node = -1;
  for (int i = 0; i < net->nodecount(); ++i)
    if (net->nodes[size_t(i)].gatepin == s->receiver) node = i;
  const int number = node >= 0 ? insert_spefnet_node_probe(RCNET_LONGEST, s->driver, step, node) : -1;
  if (number < 0) {
    print_error("ERROR: Gatepin %s is NOT on the Net of its Driver!\n", design[step].gatepins.name(s->receiver).c_str());
    return false;
  }
  spiceprobes_record* p = spiceprobes[size_t(number)].get();
  p->time = times;
  p->value = volts;
  for (double v : volts) {
    if (v > p->max) p->max = v;
    if (v < p->min) p->min = v;
  }
  release_SET_scenario_probes(*s);
  extract_edges(p, corner_vdd(corner), threshold);
  set_receiver_pulse r = receiver_pulse(*p, s->receiver, net->nodename(node), built ? -1 : number);
  printf("Receiver pin: %s\n", design[step].gatepins.name(s->receiver).c_str());
  auto edges = [](const char* title, const std::vector<double>& arrivals, const std::vector<double>& slews) {
    if (arrivals.empty()) return;
    printf("%s\n", title);
    for (size_t k = 0; k < arrivals.size(); ++k) {
      printf("\t\t");
      print_divider_line();
      printf("\t\t%d. Arrival: %lf, Slew: %lf\n", int(k), arrivals[k] * 1e9, slews[k] * 1e9);
    }
    printf("\t\t");
    print_divider_line();
  };
  edges("\tRise Edges:", r.risearrivals, r.riseslews);
  edges("\tFall Edges:", r.fallarrivals, r.fallslews);
  s->receivers.assign(1, std::move(r));
  if (built) retire_artificial_net(s->driver, step);
  return true;
}

int save_scenario_generation_pulse_to_PWL(const std::vector<double>& time, const std::vector<double>& value,
                                          double max, double min, int n, const std::string& path, double vdd) {
  const size_t count = time.size();
  if (count < 2 || n <= 0) {
    print_warning("WARNING: noisy signal\n");
    return -1;
  }
  bool positive;
  if (std::fabs(value[0] - min) <= 1e-5)
    positive = true;
  else if (std::fabs(value[0] - max) <= 1e-5)
    positive = false;
  else {
    print_warning("WARNING: noisy signal\n");
    return -1;
  }
  // One pass: start, extreme and end of the pulse.
  double S = 0.0;
  size_t extreme = 0, end = 0;
  for (size_t i = 1; i < count; ++i) {
    const double v = value[i];
    if (positive) {
      if (!extreme && S <= 0.0 && v >= 1e-5) S = time[i];
      if (!extreme && v == max) extreme = i;
      if (extreme && !end && i > extreme && v <= 0.01 * vdd) end = i;
    } else {
      if (!extreme && S <= 0.0 && v <= vdd - 1e-5) S = time[i];
      if (!extreme && v == min) extreme = i;
      if (extreme && !end && i > extreme && v >= vdd - 0.001) end = i;
    }
  }
  if (!extreme || !end) {
    print_error("ERROR: The SET pulse does not return to its resting value; no PWL written.\n");
    return -1;
  }
  OutputFile file;
  if (!file.open(path)) {
    print_error("ERROR: Cannot open file %s for writing!\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  const double last = time[end];
  const double stepsize = (last - S) / n;
  if (positive)
    fprintf(f, "PWL(0 %g %gn %g ", 0.0, S * 1e9, 0.0);
  else
    fprintf(f, "PWL(0 %g ", vdd);
  double next = S + stepsize;
  for (size_t i = 1; i < count; ++i) {
    if (positive && time[i] < S) continue;
    if (i == extreme) {
      fprintf(f, "%gn %g ", time[i] * 1e9, value[i]);
      next = time[i] + stepsize;
    } else if (time[i - 1] <= next && next <= time[i]) {
      fprintf(f, "%gn %g ", time[i] * 1e9, value[i]);
      next += stepsize;
    }
    if (next >= last) break;
  }
  fprintf(f, "%gn %g)\n", (last + 0.001e-9) * 1e9, positive ? 0.0 : vdd);
  return file.commit("PWL") ? 0 : -1;
}
