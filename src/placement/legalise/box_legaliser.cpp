#include "placement/legalise/box_legaliser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>

#include "netlist/design/design_state.h"
#include "netlist/design/fptree.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/legalise/box_costing.h"
#include "placement/legalise/container_modules.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"
#include "placement/run_clock.h"
#include "shell/messages.h"

namespace {

// The clustered global placement states: QP, multi-level QP and global clustered placement.
constexpr int STATE_QPCLUSTERED = 10, STATE_GPCLUSTERED = 12;

// Whole sites or rows of a length: rounded to the nearest, or up (a hair of rounding error in
// a product such as 50 x 0.1 does not make one more).
double snap_nearest(double v, double unit) { return unit > 0 ? unit * std::round(v / unit) : v; }
double snap_up(double v, double unit) { return unit > 0 ? unit * std::ceil(v / unit - 1e-9) : v; }

hashref cluster_module(uint64_t k) { return hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}; }

bool has_members(const mlclusters_record& r) { return !r.empty(); }

}  // namespace

std::vector<box_region> cellgroup_box_regions(int fs) {
  std::vector<box_region> out;
  if (fptreesize() == 2) {
    box_region b;
    b.name = "core";
    b.region = core_region(fs);
    out.push_back(b);
    return out;
  }
  for (const container_region& c : containers_of(fs)) {
    box_region b;
    b.module = c.module;
    b.container = true;
    b.name = design[fs].modules.name(c.module);
    b.region = c.region;
    out.push_back(b);
  }
  return out;
}

std::string cluster_name(uint64_t k, int fs) {
  if (k >= level0cellgrouplist.size()) return "";
  const plmodule_record& r = plmodule(fs, cluster_module(k));
  return level0cellgrouplist[k] < r.cellgroups.size() ? r.cellgroups[level0cellgrouplist[k]].name : "";
}

std::string cluster_box_name(const cluster_boxes& b, uint64_t id, int fs) {
  if (id < b.clusters) return cluster_name(id, fs);
  if (id - b.clusters >= b.relatives.size()) return "";
  const auto [k, g] = b.relatives[id - b.clusters];
  const plmodule_record& r = plmodule(fs, cluster_module(k));
  return g < r.cellgroups.size() ? r.cellgroups[g].name : "";
}

std::vector<hashref> cluster_box_cells(const cluster_boxes& b, uint64_t id, int fs) {
  std::vector<hashref> out;
  const auto members = [&](uint64_t k, uint64_t g) -> const std::vector<hashref>& {
    static const std::vector<hashref> none;
    const plmodule_record& r = plmodule(fs, cluster_module(k));
    return g < r.cellgroups.size() ? r.cellgroups[g].members : none;
  };
  if (id >= b.clusters) {
    if (id - b.clusters >= b.relatives.size()) return out;
    const auto [k, g] = b.relatives[id - b.clusters];
    out = members(k, g);
  } else {
    out = cellgroup_cluster_cells(id, fs);
    // The relatives are listed by cluster number.
    const auto range = std::equal_range(b.relatives.begin(), b.relatives.end(), std::make_pair(id, uint64_t(0)),
                                        [](const auto& a, const auto& c) { return a.first < c.first; });
    std::vector<hashref> own;
    for (auto it = range.first; it != range.second; ++it) {
      const std::vector<hashref>& m = members(it->first, it->second);
      own.insert(own.end(), m.begin(), m.end());
    }
    std::sort(own.begin(), own.end());
    out.erase(std::remove_if(out.begin(), out.end(),
                             [&](hashref c) { return std::binary_search(own.begin(), own.end(), c); }),
              out.end());
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// The placed relatives of cluster k (level-0 group g) laid into the cluster's array
// (stack_cluster_relatives). The box becomes the extent of them all; false (nothing recorded)
// when it is taller than the region's `rows` or a relative is organised otherwise.
bool stack_relatives(uint64_t k, uint64_t g, int fs, uint64_t rows, cluster_boxes& b, double& w, double& h) {
  std::vector<relative_slot> slots;
  double bw = w, top = h;
  if (!stack_cluster_relatives(k, g, fs, slots, bw, top)) return false;
  if (plsite.height > 0 && top > double(rows) * plsite.height + 1e-9) return false;
  for (const relative_slot& s : slots) b.stacked.push_back(stacked_relative{k, s.group, s.rows, s.dx});
  w = bw;
  h = top;
  return true;
}

}  // namespace

uint64_t create_cluster_vectors_XY_and_WH(int fs, const box_region& region, cluster_boxes& b, bool relativeboxes,
                                          bool stack) {
  b = cluster_boxes{};
  const uint64_t total = totalindexedgroups;
  b.clusters = total;
  std::vector<double> WH;
  if (get_clusters_WH(WH, fs) != 0) return 0;
  std::vector<double> halox(total, 0.0), haloy(total, 0.0);
  const double sw = plsite.width, sh = plsite.height, cx = corexoffset[fs], cy = coreyoffset[fs];
  const bool preplaced = plmodulecellgroupspreplacementBBs[fs] != 0;
  std::vector<double> xs, ys, ws, hs;
  // One box at its snapped corner: the halo margins, the core, the vectors.
  auto add = [&](uint64_t id, double x, double y, double w, double h) {
    if (clustershalos == 1) {
      const double dx = snap_up(clustershalostype == 0 ? w * hhalo : hhalo, sw);
      const double dy = snap_up(clustershalostype == 0 ? h * vhalo : vhalo, sh);
      halox[id] = dx;
      haloy[id] = dy;
      x -= dx;
      y -= dy;
      w += 2 * dx;
      h += 2 * dy;
      // Inside the core; a box larger than the core ends at its right or top edge.
      if (x < cx) x = snap_nearest(cx, sw);
      if (x + w > cx + coreareax[fs]) x = snap_nearest(cx + coreareax[fs] - w, sw);
      if (y < cy) y = cy;
      if (y + h > cy + coreareay[fs]) y = cy + snap_nearest(coreareay[fs] - h, sh);
    }
    xs.push_back(x);
    ys.push_back(y);
    ws.push_back(w);
    hs.push_back(h);
    b.v.boxes.push_back(id);
  };
  for (uint64_t k = 0; k < total; ++k) {
    const hashref m = cluster_module(k);
    // Each container legalises the clusters of its own modules only.
    if (region.container && !(legalisation_container(fs, m) == region.module)) continue;
    const plmodule_record& r = plmodule(fs, m);
    const uint64_t g = level0cellgrouplist[k];
    if (g >= r.cellgroups.size()) continue;
    double x = 0, y = 0;
    cellgroup_cluster_point(k, {}, fs, x, y);
    const bool boxed = preplaced && g < r.cellgrouppreplacementBBs.size();
    if (boxed) {
      x += r.cellgrouppreplacementBBs[g].x;
      y += r.cellgrouppreplacementBBs[g].y;
    }
    double w = WH[k], h = WH[total + k];
    const double blockw = w, blockh = h;  // as the global placement sized the cluster
    // A pre-placement box holds its whole cluster; else, with the relatives in boxes of their
    // own, each box holds what its array covers.
    if (relativeboxes && !preplaced) cellgroup_block_WH(k, g, fs, w, h);
    // A global clustered placement costs every cell of a cluster at its block and leaves the
    // relatives' origins where an earlier Phase I put them: the relatives then go into their
    // cluster's box, on the rows its y stride leaves free.
    const bool atcluster = placementstate[fs] >= STATE_QPCLUSTERED && placementstate[fs] <= STATE_GPCLUSTERED;
    if (relativeboxes && stack && !preplaced && atcluster && stack_relatives(k, g, fs, region.region.count, b, w, h)) {
      // The relatives widen and heighten the box beyond the block the global placement placed:
      // it starts centred where the block was, not grown from its corner.
      x -= (w - blockw) / 2;
      y -= (h - blockh) / 2;
      add(k, snap_nearest(x, sw), cy + snap_nearest(y - cy, sh), std::max(sw, snap_nearest(w, sw)),
          std::max(sh, snap_nearest(h, sh)));
      continue;
    }
    add(k, snap_nearest(x, sw), cy + snap_nearest(y - cy, sh), std::max(sw, snap_nearest(w, sw)),
        std::max(sh, snap_nearest(h, sh)));
    if (!relativeboxes || preplaced) continue;
    // Relatives that do not fit their cluster's box start at its corner, to be legalised beside it.
    for (uint64_t d : get_cluster_groups(g, m, fs)) {
      if (d == g || r.cellgroups[d].rows < 1 || r.cellgroups[d].columns < 1) continue;
      cellgroup_block_corner(k, atcluster ? g : d, fs, x, y);
      cellgroup_block_WH(k, d, fs, w, h);
      halox.push_back(0);
      haloy.push_back(0);
      b.relatives.emplace_back(k, d);
      add(total + b.relatives.size() - 1, snap_nearest(x, sw), cy + snap_nearest(y - cy, sh),
          std::max(sw, snap_nearest(w, sw)), std::max(sh, snap_nearest(h, sh)));
    }
  }
  b.halo = halox;
  b.halo.insert(b.halo.end(), haloy.begin(), haloy.end());
  b.v.positions = xs;
  b.v.positions.insert(b.v.positions.end(), ys.begin(), ys.end());
  b.v.sizes = ws;
  b.v.sizes.insert(b.v.sizes.end(), hs.begin(), hs.end());
  return b.v.size();
}

void set_clusters_origin_from_clusterXY_vectors(int fs, const cluster_boxes& b, const std::vector<double>& XY) {
  const uint64_t n = b.v.size(), ids = b.halo.size() / 2;
  const bool preplaced = plmodulecellgroupspreplacementBBs[fs] != 0;
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t id = b.v.boxes[i];
    double x = XY[i] + (id < ids ? b.halo[id] : 0), y = XY[n + i] + (id < ids ? b.halo[ids + id] : 0);
    if (id >= b.clusters) {
      if (id - b.clusters < b.relatives.size()) {
        const auto [k, g] = b.relatives[id - b.clusters];
        set_cellgroup_block_corner(k, g, fs, std::max(x, corexoffset[fs]), y);
      }
      continue;
    }
    const plmodule_record& r = plmodule(fs, cluster_module(id));
    const uint64_t g = level0cellgrouplist[id];
    if (preplaced && g < r.cellgrouppreplacementBBs.size()) {
      x -= r.cellgrouppreplacementBBs[g].x;
      y -= r.cellgrouppreplacementBBs[g].y;
    }
    set_cellgroup_cluster_corner(id, fs, std::max(x, corexoffset[fs]), y);
  }
}

std::vector<uint64_t> box_scope_mlclusters(int fs) {
  const auto& all = mlclusters[fs];
  std::vector<uint64_t> out;
  for (uint64_t m = 0; m < all.size(); ++m)
    if (all[m].parent < 0) out.push_back(m);
  return out;
}

void mlcluster_box(uint64_t m, int fs, double& x, double& y, double& w, double& h) {
  const mlclusters_record& r = mlclusters[fs][m];
  const bool overlap = mlclustersallowableoverlap == 1;
  w = snap_up(overlap ? r.width * (1 - vmlclusteroverlap) : r.width, plsite.width);
  h = snap_up(overlap ? r.height * (1 - hmlclusteroverlap) : r.height, plsite.height);
  // Neighbours may then overlap the cluster by up to the fractions on every side alike.
  x = overlap ? r.x + (r.width - w) / 2 : r.x;
  y = overlap ? r.y + (r.height - h) / 2 : r.y;
}

uint64_t create_mlcluster_vectors_XY_and_WH(int fs, const std::vector<uint64_t>& list, mrhc_vectors& v) {
  v = mrhc_vectors{};
  std::vector<double> xs, ys, ws, hs;
  for (uint64_t m : list) {
    if (m >= mlclusters[fs].size() || !has_members(mlclusters[fs][m])) continue;
    double x, y, w, h;
    mlcluster_box(m, fs, x, y, w, h);
    xs.push_back(x);
    ys.push_back(y);
    ws.push_back(w);
    hs.push_back(h);
    v.boxes.push_back(m);
  }
  v.positions = xs;
  v.positions.insert(v.positions.end(), ys.begin(), ys.end());
  v.sizes = ws;
  v.sizes.insert(v.sizes.end(), hs.begin(), hs.end());
  return v.size();
}

void move_mlcluster_members(uint64_t m, double dx, double dy, int fs) { shift_mlcluster_members(m, dx, dy, fs); }

void set_mlclusters_origin_from_mlclusterXY_vectors(int fs, const mrhc_vectors& v, const std::vector<double>& XY) {
  const uint64_t n = v.size();
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t m = v.boxes[i];
    mlclusters_record& r = mlclusters[fs][m];
    double bx, by, w, h;
    mlcluster_box(m, fs, bx, by, w, h);
    // The box's offset from its cluster's origin is kept, so an unmoved box writes back the
    // origin it was made from.
    const double x = XY[i] - (bx - r.x), y = XY[n + i] - (by - r.y);
    const double dx = x - r.x, dy = y - r.y;
    r.x = x;
    r.y = y;
    if (dx != 0 || dy != 0) move_mlcluster_members(m, dx, dy, fs);
  }
}

void move_mlclusters_within_specified_area(const std::vector<uint64_t>& list, int fs, double xl, double yl, double xh,
                                           double yh) {
  for (uint64_t m : list) {
    if (m >= mlclusters[fs].size()) continue;
    mlclusters_record& r = mlclusters[fs][m];
    if (!has_members(r)) continue;
    if (r.width > xh - xl) {
      print_warning("WARNING: Multi-Level Cluster %s width (%.3lf) is larger than the specified area width (%.3lf) - "
                    "Nothing to do.\n",
                    r.name.c_str(), r.width, xh - xl);
      continue;
    }
    if (r.height > yh - yl) {
      print_warning("WARNING: Multi-Level Cluster %s height (%.3lf) is larger than the specified area height(%.3lf) - "
                    "Nothing to do.\n",
                    r.name.c_str(), r.height, yh - yl);
      continue;
    }
    double x = r.x, y = r.y;
    if (xl > x)
      x = xl;
    else if (x + r.width > xh)
      x = xh - r.width;
    if (yl > y)
      y = yl;
    else if (y + r.height > yh)
      y = yh - r.height;
    if (x == r.x && y == r.y) continue;
    const double dx = x - r.x, dy = y - r.y;
    r.x = x;
    r.y = y;
    move_mlcluster_members(m, dx, dy, fs);
    print_info("INFO: Move Multi-Level Cluster %s to (x y) (%.3lf %.3lf) to placed inside (%.3lf, %.3lf)-(%.3lf, "
               "%.3lf) area\n",
               r.name.c_str(), x, y, xl, yl, xh, yh);
  }
}

void sort_box_vectors(mrhc_vectors& v, int sorttype) {
  if (v.size() < 2) return;
  if (sorttype == 0)
    quicksort_MRHC_iterative(0, v.size() - 1, v);
  else if (sorttype == 1)
    quicksort_MRHC_by_area_iterative(0, v.size() - 1, v);
}

namespace {

// The selected orders of the boxes over the region of the step's rows, each costed by `costing`;
// the best order's corners go to `best` (an earlier order keeps a tie). Order 0 in the choice
// when none placed every box.
template <class Name>
box_order_choice run_box_orders_2D(int fs, int order, const legal_region& g, const mrhc_vectors& v, const char* what,
                                   Name name, box_costing& costing, std::vector<double>& best,
                                   const char* boxkind = nullptr) {
  box_order_choice kept;
  kept.cost = costing.initial();
  // A failed order is an error only when no order succeeds.
  ErrorDeferral rejected;
  for (int o = 1; o <= 3; ++o) {
    if (order != 0 && order != o) continue;
    build_region_subrows(fs, g);
    tempXY = v.positions;
    costing.begin_order();
    uint64_t failed = 0;
    const double D = o == 1   ? legalise_MRHC_2D_increasing_order(v, g.first, g.count, g.x0, failed, fs)
                     : o == 2 ? legalise_MRHC_2D_decreasing_order(v, g.first, g.count, g.x0, failed, fs)
                              : legalise_MRHC_2D_centre_outwards_order(v, g.first, g.count, g.x0, failed, fs);
    if (D == -1.0) {
      print_error("ERROR: %s BBs %s Selection Order Legalisation Failed!\n", what, legalisation_order_name(o));
      print_error("ERROR: Unable to Legalise %s %s!\n", boxkind ? boxkind : what, name(v.boxes[failed]).c_str());
    } else {
      const double cost = costing.order_cost(D);
      print_info("INFO: %s BBs %s Selection Order Legalisation Cost: %.3lf%s\n", what, legalisation_order_name(o), cost,
                 costing.label());
      if (costing.better(cost, kept.cost)) {
        best = tempXY;
        kept = box_order_choice{o, D, cost};
        costing.keep_order();
      }
    }
    costing.undo_order();
    std::vector<double>().swap(tempXY);
    clear_hyperrows(fs);
    free_lgdensitybins(fs);
  }
  if (kept.order == 0) {
    rejected.publish();
    return box_order_choice{};
  }
  rejected.demote();
  costing.finish(v, best, kept.cost);
  return kept;
}

}  // namespace

bool legalise_cluster_boxes(int fs, const cluster_box_runner& run, const box_costing* totals, bool relativeboxes) {
  const clock_t start = clock();
  print_info("INFO: Starting Cluster BBs Legalisation...:\n");
  init_componentclusterindexhash(fs);
  create_componentclusterindexhash(fs);
  // The origins before legalisation: the descendants follow their group by the difference.
  set_clusters_constraints_as_cluster_parameters(fs);
  double totalcost = 0, totaldisplacement = 0;
  uint64_t legal = 0;
  bool failed = false;
  // The relatives legalised in boxes of their own, with their legal origins, and those laid into
  // their cluster's box, at their rows on its array: they do not follow their level-0 group's move.
  struct written_group {
    cellgroup_record* g;
    double originx;
    int originy;
  };
  std::vector<written_group> written;
  for (const box_region& c : cellgroup_box_regions(fs)) {
    const clock_t cstart = clock();
    print_divider_line();
    print_optinfo("OPT-INFO: Starting Cluster BB Legalisation...:\n");
    print_info("INFO: Physical Container: %s \n", c.name.c_str());
    if (lgdensitymodeflag == 1)
      set_lgdensitybins_dimensions(fs, c.region.width, double(c.region.count) * plsite.height);
    cluster_boxes b;
    const uint64_t n = create_cluster_vectors_XY_and_WH(fs, c, b, relativeboxes);
    sort_box_vectors(b.v, clustersorttype);
    // Clusters, not boxes: a cluster's relatives may have boxes of their own.
    const uint64_t clusters = n - b.relatives.size();
    print_info("INFO: Clusters Number: %lu\n", (unsigned long)clusters);
    if (n > 0) {
      std::vector<double> best;
      // An order that fails is an error only when every way fails: the container keeps the best.
      ErrorDeferral rejected;
      box_order_choice kept = run(c, b, best);
      // Taller boxes pack less well into few rows: the relatives then try boxes of their own.
      if (kept.order == 0 && !b.stacked.empty()) {
        print_info("INFO: Clusters with their Relatives Cannot Be Legalised - Legalising Relatives in BBs of their "
                   "Own.\n");
        create_cluster_vectors_XY_and_WH(fs, c, b, relativeboxes, false);
        sort_box_vectors(b.v, clustersorttype);
        kept = run(c, b, best);
      }
      if (kept.order == 0) {
        rejected.publish();
        print_error("ERROR: Cluster BB Legalisation Failed.\n");
        failed = true;
      } else {
        rejected.demote();
        set_clusters_origin_from_clusterXY_vectors(fs, b, best);
        for (const auto& [k, g] : b.relatives) {
          cellgroup_record& r = plmodule(fs, cluster_module(k)).cellgroups[g];
          written.push_back(written_group{&r, r.originx, r.originy});
        }
        for (const stacked_relative& s : b.stacked) {
          std::vector<cellgroup_record>& groups = plmodule(fs, cluster_module(s.cluster)).cellgroups;
          const cellgroup_record& root = groups[level0cellgrouplist[s.cluster]];
          written.push_back(written_group{&groups[s.group], root.originx + s.dx, root.originy + s.rows});
        }
        totalcost += kept.cost;
        totaldisplacement += kept.displacement;
        legal += clusters;
        print_info("INFO: Clusters Best Displacement Cost: %.3lf\n", kept.displacement);
        if (totals) totals->print_best_wirelength();
        print_info("INFO: Clusters Selection Best Order: %s\n", legalisation_order_name(kept.order));
        print_report("REPORT: CPU Time = %.3f sec\n", seconds_since(cstart));
      }
    }
    print_optinfo("OPT-INFO: Cluster BB Legalisation Complete.\n");
    print_divider_line();
  }
  shift_clusters_relative_groups_origins(fs);
  for (const written_group& w : written) {
    w.g->originx = w.originx;
    w.g->originy = w.originy;
  }
  set_clusters_constraints_as_cluster_parameters(fs);
  clear_componentclusterindexhash();
  clear_level0grouplists();
  print_info("INFO: Legalisation Complete.\n");
  if (totals) print_info("INFO: Total Cost of Clusters in the Design: %.3lf%s\n", totalcost, totals->label());
  print_info("INFO: Total Displacement Cost of Clusters in Design: %.3lf\n", totaldisplacement);
  if (totals) print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  print_info("INFO: Total Legal Clusters: %lu\n", (unsigned long)legal);
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(fs));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
  return !failed;
}

bool legalise_clusters_2D(int fs, int order) {
  box_costing costing(fs);
  return legalise_cluster_boxes(
      fs,
      [fs, order, &costing](const box_region& c, cluster_boxes& b, std::vector<double>& best) {
        costing.carry(b.v, 1, [&b, fs](uint64_t id) { return cluster_box_cells(b, id, fs); });
        return run_box_orders_2D(fs, order, c.region, b.v, "Cluster",
                                 [&b, fs](uint64_t id) { return cluster_box_name(b, id, fs); }, costing, best);
      },
      &costing, true);
}

bool legalise_mlcluster_boxes(int fs, const char* startline, const mlcluster_box_runner& run,
                              const std::function<void(const mrhc_vectors&, const std::vector<uint64_t>&)>& written,
                              const box_costing* totals, const std::vector<uint64_t>* list) {
  const clock_t start = clock();
  print_info("%s", startline);
  const legal_region g = core_region(fs);
  if (lgdensitymodeflag == 1) set_lgdensitybins_dimensions(fs, coreareax[fs], coreareay[fs]);
  const std::vector<uint64_t> scope = list ? *list : box_scope_mlclusters(fs);
  mrhc_vectors v;
  const uint64_t n = create_mlcluster_vectors_XY_and_WH(fs, scope, v);
  sort_box_vectors(v, mlclustersorttype);
  print_info("INFO: Multi-level Clusters Number: %lu\n", (unsigned long)n);
  box_order_choice kept;
  if (n > 0) {
    std::vector<double> best;
    kept = run(g, v, best);
    if (kept.order == 0) {
      print_error("ERROR: Multi-level Cluster BB Legalisation Failed.\n");
    } else {
      set_mlclusters_origin_from_mlclusterXY_vectors(fs, v, best);
      print_info("INFO: Multi-level Clusters Best Displacement Cost: %.3lf\n", kept.displacement);
      if (totals) totals->print_best_wirelength();
      print_info("INFO: Multi-level Clusters Selection Best Order: %s\n", legalisation_order_name(kept.order));
      print_report("REPORT: CPU Time = %.3f sec\n", seconds_since(start));
      if (written) written(v, scope);
    }
  }
  print_info("INFO: Legalisation Complete.\n");
  if (totals)
    print_info("INFO: Total Cost of Multi-level Clusters in the Design: %.3lf%s\n", kept.cost, totals->label());
  print_info("INFO: Total Displacement Cost of Multi-level Clusters in Design: %.3lf\n", kept.displacement);
  if (totals) print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  print_info("INFO: Total Legal Multi-level Clusters: %lu\n", (unsigned long)(kept.order ? n : 0));
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(fs));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
  return n == 0 || kept.order != 0;
}

bool legalise_mlclusters_2D(int fs, int order, const std::vector<uint64_t>* list) {
  box_costing costing(fs);
  return legalise_mlcluster_boxes(
      fs, "INFO: Starting Multi-level Cluster BBs Legalisation...:\n",
      [fs, order, &costing](const legal_region& g, const mrhc_vectors& v, std::vector<double>& best) {
        mrhc_vectors carried = v;
        costing.carry(carried, 2);
        return run_box_orders_2D(fs, order, g, carried, "Multi-level Cluster",
                                 [fs](uint64_t m) { return mlclusters[fs][m].name; }, costing, best);
      },
      [fs](const mrhc_vectors&, const std::vector<uint64_t>& scope) {
        print_info("INFO: Adjust Multi-Level Clusters exceeding Core Area\n");
        move_mlclusters_within_specified_area(scope, fs, corexoffset[fs], coreyoffset[fs],
                                              corexoffset[fs] + coreareax[fs], coreyoffset[fs] + coreareay[fs]);
      },
      &costing, list);
}

std::vector<uint64_t> mlcluster_immediate_members(uint64_t m, int fs) {
  std::vector<uint64_t> out;
  const auto& all = mlclusters[fs];
  if (m >= all.size()) return out;
  for (uint64_t k : all[m].mlcluster_members())
    if (k < all.size() && all[k].width * all[k].height > 0) out.push_back(k);
  return out;
}

legal_region mlcluster_region(uint64_t m, int fs) {
  const mlclusters_record& r = mlclusters[fs][m];
  const double sh = plsite.height, cy = coreyoffset[fs];
  // Rows rounded to the nearest could reach half a row past the box; a member legalised there
  // and then pulled back inside would land on its neighbour.
  const double lo = sh > 0 ? std::ceil((r.y - cy) / sh - 1e-9) : 0;
  const double hi = sh > 0 ? std::floor((r.y + r.height - cy) / sh + 1e-9) : 0;
  legal_region g;
  g.x0 = snap_to_site(r.x, fs, site_snap::up);
  g.width = std::max(0.0, r.x + r.width - g.x0);
  g.first = std::min<uint64_t>(uint64_t(std::max(0.0, lo)), rownum(fs));
  g.count = hi > lo ? std::min<uint64_t>(uint64_t(hi - std::max(0.0, lo)), rownum(fs) - g.first) : 0;
  return g;
}

bool legalise_mlcluster_mlclusters_members_2D(uint64_t m, int fs, int order) {
  const clock_t start = clock();
  if (m >= mlclusters[fs].size()) return false;
  const std::string name = mlclusters[fs][m].name;
  const char* nm = name.c_str();
  print_info("INFO: Starting Multi-level Cluster BBs Legalisation of Multi-level Cluster %s...:\n", nm);
  const legal_region g = mlcluster_region(m, fs);
  const double bx = mlclusters[fs][m].x, by = mlclusters[fs][m].y;
  const double bw = mlclusters[fs][m].width, bh = mlclusters[fs][m].height;
  if (lgdensitymodeflag == 1) set_lgdensitybins_dimensions(fs, bw, bh);
  const std::vector<uint64_t> list = mlcluster_immediate_members(m, fs);
  mrhc_vectors v;
  const uint64_t n = create_mlcluster_vectors_XY_and_WH(fs, list, v);
  sort_box_vectors(v, mlclustersorttype);
  print_info("INFO: Multi-level Clusters of Multilevel Cluster %s Number: %lu\n", nm, (unsigned long)n);
  box_order_choice kept;
  box_costing costing(fs);
  if (n > 0) {
    const std::string what = "Multi-level Cluster " + name;
    std::vector<double> best;
    mrhc_vectors carried = v;
    costing.carry(carried, 2);
    kept = run_box_orders_2D(fs, order, g, carried, what.c_str(), [fs](uint64_t k) { return mlclusters[fs][k].name; },
                             costing, best, "Multi-level Cluster");
    if (kept.order == 0) {
      print_error("ERROR: Multi-level Cluster %s BB Legalisation Failed.\n", nm);
    } else {
      set_mlclusters_origin_from_mlclusterXY_vectors(fs, v, best);
      print_info("INFO: Multi-level Clusters of Multi-level Cluster %s Best Displacement Cost: %.3lf\n", nm,
                 kept.displacement);
      costing.print_best_wirelength();
      print_info("INFO: Multi-level Clusters Selection Best Order: %s\n", legalisation_order_name(kept.order));
      print_report("REPORT: CPU Time = %.3f sec\n", seconds_since(start));
    }
  }
  const bool ok = n == 0 || kept.order != 0;
  print_info("INFO: Legalisation of Multi-level Clusters of Multi-level Cluster %s Complete.\n", nm);
  // The two labels name the cluster differently.
  if (costing.timing())
    print_info("INFO: Total Cost of Multi-level Clusters of Multilevel Cluster %s: %.3lf (All-Pin Negative "
               "Slack)\n",
               nm, kept.cost);
  else
    print_info("INFO: Total Cost of Multi-level Clusters of Multi-level Cluster %s: %.3lf (Weighted "
               "Displacement/HPWL cost)\n",
               nm, kept.cost);
  print_info("INFO: Total Displacement Cost of Multi-level Clusters of Multi-level Cluster %s: %.3lf\n", nm,
             kept.displacement);
  print_info("INFO: Total HPWL: %.3lf\n", THPWL);
  print_info("INFO: Total Legal Multi-level Clusters: %lu\n", (unsigned long)(kept.order ? n : 0));
  print_info("INFO: Total Placement Rows: %lu\n", (unsigned long)rownum(fs));
  print_report("REPORT: Legalisation Total CPU Time: %.3f sec\n", seconds_since(start));
  if (ok && n > 0) {
    print_info("INFO: Adjust Multi-Level Clusters exceeding Multi-level Cluster area\n");
    move_mlclusters_within_specified_area(list, fs, bx, by, bx + bw, by + bh);
  }
  return ok;
}
