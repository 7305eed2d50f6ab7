// extract_mlclusters: the multi-level hierarchy of the current flow step built by coarsening.
#include <tcl.h>

#include "netlist/design/design_guards.h"
#include "netlist/tables/flow_step.h"
#include "placement/clustering/mlcluster_build.h"
#include "placement/floorplan/default_floorplan.h"
#include "shell/command_registry.h"
#include "shell/switches.h"

namespace {

int extract_mlclusters_TCL(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  if (!no_arguments(interp, objc, objv)) return TCL_ERROR;
  const int fs = currentflowstep;
  if (!check_design_loaded()) return TCL_ERROR;
  if (!ensure_default_floorplan(interp)) return TCL_ERROR;
  return check_mlcluster_parameters(fs) && build_mlclusters(fs) ? TCL_OK : TCL_ERROR;
}

const CommandRegistrar registrar({{"extract_mlclusters", extract_mlclusters_TCL}});

}  // namespace
