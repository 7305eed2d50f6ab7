// A design session for the timing graph tests: the Nangate 45 nm cells with a small netlist
// of tests/data loaded into flow step 0, and every timing structure released before and after
// each test.
#pragma once

#include <string>

#include "../../io/design_session.h"
#include "netlist/crossreferencing.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"

class TimingSession : public DesignSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    DesignSession::SetUp();
  }
  void TearDown() override {
    clear_all_timing_data();
    DesignSession::TearDown();
  }
  // Loads a netlist of tests/data into step 0; false (with the test failed) when it does not load.
  bool load_design(const std::string& file) {
    const Result r = load(file);
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    return r.status == TCL_OK;
  }
  // The gatepin of a full key ("c17/inst_1/ZN"); a missing one fails the test.
  static hashref pin(const std::string& name, int step = 0) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name.c_str(), g, step), 1) << name;
    return g;
  }
};
