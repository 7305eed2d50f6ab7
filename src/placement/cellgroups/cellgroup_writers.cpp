#include "placement/cellgroups/cellgroup_writers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

#include "io/file_banner.h"
#include "io/floorplan_scripts.h"
#include "netlist/design/design_state.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/queues.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/global/loop_parameters.h"
#include "placement/quadratic/qp_index.h"
#include "shell/messages.h"

namespace {

constexpr int PHASE_GP = 12;

void header(FILE* f, int step) {
  savetclheader(f, step);
  savecoresummaryheader(f, step);
}

const KeyName& module_name(hashref m, int step) { return design[step].modules.name(m); }

// The members by their instance paths from the top, as the DEF names them (with the top's
// name first): a submodule's cell by its key ("<module type>/<cell>") would name another
// instance's cell, or none, in every file read beside the script.
std::vector<std::string> member_paths(const cellgroup_record& g, int step) {
  std::vector<std::string> paths;
  paths.reserve(g.members.size());
  for (hashref c : g.members) paths.push_back(get_component_hierarchy_path(c, step));
  return paths;
}

// The flat sorted group id of every group: per module, by group index.
std::map<hashref, std::vector<int64_t>> flat_ids(const std::vector<cellgroup_ref>& sorted, int step) {
  std::map<hashref, std::vector<int64_t>> ids;
  for (size_t k = 0; k < sorted.size(); ++k) {
    std::vector<int64_t>& v = ids[sorted[k].module];
    if (v.empty()) v.assign(plmodule(step, sorted[k].module).cellgroups.size(), -1);
    v[sorted[k].group] = int64_t(k);
  }
  return ids;
}

// Halves away from zero, as every snapped value of the groups.
long nearest(double v) { return std::lround(v); }

}  // namespace

int savecellgroupstcl(const std::string& path, int level0only, int step) {
  return write_script_or_warn(path, "output the Cell Groups", [&](FILE* f) {
    header(f, step);
    const std::map<hashref, std::vector<int64_t>> ids = flat_ids(sort_total_cellgroups_by_size(step), step);
    bool ok = true;
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      if (!ok || r.cellgroups.empty()) return;
      const std::vector<cellgroup_record>& groups = r.cellgroups;
      // Every parent at once: the first group listing each one, as a look-up of one would find.
      std::vector<int64_t> parent(groups.size(), -1);
      for (uint64_t g = 0; g < groups.size(); ++g)
        for (uint64_t rel : groups[g].relatives)
          if (rel < groups.size() && parent[rel] < 0) parent[rel] = int64_t(g);
      const auto it = ids.find(m);
      const std::string modulename = tcl_list_element(module_name(m, step));
      for (uint64_t g = 0; g < groups.size() && ok; ++g) {
        const cellgroup_record& group = groups[g];
        if (level0only == 1 && group.level > 0) continue;
        const int64_t id = it == ids.end() ? -1 : it->second[g];
        if (id < 0) {
          print_error("ERROR: Inconsistency in Sorted Cell Groups! Module %s, Cell Group %s cannot be found!",
                      module_name(m, step).c_str(), group.name.c_str());
          continue;
        }
        fprintf(f, "create_cellgroup -module %s -groupid %lu -groupname %s ", modulename.c_str(),
                (unsigned long)(g + 1), tcl_list_element(group.name).c_str());
        if (group.level > 0) {
          // A parent the replay cannot name (none, or made after its child) would stop the
          // script half way: no script rather than a broken one.
          if (parent[g] < 0 || uint64_t(parent[g]) > g) {
            print_plain("ERROR: Could not Identify Parent of Group %lu.\n", (unsigned long)g);
            ok = false;
            return;
          }
          fprintf(f, "-parentgroupid %lu ", (unsigned long)(parent[g] + 1));
        }
        fprintf(f, "%s\n", tcl_braced_list(member_paths(group, step)).c_str());
        fprintf(f, "# -flatsortedgroupid %lu\n\n", (unsigned long)id);
      }
    });
    if (!ok) return false;
    fprintf(f, "# initialise group placement constraints after new groups are instantiated\n");
    fprintf(f, "remove_groups_placement_constraints\n\n");
    fprintf(f, "# verify that all specified cellgroup components are indeed unique\n");
    fprintf(f, "check_cellgroups\n");
    return true;
  });
}

int savecellgroupsparameterstcl(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Group Parameters", [&](FILE* f) {
    header(f, step);
    const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
    for (size_t k = 0; k < sorted.size(); ++k) {
      const plmodule_record& r = plmodule(step, sorted[k].module);
      const uint64_t gi = sorted[k].group;
      const cellgroup_record& g = r.cellgroups[gi];
      fprintf(f, "set_group_parameters -module %s -groupname %s -R %d -C %d -origin {%.3f %d} -strides {%.3f %d}",
              tcl_list_element(module_name(sorted[k].module, step)).c_str(), tcl_list_element(g.name).c_str(), g.rows,
              g.columns, g.originx, g.originy, g.xstride, g.ystride);
      // A box never set (a group made after the others got theirs) has no size, which the
      // replay refuses: such a group is written without one, as it stands.
      if (g.level == 0 && gi < r.cellgrouppreplacementBBs.size()) {
        const cellgroup_preplacementbb_record& b = r.cellgrouppreplacementBBs[gi];
        if (b.width > 0 && b.height > 0)
          fprintf(f, " -preplacementBB {%.3f %.3f %.3f %.3f}", b.x, b.y, b.width, b.height);
      }
      fprintf(f, "\n# -groupid %lu\n# -flatsortedgroupid %lu\n\n", (unsigned long)(gi + 1), (unsigned long)k);
    }
    return true;
  });
}

namespace {

// `option` {x-lo x-hi row-lo row-hi}: an x and a row count widened by their ranges in percent.
void write_bounds(FILE* f, const char* option, double x, double xrange, int row, double rowrange, const char* end) {
  fprintf(f, "%s {%.3f %.3f %ld %ld}%s", option, x * (1 - xrange / 100.0), x * (1 + xrange / 100.0),
          nearest(row * (1 - rowrange / 100.0)), nearest(row * (1 + rowrange / 100.0)), end);
}

}  // namespace

int savecellgroupsplacementtcl(const std::string& path, int level0only, int step) {
  return write_script_or_warn(path, "output the Cell Group Placement", [&](FILE* f) {
    header(f, step);
    const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
    const bool ranges = placementstate[step] == PHASE_GP;
    for (size_t k = 0; k < sorted.size(); ++k) {
      const uint64_t gi = sorted[k].group;
      const cellgroup_record& g = plmodule(step, sorted[k].module).cellgroups[gi];
      if (level0only == 1 && g.level > 0) continue;
      const std::string modulename = tcl_list_element(module_name(sorted[k].module, step));
      const std::string groupname = tcl_list_element(g.name);
      // A group not organised yet (R or C 0) has no placement to hold, and the constraint command
      // refuses it, which would stop the replay: its order alone is written.
      if (g.rows >= 1 && g.columns >= 1) {
        fprintf(f, "set_group_placement_constraint -module %s -groupname %s ", modulename.c_str(), groupname.c_str());
        if (ranges) {
          fprintf(f, "-R %d -C %d ", g.rows, g.columns);
          if (originxrange != 0)
            write_bounds(f, "-originbounds", g.originx, originxrange, g.originy, originrowrange, " ");
          else
            fprintf(f, "-origin {%3f %d} ", g.originx, g.originy);
          if (stridexrange != 0)
            write_bounds(f, "-stridebounds", g.xstride, stridexrange, g.ystride, striderowrange, "\n");
          else
            fprintf(f, "-strides {%.3f %d}\n", g.xstride, g.ystride);
        } else {
          fprintf(f, "-R %d -C %d -origin {%.3f %d} -strides {%.3f %d}\n", g.rows, g.columns, g.originx, g.originy,
                  g.xstride, g.ystride);
        }
      }
      fprintf(f, "# -groupid %lu\n# -flatsortedgroupid %lu\n", (unsigned long)(gi + 1), (unsigned long)k);
      fprintf(f, "set_group_order -module %s -groupname %s %s\n\n", modulename.c_str(), groupname.c_str(),
              tcl_braced_list(member_paths(g, step)).c_str());
    }
    return true;
  });
}

void savecellgroupsreportgrouptreeprint(hashref module, uint64_t group, FILE* f, int step) {
  const plmodule_record& r = plmodule(step, module);
  if (group >= r.cellgroups.size()) return;
  const cellgroup_record& g = r.cellgroups[group];
  const int L = g.level;
  std::string mark = L > 0 ? "|" : "*";
  for (int l = 0; l < L; ++l) mark += "----";
  fprintf(f, "# %s Module: %s%s", mark.c_str(), module_name(module, step).c_str(),
          design[step].modules[module].physicalcontainer ? " (*), " : ", ");
  if (!r.globalhierarchyname.empty()) fprintf(f, "Global Hierarchy Name: %s, ", r.globalhierarchyname.c_str());
  fprintf(f, "Group %lu - Group Name: %s, Level: %d, Size: %lu\n", (unsigned long)(group + 1), g.name.c_str(), L,
          (unsigned long)g.members.size());
  for (hashref c : g.members) fprintf(f, "%-*s%s\n", 4 * L + 4, " ", design[step].components.name(c).c_str());
  for (size_t i = 0; i < g.relatives.size(); ++i) {
    fprintf(f, "#%*s%d: Relative Group Index %ld\n", 4 * L + 3, "", int(i), long(g.relatives[i] + 1));
    savecellgroupsreportgrouptreeprint(module, g.relatives[i], f, step);
  }
}

int savecellgroupsreport(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Group Clustering Report", [&](FILE* f) {
    savetclheader(f, step);
    fprintf(f, "# %lu Total Groups, %lu Total Level 0 (Seed) Groups:\n", (unsigned long)get_total_cellgroups(step),
            (unsigned long)get_total_level0_cellgroups(step));
    const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(step);
    for (size_t k = 0; k < sorted.size(); ++k) {
      if (plmodule(step, sorted[k].module).cellgroups[sorted[k].group].level != 0) continue;
      fprintf(f, "# Total Sorted Level 0 Group Index: %lu\n", (unsigned long)k);
      savecellgroupsreportgrouptreeprint(sorted[k].module, sorted[k].group, f, step);
    }
    return true;
  });
}

bool write_cellgroup_member_lists(FILE* f, int step, const std::function<bool(const cellgroup_record&)>& members) {
  bool ok = true;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    if (!ok) return;
    fprintf(f, "# Module: %s%s\n", module_name(m, step).c_str(),
            design[step].modules[m].physicalcontainer ? " (*)" : "");
    if (!r.globalhierarchyname.empty()) fprintf(f, "# Global Hierarchy Name: %s\n", r.globalhierarchyname.c_str());
    for (uint64_t gi = 0; gi < r.cellgroups.size() && ok; ++gi) {
      const cellgroup_record& g = r.cellgroups[gi];
      fprintf(f, "# Group %lu - Group Name: %s - Level: %d - Size: %lu\n", (unsigned long)(gi + 1), g.name.c_str(),
              g.level, (unsigned long)g.members.size());
      if (!members(g)) {
        ok = false;
        return;
      }
      if (g.relatives.empty()) fprintf(f, "# No Relatives to this Group.\n");
      for (size_t j = 0; j < g.relatives.size(); ++j)
        fprintf(f, "# %lu: Relative Group Index %ld\n", (unsigned long)j, long(g.relatives[j] + 1));
    }
  });
  return ok;
}

int savecellgroupscomponentslist(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Groups Components List", [&](FILE* f) {
    savetclheader(f, step);
    FlatNamer namer{step, {}, {}};
    return write_cellgroup_member_lists(f, step, [&](const cellgroup_record& g) {
      fprintf(f, "# Group Members: ");
      // The first member stands on the members line; a group without any still ends it.
      if (g.members.empty()) fprintf(f, "\n");
      for (hashref c : g.members) {
        if (!namer(c)) return false;
        fprintf(f, "%s\n", namer.name.c_str());
      }
      return true;
    });
  });
}

namespace {

double cell_width(hashref c, int step) {
  const ComponentRec& r = design[step].components[c];
  const libcell_record* cell = r.libcell.none() ? nullptr : get_libcell(r.libcell.bucket, r.libcell.slot);
  return cell ? cell->width : 0.0;
}

// The member at bit position k of a group, when it has one.
bool member_at(const cellgroup_record& g, uint64_t k, hashref& c) {
  if (k >= g.members.size()) return false;
  c = g.members[k];
  return true;
}

// The smallest origin x of the groups the rows list (the largest double when none).
double smallest_origin(const plmodule_record& r, const std::vector<std::vector<uint64_t>>& rows) {
  double xmin = DBL_MAX;
  for (const std::vector<uint64_t>& row : rows)
    for (uint64_t g : row) xmin = std::min(xmin, r.cellgroups[g].originx);
  return xmin;
}

// What both SDP column writers work from: the cluster's root group, its name and size.
struct sdp_cluster {
  const plmodule_record& r;
  const cellgroup_record& root;
  const char* name;
  uint64_t size;
  FlatNamer namer;  // instance paths, as the outside tools name them

  sdp_cluster(hashref module, uint64_t group, int step)
      : r(plmodule(step, module)),
        root(r.cellgroups[group]),
        name(root.name.c_str()),
        size(root.members.size()),
        namer{step, {}, {}} {}

  // False after the ERROR line when the cluster has no sorted groups to write.
  bool has_rows(const std::vector<std::vector<uint64_t>>& rows) const {
    if (!rows.empty()) return true;
    print_error("ERROR: Sorted Cluster Cell Groups do not exist - Cannot Save Cluster %s in SDP format.\n", name);
    return false;
  }

  // The inst line of the member at bit position k of each group of the row that has one, after
  // `space(p, member)` writes what stands before it; p is the member's x (`modulex` plus the
  // group's origin plus `offset`). False after the ERROR line of a member that cannot be named.
  template <class Space>
  bool write_row(FILE* f, const std::vector<uint64_t>& row, uint64_t k, double modulex, double offset,
                 Space&& space) {
    for (uint64_t gi : row) {
      hashref member;
      if (!member_at(r.cellgroups[gi], k, member)) continue;
      space(modulex + r.cellgroups[gi].originx + offset, member);
      if (!namer(member)) return false;
      fprintf(f, "\t\t\t\tinst %s\n", namer.name.c_str());
    }
    return true;
  }
};

}  // namespace

bool saveclusterSDPsinglecolumn(FILE* f, hashref module, uint64_t group, const std::vector<std::vector<uint64_t>>& rows,
                                int R, double modulex, double xstride, int C, int ystride, int step) {
  sdp_cluster cluster(module, group, step);
  if (!cluster.has_rows(rows)) return true;
  const char* name = cluster.name;
  const double sw = plsite.width;
  const double x0 = smallest_origin(cluster.r, rows) + modulex;
  fprintf(f, "\t\tcolumn %s_rows%d_col%d {\n", name, R, C);
  const long S = long(rows.size());
  for (int ri = 0; ri < R; ++ri) {
    for (long j = 0; j < S; ++j) {
      fprintf(f, "\t\t\trow %s_rows_%d_of_%d_col_%d_subrow%ld {\n", name, ri, R, C, j);
      double cursor = x0;
      for (int c = 0; c < C; ++c) {
        const uint64_t k = uint64_t(ri) * uint64_t(C) + uint64_t(c);
        if (k >= cluster.size) continue;
        auto space = [&](double p, hashref member) {
          const double gap = std::max(0.0, p - cursor);
          cursor = p + cell_width(member, step);
          if (fgte(gap, sw, sw / 2)) fprintf(f, "\t\t\t\tskipSpace %.3f micron\n", gap);
        };
        if (!cluster.write_row(f, rows[size_t(j)], k, modulex, c * xstride, space)) return false;
      }
      fprintf(f, "\t\t\t}\n\n");
      if (rows[size_t(j)].empty()) fprintf(f, "\t\t\tskipSpace 1\n");
    }
    if (R != 1 && ystride - S > 0) fprintf(f, "\t\t\tskipSpace %ld\n", long(ystride - S));
  }
  fprintf(f, "\t\t}\n");
  return true;
}

bool saveclusterSDPmultiplecolumns(FILE* f, hashref module, uint64_t group,
                                   const std::vector<std::vector<uint64_t>>& rows, int R, double modulex,
                                   double xstride, double startx, int C, int ystride, int step) {
  sdp_cluster cluster(module, group, step);
  if (!cluster.has_rows(rows)) return true;
  const char* name = cluster.name;
  const double x0 = smallest_origin(cluster.r, rows) + modulex;
  const long S = long(rows.size());
  double cursor = startx;
  for (int c = 0; c < C; ++c) {
    const double xc = x0 + c * xstride;
    fprintf(f, "\t\tskipSpace %.3f micron\n", std::max(0.0, xc - cursor));
    fprintf(f, "\t\tcolumn %s_rows%d_col%d {\n", name, R, c);
    for (int ri = 0; ri < R; ++ri) {
      const uint64_t k = uint64_t(ri) * uint64_t(C) + uint64_t(c);
      if (k >= cluster.size) continue;
      for (long j = 0; j < S; ++j) {
        fprintf(f, "\t\t\trow %s_rows_%d_col_%d_subrow%ld {\n", name, R, c, j);
        double rowcursor = xc;
        auto space = [&](double p, hashref member) {
          fprintf(f, "\t\t\t\tskipSpace %.3f micron\n", std::max(0.0, p - rowcursor));
          rowcursor = p + cell_width(member, step);
          cursor = std::max(cursor, rowcursor);
        };
        if (!cluster.write_row(f, rows[size_t(j)], k, modulex, c * xstride, space)) return false;
        fprintf(f, "\t\t\t}\n");
      }
      fprintf(f, "\t\t\tskipSpace %ld\n", long(ystride - S));
    }
    fprintf(f, "\t\t}\n");
  }
  return true;
}

int savecellgroupsSDPformat(const std::string& path, int step) {
  return write_script_or_warn(path, "output the Cell Group Placement in SDP Format", [&](FILE* f) {
    header(f, step);
    const double sw = plsite.width, sh = plsite.height;
    const std::vector<defrows_record>& defrows = design[step].rows;
    bool ok = true;
    for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
      if (!ok || r.cellgroups.empty()) return;
      const plmodule_record& corner = plmodule(step, get_physicalcontainer_or_module(m, step));
      const long o = sw > 0 ? nearest(corner.x / sw) : 0;
      const long b = sh > 0 ? nearest((corner.y - coreyoffset[step]) / sh) : 0;
      for (uint64_t gi = 0; gi < r.cellgroups.size() && ok; ++gi) {
        const cellgroup_record& g = r.cellgroups[gi];
        if (g.level != 0) continue;
        const std::vector<std::vector<uint64_t>> rows = physically_sort_plmodule_cellgroup(m, gi, step);
        double xo = sw > 0 ? sw * double(nearest((sw * double(o) + g.originx) / sw)) : g.originx;
        // A row past the core (a cluster not placed yet) stands on the nearest row.
        const long row = std::clamp<long>(long(g.originy) + b, 0, long(defrows.size()) - 1);
        double yo = defrows.empty() ? 0.0 : defrows[size_t(row)].y;
        if (plmodulecellgroupspreplacementBBs[step] == 1 && gi < r.cellgrouppreplacementBBs.size()) {
          xo += r.cellgrouppreplacementBBs[gi].x;
          yo += r.cellgrouppreplacementBBs[gi].y;
        }
        fprintf(f, "datapath %s {\n\n", g.name.c_str());
        fprintf(f, "\torigin %.3f %.3f\n\n", xo, yo);
        fprintf(f, "\trow %s_rows%d {\n", g.name.c_str(), g.rows);
        ok = saveclusterSDPsinglecolumn(f, m, gi, rows, g.rows, sw * double(o), g.xstride, g.columns, g.ystride, step);
        fprintf(f, "\t}\n\n}\n\n");
      }
    });
    return ok;
  });
}
