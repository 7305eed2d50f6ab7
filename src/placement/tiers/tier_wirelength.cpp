#include "placement/tiers/tier_wirelength.h"

#include <algorithm>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/tiers.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/tiers/tier_cut_size.h"
#include "shell/messages.h"

double measure_placement_HPWL_3D(int fs) {
  // The plane measure counts the same nets as the cut walk, so the vertical spans add net by net.
  measure_placement_HPWL(fs);
  double z = 0, zio = 0;
  for_each_tier_cut_group(fs, [&](const tier_cut_group& g) {
    if (!g.crosses) return;
    int lo = g.port ? fs : component_tier(g.owner), hi = lo;
    for (const hashref m : *g.members) {
      if (!(cc_component_state(fs, m) & CC_PLACED)) continue;
      lo = std::min(lo, component_tier(m));
      hi = std::max(hi, component_tier(m));
    }
    const double span = double(hi - lo) * tiersdistance;
    z += span;
    if (g.port) zio += span;
  });
  THPWL += z;
  IOHPWL += zio;
  return THPWL;
}

double compute_placement_connections_cost_HPWL_3D(int fs) {
  measure_placement_HPWL_3D(fs);
  print_info("INFO: Top-Level IO HPWL = %.3f\n", IOHPWL);
  print_info("INFO: Internal Net HPWL = %.3f\n", THPWL - IOHPWL);
  print_info("INFO: Total Half-Perimeter Wirelength (THPWL) = %.3f\n", THPWL);
  return THPWL;
}
