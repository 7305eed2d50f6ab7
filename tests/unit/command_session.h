// An interpreter with every command of the system registered, made before each test and
// deleted after it, and run() to evaluate a script with what it prints; fixtures that need more
// (a library, a design) derive from it.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/flow_step.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "timing/library/liberty_loader.h"
#include "console_text.h"
#include "netlist/netlist_test_util.h"

class CommandSession : public ::testing::Test {
 protected:
  void SetUp() override {
    interp_ = Tcl_CreateInterp();
    tclregistercommands(interp_);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
  }
  // Every flow step's design and the cell library dropped, the first step current.
  static void clear_design_and_library() {
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_verilog_designdata(s);
    clearstructs();
    clearioglobals();
    clear_librarydata();
    // Also when a test has replaced the hook through which the line above clears it.
    clear_liberty_library_data();
    currentflowstep = 0;
  }

  struct Result {
    int status;
    std::string out;  // standard output without colour escapes
  };
  Result run(const std::string& script) {
    int status = TCL_OK;
    const std::string out = captured([&] { status = Tcl_Eval(interp_, script.c_str()); });
    return {status, without_colour(out)};
  }
  std::string result() const { return Tcl_GetStringResult(interp_); }

  Tcl_Interp* interp_ = nullptr;
};
