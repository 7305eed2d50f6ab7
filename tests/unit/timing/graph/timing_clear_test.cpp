// Clearing the timing data of a design: everything built beside the timing tables goes with
// them, a clear with nothing built prints nothing, and a second clear is harmless.
#include <gtest/gtest.h>

#include <memory>

#include "timing/eventgraph/event_graph.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levels.h"
#include "timing/graph/restore_store.h"
#include "timing/latches/latch_graph.h"
#include "timing_session.h"

namespace {

class TimingClear : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/c17.v"));
  }
};

TEST_F(TimingClear, ClearingAStepTakesEverythingBuiltForItsDesign) {
  const hashref pin = gatepin("c17/inst_1/ZN");
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    init_delaygatepinhash(*t, 0);
    ASSERT_EQ(insert_delay_incremental_queue_element(*t, pin, 1, 1, 1, 1, 1, -1, 0), 0);
    ASSERT_EQ(insert_RAT_incremental_queue_element(*t, pin, 1, 1, 1, 1, 1, 0), 0);
  }
  init_incrementalrestorehashlongest(0);
  init_latchhash(2);
  init_latchlookup(0);
  eventgraph = std::make_unique<eventgraph_record>();
  asyncmodules.push_back(design[0].topmodule);
  insert_successoroutputgatepin(pin.bucket, pin.slot);
  for (int pass = 0; pass < 2; ++pass) {
    const std::string out = captured([] { clear_timing_designdata(0); });
    EXPECT_EQ(out, "") << pass;
    for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
      EXPECT_FALSE(t->exists());
      EXPECT_TRUE(delay_incremental_queue(*t).empty());
      EXPECT_TRUE(RAT_incremental_queue(*t).empty());
    }
    EXPECT_FALSE(incrementalrestorehashlongest.exists());
    EXPECT_FALSE(latchgraph_exists());
    EXPECT_FALSE(latchlookup.exists());
    EXPECT_FALSE(eventgraph);
    EXPECT_TRUE(asyncmodules.empty());
    EXPECT_TRUE(bfsfrontiers.next.empty() && bfsfrontiers.current.empty());
  }
}

TEST_F(TimingClear, ALatchGraphOfAnotherStepStays) {
  ASSERT_EQ(load("tau2015/c17.v", 1).status, TCL_OK);
  init_latchhash(2);
  init_latchlookup(1);
  clear_timing_designdata(0);
  EXPECT_TRUE(latchgraph_exists());
  clear_timing_designdata(1);
  EXPECT_FALSE(latchgraph_exists());
}

TEST_F(TimingClear, ClearingAllTimingDataTakesTheLevelsToo) {
  init_llgatepinhash(0);
  init_lsgatepinhash(0);
  EXPECT_EQ(captured([] { clear_all_timing_data(); }), "");
  EXPECT_FALSE(llgatepinhash);
  EXPECT_FALSE(lsgatepinhash);
}

}  // namespace
