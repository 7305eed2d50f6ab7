#include "timing/interconnect/wire_estimates.h"

#include <cmath>

#include "netlist/tables/library_tables.h"
#include "timing/library/lowest_metal.h"

int RCmode = RCMODE_LUMPED;
double wireRCderatefactor = 1.0;

namespace {

// The layer record of an estimate, or nullptr when there is none to estimate on.
const liblayer_record* estimate_layer(uint64_t bucket, int slot) {
  const liblayerhash_table& t = library.liblayerhash;
  if (!t.built() || bucket == 0) return nullptr;
  const hashref r{bucket, slot};
  if (!t.valid(r)) return nullptr;
  return &t[r];
}

double resistance(const liblayer_record& l, double length, double sheet) {
  if (l.width <= 0.0) return 0.0;
  return length / l.width * sheet + 2.0 * lowestviaresistance;
}

// Coupling and fringe count for both sides of the wire; the table is in fF per micron.
double captable_capacitance(const liblayer_record& l, double length, double width, double space) {
  if (l.captable.empty() || l.width <= 0.0) return 0.0;
  const auto& rows = l.captable;
  int lo = 0, hi = 0;
  find_captable_indices(rows, &lo, &hi, width, space);
  const int last = int(rows.size()) - 1;
  lo = lo < 0 ? 0 : (lo > last ? last : lo);
  hi = hi < 0 ? 0 : (hi > last ? last : hi);
  const liblayerhash_captable_record& a = rows[size_t(lo)];
  const liblayerhash_captable_record& b = rows[size_t(hi)];
  const double t = b.space != a.space ? (space - a.space) / (b.space - a.space) : 0.0;
  // Equal values (one row, or flat columns) are taken as they are, whatever the spacing.
  auto along = [t](double va, double vb) { return std::fabs(va - vb) > 0.0 ? va + t * (vb - va) : va; };
  const double cc = along(a.Cc, b.Cc);
  const double carea = along(a.Carea, b.Carea);
  const double cfrg = along(a.Cfrg, b.Cfrg);
  return (2.0 * cc + 2.0 * cfrg + carea) * 0.001 * length;
}

double lef_capacitance(const liblayer_record& l, double length) {
  if (l.width <= 0.0) return 0.0;
  return length * l.width * l.CperSQDIST + 2.0 * l.EdgeCperDIST * (length + l.width);
}

double model_resistance(const liblayer_record& l, double length) {
  return resistance(l, length, l.captable.empty() ? l.RperSQ : l.resistance);
}

double model_capacitance(const liblayer_record& l, double length) {
  return l.captable.empty() ? lef_capacitance(l, length) : captable_capacitance(l, length, l.width, l.minimumspace);
}

}  // namespace

double get_net_BB_resistance(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? model_resistance(*l, length) : 0.0;
}

double get_net_BB_resistance_LEF(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? resistance(*l, length, l->RperSQ) : 0.0;
}

double get_net_BB_capacitance_LEF(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? lef_capacitance(*l, length) : 0.0;
}

double get_net_BB_captable_capacitance(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? captable_capacitance(*l, length, l->width, l->minimumspace) : 0.0;
}

double get_interconnect_captable_capacitance(uint64_t bucket, int slot, double length, double width, double space) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? captable_capacitance(*l, length, width, space) : 0.0;
}

double get_net_BB_capacitance(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  return l ? model_capacitance(*l, length) : 0.0;
}

// pF x ohm is ps; / 1000 gives ns.
double get_BB_wire_lumped_RC_delay(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  if (!l) return 0.0;
  return model_capacitance(*l, length) / 1000.0 * (model_resistance(*l, length) * 0.69) * wireRCderatefactor;
}

double get_BB_wire_lumped_RC_slew(uint64_t bucket, int slot, double length) {
  const liblayer_record* l = estimate_layer(bucket, slot);
  if (!l) return 0.0;
  return model_capacitance(*l, length) / 1000.0 * (model_resistance(*l, length) * 2.2) * wireRCderatefactor;
}

pi_model get_BB_HPWL_pi_model_parameters(uint64_t bucket, int slot, double length) {
  pi_model p;
  const liblayer_record* l = estimate_layer(bucket, slot);
  if (!l) return p;
  const double c = model_capacitance(*l, length);
  p.cnear = c / 2.0;
  p.cfar = c / 2.0;
  p.r = model_resistance(*l, length) * 0.001;  // kOhm, so that R x C is in ns
  return p;
}
