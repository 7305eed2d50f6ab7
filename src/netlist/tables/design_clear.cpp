#include "netlist/tables/design_clear.h"

#include <algorithm>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/rh_group_table.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/tables/visit_marks.h"

namespace {

struct registered_clearer {
  design_clear_stage stage;
  int rank;
  void (*clear)(int step);
};

std::vector<registered_clearer>& clearers() {
  static std::vector<registered_clearer> all;
  return all;
}

void run_clearers(design_clear_stage stage, int step) {
  std::vector<registered_clearer> due;
  for (const registered_clearer& c : clearers())
    if (c.stage == stage) due.push_back(c);
  std::stable_sort(due.begin(), due.end(),
                   [](const registered_clearer& a, const registered_clearer& b) { return a.rank < b.rank; });
  for (const registered_clearer& c : due) c.clear(step);
}

}  // namespace

DesignClearer::DesignClearer(design_clear_stage stage, int rank, void (*clear)(int step)) {
  clearers().push_back({stage, rank, clear});
}

void clear_designdata(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  DesignStep& d = design[step];
  // The design's derived data: only a step that holds modules has any.
  if (d.modules.built()) {
    clear_cc_model(step);
    run_clearers(design_clear_stage::floorplan, step);
    if (!rows[step].empty()) clear_row_contents(step);
    clear_plmodules(step);
    // Clusters and radiation-hardened groups name the components about to go.
    clear_RHgroups();
    run_clearers(design_clear_stage::clusters, step);
    d.modules.clear();
    clear_hierarchymodulehash();
    clear_specialnets(step);
    clear_nets(step);
    clear_egatepinhash();
    clear_scanpinnames();
    clear_topmodulemoduleportshash(step);
  }
  // The timing data of the step's gatepins and components, its power tables (shaped like the
  // tables about to go) and its RC nets (keyed by the gatepins about to go).
  run_clearers(design_clear_stage::analyses, step);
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
