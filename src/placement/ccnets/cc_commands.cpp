// The console commands of the CC net model: extraction with its listing and time, the port
// tables (made for the command and dropped again when nobody had made them), the reverse
// table, single ports and components, the recorded extraction modes, the connections between
// the floorplan's modules and the stripes of the display list.
#include <tcl.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/tables/design_tables.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "placement/floorplan/fptree_connections.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

double wall_seconds() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void print_cpu_time(double seconds) { print_report("REPORT: CPU Time = %.5lf\n", seconds); }

void print_top_module(int step) {
  const DesignStep& d = design[step];
  print_info("INFO: Top-Level Module is %s.\n", d.modules.name(d.topmodule).c_str());
}

// The mode of the optional switch: none 5, -componentCCsgatein 3, -componentCCsgateout 4.
bool component_mode(const CommandArgs& args, int& mode) {
  mode = CC_ALL;
  if (args.count() == 1) return true;
  const std::string sw = args.word(1);
  if (sw == "-componentCCsgatein")
    mode = CC_GATEIN;
  else if (sw == "-componentCCsgateout")
    mode = CC_GATEOUT;
  else
    return args.usage();
  return true;
}

using ComponentExtraction = void (*)(int mode, int step);

void extract_component_table(int mode, int step) { extract_componenthash_connected_components(mode, 0, step); }
void extract_component_table_MT(int mode, int step) { extract_componenthash_connected_components_MT(mode, 0, step); }

template <ComponentExtraction Extract, bool PinLevel>
int list_components_ccs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-componentCCsgatein | -componentCCsgateout?");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  int mode = CC_ALL;
  if (!component_mode(args, mode)) return TCL_ERROR;
  const int step = currentflowstep;
  const double start = wall_seconds();
  Extract(mode, step);
  const double end = wall_seconds();
  print_cc_state_line(PinLevel, step);
  if (PinLevel)
    dump_cccomponenthashp(step);
  else
    dump_cccomponenthash(step);
  print_cpu_time(end - start);
  return TCL_OK;
}

int list_stored_CCs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_cc_state_line(false, currentflowstep);
  dump_cccomponenthash(currentflowstep);
  return TCL_OK;
}

template <bool PinLevel>
int report_ccstate_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  print_cc_state_line(PinLevel, currentflowstep);
  return TCL_OK;
}

template <bool PinLevel, bool MultiThreaded>
int list_moduleports_ccs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  print_top_module(step);
  double seconds = 0;
  {
    BorrowedPortTable ports(step, PinLevel);
    const double start = wall_seconds();
    ports.extract(MultiThreaded);
    // The single-threaded pin-level listing times its listing too.
    if (PinLevel && !MultiThreaded) {
      dump_moduleportsccp(step);
      seconds = wall_seconds() - start;
    } else {
      seconds = wall_seconds() - start;
      if (PinLevel)
        dump_moduleportsccp(step);
      else
        dump_moduleportscc(step);
    }
  }
  print_cpu_time(seconds);
  return TCL_OK;
}

template <bool PinLevel>
int list_moduleport_ccs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<moduleportname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  const int step = currentflowstep;
  BorrowedPortTable ports(step, PinLevel);
  ports.extract(false);
  const auto& names = moduleports_of_record(step);
  const uint64_t count = std::min<uint64_t>(get_moduleports_size(step), names.size());
  uint64_t port = count;
  for (uint64_t i = 0; i < count && port == count; ++i)
    if (names[i].name == name) port = i;
  const bool table = PinLevel ? moduleportsccp[step] != nullptr : moduleportscc[step] != nullptr;
  if (port == count || !table) {
    print_error("ERROR: Specified Module Port %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  print_divider_line();
  if (PinLevel)
    dump_moduleportccp(step, port);
  else
    dump_moduleportcc(step, port);
  print_divider_line();
  return TCL_OK;
}

int list_toplevel_IOs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  print_top_module(step);
  if (!moduleportscc[step]) {
    print_error("ERROR: Top-Level I/O Connectivity is NOT Established. Cannot List Top-Level I/Os!\n");
    return TCL_ERROR;
  }
  dump_moduleportscc(step);
  return TCL_OK;
}

int list_toplevel_pins_components_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  print_top_module(currentflowstep);
  // Without the table the listing is its ERROR line alone.
  const bool built = topmodulecomponentshash[currentflowstep].built();
  dump_topmodulecomponentshash(currentflowstep);
  return built ? TCL_OK : TCL_ERROR;
}

int list_toplevel_pins_component_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<componentname>");
  if (!args.count_between(2, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const TopModuleComponentsTable& t = topmodulecomponentshash[step];
  if (!t.built()) {
    print_error("ERROR: Module Ports Reverse Component Hash is Empty!\n");
    return TCL_ERROR;
  }
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  hashref r;
  if (!t.find(name, r)) {
    print_info("INFO: Specified Component %s is NOT Connected to any Top-Level I/O.\n", name.c_str());
    return TCL_OK;
  }
  const auto& names = moduleports_of_record(step);
  print_divider_line();
  printf("Component: %s, Top-Level I/O Ports: ", t.name(r).c_str());
  const std::vector<int64_t>& list = t[r];
  for (size_t i = 0; i < list.size(); ++i) {
    const char* port = list[i] >= 0 && size_t(list[i]) < names.size() ? names[size_t(list[i])].name.c_str() : "";
    printf(i + 1 < list.size() ? "%s, " : "%s.\n", port);
  }
  print_divider_line();
  return TCL_OK;
}

int get_toplevel_IOs_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "?-all(default) ?-flowstep <flowstep index>?");
  if (!args.count_between(1, 4)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const int all = args.has("-all") ? 1 : 0;
  int step = currentflowstep;
  if (args.has("-flowstep")) {
    if (objc != 3 + all) return args.usage(), TCL_ERROR;
    if (!args.flowstep_after(step)) return TCL_ERROR;
  } else if (objc != 1 + all) {
    return args.usage(), TCL_ERROR;
  }
  if (!design[step].modules.built()) {
    print_error("ERROR: Requested gatepinhash flowstep is empty.\n");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const ModulePortEntry& p : moduleports_of_record(step))
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewStringObj(p.name.c_str(), -1));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

int list_intermodule_connections_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  dump_intermodule_connections(currentflowstep);
  return TCL_OK;
}

// The placed cells lead the display list, so its first entries are the ones the stripes hold.
int list_components_ystripes_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  dump_drawbuffer_ystripes(get_total_placed_components(currentflowstep));
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_stored_CCs", list_stored_CCs_TCL},
    {"list_components_CCs", list_components_ccs_TCL<extract_component_table, false>},
    {"list_components_CCs_MT", list_components_ccs_TCL<extract_component_table_MT, false>},
    {"list_components_pins_CCs", list_components_ccs_TCL<extract_componenthashp_connected_components, true>},
    {"list_components_pins_CCs_MT", list_components_ccs_TCL<extract_componenthashp_connected_components_MT, true>},
    {"list_moduleports_CCs", list_moduleports_ccs_TCL<false, false>},
    {"list_moduleports_CCs_MT", list_moduleports_ccs_TCL<false, true>},
    {"list_moduleports_pins_CCs", list_moduleports_ccs_TCL<true, false>},
    {"list_moduleports_pins_CCs_MT", list_moduleports_ccs_TCL<true, true>},
    {"list_moduleport_CCs", list_moduleport_ccs_TCL<false>},
    {"list_moduleport_pins_CCs", list_moduleport_ccs_TCL<true>},
    {"list_toplevel_IOs", list_toplevel_IOs_TCL},
    {"list_toplevel_pins_components", list_toplevel_pins_components_TCL},
    {"list_toplevel_pins_component", list_toplevel_pins_component_TCL},
    {"get_toplevel_IOs", get_toplevel_IOs_TCL},
    {"report_CCstate", report_ccstate_TCL<false>},
    {"report_CCstatep", report_ccstate_TCL<true>},
    {"list_intermodule_connections", list_intermodule_connections_TCL},
    {"list_components_ystripes", list_components_ystripes_TCL},
});

}  // namespace
