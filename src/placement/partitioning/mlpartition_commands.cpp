// The mlpartition queries and cut reports: a component's mlpartition, the net-based and
// connection-based cut sizes, the 3D cut, the names of the mlpartitions, and their removal.
#include <tcl.h>

#include <string>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/design_guards.h"
#include "netlist/design/design_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/design_tables.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "placement/partitioning/mlpartitions.h"
#include "placement/tiers/tier_cut_size.h"
#include "shell/command_registry.h"
#include "shell/messages.h"

namespace {

int report_component_mlpartition_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<component name>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (mlclusters[fs].empty() && !mlpartitions_exist(fs)) {
    print_error("ERROR: Partitioning information do not exists\n");
    return TCL_ERROR;
  }
  hashref c;
  if (!design[fs].components.find(name, c)) {
    print_error("ERROR: Specified Component %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  const int64_t p = get_component_mlpartition(c, fs);
  if (p == -2) return TCL_ERROR;
  printf("Component %s belongs to partition %d\n", name.c_str(), int(p));
  return TCL_OK;
}

int report_net_based_mlpartitions_cutsize_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions not created yet\n");
    return TCL_ERROR;
  }
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  uint64_t hoc = 0, coc = 0;
  // A count cut short by a lookup failure is no cut size to report.
  if (!extract_mlpartitions_nets_based_cutsize(hoc, coc, fs)) return TCL_ERROR;
  print_info("INFO: Nets Based Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)hoc, (long)coc);
  return TCL_OK;
}

int report_CC_based_mlpartitions_cutsize_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Uninitialised mlpartitions\n");
    return TCL_ERROR;
  }
  if (extract_mlobjectsCCs_dependencies(fs) == -1) return TCL_ERROR;
  uint64_t hoc = 0, coc = 0;
  extract_mlpartitions_cutsize(hoc, coc, fs);
  printf("INFO: Multi-Level Partitions Cutsize: HOC %ld, COC %ld\n", (long)hoc, (long)coc);
  return TCL_OK;
}

int remove_mlpartitions_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  const int fs = currentflowstep;
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: Multi-Level Partitions do not exist!\n");
    return TCL_ERROR;
  }
  clear_mlpartitions(fs);
  clear_mlobjectsCCs(fs);
  clear_mlobjectsCCsaux(fs);
  clear_mlobjectsCCslookuphash(fs);
  clear_mlobjectsCCslookuphashaux(fs);
  return TCL_OK;
}

int report_cutsize_3D_TCL(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]) {
  if (currentvintegrationmode == 0) {
    print_error("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report.\n");
    return TCL_ERROR;
  }
  if (tiersnum > 2) {
    print_error("ERROR: Reporting 3D Cutsize available only for 2 tiers in this version.\n");
    return TCL_ERROR;
  }
  const int t = initialtierindex;
  extract_componenthash_connected_components(CC_GATEOUT, 1, t);
  extract_componenthashp_connected_components(CC_GATEOUT, t);
  if (!moduleportspmhash[t].none() && !moduleportsccp[t]) extract_moduleportsp_connected_components(design[t].topmodule, t);
  print_info("INFO: 3D Cutsize = %lu\n", (unsigned long)compute_cutsize(t));
  return TCL_OK;
}

const char* const PARTITIONSUSAGE = "?-all(default)? ?-flowstep <flowstep index>?";

int get_partitions_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, PARTITIONSUSAGE);
  if (objc > 4) return args.usage(), TCL_ERROR;
  if (!check_netlist_loaded()) return TCL_ERROR;
  const int all = args.has("-all") ? 1 : 0;
  int fs = currentflowstep;
  if (args.has("-flowstep")) {
    if (objc != 3 + all) return args.usage(), TCL_ERROR;
    const int at = args.find("-flowstep");
    if (at + 1 >= objc) return args.usage(), TCL_ERROR;
    int v = 0;
    if (read_number(objv[at + 1], v) != number_read::ok) {
      print_error("ERROR: TCL Error reading flowstep value.\n");
      return args.usage(), TCL_ERROR;
    }
    if (v < 0 || v >= FLOWSTEPNUM) {
      print_error("ERROR: invalid flowstep value.\n");
      return args.usage(), TCL_ERROR;
    }
    fs = v;
  } else if (objc != 1 + all) {
    return args.usage(), TCL_ERROR;
  }
  if (!mlpartitions_exist(fs)) {
    print_error("ERROR: The mlpartition-structure is empty and therefore there is no mlcluster to get!\n");
    return TCL_ERROR;
  }
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const mlpartitions_record& p : mlpartitions[fs])
    Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(p.name.c_str(), int(p.name.size())));
  Tcl_SetObjResult(interp, list);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"report_component_mlpartition", report_component_mlpartition_TCL},
    {"report_net_based_mlpartitions_cutsize", report_net_based_mlpartitions_cutsize_TCL, ""},
    {"report_CC_based_mlpartitions_cutsize", report_CC_based_mlpartitions_cutsize_TCL, ""},
    {"remove_mlpartitions", remove_mlpartitions_TCL, ""},
    {"report_cutsize_3D", report_cutsize_3D_TCL, ""},
    {"get_partitions", get_partitions_TCL},
});

}  // namespace
