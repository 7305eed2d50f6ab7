// Automatic placement of the top-level I/O pins on the die sides: each port goes towards the
// placed components and floorplan modules on its net, to the free pin slot nearest to their
// centre; ports that reach nothing placed go to the side with the fewest pins.
#pragma once

#include <cstdint>
#include <string>

// The top module's port that a pin name names (a bus bit given as bus[3], an escaped identifier
// as it is): `base` gets the port's name, `key` the bus bit's entry name (bus|3).
enum class toplevel_port_lookup { port, bus_bit, no_port, no_bit };
toplevel_port_lookup lookup_toplevel_port(const std::string& name, int step, uint64_t& port, std::string& base,
                                          std::string& key);
// The same, with the port name that matched; false after "ERROR: Port %s NOT found".
bool find_named_toplevel_port(const std::string& name, int step, uint64_t& port, std::string& match);
// Allocates the top module's port pin arrays (one entry per top-level port) when missing.
void ensure_port_pin_arrays(int step);
// Writes the port pin record of a port placed on a side at an offset.
void set_port_pin_record(uint64_t port, int side, double offset, int step);
// 0 when every port was placed (or there are none); -1 when a port found no slot (the ports
// placed before it stay on their sides).
int coresides_pin_placement(int step);
