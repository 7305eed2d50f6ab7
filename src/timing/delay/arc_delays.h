// The arc delays the last annotation computed for a gatepin, kept in its timing record: an
// output pin one rise and one fall delay per timing group of its library pin, an input pin
// one entry, the wire delay from its driver. The count given at creation bounds every access:
// inserts outside it are ignored, reads outside it answer 0, dumps stop at it.
#pragma once

#include <cstdint>

#include "netlist/tables/keyed_table.h"
#include "timing/graph/timing_tables.h"

// (Re)makes the pin's record with `count` zeroed entries; nothing without a table, for a
// gatepin outside it or for a count not above 0 (an existing record then stays).
void init_gatepin_arcdelays(TimingTable& table, hashref g, int count);
void clear_gatepin_arcdelays(TimingTable& table, hashref g);
// Makes the pin's record with one entry holding these delays (a receiver's wire delay), as
// init_gatepin_arcdelays with count 1 and an insert at index 0 do; nothing without a table or
// for a gatepin outside it.
void set_gatepin_wire_arcdelay(TimingTable& table, hashref g, double risedelay, double falldelay);
void insert_gatepin_arcdelay(TimingTable& table, hashref g, int index, double risedelay, double falldelay);
// The same on the pin's record `r` at hand (of an existing table that holds the pin): the
// annotation writes an entry per arc of every driver.
void insert_record_arcdelay(TimingTable& table, delaygatepinhash_record& r, int index, double risedelay,
                            double falldelay);
// Stores each value only when it is not 0 (NaN is stored), keeping the other.
void insert_gatepin_rewrite_non_zero_arcdelay(TimingTable& table, hashref g, int index, double risedelay,
                                              double falldelay);
// The rise delay at the index for rise 1, the fall delay otherwise; 0 without a record.
double get_gatepin_arcdelay(const TimingTable& table, hashref g, int index, uint8_t rise);
// Entries held by the pin's record; 0 without one.
int get_gatepin_arcdelays_count(const TimingTable& table, hashref g);
// All of them in place (empty without a table, outside it or without a record); valid until the
// next init of any pin's arc delays in the table.
arcdelays_view get_gatepin_arcdelays(const TimingTable& table, hashref g);
// Prints the first `count` entries (at most the record's) of a gatepin of `step`.
void dump_gatepin_arcdelays(const TimingTable& table, hashref g, int count, int step);

inline void init_gatepin_arcdelays_longest(hashref g, int count) {
  init_gatepin_arcdelays(delaylongestgatepinhash, g, count);
}
inline void init_gatepin_arcdelays_shortest(hashref g, int count) {
  init_gatepin_arcdelays(delayshortestgatepinhash, g, count);
}
