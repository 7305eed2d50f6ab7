#include "timing/reports/path_display_list.h"

#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"
#include "timing/reports/path_dumps.h"
#include "timing/reports/topn_endpoints.h"

std::vector<pathdrawbuffer_record> pathdrawbuffer;
std::mutex pathdrawbuffermutex;
uint64_t currentpath = 0;
int currentpathtype = 0;

namespace {

// The module whose placed pins give the ports their place: the one the module-port tables
// describe, else the top module.
hashref port_module(int step) {
  const hashref m = moduleportspmhash[step];
  return design[step].modules.valid(m) ? m : design[step].topmodule;
}

// Fills the point data of gatepin g; false when the point cannot be completed (no "/" in the
// name, a library pin that is not found), after its message. `delayfamily` chooses how a port's
// index is found: in the port list of the module-port module, or through the top-level table.
bool fill_point(pathdrawbuffer_record& p, hashref g, bool delayfamily, int step) {
  const DesignStep& d = design[step];
  const auto& name = d.gatepins.name(g);
  p = pathdrawbuffer_record{};
  p.name = &name;
  const size_t slash = name.rfind('/');
  if (slash == std::string::npos) {
    print_plain("ERROR: Could not determine Component name for Gatepin Connection %s\n", name.c_str());
    return false;
  }
  const std::string pinname = name.substr(slash + 1);
  hashref c;
  if (get_component_from_gatepin(g, c, step) == 1) {
    const ComponentRec& comp = d.components[c];
    const libcell_record* cell = library.libhash.valid(comp.libcell) ? &library.libhash[comp.libcell] : nullptr;
    int pin = -1;
    for (size_t i = 0; cell && i < cell->pins.size() && pin < 0; ++i)
      if (cell->pins[i].name == pinname) pin = int(i);
    if (pin < 0) {
      print_error("ERROR: Cannot Find Library Pin %s in Library Cell %s\n", pinname.c_str(),
                  cell ? library.libhash.name(comp.libcell).c_str() : "");
      return false;
    }
    p.isport = 0;
    p.isoutput = cell->pins[size_t(pin)].direction == LIBPIN_OUTPUT ? 1 : 0;
    p.x = comp.x;
    p.y = comp.y;
    const bool rotated = comp.orientation >= 4 && comp.orientation <= 7;
    p.width = rotated ? cell->height : cell->width;
    p.height = rotated ? cell->width : cell->height;
    return true;
  }
  p.isport = 1;
  const hashref pm = port_module(step);
  long index = -1;
  if (delayfamily) {
    if (d.modules.valid(pm)) {
      const auto& ports = d.modules[pm].ports;
      for (size_t i = 0; i < ports.size() && index < 0; ++i)
        if (ports[i].name == pinname) index = long(i);
      if (index >= 0) p.isoutput = ports[size_t(index)].direction == PORT_OUTPUT ? 1 : 0;
    }
  } else {
    index = get_topmoduleport_index_from_gatepin(g, step);
    if (index >= 0 && d.modules.valid(d.topmodule) && size_t(index) < d.modules[d.topmodule].ports.size())
      p.isoutput = d.modules[d.topmodule].ports[size_t(index)].direction == PORT_OUTPUT ? 1 : 0;
  }
  // A port without a place (not found, or pins not placed) sits at the origin with the
  // west/east pin size.
  p.width = pinheight[1];
  p.height = pinsize[1];
  if (index < 0) {
    print_error("ERROR: Cannot Find Top-Level I/O Port %s\n", name.c_str());
    p.isoutput = 0;
    return true;
  }
  if (!d.modules.valid(pm) || !plmodules_built(step)) return true;
  const plmodule_record& pl = plmodule(step, pm);
  if (size_t(index) >= pl.portpinx.size() || size_t(index) >= pl.portpiny.size()) return true;
  p.x = pl.portpinx[size_t(index)];
  p.y = pl.portpiny[size_t(index)];
  const int side = size_t(index) < pl.portpinside.size() ? pl.portpinside[size_t(index)] : -1;
  if (side == SIDE_SOUTH || side == SIDE_NORTH) {
    p.width = pinsize[0];
    p.height = pinheight[0];
  }
  return true;
}

// The points name gatepins of the table they were walked over and show its arrivals: when the
// table's data go (a design clear, clear_timing_data), the path goes with them, before the
// painters could read a name that is no longer there.
void on_timing_table(TimingTable&, TimingTableEvent event, int) {
  if (event != TimingTableEvent::Clear) return;
  std::lock_guard<std::mutex> hold(pathdrawbuffermutex);
  clear_pathdrawbuffer();
  currentpath = 0;
  currentpathtype = 0;
}
[[maybe_unused]] const bool listening = add_timing_table_listener(on_timing_table);

double manhattan(const pathdrawbuffer_record& a, const pathdrawbuffer_record& b) {
  return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

void append_delay_path(topn_family_kind kind, uint64_t k, int transition, int step) {
  const bool longest = kind == TOPN_LONGEST_DELAY;
  const topn_family& f = topn(kind);
  if (f.empty()) {
    print_error(longest ? "ERROR: Longest Path Delay data do not exist in memory.\n"
                        : "ERROR: Shortest Path Delay data do not exist in memory.\n");
    return;
  }
  if (k >= f.size) {
    print_error("ERROR: Path %lu data does not exist in memory.\n", (unsigned long)(k + 1));
    return;
  }
  const TimingTable& table = longest ? delaylongestgatepinhash : delayshortestgatepinhash;
  std::vector<std::pair<hashref, bool>> walk;
  hashref g = f.at(k).gatepin;
  if (g.bucket != 0 && table.at_step(step)) {
    const delaygatepinhash_record& r = table[g];
    int rise = transition == 0 ? 0 : transition == 1 ? 1 : r.rise_arrival > r.fall_arrival ? 1 : 0;
    // No storage-cell rule here; a chain longer than the table (a cycle) is cut.
    for (size_t guard = 0; g.bucket != 0 && guard <= 2 * design[step].gatepins.count(); ++guard) {
      walk.emplace_back(g, rise == 1);
      hashref next;
      int nextrise = rise;
      backward_path_step(table, g, rise, next, nextrise);
      g = next;
      rise = nextrise;
    }
  }
  pathdrawbuffer.assign(walk.size(), pathdrawbuffer_record{});
  for (size_t j = 0; j < walk.size(); ++j) {
    pathdrawbuffer_record& p = pathdrawbuffer[j];
    if (!fill_point(p, walk[j].first, true, step)) {
      // The painters never see a point that was not filled.
      pathdrawbuffer.resize(j);
      return;
    }
    const delaygatepinhash_record& r = table[walk[j].first];
    p.arrival = walk[j].second ? r.rise_arrival : r.fall_arrival;
    if (j > 0 && !pathdrawbuffer[j - 1].isoutput) pathdrawbuffer[j - 1].wirelength = manhattan(pathdrawbuffer[j - 1], p);
  }
  currentpathtype = longest ? 0 : 1;
  currentpath = k;
  staloaded[step] = 1;
}

}  // namespace

void append_longest_delay_path_to_pathdrawbuffer(uint64_t k, int, int transition, int step) {
  append_delay_path(TOPN_LONGEST_DELAY, k, transition, step);
}

void append_shortest_delay_path_to_pathdrawbuffer(uint64_t k, int, int transition, int step) {
  append_delay_path(TOPN_SHORTEST_DELAY, k, transition, step);
}

void append_path_to_pathdrawbuffer(const std::vector<hashref>& gatepins, int transition, int step) {
  if (!topn(TOPN_LONGEST_DELAY).empty()) clear_lpdelayarrays();
  const TimingTable& table = delaylongestgatepinhash;
  pathdrawbuffer.assign(gatepins.size(), pathdrawbuffer_record{});
  bool rise = transition == 1;
  for (size_t i = 0; i < gatepins.size(); ++i) {
    pathdrawbuffer_record& p = pathdrawbuffer[i];
    if (!fill_point(p, gatepins[i], false, step)) {
      pathdrawbuffer.resize(i);
      return;
    }
    const delaygatepinhash_record& r = table[gatepins[i]];
    if (rise) {
      rise = r.rise_from_fall != 1;
      p.arrival = rise ? r.rise_arrival : r.fall_arrival;
    } else {
      rise = r.fall_from_rise == 1;
      p.arrival = rise ? r.rise_arrival : r.fall_arrival;
    }
    if (i > 0 && pathdrawbuffer[i - 1].isoutput) p.wirelength = manhattan(pathdrawbuffer[i - 1], p);
  }
  currentpath = 0;
  currentpathtype = 4;
  staloaded[step] = 1;
}

void clear_pathdrawbuffer() { std::vector<pathdrawbuffer_record>().swap(pathdrawbuffer); }
