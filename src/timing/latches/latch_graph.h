// The latch graph of level-sensitive latches: one node per latch instance with its departure,
// arrival, transition and enabling-edge times, one edge per path from a latch's output to an
// input pin of a latch (its successor connections), with the maximum and minimum delays of
// each edge. A per-gatepin lookup lists the latches whose outputs reach the gatepin through
// combinational logic; the forward propagation fills it wave by wave and so finds the edges.
//
// Latches are kept in buckets by hashstring of the component name modulo the latch count; a
// bucket grows as latches land in it, so no latch is ever left out of the graph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "netlist/tables/side_table.h"

struct latch_record {
  hashref component;  // bucket 0: empty slot
  std::vector<hashref> successor_connections;  // input gatepins of latch cells reached
  uint8_t visited = 0;                         // set only during a lookup merge
  hashref previous_rise_gatepin, previous_fall_gatepin;  // input (D or EN) that set the departure
  double propagated_rise_transition = 0.0, propagated_fall_transition = 0.0;
  double incoming_rise_transition = 0.0, incoming_fall_transition = 0.0;
  double latest_departure_rise_time = 0.0, latest_departure_fall_time = 0.0;
  double latest_arrival_rise_time = -1.0, latest_arrival_fall_time = -1.0;  // -1: none yet
  double earliest_departure_rise_time = 0.0, earliest_departure_fall_time = 0.0;
  double earliest_arrival_rise_time = 0.0, earliest_arrival_fall_time = 0.0;
  double enabling_clock_edge = 0.0;
  // Parallel to successor_connections once first written; empty = absent.
  std::vector<double> connection_maximum_rise_delay, connection_maximum_fall_delay;
  std::vector<double> connection_minimum_rise_delay, connection_minimum_fall_delay;
  char data_error_flag = '0';
  double old_latest_departure_rise_time = 0.0, old_latest_departure_fall_time = 0.0;

  int connection_count() const { return int(successor_connections.size()); }
  bool used() const { return component.bucket != 0; }
};

// Buckets 0..latchhashsize (bucket 0 unused); empty when there is no graph.
extern std::vector<std::vector<latch_record>> latchhash;
extern uint64_t latchhashsize;
// Per gatepin the latches reaching it; not built when there is no graph.
extern SideTable<std::vector<hashref>> latchlookup;

inline bool latchgraph_exists() { return latchhashsize != 0 && !latchhash.empty(); }
// The latch at (bucket, slot), or nullptr for a slot outside the graph or an empty one.
latch_record* latch_at(uint64_t bucket, int slot);
inline latch_record* latch_at(hashref l) { return latch_at(l.bucket, l.slot); }

// ---- table management ----
void init_latchhash(uint64_t n);
void reset_latchhash(uint64_t n);
void clear_latchhash();
void init_latchlookup(int step);
void clear_latchlookup();

// ---- the pins of a latch instance ----
// A gatepin by its full name, else by its hierarchical name.
bool find_gatepin_by_name(const std::string& name, hashref& out, int step);
// True for a library cell that is sequential with a latch group.
bool is_latch_cell(hashref libcell);
// The value of the first (or, with last, the last) attribute of the cell's sequential group
// with the code (1 enable, 2 data_in), or nullptr.
const std::string* latch_group_attribute(hashref libcell, int code, bool last = false);
// Index of the library pin of that name (optionally of that direction), or -1.
int libcell_pin_index(hashref libcell, const std::string& name, int direction = 0);
// Index of the first output pin, or -1.
int first_output_pin(hashref libcell);
// The component's library cell (bucket 0 when unknown).
hashref component_cell(hashref component, int step);

// The pins of a latch: the names formed from the component and the group's attributes, and
// the gatepins found for them (bucket 0 when not found; check the flags).
struct latch_pins {
  hashref cell;
  int outpin = -1;  // first output library pin, -1 when none
  std::string dname, enname, qname;  // full names tried
  hashref D, EN, Q;
  bool hasd = false, hasen = false, hasq = false;  // gatepin found
  bool dattr = false, enattr = false;              // attribute names a pin of the cell
};
// `lastdata`: the last data_in attribute rather than the first.
latch_pins resolve_latch_pins(hashref component, int step, bool lastdata = false);

// ---- lookups ----
// 1 with the latch of that component name, -1 otherwise.
int get_latchhash_indices(const char* name, uint64_t& bucket, int& slot, int step);
int get_latchhash_indices(const std::string& name, hashref& out, int step);
// The latches at the other end of a latch's connections, or -1 after its message.
int get_latchhash_successor_latches(uint64_t bucket, int slot, std::vector<hashref>& out, int step);
// A connection gatepin's name cut at its last "/": the capturing component's name.
std::string connection_component_name(hashref gatepin, int step);

// ---- graph building (called by the forward propagation) ----
// Clears any old graph, counts the latch instances and, when there is one, creates both
// tables with each latch output listing its own latch.
void latchgraph_build_begin(int step);
// A receiver reached from a driver takes the driver's list; an input pin of a latch cell
// becomes a connection of every latch on it.
void latchgraph_reach_receiver(hashref driver, hashref receiver, bool latchinput, int step);
void insert_latchlookup_predecessors_to_gatepin(uint64_t bucket, int slot, int step);
void insert_latchlookup_successors_to_latchhash(uint64_t bucket, int slot);

// ---- value setters (nothing without a graph; "ERROR: Latch NOT Found!" on an empty slot) ----
enum latch_value_field {
  LATCH_LATEST_DEPARTURE_RISE,
  LATCH_LATEST_DEPARTURE_FALL,
  LATCH_LATEST_ARRIVAL_RISE,
  LATCH_LATEST_ARRIVAL_FALL,
  LATCH_EARLIEST_DEPARTURE_RISE,
  LATCH_EARLIEST_DEPARTURE_FALL,
  LATCH_EARLIEST_ARRIVAL_RISE,
  LATCH_EARLIEST_ARRIVAL_FALL,
  LATCH_ENABLING_CLOCK_EDGE,
  LATCH_OLD_LATEST_DEPARTURE_RISE,
  LATCH_OLD_LATEST_DEPARTURE_FALL,
  LATCH_PROPAGATED_RISE_TRANSITION,
  LATCH_PROPAGATED_FALL_TRANSITION,
  LATCH_INCOMING_RISE_TRANSITION,
  LATCH_INCOMING_FALL_TRANSITION
};
void insert_latch_value(uint64_t bucket, int slot, latch_value_field field, double value);
double* latch_value(latch_record& l, latch_value_field field);

enum latch_connection_field {
  LATCH_CONNECTION_MAXIMUM_RISE,
  LATCH_CONNECTION_MAXIMUM_FALL,
  LATCH_CONNECTION_MINIMUM_RISE,
  LATCH_CONNECTION_MINIMUM_FALL
};
void insert_latch_connection_delay(uint64_t bucket, int slot, hashref gatepin, int step, latch_connection_field field,
                                   double delay);
inline void insert_latch_connection_maximum_rise_delay(uint64_t b, int s, hashref g, int step, double d) {
  insert_latch_connection_delay(b, s, g, step, LATCH_CONNECTION_MAXIMUM_RISE, d);
}
inline void insert_latch_connection_maximum_fall_delay(uint64_t b, int s, hashref g, int step, double d) {
  insert_latch_connection_delay(b, s, g, step, LATCH_CONNECTION_MAXIMUM_FALL, d);
}

// Prepares one latch for the departure iteration from its enabling edge.
void init_latch_delay_values(uint64_t bucket, int slot, double edge);

// ---- initialisation and reports ----
// 0, or -1 when it stopped at a latch whose pins or clocks cannot be resolved.
int init_latchgraph_delay_values(int corner, int step);
int init_latchgraph_cyclic_slews_values(int corner, int step);
void dump_latchhash(int step);
void dump_latchlookup(int step);
void dump_latch_latchhash_connections(uint64_t bucket, int slot, int step);
