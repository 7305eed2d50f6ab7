// The recursive bipartition on hand-made mlobject graphs: the tree's shares and partition
// numbers, heap values, the heap under every operation, gains kept up to date move by move
// against a fresh count, the initial split, the roll-back of a pass's log and whole FM runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../../test_files.h"
#include "partition_fixtures.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"

namespace {

class MLBipartition : public ::testing::Test {
 protected:
  void TearDown() override { clear_test_graph(); }
};

TEST_F(MLBipartition, TreeSharesLeavesAndPartitionNumbers) {
  struct Case {
    uint64_t k;
    std::vector<std::pair<uint64_t, int>> leaves;  // node, partition
    std::vector<std::pair<uint64_t, double>> balances;
  };
  const Case cases[] = {
      {3, {{3, 0}, {4, 1}, {2, 2}}, {{0, 2.0}, {1, 1.0}}},
      {5, {{7, 0}, {8, 1}, {4, 2}, {5, 3}, {6, 4}}, {{0, 1.5}, {1, 2.0}, {2, 1.0}, {3, 1.0}}},
      {6, {{7, 0}, {8, 1}, {9, 2}, {10, 3}, {5, 4}, {6, 5}}, {{0, 2.0}, {1, 1.0}, {2, 1.0}, {3, 1.0}, {4, 1.0}}},
      {7, {{6, 6}}, {{0, 4.0 / 3.0}, {1, 1.0}, {2, 2.0}, {3, 1.0}, {4, 1.0}, {5, 1.0}}},
      {8, {{7, 0}, {8, 1}, {13, 6}, {14, 7}}, {{0, 1.0}, {1, 1.0}, {2, 1.0}, {6, 1.0}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(init_recursive_partitions_tree(c.k, 0), c.k - 1);
    const auto& t = recursivebipartitiontree[0];
    ASSERT_EQ(t.size(), 2 * c.k - 1);
    for (auto [node, p] : c.leaves) {
      EXPECT_EQ(t[node].leaf, 1) << c.k << " " << node;
      EXPECT_EQ(t[node].mostlhspartition, p) << c.k << " " << node;
      EXPECT_EQ(t[node].mostrhspartition, p) << c.k << " " << node;
    }
    for (auto [node, b] : c.balances) EXPECT_NEAR(t[node].areabalance, b, 1e-12) << c.k << " " << node;
    // The leaves below every node carry consecutive numbers.
    for (uint64_t i = 0; i + 1 < c.k; ++i)
      EXPECT_EQ(t[i].mostrhspartition - t[i].mostlhspartition + 1 > 0, true);
  }
  init_recursive_partitions_tree(5, 0);
  EXPECT_EQ(recursivebipartitiontree[0][1].leafcount, 4u);
  EXPECT_NEAR(recursivebipartitiontree[0][0].LHSchildarea, 60.0, 1e-9);
}

TEST_F(MLBipartition, HeapValues) {
  struct Case {
    const char* what;
    int gain, area, scaled, order;
    double gp, ap;
    int64_t g;
    double A;
    int64_t lo, hi;
    double expected;
  };
  const Case cases[] = {
      {"raw gain alone", 1, 0, 0, 1, 1.0, 0.0, -7, 5.0, 0, 0, -7},
      {"all terms off", 0, 0, 0, 1, 0.0, 0.0, 42, 5.0, 0, 0, 0},
      {"area 3.0 decreasing, weight 0.5", 0, 1, 0, 1, 0.0, 0.5, 9, 3.0, 0, 0, 1},
      {"scaled gain over -10..30", 1, 0, 1, 1, 1.0, 0.0, 5, 1.0, -10, 30, 37},
      {"scaled gain over an empty range", 1, 0, 1, 1, 1.0, 0.0, 5, 1.0, 4, 4, 0},
      {"increasing order, zero area", 0, 1, 0, 0, 0.0, 1.0, 0, 0.0, 0, 0, 0},
      {"increasing order, area 0.25", 0, 1, 0, 0, 0.0, 1.0, 0, 0.25, 0, 0, 4},
  };
  for (const Case& c : cases) {
    set_mlpartition_parameter_defaults();
    gainconsiderationactive[0] = c.gain;
    gainconsiderationpercentage[0] = c.gp;
    areaconsiderationactive[0] = c.area;
    areaconsiderationpercentage[0] = c.ap;
    mlobjectpartheapscaledvalues[0] = c.scaled;
    mlobjectpartheapvalueareaconsiderationorder[0] = c.order;
    minimumlevelgain[0] = c.lo;
    maximumlevelgain[0] = c.hi;
    EXPECT_EQ(mlobjects_partitioning_heap_value_calculation(c.g, 0, c.A, 0, 0), c.expected) << c.what;
  }
}

TEST_F(MLBipartition, CostFunctions) {
  earlyexitFMtentativemovescutsizereductionbound[0] = 20.0;
  bipartFMalgorithmstrategy[0] = 1;
  EXPECT_EQ(bipart_FM_tentative_moves_cost_function(0, 120, 100, 0), 1);  // 16.7 %
  EXPECT_EQ(bipart_FM_tentative_moves_cost_function(0, 130, 100, 0), 0);  // 23.1 %
  bipartFMalgorithmstrategy[0] = 2;
  EXPECT_EQ(bipart_FM_tentative_moves_cost_function(-1, 130, 100, 0), 0);
  EXPECT_EQ(bipart_FM_tentative_moves_cost_function(0, 130, 100, 0), 1);
  mlobjectkwaypartheapsizestartegy[0] = 0;
  EXPECT_EQ(bipart_FM_iterations_cost_function(1, 100, 0), 0);
  mlobjectkwaypartheapsizestartegy[0] = 1;
  bipartFMalgorithmstrategy[0] = 0;
  EXPECT_EQ(bipart_FM_iterations_cost_function(99, 100, 0), 1);
  EXPECT_EQ(bipart_FM_iterations_cost_function(100, 100, 0), 0);
  bipartFMalgorithmstrategy[0] = 1;
  EXPECT_EQ(bipart_FM_iterations_cost_function(99, 100, 0), 1);   // exactly the 1 % bound
  EXPECT_EQ(bipart_FM_iterations_cost_function(995, 1000, 0), 0);  // 0.5 %
}

TEST_F(MLBipartition, MovesInsideTheAreaWindow) {
  make_test_graph(std::vector<double>(4, 1.0), {}, 3);
  init_recursive_partitions_tree(2, 0);
  double ratio = 0;
  // Just inside the upper bound (1.1): a move inward stays feasible, a move outward is not.
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(0, 100, 100, 0, ratio, 0, 1099.99, 1000.0, 1.0, 1.0), 1);
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(1, 100, 100, 0, ratio, 0, 1099.99, 1000.0, 1.0, 1.0), 0);
  // Outside the window a move toward it is feasible, one away from it is not.
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(0, 100, 100, 0, ratio, 0, 1500.0, 1000.0, 1.0, 1.0), 1);
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(1, 100, 100, 0, ratio, 0, 1500.0, 1000.0, 1.0, 1.0), 0);
  // A side keeps at least the leaves below it.
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(0, 1, 100, 0, ratio, 0, 1000.0, 1000.0, 1.0, 1.0), 0);
  // Emptying side 1: the largest ratio, judged by its distance.
  EXPECT_EQ(evaluate_bipart_FM_tentative_move(1, 100, 100, 0, ratio, 0, 1000.0, 1.0, 1.0, 1.0), 0);
  EXPECT_EQ(ratio, DBL_MAX);
}

// Fresh gains and cut of the present sides, counted on copies of the list with no heap to re-key.
struct fresh_count {
  std::vector<mlobjectbipartlist_record> list;
  uint64_t cut = 0;
};
fresh_count recount() {
  fresh_count f;
  auto saved = mlobjectbipartlist[0];
  std::vector<mlobjectbipartheap_slot> heap;
  std::swap(heap, mlobjectbipartheap[0]);
  const uint64_t index = mlobjectbipartheapindex[0];
  mlobjectbipartheapindex[0] = 0;
  for (auto& r : mlobjectbipartlist[0]) r.gain = r.weightedgain = 0, r.timinggain = r.userdefinedgain = 0;
  uint64_t c0 = 0, c1 = 0;
  EXPECT_EQ(extract_bipartition_cutsize_and_gains_mlobjects(0, 0, f.cut, c0, c1, 0), 1);
  f.list = mlobjectbipartlist[0];
  mlobjectbipartlist[0] = saved;
  std::swap(heap, mlobjectbipartheap[0]);
  mlobjectbipartheapindex[0] = index;
  return f;
}

// A random graph of n mlobjects (areas 1..9, at most one connection per pair, or with `mutual` at
// most one each way, as feedback between cells and between clusters gives) with random sides;
// every fourth mlobject lies outside the node being split. Both directions of a pair on the
// predecessor side (mlobjectsCCtype 2) are one connection, as the level build merges them.
// With `alike` every connection has timing 0.5 and user-defined weight 2.
void random_node_graph(uint64_t n, int cctype, std::mt19937_64& rng, bool mutual = false, bool alike = false) {
  std::vector<double> areas(n);
  for (double& a : areas) a = double(1 + rng() % 9);
  std::vector<test_edge> edges;
  std::vector<std::vector<char>> taken(n, std::vector<char>(n, 0));
  for (uint64_t e = 0; e < 3 * n + n / 2; ++e) {
    const uint64_t a = rng() % n, b = rng() % n;
    if (a == b || taken[a][b] || (!mutual && taken[b][a])) continue;
    taken[a][b] = 1;
    const uint64_t w = 1 + rng() % 4;
    const double t = double(rng() % 8) / 4.0, u = double(rng() % 5);
    edges.push_back({a, b, w, alike ? 0.5 : t, alike ? 2.0 : u});
  }
  make_test_graph(areas, edges, cctype);
  if (cctype == 2) merge_test_predecessor_side();
  init_mlobjectbipartlist(0);
  for (uint64_t m = 0; m < n; ++m) {
    auto& r = mlobjectbipartlist[0][m];
    r.partition = r.actualpartition = int8_t(rng() % 2);
    r.considered = m % 4 == 3 ? 0 : 1;
    r.movable = 1;
  }
}

TEST_F(MLBipartition, GainsFollowEverySwapOnRandomGraphs) {
  const uint64_t n = 200;
  int checked = 0;
  for (bool mutual : {false, true})
    for (int cctype : {2, 3})
      for (int gaintype : {0, 1})
        for (int weights : {1, 0}) {
          std::mt19937_64 rng(uint64_t(cctype * 100 + gaintype * 10 + weights));
          random_node_graph(n, cctype, rng, mutual);
          mlobjectbipartgaincalculationtype[0] = gaintype;
          FMweightsactivated[0] = weights;
          init_mlobjectbipartheap(n, 0);
          create_mlobjectbipartheaplookup(0);
          uint64_t cut = 0, c0 = 0, c1 = 0;
          ASSERT_EQ(extract_bipartition_cutsize_and_gains_mlobjects(0, 0, cut, c0, c1, 0), 1);
          insert_mlobjectbipartlist_gains_mlobjectbipartheap(0);
          ASSERT_TRUE(mlobjectbipartheap_is_consistent(0));
          std::vector<uint64_t> order;
          for (uint64_t m = 0; m < n; ++m)
            if (m % 4 != 3) order.push_back(m);
          std::shuffle(order.begin(), order.end(), rng);
          for (uint64_t m : order) {
            const int64_t gain = mlobjectbipartlist[0][m].gain;
            const uint64_t p = mlobjectbipartheaplookup[0][m];
            if (p) {
              ASSERT_EQ(mlobjectbipartheap_direct_delete(p, 0), 1);
            }
            ASSERT_TRUE(mlobjectbipartheap_is_consistent(0));
            ASSERT_EQ(swap_mlobject_bipartition(m, 0), 1);
            ASSERT_TRUE(mlobjectbipartheap_is_consistent(0)) << "after moving " << m;
            cut = uint64_t(int64_t(cut) - gain);
            const fresh_count f = recount();
            ASSERT_EQ(cut, f.cut) << mutual << cctype << gaintype << weights << " after moving " << m;
            for (uint64_t x = 0; x < n; ++x) {
              const auto &a = mlobjectbipartlist[0][x], &b = f.list[x];
              if (a.considered != 1) continue;
              ASSERT_EQ(a.gain, b.gain) << mutual << cctype << gaintype << weights << " mlobject " << x;
              ASSERT_EQ(a.weightedgain, b.weightedgain) << x;
              ASSERT_NEAR(a.timinggain, b.timinggain, 1e-9) << x;
              ASSERT_NEAR(a.userdefinedgain, b.userdefinedgain, 1e-9) << x;
            }
            ++checked;
          }
          // The heap still agrees with the list for every mlobject it holds.
          EXPECT_EQ(mlobjectbipartheap_mlobjectbipartlist_verification(0), 1);
          clear_test_graph();
        }
  EXPECT_EQ(checked, 16 * 150);
}

TEST_F(MLBipartition, WholeSplitsOfRandomGraphsReturnTheirRecountedCut) {
  // Every FM strategy and gain counting: the cut a split returns is the cut of the sides it leaves,
  // no larger than the initial split's, and the sides' areas are the lists' areas.
  const uint64_t n = 300;
  for (int cctype : {2, 3})
    for (int gaintype : {0, 1})
      for (int strategy : {0, 1, 2})
        for (int weights : {1, 0}) {
          const std::string label =
              std::to_string(cctype) + std::to_string(gaintype) + std::to_string(strategy) + std::to_string(weights);
          std::mt19937_64 rng(uint64_t(1000 + cctype * 100 + gaintype * 10 + strategy * 3 + weights));
          random_node_graph(n, cctype, rng);
          mlobjectbipartgaincalculationtype[0] = gaintype;
          bipartFMalgorithmstrategy[0] = strategy;
          FMweightsactivated[0] = weights;
          mlbipartarearatioerrorthreshold[0] = 0.2;
          init_recursive_partitions_tree(2, 0);
          std::vector<uint64_t> ids;
          for (uint64_t m = 0; m < n; ++m)
            if (m % 4 != 3) ids.push_back(m);
          double a0 = 0, a1 = 0;
          testing::internal::CaptureStdout();
          ASSERT_EQ(random_partition_mlobjectbipartlist(ids, a0, a1, 0, 0, 1.0), 1) << label;
          testing::internal::GetCapturedStdout();
          for (uint64_t m : ids) mlobjectbipartlist[0][m].considered = mlobjectbipartlist[0][m].movable = 1;
          const uint64_t initial = recount().cut;
          std::vector<uint64_t> lhs, rhs;
          const uint64_t cut = mlobjectsbipartition(0, ids, 0, lhs, 1.0, rhs, a0, a1, 0, 0);
          ASSERT_NE(cut, ~uint64_t(0)) << label;
          EXPECT_EQ(cut, recount().cut) << label;
          EXPECT_LE(cut, initial) << label;
          EXPECT_EQ(lhs.size() + rhs.size(), ids.size()) << label;
          double l = 0, r = 0;
          for (uint64_t m : lhs) {
            l += mlclusters[0][m].area;
            EXPECT_EQ(mlobjectbipartlist[0][m].partition, 0);
          }
          for (uint64_t m : rhs) {
            r += mlclusters[0][m].area;
            EXPECT_EQ(mlobjectbipartlist[0][m].partition, 1);
          }
          EXPECT_DOUBLE_EQ(a0, l) << label;
          EXPECT_DOUBLE_EQ(a1, r) << label;
          clear_mlobjectbipartlist(0);
          clear_recursive_partitions_tree(0);
          clear_test_graph();
        }
}

// What a whole split of a node leaves: its cut and areas, every mlobject's side and gains.
struct split_outcome {
  uint64_t cut = 0;
  double a0 = 0, a1 = 0;
  std::vector<int> sides;
  std::vector<int64_t> gains;
  std::vector<double> amounts;
};

// The root of a two-leaf tree, every mlobject of the level but each fourth, split by the initial
// bipartition and the FM passes on the list as it stands; the list and the tree cleared after.
split_outcome split_three_quarters(uint64_t n, const std::string& label) {
  init_recursive_partitions_tree(2, 0);
  std::vector<uint64_t> ids;
  for (uint64_t m = 0; m < n; ++m)
    if (m % 4 != 3) ids.push_back(m);
  split_outcome o;
  testing::internal::CaptureStdout();
  EXPECT_EQ(random_partition_mlobjectbipartlist(ids, o.a0, o.a1, 0, 0, 1.0), 1) << label;
  testing::internal::GetCapturedStdout();
  for (uint64_t m : ids) mlobjectbipartlist[0][m].considered = mlobjectbipartlist[0][m].movable = 1;
  std::vector<uint64_t> lhs, rhs;
  o.cut = mlobjectsbipartition(0, ids, 0, lhs, 1.0, rhs, o.a0, o.a1, 0, 0);
  for (uint64_t m = 0; m < n; ++m) {
    const mlobjectbipartlist_record& r = mlobjectbipartlist[0][m];
    o.sides.push_back(r.partition);
    o.gains.insert(o.gains.end(), {r.gain, r.weightedgain});
    o.amounts.insert(o.amounts.end(), {r.timinggain, r.userdefinedgain});
  }
  clear_mlobjectbipartlist(0);
  clear_recursive_partitions_tree(0);
  return o;
}

void expect_same_split(const split_outcome& a, const split_outcome& b, const std::string& label) {
  ASSERT_NE(a.cut, ~uint64_t(0)) << label;
  EXPECT_EQ(a.cut, b.cut) << label;
  EXPECT_EQ(a.sides, b.sides) << label;
  EXPECT_EQ(a.gains, b.gains) << label;
  EXPECT_EQ(a.amounts, b.amounts) << label;
  EXPECT_EQ(a.a0, b.a0) << label;
  EXPECT_EQ(a.a1, b.a1) << label;
}

TEST_F(MLBipartition, SplitsReadingTheGraphAndThePackedConnectionsAgree) {
  // A weight past 32 bits keeps the split reading the graph itself; on a connection to an
  // mlobject outside the node it changes no gain. So the split with it must end exactly where the
  // split over the node's packed copy of its connections ends: the same sides, cut and areas.
  // Every gain is compared too, with connections whose timing and user-defined amounts differ
  // and with connections that all carry the same ones (which the copy holds once).
  const uint64_t n = 300;
  for (bool alike : {false, true})
  for (int cctype : {2, 3})
    for (int gaintype : {0, 1})
      for (int strategy : {0, 1, 2}) {
        const std::string label =
            std::to_string(alike) + std::to_string(cctype) + std::to_string(gaintype) + std::to_string(strategy);
        auto split = [&](bool graph) {
          std::mt19937_64 rng(uint64_t(77 + cctype * 100 + gaintype * 10 + strategy));
          random_node_graph(n, cctype, rng, false, alike);
          if (graph) {
            // Member 0 to mlobject 3, which is not considered, on both sides.
            mlobjectsCCs[0].records[0].ccs.push_back(test_connection(3, (uint64_t(1) << 32) + 5, 1.0, 1.0));
            mlobjectsCCsaux[0].records[0].ccs.push_back(test_connection(3, (uint64_t(1) << 32) + 5, 1.0, 1.0));
          }
          mlobjectbipartgaincalculationtype[0] = gaintype;
          bipartFMalgorithmstrategy[0] = strategy;
          FMweightsactivated[0] = 1;
          mlbipartarearatioerrorthreshold[0] = 0.2;
          const split_outcome o = split_three_quarters(n, label);
          clear_test_graph();
          return o;
        };
        expect_same_split(split(false), split(true), label);
      }
}

// n mlobjects of areas 1 to 9, about three connections each to one of the next 60, with timing
// and user-defined amounts alike (0.5 and 2) or varied: a node large enough for stretches.
void large_node_graph(uint64_t n, bool alike, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> areas(n);
  for (double& a : areas) a = double(1 + rng() % 9);
  std::vector<test_edge> edges;
  for (uint64_t e = 0; e < 3 * n; ++e) {
    const uint64_t a = rng() % n, b = (a + 1 + rng() % 60) % n;
    edges.push_back({a, b, 1 + rng() % 4, alike ? 0.5 : double(rng() % 8) / 4.0, alike ? 2.0 : double(rng() % 5)});
  }
  make_test_graph(areas, edges, 3);
}

TEST_F(MLBipartition, LargeNodesPackTheSameOnOneThreadAndInStretches) {
  // A node large enough to be packed in stretches on eight threads gets the copy one pass over
  // its members makes: the same rows, connections and amounts (held once when alike), and none
  // when a member in the last stretch has a weight the copy cannot hold.
  const uint64_t n = 48000;
  const int saved = maxthreads;
  for (bool alike : {false, true})
    for (int weights : {1, 0})
      for (bool unpackable : {false, true}) {
        const std::string label = std::to_string(alike) + std::to_string(weights) + std::to_string(unpackable);
        large_node_graph(n, alike, 5);
        if (unpackable) mlobjectsCCs[0].records[n - 2].ccs.push_back(test_connection(n - 3, uint64_t(1) << 33, 1.0, 1.0));
        FMweightsactivated[0] = weights;
        std::vector<uint64_t> ids;
        for (uint64_t m = 0; m < n; ++m)
          if (m % 4 != 3) ids.push_back(m);
        struct copy {
          std::vector<uint64_t> rows;
          std::vector<uint64_t> connections;
          std::vector<double> amounts;
          bool each = false;
        };
        auto pack = [&](int threads) {
          maxthreads = threads;
          init_mlobjectbipartlist(0);
          for (uint64_t m : ids) mlobjectbipartlist[0][m].considered = 1;
          begin_mlobjectbipart_node(ids, 0);
          copy c;
          const bipart_packed_amounts amounts = mlobjectbipart_packed_amounts(0);
          c.each = amounts.each != nullptr;
          for (uint64_t m : ids) {
            const bipart_packed_row* r = mlobjectbipart_packed_row(m, 0);
            if (!r) {
              c.rows.push_back(~uint64_t(0));
              continue;
            }
            c.rows.insert(c.rows.end(), {r->begin, r->successors, r->predecessors});
            const bipart_packed_connection* k = mlobjectbipart_packed(*r, 0);
            for (const bipart_packed_connection* e = k + r->successors + r->predecessors; k != e; ++k) {
              c.connections.insert(c.connections.end(), {k->target, k->weight});
              c.amounts.insert(c.amounts.end(), {amounts.of(k).timing, amounts.of(k).userdefined});
            }
          }
          end_mlobjectbipart_node(0);
          clear_mlobjectbipartlist(0);
          return c;
        };
        const copy one = pack(1), eight = pack(8);
        maxthreads = saved;
        EXPECT_EQ(one.rows, eight.rows) << label;
        EXPECT_EQ(one.connections, eight.connections) << label;
        EXPECT_EQ(one.amounts, eight.amounts) << label;
        EXPECT_EQ(one.each, eight.each) << label;
        EXPECT_EQ(one.each, !alike && weights == 1 && !unpackable) << label;
        EXPECT_EQ(one.connections.empty(), unpackable && weights == 1) << label;
        clear_test_graph();
      }
}

TEST_F(MLBipartition, LargeNodesSplitTheSameOnOneAndOnEightThreads) {
  // On eight threads a large node's gains are counted in stretches and, after a pass replays many
  // moves, counted afresh instead of moved one by one (where its amounts sum exactly: alike, or
  // the counts with weights off); elsewhere as on one thread. Either way the split must end with
  // the same sides, every gain bit for bit, the same cut and areas.
  const uint64_t n = 44000;
  const int saved = maxthreads;
  for (const auto& c : {std::pair<bool, int>{true, 1}, {false, 1}, {false, 0}}) {
    const bool alike = c.first;  // plain names: C++17 lambdas cannot capture a structured binding
    const int weights = c.second;
    const std::string label = std::to_string(alike) + std::to_string(weights);
    auto split = [&](int threads) {
      large_node_graph(n, alike, 11);
      FMweightsactivated[0] = weights;
      mlobjectbipartgaincalculationtype[0] = 0;
      mlbipartarearatioerrorthreshold[0] = 0.1;
      maxthreads = threads;
      init_mlobjectbipartlist(0);
      const split_outcome o = split_three_quarters(n, label);
      maxthreads = saved;
      clear_test_graph();
      return o;
    };
    expect_same_split(split(1), split(8), label);
  }
}

TEST_F(MLBipartition, SplitNetWeightedGainsAreWhatTheMoveChanges) {
  // One star: centre 0 with members 1, 2, 3 of weights 2, 3, 4 and timings 0.5, 0.25, 0.75.
  // Moving the centre of an unsplit star cuts all three connections, so it loses their sum; a lone
  // entry on its side gains what its move makes uncut.
  struct Case {
    std::vector<int> sides;
    std::vector<int64_t> gain, weighted;
    double centretiming;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {-1, -1, -1, -1}, {-9, -2, -3, -4}, -1.5},
      {{1, 1, 1, 1}, {-1, -1, -1, -1}, {-9, -2, -3, -4}, -1.5},
      {{1, 0, 0, 0}, {1, 0, 0, 0}, {9, 0, 0, 0}, 1.5},
      {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 4}, 0.0},
  };
  for (const Case& c : cases) {
    make_test_graph(std::vector<double>(4, 1.0), {{0, 1, 2, 0.5}, {0, 2, 3, 0.25}, {0, 3, 4, 0.75}}, 3);
    mlobjectbipartgaincalculationtype[0] = 1;
    FMweightsactivated[0] = 1;
    init_mlobjectbipartlist(0);
    for (uint64_t m = 0; m < 4; ++m) {
      auto& r = mlobjectbipartlist[0][m];
      r.partition = r.actualpartition = int8_t(c.sides[m]);
      r.considered = r.movable = 1;
    }
    uint64_t cut = 0, c0 = 0, c1 = 0;
    ASSERT_EQ(extract_bipartition_cutsize_and_gains_mlobjects(0, 0, cut, c0, c1, 0), 1);
    for (uint64_t m = 0; m < 4; ++m) {
      EXPECT_EQ(mlobjectbipartlist[0][m].gain, c.gain[m]) << m;
      EXPECT_EQ(mlobjectbipartlist[0][m].weightedgain, c.weighted[m]) << m;
    }
    EXPECT_DOUBLE_EQ(mlobjectbipartlist[0][0].timinggain, c.centretiming);
    clear_test_graph();
  }
}

TEST_F(MLBipartition, HeapDeletionMovesTheLastNodeUpWhenItBelongsThere) {
  // Values by insertion: the last node (9) replaces a deleted node in the other subtree whose
  // parent is smaller than it.
  const std::vector<int64_t> gains = {20, 10, 19, 1, 2, 18, 17, 0, 0, 0, 0, 0, 0, 0, 9};
  make_test_graph(std::vector<double>(gains.size(), 1.0), {}, 3);
  init_mlobjectbipartlist(0);
  for (size_t m = 0; m < gains.size(); ++m) mlobjectbipartlist[0][m].gain = mlobjectbipartlist[0][m].weightedgain = gains[m];
  init_mlobjectbipartheap(gains.size(), 0);
  create_mlobjectbipartheaplookup(0);
  for (size_t m = 0; m < gains.size(); ++m) {
    mlobjectbipartheap_insert(m, 0);
    ASSERT_TRUE(mlobjectbipartheap_is_consistent(0));
  }
  EXPECT_EQ(mlobjectbipartheaplookup[0][0], 1u);
  // Node 4 (value 2, below 10) is deleted; 9 takes its place and must rise above 10's child slot.
  ASSERT_EQ(mlobjectbipartheap_direct_delete(mlobjectbipartheaplookup[0][4], 0), 1);
  EXPECT_TRUE(mlobjectbipartheap_is_consistent(0));
  std::vector<int64_t> out;
  uint64_t m = 0;
  while (mlobjectbipartheapindex[0] != 0) {
    out.push_back(mlobjectbipartheap_extract_max(m, 0));
    ASSERT_TRUE(mlobjectbipartheap_is_consistent(0));
  }
  EXPECT_TRUE(std::is_sorted(out.rbegin(), out.rend()));
  EXPECT_EQ(out.size(), gains.size() - 1);
  // Equal values: the one inserted first stays at the root; one node deleted leaves index 0.
  init_mlobjectbipartheap(gains.size(), 0);
  init_mlobjectbipartheaplookup(0);
  mlobjectbipartheap_insert(7, 0);
  mlobjectbipartheap_insert(8, 0);
  EXPECT_EQ(mlobjectbipartheap[0][1].mlobject, 7u);
  ASSERT_EQ(mlobjectbipartheap_direct_delete(2, 0), 1);
  ASSERT_EQ(mlobjectbipartheap_direct_delete(1, 0), 1);
  EXPECT_EQ(mlobjectbipartheapindex[0], 0u);
}

// The binary max-heap the FM pass has always kept, written plainly: insertion at the end rising
// past smaller parents, deletion filling the gap with the last node, which rises or sinks (a
// child moves up only when strictly larger, the left one first), a re-key as a deletion and an
// insertion. The candidate search reads the heap in array order, so the layout is the result.
struct plain_heap {
  std::vector<std::pair<double, uint64_t>> h{{0.0, 0}};  // position 0 unused
  void up(size_t p) {
    const auto node = h[p];
    for (; p > 1 && node.first > h[p / 2].first; p /= 2) h[p] = h[p / 2];
    h[p] = node;
  }
  void down(size_t p) {
    const auto node = h[p];
    for (;;) {
      size_t c = p;
      double v = node.first;
      if (2 * p < h.size() && h[2 * p].first > v) c = 2 * p, v = h[c].first;
      if (2 * p + 1 < h.size() && h[2 * p + 1].first > v) c = 2 * p + 1;
      if (c == p) break;
      h[p] = h[c];
      p = c;
    }
    h[p] = node;
  }
  void push(double v, uint64_t m) {
    h.emplace_back(v, m);
    up(h.size() - 1);
  }
  void erase(size_t p) {
    const size_t last = h.size() - 1;
    h[p] = h[last];
    h.pop_back();
    if (p == last) return;
    if (p > 1 && h[p].first > h[p / 2].first) up(p);
    else down(p);
  }
  size_t position(uint64_t m) const {
    for (size_t p = 1; p < h.size(); ++p)
      if (h[p].second == m) return p;
    return 0;
  }
};

TEST_F(MLBipartition, HeapKeepsThePlainHeapsLayoutUnderRandomOperations) {
  const uint64_t n = 200;
  make_test_graph(std::vector<double>(n, 1.0), {}, 3);
  init_mlobjectbipartlist(0);
  init_mlobjectbipartheap(n, 0);
  create_mlobjectbipartheaplookup(0);
  plain_heap want;
  std::mt19937_64 rng(87);
  auto key = [&](uint64_t m) {
    const auto& r = mlobjectbipartlist[0][m];
    return mlobjects_partitioning_heap_value_calculation(r.weightedgain, 0, 1.0, r.timinggain, r.userdefinedgain);
  };
  int rekeys = 0, deletes = 0, extracts = 0;
  for (int step = 0; step < 20000; ++step) {
    const uint64_t m = rng() % n;
    auto& r = mlobjectbipartlist[0][m];
    const uint64_t op = rng() % 10;
    const size_t in = want.position(m);
    // Five gains only: most keys are tied with many others.
    const int64_t gain = int64_t(rng() % 5) - 2;
    // A node keeps the side it was keyed with while it is in the heap.
    if (op < 5) {
      r.partition = int8_t(rng() % 2);
      r.gain = r.weightedgain = gain;
      if (in) want.erase(in), ++rekeys;
      want.push(key(m), m);
      ASSERT_EQ(mlobjectbipartheap_rekey(m, 0), 1);
    } else if (op < 7 && !in) {
      r.partition = int8_t(rng() % 2);
      r.gain = r.weightedgain = gain;
      want.push(key(m), m);
      mlobjectbipartheap_insert(m, 0);
    } else if (op < 9 && want.h.size() > 1) {
      const size_t p = 1 + rng() % (want.h.size() - 1);
      want.erase(p);
      ASSERT_EQ(mlobjectbipartheap_direct_delete(p, 0), 1);
      ++deletes;
    } else if (want.h.size() > 1) {
      const uint64_t top = want.h[1].second;
      want.erase(1);
      uint64_t got = n;
      EXPECT_EQ(mlobjectbipartheap_extract_max(got, 0), mlobjectbipartlist[0][top].gain);
      ASSERT_EQ(got, top) << step;
      ++extracts;
    }
    const uint64_t index = mlobjectbipartheapindex[0];
    ASSERT_EQ(index == 0 ? 1 : index, want.h.size()) << step;
    for (size_t p = 1; p < want.h.size(); ++p) {
      ASSERT_EQ(mlobjectbipartheap[0][p].mlobject, want.h[p].second) << "step " << step << " position " << p;
      ASSERT_EQ(mlobjectbipartheap[0][p].value, want.h[p].first) << step;
    }
    if (step % 97 == 0) {
      ASSERT_TRUE(mlobjectbipartheap_is_consistent(0)) << step;
    }
  }
  EXPECT_GT(rekeys, 1000);
  EXPECT_GT(deletes, 1000);
  EXPECT_GT(extracts, 500);
  clear_test_graph();
}

// The first feasible heap position as the scan of the heap array from position 1 finds it.
uint64_t scanned_first_feasible(uint64_t c0, uint64_t c1, double A0, double A1, double ratio) {
  double newratio = 0;
  for (uint64_t p = 1; p < mlobjectbipartheapindex[0]; ++p) {
    const mlobjectbipartheap_record node = mlobjectbipartheap_node(p, 0);
    if (evaluate_bipart_FM_tentative_move(mlobjectbipartlist[0][node.mlobject].partition, c0, c1, 0, newratio, 0, A0,
                                          A1, ratio, node.area) != 0)
      return p;
  }
  return 0;
}

TEST_F(MLBipartition, CandidateSearchFindsTheScansChoiceUnderEveryHeapOperation) {
  const uint64_t n = 300;
  std::mt19937_64 rng(11);
  // Areas of a few cell types, some zero, a few larger than a side.
  std::vector<double> areas(n);
  for (double& a : areas) {
    const uint64_t r = rng() % 40;
    a = r == 0 ? 0.0 : r == 1 ? 400.0 : double(1 + r % 7) * 0.5;
  }
  make_test_graph(areas, {}, 3);
  init_recursive_partitions_tree(4, 0);  // each side keeps at least 2
  init_mlobjectbipartlist(0);
  for (uint64_t m = 0; m < n; ++m) {
    auto& r = mlobjectbipartlist[0][m];
    r.partition = r.actualpartition = int8_t(rng() % 2);
    r.considered = r.movable = 1;
    r.gain = r.weightedgain = int64_t(rng() % 21) - 10;
  }
  init_mlobjectbipartheap(n, 0);
  create_mlobjectbipartheaplookup(0);
  insert_mlobjectbipartlist_gains_mlobjectbipartheap(0);
  ASSERT_TRUE(mlobjectbipartheap_is_consistent(0));
  const double A0s[] = {0.0, 1e-7, 3.0, 99.0, 100.0, 104.99, 110.0, 130.0, 500.0};
  const double A1s[] = {0.0, 5e-7, 1.0, 100.0, 120.0};
  int differing = 0, found = 0, cases = 0;
  for (int step = 0; step < 3000; ++step) {
    // A heap operation: re-key a node with a new gain, take one out and move it, or put one back.
    const uint64_t m = rng() % n;
    auto& r = mlobjectbipartlist[0][m];
    const uint64_t p = mlobjectbipartheaplookup[0][m];
    const int op = int(rng() % 3);
    if (p && op == 0) {
      r.gain = r.weightedgain = int64_t(rng() % 21) - 10;
      ASSERT_EQ(mlobjectbipartheap_direct_delete(p, 0), 1);
      mlobjectbipartheap_insert(m, 0);
    } else if (p && op == 1) {
      ASSERT_EQ(mlobjectbipartheap_direct_delete(p, 0), 1);
      r.partition = int8_t(1 - r.partition);
    } else if (!p && mlobjectbipartheapindex[0] != 0) {
      mlobjectbipartheap_insert(m, 0);
    }
    if (mlobjectbipartheapindex[0] == 0) mlobjectbipartheap_insert(m, 0);
    ASSERT_TRUE(mlobjectbipartheap_is_consistent(0)) << step;
    // The search against the scan over sides of every kind: inside, near and outside the window,
    // empty or tiny sides, with the minimum counts and without.
    for (int q = 0; q < 4; ++q) {
      mlbipartarearatioerrorthreshold[0] = std::vector<double>{0.0, 0.05, 0.1, 0.3}[rng() % 4];
      allowemptypartitions[0] = rng() % 5 == 0;
      const double ratio = std::vector<double>{0.5, 1.0, 1.0, 2.0}[rng() % 4];
      const double A0 = A0s[rng() % 9] * (rng() % 2 ? 1.0 : ratio), A1 = A1s[rng() % 5];
      const uint64_t c0 = rng() % 4, c1 = rng() % 4 + (rng() % 2) * 100;
      const uint64_t want = scanned_first_feasible(c0, c1, A0, A1, ratio);
      const uint64_t got = first_feasible_mlobjectbipartheap_position(1, c0, c1, 0, A0, A1, ratio, 0);
      differing += want != got;
      EXPECT_EQ(got, want) << "step " << step << " A0 " << A0 << " A1 " << A1 << " c " << c0 << "/" << c1;
      found += want > 5;
      ++cases;
    }
  }
  EXPECT_EQ(differing, 0);
  // The cases reach past the first few positions, where the tree is searched.
  EXPECT_GT(found, cases / 10);
}

TEST_F(MLBipartition, InitialSplitByAreaAndTooFewMlobjects) {
  make_test_graph({6, 5, 4, 3, 2, 1}, {}, 3);
  init_mlobjectbipartlist(0);
  init_recursive_partitions_tree(2, 0);
  mlobjectsCCsrandombipartitionbalancetype[0] = 1;
  std::vector<uint64_t> ids = {5, 3, 1, 0, 2, 4};
  double a0 = 0, a1 = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(random_partition_mlobjectbipartlist(ids, a0, a1, 0, 0, 1.0), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(a0, 11.0);
  EXPECT_EQ(a1, 10.0);
  const int sides[] = {0, 1, 1, 0, 0, 1};
  for (uint64_t m = 0; m < 6; ++m) EXPECT_EQ(mlobjectbipartlist[0][m].partition, sides[m]) << m;
  clear_test_graph();
  make_test_graph(std::vector<double>(7, 1.0), {}, 3);
  init_mlobjectbipartlist(0);
  init_recursive_partitions_tree(5, 0);
  ids = {0, 1, 2, 3, 4, 5, 6};
  a0 = a1 = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(random_partition_mlobjectbipartlist(ids, a0, a1, 0, 0, 1.5), -2);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "WARNING: Insufficient amount of mlobjects, nodeid: 0 necessary size: 8, currentsize: 7"),
            std::string::npos);
}

TEST_F(MLBipartition, SortsKeepEqualAreasInTheirOrder) {
  make_test_graph({5, 9, 1, 5, 9, 5}, {}, 3);
  std::vector<uint64_t> ids = {0, 1, 2, 3, 4, 5};
  EXPECT_EQ(quicksort_mlobjects_iterative(0, 5, 6, ids, 1, 0, 0, 1), 1);
  EXPECT_EQ(ids, (std::vector<uint64_t>{1, 4, 0, 3, 5, 2}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(quicksort_mlobjects_iterative(0, 5, 6, ids, 6, 0, 0, 1), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Invalid sorting cost function"), std::string::npos);
}

// A log of ten moves of unconnected zero-area mlobjects with its lowest cut at `best`.
void log_with_best(int best) {
  for (uint64_t m = 0; m < 10; ++m)
    insert_move_mlobjectbipartitionlog(m == uint64_t(best) ? 0 : 5, 0, m, 5, 1, 5, 0, 0, 1, 0);
}

TEST_F(MLBipartition, RollBackUndoesFromTheEndOrRedoesFromTheStart) {
  make_test_graph(std::vector<double>(10, 0.0), {}, 3);
  init_mlobjectbipartlist(0);
  for (auto& r : mlobjectbipartlist[0]) r.partition = r.actualpartition = 0, r.considered = 1, r.movable = 1;
  // Best at 5 of 10: records 9..6 are undone, 0..5 stay moved.
  for (uint64_t m = 0; m < 10; ++m) mlobjectbipartlist[0][m].partition = 1;
  log_with_best(5);
  uint64_t cut = 0, c0 = 0, c1 = 10;
  double a0 = 0, a1 = 0;
  ASSERT_EQ(perform_actual_mlobjects_bipartitionlog_swaps(0, 1, 5, cut, a0, a1, c0, c1, 0), 1);
  for (uint64_t m = 0; m < 10; ++m) EXPECT_EQ(mlobjectbipartlist[0][m].partition, m <= 5 ? 1 : 0) << m;
  EXPECT_EQ(c0, 4u);
  clear_mlobjectbipartitionlog(0);
  // Best at 4: from the sides at the start, records 0..4 are redone.
  for (auto& r : mlobjectbipartlist[0]) r.partition = r.actualpartition = 0;
  log_with_best(4);
  cut = 0;
  c0 = 10;
  c1 = 0;
  ASSERT_EQ(perform_actual_mlobjects_bipartitionlog_swaps(0, 0, 4, cut, a0, a1, c0, c1, 0), 1);
  for (uint64_t m = 0; m < 10; ++m) EXPECT_EQ(mlobjectbipartlist[0][m].partition, m <= 4 ? 1 : 0) << m;
  for (uint64_t m = 0; m < 10; ++m) EXPECT_EQ(mlobjectbipartlist[0][m].actualpartition, m <= 4 ? 1 : 0) << m;
}

// Two cliques of ten joined by two connections.
std::vector<test_edge> two_cliques() {
  std::vector<test_edge> e;
  for (uint64_t base : {0, 10})
    for (uint64_t a = 0; a < 10; ++a)
      for (uint64_t b = a + 1; b < 10; ++b) e.push_back({base + a, base + b, 1});
  e.push_back({3, 14, 1});
  e.push_back({17, 8, 1});
  return e;
}

TEST_F(MLBipartition, CliquesEndOnePerSide) {
  // From an interleaved start (each clique 5 : 5, cut 52 per connection, 18 split stars).
  struct Case {
    double tolerance;
    int strategy, gaintype;
    uint64_t cut;
    bool one_per_side;
  };
  const Case cases[] = {
      // Twenty unit cells 10 : 10: one move gives 9 : 11 = 0.818, outside [0.9, 1.1] and farther
      // from it than 1.0, so the default window admits no move at all.
      {0.1, 1, 0, 52, false},
      {0.1, 1, 1, 18, false},
      // Room for one cell of imbalance (9 : 11 within [0.75, 1.25]).
      {0.25, 0, 0, 2, true},
      {0.25, 0, 1, 2, true},
      // Early exit: the second pass stops after moves that all raise the cut (2 -> 10 -> 18);
      // they are undone, not kept at the least bad one.
      {0.25, 1, 0, 2, true},
      {0.25, 1, 1, 2, true},
      // Greedy: with split stars too, since a star's centre no longer looks like a gain while its
      // move would cut the whole star.
      {0.25, 2, 0, 2, true},
      {0.25, 2, 1, 2, true},
  };
  for (const Case& c : cases) {
    make_test_graph(std::vector<double>(20, 1.0), two_cliques(), 3);
    mlbipartarearatioerrorthreshold[0] = c.tolerance;
    mlobjectbipartgaincalculationtype[0] = c.gaintype;
    bipartFMalgorithmstrategy[0] = c.strategy;
    std::vector<uint64_t> ids(20);
    for (uint64_t i = 0; i < 20; ++i) ids[i] = (i * 7) % 20;  // interleaved start
    double ratio = 0;
    testing::internal::CaptureStdout();
    const uint64_t cut = recursive_bipartition(ids, 2, 0, 0, ratio, 20.0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string label = std::to_string(c.tolerance) + " " + std::to_string(c.strategy) + " " +
                              std::to_string(c.gaintype);
    EXPECT_EQ(cut, c.cut) << label << out;
    ASSERT_EQ(mlpartitions[0].size(), 2u) << label;
    bool one_per_side = true;
    for (const auto& p : mlpartitions[0]) {
      // Within the window: 10 : 10, or one cell off where the window allows it.
      EXPECT_LE(p.count(), c.tolerance > 0.2 ? 11u : 10u) << label;
      for (const auto& m : p.members) one_per_side = one_per_side && (m.first < 10) == (p.members[0].first < 10);
    }
    EXPECT_EQ(one_per_side, c.one_per_side) << label;
    EXPECT_NE(out.find("INFO: Total cutsize: " + std::to_string(c.cut) + ", Area ratio: "), std::string::npos)
        << label << out;
    if (c.gaintype == 0) {
      uint64_t hoc = 0, coc = 0;
      extract_mlpartitions_cutsize(hoc, coc, 0);
      EXPECT_EQ(coc, c.cut) << label;
    }
    clear_test_graph();
  }
}

TEST_F(MLBipartition, TooManyPartsForTheLevel) {
  make_test_graph(std::vector<double>(3, 1.0), {}, 3);
  std::vector<uint64_t> ids = {0, 1, 2};
  double ratio = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(recursive_bipartition(ids, 4, 0, 0, ratio, 3.0, 0), ~uint64_t(0) - 1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("INFO: Not enough objects at level 0 proceeding to the next"),
            std::string::npos);
  EXPECT_FALSE(mlpartitions_exist(0));
}

TEST_F(MLBipartition, EmptyLeavesAllowedNumberTheOthersInOrder) {
  // Five mlobjects at the level, of which the three with an area are split into four parts.
  make_test_graph({3, 2, 1, 0, 0}, {{0, 1, 1}, {1, 2, 1}}, 3);
  allowemptypartitions[0] = 1;
  std::vector<uint64_t> ids = {0, 1, 2};
  double ratio = 0;
  testing::internal::CaptureStdout();
  const uint64_t cut = recursive_bipartition(ids, 4, 0, 0, ratio, 6.0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_LT(cut, ~uint64_t(0) - 1) << out;
  EXPECT_NE(out.find("INFO: Form 4 requested partitions "), std::string::npos) << out;
  // Every mlobject lands in one of the records, whatever the partition numbers of the leaves were.
  std::vector<int> seen(3, 0);
  for (size_t p = 0; p < mlpartitions[0].size(); ++p) {
    EXPECT_EQ(mlpartitions[0][p].name, "MLP" + std::to_string(p));
    EXPECT_GT(mlpartitions[0][p].count(), 0u) << p;
    for (const auto& m : mlpartitions[0][p].members) ++seen[m.first];
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 1, 1}));
}

TEST_F(MLBipartition, LevelStatisticsOverNothingAndOverThree) {
  make_test_graph({0, 0}, {{0, 1, 4}}, 3);
  double amin = -1, aavg = -1, amax = -1;
  EXPECT_EQ(get_mlobjectsCCs_level_area_stats(0, amin, aavg, amax, 0), 0u);
  EXPECT_EQ(amin, 0);
  EXPECT_EQ(aavg, 0);
  EXPECT_EQ(amax, 0);
  uint64_t lo = 9, avg = 9, hi = 9;
  get_mlobjectsCCs_level_connections_num_stats(0, lo, avg, hi, 0);
  EXPECT_EQ(lo + avg + hi, 0u);
  clear_test_graph();
  std::vector<test_edge> e;
  for (uint64_t t = 1; t <= 2; ++t) e.push_back({0, t, 1});
  for (uint64_t t = 3; t <= 6; ++t) e.push_back({1, t, 1});
  make_test_graph(std::vector<double>(10, 1.0), e, 3);
  for (uint64_t t = 3; t < 9; ++t) mlobjectsCCs[0].records[2].ccs.push_back(test_connection(t, 1, 0, 0));
  // Counts 2, 4, 6 and seven mlobjects without connections: the minimum is 0.
  EXPECT_EQ(get_mlobjectsCCs_level_connections_num_stats(0, lo, avg, hi, 0), 1u);
  EXPECT_EQ(lo, 0u);
  EXPECT_EQ(hi, 6u);
  std::vector<uint64_t> taken;
  double area = 0;
  get_level_mlobjects(taken, area, 0, 0);
  EXPECT_EQ(taken.size(), 10u);
  EXPECT_EQ(area, 10.0);
}

TEST_F(MLBipartition, VerboseRunWritesOneLinePerMove) {
  const ScratchDir scratch;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  make_test_graph(std::vector<double>(20, 1.0), two_cliques(), 3);
  std::vector<uint64_t> ids(20);
  for (uint64_t i = 0; i < 20; ++i) ids[i] = (i * 7) % 20;
  double ratio = 0;
  testing::internal::CaptureStdout();
  // No results directory: the run refuses.
  EXPECT_EQ(recursive_bipartition(ids, 2, 0, 1, ratio, 20.0, 0), ~uint64_t(0));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to initialise required path"),
            std::string::npos);
  EXPECT_EQ(results_module_name("./a/b"), "__a_b");
  ASSERT_EQ(mkdir("results", 0700), 0);
  clear_test_graph();
  make_test_graph(std::vector<double>(20, 1.0), two_cliques(), 3);
  mlbipartarearatioerrorthreshold[0] = 0.25;
  bipartFMalgorithmstrategy[0] = 0;
  ids.resize(20);
  for (uint64_t i = 0; i < 20; ++i) ids[i] = (i * 7) % 20;
  testing::internal::CaptureStdout();
  const uint64_t cut = recursive_bipartition(ids, 2, 0, 1, ratio, 20.0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(cut, 2u) << out;
  // The top module has no name here: the directory is "results//Recursive" made as "results/Recursive".
  std::ifstream f("results/Recursive/node_0.txt");
  ASSERT_TRUE(f.good()) << out;
  std::string line;
  int lines = 0;
  while (std::getline(f, line)) {
    ++lines;
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
  }
  EXPECT_GT(lines, 0);
  ASSERT_EQ(chdir(old), 0);
}

}  // namespace
