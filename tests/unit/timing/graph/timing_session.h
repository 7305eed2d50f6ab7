// The design session of the timing graph tests: a cell library (Nangate 45 nm by default, or
// OSU 0.18 um) with a netlist from tests/data, written by the test or read from the shared real
// designs in the current flow step; every timing structure is released before and after each
// test, and the flip-flop name pattern is set back to its default.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "../../io/design_session.h"
#include "../../io/real_designs.h"
#include "../../test_files.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"

inline const std::string kOsuLef = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef";
inline const std::string kOsuLib = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib";

class TimingSession : public DesignSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    DesignSession::SetUp();
  }
  void TearDown() override {
    clear_all_timing_data();
    libffname = "sdf";
    DesignSession::TearDown();
  }
  // Loads a netlist of tests/data into step 0; false (with the test failed) when it does not load.
  bool load_design(const std::string& file) {
    const Result r = load(file);
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    return r.status == TCL_OK;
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
  // The gatepin of a full key ("c17/inst_1/ZN"); a missing one fails the test.
  static hashref gatepin(const std::string& name, int step = 0) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name.c_str(), g, step), 1) << name;
    return g;
  }

  const ScratchDir scratch_;
};
