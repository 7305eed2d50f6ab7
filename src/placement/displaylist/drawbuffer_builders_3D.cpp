// The tier builders: the display list of one die tier of a 2.5D/3D design. The tables of the
// first tier's slot (I) hold every component; the tier table says which ones the tier shows.
#include <algorithm>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer_internal.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "netlist/design/blockages.h"
#include "placement/floorplan/fptree_connections.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/tiers.h"
#include "placement/tiers/tier_cut_size.h"
#include "shell/messages.h"

using namespace drawbuffer_detail;

namespace {

// Visits the vias of slot I in writing order: f(x, y) with the via's corner, one per net that
// the cut size counts, so that the region sized by the cut size holds exactly what is written.
template <class F>
void for_each_via(int I, F&& f) {
  const uint64_t p = topmodulemoduleportssize(I);
  const hashref pm = moduleportspmhash[I];
  const plmodule_record* m = p > 0 && !pm.none() && plmodules_built(I) ? &plmodule(I, pm) : nullptr;
  for_each_tier_cut_group(I, [&](const tier_cut_group& g) {
    if (!g.crosses) return;
    if (!g.port || !g.owner.none()) {
      // On the driving cell.
      double cx, cy;
      centre(I, g.owner, cx, cy);
      f(cx - viawidth / 2, cy - viaheight / 2);
      return;
    }
    // Without a driving cell the via sits on the pin (an output port without one too: its
    // net has to cross somewhere, and the pin is the one point of it that is known).
    const uint64_t i = g.portindex;
    if (!m || i >= m->portpinx.size() || i >= m->portpiny.size()) {
      f(0.0, 0.0);
      return;
    }
    const double px = m->portpinx[i], py = m->portpiny[i];
    const int side = i < m->portpinside.size() ? m->portpinside[i] : -1;
    switch (side) {
      case 0: f(px, py - viaheight / 2); break;
      case 1: f(px - viawidth / 2, py - viaheight); break;
      case 2: f(px - viawidth, py - viaheight / 2); break;
      case 3: f(px - viawidth / 2, py); break;
      default: f(px, py); break;
    }
  });
}

}  // namespace

drawbuffer_layout drawbuffer_layout_3D(int tier) {
  const int I = initialtierindex;
  drawbuffer_layout l;
  l.threed = true;
  l.cells = design[I].allcomponentnum + 1;
  l.fpnodes = count_fpnodes();
  l.fpflylines = Fpcons.size();
  l.cellflylines = count_cellflylines(I);
  l.vias = drawvias == 1 && cccomponenthashp[I] ? uint64_t(compute_cutsize(I)) : 0;
  l.groups = count_level0_groups(I);
  l.pins = topmodulemoduleportssize(I);
  l.pinflylines = count_pinflylines(I);
  // Both the blockage region and the cluster region after it count the blockages of the
  // tier shown, so the two never overlap.
  l.blockages = plblockages[tier].size();
  l.mlclusters = mlclusters[I].size();
  return l;
}

void create_floorplan_drawbuffer_3D(int I) { start_floorplan_list(I); }

void append_placed_cells_to_drawbuffer_3D(int tier) { append_cells(initialtierindex, tier); }

void append_placed_cell_flylines_to_drawbuffer_3D(int I, int tier) {
  if (!drawbuffer_exists("Placed Cell Flylines")) return;
  const drawbuffer_layout l = drawbuffer_layout_3D(tier);
  resize_region(l.cellflylines_start(), l.cellflylines, l.pins || l.blockages || l.mlclusters, false,
                empty_policy::whole_region);
  if (!cccomponenthash[I] || l.cellflylines == 0) return;
  write_cell_flylines(I, l.cellflylines_start(), l.cellflylines, tier);
}

void append_vias_to_drawbuffer_3D(int I) {
  if (!drawbuffer_exists("Vias")) return;
  if (!cccomponenthashp[I]) {
    print_error("ERROR: CCs with library pins are Empty!\n");
    return;
  }
  const drawbuffer_layout l = drawbuffer_layout_3D(currentflowstep);
  resize_region(l.vias_start(), l.vias, l.pins || l.blockages || l.mlclusters, false, empty_policy::whole_region);
  if (!cccomponenthash[I] || l.vias == 0) return;
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = l.vias_start();
  const uint64_t end = at + l.vias;
  for_each_via(I, [&](double x, double y) {
    if (at >= end) return;
    drawbuffer_record& e = list[at++];
    e = drawbuffer_record{};
    e.kind = DRAW_VIA;
    e.x = x;
    e.y = y;
    e.width = viawidth;
    e.height = viaheight;
    e.weight = 1;
  });
}

void append_moduleports_to_drawbuffer_3D(int I) {
  if (!moduleportscc[I]) {
    print_error("ERROR: Module Port CCs are Empty!\n");
    return;
  }
  if (!drawbuffer_exists("Top-Level I/O Pins/Module Ports")) return;
  extract_componenthash_connected_components(CC_GATEOUT, 1, I);
  extract_componenthashp_connected_components(CC_GATEOUT, I);
  if (!moduleportspmhash[I].none() && !moduleportsccp[I])
    extract_moduleportsp_connected_components(design[I].topmodule, I);
  const drawbuffer_layout l = drawbuffer_layout_3D(currentflowstep);
  resize_region(l.pins_start(), l.pins, l.blockages || l.mlclusters, false, empty_policy::new_slots);
  write_pins(I, l.pins_start(), l.pins);
}

void append_moduleport_flylines_to_drawbuffer_3D(int I, int tier) {
  if (!moduleportscc[I]) {
    print_error("ERROR: Module Port CCs are Empty!\n");
    return;
  }
  if (!drawbuffer_exists("Top-Level I/O Pins/Module Ports")) return;
  const drawbuffer_layout l = drawbuffer_layout_3D(tier);
  resize_region(l.pinflylines_start(), l.pinflylines, l.blockages || l.mlclusters, false, empty_policy::new_slots);
  write_moduleport_flylines(I, l.pinflylines_start(), l.pinflylines, l.pins, tier);
}

void append_plblockages_to_drawbuffer_3D(int fs) {
  if (!drawbuffer_exists("Placement Blockages")) return;
  const drawbuffer_layout l = drawbuffer_layout_3D(fs);
  resize_region(l.blockages_start(), l.blockages, l.mlclusters != 0, true, empty_policy::region_when_shrunk);
  write_blockages(fs, l.blockages_start());
}

void append_mlcluster_BBs_to_drawbuffer_3D(int tier) {
  if (!drawbuffer_exists("Multi-Level Cluster BBs")) return;
  const drawbuffer_layout l = drawbuffer_layout_3D(tier);
  resize_region(l.mlclusters_start(), l.mlclusters, false, false, empty_policy::region_when_shrunk);
  write_mlclusters(initialtierindex, l.mlclusters_start());
}

void rebuild_drawbuffer_3D(int tier) {
  const int I = initialtierindex;
  if (tier < 0 || tier >= FLOWSTEPNUM) return;
  if (componentnum(I) != 0) {
    extract_componenthash_connected_components(CC_GATEOUT, 1, I);
    extract_componenthashp_connected_components(CC_GATEOUT, I);
  }
  if (!moduleportspmhash[I].none() && !moduleportsccp[I])
    extract_moduleportsp_connected_components(design[I].topmodule, I);
  if (!start_floorplan_list(I)) return;
  append_placed_cells_to_drawbuffer_3D(tier);
  append_placed_cell_flylines_to_drawbuffer_3D(I, tier);
  append_vias_to_drawbuffer_3D(I);
  if (!moduleportspmhash[I].none()) {
    if (tier == I) append_moduleports_to_drawbuffer_3D(I);
    append_moduleport_flylines_to_drawbuffer_3D(I, tier);
  }
  if (!plblockages[tier].empty()) append_plblockages_to_drawbuffer_3D(tier);
  if (!mlclusters[I].empty()) append_mlcluster_BBs_to_drawbuffer_3D(tier);
}
