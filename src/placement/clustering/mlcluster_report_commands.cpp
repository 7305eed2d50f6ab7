// The structure reports of the multi-level clusters: the full dump, the hierarchy of indices,
// one cluster with its cells, a component's cluster at every level, parents, timing weights,
// areas, the level count and kind, and the names of a level as a Tcl list. They read the model
// only.
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_lookup.h"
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

void dump_mlclusters(int fs) {
  if (!levels_exist(fs)) return;
  const auto& levels = mlclusterslevels[fs];
  print_divider_line();
  print_plain("Dumping Multi-Level Clusters:\n");
  size_t L = 0;
  for (uint64_t i = 0; i < mlclustersnum(fs); ++i) {
    while (L < levels.size() && i >= levels[L]) ++L;
    if (L >= levels.size()) {
      print_error("ERROR: Not enough Multi-Level Cluster Levels Indices - Cannot Dump Multi-Level Clusters!\n");
      return;
    }
    print_divider_line();
    print_record_line(i, L + 1, true, fs);
  }
  print_divider_line();
}

void dump_mlclusters_hierarchy(int fs) {
  if (!levels_exist(fs)) return;
  const auto& levels = mlclusterslevels[fs];
  const uint64_t n = mlclustersnum(fs);
  const uint64_t L = levels.size();
  const uint64_t T = L > 1 ? levels[L - 2] : 0;
  print_divider_line();
  print_plain("Dumping Multi-Level Clusters Hierarchy:\n");
  print_divider_line();
  if (n == 0) {
    print_divider_line();
    return;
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
        return;
      }
      --level;
      line = formatted_text("Multi-Level Clusters at Level %lu: ", (unsigned long)level);
    } else {
      line += formatted_text("%lu (%lu), ", (unsigned long)i, (unsigned long)level);
    }
  }
  if (!line.empty()) print_plain("%s\n", line.c_str());
  print_divider_line();
}

void print_name_list(const std::vector<hashref>& cells, int fs) {
  std::string line;
  for (size_t k = 0; k < cells.size(); ++k) {
    if (k) line += ", ";
    line += design[fs].components.name(cells[k]);
  }
  if (!cells.empty()) print_plain("%s\n", line.c_str());
}

void dump_mlcluster(uint64_t I, int cellsflag, int cccellsflag, int fs) {
  if (!levels_exist(fs)) return;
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
  if (objc == 1) {
    dump_mlclusters(fs);
    return TCL_OK;
  }
  // "-file" with its name: the dump is redirected straight into the file (the name is never
  // evaluated as a command line).
  if (args.find("-file") != 1) return args.usage(), TCL_ERROR;
  const std::string file = args.word(2);
  if (redirect_to_file(file.c_str(), "w") != REDIRECT_OK) {
    print_error("ERROR: Cannot open file %s for writing!\n", file.c_str());
    return TCL_ERROR;
  }
  dump_mlclusters(fs);
  if (close_redirection() != LOG_CLOSED) return TCL_ERROR;
  return TCL_OK;
}

int report_mlclusters_hierarchy_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  dump_mlclusters_hierarchy(currentflowstep);
  return TCL_OK;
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
    dump_mlcluster(index, 0, 1, fs);
  } else {
    dump_mlcluster(index, 1, 0, fs);
  }
  return TCL_OK;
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

const CommandRegistrar registrar({
    {"report_mlclusters", report_mlclusters_TCL},
    {"report_mlclusters_hierarchy", report_mlclusters_hierarchy_TCL},
    {"report_mlcluster", report_mlcluster_TCL},
    {"report_mlcluster_parent", report_mlcluster_parent_TCL},
    {"report_mlcluster_timing_weight", report_mlcluster_timing_weight_TCL},
    {"report_mlclusters_areas", report_mlclusters_areas_TCL},
    {"report_mlclusters_maxlevel", report_mlclusters_maxlevel_TCL},
    {"report_mlclusters_type", report_mlclusters_type_TCL},
    {"report_mlclusters_state", report_mlclusters_type_TCL},
    {"list_component_mlclusters", list_component_mlclusters_TCL},
    {"get_mlclusters", get_mlclusters_TCL},
});

}  // namespace
