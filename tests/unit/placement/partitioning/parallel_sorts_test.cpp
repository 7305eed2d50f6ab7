// The eight-segment sorts of mlobjects and of one mlobject's connections give exactly the
// one-thread stable order, ties included, on either side of the size that switches them on.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

#include "partition_fixtures.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/parallel_sorts.h"
#include "shell/shell_state.h"

namespace {

class MLParallelSorts : public ::testing::Test {
 protected:
  void TearDown() override {
    maxthreads = saved_;
    clear_test_graph();
  }
  int saved_ = maxthreads;
};

TEST_F(MLParallelSorts, MlobjectSortsEqualTheStableSort) {
  for (const uint64_t n : {8001u, 8000u}) {
    clear_test_graph();
    std::mt19937_64 rng(n);
    std::vector<double> areas(n);
    for (double& a : areas) a = double(1 + rng() % 5);  // many ties
    std::vector<test_edge> edges;
    for (uint64_t e = 0; e < n; ++e) edges.push_back({rng() % n, rng() % n, 1 + rng() % 3});
    make_test_graph(areas, edges, 3);
    std::vector<uint64_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), rng);
    for (unsigned key = 0; key <= 5; ++key) {
      std::vector<double> keys(n);
      for (uint64_t i = 0; i < n; ++i) keys[i] = mlobject_sort_key(i, key, 0);
      std::vector<uint64_t> ids = order, expected = order;
      std::stable_sort(expected.begin(), expected.end(), [&](uint64_t a, uint64_t b) { return keys[a] > keys[b]; });
      ASSERT_EQ(quicksort_mlobjects_iterative(0, n - 1, n, ids, key, 0, 0, 8), 1);
      EXPECT_EQ(ids, expected) << n << " key " << key;
      ids = order;
      ASSERT_EQ(quicksort_mlobjects_iterative_MT(0, n - 1, n, ids, key, 0, 0, 8), 1);
      EXPECT_EQ(ids, expected) << n << " key " << key;
    }
    std::vector<uint64_t> ids = order;
    testing::internal::CaptureStdout();
    EXPECT_EQ(quicksort_mlobjects_iterative_MT(0, n - 1, n, ids, 6, 0, 0, 8), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Invalid sorting cost function"), std::string::npos);
    EXPECT_EQ(ids, order);
  }
}

TEST_F(MLParallelSorts, ConnectionSortsEqualTheOneThreadSort) {
  for (const uint64_t n : {4001u, 4000u, 9000u}) {
    clear_test_graph();
    std::mt19937_64 rng(n);
    const uint64_t targets = 50;  // few targets: most connections tie with others
    std::vector<test_edge> edges;
    for (uint64_t e = 0; e < n; ++e) edges.push_back({0, 1 + rng() % targets, 1 + rng() % 7});
    make_test_graph(std::vector<double>(targets + 1, 1.0), edges, 3);
    const auto unsorted = mlobjectsCCs[0].records[0].ccs;
    maxthreads = 1;
    quicksort_mlobjectsCCs_iterative(0, 0, n - 1, n, 0);
    const auto expected = mlobjectsCCs[0].records[0].ccs;
    maxthreads = 8;
    mlobjectsCCs[0].records[0].ccs = unsorted;
    quicksort_mlobjectsCCs_iterative(0, 0, n - 1, n, 0);
    const auto& got = mlobjectsCCs[0].records[0].ccs;
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].index, expected[i].index) << n << " at " << i;
      ASSERT_EQ(got[i].weight, expected[i].weight) << n << " at " << i;
    }
  }
}

TEST_F(MLParallelSorts, EightSegmentsOfEqualKeysStayInOrder) {
  // 8001 equal keys: segment 8 takes the remainder and nothing moves.
  std::vector<std::pair<int, int>> v(8001);
  for (int i = 0; i < 8001; ++i) v[size_t(i)] = {0, i};
  eight_segment_stable_sort(v.data(), v.size(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < 8001; ++i) ASSERT_EQ(v[size_t(i)].second, i);
}

TEST_F(MLParallelSorts, EightSegmentsMergeLikeTheStableSortAtAnySize) {
  // Sizes below 8 leave segments empty; the merges are cut into pieces across runs of ties.
  std::mt19937_64 rng(142);
  for (const size_t n : {size_t(0), size_t(1), size_t(5), size_t(7), size_t(9), size_t(100), size_t(1001),
                         size_t(8001), size_t(50003)})
    for (const int keys : {1, 3, 1000}) {
      std::vector<std::pair<int, size_t>> v(n), expected;
      for (size_t i = 0; i < n; ++i) v[i] = {int(rng() % unsigned(keys)), i};
      expected = v;
      auto by_key = [](const auto& a, const auto& b) { return a.first > b.first; };
      std::stable_sort(expected.begin(), expected.end(), by_key);
      eight_segment_stable_sort(v.data(), v.size(), by_key);
      ASSERT_EQ(v, expected) << n << " elements, " << keys << " keys";
    }
}

}  // namespace
