// Saving and restoring pins' timing values around a tentative change: first-save-wins, slack
// and the all-pin negative-slack sum kept consistent, the total negative slack after a restore,
// the latch roll-back, the list form, the refusal without a store and the record report.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "timing/delay/arc_delays.h"
#include "timing/graph/restore_store.h"
#include "timing/graph/slack_queries.h"
#include "timing_session.h"

namespace {

class RestoreStore : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    init_delaylongestgatepinhash(0);
    init_delayshortestgatepinhash(0);
  }
  // A constrained setup pin with the given required time and arrival (slack RAT - arrival).
  static void timing(TimingTable& t, hashref g, double rat, double arrival, int flag = 3) {
    delaygatepinhash_record& r = t[g];
    r.constraint_flag = int8_t(flag);
    r.rise_RAT = r.fall_RAT = rat;
    r.rise_arrival = r.fall_arrival = arrival;
    r.rise_slack = r.fall_slack = t.longest() ? rat - arrival : arrival - rat;
  }
};

TEST_F(RestoreStore, RollsBackToTheValuesBeforeTheFirstChangeWithTheTotalNegativeSlack) {
  TimingTable& t = delaylongestgatepinhash;
  // An input: the total holds the slacks of inputs, ports and endpoints, not of cell outputs.
  const hashref g = gatepin("s27/inst_7/A1"), other = gatepin("s27/inst_9/A");
  timing(t, g, 3.0, 5.0);   // slack -2 on both edges
  timing(t, other, 9.0, 1.0);
  t.write_loads(g).total_load = 0.01;
  t.write_fanouts(g).processed_fanouts = 1;
  init_gatepin_arcdelays(t, g, 2);
  insert_gatepin_arcdelay(t, g, 1, 0.25, 0.5);
  t.allpinsnegativeslack = -4.0;
  init_incrementalrestorehashlongest(0);
  // The change: the pin is overwritten twice; only the first save counts.
  save_gatepin_in_incrementalrestorehashlongest(g, 0);
  timing(t, g, 3.0, 8.0);  // slack -5
  t.allpinsnegativeslack = -10.0;
  save_gatepin_in_incrementalrestorehashlongest(g, 0);
  timing(t, g, 3.0, 9.0);  // slack -6
  t.write_loads(g).total_load = 0.5;
  t.write_fanouts(g).processed_fanouts = 7;
  insert_gatepin_arcdelay(t, g, 1, 0.75, 1.0);
  t.allpinsnegativeslack = -12.0;
  ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
  EXPECT_EQ(t[g].rise_arrival, 5.0);
  EXPECT_EQ(t[g].rise_slack, -2.0);
  EXPECT_EQ(t[g].fall_slack, -2.0);
  EXPECT_EQ(t.loads(g).total_load, 0.01);
  // The counters and arc delays too: later updates stop on the one and derive required times
  // from the other.
  EXPECT_EQ(t.fanouts(g).processed_fanouts, 1);
  EXPECT_EQ(get_gatepin_arcdelay(t, g, 1, 1), 0.25);
  EXPECT_EQ(get_gatepin_arcdelay(t, g, 1, 0), 0.5);
  EXPECT_EQ(t.allpinsnegativeslack, -4.0);
  // A second restore without a reset writes the same values and leaves TNS alone.
  ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
  EXPECT_EQ(t[g].rise_arrival, 5.0);
  EXPECT_EQ(t.allpinsnegativeslack, -4.0);
  // After a reset the store is empty: a restore changes nothing.
  reset_incrementalrestorehashlongest(0);
  EXPECT_TRUE(incrementalrestorehashlongest.exists());
  timing(t, g, 3.0, 4.0);
  ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
  EXPECT_EQ(t[g].rise_arrival, 4.0);
}

// The slacks come back as analysed, also where they are not the required time against the
// arrival (an endpoint checked against another clock's launch edge), and the total follows.
TEST_F(RestoreStore, SlacksComeBackAsAnalysed) {
  TimingTable& h = delayshortestgatepinhash;
  const hashref g = gatepin("s27/inst_7/A1");
  timing(h, g, 1.2, 1.0, 1);
  h[g].rise_slack = -0.7;
  h.allpinsnegativeslack = -0.7;
  save_gatepin_in_incrementalrestorehashshortest(g, 0);
  timing(h, g, 1.2, 1.5, 1);  // slack 0.3: out of the total
  h.allpinsnegativeslack = 0.0;
  ASSERT_EQ(restore_delayshortestgatepinhash_values(0), 0);
  EXPECT_DOUBLE_EQ(h[g].rise_slack, -0.7);
  EXPECT_DOUBLE_EQ(h[g].rise_arrival, 1.0);
  EXPECT_DOUBLE_EQ(h.allpinsnegativeslack, -0.7);
  // A cell output's slack comes back too, the total untouched.
  const hashref out = gatepin("s27/inst_7/ZN");
  timing(h, out, 1.2, 1.0, 1);
  reset_incrementalrestorehashshortest(0);
  save_gatepin_in_incrementalrestorehashshortest(out, 0);
  timing(h, out, 1.2, 2.0, 1);
  ASSERT_EQ(restore_delayshortestgatepinhash_values(0), 0);
  EXPECT_DOUBLE_EQ(h[out].rise_slack, -0.2);
  EXPECT_DOUBLE_EQ(h.allpinsnegativeslack, -0.7);
}

TEST_F(RestoreStore, RefusedWithoutAStoreAndSavesOnlyUsedGatepins) {
  TimingTable& t = delaylongestgatepinhash;
  const hashref g = gatepin("s27/inst_7/ZN");
  timing(t, g, 3.0, 5.0);
  const std::string out = captured([] { EXPECT_EQ(restore_delaylongestgatepinhash_values(0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Incremental Update Restoring Mechanism NOT Allocated!")) << out;
  captured([] {
    EXPECT_EQ(restore_delaylongestgatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(0), -1);
  });
  EXPECT_EQ(t[g].rise_arrival, 5.0);
  // The first save builds the store; an unused slot is not saved.
  ASSERT_EQ(delete_gatepin(0, "s27/inst_9/ZN"), 0);
  save_gatepin_in_incrementalrestorehashlongest(g, 0);
  EXPECT_EQ(incrementalrestorehashlongest.count(), 1u);
  for (int s = 0; s < design[0].gatepins.depth(g.bucket); ++s)
    if (!design[0].gatepins.valid(hashref{g.bucket, s})) save_gatepin_in_incrementalrestorehashlongest({g.bucket, s}, 0);
  EXPECT_EQ(incrementalrestorehashlongest.count(), 1u);
  clear_incrementalrestorehashlongest(0);
  EXPECT_FALSE(incrementalrestorehashlongest.exists());
}

TEST_F(RestoreStore, LatchRollBackSkipsSequentialPinsAndDropsLinks) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;
  const hashref comb = gatepin("s27/inst_7/ZN"), flop = gatepin("s27/inst_15/QN"), port = gatepin("s27/G17");
  for (hashref g : {comb, flop, port}) {
    timing(t, g, 3.0, 5.0);
    t[g].previous_rise_gatepin = gatepin("s27/inst_7/A1");
    t[g].next_rise_gatepin = gatepin("s27/G1");
    t.write_loads(g).net_hpwl = 2.0;
    save_gatepin_in_incrementalrestorehashlongest(g, 0);
    timing(t, g, 4.0, 6.0);
    t.write_fanouts(g) = fanout_counts{3, 3};
    t.write_loads(g).net_hpwl = 9.0;
  }
  t.allpinsnegativeslack = -4.0;
  ASSERT_EQ(restore_delaylongestgatepinhash_values_skip_sequential_gatepins_reset_previousgatepins(0), 0);
  for (hashref g : {comb, port}) {
    EXPECT_EQ(t[g].rise_arrival, 5.0);
    EXPECT_EQ(t[g].rise_RAT, 3.0);
    EXPECT_EQ(t[g].rise_slack, -2.0);  // not recomputed
    EXPECT_TRUE(t[g].previous_rise_gatepin.none());
    EXPECT_FALSE(t[g].next_rise_gatepin.none());
    EXPECT_EQ(t.fanouts(g).processed_fanouts, 0);
    EXPECT_EQ(t.fanouts(g).fanout_count, 0);
    EXPECT_EQ(t.loads(g).net_hpwl, 9.0);
  }
  EXPECT_EQ(t[flop].rise_arrival, 6.0);
  EXPECT_EQ(t.fanouts(flop).processed_fanouts, 3);
  EXPECT_EQ(t.allpinsnegativeslack, -4.0);
}

TEST_F(RestoreStore, ListFormRestoresEveryFieldVerbatim) {
  TimingTable& t = delaylongestgatepinhash;
  const hashref a = gatepin("s27/inst_7/ZN"), b = gatepin("s27/inst_9/ZN");
  timing(t, a, 3.0, 5.0);
  t[a].rise_slack = 7.0;  // not RAT - arrival: kept as saved
  t[a].rise_from_fall = 1;
  t.write_fanouts(a).processed_fanouts = 2;
  timing(t, b, 1.0, 1.0);
  std::vector<incrementalrestorehash_record> list;
  hashref_list gatepins;
  for (hashref g : {a, b}) {
    incrementalrestore_longest_queue_insert(list, g);
    gatepins.push_back(g);
  }
  gatepins.push_back(hashref{});
  ASSERT_EQ(list.size(), 2u);
  for (hashref g : {a, b}) timing(t, g, 0.0, 0.0);
  t[a].rise_from_fall = 0;
  t.allpinsnegativeslack = -1.0;
  EXPECT_EQ(restore_gatepins_timing_values_longest(gatepins, list), 0);
  EXPECT_EQ(t[a].rise_slack, 7.0);
  EXPECT_EQ(t[a].rise_arrival, 5.0);
  EXPECT_EQ(t[a].rise_from_fall, 1);
  EXPECT_EQ(t.fanouts(a).processed_fanouts, 2);
  EXPECT_EQ(t[b].rise_RAT, 1.0);
  EXPECT_EQ(t.allpinsnegativeslack, -1.0);
}

// The total negative slack after either restore is the one of the values restored: it is read
// from the endpoints' slacks, so no form of restore has to carry it (the list form leaves the
// all-pin sum as it was).
TEST_F(RestoreStore, TotalNegativeSlackFollowsEveryRestore) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;
  t.state = TABLE_REQUIRED;
  const hashref d15 = gatepin("s27/inst_15/D"), d16 = gatepin("s27/inst_16/D"), port = gatepin("s27/G17");
  for (const bool listform : {false, true}) {
    SCOPED_TRACE(listform ? "list form" : "restore store");
    timing(t, d15, 3.0, 5.0);  // -2
    timing(t, d16, 3.0, 2.0);  // met
    timing(t, port, 1.0, 1.5);  // -0.5
    const double before = get_total_negative_slack_longest(0);
    EXPECT_DOUBLE_EQ(before, -2.5);
    std::vector<incrementalrestorehash_record> list;
    hashref_list pins;
    reset_incrementalrestorehashlongest(0);
    for (const hashref g : {d15, d16, port}) {
      if (listform) {
        incrementalrestore_longest_queue_insert(list, g);
        pins.push_back(g);
      } else {
        save_gatepin_in_incrementalrestorehashlongest(g, 0);
      }
    }
    pins.push_back(hashref{});
    // The tentative change: one violation eased, one made, one grown.
    timing(t, d15, 3.0, 4.0);   // -1
    timing(t, d16, 3.0, 6.0);   // -3
    timing(t, port, 1.0, 3.0);  // -2
    EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), -6.0);
    if (listform)
      ASSERT_EQ(restore_gatepins_timing_values_longest(pins, list), 0);
    else
      ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
    EXPECT_DOUBLE_EQ(get_total_negative_slack_longest(0), before);
  }
}

TEST_F(RestoreStore, RecordReport) {
  incrementalrestorehash_record r;
  r.rise_arrival = 1.5;
  r.previous_fall_gatepin = gatepin("s27/G1");
  r.constraint_flag = 2;
  const hashref g = gatepin("s27/inst_7/ZN");
  const std::string out = captured([&] { dump_incrementalrestorevalues(g, 0, r); });
  const std::string divider(38, '-');
  const std::string zero = "0.0000000000000000000";
  EXPECT_EQ(out, divider + "\nGatepin: s27/inst_7/ZN (" + std::to_string(g.bucket) + ", " + std::to_string(g.slot) +
                     "), Stored Timing Values:\nRise Delay: 1.5000000000000000000\nFall Delay: " + zero +
                     "\nRise Transition: " + zero + "\nFall Transition: " + zero +
                     "\nPrevious Fall Gatepin is s27/G1\nHPWL: " + zero + "\nCapacitance: " + zero +
                     "\nRise Capacitance: " + zero + "\nFall Capacitance: " + zero + "\nRise RAT: " + zero +
                     "\nFall RAT: " + zero + "\nIs Constrained Flag: 2\n" + divider + "\n");
}

}  // namespace
