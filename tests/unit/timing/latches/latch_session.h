// A session for the latch tests: the hand-made latch library (constant tables, so that every
// latch time can be worked out by hand) or the OSU 0.18 um cells, a netlist, clocks, and a
// setup propagation that builds the latch graph. The latch settings are put back after each test.
#pragma once

#include <string>

#include "../graph/timing_session.h"
#include "timing/delay/output_annotation.h"
#include "timing/eventgraph/event_graph.h"
#include "timing/graph/clocks.h"
#include "timing/latches/cyclic_slews.h"
#include "timing/latches/latch_departures.h"
#include "timing/latches/latch_graph.h"

inline const std::string kHandLatchLib = TALVO_SOURCE_DIR "/tests/data/latch/hand_latch.lib";
inline const std::string kLatchPipeline = TALVO_SOURCE_DIR "/tests/data/latch/latch_pipeline_osu018.v";

class LatchSession : public TimingSession {
 protected:
  void TearDown() override {
    clear_latchhash();
    clear_latchlookup();
    clear_clocks();
    latchcyclicslews = 1;
    latchdataoverruncheck = 0;
    pessimisticcyclicslewsNOprevannotation = 0;
    ICVactive = 0;
    TimingSession::TearDown();
  }
  // The hand-made library alone, and a netlist written by the test.
  void use_hand_library() {
    clear_design_and_library();
    ASSERT_EQ(run("load_lib {{" + kHandLatchLib + "}}").status, TCL_OK);
  }
  // Runs the lines of a script, each of which must succeed; the output of all of them.
  std::string ok(const std::string& script) {
    const Result r = run(script);
    EXPECT_EQ(r.status, TCL_OK) << script << "\n" << r.out;
    return r.out;
  }
  // The two-phase clocks of the hand designs: phi1 high 0..5, phi2 high 5..9, period 10.
  void two_phase_clocks(const std::string& phi1 = "{0 5}", const std::string& phi2 = "{5 9}") {
    ok("create_clock phi1 -period 10 -waveform " + phi1);
    ok("create_clock phi2 -period 10 -waveform " + phi2);
  }
  // Setup propagation, which builds the latch graph.
  void propagate() { ok("compute_delay -corner 0 -longest"); }

  static latch_record& latch(const std::string& name) {
    hashref l;
    EXPECT_EQ(get_latchhash_indices(name, l, 0), 1) << name;
    return *latch_at(l);
  }
  static std::string names(const std::vector<hashref>& gatepins) {
    std::string s;
    for (const hashref g : gatepins) s += (s.empty() ? "" : " ") + design[0].gatepins.name(g);
    return s;
  }
};
