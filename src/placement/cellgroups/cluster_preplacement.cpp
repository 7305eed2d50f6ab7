#include "placement/cellgroups/cluster_preplacement.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_intersection.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/cluster_shape.h"
#include "placement/cellgroups/cluster_updates.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/global/loop_parameters.h"
#include "placement/netmetrics/density_map.h"
#include "placement/run_clock.h"
#include "shell/messages.h"

namespace {

// Fresh, empty rows over the core (no blockage, no fixed cell).
void rebuild_rows(int fs) {
  if (rownum(fs) != 0) {
    clear_row_contents(fs);
    clear_defrows(fs);
  }
  check_placement_site(fs);
  create_placement_rows(fs);
}

// Empties the rows that hold anything: after the one rebuild of a run they hold only the cluster
// placed last, so the rest of the core is left as it is. An active undo log notes each row first.
void empty_rows(int fs) {
  std::vector<rows_record>& all = rows[fs];
  for (size_t r = 0; r < all.size(); ++r) {
    if (all[r].elements.empty()) continue;
    if (activeundolog) activeundolog->note_row(r, fs);
    all[r].elements.clear();
  }
}

struct extent {
  bool any = false;
  int64_t rmin = 0, rmax = 0;
  double xmin = 0, xmax = 0;
  double width() const { return any ? xmax - xmin : 0; }
};

// What the rows hold: the lowest and highest row with an element, the leftmost first element and
// the rightmost end of a last element.
extent occupied(int fs) {
  extent e;
  const std::vector<rows_record>& all = rows[fs];
  for (size_t r = 0; r < all.size(); ++r) {
    const row_elements& el = all[r].elements;
    if (el.empty()) continue;
    const double lo = el.front().x, hi = el.back().x + el.back().width;
    if (!e.any) {
      e = {true, int64_t(r), int64_t(r), lo, hi};
      continue;
    }
    e.rmax = int64_t(r);
    e.xmin = std::min(e.xmin, lo);
    e.xmax = std::max(e.xmax, hi);
  }
  return e;
}

// The largest bin density of the cells in the rows; 0 when no map can be made.
double max_density(int fs) {
  density_result d;
  return compute_placement_density(d, 0, 0, fs) ? d.maxdensity : 0.0;
}

double own_width(hashref module, uint64_t group, int fs) {
  double h = 0;
  uint64_t n = 0;
  return get_group_maxcellwidth_maxcellheight_and_size(group, module, h, n, fs);
}

// One more placement at y stride k, from the first placement's shape: true when placed.
bool place_with_ystride(hashref module, uint64_t group, int k, double ox, int oy, double xs, int R, int C, int fs) {
  const double sw = plsite.width, rh = plsite.height;
  const phase1_box box = get_phase1_module_box(module, fs);
  cellgroup_record& g = plmodule(fs, module).cellgroups[group];
  const group_placement_params p = stored_group_placement_params(module, group, fs);
  if ((g.rows != 0 || g.columns != 0) && check_cluster_is_placed(module, group, p, fs) == 1)
    unplace_cluster(module, group, p, fs);
  reset_cluster_parameters(module, group, fs);
  const double x0 = sw > 0 ? sw * std::round((ox + box.x) / sw) - box.x : ox;
  double xstride = 0, rightedge = 0;
  int ystride = 0, r = 0, c = 0, toprow = 0;
  if (get_cluster_xystrides_RC_width_height_for_AR(module, group, box.rows, xstride, ystride, box.aspectratio,
                                                   box.aspectratio, box.width, x0, coreyoffset[fs] + oy * rh, r, c,
                                                   rightedge, toprow, fs) != 1) {
    print_error("ERROR: Cannot Compute Cluster RxC Organisation and Strides, so as to satisfy Cluster AR of %.3f\n",
                box.aspectratio);
    return false;
  }
  update_cluster_RC(module, group, R, C, fs);
  update_cluster_xystrides(module, group, k, fs, xs);
  double h = 0, average = 0;
  uint64_t size = 0;
  const double Wt =
      get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(group, module, h, average, size, fs);
  if (check_cluster_origin_update(module, group, 0, oy, box.row, 0, x0, box.x, box.width, xs, Wt, box.rows, R, C, k,
                                  fs) != 1) {
    print_error("ERROR: Manual Initial Cluster Placement Failed. BB Violation!\n");
    return false;
  }
  update_cluster_origin(module, group, 0, oy, box.row, 0, x0, box.x, box.width, xs, Wt, box.rows, R, C, k, fs);
  if (init_place_cluster(module, box, group, plmodule(fs, module).cellgroups.size(), 1, fs) != 1) {
    print_error("ERROR: Manual Initial Cluster Placement Failed. Unable to Identify Valid Location for All Cluster "
                "Cells!\n");
    return false;
  }
  return true;
}

// The excess-width repair: wider y strides until the cluster is no wider than allowed, else the
// first placement back.
void repair_excess_width(hashref module, uint64_t group, double L0, int fs) {
  const cellgroup_record& g0 = plmodule(fs, module).cellgroups[group];
  const int ys = g0.ystride, oy = g0.originy, R = g0.rows, C = g0.columns;
  const double ox = g0.originx, xs = g0.xstride;
  const std::string name = g0.name;
  const int Y = int(std::round(double(ys) * preplacegroupystridemultiplier));
  double P = occupied(fs).width();
  if (!(P > L0 * preplaceexcesswidthratio)) return;
  print_warning("WARNING: Excess Width Violation for Cluster %s (preplaceexcesswidthratio = %.3f, groupystride = %d), "
                "Level 0 Group BB Width = %.3f, Pre-Placement BB Width = %.3f\n",
                name.c_str(), preplaceexcesswidthratio, ys, L0, P);
  placement_undo_log first;
  first.begin();
  const undo_log_recording recording(first);
  const char* mname = design[fs].modules.name(module).c_str();
  for (int k = ys + 1; k <= Y; ++k) {
    empty_rows(fs);
    reset_cluster_cccomponenthash_placed_flag(module, group, fs);
    print_info("INFO: Performing Phase I Pre-Placement with modified groupystride = %d, for Module %s, Cluster %s\n", k,
               mname, name.c_str());
    // A wider stride is a trial: when it cannot be placed, the original stride comes back below.
    bool placed = false;
    {
      const MessageHold trial;
      placed = place_with_ystride(module, group, k, ox, oy, xs, R, C, fs);
    }
    if (!placed) {
      print_warning("WARNING: Automatic Pre-Placement of Cluster %s with modified groupystride = %d Failed!\n",
                    name.c_str(), k);
      break;
    }
    P = occupied(fs).width();
    if (P < L0 * preplaceexcesswidthratio) {
      print_info("INFO: Adjusted groupystride to %d from %d to Satisfy Excess Width Violation.\n", k, ys);
      return;
    }
    print_warning("WARNING: Excess Width Violation for Cluster %s (preplaceexcesswidthratio = %.3f, "
                  "modifiedgroupystride = %d), Level 0 Group BB Width = %.3f, Pre-Placement BB Width = %.3f\n",
                  name.c_str(), preplaceexcesswidthratio, k, L0, P);
  }
  print_warning("WARNING: Could not Satisfy Excess Width Violation, reverting to original groupystride value of %d.\n",
                ys);
  first.undo(fs);
}

// Compaction rounds in x then in y, each undone when it fails or breaks the density limit.
void compact_rounds(hashref module, uint64_t group, int fs) {
  if (preplacecompactioniterations == 0 || preplacemaxcompactionperc <= 1) return;
  const std::string name = plmodule(fs, module).cellgroups[group].name;
  int p = preplacemaxcompactionperc;
  for (int round = 0; round < preplacecompactioniterations && p > 1; ++round) {
    for (int direction = 0; direction < 2; ++direction) {
      placement_undo_log before;
      before.begin();
      int compacted = 0;
      {
        // A round is a trial, undone when it fails: what it says is held.
        const MessageHold trial;
        const undo_log_recording recording(before);
        compacted = compact_or_expand_cluster(group, module, p, 0, fs, 0, direction);
      }
      if (compacted == -1) {
        before.undo(fs);
        continue;
      }
      if (preplacedensityconstraint == 1) {
        const double D = max_density(fs);
        if (D > maximumdensityconstraint) {
          print_warning("WARNING: Maximum Density Violation for Cluster %s during Compaction (maximumdensityconstraint "
                        "= %.3f), Maximum Bin Density/Utilisation = %.3f\n",
                        name.c_str(), maximumdensityconstraint, D);
          before.undo(fs);
        }
      }
    }
    p -= preplacecompactionreductionrate;
  }
}

// One cluster: 0, or -1 after its ERROR line.
int preplace_cluster(hashref module, uint64_t group, int fs) {
  const char* mname = design[fs].modules.name(module).c_str();
  const std::string name = plmodule(fs, module).cellgroups[group].name;
  const double w = own_width(module, group, fs);
  empty_rows(fs);
  minimumcellspacinginrow = 0;
  print_info("INFO: Performing Phase I Pre-Placement for Module %s, Cluster %s\n", mname, name.c_str());
  if (manual_init_place_cluster(group, module, 1, 0, 1, 0, 1.0, 0, 0, 1, 0, 0, fs) == -1) {
    print_error("ERROR: Automatic Pre-Placement of Cluster %s Failed!\n", name.c_str());
    return -1;
  }
  {
    const cellgroup_record& g = plmodule(fs, module).cellgroups[group];
    const double L0 = double(g.columns - 1) * (g.xstride - w) + double(g.columns) * w;
    if (preplacewidthcheck == 1) repair_excess_width(module, group, L0, fs);
  }
  clear_temp_placement(fs);
  if (preplacedensityconstraint == 1) {
    double D = max_density(fs);
    if (D > maximumdensityconstraint) {
      print_warning("WARNING: Maximum Density Violation for Cluster %s (maximumdensityconstraint = %.3f), Maximum Bin "
                    "Density/Utilisation = %.3f\n",
                    name.c_str(), maximumdensityconstraint, D);
      print_info("INFO: Performing Phase I Density Constraint Inflation Pre-Placement for Module %s, Cluster %s\n",
                 mname, name.c_str());
      while (D > maximumdensityconstraint) {
        minimumcellspacinginrow += plsite.width;
        empty_rows(fs);
        reset_cluster_cccomponenthash_placed_flag(module, group, fs);
        if (manual_init_place_cluster(group, module, 1, 0, 1, 0, 1.0, 0, 0, 1, 0, 0, fs) == -1) {
          print_error("ERROR: Automatic  Density Constraint Inflation Pre-Placement of Cluster %s Failed!\n",
                      name.c_str());
          return -1;
        }
        D = max_density(fs);
      }
      print_info("INFO: Maximum Density Constraint Satisfied. Maximum Bin Density/Utilisation for Cluster %s = %.3f. "
                 "Used minimumcellspacinginrow Inflation = %.3f.\n",
                 name.c_str(), D, minimumcellspacinginrow);
    }
  }
  minimumcellspacinginrow = 0;
  if (plmodule(fs, module).cellgroups[group].members.size() > 1 && preplacecompaction == 1) {
    print_info("INFO: Performing post-Phase I Compaction for Module %s, Cluster %s\n", mname, name.c_str());
    compact_rounds(module, group, fs);
  }
  clear_temp_placement(fs);
  const extent e = occupied(fs);
  print_info("INFO: Phase I Pre-Placement Cluster %s BB Coordinates (xmin, ymin (row))-(xmax, ymax (row)) = (%.3f, "
             "%d)-(%.3f, %d)\n",
             name.c_str(), e.xmin, int(e.rmin), e.xmax, int(e.rmax));
  const double sw = plsite.width, rh = plsite.height;
  // The box corner of the module (or its physical container), unsnapped.
  hashref container = module;
  hashref found;
  if (get_physicalcontainer(module, found, fs) == 1) container = found;
  const plmodule_record& b = plmodule(fs, container);
  const double ymin = b.y + double(e.rmin) * rh, ymax = b.y + double(e.rmax + 1) * rh;
  print_optinfo("OPT-INFO: Phase I Pre-Placement Cluster %s BB Coordinates (xmin, ymin)-(xmax, ymax) = (%.3f, "
                "%.3f)-(%.3f, %.3f)\n",
                name.c_str(), e.xmin, ymin, e.xmax, ymax);
  plmodule_record& r = plmodule(fs, module);
  const cellgroup_record& g = r.cellgroups[group];
  auto snapto = [](double v, double unit) { return unit > 0 ? unit * std::round(v / unit) : v; };
  if (group < r.cellgrouppreplacementBBs.size()) {
    cellgroup_preplacementbb_record& bb = r.cellgrouppreplacementBBs[group];
    bb.width = snapto(e.xmax - e.xmin, sw);
    bb.height = snapto(ymax - ymin, rh);
    bb.x = snapto(e.xmin - (b.x + g.originx), sw);
    bb.y = snapto(ymin - (b.y + double(g.originy) * rh), rh);
  }
  if (r.cellgroupconstraints && group < r.cellgroupconstraints->size()) {
    cellgroup_constraint_record& k = (*r.cellgroupconstraints)[group];
    k.originxkind = 1;
    k.originxlow = k.originxhigh = g.originx;
    k.originykind = 1;
    k.originylow = k.originyhigh = g.originy;
  }
  return 0;
}

}  // namespace

int auto_PhaseI_preplace_clusters_compute_BBs(int fs, int only, hashref module, uint64_t group) {
  const clock_t start = clock();
  clear_module_cellgroups_constraints(fs);
  init_module_cellgroups_constraints(fs);
  print_info("INFO: Stored Cell Group Placement Constraints Removed.\n");
  clear_module_cellgroups_preplacementBBs(fs);
  plmodulecellgroupspreplacementBBs[fs] = 0;
  init_module_cellgroups_preplacementBBs(fs);
  print_info("INFO: Stored Cell Group Pre-Placement BBs Removed.\n");
  if (!check_placement_site(fs)) return -1;
  if (!cccomponenthash[fs] || CCstate[fs] != 2) {
    extract_group_connected_components(2, 0, fs);
  } else {
    design[fs].components.for_each([&](hashref c, auto&) {
      int& s = (*cccomponenthash[fs])[c].state;
      if (s == CC_PLACED || s == CC_LEGALISED) s = CC_NOTPLACED;
    });
  }
  double sw = 0, rh = 0;
  if (!check_placement_site(fs) || lefsite_getsite(plsitename.c_str(), &sw, &rh) != 1) {
    print_error("ERROR: Site %s is not Defined!\n", plsitename.c_str());
    return -1;
  }
  // One rebuild for the run: each cluster then empties only the rows the one before it filled.
  rebuild_rows(fs);
  // The membership stays as it is for the run: the intersection cost looks its widths up once.
  const group_extent_cache_scope extents(fs);
  if (only == 1) {
    if (plmodule(fs, module).cellgroups[group].level == 0 && preplace_cluster(module, group, fs) == -1) return -1;
  } else {
    std::vector<std::pair<hashref, uint64_t>> clusters;
    for_each_placeable_module(fs, [&](hashref m, plmodule_record& r) {
      for (uint64_t g = 0; g < r.cellgroups.size(); ++g)
        if (r.cellgroups[g].level == 0) clusters.emplace_back(m, g);
    });
    for (const auto& [m, g] : clusters)
      if (preplace_cluster(m, g, fs) == -1) return -1;
  }
  rebuild_rows(fs);
  insert_plblockages_to_rows(fs);
  insert_plfixedcomponents_to_rows(fs);
  print_clock_times(start);
  plmodulecellgroupspreplacementBBs[fs] = 1;
  return 0;
}
