#include "placement/cellgroups/cluster_primitives.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "shell/messages.h"

namespace {

constexpr double kSameOrigin = 0.0009765625;  // 2^-10

cellgroup_record* group_record(hashref module, uint64_t group, int fs) {
  if (!plmodules_built(fs)) return nullptr;
  std::vector<cellgroup_record>& groups = plmodule(fs, module).cellgroups;
  return group < groups.size() ? &groups[group] : nullptr;
}

const libcell_record* member_cell(hashref component, int fs) {
  if (!design[fs].components.valid(component)) return nullptr;
  const hashref lc = design[fs].components[component].libcell;
  return lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
}

std::string component_text(hashref c, int fs) { return design[fs].components.name(c); }

double row_y(int64_t row, int fs) {
  if (row >= 0 && uint64_t(row) < rownum(fs)) return design[fs].rows[size_t(row)].y;
  return coreyoffset[fs] + double(row) * plsite.height;
}

double snap(double x) { return plsite.width > 0 ? plsite.width * std::round(x / plsite.width) : x; }

template <class F>
void for_each_cluster_group(hashref module, uint64_t group, int fs, F&& f, int depth = 0) {
  cellgroup_record* g = group_record(module, group, fs);
  // A relative list naming its own ancestor would loop: no cluster is deeper than its groups.
  if (!g || depth > int(plmodule(fs, module).cellgroups.size())) return;
  if (!f(group, *g)) return;
  const std::vector<uint64_t> relatives = g->relatives;
  for (uint64_t r : relatives) for_each_cluster_group(module, r, fs, f, depth + 1);
}

}  // namespace

void get_cellgroup_container_box(hashref module, int fs, int& boxrow, double& boxx, double& boxwidth,
                                 int& rowsinbox) {
  const hashref container = get_physicalcontainer_or_module(module, fs);
  const plmodule_record& r = plmodule(fs, container);
  const double sh = plsite.height;
  boxx = snap(r.x);
  boxwidth = r.width;
  boxrow = sh > 0 ? int(std::round((r.y - coreyoffset[fs]) / sh)) : 0;
  rowsinbox = sh > 0 ? int(std::round(r.height / sh)) : 0;
}

void take_group_shape(group_placement_params& p, const cellgroup_record& g) {
  p.R = g.rows;
  p.C = g.columns;
  p.xstride = g.xstride;
  p.ystride = g.ystride;
  p.originx = g.originx;
  p.originy = g.originy;
}

group_placement_params stored_group_placement_params(hashref module, uint64_t group, int fs) {
  group_placement_params p;
  int rowsinbox = 0;
  get_cellgroup_container_box(module, fs, p.boxrow, p.boxx, p.boxwidth, rowsinbox);
  if (const cellgroup_record* g = group_record(module, group, fs)) take_group_shape(p, *g);
  return p;
}

namespace {

// Member i's place in the layout: the column and array row of its index, its rows from its cell.
void member_place(const group_placement_params& p, uint64_t i, const libcell_record* cell, double& x,
                  int64_t& firstrow, int& n) {
  const uint64_t C = p.C > 0 ? uint64_t(p.C) : 1;
  const uint64_t j = i % C, k = i / C;
  x = snap(double(j) * p.xstride + p.boxx + p.originx);
  firstrow = int64_t(p.boxrow) + p.originy + int64_t(k) * p.ystride;
  n = cell && plsite.height > 0 ? int(cell->height / plsite.height) : 0;
}

}  // namespace

void cellgroup_member_layout(hashref module, uint64_t group, uint64_t i, const group_placement_params& p, int fs,
                             double& x, int64_t& firstrow, int& n) {
  const cellgroup_record* g = group_record(module, group, fs);
  member_place(p, i, g && i < g->members.size() ? member_cell(g->members[i], fs) : nullptr, x, firstrow, n);
}

namespace {

// Every member of the group with its layout place and cell width: f(member, x, first row, rows,
// width) returns false to stop; false when it stopped. The group and each cell are looked up once.
template <class F>
bool for_each_member_place(hashref module, uint64_t group, const group_placement_params& p, int fs, F&& f) {
  const cellgroup_record* g = group_record(module, group, fs);
  if (!g) return true;
  for (uint64_t i = 0; i < g->members.size(); ++i) {
    const libcell_record* cell = member_cell(g->members[i], fs);
    double x = 0;
    int64_t first = 0;
    int n = 0;
    member_place(p, i, cell, x, first, n);
    if (!f(g->members[i], x, first, n, cell ? cell->width : 0.0)) return false;
  }
  return true;
}

}  // namespace

void place_group(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  if (activeundolog) activeundolog->note_group(module, group, fs);
  for_each_member_place(module, group, p, fs, [&](hashref m, double x, int64_t first, int n, double width) {
    for (int64_t r = first; r < first + n; ++r) {
      if (r < 0 || uint64_t(r) >= rownum(fs)) {
        print_error("ERROR: Row %lu exceeds number of Core Boundary Rows (%lu) - Cannot Insert Component to Row.\n",
                    (unsigned long)r, (unsigned long)rownum(fs));
        continue;
      }
      if (activeundolog) activeundolog->note_row(uint64_t(r), fs);
      insert_component_to_row(uint64_t(r), m.bucket, m.slot, ROWELEMENT_COMPONENT, fs, x, width);
    }
    if (activeundolog) activeundolog->note_component(m, fs);
    ComponentRec& rec = design[fs].components[m];
    rec.x = x;
    rec.y = row_y(first, fs);
    if (first >= 0 && uint64_t(first) < rownum(fs))
      update_component_orientation_from_row(m.bucket, m.slot, uint64_t(first), fs, fs);
    mark_cc_component_placed(fs, m);
    return true;
  });
}

void position_group(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  CCComponentTable* cc = cccomponenthash[fs].get();
  const uint64_t rowcount = rownum(fs);
  const double left = corexoffset[fs], right = corexoffset[fs] + coreareax[fs];
  for_each_member_place(module, group, p, fs, [&](hashref m, double x, int64_t first, int n, double width) {
    if (rowcount > 0) {
      const int64_t span = std::clamp<int64_t>(n, 1, int64_t(rowcount));
      first = std::clamp<int64_t>(first, 0, int64_t(rowcount) - span);
    }
    x = std::max(left, std::min(x, right - width));
    ComponentRec& rec = design[fs].components[m];
    rec.x = x;
    rec.y = row_y(first, fs);
    if (first >= 0 && uint64_t(first) < rowcount)
      update_component_orientation_from_row(m.bucket, m.slot, uint64_t(first), fs, fs);
    if (cc && m.bucket < cc->bucketcount() && m.slot >= 0 && m.slot < cc->depth(m.bucket) &&
        (*cc)[m].state == CC_NOTPLACED)
      (*cc)[m].state = CC_PLACED;
    return true;
  });
}

int check_group_placement_is_valid(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  auto fits = [&](hashref m, double x, int64_t first, int n, double width) {
    if (p.ystride < n) return false;
    for (int64_t r = first; r < first + n; ++r) {
      // A negative row is out of bounds too: compared unsigned, as the row count is.
      if (check_component_insertion_to_row_for_overlaps(uint64_t(r), m.bucket, m.slot, fs, x, width,
                                                        p.boxx + p.boxwidth) == 0)
        return false;
    }
    return true;
  };
  return for_each_member_place(module, group, p, fs, fits) ? 1 : 0;
}

void unplace_group(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  if (activeundolog) activeundolog->note_group(module, group, fs);
  CCComponentTable* cc = cccomponenthash[fs].get();
  for_each_member_place(module, group, p, fs, [&](hashref m, double x, int64_t first, int n, double) {
    for (int64_t r = first; r < first + n; ++r) {
      if (r < 0 || uint64_t(r) >= rows[fs].size() || rows[fs][size_t(r)].elements.empty()) {
        print_error("ERROR: Component %s is not placed in Row %lu - Cannot Remove.\n", component_text(m, fs).c_str(),
                    (unsigned long)r);
        continue;
      }
      // Only the member's own element goes: another cell at x stays in the row.
      if (activeundolog) activeundolog->note_row(uint64_t(r), fs);
      remove_component_from_row(uint64_t(r), m.bucket, m.slot, fs, x);
    }
    if (activeundolog) activeundolog->note_component(m, fs);
    ComponentRec& rec = design[fs].components[m];
    rec.x = rec.y = 0;
    rec.orientation = 0;
    if (cc) (*cc)[m].state = CC_NOTPLACED;
    return true;
  });
}

int check_group_is_placed(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  const cellgroup_record* g = group_record(module, group, fs);
  if (!g || g->members.empty()) return 0;
  const double K = plsite.width / 2;
  uint64_t hits = 0;
  for_each_member_place(module, group, p, fs, [&](hashref m, double x, int64_t first, int n, double) {
    for (int64_t r = first; r < first + n; ++r) {
      if (r < 0 || uint64_t(r) >= rownum(fs) || uint64_t(r) >= rows[fs].size()) continue;
      const row_elements& e = rows[fs][size_t(r)].elements;
      if (e.empty()) continue;
      const uint64_t at = get_nearest_row_element(uint64_t(r), 0, 0, fs, x);
      if (at >= e.size() || e[at].kind != ROWELEMENT_COMPONENT || e[at].bucket != m.bucket || e[at].slot != m.slot)
        continue;
      ++hits;
      if (std::fabs(e[at].x - x) > K)
        print_error("ERROR: Component %s Row X-offset Mismatch. Expected at X-offset of %.3f, Placed at %.3f\n",
                    component_text(m, fs).c_str(), x, e[at].x);
    }
    return true;
  });
  if (hits == 0) return 0;
  if (hits < g->members.size())
    print_warning("WARNING: Module %s, Group %lu - Group Name: %s is partially Placed!\n",
                  design[fs].modules.name(module).c_str(), (unsigned long)(group + 1), g->name.c_str());
  return 1;
}

void unplace_cluster(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  bool root = true;
  for_each_cluster_group(module, group, fs, [&](uint64_t g, cellgroup_record& r) {
    group_placement_params q = p;
    if (!root) {
      q.originx = r.originx;
      q.originy = r.originy;
    }
    root = false;
    unplace_group(module, g, q, fs);
    return true;
  });
}

int check_cluster_is_placed(hashref module, uint64_t group, const group_placement_params& p, int fs) {
  bool root = true, placed = true;
  for_each_cluster_group(module, group, fs, [&](uint64_t g, cellgroup_record& r) {
    if (!placed) return false;
    group_placement_params q = p;
    if (!root) {
      q.originx = r.originx;
      q.originy = r.originy;
    }
    root = false;
    placed = check_group_is_placed(module, g, q, fs) == 1;
    return placed;
  });
  return placed ? 1 : 0;
}

int check_cluster_is_placed_no_parameters(hashref module, uint64_t group, int fs) {
  const group_placement_params p = stored_group_placement_params(module, group, fs);
  if (p.R == 0 && p.C == 0) return 0;
  return check_cluster_is_placed(module, group, p, fs);
}

void reset_cluster_parameters(hashref module, uint64_t group, int fs) {
  for_each_cluster_group(module, group, fs, [&](uint64_t g, cellgroup_record& r) {
    if (activeundolog) activeundolog->note_group(module, g, fs);
    r.xstride = r.originx = 0;
    r.ystride = r.rows = r.columns = r.originy = 0;
    return true;
  });
}

void reset_cluster_cccomponenthash_placed_flag(hashref module, uint64_t group, int fs) {
  CCComponentTable* cc = cccomponenthash[fs].get();
  for_each_cluster_group(module, group, fs, [&](uint64_t, cellgroup_record& r) {
    if (!cc) {
      print_plain("ERROR: CCs are Empty - Cannot Reset Placed Flag of Cluster %s.\n", r.name.c_str());
      return false;
    }
    for (hashref m : r.members) {
      if (activeundolog) activeundolog->note_component(m, fs);
      (*cc)[m].state = CC_NOTPLACED;
    }
    return true;
  });
}

int move_relative_group(uint64_t group, hashref module, int range, int fs, int limit) {
  cellgroup_record* g = group_record(module, group, fs);
  if (!g) return -1;
  int boxrow = 0, rowsinbox = 0;
  double boxx = 0, boxwidth = 0;
  get_cellgroup_container_box(module, fs, boxrow, boxx, boxwidth, rowsinbox);
  if (rowsinbox == 0) {
    print_warning("WARNING: Row Height requirement for BB of Module %s calculated as less than 1 Row, Forcing Row "
                  "Height to 1.\n",
                  design[fs].modules.name(module).c_str());
    rowsinbox = 1;
  }
  const int64_t holder = get_cellgroup_holder(group, module, fs);
  const cellgroup_record* parent = holder < 0 ? nullptr : &plmodule(fs, module).cellgroups[size_t(holder)];
  if (!parent) {
    print_plain("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)group);
    return -1;
  }
  group_placement_params p = stored_group_placement_params(module, group, fs);
  // The group goes a share of the way towards its parent, below `range` % of the distance in x
  // as in rows, starting from where it stands: a group grown beside its parent's cells has room
  // only on its own side of the way.
  const double dx = parent->originx - p.originx;
  const int dy = parent->originy - p.originy;
  double Th = 0, average = 0, Gh = 0;
  uint64_t treesize = 0, size = 0, members = 0;
  const int64_t root = get_cellgroup_cluster_parent(group, module, fs);
  const double Wt = get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(
      root < 0 ? group : uint64_t(root), module, Th, average, treesize, size, fs);
  const double Wg = get_group_maxcellwidth_maxcellheight_and_size(group, module, Gh, members, fs);
  const cellgroup_constraint_record* k = nullptr;
  const auto& constraints = plmodule(fs, module).cellgroupconstraints;
  if (constraints && group < constraints->size()) k = &(*constraints)[group];
  unplace_group(module, group, p, fs);
  const int modulus = range > 0 ? range : 1;
  const double presentx = p.originx;
  const int presenty = p.originy;
  double lastx = presentx;
  int lasty = presenty;
  auto same = [](double x, int y, double ox, int oy) { return std::fabs(x - ox) < kSameOrigin && y == oy; };
  // A draw that lands where the group stands, or on the origin just tried, is drawn again (a
  // short share of a short distance snaps back onto the same site or row); only when no draw
  // of the move lands anywhere else is the move refused as one onto its own origin.
  bool elsewhere = false;
  for (int attempts = 0; attempts != limit - 1;) {
    print_info("INFO: Attempting Move of Relative Group %lu.\n", (unsigned long)(group + 1));
    bool tried = false;
    for (int rejected = 0; rejected < limit - 1 && !tried;) {
      const int r1 = rand(), r2 = rand();
      double x = p.originx + (double(r1 % modulus) / 100.0) * dx;
      if (k && k->originxkind == 2 && (x < k->originxlow || x > k->originxhigh)) {
        print_plain("DEBUG: Group Origin groupx Bounds Violated by new Relative Move Origin. Relative Move Rejected!\n");
        elsewhere = true;
        ++rejected;
        continue;
      }
      if (k && k->originxkind == 1) x = k->originxlow;
      x = snap(x + boxx) - boxx;
      int y = p.originy + int((double(r2 % modulus) / 100.0) * dy);
      if (k && k->originykind == 2 && (y < k->originylow || y > k->originyhigh)) {
        print_plain("DEBUG: Group Origin groupy Bounds Violated by new Relative Move Origin. Relative Move Rejected!\n");
        elsewhere = true;
        ++rejected;
        continue;
      }
      if (k && k->originykind == 1) y = k->originylow;
      if (same(x, y, lastx, lasty) || same(x, y, presentx, presenty)) {
        ++rejected;
        continue;
      }
      elsewhere = true;
      if (!(y >= 0 && x >= 0 && double(p.C) * Wg + x + double(p.C - 1) * (p.xstride - Wt) <= boxwidth &&
            y + (p.R - 1) * p.ystride < rowsinbox)) {
        ++rejected;
        continue;
      }
      tried = true;
      lastx = x;
      lasty = y;
      ++attempts;
      group_placement_params q = p;
      q.originx = x;
      q.originy = y;
      if (check_group_placement_is_valid(module, group, q, fs)) {
        place_group(module, group, q, fs);  // notes the group before its origin changes
        g->originx = x;
        g->originy = y;
        print_info("INFO: Relative Group %lu Successfully Moved.\n", (unsigned long)(group + 1));
        return 0;
      }
    }
    if (!tried) break;
  }
  if (!elsewhere) {
    print_error("ERROR: Relative Move Origin Identical to Current Origin. Relative Move Rejected!\n");
    return -1;
  }
  print_error("ERROR: Reached Iteration Limit During Relative Group Move. Unable to Identify Valid Location for "
              "Relative Group!\n");
  return -1;
}
