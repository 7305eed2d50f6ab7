#include <cfloat>
#include <cmath>
#include <ctime>
#include <vector>

#include "io/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/ccnets/cc_extraction.h"
#include "placement/ccnets/cc_model.h"
#include "placement/ccnets/moduleport_extraction.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/floorplan/placement_rows.h"
#include "placement/global/placement_state.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/mrhc_legalisation.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/netmetrics/wirelength.h"
#include "shell/messages.h"

std::function<void(int)> legalisation_commit_observer;

namespace {

SideTable<uint8_t> legalisedflag{SideTableKind::Component};
per_flow_step<std::vector<hyperrows_record>> besthyperrows;

// The wirelength measure takes the cells' legal positions as they now stand (after an order is
// undone), its totals left as they were.
void follow_legal_positions(int step, const std::vector<hashref>& cells) {
  const double th = THPWL, io = IOHPWL;
  compute_placement_connections_cost_HPWL_incremental(cells, std::vector<double>(cells.size()),
                                                      std::vector<double>(cells.size()), step);
  THPWL = th;
  IOHPWL = io;
}

double seconds_since(clock_t t) { return double(clock() - t) / CLOCKS_PER_SEC; }

const char* const ordernames[4] = {"", "Increasing", "Decreasing", "Centre-Outwards"};

// What a run may change, so that a run that keeps nothing leaves the step as it found it: the
// row contents and, in table order, every component's corner and orientation.
struct placement_backup {
  struct corner {
    double x, y;
    int orientation;
  };
  std::vector<rows_record> rowcontents;
  std::vector<corner> positions;
  int state = 0;
  void take(int step) {
    rowcontents = rows[step];
    state = placementstate[step];
    positions.reserve(design[step].components.count());
    design[step].components.for_each(
        [&](hashref, auto& s) { positions.push_back(corner{s.rec.x, s.rec.y, s.rec.orientation}); });
  }
  void restore(int step) {
    rows[step] = std::move(rowcontents);
    placementstate[step] = state;
    size_t k = 0;
    design[step].components.for_each([&](hashref, auto& s) {
      const corner& c = positions[k++];
      s.rec.x = c.x;
      s.rec.y = c.y;
      s.rec.orientation = c.orientation;
    });
  }
};

// Fresh subrows of the core for one order.
void build_subrows(int step, uint64_t R, double x0, double width) {
  init_hyperrows(step, R);
  create_hyperrows(step, 0, R, x0, width);
  if (lgdensitymodeflag == 1) init_lgdensitybins(step, 0, R, x0, width);
}

}  // namespace

bool legalised_flag(int step, hashref c) {
  (void)step;
  return legalisedflag.exists() && c.slot < legalisedflag.depth(c.bucket) && legalisedflag[c] != 0;
}

void init_legalisedflag(int step) { legalisedflag.build_like(design[step].components, step); }

void create_legalisedflag_2D(int step, uint64_t firstrow, uint64_t rowcount) {
  for (uint64_t r = firstrow; r < firstrow + rowcount && r < rows[step].size(); ++r)
    for (const rows_element_record& e : rows[step][r].elements) {
      if (e.kind != ROWELEMENT_COMPONENT) continue;
      const hashref c{e.bucket, e.slot};
      const int s = cc_component_state(step, c);
      if (s != CC_FIXED && s != CC_TEMPORARILYFIXED) legalisedflag[c] = 1;
    }
}

void clear_legalisedflag() { legalisedflag.clear(); }

void legalisation_note_commit(int step) {
  if (legalisation_commit_observer) legalisation_commit_observer(step);
}

bool legalise_components_2D(int step, int order, int method) {
  placement_backup backup;
  backup.take(step);
  remove_non_fixed_components_from_rows(step);

  const clock_t start = clock();
  const bool weighted = legalisation_weighted_mode();
  const DesignStep& d = design[step];
  if (weighted) {
    extract_componenthash_connected_components(CC_GATEIN, 1, step);
    extract_componenthashp_connected_components(CC_GATEOUT, step);
    extract_componenthash_connected_components(CC_GATEOUT, 1, step);
    if (!moduleportsccp[step]) extract_moduleportsp_connected_components(d.topmodule, step);
  }
  init_legalcomponenthash(step);
  if (weighted) {
    compute_placement_connections_cost_HPWL(step);
    print_info("INFO: Initial Total HPWL: %lf\n", THPWL);
  }
  print_info("INFO: Starting Components Legalisation...:\n");
  const double sw = plsite.width, sh = plsite.height;
  const double x0 = snap_to_site(corexoffset[step], step);
  const double width = coreareax[step];
  const uint64_t R = std::min<uint64_t>(uint64_t(std::max(0.0, std::round(coreareay[step] / sh))), rownum(step));
  (void)sw;
  const clock_t mrhcstart = clock();
  init_legalisedflag(step);
  create_legalisedflag_2D(step, 0, R);
  print_divider_line();
  print_optinfo("OPT-INFO: Starting Multi-Row Height Components BB Legalisation...:\n");
  print_info("INFO: Physical Container: core\n");
  if (lgdensitymodeflag == 1) set_lgdensitybins_dimensions(step, width, double(R) * sh);

  mrhc_vectors v;
  const uint64_t n = create_MRHC_sorted_vectors_flat(step, v);
  print_info("INFO: Multi Row Height Cells (MRHC) Number: %lu\n", (unsigned long)n);

  double mrhccost = 0, mrhcdisp = 0, bestTH = THPWL, bestIO = IOHPWL;
  int mrhcbest = 0;
  if (n > 0) {
    double best = DBL_MAX;
    for (int o = 1; o <= 3; ++o) {
      if (order != 0 && order != o) continue;
      const clock_t ostart = clock();
      build_subrows(step, R, x0, width);
      tempXY = v.positions;
      const double th = THPWL, io = IOHPWL;
      uint64_t failed = 0;
      const double D = o == 1   ? legalise_MRHC_2D_increasing_order(v, 0, R, x0, failed, step)
                       : o == 2 ? legalise_MRHC_2D_decreasing_order(v, 0, R, x0, failed, step)
                                : legalise_MRHC_2D_centre_outwards_order(v, 0, R, x0, failed, step);
      if (D == -1.0) {
        print_error("ERROR: MRHC %s Selection Order Legalisation Failed!\n", ordernames[o]);
        print_error("ERROR: Unable to Legalise MRHC Component %s!\n", d.components.name(v.components[failed]).c_str());
      } else {
        const double cost = THPWL * (1 - displacementweight) + D * displacementweight;
        print_info("INFO: MRHC %s Selection Order Legalisation Cost: %.3lf (Weighted Displacement/HPWL cost)\n",
                   ordernames[o], cost);
        if (cost < best) {
          besthyperrows[step] = hyperrows[step];
          bestXY = tempXY;
          best = cost;
          mrhccost = cost;
          mrhcdisp = D;
          bestTH = THPWL;
          bestIO = IOHPWL;
          mrhcbest = o;
        }
      }
      restore_legalcomponenthash(step);
      if (weighted) follow_legal_positions(step, v.components);
      THPWL = th;
      IOHPWL = io;
      std::vector<double>().swap(tempXY);
      clear_hyperrows(step);
      free_lgdensitybins(step);
      print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(ostart));
    }
    if (mrhcbest == 0) {
      print_error("ERROR: Multi-Row Height Components (MRHC) Legalisation Failed!\n");
      mrhccost = mrhcdisp = 0;
    } else {
      insert_MRHC_to_rows_2D(v, bestXY, step);
      THPWL = bestTH;
      IOHPWL = bestIO;
      print_info("INFO: Multi Row Height Cells Best Total Cost: %.3lf\n", mrhccost);
      print_info("INFO: Multi Row Height Cells Best Displacement Cost: %.3lf\n", mrhcdisp);
      if (weighted) {
        print_info("INFO: Multi Row Height Cells Best HPWL : %.3lf\n", THPWL);
        print_info("INFO: Multi Row Height Cells Best IO HPWL: %.3lf\n", IOHPWL);
      }
      print_info("INFO: Multi Row Height Cells Selection Best Order: %s\n", ordernames[mrhcbest]);
      print_report("REPORT: Multi Row Height Cells CPU Time: %.3f sec\n", seconds_since(mrhcstart));
    }
  }
  print_optinfo("OPT-INFO: Multi-Row Height Cells (MRHC) Legalisation Complete.\n");
  print_divider_line();
  print_optinfo("OPT-INFO: Starting Single-Row Height Components (SRHC) Legalisation...:\n");

  const clock_t srhcstart = clock();
  double srhccost = 0, srhcdisp = 0;
  int srhcbest = 0;
  uint64_t srhcn = 0, legalsrhc = 0;
  init_bestSRHClegalisedcoordinates(step);
  const long collected = create_SRHC_sortedcomponents_flat(step);
  bool kept = false;
  if (collected < 0) {
    print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
  } else if (n > 0 && mrhcbest == 0) {
    print_optinfo("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Skipped.\n");
  } else if (collected == 0) {
    print_info("INFO: Single Row Height Cells Number: %lu\n", 0ul);
    kept = true;  // nothing to place: the multi-row-height result stands
  } else {
    srhcn = uint64_t(collected);
    print_info("INFO: Single Row Height Cells Number: %lu\n", (unsigned long)srhcn);
    if (mrhcbest != 0) {
      hyperrows[step] = std::move(besthyperrows[step]);
      std::vector<hyperrows_record>().swap(besthyperrows[step]);
      if (lgdensitymodeflag == 1) init_lgdensitybins(step, 0, R, x0, width);
    } else {
      build_subrows(step, R, x0, width);
    }
    // The bins after the multi-row-height cells took their area.
    std::vector<double> savedbins;
    if (lgdensitymodeflag == 1) {
      if (mrhcbest != 0)
        for (uint64_t i = 0; i < v.size(); ++i)
          update_densitybins_density(step, uint64_t(std::round(v.sizes[v.size() + i] / sh)),
                                     uint64_t(std::round((bestXY[v.size() + i] - coreyoffset[step]) / sh)), 0,
                                     v.sizes[i], bestXY[i], x0);
      savedbins = save_lgdensitybins(step);
    }
    double best = DBL_MAX;
    for (int o = 1; o <= 3; ++o) {
      if (order != 0 && order != o) continue;
      const clock_t ostart = clock();
      if (lgdensitymodeflag == 1) reset_lgdensitybins(step, savedbins);
      clear_rowgroup(step, 0, R);
      const double th = THPWL, io = IOHPWL;
      const uint64_t unplaced =
          o == 1   ? legalise_SRHC_2D_increasing_order(step, srhcn, 0, R, method, x0)
          : o == 2 ? legalise_SRHC_2D_decreasing_order(step, srhcn, 0, R, method, x0)
                   : legalise_SRHC_2D_centre_outwards_order(step, srhcn, 0, R, method, x0);
      const double D = compute_total_displacement_cost_2D(step, 0, R);
      const double cost = THPWL * (1 - displacementweight) + D * displacementweight;
      if (unplaced == 0) {
        if (o == 3)
          print_info("INFO: SRHC Centre-Outwards Selection Order Legalisation Cost: %.3lf\n", cost);
        else
          print_info("INFO: SRHC %s Selection Order Legalisation Cost: %.3lf (Weighted Displacement/HPWL cost)\n",
                     ordernames[o], cost);
        if (cost < best) {
          store_to_bestSRHClegalisedcoordinates_2D(step, 0, R, x0, width);
          best = cost;
          srhccost = cost;
          srhcdisp = D;
          bestTH = THPWL;
          bestIO = IOHPWL;
          srhcbest = o;
        }
      }
      restore_legalcomponenthash(step);
      if (mrhcbest != 0)
        for (uint64_t i = 0; i < v.size(); ++i) set_legal_position(step, v.components[i], bestXY[i], bestXY[v.size() + i]);
      if (weighted) {
        std::vector<hashref> moved(v.components);
        for (const sortedcomponents_record& r : sortedcomponents) moved.push_back(r.component);
        follow_legal_positions(step, moved);
      }
      THPWL = th;
      IOHPWL = io;
      clear_rowgroup(step, 0, R);
      print_report("REPORT: CPU Time: %.3f sec\n", seconds_since(ostart));
    }
    if (srhcbest == 0) {
      print_error("ERROR: Single-Row Height Components (SRHC) Legalisation Failed.\n");
      srhccost = srhcdisp = 0;
    } else {
      legalsrhc = store_elements_to_rows(step);
      THPWL = bestTH;
      IOHPWL = bestIO;
      print_info("INFO: Single Row Height Cells Best Total Cost: %.3lf\n", srhccost);
      print_info("INFO: Single Row Height Cells Best Displacement Cost: %.3lf\n", srhcdisp);
      if (weighted) {
        print_info("INFO: Single Row Height Cells Best HPWL: %.3lf\n", THPWL);
        print_info("INFO: Single Row Height Cells Best IO HPWL: %.3lf\n", IOHPWL);
      }
      print_info("INFO: Single Row Height Cells Selection Best Order: %s\n", ordernames[srhcbest]);
      print_report("REPORT: Single Row Height Cells CPU Time: %.3f sec\n", seconds_since(srhcstart));
      kept = true;
    }
    print_optinfo("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Complete.\n");
    print_divider_line();
  }
  if (kept) placementstate[step] = PLACEMENT_FINALISED;
  free_lgdensitybins(step);

  clear_bestSRHClegalisedcoordinates();
  std::vector<sortedcomponents_record>().swap(sortedcomponents);
  clear_legalisedflag();
  clear_legalcomponenthash(step);
  clear_hyperrows(step);
  std::vector<hyperrows_record>().swap(besthyperrows[step]);
  std::vector<double>().swap(bestXY);

  const bool mrhcok = mrhcbest != 0;
  print_info("INFO: Legalisation Complete.\n");
  print_info("INFO: Total Cost of Single-Row Height Cells (SRHC): %.3lf (Weighted Displacement/HPWL cost)\n", srhccost);
  print_info("INFO: Total Displacement Cost of Single-Row Height Cells (SRHC): %.3lf\n", srhcdisp);
  print_info("INFO: As calculated in the Multi-Row Height Cell Legalisation segment above.\n");
  print_info("INFO: Total Cost of Multi-Row Height Cells (MRHC): %.3lf (Weighted Displacement/HPWL cost)\n", mrhccost);
  print_info("INFO: Total Displacement Cost of Multi-Row Height Cells (MRHC): %.3lf\n", mrhcdisp);
  print_info("INFO: Total Cost: %.3lf (Weighted Displacement/HPWL cost)\n", srhccost + mrhccost);
  print_info("INFO: Total Displacement Cost: %.3lf\n", srhcdisp + mrhcdisp);
  if (weighted) {
    print_info("INFO: Total IO HPWL: %.3lf\n", IOHPWL);
    print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  }
  print_info("INFO: Legal SRHC Cells: %lu\n", (unsigned long)legalsrhc);
  const uint64_t all = legalsrhc + n;
  if (mrhcok)
    print_info("INFO: Legal MRHC Cells: %lu (%lu%%)\n", (unsigned long)n, (unsigned long)(all ? 100 * n / all : 0));
  else
    print_info("INFO: Legal MRHC Cells: %lu (0%%)\n", (unsigned long)n);
  print_info("INFO: Total Legal Components: %lu\n", (unsigned long)(legalsrhc + (mrhcok ? n : 0)));
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(step));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));

  if (!kept) {
    backup.restore(step);
    if (weighted) compute_placement_connections_cost_HPWL(step);
    return false;
  }
  eco_update_drawbuffer();
  return true;
}
