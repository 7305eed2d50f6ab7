// Floorplan initialisation: the core sized from the cell area, the utilisation and the aspect
// ratio in whole sites and rows; and the refusals, which change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../../test_files.h"
#include "../../io/real_designs.h"
#include "floorplan_session.h"
#include "netlist/design/placeable_modules.h"

namespace {

class FloorplanInit : public FloorplanSession {};

// The cell area of a netlist read by the test itself from the LEF and the Verilog text.
double cell_area(const std::string& netlist) {
  const auto cells = lef_cell_areas({kOsuLef});
  double area = 0;
  for (const std::string& c : verilog_instance_cells(read_file(netlist), cells)) area += cells.at(c);
  return area;
}

TEST_F(FloorplanInit, CoreIsTheCellAreaOverTheUtilisationInWholeSitesAndRows) {
  load_adder();
  const double area = cell_area(TALVO_SOURCE_DIR "/examples/adder_osu018.v");
  struct Case {
    double utilisation, aspect;
  } cases[] = {{70, 1}, {50, 2}, {85, 0.5}};
  for (const Case& c : cases) {
    const Result r = run("initialise_floorplan -utilisation " + std::to_string(c.utilisation) + " -aspectratio " +
                         std::to_string(c.aspect));
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    // OSU 0.18 um site: 0.8 x 10.
    const double w = std::sqrt(c.aspect * area / (c.utilisation / 100));
    EXPECT_DOUBLE_EQ(coreareax[0], std::round(w / 0.8) * 0.8);
    EXPECT_DOUBLE_EQ(coreareay[0], std::round(w / c.aspect / 10) * 10);
    EXPECT_NEAR(coreutilisation, area / (coreareax[0] * coreareay[0]), 1e-12);
    EXPECT_EQ(fptreesize(), 2u) << "a flat design gives a flat floorplan";
    EXPECT_TRUE(floorplan_exists(0));
  }
  // Offsets snap to sites and rows; -exactcore keeps them and the given core.
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1 -dietocoreoffset {5.13 5.13}").status, TCL_OK);
  EXPECT_NEAR(corexoffset[0], 4.8, 1e-9);
  EXPECT_NEAR(coreyoffset[0], 10.0, 1e-9);
  EXPECT_NEAR(dieareax[0], coreareax[0] + 9.6, 1e-9);
  ASSERT_EQ(run("initialise_floorplan -corewidth 300 -coreheight 200 -dietocoreoffset {5.13 5.13} -exactcore").status,
            TCL_OK);
  EXPECT_EQ(geometry(), "300.0000 200.0000 5.1300 5.1300 310.2600 210.2600 2");
  EXPECT_NEAR(coreutilisation, area / 60000, 1e-12);
}

// A core asked for at a utilisation near 100 % holds its cells: where rounding to the nearest
// site and row would leave it smaller than the cells, one side or both are taken up instead, so
// that each side is less than one site or row from what the utilisation gives.
TEST_F(FloorplanInit, NearlyFullCoreHoldsItsCells) {
  load_adder();
  const double area = cell_area(TALVO_SOURCE_DIR "/examples/adder_osu018.v");
  int grown = 0;
  for (double aspect : {1.0, 0.5, 2.0, 1.3}) {
    for (int tenth = 990; tenth <= 1000; ++tenth) {
      const double u = tenth / 10.0;
      const std::string args = "-utilisation " + std::to_string(u) + " -aspectratio " + std::to_string(aspect);
      const Result r = run("initialise_floorplan " + args);
      ASSERT_EQ(r.status, TCL_OK) << args << "\n" << r.out;
      EXPECT_GE(coreareax[0] * coreareay[0], area * (1 - 1e-12)) << args;
      EXPECT_LE(coreutilisation, 1.0 + 1e-12) << args;
      const double w = std::sqrt(aspect * area / (u / 100)), h = w / aspect;
      EXPECT_LT(std::fabs(coreareax[0] - w), 0.8 + 1e-9) << args;
      EXPECT_LT(std::fabs(coreareay[0] - h), 10 + 1e-9) << args;
      if (coreareax[0] != std::round(w / 0.8) * 0.8 || coreareay[0] != std::round(h / 10) * 10) ++grown;
    }
  }
  EXPECT_GT(grown, 0) << "no case needed the larger core: the cases do not reach the rounding";
}

TEST_F(FloorplanInit, RefusalsChangeNothing) {
  load_adder();
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const std::string before = geometry();
  const double utilisation = coreutilisation;
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"-corewidth 0 -coreheight 100", "ERROR: Core Width and Height must be greater than 0."},
      {"-corewidth 100 -coreheight 0 -exactcore", "ERROR: Core Width and Height must be greater than 0."},
      {"-utilisation 0 -aspectratio 1", "ERROR: Utilisation and Aspect Ratio must be greater than 0."},
      // A core smaller than its cells could never be placed.
      {"-utilisation 170 -aspectratio 1", "ERROR: Utilisation 170% is above 100%: the cells would not fit in the core."},
      {"-utilisation 100.5 -aspectratio 1", "ERROR: Utilisation 100.5% is above 100%"},
      {"-utilisation 1e6 -aspectratio 1", "is above 100%"},
      {"-corewidth 100 -utilisation 70", "wrong # args"},
      {"-corewidth 100 -coreheight 100 -utilisation 70 -aspectratio 1", "wrong # args"},
      {"-corewidth -5 -coreheight 100", "wrong # args"},
      {"-utilisation 70 -aspectratio 1 -dietocoreoffset {1}", "wrong # args"},
      {"-utilisation x -aspectratio 1", "ERROR: TCL Error reading utilisation parameter"},
      {"-utilisation 70 -aspectratio 1 -dietocoreoffset {1 y}", "ERROR: TCL Error reading dievoffsetvalue coordinate"},
      {"-corewidth 0.3 -coreheight 100", "ERROR: Core Area cannot be Covered Horizontally by Site core."},
      {"-corewidth 100 -coreheight 4", "ERROR: Core Area cannot be Covered Vertically by Site core Rows."},
      // Numbers that are not finite, or outside their range: a whose die would not be a finite number.
      {"-utilisation 1000 -aspectratio 1", "ERROR: Utilisation 1000% is above 100%"},
      {"-utilisation inf -aspectratio 1", "ERROR: TCL Error reading utilisation parameter"},
      {"-utilisation 70 -aspectratio nan", "ERROR: TCL Error reading aspect parameter"},
      {"-corewidth 1e400 -coreheight 100", "ERROR: TCL Error reading corewidth parameter"},
      {"-corewidth 100 -coreheight inf", "ERROR: TCL Error reading coreheight parameter"},
      {"-utilisation 70 -aspectratio 1 -dietocoreoffset {inf 0}", "ERROR: TCL Error reading diehoffsetvalue coordinate"},
      {"-utilisation 70 -aspectratio 1 -dietocoreoffset {0 -inf}", "ERROR: TCL Error reading dievoffsetvalue coordinate"},
      {"-corewidth 100 -coreheight 100 -dietocoreoffset {1e308 0}", "wrong # args"},
      // A core so large that the cells fill almost none of it.
      {"-corewidth 1e9 -coreheight 1e9", "ERROR: Invalid Utilisation! Cannot Initialise Floorplan"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("initialise_floorplan ") + c.args);
    EXPECT_EQ(r.status, TCL_ERROR) << c.args;
    EXPECT_NE((r.out + result()).find(c.message), std::string::npos) << c.args << "\n" << r.out << result();
    EXPECT_EQ(geometry(), before) << c.args;
    EXPECT_EQ(coreutilisation, utilisation) << c.args;
  }
}

TEST_F(FloorplanInit, BigDesignInitialisesQuickly) {
  const std::string big = big_osu018_netlist();
  if (big.empty()) GTEST_SKIP() << "the shared EPFL big netlist is absent";
  use_osu();
  ASSERT_EQ(load_file(big).status, TCL_OK);
  const double t0 = thread_cpu_seconds();
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  EXPECT_LT(thread_cpu_seconds() - t0, cpu_bound(0.5));
  const double area = cell_area(big);
  EXPECT_NEAR(topmodulearea[0], area, 1e-6 * area);
  EXPECT_DOUBLE_EQ(coreareax[0], std::round(std::sqrt(area / 0.7) / 0.8) * 0.8);
  EXPECT_DOUBLE_EQ(coreareay[0], std::round(std::sqrt(area / 0.7) / 10) * 10);
}

}  // namespace
