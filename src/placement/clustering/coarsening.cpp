#include "placement/clustering/coarsening.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/side_table.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/clustering/multinet_growth.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

const std::string& pin_name(hashref c, int pin, int fs) {
  static const std::string none;
  const hashref lc = design[fs].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell && pin >= 0 && size_t(pin) < cell->pins.size() ? cell->pins[size_t(pin)].name : none;
}

}  // namespace

bool find_net_group(hashref driver, int pin, size_t& begin, size_t& end, int fs, bool report) {
  const auto& table = cccomponenthashp[fs];
  if (!table || !table->exists()) return false;
  const std::vector<ccpin_entry>& cc = (*table)[driver].cc;
  for (size_t i = 0; i < cc.size(); ++i)
    if (cc[i].component == driver && cc[i].libpin == pin) {
      begin = i + 1;
      end = begin;
      while (end < cc.size() && !(cc[end].component == driver)) ++end;
      return true;
    }
  if (report)
    print_error("ERROR: Cannot find Component Gatepin %s/%s in Net CC.\n", design[fs].components.name(driver).c_str(),
                pin_name(driver, pin, fs).c_str());
  return false;
}

void get_nets_components_area(std::vector<double>& area, const std::vector<net_entry>& nets, int fs) {
  area.assign(nets.size(), 0.0);
  for (size_t i = 0; i < nets.size(); ++i) {
    const net_entry& e = nets[i];
    if (e.kind == 1) {
      const hashref d{e.key, e.slot};
      size_t b = 0, end = 0;
      // A pin whose net feeds no component (only top-level outputs) has no group in the
      // pin-level list: the net has nothing to merge, and no area to rank it by.
      if (!find_net_group(d, e.pin, b, end, fs, false)) continue;
      const std::vector<ccpin_entry>& cc = (*cccomponenthashp[fs])[d].cc;
      double a = component_cell_area(d, fs);
      for (size_t k = b; k < end; ++k) a += component_cell_area(cc[k].component, fs);
      area[i] = a;
    } else if (e.kind == 0 && moduleportsccp[fs] && e.key < moduleportsccp[fs]->size()) {
      bool seen = false;
      hashref first;
      for (const ccportp_entry& p : (*moduleportsccp[fs])[e.key].cc) {
        if (p.type != CC_ENTRY_COMPONENT) continue;
        if (seen && p.ref == first) continue;
        if (!seen) first = p.ref, seen = true;
        area[i] += component_cell_area(p.ref, fs);
      }
    }
  }
}

void sort_nets_by_affinity(std::vector<net_entry>& nets, std::vector<double>& area) {
  std::vector<double> affinity(nets.size(), 0.0);
  for (size_t i = 0; i < nets.size(); ++i) {
    const double s = double(nets[i].size), a = area[i];
    if (nets[i].kind != 0 && nets[i].kind != 1)
      print_error("ERROR: Must be either Top-Level I/O, or Component, but it is %d\n", nets[i].kind);
    if (a == 0)
      affinity[i] = 0;
    else if (mlaffinitytype == 1)
      affinity[i] = s / a;
    else
      affinity[i] = s == 0 ? 0 : 1 / (a * s);
  }
  // Stable and O(n log n) whatever the number of equal affinities.
  std::vector<size_t> order(nets.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) { return affinity[x] < affinity[y]; });
  std::vector<net_entry> sorted;
  std::vector<double> sortedarea;
  sorted.reserve(nets.size());
  sortedarea.reserve(nets.size());
  for (size_t i : order) {
    sorted.push_back(nets[i]);
    sortedarea.push_back(area[i]);
  }
  nets.swap(sorted);
  area.swap(sortedarea);
}

// ---- one build --------------------------------------------------------------------------------

coarsening_state::coarsening_state(const std::vector<net_entry>& n, int step)
    : nets(n), fs(step), considered(SideTableKind::Component, 1, step), basearea(SideTableKind::Component, 0.0, step) {
  considered.build_like(design[fs].components, fs);
  basearea.build_like(design[fs].components, fs);
  design[fs].components.for_each([&](hashref c, auto&) { basearea[c] = get_mlobject_area(-1, c, fs); });
  representatives.assign(nets.size(), hashref{});
  representativepins.assign(nets.size(), 0);
  designarea = topmodulearea[fs];
  if (!(designarea > 0)) {
    designarea = 0;
    design[fs].components.for_each([&](hashref c, auto&) { designarea += component_cell_area(c, fs); });
  }
}

bool coarsening_state::unclustered(hashref c) const {
  return lookup ? (*lookup)[c].raw == -1 : get_component_level_mlcluster(c, L, fs) == -1;
}

// The resolved entry of level L names a cluster of level L or below whenever one holds c: one
// look-up instead of one per level.
bool coarsening_state::raw(hashref c) const {
  if (lookup) return (*lookup)[c].cluster == -1;
  int64_t found = -1;
  return get_component_mlcluster(c, L, found, fs) == -1;
}

double coarsening_state::object_area(hashref c) const {
  if (!lookup) return get_mlobject_area(L, c, fs);
  const int64_t m = (*lookup)[c].cluster;
  return m >= 0 ? mlclusters[fs][size_t(m)].area : basearea[c];
}

int64_t coarsening_state::lower_mlcluster(hashref c) const {
  int64_t found = -1;
  return L > 0 ? get_component_mlcluster(c, L - 1, found, fs) : -1;
}

void coarsening_state::set_bounds() {
  const double U = mlupperareaboundratio;
  const double avgc = b > 0 ? designarea / double(b) : 0;
  ref = pmin = pmax = pavg = avgc;
  if (L > 0) {
    pmin = compute_minmlclusterarea(L - 1, fs);
    pmax = compute_maxmlclusterarea(L - 1, fs);
    if (mlareaboundtype == 2 || mlareaboundtype == 3) pavg = compute_avgmlclusterarea(L - 1, fs);
  }
  cm = DBL_MAX;
  cM = DBL_MIN;
  minbound = DBL_MIN;
  maxbound = 0;
  if (mlareaboundtype == 0) {
    double count = double(c);
    if (c == 0) count = mllevelreductionreference == 0 ? double(b) : 0;
    ref = count > 0 ? designarea / count * U / V / V : INFINITY;
  } else if (mlareaboundtype == 2) {
    avgmlclusterarea = DBL_MAX;
  }
}

void coarsening_state::refresh_bounds() {
  const double U = mlupperareaboundratio;
  switch (mlareaboundtype) {
    case 0:
      maxbound = std::max(maxbound, ref * V);
      minbound = DBL_MIN;
      break;
    case 1:
      minbound = std::max(pmax / U, cM / V);
      maxbound = std::min(pmin * U, cm * V);
      break;
    case 2:
      minbound = DBL_MIN;
      maxbound = std::min(pavg * U, avgmlclusterarea * V);
      break;
    default:
      minbound = DBL_MIN;
      maxbound = std::min(pavg * U, cm * V);
      break;
  }
}

void coarsening_state::copy_statistics() {
  if (mlareaboundtype == 0) ref = minarea;
  if (mlareaboundtype == 1 || mlareaboundtype == 3) cm = minarea;
  if (mlareaboundtype == 1) cM = maxarea;
}

void coarsening_state::insert_object(uint64_t N, hashref c, double area) {
  const int64_t lower = lower_mlcluster(c);
  const int64_t k = get_componentclusterindex(c);
  if (lower >= 0) {
    insert_member_to_mlcluster(N, MLOBJECT_MLCLUSTER, 0, 0, uint64_t(lower), area, fs);
    update_componentmllookuphash_for_mlcluster(L, uint64_t(lower), int64_t(N), fs);
  } else if (k >= 0 && uint64_t(k) < level0cellgrouplist.size()) {
    const hashref module{level0pmhashlist[size_t(k)], level0pmhashdepthlist[size_t(k)]};
    const uint64_t group = level0cellgrouplist[size_t(k)];
    insert_member_to_mlcluster(N, MLOBJECT_SDP, module.bucket, module.slot, group, area, fs);
    std::vector<hashref> cells;
    get_cluster_cells(group, module, cells, fs);
    for (hashref x : cells) set_component_level_mlcluster(x, L, int64_t(N), fs);
  } else {
    insert_member_to_mlcluster(N, MLOBJECT_COMPONENT, c.bucket, c.slot, 0, area, fs);
    set_component_level_mlcluster(c, L, int64_t(N), fs);
  }
}

int coarsening_state::merge(hashref driver, hashref candidate) {
  if (!considered[driver] || !considered[candidate]) return 0;
  const double combined = object_area(driver) + object_area(candidate);
  const bool du = unclustered(driver), cu = unclustered(candidate);
  if (du && cu) {
    const int64_t ld = lower_mlcluster(driver), lc = lower_mlcluster(candidate);
    if (ld >= 0 && ld == lc) return -1;
    if (ld < 0 && lc < 0) {
      const int64_t kd = get_componentclusterindex(driver);
      if (kd >= 0 && kd == get_componentclusterindex(candidate)) return -2;
    }
  }
  if (combined < minbound || combined > maxbound) return 0;
  auto& all = mlclusters[fs];
  uint64_t changed = 0;
  double a = 0, old = 0;
  bool fresh = false;
  if (du && cu) {
    changed = all.size();
    insert_object(changed, driver, combined);
    insert_object(changed, candidate, combined);
    a = combined;
    fresh = true;
  } else if (!du && cu) {
    changed = uint64_t(get_component_level_mlcluster(driver, L, fs));
    old = all[changed].area;
    a = old + object_area(candidate);
    insert_object(changed, candidate, a);
  } else {
    print_error("ERROR: Invalid mlcluster member combination, %ld, %ld. Cannot create new mlclusters at Level %d.\n",
                long(get_component_level_mlcluster(driver, L, fs)), long(get_component_level_mlcluster(candidate, L, fs)),
                L);
    return 0;
  }
  const uint64_t count = all.size() - first;
  if (count == 1) {
    minarea = avgarea = maxarea = a;
    minindex = int64_t(changed);
  } else {
    if (int64_t(changed) == minindex) {
      minindex = -1;
      for (uint64_t i = first; i < all.size(); ++i)
        if (minindex < 0 || all[i].area < minarea) {
          minarea = all[i].area;
          minindex = int64_t(i);
        }
    } else if (a < minarea) {
      minarea = a;
      minindex = int64_t(changed);
    }
    avgarea = fresh ? (double(count - 1) * avgarea + a) / double(count) : (double(count) * avgarea - old + a) / double(count);
    maxarea = std::max(maxarea, a);
  }
  avgmlclusterarea = avgarea;
  return 1;
}

bool coarsening_state::port_usable(uint64_t port) const {
  if (!moduleportsccp[fs] || port >= moduleportsccp[fs]->size() || (*moduleportsccp[fs])[port].cc.empty()) return false;
  const auto& ports = moduleports_of_record(fs);
  return port < ports.size() && ports[port].direction == PORT_INPUT;
}

namespace {

// One visit of single-net growth: 1 after a merge, else 0.
int visit_single(coarsening_state& s, uint64_t I) {
  const net_entry& e = s.nets[I];
  const int fs = s.fs;
  if (e.kind == 0) {
    if (!s.port_usable(e.key)) return 0;
    const auto& cc = (*moduleportsccp[fs])[e.key].cc;
    if (s.representatives[I].none()) {
      double best = 0;
      for (const ccportp_entry& p : cc) {
        if (p.type != CC_ENTRY_COMPONENT) continue;
        const double a = s.object_area(p.ref);
        if (s.representatives[I].none() || a < best) {
          s.representatives[I] = p.ref;
          best = a;
        }
      }
      if (s.representatives[I].none()) return 0;
    }
    const hashref rep = s.representatives[I];
    hashref cand;
    double best = 0;
    for (const ccportp_entry& p : cc) {
      if (p.type != CC_ENTRY_COMPONENT || p.ref == rep || !s.unclustered(p.ref)) continue;
      const double a = s.object_area(p.ref);
      if (cand.none() || a < best) {
        cand = p.ref;
        best = a;
      }
    }
    if (cand.none()) return 0;
    return s.merge(rep, cand) == 1;
  }
  if (e.kind != 1) return 0;
  const hashref d{e.key, e.slot};
  if (!cccomponenthashp[fs] || (*cccomponenthashp[fs])[d].cc.empty()) return 0;
  size_t b = 0, end = 0;
  // No group: the net feeds no component, so it has nothing to merge the driver with.
  if (!find_net_group(d, e.pin, b, end, fs, false)) return 0;
  const auto& cc = (*cccomponenthashp[fs])[d].cc;
  hashref cand = d;
  double best = 0;
  for (size_t k = b; k < end; ++k) {
    const hashref x = cc[k].component;
    if (!s.unclustered(x)) continue;
    const double a = s.object_area(x);
    if (cand == d || a < best) {
      cand = x;
      best = a;
    }
  }
  if (cand == d) return 0;
  return s.merge(d, cand) == 1;
}

}  // namespace

int run_level_growth(coarsening_state& s, int (*visit)(coarsening_state&, uint64_t, bool&)) {
  const uint64_t n = s.nets.size();
  const auto order = [&](uint64_t w) { return mlnetsorder == 0 ? w : n - 1 - w; };
  const uint64_t lastnet = n == 0 ? 0 : order(n - 1);
  const double R = mllevelreduction;
  const double objects = mllevelreductionreference == 0 ? double(s.c) : double(s.b + s.c + s.d);
  const int64_t T = int64_t(std::llround(objects * (1.0 / R)));
  auto created = [&] { return int64_t(mlclusters[s.fs].size() - s.first); };
  std::vector<uint64_t> P;
  bool& recording = s.recording;
  recording = true;
  bool phase2 = false;
  size_t F = 0;
  uint64_t k = 0, w = 0;
  int G = 1;
  uint64_t I = n == 0 ? 0 : order(0);
  while (n > 0) {
    if (G == 1) s.refresh_bounds();
    bool counted = true;
    const int result = visit(s, I, counted);
    if (!counted) {
      // A passed-over visit skips the bookkeeping: on with the net after it in the order.
      if (result >= 2) G = 1;
      if (result == 3) {
        if (recording) P.push_back(I);
        s.copy_statistics();
      }
      w = (mlnetsorder == 0 ? I : n - 1 - I) + 1;
      if (w >= n) break;
      I = order(w);
      continue;
    }
    G = result == 1 ? 1 : 0;
    if (G == 1) {
      if (recording) P.push_back(I);
      s.copy_statistics();
    }
    bool end = false, stepped = false;
    int64_t next = -1;
    auto phase2_step = [&] {
      stepped = true;
      if (G != 1) ++k;
      if (k >= P.size()) {
        end = true;
        return;
      }
      next = int64_t(P[F]);
      if (F + 1 >= P.size()) {
        F = 0;
        k = 0;
      } else {
        ++F;
      }
      recording = false;
      phase2 = true;
    };
    const bool early = mlalgorithmtype == 1 && multinetterminateearly == 1 &&
                       uint64_t(created()) == mlfinallevelclustersnum && int64_t(mlfinallevelclustersnum) < T;
    if (recording && (created() >= T || early)) {
      print_info("INFO: Entering Phase II - Expected Number of Multi-Level Clusters Created.\n");
      phase2_step();
    } else if (phase2) {
      phase2_step();
    }
    if (!end && I == lastnet && created() < T) {
      if (recording)
        print_info("INFO: Entering Phase II - Cannot grow Expected number of Clusters (%ld); Not enough Nets with "
                   "Unclustered Objects exist!\n",
                   long(T));
      if (G != 1 && !stepped) ++k;
      if (k >= P.size()) {
        end = true;
      } else {
        phase2 = true;
        recording = false;
        k = 0;
        next = int64_t(P[F]);
        F = 0;
      }
    }
    if (end) break;
    if (next >= 0) {
      I = uint64_t(next);
    } else {
      w = (mlnetsorder == 0 ? I : n - 1 - I) + 1;
      if (w >= n) break;
      I = order(w);
    }
  }
  return int(created());
}

namespace {

int visit_single_counted(coarsening_state& s, uint64_t I, bool& counted) {
  counted = true;
  return visit_single(s, I);
}

// Growth of level L: 1 the level has clusters, -1 none formed, 0 no cluster table above level 0.
int grow_level(coarsening_state& s) {
  const int fs = s.fs;
  if (mlclusters[fs].empty() && s.L > 0) {
    print_error("ERROR: Multi-Level Clusters do not exist - Cannot Grow Multi-Level Clusters at non-zero Level %d\n",
                s.L);
    return 0;
  }
  s.minarea = 0;
  s.minindex = -1;
  s.avgarea = 0;
  s.maxarea = 0;
  avgmlclusterarea = 0;
  if (s.c == 0 && mllevelreductionreference == 0) s.c = s.b;
  s.first = mlclusters[fs].size();
  s.set_bounds();
  begin_mlclusters_level(fs);
  s.lookup = componentmllookuphash[fs] && size_t(s.L) < componentmllookuphash[fs]->levels.size()
                 ? componentmllookuphash[fs]->levels[size_t(s.L)].get()
                 : nullptr;
  const int created = mlalgorithmtype == 1 ? grow_mlclusters_multinet(s) : run_level_growth(s, visit_single_counted);
  s.lookup = nullptr;
  if (created == 0) {
    print_error("ERROR: Level %d, Unable to form any Multi-Level Clusters, please modify the Area Bound Ratio "
                "parameter!\n",
                s.L + 1);
    // The level never held a record: its entry and its lookup level go.
    mlclusterslevels[fs].pop_back();
    if (componentmllookuphash[fs]) {
      componentmllookuphash[fs]->levels.pop_back();
      if (componentmllookuphash[fs]->levels.empty()) componentmllookuphash[fs].reset();
    }
    return -1;
  }
  end_mlclusters_level(fs);
  if (mlareaboundtype == 1)
    print_info("INFO: Level %d, Number of Multi-Level Clusters %lu, Min Area Constraint = %.3f, Max Area Constraint = "
               "%.3f, Avg Multi-Level Cluster Area = %.3f, Level Area Bound Ratio = %.3f\n",
               s.L + 1, (unsigned long)created, s.minbound, s.maxbound, avgmlclusterarea, s.V);
  else
    print_info("INFO: Level %d, Number of Multi-Level Clusters %lu, Max Area Constraint = %.3f, Avg Multi-Level "
               "Cluster Area = %.3f, Level Area Bound Ratio = %.3f\n",
               s.L + 1, (unsigned long)created, s.maxbound, avgmlclusterarea, s.V);
  return 1;
}

// The saturation line of the reduction test.
void saturated(const coarsening_state& s) {
  if (mllevelreductionreference == 0)
    print_optinfo("OPT-INFO: Multi-Level Clusters Extraction Saturated! Level %lu, Current Level Objects %lu "
                  "(mlclusters only) are < mllevelreduction parameter = %.3f!\n",
                  (unsigned long)s.L, (unsigned long)s.c, mllevelreduction);
  else
    print_optinfo("OPT-INFO: Multi-Level Clusters Extraction Saturated! Level %lu, Current Level Objects %lu "
                  "(components, mlclusters, clusters) are < mllevelreduction parameter = %.3f!\n",
                  (unsigned long)s.L, (unsigned long)(s.b + s.c + s.d), mllevelreduction);
}

}  // namespace

void create_mlclusters(const std::vector<net_entry>& nets, int fs) {
  clear_componentmllookuphash(fs);
  std::vector<uint64_t>().swap(mlclusterslevels[fs]);
  clear_mlclusters(fs);
  run_mlclusters_clear_hooks(fs);
  const structural_cluster_tables tables(fs, false);
  const double savedV = mllevelupperareaboundratio;
  coarsening_state s(nets, fs);
  const double invR = 1.0 / mllevelreduction;
  for (s.L = 0;; ++s.L) {
    print_divider_line();
    std::vector<double> areas;
    if (s.L == 0) {
      s.b = get_total_components(fs);
      s.c = 0;
      s.d = get_total_cellgroups(fs);
      totallevel0components = s.b;
      totallevel0cellgroups = s.d;
      design[fs].components.for_each([&](hashref c, auto&) { areas.push_back(component_cell_area(c, fs)); });
    } else {
      design[fs].components.for_each([&](hashref c, auto&) {
        int64_t found = -1;
        if (get_component_mlcluster(c, s.L - 1, found, fs) == -1) areas.push_back(component_cell_area(c, fs));
      });
      for (const mlclusters_record& r : mlclusters[fs]) {
        const double v = (2 - r.utilisation) * r.area;
        if (r.parent != -1 && v > 1e-5) areas.push_back(v);
      }
    }
    // Nothing left to measure: the level cannot reduce anything.
    if (areas.empty()) {
      saturated(s);
      break;
    }
    std::sort(areas.begin(), areas.end());
    const size_t k = areas.size();
    const double ratio = areas.front() > 0 ? areas.back() / areas.front() : INFINITY;
    const double Q1 = areas[k / 4], median = areas[k / 2], Q3 = areas[3 * k / 4];
    const double fence = Q3 + 1.5 * (Q3 - Q1);
    s.V = s.L == 0 ? savedV + (Q1 + Q3) / 2 : savedV + median / ((s.L + 1) * std::sqrt(double(s.L + 1)));
    mllevelupperareaboundratio = s.V;
    mlpartitionexcludelargeobjectslist[fs].clear();
    design[fs].components.for_each([&](hashref c, auto&) {
      const bool large = ratio > 100 && component_cell_area(c, fs) > fence;
      s.considered[c] = large ? 0 : 1;
      if (large && mlpartitionexcludelargeobjects[fs] == 1) mlpartitionexcludelargeobjectslist[fs].push_back(c);
    });
    for (const mlobject& o : mlpartitionfixedobjects[fs])
      if (o.type == MLOBJECT_COMPONENT && design[fs].components.valid(o.component())) s.considered[o.component()] = 0;
    const bool stop = s.L == 0 ? double(s.b) * invR <= 1
                               : (mllevelreductionreference == 0 ? double(s.c) * invR <= 1
                                                                 : double(s.b + s.c + s.d) * invR <= 1);
    if (stop || (mllevelreductionreference == 1 && double(s.b + s.c + s.d) * invR <= 1)) {
      saturated(s);
      break;
    }
    const int grown = grow_level(s);
    if (grown == -1) break;
    if (grown == 0) {
      clear_mlclusters(fs);
      std::vector<uint64_t>().swap(mlclusterslevels[fs]);
    }
    const uint64_t created = mlclusters[fs].size() - s.first;
    print_info("INFO: Extracted %lu Multi-Level Clusters at Level %lu.\n", (unsigned long)created, (unsigned long)s.L);
    if (created <= uint64_t(std::max(mlsaturation, 0))) {
      print_optinfo("OPT-INFO: Multi-Level Clusters Extraction Saturated! Level %lu Multi-Level Clusters %lu are <= to "
                    "Saturation Value = %d!\n",
                    (unsigned long)s.L, (unsigned long)created, mlsaturation);
      break;
    }
    get_level_objects(s.L, s.b, s.c, s.d, fs);
    print_info("INFO: Level %lu, %lu Components, %lu Multi-Level Clusters, %lu Clusters, %lu Total.\n",
               (unsigned long)(s.L + 1), (unsigned long)s.b, (unsigned long)s.c, (unsigned long)s.d,
               (unsigned long)(s.b + s.c + s.d));
    // The records of the levels below were sized when their level was built and are not
    // touched since.
    init_mlclusters_parameters(fs, s.first);
    if (s.b + s.c + s.d < mlfinallevelclustersnum) break;
  }
  init_mlclusters_parameters(fs);
  if (mlflatten == 1) {
    if (mlflattentype == 0)
      flatten_mlclusters_simple(fs);
    else
      flatten_mlclusters(fs);
    plmlclustersflattened[fs] = 1;
  }
  mllevelupperareaboundratio = savedV;
  plmlclustersexist[fs] = plmodulecellgroups[fs] == 0 ? 1 : 2;
  clear_mlclusters_multinet_state();
}
