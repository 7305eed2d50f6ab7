// Design summary, table listings, single-object listings and the netlist-wide settings.
#include <sys/resource.h>
#include <tcl.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "netlist/design/core_sides.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/fptree.h"
#include "netlist/design/design_state.h"
#include "netlist/edits/connection_edits.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_checks.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_listings.h"
#include "netlist/tables/netlist_settings.h"
#include "netlist/tables/parse_tables.h"
#include "netlist/connectivity/successors.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_state.h"
#include "shell/command_registry.h"
#include "shell/memory_accounts.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/switches.h"

namespace {

const KeyName& topmodule_name(int step) { return design[step].modules.name(design[step].topmodule); }

// ---- design summary ------------------------------------------------------------------

int get_current_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  Tcl_Obj* name = Tcl_NewStringObj(topmodule_name(currentflowstep).c_str(), -1);
  Tcl_SetObjResult(interp, Tcl_NewListObj(1, &name));
  fflush(stdout);
  return TCL_OK;
}

// Constraint files open with "current_design <top>": the design they were written for. Only the
// loaded top module can be named; another name is refused, since the lines after it were written
// for a design that is not the one loaded.
int current_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?<design_name>?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const KeyName& top = topmodule_name(currentflowstep);
  if (objc == 2 && top.view() != args.word(1)) {
    print_error("ERROR: current_design: %s is not the loaded design; its top module is \"%s\".\n", args.word(1),
                top.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Top-Level Module is \"%s\"\n", top.c_str());
  return TCL_OK;
}

double aspect_ratio(double width, double height) { return height != 0.0 ? width / height : 0.0; }

int report_design_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  const auto& top = topmodule_name(step);
  // Nets are those of the pin-level connected-component model.
  uint64_t nets = 0;
  with_pin_level_nets(step, [&] {
    uint64_t pins = 0;
    nets = get_total_unique_moduleportsccp_cccomponenthashp_nets(step, pins);
  });
  print_info("INFO: Top-Level Module is \"%s\"\n", top.c_str());
  print_info("INFO: \"%s\" Contains Total of %lu Verilog Module Declarations, %lu Gate-Level Instances, %lu "
             "Gate-Level Pins, %lu Nets.\n",
             top.c_str(), (unsigned long)modulenum(step), (unsigned long)d.components.count(),
             (unsigned long)d.allgatepinnum, (unsigned long)nets);
  // The special nets the design has, not the size of the table that holds them.
  print_info("INFO: %lu Special Nets across all Modules (HIGHFANOUT = %d).\n", (unsigned long)d.specialnets.count(),
             int(HIGHFANOUT));
  print_info("INFO: Top-Level Module Area = %.2fum^2\n", topmodulearea[step]);
  if (d.modules.valid(d.topmodule)) {
    const auto& ports = d.modules[d.topmodule].ports;
    if (!ports.empty()) {
      print_one_attr(0, COLOUR_INFO);
      printf("INFO: Top-Level Module Pins (%lu):\n", (unsigned long)ports.size());
      for (size_t i = 0; i < ports.size(); ++i)
        printf("%s (#%ld, %s%s", ports[i].name.c_str(), (long)ports[i].order,
               moduleport_direction_word(ports[i].direction), i + 1 < ports.size() ? ", " : ".\n");
      print_one_attr(0, COLOUR_RESET);
    }
  }
  print_info("INFO: Core Utilisation: %.0f%%\n", shown_percent(100.0 * coreutilisation, 0));
  print_info("INFO: Core Width, Height: %.3f, %.3f, Aspect Ratio: %.3f\n", coreareax[step], coreareay[step],
             aspect_ratio(coreareax[step], coreareay[step]));
  print_info("INFO: Die Width, Height: %.3f, %.3f, Aspect Ratio: %.3f\n", dieareax[step], dieareay[step],
             aspect_ratio(dieareax[step], dieareay[step]));
  print_info("INFO: Die to Core X, Y Offsets: %.3f, %.3f\n", corexoffset[step], coreyoffset[step]);
  // The one floorplan tree of the program describes this step only when it was built from it.
  print_floorplan_depth_line(floorplan_exists(step) ? fptreesize() : 0);
  // The rows are made by the first placement run, not by the floorplan.
  print_info("INFO: %lu Rows.\n", (unsigned long)rownum(step));
  static const char* const sides[4] = {"West/Left", "South/Bottom", "East/Right", "North/Top"};
  for (int side = SIDE_WEST; side <= SIDE_NORTH; ++side)
    print_info("INFO: %lu Pins on %s Core Side\n", (unsigned long)coresides[step][size_t(side)].size(), sides[side]);
  print_info("INFO: %lu Total Groups, %lu Total Level 0 (Seed) Groups:\n", (unsigned long)get_total_cellgroups(step),
             (unsigned long)get_total_level0_cellgroups(step));
  print_info("INFO: %lu Placed Components.\n", (unsigned long)get_total_placed_components(step));
  print_one_attr(0, COLOUR_INFO);
  printf("INFO: Design is in Placement State: ");
  dump_placementstate(step);
  printf(".\n");
  print_one_attr(0, COLOUR_RESET);
  return TCL_OK;
}

int report_area_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-cellgroups?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (!plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  print_info("INFO: Top-Level Module is %s.\n", topmodule_name(step).c_str());
  // The cells of the component table: the instances of submodules are none.
  const unsigned long cells = (unsigned long)design[step].components.count();
  if (args.has("-cellgroups")) {
    // Cell groups are not part of this build: nothing is grouped.
    print_info("INFO: Total Cells = %lu, Total Grouped Cells = %lu, Grouped Cell Ratio = %2.f%%\n", cells, 0ul, 0.0);
    print_info("INFO: Top-Level Module Area = %.2fum^2, Total Grouped Cells Area = %.2fum^2, Grouped Cell Area Ratio "
               "= %2.f%%\n",
               topmodulearea[step], 0.0, 0.0);
  } else {
    print_info("INFO: Top-Level Module Area = %.2fum^2\n", topmodulearea[step]);
    print_info("INFO: Total Cells = %lu\n", cells);
  }
  return TCL_OK;
}

// ---- whole-table listings --------------------------------------------------------------

template <void (*Dump)(int), bool (*Guard)()>
int table_listing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!Guard()) return TCL_ERROR;
  Dump(currentflowstep);
  return TCL_OK;
}

// The bucket depths of the design tables, then where the bytes of the run go.
void dump_memory_stats(int step) {
  dump_dynamic_hashdepth_stats(step);
  print_memory_accounts(step);
}

// Every net of the design: the hierarchical wires the reader kept, then the nets of the
// pin-level connected-component model (each port net and each component output-pin net).
int list_nets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  if (design[step].nets.count() > 0) dump_nets(step);
  with_pin_level_nets(step, [&] { dump_ccnets(step); });
  return TCL_OK;
}

// ---- modules ---------------------------------------------------------------------------

bool find_named_module(const std::string& name, hashref& module) {
  if (design[currentflowstep].modules.find(name, module)) return true;
  print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
  return false;
}

template <module_report What>
int module_listing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<modulename>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  hashref module;
  if (!find_named_module(name, module)) return TCL_ERROR;
  print_module_info(currentflowstep, module, What);
  return TCL_OK;
}

int list_hierarchyname_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<hierarchical module name>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string name = args.word(1);
  const auto& modules = design[step].modules;
  hashref found;
  bool ok = false;
  hashref entry;
  if (hierarchymodulehash.built() && hierarchymodulehash.find(name, entry)) {
    found = hierarchymodulehash[entry];
    ok = modules.valid(found);
  } else if (!hierarchymodulehash.built()) {
    modules.for_each([&](hashref r, const auto& sl) {
      if (!ok && !sl.rec.hierarchyname.empty() && sl.rec.hierarchyname == name) {
        found = r;
        ok = true;
      }
    });
  }
  if (!ok) {
    print_error("ERROR: Could not Determine Module Name for Hierarchical Name %s\n", name.c_str());
    return TCL_ERROR;
  }
  print_info("INFO: Hierarchical Name %s corresponds to Module %s\n", name.c_str(), modules.name(found).c_str());
  return TCL_OK;
}

// ---- components ------------------------------------------------------------------------

// The name and switches of list_component / list_component_by_hierarchyname: the name,
// then up to two of -CCs, -pinsCCs (exclusive) and -cluster; a single other word is ignored.
struct component_switches {
  bool ccs = false, pinsccs = false, cluster = false;
};

bool read_component_switches(const CommandArgs& args, component_switches& sw) {
  if (!args.count_between(2, 4)) return false;
  if (args.word(1)[0] == '-') return args.usage();
  auto is = [&](int i, const char* s) { return strcmp(args.word(i), s) == 0; };
  if (args.count() == 3) {
    sw.ccs = is(2, "-CCs");
    sw.pinsccs = is(2, "-pinsCCs");
    sw.cluster = is(2, "-cluster");
    return true;
  }
  if (args.count() == 4) {
    for (int i = 2; i < 4; ++i) {
      if (is(i, "-CCs")) sw.ccs = true;
      else if (is(i, "-pinsCCs")) sw.pinsccs = true;
      else if (is(i, "-cluster")) sw.cluster = true;
      else return args.usage();
    }
    if (!sw.cluster || sw.ccs == sw.pinsccs) return args.usage();
  }
  return true;
}

void print_component_extras(const component_switches& sw) {
  // The connected-component net model and the cell groups are not part of this build:
  // their tables do not exist, and no component is grouped.
  if (sw.ccs || sw.pinsccs) printf("CCs are Empty.\n");
  if (sw.cluster) printf("Cluster: No Associated Cluster.\n");
}

int list_component_common(Tcl_Interp* interp, int objc, Tcl_Obj* const objv[], const char* usage,
                          bool byhierarchyname) {
  CommandArgs args(interp, objc, objv, usage);
  component_switches sw;
  if (!read_component_switches(args, sw)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  std::string name = args.word(1);
  if (byhierarchyname) {
    if (!hierarchymodulehash.built()) create_hierarchymodulehash(modulenum(step), step);
    uint64_t cut = 0;
    hashref module;
    if (get_component_module_by_hierarchyname_using_hierarchymodulehash(step, name, cut, module) == 1)
      name = design[step].modules.name(module) + "/" + name.substr(cut + 1);
    else
      name = topmodule_name(step) + "/" + name;
  }
  hashref component;
  if (!design[step].components.find(name, component)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_component_info(step, component, !byhierarchyname && globalcrossreferencing == 1);
  print_component_extras(sw);
  print_divider_line();
  return TCL_OK;
}

int list_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_component_common(interp, objc, objv, "<componentname> ?-CCs? ?-pinsCCs? ?-cluster?", false);
}

int list_component_by_hierarchyname_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  return list_component_common(interp, objc, objv, "<hierarchycomponentname> ?-CCs? ?-pinsCCs? ?-cluster?", true);
}

// ---- gatepins and nets -------------------------------------------------------------------

// Word count, then the design, then a switch-like name (in that order).
bool single_name(const CommandArgs& args, std::string& name) {
  if (!args.count_between(2, 2)) return false;
  if (!check_design_loaded()) return false;
  if (args.word(1)[0] == '-') return args.usage();
  name = args.word(1);
  return true;
}

int list_gatepin_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  std::string name;
  if (!single_name(args, name)) return TCL_ERROR;
  hashref g;
  if (!design[currentflowstep].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_gatepin_info(currentflowstep, g, name, name);
  return TCL_OK;
}

int list_gatepin_by_hierarchyname_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  std::string name;
  if (!single_name(args, name)) return TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (get_gatepinhash_indices(name.c_str(), g, step) != 1) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_gatepin_info(step, g, name, design[step].gatepins.name(g));
  return TCL_OK;
}

template <bool Special>
int list_netlike_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, Special ? "<specialnetname>" : "<netname>");
  std::string name;
  if (!single_name(args, name)) return TCL_ERROR;
  const int step = currentflowstep;
  const KeyedTable<NetRec>& t = Special ? design[step].specialnets : design[step].nets;
  hashref n;
  if (!t.find(name, n)) {
    print_error(Special ? "ERROR: Specified Special Net %s, does not exist!\n" : "ERROR: Specified Net %s, does not exist!\n",
                name.c_str());
    return TCL_ERROR;
  }
  print_divider_line();
  printf(Special ? "Special Net Name: %s\n" : "Net Name: %s\n", t.name(n).c_str());
  const hashref_list& members = t[n].gatepins;
  printf("Connections (%lu):\n", (unsigned long)members.size());
  if (members.empty()) printf("NONE.\n");
  for (hashref g : members) printf("%s\n", design[step].gatepins.name(g).c_str());
  print_divider_line();
  return TCL_OK;
}

// "<gatepinname>" with up to two leading words that are passed over: the name is the last word.
int list_gatepin_hierarchical_predecessor_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<gatepinname>");
  if (!args.count_between(2, 4)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const std::string name = args.word(args.count() - 1);
  if (name[0] == '-') return args.usage(), TCL_ERROR;
  const int step = currentflowstep;
  hashref g;
  if (!design[step].gatepins.find(name, g)) {
    print_error("ERROR: Specified Gatepin %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_divider_line();
  printf("Gatepin %s Hierarchical Predecessor:\n", name.c_str());
  hashref driver;
  if (gatepin_driver(g, driver, step) == 0 && design[step].gatepins.valid(driver))
    printf("%s.\n", design[step].gatepins.name(driver).c_str());
  else
    printf("No Connected Gatepins.\n");
  print_divider_line();
  return TCL_OK;
}

// ---- scan pin names ----------------------------------------------------------------------

int debug_verify_module_ports_component_pins_lookup_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                        Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  printf("DEBUG: DEBUGGING Gateping Module Lookup:\n");
  verify_module_ports_component_pins_lookup(currentflowstep);
  return TCL_OK;
}

int list_scanpinnames_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  return dump_scanpinnames() ? TCL_OK : TCL_ERROR;
}

// The walks skip scan pins, may follow special nets and resolve pins by cross reference, so
// a change to any of those settings makes every kept successor/predecessor answer stale, in
// every flow step (the settings are global).
void settings_changed_connectivity() {
  for (int s = 0; s < FLOWSTEPNUM; ++s) netlist_connectivity_changed(s);
}

int set_scanpinnames_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "{<scanpinname1> <scanpinname2> ... <scanpinnamen>}");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  int n = 0;
  Tcl_Obj** elems = nullptr;
  if (Tcl_ListObjGetElements(nullptr, args.obj(1), &n, &elems) != TCL_OK) return args.usage(), TCL_ERROR;
  // Every element is read before anything is stored, so a bad one changes nothing.
  std::vector<std::string> names;
  names.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    int m = 0;
    Tcl_Obj** words = nullptr;
    if (Tcl_ListObjGetElements(nullptr, elems[i], &m, &words) != TCL_OK) {
      print_error("ERROR: TCL Error reading Scan Pin Name at list index %d\n", i);
      return TCL_ERROR;
    }
    names.emplace_back(Tcl_GetString(elems[i]));
  }
  if (names.empty()) {
    print_info("INFO: Clearing Stored Scan Pin Names\n");
    clear_scanpinnames();
  } else {
    init_scanpinnames(names.size());
    scanpinnames = std::move(names);
  }
  print_info("INFO: Stored %d Scan Pin Names.\n", int(scanpinnames.size()));
  dump_scanpinnames();
  settings_changed_connectivity();
  // The connected-component tables and the core-side pins that also depend on the scan pins
  // are not part of this build.
  return TCL_OK;
}

// ---- settings ----------------------------------------------------------------------------

// Reads a 0/1 value with the setting's own error texts.
bool read_flag(const CommandArgs& args, const char* what, int& value) {
  if (!args.count_between(2, 2)) return false;
  int v = 0;
  if (read_number(args.obj(1), v) != number_read::ok) {
    print_error("ERROR: TCL Error reading %s.\n", what);
    return false;
  }
  if (unsigned(v) > 1u) {
    print_error("ERROR: %s must be 0 or 1.\n", what);
    return false;
  }
  value = v;
  return true;
}

int set_globalcrossreferencing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<globalcrossreferencingvalue>");
  int v = 0;
  if (!read_flag(args, "globalcrossreferencingvalue", v)) return TCL_ERROR;
  print_info("INFO: Setting Global Cross Referencing to %d.\n", v);
  const int step = currentflowstep;
  if (v == 1 && globalcrossreferencing == 0) {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    enable_globalcrossreferencing(step);
    getrusage(RUSAGE_SELF, &after);
    const float seconds = float(after.ru_stime.tv_sec - before.ru_stime.tv_sec) +
                          float(after.ru_stime.tv_usec - before.ru_stime.tv_usec) * 1e-6f;
    print_info("INFO: Elapsed Time: %.2f (s)\n", double(seconds));
    print_info("INFO: Peak Memory: %.2f MB\n", double(after.ru_maxrss - before.ru_maxrss) / 1000.0);
  } else if (v == 0 && globalcrossreferencing == 1) {
    disable_globalcrossreferencing(step);
  }
  globalcrossreferencing = v;
  settings_changed_connectivity();
  return TCL_OK;
}

int report_globalcrossreferencing_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  printf("Global Cross Referencing is %d.\n", globalcrossreferencing);
  return TCL_OK;
}

int set_reachablecomponentsusespecialnets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<reachablecomponentsusespecialnetsvalue>");
  int v = 0;
  if (!read_flag(args, "reachablecomponentsusespecialnetsvalue", v)) return TCL_ERROR;
  print_info("INFO: Setting the reachablecomponentsusespecialnets to %d.\n", v);
  reachablecomponentsusespecialnets = v;
  settings_changed_connectivity();
  return TCL_OK;
}

int report_reachablecomponentsusespecialnets_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_info("INFO: reachablecomponentsusespecialnets is %d.\n", reachablecomponentsusespecialnets);
  return TCL_OK;
}

int set_separatemutipleoutputcomponentnetstoPOs_TCL(ClientData, Tcl_Interp* interp, int objc,
                                                    Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<separatemutipleoutputcomponentnetstoPOsvalue>");
  int v = 0;
  if (!read_flag(args, "separatemutipleoutputcomponentnetstoPOsvalue", v)) return TCL_ERROR;
  print_info("INFO: Setting the separatemutipleoutputcomponentnetstoPOsvalue to %d.\n", v);
  separatemutipleoutputcomponentnetstoPOs = v;
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"get_current_design", get_current_design_TCL},
    {"current_design", current_design_TCL},
    {"report_design", report_design_TCL},
    {"report_area", report_area_TCL},
    {"list_verilog_modules", table_listing_TCL<dump_modulehash, check_design_loaded>},
    {"list_modules", table_listing_TCL<dump_modulehash, check_design_loaded>},
    {"list_components", table_listing_TCL<dump_componenthash, check_netlist_loaded>},
    {"list_gatepins", table_listing_TCL<dump_gatepinhash, check_netlist_loaded>},
    {"list_nets", list_nets_TCL},
    {"list_specialnets", table_listing_TCL<dump_specialnets, check_design_loaded>},
    {"report_memory_stats", table_listing_TCL<dump_memory_stats, check_design_loaded>},
    {"debug_verify_module_ports_component_pins_lookup", debug_verify_module_ports_component_pins_lookup_TCL},
    {"list_verilog_module", module_listing_TCL<module_report::full>},
    {"list_module", module_listing_TCL<module_report::full>},
    {"list_verilog_module_submodules", module_listing_TCL<module_report::submodules>},
    {"list_verilog_module_pins", module_listing_TCL<module_report::pins>},
    {"list_hierarchyname", list_hierarchyname_TCL},
    {"list_component", list_component_TCL},
    {"list_component_by_hierarchyname", list_component_by_hierarchyname_TCL},
    {"list_gatepin", list_gatepin_TCL},
    {"list_gatepin_by_hierarchyname", list_gatepin_by_hierarchyname_TCL},
    {"list_net", list_netlike_TCL<false>},
    {"list_specialnet", list_netlike_TCL<true>},
    {"list_gatepin_hierarchical_predecessor", list_gatepin_hierarchical_predecessor_TCL},
    {"list_scanpinnames", list_scanpinnames_TCL},
    {"list_specialpinnames", list_scanpinnames_TCL},
    {"set_scanpinnames", set_scanpinnames_TCL},
    {"set_specialpinnames", set_scanpinnames_TCL},
    {"set_globalcrossreferencing", set_globalcrossreferencing_TCL},
    {"report_globalcrossreferencing", report_globalcrossreferencing_TCL},
    {"set_reachablecomponentsusespecialnets", set_reachablecomponentsusespecialnets_TCL},
    {"report_reachablecomponentsusespecialnets", report_reachablecomponentsusespecialnets_TCL},
    {"set_separatemutipleoutputcomponentnetstoPOs", set_separatemutipleoutputcomponentnetstoPOs_TCL},
});

}  // namespace
