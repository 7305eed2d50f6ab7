// The organisation and strides the placers give a cluster group: R x C from a member count and
// an aspect ratio, and the strides from the cell area, the utilisation and the site.
#include <gtest/gtest.h>

#include "cellgroup_fixture.h"
#include "../../netlist/netlist_test_util.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_shape.h"

namespace {

// Restores the shape parameters every test may change.
struct ShapeParameters {
  int special = specialRCconfiguration, minimum = minimumclusterstrides;
  double util = clusterutil, multiplier = groupaspectratiomultiplier;
  ~ShapeParameters() {
    specialRCconfiguration = special;
    minimumclusterstrides = minimum;
    clusterutil = util;
    groupaspectratiomultiplier = multiplier;
  }
};

TEST(ClusterShape, OptimalRowsAndColumns) {
  ShapeParameters keep;
  struct Case {
    int special;
    uint64_t n;
    double aspect;
    int R, C, result;
  };
  const Case cases[] = {
      {0, 12, 1.0, 3, 4, 1},  {0, 7, 1.0, 2, 4, 1},  {0, 5, 4.0, 1, 5, 1}, {0, 5, 0.25, 5, 1, 1},
      {0, 1, 1.0, 1, 1, 1},   {0, 1, 0.01, 1, 1, 1}, {0, 1, 100, 1, 1, 1}, {2, 6, 1.0, 1, 6, 2},
      {1, 6, 1.0, 6, 1, 1},   {0, 16, 1.0, 4, 4, 1}, {0, 13, 1.0, 3, 5, 1},
  };
  for (const Case& k : cases) {
    specialRCconfiguration = k.special;
    int R = -1, C = -1;
    EXPECT_EQ(get_optimal_RC(k.n, R, C, k.aspect), k.result) << k.n << " at " << k.aspect;
    EXPECT_EQ(R, k.R) << k.n << " at " << k.aspect;
    EXPECT_EQ(C, k.C) << k.n << " at " << k.aspect;
  }
}

// Every count up to 400 over a spread of aspect ratios: the chosen shape holds every member and
// wastes less than one row, or the call says it failed.
TEST(ClusterShape, ChosenShapesHoldTheMembers) {
  ShapeParameters keep;
  specialRCconfiguration = 0;
  for (uint64_t n = 1; n <= 400; ++n)
    for (double aspect : {0.05, 0.3, 1.0, 2.5, 9.0}) {
      int R = 0, C = 0, result = 0;
      const std::string out = captured([&] { result = get_optimal_RC(n, R, C, aspect); });
      EXPECT_EQ(out.find("R Violation") != std::string::npos, result == 0);
      ASSERT_GE(int64_t(R) * C, int64_t(n)) << n << " at " << aspect;
      if (result == 1) {
        EXPECT_GE(C, int64_t(R) * C - int64_t(n)) << n << " at " << aspect;
      }
    }
}

class ClusterStrides : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kDesignData + "cellgroups/register_names.v");
    const Result f = run("initialise_floorplan -utilisation 70 -aspectratio 1");
    ASSERT_EQ(f.status, TCL_OK) << f.out;
    const Result r = run("create_cellgroup -module register_names -groupid 1 -groupname P {register_names/p_reg_0_ "
                         "register_names/p_reg_1_ register_names/p_reg_2_ register_names/p_reg_3_}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    ASSERT_EQ(groups().size(), 1u);
  }
  struct Shape {
    int R = 0, C = 0, ystride = 0, toprow = 0;
    double xstride = 0, rightedge = 0;
  };
  Shape shape(double scale, int rows = 20) {
    Shape s;
    EXPECT_EQ(get_cluster_xystrides_RC_width_height_for_AR(top(), 0, rows, s.xstride, s.ystride, 1.0, scale, 100.0,
                                                           5.0, coreyoffset[0] + 30.0, s.R, s.C, s.rightedge,
                                                           s.toprow, 0),
              1);
    return s;
  }
  ShapeParameters keep_;
};

// Four 9.6 x 10 um flip-flops on 0.8 x 10 um sites, 2 x 2: the member pitch is the square root
// of 96 / utilisation, rounded to sites, never below the widest cell.
TEST_F(ClusterStrides, StridesFollowTheCellAreaAndUtilisation) {
  struct Case {
    double util;
    double xstride;
  };
  const Case cases[] = {{1.0, 9.6}, {2.0, 9.6}, {0.5, 13.6}};
  minimumclusterstrides = 1;
  for (const Case& k : cases) {
    clusterutil = k.util;
    const Shape s = shape(1.0);
    EXPECT_EQ(s.R, 2);
    EXPECT_EQ(s.C, 2);
    EXPECT_NEAR(s.xstride, k.xstride, 1e-9) << k.util;
    EXPECT_EQ(s.ystride, 1);
    EXPECT_NEAR(s.rightedge, 5.0 + 2 * 9.6 + (k.xstride - 9.6), 1e-9) << k.util;
    EXPECT_EQ(s.toprow, 3 + 2);
  }
}

TEST_F(ClusterStrides, TheRequestedScaleCountsOnlyWithoutMinimumStrides) {
  clusterutil = 0.5;
  minimumclusterstrides = 1;
  const Shape a = shape(0.5), b = shape(1.0);
  EXPECT_EQ(a.xstride, b.xstride);
  EXPECT_EQ(a.ystride, b.ystride);
  minimumclusterstrides = 0;
  // Half the scale: the x stride shrinks to the widest cell, the y stride doubles.
  const Shape c = shape(0.5);
  EXPECT_NEAR(c.xstride, 9.6, 1e-9);
  EXPECT_EQ(c.ystride, 2);
  // Fewer rows than the group's rows still gives finite strides.
  const Shape d = shape(0.5, 1);
  EXPECT_GE(d.xstride, 9.6);
  EXPECT_GE(d.ystride, 1);
}

}  // namespace
