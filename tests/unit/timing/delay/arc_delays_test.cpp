// Per-gatepin arc-delay records: creation, bounds, the non-zero rewrite and the dump lines.
#include "timing/delay/arc_delays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "delay_session.h"

namespace {

class ArcDelays : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    use_osu(true);
    ASSERT_EQ(load_text("module top (a, b, y);\n input a, b;\n output y;\n wire n;\n"
                        " NAND2X1 u1 (.A(a), .B(b), .Y(n));\n INVX1 u2 (.A(n), .Y(y));\nendmodule\n")
                  .status,
              TCL_OK);
    init_delaylongestgatepinhash(0);
  }
  TimingTable& t = delaylongestgatepinhash;
};

TEST_F(ArcDelays, CountBoundsEveryAccess) {
  const hashref y = gatepin("top/u1/Y");
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 0, 1), 0.0);  // no record
  insert_gatepin_arcdelay(t, y, 0, 1, 2);            // ignored without a record
  EXPECT_EQ(get_gatepin_arcdelays_count(t, y), 0);
  init_gatepin_arcdelays(t, y, 3);
  insert_gatepin_arcdelay(t, y, 2, 0.5, 0.25);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 2, 1), 0.5);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 2, 0), 0.25);
  // Outside the count: inserts ignored, reads 0.
  for (int index : {-1, 3, 1000}) {
    insert_gatepin_arcdelay(t, y, index, 9, 9);
    insert_gatepin_rewrite_non_zero_arcdelay(t, y, index, 9, 9);
    EXPECT_EQ(get_gatepin_arcdelay(t, y, index, 1), 0.0) << index;
  }
  // Re-creating with another count leaves nothing of the old record.
  init_gatepin_arcdelays(t, y, 5);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, y), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get_gatepin_arcdelay(t, y, i, 1), 0.0);
  init_gatepin_arcdelays(t, y, 0);  // a count not above 0 changes nothing
  EXPECT_EQ(get_gatepin_arcdelays_count(t, y), 5);
  // The non-zero rewrite changes only the non-zero side; NaN counts as a value.
  insert_gatepin_arcdelay(t, y, 1, 0.7, 0.8);
  insert_gatepin_rewrite_non_zero_arcdelay(t, y, 1, 0.0, 0.3);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 1, 1), 0.7);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 1, 0), 0.3);
  insert_gatepin_rewrite_non_zero_arcdelay(t, y, 1, NAN, 0.0);
  EXPECT_TRUE(std::isnan(get_gatepin_arcdelay(t, y, 1, 1)));
  clear_gatepin_arcdelays(t, y);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, y), 0);
  // Nothing without a table.
  clear_delaylongestgatepinhash(0);
  init_gatepin_arcdelays(t, y, 2);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 0, 1), 0.0);
}

// The pins share one store: remaking one pin's entries, smaller, larger or many times over (the
// store is then compacted), and a reset of the table leave every other pin's values as they were.
TEST_F(ArcDelays, PinsKeepTheirEntriesWhileOthersAreRemade) {
  const hashref pins[] = {gatepin("top/u1/Y"), gatepin("top/u2/A"), gatepin("top/u2/Y"), gatepin("top/u1/A")};
  auto fill = [&](hashref g, int count, double base) {
    init_gatepin_arcdelays(t, g, count);
    for (int i = 0; i < count; ++i) insert_gatepin_arcdelay(t, g, i, base + i, -base - i);
  };
  auto expect = [&](hashref g, int count, double base, const char* when) {
    ASSERT_EQ(get_gatepin_arcdelays_count(t, g), count) << when;
    const arcdelays_view a = get_gatepin_arcdelays(t, g);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(a.rise(size_t(i)), base + i) << when << " " << i;
      EXPECT_EQ(a.fall(size_t(i)), -base - i) << when << " " << i;
    }
  };
  fill(pins[0], 2, 10);
  fill(pins[1], 1, 20);
  fill(pins[2], 3, 30);
  init_gatepin_arcdelays(t, pins[1], 1);  // a rerun: zeroed in place
  EXPECT_EQ(get_gatepin_arcdelay(t, pins[1], 0, 1), 0.0);
  fill(pins[1], 1, 21);
  fill(pins[0], 1, 11);  // smaller
  fill(pins[0], 4, 12);  // larger than it ever was
  expect(pins[1], 1, 21, "remade");
  expect(pins[2], 3, 30, "remade");
  // Enough abandoned entries to compact the store more than once.
  for (int round = 0; round < 3000; ++round) {
    fill(pins[3], 1 + round % 5, round);
    if (round % 7 == 0) clear_gatepin_arcdelays(t, pins[0]), fill(pins[0], 2, round);
  }
  expect(pins[0], 2, 2996, "compacted");
  expect(pins[1], 1, 21, "compacted");
  expect(pins[2], 3, 30, "compacted");
  expect(pins[3], 5, 2999, "compacted");
  // A reset keeps them for the rerun to refill; a new table has none.
  reset_delaylongestgatepinhash(0);
  expect(pins[2], 3, 30, "reset");
  init_delaylongestgatepinhash(0);
  for (hashref g : pins) EXPECT_EQ(get_gatepin_arcdelays_count(t, g), 0);
}

// Counts from a few entries to many (cells with many timing groups on an output), remade larger
// and smaller across the count a record holds itself, through compactions that move them.
TEST_F(ArcDelays, LargeCountsStayThroughRemakesAndCompaction) {
  const hashref pins[] = {gatepin("top/u1/Y"), gatepin("top/u2/A"), gatepin("top/u2/Y"), gatepin("top/u1/B")};
  const hashref churn = gatepin("top/u1/A");
  auto fill = [&](hashref g, int count, double base) {
    init_gatepin_arcdelays(t, g, count);
    for (int i = 0; i < count; ++i) insert_gatepin_arcdelay(t, g, i, base + i, -base - i);
  };
  auto expect = [&](hashref g, int count, double base, const std::string& when) {
    ASSERT_EQ(get_gatepin_arcdelays_count(t, g), count) << when;
    const arcdelays_view a = get_gatepin_arcdelays(t, g);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(a.rise(size_t(i)), base + i) << when << " " << i;
      EXPECT_EQ(a.fall(size_t(i)), -base - i) << when << " " << i;
    }
    EXPECT_EQ(get_gatepin_arcdelay(t, g, count, 1), 0.0) << when;  // one past the count
  };
  // Each pin: its first count, then the counts it is remade with in turn.
  const struct {
    int first;
    std::vector<int> then;
  } cases[] = {{6, {7, 6}}, {7, {3, 8}}, {8, {40, 7}}, {40, {9, 1}}};
  for (size_t k = 0; k < 4; ++k) fill(pins[k], cases[k].first, 100.0 * double(k));
  for (size_t k = 0; k < 4; ++k) expect(pins[k], cases[k].first, 100.0 * double(k), "made " + std::to_string(k));
  for (size_t step = 0; step < 2; ++step) {
    for (size_t k = 0; k < 4; ++k) fill(pins[k], cases[k].then[step], 1000.0 * double(step + 1) + double(k));
    // Enough abandoned entries to compact the store, moving every pin's entries.
    for (int round = 0; round < 1500; ++round) fill(churn, 1 + round % 9, round);
    for (size_t k = 0; k < 4; ++k)
      expect(pins[k], cases[k].then[step], 1000.0 * double(step + 1) + double(k),
             "remade " + std::to_string(k) + " step " + std::to_string(step));
  }
  expect(churn, 1 + 1499 % 9, 1499, "churned");
  for (hashref g : pins) clear_gatepin_arcdelays(t, g);
  for (hashref g : pins) EXPECT_EQ(get_gatepin_arcdelays_count(t, g), 0);
  fill(pins[0], 12, 5);
  expect(pins[0], 12, 5, "made again");
}

// A receiver's wire delay of zero for both edges takes no room in the store; every other
// value does, and a zero entry that is later written gets its room then.
TEST_F(ArcDelays, ZeroWireDelaysTakeNoRoom) {
  const hashref a = gatepin("top/u2/A"), b = gatepin("top/u1/B"), y = gatepin("top/u1/Y");
  struct Case {
    double rise, fall;
    size_t room;  // entries the store holds for the pin
  };
  const Case cases[] = {{0.0, 0.0, 0}, {0.25, 0.0, 1}, {0.0, 0.5, 1}, {-0.0, 0.0, 1}, {0.0, -0.0, 1}, {NAN, 0.0, 1}};
  for (const Case& c : cases) {
    init_delaylongestgatepinhash(0);
    set_gatepin_wire_arcdelay(t, a, c.rise, c.fall);
    EXPECT_EQ(t.arclive(), c.room) << c.rise << " " << c.fall;
    ASSERT_EQ(get_gatepin_arcdelays_count(t, a), 1);
    const arcdelays_view v = get_gatepin_arcdelays(t, a);
    // The same bits come back, a negative zero's sign and a NaN included.
    EXPECT_EQ(std::signbit(v.rise(0)), std::signbit(c.rise));
    EXPECT_EQ(std::signbit(v.fall(0)), std::signbit(c.fall));
    EXPECT_EQ(std::isnan(v.rise(0)), std::isnan(c.rise));
    if (!std::isnan(c.rise)) {
      EXPECT_EQ(v.rise(0), c.rise);
    }
    EXPECT_EQ(v.fall(0), c.fall);
  }

  // No room: zeroes written again, a remake of one entry; a value written takes room.
  init_delaylongestgatepinhash(0);
  set_gatepin_wire_arcdelay(t, a, 0.0, 0.0);
  insert_gatepin_arcdelay(t, a, 0, 0.0, 0.0);
  init_gatepin_arcdelays(t, a, 1);
  insert_gatepin_rewrite_non_zero_arcdelay(t, a, 0, 0.0, 0.0);
  EXPECT_EQ(t.arclive(), 0u);
  EXPECT_EQ(t.arcstore_bytes(), 0u);
  insert_gatepin_rewrite_non_zero_arcdelay(t, a, 0, 0.0, 0.75);
  EXPECT_EQ(t.arclive(), 1u);
  EXPECT_EQ(get_gatepin_arcdelay(t, a, 0, 1), 0.0);
  EXPECT_EQ(get_gatepin_arcdelay(t, a, 0, 0), 0.75);
  // A pin with room of its own keeps it when its delay becomes zero (a rerun refills in place).
  set_gatepin_wire_arcdelay(t, a, 0.0, 0.0);
  EXPECT_EQ(t.arclive(), 1u);
  EXPECT_EQ(get_gatepin_arcdelay(t, a, 0, 0), 0.0);

  // More entries over a zero entry, and a dropped zero entry, abandon nothing.
  set_gatepin_wire_arcdelay(t, b, 0.0, 0.0);
  EXPECT_EQ(t.arclive(), 1u);
  init_gatepin_arcdelays(t, b, 3);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, b), 3);
  EXPECT_EQ(t.arclive(), 4u);
  clear_gatepin_arcdelays(t, b);
  set_gatepin_wire_arcdelay(t, b, 0.0, 0.0);
  clear_gatepin_arcdelays(t, b);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, b), 0);
  EXPECT_EQ(t.arclive(), 1u);

  // A zero entry stays through the store's compactions, and so do the others' values.
  set_gatepin_wire_arcdelay(t, b, 0.0, 0.0);
  for (int round = 0; round < 3000; ++round) {
    init_gatepin_arcdelays(t, y, 1 + round % 4);
    insert_gatepin_arcdelay(t, y, 0, round, -round);
  }
  EXPECT_EQ(get_gatepin_arcdelays_count(t, b), 1);
  EXPECT_EQ(get_gatepin_arcdelay(t, b, 0, 1), 0.0);
  EXPECT_EQ(get_gatepin_arcdelay(t, a, 0, 0), 0.0);
  EXPECT_EQ(get_gatepin_arcdelay(t, y, 0, 1), 2999.0);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, y), 4);
  EXPECT_EQ(t.arclive(), 1u + 4u);
  // A reset keeps it, like any other pin's entries.
  reset_delaylongestgatepinhash(0);
  EXPECT_EQ(get_gatepin_arcdelays_count(t, b), 1);
  EXPECT_EQ(get_gatepin_arcdelay(t, b, 0, 0), 0.0);
}

TEST_F(ArcDelays, DumpNamesRelatedPinsOfOutputsOnly) {
  const hashref y = gatepin("top/u1/Y"), a = gatepin("top/u2/A");
  init_gatepin_arcdelays(t, y, 2);
  insert_gatepin_arcdelay(t, y, 0, 0.125, 0.25);
  insert_gatepin_arcdelay(t, y, 1, 0.5, 0.75);
  init_gatepin_arcdelays(t, a, 1);
  insert_gatepin_arcdelay(t, a, 0, 0.01, 0.02);
  const std::string out = captured([&] {
    dump_gatepin_arcdelays(t, y, 7, 0);  // clamped to the two entries
    dump_gatepin_arcdelays(t, a, 1, 0);
  });
  EXPECT_NE(out.find("Dumping Stored Rise/Fall Arc Delays for Gatepin top/u1/Y:"), std::string::npos) << out;
  EXPECT_NE(out.find("Index 0, Related Pin A, Rise Delay: 0.1250000000000000000, Fall Delay: 0.2500000000000000000"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Index 1, Related Pin B, Rise Delay: 0.5"), std::string::npos) << out;
  EXPECT_EQ(out.find("Index 2"), std::string::npos) << out;
  EXPECT_NE(out.find("Index 0, Rise Delay: 0.0100000000000000002, Fall Delay:"), std::string::npos) << out;
}

}  // namespace
