// The k-way refinement state on hand-made and random mlobject graphs: gains and cut size
// counted by hand, the candidate moves per heap-size strategy, and gains, heap nodes and the
// running cut kept up to date move by move against a fresh count.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>

#include "partition_fixtures.h"
#include "placement/partitioning/kway/kway_level.h"
#include "placement/partitioning/kway/kway_pass.h"
#include "placement/partitioning/kway/kway_state.h"

namespace {

class MLKway : public ::testing::Test {
 protected:
  void TearDown() override {
    clear_kwaypartition_state(0);
    clear_test_graph();
  }
};

// k mlpartitions holding the mlobjects of `parts` (-1: none).
void make_partitions(const std::vector<int>& parts, int k) {
  mlpartitions[0].assign(size_t(k), mlpartitions_record{});
  for (int p = 0; p < k; ++p) mlpartitions[0][size_t(p)].name = "MLP" + std::to_string(p);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] < 0) continue;
    mlpartitions[0][size_t(parts[i])].types.push_back(MLOBJECT_MLCLUSTER);
    mlpartitions[0][size_t(parts[i])].members.push_back(mlobject_id_record{i, 0, 0});
  }
}

// The list, lookup and an empty heap for the given considered and movable mlobjects.
void make_state(const std::vector<uint64_t>& considered, const std::vector<uint64_t>& movable) {
  init_mlobjectkwaypartlist(considered, 0);
  ASSERT_EQ(insert_mlobjects_partitions_into_mlobjectkwaypartlist(0), 1);
  insert_mlobjectkwaypartlist_movable_mlobjects(movable, 0);
  init_mlobjectkwaypartheap(uint64_t(mlpartitionssize(0)) * movable.size(), 0);
  create_mlobjectkwaypartheaplookup(0);
}

std::vector<uint64_t> all(uint64_t n) {
  std::vector<uint64_t> v(n);
  for (uint64_t i = 0; i < n; ++i) v[i] = i;
  return v;
}

// Cut size and gains counted afresh on a copy of the list, from the connection records themselves
// (not the pass's copy of the stars); the state is left as it was.
std::pair<uint64_t, mlobjectkwaypartgains_table> fresh_count() {
  auto saved = mlobjectkwaypartgains[0];
  auto stars = std::move(mlobjectkwaypartstars[0]);
  clear_mlobjectkwaypartstars(0);
  const uint64_t index = mlobjectkwaypartheapindex[0];
  mlobjectkwaypartheapindex[0] = 0;  // no node is refreshed while counting
  mlobjectkwaypartgains[0].zero();
  uint64_t cut = 0;
  EXPECT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
  std::pair<uint64_t, mlobjectkwaypartgains_table> out{cut, mlobjectkwaypartgains[0]};
  mlobjectkwaypartgains[0] = std::move(saved);
  mlobjectkwaypartstars[0] = std::move(stars);
  mlobjectkwaypartheapindex[0] = index;
  return out;
}

uint64_t heap_nodes() { return mlobjectkwaypartheapindex[0] == 0 ? 0 : mlobjectkwaypartheapindex[0] - 1; }

TEST_F(MLKway, PerConnectionGainsByHand) {
  make_test_graph({1, 1}, {{0, 1, 3}}, 3);
  FMweightsactivated[0] = 1;
  mlobjectkwaypartgaincalculationtype[0] = 0;
  make_partitions({0, 1}, 3);
  make_state(all(2), all(2));
  uint64_t cut = 0;
  ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
  const auto& l = mlobjectkwaypartlist[0];
  const auto& g = mlobjectkwaypartgains[0];
  EXPECT_EQ(cut, 3u);
  EXPECT_EQ(g.nwg(0, 1), 3);
  EXPECT_EQ(g.nwg(0, 2), 0);
  EXPECT_EQ(g.nwg(1, 0), 3);
  ASSERT_EQ(swap_mlobject_kwaypartition(1, 0, 0), 1);
  EXPECT_EQ(l[1].partition, 0);
  EXPECT_EQ(l[1].locked, 1);
  for (int j : {1, 2}) {
    EXPECT_EQ(g.nwg(0, j), -3) << j;
    EXPECT_EQ(g.nwg(1, j), -3) << j;
  }
  EXPECT_EQ(fresh_count().first, 0u);
}

TEST_F(MLKway, PerSplitNetGainsByHand) {
  // Centre 0 in partition 0; its star reaches 1 (in 0), 2 and 3 (in 1).
  make_test_graph({1, 1, 1, 1}, {{0, 1, 2}, {0, 2, 2}, {0, 3, 2}}, 3);
  FMweightsactivated[0] = 1;
  mlobjectkwaypartgaincalculationtype[0] = 1;
  make_partitions({0, 0, 1, 1}, 3);
  make_state(all(4), all(4));
  uint64_t cut = 0;
  ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
  const auto& g = mlobjectkwaypartgains[0];
  EXPECT_EQ(cut, 1u);
  for (uint64_t m : {0u, 1u}) {
    EXPECT_EQ(g.nwg(m, 2), -1) << m;
    EXPECT_EQ(g.nwg(m, 1), 0) << m;
  }
  for (uint64_t m : {2u, 3u}) {
    EXPECT_EQ(g.nwg(m, 2), -1) << m;
    EXPECT_EQ(g.nwg(m, 0), 0) << m;
  }
  // The centre carries weight 0 in its own star: no weighted gain from it.
  EXPECT_EQ(g.wg(0, 2), 0);
  EXPECT_EQ(g.wg(1, 2), -2);
}

TEST_F(MLKway, CandidateMovesPerHeapSizeStrategy) {
  // Mlobject 0 in partition 0 is tied equally to 20 mlobjects in partitions 1..20 of 40.
  std::vector<double> areas(21, 1.0);
  std::vector<test_edge> edges;
  std::vector<int> parts{0};
  for (uint64_t i = 1; i <= 20; ++i) {
    edges.push_back({0, i, 1});
    parts.push_back(int(i));
  }
  make_test_graph(areas, edges, 3);
  make_partitions(parts, 40);
  struct Case {
    int strategy;
    uint64_t nodes;
  };
  for (const Case c : {Case{0, 1}, Case{1, 15}, Case{2, 20}, Case{3, 39}, Case{7, 0}}) {
    mlobjectkwaypartheapsizestartegy[0] = c.strategy;
    make_state(all(21), {0});
    uint64_t cut = 0;
    ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
    ASSERT_EQ(insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(0), 1);
    EXPECT_EQ(heap_nodes(), c.nodes) << c.strategy;
    EXPECT_EQ(mlobjectkwaypartheap_mlobjectkwaypartlist_verification(0), 1);
    if (c.strategy == 0) {
      EXPECT_EQ(mlobjectkwaypartheap[0][1].destination, 1);  // the lowest partition wins the tie
    }
    std::set<int> dests;
    for (uint64_t p = 1; p <= heap_nodes(); ++p) dests.insert(mlobjectkwaypartheap[0][p].destination);
    EXPECT_EQ(dests.size(), c.nodes);
    EXPECT_EQ(dests.count(0), 0u);
  }
}

TEST_F(MLKway, HeapOperationsKeepOrderAndLookup) {
  make_test_graph({1, 1, 1}, {{0, 1, 1}, {1, 2, 1}}, 3);
  make_partitions({0, 1, 2}, 3);
  make_state(all(3), all(3));
  for (uint64_t m = 0; m < 3; ++m)
    for (int j = 0; j < 3; ++j) mlobjectkwaypartgains[0].set(m, j, int64_t(m) * 3 + j, int64_t(m) * 3 + j);
  for (uint64_t m = 0; m < 3; ++m)
    for (int j = 0; j < 3; ++j)
      if (j != int(m)) mlobjectkwaypartheap_insert(m, j, 0);
  EXPECT_EQ(heap_nodes(), 6u);
  mlobjectkwaypartheap_insert(0, 3, 0);  // no such partition
  EXPECT_EQ(heap_nodes(), 6u);
  EXPECT_EQ(mlobjectkwaypartheap_direct_delete(9, 0), 0);
  uint64_t m = 0;
  int d = 0;
  EXPECT_EQ(mlobjectkwaypartheap_extract_max(m, d, 0), 7);
  EXPECT_EQ(m, 2u);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(mlobjectkwaypartheaplookup[0][2 * 3 + 1], 0u);
  std::vector<int64_t> order;
  while (mlobjectkwaypartheapindex[0] != 0) order.push_back(mlobjectkwaypartheap_extract_max(m, d, 0));
  EXPECT_EQ(order, (std::vector<int64_t>{6, 5, 3, 2, 1}));
  for (uint64_t v : mlobjectkwaypartheaplookup[0]) EXPECT_EQ(v, 0u);
  // Emptying a filled heap clears the lookup entries and node counts of its nodes, which are
  // all that is set: the next fill starts from nothing.
  for (uint64_t m = 0; m < 3; ++m)
    for (int j = 0; j < 3; ++j)
      if (j != int(m)) mlobjectkwaypartheap_insert(m, j, 0);
  EXPECT_EQ(mlobjectkwaypartheap_nodes_of(1, 0), 2u);
  empty_mlobjectkwaypartheap(0);
  EXPECT_EQ(mlobjectkwaypartheapindex[0], 0u);
  for (uint64_t v : mlobjectkwaypartheaplookup[0]) EXPECT_EQ(v, 0u);
  for (uint64_t m = 0; m < 3; ++m) EXPECT_EQ(mlobjectkwaypartheap_nodes_of(m, 0), 0u) << m;
  mlobjectkwaypartheap_insert(2, 0, 0);
  EXPECT_EQ(heap_nodes(), 1u);
  EXPECT_EQ(mlobjectkwaypartheaplookup[0][2 * 3 + 0], 1u);
}

TEST_F(MLKway, EffortSetsHeapDensityAndTimeout) {
  struct Case {
    int effort, strategy;
    double timeout;
    const char* lines;
  };
  const Case cases[] = {
      {0, 1, 30.0, "normal_density selection\nINFO: Timeout set for: 30 seconds\n"},
      {1, 1, 60.0, "normal_density selection\nINFO: Timeout set for: 60 seconds\n"},
      {2, 2, 90.0, "high_density selection\nINFO: Timeout set for: 90 seconds\n"},
      {3, 2, 120.0, "high_density selection\nINFO: Timeout set for: 120 seconds\n"},
      {4, 3, DBL_MAX, "Custom selection\nINFO: Timeout set for: UNLIMITED\n"},
      {9, 3, 7.0, ""},
  };
  for (const Case& c : cases) {
    mlobjectkwaypartheapsizestartegy[0] = 3;
    kwaypartiterationtimeout[0] = 7.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(get_kwaypartitioning_level_heap_size_strategy(c.effort, 0), 0);
    EXPECT_EQ(get_kwaypartitioning_level_timeout_value(c.effort, 0), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mlobjectkwaypartheapsizestartegy[0], c.strategy) << c.effort;
    EXPECT_EQ(kwaypartiterationtimeout[0], c.timeout) << c.effort;
    EXPECT_NE(out.find(c.lines), std::string::npos) << c.effort << ": " << out;
    if (c.effort == 9) {
      EXPECT_EQ(out, "");
    }
  }
}

// Random graphs: after every move the gains equal a fresh count, every heap node carries the
// heap value of the current gains and the lookup names it, and the running cut is the recount.
TEST_F(MLKway, RandomGainsStayEqualToAFreshCount) {
  std::mt19937_64 rng(88);
  auto pick = [&](uint64_t n) { return uint64_t(rng() % n); };
  int runs = 0;
  for (int k = 2; k <= 7; ++k)
    for (int type : {0, 1})
      for (int weights : {0, 1})
        for (int cctype : {2, 3})
          for (bool timed : {true, false})  // untimed, weighted: the split-net moves net their shares
            // The pass's copy of the stars: none, made, refused (a weight past 32 bits).
            for (int stars : {0, 1, 2}) {
              if (!timed && weights == 0) continue;  // unweighted connections count 1 in every weight
              if (stars == 2 && (timed || weights == 0)) continue;
              clear_kwaypartition_state(0);
              clear_test_graph();
              const uint64_t n = 10 + pick(20);
              std::vector<double> areas(n);
              for (double& a : areas) a = double(1 + pick(9));
              std::set<std::pair<uint64_t, uint64_t>> seen;
              std::vector<test_edge> edges;
              for (uint64_t e = 0; e < 3 * n; ++e) {
                const uint64_t a = pick(n), b = pick(n);
                if (a == b || !seen.insert({a, b}).second) continue;
                const double t = double(pick(5)) * 0.5, u = double(pick(3));
                edges.push_back({a, b, 1 + pick(4), timed ? t : 0.0, timed ? u : 0.0});
              }
              if (stars == 2 && !edges.empty()) edges[0].weight += uint64_t(UINT32_MAX);
              make_test_graph(areas, edges, cctype);
              if (cctype == 2) merge_test_predecessor_side();
              FMweightsactivated[0] = weights;
              mlobjectkwaypartgaincalculationtype[0] = type;
              mlobjectkwaypartheapsizestartegy[0] = int(pick(4));
              areaconsiderationactive[0] = int(pick(2));
              std::vector<int> parts(n);
              std::vector<uint64_t> considered, movable;
              for (uint64_t i = 0; i < n; ++i) {
                parts[i] = int(pick(uint64_t(k)));
                if (pick(10) == 0) continue;
                considered.push_back(i);
                if (pick(8) != 0) movable.push_back(i);
              }
              make_partitions(parts, k);
              make_state(considered, movable);
              const std::string what = "k " + std::to_string(k) + " type " + std::to_string(type) + " weights " +
                                       std::to_string(weights) + " cctype " + std::to_string(cctype) +
                                       (timed ? "" : " untimed") + " stars " + std::to_string(stars);
              if (stars) {
                make_mlobjectkwaypartstars(0);
                // Made where every amount is plain and fits 32 bits; a wider weight leaves the records.
                const bool made = !mlobjectkwaypartstars[0][0].first.empty();
                ASSERT_EQ(made, stars == 1 && (weights == 0 || !timed)) << what;
              }
              uint64_t cut = 0;
              ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
              ASSERT_EQ(insert_mlobjectkwaypartlist_gains_mlobjectkwaypartheap(0), 1);
              std::vector<std::vector<int>> after;  // the partitions after each move
              for (int move = 0; move < 12; ++move) {
                auto& list = mlobjectkwaypartlist[0];
                uint64_t m = 0;
                int d = 0;
                if (move % 2 == 0 && mlobjectkwaypartheapindex[0] != 0) {
                  m = mlobjectkwaypartheap[0][1].mlobject;
                  d = mlobjectkwaypartheap[0][1].destination;
                } else {
                  std::vector<uint64_t> free;
                  for (uint64_t i : movable)
                    if (!list[i].locked) free.push_back(i);
                  if (free.empty()) break;
                  m = free[pick(free.size())];
                  d = int(pick(uint64_t(k)));
                }
                const int64_t gain = d == list[m].partition ? 0 : mlobjectkwaypartgains[0].nwg(m, d);
                for (int j = 0; j < k; ++j) {
                  const uint64_t p = mlobjectkwaypartheaplookup[0][m * uint64_t(k) + uint64_t(j)];
                  if (p) {
                    ASSERT_EQ(mlobjectkwaypartheap_direct_delete(p, 0), 1);
                  }
                }
                ASSERT_EQ(swap_mlobject_kwaypartition(m, d, 0), 1) << what;
                cut -= uint64_t(gain);
                insert_move_mlobjectkwaypartitionlog(cut, gain, m, list[m].actualpartition, d, 0);
                after.emplace_back();
                for (const auto& r : list) after.back().push_back(r.partition);
                const auto [recount, gains] = fresh_count();
                ASSERT_EQ(cut, recount) << what << " move " << move;
                for (uint64_t i : considered)
                  for (int j = 0; j < k; ++j) {
                    if (j == list[i].partition) continue;
                    const auto& now = mlobjectkwaypartgains[0];
                    ASSERT_EQ(now.nwg(i, j), gains.nwg(i, j)) << what << " mlobject " << i << " to " << j;
                    ASSERT_EQ(now.wg(i, j), gains.wg(i, j)) << what << " mlobject " << i << " to " << j;
                    ASSERT_NEAR(now.t(i, j), gains.t(i, j), 1e-9) << what;
                    ASSERT_NEAR(now.ud(i, j), gains.ud(i, j), 1e-9) << what;
                  }
                const auto& h = mlobjectkwaypartheap[0];
                for (uint64_t p = 1; p < mlobjectkwaypartheapindex[0]; ++p) {
                  ASSERT_EQ(mlobjectkwaypartheaplookup[0][h[p].mlobject * uint64_t(k) + uint64_t(h[p].destination)], p);
                  ASSERT_EQ(h[p].key, mlobjectkwaypart_heap_value(h[p].mlobject, h[p].destination, 0)) << what;
                  if (p > 1) {
                    ASSERT_GE(h[p / 2].key, h[p].key) << what;
                  }
                  ASSERT_EQ(list[h[p].mlobject].locked, 0);
                }
                ASSERT_EQ(mlobjectkwaypartheap_mlobjectkwaypartlist_verification(0), 1) << what;
              }
              // Committing the best prefix as the pass does, by undoing from the end or replaying on
              // fresh gains, leaves exactly the state, gains and cut right after the best move.
              const auto& log = mlobjectkwaypartitionlog[0];
              if (!log.empty()) {
                auto& list = mlobjectkwaypartlist[0];
                int64_t best = 0;
                for (size_t i = 1; i < log.size(); ++i)
                  if (log[i].cutsize < log[size_t(best)].cutsize) best = int64_t(i);
                const uint64_t want = log[size_t(best)].cutsize;
                int direction = 1;
                empty_mlobjectkwaypartheap(0);
                if (uint64_t(best) < log.size() / 2) {
                  direction = 0;
                  ASSERT_EQ(restart_kwaypartition_from_committed_partitions(cut, 0), 1);
                }
                std::vector<double> none;
                ASSERT_EQ(perform_actual_mlobjects_kwaypartitionlog_swaps(want, direction, best, cut, none, 0), 1);
                std::vector<int> now;
                for (const auto& r : list) now.push_back(r.partition);
                EXPECT_EQ(now, after[size_t(best)]) << what;
                EXPECT_EQ(cut, want) << what;
                const auto [recount, gains] = fresh_count();
                EXPECT_EQ(cut, recount) << what;
                for (uint64_t i : considered)
                  for (int j = 0; j < k; ++j)
                    if (j != list[i].partition) {
                      ASSERT_EQ(mlobjectkwaypartgains[0].nwg(i, j), gains.nwg(i, j)) << what << " commit " << direction;
                    }
              }
              ++runs;
            }
  EXPECT_EQ(runs, 2 * (6 * 2 * 2 * 2 + 6 * 2 * 2) + 6 * 2 * 2);
}

}  // namespace
