// The top module's ports by name, and the records of their placed pins on the die sides.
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
struct port_pin_shape;
// Keeps how a DEF file drew a port's pin, placed at the shape's point.
void record_port_pin_shape(uint64_t port, port_pin_shape shape, int step);
// The drawing of a port's pin kept from a DEF file, when the pin is still where the file put it;
// null otherwise.
const port_pin_shape* read_port_pin_shape(uint64_t port, int step);
// True when a DEF file gave the port's pin no place and it has not been placed since.
bool port_pin_unplaced_as_read(uint64_t port, int step);
// The + USE word a DEF file gave a port's pin (placed there or not, moved since or not); null
// when it gave none.
const std::string* read_port_pin_use(uint64_t port, int step);
