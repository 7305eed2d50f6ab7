#include "placement/detailed/rh_halos.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <unordered_set>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/detailed/dp_state.h"
#include "placement/detailed/rh_groups.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legalisation_run.h"
#include "shell/messages.h"

std::unordered_map<hashref, RHcomponentsmapping_record, hashref_hash> RHcomponentsmapping;

namespace {

bool mappingbuilt = false;
int mappingstep = -1;
uint64_t mappinggeneration = 0;

// The run's placed members; the ones legal before the run count through legalised_flag.
std::unordered_set<hashref, hashref_hash> RHplaced;
int RHflagstep = -1;

// Nearest integer, halves away from zero.
long round_half_away(double v) { return long(std::round(v)); }

uint64_t core_rows(int step) {
  const long n = round_half_away(coreareay[step] / plsite.height);
  return uint64_t(std::max(0L, std::min(n, long(rownum(step)))));
}

// The rows [first, first + count) of a box, clipped to the rows of the step.
void rows_of_box(int step, double y, double h, uint64_t& first, uint64_t& count) {
  const long f = std::max(0L, round_half_away((y - coreyoffset[step]) / plsite.height));
  const long c = std::max(0L, round_half_away(h / plsite.height));
  const long n = long(rownum(step));
  first = uint64_t(std::min(f, n));
  count = uint64_t(std::max(0L, std::min(f + c, n) - long(first)));
}

// The halos of one member with its footprint at (x, y).
void member_halos(int step, hashref c, RHcomponentsmapping_record& m, double x, double y, double w, double h) {
  const size_t k = RHcomponentsorttype != 0 ? m.groups.size() : (m.groups.empty() ? 0 : 1);
  m.halos.resize(k);
  for (size_t j = 0; j < k; ++j) {
    const size_t g = rh_group_position(m.groups[j]);
    const double spacing = g < RHgroups.size() ? RHgroups[g].minspacing : 0.0;
    RHcomponentsmapping_halo_record& r = m.halos[j];
    compute_RH_halo_coordinates_and_dimensions(r.x, r.y, r.width, r.height, false, step, spacing, x, y, w, h);
  }
  (void)c;
}

// Footprint of a component with the library cell of a snapshot (the orientation of the table).
void snapshot_footprint(const DPstate& s, int step, hashref c, double& w, double& h) {
  placed_size(c, s[c].libcell, step, w, h);
}

// The legal corner of a component in the present run.
void legal_corner(int step, hashref c, double& x, double& y) {
  const auto& t = legalcomponenthash[size_t(step)];
  if (t && t->exists()) {
    const placement_position p = (*t)[c];
    x = p.x;
    y = p.y;
    return;
  }
  const ComponentRec& r = design[step].components[c];
  x = r.x;
  y = r.y;
}

}  // namespace

size_t rh_group_position(uint32_t groupid) {
  // Ids are creation positions: with no group removed the group is found at once.
  if (groupid >= 1 && groupid <= RHgroups.size() && RHgroups[groupid - 1].groupid == groupid) return groupid - 1;
  for (size_t i = 0; i < RHgroups.size(); ++i)
    if (RHgroups[i].groupid == groupid) return i;
  return RHgroups.size();
}

void init_RHcomponentsmapping(int step) {
  clear_RHcomponentsmapping();
  for (const RHgroups_record& g : RHgroups)
    for (hashref c : g.components) RHcomponentsmapping[c].groups.push_back(g.groupid);
  mappingbuilt = true;
  mappingstep = step;
  mappinggeneration = RHgroupsgeneration;
}

void clear_RHcomponentsmapping() {
  std::unordered_map<hashref, RHcomponentsmapping_record, hashref_hash>().swap(RHcomponentsmapping);
  mappingbuilt = false;
  mappingstep = -1;
}

bool rh_mapping_current(int step) {
  return mappingbuilt && mappingstep == step && mappinggeneration == RHgroupsgeneration;
}

void init_RHcomponentsmapping_halos(int step) {
  for (auto& [c, m] : RHcomponentsmapping) {
    const ComponentRec& r = design[step].components[c];
    double w = 0, h = 0;
    rh_footprint(step, c, w, h);
    member_halos(step, c, m, r.x, r.y, w, h);
  }
}

void update_RHcomponentsmappinghalo_from_state(const DPstate& s, int step) {
  if (RHgroups.empty() || !mappingbuilt) return;
  for (auto& [c, m] : RHcomponentsmapping) {
    double w = 0, h = 0;
    snapshot_footprint(s, step, c, w, h);
    member_halos(step, c, m, s[c].x, s[c].y, w, h);
  }
}

void update_RHcomponentsmappinghalo_of(const std::vector<hashref>& moved, const DPstate& s, int step) {
  if (RHgroups.empty() || !mappingbuilt) return;
  for (hashref c : moved) {
    auto it = RHcomponentsmapping.find(c);
    if (it == RHcomponentsmapping.end()) continue;
    double w = 0, h = 0;
    snapshot_footprint(s, step, c, w, h);
    member_halos(step, c, it->second, s[c].x, s[c].y, w, h);
  }
}

void compute_RH_halo_coordinates_and_dimensions(double& ox, double& oy, double& ow, double& oh, bool rounddown,
                                                int step, double spacing, double x, double y, double w, double h) {
  const double sw = plsite.width, sh = plsite.height;
  const double gx = (rounddown ? std::floor(spacing / sw) : std::ceil(spacing / sw)) * sw;
  const double gy = (rounddown ? std::floor(spacing / sh) : std::ceil(spacing / sh)) * sh;
  const double x0 = std::max(corexoffset[step], x - gx);
  const double x1 = std::min(corexoffset[step] + coreareax[step], x + w + gx);
  const double y0 = std::max(coreyoffset[step], y - gy);
  const double y1 = std::min(coreyoffset[step] + coreareay[step], y + h + gy);
  ox = x0;
  oy = y0;
  ow = x1 - x0;
  oh = y1 - y0;
}

void init_RHlegalisedflag(int step) {
  RHplaced.clear();
  RHflagstep = step;
}

void reset_RHlegalisedflag(int step) { init_RHlegalisedflag(step); }

void clear_RHlegalisedflag() {
  std::unordered_set<hashref, hashref_hash>().swap(RHplaced);
  RHflagstep = -1;
}

bool RH_legalised(hashref c) {
  return RHplaced.count(c) != 0 || (RHflagstep >= 0 && legalised_flag(RHflagstep, c));
}

void set_RH_legalised(hashref c) { RHplaced.insert(c); }

void rh_affected_rows::add_range(uint64_t first, uint64_t count) {
  if (count == 0) return;
  uint64_t a = first, e = first + count - 1;
  // Ranges that overlap the new one (touching ones stay apart) are absorbed into it.
  std::vector<uint64_t> lo, hi;
  for (size_t k = 0; k < minrows.size(); ++k) {
    if (minrows[k] <= e && a <= maxrows[k]) {
      a = std::min(a, minrows[k]);
      e = std::max(e, maxrows[k]);
    } else {
      lo.push_back(minrows[k]);
      hi.push_back(maxrows[k]);
    }
  }
  // The grown range may now reach ranges it did not overlap before.
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t k = 0; k < lo.size(); ++k)
      if (lo[k] <= e && a <= hi[k]) {
        a = std::min(a, lo[k]);
        e = std::max(e, hi[k]);
        lo.erase(lo.begin() + long(k));
        hi.erase(hi.begin() + long(k));
        merged = true;
        break;
      }
  }
  const size_t at = size_t(std::lower_bound(lo.begin(), lo.end(), a) - lo.begin());
  lo.insert(lo.begin() + long(at), a);
  hi.insert(hi.begin() + long(at), e);
  minrows.swap(lo);
  maxrows.swap(hi);
}

void rh_affected_rows::store(int slot) {
  rows.clear();
  saved.clear();
  for (size_t k = 0; k < minrows.size(); ++k)
    for (uint64_t r = minrows[k]; r <= maxrows[k] && r < hyperrows[slot].size(); ++r) {
      rows.push_back(r);
      saved.push_back(hyperrows[slot][r].subrows);
    }
}

void rh_affected_rows::restore(int slot) {
  for (size_t i = 0; i < rows.size(); ++i) hyperrows[slot][rows[i]].subrows = std::move(saved[i]);
  rows.clear();
  saved.clear();
  minrows.clear();
  maxrows.clear();
}

bool update_RH_halo_row_subrows(uint64_t count, uint64_t first, int slot, double x, double width) {
  // The halo grows to whole sites, so that what stays free keeps its edges on the site grid.
  const double hx = snap_to_site(x, slot, site_snap::down);
  const double hx1 = snap_to_site(x + width, slot, site_snap::up);
  for (uint64_t r = first; r < first + count && r < hyperrows[slot].size(); ++r) {
    auto& subs = hyperrows[slot][r].subrows;
    if (subs.empty()) {
      print_error("ERROR: Update RH Halo row subrow failed\n");
      return false;
    }
    size_t k = 0;
    while (k < subs.size() && subs[k].x + subs[k].width < hx) ++k;
    for (; k < subs.size() && hx1 > subs[k].x; ++k) {
      hyperrows_subrow_record& s = subs[k];
      const double sx = s.x, e = s.x + s.width;
      if (hx > sx && hx1 < e) {
        s.width = hx - sx;
        hyperrows_subrow_record right;
        right.x = hx1;
        right.width = e - hx1;
        subs.insert(subs.begin() + long(k) + 1, std::move(right));
        break;
      }
      if (hx <= sx && hx1 >= e) {
        s.width = 0;
      } else if (hx <= sx) {
        s.x = hx1;
        s.width = e - hx1;
      } else {
        s.width = hx - sx;
      }
    }
  }
  return true;
}

void fill_subrows_beyond_maximum_spacing_constraint_boundary(int slot, double wx, double wy, double ww, double wh) {
  // Only whole sites inside the window count as inside it.
  const double left = snap_to_site(wx, slot, site_snap::up);
  const double right = ww > 0 ? snap_to_site(wx + ww, slot, site_snap::down) : left;
  const long first = round_half_away((wy - coreyoffset[slot]) / plsite.height);
  const long count = wh > 0 && ww > 0 ? round_half_away(wh / plsite.height) : 0;
  for (size_t r = 0; r < hyperrows[slot].size(); ++r) {
    const bool inside = long(r) >= first && long(r) < first + count;
    for (hyperrows_subrow_record& s : hyperrows[slot][r].subrows) {
      if (!inside) {
        s.width = 0;
        continue;
      }
      const double e = s.x + s.width;
      if (left >= e) {
        s.width = 0;
        continue;
      }
      if (left > s.x) {
        s.x = left;
        s.width = e - left;
      }
      if (right < e) s.width = std::max(0.0, right - s.x);
    }
  }
}

bool RH_inflation(size_t g, hashref member, int step, rh_affected_rows& save) {
  std::vector<size_t> honour;
  if (RHcomponentsorttype == 0) {
    if (g < RHgroups.size()) honour.push_back(g);
  } else {
    auto it = RHcomponentsmapping.find(member);
    if (it != RHcomponentsmapping.end())
      for (uint32_t id : it->second.groups) {
        const size_t p = rh_group_position(id);
        if (p < RHgroups.size()) honour.push_back(p);
      }
  }
  if (honour.empty()) return true;
  auto placed = [&](hashref m) { return !(m == member) && RH_legalised(m); };
  struct window {
    double x0, y0, x1, y1;
  };
  const window core{corexoffset[step], coreyoffset[step], corexoffset[step] + coreareax[step],
                    coreyoffset[step] + coreareay[step]};
  window last = core;
  bool met = false, lastfinite = false;
  for (size_t gi : honour) {
    const RHgroups_record& G = RHgroups[gi];
    const bool finite = G.maxspacing != DBL_MAX;
    window wnd = core;
    bool groupmet = false;
    for (hashref m : G.components) {
      if (!placed(m)) continue;
      met = groupmet = true;
      double x = 0, y = 0, w = 0, h = 0;
      legal_corner(step, m, x, y);
      rh_footprint(step, m, w, h);
      if (!finite) {
        if (G.minspacing != 0) {
          double hx, hy, hw, hh;
          compute_RH_halo_coordinates_and_dimensions(hx, hy, hw, hh, false, step, G.minspacing, x, y, w, h);
          uint64_t f = 0, c = 0;
          rows_of_box(step, hy, hh, f, c);
          save.add_range(f, c);
        }
        continue;
      }
      const double t = RHmaxspacingconstraintmode == 1 ? G.maxspacing : std::sqrt(G.maxspacing * G.maxspacing * 0.5);
      double bx, by, bw, bh;
      compute_RH_halo_coordinates_and_dimensions(bx, by, bw, bh, true, step, t, x, y, w, h);
      wnd.x0 = std::max(wnd.x0, bx);
      wnd.y0 = std::max(wnd.y0, by);
      wnd.x1 = std::min(wnd.x1, bx + bw);
      wnd.y1 = std::min(wnd.y1, by + bh);
      save.add_range(0, core_rows(step));
    }
    // The window of the last group with a maximum rule is the one applied.
    if (finite) {
      last = wnd;
      lastfinite = groupmet;
    } else {
      lastfinite = false;
    }
  }
  if (!met) return true;
  save.store(step);
  double sw = 0, sh = 0;
  const bool site = lefsite_getsite(plsitename.c_str(), &sw, &sh) == 1;
  for (size_t gi : honour) {
    const RHgroups_record& G = RHgroups[gi];
    for (hashref m : G.components) {
      if (!placed(m)) continue;
      if (!site) {
        print_error("ERROR: Site %s is not Defined! Unable to Create RADHARD Halo\n", plsitename.c_str());
        continue;
      }
      double x = 0, y = 0, w = 0, h = 0;
      legal_corner(step, m, x, y);
      rh_footprint(step, m, w, h);
      double hx, hy, hw, hh;
      compute_RH_halo_coordinates_and_dimensions(hx, hy, hw, hh, false, step, G.minspacing, x, y, w, h);
      uint64_t f = 0, c = 0;
      rows_of_box(step, hy, hh, f, c);
      if (!update_RH_halo_row_subrows(c, f, step, hx, hw)) return false;
    }
  }
  if (lastfinite) fill_subrows_beyond_maximum_spacing_constraint_boundary(step, last.x0, last.y0, last.x1 - last.x0,
                                                                         last.y1 - last.y0);
  return true;
}
