// Incremental update queues: one entry per pin with its flags, the pins a change queues, the
// records the queues create, the level sort with every pin's position rewritten, the clears, the
// table's own events and the dumps.
#include <gtest/gtest.h>

#include <string>

#include "timing_session.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"

namespace {

// u2 is a two-input gate, fa a full adder (two outputs), f1 a flip-flop whose QN is unconnected.
const char* kGates = R"(module top (a, b, c, clk, y, s, co, q);
input a, b, c, clk;
output y, s, co, q;
wire n1, n2;
INV_X1 u1 (.A(a), .ZN(n1));
AND2_X1 u2 (.A1(n1), .A2(b), .ZN(n2));
INV_X1 u3 (.A(n2), .ZN(y));
FA_X1 fa (.A(a), .B(b), .CI(c), .S(s), .CO(co));
DFF_X1 f1 (.D(n2), .CK(clk), .Q(q));
endmodule
)";

class IncrementalQueues : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    TimingSession::SetUp();
  }
  void TearDown() override {
    clear_all_timing_data();
    clear_levelisation_data();
    TimingSession::TearDown();
  }
  void load_gates() {
    ASSERT_EQ(load_text(kGates).status, TCL_OK);
    init_delaylongestgatepinhash(0);
  }
  std::vector<std::string> names(const incremental_queue& q) {
    std::vector<std::string> out;
    for (const auto& e : q) out.push_back(design[0].gatepins.name(e.gatepin));
    return out;
  }
  int delay(const std::string& pin, int rdd, int fdd, int rtd, int ftd, int cd, int annotated = -1) {
    const hashref g = gatepin(pin);
    return insert_delay_incremental_queue_element_longest(g.bucket, g.slot, rdd, fdd, rtd, ftd, cd, annotated, 0);
  }
  int rat(const std::string& pin) {
    const hashref g = gatepin(pin);
    return insert_RAT_incremental_queue_element_longest(g.bucket, g.slot, 1, 1, 1, 1, 1, 0);
  }
  const gatepin_sdc_record* sdc(const std::string& pin) { return delaylongestgatepinhash.sdc(gatepin(pin)); }
};

TEST_F(IncrementalQueues, OneEntryPerPinAndItsFlags) {
  load_gates();
  ASSERT_EQ(delay("top/u2/ZN", 1, -1, -1, -1, -1), 0);
  ASSERT_EQ(delay("top/u2/ZN", -1, 1, -1, -1, 0), 0);
  ASSERT_EQ(delayincrementalqueuelongest.size(), 1u);
  const delayincrementalqueue_record& e = delayincrementalqueuelongest[0];
  EXPECT_EQ(e.rise_delay_dirty, 1);  // a later -1 leaves it
  EXPECT_EQ(e.fall_delay_dirty, 1);
  EXPECT_EQ(e.rise_transition_dirty, 0);
  EXPECT_EQ(e.capacitance_dirty, 0);
  // All flags -1: nothing to do.
  ASSERT_EQ(delay("top/u3/ZN", -1, -1, -1, -1, -1), 0);
  EXPECT_EQ(delayincrementalqueuelongest.size(), 1u);
  // The queue made the pin's record: not annotated, listed as made by the queue.
  ASSERT_TRUE(sdc("top/u2/ZN"));
  EXPECT_EQ(sdc("top/u2/ZN")->annotated, 0);
  EXPECT_EQ(sdc("top/u2/ZN")->delay_queue_index, 0);
  EXPECT_EQ(sdc("top/u2/ZN")->RAT_queue_index, -1);
  ASSERT_EQ(incrementalallocmemorylongest.size(), 1u);
  clear_incremental_temp_memory_longest();
  EXPECT_TRUE(incrementalallocmemorylongest.empty());
  EXPECT_TRUE(sdc("top/u2/ZN"));
  // A new entry takes `annotated`; the hold queue is another queue.
  ASSERT_EQ(delay("top/y", 1, 1, 1, 1, 1, 1), 0);
  EXPECT_EQ(sdc("top/y")->annotated, 1);
  EXPECT_TRUE(delayincrementalqueueshortest.empty());

  // A clear gives the pins position -1; queued again, a pin is at position 0.
  clear_delay_incremental_update_queue_longest(0);
  EXPECT_TRUE(delayincrementalqueuelongest.empty());
  EXPECT_EQ(sdc("top/y")->delay_queue_index, -1);
  ASSERT_EQ(delay("top/y", 1, -1, -1, -1, -1), 0);
  EXPECT_EQ(sdc("top/y")->delay_queue_index, 0);
  EXPECT_EQ(delayincrementalqueuelongest[0].fall_delay_dirty, 0);
}

TEST_F(IncrementalQueues, PinsQueuedForAChange) {
  load_gates();
  struct Case {
    const char* pin;
    bool rat;
    std::vector<std::string> queued;
  };
  const Case cases[] = {
      {"top/u2/A1", false, {"top/u2/ZN"}},                // an input: the outputs of its cell
      {"top/fa/B", false, {"top/fa/CO", "top/fa/S"}},     // in library order
      {"top/u2/ZN", false, {"top/u2/ZN"}},                // an output: itself
      {"top/a", false, {"top/a"}},                        // a port: itself
      {"top/u2/ZN", true, {"top/u2/A1", "top/u2/A2"}},    // required times: the inputs of its cell
      {"top/u2/A1", true, {"top/u2/A1"}},
      {"top/y", true, {"top/y"}},
  };
  for (const Case& c : cases) {
    clear_delay_incremental_update_queue_longest(0);
    clear_RAT_incremental_update_queue_longest();
    ASSERT_EQ(c.rat ? rat(c.pin) : delay(c.pin, 1, 1, 1, 1, 1), 0) << c.pin;
    EXPECT_EQ(names(c.rat ? RATincrementalqueuelongest : delayincrementalqueuelongest), c.queued) << c.pin;
  }
  // A cell output that has no gatepin: nothing is queued.
  clear_delay_incremental_update_queue_longest(0);
  std::string out = captured([&] { EXPECT_EQ(delay("top/f1/D", 1, 1, 1, 1, 1), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin top/f1/QN NOT Found!")) << out;
  EXPECT_TRUE(delayincrementalqueuelongest.empty());
  out = captured([] { EXPECT_EQ(insert_delay_incremental_queue_element_longest(1, 999, 1, 1, 1, 1, 1, -1, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin on Indices (1, 999) NOT Present!"));
}

TEST_F(IncrementalQueues, ResetAndInitOfTheTable) {
  load_gates();
  ASSERT_EQ(delay("top/u2/ZN", 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(rat("top/u3/A"), 0);
  insert_gatepin_SDC_wireload_longest(gatepin("top/y"), 0.1);  // annotated
  ASSERT_EQ(delay("top/y", 1, 1, 1, 1, 1), 0);
  // A reset empties the delay queue and releases the records that are not annotated; the pins
  // still in the RAT queue keep a record with their position.
  reset_delaylongestgatepinhash(0);
  EXPECT_TRUE(delayincrementalqueuelongest.empty());
  EXPECT_FALSE(sdc("top/u2/ZN"));
  ASSERT_TRUE(sdc("top/y"));
  EXPECT_EQ(sdc("top/y")->delay_queue_index, -1);
  ASSERT_EQ(RATincrementalqueuelongest.size(), 1u);
  ASSERT_TRUE(sdc("top/u3/A"));
  EXPECT_EQ(sdc("top/u3/A")->RAT_queue_index, 0);
  ASSERT_EQ(rat("top/u3/A"), 0);
  EXPECT_EQ(RATincrementalqueuelongest.size(), 1u);
  // A new table has no queued pins.
  init_delaylongestgatepinhash(0);
  EXPECT_TRUE(RATincrementalqueuelongest.empty());
  EXPECT_TRUE(incrementalallocmemorylongest.empty());
}

TEST_F(IncrementalQueues, DumpsWithRecordsAndLevels) {
  load_gates();
  ASSERT_EQ(delay("top/u3/ZN", 1, 0, 1, 0, 1, 1), 0);
  std::string out = captured([] { dump_delay_incremental_queue_longest(0); });
  EXPECT_TRUE(contains(out, "Gatepin: top/u3/ZN\n\tRise Delay Dirty: 1\n\tFall Delay Dirty: 0\n\tRise Transition Dirty: 1\n"
                            "\tFall Transition Dirty: 0\n\tCapacitance Dirty: 1\n\tIs Annotated Flag: 1\n"))
      << out;
  EXPECT_FALSE(contains(out, "Level:"));
  libffname = "DFF";
  captured([] { levelise_longest_path(0); });
  out = captured([] { dump_delay_incremental_queue_longest(0); });
  EXPECT_TRUE(contains(out, "\tLevel: 3\n")) << out;
  ASSERT_EQ(rat("top/u3/ZN"), 0);
  out = captured([] { dump_RAT_incremental_queue_longest(0); });
  EXPECT_TRUE(contains(out, "Gatepin: top/u3/A\n\tRise Delay Dirty: 1\n"));
  EXPECT_FALSE(contains(out, "Is Annotated"));
}

// A queue filled in descending level order, as an incremental update met the pins of a long
// chain from its end: the sort must stay O(n log n) with bounded depth (a first-entry pivot takes
// n levels of recursion here) and leave every pin's position where its entry went.
TEST_F(IncrementalQueues, DescendingQueueOfALongChainSorts) {
  const int n = 20000;
  std::string v = "module top (a, y);\ninput a;\noutput y;\n";
  for (int i = 0; i < n; ++i) v += "wire n" + std::to_string(i) + ";\n";
  v += "INV_X1 u0 (.A(a), .ZN(n0));\n";
  for (int i = 1; i < n; ++i)
    v += "INV_X1 u" + std::to_string(i) + " (.A(n" + std::to_string(i - 1) + "), .ZN(n" + std::to_string(i) + "));\n";
  v += "BUF_X1 ub (.A(n" + std::to_string(n - 1) + "), .Z(y));\nendmodule\n";
  ASSERT_EQ(load_text(v).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  int64_t largest = 0;
  captured([&] { largest = levelise_longest_path(0); });
  ASSERT_EQ(largest, n + 1);
  for (int i = n - 1; i >= 0; --i) ASSERT_EQ(delay("top/u" + std::to_string(i) + "/ZN", 1, 1, 1, 1, 1), 0);
  ASSERT_EQ(delay("top/u7/A", -1, -1, -1, -1, 1), 0);  // queues u7/ZN again: no new entry
  ASSERT_EQ(delayincrementalqueuelongest.size(), size_t(n));
  quicksort_delay_incremental_queue_longest(0, delayincrementalqueuelongest.size() - 1);
  uint64_t previous = 0;
  for (size_t i = 0; i < delayincrementalqueuelongest.size(); ++i) {
    const hashref g = delayincrementalqueuelongest[i].gatepin;
    const uint64_t level = level_entry(llgatepinhash.get(), g)->level;
    ASSERT_LE(previous, level) << i;
    previous = level;
    ASSERT_EQ(delaylongestgatepinhash.sdc(g)->delay_queue_index, int(i));
  }
  EXPECT_EQ(design[0].gatepins.name(delayincrementalqueuelongest[0].gatepin), "top/u0/ZN");
  // A part of the queue: entries outside keep their places.
  clear_delay_incremental_update_queue_longest(0);
  for (int i : {5, 3, 9, 1}) ASSERT_EQ(delay("top/u" + std::to_string(i) + "/ZN", 1, 1, 1, 1, 1), 0);
  quicksort_delay_incremental_queue_longest(1, 2);
  EXPECT_EQ(names(delayincrementalqueuelongest),
            (std::vector<std::string>{"top/u5/ZN", "top/u3/ZN", "top/u9/ZN", "top/u1/ZN"}));
  EXPECT_EQ(sdc("top/u3/ZN")->delay_queue_index, 1);
}

}  // namespace
