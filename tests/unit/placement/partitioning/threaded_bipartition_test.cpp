// The threaded recursive bipartition on random mlobject graphs: the same mlpartitions and cut as
// the one-thread driver with raw heap values and with scaled ones, and the trees without a depth
// or with too few mlobjects.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "partition_fixtures.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/mlpartition_parameters.h"
#include "shell/shell_state.h"

namespace {

class MLThreadedBipartition : public ::testing::Test {
 protected:
  void TearDown() override {
    maxthreads = saved_;
    clear_test_graph();
  }
  int saved_ = maxthreads;
};

void random_graph(uint64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> areas(n);
  for (double& a : areas) a = double(1 + rng() % 4);
  std::vector<test_edge> edges;
  for (uint64_t i = 1; i < n; ++i) edges.push_back({i, rng() % i, 1 + rng() % 3, double(rng() % 4), 0});
  for (uint64_t e = 0; e < 2 * n; ++e) {
    const uint64_t a = rng() % n, b = rng() % n;
    if (a != b) edges.push_back({a, b, 1 + rng() % 3, double(rng() % 4), 0});
  }
  make_test_graph(areas, edges, 3);
}

struct Outcome {
  uint64_t cut = 0;
  std::vector<int> parts;
  std::string total;
  std::string empties;  // the line naming the partitions left without area
};

Outcome split(uint64_t k, int threads) {
  maxthreads = threads;
  clear_mlpartitions(0);
  mlobjectsmlpartitioninglevel[0] = 0;
  std::vector<uint64_t> ids;
  double area = 0, ratio = 0;
  get_level_mlobjects(ids, area, 0, 0);
  Outcome o;
  testing::internal::CaptureStdout();
  o.cut = recursive_bipartition(ids, k, 0, 0, ratio, area, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  const size_t at = out.find("INFO: Total cutsize");
  if (at != std::string::npos) o.total = out.substr(at, out.find('\n', at) - at);
  const size_t form = out.find("INFO: Form");
  if (form != std::string::npos) o.empties = out.substr(form, out.find('\n', form) - form);
  o.parts = mlpartition_of_level_records(0);
  return o;
}

TEST_F(MLThreadedBipartition, SameMlpartitionsAtEveryThreadCount) {
  random_graph(3000, 140);
  for (uint64_t k : {2, 5, 16}) {
    const Outcome one = split(k, 1), eight = split(k, 8);
    ASSERT_LT(one.cut, ~uint64_t(0) - 1) << k;
    EXPECT_FALSE(one.total.empty());
    EXPECT_EQ(one.total, eight.total) << k;
    EXPECT_EQ(one.cut, eight.cut) << k;
    EXPECT_TRUE(one.parts == eight.parts) << k;
    EXPECT_EQ(mlpartitionssize(0), int(k));
  }
  // Scaled heap values take each node's ranges from its own mlobjects, not from the gains an
  // earlier split left on others: every thread count agrees, one included.
  mlobjectpartheapscaledvalues[0] = 1;
  for (uint64_t k : {5, 16}) {
    const Outcome one = split(k, 1), two = split(k, 2), four = split(k, 4), eight = split(k, 8);
    EXPECT_FALSE(one.total.empty());
    EXPECT_EQ(one.total, two.total) << k;
    EXPECT_EQ(two.total, four.total) << k;
    EXPECT_EQ(two.total, eight.total) << k;
    EXPECT_TRUE(one.parts == two.parts && two.parts == four.parts && two.parts == eight.parts) << k;
  }
}

// Nodes of a few mlobjects leave sides without area: their subtrees are never split, at any
// thread count.
TEST_F(MLThreadedBipartition, EmptyPartitionsAllowedAtEveryThreadCount) {
  random_graph(40, 9);
  allowemptypartitions[0] = 1;
  const Outcome one = split(32, 1), eight = split(32, 8);
  allowemptypartitions[0] = 0;
  EXPECT_EQ(one.empties, eight.empties);
  EXPECT_EQ(one.empties.rfind("INFO: Form 32 requested partitions ", 0), 0u) << one.empties;
  EXPECT_NE(one.empties, "INFO: Form 32 requested partitions 0 are zero area and will not be created");
  EXPECT_EQ(one.total, eight.total);
  EXPECT_EQ(one.cut, eight.cut);
  EXPECT_TRUE(one.parts == eight.parts);
}

TEST_F(MLThreadedBipartition, NoDepthAndTooFewMlobjects) {
  random_graph(40, 3);
  const Outcome single = split(1, 8);
  EXPECT_EQ(mlpartitionssize(0), 1);
  EXPECT_EQ(single.cut, 0u);
  EXPECT_EQ(single.total.rfind("INFO: Total cutsize: 0, ", 0), 0u);
  maxthreads = 8;
  std::vector<uint64_t> ids;
  double area = 0, ratio = 0;
  get_level_mlobjects(ids, area, 0, 0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(recursive_bipartition(ids, 41, 0, 0, ratio, area, 0), ~uint64_t(0) - 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("INFO: Not enough objects at level 0 proceeding to the next"),
            std::string::npos);
}

}  // namespace
