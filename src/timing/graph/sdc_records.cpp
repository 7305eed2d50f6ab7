#include "timing/graph/sdc_records.h"

#include "timing/graph/timing_tables.h"

namespace {
delaygatepinhash_record* pin(TimingTable& table, hashref g) {
  return table.exists() && table.in_range(g) ? &table[g] : nullptr;
}

template <class F>
int store(TimingTable& table, hashref g, F&& write) {
  gatepin_sdc_record* sdc = init_gatepin_SDC(table, g);
  if (!sdc) return -1;
  write(table[g], *sdc);
  sdc->annotated = 1;
  return 0;
}
}  // namespace

gatepin_sdc_record* init_gatepin_SDC(TimingTable& table, hashref g) {
  delaygatepinhash_record* r = pin(table, g);
  if (!r) return nullptr;
  if (!r->sdc) r->sdc = std::make_unique<gatepin_sdc_record>();
  return r->sdc.get();
}

void clear_gatepin_SDC(TimingTable& table, hashref g) {
  if (delaygatepinhash_record* r = pin(table, g)) r->sdc.reset();
}

int insert_gatepin_SDC_wireload(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record&, gatepin_sdc_record& s) { s.wire_load = value; });
}

int insert_gatepin_SDC_pinload(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record&, gatepin_sdc_record& s) { s.pin_load = value; });
}

int insert_delaygatepinhash_rise_transition(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record& r, gatepin_sdc_record&) { r.rise_transition = value; });
}

int insert_delaygatepinhash_fall_transition(TimingTable& table, hashref g, double value) {
  return store(table, g, [&](delaygatepinhash_record& r, gatepin_sdc_record&) { r.fall_transition = value; });
}

gatepin_sdc_record* init_gatepin_SDC_longest(hashref g) { return init_gatepin_SDC(delaylongestgatepinhash, g); }
gatepin_sdc_record* init_gatepin_SDC_shortest(hashref g) { return init_gatepin_SDC(delayshortestgatepinhash, g); }
void clear_gatepin_SDC_longest(hashref g) { clear_gatepin_SDC(delaylongestgatepinhash, g); }
void clear_gatepin_SDC_shortest(hashref g) { clear_gatepin_SDC(delayshortestgatepinhash, g); }
int insert_gatepin_SDC_wireload_longest(hashref g, double value) {
  return insert_gatepin_SDC_wireload(delaylongestgatepinhash, g, value);
}
int insert_gatepin_SDC_wireload_shortest(hashref g, double value) {
  return insert_gatepin_SDC_wireload(delayshortestgatepinhash, g, value);
}
int insert_gatepin_SDC_pinload_longest(hashref g, double value) {
  return insert_gatepin_SDC_pinload(delaylongestgatepinhash, g, value);
}
int insert_gatepin_SDC_pinload_shortest(hashref g, double value) {
  return insert_gatepin_SDC_pinload(delayshortestgatepinhash, g, value);
}
int insert_delaylongestgatepinhash_rise_transition(hashref g, double value) {
  return insert_delaygatepinhash_rise_transition(delaylongestgatepinhash, g, value);
}
int insert_delaylongestgatepinhash_fall_transition(hashref g, double value) {
  return insert_delaygatepinhash_fall_transition(delaylongestgatepinhash, g, value);
}
int insert_delayshortestgatepinhash_rise_transition(hashref g, double value) {
  return insert_delaygatepinhash_rise_transition(delayshortestgatepinhash, g, value);
}
int insert_delayshortestgatepinhash_fall_transition(hashref g, double value) {
  return insert_delaygatepinhash_fall_transition(delayshortestgatepinhash, g, value);
}
