// The area-balance bipartition against every partition of small lists, its documented cases,
// and its bound: the exact search stops at 20 modules and answers quickly below.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "../../test_files.h"
#include "netlist/design/bipartition.h"
#include "netlist/design/fptree.h"

namespace {

double imbalance(const std::vector<double>& v, const std::vector<char>& parts) {
  double d = 0;
  for (size_t i = 0; i < v.size(); ++i) d += parts[i] ? -v[i] : v[i];
  return std::fabs(d);
}

double best_by_enumeration(const std::vector<double>& v) {
  double best = INFINITY;
  for (uint64_t mask = 0; mask < (uint64_t(1) << v.size()); ++mask) {
    std::vector<char> parts(v.size());
    for (size_t i = 0; i < v.size(); ++i) parts[i] = char((mask >> i) & 1);
    best = std::min(best, imbalance(v, parts));
  }
  return best;
}

TEST(Bipartition, DocumentedCases) {
  struct Case {
    std::vector<double> values;  // ascending, as the callers pass them
    std::vector<char> parts;
  } cases[] = {
      {{1, 2, 3}, {1, 1, 0}},
      {{1, 2, 3, 10}, {1, 1, 1, 0}},
      // The difference 0 of the two fives goes after both ones.
      {{1, 1, 5, 5}, {0, 1, 1, 0}},
  };
  // The grouping is what counts: parts named so that the last module is in part 0.
  auto named = [](std::vector<char> p) {
    if (p.back() == 1)
      for (char& x : p) x = char(1 - x);
    return p;
  };
  for (const Case& c : cases) EXPECT_EQ(named(balanced_bipartition(c.values)), named(c.parts));
}

TEST(Bipartition, ExactOnRandomListsAndQuickAtTheBound) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> area(1, 1000);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<double> v(2 + trial % 9);
    for (double& x : v) x = std::round(area(random));
    std::sort(v.begin(), v.end());
    const std::vector<char> parts = balanced_bipartition(v);
    ASSERT_EQ(parts.size(), v.size());
    EXPECT_DOUBLE_EQ(imbalance(v, parts), best_by_enumeration(v));
  }
  std::vector<double> v(MAXEXACTBIPARTITION);
  for (double& x : v) x = area(random);
  std::sort(v.begin(), v.end());
  const double t0 = thread_cpu_seconds();
  balanced_bipartition(v);
  EXPECT_LT(thread_cpu_seconds() - t0, cpu_bound(1.0));
}

TEST(Bipartition, SplitsOfTheTreeBuild) {
  EXPECT_EQ(even_split(6), (std::vector<char>{0, 1, 1, 0, 0, 1}));
  EXPECT_EQ(even_split(2), (std::vector<char>{0, 1}));
  // The prefix split separates the small modules from the one that outweighs them.
  std::vector<fptree_entry> list;
  for (double a : {1.0, 1.0, 1.0, 10.0}) list.push_back({hashref{}, a});
  double first = 0, second = 0;
  EXPECT_EQ(prefix_split(list, first, second), 2u);
  EXPECT_EQ(first, 3.0);
  EXPECT_EQ(second, 10.0);
  list.clear();
  for (double a : {2.0, 3.0, 4.0, 5.0}) list.push_back({hashref{}, a});
  // Equal differences (5 | 9 and 9 | 5) move the split to the later position.
  EXPECT_EQ(prefix_split(list, first, second), 2u);
  EXPECT_EQ(first, 9.0);
  EXPECT_EQ(second, 5.0);
}

}  // namespace
