// What the net bounding-box report commands share: their checks, the look-up of the object
// named, the preparation of the connected-component tables and the extremes line.
#pragma once

#include <tcl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/keyed_table.h"
#include "placement/netmetrics/net_boxes.h"

extern const char* const kPinsNotPlaced;

// The checks every flat report runs, in order (word count, design, placed pins, a name that
// is no switch); name is set for the one-object commands.
bool report_checks(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage, std::string* name);
// "ERROR: Specified Component %s, does not exist!" / "... Module Port %s, ..." when absent.
bool find_named_component(const std::string& name, hashref& c, int step);
bool find_named_port(const std::string& name, uint64_t& port, int step);
// The component CC tables (or the pin-level ones) with the port table beside them; the view
// follows a change of the component lists.
void prepare_component_nets(bool pinlevel, int step);
void print_extremes(const netBB_record& bb);
// The pin-level component nets of the step, with the top module's pin-level port table beside
// them for the life of the scope (borrowed: see BorrowedPortTable), as the net counts and the
// net listings read them.
class PinLevelNetsScope {
 public:
  explicit PinLevelNetsScope(int step);

 private:
  BorrowedPortTable ports_;
};
// The blue lines of one net: a component CC net or a port CC net with its extremes, the
// pin-level nets of a component (one line each), a port's pin-level net.
void print_component_cc_lines(uint64_t size, const netBB_record& bb);
void print_port_cc_lines(uint64_t size, const netBB_record& bb);
void print_component_pin_net_lines(hashref c, const std::vector<pinnet_box>& nets, int step);
void print_port_pin_net_line(uint64_t size, const pinnet_box& n);
