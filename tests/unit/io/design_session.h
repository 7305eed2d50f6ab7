// A Tcl session with every command registered and the Nangate 45 nm library loaded, for the
// tests of the design commands. Each test starts and ends with every flow step empty.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <regex>
#include <string>

#include "io/verilog_reader.h"
#include "netlist/design_tables.h"
#include "netlist/library_tables.h"
#include "shell/command_registry.h"
#include "../netlist/netlist_test_util.h"

inline const std::string kDesignData = TALVO_SOURCE_DIR "/tests/data/";

class DesignSession : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    interp_ = Tcl_CreateInterp();
    tclregistercommands(interp_);
    ASSERT_EQ(run("load_lef {" + kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " + kDesignData +
                  "nangate45/NangateOpenCellLibrary.macro.mod.lef}")
                  .status,
              TCL_OK);
  }
  void TearDown() override {
    Tcl_DeleteInterp(interp_);
    reset();
  }
  static void reset() {
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_verilog_designdata(s);
    clearstructs();
    clearioglobals();
    clear_librarydata();
    currentflowstep = 0;
  }

  struct Result {
    int status;
    std::string out;  // standard output without colour escapes
  };
  Result run(const std::string& script) {
    int status = TCL_OK;
    std::string out = captured([&] { status = Tcl_Eval(interp_, script.c_str()); });
    static const std::regex escapes("\x1b\\[[0-9;]*m");
    return {status, std::regex_replace(out, escapes, "")};
  }
  std::string result() const { return Tcl_GetStringResult(interp_); }
  // The interpreter result of a command that must succeed.
  std::string result_of(const std::string& command) {
    EXPECT_EQ(run(command).status, TCL_OK) << command;
    return result();
  }
  // Loads a file of tests/data into a flow step (the current step is restored).
  Result load(const std::string& file, int step = 0) {
    const int saved = currentflowstep;
    currentflowstep = step;
    Result r = run("load_verilog " + kDesignData + file);
    currentflowstep = saved;
    return r;
  }
  // What a listing command prints for a step.
  std::string listing(const std::string& command, int step = 0) {
    const int saved = currentflowstep;
    currentflowstep = step;
    Result r = run(command);
    currentflowstep = saved;
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    return r.out;
  }

  Tcl_Interp* interp_ = nullptr;
};
