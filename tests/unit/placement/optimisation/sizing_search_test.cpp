// The search of gate sizing over a class sorted by area, the level counts of fanout repair and
// the percentages of the optimisation summary: pure rules, tested without a design.
#include <gtest/gtest.h>

#include <vector>

#include "placement/optimisation/critical_optimisation.h"
#include "placement/optimisation/fanout_buffering.h"
#include "placement/optimisation/sizing_search.h"

namespace {

// Runs the search over fixed costs; counts the trials.
int search(const std::vector<double>& costs, int current, int* trials = nullptr) {
  int n = 0;
  const int r = sizing_search(int(costs.size()), current, costs[size_t(current)], [&](int i, double& c) {
    ++n;
    c = costs[size_t(i)];
    return true;
  });
  if (trials) *trials = n;
  return r;
}

TEST(SizingSearch, EightCellsFallingWithArea) {
  const std::vector<double> falling = {8, 7, 6, 5, 4, 3, 2, 1};
  // From the five smallest the search walks right to the largest; from the three largest
  // neither the middle cell nor its right neighbour is cheaper than the current one.
  const int expected[] = {7, 7, 7, 7, 7, -1, -1, -1};
  for (int current = 0; current < 8; ++current)
    EXPECT_EQ(search(falling, current), expected[current]) << "current " << current;
}

TEST(SizingSearch, TiesAndEdges) {
  struct Case {
    std::vector<double> costs;
    int current, expected;
    const char* what;
  } cases[] = {
      {{5, 5, 5, 5, 5, 5, 5, 5}, 2, -1, "equal costs keep the current cell"},
      {{3}, 0, -1, "a class of one cell"},
      // Middle (index 3) cheaper than the current, its left neighbour cheaper still: taken,
      // and nothing further left is looked at although index 0 is the cheapest.
      {{0.5, 9, 2, 4, 6, 7}, 5, 2, "left neighbour cheaper than all tried"},
      {{4, 3, 2, 2, 2, 2, 2, 2}, 0, 4, "a tie on the right keeps the earlier choice"},
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.costs, c.current), c.expected) << c.what;
}

TEST(SizingSearch, AbortedTrialGivesNoCandidate) {
  const int r = sizing_search(8, 0, 8.0, [](int, double&) { return false; });
  EXPECT_EQ(r, -1);
}

TEST(FanoutRepair, GroupsPerLevel) {
  struct Case {
    uint64_t fanout, maximum, groups;
  } cases[] = {{21, 10, 2}, {25, 10, 3}, {250, 10, 25}, {25, 10, 3}, {5, 10, 1}, {10, 4, 3}, {9, 4, 2}, {3, 4, 1}};
  for (const Case& c : cases) EXPECT_EQ(fanout_groups(c.fanout, c.maximum), c.groups) << c.fanout << "/" << c.maximum;
}

TEST(OptimisationSummary, PercentagesWithoutDivisor) {
  EXPECT_EQ(percentage_change(-2.0, -1.0), "(50.00%)");
  EXPECT_EQ(percentage_change(0.0, -1.0), "(n/a)");
  EXPECT_EQ(success_percentage(1, 4), "(25.00%)");
  EXPECT_EQ(success_percentage(0, 0), "(n/a)");
}

}  // namespace
