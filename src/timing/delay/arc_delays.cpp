#include "timing/delay/arc_delays.h"

#include <algorithm>
#include <cstdio>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

// The pin's entries when it has `index`; null otherwise.
double* entry_of(TimingTable& table, hashref g, int index) {
  if (!table.exists() || !table.in_range(g) || index < 0) return nullptr;
  delaygatepinhash_record& r = table[g];
  if (uint32_t(index) >= table.arcdelay_count(r)) return nullptr;
  double* e = table.arcdelay_entries(r);
  return e ? e + 2 * size_t(index) : nullptr;
}

arcdelays_view view_of(const TimingTable& table, hashref g) {
  if (!table.exists() || !table.in_range(g)) return {};
  return table.arcdelays(table[g]);
}

}  // namespace

void init_gatepin_arcdelays(TimingTable& table, hashref g, int count) {
  if (count <= 0 || !table.exists() || !table.in_range(g)) return;
  // A rerun refills the pin's entries in place.
  table.make_arcdelays(table[g], uint32_t(count));
}

void clear_gatepin_arcdelays(TimingTable& table, hashref g) {
  if (!table.exists() || !table.in_range(g)) return;
  table.drop_arcdelays(table[g]);
}

void set_gatepin_wire_arcdelay(TimingTable& table, hashref g, double risedelay, double falldelay) {
  if (!table.exists() || !table.in_range(g)) return;
  table.set_single_arcdelay(table[g], risedelay, falldelay);
}

void insert_gatepin_arcdelay(TimingTable& table, hashref g, int index, double risedelay, double falldelay) {
  if (index == 0 && table.exists() && table.in_range(g)) {
    // Zeroes written over a zero entry leave it without room of its own.
    const delaygatepinhash_record& r = table[g];
    if (TimingTable::zero_entry(r) && TimingTable::plain_zeros(risedelay, falldelay)) return;
  }
  double* e = entry_of(table, g, index);
  if (!e) return;
  e[0] = risedelay;
  e[1] = falldelay;
}

void insert_record_arcdelay(TimingTable& table, delaygatepinhash_record& r, int index, double risedelay,
                            double falldelay) {
  if (index == 0 && TimingTable::zero_entry(r) && TimingTable::plain_zeros(risedelay, falldelay)) return;
  if (index < 0 || uint32_t(index) >= table.arcdelay_count(r)) return;
  double* e = table.arcdelay_entries(r);
  if (!e) return;
  e += 2 * size_t(index);
  e[0] = risedelay;
  e[1] = falldelay;
}

void insert_gatepin_rewrite_non_zero_arcdelay(TimingTable& table, hashref g, int index, double risedelay,
                                              double falldelay) {
  if (risedelay == 0.0 && falldelay == 0.0) return;  // nothing to write: a zero entry keeps no room
  double* e = entry_of(table, g, index);
  if (!e) return;
  if (risedelay != 0.0) e[0] = risedelay;
  if (falldelay != 0.0) e[1] = falldelay;
}

double get_gatepin_arcdelay(const TimingTable& table, hashref g, int index, uint8_t rise) {
  const arcdelays_view a = view_of(table, g);
  if (index < 0 || size_t(index) >= a.size()) return 0.0;
  return rise == 1 ? a.rise(size_t(index)) : a.fall(size_t(index));
}

int get_gatepin_arcdelays_count(const TimingTable& table, hashref g) { return int(view_of(table, g).size()); }

arcdelays_view get_gatepin_arcdelays(const TimingTable& table, hashref g) { return view_of(table, g); }

void dump_gatepin_arcdelays(const TimingTable& table, hashref g, int count, int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Stored Rise/Fall Arc Delays for Gatepin %s:\n", d.gatepins.name(g).c_str());
  const arcdelays_view a = view_of(table, g);
  const int n = std::min(count, int(a.size()));
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = pin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  const bool output = lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction != LIBPIN_INPUT;
  const timinghash_pin_record* p = output ? timing_pin(cell.bucket, cell.slot, 0, pin) : nullptr;
  for (int i = 0; i < n; ++i) {
    const double rise = a.rise(size_t(i)), fall = a.fall(size_t(i));
    const timinghash_arccontainer_record* c =
        p && i < p->containercount() ? &p->containers[size_t(i)] : nullptr;
    if (!c) {
      printf("Index %d, Rise Delay: %.19lf, Fall Delay: %.19lf\n", i, rise, fall);
      continue;
    }
    const char* related = c->relatedpin >= 0 && size_t(c->relatedpin) < lc->pins.size()
                              ? lc->pins[size_t(c->relatedpin)].name.c_str()
                              : "";
    if (c->when)
      printf("Index %d, Related Pin %s, When: %s, Rise Delay: %.19lf, Fall Delay: %.19lf\n", i, related,
             c->when->c_str(), rise, fall);
    else
      printf("Index %d, Related Pin %s, Rise Delay: %.19lf, Fall Delay: %.19lf\n", i, related, rise, fall);
  }
  print_divider_line();
}
