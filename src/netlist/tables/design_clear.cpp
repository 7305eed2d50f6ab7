#include "netlist/tables/design_clear.h"

#include "analysis/power/power_tables.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/visit_marks.h"
#include "placement/clustering/mlclusters.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"
#include "placement/floorplan/floorplan_init.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_clear.h"
#include "timing/interconnect/spef_reader.h"

void clear_designdata(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  DesignStep& d = design[step];
  // The design's derived data: only a step that holds modules has any.
  if (d.modules.built()) {
    clear_cc_model(step);
    clear_floorplan_of_step(step);
    if (!rows[step].empty()) clear_row_contents(step);
    clear_plmodules(step);
    // Clusters and radiation-hardened groups name the components about to go.
    mlclusters[step].clear();
    clear_RHgroups();
    clear_RHcomponentsmapping();
    d.modules.clear();
    clear_hierarchymodulehash();
    clear_specialnets(step);
    clear_nets(step);
    clear_egatepinhash();
    clear_scanpinnames();
    clear_topmodulemoduleportshash(step);
  }
  // The timing data of the step's gatepins and components.
  clear_timing_designdata(step);
  clear_level_tables_of_step(step);
  clear_case_analysis_of_step(step);
  // Power tables are shaped like the tables about to go.
  clear_power_of_step(step);
  // RC nets are keyed by the gatepins about to go.
  release_spef_step(step);
  // The netlist tables, counts and references; the visit marks whichever step they serve.
  clear_gatepinhashv();
  clear_unconnectedmoduleports(step);
  clear_step_tables(step);
}

std::vector<std::vector<uint64_t>> compute_library_cells_instances(int step) {
  std::vector<std::vector<uint64_t>> counts(library.librarycompnum() + 1, std::vector<uint64_t>(HASHDEPTH, 0));
  design[step].components.for_each([&](hashref, auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (cell.none() || !library.libhash.valid(cell)) return;
    if (cell.bucket < counts.size() && cell.slot >= 0 && cell.slot < HASHDEPTH) ++counts[cell.bucket][size_t(cell.slot)];
  });
  return counts;
}

int get_direct_moduleport_gatepin_type(hashref gatepin, int& direction, int step) {
  direction = PORT_UNKNOWN;
  hashref module;
  if (check_gatepin_is_direct_moduleport(step, gatepin, module) != 1) return 0;
  const long index = get_moduleport_index_from_gatepin(gatepin, module, step);
  const auto& ports = design[step].modules[module].ports;
  if (index < 0 || size_t(index) >= ports.size()) return 0;
  direction = ports[size_t(index)].direction;
  return 1;
}
