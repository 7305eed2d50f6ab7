// Tcl side of the timing library commands.
#pragma once

#include <tcl.h>

// The command that reloads the loaded timing library, as a line of script ending in two
// newlines: load_lib {{corner 0 files} {corner 1 files} ...}. nullptr while no library is loaded.
// The returned object has a reference count of 0.
Tcl_Obj* build_liberty_reload_command();
