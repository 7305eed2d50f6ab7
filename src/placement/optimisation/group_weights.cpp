#include "placement/optimisation/group_weights.h"

#include <cstdio>

#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"
#include "timing/graph/timing_tables.h"

double get_components_timing_weight(int step, const std::vector<hashref>& components, const slack_thresholds& t) {
  const DesignStep& d = design[step];
  double best = 0.0;
  bool any = false;
  for (hashref c : components) {
    if (!d.components.valid(c)) continue;
    const hashref lc = d.components[c].libcell;
    const libcell_record* cell = get_libcell(lc.bucket, lc.slot);
    if (!cell) continue;
    for (size_t p = 0; p < cell->pins.size(); ++p) {
      if (cell->pins[p].direction != LIBPIN_OUTPUT) continue;
      hashref g = d.components[c].pingatepin(int(p));
      if (g.none() && !d.gatepins.find(d.components.name(c) + "/" + cell->pins[p].name, g)) {
        print_error("ERROR: Gatepin %s/%s does not exist.\n", d.components.name(c).c_str(), cell->pins[p].name.c_str());
        continue;
      }
      bool found = false;
      const double w = get_gatepin_timing_weight(step, g, found, t);
      if (found && w != 0.0 && (!any || w > best)) {
        best = w;
        any = true;
      }
    }
  }
  return any ? best : 1.0;
}

double get_mlcluster_timing_weight(int step, int64_t mlcluster, const slack_thresholds& t) {
  const std::vector<mlclusters_record>& all = mlclusters[step];
  if (mlcluster < 0 || size_t(mlcluster) >= all.size()) return 1.0;
  return get_components_timing_weight(step, all[size_t(mlcluster)].component_members(), t);
}

namespace {

bool slacks_present() {
  if (delaylongestgatepinhash.state > TABLE_ARRIVALS || delayshortestgatepinhash.state > TABLE_ARRIVALS) return true;
  print_error("ERROR: Delay/Slack Information NOT Present!\n");
  return false;
}

}  // namespace

bool dump_cluster_timing_weight(int step, uint64_t group, hashref module, const slack_thresholds& t) {
  if (!slacks_present()) return false;
  const bool known = plmodules_built(step) && design[step].modules.valid(module);
  const plmodule_record* m = known ? &plmodule(step, module) : nullptr;
  const std::string name = m && group < m->cellgroups.size() ? m->cellgroups[group].name : std::string();
  printf("Module: %s, Level 0 Group %lu - Group Name: %s:\n", known ? design[step].modules.name(module).c_str() : "",
         (unsigned long)(group + 1), name.c_str());
  printf("Timing Weight: %.19lf\n", get_cluster_timing_weight(step, group, module, t));
  return true;
}

void dump_mlcluster_timing_weight(int step, int64_t mlcluster, const slack_thresholds& t) {
  if (!slacks_present()) return;
  printf("Multi-Level Cluster %ld :\n", long(mlcluster));
  printf("Timing Weight: %.19lf\n", get_mlcluster_timing_weight(step, mlcluster, t));
}
