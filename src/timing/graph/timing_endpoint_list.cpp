#include "timing/graph/timing_endpoint_list.h"

#include <map>
#include <utility>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/pin_lookup.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

// What the list was made from. The tables give no edit count, so an edit shows in their sizes;
// a pin the list holds that is gone since is caught when the list is handed out.
struct Made {
  int step = -1;
  size_t gatepins = 0, gatepinrecords = 0, components = 0, componentrecords = 0;
  hashref top;
  size_t ports = 0;
  const void* library = nullptr;
  uint64_t librarysize = 0;
  int corners = 0;
  size_t libcells = 0;

  bool operator==(const Made& o) const {
    return step == o.step && gatepins == o.gatepins && gatepinrecords == o.gatepinrecords &&
           components == o.components && componentrecords == o.componentrecords && top == o.top &&
           ports == o.ports && library == o.library && librarysize == o.librarysize && corners == o.corners &&
           libcells == o.libcells;
  }
};

Made now(int step) {
  const DesignStep& d = design[step];
  Made m;
  m.step = step;
  m.gatepins = d.gatepins.count();
  m.gatepinrecords = d.gatepins.record_numbers();
  m.components = d.components.count();
  m.componentrecords = d.components.record_numbers();
  m.top = d.topmodule;
  m.ports = d.modules.valid(d.topmodule) ? d.modules[d.topmodule].ports.size() : 0;
  m.library = timinghash.data();
  m.librarysize = timinghashsize;
  m.corners = libcornerscount;
  m.libcells = library.libhash.count();
  return m;
}

struct EndpointList {
  bool made = false;
  Made from;
  std::vector<hashref> pins;
};
EndpointList kept;

// The input pins of a sequential cell that carry a check at some corner of the library.
std::vector<int> checked_inputs(hashref cell) {
  std::vector<int> pins;
  const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
  if (!lc) return pins;
  for (size_t p = 0; p < lc->pins.size(); ++p) {
    if (lc->pins[p].direction != LIBPIN_INPUT) continue;
    bool checked = false;
    for (int corner = 0; corner < int(libcornerscount) && !checked; ++corner) {
      const timinghash_pin_record* tp = timing_pin(cell.bucket, cell.slot, corner, int(p));
      if (!tp) continue;
      for (const timinghash_arccontainer_record& arc : tp->containers)
        if (timingtype_is_check(arc.timingtype)) {
          checked = true;
          break;
        }
    }
    if (checked) pins.push_back(int(p));
  }
  return pins;
}

void make(int step) {
  const DesignStep& d = design[step];
  kept.pins.clear();
  std::map<std::pair<uint64_t, int>, std::vector<int>> cells;
  if (d.components.built())
    d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      const hashref cell = sl.rec.libcell;
      if (cell.bucket == 0) return;
      const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
      if (!t || t->celltype != CELLTYPE_SEQUENTIAL) return;
      auto at = cells.find({cell.bucket, cell.slot});
      if (at == cells.end()) at = cells.emplace(std::make_pair(cell.bucket, cell.slot), checked_inputs(cell)).first;
      for (const int p : at->second) {
        hashref g;
        if (component_pin_gatepin(c, p, g, step)) kept.pins.push_back(g);
      }
    });
  if (d.modules.valid(d.topmodule)) {
    const auto& ports = d.modules[d.topmodule].ports;
    for (size_t i = 0; i < ports.size(); ++i) {
      if (ports[i].direction != PORT_OUTPUT) continue;
      hashref g;
      if (get_gatepin_from_component_or_moduleport(d.topmodule, int(i), g, 1, step) == 1 && d.gatepins.valid(g))
        kept.pins.push_back(g);
    }
  }
  kept.from = now(step);
  kept.made = true;
}

bool current(int step) {
  if (!kept.made || !(kept.from == now(step))) return false;
  const KeyedTable<GatepinRec>& gatepins = design[step].gatepins;
  for (const hashref g : kept.pins)
    if (!gatepins.valid(g)) return false;
  return true;
}

// A table built or released marks a new timing graph: its list is made afresh.
void on_timing_table_event(TimingTable&, TimingTableEvent event, int) {
  if (event == TimingTableEvent::Init || event == TimingTableEvent::Clear) clear_timing_endpoint_pins();
}
[[maybe_unused]] const bool registered = add_timing_table_listener(on_timing_table_event);

}  // namespace

const std::vector<hashref>& timing_endpoint_pins(int step) {
  static const std::vector<hashref> none;
  if (step < 0 || step >= FLOWSTEPNUM || !design[step].gatepins.built()) return none;
  if (!current(step)) make(step);
  return kept.pins;
}

void clear_timing_endpoint_pins() {
  std::vector<hashref>().swap(kept.pins);
  kept.made = false;
}
