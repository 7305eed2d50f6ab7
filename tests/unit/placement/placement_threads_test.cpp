// The loop threads of the placement engines: slices that cover a table once whatever the thread
// count, and workers that run with the calling thread's placement state and give it back.
#include <gtest/gtest.h>
#include <omp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "netlist/design/placement_positions.h"
#include "placement/global/spreading_state.h"
#include "placement/placement_threads.h"
#include "placement/quadratic/qp_systems.h"
#include "placement/solvers/iterative_solve.h"
#include "shell/shell_state.h"

namespace {

class LoopThreads : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = maxthreads; }
  void TearDown() override {
    maxthreads = saved_;
    iterativesolvesingle = false;
  }
  int saved_ = 8;
};

TEST(SliceBuckets, SlicesCoverTheBucketsInOrderWithSharesApartByAtMostOne) {
  const struct {
    uint64_t buckets, slices;
  } cases[] = {{1, 1}, {7, 3}, {8, 8}, {5, 8}, {1000, 7}, {262145, 256}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buckets << " buckets, " << c.slices << " slices");
    uint64_t next = 0, smallest = UINT64_MAX, largest = 0;
    for (uint64_t s = 0; s < c.slices; ++s) {
      uint64_t first = 0, last = 0;
      slice_buckets(c.buckets, c.slices, s, first, last);
      EXPECT_EQ(first, next);
      EXPECT_LE(first, last);
      next = last;
      smallest = std::min(smallest, last - first);
      largest = std::max(largest, last - first);
    }
    EXPECT_EQ(next, c.buckets);
    EXPECT_LE(largest - smallest, 1u);
  }
}

TEST_F(LoopThreads, EverySliceRunsOnceAndWorkersSeeTheCallersState) {
  kw2threadstate_record state;
  qpsystems_record systems;
  anchor_view view;
  kw2threadstate_record* const savedstate = kw2state;
  qpsystems_record* const savedsystems = qpsystems;
  kw2state = &state;
  qpsystems = &systems;
  anchorview = &view;
  maxthreads = 8;
  const uint64_t slices = 64;
  std::vector<std::atomic<int>> runs(slices);
  std::atomic<int> strangers{0};
  run_slices(slices, [&](uint64_t s) {
    ++runs[s];
    if (kw2state != &state || qpsystems != &systems || anchorview != &view) ++strangers;
  });
  kw2state = savedstate;
  qpsystems = savedsystems;
  anchorview = nullptr;
  for (uint64_t s = 0; s < slices; ++s) EXPECT_EQ(runs[s].load(), 1) << "slice " << s;
  EXPECT_EQ(strangers.load(), 0);
  // The pool's threads are reused by later regions: they must hold their own state again, not
  // the records of a caller that may be gone.
  std::atomic<int> leftovers{0};
#pragma omp parallel num_threads(8)
  if (kw2state == &state || qpsystems == &systems || anchorview == &view) ++leftovers;
  EXPECT_EQ(leftovers.load(), 0);
}

TEST_F(LoopThreads, OneThreadOrASingleWorkerKeepsEverySliceOnTheCallingThread) {
  for (const bool single : {false, true}) {
    SCOPED_TRACE(single ? "worker told to stay single" : "maxthreads 1");
    maxthreads = single ? 8 : 1;
    iterativesolvesingle = single;
    EXPECT_EQ(placement_loop_threads(), 1);
    std::vector<uint64_t> order;
    run_slices(16, [&](uint64_t s) {
      EXPECT_FALSE(omp_in_parallel());
      order.push_back(s);
    });
    ASSERT_EQ(order.size(), 16u);
    for (uint64_t s = 0; s < 16; ++s) EXPECT_EQ(order[s], s);
  }
}

TEST_F(LoopThreads, ALoopTakesNoMoreThreadsThanItsRecordsPay) {
  const struct {
    int maxthreads;
    bool single;
    uint64_t records;
    int threads;
  } cases[] = {{8, false, 0, 1},          {8, false, 19999, 1},     {8, false, 20000, 2},
               {8, false, 79999, 7},      {8, false, 217717, 8},    {8, false, UINT64_MAX, 8},
               {4, false, 217717, 4},     {1, false, 217717, 1},    {8, true, 217717, 1},
               {0, false, 217717, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "maxthreads " << c.maxthreads << (c.single ? " single" : "") << ", "
                                    << c.records << " records");
    maxthreads = c.maxthreads;
    iterativesolvesingle = c.single;
    EXPECT_EQ(placement_loop_threads(c.records), c.threads);
  }
  // A loop too small for two threads runs every slice in order on the caller; one large enough
  // gets a team.
  maxthreads = 8;
  iterativesolvesingle = false;
  std::vector<uint64_t> order;
  run_slices(
      16,
      [&](uint64_t s) {
        EXPECT_FALSE(omp_in_parallel());
        order.push_back(s);
      },
      19999);
  ASSERT_EQ(order.size(), 16u);
  for (uint64_t s = 0; s < 16; ++s) EXPECT_EQ(order[s], s);
  std::atomic<int> inteam{0};
  run_slices(16, [&](uint64_t) { inteam += omp_in_parallel() ? 1 : 0; }, 20000);
  EXPECT_EQ(inteam.load(), 16);
}

// The team size of each loop's region in turn, the count of distinct threads that ran slices, and
// whether every slice ran once.
struct TeamRun {
  std::vector<int> teams;
  size_t threads = 0;
};
template <size_t N>
static TeamRun run_loops(const uint64_t (&loops)[N][2], int rounds) {
  TeamRun run;
  std::mutex lock;
  std::set<long> threads;
  for (int round = 0; round < rounds; ++round)
    for (const auto& loop : loops) {
      const uint64_t slices = loop[0], records = loop[1];
      SCOPED_TRACE(testing::Message() << slices << " slices, " << records << " records");
      std::vector<std::atomic<int>> runs(slices);
      std::atomic<int> team{0}, mixed{0};
      run_slices(
          slices,
          [&](uint64_t s) {
            ++runs[s];
            const int n = omp_get_num_threads();
            int expected = 0;
            if (!team.compare_exchange_strong(expected, n) && expected != n) ++mixed;
            const std::lock_guard<std::mutex> held(lock);
            threads.insert(long(syscall(SYS_gettid)));
          },
          records);
      for (uint64_t s = 0; s < slices; ++s) EXPECT_EQ(runs[s].load(), 1) << "slice " << s;
      EXPECT_EQ(mixed.load(), 0);
      run.teams.push_back(team.load());
    }
  run.threads = threads.size();
  return run;
}

TEST_F(LoopThreads, LoopsOfEverySizeShareOneTeamAndNoThreadIsStartedAgain) {
  maxthreads = 8;
  iterativesolvesingle = false;
  // Loops that would pay for 2, 3, 7 and 8 threads, and some with fewer slices than threads, in
  // turn: a region smaller than the one before ends threads of the pool and the next larger one
  // starts new ones. The team only grows: once a loop has had 8, every later one has 8.
  const uint64_t loops[][2] = {{16, 20000}, {64, UINT64_MAX}, {2, 40000}, {16, 60000},
                               {3, UINT64_MAX}, {64, 79999}, {16, 20000}};
  const TeamRun run = run_loops(loops, 3);
  ASSERT_EQ(run.teams.size(), 21u);
  EXPECT_GE(run.teams[0], 2);
  for (size_t k = 1; k < run.teams.size(); ++k) EXPECT_EQ(run.teams[k], 8) << "loop " << k;
  EXPECT_EQ(placement_team_threads(2), 8);
  // The caller and the pool's seven, whichever of them took slices.
  EXPECT_LE(run.threads, 8u);
}

TEST_F(LoopThreads, ASmallDesignsLoopsKeepASmallTeam) {
  maxthreads = 8;
  iterativesolvesingle = false;
  // On a thread whose regions never wanted more than two threads (a small design's loops and its
  // x and y solves), a loop that pays for two gets two, not the whole thread limit; a loop that
  // pays for more raises the team for every later one.
  std::thread fresh([] {
    const uint64_t small[][2] = {{16, 20000}, {2, 29999}, {64, 20000}};
    const TeamRun run = run_loops(small, 2);
    for (size_t k = 0; k < run.teams.size(); ++k) EXPECT_EQ(run.teams[k], 2) << "loop " << k;
    EXPECT_EQ(placement_team_threads(2), 2);
    const uint64_t larger[][2] = {{16, 30000}, {16, 20000}};
    const TeamRun after = run_loops(larger, 1);
    EXPECT_EQ(after.teams, (std::vector<int>{3, 3}));
    EXPECT_LE(run.threads, 2u);
  });
  fresh.join();
}

TEST_F(LoopThreads, AGrainScopeSetsTheRecordsPerThreadOfItsThreadAndItsTeams) {
  maxthreads = 8;
  iterativesolvesingle = false;
  {
    const placement_loop_grain grain(kSpreadingRecordsPerLoopThread);
    const struct {
      uint64_t records;
      int threads;
    } cases[] = {{0, 1}, {3999, 1}, {4000, 2}, {15999, 7}, {16760, 8}, {217717, 8}};
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.records << " records");
      EXPECT_EQ(placement_loop_threads(c.records), c.threads);
    }
    // The team's threads loop at the same grain.
    std::atomic<int> atgrain{0};
    run_slices(8, [&](uint64_t) { atgrain += placement_loop_threads(4000) == 2 ? 1 : 0; }, 16760);
    EXPECT_EQ(atgrain.load(), 8);
    {
      const placement_loop_grain inner(1000);
      EXPECT_EQ(placement_loop_threads(4000), 4);
    }
    EXPECT_EQ(placement_loop_threads(4000), 2);
    {
      // A grain of 0 within the scope: the kernels' own (the triplet merge's 7,900 entries of the
      // adder's systems stay on one thread inside the spreading loop).
      const placement_loop_grain kernels(0);
      EXPECT_EQ(placement_loop_threads(7900), 1);
      EXPECT_EQ(placement_loop_threads(20000), 2);
    }
    EXPECT_EQ(placement_loop_threads(7900), 3);
  }
  // Outside the scope, the solver kernels' grain again.
  EXPECT_EQ(placement_loop_threads(16760), 1);
  EXPECT_EQ(placement_loop_threads(20000), 2);
}

}  // namespace
