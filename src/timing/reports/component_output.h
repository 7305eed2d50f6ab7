// Questions about one output pin of one component: how many component pins its net drives
// (from the pin-level CC lists), and its arrival time and slack in a timing table.
#pragma once

#include <cstdint>

#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/keyed_table.h"

class TimingTable;

// The answer of a delay or slack query that has nothing to read.
constexpr double kNoTimingValue = 1.7976931348623157e308;

// The sinks of the net that library pin `libpin` of c drives, from c's pin-level CC list: the
// entries after c's own entry carrying the pin, up to its next own entry. Every entry of a
// component `take` refuses is passed over (its own entries too); `sink` gets each other one.
template <class Take, class Sink>
void for_each_component_pin_sink(hashref c, int libpin, int step, Take&& take, Sink&& sink) {
  const auto& t = cccomponenthashp[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket)) return;
  bool on = false;
  for (const ccpin_entry& e : (*t)[c].cc) {
    if (!take(e.component)) continue;
    if (e.component == c) {
      if (e.libpin == libpin)
        on = true;
      else if (on)
        break;
    } else if (on) {
      sink(e.component);
    }
  }
}

// The component pins on the net of library pin `libpin` of the component; 0 without a group.
uint64_t get_component_output_pin_fanout(hashref component, int libpin, int step);
// The same for a gatepin; 0 after its ERROR line (no pin-level lists, no such component or
// pin, not an output).
long get_component_output_gatepin_fanout(hashref gatepin, int step);

// The gatepin named component "/" library pin; false after the floating-output WARNING line
// when there is none (or, with `within`, when that table has no record of it).
bool find_component_pin_gatepin(hashref component, int libpin, int step, hashref& gatepin,
                                const TimingTable* within = nullptr);

// Setup table: the later arrival / the smaller slack; hold table: the earlier / the larger.
// A null or unbuilt table: its ERROR line and kNoTimingValue.
double get_component_output_gatepin_delay(const TimingTable* table, hashref gatepin);
double get_component_output_gatepin_slack(const TimingTable* table, hashref gatepin);
// The gatepin named component "/" pin; a missing one warns (floating output) and gives
// kNoTimingValue.
double get_component_output_pin_delay(const TimingTable* table, hashref component, int libpin, int step);
double get_component_output_pin_slack(const TimingTable* table, hashref component, int libpin, int step);
