// The constraint records of gatepins: their defaults, the stores, and what a reset keeps.
#include <gtest/gtest.h>
#include <vector>

#include "timing_session.h"

namespace {

class SdcRecords : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/c17.v"));
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
  }
};

void expect_defaults(const gatepin_sdc_record& s) {
  EXPECT_EQ(s.wire_load, 0.0);
  EXPECT_EQ(s.pin_load, 0.0);
  EXPECT_EQ(s.rise_clock_index, -1);
  EXPECT_EQ(s.fall_clock_index, -1);
  EXPECT_EQ(s.rise_clock_falling_index, -1);
  EXPECT_EQ(s.fall_clock_falling_index, -1);
  EXPECT_EQ(s.level_sensitive, 0);
  EXPECT_EQ(s.delay_queue_index, -1);
  EXPECT_EQ(s.RAT_queue_index, -1);
  EXPECT_EQ(s.rise_uncertainty, 0.0);
  EXPECT_EQ(s.rise_output_delay, 0.0);
}

TEST_F(SdcRecords, StoresMakeTheRecordWithItsDefaultsAndMarkIt) {
  const hashref in = gatepin("c17/nx1"), out = gatepin("c17/nx22");
  struct Store {
    const char* what;
    int (*store)(hashref, double);
    hashref g;
    TimingTable& table;
  };
  const Store stores[] = {
      {"rise transition", insert_delaylongestgatepinhash_rise_transition, in, delaylongestgatepinhash},
      {"fall transition (hold)", insert_delayshortestgatepinhash_fall_transition, in, delayshortestgatepinhash},
      {"wire load", insert_gatepin_SDC_wireload_longest, out, delaylongestgatepinhash},
      {"pin load (hold)", insert_gatepin_SDC_pinload_shortest, out, delayshortestgatepinhash},
  };
  for (const Store& s : stores) {
    SCOPED_TRACE(s.what);
    clear_gatepin_SDC(s.table, s.g);
    ASSERT_EQ(s.store(s.g, 0.25), 0);
    const gatepin_sdc_record* r = s.table.sdc(s.g);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->annotated, 1);
    EXPECT_EQ(r->delay_queue_index, -1);
    EXPECT_EQ(r->rise_clock_index, -1);
  }
  EXPECT_EQ(delaylongestgatepinhash[in].rise_transition, 0.25);
  EXPECT_EQ(delayshortestgatepinhash[in].fall_transition, 0.25);
  EXPECT_EQ(delaylongestgatepinhash.sdc(out)->wire_load, 0.25);
  EXPECT_EQ(delayshortestgatepinhash.sdc(out)->pin_load, 0.25);
  // The last store wins.
  insert_gatepin_SDC_wireload_longest(out, 0.5);
  EXPECT_EQ(delaylongestgatepinhash.sdc(out)->wire_load, 0.5);
}

TEST_F(SdcRecords, InitKeepsAnExistingRecordAndClearOfNoneDoesNothing) {
  const hashref g = gatepin("c17/nx22");
  gatepin_sdc_record* r = init_gatepin_SDC_longest(g);
  ASSERT_TRUE(r);
  expect_defaults(*r);
  EXPECT_EQ(r->annotated, 0);
  r->rise_output_delay = 2.0;
  r->RAT_queue_index = 7;
  EXPECT_EQ(init_gatepin_SDC_longest(g), r);
  EXPECT_EQ(r->rise_output_delay, 2.0);
  EXPECT_EQ(r->RAT_queue_index, 7);
  clear_gatepin_SDC_longest(g);
  EXPECT_FALSE(delaylongestgatepinhash.sdc(g));
  clear_gatepin_SDC_longest(g);
  EXPECT_FALSE(delaylongestgatepinhash.sdc(g));
}

TEST_F(SdcRecords, WithoutATableNothingIsStored) {
  clear_delaylongestgatepinhash(0);
  EXPECT_EQ(insert_gatepin_SDC_wireload_longest(gatepin("c17/nx22"), 1.0), -1);
  EXPECT_EQ(init_gatepin_SDC_longest(gatepin("c17/nx22")), nullptr);
  EXPECT_EQ(insert_delaylongestgatepinhash_rise_transition(hashref{1, 999}, 1.0), -1);
}

TEST_F(SdcRecords, ResetKeepsALoadButNotAnUncertainty) {
  const hashref out = gatepin("c17/nx22"), other = gatepin("c17/nx23");
  insert_gatepin_SDC_wireload_longest(out, 0.02);
  init_gatepin_SDC_longest(other)->rise_uncertainty = 0.1;
  reset_delaylongestgatepinhash(0);
  ASSERT_TRUE(delaylongestgatepinhash.sdc(out));
  EXPECT_EQ(delaylongestgatepinhash.sdc(out)->wire_load, 0.02);
  EXPECT_FALSE(delaylongestgatepinhash.sdc(other));
}

}  // namespace

// The records live in a pool shared by both tables: a released record is handed out again with
// the defaults, a move takes the record along, and a record stays where it is while others are
// made (the incremental queues keep pointers to them).
TEST(SdcHandle, ReusedRecordsStartFromTheDefaultsAndMovesTransferOwnership) {
  sdc_handle a;
  EXPECT_FALSE(a);
  EXPECT_EQ(a.get(), nullptr);
  a.make();
  ASSERT_TRUE(a);
  a->pin_load = 2.5;
  a->RAT_queue_index = 7;
  gatepin_sdc_record* const kept = a.get();

  // More records than a chunk holds: the first one neither moves nor changes.
  std::vector<sdc_handle> others(sdc_handle::CHUNK + 1);
  for (sdc_handle& h : others) {
    h.make();
    h->wire_load = 1.0;
  }
  EXPECT_EQ(a.get(), kept);
  EXPECT_EQ(a->pin_load, 2.5);

  sdc_handle b = std::move(a);
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), kept);
  b.reset();
  EXPECT_FALSE(b);
  others.clear();  // every record back to the pool

  sdc_handle c;
  c.make();
  expect_defaults(*c);
  EXPECT_EQ(c->annotated, 0);
  sdc_handle d;
  d.make();
  c = std::move(d);  // c's record is released, d's taken over
  EXPECT_FALSE(d);
  expect_defaults(*c);
}
