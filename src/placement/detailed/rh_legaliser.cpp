#include "placement/detailed/rh_legaliser.h"

#include <cfloat>
#include <cmath>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/run_clock.h"
#include "shell/messages.h"

namespace {

const KeyName& component_name(int step, hashref c) { return design[step].components.name(c); }

// Member by member: each entry once, against all its groups, in the walk of the order.
double walk_members(int order, const rh_member_vectors& m, uint64_t first, uint64_t count, double x0,
                    uint64_t& failed, int step) {
  const uint64_t n = m.v.size();
  std::vector<uint64_t> walk;
  if (order == 3) {
    walk = rh_centre_outwards(std::vector<double>(m.v.positions.begin(), m.v.positions.begin() + long(n)));
  } else {
    for (uint64_t i = 0; i < n; ++i) walk.push_back(order == 2 ? n - 1 - i : i);
  }
  double total = 0;
  for (uint64_t i : walk) {
    double d = 0;
    if (legalise_RH_2D(0, m, first, d, count, x0, i, failed, step) == -1.0) {
      print_error("ERROR: Component %s could not be legalised! Please readjust the spacing constraints and perform "
                  "legalisation again.\n",
                  component_name(step, m.v.components[i]).c_str());
      return -1.0;
    }
    set_RH_legalised(m.v.components[i]);
    total += d;
  }
  return total;
}

// Group by group: the blocks in the order the vectors were built for. A member listed by
// several groups is placed once, with the first of them; its halo then counts for the others.
double walk_groups(const rh_member_vectors& m, uint64_t first, uint64_t count, double x0, uint64_t& failed, int step) {
  const uint64_t n = m.v.size();
  std::unordered_map<hashref, uint64_t, hashref_hash> placedat;
  double total = 0;
  for (const rh_block& b : m.blocks) {
    RHgroups_record& G = RHgroups[b.group];
    for (uint64_t i = b.first; i < b.first + b.count; ++i) {
      const hashref c = m.v.components[i];
      auto at = placedat.find(c);
      if (at != placedat.end()) {
        tempXY[i] = tempXY[at->second];
        tempXY[n + i] = tempXY[n + at->second];
        continue;
      }
      double d = 0;
      bool placed = legalise_RH_2D(b.group, m, first, d, count, x0, i, failed, step) != -1.0;
      const uint64_t rows = rownum(step);
      for (uint64_t k = 1; !placed && RHmaxspacingconstraintreconfigurable == 1 && k <= rows; ++k) {
        const double grown = G.maxspacing == DBL_MAX ? DBL_MAX : G.maxspacing + plsite.height;
        print_warning("WARNING: Readjusted Max spacing constraint for RH group %s to try to find a legal position "
                      "(Old value: %.3lf, New value: %.3lf)\n",
                      G.name.c_str(), G.maxspacing, G.maxspacing + plsite.height);
        G.maxspacing = grown;
        placed = legalise_RH_2D(b.group, m, first, d, count, x0, i, failed, step) != -1.0;
      }
      if (!placed) {
        const std::string maxtext = G.maxspacing == DBL_MAX ? "inf" : formatted_text("%.3lf", G.maxspacing);
        print_error("ERROR: Component %s of group %s could not be legalised. Current spacing constraints: min = "
                    "%.3lf, max = %s\n",
                    component_name(step, c).c_str(), G.name.c_str(), G.minspacing, maxtext.c_str());
        return -1.0;
      }
      set_RH_legalised(c);
      placedat.emplace(c, i);
      total += d;
    }
  }
  return total;
}

// The members' phase of the run (the first phase of the flat legaliser).
legalisation_prephase_result rh_phase(int step, int order, const legalisation_prephase_context& ctx) {
  legalisation_prephase_result res;
  const bool weighted = legalisation_weighted_mode();
  print_info("INFO: Starting RADHARD Components (RH) Legalisation...:\n");
  const clock_t rhstart = clock();
  init_RHlegalisedflag(step);
  init_RHcomponentsmapping(step);
  init_RHcomponentsmapping_halos(step);
  print_divider_line();
  print_optinfo("OPT-INFO: Starting RADHARD Components BB Legalisation...:\n");
  print_info("INFO: Physical Container: core\n");
  if (lgdensitymodeflag == 1) set_lgdensitybins_dimensions(step, ctx.width, double(ctx.count) * plsite.height);
  const bool groupbased = RHcomponentsorttype == 0;
  rh_member_vectors m;
  uint64_t n = groupbased ? create_RH_sorted_vectors_group_based(step, order != 0 ? order : 1, m)
                          : create_RH_sorted_vectors_component_based(step, m);
  // A member listed by several groups is one cell.
  res.cells = std::unordered_set<hashref, hashref_hash>(m.v.components.begin(), m.v.components.end()).size();
  print_info("INFO: RADHARD Components (RADHARD) Number: %lu\n", (unsigned long)res.cells);
  if (n == 0) {
    clear_RHlegalisedflag();
    return res;
  }
  rh_member_vectors best;
  std::vector<double> bestpositions;
  double bestcost = DBL_MAX, bestdisp = 0, bestTH = 0, bestIO = 0;
  int bestorder = 0;
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    const clock_t ostart = clock();
    ctx.fresh_subrows();
    if (order == 0 && groupbased && o > 1) n = create_RH_sorted_vectors_group_based(step, o, m);
    tempXY = m.v.positions;
    const double th = THPWL, io = IOHPWL;
    uint64_t failed = 0;
    const double D = legalise_RH_2D_order(o, m, ctx.first, ctx.count, ctx.x0, failed, step);
    if (D == -1.0) {
      print_error("ERROR: RADHARD %s Selection Order Legalisation Failed!\n", legalisation_order_name(o));
      print_error("ERROR: Unable to Legalise RADHARD Component %s!\n",
                  component_name(step, m.v.components[failed]).c_str());
    } else {
      const double cost = (1 - displacementweight) * THPWL + D * displacementweight;
      print_info("INFO: RADHARD %s Selection Order Legalisation Cost: %.3lf\n", legalisation_order_name(o), cost);
      if (cost < bestcost) {
        best = m;
        bestpositions = tempXY;
        bestcost = cost;
        bestdisp = D;
        bestTH = THPWL;
        bestIO = IOHPWL;
        bestorder = o;
      }
    }
    ctx.undo_order(m.v.components);
    reset_RHlegalisedflag(step);
    close_order_trial(step, th, io, ostart);
  }
  clear_RHlegalisedflag();
  if (bestorder == 0) {
    print_error("ERROR: RADHARD Components (RADHARD) Legalisation Failed.\n");
    return res;
  }
  // Each member once, at the place its walk gave it.
  std::unordered_set<hashref, hashref_hash> seen;
  mrhc_vectors once;
  std::vector<double> xs, ys;
  for (uint64_t i = 0; i < best.v.size(); ++i) {
    const hashref c = best.v.components[i];
    if (!seen.insert(c).second) continue;
    once.components.push_back(c);
    xs.push_back(bestpositions[i]);
    ys.push_back(bestpositions[best.v.size() + i]);
    once.sizes.push_back(best.v.sizes[i]);
  }
  std::vector<double> positions = xs;
  positions.insert(positions.end(), ys.begin(), ys.end());
  once.positions = positions;
  insert_MRHC_to_rows_2D(once, positions, step);
  for (const RHgroups_record& g : RHgroups)
    for (hashref c : g.components) set_legalised_flag(c);
  res.placed = once.components;
  res.kept = true;
  res.cost = bestcost;
  res.displacement = bestdisp;
  THPWL = bestTH;
  IOHPWL = bestIO;
  print_info("INFO: RADHARD Best Total Cost: %.3lf\n", bestcost);
  print_info("INFO: RADHARD Best Displacement Cost: %.3lf\n", bestdisp);
  if (weighted) {
    print_info("INFO: RADHARD Components Best HPWL : %.3lf\n", THPWL);
    print_info("INFO: RADHARD Components Best IO HPWL: %.3lf\n", IOHPWL);
  }
  print_info("INFO: RADHARD Components Selection Best Order: %s\n", legalisation_order_name(bestorder));
  print_report("REPORT: RADHARD Components CPU Time: %.3f sec\n", seconds_since(rhstart));
  print_optinfo("OPT-INFO: RADHARD Cells (RH) Legalisation Complete.\n");
  return res;
}

// The members where they stand, as the first phase: written into the rows and marked legal.
legalisation_prephase_result hold_members(int step, int, const legalisation_prephase_context&) {
  legalisation_prephase_result res;
  std::unordered_set<hashref, hashref_hash> seen;
  mrhc_vectors v;
  std::vector<double> ys;
  for (const RHgroups_record& g : RHgroups)
    for (hashref c : g.components) {
      if (!design[step].components.valid(c) || !seen.insert(c).second) continue;
      const ComponentRec& r = design[step].components[c];
      v.components.push_back(c);
      v.positions.push_back(r.x);
      ys.push_back(r.y);
    }
  v.positions.insert(v.positions.end(), ys.begin(), ys.end());
  insert_MRHC_to_rows_2D(v, v.positions, step);
  for (hashref c : v.components) set_legalised_flag(c);
  res.cells = v.size();
  res.kept = true;
  res.placed = v.components;
  return res;
}

}  // namespace

bool legalise_around_RH_members_2D(int step) {
  return legalise_components_after_prephase_2D(step, 0, 0, hold_members);
}

double legalise_RH_2D(size_t g, const rh_member_vectors& m, uint64_t first, double& displacement, uint64_t count,
                      double x0, uint64_t i, uint64_t& failed, int step) {
  displacement = DBL_MAX;
  rh_affected_rows save;
  if (!RH_inflation(g, m.v.components[i], step, save)) {
    save.restore(step);
    print_error("ERROR: Could not find for RADHARD component %lu a legal position satisfying min spacing constraint. "
                "Please set a lower one in order to find a legal position.\n",
                (unsigned long)i);
    failed = i;
    return -1.0;
  }
  mrhc_search_mode mode;
  mode.radhard = true;
  mode.after_search = [&]() { save.restore(step); };
  return legalise_MRHC_2D(m.v, first, displacement, count, x0, i, failed, step, &mode);
}

double legalise_RH_2D_order(int order, const rh_member_vectors& m, uint64_t first, uint64_t count, double x0,
                            uint64_t& failed, int step) {
  if (m.v.size() == 0) return 0.0;
  if (RHcomponentsorttype != 0) return walk_members(order, m, first, count, x0, failed, step);
  return walk_groups(m, first, count, x0, failed, step);
}

bool legalise_RH_components_2D(int step, int order, int method) {
  if (fptreesize() != 2) {
    if (lgtimingdrivenmodeflag != 0)
      print_warning(
          "WARNING: Timing-Driven Legalisation is not yet supported for the hierarchical 2D RADHARD legalisation!\n");
    print_warning("WARNING: Hierarchical RADHARD Legalisation is NOT supported! Please perform Flat RADHARD "
                  "Legalisation instead.\n");
    return false;
  }
  return legalise_components_after_prephase_2D(step, order, method, rh_phase);
}
