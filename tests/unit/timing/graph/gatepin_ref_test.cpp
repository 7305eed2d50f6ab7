// The 4-byte references of the timing records: every value comes back exactly, whether it fits
// in the word or is kept in the list of the others, and words compare as their references do.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "timing/graph/gatepin_ref.h"

namespace {

constexpr uint32_t LASTBUCKET = (1u << 26) - 1;  // the deepest bucket a word holds itself

TEST(PackedHashref, EveryValueComesBackExactly) {
  const struct {
    uint32_t bucket;
    int32_t slot;
    bool spilled;
  } cases[] = {
      {0, 0, false},                   // none
      {0, 7, false},                   // bucket 0: none, whatever the slot
      {1, 0, false},
      {1, 31, false},                  // the last slot a word holds
      {1, 32, true},                   // a bucket grown past 32 slots
      {LASTBUCKET, 31, false},
      {LASTBUCKET + 1, 0, true},       // a table of more buckets
      {UINT32_MAX, 0, true},
      {UINT32_MAX, -1, true},          // the walks' markers
      {~uint32_t(0), -1, true},
      {5, -1, true},                   // a negative slot
      {0, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bucket << "/" << c.slot);
    const size_t before = packed_hashref::spilled_count();
    const compact_hashref want(c.bucket, c.slot);
    const packed_hashref p(want);
    const compact_hashref got = p;
    EXPECT_EQ(got.bucket, c.bucket);
    EXPECT_EQ(got.slot, c.slot);
    EXPECT_EQ(p.none(), c.bucket == 0);
    EXPECT_TRUE(p == want);
    EXPECT_FALSE(p != want);
    const hashref wide = p;
    EXPECT_EQ(wide.bucket, uint64_t(c.bucket));
    EXPECT_EQ(wide.slot, c.slot);
    EXPECT_TRUE(p == wide);
    // Made again, from either width: the same word, and nothing more kept.
    const size_t after = packed_hashref::spilled_count();
    EXPECT_LE(after - before, c.spilled ? 1u : 0u);
    EXPECT_TRUE(packed_hashref(want) == p);
    EXPECT_TRUE(packed_hashref(hashref(want)) == p);
    EXPECT_EQ(packed_hashref::spilled_count(), after);
  }
}

TEST(PackedHashref, WordsCompareAsTheirReferences) {
  const compact_hashref refs[] = {{0, 0}, {0, 3}, {1, 0}, {1, 1}, {2, 0}, {1, 40}, {2, 40}, {UINT32_MAX, -1}};
  for (const compact_hashref a : refs)
    for (const compact_hashref b : refs) {
      SCOPED_TRACE(testing::Message() << a.bucket << "/" << a.slot << " " << b.bucket << "/" << b.slot);
      EXPECT_EQ(packed_hashref(a) == packed_hashref(b), a == b);
      EXPECT_EQ(packed_hashref(a) != packed_hashref(b), a != b);
      EXPECT_EQ(packed_hashref(a) == b, a == b);
      EXPECT_EQ(a == packed_hashref(b), a == b);
    }
  EXPECT_TRUE(packed_hashref() == compact_hashref());
  EXPECT_TRUE(packed_hashref().none());
}

TEST(PackedHashref, StoresFromSeveralThreadsAgree) {
  // The same values spilled from several threads at once get one word each.
  constexpr int THREADS = 4, VALUES = 500;
  std::vector<std::vector<packed_hashref>> made(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&made, t] {
      for (int v = 0; v < VALUES; ++v) made[size_t(t)].push_back(compact_hashref(7000u + uint32_t(v), 64 + t % 2));
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < THREADS; ++t)
    for (int v = 0; v < VALUES; ++v) {
      const compact_hashref got = made[size_t(t)][size_t(v)];
      EXPECT_EQ(got.bucket, 7000u + uint32_t(v));
      EXPECT_EQ(got.slot, 64 + t % 2);
      EXPECT_TRUE(made[size_t(t)][size_t(v)] == made[size_t(t % 2)][size_t(v)]);
    }
}

}  // namespace
