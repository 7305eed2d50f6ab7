#include "placement/detailed/rh_chain_move.h"

#include <algorithm>
#include <cmath>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/detailed/chain_move.h"
#include "placement/detailed/dp_candidates.h"
#include "placement/detailed/dp_parameters.h"
#include "placement/detailed/dp_state.h"
#include "placement/detailed/optimal_region.h"
#include "placement/detailed/rh_groups.h"
#include "placement/detailed/rh_halos.h"
#include "placement/legalise/legalisation_parameters.h"
#include "shell/messages.h"

namespace {

// Row elements that stand for a halo while a member's candidates are listed: they block like a
// blockage and name no component.
const int ROWELEMENT_HALO = 2;

class RHChainMovePass {
 public:
  explicit RHChainMovePass(int step) : step_(step), d_(design[step]) {}

  double run() {
    init_DPstate(start_, 0, step_);
    init_DPstate(working_, 0, step_);
    init_DPstate(best_, 0, step_);
    init_cellpool(pool_, poolcount_);
    backup_ = rows[step_];
    member_.build_like(d_.components);
    for (const RHgroups_record& g : RHgroups)
      for (hashref c : g.components)
        if (d_.components.valid(c)) member_[c] = 1;
    create_dp_sortedcomponents_list(2, 1, roots_, step_);
    size_t next = 0;
    hashref root;
    for (;;) {
      hashref c;
      bool isroot = false;
      if (cursor_ < poolcount_) {
        c = (*pool_)[cursor_++].component;
        if (working_[c].visited == 1)
          print_error("ERROR: Already visited component (%s) found in cellpool!\n", d_.components.name(c).c_str());
      } else if (next < roots_.size()) {
        c = roots_[next++].component;
        if (member_[c] == 0 || working_[c].visited == 1) continue;
        root = c;
        isroot = true;
      } else {
        break;
      }
      if (!place(c, isroot)) {
        give_up(root);
        continue;
      }
      if (cursor_ < poolcount_) continue;
      commit();
    }
    update_componenthash_from_best_DPstate(best_, step_);
    update_row_contents(2, 1, displaced_, step_);
    update_RHcomponentsmappinghalo_from_state(best_, step_);
    clear_cellpool(pool_, poolcount_);
    free_DPstate(start_);
    free_DPstate(working_);
    free_DPstate(best_);
    return bestgain_;
  }

 private:
  // Lists the candidates of c with its group mates' halos laid into the rows.
  void candidates(hashref c) {
    optimal_region reg;
    find_component_nets_BB_center_of_mass_ignoring_current_component(c, reg, 0, 0, step_);
    std::vector<rh_covered_cell> covered;
    std::vector<rh_halo_interval> intervals;
    get_overlapping_components_by_halos(c, covered, intervals, step_);
    for (const rh_covered_cell& k : covered)
      remove_component_from_row(k.row, k.component.bucket, k.component.slot, step_, working_[k.component].x);
    for (const rh_halo_interval& i : intervals) insert_component_to_row(i.row, 0, 0, ROWELEMENT_HALO, step_, i.x, i.width);
    extract_optimal_region_dp_locations(c, reg.boxes, cands_, working_, reg.xlo, reg.ylo, reg.xhi, reg.yhi, step_, 0);
    for (const rh_covered_cell& k : covered) {
      double w = 0, h = 0;
      placed_size(k.component, working_[k.component].libcell, step_, w, h);
      insert_component_to_row(k.row, k.component.bucket, k.component.slot, k.kind, step_, working_[k.component].x, w);
    }
    deactivate_correlated_halos(intervals, step_);
  }

  // Only the best candidate is tried; false gives the chain up.
  bool place(hashref c, bool isroot) {
    double w = 0, h = 0;
    placed_size(c, d_.components[c].libcell, step_, w, h);
    candidates(c);
    if (cands_.empty()) return false;
    const dp_candidate k = cands_.back();
    const std::vector<hashref> over = get_overlapping_components(c, step_, w, h, k.x, k.y);
    if (poolcount_ + over.size() > dpmaximumchainsize) return false;
    for (hashref o : over)
      if (working_[o].visited == 1 || dp_component_is_fixed(o, step_)) return false;
    if (dpacceptbadmoves == 0 && k.gain < 0) return false;
    if (!over.empty()) {
      // Members enter the pool; every covered cell leaves the rows.
      add_components_to_cellpool(1, pool_, poolcount_, cursor_, over, working_, &member_, step_, nullptr);
      for (hashref o : over)
        if (member_[o] == 0) displaced_.push_back(o);
    }
    place_component_to_DPlocation(c, working_, isroot ? 0 : 1, step_, w, k.x, k.y);
    ComponentRec& r = d_.components[c];
    r.x = k.x;
    r.y = k.y;
    running_ += k.gain;
    moved_.push_back(c);
    // Only the moved member's halos change: the others keep theirs.
    update_RHcomponentsmappinghalo_of({c}, working_, step_);
    return true;
  }

  void give_up(hashref root) {
    update_DPstate_from_state(working_, start_, step_);
    working_[root].visited = 1;
    start_[root].visited = 1;
    update_componenthash_from_best_DPstate(start_, step_);
    update_RHcomponentsmappinghalo_of(moved_, start_, step_);
    rows[step_] = backup_;
    end_chain();
    running_ = chainstart_;
  }

  void commit() {
    update_DPstate_from_state(start_, working_, step_);
    backup_ = rows[step_];
    if (running_ > bestgain_) {
      update_DPstate_from_state(best_, working_, step_);
      bestgain_ = running_;
    }
    end_chain();
    chainstart_ = running_;
  }

  void end_chain() {
    poolcount_ = 0;
    cursor_ = 0;
    moved_.clear();
  }

  const int step_;
  DesignStep& d_;
  DPstate start_, working_, best_;
  std::vector<rows_record> backup_;
  dp_component_bytes member_;
  cellpool pool_;
  uint64_t poolcount_ = 0, cursor_ = 0;
  std::vector<dp_root> roots_;
  std::vector<dp_candidate> cands_;
  std::vector<hashref> displaced_, moved_;
  double running_ = 0, chainstart_ = 0, bestgain_ = 0;
};

}  // namespace

void get_overlapping_components_by_halos(hashref c, std::vector<rh_covered_cell>& covered,
                                         std::vector<rh_halo_interval>& intervals, int step) {
  intervals.clear();
  covered.clear();
  if (RHgroups.empty()) return;
  auto mine = RHcomponentsmapping.find(c);
  if (mine == RHcomponentsmapping.end()) return;
  const double sh = plsite.height, cy = coreyoffset[step];
  const long nrows = long(rownum(step));
  std::vector<long> rowinterval;  // per row, the index of its interval or -1
  for (const RHgroups_record& G : RHgroups)
    for (uint32_t id : mine->second.groups) {
      if (id != G.groupid) continue;
      for (hashref m : G.components) {
        if (m == c) continue;
        auto it = RHcomponentsmapping.find(m);
        if (it == RHcomponentsmapping.end() || it->second.halos.empty()) continue;
        size_t j = 0;
        if (RHcomponentsorttype != 0) {
          const auto& gs = it->second.groups;
          j = size_t(std::find(gs.begin(), gs.end(), id) - gs.begin());
          if (j >= it->second.halos.size()) continue;
        }
        const RHcomponentsmapping_halo_record& hr = it->second.halos[j];
        const long r0 = std::max(0L, long(std::round((hr.y - cy) / sh)));
        const long r1 = std::min(nrows, long(std::round((hr.y + hr.height - cy) / sh)));
        for (long r = r0; r < r1; ++r) {
          if (rowinterval.size() <= size_t(r)) rowinterval.resize(size_t(r) + 1, -1);
          long& k = rowinterval[size_t(r)];
          if (k >= 0) {
            rh_halo_interval& i = intervals[size_t(k)];
            const double right = std::max(i.x + i.width, hr.x + hr.width);
            i.x = std::min(i.x, hr.x);
            i.width = right - i.x;
          } else {
            k = long(intervals.size());
            intervals.push_back(rh_halo_interval{hr.x, hr.y, hr.width, hr.height, uint64_t(r)});
          }
        }
      }
    }
  for (const rh_halo_interval& i : intervals) {
    const auto& e = rows[step][i.row].elements;
    if (e.empty()) continue;
    const uint64_t a = get_nearest_row_element(i.row, 0, 0, step, i.x);
    const uint64_t b = get_nearest_row_element(i.row, 0, 0, step, i.x + i.width);
    for (uint64_t p = a; p < b && p < e.size(); ++p) {
      if (e[p].x + e[p].width > i.x + i.width) break;
      if (e[p].kind != ROWELEMENT_COMPONENT) continue;
      const hashref k{e[p].bucket, e[p].slot};
      if (dp_component_is_fixed(k, step)) continue;
      bool listed = false;
      for (const rh_covered_cell& v : covered) listed = listed || v.component == k;
      if (!listed) covered.push_back(rh_covered_cell{k, i.row, e[p].kind});
    }
  }
}

void deactivate_correlated_halos(const std::vector<rh_halo_interval>& intervals, int step) {
  for (const rh_halo_interval& i : intervals) {
    auto& e = rows[step][i.row].elements;
    for (size_t p = 0; p < e.size(); ++p)
      if (e[p].kind == ROWELEMENT_HALO && e[p].x == i.x && e[p].width == i.width) {
        e.erase(e.begin() + long(p));
        break;
      }
  }
}

double RH_chain_move_2D(int /*mode*/, int step) {
  if (rows[step].empty()) {
    print_error("ERROR: Cannot create backup of row contents!\n");
    return -1.0;
  }
  RHChainMovePass pass(step);
  return pass.run();
}
