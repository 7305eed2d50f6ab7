// The 2D builders of the display list: one per region, each recounting the regions before its
// own from the current tables.
#include "placement/displaylist/drawbuffer_builders.h"

#include <algorithm>
#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer_internal.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "netlist/design/blockages.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/fptree.h"
#include "placement/floorplan/fptree_connections.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "placement/netmetrics/density_map.h"
#include "shell/messages.h"

namespace drawbuffer_detail {

const libcell_record* libcell_of(int fs, hashref component) {
  const hashref lc = design[fs].components[component].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

bool placed(int fs, hashref component) {
  const auto& t = cccomponenthash[fs];
  if (!t || component.bucket >= t->bucketcount() || component.slot >= t->depth(component.bucket)) return false;
  return ((*t)[component].state & 1) != 0;
}

const hashref_list* cc_list(int fs, hashref component) {
  const auto& t = cccomponenthash[fs];
  if (!t || component.bucket >= t->bucketcount() || component.slot >= t->depth(component.bucket)) return nullptr;
  const hashref_list& l = (*t)[component].cc;
  return l.empty() ? nullptr : &l;
}

void centre(int fs, hashref component, double& x, double& y) {
  const ComponentRec& c = design[fs].components[component];
  x = c.x;
  y = c.y;
  if (const libcell_record* cell = libcell_of(fs, component)) {
    x += cell->width / 2;
    y += cell->height / 2;
  }
}

uint64_t count_fpnodes() {
  uint64_t t = 0;
  for (size_t i = 1; i < Fptree.size(); ++i)
    if (Fptree[i].type != FPNODE_X) ++t;
  return t;
}

uint64_t count_cellflylines(int fs) {
  const auto& t = cccomponenthash[fs];
  if (drawcomponentflylines != 1 || !t) return 0;
  uint64_t a = 0;
  design[fs].components.for_each([&](hashref c, auto&) {
    if (const hashref_list* l = cc_list(fs, c)) a += l->size();
  });
  return a;
}

uint64_t count_level0_groups(int fs) {
  if (plmodulecellgroups[fs] == 0 || !plmodules_built(fs)) return 0;
  uint64_t g = 0;
  design[fs].modules.for_each([&](hashref m, auto&) {
    for (const cellgroup_record& group : plmodule(fs, m).cellgroups)
      if (group.level == 0) ++g;
  });
  return plmodulecellgroupspreplacementBBs[fs] == 1 ? 2 * g : g;
}

// The placed pins of the module recorded for the step's port tables, or null.
const plmodule_record* pin_module(int fs) {
  const hashref m = moduleportspmhash[fs];
  if (m.none() || !plmodules_built(fs) || !design[fs].modules.valid(m)) return nullptr;
  return &plmodule(fs, m);
}

uint64_t count_pinflylines(int fs) {
  const uint64_t p = topmodulemoduleportssize(fs);
  const auto& records = moduleportscc[fs];
  if (p == 0 || !records || drawflylines == 0 || moduleportspmhash[fs].none()) return 0;
  const uint64_t n = std::min<uint64_t>(moduleports_of_record(fs).size(), records->size());
  uint64_t q = 0;
  for (uint64_t i = 0; i < n; ++i) q += (*records)[i].cc.size();
  return q;
}

bool drawbuffer_exists(const char* what) {
  if (drawbuffer) return true;
  print_error("ERROR: Drawing Buffer is Empty - Cannot Append %s.\n", what);
  return false;
}

bool resize_region(uint64_t start, uint64_t count, bool laterentries, bool whenever_differs, empty_policy policy) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  const uint64_t oldsize = list.size();
  const uint64_t end = start + count + 1;
  if (!(start >= oldsize || oldsize < end || laterentries || (whenever_differs && oldsize != end))) return false;
  list.resize(end);
  switch (policy) {
    case empty_policy::whole_region:
      empty_drawbuffer_range(start, end);
      break;
    case empty_policy::new_slots:
      // resize made them empty already.
      break;
    case empty_policy::region_when_shrunk:
      if (end < oldsize) empty_drawbuffer_range(start, end);
      break;
  }
  return true;
}

void write_pin(drawbuffer_record& e, const std::string& name, double px, double py, int side) {
  e.kind = DRAW_PIN;
  e.name = name;
  e.weight = 0;
  e.x = px;
  e.y = py;
  switch (side) {
    case 0:
      e.y = py - pinsize[1] / 2;
      e.width = pinheight[1];
      e.height = pinsize[1];
      e.orientation = 4;
      break;
    case 1:
      e.x = px - pinsize[0] / 2;
      e.y = py - pinheight[0];
      e.width = pinsize[0];
      e.height = pinheight[0];
      e.orientation = 1;
      break;
    case 2:
      e.x = px - pinheight[1];
      e.y = py - pinsize[1] / 2;
      e.width = pinheight[1];
      e.height = pinsize[1];
      e.orientation = 5;
      break;
    case 3:
      e.x = px - pinsize[0] / 2;
      e.width = pinsize[0];
      e.height = pinheight[0];
      e.orientation = 0;
      break;
    default:
      break;
  }
}

void write_fptree(uint64_t from) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = from;
  const int fs = fptreestep;
  for (size_t i = 1; i < Fptree.size(); ++i) {
    const fptree_record& node = Fptree[i];
    if (node.type == FPNODE_X) continue;
    drawbuffer_record& e = list[at++];
    e = drawbuffer_record{};
    if (node.type == FPNODE_M) {
      e.kind = DRAW_FPMODULE;
      if (!node.modules.empty() && fs >= 0 && design[fs].modules.valid(node.modules.front().module))
        e.name = design[fs].modules.name(node.modules.front().module);
    } else {
      e.kind = DRAW_FPNODE;
    }
    e.x = node.x;
    e.y = node.y;
    e.width = node.width;
    e.height = node.height;
  }
  for (const fpcons_record& con : Fpcons) {
    drawbuffer_record& e = list[at++];
    e = drawbuffer_record{};
    e.kind = DRAW_FLYLINE;
    const fptree_record* a = con.source < Fptree.size() ? &Fptree[con.source] : nullptr;
    const fptree_record* b = con.destination < Fptree.size() ? &Fptree[con.destination] : nullptr;
    if (a) {
      e.x = a->x + a->width / 2;
      e.y = a->y + a->height / 2;
    }
    if (b) {
      e.width = b->x + b->width / 2;
      e.height = b->y + b->height / 2;
    }
    e.weight = int(con.weight);
  }
}

bool start_floorplan_list(int allocstep) {
  if (Fptree.empty()) {
    print_error("ERROR: No Floorplan Tree in Memory - Cannot Draw FP.\n");
    return false;
  }
  // The old list is cleared, but its storage is kept for the new one: a list of a large design
  // is tens of megabytes that would otherwise be freed and faulted in again on every redraw.
  std::unique_ptr<std::vector<drawbuffer_record>> storage = std::move(drawbuffer);
  clear_drawbuffer();
  drawbuffer = std::move(storage);
  init_drawbuffer_3D(allocstep);
  const uint64_t nc = design[allocstep].allcomponentnum;
  const uint64_t end = nc + count_fpnodes() + Fpcons.size() + 3;
  drawbuffer->resize(end);
  empty_drawbuffer_range(nc + 1, end);
  write_fptree(nc + 1);
  return true;
}

void append_cells(int source, int tier) {
  if (!cccomponenthash[source]) {
    print_error("ERROR: CCs are Empty!\n");
    return;
  }
  if (!drawbuffer_exists("Placed Cells")) return;
  const uint64_t j = write_cells(source, tier);
  if (enablesorteddrawbuffer == 1 && j > 0) quicksort_placed_cells_drawbuffer(j, source);
}

uint64_t write_cells(int source, int tier) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  const uint64_t nc = design[source].allcomponentnum;
  if (list.size() < nc + 1) list.resize(nc + 1);
  empty_drawbuffer_range(0, nc + 1);
  uint64_t j = 0;
  // Cells take the colour of their top-level cluster while colour coding is on and the table's
  // colours can tell the clusters apart.
  const bool coloured = colourcodecomponentsbasedonmlclusters[source] == 1 && !mlclusters[source].empty() &&
                        mlclusters[source].size() <= 124;
  const auto topcluster = coloured ? topscope_mlclusters(source) : std::unordered_map<hashref, int64_t, hashref_hash>{};
  design[source].components.for_each([&](hashref c, auto& slot) {
    if (!placed(source, c)) return;
    if (tier >= 0 && component_tier(c) != tier) return;
    // The cell region has a slot for every component; an edit that added more than were
    // counted only makes the list longer.
    if (j >= list.size()) list.emplace_back();
    drawbuffer_record& e = list[j];
    const ComponentRec& rec = slot.rec;
    e.name = slot.name;
    e.x = rec.x;
    e.y = rec.y;
    e.orientation = rec.orientation;
    if (const libcell_record* cell = libcell_of(source, c)) {
      e.kind = DRAW_CELL;
      e.width = cell->width;
      e.height = cell->height;
      if (coloured) {
        const auto it = topcluster.find(c);
        if (it != topcluster.end()) cluster_colour(long(it->second), e.red, e.green, e.blue);
      }
      maxch = std::max(maxch, cell->height);
    }
    if (rec.orientation >= 4 && rec.orientation <= 7) std::swap(e.width, e.height);
    ++j;
  });
  return j;
}

}  // namespace drawbuffer_detail

using namespace drawbuffer_detail;

drawbuffer_layout drawbuffer_layout_2D(int fs) {
  drawbuffer_layout l;
  l.cells = design[fs].allcomponentnum + 1;
  l.fpnodes = count_fpnodes();
  l.fpflylines = Fpcons.size();
  l.cellflylines = count_cellflylines(fs);
  l.groups = count_level0_groups(fs);
  l.pins = topmodulemoduleportssize(fs);
  l.pinflylines = count_pinflylines(fs);
  l.blockages = plblockages[fs].size();
  l.mlclusters = mlclusters[fs].size();
  l.netbins = netbins.size();
  l.fillers = 0;  // no filler cells are kept yet
  return l;
}

void create_floorplan_drawbuffer(int fs) { start_floorplan_list(fs); }

void append_placed_cells_to_drawbuffer(int fs) { append_cells(fs, -1); }

void append_placed_cell_flylines_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Placed Cell Flylines")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const bool later = l.groups || l.pins || l.blockages || l.mlclusters || l.netbins || l.fillers;
  resize_region(l.cellflylines_start(), l.cellflylines, later, false, empty_policy::whole_region);
  if (!cccomponenthash[fs] || l.cellflylines == 0) return;
  write_cell_flylines(fs, l.cellflylines_start(), l.cellflylines, -1);
}

namespace drawbuffer_detail {
void write_cell_flylines(int source, uint64_t at, uint64_t count, int tier) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  const uint64_t end = at + count;
  design[source].components.for_each([&](hashref c, auto&) {
    if (!placed(source, c)) return;
    const hashref_list* members = cc_list(source, c);
    if (!members) return;
    double x1, y1;
    centre(source, c, x1, y1);
    for (const hashref& m : *members) {
      if (at >= end || !placed(source, m) || (tier >= 0 && component_tier(m) != tier)) continue;
      drawbuffer_record& e = list[at++];
      e = drawbuffer_record{};
      e.kind = DRAW_CELLFLYLINE;
      e.x = x1;
      e.y = y1;
      centre(source, m, e.width, e.height);
      e.weight = 1;
    }
  });
}
}  // namespace drawbuffer_detail

void append_level0_group_BBs_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Level 0 Group BBs")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const bool later = l.pins || l.blockages || l.mlclusters || l.netbins || l.fillers;
  resize_region(l.groups_start(), l.groups, later, false, empty_policy::new_slots);
  if (!cccomponenthash[fs] || l.groups == 0 || design[fs].rows.empty()) return;
  const double sw = plsite.width, sh = plsite.height;
  if (sw <= 0 || sh <= 0) return;
  const std::vector<defrows_record>& defrows = design[fs].rows;
  // The y of a group's row; a row past the last is drawn on the last, with the warning.
  auto row_y = [&](const cellgroup_record& g, int64_t r) {
    if (r >= 0 && uint64_t(r) < defrows.size()) return defrows[uint64_t(r)].y;
    print_warning("WARNING: Group %s groupy Row is Out of Row Bounds (groupy = %d, Number of Rows = %lu)!\n",
                  g.name.c_str(), g.originy, (unsigned long)defrows.size());
    return defrows.back().y;
  };
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = l.groups_start();
  const uint64_t end = at + l.groups;
  design[fs].modules.for_each([&](hashref m, auto&) {
    const plmodule_record& pm = plmodule(fs, m);
    if (pm.cellgroups.empty()) return;
    hashref container = m;
    const plmodule_record& reference = get_physicalcontainer(m, container, fs) == 1 ? plmodule(fs, container) : pm;
    const double fx = reference.x;
    const int64_t r0 = int64_t(std::llround((reference.y - coreyoffset[fs]) / sh));
    for (size_t gi = 0; gi < pm.cellgroups.size() && at < end; ++gi) {
      const cellgroup_record& g = pm.cellgroups[gi];
      if (g.level != 0) continue;
      double height = 0;
      const double colwidth = cellgroup_column_width(g, height, fs);
      double clusterheight = 0, averagewidth = 0;
      uint64_t groups = 0, members = 0;
      const int64_t root = get_cellgroup_cluster_parent(gi, m, fs);
      const double W = root < 0 ? 0
                                : get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
                                      uint64_t(root), m, clusterheight, averagewidth, groups, members, fs);
      drawbuffer_record& box = list[at++];
      box = drawbuffer_record{};
      box.kind = DRAW_FPNODE;
      box.name = g.name;
      box.x = std::round((fx + g.originx) / sw) * sw;
      const int64_t r = r0 + g.originy;
      box.y = row_y(g, r);
      box.width = std::round((g.columns * colwidth + (g.columns - 1) * (g.xstride - W)) / sw) * sw;
      box.height = (double((g.rows - 1) * g.ystride) + std::trunc(height / sh)) * sh;
      if (plmodulecellgroupspreplacementBBs[fs] == 1 && at < end) {
        drawbuffer_record& pre = list[at++];
        pre = drawbuffer_record{};
        pre.kind = DRAW_GROUPPREPLACEMENT;
        pre.name = g.name;
        const cellgroup_preplacementbb_record bb =
            gi < pm.cellgrouppreplacementBBs.size() ? pm.cellgrouppreplacementBBs[gi] : cellgroup_preplacementbb_record{};
        pre.x = box.x + bb.x;
        pre.y = row_y(g, r) + bb.y;
        pre.width = bb.width;
        pre.height = bb.height;
      }
    }
  });
}

void append_moduleports_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Top-Level I/O Pins/Module Ports")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const bool later = l.blockages || l.mlclusters || l.netbins || l.fillers;
  resize_region(l.pins_start(), l.pins, later, false, empty_policy::new_slots);
  write_pins(fs, l.pins_start(), l.pins);
}

namespace drawbuffer_detail {
void write_pins(int fs, uint64_t start, uint64_t count) {
  const plmodule_record* m = pin_module(fs);
  if (!m) return;
  const auto& ports = moduleports_of_record(fs);
  std::vector<drawbuffer_record>& list = *drawbuffer;
  for (uint64_t i = 0; i < count; ++i) {
    if (i >= m->portpinx.size() || i >= m->portpiny.size() || i >= m->portpinside.size() || i >= ports.size()) break;
    write_pin(list[start + i], ports[i].name, m->portpinx[i], m->portpiny[i], m->portpinside[i]);
  }
}

void write_moduleport_flylines(int fs, uint64_t start, uint64_t q, uint64_t p, int tier) {
  const plmodule_record* m = pin_module(fs);
  const auto& records = moduleportscc[fs];
  if (!m || !records || q == 0 || p == 0) return;
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = start;
  const uint64_t end = start + q;
  const hashref top = design[fs].topmodule;
  for (uint64_t i = 0; i < p && i < records->size(); ++i) {
    if (i >= m->portpinx.size() || i >= m->portpiny.size()) break;
    const double px = m->portpinx[i], py = m->portpiny[i];
    for (const ccport_entry& c : (*records)[i].cc) {
      if (at >= end) return;
      if (c.type == CC_ENTRY_COMPONENT) {
        if (!cccomponenthash[fs] || !placed(fs, c.ref)) continue;
        if (tier >= 0 && component_tier(c.ref) != tier) continue;
        drawbuffer_record& e = list[at++];
        e = drawbuffer_record{};
        e.kind = DRAW_FLYLINE;
        e.x = px;
        e.y = py;
        if (placementlocationreference == 1 || tier >= 0) {
          centre(fs, c.ref, e.width, e.height);
        } else {
          e.width = design[fs].components[c.ref].x;
          e.height = design[fs].components[c.ref].y;
        }
        e.weight = 1;
      } else if (c.type == CC_ENTRY_MODULEGATEPIN) {
        hashref module;
        if (check_gatepin_is_moduleport(fs, c.ref, module) != 1) {
          print_error("ERROR: Module Port CC Gatepin %s, cannot be Verified as Module Gatepin.\n",
                      design[fs].gatepins.name(c.ref).c_str());
          continue;
        }
        if (module == top || !plmodules_built(fs)) continue;
        const plmodule_record& pm = plmodule(fs, module);
        if (pm.floorplanmodule != 1) continue;
        drawbuffer_record& e = list[at++];
        e = drawbuffer_record{};
        e.kind = DRAW_FLYLINE;
        e.x = px;
        e.y = py;
        e.width = pm.x + pm.width / 2;
        e.height = pm.y + pm.height / 2;
        e.weight = 1;
      } else {
        print_error("ERROR: Invalid Module Port CC.\n");
      }
    }
  }
}
}  // namespace drawbuffer_detail

void append_moduleport_flylines_to_drawbuffer(int fs) {
  if (!moduleportscc[fs]) {
    print_error("ERROR: Module Port CCs are Empty!\n");
    return;
  }
  if (!drawbuffer_exists("Top-Level I/O Pins/Module Ports")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const bool later = l.blockages || l.mlclusters || l.netbins || l.fillers;
  resize_region(l.pinflylines_start(), l.pinflylines, later, false, empty_policy::new_slots);
  write_moduleport_flylines(fs, l.pinflylines_start(), l.pinflylines, l.pins, -1);
}

namespace drawbuffer_detail {
void write_blockages(int fs, uint64_t start) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = start;
  for (const plblockages_record& b : plblockages[fs]) {
    drawbuffer_record& e = list[at++];
    e = drawbuffer_record{};
    e.kind = DRAW_BLOCKAGE;
    e.name = b.name;
    e.x = b.x;
    e.y = b.y;
    e.width = b.width;
    e.height = b.height;
  }
}
void write_mlclusters(int fs, uint64_t start) {
  std::vector<drawbuffer_record>& list = *drawbuffer;
  uint64_t at = start;
  for (const mlclusters_record& c : mlclusters[fs]) {
    if (c.placed != 1) continue;
    drawbuffer_record& e = list[at++];
    e = drawbuffer_record{};
    e.kind = DRAW_MLCLUSTER;
    e.name = c.name;
    e.x = c.x;
    e.y = c.y;
    e.width = c.width;
    e.height = c.height;
  }
}
}  // namespace drawbuffer_detail

void append_plblockages_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Placement Blockages")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  const bool later = l.mlclusters || l.netbins || l.fillers;
  resize_region(l.blockages_start(), l.blockages, later, true, empty_policy::region_when_shrunk);
  write_blockages(fs, l.blockages_start());
}

void append_mlcluster_BBs_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Multi-Level Cluster BBs")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  resize_region(l.mlclusters_start(), l.mlclusters, !netbins.empty() || l.fillers, false,
                empty_policy::region_when_shrunk);
  write_mlclusters(fs, l.mlclusters_start());
}

void append_netbins_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Net Congestion Bins")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  resize_region(l.netbins_start(), l.netbins, l.fillers != 0, false, empty_policy::region_when_shrunk);
  const int64_t bx = densitybinsx, by = densitybinsy;
  // Without bin counts or a busiest bin there is nothing to scale the bins by.
  if (bx <= 0 || by <= 0 || maxtotalnets == 0) return;
  std::vector<drawbuffer_record>& list = *drawbuffer;
  const double bw = coreareax[fs] / double(bx), bh = coreareay[fs] / double(by);
  for (uint64_t i = 0; i < l.netbins; ++i) {
    const uint64_t u = i % uint64_t(bx + 1), v = i / uint64_t(bx + 1);
    if (u >= uint64_t(bx) || v >= uint64_t(by)) continue;
    drawbuffer_record& e = list[l.netbins_start() + i];
    e = drawbuffer_record{};
    e.kind = DRAW_NETBIN;
    e.x = double(u) * bw;
    e.y = double(v) * bh;
    e.width = bw;
    e.height = bh;
    e.weight = int(double(netbins[i].entries.size()) * 100.0 / double(maxtotalnets));
  }
}

void append_placement_fillers_to_drawbuffer(int fs) {
  if (!drawbuffer_exists("Filler Cells")) return;
  const drawbuffer_layout l = drawbuffer_layout_2D(fs);
  resize_region(l.fillers_start(), l.fillers, false, false, empty_policy::region_when_shrunk);
}

void rebuild_drawbuffer(int fs) {
  // Every later builder would only repeat that there is no list.
  if (!start_floorplan_list(fs)) return;
  append_placed_cells_to_drawbuffer(fs);
  append_placed_cell_flylines_to_drawbuffer(fs);
  append_level0_group_BBs_to_drawbuffer(fs);
  if (!moduleportspmhash[fs].none()) {
    append_moduleports_to_drawbuffer(fs);
    append_moduleport_flylines_to_drawbuffer(fs);
  }
  if (!plblockages[fs].empty()) append_plblockages_to_drawbuffer(fs);
  if (!mlclusters[fs].empty()) append_mlcluster_BBs_to_drawbuffer(fs);
  if (!netbins.empty()) append_netbins_to_drawbuffer(fs);
  append_placement_density_bins_to_drawbuffer(fs);
}

namespace {
// Runs a partial refresh under the lock, then asks the view to redraw.
template <class F>
void locked_refresh(F&& f) {
  {
    std::lock_guard<std::mutex> hold(g__drawbuffermutex_lock);
    f();
  }
  request_drawbuffer_redraw(false);
}
}  // namespace

void refresh_floorplan_drawbuffer(int fs) {
  // A command that left no tree has nothing to draw (and nothing to complain about). A session
  // that never drew keeps no list: the first redraw builds it.
  if (Fptree.empty() || (!drawbuffer && !drawbuffer_view_shown())) return;
  locked_refresh([&] {
    create_floorplan_drawbuffer(fs);
    if (!drawbuffer) return;
    if (!moduleportspmhash[fs].none()) {
      append_moduleports_to_drawbuffer(fs);
      if (moduleportscc[fs]) append_moduleport_flylines_to_drawbuffer(fs);
    }
    if (!plblockages[fs].empty()) append_plblockages_to_drawbuffer(fs);
  });
}

void refresh_moduleports_drawbuffer(int fs) {
  locked_refresh([&] {
    if (!drawbuffer) return;
    if (currentvintegrationmode != 0) {
      const int I = initialtierindex;
      if (!moduleportscc[I]) return;
      append_moduleports_to_drawbuffer_3D(I);
      append_moduleport_flylines_to_drawbuffer_3D(I, fs);
      if (!plblockages[fs].empty()) append_plblockages_to_drawbuffer_3D(fs);
      return;
    }
    append_moduleports_to_drawbuffer(fs);
    if (moduleportscc[fs]) append_moduleport_flylines_to_drawbuffer(fs);
    if (!plblockages[fs].empty()) append_plblockages_to_drawbuffer(fs);
  });
}

void refresh_plblockages_drawbuffer(int fs) {
  locked_refresh([&] {
    if (!drawbuffer) return;
    if (currentvintegrationmode != 0) {
      append_plblockages_to_drawbuffer_3D(fs);
      append_mlcluster_BBs_to_drawbuffer_3D(fs);
      return;
    }
    append_plblockages_to_drawbuffer(fs);
    append_mlcluster_BBs_to_drawbuffer(fs);
  });
}
