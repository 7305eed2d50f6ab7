#include "placement/clustering/mlcluster_boxes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "netlist/design/design_state.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

double core_aspect(int fs) { return coreareay[fs] > 0 ? coreareax[fs] / coreareay[fs] : 1.0; }

bool levels_exist(int fs, const char* what) {
  if (!mlclusterslevels[fs].empty()) return true;
  print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot %s!\n", what);
  return false;
}

// The width and height of one member as the box must hold it.
void member_size(const mlobject& m, int fs, double& w, double& h) {
  w = h = 0;
  if (m.type == MLOBJECT_COMPONENT) {
    const hashref c = m.component();
    if (!design[fs].components.valid(c)) return;
    const hashref lc = design[fs].components[c].libcell;
    if (const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot)) {
      w = cell->width;
      h = cell->height;
    }
  } else if (m.type == MLOBJECT_MLCLUSTER) {
    if (m.id.first < mlclusters[fs].size()) {
      w = mlclusters[fs][m.id.first].width;
      h = mlclusters[fs][m.id.first].height;
    }
  } else if (m.type == MLOBJECT_SDP) {
    const auto& groups = plmodule(fs, m.module()).cellgroups;
    if (m.id.group >= groups.size() || groups[m.id.group].members.empty()) return;
    const int64_t k = get_componentclusterindex(groups[m.id.group].members.front());
    const uint64_t n = sclusterWH.size() / 2;
    if (k >= 0 && uint64_t(k) < n) {
      w = sclusterWH[uint64_t(k)];
      h = sclusterWH[n + uint64_t(k)];
    }
  }
}

// Steps 4 to 6 of a sizing: raised to the members, cut to whole rows and sites, tested.
int finish_box(uint64_t index, double W, double H, int fs) {
  mlclusters_record& r = mlclusters[fs][index];
  for (const mlobject& m : r.members) {
    double w = 0, h = 0;
    member_size(m, fs, w, h);
    W = std::max(W, w);
    H = std::max(H, h);
  }
  // Whole rows and sites; a size that is a whole number of them stays one despite rounding.
  if (plsite.height > 0) H = std::floor(H / plsite.height + 1e-9) * plsite.height;
  if (plsite.width > 0) W = std::floor(W / plsite.width + 1e-9) * plsite.width;
  const double u = W > 0 && H > 0 ? r.area / (W * H) : std::numeric_limits<double>::infinity();
  // Only a negative area or target utilisation gives a utilisation below the minimum.
  if (!(u >= 0)) {
    print_error("ERROR: Specified Multi-Level Cluster (MLC%lu) physical parameters violate MIN utilisation (0.005%%)!\n",
                (unsigned long)index);
    return 1;
  }
  r.width = W;
  r.height = H;
  r.utilisation = u;
  return 0;
}

bool empty_box(mlclusters_record& r) {
  if (r.area != 0) return false;
  r.width = r.height = 0;
  r.utilisation = coreutilisation;
  return true;
}

}  // namespace

int init_mlclusters_parameters(int fs) { return init_mlclusters_parameters(fs, 0); }

int init_mlclusters_parameters(int fs, uint64_t from) {
  if (!levels_exist(fs, "Initialise Multi-Level Clusters Physical Parameters")) return -1;
  auto& all = mlclusters[fs];
  const double u = coreutilisation, ar = core_aspect(fs);
  for (uint64_t i = from; i < all.size(); ++i) {
    mlclusters_record& r = all[i];
    r.x = r.y = 0;
    r.placed = 0;
    r.name = "MLC" + std::to_string(i);
    std::vector<mlclusters_port_record>().swap(r.ports);
    r.width = r.height = 0;
    if (empty_box(r)) continue;
    finish_box(i, std::sqrt(r.area / u * ar), std::sqrt(r.area / u / ar), fs);
  }
  return 0;
}

int set_mlcluster_BB_size(uint64_t index, int hgiven, int wgiven, int argiven, int ugiven, double height,
                          double width, double aspectratio, double utilisation, int fs) {
  mlclusters_record& r = mlclusters[fs][index];
  if ((hgiven && height == 0) || (!hgiven && wgiven && width == 0)) return 0;
  if (empty_box(r)) return 0;
  const double A = r.area, car = core_aspect(fs);
  double H = 0, W = 0;
  if (hgiven) {
    H = height;
    W = wgiven ? width : argiven ? aspectratio * H : ugiven ? (A / utilisation) / H : car * H;
  } else if (wgiven) {
    W = width;
    H = argiven ? W / aspectratio : ugiven ? (A / utilisation) / W : W / car;
  } else {
    const double u = ugiven ? utilisation : coreutilisation, ar = argiven ? aspectratio : car;
    H = std::sqrt(A / u / ar);
    W = std::sqrt(ar * A / u);
  }
  return finish_box(index, W, H, fs);
}

int update_mlcluster_BB_size(uint64_t index, int fs) {
  mlclusters_record& r = mlclusters[fs][index];
  if (r.area < 1 && r.placed) {
    r.x = r.y = 0;
    r.placed = 0;
  }
  if (empty_box(r)) return 0;
  const double ar = r.width > 0 && r.height > 0 ? r.width / r.height : core_aspect(fs);
  const double u = r.utilisation > 0 && std::isfinite(r.utilisation) ? r.utilisation : coreutilisation;
  const double q = r.area / u;
  finish_box(index, std::sqrt(q * ar), std::sqrt(q / ar), fs);
  return 0;
}

int update_mlclusters_width_height(int fs) {
  if (!levels_exist(fs, "Update Multi-Level Clusters Width, Height Parameters")) return -1;
  const double ar = core_aspect(fs);
  for (mlclusters_record& r : mlclusters[fs]) {
    r.width = std::sqrt(r.area * ar / coreutilisation);
    r.height = std::sqrt(r.area / (coreutilisation * ar));
  }
  return 0;
}

int restore_mlclusters_width_height(int fs) {
  if (!levels_exist(fs, "Restore Multi-Level Clusters Width, Height Parameters")) return -1;
  const double ar = core_aspect(fs);
  for (mlclusters_record& r : mlclusters[fs]) {
    r.width = std::sqrt(r.area * ar);
    r.height = r.width / ar;
  }
  return 0;
}

bool convert_location_reference(int reference, double W, double H, double& x, double& y) {
  const int P = placementlocationreference;
  if (P != 0 && P != 1) {
    print_error("ERROR: Invalid Multi-Level Cluster LocationRef!\n");
    return false;
  }
  if (reference != P) {
    const double s = P == 0 ? -0.5 : 0.5;
    x += s * W;
    y += s * H;
  }
  return true;
}

void keep_box_inside_core(int reference, double W, double H, double& x, double& y, const std::string& warn, int fs) {
  // The core's own frame: a DEF core need not start at 0.
  const double x0 = corexoffset[fs], y0 = coreyoffset[fs];
  const double x1 = x0 + coreareax[fs], y1 = y0 + coreareay[fs];
  // Where the box's lower edge lies relative to the point: the point itself, or half a size below.
  const double hw = reference == 1 ? W / 2 : 0, hh = reference == 1 ? H / 2 : 0;
  auto clamp = [&](double& v, double half, double size, double lo, double hi) {
    if (v - half + size > hi) {
      v = hi - size + half;
      print_warning("%s", warn.c_str());
    } else if (v - half < lo) {
      v = lo + half;
      print_warning("%s", warn.c_str());
    }
  };
  clamp(x, hw, W, x0, x1);
  clamp(y, hh, H, y0, y1);
}

int set_mlcluster_BB_coordinates(uint64_t index, int reference, double x, double y, int fs) {
  mlclusters_record& r = mlclusters[fs][index];
  const double W = r.width, H = r.height;
  if (W == 0 || H == 0) {
    r.x = r.y = 0;
    r.placed = 0;
    return 0;
  }
  if (!convert_location_reference(reference, W, H, x, y)) return -1;
  const int P = placementlocationreference;
  keep_box_inside_core(P, W, H, x, y, formatted_text("WARNING: Shifting Mlcluster %lu inside core.\n", (unsigned long)index),
                       fs);
  // The origin is the box's corner whatever the reference the point was given in.
  if (P == 1) {
    x -= W / 2;
    y -= H / 2;
  }
  setmlclustercomponentsasplaced = 1;
  const int placed = set_mlcluster_members_location_as_parent_location(index, fs, x, y);
  setmlclustercomponentsasplaced = 0;
  if (placed != 0) return -1;
  r.x = x;
  r.y = y;
  r.placed = 1;
  return 0;
}
