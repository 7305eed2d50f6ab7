// The per-pulse list of a SET case keeps its first value inline and moves to the heap from the
// second on: copies, moves and assignments across that boundary keep every value.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "analysis/set/pulse_list.h"

namespace {

std::vector<double> values(const pulse_list<double>& l) { return std::vector<double>(l.begin(), l.end()); }

TEST(PulseList, CopiesMovesAndAssignmentsAcrossTheInlineValue) {
  pulse_list<double> one;
  EXPECT_TRUE(one.empty());
  one.push_back(1.5);
  EXPECT_EQ(sizeof(one), 16u);
  pulse_list<double> many = one;
  for (double x : {2.5, 3.5, 4.5}) many.push_back(x);
  many.push_back(many[0]);  // a value of the list itself while it grows
  EXPECT_EQ(values(one), std::vector<double>({1.5}));
  EXPECT_EQ(values(many), std::vector<double>({1.5, 2.5, 3.5, 4.5, 1.5}));

  struct Case {
    const char* what;
    pulse_list<double> from;
    std::vector<double> expected;
  } cases[] = {{"empty", {}, {}}, {"inline", one, {1.5}}, {"heap", many, {1.5, 2.5, 3.5, 4.5, 1.5}}};
  for (Case& c : cases) {
    for (const pulse_list<double>* target : {&one, &many}) {
      pulse_list<double> copy = *target;
      copy = c.from;
      EXPECT_EQ(values(copy), c.expected) << c.what;
      pulse_list<double> moved = *target;
      pulse_list<double> source = c.from;
      moved = std::move(source);
      EXPECT_EQ(values(moved), c.expected) << c.what;
      EXPECT_TRUE(source.empty()) << c.what;
      pulse_list<double> built(std::move(moved));
      EXPECT_EQ(values(built), c.expected) << c.what;
      copy = copy;  // self-assignment keeps the values
      EXPECT_EQ(values(copy), c.expected) << c.what;
    }
  }
  // From and to std::vector, and the sizing calls the annotators use.
  pulse_list<double> l;
  l = std::vector<double>{7, 8, 9};
  EXPECT_TRUE(l == std::vector<double>({7, 8, 9}));
  const std::vector<double> back = l;
  EXPECT_EQ(back, std::vector<double>({7, 8, 9}));
  l.assign(2, 0.25);
  EXPECT_EQ(values(l), std::vector<double>({0.25, 0.25}));
  l.resize(4, 1.0);
  EXPECT_EQ(values(l), std::vector<double>({0.25, 0.25, 1.0, 1.0}));
  EXPECT_EQ(l.back(), 1.0);
  EXPECT_THROW(l.at(4), std::out_of_range);
  l.clear();
  EXPECT_TRUE(l.empty());
}

}  // namespace
