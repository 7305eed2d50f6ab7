// Questions the placers, net measures, writers and reports ask of the CC tables: which
// top-level ports a component drives or loads, how many nets and pins the pin-level model
// holds, how many components there are, placed, or in rows. They only read.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "netlist/tables/keyed_table.h"

// The top-level ports of port direction `portdirection` whose port list holds the component
// as a component entry of pin direction `pindirection`; their indices are appended.
uint64_t get_component_toplevel_pins(hashref component, int portdirection, int pindirection,
                                     std::vector<uint64_t>& ports, int step);
// The pin-level twin: the entry must also carry that library pin.
uint64_t get_component_toplevel_pins_to_component_pin(hashref component, int libpin, int portdirection,
                                                      int pindirection, std::vector<uint64_t>& ports, int step);
// The top-level output ports that a component's output pin drives.
uint64_t get_component_toplevel_pins_to_component_pin(hashref component, int libpin, std::vector<uint64_t>& ports,
                                                      int step);

// The reverse port table's slots by component record number, made once for as long as neither
// the reverse table nor the component table changes: the net boxes and wirelength measures of
// every spreading iteration ask it of every component, and a name look-up each cost more than
// the box itself.
struct reverse_port_index {
  uint64_t reversechanges = 0, componentchanges = 0;
  size_t numbers = 0;             // component record numbers when made
  std::vector<uint32_t> entry;    // by component record number: 1 + its place in refs, 0 when not listed
  std::vector<hashref> refs;      // the reverse table's slots of the listed components
  bool current(int step) const;  // both tables as they were when it was made
};
// The step's index, made afresh when either table changed (the reverse table must be built).
std::shared_ptr<const reverse_port_index> shared_reverse_index(int step);

// Whether a component can be on some top-level port's list at all. A walk over every component
// asks this first instead of looking each component's name up in the reverse table per output
// pin; until that table is built every component may be (the look-up then reports the table).
// It reads the step's reverse_port_index, and keeps the one it found.
class PortListedComponents {
 public:
  explicit PortListedComponents(int step);
  bool may_be_listed(hashref component) const;

 private:
  int step_;
  bool all_;
  std::shared_ptr<const reverse_port_index> index_;
};

// Narrower: the components with an output pin on some top-level port's pin-level list, by record number:
// only they can drive a top-level output, so a walk over many components looks no other one up
// by name.
class PortDrivers {
 public:
  explicit PortDrivers(int step);
  bool may_drive(hashref component) const;

 private:
  int step_;
  std::vector<char> drives_;
};

// Distinct nets of the pin-level model (mode 4): the port nets and the component output-pin
// nets that drive no top-level output; pins receives the number of pins on them.
uint64_t get_total_unique_moduleportsccp_cccomponenthashp_nets(int step, uint64_t& pins);
uint64_t get_total_components(int step);
uint64_t get_total_placed_components(int step);
uint64_t get_total_components_in_rows(int step);
uint64_t get_moduleports_size(int step);

// One net of the pin-level model: a top-level port's net (port >= 0), or the net of a
// component's output pin that drives no top-level output port.
struct ccnet_pin {
  hashref component;
  int libpin = 0;
};
struct ccnet_record {
  int64_t port = -1;
  hashref driver;        // component net: the driving component and its library pin
  int driverpin = -1;
  std::vector<ccnet_pin> pins;  // the component pins on the net (a component net's driver first)
};
// Visits the nets that get_total_unique_moduleportsccp_cccomponenthashp_nets counts, ports first,
// then the component nets in table order. False (after its ERROR line) when the pin-level model
// is missing or not in mode 4.
bool visit_unique_ccnets(int step, const std::function<void(const ccnet_record&)>& f);
