// The floorplan that the clustering and partitioning commands make for themselves when the
// design has none: 70 % utilisation, square, the top-level pins placed.
#pragma once

#include <tcl.h>

// True when the step already has a floorplan, or after initialise_floorplan and io_place made
// one. False after the failing command's ERROR line (its Tcl result): the caller fails with it.
// The two run as commands of the caller, not as console lines (which would end the program in
// QA mode on a failure the caller is to report).
bool ensure_default_floorplan(Tcl_Interp* interp);
