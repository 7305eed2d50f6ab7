// Sessions for the cell-delay tests: a Liberty library written by the test or one of the real
// libraries, small netlists, and every timing structure and threshold restored afterwards.
#pragma once

#include <string>

#include "../graph/timing_session.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

class DelaySession : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    saved_ = {slewlowerthresholdpctrise, outputthresholdpctrise, slewupperthresholdpctrise,
              slewlowerthresholdpctfall, outputthresholdpctfall, slewupperthresholdpctfall};
    TimingSession::SetUp();
  }
  void TearDown() override {
    if (lumpedtables_) RCmode = savedrcmode_;
    clear_all_timing_data();
    TimingSession::TearDown();
    slewlowerthresholdpctrise = saved_[0], outputthresholdpctrise = saved_[1], slewupperthresholdpctrise = saved_[2];
    slewlowerthresholdpctfall = saved_[3], outputthresholdpctfall = saved_[4], slewupperthresholdpctfall = saved_[5];
  }
  // Fresh longest and shortest delay tables of step 0 with lumped RC nets; the RC mode is set
  // back after the test.
  void init_lumped_delay_tables() {
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
    savedrcmode_ = RCmode;
    RCmode = RCMODE_LUMPED;
    lumpedtables_ = true;
  }
  static void set_thresholds(double lower, double output, double upper) {
    slewlowerthresholdpctrise = slewlowerthresholdpctfall = lower;
    outputthresholdpctrise = outputthresholdpctfall = output;
    slewupperthresholdpctrise = slewupperthresholdpctfall = upper;
  }
  // Replaces the library by Liberty text written by the test (no LEF cells).
  void load_liberty_text(const std::string& text) {
    clear_design_and_library();
    const std::string file = scratch_.file("cells.lib");
    write_file(file, text);
    const Result r = run("load_lib {{" + file + "}}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  static hashref libcell(const std::string& name) {
    hashref r;
    EXPECT_EQ(get_libhash_indices(name.c_str(), &r.bucket, &r.slot), 1) << name;
    return r;
  }
  static int libpin(hashref cell, const std::string& name) { return find_libhashpin(cell.bucket, cell.slot, name); }

  std::vector<double> saved_;

 private:
  int savedrcmode_ = 0;
  bool lumpedtables_ = false;
};
