// Command wrappers that refresh the display list after a command changed what it shows. A
// command table binds the wrapped handler (`refreshing_floorplan<initialise_floorplan_TCL>`): the
// refresh runs only when the command succeeded.
#pragma once

#include <tcl.h>

#include "netlist/tables/flow_step.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"

using drawbuffer_command = int (*)(ClientData, Tcl_Interp*, int, Tcl_Obj* const[]);

// The floorplan tree changed: a new list with the tree, the pins and the blockages.
template <drawbuffer_command F>
int refreshing_floorplan(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const int result = F(cd, interp, objc, objv);
  if (result == TCL_OK) refresh_floorplan_drawbuffer(currentflowstep);
  return result;
}

// The top-level pins moved: the pins, their flylines and the blockages after them.
template <drawbuffer_command F>
int refreshing_moduleports(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const int result = F(cd, interp, objc, objv);
  if (result == TCL_OK) refresh_moduleports_drawbuffer(currentflowstep);
  return result;
}

// The blockages changed: the blockages and the regions after them.
template <drawbuffer_command F>
int refreshing_plblockages(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const int result = F(cd, interp, objc, objv);
  if (result == TCL_OK) refresh_plblockages_drawbuffer(currentflowstep);
  return result;
}

// The tier shown (or the vertical-integration mode) changed: the view, when there is one,
// shows the list of the new tier or flow step. The tier list extracts connectivity, so
// nothing is built without a view.
template <drawbuffer_command F>
int refreshing_tiers(ClientData cd, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  const int result = F(cd, interp, objc, objv);
  if (result != TCL_OK) return result;
  if (currentvintegrationmode == 0)
    eco_update_drawbuffer();
  else
    eco_update_drawbuffer_3D();
  return result;
}
