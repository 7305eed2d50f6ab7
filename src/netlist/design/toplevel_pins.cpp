#include "netlist/design/toplevel_pins.h"

#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_table.h"
#include "shell/messages.h"

toplevel_port_lookup lookup_toplevel_port(const std::string& name, int step, uint64_t& port, std::string& base,
                                          std::string& key) {
  // The bus-bit key (bus[3] is kept as bus|3) and the bus name; an escaped identifier is used
  // unchanged.
  key = base = name;
  if (!name.empty() && name[0] != '\\') {
    const size_t open = name.rfind('[');
    if (open != std::string::npos) {
      base = name.substr(0, open);
      if (key.back() == ']') key.pop_back();
      key[open] = '|';
    }
  }
  const DesignStep& d = design[step];
  uint64_t first = 0;
  int firstbit = 0, lastbit = 0;
  const long found = moduleport_find(d.topmodule, step, base, first, firstbit, lastbit);
  port = first;
  if (found <= 0) return toplevel_port_lookup::no_port;
  if (found == 1) return toplevel_port_lookup::port;
  const std::vector<ModulePortEntry>& ports = d.modules[d.topmodule].ports;
  for (uint64_t k = first; k < first + uint64_t(found) && k < ports.size(); ++k)
    if (ports[k].name == key) {
      port = k;
      return toplevel_port_lookup::bus_bit;
    }
  return toplevel_port_lookup::no_bit;
}

bool find_named_toplevel_port(const std::string& name, int step, uint64_t& port, std::string& match) {
  std::string base, key;
  switch (lookup_toplevel_port(name, step, port, base, key)) {
    case toplevel_port_lookup::port:
      match = base;
      return true;
    case toplevel_port_lookup::bus_bit:
      match = key;
      return true;
    case toplevel_port_lookup::no_port:
      print_error("ERROR: Port %s NOT found\n", base.c_str());
      return false;
    case toplevel_port_lookup::no_bit:
      break;
  }
  print_error("ERROR: Port %s NOT found\n", name.c_str());
  return false;
}

void ensure_port_pin_arrays(int step) {
  plmodule_record& top = plmodule(step, design[step].topmodule);
  if (!top.portpinx.empty() && !top.portpiny.empty()) return;
  const uint64_t n = get_moduleports_size(step);
  top.portpinx.assign(n, 0.0);
  top.portpiny.assign(n, 0.0);
  top.portpinside.assign(n, SIDE_NORTH);
}

void set_port_pin_record(uint64_t port, int side, double offset, int step) {
  plmodule_record& top = plmodule(step, design[step].topmodule);
  if (port >= top.portpinx.size()) return;
  const double x = side == SIDE_WEST ? 0.0 : side == SIDE_EAST ? dieareax[step] : offset;
  const double y = side == SIDE_SOUTH ? dieareay[step] : side == SIDE_NORTH ? 0.0 : offset;
  top.portpinx[port] = x;
  top.portpiny[port] = y;
  top.portpinside[port] = side;
}

void record_port_pin_shape(uint64_t port, port_pin_shape shape, int step) {
  plmodule_record& top = plmodule(step, design[step].topmodule);
  const std::vector<ModulePortEntry>& ports = design[step].modules[design[step].topmodule].ports;
  if (port >= ports.size()) return;
  if (top.portpinshapes.size() < ports.size()) top.portpinshapes.resize(ports.size());
  shape.port = ports[port].name;
  top.portpinshapes[port] = std::move(shape);
}

namespace {

// The shape a file gave the port's pin, while the port still has that pin (placed or not): null
// once the port was renamed, one removed before it, or its pin moved since.
const port_pin_shape* shape_as_read(uint64_t port, int step) {
  if (!plmodules_built(step)) return nullptr;
  const plmodule_record& top = plmodule(step, design[step].topmodule);
  const std::vector<ModulePortEntry>& ports = design[step].modules[design[step].topmodule].ports;
  if (port >= top.portpinshapes.size() || port >= ports.size() || port >= top.portpinx.size() ||
      port >= top.portpiny.size())
    return nullptr;
  const port_pin_shape& s = top.portpinshapes[port];
  if (s.port.empty() || s.port != ports[port].name || s.x != top.portpinx[port] || s.y != top.portpiny[port])
    return nullptr;
  return &s;
}

}  // namespace

const port_pin_shape* read_port_pin_shape(uint64_t port, int step) {
  const port_pin_shape* s = shape_as_read(port, step);
  return s && s->placed ? s : nullptr;
}

bool port_pin_unplaced_as_read(uint64_t port, int step) {
  const port_pin_shape* s = shape_as_read(port, step);
  return s && !s->placed;
}

const std::string* read_port_pin_use(uint64_t port, int step) {
  if (!plmodules_built(step)) return nullptr;
  const plmodule_record& top = plmodule(step, design[step].topmodule);
  const std::vector<ModulePortEntry>& ports = design[step].modules[design[step].topmodule].ports;
  if (port >= top.portpinshapes.size() || port >= ports.size()) return nullptr;
  const port_pin_shape& s = top.portpinshapes[port];
  // Moved or not, the port keeps its USE for as long as it keeps its name.
  if (s.use.empty() || s.port != ports[port].name) return nullptr;
  return &s.use;
}
