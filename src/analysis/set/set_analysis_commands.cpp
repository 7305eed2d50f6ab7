// The SET analysis commands (exhaustive, listed gatepins, largest nets) and the SET statistics of
// the design.
#include <sys/stat.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>
#include <string>
#include <vector>

#include "analysis/set/set_analyses.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_timing_points.h"
#include "netlist/design/design_guards.h"
#include "io/output_file.h"
#include "netlist/connectivity/successors.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_clear.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "placement/netmetrics/largest_nets.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/decks/spice_decks.h"
#include "timing/interconnect/simulation/transient_simulator.h"
#include "timing/reports/timing_guards.h"
#include "timing/library/timing_library.h"

namespace {

// -req, -save_pwl and -save_waveform of the three analyses; false after the usage.
struct analysis_options {
  int method = 1;
  std::string pwl, waveform;
  int savedexit = SETgenerationearlyexit;

  bool read(const CommandArgs& args) {
    const int objc = args.count();
    if (args.has("-req")) {
      if (args.find("-req") == objc - 1) {
        print_error("ERROR: No req computation mode defined\n");
        return args.usage(), false;
      }
      int req = 0;
      if (!args.int_after("-req", req)) return args.usage(), false;
      if (req == 1) {
        print_info("INFO: Req computation mode set to lib interpolation\n");
        method = 0;
      } else if (req == 2) {
        print_info("INFO: Req computation mode set to Elmore Delay\n");
      }
    }
    for (const char* sw : {"-save_pwl", "-save_waveform"}) {
      if (!args.has(sw)) continue;
      if (args.find(sw) == objc - 1) {
        print_error("ERROR: folder to fave pwl pulse not specified\n");
        return args.usage(), false;
      }
      std::string& folder = std::string(sw) == "-save_pwl" ? pwl : waveform;
      args.string_after(sw, folder);
      // Checked before any scenario runs: otherwise every scenario would fail on its own file.
      struct stat st;
      if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || access(folder.c_str(), W_OK | X_OK) != 0) {
        print_error("ERROR: Folder %s is not a directory that can be written.\n", folder.c_str());
        return false;
      }
    }
    if (!pwl.empty() && savedexit == 1) {
      print_warning("WARNING: -save_pwl flag defined, disabling simulator early exit\n");
      SETgenerationearlyexit = 0;
    }
    return true;
  }
  ~analysis_options() {
    if (SETgenerationearlyexit != savedexit) {
      print_warning("WARNING: Restoring simulator early exit condition\n");
      SETgenerationearlyexit = savedexit;
    }
  }
};

bool profiles_exist() {
  if (!SET_propagation_mode_available()) return false;
  if (!particleprofiles.empty()) return true;
  print_error("Error: No particles profiles have been defined\n");
  return false;
}

// The profile indices of a -profiles list; false after the usage or its error.
bool profile_list(const CommandArgs& args, std::vector<int>& out) {
  std::vector<std::string> names;
  if (!args.has("-profiles") || !args.list_after("-profiles", names)) return args.usage_in_red(), false;
  for (const std::string& n : names) {
    int at = -1;
    if (find_particle_profile(n, at) != 1) {
      print_warning("WARNING: Particle profile %s NOT Found!\n", n.c_str());
      continue;
    }
    out.push_back(at);
  }
  return true;
}

int perform_exhaustive_SET_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "?-req <method>? ?-save_pwl <folder to save PWL pulse>? ?-save_waveform <folder to save generation "
                   "pulse>");
  if (objc > 7) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded() || !profiles_exist()) return TCL_ERROR;
  analysis_options o;
  if (!o.read(args)) return TCL_ERROR;
  return exhaustive_SET_analysis(o.waveform, o.pwl, o.method, currentflowstep, 0) == 0 ? TCL_OK : TCL_ERROR;
}

int perform_SET_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-profiles {<profile1> <profile1> ...} -gatepins {<node1> <node2> ...} ?-req <method>? ?-save_pwl "
                   "<folder to save PWL pulse>? ?-save_waveform <folder to save generation pulse>?");
  if (objc > 11) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded() || !SET_propagation_mode_available()) return TCL_ERROR;
  std::vector<int> profiles;
  if (!profile_list(args, profiles)) return TCL_ERROR;
  std::vector<std::string> names;
  if (!args.has("-gatepins") || !args.list_after("-gatepins", names)) return args.usage_in_red(), TCL_ERROR;
  std::vector<hashref> gatepins;
  for (const std::string& n : names) {
    hashref g;
    if (get_gatepinhash_indices(n.c_str(), g, currentflowstep) != 1) {
      print_warning("WARNING: Gatepin %s NOT Found!\n", n.c_str());
      continue;
    }
    gatepins.push_back(g);
  }
  analysis_options o;
  if (!o.read(args)) return TCL_ERROR;
  return heuristic_SET_analysis(profiles, gatepins, o.waveform, o.pwl, o.method, currentflowstep, 0) == 0 ? TCL_OK
                                                                                                          : TCL_ERROR;
}

int perform_QA_SET_analysis_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "<number_of_largest_component_nets> -profiles {<profile1> <profile2> ...} ?-req <method>? "
                   "?-save_pwl <folder_path>? ?-save_waveform <folder_path>?");
  if (objc > 11 || objc < 4) return args.usage_in_red(), TCL_ERROR;
  if (!check_design_loaded() || !profiles_exist()) return TCL_ERROR;
  long n = 0;
  if (!args.long_at(1, n, "ERROR: TCL Error reading size argument\n", {1, LONG_MAX})) return TCL_ERROR;
  // The list holds one entry per asked net: no more than the design has (one per driving gatepin).
  const uint64_t nets = design[currentflowstep].gatepins.count();
  if (uint64_t(n) > nets) {
    print_info("INFO: The design has fewer nets than %ld; taking them all.\n", n);
    n = long(nets);
  }
  topn_list largest(static_cast<size_t>(n));
  get_largest_size_cccomponenthashp_nets(largest, currentflowstep);
  std::vector<hashref> drivers;
  for (const net_entry& e : largest.entries) {
    if (e.key == 0) continue;
    hashref g;
    if (get_gatepin_from_component_pin(hashref{e.key, e.slot}, e.pin, g, currentflowstep) == 1 && !g.none())
      drivers.push_back(g);
  }
  std::vector<int> profiles;
  if (!profile_list(args, profiles)) return TCL_ERROR;
  analysis_options o;
  if (!o.read(args)) return TCL_ERROR;
  return heuristic_SET_analysis(profiles, drivers, o.waveform, o.pwl, o.method, currentflowstep, 0) == 0 ? TCL_OK
                                                                                                         : TCL_ERROR;
}

int report_SET_statistics_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "");
  if (objc != 1) return args.usage(), TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  const std::string top = d.modules.valid(d.topmodule) ? d.modules.name(d.topmodule) : std::string();
  print_info("INFO: Top-Level Module is \"%s\"\n", top.c_str());
  print_info("INFO: \"%s\" Contains Total of %lu Gate-Level Instances\n", top.c_str(),
             (unsigned long)d.components.count());
  print_info("INFO: Present Library Cells:\n");
  const std::vector<std::vector<uint64_t>> counts = compute_library_cells_instances(step);
  uint64_t sequential = 0, tiehi = 0, tielo = 0;
  for (size_t b = 0; b < counts.size(); ++b)
    for (size_t s = 0; s < counts[b].size(); ++s) {
      const uint64_t n = counts[b][s];
      if (n == 0) continue;
      const hashref cell{uint64_t(b), int(s)};
      print_info("\tCell: %s (%lu instance%s)\n", get_libcell_name(cell.bucket, cell.slot).c_str(), (unsigned long)n,
                 n == 1 ? "" : "s");
      const timinghash_slot* t = timing_cell(cell.bucket, cell.slot);
      const int type = t ? t->celltype : 0;
      if (type == CELLTYPE_SEQUENTIAL) sequential += n;
      if (type == CELLTYPE_CONSTANT1) ++tiehi;
      if (type == CELLTYPE_CONSTANT0) ++tielo;
    }
  uint64_t dirs[4] = {0, 0, 0, 0};
  if (d.modules.valid(d.topmodule))
    for (const ModulePortEntry& p : d.modules[d.topmodule].ports)
      if (p.direction >= 0 && p.direction <= 3) ++dirs[p.direction];
  print_info("INFO: # Top-Level Module Pins: %lu\n", (unsigned long)(dirs[0] + dirs[1] + dirs[2] + dirs[3]));
  static const char* const kinds[] = {"Unknown", "Input", "Output", "Inout"};
  for (int k : {1, 2, 3, 0})
    if (dirs[k]) print_info("\t# %s: %lu\n", kinds[k], (unsigned long)dirs[k]);
  print_info("INFO: # Sequential Elements: %lu\n", (unsigned long)sequential);
  if (!llgatepinhash) {
    print_info("INFO: Levelisation info does not exist! Cannot computate min, avg & max logic depth\n");
  } else {
    uint64_t lo = UINT64_MAX, hi = 0, sum = 0, count = 0;
    const TimingTable& t = delaylongestgatepinhash;
    d.gatepins.for_each([&](hashref g, const auto&) {
      bool take = toplevel_port_direction(g, step) == PORT_OUTPUT;
      hashref libcell;
      const int pin = get_gatepin_libindices(g, libcell, step);
      if (!take && pin >= 0) {
        const timinghash_slot* c = timing_cell(libcell.bucket, libcell.slot);
        const libcell_record* cell = get_libcell(libcell.bucket, libcell.slot);
        const int flag = t.exists() && t.in_range(g) ? t[g].constraint_flag : 0;
        take = c && cell && c->celltype == CELLTYPE_SEQUENTIAL && c->seqgroup.type == SEQ_FF &&
               cell->pins[size_t(pin)].direction == LIBPIN_INPUT && !is_clocktree_flag(flag);
      }
      const llgatepinhash_record* e = take ? level_entry(llgatepinhash.get(), g) : nullptr;
      if (!e) return;
      lo = std::min<uint64_t>(lo, e->level), hi = std::max<uint64_t>(hi, e->level);
      sum += e->level, ++count;
    });
    if (count)
      print_info("INFO: Logic Level Depth (Min / Avg / Max): %lu / %lu / %lu\n", (unsigned long)lo,
                 (unsigned long)(sum / count), (unsigned long)hi);
  }
  uint64_t targets = 0;
  d.gatepins.for_each([&](hashref g, const auto&) { targets += is_SET_generation_target(g, step) ? 1 : 0; });
  print_info("INFO: # SET Generation Targets: %lu\n", (unsigned long)targets);
  if (setanalysisinfo && setanalysisinfo->exists()) {
    int lo = INT_MAX, hi = 0;
    long sum = 0;
    d.gatepins.for_each([&](hashref g, const auto&) {
      if (g.slot < 0 || g.slot >= setanalysisinfo->depth(g.bucket)) return;
      const int e = (*setanalysisinfo)[g].endpointcount;
      lo = std::min(lo, e), hi = std::max(hi, e), sum += e;
    });
    print_info("INFO: Reachable Endpoints (Min / Avg / Max):  %d / %d / %d\n", lo,
               targets ? int(sum / long(targets)) : 0, hi);
  } else {
    print_info("INFO: Cannot compute Reachable Endpoints. Perform SET Analysis before.\n");
  }
  std::string statics = formatted_text("INFO: # Static Pins: %lu", (unsigned long)(tiehi + tielo));
  if (tiehi) statics += formatted_text(", # tiehi: %lu", (unsigned long)tiehi);
  if (tielo) statics += formatted_text(", # tielo: %lu", (unsigned long)tielo);
  print_info("%s\n", statics.c_str());
  return TCL_OK;
}


int report_SET_scenario_measurements_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<scenarioindex> -output <outputfilename>");
  if (objc != 4) return args.usage(), TCL_ERROR;
  if (!check_design_loaded() || !check_library_loaded()) return TCL_ERROR;
  int index = 0;
  if (!args.int_at(1, index)) return args.usage(), TCL_ERROR;
  if (index < 0 || index >= setscenariossize() || !setscenarios[size_t(index)]) {
    print_error("ERROR: Invalid SET Generation Scenario Number!\n");
    return TCL_ERROR;
  }
  const setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return TCL_ERROR;
  const std::string path = args.word(3);
  OutputFile file;
  print_plain("DEBUG: file : %s\n", path.c_str());
  if (!file.open(path)) {
    print_error("ERROR: Unable to save .measure file %s\n", path.c_str());
    return TCL_ERROR;
  }
  FILE* f = file.get();
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  const std::string date = spice_deck_date();
  const std::string driver = d.gatepins.name(s->driver);
  fprintf(f, "Measure file generated by Talvo Toolset\n\ndate\t\t\t %sDriver\t\t\t %s\n\n", date.c_str(),
          driver.c_str());
  if (s->receiver.none()) {
    const gatepinflatconns_record* succ = nullptr;
    get_gatepin_successors(s->driver.bucket, s->driver.slot, succ, step);
    for (size_t k = 0; succ && k < succ->gatepins.size(); ++k) {
      const hashref g = flatconns_gatepin(*succ, k, step);
      if (g.none()) continue;
      const std::string name = d.gatepins.name(g);
      print_plain("DEBUG:RECEIVER : %s\n", name.c_str());
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      std::string T = name.substr(slash + 1);
      for (char& c : T)
        if (c == '/') c = ':';
      const std::string lines = formatted_text(
          "%s:full_swing_fall_arrival = %e\n%s:full_swing_fall_slew = %e\n%s:full_swing_fall_pw = %e\n"
          "%s:full_swing_rise_arrival = %e\n%s:full_swing_rise_slew = %e\n%smax_voltage = %e\n%smin_voltage = %e\n",
          T.c_str(), s->fallarrival, T.c_str(), s->fallslew, T.c_str(), std::fabs(s->fallarrival - s->risearrival),
          T.c_str(), s->risearrival, T.c_str(), s->riseslew, T.c_str(), s->wavemax, T.c_str(), s->wavemin);
      fputs(lines.c_str(), f);
      print_plain("Measure file generated by Talvo Toolset\n\ndate\t\t\t %s\nDriver\t\t\t %s\nReceiver\t\t\t (%lu, %d)\n%s",
                  date.c_str(), driver.c_str(), (unsigned long)g.bucket, g.slot, lines.c_str());
    }
  }
  return file.commit("measure") ? TCL_OK : TCL_ERROR;
}

int get_SET_scenario_traced_logic_cone_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv,
                   "-scenario <scenario index> ?-gatepins(default) | -components? ?-flowstep <flowstep index>?");
  if (objc < 3 || objc > 6) return args.usage(), TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const bool components = args.has("-components");
  if (components && args.has("-gatepins")) return args.usage(), TCL_ERROR;
  const int expected = 1 + (args.has("-scenario") ? 2 : 0) + (args.has("-gatepins") ? 1 : 0) + (components ? 1 : 0) +
                       (args.has("-flowstep") ? 2 : 0);
  if (objc != expected) return args.usage(), TCL_ERROR;
  int step = currentflowstep;
  if (args.has("-flowstep") &&
      !args.int_after("-flowstep", step, "ERROR: TCL Error reading flowstep value.\n",
                      {0, 5, "ERROR: invalid flowstep value.\n"}))
    return args.usage(), TCL_ERROR;
  if (!args.has("-scenario")) {
    print_error("ERROR: Scenario NOT Specified!\n");
    return args.usage(), TCL_ERROR;
  }
  int index = 0;
  if (!args.int_after("-scenario", index)) return args.usage(), TCL_ERROR;
  if (design[step].gatepins.count() == 0) {
    print_error("ERROR: Requested gatepinhash flowstep is empty.\n");
    return TCL_ERROR;
  }
  if (setscenarios.empty()) {
    print_error("ERROR: Setscenario structure is empty.\n");
    return TCL_ERROR;
  }
  const setscenarios_record* s = checked_SET_scenario(index);
  if (!s) return TCL_ERROR;
  const DesignStep& d = design[step];
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  std::unordered_set<hashref, hashref_hash> seen;
  for (const setscenarios_timingpoint_record& p : s->timingpoints) {
    if (!d.gatepins.valid(p.gatepin)) continue;
    std::string name = d.gatepins.name(p.gatepin);
    if (components) {
      hashref c;
      if (get_component_from_gatepin(p.gatepin, c, step) != 1 || !seen.insert(c).second) continue;
      name = d.components.name(c);
    }
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(name.c_str(), -1));
  }
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"perform_exhaustive_SET_analysis", perform_exhaustive_SET_analysis_TCL},
    {"perform_SET_analysis", perform_SET_analysis_TCL},
    {"perform_QA_SET_analysis", perform_QA_SET_analysis_TCL},
    {"report_SET_statistics", report_SET_statistics_TCL},
    {"report_SET_scenario_measurements", report_SET_scenario_measurements_TCL},
    {"get_SET_scenario_traced_logic_cone", get_SET_scenario_traced_logic_cone_TCL},
});

}  // namespace
