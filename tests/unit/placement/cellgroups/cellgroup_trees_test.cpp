// Tree-table queries and the matching of two trees, on trees built by hand in the table (nodes
// are component references; no design is needed).
#include "placement/cellgroups/cellgroup_trees.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

hashref ref(uint64_t bucket) { return hashref{bucket, 0}; }

class CellGroupTrees : public testing::Test {
 protected:
  void TearDown() override { cgtreenodecomponenthash.clear(); }
  // A node in state `state` below `parent` (bucket 0: a root).
  void add(uint64_t bucket, uint64_t parent, int32_t state = CGTREE_VISITED) {
    cgtree_node& n = cgtreenodecomponenthash.node(ref(bucket));
    n.state = state;
    if (parent == 0) return;
    n.parent = ref(parent);
    n.treelevel = cgtreenodecomponenthash.get(ref(parent)).treelevel + 1;
    cgtreenodecomponenthash.node(ref(parent)).children.push_back(ref(bucket));
  }
  // A chain of `length` nodes below root `first`, buckets first+1, first+2, ...
  void chain(uint64_t first, int length) {
    add(first, 0);
    for (int i = 1; i <= length; ++i) add(first + i, first + i - 1);
  }
  static std::set<std::pair<uint64_t, uint64_t>> pairs(const cgtree_match& match) {
    std::set<std::pair<uint64_t, uint64_t>> out;
    for (const auto& [l, r] : match) out.insert({uint64_t{l.bucket}, uint64_t{r.bucket}});
    return out;
  }
};

TEST_F(CellGroupTrees, SingleNodesScoreOne) {
  add(1, 0);
  add(2, 0);
  cgtree_match match;
  EXPECT_EQ(match_pairwise_across_trees(ref(1), ref(2), match), 1u);
  EXPECT_EQ(pairs(match), (std::set<std::pair<uint64_t, uint64_t>>{{1, 2}}));
}

TEST_F(CellGroupTrees, IdenticalChainsScoreTheirLengthPlusOne) {
  for (int n : {1, 2, 5, 12}) {
    SCOPED_TRACE(n);
    cgtreenodecomponenthash.clear();
    chain(100, n);
    chain(200, n);
    cgtree_match match;
    EXPECT_EQ(match_pairwise_across_trees(ref(100), ref(200), match), uint64_t(n + 1));
    // The n pairs level by level, the deepest one twice.
    ASSERT_EQ(match.size(), size_t(n + 1));
    for (int i = 0; i < n; ++i) EXPECT_EQ(match[i], std::make_pair(ref(101 + i), ref(201 + i)));
    EXPECT_EQ(match[n], match[n - 1]);
  }
}

TEST_F(CellGroupTrees, UnequalTreesMatchTheirCommonShape) {
  // Tree 1: root 1 with a leaf 2 and a chain 3-4. Tree 2: root 10 with a chain 11-12 and a leaf 13.
  add(1, 0);
  add(2, 1);
  add(3, 1);
  add(4, 3);
  add(10, 0);
  add(11, 10);
  add(12, 11);
  add(13, 10);
  cgtree_match match;
  EXPECT_EQ(match_pairwise_across_trees(ref(1), ref(10), match), 4u);
  EXPECT_EQ(pairs(match), (std::set<std::pair<uint64_t, uint64_t>>{{2, 13}, {3, 11}, {4, 12}}));
  // A root with children against a leaf: the base case, the roots alone.
  add(20, 0);
  cgtree_match leaf;
  EXPECT_EQ(match_pairwise_across_trees(ref(1), ref(20), leaf), 1u);
  EXPECT_EQ(pairs(leaf), (std::set<std::pair<uint64_t, uint64_t>>{{1, 20}}));
}

TEST_F(CellGroupTrees, ChildrenOutsideState1AreInvisible) {
  add(1, 0);
  add(2, 1, CGTREE_COMMON);
  add(3, 1, CGTREE_UNMATCHED);
  add(4, 1, CGTREE_MULTIPLE_FANOUT);
  add(10, 0);
  add(11, 10);
  cgtree_match match;
  EXPECT_EQ(match_pairwise_across_trees(ref(1), ref(10), match), 1u);
  EXPECT_EQ(get_cgtreenodecomponenthash_maxtreelevel(ref(1)), 0u);
  std::vector<hashref> nodes;
  get_cgtreenodecomponenthash_level_n_nodes(ref(1), 0, nodes);
  EXPECT_EQ(nodes, std::vector<hashref>{ref(1)});
}

TEST_F(CellGroupTrees, NonEmptyMatchIsRefused) {
  add(1, 0);
  add(2, 0);
  cgtree_match match{{ref(7), ref(8)}};
  testing::internal::CaptureStdout();
  EXPECT_EQ(match_pairwise_across_trees(ref(1), ref(2), match), 1u);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR: LHS, RHS Match Arrays are not empty! Cannot Create Match Arrays for Base Case."),
            std::string::npos);
  EXPECT_EQ(match.size(), 1u);
}

TEST_F(CellGroupTrees, LevelsListsAndEndPoints) {
  // 1 -> {2, 3}, 2 -> {4}, 3 -> {5}, then renumber from 1 at level 7.
  add(1, 0);
  add(2, 1);
  add(3, 1);
  add(4, 2);
  add(5, 3);
  update_cgtreenodecomponenthash_treelevel_node(ref(1), 7);
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(5)).treelevel, 9u);
  EXPECT_EQ(get_cgtreenodecomponenthash_maxtreelevel(ref(1)), 9u);
  std::vector<hashref> all, level8, none;
  get_cgtreenodecomponenthash_level_n_nodes(ref(1), 0, all);
  EXPECT_EQ(all, (std::vector<hashref>{ref(1), ref(2), ref(3), ref(4), ref(5)}));
  get_cgtreenodecomponenthash_level_n_nodes(ref(1), 8, level8);
  EXPECT_EQ(level8, (std::vector<hashref>{ref(2), ref(3)}));
  get_cgtreenodecomponenthash_level_n_nodes(ref(1), 42, none);
  EXPECT_TRUE(none.empty());
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_cgtreenodecomponenthash_level_n_nodes(ref(1), 0, all), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR: Component List is non-empty - Cannot Get Cell Group Tree Level N Nodes."),
            std::string::npos);
  EXPECT_EQ(all.size(), 5u);

  insert_cgtreenodecomponenthash_endpoint(ref(4), 3, 2);
  insert_cgtreenodecomponenthash_endpoint(ref(4), 1, 5);
  insert_cgtreenodecomponenthash_endpoint(ref(4), 3, 9);
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(4)).endpoints, (std::vector<int64_t>{3, 1}));
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(4)).endpointlevels, (std::vector<int32_t>{2, 5}));
  // Untouched components read as fresh nodes and are listed in (bucket, slot) order when touched.
  EXPECT_EQ(cgtreenodecomponenthash.get(ref(99)).member, -1);
  EXPECT_FALSE(cgtreenodecomponenthash.touched(ref(99)));
  EXPECT_EQ(cgtreenodecomponenthash.touched_nodes().front(), ref(1));
}

}  // namespace
