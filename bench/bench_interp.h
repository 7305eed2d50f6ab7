// The Tcl interpreter of the benchmarks that drive commands: every command registered, made on
// first use and kept for the process (the commands work on the program's own tables).
#pragma once

#include <tcl.h>

#include <string>

#include "shell/command_registry.h"

inline Tcl_Interp* bench_interp() {
  static Tcl_Interp* interp = [] {
    Tcl_Interp* i = Tcl_CreateInterp();
    tclregistercommands(i);
    return i;
  }();
  return interp;
}

inline bool bench_eval(const std::string& script) { return Tcl_Eval(bench_interp(), script.c_str()) == TCL_OK; }

// The OSU 0.18 um timing library in place of any other, the Tcl lines `before`, then a
// longest-corner timing run that back-annotates the loaded design.
inline bool time_with_osu018_library(const std::string& before = "") {
  return bench_eval("clear_lib_data; load_lib {{" TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib}}; " + before +
                    "\nreport_timing -corner 0 -longest -backannotate");
}
