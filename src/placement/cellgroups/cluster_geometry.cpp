#include "placement/cellgroups/cluster_geometry.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

std::vector<double> sclusterWH;

namespace {

hashref cluster_module(uint64_t k) { return hashref{level0pmhashlist[k], level0pmhashdepthlist[k]}; }

// The module whose rectangle a module's groups are measured from: its physical container when
// it has one. Looked up once per module and run (the look-up compares names, and a net measure
// asks for every member): get_clusters_WH, which every run and report calls first, starts afresh.
// The scopes of a parallel level read it side by side: their dispatcher fills it for every group
// first (prepare_cellgroup_frames), and a worker thread that still misses keeps its answer to itself.
struct frame_cache {
  int step = -1;
  std::unordered_map<hashref, hashref, hashref_hash> container;
};
frame_cache frames;

const plmodule_record& frame_of(hashref module, int fs) {
  const bool shared = anchorview == nullptr;
  if (frames.step != fs && shared) {
    frames.container.clear();
    frames.step = fs;
  }
  auto it = frames.step == fs ? frames.container.find(module) : frames.container.end();
  if (it != frames.container.end()) return plmodule(fs, it->second);
  // Before the containers are made every module is its own frame (and the look-up would warn).
  const hashref container = get_physicalcontainer_or_module(module, fs);
  if (shared) frames.container.emplace(module, container);
  return plmodule(fs, container);
}

// The origin of level-0 group k in its frame, as this thread sees it (a scope of a parallel
// level reads the groups of the others where they stood when the level started).
void group_origin(uint64_t k, int fs, double& originx, int64_t& originy) {
  if (anchored_group_origin(k, originx, originy)) return;
  const cellgroup_record* g = level0_group_record(k, fs);
  originx = g ? g->originx : 0;
  originy = g ? g->originy : 0;
}

int64_t base_row(const plmodule_record& frame, int fs) {
  return plsite.height > 0 ? std::lround((frame.y - coreyoffset[fs]) / plsite.height) : 0;
}

double row_y(int64_t row, int fs) {
  const auto& rows = design[fs].rows;
  if (!rows.empty()) return rows[size_t(row)].y;
  return coreyoffset[fs] + double(row) * plsite.height;
}

}  // namespace

double get_group_maxcellwidth_maxcellheight_and_size(uint64_t group, hashref module, double& maxheight,
                                                     uint64_t& members, int fs) {
  maxheight = 0;
  members = 0;
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  if (group >= groups.size()) return 0;
  members = groups[group].members.size();
  return cellgroup_column_width(groups[group], maxheight, fs);
}

int get_clusters_WH(std::vector<double>& out, int fs) {
  if (!out.empty()) {
    print_error("ERROR: Cluster W, H array is not empty - Cannot get Cluster W, H.\n");
    return -1;
  }
  const uint64_t n = totalindexedgroups;
  out.assign(2 * n, 0.0);
  frames.container.clear();
  const bool boxes = plmodulecellgroupspreplacementBBs[fs] != 0;
  for (uint64_t k = 0; k < n; ++k) {
    const hashref m = cluster_module(k);
    const uint64_t g = level0cellgrouplist[k];
    const plmodule_record& r = plmodule(fs, m);
    if (g >= r.cellgroups.size()) continue;
    if (boxes && g < r.cellgrouppreplacementBBs.size()) {
      out[k] = r.cellgrouppreplacementBBs[g].width;
      out[n + k] = r.cellgrouppreplacementBBs[g].height;
      continue;
    }
    const cellgroup_record& group = r.cellgroups[g];
    double h = 0, avg = 0;
    uint64_t members = 0, groups = 0;
    const double groupwidest = get_group_maxcellwidth_maxcellheight_and_size(g, m, h, members, fs);
    const double clusterwidest =
        get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(g, m, h, avg, groups, members, fs);
    const double C = group.columns, R = group.rows;
    out[k] = C * groupwidest + std::max(0.0, C - 1) * (group.xstride - clusterwidest);
    out[n + k] = std::max(plsite.height, double(group.ystride) * R * plsite.height);
  }
  return 0;
}

namespace {

// Group g of numbered cluster k's module; null when either index names none.
const cellgroup_record* cluster_group(uint64_t k, uint64_t g, int fs) {
  if (k >= level0cellgrouplist.size()) return nullptr;
  const std::vector<cellgroup_record>& groups = plmodule(fs, cluster_module(k)).cellgroups;
  return g < groups.size() ? &groups[g] : nullptr;
}

}  // namespace

void cellgroup_block_WH(uint64_t k, uint64_t g, int fs, double& w, double& h) {
  w = h = 0;
  const cellgroup_record* group = cluster_group(k, g, fs);
  if (!group) return;
  double maxheight = 0;
  uint64_t members = 0;
  const double widest = get_group_maxcellwidth_maxcellheight_and_size(g, cluster_module(k), maxheight, members, fs);
  w = phase1_array_width(group->columns, group->xstride, widest);
  h = std::max(plsite.height, double(group->ystride) * double(group->rows) * plsite.height);
}

void prepare_cellgroup_frames(int fs) {
  for (uint64_t k = 0; k < level0cellgrouplist.size(); ++k) frame_of(cluster_module(k), fs);
}

int64_t cellgroup_cluster_row(uint64_t k, int fs) {
  const hashref m = cluster_module(k);
  double originx = 0;
  int64_t offset = 0;
  group_origin(k, fs, originx, offset);
  const int64_t row = base_row(frame_of(m, fs), fs) + offset;
  // A group above the last row or below the first stands on the nearest row, so that what is
  // read here and what the write-back stores stay one frame.
  const int64_t rownum = design[fs].rows.empty() ? INT64_MAX : int64_t(design[fs].rows.size());
  return std::clamp<int64_t>(row, 0, rownum - 1);
}

void cellgroup_cluster_point(uint64_t k, const std::vector<double>& clusterWH, int fs, double& x, double& y) {
  const hashref m = cluster_module(k);
  double originx = 0;
  int64_t originy = 0;
  group_origin(k, fs, originx, originy);
  const double mx = frame_of(m, fs).x;
  y = row_y(cellgroup_cluster_row(k, fs), fs);
  x = plsite.width > 0 ? plsite.width * double(std::lround((mx + originx) / plsite.width)) : mx + originx;
  if (placementlocationreference == 1) {
    const uint64_t n = clusterWH.size() / 2;
    if (k < n) {
      x += clusterWH[k] / 2;
      y += clusterWH[n + k] / 2;
    }
  }
}

void cellgroup_block_corner(uint64_t k, uint64_t g, int fs, double& x, double& y) {
  x = y = 0;
  const cellgroup_record* group = cluster_group(k, g, fs);
  if (!group) return;
  const plmodule_record& frame = frame_of(cluster_module(k), fs);
  const int64_t rownum = design[fs].rows.empty() ? INT64_MAX : int64_t(design[fs].rows.size());
  y = row_y(std::clamp<int64_t>(base_row(frame, fs) + group->originy, 0, rownum - 1), fs);
  const double ox = frame.x + group->originx;
  x = plsite.width > 0 ? plsite.width * double(std::lround(ox / plsite.width)) : ox;
}

void set_cellgroup_cluster_corner(uint64_t k, int fs, double x, double y) {
  if (k < level0cellgrouplist.size()) set_cellgroup_block_corner(k, level0cellgrouplist[k], fs, x, y);
}

void set_cellgroup_block_corner(uint64_t k, uint64_t g, int fs, double x, double y) {
  if (k >= level0cellgrouplist.size()) return;
  const hashref m = cluster_module(k);
  plmodule_record& own = plmodule(fs, m);
  if (g >= own.cellgroups.size()) return;
  const plmodule_record& frame = frame_of(m, fs);
  cellgroup_record& group = own.cellgroups[g];
  group.originx = x - frame.x;
  const int64_t row = plsite.height > 0 ? std::lround((y - coreyoffset[fs]) / plsite.height) : 0;
  const int64_t rownum = design[fs].rows.empty() ? INT64_MAX : int64_t(design[fs].rows.size());
  group.originy = int(std::clamp<int64_t>(row, 0, rownum - 1) - base_row(frame, fs));
}

bool stack_cluster_relatives(uint64_t k, uint64_t g, int fs, std::vector<relative_slot>& slots, double& width,
                             double& height) {
  slots.clear();
  const hashref m = cluster_module(k);
  const plmodule_record& r = plmodule(fs, m);
  if (g >= r.cellgroups.size()) return false;
  const cellgroup_record& root = r.cellgroups[g];
  const int64_t s = std::max(1, root.ystride), R = std::max(1, root.rows);
  const double sw = plsite.width, sh = plsite.height, eps = 1e-9;
  // Whole sites of a length, rounded up (a hair of rounding error in a product such as 50 x 0.1
  // does not make one more).
  const auto snap_up = [&](double v) { return sw > 0 ? sw * std::ceil(v / sw - 1e-9) : v; };
  const auto rows_of = [&](double h) {
    return sh > 0 ? std::max<int64_t>(1, int64_t(std::ceil(h / sh - eps))) : int64_t(1);
  };
  // The x each slot is filled to, per array (0: the cluster's own) and row offset.
  std::vector<std::vector<double>> filled(1, std::vector<double>(size_t(s), 0.0));
  std::vector<relative_slot> laid;
  double bw = width, top = height, tallest = 0;
  uint64_t members = 0;
  const double rootwidth = get_group_maxcellwidth_maxcellheight_and_size(g, m, tallest, members, fs);
  top = std::max(top, double((R - 1) * s) * sh + tallest);
  for (int64_t o = 0; o < std::min(s, rows_of(tallest)); ++o)
    filled[0][size_t(o)] = snap_up(rootwidth + minimumcellspacinginrow);
  for (uint64_t d : get_cluster_groups(g, m, fs)) {
    const cellgroup_record& rel = r.cellgroups[d];
    if (d == g || rel.rows < 1 || rel.columns < 1) continue;
    // Another organisation than the cluster's could meet its members.
    if (rel.rows != root.rows || rel.columns != root.columns || rel.xstride != root.xstride ||
        rel.ystride != root.ystride)
      return false;
    const double w = get_group_maxcellwidth_maxcellheight_and_size(d, m, tallest, members, fs);
    const int64_t span = std::min(s, rows_of(tallest));
    int64_t array = 0, offset = -1;
    double dx = 0;
    while (offset < 0) {
      if (size_t(array) == filled.size()) filled.emplace_back(size_t(s), 0.0);
      const std::vector<double>& f = filled[size_t(array)];
      for (int64_t o = 0; o + span <= s && offset < 0; ++o) {
        const double x = *std::max_element(f.begin() + o, f.begin() + o + span);
        // A slot already holding members takes more only within the stride; an empty one always.
        if (x == 0 || x + w <= root.xstride + eps) offset = o, dx = x;
      }
      if (offset < 0) ++array;
    }
    for (int64_t o = offset; o < offset + span; ++o)
      filled[size_t(array)][size_t(o)] = snap_up(dx + w + minimumcellspacinginrow);
    const int64_t at = offset + array * R * s;
    double gw = 0, gh = 0;
    cellgroup_block_WH(k, d, fs, gw, gh);
    bw = std::max(bw, dx + gw);
    top = std::max(top, double(at + (rel.rows - 1) * s) * sh + tallest);
    laid.push_back(relative_slot{d, int(at), dx});
  }
  slots = std::move(laid);
  width = bw;
  height = top;
  return true;
}

namespace {

// Group g of numbered cluster k laid out from the cluster's frame, with its own shape and origin
// (stored_group_placement_params without a look-up of the frame per group).
group_placement_params frame_params(uint64_t k, uint64_t g, int fs) {
  group_placement_params p;
  const plmodule_record& frame = frame_of(cluster_module(k), fs);
  p.boxx = plsite.width > 0 ? plsite.width * std::round(frame.x / plsite.width) : frame.x;
  p.boxwidth = frame.width;
  p.boxrow = int(base_row(frame, fs));
  if (const cellgroup_record* group = cluster_group(k, g, fs)) take_group_shape(p, *group);
  return p;
}

}  // namespace

void position_cluster_members_at_blocks(int fs) {
  const double sw = plsite.width, sh = plsite.height, eps = 1e-9;
  const int64_t rowcount = int64_t(rownum(fs));
  const double left = corexoffset[fs], right = corexoffset[fs] + coreareax[fs];
  for (uint64_t k = 0; k < level0cellgrouplist.size(); ++k) {
    const hashref m = cluster_module(k);
    const uint64_t g = level0cellgrouplist[k];
    const std::vector<cellgroup_record>& groups = plmodule(fs, m).cellgroups;
    if (g >= groups.size()) continue;
    group_placement_params root = frame_params(k, g, fs);
    double bw = 0, bh = 0;
    cellgroup_block_WH(k, g, fs, bw, bh);
    double w = bw, h = bh;
    std::vector<relative_slot> slots;
    if (!stack_cluster_relatives(k, g, fs, slots, w, h)) {
      slots.clear();
      w = bw, h = bh;
    }
    // The arrangement is centred on the block (the run costed every cell of the cluster there)
    // and kept inside the core whole, so that it keeps its shape.
    const auto whole = [&](double v, double unit) { return unit > 0 ? std::round(v / unit) : 0.0; };
    const int64_t tall = sh > 0 ? std::max<int64_t>(1, int64_t(std::ceil(h / sh - eps))) : 1;
    double x = root.boxx + root.originx - sw * whole((w - bw) / 2, sw);
    int64_t row = int64_t(root.boxrow) + root.originy - int64_t(whole((h - bh) / 2, sh));
    if (x + w > right && sw > 0) x -= sw * std::ceil((x + w - right) / sw - eps);
    x = std::max(x, left);
    if (rowcount > 0) row = std::max<int64_t>(0, std::min(row, rowcount - tall));
    root.originx = x - root.boxx;
    root.originy = int(row - root.boxrow);
    position_group(m, g, root, fs);
    for (uint64_t d : get_cluster_groups(g, m, fs)) {
      if (d == g) continue;
      group_placement_params p = root;
      const auto slot =
          std::find_if(slots.begin(), slots.end(), [&](const relative_slot& s) { return s.group == d; });
      if (slot != slots.end()) {
        p.originx += slot->dx;
        p.originy += slot->rows;
      } else if (groups[d].rows >= 1 && groups[d].columns >= 1) {
        // Organised otherwise: its own shape from the array's corner.
        const group_placement_params own = frame_params(k, d, fs);
        p.R = own.R, p.C = own.C, p.xstride = own.xstride, p.ystride = own.ystride;
      }
      position_group(m, d, p, fs);
    }
  }
}

std::vector<uint64_t> get_cluster_groups(uint64_t group, hashref module, int fs) {
  std::vector<uint64_t> out;
  get_cluster_cellgroups(group, module, out, fs);
  return out;
}

void get_cluster_cells(uint64_t group, hashref module, std::vector<hashref>& out, int fs) {
  const std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  for (uint64_t g : get_cluster_groups(group, module, fs))
    out.insert(out.end(), groups[g].members.begin(), groups[g].members.end());
}
