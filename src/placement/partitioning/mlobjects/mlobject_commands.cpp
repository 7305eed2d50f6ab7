// The commands over the mlobject graph: building and removing it, a level's mlobjects, one
// mlobject with its connections, and the per-level statistics.
#include <omp.h>
#include <tcl.h>

#include <string>
#include <vector>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/command_registry.h"
#include "shell/messages.h"

namespace {

int extract_mlobjects_CCs_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  const double start = omp_get_wtime();
  // A graph the build reported broken is no graph to partition: it goes, and the command fails.
  const uint64_t errors = error_lines_printed();
  if (!create_mlobjectsCCs(fs) || error_lines_printed() != errors) {
    clear_all_mlobjectsCCs(fs);
    return TCL_ERROR;
  }
  print_info("INFO: MlobjectsCCs are extracted successfully in %lf seconds\n", omp_get_wtime() - start);
  return TCL_OK;
}

int remove_mlobjectsCCs_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  clear_all_mlobjectsCCs(fs);
  clear_cccomponenthash(fs);
  clear_cccomponenthashaux(fs);
  clear_cccomponenthashp(fs);
  clear_cccomponenthashpaux(fs);
  clear_moduleportscc(fs);
  clear_moduleportsccp(fs);
  return TCL_OK;
}

template <bool aux>
int report_mlobjects_CCs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<level>", SwitchCheck::none);
  if (objc != 2) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!(aux ? mlobjectsCCsaux : mlobjectsCCs)[fs].built) {
    print_error("ERROR: Multi-Level Object CCs do not exist!\n");
    return TCL_ERROR;
  }
  int level = 0;
  if (!args.int_at(1, level, "ERROR: TCL Error reading level argument\n")) return TCL_ERROR;
  if (level < 0) {
    print_error("ERROR: Invalid Level Value. Must be greater than or equal to 0!\n");
    return TCL_ERROR;
  }
  return (aux ? dump_mlobjectsCCsaux(level, fs) : dump_mlobjectsCCs(level, fs)) ? TCL_OK : TCL_ERROR;
}

template <bool aux>
int report_mlobject_CCs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname | MLC<mlclusterindex> | <SDPname> <level>", SwitchCheck::none);
  if (objc != 3) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  const mlobjects_graph& g = (aux ? mlobjectsCCsaux : mlobjectsCCs)[fs];
  if (!g.built) {
    print_error("ERROR: Multi-Level Object CCs do not exist!\n");
    return TCL_ERROR;
  }
  if (!g.lookup_exists()) {
    print_error("ERROR: Multi-Level Object Lookup Hash does not exist!\n");
    return TCL_ERROR;
  }
  int level = 0;
  if (!args.int_at(2, level, "ERROR: TCL Error reading level argument\n")) return TCL_ERROR;
  const std::string name = args.word(1);
  uint64_t b = 0;
  int s = 0, found = 0;
  const bool inrange = level >= 0 && level < mlobjects_levels(fs);
  const uint64_t index = inrange ? mlobjects_lookup_find(g, name, mlobjects_level_size(level, fs),
                                                         mlobjects_level_offset(level, fs), b, s, found)
                                 : 0;
  if (!found) {
    print_error("ERROR: Specified Object %s, does not exist in mlobjectsCCs!\n", name.c_str());
    return TCL_ERROR;
  }
  const mlobjectsccs_record& r = g.records[index];
  printf("Level: %d\n", level);
  printf("Multi-Level Object Index: %lu\n", (unsigned long)index);
  printf("Type: ");
  if (r.type == MLOBJECT_MLCLUSTER) printf("Multi-Level Cluster %lu\n", (unsigned long)r.id.first);
  else if (r.type == MLOBJECT_COMPONENT)
    printf("Component %s (%lu, %d)\n", name.c_str(), (unsigned long)r.id.first, r.id.slot);
  else if (r.type == MLOBJECT_SDP)
    printf("Structural Cluster, Module %s, Group: %lu, Group Name: %s\n",
           design[fs].modules.name(hashref{r.id.first, r.id.slot}).c_str(), (unsigned long)r.id.group, name.c_str());
  else printf("Topmodule Port %s\n", name.c_str());
  std::string line;
  for (const mlobject_connection& c : r.ccs) {
    if (c.type == MLOBJECT_PORT) continue;
    if (!line.empty()) line += ", ";
    if (c.type == MLOBJECT_MLCLUSTER) line += formatted_text("MLC%lu (%ld)", (unsigned long)c.id.first, (long)c.weight);
    else if (c.type == MLOBJECT_SDP)
      line += formatted_text("SDP %s (%ld)", mlobject_name(c.type, c.id, fs).c_str(), (long)c.weight);
    else line += formatted_text("%s (%ld)", mlobject_name(c.type, c.id, fs).c_str(), (long)c.weight);
  }
  if (!line.empty()) printf("%s.\n", line.c_str());
  return TCL_OK;
}

template <bool aux>
int report_mlobjects_CCs_stats_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  std::vector<std::string> rows;
  rows.push_back("Level\tLevel\tArea\tArea\tArea\tConnections Num\tConnections Num\tConnections Num\tConnections "
                 "Weight\tConnections Weight\tConnections Weight\t");
  rows.push_back("ID\tSize\tMIN\tAVG\tMAX\tMIN\tAVG\tMAX\tMIN\tAVG\tMAX\t");
  const mlobjects_graph& g = (aux ? mlobjectsCCsaux : mlobjectsCCs)[fs];
  const int levels = g.built ? int(g.level_count()) : 0;
  for (int L = levels - 1; L >= 0; --L) {
    double amin = 0, aavg = 0, amax = 0;
    uint64_t nmin = 0, navg = 0, nmax = 0, wmin = 0, wavg = 0, wmax = 0;
    get_mlobjectsCCs_level_area_stats(L, amin, aavg, amax, fs);
    if (aux) {
      get_mlobjectsCCsaux_level_connections_num_stats(L, nmin, navg, nmax, fs);
      get_mlobjectsCCsaux_level_connections_weight_stats(L, wmin, wavg, wmax, fs);
    } else {
      get_mlobjectsCCs_level_connections_num_stats(L, nmin, navg, nmax, fs);
      get_mlobjectsCCs_level_connections_weight_stats(L, wmin, wavg, wmax, fs);
    }
    rows.push_back(formatted_text("%lu\t%lu\t%.3lf\t%.3lf\t%.3lf\t%lu\t%lu\t%lu\t%lu\t%lu\t%lu\t", (unsigned long)L,
                                  (unsigned long)mlobjects_level_size(L, fs), amin, aavg, amax, (unsigned long)nmin,
                                  (unsigned long)navg, (unsigned long)nmax, (unsigned long)wmin, (unsigned long)wavg,
                                  (unsigned long)wmax));
  }
  fflush(stdout);
  print_divider_line();
  printf(aux ? "Mlobjects CCsaux Stats per level:\n" : "Mlobjects CCs Stats per level:\n");
  dump_extended_columnformatted_report(rows, 2, rows.size());
  print_divider_line();
  return TCL_OK;
}

const char* const NETSUSAGE =
    "-drivermlobject <componentname | MLC<mlclusterindex> | <SDPname> -level <level> ?-connectedmlobject "
    "<componentname | MLC<mlclusterindex> | <SDPname>?";

// The label of a sink: the mlcluster standing for its component at internal level L - 1 (or the
// nearest lower level that has one), else the component's name.
std::string sink_label(hashref c, int level, int64_t& cluster, int fs) {
  cluster = -1;
  if (level >= 1) {
    int64_t found = -1;
    cluster = get_component_mlcluster(c, level - 1, found, fs);
  }
  return cluster >= 0 ? "MLC" + std::to_string(cluster) : design[fs].components.name(c);
}

std::string libpin_name(hashref c, int libpin, int fs) {
  const hashref lc = design[fs].components[c].libcell;
  const libcell_record* cell = lc.none() ? nullptr : get_libcell(lc.bucket, lc.slot);
  return cell && libpin >= 0 && size_t(libpin) < cell->pins.size() ? cell->pins[size_t(libpin)].name : std::string();
}

template <bool aux>
int report_mlobjects_CCs_nets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, NETSUSAGE);
  if (objc != 5 && objc != 7) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int fs = currentflowstep;
  const mlobjects_graph& g = (aux ? mlobjectsCCsaux : mlobjectsCCs)[fs];
  if (!g.built) {
    print_error("ERROR: Multi-Level Object CCs do not exist!\n");
    return TCL_ERROR;
  }
  if (!g.lookup_exists()) {
    print_error("ERROR: Multi-Level Object Lookup Hash does not exist!\n");
    return TCL_ERROR;
  }
  if (!args.has("-drivermlobject") || !args.has("-level")) return args.usage(), TCL_ERROR;
  int level = 0;
  if (!args.int_after("-level", level, "ERROR: TCL Error reading level argument\n")) return TCL_ERROR;
  std::string driver, connected;
  if (!args.string_after("-drivermlobject", driver, "ERROR: Driver mlobject not defined!\n")) return TCL_ERROR;
  const bool inrange = level >= 0 && level < mlobjects_levels(fs);
  auto find = [&](const std::string& name, uint64_t& index) {
    uint64_t b = 0;
    int s = 0, found = 0;
    index = inrange ? mlobjects_lookup_find(g, name, mlobjects_level_size(level, fs), mlobjects_level_offset(level, fs),
                                            b, s, found)
                    : 0;
    if (!found) print_error("ERROR: Specified Object %s, does not exist in mlobjectsCCs!\n", name.c_str());
    return found == 1;
  };
  uint64_t index = 0, other = 0;
  if (!find(driver, index)) return TCL_ERROR;
  const bool highlight = args.has("-connectedmlobject");
  if (highlight) {
    if (!args.string_after("-connectedmlobject", connected, "ERROR: Connected mlobject not defined!\n"))
      return TCL_ERROR;
    if (!find(connected, other)) return TCL_ERROR;
  }
  const mlobjectsccs_record& r = g.records[index];
  std::vector<hashref> cells;
  if (r.type == MLOBJECT_MLCLUSTER) get_mlcluster_cells(r.id.first, cells, fs);
  else if (r.type == MLOBJECT_COMPONENT) cells.push_back(hashref{r.id.first, r.id.slot});
  auto line = [&](const std::string& label, const std::string& text) {
    const bool green = highlight && label == connected;
    if (green) print_one_attr(0, COLOUR_SUCCESS);
    printf("%s", text.c_str());
    if (green) print_one_attr(0, COLOUR_RESET);
  };
  const CCComponentPTable* pins = (aux ? cccomponenthashpaux : cccomponenthashp)[fs].get();
  const CCComponentTable* comps = cccomponenthash[fs].get();
  for (hashref c : cells) {
    const std::vector<ccpin_entry>* list = pins ? &(*pins)[c].cc : nullptr;
    if (list && !list->empty()) {
      for (const ccpin_entry& e : *list) {
        if (e.component == c) continue;
        int64_t m = -1;
        const std::string label = sink_label(e.component, level, m, fs);
        const auto& name = design[fs].components.name(e.component);
        const std::string pin = libpin_name(e.component, e.libpin, fs);
        line(label, m >= 0 ? formatted_text("%s -> MLC%ld (%s (/%s))\n", driver.c_str(), (long)m, name.c_str(), pin.c_str())
                           : formatted_text("%s -> %s (/%s)\n", driver.c_str(), name.c_str(), pin.c_str()));
      }
    } else if (!aux && comps) {
      for (hashref e : (*comps)[c].cc) {
        int64_t m = -1;
        const std::string label = sink_label(e, level, m, fs);
        const auto& name = design[fs].components.name(e);
        line(label, m >= 0 ? formatted_text("%s -> MLC%ld (%s)\n", driver.c_str(), (long)m, name.c_str())
                           : formatted_text("%s -> %s\n", driver.c_str(), name.c_str()));
      }
    }
  }
  return TCL_OK;
}

// The cut between the top mlclusters, over the nets or over the component connections. A
// refused count is no cut size to print.
template <bool Nets>
int report_mlclusters_cutsize_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  uint64_t hoc = 0, coc = 0;
  if (Nets ? !extract_mlclusters_nets_based_cutsize(hoc, coc, fs) : !extract_toplevel_mlclusters_cutsize(hoc, coc, fs))
    return TCL_ERROR;
  printf(Nets ? "Nets Based Multi-Level Clusters Cutsize: HOC %ld, COC %ld\n"
              : "Multi-Level Clusters Cutsize: HOC %ld, COC %ld\n",
         (long)hoc, (long)coc);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_net_based_mlclusters_cutsize", report_mlclusters_cutsize_TCL<true>, ""},
    {"report_CC_based_mlclusters_cutsize", report_mlclusters_cutsize_TCL<false>, ""},
    {"report_mlobjects_CCs_nets", report_mlobjects_CCs_nets_TCL<false>},
    {"report_mlobjects_CCsaux_nets", report_mlobjects_CCs_nets_TCL<true>},
    {"extract_mlobjects_CCs", extract_mlobjects_CCs_TCL, ""},
    {"remove_mlobjectsCCs", remove_mlobjectsCCs_TCL, ""},
    {"report_mlobjects_CCs", report_mlobjects_CCs_TCL<false>},
    {"report_mlobjects_CCsaux", report_mlobjects_CCs_TCL<true>},
    {"report_mlobject_CCs", report_mlobject_CCs_TCL<false>},
    {"report_mlobject_CCsaux", report_mlobject_CCs_TCL<true>},
    {"report_mlobjects_CCs_stats", report_mlobjects_CCs_stats_TCL<false>, ""},
    {"report_mlobjects_CCsaux_stats", report_mlobjects_CCs_stats_TCL<true>, ""},
});

}  // namespace
