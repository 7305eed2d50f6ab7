// LEF loading and technology commands, and the LEF preconditions other commands share.
#pragma once

#include <tcl.h>

// The LEF preconditions (check_lef_loaded, check_lef_loaded_short) live with the other
// shared guards.
#include "netlist/design/design_guards.h"

// A LEF load replaces the library cells that a timing library loaded without LEF was built
// on; that library is then loaded again. The timing library sets this builder once: it
// returns a new Tcl object holding the command that reloads it (load_lib with one list
// of file names per corner), or nullptr when no timing library is loaded. Unset: no reload.
using LibertyReloadBuilder = Tcl_Obj* (*)();
// Returns the builder set before.
LibertyReloadBuilder set_liberty_reload_builder(LibertyReloadBuilder builder);
