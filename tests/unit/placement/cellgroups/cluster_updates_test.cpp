// Reshaping clusters (fit tests and updates over every group), origins from centroids, the move
// intervals of the optimisers, the spiral, nearest members and member locks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "../../netlist/netlist_test_util.h"
#include "../../console_text.h"
#include "cellgroup_fixture.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_move_selection.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/cluster_updates.h"

namespace {

TEST(ClusterMoveSelection, IntervalsStartEqualAndFollowTheGains) {
  std::vector<int> w, p;
  init_intervals(7, w, p);
  EXPECT_EQ(w, std::vector<int>(7, 14));
  EXPECT_EQ(p, (std::vector<int>{0, 14, 28, 42, 56, 70, 84}));
  init_intervals(3, w, p);
  EXPECT_EQ(p, (std::vector<int>{0, 33, 66}));
  // Every roll lands in the interval that holds it.
  srand(7);
  std::vector<int> seen(3, 0);
  for (int i = 0; i < 300; ++i) ++seen[size_t(interval_roll(3, p))];
  for (int c : seen) EXPECT_GT(c, 60);
  struct Case {
    std::vector<double> gains;
    std::vector<int> widths;
    bool message;
  };
  const Case cases[] = {
      {{0, 0}, {50, 50}, false},      // gains below 1: unchanged
      {{3, 1}, {63, 38}, false},      // 37.5 rounds away from zero: total 101
      {{0, 5, 0, 0, 0, 0, 0}, {7, 57, 7, 7, 7, 7, 7}, false},
      {std::vector<double>(30, 1.0), std::vector<int>(30, 3), true},  // 30 x 3 = 90: reported, kept
  };
  for (const Case& k : cases) {
    init_intervals(int(k.gains.size()), w, p);
    const std::string out = captured([&] { adjust_intervals(int(k.gains.size()), w, p, k.gains); });
    EXPECT_EQ(w, k.widths);
    for (size_t i = 0; i + 1 < w.size(); ++i) EXPECT_EQ(p[i + 1], p[i] + w[i]);
    EXPECT_EQ(out.find("ERROR: Sum of Intervals Out of Bounds") != std::string::npos, k.message) << out;
  }
}

TEST(ClusterMoveSelection, GainsPrintouts) {
  const std::string seven = captured([] { dump_opt_phasei_gains(7, {1, 2, 3, 4, 5, 6, 7.25}); });
  EXPECT_TRUE(contains(seven, "Cluster Move (0): Gain = 1.000\n")) << seven;
  EXPECT_TRUE(contains(seven, "Cluster RxC Restructuring (6): Gain = 7.250\n")) << seven;
  EXPECT_EQ(without_colour(captured([] { dump_opt_phasei_gains(2, {1, 2}); })),
            "ERROR: size should be 7 for Phase I Placement Optimisation.\n");
  EXPECT_TRUE(contains(captured([] { dump_opt_intra_gains(2, {1, 2}); }), "Intra-Cluster Row/Column Swap (1): Gain = 2.000"));
  EXPECT_EQ(without_colour(captured([] { dump_opt_intra_gains(7, {1, 2, 3, 4, 5, 6, 7}); })),
            "ERROR: size should be 2 for intra-cluster Placement Optimisation.\n");
}

TEST(ClusterMoveSelection, SquareSpiral) {
  const std::pair<int, int> expected[] = {{1, 0},  {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1},
                                          {1, 1},  {2, 1},  {2, 0},  {2, -1},  {2, -2}, {1, -2}};
  for (uint64_t n = 1; n <= 13; ++n) {
    int dx = 9, dy = 9;
    spiral(n, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), expected[n - 1]) << n;
  }
  const std::pair<uint64_t, std::pair<int, int>> later[] = {{16, {-2, -2}}, {20, {-2, 2}}, {25, {3, 2}}};
  for (const auto& [n, xy] : later) {
    int dx = 0, dy = 0;
    spiral(n, dx, dy);
    EXPECT_EQ(std::make_pair(dx, dy), xy) << n;
  }
  // Each step moves one unit and no place repeats.
  std::set<std::pair<int, int>> places{{0, 0}};
  int px = 0, py = 0;
  for (uint64_t n = 1; n < 2000; ++n) {
    int dx = 0, dy = 0;
    spiral(n, dx, dy);
    EXPECT_EQ(std::abs(dx - px) + std::abs(dy - py), 1) << n;
    EXPECT_TRUE(places.insert({dx, dy}).second) << n;
    px = dx;
    py = dy;
  }
  int dx = 5, dy = 6;
  spiral(0, dx, dy);
  EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(5, 6));
}

class ClusterUpdates : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kDesignData + "cellgroups/register_names.v");
    const Result f = run("initialise_floorplan -utilisation 30 -aspectratio 1");
    ASSERT_EQ(f.status, TCL_OK) << f.out;
    // A cluster of three groups of four: P at level 0, two relatives below it.
    group({"p_reg_0_", "p_reg_1_", "p_reg_2_", "p_reg_3_"}, 1, "P", 0);
    group({"pi0_g", "pi1_g", "pi2_g", "pi3_g"}, 2, "Q", 1);
    group({"px0_g", "px1_g", "px2_g", "px3_g"}, 3, "X", 2);
    ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
    ASSERT_EQ(groups().size(), 3u);
    for (cellgroup_record& g : plmodule(0, top()).cellgroups) {
      g.rows = g.columns = 2;
      g.xstride = 12;
      g.ystride = 1;
    }
    get_cellgroup_container_box(top(), 0, boxrow, boxx, boxwidth, rowsinbox);
  }
  void group(const std::vector<std::string>& cells, int id, const std::string& name, int parent) {
    std::string list;
    for (const std::string& c : cells) list += "register_names/" + c + " ";
    std::string command = "create_cellgroup -module register_names -groupid " + std::to_string(id) + " -groupname " + name;
    if (parent) command += " -parentgroupid " + std::to_string(parent);
    const Result r = run(command + " {" + list + "}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  cellgroup_record& g(size_t i) { return plmodule(0, top()).cellgroups[i]; }
  int boxrow = 0, rowsinbox = 0;
  double boxx = 0, boxwidth = 0;
};

TEST_F(ClusterUpdates, OrganisationStridesAndSwapsReachEveryGroup) {
  EXPECT_EQ(check_cluster_RC_organisation_is_valid(top(), 0, 2, 2, 0), 1);
  g(2).columns = 4;
  EXPECT_EQ(check_cluster_RC_organisation_is_valid(top(), 0, 2, 2, 0), 0);  // the root matches, a relative not
  update_cluster_RC(top(), 0, 1, 4, 0);
  EXPECT_EQ(check_cluster_RC_organisation_is_valid(top(), 0, 1, 4, 0), 1);
  update_cluster_xystrides(top(), 0, 3, 0, 20.0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g(i).xstride, 20.0);
    EXPECT_EQ(g(i).ystride, 3);
  }
  std::vector<std::vector<hashref>> before;
  for (size_t i = 0; i < 3; ++i) before.push_back(g(i).members);
  update_cluster_swap_cells(top(), 0, 0, 3, 0);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g(i).members[0], before[i][3]);
    EXPECT_EQ(g(i).members[3], before[i][0]);
    EXPECT_EQ(g(i).members[1], before[i][1]);
  }
}

// The stride fit tests every group at the root's origin x with its own widest cell, so a wide
// relative fails where the root alone would fit.
TEST_F(ClusterUpdates, FitsTestEveryGroupWithItsOwnWidestCell) {
  double h = 0;
  const double Wp = cellgroup_column_width(g(0), h, 0);  // flip-flops
  const double Wq = cellgroup_column_width(g(1), h, 0);  // small gates
  ASSERT_GT(Wp, Wq);
  const double Wt = Wp;
  // Widest extent at origin 0: C x W + (C - 1) x (xs - Wt).
  const double rootextent = 2 * Wp + (12 - Wt);
  EXPECT_EQ(check_cluster_xystrides_update(top(), 0, 0, boxrow, rowsinbox, 0, boxx, rootextent, 12, Wt, 2, 2, 1, 0), 1);
  EXPECT_EQ(check_cluster_xystrides_update(top(), 0, 0, boxrow, rowsinbox, 0, boxx, rootextent - 0.01, 12, Wt, 2, 2,
                                           1, 0),
            0);
  // A relative of wider cells than the root fails on its own extent.
  const double relativeextent = 2 * Wq + (12 - Wt);
  EXPECT_EQ(check_cluster_xystrides_update(top(), 1, 0, boxrow, rowsinbox, 0, boxx, relativeextent, 12, Wt, 2, 2, 1, 0),
            0);  // group 1's relative (X) is wider than group 1
  // Rows: origin y + R x y stride within the box.
  EXPECT_EQ(check_cluster_RC_update(top(), 0, rowsinbox - 2, boxrow, rowsinbox, 0, boxx, boxwidth, 12, Wt, 2, 2, 1, 0), 1);
  EXPECT_EQ(check_cluster_RC_update(top(), 0, rowsinbox - 1, boxrow, rowsinbox, 0, boxx, boxwidth, 12, Wt, 2, 2, 1, 0), 0);
}

TEST_F(ClusterUpdates, OriginMovesShiftTheRelativesAndTestTheirSign) {
  g(0).originx = 10;
  g(0).originy = 2;
  g(1).originx = 30;
  g(1).originy = 3;
  g(2).originx = 50;
  g(2).originy = 4;
  double h = 0;
  const double Wt = cellgroup_column_width(g(0), h, 0);
  // Moving the root left by 40 puts the relatives at -10 and 10: the first is negative.
  EXPECT_EQ(check_cluster_origin_update(top(), 0, 2, 2, boxrow, 10, -30, boxx, boxwidth, 12, Wt, rowsinbox, 2, 2, 1, 0),
            0);
  // By 5 it fits; the update writes the root and shifts the others.
  EXPECT_EQ(check_cluster_origin_update(top(), 0, 2, 3, boxrow, 10, 5, boxx, boxwidth, 12, Wt, rowsinbox, 2, 2, 1, 0), 1);
  update_cluster_origin(top(), 0, 2, 3, boxrow, 10, 5, boxx, boxwidth, 12, Wt, rowsinbox, 2, 2, 1, 0);
  EXPECT_EQ(g(0).originx, 5.0);
  EXPECT_EQ(g(0).originy, 3);
  EXPECT_EQ(g(1).originx, 25.0);
  EXPECT_EQ(g(1).originy, 4);
  EXPECT_EQ(g(2).originx, 45.0);
  EXPECT_EQ(g(2).originy, 5);
  // With pre-placement boxes only the root's box is tested: a shift that makes the relatives
  // negative passes.
  init_module_cellgroups_preplacementBBs(0);
  ASSERT_EQ(plmodule(0, top()).cellgrouppreplacementBBs.size(), 3u);
  EXPECT_EQ(check_cluster_origin_update(top(), 0, 3, 3, boxrow, 5, 0, boxx, boxwidth, 12, Wt, rowsinbox, 2, 2, 1, 0), 1);
  // A second set-up refuses and keeps the boxes.
  plmodule(0, top()).cellgrouppreplacementBBs[0].width = 7;
  EXPECT_TRUE(contains(without_colour(captured([] { init_module_cellgroups_preplacementBBs(0); })),
                       "ERROR: Cell Group Pre-Placement BBs already exist."));
  EXPECT_EQ(plmodule(0, top()).cellgrouppreplacementBBs[0].width, 7.0);
  clear_module_cellgroups_preplacementBBs(0);
}

TEST_F(ClusterUpdates, NearestMembersAndLocks) {
  cellgroup_record& p = g(0);
  p.originx = 8;
  p.originy = 1;
  const double sh = plsite.height;
  // Left of and below the array: member 0; far right on the top array row: the last member.
  EXPECT_EQ(get_nearest_plmodule_cellgroup_member_to_x_y(top(), 0, 0, 0, 0), 0u);
  EXPECT_EQ(get_nearest_plmodule_cellgroup_member_to_x_y(top(), 0, 0, 1e6, coreyoffset[0] + (boxrow + 2) * sh), 3u);
  EXPECT_EQ(get_nearest_plmodule_cellgroup_member_to_x_y(top(), 0, 0, boxx + 8 + 12, coreyoffset[0] + (boxrow + 1) * sh),
            1u);
  init_plmodulesgroupslock(0, 0);
  // Member 0 of a 2 x 2 array: right of it first.
  EXPECT_EQ(get_nearest_unlocked_group_member_to_memberindex(top(), 0, 0, 0), 1);
  (*plmodulehashgroupslock[0])[top()][0][1] = 1;
  EXPECT_EQ(get_nearest_unlocked_group_member_to_memberindex(top(), 0, 0, 0), 3);  // spiral (1, -1): row up
  (*plmodulehashgroupslock[0])[top()][0][3] = 1;
  (*plmodulehashgroupslock[0])[top()][0][2] = 1;
  int64_t found = 0;
  const std::string out = without_colour(captured([&] { found = get_nearest_unlocked_group_member_to_memberindex(top(), 0, 0, 0); }));
  EXPECT_EQ(found, -1);
  EXPECT_TRUE(contains(out, "WARNING: Could not identify Nearest, Unlocked group member, for Group P, Member Index 0"))
      << out;
  clear_plmodulesgroupslock(0);
  EXPECT_FALSE(plmodulehashgroupslock[0]);
  // A 1 x 1 group has no other member to offer.
  p.rows = p.columns = 1;
  EXPECT_EQ(get_nearest_unlocked_group_member_to_memberindex(top(), 0, 0, 0), -1);
}

}  // namespace
