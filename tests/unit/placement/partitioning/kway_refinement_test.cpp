// The k-way refinement pass, its feasibility band and log commits; unfolding the mlpartitions
// down the levels; the movable lists of the efforts; and the area balance.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <fstream>
#include <numeric>
#include <random>
#include <set>
#include <string>

#include "../../test_files.h"
#include "partition_fixtures.h"
#include "placement/partitioning/kway/area_balance.h"
#include "placement/partitioning/kway/kway_level.h"
#include "placement/partitioning/kway/kway_pass.h"
#include "placement/partitioning/kway/kway_state.h"
#include "placement/partitioning/kway/unfold.h"

namespace {

class MLKwayRefinement : public ::testing::Test {
 protected:
  void TearDown() override {
    clear_kwaypartition_state(0);
    clear_unfolded_mlobjects(0);
    clear_test_graph();
  }
};

std::vector<uint64_t> all(uint64_t n) {
  std::vector<uint64_t> v(n);
  std::iota(v.begin(), v.end(), 0);
  return v;
}

// k mlpartitions holding the level-0 mlclusters of `parts` (-1: none), with their areas.
void make_partitions(const std::vector<int>& parts, int k) {
  mlpartitions[0].assign(size_t(k), mlpartitions_record{});
  for (int p = 0; p < k; ++p) mlpartitions[0][size_t(p)].name = "MLP" + std::to_string(p);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (parts[i] < 0) continue;
    auto& r = mlpartitions[0][size_t(parts[i])];
    r.types.push_back(MLOBJECT_MLCLUSTER);
    r.members.push_back(mlobject_id_record{i, 0, 0});
    r.area += mlclusters[0][i].area;
  }
  // The lookup as the bipartition leaves it.
  const uint64_t n = parts.size();
  auto& lookup = mlpartitionslookuphash[0];
  mlpartitionslookuphashsize[0] = n;
  mlpartitionslookuphashoffset[0] = 0;
  lookup.assign(n + 1, {});
  for (uint64_t b = 0; b <= n; ++b) lookup[b].assign(size_t(mlobjectsCCs[0].lookup[b].depth()), -1);
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t b = 0;
    int s = 0, found = 0;
    mlobjects_lookup_find(mlobjectsCCs[0], "MLC" + std::to_string(i), n, 0, b, s, found);
    lookup[b][size_t(s)] = parts[i];
  }
}

// The partition of every level-0 mlobject as the mlpartitions' lookup gives it.
std::vector<int> lookup_parts(uint64_t n) {
  std::vector<int> out(n, -1);
  for (uint64_t i = 0; i < n; ++i) {
    uint64_t b = 0;
    int s = 0, found = 0;
    mlobjects_lookup_find(mlobjectsCCs[0], "MLC" + std::to_string(i), mlpartitionslookuphashsize[0],
                          mlpartitionslookuphashoffset[0], b, s, found);
    if (found) out[i] = mlpartitionslookuphash[0][b][size_t(s)];
  }
  return out;
}

// The cut size of the mlpartitions as a fresh k-way count sees it.
uint64_t recount(uint64_t n) {
  init_mlobjectkwaypartlist(all(n), 0);
  EXPECT_EQ(insert_mlobjects_partitions_into_mlobjectkwaypartlist(0), 1);
  uint64_t cut = 0;
  EXPECT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
  clear_mlobjectkwaypartlist(0);
  return cut;
}

TEST_F(MLKwayRefinement, FeasibilityKeepsTheRatioNoFartherFromTheBand) {
  make_test_graph({1}, {}, 3);
  struct Case {
    std::vector<double> areas;
    int from, to;
    double a, ratio;
    int allowempty, feasible;
  };
  const Case cases[] = {
      {{10, 50, 30}, 2, 1, 2, 5.2, 0, 0},    // from 5 to 5.2: farther from [2.5, 3.5]
      {{10, 50, 30}, 1, 2, 5, 5.0, 0, 1},    // no farther
      {{10, 30, 20}, 2, 1, 4, 3.4, 0, 1},    // inside the band stays inside
      {{10, 30, 20}, 2, 1, 6, 3.6, 0, 0},    // leaves it
      {{10, 50, 5}, 2, 0, 5, 10.0, 0, 0},    // empties its source
      {{10, 50, 5}, 2, 0, 5, 10.0, 1, 1},    // ... judged without it where allowed
  };
  for (const Case& c : cases) {
    allowemptypartitions[0] = c.allowempty;
    std::vector<double> areas = c.areas;
    const double mn = *std::min_element(areas.begin(), areas.end()), mx = *std::max_element(areas.begin(), areas.end());
    double ratio = 0;
    EXPECT_EQ(evaluate_kwaypart_FM_tentative_move(c.from, c.to, areas, ratio, 0, c.a, 3.0, 0.5, mn, mx), c.feasible)
        << c.a;
    EXPECT_DOUBLE_EQ(ratio, c.ratio);
    EXPECT_EQ(areas, c.areas);  // restored
  }
  // From a ratio of 5, one of 4 is nearer the band, one of 5.2 farther.
  EXPECT_LT(kwaypart_band_distance(4.0, 3.0, 0.5), kwaypart_band_distance(5.0, 3.0, 0.5));
  EXPECT_GT(kwaypart_band_distance(5.2, 3.0, 0.5), kwaypart_band_distance(5.0, 3.0, 0.5));
  EXPECT_EQ(kwaypart_band_distance(2.7, 3.0, 0.5), 0.0);
  EXPECT_DOUBLE_EQ(kwaypart_band_distance(2.0, 3.0, 0.5), 0.5);
}

// A destination the pass closes refuses every node the full test is asked about: any area of
// at least the smallest movable one, from any other partition, near the band's edges and with
// sources about to empty. A closed source likewise, toward any other partition.
TEST(KwayPass, ClosedDestinationsAndSourcesRefuseEveryMoveTheFullTestWouldRefuse) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  uint64_t closures = 0, drains = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int k = 2 + trial % 6;
    const double R = trial % 3 == 0 ? 3.0 : 1.0, T = trial % 2 ? 0.1 : 0.5;
    const bool allowempty = trial % 5 == 0;
    std::vector<double> areas(static_cast<size_t>(k));
    for (double& a : areas) a = 100.0 * (1.0 + (R + T - 1.0) * unit(rng));
    if (trial % 7 == 0) areas[0] = 1e-7;  // a source about to empty
    const double mn = *std::min_element(areas.begin(), areas.end()) * (trial % 4 ? 1.0 : 0.97);
    const double mx = *std::max_element(areas.begin(), areas.end());
    const double amin = trial % 11 == 0 ? 0.0 : 5.0 * unit(rng);
    const kwaypart_move_test test(areas.data(), mn, mx, R, T, allowempty);
    std::vector<char> closed(static_cast<size_t>(k), 1), drained(static_cast<size_t>(k), 1);
    kwaypart_close_destinations(test, areas, amin, closed);
    kwaypart_close_sources(test, areas, amin, drained);
    for (int f = 0; f < k; ++f)
      for (int d = 0; d < k; ++d) {
        if (f == d || !(closed[size_t(d)] || drained[size_t(f)])) continue;
        if (closed[size_t(d)]) ++closures;
        if (drained[size_t(f)]) ++drains;
        for (double a : {amin, amin + 1e-9, amin * (1 + unit(rng)), areas[size_t(f)] - 5e-7, areas[size_t(f)],
                         areas[size_t(f)] + 1.0}) {
          double ratio = 0;
          EXPECT_FALSE(test.feasible(f, d, a, ratio)) << trial << " " << f << "->" << d << " " << a;
        }
      }
    if (allowempty) {
      EXPECT_EQ(std::count(drained.begin(), drained.end(), 1), 0);
    }
  }
  EXPECT_GT(closures, 100u);
  EXPECT_GT(drains, 100u);
}

// Ten logged moves on a random graph, then the commit of best index 9, 8 (undoing from the end)
// and 2 (replaying from a fresh count): the list, the running cut and the gains are those of the
// state right after the best move.
TEST_F(MLKwayRefinement, LogCommitUndoesOrReplaysToTheBestMove) {
  for (const int bestindex : {9, 8, 2}) {
    clear_kwaypartition_state(0);
    clear_test_graph();
    std::mt19937_64 rng(7);
    const uint64_t n = 30, k = 3;
    std::vector<double> areas(n, 1.0);
    std::vector<test_edge> edges;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    for (int e = 0; e < 80; ++e) {
      const uint64_t a = rng() % n, b = rng() % n;
      if (a != b && seen.insert({a, b}).second) edges.push_back({a, b, 1 + rng() % 3});
    }
    make_test_graph(areas, edges, 3);
    std::vector<int> parts(n);
    for (uint64_t i = 0; i < n; ++i) parts[i] = int(i % k);
    make_partitions(parts, int(k));
    init_mlobjectkwaypartlist(all(n), 0);
    ASSERT_EQ(insert_mlobjects_partitions_into_mlobjectkwaypartlist(0), 1);
    insert_mlobjectkwaypartlist_movable_mlobjects(all(n), 0);
    uint64_t cut = 0;
    ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(cut, 0), 1);
    std::vector<double> working(k, 10.0);
    std::vector<std::vector<double>> areasafter;
    std::vector<std::vector<int>> after;  // partitions after each move
    std::vector<uint64_t> cuts;
    auto& list = mlobjectkwaypartlist[0];
    start_mlobjectkwaypartitionlog(working, 0);
    for (uint64_t i = 0; i < 10; ++i) {
      const uint64_t m = i * 3;
      const int f = list[m].partition, d = int((f + 1) % int(k));
      const int64_t gain = mlobjectkwaypartgains[0].nwg(m, d);
      working[size_t(f)] -= 1;
      working[size_t(d)] += 1;
      areasafter.push_back(working);
      ASSERT_EQ(swap_mlobject_kwaypartition(m, d, 0), 1);
      cut -= uint64_t(gain);
      // Distinct markers, so that only the best index stops a replay.
      insert_move_mlobjectkwaypartitionlog(1000 - i, gain, m, f, d, 0);
      std::vector<int> p;
      for (const auto& r : list) p.push_back(r.partition);
      after.push_back(p);
      cuts.push_back(cut);
    }
    // The areas after a move are replayed from the log's start areas.
    for (int64_t i = -1; i < 10; ++i)
      EXPECT_EQ(mlobjectkwaypartitionlog_areas(i, 0), i < 0 ? std::vector<double>(k, 10.0) : areasafter[size_t(i)]);
    std::vector<double> expected = areasafter[size_t(bestindex)];
    const uint64_t best = mlobjectkwaypartitionlog[0][size_t(bestindex)].cutsize;
    int direction = 1;
    if (bestindex == 2) {
      direction = 0;
      ASSERT_EQ(restart_kwaypartition_from_committed_partitions(cut, 0), 1);
    }
    testing::internal::CaptureStdout();
    ASSERT_EQ(perform_actual_mlobjects_kwaypartitionlog_swaps(best, direction, bestindex, cut, expected, 0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    std::vector<int> now;
    for (const auto& r : list) {
      now.push_back(r.partition);
      EXPECT_EQ(r.locked, 0);
      EXPECT_EQ(r.actualpartition, r.partition);
    }
    EXPECT_EQ(now, after[size_t(bestindex)]) << bestindex;
    EXPECT_EQ(cut, cuts[size_t(bestindex)]) << bestindex;
    auto saved = mlobjectkwaypartgains[0];
    mlobjectkwaypartgains[0].zero();
    uint64_t fresh = 0;
    ASSERT_EQ(extract_kwaypartition_cutsize_and_gains_mlobjects(fresh, 0), 1);
    EXPECT_EQ(fresh, cut);
    for (uint64_t m = 0; m < n; ++m)
      for (uint64_t j = 0; j < k; ++j)
        if (int(j) != list[m].partition) {
          EXPECT_EQ(saved.nwg(m, int(j)), mlobjectkwaypartgains[0].nwg(m, int(j))) << bestindex << " " << m;
        }
  }
}

// Two tight groups of four laid across two mlpartitions: the pass brings each group together.
TEST_F(MLKwayRefinement, PassLowersTheCutAndRebuildsTheMlpartitions) {
  std::vector<test_edge> edges;
  for (uint64_t g : {0u, 4u})
    for (uint64_t a = 0; a < 4; ++a)
      for (uint64_t b = a + 1; b < 4; ++b) edges.push_back({g + a, g + b, 2});
  edges.push_back({3, 4, 1});
  make_test_graph(std::vector<double>(8, 1.0), edges, 3);
  make_partitions({0, 1, 0, 1, 1, 0, 1, 0}, 2);
  mlobjectkwaypartheapsizestartegy[0] = 1;
  kwaypartFMalgorithmstrategy[0] = 0;
  const uint64_t before = recount(8);
  std::vector<uint64_t> ids = all(8), movable = all(8);
  double ratio = 0;
  testing::internal::CaptureStdout();
  const int64_t cut = mlobjectskwaypartition(ids, 8, movable, 8, 0, ratio, 1.0, 1.0, 0, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_GE(cut, 0) << out;
  EXPECT_LT(uint64_t(cut), before);
  EXPECT_EQ(uint64_t(cut), recount(8)) << out;
  EXPECT_EQ(cut, 1) << out;
  EXPECT_NE(out.find("INFO: Considered Mlobjects 8, Movable mlobjects 8"), std::string::npos) << out;
  EXPECT_NE(out.find("Init"), std::string::npos);
  EXPECT_DOUBLE_EQ(ratio, 1.0);
  const std::vector<int> parts = lookup_parts(8);
  for (uint64_t i = 0; i < 8; ++i) {
    EXPECT_EQ(parts[i], parts[i < 4 ? 0 : 4]) << i;
  }
  double total = 0;
  for (const auto& p : mlpartitions[0]) {
    EXPECT_EQ(p.count(), 4u);
    EXPECT_DOUBLE_EQ(p.area, 4.0);
    total += p.area;
  }
  EXPECT_EQ(total, 8.0);
  EXPECT_TRUE(mlobjectkwaypartlist[0].empty());
  EXPECT_TRUE(mlobjectkwaypartheap[0].empty());
}

// The verbose pass writes one line per performed move, undone ones included; without the
// results directory it refuses.
TEST_F(MLKwayRefinement, VerbosePassWritesOneLinePerMove) {
  const ScratchDir scratch;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(scratch.path.c_str()), 0);
  std::vector<test_edge> edges;
  for (uint64_t g : {0u, 4u})
    for (uint64_t a = 0; a < 4; ++a)
      for (uint64_t b = a + 1; b < 4; ++b) edges.push_back({g + a, g + b, 2});
  edges.push_back({3, 4, 1});
  for (int run = 0; run < 2; ++run) {
    clear_kwaypartition_state(0);
    clear_test_graph();
    make_test_graph(std::vector<double>(8, 1.0), edges, 3);
    make_partitions({0, 1, 0, 1, 1, 0, 1, 0}, 2);
    kwaypartFMalgorithmstrategy[0] = 0;
    std::vector<uint64_t> ids = all(8), movable = all(8);
    double ratio = 0;
    testing::internal::CaptureStdout();
    const int64_t cut = mlobjectskwaypartition(ids, 8, movable, 8, 1, ratio, 1.0, 1.0, 0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (run == 0) {
      EXPECT_EQ(cut, -1);
      EXPECT_NE(out.find("ERROR: Unable to initialise required path"), std::string::npos) << out;
      ASSERT_EQ(mkdir("results", 0700), 0);
      continue;
    }
    EXPECT_EQ(cut, 1) << out;
    // The top module has no name here: "results//kwaypartitioning" is made as "results/kwaypartitioning".
    std::ifstream f("results/kwaypartitioning/level_0.txt");
    ASSERT_TRUE(f.good()) << out;
    std::string line;
    int lines = 0;
    while (std::getline(f, line)) {
      ++lines;
      EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 10) << out;  // 8 moves, then 2 undone
  }
  ASSERT_EQ(chdir(old), 0);
}

// With no feasible move the pass ends at once: the same members, now in level order, and the
// cut counted at the start.
TEST_F(MLKwayRefinement, PassWithNothingFeasibleKeepsThePartitioning) {
  make_test_graph({1, 1, 1, 1}, {{0, 1, 1}, {2, 3, 1}, {1, 2, 1}}, 3);
  make_partitions({1, 0, 0, 1}, 2);
  std::swap(mlpartitions[0][1].members[0], mlpartitions[0][1].members[1]);
  const uint64_t before = recount(4);
  std::vector<uint64_t> ids = all(4), movable = all(4);
  double ratio = 0;
  testing::internal::CaptureStdout();
  // Band [1, 1]: every move moves the ratio away.
  const int64_t cut = mlobjectskwaypartition(ids, 4, movable, 4, 0, ratio, 1.0, 0.0, 1, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(uint64_t(cut), before) << out;
  EXPECT_EQ(out.find("Init"), std::string::npos);  // performance: no statistics
  EXPECT_EQ(mlpartitions[0][1].members[0].first, 0u);
  EXPECT_EQ(mlpartitions[0][1].members[1].first, 3u);
  EXPECT_EQ(lookup_parts(4), (std::vector<int>{1, 0, 0, 1}));
}

// ---- unfolding ------------------------------------------------------------------------------

// Levels of mlclusters: levels[L] lists the mlclusters that are the mlobjects of level L.
void make_levels(const std::vector<double>& areas, const std::vector<std::vector<uint64_t>>& members,
                 const std::vector<std::vector<uint64_t>>& levels) {
  mlclusters[0].assign(areas.size(), mlclusters_record{});
  for (size_t i = 0; i < areas.size(); ++i) {
    mlclusters[0][i].area = areas[i];
    mlclusters[0][i].name = "MLC" + std::to_string(i);
    for (uint64_t c : members[i]) mlclusters[0][i].members.push_back(mlobject{MLOBJECT_MLCLUSTER, {c, 0, 0}});
  }
  for (mlobjects_graph* g : {&mlobjectsCCs[0], &mlobjectsCCsaux[0]}) {
    *g = mlobjects_graph{};
    g->built = true;
    uint64_t total = 0;
    for (const auto& l : levels) {
      g->offsets.push_back(total);
      for (uint64_t c : l) {
        mlobjectsccs_record r;
        r.type = MLOBJECT_MLCLUSTER;
        r.id = mlobject_id_record{c, 0, 0};
        g->records.push_back(r);
      }
      total += l.size();
      g->sizes.push_back(total);
    }
    init_mlobjectsCCslookuphash(*g, total);
    uint64_t at = 0;
    for (size_t L = 0; L < levels.size(); ++L)
      for (uint64_t c : levels[L]) insert_mlobject_to_mlobjectsCCslookuphash(*g, "MLC" + std::to_string(c), int(L), at++);
  }
  mlobjectsCCtype = 3;
}

void partition_at(int level, const std::vector<std::vector<uint64_t>>& parts) {
  mlpartitions[0].assign(parts.size(), mlpartitions_record{});
  for (size_t p = 0; p < parts.size(); ++p) {
    mlpartitions[0][p].name = "MLP" + std::to_string(p);
    for (uint64_t c : parts[p]) {
      mlpartitions[0][p].types.push_back(MLOBJECT_MLCLUSTER);
      mlpartitions[0][p].members.push_back(mlobject_id_record{c, 0, 0});
    }
  }
  mlobjectsmlpartitioninglevel[0] = level;
}

std::vector<uint64_t> members_of(size_t p) {
  std::vector<uint64_t> out;
  for (const auto& m : mlpartitions[0][p].members) out.push_back(m.first);
  return out;
}

TEST_F(MLKwayRefinement, UnfoldingReplacesMlclustersByTheirMembers) {
  // Level 0: x(0) y(1) c(2) z(3, no area) w(4); level 1: A(5) = {x, y, z}, c, B(6) = {w}.
  make_levels({1, 1, 1, 0, 1, 2, 1}, {{}, {}, {}, {}, {}, {0, 1, 3}, {4}}, {{0, 1, 2, 3, 4}, {5, 2, 6}});
  partition_at(1, {{5, 2}, {6}});
  testing::internal::CaptureStdout();
  ASSERT_EQ(unfold_mlpartitions(0, 0), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "DEBUG: Unfolded mlobjects size: 3\n");
  EXPECT_EQ(members_of(0), (std::vector<uint64_t>{2, 0, 1}));  // c kept in A's place, then x, y
  EXPECT_EQ(members_of(1), (std::vector<uint64_t>{4}));
  EXPECT_EQ(unfoldedmlobjectsindexes[0], (std::vector<uint64_t>{0, 1, 4}));
  EXPECT_TRUE(unfoldedmlobjectsindexesexist[0]);
  // The zero-area z only enters the lookup.
  EXPECT_EQ(mlpartitionslookuphashsize[0], 5u);
  EXPECT_EQ(lookup_parts(5), (std::vector<int>{0, 0, 0, 0, 1}));
  // Nothing to do at or above the current level.
  EXPECT_EQ(unfold_mlpartitions(1, 0), 1);
  // A member that is no mlcluster and not one level down.
  clear_mlpartitions(0);
  EXPECT_FALSE(unfoldedmlobjectsindexesexist[0]);
  testing::internal::CaptureStdout();
  std::vector<uint64_t> list;
  uint64_t count = 0;
  EXPECT_EQ(unfold_current_level_mlpartitions_by_one_level(1, list, count, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Mlpartitions not created yet"), std::string::npos);
}

TEST_F(MLKwayRefinement, UnfoldingThreeLevelsAtOnce) {
  // x(0) y(1) at level 0; A(2) = {x, y}; B(3) = {A}; C(4) = {B}.
  make_levels({1, 1, 2, 2, 2}, {{}, {}, {0, 1}, {2}, {3}}, {{0, 1}, {2}, {3}, {4}});
  partition_at(3, {{4}});
  testing::internal::CaptureStdout();
  ASSERT_EQ(unfold_mlpartitions(0, 0), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "DEBUG: Unfolded mlobjects size: 1\nDEBUG: Unfolded mlobjects size: 1\n"
                 "DEBUG: Unfolded mlobjects size: 2\n");
  EXPECT_EQ(members_of(0), (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(unfoldedmlobjectsindexes[0], (std::vector<uint64_t>{0, 1}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(unfold_current_level_mlpartitions_by_one_level(0, unfoldedmlobjectsindexes[0],
                                                           unfoldedmlobjectsindexessize[0], 0),
            0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Mlobjects partitioning level can not be 0"),
            std::string::npos);
}

TEST_F(MLKwayRefinement, UnfoldingStopsAtTheFirstMemberNotFound) {
  // x(0) y(1) at level 0; A(2) = {x, q(3)} with q at no level; level 1: A, y.
  make_levels({1, 1, 2, 1}, {{}, {}, {0, 3}, {}}, {{0, 1}, {2, 1}});
  partition_at(1, {{2, 1}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(unfold_mlpartitions(0, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to find mlobject MLC3 in mlobjectsCCs"),
            std::string::npos);
  // The walk marked x before it stopped, and never reached y.
  EXPECT_EQ(lookup_parts(2), (std::vector<int>{0, -1}));
}

// ---- movable lists --------------------------------------------------------------------------

TEST_F(MLKwayRefinement, MovableListsPerEffort) {
  // 0 -> 1 crosses (0 in MLP0, 1 in MLP1); 2 -> 3 stays in MLP1; 4 -> 0 crosses toward 0.
  make_test_graph({1, 1, 1, 1, 1}, {{0, 1, 1}, {2, 3, 1}, {4, 0, 1}}, 3);
  make_partitions({0, 1, 1, 1, 0}, 2);
  mlpartitions[0][0].members.pop_back();  // 4 in no mlpartition: its lookup entry stays -1
  mlpartitions[0][0].types.pop_back();
  {
    auto& lookup = mlpartitionslookuphash[0];
    uint64_t b = 0;
    int s = 0, found = 0;
    mlobjects_lookup_find(mlobjectsCCs[0], "MLC4", 5, 0, b, s, found);
    lookup[b][size_t(s)] = -1;
  }
  std::vector<uint64_t> list;
  uint64_t count = 0, found = 0;
  ASSERT_EQ(get_mlobjects_on_cut(list, count, 0), 1);
  EXPECT_EQ(list, (std::vector<uint64_t>{0, 4}));  // 4 reaches 0, which lies in a partition
  EXPECT_EQ(count, 2u);
  // Effort normal without unfolded mlobjects: the warning and nothing movable.
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_kwaypartitioning_level_movable_objects(1, list, count, found, 0), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Movable Objects: unfolded_mlobjects selection\nWARNING: Mlobjects list could not be "
                     "created due to luck of mlobjects (unfolded_mlobjects)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\n\n"), std::string::npos) << out;
  EXPECT_EQ(count, 0u);
  // The custom selection's own warning starts a line of its own, and no empty line follows.
  movablemlobjectsstrategy[currentflowstep] = 4;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_kwaypartitioning_level_movable_objects(4, list, count, found, 0), 0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Movable Objects: Custom selection\nWARNING: Mlobjects list could not be created due to "
                     "luck of mlobjects (unfolded_mlobjects)\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("\n\n"), std::string::npos) << out;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_kwaypartitioning_level_movable_objects(0, list, count, found, 0), -1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Unfolded mlobjects do not exists"), std::string::npos);
  EXPECT_NE(out.find("ERROR: Failed to get the mlobjects of the next level"), std::string::npos);
  // Unfolded 1 and 0: 1's predecessor 0 is in another partition; 0 has none.
  unfoldedmlobjectsindexes[0] = {1, 0, 3};
  unfoldedmlobjectsindexessize[0] = 3;
  unfoldedmlobjectsindexesexist[0] = true;
  ASSERT_EQ(get_unfolded_mlobjects_on_cut(list, count, 0), 1);
  EXPECT_EQ(list, (std::vector<uint64_t>{1, 0}));  // 0 is reached from 4, in none
  // Strategy 2: the cut, then the unfolded ones not listed yet, in unfolded order.
  ASSERT_EQ(get_mlobjectslist_from_mlpartitions_and_unfolded_mlobjects(2, list, count, 0), 1);
  EXPECT_EQ(list, (std::vector<uint64_t>{0, 4, 1, 3}));
  // Custom selection with the bound and a fixed component taken out afterwards.
  movablemlobjectsstrategy[currentflowstep] = 0;
  mlpartitioninglevelmlobjectsupperbound[0] = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_kwaypartitioning_level_movable_objects(4, list, count, found, 0), 0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Movable Objects: Custom selection, Bounded to 3 objects from 5\n"), std::string::npos)
      << out;
  EXPECT_EQ(list, (std::vector<uint64_t>{0, 1, 2}));
  EXPECT_EQ(found, 5u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_kwaypartitioning_level_movable_objects(2, list, count, found, 0), 0);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("mlobjects_on_cut selection\n"), std::string::npos) << out;
}

// ---- area balance ---------------------------------------------------------------------------

// After one whole rebuild, rebuilding only the mlpartitions that moves changed gives what a
// whole rebuild gives: members in level order, areas, boxes and lookup entries.
TEST_F(MLKwayRefinement, RebuildOfTheChangedMlpartitionsEqualsTheWholeRebuild) {
  std::mt19937_64 rng(141);
  const uint64_t n = 40, k = 5;
  std::vector<double> areas(n);
  for (double& a : areas) a = double(1 + rng() % 9);
  std::vector<test_edge> edges;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (uint64_t e = 0; e < 2 * n; ++e) {
    const uint64_t a = rng() % n, b = rng() % n;
    if (a != b && seen.insert({a, b}).second) edges.push_back({a, b, 1 + rng() % 3});
  }
  make_test_graph(areas, edges, 3);
  std::vector<int> parts(n);
  for (uint64_t i = 0; i < n; ++i) parts[i] = int(rng() % k);
  make_partitions(parts, int(k));
  init_mlobjectkwaypartlist(all(n), 0);
  ASSERT_EQ(insert_mlobjects_partitions_into_mlobjectkwaypartlist(0), 1);
  rebuild_mlpartitions_from_kwaypartlist(false, 0);
  auto& list = mlobjectkwaypartlist[0];
  std::vector<uint64_t> moved;
  std::vector<char> touched(k, 0);
  for (uint64_t m = 0; m < n; m += 7) {
    touched[size_t(list[m].partition)] = 1;
    list[m].partition = list[m].actualpartition = int((list[m].partition + 2) % int(k));
    touched[size_t(list[m].partition)] = 1;
    moved.push_back(m);
  }
  rebuild_mlpartitions_from_kwaypartlist(false, 0, &moved, &touched);
  const auto some = mlpartitions[0];
  const auto somelookup = mlpartitionslookuphash[0];
  rebuild_mlpartitions_from_kwaypartlist(false, 0);
  ASSERT_EQ(some.size(), mlpartitions[0].size());
  for (size_t q = 0; q < k; ++q) {
    EXPECT_EQ(some[q].types, mlpartitions[0][q].types) << q;
    ASSERT_EQ(some[q].count(), mlpartitions[0][q].count()) << q;
    for (size_t i = 0; i < some[q].count(); ++i) EXPECT_EQ(some[q].members[i].first, mlpartitions[0][q].members[i].first);
    EXPECT_EQ(some[q].area, mlpartitions[0][q].area) << q;
    EXPECT_EQ(some[q].width, mlpartitions[0][q].width) << q;
    EXPECT_EQ(some[q].height, mlpartitions[0][q].height) << q;
  }
  EXPECT_EQ(somelookup, mlpartitionslookuphash[0]);
  std::vector<int> now(n);
  for (uint64_t m = 0; m < n; ++m) now[m] = list[m].partition;
  EXPECT_EQ(lookup_parts(n), now);
}

TEST_F(MLKwayRefinement, AreaBinsOfFourMlpartitions) {
  std::vector<uint64_t> ids{3, 1, 2, 0};
  std::vector<double> areas{40, 80, 60, 100};
  quicksort_mlpartitions_based_on_area_iterative(0, 3, 4, ids, areas);
  EXPECT_EQ(areas, (std::vector<double>{100, 80, 60, 40}));
  EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2, 3}));
  EXPECT_EQ(areas[4 / 2], 60.0);  // the median
  EXPECT_EQ(mlpartitions_area_bin_count(areas), 51);
  EXPECT_EQ(mlpartitions_destination_bin(ids, areas), (std::vector<uint64_t>{3}));
  // Equal areas: one bin holding all; areas past 32 bits still give a sound count.
  EXPECT_EQ(mlpartitions_destination_bin(ids, {5, 5, 5, 5}).size(), 4u);
  const int64_t B = mlpartitions_area_bin_count({9e10, 8e10, 1e10, 1e9});
  EXPECT_GT(B, 1);
  EXPECT_EQ(B, int64_t(std::llround(std::pow(4.0, -1.0 / 3.0) * 2 * (8e10 - 1e9))) + 1);
}

// Four mlpartitions of 10, 8, 6 and 4 unconnected mlobjects of area 10.
void make_balance_fixture() {
  std::vector<int> parts;
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 10 - 2 * p; ++i) parts.push_back(p);
  make_test_graph(std::vector<double>(parts.size(), 10.0), {}, 3);
  make_partitions(parts, 4);
}

TEST_F(MLKwayRefinement, AreaBalanceMovesIntoTheSmallest) {
  make_balance_fixture();
  const uint64_t n = mlclusters[0].size();
  mlkwaypartarearatio[0] = 1.0;
  mlkwaypartarearatioerrorthreshold[0] = 0.1;
  std::vector<uint64_t> ids = all(n), movable = all(n);
  double ratio = 100.0 / 40.0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(optimise_mlpartitions_area_balance(ids, n, movable, n, ratio, 0), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Optimised area ratio: "), std::string::npos) << out;
  EXPECT_LT(ratio, 2.5);
  double lo = DBL_MAX, hi = 0, total = 0;
  uint64_t members = 0;
  for (const auto& p : mlpartitions[0]) {
    EXPECT_DOUBLE_EQ(p.area, 10.0 * double(p.count()));
    lo = std::min(lo, p.area);
    hi = std::max(hi, p.area);
    total += p.area;
    members += p.count();
  }
  EXPECT_DOUBLE_EQ(hi / lo, ratio);
  EXPECT_EQ(total, 280.0);
  EXPECT_EQ(members, n);
  // Each candidate gives down to the median into the smallest: 100 80 60 40 ends even.
  std::vector<double> areas;
  for (const auto& p : mlpartitions[0]) areas.push_back(p.area);
  EXPECT_EQ(areas, (std::vector<double>{70, 70, 70, 70})) << out;
  EXPECT_DOUBLE_EQ(ratio, 1.0);
  // The first candidate (100) gave exactly down to the median 60, into the 40.
  const std::vector<int> parts = lookup_parts(n);
  for (uint64_t i = 0; i < n; ++i) EXPECT_GE(parts[i], 0);
  EXPECT_TRUE(mlobjectkwaypartlist[0].empty());
}

TEST_F(MLKwayRefinement, AreaBalanceStops) {
  struct Case {
    double given, target, tolerance;
    std::vector<uint64_t> movable;
    std::string lines;
  };
  const std::vector<uint64_t> none;
  const Case cases[] = {
      // Already in the target: only the one line, nothing written.
      {2.5, 3.0, 0.5, {}, "DEBUG: Exit condition: Area ratio achieved\n"},
      // The first iteration's own ratio meets it.
      {9.0, 3.0, 0.5, {}, "DEBUG: Exit condition: Area ratio achieved\nINFO: Optimised area ratio: 2.500000"},
      // Nothing movable: the second iteration is not 5 % better than the first; no DEBUG line.
      {9.0, 1.0, 0.1, {}, "INFO: Optimised area ratio: 2.500000"},
  };
  for (const Case& c : cases) {
    clear_test_graph();
    make_balance_fixture();
    const uint64_t n = mlclusters[0].size();
    mlkwaypartarearatio[0] = c.target;
    mlkwaypartarearatioerrorthreshold[0] = c.tolerance;
    std::vector<uint64_t> ids = all(n), movable = c.movable;
    double ratio = c.given;
    testing::internal::CaptureStdout();
    EXPECT_EQ(optimise_mlpartitions_area_balance(ids, n, movable, movable.size(), ratio, 0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(c.lines, 0), 0u) << out;
    if (c.given == 2.5) {
      EXPECT_EQ(out, c.lines);
      EXPECT_EQ(ratio, 2.5);
    } else {
      EXPECT_DOUBLE_EQ(ratio, 2.5);
    }
    EXPECT_EQ(mlpartitions[0][0].count(), 10u);
    if (c.target == 3.0 && c.given == 9.0) {
      EXPECT_NE(out.find("Iterations: 1\n"), std::string::npos) << out;
    }
    if (c.target == 1.0) {
      EXPECT_NE(out.find("Iterations: 2\n"), std::string::npos) << out;
    }
  }
  // The larger half holds only a single-member mlpartition.
  clear_test_graph();
  make_test_graph({50, 5, 5}, {}, 3);
  make_partitions({0, 1, 1}, 2);
  std::vector<uint64_t> ids = all(3);
  double ratio = 5;
  testing::internal::CaptureStdout();
  EXPECT_EQ(optimise_mlpartitions_area_balance(ids, 3, ids, 3, ratio, 0), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("DEBUG: Exit condition: all mlpartitions tested\nINFO: Optimised area ratio: 5.000000", 0), 0u)
      << out;
}

}  // namespace
