#include "placement/partitioning/tier_cut.h"

#include <cstdio>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/tiers/tier_cut_size.h"
#include "shell/messages.h"

namespace {

const libcell_record* cell_of(hashref c, int step) {
  const hashref lc = design[step].components[c].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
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
  // The nets the cut size counts, so that the listing and the count always agree.
  const auto& ports = moduleports_of_record(step);
  for_each_tier_cut_group(step, [&](const tier_cut_group& g) {
    if (!g.crosses) return;
    if (g.port) {
      printf("Moduleport Net: %s\n", g.portindex < ports.size() ? ports[g.portindex].name.c_str() : "");
      return;
    }
    const libcell_record* cell = cell_of(g.owner, step);
    printf("Component Net: %s (/%s)\n", design[step].components.name(g.owner).c_str(),
           cell && g.libpin >= 0 && size_t(g.libpin) < cell->pins.size() ? cell->pins[size_t(g.libpin)].name.c_str()
                                                                          : "");
  });
  return true;
}
