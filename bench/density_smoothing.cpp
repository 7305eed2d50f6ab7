// The density machinery of a spreading iteration on a run of the size of the EPFL "big" netlist
// (217,717 objects with the OSU 0.18 um cell sizes' spread, 70 % of a square core): the map,
// solver 3 and the sampling of every object at 512 x 512 bins and at the 467 x 467 that
// round(sqrt(n)) gives; each smoothing solver alone at 128^2, 512^2 and 1024^2; the three box
// blurs over radii (their cost must not grow with the radius); and the trimmed mean object area
// over a million equal heights.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "benchmark_main.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "placement/global/density_bins.h"
#include "placement/global/density_gradients.h"
#include "placement/global/density_smoothing.h"
#include "placement/global/spreading_setup.h"
#include "placement/quadratic/qp_index.h"
#include "quiet_stdout.h"

namespace {

constexpr uint64_t kObjects = 217717;
uint64_t made = 0;  // objects of the run make_run last made

// Objects of 1.6 .. 20 um by 10 um (three quarters under 5 um wide) at random centres.
void make_run(uint64_t n) {
  if (made == n) return;
  made = n;
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0, 1);
  totalindexedcomponents = n;
  totalindexedgroups = 0;
  kw2state->KW2wh.assign(2 * n, 10.0);
  double area = 0;
  for (uint64_t k = 0; k < n; ++k) {
    const double r = u(gen);
    kw2state->KW2wh[k] = r < 0.75 ? 1.6 + 3.2 * u(gen) : 4.8 + 15.2 * u(gen);
    area += kw2state->KW2wh[k] * 10;
  }
  kw2state->KW2whoriginal = kw2state->KW2wh;
  const double side = std::sqrt(area / 0.7);
  coreareax[0] = coreareay[0] = side;
  corexoffset[0] = coreyoffset[0] = 0;
  kw2state->KW2xy.assign(2 * n, 0.0);
  for (uint64_t k = 0; k < n; ++k) {
    kw2state->KW2xy[k] = kw2state->KW2wh[k] / 2 + u(gen) * (side - kw2state->KW2wh[k]);
    kw2state->KW2xy[n + k] = 5 + u(gen) * (side - 10);
  }
}

// Map, solver 3 and sampling: one spreading iteration's density work.
void BM_MapSolver3Sampling(benchmark::State& state) {
  make_run(kObjects);
  kw2state->KW2binsx = kw2state->KW2binsy = state.range(0);
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  std::vector<double> gx, gy;
  kw2_density_metrics m;
  QuietStdout quiet;
  for (auto _ : state) {
    compute_density_demand_supply(a, 3, m, 0);
    smooth_density_demand_supply(a, 3, 0);
    compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0);
    benchmark::DoNotOptimize(gx.data());
  }
}
BENCHMARK(BM_MapSolver3Sampling)->Arg(512)->Arg(467)->Unit(benchmark::kMillisecond);

// The three parts alone at 512 x 512.
void BM_MapOnly(benchmark::State& state) {
  make_run(kObjects);
  kw2state->KW2binsx = kw2state->KW2binsy = 512;
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  kw2_density_metrics m;
  for (auto _ : state) compute_density_demand_supply(a, 3, m, 0);
}
BENCHMARK(BM_MapOnly)->Unit(benchmark::kMillisecond);

void BM_SamplingOnly(benchmark::State& state) {
  make_run(kObjects);
  kw2state->KW2binsx = kw2state->KW2binsy = 512;
  kw2_density_arrays a;
  init_density_demand_supply(a, 3);
  std::vector<double> gx, gy;
  QuietStdout quiet;
  for (auto _ : state) compute_density_demand_supply_gradients(a, 3, gx, gy, 0, 0);
}
BENCHMARK(BM_SamplingOnly)->Unit(benchmark::kMillisecond);

// One smoothing solver on a random map of n x n bins.
void BM_Solver(benchmark::State& state) {
  const int t = int(state.range(0));
  const int64_t bins = state.range(1);
  coreareax[0] = coreareay[0] = double(bins);
  kw2state->KW2binsx = kw2state->KW2binsy = bins;
  kw2state->KW2gaussianblurradius = int(std::llround(0.25 * double(bins) / 8));  // a mid-run radius
  kw2_density_arrays a;
  init_density_demand_supply(a, t);
  std::mt19937 gen(3);
  std::uniform_real_distribution<double> u(-0.7, 1.5);
  std::vector<double> map(t == 2 ? uint64_t(bins * bins) : a.map.size());
  for (double& v : map) v = u(gen);
  QuietStdout quiet;
  for (auto _ : state) {
    state.PauseTiming();
    if (t == 2) {
      for (int64_t r = 0; r < bins; ++r)
        std::copy(map.begin() + r * bins, map.begin() + (r + 1) * bins, a.maprows[size_t(r)].begin());
    } else {
      a.map = map;
    }
    state.ResumeTiming();
    smooth_density_demand_supply(a, t, 0);
    benchmark::DoNotOptimize(a.gx.data());
  }
  state.counters["radius"] = kw2state->KW2gaussianblurradius;
}
BENCHMARK(BM_Solver)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {128, 512, 1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Three box blurs on a 513 x 513 node map: the same time for every radius.
void BM_ThreeBoxBlur(benchmark::State& state) {
  const uint64_t l = 513;
  std::vector<double> map(l * l);
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> u(-1, 1);
  for (double& v : map) v = u(gen);
  for (auto _ : state) {
    three_box_blur(map, l, l, int(state.range(0)));
    benchmark::DoNotOptimize(map.data());
  }
}
BENCHMARK(BM_ThreeBoxBlur)->Arg(1)->Arg(8)->Arg(64)->Arg(256)->Arg(2000)->Unit(benchmark::kMillisecond);

// A million objects of equal height (and two widths): the trimmed mean's sorts.
void BM_TrimmedMeanEqualHeights(benchmark::State& state) {
  const uint64_t n = 1000000;
  made = 0;
  totalindexedcomponents = n;
  totalindexedgroups = 0;
  kw2state->KW2wh.assign(2 * n, 10.0);
  for (uint64_t k = 0; k < n; ++k) kw2state->KW2wh[k] = k % 3 ? 1.6 : 3.2;
  std::vector<double> w, h;
  for (auto _ : state) {
    const double a = state.range(0) ? get_average_object_area_min_max_outliers_MT(w, h, 0.1, 0.9)
                                    : get_average_object_area_min_max_outliers(w, h, 0.1, 0.9);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_TrimmedMeanEqualHeights)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

TALVO_BENCHMARK_MAIN();
