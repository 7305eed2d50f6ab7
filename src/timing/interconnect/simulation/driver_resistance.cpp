#include "timing/interconnect/simulation/driver_resistance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/delay/ccs_vectors.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"

namespace {

// Samples whose output lies within this fraction of the supply from its final rail: the
// driving transistor is then well inside its linear region, and the slope fitted there lies a
// few percent above its resistance with nothing across it.
constexpr double kTailFraction = 0.05;

// The resistance one vector shows at its end, where the driving transistor conducts in its
// linear region: the least-squares slope of the voltage left across it against the current it
// carries, over the samples within kTailFraction of the rail (the last two when fewer lie
// there). The voltage is the charge delivered into the load over the load; the trapezoids of
// a sampled current leave it some millivolts short, as much as is left across the transistor
// at the last sample, so the ratio of voltage to current at that sample alone came out two to
// four times too large. The shortfall is nearly constant along the tail and drops out of the
// slope. Signs follow the charge, so the library's current sign convention does not matter.
double vector_resistance(const timinghash_ccsvector_record& v, double vdd) {
  const int n = std::min(int(v.timevalues.size()), int(v.currentvalues.size()));
  if (n < 2 || v.integrated || v.totaloutputnetcapacitance == 0.0 || vdd <= 0.0) return 0.0;
  std::vector<double> charge(size_t(n), 0.0);
  for (int k = 0; k + 1 < n; ++k)
    charge[size_t(k + 1)] =
        charge[size_t(k)] + calculate_trapezoidal_integral_part(v.timevalues[size_t(k)], v.timevalues[size_t(k + 1)],
                                                                v.currentvalues[size_t(k)],
                                                                v.currentvalues[size_t(k + 1)]);
  const double sign = charge[size_t(n - 1)] < 0.0 ? -1.0 : 1.0;
  auto left = [&](int k) { return vdd - sign * charge[size_t(k)] / v.totaloutputnetcapacitance; };
  auto current = [&](int k) { return sign * v.currentvalues[size_t(k)]; };
  int first = n - 1;
  while (first > 0 && left(first - 1) <= kTailFraction * vdd) --first;
  if (first > n - 2) first = n - 2;
  double si = 0.0, sv = 0.0;
  for (int k = first; k < n; ++k) si += current(k), sv += left(k);
  const double mi = si / (n - first), mv = sv / (n - first);
  double sii = 0.0, siv = 0.0;
  for (int k = first; k < n; ++k) {
    const double di = current(k) - mi;
    sii += di * di;
    siv += di * (left(k) - mv);
  }
  if (sii == 0.0) return 0.0;
  const double r = siv / sii;
  // A tail whose current does not fall with the voltage left holds no resistance.
  return r > 0.0 ? r : 0.0;
}

double equivalent_resistance(uint64_t bucket, int slot, int corner, int pin, int unconditionalonly, int* arc,
                             double load, bool pulldown) {
  if (libloaded != 1 || corner < 0 || corner >= int(libcornerscount)) return 0.0;
  const libcell_record* cell = get_libcell(bucket, slot);
  if (!cell || pin < 0 || size_t(pin) >= cell->pins.size() || cell->pins[size_t(pin)].direction != LIBPIN_OUTPUT)
    return 0.0;
  const timinghash_pin_record* p = timing_pin(bucket, slot, corner, pin);
  if (!p || size_t(corner) >= operatingconditions.size() || !operatingconditions[size_t(corner)]) return 0.0;
  const double vdd = operatingconditions[size_t(corner)]->voltage;
  const int edge = pulldown ? 0 : 1;
  double best = 0.0;
  for (int g = 0; g < p->containercount(); ++g) {
    if (unconditionalonly && p->containers[size_t(g)].when) continue;
    const timinghash_ccsvectorset_record* set = get_ccs_vector_set(bucket, slot, corner, pin, g, edge);
    if (!set || set->vectors.empty() || !set->vectors[0]) continue;
    const double s0 = set->vectors[0]->inputnettransition;
    int a1 = -1, a2 = -1, b1 = -1, b2 = -1;
    if (find_interpolation_current_vector_indices(bucket, slot, corner, pin, g, edge, s0, load, a1, a2, b1, b2) != 1)
      continue;
    if (b1 < 0 || b2 < 0) b1 = a1, b2 = a2;
    auto vec = [&](int i) -> const timinghash_ccsvector_record* {
      return i >= 0 && i < set->vectorcount() ? set->vectors[size_t(i)].get() : nullptr;
    };
    const timinghash_ccsvector_record *v11 = vec(a1), *v12 = vec(a2), *v21 = vec(b1), *v22 = vec(b2);
    if (!v11 || !v12 || !v21 || !v22) continue;
    const double r11 = vector_resistance(*v11, vdd), r12 = vector_resistance(*v12, vdd);
    const double r21 = vector_resistance(*v21, vdd), r22 = vector_resistance(*v22, vdd);
    const double dl = v12->totaloutputnetcapacitance - v11->totaloutputnetcapacitance;
    const double t = dl != 0.0 ? (load - v11->totaloutputnetcapacitance) / dl : 0.0;
    const double r1 = r11 == r12 ? r11 : r11 + t * (r12 - r11);
    const double r2 = r21 == r22 ? r21 : r21 + t * (r22 - r21);
    const double ds = v21->inputnettransition - v11->inputnettransition;
    const double r = r1 == r2 || ds == 0.0 ? r1 : r1 + (s0 - v11->inputnettransition) / ds * (r2 - r1);
    if (r > best) {
      best = r;
      if (arc) *arc = g;
    }
  }
  return best;
}

}  // namespace

double get_cell_equivalent_pulldown_resistance(uint64_t bucket, int slot, int corner, int pin, int unconditionalonly,
                                               int* arc, double load) {
  const double r = equivalent_resistance(bucket, slot, corner, pin, unconditionalonly, arc, load, true);
  if (r != 0.0) return r;
  // A cell whose vectors give nothing still needs a path to ground in the injection circuit.
  const libcell_record* cell = get_libcell(bucket, slot);
  if (libloaded != 1 || corner < 0 || corner >= int(libcornerscount) || !cell || pin < 0 ||
      size_t(pin) >= cell->pins.size() || cell->pins[size_t(pin)].direction != LIBPIN_OUTPUT)
    return 0.0;
  print_warning(
      "WARNING: Maximum Equivalent Resistance calculated is 0! Replaced by 1Ohm. Possible incomplete library "
      "characterization!\n");
  return 0.001;
}

double get_cell_equivalent_pullup_resistance(uint64_t bucket, int slot, int corner, int pin, int unconditionalonly,
                                             int* arc, double load) {
  return equivalent_resistance(bucket, slot, corner, pin, unconditionalonly, arc, load, false);
}
