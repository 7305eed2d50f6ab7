// global_place on the EPFL multiplier and sqrt at graywolf's cores, the comparison flow (runs of
// up to a minute: the sanitizer build leaves them out). Each run reaches the overlap exit
// inside the default 100 iterations with every cell inside the core, and the overflow of the
// placed cells on the run's final bins, counted here bin by bin, is the last overlap it printed.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "../../../common/shared_data.h"
#include "../placement_session.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/netmetrics/density_map.h"
#include "placement/solvers/solver_parameters.h"

namespace {

struct large_design {
  const char* name;
  double width, height;
};

class LargeGlobalPlace : public PlacementSession, public ::testing::WithParamInterface<large_design> {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
  }

  // sum over the bins of max(0, covered - bin area), over the cell area.
  static double overflow(int64_t bx, int64_t by) {
    const double w = coreareax[0] / double(bx), h = coreareay[0] / double(by);
    std::vector<double> covered(size_t(bx * by), 0.0);
    double area = 0;
    bool inside = true;
    design[0].components.for_each([&](hashref, const auto& slot) {
      const ComponentRec& c = slot.rec;
      const libcell_record* cell = c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot);
      if (!cell) return;
      double cw = cell->width, ch = cell->height;
      if (c.orientation >= 4) std::swap(cw, ch);
      area += cw * ch;
      const double x = c.x - corexoffset[0], y = c.y - coreyoffset[0];
      inside = inside && x >= -1e-6 && y >= -1e-6 && x + cw <= coreareax[0] + 1e-6 && y + ch <= coreareay[0] + 1e-6;
      for (int64_t j = std::max<int64_t>(0, int64_t(y / h)); j < by && double(j) * h < y + ch; ++j)
        for (int64_t i = std::max<int64_t>(0, int64_t(x / w)); i < bx && double(i) * w < x + cw; ++i) {
          const double ox = std::min(x + cw, double(i + 1) * w) - std::max(x, double(i) * w);
          const double oy = std::min(y + ch, double(j + 1) * h) - std::max(y, double(j) * h);
          if (ox > 0 && oy > 0) covered[size_t(i + bx * j)] += ox * oy;
        }
    });
    EXPECT_TRUE(inside) << "a cell lies outside the core";
    double over = 0;
    for (double v : covered) over += std::max(0.0, v - w * h);
    return over / area;
  }
};

TEST_P(LargeGlobalPlace, ReachesTheOverlapExitInsideTheCore) {
  const large_design& d = GetParam();
  const std::string path = shared_data_dir() + "/epfl/" + d.name + "_osu018.v";
  if (access(path.c_str(), R_OK) != 0) GTEST_SKIP() << d.name << " not in the shared data";
  use_osu();
  ASSERT_EQ(load_file(path).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth " + std::to_string(d.width) + " -coreheight " +
                std::to_string(d.height))
                .status,
            TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("minimise_WL_B2B -solver 2").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  const Result r = run("global_place -solver 2 -gradient 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_TRUE(contains(r.out, "INFO: Attempting to run Global QP-based, minimum WL, minimum Overlap Analytical Placer "
                              "(KW2), using SuiteSparse UMFPACK Library, FFTW Poisson Gradient Solver, and based on "
                              "existing Top-Level I/O Pin Locations.\n"));
  EXPECT_TRUE(contains(r.out, "DEBUG: B2B QP Iteration 0, HPWL = "));
  EXPECT_TRUE(contains(r.out, "DEBUG: End of B2B QP Iteration 5, HPWL = "));
  EXPECT_TRUE(contains(r.out, "OPT-INFO: Overlap Metric Termination Satisfied."));
  EXPECT_TRUE(contains(r.out, "INFO: Global QP-based, minimum WL, minimum Overlap Analytical Placer Optimisation "
                              "Complete."));
  EXPECT_TRUE(contains(run("report_placementstate").out, "phaseGPflat - Global Flat Placement"));
  std::smatch m;
  const std::regex last("overlap metric = ([0-9.]+)\\. Exiting");
  std::string printed;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), last); it != std::sregex_iterator(); ++it)
    printed = (*it)[1];
  ASSERT_FALSE(printed.empty());
  EXPECT_NEAR(overflow(densitybinsx, densitybinsy), std::stod(printed), 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Epfl, LargeGlobalPlace,
                         ::testing::Values(large_design{"multiplier", 859.2, 640}, large_design{"sqrt", 877.6, 660}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run that fails in the loop (BiCG refuses the incomplete-Cholesky preconditioner) leaves no
// run values behind: the next run takes the bins set since, and the state stays where it was.
class GlobalPlaceFailure : public PlacementSession {
 protected:
  // The manual bins set here would otherwise reach the runs of later tests in this process.
  void TearDown() override {
    cgsolvertype = savedtype;
    cgsolverpreconditionertype = savedpreconditioner;
    binnumx = savedbins[0], binnumy = savedbins[1], densitybinsx = savedbins[2], densitybinsy = savedbins[3];
    PlacementSession::TearDown();
  }
  int savedtype = cgsolvertype, savedpreconditioner = cgsolverpreconditionertype;
  const int64_t savedbins[4] = {binnumx, binnumy, densitybinsx, densitybinsy};
};

TEST_F(GlobalPlaceFailure, AFailedIterationSolveLeavesNoRunValuesBehind) {
  use_osu();
  ASSERT_EQ(load_file(std::string(TALVO_SOURCE_DIR) + "/examples/adder_osu018.v").status, TCL_OK);
  for (const char* step : {"initialise_floorplan -corewidth 181.6 -coreheight 130", "io_place",
                           "minimise_WL_B2B -solver 2", "io_place", "global_place -solver 2 -gradient 3"})
    ASSERT_EQ(run(step).status, TCL_OK) << step;
  cgsolvertype = 2;
  cgsolverpreconditionertype = 3;
  ASSERT_EQ(run("set_global_place_binnum {30 30}").status, TCL_OK);
  const Result failed = run("global_place -solver 4 -gradient 3 -incremental");
  EXPECT_EQ(failed.status, TCL_ERROR);
  EXPECT_TRUE(contains(failed.out, "INFO: Number of Global Placement Bins = (30, 30)")) << failed.out;
  EXPECT_TRUE(contains(failed.out, "ERROR: ")) << failed.out;
  EXPECT_TRUE(contains(run("report_placementstate").out, "phaseGPflat - Global Flat Placement"));
  cgsolvertype = savedtype;
  cgsolverpreconditionertype = savedpreconditioner;
  ASSERT_EQ(run("set_global_place_binnum {35 35}").status, TCL_OK);
  const Result next = run("global_place -solver 1 -gradient 3 -incremental -iterations 1");
  EXPECT_EQ(next.status, TCL_OK) << next.out;
  EXPECT_TRUE(contains(next.out, "INFO: Number of Global Placement Bins = (35, 35)")) << next.out;
}

}  // namespace
