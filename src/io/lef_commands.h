// LEF loading and technology commands, and the LEF preconditions other commands share.
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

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

// Loads the LEF files as the library of every flow step and reads again a timing library that
// was loaded on cells of its own (the load_lef command and the window's LEF load). A failing
// file keeps the library (and the timing library) that was loaded before. `emptyfiletext`:
// the error line for a file declaring nothing (null: the console's). 0, or one of these after
// the error lines.
constexpr int LEF_LOAD_FAILED = -1;    // a file did not read; nothing changed
constexpr int LEF_RELOAD_FAILED = -2;  // the LEF loaded, the timing library did not load again
int load_lef_library(Tcl_Interp* interp, std::vector<std::string> files, const char* emptyfiletext);
