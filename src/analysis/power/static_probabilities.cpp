#include "analysis/power/static_probabilities.h"

#include <algorithm>
#include <unordered_map>

#include "analysis/power/power_reports.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/library/pce_logic.h"
#include "timing/library/timing_library.h"
#include "timing/propagation/forward_propagation.h"

namespace {

// The on-set and off-set minterms of one output's function, worked out once per library pin.
struct pin_minterms {
  bool hascover = false;
  int inputs = 0;
  pce_matrix on, off;
};

std::unordered_map<uint64_t, pin_minterms>& minterm_cache() {
  static std::unordered_map<uint64_t, pin_minterms> cache;
  return cache;
}

const pin_minterms& minterms_of(hashref cell, int j) {
  const uint64_t key = (cell.bucket << 24) ^ (uint64_t(uint32_t(cell.slot)) << 12) ^ uint64_t(uint32_t(j));
  auto& cache = minterm_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  pin_minterms m;
  const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, 0, j);
  if (tp && !tp->cover.empty()) {
    m.hascover = true;
    m.inputs = tp->coverinputcount;
    m.on = positional_cube_expand_matrix_to_canonical_minterms_form(tp->cover, m.inputs);
    pce_matrix off = positional_cube_universe_sharp_matrix(tp->cover, m.inputs);
    positional_cube_matrix_containment_elimination(off, m.inputs);
    m.off = positional_cube_expand_matrix_to_canonical_minterms_form(off, m.inputs);
  }
  return cache.emplace(key, std::move(m)).first->second;
}

bool cell_is_sequential(hashref cell) {
  const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
  return t && t->celltype == CELLTYPE_SEQUENTIAL;
}

const libcell_record* cell_of(hashref component, int step) {
  const auto& comps = design[size_t(step)].components;
  if (!comps.valid(component)) return nullptr;
  const hashref cell = comps[component].libcell;
  return !cell.none() && library.libhash.valid(cell) ? &library.libhash[cell] : nullptr;
}

std::string pin_key(hashref component, int j, int step) { return component_pin_name(component, j, step); }

// The probabilities of the minterms: false after the red line for a field that is no literal.
template <class Where>
bool sum_minterms(const pce_matrix& minterms, const powercomponenthash_pin_record* const* vars, int nvars,
                  double& sum, Where&& where) {
  sum = 0.0;
  for (const pce_cube c : minterms) {
    double product = 1.0;
    for (int i = 0; i < nvars; ++i) {
      const int f = pce_field(c, i);
      if (f != pce1 && f != pce0) {
        print_error("ERROR: Uknown PCE value found at %s\n", where().c_str());
        return false;
      }
      // An input without a record (no gatepin data) counts as never set.
      const double p1 = vars[i] ? vars[i]->p1 : -1.0, p0 = vars[i] ? vars[i]->p0 : -1.0;
      product *= f == pce1 ? p1 : p0;
    }
    sum += product;
  }
  return true;
}

// Private queued marks of one propagation, by gatepin record number: they end with it,
// whichever way it ends.
class QueueMarks {
 public:
  explicit QueueMarks(int step) : table_(design[size_t(step)].gatepins), marks_(table_.record_numbers(), 0) {}
  bool test_and_set(hashref g) {
    const uint32_t n = table_.record_number(g);
    if (n >= marks_.size()) marks_.resize(size_t(n) + 1, 0);
    if (marks_[n]) return false;
    marks_[n] = 1;
    return true;
  }
  void clear(hashref g) {
    const uint32_t n = table_.record_number(g);
    if (n < marks_.size()) marks_[n] = 0;
  }

 private:
  const KeyedTable<GatepinRec>& table_;
  std::vector<uint8_t> marks_;
};

bool levels_of_step(int step) { return llgatepinhash && llgatepinhash->at_step(step); }

}  // namespace

double calculate_component_output_gatepin_static_probabilities(PowerStep& p, hashref component, int j) {
  const int step = p.step;
  const libcell_record* cell = cell_of(component, step);
  int count = 0;
  powercomponenthash_pin_record* pins = component_power_pins(p, component, &count);
  if (!cell || !pins || j < 0 || j >= count || cell->pins[size_t(j)].direction != LIBPIN_OUTPUT) return -1.0;
  powercomponenthash_pin_record& out = pins[j];
  if (out.state == PINSTATE_SAIF || out.state == PINSTATE_USER) return -1.0;
  const hashref libcell = design[size_t(step)].components[component].libcell;
  const pin_minterms& m = minterms_of(libcell, j);
  if (!m.hascover) {
    out.p1 = out.p0 = 0.5;
    return -1.0;
  }
  // Input pins from the last take the variables l-1, l-2, ...
  const powercomponenthash_pin_record* vars[MAXPCELITERALS] = {};
  const int nvars = std::min(std::max(m.inputs, 0), MAXPCELITERALS);
  int var = nvars - 1;
  for (int k = count - 1; k >= 0 && var >= 0; --k)
    if (cell->pins[size_t(k)].direction == LIBPIN_INPUT) vars[var--] = &pins[k];
  double p1 = 0.0, p0 = 0.0;
  auto where = [&] { return pin_key(component, j, step); };
  if (!sum_minterms(m.on, vars, nvars, p1, where) || !sum_minterms(m.off, vars, nvars, p0, where)) return -1.0;
  out.p1 = p1;
  out.p0 = p0;
  return p1;
}

int levelised_static_probabilities_propagation(int step, const std::vector<hashref>& starts) {
  if (!levels_of_step(step) || !power_tables_exist(step)) return 1;
  minterm_cache().clear();  // the library may have changed since the last run
  // Nearly every pin's successors are asked for: one sweep over the wires makes their lists
  // far faster than a walk per pin.
  fill_gatepin_flatconns(step);
  PowerStep& p = *powertables[size_t(step)];
  const DesignStep& d = design[size_t(step)];
  std::vector<std::vector<hashref>> levels(size_t(maxlllevel) + 1);
  QueueMarks marks(step);
  auto queue = [&](hashref g) {
    if (!marks.test_and_set(g)) return;
    const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
    const size_t level = e ? e->level : 0;
    if (level >= levels.size()) levels.resize(level + 1);
    levels[level].push_back(g);
  };
  // Each output of a component's cell: its gatepin, or the warning of a floating output.
  auto for_outputs = [&](hashref component, auto&& f) {
    const libcell_record* cell = cell_of(component, step);
    if (!cell) return;
    for (size_t k = 0; k < cell->pins.size(); ++k) {
      if (cell->pins[k].direction != LIBPIN_OUTPUT) continue;
      hashref o;
      if (!component_pin_gatepin(component, int(k), o, step)) {
        print_warning("WARNING: Cannot Find Output Gatepin %s, Floating Output?\n",
                      pin_key(component, int(k), step).c_str());
        continue;
      }
      f(int(k), o);
    }
  };
  auto fanouts = [&](hashref g) {
    const gatepinflatconns_record* list = nullptr;
    get_gatepin_successors(g.bucket, g.slot, list, step);
    return list;
  };

  for (const hashref g : starts) {
    hashref component, libcell;
    if (get_component_from_gatepin(g, component, step) != 1) {
      // A port: the outputs of the combinational cells it drives.
      const gatepinflatconns_record* list = fanouts(g);
      if (!list) continue;
      for (size_t i = 0; i < list->gatepins.size(); ++i) {
        if (list->libpins[i] < 0) continue;
        const hashref f = list->gatepins[i];
        if (!d.components.valid(f) || cell_is_sequential(d.components[f].libcell)) continue;
        for_outputs(f, [&](int k, hashref o) {
          calculate_component_output_gatepin_static_probabilities(p, f, k);
          queue(o);
        });
      }
      continue;
    }
    const int libpin = get_gatepin_libindices(g, libcell, step);
    const libcell_record* cell = cell_of(component, step);
    if (libpin < 0 || !cell || size_t(libpin) >= cell->pins.size()) continue;
    const int dir = cell->pins[size_t(libpin)].direction;
    if (dir == LIBPIN_INPUT)
      for_outputs(component, [&](int, hashref o) { queue(o); });
    else if (dir == LIBPIN_OUTPUT)
      queue(g);
  }

  for (size_t level = 0; level < levels.size(); ++level) {
    for (size_t i = 0; i < levels[level].size(); ++i) {
      const hashref q = levels[level][i];
      marks.clear(q);
      hashref component, libcell;
      if (get_component_from_gatepin(q, component, step) != 1) {
        print_error("ERROR: Component NOT Found For Gatepin %s!\n", d.gatepins.name(q).c_str());
        return -1;
      }
      const int j = get_gatepin_libindices(q, libcell, step);
      int count = 0;
      powercomponenthash_pin_record* pins = component_power_pins(p, component, &count);
      if (j < 0 || !pins || j >= count) {
        print_warning("ERROR: Cannot Find Component Gatepin %s!\n", d.gatepins.name(q).c_str());
        return -1;
      }
      calculate_component_output_gatepin_static_probabilities(p, component, j);
      // Re-read: the computation may have made the component's records afresh.
      pins = component_power_pins(p, component, &count);
      const double p1 = pins[j].p1, p0 = pins[j].p0;
      const gatepinflatconns_record* list = fanouts(q);
      if (!list) continue;
      for (size_t k = 0; k < list->gatepins.size(); ++k) {
        const int fpin = list->libpins[k];
        if (fpin < 0) continue;
        const hashref f = list->gatepins[k];
        if (!d.components.valid(f)) continue;
        int fcount = 0;
        powercomponenthash_pin_record* fpins = component_power_pins(p, f, &fcount);
        const bool sequential = cell_is_sequential(d.components[f].libcell);
        if (!sequential && flatconns_gatepin(*list, k, step).none()) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", pin_key(f, fpin, step).c_str());
          return -1;
        }
        if (fpins && fpin < fcount) {
          fpins[fpin].p1 = p1;
          fpins[fpin].p0 = p0;
        }
        if (!sequential) for_outputs(f, [&](int, hashref o) { queue(o); });
      }
    }
    std::vector<hashref>().swap(levels[level]);
  }
  return 1;
}

int propagate_PIs_startpoints_static_probabilities(int digits, int step) {
  std::vector<hashref> starts;
  if (levels_of_step(step))
    design[size_t(step)].gatepins.for_each([&](hashref g, const auto&) {
      const llgatepinhash_record* e = level_entry(llgatepinhash.get(), g);
      if (e && e->level == 0) starts.push_back(g);
    });
  dump_powercomponenthash_probabilities(step, digits);
  const int result = levelised_static_probabilities_propagation(step, starts);
  dump_powercomponenthash_probabilities(step, digits);
  return result;
}

void set_gatepin_logic_one_probability(hashref gatepin, int step, double p) {
  PowerStep& t = ensure_powerdatastructures(step);
  const DesignStep& d = design[size_t(step)];
  auto set = [&](hashref component, int libpin) {
    int count = 0;
    powercomponenthash_pin_record* pins = component_power_pins(t, component, &count);
    if (!pins || libpin < 0 || libpin >= count) return;
    pins[libpin].p1 = p;
    pins[libpin].p0 = 1.0 - p;
    pins[libpin].state = PINSTATE_USER;
  };
  hashref component, libcell;
  if (get_component_from_gatepin(gatepin, component, step) == 1) {
    set(component, get_gatepin_libindices(gatepin, libcell, step));
    return;
  }
  // A port: the component pins it drives.
  const gatepinflatconns_record* list = nullptr;
  get_gatepin_successors(gatepin.bucket, gatepin.slot, list, step);
  if (!list) return;
  for (size_t i = 0; i < list->gatepins.size(); ++i)
    if (list->libpins[i] >= 0 && d.components.valid(list->gatepins[i])) set(list->gatepins[i], list->libpins[i]);
}

namespace {
// Every input and output power pin of the step's components, with its component and library pin.
template <class F>
void for_each_signal_power_pin(PowerStep& t, int step, F&& f) {
  design[size_t(step)].components.for_each([&](hashref r, const auto&) {
    const libcell_record* cell = cell_of(r, step);
    int count = 0;
    powercomponenthash_pin_record* pins = component_power_pins(t, r, &count);
    if (!cell || !pins) return;
    for (int j = 0; j < count; ++j) {
      const int dir = cell->pins[size_t(j)].direction;
      if (dir == LIBPIN_INPUT || dir == LIBPIN_OUTPUT) f(r, j, pins[j]);
    }
  });
}
}  // namespace

void set_all_gatepins_logic_one_probability(int step, double p) {
  PowerStep& t = ensure_powerdatastructures(step);
  for_each_signal_power_pin(t, step, [&](hashref, int, powercomponenthash_pin_record& pin) {
    pin.p1 = p;
    pin.p0 = 1.0 - p;
  });
}

int set_startpoints_logic_one_probability(int step, double p) {
  PowerStep& t = ensure_powerdatastructures(step);
  const DesignStep& d = design[size_t(step)];
  int result = 1;
  design[size_t(step)].components.for_each([&](hashref r, const auto&) {
    if (result < 0) return;
    const libcell_record* cell = cell_of(r, step);
    if (!cell) return;
    for (size_t j = 0; j < cell->pins.size() && result > 0; ++j) {
      const int dir = cell->pins[j].direction;
      if (dir != LIBPIN_INPUT && dir != LIBPIN_OUTPUT) continue;
      hashref g;
      if (!component_pin_gatepin(r, int(j), g, step)) {
        print_error("ERROR: Cannot Gatepin %s.\n", pin_key(r, int(j), step).c_str());
        continue;
      }
      const llgatepinhash_record* e = levels_of_step(step) ? level_entry(llgatepinhash.get(), g) : nullptr;
      const uint32_t level = e ? e->level : 0;
      if (level > 1) continue;
      int count = 0;
      powercomponenthash_pin_record* pins = component_power_pins(t, r, &count);
      if (pins && int(j) < count) {
        pins[j].p1 = p;
        pins[j].p0 = 1.0 - p;
        pins[j].state = PINSTATE_USER;
      }
      const gatepinflatconns_record* list = nullptr;
      get_gatepin_successors(g.bucket, g.slot, list, step);
      if (!list) continue;
      for (size_t k = 0; k < list->gatepins.size(); ++k) {
        const int fpin = list->libpins[k];
        const hashref f = list->gatepins[k];
        if (fpin < 0 || !d.components.valid(f) || cell_is_sequential(d.components[f].libcell)) continue;
        if (flatconns_gatepin(*list, k, step).none()) {
          print_error("ERROR: Cannot Find Reachable Component Input Gatepin %s.\n", pin_key(f, fpin, step).c_str());
          result = -1;
          return;
        }
        int fcount = 0;
        powercomponenthash_pin_record* fpins = component_power_pins(t, f, &fcount);
        if (fpins && fpin < fcount) {
          fpins[fpin].p1 = p;
          fpins[fpin].p0 = 1.0 - p;
        }
      }
    }
  });
  return result;
}

void reset_powercomponenthash_static_probabilities(int step) {
  if (!power_tables_exist(step)) return;
  PowerStep& t = *powertables[size_t(step)];
  // A pin the netlist leaves unconnected has no gatepin; its record is reset all the same.
  for_each_signal_power_pin(t, step, [&](hashref, int, powercomponenthash_pin_record& pin) {
    pin.p1 = 0.0;
    pin.p0 = 0.0;
    pin.state = PINSTATE_UNSET;
  });
}
