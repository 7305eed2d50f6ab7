// A Tcl session with every command registered and the Nangate 45 nm library loaded, for the
// tests of the design commands. Each test starts and ends with every flow step empty.
#pragma once

#include <gtest/gtest.h>
#include <tcl.h>

#include <string>

#include "../command_session.h"
#include "../netlist/netlist_test_util.h"
#include "../test_files.h"
#include "real_designs.h"

inline const std::string kDesignData = TALVO_SOURCE_DIR "/tests/data/";

class DesignSession : public CommandSession {
 protected:
  void SetUp() override {
    reset();
    CommandSession::SetUp();
    ASSERT_EQ(run("load_lef {" + kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " + kDesignData +
                  "nangate45/NangateOpenCellLibrary.macro.mod.lef}")
                  .status,
              TCL_OK);
  }
  void TearDown() override {
    CommandSession::TearDown();
    reset();
  }
  static void reset() { clear_design_and_library(); }

  // A component of step 0 by name; the test fails when there is none.
  static hashref component(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(name, c)) << name;
    return c;
  }
  // One row of a table of commands: it returns `status` and prints `text`, or, with an empty
  // text, fails with Tcl's own usage complaint.
  void expect_outcome(const std::string& command, int status, const std::string& text) {
    const Result r = run(command);
    EXPECT_EQ(r.status, status) << command << "\n" << r.out;
    if (!text.empty())
      EXPECT_NE(r.out.find(text), std::string::npos) << command << "\n" << r.out;
    else
      EXPECT_NE(result().find("wrong # args"), std::string::npos) << command << "\n" << result();
  }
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
};
