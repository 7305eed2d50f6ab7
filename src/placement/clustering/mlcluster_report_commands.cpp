// The structure reports of the multi-level clusters: the full dump, the hierarchy of indices,
// one cluster with its cells, a component's cluster at every level, parents, timing weights,
// areas, the level count and kind, and the names of a level as a Tcl list. They read the model
// only.
#include <tcl.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlclusters.h"
#include "placement/optimisation/group_weights.h"
#include "shell/command_registry.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"
#include "timing/propagation/timing_weights.h"

namespace {

bool levels_exist(int fs) {
  if (!mlclusterslevels[fs].empty()) return true;
  print_error("ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!\n");
  return false;
}

void print_record_line(uint64_t i, uint64_t level, bool utilisation, int fs) {
  const mlclusters_record& r = mlclusters[fs][i];
  if (utilisation)
    print_plain("Multi-Level Cluster Index: %lu, Name: %s, Level: %lu, Number of Members: %lu, Area: %.3fum^2, "
                "Origin (x, y): (%.3f, %.3f), Width, Height, Utilisation: (%.3f, %.3f, %.3lf)\n",
                (unsigned long)i, r.name.c_str(), (unsigned long)level, (unsigned long)r.members.size(), r.area, r.x,
                r.y, r.width, r.height, r.utilisation);
  else
    print_plain("Multi-Level Cluster Index: %lu, Name: %s, Level: %lu, Number of Members: %lu, Area: %.3fum^2, "
                "Origin (x, y): (%.3f, %.3f), Width, Height: (%.3f, %.3f)\n",
                (unsigned long)i, r.name.c_str(), (unsigned long)level, (unsigned long)r.members.size(), r.area, r.x,
                r.y, r.width, r.height);
  if (r.placed) print_plain("Multi-Level Cluster %ld is Placed.\n", long(i));
  for (const mlobject& m : r.members) {
    if (m.type == MLOBJECT_MLCLUSTER) {
      print_plain("Member is Multi-Level Cluster, Index %lu\n", (unsigned long)m.id.first);
    } else if (m.type == MLOBJECT_COMPONENT) {
      print_plain("Member is Component, Component %s\n", design[fs].components.name(m.component()).c_str());
    } else if (m.type == MLOBJECT_SDP) {
      const auto& groups = plmodule(fs, m.module()).cellgroups;
      print_plain("Member is Structural Cluster, Module: %s, Group: %lu, Group Name: %s\n",
                  design[fs].modules.name(m.module()).c_str(), (unsigned long)m.id.group,
                  m.id.group < groups.size() ? groups[m.id.group].name.c_str() : "");
    }
  }
}

// The dumps answer false after their ERROR line: the command then fails.
bool dump_mlclusters(int fs) {
  if (!levels_exist(fs)) return false;
  const auto& levels = mlclusterslevels[fs];
  print_divider_line();
  print_plain("Dumping Multi-Level Clusters:\n");
  size_t L = 0;
  for (uint64_t i = 0; i < mlclustersnum(fs); ++i) {
    while (L < levels.size() && i >= levels[L]) ++L;
    if (L >= levels.size()) {
      print_error("ERROR: Not enough Multi-Level Cluster Levels Indices - Cannot Dump Multi-Level Clusters!\n");
      return false;
    }
    print_divider_line();
    print_record_line(i, L + 1, true, fs);
  }
  print_divider_line();
  return true;
}

bool dump_mlclusters_hierarchy(int fs) {
  if (!levels_exist(fs)) return false;
  const auto& levels = mlclusterslevels[fs];
  const uint64_t n = mlclustersnum(fs);
  const uint64_t L = levels.size();
  const uint64_t T = L > 1 ? levels[L - 2] : 0;
  print_divider_line();
  print_plain("Dumping Multi-Level Clusters Hierarchy:\n");
  print_divider_line();
  if (n == 0) {
    print_divider_line();
    return true;
  }
  std::string line = formatted_text("Top-Level Multi-Level Clusters at Level %lu: ", (unsigned long)L);
  for (uint64_t i = n - 1; i > T; --i) line += formatted_text("%lu (%lu), ", (unsigned long)i, (unsigned long)L);
  line += formatted_text("%lu (%lu)\n", (unsigned long)T, (unsigned long)L);
  print_plain("%s", line.c_str());
  uint64_t level = L;
  line = formatted_text("Multi-Level Clusters (Scopes) at Level %lu: ", (unsigned long)L);
  for (uint64_t i = n; i-- > 0;) {
    const uint64_t first = level >= 2 ? levels[level - 2] : 0;
    if (i == first) {
      line += formatted_text("%lu (%lu)\n", (unsigned long)i, (unsigned long)level);
      print_plain("%s", line.c_str());
      line.clear();
      if (i == 0) break;
      if (level <= 1) {
        print_error("ERROR: Not enough Multi-Level Cluster Levels Indices (-ve) - Cannot Dump Multi-Level "
                    "Clusters!\n");
        return false;
      }
      --level;
      line = formatted_text("Multi-Level Clusters at Level %lu: ", (unsigned long)level);
    } else {
      line += formatted_text("%lu (%lu), ", (unsigned long)i, (unsigned long)level);
    }
  }
  if (!line.empty()) print_plain("%s\n", line.c_str());
  print_divider_line();
  return true;
}

void print_name_list(const std::vector<hashref>& cells, int fs) {
  std::string line;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k) line += ", ";
    line += design[fs].components.name(cells[k]);
  }
  if (!cells.empty()) print_plain("%s\n", line.c_str());
}

bool dump_mlcluster(uint64_t I, int cellsflag, int cccellsflag, int fs) {
  if (!levels_exist(fs)) return false;
  print_divider_line();
  print_record_line(I, get_mlcluster_level(I, fs), false, fs);
  std::vector<hashref> cells;
  if (cellsflag || cccellsflag) get_mlcluster_cells(I, cells, fs);
  if (cellsflag) {
    print_divider_line();
    print_plain("Multi-Level Cluster Index: %lu, Total Cells: %lu\n", (unsigned long)I, (unsigned long)cells.size());
    print_name_list(cells, fs);
  }
  if (cccellsflag && CCstate[fs] == 5 && cccomponenthash[fs]) {
    print_divider_line();
    print_plain("All Scope Cells, i.e. Multi-Level Cluster Cells including their CCs:\n");
    for (hashref c : cells) {
      const auto& ccs = (*cccomponenthash[fs])[c].cc;
      if (ccs.empty()) continue;
      std::string line = design[fs].components.name(c);
      for (hashref o : ccs) line += ", " + design[fs].components.name(o);
      print_plain("%s\n", line.c_str());
    }
  }
  print_divider_line();
  return true;
}

// Tables 1-3 of the statistics: per level, the clusters against the clustering targets.
struct level_stats {
  long number = 0, nonempty = 0;
  double minarea = 0, avgarea = 0, maxarea = DBL_MIN;
  bool hasmembers = false;
  double minmembers = 0, avgmembers = 0, maxmembers = DBL_MIN, objects = 0;
  bool ratios = false;
  double ratio[4] = {0, 0, 0, 0};  // min, avg, max areas; number
};

std::string fixed3(double v) { return formatted_text("%.3f", v); }

void print_separator(int width) { print_plain("%s\n", std::string(size_t(width), '-').c_str()); }

// "%-*.3f" or "%-*s" "-" for a value that does not exist.
std::string cell_or_dash(bool exists, double v, int w) {
  return exists ? formatted_text("%-*.3f", w, v) : formatted_text("%-*s", w, "-");
}

bool dump_mlclusters_hierarchy_stats(int fs) {
  if (!levels_exist(fs)) return false;
  const auto& levels = mlclusterslevels[fs];
  const auto& all = mlclusters[fs];
  const size_t nl = levels.size();
  const double components = double(componentnum(fs));
  print_divider_line();
  print_plain("Dumping Multi-Level Clusters Hierarchy Statistics:\n");
  print_divider_line();

  // Table 1, top level first.
  std::vector<level_stats> t1;
  for (size_t l = nl; l-- > 0;) {
    level_stats s;
    const uint64_t b = l ? levels[l - 1] : 0, e = std::min<uint64_t>(levels[l], all.size());
    double sumarea = 0, summembers = 0, minmembers = DBL_MAX, objects = 0, minarea = DBL_MAX;
    for (uint64_t i = b; i < e; ++i) {
      const mlclusters_record& r = all[i];
      ++s.number;
      sumarea += r.area;
      if (r.area > 0) minarea = std::min(minarea, r.area);
      s.maxarea = std::max(s.maxarea, r.area);
      if (r.members.empty()) continue;
      ++s.nonempty;
      const double m = double(r.members.size());
      summembers += m;
      minmembers = std::min(minmembers, m);
      s.maxmembers = std::max(s.maxmembers, m);
      objects += double(get_mlcluster_total_objects_down(i, fs));
    }
    s.minarea = minarea == DBL_MAX ? 0 : minarea;
    s.avgarea = s.nonempty ? sumarea / double(s.nonempty) : 0;
    s.hasmembers = s.nonempty > 0;
    s.minmembers = s.hasmembers ? minmembers : 0;
    s.avgmembers = s.hasmembers ? summembers / double(s.nonempty) : 0;
    s.objects = components > 0 ? objects / components : 0;
    if (!t1.empty()) {
      const level_stats& above = t1.back();
      if (s.nonempty > 0 && s.avgarea != 0 && above.avgarea != 0) {
        s.ratios = true;
        s.ratio[0] = above.minarea / s.minarea;
        s.ratio[1] = above.avgarea / s.avgarea;
        s.ratio[2] = above.maxarea / s.maxarea;
        s.ratio[3] = double(above.number) / double(s.number);
      }
    }
    t1.push_back(s);
  }
  int W = 13;
  for (const level_stats& s : t1) {
    W = std::max(W, int(std::to_string(s.number).size()));
    W = std::max(W, int(fixed3(s.maxarea).size()));
    W = std::max(W, int(fixed3(s.objects).size()));
  }
  print_info("INFO: Table 1 - Level Multi-Level Clusters Statistics:\n");
  print_separator(14 * W);
  print_plain("%-*s%-*s%-*s%-*s%-*s%-*s%-*s\n", W, "Level", 3 * W, "Areas", 3 * W, "Area Ratios", W, "Num Ratios",
              2 * W, "mlClusters", 3 * W, "mlClusters Members", W, "Objects");
  {
    std::string h;
    for (const char* t : {"", "Min", "Avg", "Max", "Min", "Avg", "Max", "", "Num", "non-zero Num", "Min", "Avg", "Max",
                          "Ratios"})
      h += formatted_text("%-*s", W, t);
    print_plain("%s\n", h.c_str());
  }
  print_separator(14 * W);
  for (size_t k = 0; k < t1.size(); ++k) {
    const level_stats& s = t1[k];
    std::string row = formatted_text("%-*ld%-*.3f%-*.3f%-*.3f", W, long(nl - k), W, s.minarea, W, s.avgarea, W,
                                     s.maxarea);
    for (int j = 0; j < 4; ++j) row += cell_or_dash(s.ratios, s.ratio[j], W);
    row += formatted_text("%-*ld%-*ld", W, s.number, W, s.nonempty);
    row += cell_or_dash(s.hasmembers, s.minmembers, W);
    row += formatted_text("%-*.3f%-*.3f%-*.3f", W, s.avgmembers, W, s.maxmembers, W, s.objects);
    print_plain("%s\n", row.c_str());
  }
  print_separator(14 * W);

  // Table 2: distances from the clustering targets.
  std::vector<std::array<double, 5>> t2;
  for (const level_stats& s : t1) {
    std::array<double, 5> q{};
    q[0] = s.minarea != 0 ? std::fabs(s.maxarea / s.minarea - mllevelupperareaboundratio) : 0;
    q[1] = s.ratios ? std::fabs(s.ratio[1] - mlupperareaboundratio) : 0;
    q[2] = s.ratios ? std::fabs(s.ratio[3] - 1.0 / mllevelreduction) : 0;
    if (s.hasmembers) {
      q[3] = std::fabs(s.maxmembers / s.minmembers - mllevelupperareaboundratio);
      q[4] = std::fabs(s.minmembers - double(mlminimumnumberofmembers));
    }
    t2.push_back(q);
  }
  int W2 = 22;
  for (const auto& q : t2) W2 = std::max(W2, int(fixed3(q[0]).size()));
  print_info("INFO: Table 2 - Level QOR Statistics:\n");
  print_separator(5 * W2);
  print_plain("%-*s%-*s%-*s%-*s%-*s\n", W2, "Max, Min Ratios", W2, "Area Progression", W2, "Sizes Progression", W2,
              "Sizes Max, Min Ratios", W2, "Minimum Size Check");
  print_separator(5 * W2);
  std::array<double, 5> sums{};
  for (const auto& q : t2) {
    std::string row;
    for (int j = 0; j < 5; ++j) {
      row += formatted_text("%-*.3f", W2, q[j]);
      sums[size_t(j)] += q[size_t(j)];
    }
    print_plain("%s\n", row.c_str());
  }
  print_separator(5 * W2);
  // The average over the level steps; below two levels there is none.
  std::string avg;
  for (int j = 0; j < 5; ++j) avg += cell_or_dash(nl > 1, nl > 1 ? sums[size_t(j)] / double(nl - 1) : 0, W2);
  print_plain("%s\n", avg.c_str());
  print_separator(5 * W2);

  // Table 3: the objects that stand for the design at each level.
  const structural_cluster_tables tables(fs, false);
  const uint64_t ngroups = sclusterWH.size() / 2;
  struct scope_stats {
    uint64_t nc = 0, nm = 0, ns = 0;
    double minarea = 0, avgarea = 0, maxarea = DBL_MIN, objects = 0;
    bool ratios = false, numratio[3] = {false, false, false};
    double ratio[3] = {0, 0, 0}, num[3] = {0, 0, 0};
  };
  std::vector<scope_stats> t3;
  for (size_t l = nl; l-- > 0;) {
    scope_stats s;
    std::vector<hashref> complist;
    std::vector<uint64_t> mllist, grouplist;
    get_level_objects_and_components_mlclusters_clusters_lists(int(l), s.nc, s.nm, s.ns, complist, mllist, grouplist,
                                                               fs);
    double minarea = DBL_MAX, sum = 0, objects = 0;
    auto take = [&](double a) {
      minarea = std::min(minarea, a);
      s.maxarea = std::max(s.maxarea, a);
      sum += a;
    };
    for (hashref c : complist) take(component_cell_area(c, fs));
    for (uint64_t m : mllist) {
      take(all[m].area);
      objects += double(get_mlcluster_total_objects_down(m, fs));
    }
    for (uint64_t g : grouplist) take(g < ngroups ? sclusterWH[g] * sclusterWH[ngroups + g] : 0);
    const uint64_t count = s.nc + s.nm + s.ns;
    s.minarea = count ? minarea : 0;
    s.avgarea = count ? sum / double(count) : 0;
    s.objects = components > 0 ? (double(count) + objects) / components : 0;
    if (!t3.empty()) {
      const scope_stats& above = t3.back();
      if (s.avgarea != 0 && above.avgarea != 0) {
        s.ratios = true;
        s.ratio[0] = above.minarea / s.minarea;
        s.ratio[1] = above.avgarea / s.avgarea;
        s.ratio[2] = above.maxarea / s.maxarea;
      }
      const uint64_t a[3] = {above.nc, above.nm, above.ns}, t[3] = {s.nc, s.nm, s.ns};
      for (int j = 0; j < 3; ++j)
        if (a[j] && t[j]) {
          s.numratio[j] = true;
          s.num[j] = double(a[j]) / double(t[j]);
        }
    }
    t3.push_back(s);
  }
  int W3 = 12;
  for (const scope_stats& s : t3) {
    for (uint64_t v : {s.nc, s.nm, s.ns}) W3 = std::max(W3, int(std::to_string(v).size()));
    W3 = std::max(W3, int(fixed3(s.maxarea).size()));
    W3 = std::max(W3, int(fixed3(s.objects).size()));
  }
  print_info("INFO: Table 3 - Complete Placement Scopes Statistics:\n");
  print_separator(14 * W3);
  print_plain("%-*s%-*s%-*s%-*s%-*s%-*s%-*s%-*s\n", W3, "Level", 3 * W3, "Areas", 3 * W3, "Area Ratios", W3,
              "Components", W3, "mlClusters", W3, "Clusters", 3 * W3, "Num Ratios", W3, "Objects");
  {
    std::string h;
    for (const char* t : {"", "Min", "Avg", "Max", "Min", "Avg", "Max", "Num", "Num", "Num", "Components",
                          "mlClusters", "Clusters", "Ratios"})
      h += formatted_text("%-*s", W3, t);
    print_plain("%s\n", h.c_str());
  }
  print_separator(14 * W3);
  for (size_t k = 0; k < t3.size(); ++k) {
    const scope_stats& s = t3[k];
    std::string row = formatted_text("%-*ld%-*.3f%-*.3f%-*.3f", W3, long(nl - k), W3, s.minarea, W3, s.avgarea, W3,
                                     s.maxarea);
    for (int j = 0; j < 3; ++j) row += cell_or_dash(s.ratios, s.ratio[j], W3);
    row += formatted_text("%-*ld%-*ld%-*ld", W3, long(s.nc), W3, long(s.nm), W3, long(s.ns));
    for (int j = 0; j < 3; ++j) row += cell_or_dash(s.numratio[j], s.num[j], W3);
    row += formatted_text("%-*.3f", W3, s.objects);
    print_plain("%s\n", row.c_str());
  }
  print_separator(14 * W3);
  return true;
}

bool records_exist(int fs, const char* message) {
  if (!mlclusters[fs].empty()) return true;
  print_error("%s", message);
  return false;
}

// The index word of the one-cluster reports, below mlclustersnum.
bool read_cluster_index(const CommandArgs& args, uint64_t& index, int fs) {
  long v = 0;
  if (!args.long_at(1, v, "ERROR: TCL Error reading mlclusterindex argument\n")) return false;
  if (v < 0 || uint64_t(v) >= mlclustersnum(fs)) {
    print_error("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and %ld.\n", long(mlclustersnum(fs)) - 1);
    return false;
  }
  index = uint64_t(v);
  return true;
}

constexpr const char* kNoClustersReport =
    "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before Reporting a Multi-Level "
    "Cluster.\n";

int report_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-file <name>?");
  if (objc != 1 && objc != 3) return args.usage(), TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!records_exist(fs, "ERROR: Multi-Level Clusters do not exist!\n")) return TCL_ERROR;
  if (objc == 1) return dump_mlclusters(fs) ? TCL_OK : TCL_ERROR;
  // "-file" with its name: the dump is redirected straight into the file (the name is never
  // evaluated as a command line).
  if (args.find("-file") != 1) return args.usage(), TCL_ERROR;
  const std::string file = args.word(2);
  if (redirect_to_file(file.c_str(), "w") != REDIRECT_OK) {
    print_error("ERROR: Cannot open file %s for writing!\n", file.c_str());
    return TCL_ERROR;
  }
  const bool dumped = dump_mlclusters(fs);
  if (close_redirection() != LOG_CLOSED) return TCL_ERROR;
  return dumped ? TCL_OK : TCL_ERROR;
}

int report_mlclusters_hierarchy_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  return dump_mlclusters_hierarchy(currentflowstep) ? TCL_OK : TCL_ERROR;
}

int report_mlcluster_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex> ?-cells | -allcccells?");
  if (!args.count_between(2, 3)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !records_exist(fs, kNoClustersReport)) return TCL_ERROR;
  uint64_t index = 0;
  if (!read_cluster_index(args, index, fs)) return TCL_ERROR;
  bool allcc = false;
  if (objc == 3) {
    const std::string w = args.word(2);
    if (w == "-allcccells")
      allcc = true;
    else if (w != "-cells")
      return args.usage(), TCL_ERROR;
  }
  if (allcc) {
    if (!cccomponenthash[fs] || CCstate[fs] != 5) extract_componenthash_connected_components(5, 1, fs);
    return dump_mlcluster(index, 0, 1, fs) ? TCL_OK : TCL_ERROR;
  }
  return dump_mlcluster(index, 1, 0, fs) ? TCL_OK : TCL_ERROR;
}

int report_mlcluster_parent_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() || !records_exist(fs, kNoClustersReport)) return TCL_ERROR;
  uint64_t index = 0;
  if (!read_cluster_index(args, index, fs)) return TCL_ERROR;
  const int64_t parent = get_mlcluster_parent(index, fs);
  if (parent >= 0)
    print_info("INFO: Multi-Level Cluster %lu Parent is Multi-Level Cluster %lu.\n", (unsigned long)index,
               (unsigned long)parent);
  else
    print_info("INFO: Multi-Level Cluster %lu does not have a Multi-Level Cluster Parent.\n", (unsigned long)index);
  return TCL_OK;
}

int report_mlcluster_timing_weight_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<mlclusterindex>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() ||
      !records_exist(fs, "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                         "Reporting a Multi-Level Cluster Timing Weight.\n"))
    return TCL_ERROR;
  uint64_t index = 0;
  if (!read_cluster_index(args, index, fs)) return TCL_ERROR;
  print_info("INFO: Reporting Multi-Level Cluster %ld Timing Weight:\n", long(index));
  const slack_thresholds t = identify_slack_to_weight_max_min_threshold(fs);
  // A weight without timing data is no answer: the dump's own ERROR line then fails the command.
  const uint64_t errors = error_lines_printed();
  dump_mlcluster_timing_weight(fs, int64_t(index), t);
  return error_lines_printed() == errors ? TCL_OK : TCL_ERROR;
}

int report_mlclusters_areas_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded() ||
      !records_exist(fs, "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                         "Reporting Multi-Level Clusters Areas.\n"))
    return TCL_ERROR;
  for (uint64_t L = 0; L < mlclustersmaxlevel(fs); ++L) {
    compute_avgmlclusterarea(int(L), fs);
    compute_minmlclusterarea(int(L), fs);
  }
  return TCL_OK;
}

int report_mlclusters_maxlevel_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_plain("INFO: Max mlclusters level: %lu\n", (unsigned long)mlclustersmaxlevel(currentflowstep));
  return TCL_OK;
}

int report_mlclusters_type_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_info("INFO: Multi-Level Clusters Type: %s.\n", mlclusters_type_name(currentflowstep));
  return TCL_OK;
}

int list_component_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string name = args.word(1);
  if (!name.empty() && name[0] == '-') return args.usage(), TCL_ERROR;
  hashref c;
  if (!design[fs].components.find(name, c)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_divider_line();
  print_plain("Component: %s (%ld, %d)\n", name.c_str(), long(c.bucket), c.slot);
  for (uint64_t L = 1; L <= mlclustersmaxlevel(fs); ++L) {
    const int64_t e = get_component_level_mlcluster(c, int(L - 1), fs);
    if (e != -1)
      print_plain("Level %d, Multi-Level Cluster Index %ld\n", int(L), long(e));
    else
      print_plain("Level %d, Unclustered\n", int(L));
  }
  print_divider_line();
  return TCL_OK;
}

int get_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all(default) | -level <level index>? -flowstep <flowstep index>?");
  if (objc > 5) return args.usage(), TCL_ERROR;
  if (!check_netlist_loaded())
    return TCL_ERROR;
  const int all = args.find("-all"), level = args.find("-level"), step = args.find("-flowstep");
  const int words = 1 + (all ? 1 : 0) + (level ? 2 : 0) + (step ? 2 : 0);
  if (words != objc || (all && level)) return args.usage(), TCL_ERROR;
  int fs = currentflowstep;
  if (step) {
    if (!args.int_after("-flowstep", fs, "ERROR: TCL Error reading flowstep value.\n")) return TCL_ERROR;
    if (fs < 0 || fs >= FLOWSTEPNUM) {
      print_error("ERROR: invalid flowstep value.\n");
      return TCL_ERROR;
    }
  }
  if (mlclusters[fs].empty()) {
    print_error("ERROR: The mlcluster-structure is empty and therefore there is no mlcluster to get!\n");
    return TCL_ERROR;
  }
  uint64_t begin = 0, end = mlclustersnum(fs);
  if (level) {
    long V = 0;
    if (!args.long_after("-level", V, "ERROR: TCL Error reading level argument\n")) return TCL_ERROR;
    if (V > long(mlclustersmaxlevel(fs))) {
      print_error("ERROR: TCL Error Level must be lower than %lu\n", (unsigned long)mlclustersmaxlevel(fs));
      return TCL_ERROR;
    }
    if (V < 1) {
      print_error("ERROR: TCL Error Level must be positive number\n");
      return TCL_ERROR;
    }
    begin = V >= 2 ? mlclusterslevels[fs][V - 2] : 0;
    end = mlclusterslevels[fs][V - 1];
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (uint64_t i = begin; i < end && i < mlclustersnum(fs); ++i)
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(mlclusters[fs][i].name.c_str(), -1));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int report_mlclusters_hierarchy_stats_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  return dump_mlclusters_hierarchy_stats(currentflowstep) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({
    {"report_mlclusters", report_mlclusters_TCL},
    {"report_mlclusters_hierarchy", report_mlclusters_hierarchy_TCL},
    {"report_mlcluster", report_mlcluster_TCL},
    {"report_mlcluster_parent", report_mlcluster_parent_TCL},
    {"report_mlcluster_timing_weight", report_mlcluster_timing_weight_TCL},
    {"report_mlclusters_hierarchy_stats", report_mlclusters_hierarchy_stats_TCL},
    {"report_mlclusters_stats", report_mlclusters_hierarchy_stats_TCL},
    {"report_mlclusters_areas", report_mlclusters_areas_TCL},
    {"report_mlclusters_maxlevel", report_mlclusters_maxlevel_TCL},
    {"report_mlclusters_type", report_mlclusters_type_TCL},
    {"report_mlclusters_state", report_mlclusters_type_TCL},
    {"list_component_mlclusters", list_component_mlclusters_TCL},
    {"get_mlclusters", get_mlclusters_TCL},
});

}  // namespace
