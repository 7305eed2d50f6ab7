#include "placement/cellgroups/cellgroup_constraints.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "netlist/design/placement_rows.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "shell/messages.h"

const cellgroup_constraint_record& cellgroup_constraint(hashref module, uint64_t group, int step) {
  static const cellgroup_constraint_record unconstrained{};
  const plmodule_record& r = plmodule(step, module);
  if (!r.cellgroupconstraints || group >= r.cellgroupconstraints->size()) return unconstrained;
  return (*r.cellgroupconstraints)[group];
}

cellgroup_constraint_record* writable_cellgroup_constraint(hashref module, uint64_t group, int step) {
  plmodule_record& r = plmodule(step, module);
  if (!r.cellgroupconstraints || group >= r.cellgroupconstraints->size() || group >= r.cellgroups.size()) {
    print_error("ERROR: No Placement Constraint Record for Module %s, Group %s!\n",
                design[step].modules.name(module).c_str(),
                group < r.cellgroups.size() ? r.cellgroups[group].name.c_str() : "");
    return nullptr;
  }
  return &(*r.cellgroupconstraints)[group];
}

void dump_plmodulehash_cellgroup_parameters_constraints(hashref module, uint64_t group, int step) {
  const cellgroup_record& g = plmodule(step, module).cellgroups[group];
  const cellgroup_constraint_record& c = cellgroup_constraint(module, group, step);
  std::string line = "Strides (x, y): (" + formatted_text("%.3f", g.xstride);
  if (c.xstridekind == 0) line += ", ";
  if (c.xstridekind == 1) line += formatted_text(" [%.3f], ", c.xstridelow);
  if (c.xstridekind == 2) line += formatted_text(" [%.3f-%.3f], ", c.xstridelow, c.xstridehigh);
  line += formatted_text("%d", g.ystride);
  if (c.ystridekind == 0) line += "), ";
  if (c.ystridekind == 1) line += formatted_text(" [%d]), ", c.ystridelow);
  if (c.ystridekind == 2) line += formatted_text(" [%d-%d]), ", c.ystridelow, c.ystridehigh);
  line += "RxC Organisation: (";
  if (c.rckind == 0) line += formatted_text("%d, %d), ", g.rows, g.columns);
  if (c.rckind == 1) line += formatted_text("%d [%d], %d [%d]), ", g.rows, c.rlow, g.columns, c.clow);
  if (c.rckind == 2)
    line += formatted_text("%d [%d-%d], %d [%d-%d]), ", g.rows, c.rlow, c.rhigh, g.columns, c.clow, c.chigh);
  line += "Group Origin (x, y): (" + formatted_text("%.3f", g.originx);
  if (c.originxkind == 0) line += ", ";
  if (c.originxkind == 1) line += formatted_text(" [%.3f], ", c.originxlow);
  if (c.originxkind == 2) line += formatted_text(" [%.3f-%.3f], ", c.originxlow, c.originxhigh);
  line += formatted_text("%d", g.originy);
  if (c.originykind == 0) line += ")\n";
  if (c.originykind == 1) line += formatted_text(" [%d])\n", c.originylow);
  if (c.originykind == 2) line += formatted_text(" [%d-%d])\n", c.originylow, c.originyhigh);
  print_plain("Group Physical Parameters:\n%s", line.c_str());
}

void dump_plmodulehash_cellgroup_preplacementBBs(hashref module, uint64_t group, int step) {
  const plmodule_record& r = plmodule(step, module);
  if (group >= r.cellgroups.size() || r.cellgroups[group].level != 0 || group >= r.cellgrouppreplacementBBs.size())
    return;
  const cellgroup_preplacementbb_record& b = r.cellgrouppreplacementBBs[group];
  print_plain("Cluster BB, Phase I Pre-Placement Physical Parameters:\n");
  print_plain("Pre-Placement BB Origin Offsets (x, y) = (%.3f, %.3f), (Width, Height) = (%.3f, %.3f)\n", b.x, b.y,
              b.width, b.height);
}

namespace {

// A bound as the constraint warnings print it: x lengths to three decimals, rows whole.
std::string bound_text(double v) { return formatted_text("%.3f", v); }
std::string bound_text(int v) { return formatted_text("%d", v); }

// False, with the warning, when the upper bound lies below the lower.
template <typename T>
bool bounds_in_order(const char* module, const char* group, const char* what, T lb, T ub) {
  if (!(ub < lb)) return true;
  print_warning("WARNING: Module %s, Group %s - Unsatisfiable %s (lb, ub) Constraints (%s, %s), ub should be greater "
                "than lb!\n",
                module, group, what, bound_text(lb).c_str(), bound_text(ub).c_str());
  return false;
}

// False, with the warning, when either bound is negative.
template <typename T>
bool bounds_not_negative(const char* module, const char* group, const char* what, T lb, T ub) {
  if (!(ub < 0 || lb < 0)) return true;
  print_warning("WARNING: Module %s, Group %s - Negative %s Constraints (%s, %s)!\n", module, group, what,
                bound_text(lb).c_str(), bound_text(ub).c_str());
  return false;
}

// A bound of a group that its relative group holds otherwise.
template <typename T>
void warn_inconsistent(const char* module, const char* what, T mine, T theirs, const char* group,
                       const char* relative) {
  print_warning("WARNING: Module %s - Inconsistent %s Constraint (%s/%s), between Group %s and Relative Group %s\n",
                module, what, bound_text(mine).c_str(), bound_text(theirs).c_str(), group, relative);
}

}  // namespace

int check_module_cellgroups_constraints_are_valid(int step) {
  int valid = 1;
  constexpr double XSTRIDETOLERANCE = 0.0009765625;  // 2^-10
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    if (r.cellgroups.empty() || !r.cellgroupconstraints) return;
    std::vector<cellgroup_constraint_record>& records = *r.cellgroupconstraints;
    const char* module = design[step].modules.name(m).c_str();
    // Groups made after the records have none to check.
    const uint64_t n = std::min<uint64_t>(r.cellgroups.size(), records.size());
    for (uint64_t gi = 0; gi < n; ++gi) {
      const cellgroup_record& g = r.cellgroups[gi];
      cellgroup_constraint_record& c = records[gi];
      const char* name = g.name.c_str();
      double H = 0, average = 0;
      uint64_t size = 0;
      const double TW =
          get_cluster_level0_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(gi, m, H, average, size, step);
      double tallest = 0;
      cellgroup_column_width(g, tallest, step);
      const int rows = plsite.height > 0 ? int(tallest / plsite.height) : 0;
      const uint64_t members = g.members.size();
      auto children = [&](auto&& f) {
        for (uint64_t child : g.relatives)
          if (child < n) f(r.cellgroups[child], records[child]);
      };
      if (c.xstridekind != 0) {
        if (c.xstridelow < TW) {
          print_warning("WARNING: Module %s, Group %s - Unsatisfiable x Stride (lb) Constraint (%.3f), should be "
                        "greater than %.3f, the Group Maximum Cell Width!\n",
                        module, name, c.xstridelow, TW);
          print_warning("WARNING: x Stride (lb) Constraint (%.3f) of Module %s, Group %s, modified to %.3f (+%.3f), to "
                        "satisfy x Stride (lb) > Group Maximum Cell Width!\n",
                        c.xstridelow, module, name, c.xstridelow + TW, TW);
          c.xstridelow += TW;
        }
        if (c.xstridehigh < TW) {
          print_warning("WARNING: Module %s, Group %s -Unsatisfiable x Stride (ub) Constraint (%.3f), should be greater "
                        "than %.3f, the Group Maximum Cell Width!\n",
                        module, name, c.xstridehigh, TW);
          print_warning("WARNING: x Stride (ub) Constraint (%.3f), modified to %.3f (+%.3f), to satisfy x Stride (ub) > "
                        "Group Maximum Cell Width!\n",
                        c.xstridehigh, c.xstridehigh + TW, TW);
          c.xstridehigh += TW;
        }
        if (!bounds_in_order(module, name, "x Stride", c.xstridelow, c.xstridehigh)) valid = 0;
        children([&](const cellgroup_record& child, const cellgroup_constraint_record& cc) {
          if (cc.xstridekind == 0) return;
          if (std::fabs(cc.xstridelow - c.xstridelow) > XSTRIDETOLERANCE) {
            warn_inconsistent(module, "x Stride (lb)", c.xstridelow, cc.xstridelow, name, child.name.c_str());
            valid = 0;
          }
          if (std::fabs(cc.xstridehigh - c.xstridehigh) > XSTRIDETOLERANCE) {
            warn_inconsistent(module, "x Stride (ub)", c.xstridehigh, cc.xstridehigh, name, child.name.c_str());
            valid = 0;
          }
        });
      }
      if (c.ystridekind != 0) {
        if (!bounds_in_order(module, name, "y Stride", c.ystridelow, c.ystridehigh)) valid = 0;
        if (c.ystridehigh < 0 || c.ystridelow < 0) {
          print_warning("WARNING: Module %s, Group %s - Negative y Stride Constraint (%d/%d)!\n", module, name,
                        c.ystridelow, c.ystridehigh);
          valid = 0;
        }
        // A group held to one row of members needs no y stride.
        if ((c.ystridehigh < rows || c.ystridelow < rows) && (c.rckind == 0 || std::max(c.rlow, c.rhigh) > 1)) {
          print_warning("WARNING: Module %s, Group %s - Unsatisfiable y Stride (lb, ub) Constraints (%d, %d), smaller "
                        "than Group's Cell Row Height!\n",
                        module, name, c.ystridelow, c.ystridehigh);
          // Rows of a cluster closer than its cells are tall would overlap: no placement meets it.
          valid = 0;
        }
        children([&](const cellgroup_record& child, const cellgroup_constraint_record& cc) {
          if (cc.ystridekind == 0) return;
          if (cc.ystridelow != c.ystridelow) {
            warn_inconsistent(module, "y Stride (lb)", c.ystridelow, cc.ystridelow, name, child.name.c_str());
            valid = 0;
          }
          if (cc.ystridehigh != c.ystridehigh) {
            warn_inconsistent(module, "y Stride (ub)", c.ystridehigh, cc.ystridehigh, name, child.name.c_str());
            valid = 0;
          }
        });
      }
      if (c.rckind != 0) {
        if (int64_t(c.rlow) * int64_t(c.clow) < int64_t(members)) {
          print_warning("WARNING: Module %s, Group %s - R, C (lb) Constraints (%d, %d) do not Satisfy RxC >= groupsize "
                        "= %lu!\n",
                        module, name, c.rlow, c.clow, (unsigned long)members);
          valid = 0;
        }
        if (int64_t(c.rhigh) * int64_t(c.chigh) < int64_t(members)) {
          print_warning("WARNING: Module %s, Group %s - R, C (ub) Constraints (%d, %d) do not Satisfy RxC >= groupsize "
                        "= %lu!\n",
                        module, name, c.rhigh, c.chigh, (unsigned long)members);
          valid = 0;
        }
        if (c.rlow < 0 || c.rhigh < 0 || c.clow < 0 || c.chigh < 0) {
          print_warning("WARNING: Module %s, Group %s - Negative R, C Constraints (%d, %d), (%d, %d)!\n", module, name,
                        c.rlow, c.rhigh, c.clow, c.chigh);
          valid = 0;
        }
        children([&](const cellgroup_record& child, const cellgroup_constraint_record& cc) {
          if (cc.rckind == 0) return;
          const struct {
            const char* what;
            int mine, theirs;
          } pairs[4] = {{"R (lb)", c.rlow, cc.rlow},
                        {"R (ub)", c.rhigh, cc.rhigh},
                        {"C (lb)", c.clow, cc.clow},
                        {"C (ub)", c.chigh, cc.chigh}};
          for (const auto& p : pairs)
            if (p.mine != p.theirs) {
              warn_inconsistent(module, p.what, p.mine, p.theirs, name, child.name.c_str());
              valid = 0;
            }
        });
      }
      if (c.originxkind != 0) {
        if (!bounds_in_order(module, name, "x Origin", c.originxlow, c.originxhigh)) valid = 0;
        if (!bounds_not_negative(module, name, "x Origin", c.originxlow, c.originxhigh)) valid = 0;
      }
      if (c.originykind != 0) {
        if (!bounds_in_order(module, name, "y Origin", c.originylow, c.originyhigh)) valid = 0;
        if (!bounds_not_negative(module, name, "y Origin", c.originylow, c.originyhigh)) valid = 0;
      }
    }
  });
  return valid;
}

int filter_module_cellgroups(uint64_t mingroupsize, uint64_t mintreesize, uint64_t mintreedepth, int step) {
  int removed = 0;
  bool stopped = false;
  for_each_placeable_module(step, [&](hashref m, plmodule_record& r) {
    if (stopped) return;
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
      if (r.cellgroups[g].level != 0) continue;
      const uint64_t size = r.cellgroups[g].members.size();
      if (get_cluster_tree_size(g, m, step) < mintreesize || get_cluster_tree_depth(g, m, step) < mintreedepth ||
          size < mingroupsize) {
        // A refused removal (no constraint records) would meet the same cluster again.
        if (remove_cluster_from_cellgroups(g, m, step) != 0) {
          stopped = true;
          return;
        }
        removed = 1;
        g = uint64_t(-1);
      }
    }
  });
  const uint64_t grouped = get_total_grouped_cells(step);
  print_grouped_cells_line(grouped, step);
  print_grouped_area_line(step);
  totalgroupedcells = grouped;
  print_info("INFO: Cell Group Filtering Complete.\n");
  return removed;
}
