#include "placement/partitioning/tier_cut.h"

#include <cstdio>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/ccnets/cc_model.h"
#include "placement/floorplan/tiers.h"
#include "shell/messages.h"

namespace {

const libcell_record* cell_of(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

const std::vector<ccpin_entry>* pin_list(hashref c, int step) {
  const auto& t = cccomponenthashp[step];
  if (!t || c.bucket >= t->bucketcount() || c.slot >= t->depth(c.bucket) || (*t)[c].cc.empty()) return nullptr;
  return &(*t)[c].cc;
}

bool is_output(hashref c, int libpin, int step) {
  const libcell_record* cell = cell_of(c, step);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() && cell->pins[size_t(libpin)].direction == LIBPIN_OUTPUT;
}

}  // namespace

bool dump_nets_across_cut(int step) {
  if (!moduleportsccp[step]) {
    print_error("ERROR: Module Ports CCs with library pins are Empty!\n");
    return false;
  }
  if (!cccomponenthashp[step]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return false;
  }
  printf("Dumping nets accross partitioning cut:\n");
  const auto& ports = moduleports_of_record(step);
  const auto& portnets = *moduleportsccp[step];
  for (size_t p = 0; p < portnets.size() && p < ports.size(); ++p) {
    bool crosses = false;
    int drivers = 0;
    for (const ccportp_entry& e : portnets[p].cc) {
      if (e.type != CC_ENTRY_COMPONENT) continue;
      crosses = crosses || component_tier(e.ref) != step;
      if (e.direction == LIBPIN_OUTPUT && pin_list(e.ref, step)) ++drivers;
    }
    if (drivers > 1)
      printf("ERROR: Multiple Output Nets Inconsistency for Top-Level I/O Pin %s. It is connected to %d Component "
             "CCs!\n",
             ports[p].name.c_str(), drivers);
    if (crosses) printf("Moduleport Net: %s\n", ports[p].name.c_str());
  }
  // A pin-level list is a run of nets: the component with one of its output pins, then the
  // members that pin reaches.
  design[step].components.for_each([&](hashref c, auto& slot) {
    if (!(cc_component_state(step, c) & CC_PLACED)) return;
    const std::vector<ccpin_entry>* list = pin_list(c, step);
    if (!list) return;
    const int tier = component_tier(c);
    const libcell_record* cell = cell_of(c, step);
    int pin = -1;
    bool crosses = false;
    auto report = [&] {
      if (pin >= 0 && crosses)
        printf("Component Net: %s (/%s)\n", slot.name.c_str(),
               cell && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name.c_str() : "");
    };
    for (const ccpin_entry& e : *list) {
      if (e.component == c && is_output(c, e.libpin, step)) {
        report();
        pin = e.libpin;
        crosses = false;
      } else {
        crosses = crosses || component_tier(e.component) != tier;
      }
    }
    report();
  });
  return true;
}
