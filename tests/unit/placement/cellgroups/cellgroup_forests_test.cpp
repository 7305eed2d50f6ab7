// Forest roots, their links and the pruning that leaves only secondary roots driven by plain
// nodes of their own forest, on trees built by hand in the tree table.
#include "placement/cellgroups/cellgroup_forests.h"

#include <gtest/gtest.h>

#include <string>

#include "placement/cellgroups/cellgroup_trees.h"

namespace {

hashref ref(uint64_t bucket) { return hashref{bucket, 0}; }

class CellGroupForests : public testing::Test {
 protected:
  void SetUp() override { init_cgforests(1); }
  void TearDown() override {
    clear_cgforests();
    cgtreenodecomponenthash.clear();
  }
  void node(uint64_t bucket, uint64_t parent, uint64_t level, int32_t state = CGTREE_VISITED) {
    cgtree_node& n = cgtreenodecomponenthash.node(ref(bucket));
    n.state = state;
    n.globaltreelevel = level;
    n.treelevel = level;
    if (parent != 0) {
      n.parent = ref(parent);
      cgtreenodecomponenthash.node(ref(parent)).children.push_back(ref(bucket));
    }
  }
  std::vector<uint64_t> roots() const {
    std::vector<uint64_t> out;
    for (const cgforests_root& r : cgforests[0].roots) out.push_back(r.node.bucket);
    return out;
  }
};

TEST_F(CellGroupForests, RootsStandByLevelEqualLevelsNewestFirst) {
  node(1, 0, 0);
  node(2, 0, 3);
  node(3, 0, 1);
  node(4, 0, 3);
  for (uint64_t b : {1, 2, 3, 4})
    insert_cgtreenode_root_to_cgforests(ref(b), cgtreenodecomponenthash.get(ref(b)).globaltreelevel, 0);
  EXPECT_EQ(roots(), (std::vector<uint64_t>{1, 3, 4, 2}));
}

// Member 1 drives 2 and 3; 2 drives 4 (a secondary root, state 3) and 5 (a common node, state
// 4); 4 drives 6, which reaches secondary root 7; 5 and a node of another tree reach root 8.
TEST_F(CellGroupForests, ParentTreeIndicesAndPruning) {
  node(1, 0, 0);
  node(2, 1, 1);
  node(3, 1, 1);
  node(4, 2, 2, CGTREE_MULTIPLE_FANOUT);
  node(5, 2, 2, CGTREE_COMMON);
  node(6, 4, 3);
  node(7, 6, 4, CGTREE_MULTIPLE_FANOUT);
  node(8, 5, 3, CGTREE_MULTIPLE_FANOUT);
  node(99, 0, 2);  // a plain node of another member's tree
  for (uint64_t b : {1, 4, 7, 8})
    insert_cgtreenode_root_to_cgforests(ref(b), cgtreenodecomponenthash.get(ref(b)).globaltreelevel, 0);
  ASSERT_EQ(roots(), (std::vector<uint64_t>{1, 4, 8, 7}));
  insert_cgtreenode_root_link(ref(4), ref(2), 0, 0);
  insert_cgtreenode_root_link(ref(4), ref(3), 0, 0);
  insert_cgtreenode_root_link(ref(7), ref(6), 0, 0);
  insert_cgtreenode_root_link(ref(8), ref(5), 0, 0);
  insert_cgtreenode_root_link(ref(8), ref(99), 0, 0);  // from outside the forest's trees

  update_cgforests_parenttreeindex();
  const auto& r = cgforests[0].roots;
  EXPECT_EQ(r[1].links[0].parenttree, 0);   // 2 is in the member's tree
  EXPECT_EQ(r[1].links[1].parenttree, 0);   // 3 too
  EXPECT_EQ(r[3].links[0].parenttree, 1);   // 6 is below secondary root 4
  EXPECT_EQ(r[2].links[0].parenttree, -1);  // below a common node nothing is written
  EXPECT_EQ(r[2].links[1].parenttree, -1);

  remove_single_multiple_endpoint_tree_root_links();  // the link from common node 5 goes
  EXPECT_EQ(r[2].links.size(), 1u);
  remove_unset_parenttreeindex_tree_root_links();     // and the one from outside
  remove_unlinked_cgtreenode_roots();
  EXPECT_EQ(roots(), (std::vector<uint64_t>{1, 4, 7}));
  EXPECT_EQ(cgforests[0].roots[2].links[0].parenttree, 1);

  // Removing root 4 takes the link naming its tree, which leaves 7 unlinked in turn.
  remove_cgtreenode_root_from_cgforests(ref(4), 0);
  remove_unlinked_cgtreenode_roots();
  EXPECT_EQ(roots(), (std::vector<uint64_t>{1}));
}

TEST_F(CellGroupForests, LevelsRenumberedPerTree) {
  node(1, 0, 0);
  node(2, 1, 1);
  node(3, 2, 5, CGTREE_MULTIPLE_FANOUT);
  node(4, 3, 6);
  node(5, 4, 9);
  insert_cgtreenode_root_to_cgforests(ref(1), 0, 0);
  insert_cgtreenode_root_to_cgforests(ref(3), 5, 0);
  update_cgforests_treelevel();
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(3)).treelevel, 0u);
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(5)).treelevel, 2u);
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(2)).treelevel, 1u);
}

TEST_F(CellGroupForests, EmptyForestsAreRefused) {
  testing::internal::CaptureStdout();
  remove_cgtreenode_root_from_cgforests(ref(1), 0);
  clear_cgforests();
  update_cgforests_treelevel();
  update_cgforests_parenttreeindex();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Forest 0 is Empty - Cannot Remove Tree Cell Node Root!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Cell Group Forests are Empty - Cannot Update Local Tree Levels!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Cell Group Forests are Empty - Cannot Update Parent Tree Indices!"), std::string::npos);
}

}  // namespace

namespace {

// Three members: 1 -> 2 -> 3; 10 -> 11 -> 12 and 10 -> 13; 20 -> 21. Only 2, 11, 21 have a
// partner in every tree: 13 goes with the first pair, 12 with the second and 3 with it.
TEST_F(CellGroupForests, ChainMatchingKeepsNodesWithAPartnerInEveryTree) {
  init_cgforests(3);
  node(1, 0, 0);
  node(2, 1, 1);
  node(3, 2, 2);
  node(10, 0, 0);
  node(11, 10, 1);
  node(12, 11, 2);
  node(13, 10, 1);
  node(20, 0, 0);
  node(21, 20, 1);
  for (uint64_t f = 0; f < 3; ++f) insert_cgtreenode_root_to_cgforests(ref(f == 0 ? 1 : f * 10), 0, f);
  EXPECT_EQ(match_n_trees_across({0, 0, 0}, 1, 0), 2u);  // scores only: nothing changes
  EXPECT_TRUE(cgtreenodecomponenthash.get(ref(2)).next.none());
  EXPECT_EQ(match_n_trees_across({0, 0, 0}, 0, 0), 2u);
  const auto& t = cgtreenodecomponenthash;
  EXPECT_EQ(t.get(ref(1)).next, ref(10));
  EXPECT_EQ(t.get(ref(10)).next, ref(20));
  EXPECT_EQ(t.get(ref(2)).next, ref(11));
  EXPECT_EQ(t.get(ref(11)).next, ref(21));
  EXPECT_EQ(t.get(ref(21)).previous, ref(11));
  for (uint64_t b : {3, 12, 13}) EXPECT_EQ(t.get(ref(b)).state, CGTREE_UNMATCHED) << b;
  EXPECT_TRUE(t.get(ref(3)).next.none());
  EXPECT_TRUE(t.get(ref(12)).previous.none());
  EXPECT_EQ(match_n_trees_across({0}, 0, 0), ~uint64_t(0));
}


// Member 1 -> 2 -> secondary root 3 -> 4, and 2 -> secondary root 5 (level 5, no counterpart);
// member 10 -> 11 -> secondary root 13 -> 14. The primary trees pair 2 with 11, the secondary
// trees 3 with 13; root 5 has no root of its level in forest 1 and goes.
TEST_F(CellGroupForests, MatchingPairsPrimaryThenSecondaryTrees) {
  init_cgforests(2);
  node(1, 0, 0);
  node(2, 1, 1);
  node(3, 2, 2, CGTREE_MULTIPLE_FANOUT);
  node(4, 3, 3);
  node(5, 2, 5, CGTREE_MULTIPLE_FANOUT);
  node(10, 0, 0);
  node(11, 10, 1);
  node(13, 11, 2, CGTREE_MULTIPLE_FANOUT);
  node(14, 13, 3);
  insert_cgtreenode_root_to_cgforests(ref(1), 0, 0);
  insert_cgtreenode_root_to_cgforests(ref(3), 2, 0);
  insert_cgtreenode_root_to_cgforests(ref(5), 5, 0);
  insert_cgtreenode_root_to_cgforests(ref(10), 0, 1);
  insert_cgtreenode_root_to_cgforests(ref(13), 2, 1);
  insert_cgtreenode_root_link(ref(3), ref(2), 0, 0);
  insert_cgtreenode_root_link(ref(5), ref(2), 0, 0);
  insert_cgtreenode_root_link(ref(13), ref(11), 1, 0);
  update_cgforests_parenttreeindex();

  match_cgforests(0);
  EXPECT_EQ(roots(), (std::vector<uint64_t>{1, 3}));
  ASSERT_EQ(cgforests[1].roots.size(), 2u);
  EXPECT_EQ(cgforests[0].roots[1].matchedtree, 1u);
  EXPECT_EQ(cgforests[1].roots[1].matchedtree, 1u);
  EXPECT_EQ(cgforests[0].roots[0].matchedtree, 0u);
  const auto& t = cgtreenodecomponenthash;
  EXPECT_EQ(t.get(ref(2)).next, ref(11));
  EXPECT_EQ(t.get(ref(3)).next, ref(13));
  EXPECT_EQ(t.get(ref(4)).next, ref(14));
}

TEST_F(CellGroupForests, MatchingWithoutSecondaryRootsAndRefusals) {
  init_cgforests(2);
  node(1, 0, 0);
  node(2, 1, 1);
  node(10, 0, 0);
  node(11, 10, 1);
  insert_cgtreenode_root_to_cgforests(ref(1), 0, 0);
  insert_cgtreenode_root_to_cgforests(ref(10), 0, 1);
  match_cgforests(0);
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(2)).next, ref(11));

  testing::internal::CaptureStdout();
  cgtreenodecomponenthash.clear();
  match_cgforests(0);
  clear_cgforests();
  match_cgforests(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Cell Group Tree Nodes are Empty - Cannot Match Primary Forest Trees!"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Cell Group Forests are Empty - Cannot Match Primary Forest Trees!"), std::string::npos);
}

// Ten forests, each with a member, a child and two secondary roots of level 2 below it: the
// first with a child of its own, the second alone. 2^10 tuples pass the limit of 512, so the
// deepest roots are matched together, then the remaining ones.
TEST_F(CellGroupForests, TooManyTuplesFallBackToTheDeepestTrees) {
  const uint64_t M = 10;
  init_cgforests(M);
  for (uint64_t f = 0; f < M; ++f) {
    const uint64_t b = 100 * f + 1;
    node(b, 0, 0);
    node(b + 1, b, 1);
    node(b + 2, b + 1, 2, CGTREE_MULTIPLE_FANOUT);  // the deep one
    node(b + 3, b + 2, 3);
    node(b + 4, b + 1, 2, CGTREE_MULTIPLE_FANOUT);
    insert_cgtreenode_root_to_cgforests(ref(b), 0, f);
    insert_cgtreenode_root_to_cgforests(ref(b + 4), 2, f);
    insert_cgtreenode_root_to_cgforests(ref(b + 2), 2, f);
    insert_cgtreenode_root_link(ref(b + 2), ref(b + 1), f, 0);
    insert_cgtreenode_root_link(ref(b + 4), ref(b + 1), f, 0);
  }
  update_cgforests_parenttreeindex();
  testing::internal::CaptureStdout();
  match_cgforests(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: Global Tree Level 2 has too many Forest Tree Combinations!"), std::string::npos);
  EXPECT_NE(out.find("WARNING: Reverting to Alternative Algorithm of Selecting a Maximum Tree Level Based Tuple."),
            std::string::npos);
  const auto& t = cgtreenodecomponenthash;
  for (uint64_t f = 0; f + 1 < M; ++f) {
    const uint64_t b = 100 * f + 1, n = b + 100;
    EXPECT_EQ(t.get(ref(b + 2)).next, ref(n + 2)) << f;
    EXPECT_EQ(t.get(ref(b + 3)).next, ref(n + 3)) << f;
    EXPECT_EQ(t.get(ref(b + 4)).next, ref(n + 4)) << f;
  }
  for (uint64_t f = 0; f < M; ++f) {
    ASSERT_EQ(cgforests[f].roots.size(), 3u);
    EXPECT_EQ(cgforests[f].roots[1].matchedtree, 1u);
    EXPECT_EQ(cgforests[f].roots[2].matchedtree, 2u);
  }
}

}  // namespace
