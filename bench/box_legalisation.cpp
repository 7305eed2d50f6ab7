// Box legalisation of multi-level clusters on mem_ctrl (EPFL, OSU 0.18 um) at 70 % utilisation,
// square: the cells at random points of the core, every 16 cells of the table one cluster box
// four rows high at its first cell, all three orders. By displacement, and with the wirelength
// weighed in (displacement weight 0.5), where every tried position moves the box's cells in the
// legal positions and measures the change of wirelength over their nets. Counters: boxes, the
// time per box. Skips when the design is not in the shared data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "benchmark_main.h"
#include "big_core.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlclusters.h"
#include "placement/floorplan/floorplan_init.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_parameters.h"
#include "process_stats.h"
#include "quiet_stdout.h"

namespace {

bool loaded = false;
std::vector<mlclusters_record> start;
std::vector<std::pair<double, double>> corners;

bool load() {
  if (loaded) return true;
  QuietStdout quiet;
  floorplan_request fp;
  fp.utilisation = 70;
  fp.aspectratio = 1;
  if (!load_epfl_osu018("mem_ctrl") || initialise_floorplan(fp, 0) != 0) return false;
  if (rownum(0) == 0 && create_placement_rows(0) != 0) return false;
  const double sh = plsite.height, sw = plsite.width;
  std::mt19937 random(1);
  std::uniform_real_distribution<double> wx(corexoffset[0], corexoffset[0] + coreareax[0] - 100);
  std::uniform_real_distribution<double> wy(coreyoffset[0], coreyoffset[0] + coreareay[0] - 5 * sh);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto& s) {
    s.rec.x = wx(random);
    s.rec.y = wy(random);
    cells.push_back(c);
  });
  // Placed, so that the wirelength counts them.
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  for (const hashref c : cells) (*cccomponenthash[0])[c].state = CC_PLACED;
  for (size_t i = 0; i + 16 <= cells.size(); i += 16) {
    mlclusters_record r;
    r.name = "B" + std::to_string(i / 16);
    double width = 0;
    for (size_t k = i; k < i + 16; ++k) width += placed_width(cells[k], 0);
    r.x = design[0].components[cells[i]].x;
    r.y = design[0].components[cells[i]].y;
    r.width = sw * std::ceil(width / 4 / sw);
    r.height = 4 * sh;
    // The cells in four rows of the box.
    double x = r.x;
    int row = 0;
    for (size_t k = i; k < i + 16; ++k) {
      if (x + placed_width(cells[k], 0) > r.x + r.width + 1e-9) {
        x = r.x;
        ++row;
      }
      design[0].components[cells[k]].x = x;
      design[0].components[cells[k]].y = r.y + row * sh;
      x += placed_width(cells[k], 0);
      r.members.push_back(mlobject{MLOBJECT_COMPONENT, mlobject_id_record{cells[k].bucket, cells[k].slot, 0}});
    }
    r.placed = 1;
    start.push_back(r);
  }
  design[0].components.for_each([&](hashref, auto& s) { corners.emplace_back(s.rec.x, s.rec.y); });
  placementstate[0] = 10;
  loaded = true;
  return true;
}

void reset() {
  mlclusters[0] = start;
  size_t k = 0;
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = corners[k].first;
    s.rec.y = corners[k].second;
    ++k;
  });
}

void run(benchmark::State& state, double weight) {
  if (!load()) return state.SkipWithError("design not found in the shared data");
  displacementweight = weight;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    state.ResumeTiming();
    const double t = user_seconds();
    bool ok = false;
    {
      QuietStdout quiet;
      ok = legalise_mlclusters_2D(0, 0);
    }
    seconds = user_seconds() - t;
    if (!ok) state.SkipWithError("legalisation failed");
  }
  displacementweight = 1.0;
  state.counters["boxes"] = double(start.size());
  state.counters["us_per_box"] = 1e6 * seconds / double(start.size());
}

void BM_MlclusterBoxesMemCtrlDisplacement(benchmark::State& state) { run(state, 1.0); }
void BM_MlclusterBoxesMemCtrlWeighted(benchmark::State& state) { run(state, 0.5); }

}  // namespace

BENCHMARK(BM_MlclusterBoxesMemCtrlDisplacement)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MlclusterBoxesMemCtrlWeighted)->Unit(benchmark::kMillisecond)->Iterations(2);
TALVO_BENCHMARK_MAIN();
