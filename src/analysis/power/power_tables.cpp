#include "analysis/power/power_tables.h"

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/leakage_library.h"
#include "timing/library/timing_library.h"

per_flow_step<std::unique_ptr<PowerStep>> powertables;
int switchingpowerunit = 0;

PowerStep::PowerStep(int s)
    : modules(SideTableKind::Module, powermodule_record{}, s),
      components(SideTableKind::Component, powercomponent_record{}, s),
      step(s) {}

namespace {

int cell_pin_count(hashref libcell) {
  if (libcell.none() || !library.libhash.valid(libcell)) return -1;
  return int(library.libhash[libcell].pins.size());
}

void make_pins(PowerStep& p, powercomponent_record& c, int count) {
  c.firstpin = uint32_t(p.pins.size());
  c.pincount = uint32_t(count);
  p.pins.resize(p.pins.size() + size_t(count));
}

}  // namespace

void init_powerdatastructures(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  auto p = std::make_unique<PowerStep>(step);
  const DesignStep& d = design[size_t(step)];
  p->modules.build_like(d.modules, step);
  p->components.build_like(d.components, step);
  // One pass to size the pin pool, one to hand out the runs.
  size_t total = 0;
  d.components.for_each([&](hashref, const auto& sl) {
    const int n = cell_pin_count(sl.rec.libcell);
    if (n > 0) total += size_t(n);
  });
  p->pins.reserve(total);
  d.components.for_each([&](hashref r, const auto& sl) {
    const int n = cell_pin_count(sl.rec.libcell);
    if (n >= 0) make_pins(*p, p->components[r], n);
  });
  powertables[size_t(step)] = std::move(p);
  // The loads and toggle rates the switching figures multiply are held in pF and per ns
  // whatever the library's own units: only the voltage unit comes from the library.
  switchingpowerunit = voltageunit - 12 + 9;
}

PowerStep& ensure_powerdatastructures(int step) {
  if (!powertables[size_t(step)]) init_powerdatastructures(step);
  return *powertables[size_t(step)];
}

int clear_power_data_structures(int step) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1;
  }
  powertables[size_t(step)].reset();
  return 1;
}

void clear_power_of_step(int step) {
  if (step >= 0 && step < FLOWSTEPNUM) powertables[size_t(step)].reset();
}

powercomponenthash_pin_record* component_power_pins(PowerStep& p, hashref component, int* count) {
  const auto& comps = design[size_t(p.step)].components;
  if (!comps.valid(component) || !p.components.exists()) return nullptr;
  const int n = cell_pin_count(comps[component].libcell);
  if (n < 0) return nullptr;
  powercomponent_record& c = p.components[component];
  // A component added or given another cell by an edit since the tables were made.
  if (c.firstpin == powercomponent_record::NOPINS || c.pincount != uint32_t(n)) make_pins(p, c, n);
  if (count) *count = n;
  return n ? &p.pins[c.firstpin] : nullptr;
}

const powercomponenthash_pin_record* find_component_power_pins(const PowerStep& p, hashref component, int* count) {
  const auto& comps = design[size_t(p.step)].components;
  if (!comps.valid(component) || !p.components.exists()) return nullptr;
  const int n = cell_pin_count(comps[component].libcell);
  const powercomponent_record& c = p.components[component];
  if (n <= 0 || c.firstpin == powercomponent_record::NOPINS || c.pincount != uint32_t(n)) return nullptr;
  if (count) *count = n;
  return &p.pins[c.firstpin];
}

void share_unknown_time(double T0, double T1, double TX, double& t0, double& t1) {
  t0 = 0.0;
  t1 = T1 + TX;
  if (T0 != 0.0) {
    t0 = T0 + TX * T0 / (T0 + T1);
    t1 = T1 + TX * T1 / (T0 + T1);
  }
}

namespace {
// A count that the packed record holds exactly.
bool fits_packed(double v) { return v >= 0.0 && v < 4294967295.0 && double(uint32_t(v)) == v; }
}  // namespace

void set_pin_activity(PowerStep& p, powercomponenthash_pin_record& pin, double T0, double T1, double TX, int TC,
                      int glitches) {
  if (pin.activity == powercomponenthash_pin_record::NOACTIVITY) {
    pin.activity = uint32_t(p.activities.size());
    p.activities.emplace_back();
  }
  packed_activity_record& a = p.activities[pin.activity];
  a.TC = TC;
  a.glitches = glitches;
  if (fits_packed(T0) && fits_packed(T1) && fits_packed(TX)) {
    a.T0 = uint32_t(T0);
    a.T1 = uint32_t(T1);
    a.TX = uint32_t(TX);
    return;
  }
  gatepinsaifinfo_record w;
  share_unknown_time(T0, T1, TX, w.T0, w.T1);
  w.TX = TX;
  w.TC = TC;
  w.glitches = glitches;
  // A pin annotated wide before keeps its slot.
  if (a.T0 != packed_activity_record::WIDE) {
    a.T0 = packed_activity_record::WIDE;
    a.T1 = uint32_t(p.wideactivities.size());
    p.wideactivities.push_back(w);
  } else {
    p.wideactivities[a.T1] = w;
  }
}

bool pin_activity(const PowerStep& p, const powercomponenthash_pin_record& pin, gatepinsaifinfo_record& out) {
  if (pin.activity == powercomponenthash_pin_record::NOACTIVITY) return false;
  const packed_activity_record& a = p.activities[pin.activity];
  if (a.T0 == packed_activity_record::WIDE) {
    out = p.wideactivities[a.T1];
    return true;
  }
  share_unknown_time(double(a.T0), double(a.T1), double(a.TX), out.T0, out.T1);
  out.TX = double(a.TX);
  out.TC = a.TC;
  out.glitches = a.glitches;
  return true;
}

const gatepinsaifinfo_record* pin_activity(const PowerStep& p, const powercomponenthash_pin_record& pin) {
  thread_local gatepinsaifinfo_record ring[8];
  thread_local unsigned next = 0;
  gatepinsaifinfo_record& r = ring[next++ % 8];
  return pin_activity(p, pin, r) ? &r : nullptr;
}

namespace {
template <class F>
void for_used_modules(int step, F&& f) {
  if (!power_tables_exist(step)) return;
  PowerStep& p = *powertables[size_t(step)];
  design[size_t(step)].modules.for_each([&](hashref r, auto&) { f(p.modules[r]); });
}
template <class F>
void for_used_components(int step, F&& f) {
  if (!power_tables_exist(step)) return;
  PowerStep& p = *powertables[size_t(step)];
  design[size_t(step)].components.for_each([&](hashref r, auto&) { f(p.components[r]); });
}
}  // namespace

void reset_powermodulehash_leakage_info(int step) {
  for_used_modules(step, [](powermodule_record& m) { m.leakage = 0.0; });
}
void reset_powermodulehash_switching_info(int step) {
  for_used_modules(step, [](powermodule_record& m) { m.switching = 0.0; });
}
void reset_powercomponenthash_leakage_info(int step) {
  for_used_components(step, [](powercomponent_record& c) { c.leakage = 0.0; });
}
void reset_powercomponenthash_switching_info(int step) {
  for_used_components(step, [](powercomponent_record& c) { c.switching = 0.0; });
}

void dump_switching_power_unit(FILE* out) { fprintf(out, "%s\n", power_unit_text(switchingpowerunit).c_str()); }
