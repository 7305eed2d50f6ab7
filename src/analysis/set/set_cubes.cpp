#include "analysis/set/set_cubes.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "analysis/power/power_tables.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

// Keyed by the function itself (cover and literal count) and the listed inputs, so that a
// library reloaded since can never be answered from an older function.
std::unordered_map<std::string, std::pair<pce_matrix, pce_matrix>>& cube_cache() {
  static std::unordered_map<std::string, std::pair<pce_matrix, pce_matrix>> cache;
  return cache;
}

std::string cache_key(const pce_matrix& cover, int n, const std::vector<int>& literals,
                      const std::vector<input_SET>& inputs) {
  std::string key;
  auto put = [&key](uint32_t v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(uint32_t(n));
  put(uint32_t(cover.size()));
  for (pce_cube c : cover) put(c);
  for (int l : literals) put(uint32_t(l));
  put(~0u);
  for (const input_SET& i : inputs) put(uint32_t(i.libpin) << 2 | uint32_t(i.pulse & 1) << 1 | uint32_t(i.value != 0));
  return key;
}

// For each G cube, every minterm m that the pulse cube contains gives m's fields where the
// steady cube is free.
void collect(const pce_matrix& G, const pce_matrix& minterms, pce_cube steady, const std::vector<int>& literals,
             const std::vector<input_SET>& inputs, int n, pce_matrix& out) {
  for (pce_cube c : G) {
    pce_cube P = c;
    for (size_t k = 0; k < literals.size(); ++k) {
      const int i = literals[k];
      if (i < 0) continue;
      const input_SET& in = inputs[size_t(i)];
      const int field = in.pulse ? (in.value ? pce1 : pce0) : pce_field(steady, int(k));
      P = pce_set_field(P, int(k), field);
    }
    for (pce_cube m : minterms) {
      if (!positional_cube_containment_2_vectors(P, m, n)) continue;
      pce_cube r = pce_universe(n);
      for (int k = 0; k < n; ++k)
        if (pce_field(steady, k) == pcedc) r = pce_set_field(r, k, pce_field(m, k));
      out.push_back(r);
    }
  }
  positional_cube_matrix_containment_elimination(out, n);
}

}  // namespace

void clear_input_SET_cube_cache() { cube_cache().clear(); }

const std::pair<pce_matrix, pce_matrix>& input_SET_cubes(const pce_matrix& F, int n, const std::vector<int>& literals,
                                                        const std::vector<input_SET>& inputs) {
  const std::string key = cache_key(F, n, literals, inputs);
  auto& cache = cube_cache();
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;
  // Steady cube: listed static inputs at their value, pulse inputs at their resting value.
  pce_cube S = pce_universe(n);
  for (size_t k = 0; k < literals.size() && int(k) < n; ++k) {
    if (literals[k] < 0) continue;
    S = pce_set_field(S, int(k), inputs[size_t(literals[k])].value == 0 ? pce1 : pce0);
  }
  const pce_matrix Fmin = positional_cube_expand_matrix_to_canonical_minterms_form(F, n);
  pce_matrix Fc = positional_cube_universe_sharp_matrix(F, n);
  positional_cube_matrix_containment_elimination(Fc, n);
  const pce_matrix Fcmin = positional_cube_expand_matrix_to_canonical_minterms_form(Fc, n);
  std::pair<pce_matrix, pce_matrix> result;
  // Negative output SET: at 1 while steady, at 0 while the listed inputs pulse.
  pce_matrix G = positional_cube_cofactor_matrix_and_vector(F, S, n);
  positional_cube_matrix_containment_elimination(G, n);
  collect(G, Fcmin, S, literals, inputs, n, result.second);
  pce_matrix H = positional_cube_cofactor_matrix_and_vector(Fc, S, n);
  positional_cube_matrix_containment_elimination(H, n);
  collect(H, Fmin, S, literals, inputs, n, result.first);
  return cache.emplace(key, std::move(result)).first->second;
}

int extract_cubes_propagating_input_SETs_to_output(hashref output, int mode, const std::vector<input_SET>& inputs,
                                                   pce_matrix& positive, pce_matrix& negative, int corner, int step) {
  if (inputs.empty()) return 1;
  hashref libcell;
  const int pin = get_gatepin_libindices(output, libcell, step);
  if (pin < 0 || !library.libhash.valid(libcell)) {
    print_error("ERROR: Cannot Identify Library Cell for Gatepin %s!\n", design[step].gatepins.name(output).c_str());
    return 1;
  }
  const auto& pins = library.libhash[libcell].pins;
  // Literal k is the k-th input pin; literals[k] is the index of its entry in `inputs`, -1 when
  // the input is not listed.
  std::vector<int> literals;
  size_t next = 0;
  for (size_t p = 0; p < pins.size(); ++p) {
    if (pins[p].direction != LIBPIN_INPUT) continue;
    if (next < inputs.size() && inputs[next].libpin == int(p))
      literals.push_back(int(next++));
    else
      literals.push_back(-1);
  }
  if (literals.size() > size_t(MAXPCELITERALS)) {
    print_warning("WARNING: Cell %s has %d inputs; input-SET cubes are limited to %d inputs.\n",
                  library.libhash.name(libcell).c_str(), int(literals.size()), MAXPCELITERALS);
    return 1;
  }
  positive.clear();
  negative.clear();
  const timinghash_pin_record* record = timing_pin(libcell.bucket, libcell.slot, corner, pin);
  if (!record) return 0;
  const int n = record->coverinputcount > 0 ? record->coverinputcount : int(literals.size());
  const std::pair<pce_matrix, pce_matrix>& result = input_SET_cubes(record->cover, n, literals, inputs);
  if (mode == CUBES_POSITIVE || mode == CUBES_BOTH) positive = result.first;
  if (mode == CUBES_NEGATIVE || mode == CUBES_BOTH) negative = result.second;
  return 0;
}

double calculate_initial_SET_scenario_probability(int index, int step) {
  if (!setscenariosexist) {
    print_error("ERROR: SET Scenarios Do NOT Exist!\n");
    return -1.0;
  }
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Scenario #%d does NOT exist!\n", index);
    return -1.0;
  }
  const setscenarios_record& s = *setscenarios[size_t(index)];
  hashref component, libcell;
  if (!set_gatepin_alive(s.driver, s.step) || get_component_from_gatepin(s.driver, component, step) != 1) {
    print_error("ERROR: Cannot Find SET Scenario Driver Component!\n");
    return -1.0;
  }
  const int pin = get_gatepin_libindices(s.driver, libcell, step);
  if (pin < 0) {
    print_error("ERROR: Cannot Find SET Scenario Driver Component Pin!\n");
    return -1.0;
  }
  const powercomponenthash_pin_record* pins =
      power_tables_exist(step) ? find_component_power_pins(*powertables[size_t(step)], component) : nullptr;
  if (!pins) {
    print_error("ERROR: No Static Probabilities for the SET Scenario Driver Component!\n");
    return -1.0;
  }
  // A positive pulse needs the node at 0 before the strike, a negative one at 1.
  return s.fallarrival - s.risearrival >= 0 ? pins[pin].p0 : pins[pin].p1;
}

void compute_timingpoint_event_SET_probability(setscenarios_timingpoint_record& point) {
  point.caseprobabilities.resize(point.cases.size());
  for (size_t i = 0; i < point.cases.size(); ++i) {
    const std::vector<double>& p = point.cases[i].probabilities;
    double v = 0.0;
    if (setpropagationmode == 1) {
      for (double x : p) v = std::max(v, x);
    } else if (!p.empty()) {
      v = p[0];
    }
    point.caseprobabilities[i] = v;
  }
}

double weight_cover_probability(const pce_matrix& cover, double b, int literals, const std::vector<int>& literalpins,
                                hashref component, int step) {
  if (cover.empty()) return 0.0;
  if (cover[0] == pce_universe(literals)) return b;
  const powercomponenthash_pin_record* pins =
      power_tables_exist(step) ? find_component_power_pins(*powertables[size_t(step)], component) : nullptr;
  double sum = 0.0;
  for (size_t c = 0; c < cover.size(); ++c) {
    double term = b;
    for (int k = 0; k < literals; ++k) {
      const int field = pce_field(cover[c], k);
      const int pin = size_t(k) < literalpins.size() ? literalpins[size_t(k)] : -1;
      if (field == pcedc) continue;
      if (field == pcevoid) {
        print_error("ERROR: Invalid value for literal %d of cube #%d\n", k, int(c));
        term = 0.0;
        continue;
      }
      const double p = pins && pin >= 0 ? (field == pce0 ? pins[pin].p0 : pins[pin].p1) : 0.0;
      term *= p;
    }
    sum += term;
  }
  return sum;
}
