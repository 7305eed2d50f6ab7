#include "analysis/power/switching_power.h"

#include <algorithm>

#include "analysis/power/saif_reader.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "shell/messages.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

double clock_toggle_rate(const TimingTable& loads, hashref gatepin) {
  if (!loads.in_range(gatepin) || !is_clocktree_flag(loads[gatepin].constraint_flag)) return 0.0;
  if (!gatepinclockdomainhash.at_step(loads.step())) return 0.0;
  const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(gatepin);
  if (!r) return 0.0;
  double rate = 0.0;
  for (const int32_t c : r->launchclocks) {
    if (c < 0 || uint64_t(c) >= clocksnum()) continue;
    const clocksarray_record& clock = clocksarray[size_t(c)];
    // Each edge pair of the waveform is one rise and one fall of the pin every period.
    if (clock.period > 0.0) rate = std::max(rate, 2.0 * double(clock.waveform.edgepairs()) / clock.period);
  }
  return rate;
}

double calculate_gatepin_switching_activity(const PowerStep& p, hashref component, int libpin, double unannotated) {
  int count = 0;
  const powercomponenthash_pin_record* pins = find_component_power_pins(p, component, &count);
  const bool annotated = pins && libpin < count && pins[libpin].activity != powercomponenthash_pin_record::NOACTIVITY;
  // The reader refuses a file shorter than 1 ns, so a pin with activity has a duration.
  if (!annotated || totalsaifsimulationduration == 0) return unannotated;
  return double(pin_toggle_count(p, pins[libpin])) / double(totalsaifsimulationduration);
}

double calculate_gateping_switching_power(hashref gatepin, int step, double Cl, double a) {
  const auto& name = design[size_t(step)].gatepins.name(gatepin);
  hashref component, libcell;
  if (get_component_from_gatepin(gatepin, component, step) != 1) {
    print_error("ERROR: Component NOT Found For Gatepin %s!\n", name.c_str());
    return -1.0;
  }
  if (get_gatepin_libindices(gatepin, libcell, step) < 0) {
    print_warning("ERROR: Cannot Find Component Gatepin %s!\n", name.c_str());
    return -1.0;
  }
  return Cl * a;
}

double calculate_component_switching_power(const PowerStep& p, hashref component, const TimingTable& loads,
                                           double V) {
  const int step = p.step;
  const auto& comps = design[size_t(step)].components;
  const hashref cell = comps[component].libcell;
  if (cell.none() || !library.libhash.valid(cell)) return 0.0;
  const auto& libpins = library.libhash[cell].pins;
  double sum = 0.0;
  for (size_t j = 0; j < libpins.size(); ++j) {
    if (libpins[j].direction != LIBPIN_OUTPUT) continue;
    hashref g;
    // The netlist makes no gatepin for an output left unconnected: it drives no load, so it
    // switches nothing, and a flip-flop's unused QN is no fault of the design.
    if (!component_pin_gatepin(component, int(j), g, step)) continue;
    const double clockrate = clock_toggle_rate(loads, g);
    const double a =
        calculate_gatepin_switching_activity(p, component, int(j), clockrate > 0.0 ? clockrate : DEFAULT_TOGGLE_RATE);
    const driver_load_record& t = loads.loads(g);
    const double Cr = t.rise_load != 0.0 ? t.rise_load : t.total_load;
    const double Cf = t.fall_load != 0.0 ? t.fall_load : t.total_load;
    const double power = calculate_gateping_switching_power(g, step, (Cr + Cf) * 0.5, a);
    if (power >= 0.0) sum += power;
  }
  return V * V * sum * 0.5;
}

const TimingTable* switching_loads_table(int step) {
  if (delaylongestgatepinhash.at_step(step)) return &delaylongestgatepinhash;
  if (delayshortestgatepinhash.at_step(step)) return &delayshortestgatepinhash;
  return nullptr;
}

double corner_supply_voltage(int corner) {
  if (corner < 0 || size_t(corner) >= operatingconditions.size() || !operatingconditions[size_t(corner)]) return 0.0;
  const operatingconditions_record& oc = *operatingconditions[size_t(corner)];
  return oc.nominalvoltage != 0.0 ? oc.nominalvoltage : oc.voltage;
}

double calculate_total_switching_power(int corner, int step) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1.0;
  }
  const TimingTable* loads = switching_loads_table(step);
  if (!loads) return 0.0;
  PowerStep& p = *powertables[size_t(step)];
  reset_powermodulehash_switching_info(step);
  reset_powercomponenthash_switching_info(step);
  const double V = corner_supply_voltage(corner);
  double total = 0.0;
  design[size_t(step)].components.for_each([&](hashref r, const auto&) {
    const double power = calculate_component_switching_power(p, r, *loads, V);
    if (power == 0.0) return;
    p.components[r].switching = power;
    total += power;
    hashref module;
    if (find_component_module(step, r, module) == 1) p.modules[module].switching += power;
  });
  return total;
}
