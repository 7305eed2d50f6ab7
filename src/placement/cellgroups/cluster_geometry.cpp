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
