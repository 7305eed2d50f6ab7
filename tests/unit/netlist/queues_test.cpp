#include "netlist/tables/queues.h"

#include <cmath>

#include "netlist_test_util.h"

TEST(Queues, InsertRemoveAndCopy) {
  std::vector<uint64_t> q;
  ul_queue_insert(q, 4);
  EXPECT_EQ(q.size(), 1u);
  EXPECT_EQ(ul_queue_remove(q), 4u);
  EXPECT_TRUE(q.empty());
  std::string out = captured([&] { EXPECT_EQ(ul_queue_remove(q), 0u); });
  EXPECT_TRUE(contains(out, "ERROR: Queue is Empty - Cannot remove item."));

  for (uint64_t v : {1, 2, 3}) ul_queue_insert(q, v);
  EXPECT_EQ(ul_queue_remove(q), 1u);  // first in, first out
  ul_queue_remove_end(q);
  EXPECT_EQ(q, std::vector<uint64_t>{2});

  std::vector<uint64_t> dst{9};
  out = captured([&] { EXPECT_EQ(ul_queue_copy(q, dst), -1); });
  EXPECT_TRUE(contains(out, "ERROR: New Queue is not Empty - Cannot Copy."));
  EXPECT_EQ(dst, std::vector<uint64_t>{9});
  std::vector<uint64_t> empty;
  out = captured([&] { EXPECT_EQ(ul_queue_copy(empty, dst), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Queue is Empty - Cannot Copy."));  // the source test comes first
  out = captured([&] { ul_queue_append(q, empty); });
  EXPECT_TRUE(contains(out, "ERROR: Append Queue is Empty - Cannot Append."));
}

TEST(Queues, Dumps) {
  struct Case {
    std::vector<uint64_t> q;
    const char* text;
  } cases[] = {{{}, "Dumping Queue:\n-\n"}, {{7}, "Dumping Queue:\n7\n"}, {{1, 2, 3}, "Dumping Queue:\n1, 2, 3\n"}};
  for (const auto& c : cases) EXPECT_EQ(captured([&] { dump_ul_queue(c.q); }), c.text);
}

TEST(Queues, InsertSortKeepsDescendingOrderAndPutsEqualKeysLast) {
  std::vector<double> keys;
  std::vector<uint64_t> idx;
  const double k[] = {3, 5, 5, 1};
  const uint64_t v[] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i) double_queue_insert_sort(keys, idx, v[i], k[i]);
  EXPECT_EQ(keys, (std::vector<double>{5, 5, 3, 1}));
  EXPECT_EQ(idx, (std::vector<uint64_t>{20, 30, 10, 40}));
}

TEST(NumericHelpers, ToleranceComparisonsAndNaN) {
  const double nan = std::nan("");
  EXPECT_EQ(feq(1.0, 1.0, 0), 1);
  EXPECT_EQ(feq(1.0, 1.0 + 1e-12, 0), 0);
  EXPECT_EQ(fgte(2.0, 1.0, 0), 1);
  EXPECT_EQ(fgte(1.0, 1.0 + 1e-12, 1e-9), 1);
  EXPECT_EQ(fgte(1.0, 1.0 + 1e-12, 0), 0);
  EXPECT_EQ(feq(nan, nan, 1), 0);
  EXPECT_EQ(fgte(nan, 1.0, 1), 0);
  EXPECT_TRUE(std::isnan(max(1.0, nan)));
  EXPECT_EQ(max(nan, 1.0), 1.0);
  EXPECT_TRUE(std::isnan(min(1.0, nan)));
  EXPECT_EQ(min(nan, 1.0), 1.0);
  EXPECT_EQ(imin(-3, 2), -3);
  EXPECT_EQ(imax(-3, 2), 2);
}
