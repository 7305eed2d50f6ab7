#include "timing/delay/arc_delays.h"

#include <algorithm>
#include <cstdio>

#include "netlist/crossreferencing.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "shell/messages.h"
#include "timing/library/timing_library.h"

namespace {

gatepin_arcdelays_record* record_of(TimingTable& table, hashref g) {
  if (!table.exists() || !table.in_range(g)) return nullptr;
  return table[g].arcdelays.get();
}

const gatepin_arcdelays_record* record_of(const TimingTable& table, hashref g) {
  if (!table.exists() || !table.in_range(g)) return nullptr;
  return table[g].arcdelays.get();
}

bool inside(const gatepin_arcdelays_record& r, int index) {
  return index >= 0 && size_t(index) < r.rise_arc_delays.size();
}

}  // namespace

void init_gatepin_arcdelays(TimingTable& table, hashref g, int count) {
  if (count <= 0 || !table.exists() || !table.in_range(g)) return;
  // A rerun refills the pin's record in place: no allocation per pin and run.
  std::unique_ptr<gatepin_arcdelays_record>& r = table[g].arcdelays;
  if (!r) r = std::make_unique<gatepin_arcdelays_record>();
  r->rise_arc_delays.assign(size_t(count), 0.0);
  r->fall_arc_delays.assign(size_t(count), 0.0);
}

void clear_gatepin_arcdelays(TimingTable& table, hashref g) {
  if (!table.exists() || !table.in_range(g)) return;
  table[g].arcdelays.reset();
}

void insert_gatepin_arcdelay(TimingTable& table, hashref g, int index, double risedelay, double falldelay) {
  gatepin_arcdelays_record* r = record_of(table, g);
  if (!r || !inside(*r, index)) return;
  r->rise_arc_delays[size_t(index)] = risedelay;
  r->fall_arc_delays[size_t(index)] = falldelay;
}

void insert_gatepin_rewrite_non_zero_arcdelay(TimingTable& table, hashref g, int index, double risedelay,
                                              double falldelay) {
  gatepin_arcdelays_record* r = record_of(table, g);
  if (!r || !inside(*r, index)) return;
  if (risedelay != 0.0) r->rise_arc_delays[size_t(index)] = risedelay;
  if (falldelay != 0.0) r->fall_arc_delays[size_t(index)] = falldelay;
}

double get_gatepin_arcdelay(const TimingTable& table, hashref g, int index, uint8_t rise) {
  const gatepin_arcdelays_record* r = record_of(table, g);
  if (!r || !inside(*r, index)) return 0.0;
  return rise == 1 ? r->rise_arc_delays[size_t(index)] : r->fall_arc_delays[size_t(index)];
}

int get_gatepin_arcdelays_count(const TimingTable& table, hashref g) {
  const gatepin_arcdelays_record* r = record_of(table, g);
  return r ? int(r->rise_arc_delays.size()) : 0;
}

void dump_gatepin_arcdelays(const TimingTable& table, hashref g, int count, int step) {
  const DesignStep& d = design[step];
  print_divider_line();
  printf("Dumping Stored Rise/Fall Arc Delays for Gatepin %s:\n", d.gatepins.name(g).c_str());
  const gatepin_arcdelays_record* r = record_of(table, g);
  const int n = r ? std::min(count, int(r->rise_arc_delays.size())) : 0;
  hashref cell;
  const int pin = get_gatepin_libindices(g, cell, step);
  const libcell_record* lc = pin >= 0 ? get_libcell(cell.bucket, cell.slot) : nullptr;
  const bool output = lc && size_t(pin) < lc->pins.size() && lc->pins[size_t(pin)].direction != LIBPIN_INPUT;
  const timinghash_pin_record* p = output ? timing_pin(cell.bucket, cell.slot, 0, pin) : nullptr;
  for (int i = 0; i < n; ++i) {
    const double rise = r->rise_arc_delays[size_t(i)], fall = r->fall_arc_delays[size_t(i)];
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
