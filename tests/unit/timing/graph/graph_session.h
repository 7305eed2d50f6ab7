// Sessions for the timing-graph tests: a cell library (Nangate 45 nm or OSU 0.18 um) and
// netlists written by the test or read from the project's and the shared real designs.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../io/design_session.h"
#include "../../io/real_designs.h"
#include "../../test_files.h"
#include "netlist/design_tables.h"

inline const std::string kOsuLef = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef";
inline const std::string kOsuLib = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib";

class GraphSession : public DesignSession {
 protected:
  void TearDown() override {
    libffname = "sdf";
    DesignSession::TearDown();
  }
  // Loads Verilog text written by the test into the current flow step.
  Result load_text(const std::string& verilog) {
    const std::string file = scratch_.file("design.v");
    write_file(file, verilog);
    return run("load_verilog " + file);
  }
  // Replaces the Nangate library by the OSU 0.18 um cells (LEF, and the Liberty file when asked).
  void use_osu(bool liberty = false) {
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
    if (liberty) {
      ASSERT_EQ(run("load_lib {{" + kOsuLib + "}}").status, TCL_OK);
    }
  }
  hashref gatepin(const std::string& name, int step = 0) {
    hashref g;
    EXPECT_TRUE(design[step].gatepins.find(name, g)) << name;
    return g;
  }

  const ScratchDir scratch_;
};
