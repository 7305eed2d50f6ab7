// The kept FFTW plans: a shape's plan is made once and reused, any change of grid, kinds or
// buffer alignment gets its own, and every transform gives the bits of a plan made for it alone.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "placement/global/fft_plans.h"
#include "random_maps.h"

namespace {

// The transform by a plan made for this buffer and let go, as the solvers once did.
void one_off(double* buf, int n0, int n1, fftw_r2r_kind k0, fftw_r2r_kind k1) {
  fftw_plan p;
  {
    std::lock_guard<std::mutex> lock(fftwplannermutex);
    p = fftw_plan_r2r_2d(n0, n1, buf, buf, k0, k1, FFTW_ESTIMATE);
  }
  fftw_execute(p);
  std::lock_guard<std::mutex> lock(fftwplannermutex);
  fftw_destroy_plan(p);
}

bool same_bits(const double* a, const double* b, size_t n) { return std::memcmp(a, b, n * sizeof(double)) == 0; }

struct shape {
  int n0, n1;
  fftw_r2r_kind k0, k1;
};

// Transforms a fresh random buffer (at `offset` doubles into its storage) by the cache and by a
// one-off plan; true when the bits agree.
bool agrees(R2RPlanCache& cache, const shape& s, unsigned seed, size_t offset = 0) {
  const size_t n = size_t(s.n0) * size_t(s.n1);
  std::vector<double> a = random_map(n + offset, seed), b = a;
  EXPECT_TRUE(cache.transform(a.data() + offset, s.n0, s.n1, s.k0, s.k1));
  one_off(b.data() + offset, s.n0, s.n1, s.k0, s.k1);
  return same_bits(a.data(), b.data(), n + offset);
}

TEST(R2RPlanCache, AShapeIsPlannedOnceAndEveryChangePlansAgain) {
  R2RPlanCache cache;
  const shape first{26, 27, FFTW_REDFT10, FFTW_REDFT10};
  EXPECT_TRUE(agrees(cache, first, 1));
  EXPECT_TRUE(agrees(cache, first, 2));  // another buffer, other values: the same plan
  EXPECT_EQ(cache.planned(), 1u);
  EXPECT_EQ(cache.plans(), 1u);
  // Each row changes one thing of the shape before it: a new plan each time, and the right bits
  // (a plan reused for the wrong grid would transform the wrong number of values).
  const shape changes[] = {
      {26, 28, FFTW_REDFT10, FFTW_REDFT10},  // a column more
      {27, 28, FFTW_REDFT10, FFTW_REDFT10},  // a row more
      {28, 27, FFTW_REDFT10, FFTW_REDFT10},  // the grid turned
      {28, 27, FFTW_REDFT01, FFTW_REDFT01},  // the inverse kinds
      {28, 27, FFTW_REDFT01, FFTW_RODFT01},  // the second kind alone
      {28, 27, FFTW_RODFT01, FFTW_REDFT01},  // the first kind alone
      {1, 27, FFTW_REDFT10, FFTW_REDFT10},   // one row
      {27, 1, FFTW_REDFT10, FFTW_REDFT10},   // one column
      {1, 1, FFTW_REDFT01, FFTW_REDFT01},
  };
  uint64_t planned = cache.planned();
  unsigned seed = 10;
  for (const shape& s : changes) {
    SCOPED_TRACE(testing::Message() << s.n0 << " x " << s.n1 << " kinds " << s.k0 << " " << s.k1);
    EXPECT_TRUE(agrees(cache, s, seed++));
    EXPECT_EQ(cache.planned(), ++planned);
  }
  // Back to every shape seen: all reused.
  EXPECT_TRUE(agrees(cache, first, seed++));
  for (const shape& s : changes) EXPECT_TRUE(agrees(cache, s, seed++));
  EXPECT_EQ(cache.planned(), planned);
  EXPECT_EQ(cache.plans(), size_t(planned));
}

TEST(R2RPlanCache, ABufferAlignedOtherwiseGetsItsOwnPlan) {
  R2RPlanCache cache;
  const shape s{16, 12, FFTW_REDFT10, FFTW_REDFT10};
  EXPECT_TRUE(agrees(cache, s, 1, 0));
  const uint64_t aligned = cache.planned();
  std::vector<double> probe(2);
  if (fftw_alignment_of(probe.data()) == fftw_alignment_of(probe.data() + 1))
    GTEST_SKIP() << "FFTW needs no alignment here";
  EXPECT_TRUE(agrees(cache, s, 2, 1));  // one double in: not SIMD-aligned as the first
  EXPECT_EQ(cache.planned(), aligned + 1);
  EXPECT_TRUE(agrees(cache, s, 3, 1));
  EXPECT_TRUE(agrees(cache, s, 4, 0));
  EXPECT_EQ(cache.planned(), aligned + 1);
}

TEST(R2RPlanCache, AnEmptyGridIsRefusedAndLeavesTheBufferAlone) {
  R2RPlanCache cache;
  std::vector<double> v = random_map(4, 1);
  const std::vector<double> before = v;
  for (const auto& g : {std::pair<int, int>{0, 4}, {4, 0}, {-1, 4}, {4, -2}, {0, 0}})
    EXPECT_FALSE(cache.transform(v.data(), g.first, g.second, FFTW_REDFT10, FFTW_REDFT10));
  EXPECT_FALSE(cache.transform(nullptr, 2, 2, FFTW_REDFT10, FFTW_REDFT10));
  EXPECT_TRUE(same_bits(v.data(), before.data(), v.size()));
  EXPECT_EQ(cache.planned(), 0u);
  EXPECT_EQ(cache.plans(), 0u);
}

TEST(R2RPlanCache, PastItsCapacityItPlansForEachTransformAndKeepsNoMore) {
  R2RPlanCache cache(2);
  const shape shapes[] = {{5, 6, FFTW_REDFT10, FFTW_REDFT10},
                          {6, 5, FFTW_REDFT10, FFTW_REDFT10},
                          {7, 5, FFTW_REDFT10, FFTW_REDFT10}};
  for (int round = 0; round < 2; ++round)
    for (const shape& s : shapes) EXPECT_TRUE(agrees(cache, s, unsigned(round * 3 + s.n0)));
  EXPECT_EQ(cache.plans(), 2u);
  EXPECT_EQ(cache.planned(), 4u);  // the two kept, the third shape planned each time
  cache.clear();
  EXPECT_EQ(cache.plans(), 0u);
  EXPECT_TRUE(agrees(cache, shapes[2], 9));
  EXPECT_EQ(cache.plans(), 1u);
}

TEST(R2RPlanCache, ThreadsSharingShapesGetTheBitsOfOneThread) {
  R2RPlanCache cache;
  const shape shapes[] = {{40, 38, FFTW_REDFT01, FFTW_REDFT01},
                          {40, 38, FFTW_REDFT01, FFTW_RODFT01},
                          {40, 38, FFTW_RODFT01, FFTW_REDFT01}};
  constexpr int kThreads = 6, kRounds = 20;
  const size_t n = 40 * 38;
  std::vector<std::vector<double>> expected;
  for (int t = 0; t < kThreads; ++t) {
    std::vector<double> v = random_map(n, unsigned(t));
    for (int r = 0; r < kRounds; ++r) {
      const shape& s = shapes[size_t(t + r) % 3];
      one_off(v.data(), s.n0, s.n1, s.k0, s.k1);
    }
    expected.push_back(v);
  }
  std::vector<std::vector<double>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<double> v = random_map(n, unsigned(t));
      for (int r = 0; r < kRounds; ++r) {
        const shape& s = shapes[size_t(t + r) % 3];
        cache.transform(v.data(), s.n0, s.n1, s.k0, s.k1);
      }
      got[size_t(t)] = v;
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(same_bits(got[size_t(t)].data(), expected[size_t(t)].data(), n));
  EXPECT_EQ(cache.plans(), 3u);
}

}  // namespace
