#include "hypergraph_bisection.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace hypergraph_bisection;

// A side x side grid of two-pin nets, its vertices numbered in a scrambled order so that the
// numbering says nothing about where a vertex is.
hypergraph grid(uint32_t side) {
  hypergraph h;
  h.weight.assign(side * side, 1);
  auto id = [&](uint32_t i, uint32_t j) { return uint32_t(uint64_t(i * side + j) * 7919 % (side * side)); };
  for (uint32_t i = 0; i < side; ++i)
    for (uint32_t j = 0; j < side; ++j) {
      if (i + 1 < side) h.nets.push_back({id(i, j), id(i + 1, j)});
      if (j + 1 < side) h.nets.push_back({id(i, j), id(i, j + 1)});
    }
  return h;
}

// Two groups of 40, the even and the odd vertices, each a ring of three-pin nets with chords,
// joined by one net.
hypergraph two_groups() {
  hypergraph h;
  h.weight.assign(80, 1);
  for (uint32_t g = 0; g < 2; ++g)
    for (uint32_t i = 0; i < 40; ++i) {
      auto v = [&](uint32_t k) { return 2 * ((i + k) % 40) + g; };
      h.nets.push_back({v(0), v(1), v(2)});
      h.nets.push_back({v(0), v(7)});
    }
  h.nets.push_back({0, 1});
  return h;
}

// A chain of four-pin nets overlapping by two, with vertex weights 1, 2 and 3 in turn and ten
// vertices on no net.
hypergraph weighted_chain() {
  hypergraph h;
  for (uint32_t v = 0; v < 130; ++v) h.weight.push_back(v % 3 + 1);
  for (uint32_t v = 0; v + 3 < 120; v += 2) h.nets.push_back({v, v + 1, v + 2, v + 3});
  return h;
}

TEST(HypergraphBisection, LeavesCoverEveryVertexOnceBalancedAlongTheNets) {
  struct Case {
    std::string name;
    std::function<hypergraph()> make;
    uint64_t leafweight;
    size_t leaves;
    uint64_t maxcut;  // nets across leaves; a cut blind to the nets costs many times more
  };
  const Case cases[] = {
      // Quadrants or strips: 32 nets; the numbering is scrambled, so only the nets can find them.
      {"grid 16 x 16 in 4", [] { return grid(16); }, 64, 4, 34},
      // 2,000 vertices: the cuts are made on coarsened copies and refined on the way back.
      {"grid 45 x 45 in 3", [] { return grid(45); }, 700, 3, 120},
      {"two groups", two_groups, 40, 2, 1},
      // Weight 250 in 3 leaves: a chain cuts at two places, two nets each at most.
      {"weighted chain", weighted_chain, 90, 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const hypergraph h = c.make();
    const std::vector<vlist> leaves = split_into_leaves(h, c.leafweight);
    ASSERT_EQ(leaves.size(), c.leaves);
    uint64_t total = 0;
    for (uint32_t w : h.weight) total += w;
    vlist part(h.weight.size(), ~0u);
    for (uint32_t l = 0; l < leaves.size(); ++l) {
      uint64_t weight = 0;
      for (uint32_t v : leaves[l]) {
        ASSERT_LT(v, part.size());
        EXPECT_EQ(part[v], ~0u) << "vertex " << v << " in two leaves";
        part[v] = l;
        weight += h.weight[v];
      }
      const double share = double(total) / double(c.leaves);
      EXPECT_NEAR(double(weight), share, std::max(0.05 * share, 3.0)) << "leaf " << l;
    }
    for (uint32_t v = 0; v < part.size(); ++v) EXPECT_NE(part[v], ~0u) << "vertex " << v << " in no leaf";
    EXPECT_LE(cut_nets(h.nets, part), c.maxcut);
    EXPECT_EQ(split_into_leaves(h, c.leafweight), leaves) << "not repeatable";
  }
}

// Refinement alone, from a start that cuts every net of the rings, must find the one net between
// the groups: every gain update has to be right for the moves to get there.
TEST(HypergraphBisection, RefinementFindsTheCutFromABadStart) {
  const hypergraph h = two_groups();
  vlist side(80);
  for (uint32_t v = 0; v < 80; ++v) side[v] = v / 2 % 2;
  ASSERT_GT(cut_nets(h.nets, side), 60u);
  refine(h, nets_of_vertices(h), side, 39, 41);
  EXPECT_EQ(cut_nets(h.nets, side), 1u);
  uint32_t onzero = 0;
  for (uint32_t v = 0; v < 80; ++v) onzero += side[v] == 0;
  EXPECT_EQ(onzero, 40u);
}

TEST(HypergraphBisection, SmallOrEmptyInputs) {
  hypergraph h;
  EXPECT_TRUE(split_into_leaves(h, 10).empty());
  h.weight = {1};
  EXPECT_EQ(split_into_leaves(h, 10), std::vector<vlist>{{0}});
  // Two vertices on no net, each a leaf of its own.
  h.weight = {5, 5};
  EXPECT_EQ(split_into_leaves(h, 5), (std::vector<vlist>{{0}, {1}}));
}

}  // namespace
