// The placeable-module commands: the module reports and the physical container of a module.
#include <tcl.h>

#include <cstdio>
#include <string>

#include "netlist/design/design_guards.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/tables/design_tables.h"
#include "placement/cellgroups/cellgroup_reports.h"
#include "shell/command_registry.h"
#include "shell/messages.h"
#include "shell/switches.h"

namespace {

int list_placeable_module_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<plmodulename>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  hashref m;
  if (!plmodules_built(step) || !design[step].modules.find(name, m) || plmodule(step, m).placeable == 0) {
    print_error("ERROR: Specified Placeable Module %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  dump_plmodule_information(m, step);
  return TCL_OK;
}

int list_placeable_modules_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "-sort | -centroids_group_intersection | -total_sort");
  if (!args.count_between(1, 2)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const std::string sw = objc == 2 ? args.word(1) : "";
  if (objc == 2 && sw != "-sort" && sw != "-centroids_group_intersection" && sw != "-total_sort")
    return args.usage(), TCL_ERROR;
  if (!plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  if (sw == "-sort")
    dump_plmodulehash_sortedcellgroups(step);
  else if (sw == "-centroids_group_intersection")
    dump_plmodulehash_centroids_group_intersection(step);
  else if (sw == "-total_sort")
    dump_plmodulehash_total_sortedcellgroups(step);
  else
    dump_plmodulehash(step);
  return TCL_OK;
}

int get_floorplan_physical_container_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  CommandArgs args(interp, objc, objv, "<modulename>");
  std::string name;
  if (!args.one_name(name)) return TCL_ERROR;
  if (!check_design_loaded()) return TCL_ERROR;
  const int step = currentflowstep;
  const DesignStep& d = design[step];
  hashref m;
  if (!d.modules.find(name, m)) {
    print_error("ERROR: Specified Module %s, does not exist!\n", name.c_str());
    return TCL_ERROR;
  }
  if (!plmodules_built(step)) {
    print_error("ERROR: Placeable Modules do not exist For the Current Flow Step.\n");
    return TCL_ERROR;
  }
  // A module that is its own container answers with itself; one without a global hierarchy
  // name has none to tell (its ERROR line is printed).
  hashref container;
  if (get_physicalcontainer(m, container, step) != 1 && container.none()) return TCL_ERROR;
  print_info("INFO: Physical Container for Module %s BB: %s (%lu, %d)\n", name.c_str(),
             d.modules.name(container).c_str(), (unsigned long)container.bucket, container.slot);
  return TCL_OK;
}

const CommandRegistrar registrar({
    {"list_placeable_module", list_placeable_module_TCL},
    {"list_placeable_modules", list_placeable_modules_TCL},
    {"get_floorplan_physical_container", get_floorplan_physical_container_TCL},
});

}  // namespace
