// The initial (Phase I) placement of the clusters through cluster_initial_place: every member
// where its group's array puts it, no grouped cells overlapping, one shape per cluster, the same
// placement for the same random sequence, and the prior placement back when every trial fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "cellgroup_fixture.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_phase1.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/cluster_primitives.h"

namespace {

class ClusterPhaseI : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kDesignData + "cellgroups/regbank.v");
    prepare();
  }
  void TearDown() override {
    level0intersectioniterationlimit = 1;
    centroidrowspan = 1;  // the placement sets it for every relative group
    CellGroupSession::TearDown();
  }
  void prepare() {
    const Result f = run("initialise_floorplan -utilisation 35 -aspectratio 1");
    ASSERT_EQ(f.status, TCL_OK) << f.out;
    const Result e = run("extract_cellgroups -ffname DFF");
    ASSERT_EQ(e.status, TCL_OK) << e.out;
  }
  double width(hashref c) {
    const hashref lc = design[0].components[c].libcell;
    return get_libcell(lc.bucket, lc.slot)->width;
  }
  // Every grouped member's corner, by name.
  std::map<std::string, std::pair<double, double>> positions() {
    std::map<std::string, std::pair<double, double>> out;
    for (const cellgroup_record& g : groups())
      for (hashref m : g.members) out[design[0].components.name(m)] = {design[0].components[m].x, design[0].components[m].y};
    return out;
  }
  // Fifty random tries for each cluster root: one try, the built-in, fails too often in a
  // core this small to test anything but the failure.
  Result place(unsigned seed, int trials = 5) {
    EXPECT_EQ(run("set_cluster_place_level0intersectioniterationlimit 50").status, TCL_OK);
    srand(seed);
    return run("cluster_initial_place -trials " + std::to_string(trials));
  }
};

TEST_F(ClusterPhaseI, MembersStandInTheirArraysWithoutOverlaps) {
  const Result r = place(1);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Initial Clustered Placement Trial 0")) << r.out;
  EXPECT_TRUE(contains(r.out, "Successfully Placed!")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Initial Clustered Placement Complete.")) << r.out;
  EXPECT_EQ(placementstate[0], 3);
  const double sw = plsite.width, sh = plsite.height;
  int boxrow = 0, rowsinbox = 0;
  double boxx = 0, boxwidth = 0;
  get_cellgroup_container_box(top(), 0, boxrow, boxx, boxwidth, rowsinbox);
  std::map<long, std::vector<std::pair<double, double>>> byrow;  // y in rows -> (x, width)
  for (uint64_t gi = 0; gi < groups().size(); ++gi) {
    const cellgroup_record& g = groups()[gi];
    ASSERT_GE(g.columns, 1) << g.name;
    const int64_t root = get_cellgroup_cluster_parent(gi, top(), 0);
    ASSERT_GE(root, 0);
    const cellgroup_record& rg = groups()[size_t(root)];
    EXPECT_EQ(g.rows, rg.rows) << g.name;
    EXPECT_EQ(g.columns, rg.columns) << g.name;
    EXPECT_EQ(g.xstride, rg.xstride) << g.name;
    EXPECT_EQ(g.ystride, rg.ystride) << g.name;
    for (size_t i = 0; i < g.members.size(); ++i) {
      const ComponentRec& c = design[0].components[g.members[i]];
      const double x = sw * std::round((boxx + g.originx + double(i % size_t(g.columns)) * g.xstride) / sw);
      const long row = boxrow + g.originy + long(i / size_t(g.columns)) * g.ystride;
      EXPECT_NEAR(c.x, x, 1e-9) << g.name << " member " << i;
      EXPECT_NEAR(c.y, coreyoffset[0] + double(row) * sh, 1e-9) << g.name << " member " << i;
      EXPECT_GE(c.x, boxx - 1e-9);
      EXPECT_LE(c.x + width(g.members[i]), boxx + boxwidth + sw / 2 + 1e-9);
      byrow[row].push_back({c.x, width(g.members[i])});
    }
  }
  for (auto& [row, cells] : byrow) {
    std::sort(cells.begin(), cells.end());
    for (size_t i = 1; i < cells.size(); ++i)
      EXPECT_LE(cells[i - 1].first + cells[i - 1].second, cells[i].first + 1e-9) << "row " << row;
  }
}

TEST_F(ClusterPhaseI, TheSameSeedGivesTheSamePlacement) {
  ASSERT_EQ(place(4).status, TCL_OK);
  const auto first = positions();
  // A fresh load: the centroids read the members' present coordinates.
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  load_osu_design(kDesignData + "cellgroups/regbank.v");
  prepare();
  ASSERT_EQ(place(4).status, TCL_OK);
  EXPECT_EQ(positions(), first);
}

TEST_F(ClusterPhaseI, FailedTrialsPutThePriorPlacementBack) {
  ASSERT_EQ(place(1).status, TCL_OK);
  const auto before = positions();
  // The core blocked whole: no trial can place anything.
  ASSERT_EQ(run("create_placement_blockage -bbox {0 0 1000 1000}").status, TCL_OK);
  const Result r = place(2, 2);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "INFO: Initial Clustered Placement Trial 1")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Reverting to Prior Placement Data.")) << r.out;
  EXPECT_EQ(placementstate[0], 3);
  EXPECT_EQ(positions(), before);
}

TEST_F(ClusterPhaseI, Refusals) {
  struct Case {
    std::string command, line;
  };
  const Case cases[] = {
      {"cluster_initial_place -trials 0", "INFO: Specified Number of Trials is Negative or Zero!"},
      {"cluster_initial_place -trials x", "ERROR: TCL Error reading trials parameter"},
      {"cluster_initial_place -trials 2 -incremental", "Unknown switch -incremental"},
      {"cluster_initial_place -trials 2 extra", "wrong # args"},
      {"cluster_initial_place -non-incremental x", "wrong # args"},
  };
  for (const Case& k : cases) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command;
    EXPECT_TRUE(contains(r.out + result(), k.line)) << k.command << ": " << r.out << result();
    EXPECT_NE(result(), "") << k.command << ": the failure does not say why";
  }
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result r = run("cluster_initial_place -trials 1");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Module Groups do NOT exist! You must Extract Groups before running Initial "
                              "Clustered Placement."))
      << r.out;
}

// Constraints that no trial can meet: y-stride bounds upside down are refused before any trial;
// a shape taller than the core fails every trial, and from a placed design the placement before
// comes back whole.
TEST_F(ClusterPhaseI, ConstraintsNoTrialCanMeet) {
  const std::string group = "-module regbank -groupid 1 ";
  ASSERT_EQ(run("set_group_placement_constraint " + group + "-R 1 -C 4 -originbounds {0 50 0 5} -stridebounds {10 20 4 2}")
                .status,
            TCL_OK);
  Result r = run("cluster_initial_place -trials 1");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Invalid Cell Groups Placement Constraints.")) << r.out;
  EXPECT_EQ(placementstate[0], 0);
  ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
  ASSERT_EQ(place(1).status, TCL_OK);
  const auto before = positions();
  ASSERT_EQ(run("set_cluster_place_initialplacementtype 0").status, TCL_OK);
  ASSERT_EQ(run("set_group_placement_constraint " + group + "-R 40 -C 1 -originbounds {0 50 0 5} -stridebounds {10 20 1 2}")
                .status,
            TCL_OK);
  r = place(2, 2);
  EXPECT_EQ(r.status, TCL_ERROR);
  const std::string line = "ERROR: Group " + groups()[0].name +
                           ": (R x C) = (40 x 1) cannot fit within Module BB. Please appropriately Re-Initialise the "
                           "Floorplan.";
  size_t lines = 0;
  for (size_t at = r.out.find(line); at != std::string::npos; at = r.out.find(line, at + 1)) ++lines;
  EXPECT_EQ(lines, 2u) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Phase I - Initial Placement Failed.")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Reverting to Prior Placement Data.")) << r.out;
  EXPECT_EQ(placementstate[0], 3);
  EXPECT_EQ(positions(), before);
  ASSERT_EQ(run("set_cluster_place_initialplacementtype 1").status, TCL_OK);
  // Only a whole cluster goes, by its level-0 group.
  for (uint64_t g = 0; g < groups().size(); ++g)
    if (groups()[g].level > 0) {
      const std::string name = groups()[g].name;
      r = run("remove_cellgroup -module regbank -groupid " + std::to_string(g + 1));
      EXPECT_EQ(r.status, TCL_ERROR);
      EXPECT_TRUE(contains(r.out, "ERROR: Only entire Clusters, specified by Level 0 Groups may be removed. Group " +
                                      name + " is not a Cluster!"))
          << r.out;
      break;
    }
}

TEST_F(ClusterPhaseI, ClusterReportsAndNearestMember) {
  ASSERT_EQ(place(1).status, TCL_OK);
  Result r = run("report_cluster_cellgroups -flatsortedgroupid 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Level 0 Group ")) << r.out;
  EXPECT_TRUE(contains(r.out, "Group Index 1 : ")) << r.out;
  r = run("report_cluster_cellgroups -module regbank -groupid 99");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Invalid Group ID 99!")) << r.out;
  r = run("compute_nearest_cellgroup_member_to_x_y -module regbank -groupid 1 -coordinate {1 1}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Group 1 - Group Name: " + groups()[0].name + ", Member Index 0.")) << r.out;
  r = run("compute_nearest_cellgroup_member_to_x_y -module regbank -groupid 1 -coordinate {1 0}");
  EXPECT_TRUE(contains(r.out, "ERROR: Specified x and y coordinates must be positive!")) << r.out;
  r = run("compute_nearest_cellgroup_member_to_x_y -module regbank -groupid 1 -coordinate {1}");
  EXPECT_EQ(r.status, TCL_ERROR);
  const size_t before = groups().size();
  r = run("remove_cellgroup -module regbank -groupid 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Removing Module regbank, Cluster ")) << r.out;
  EXPECT_LT(groups().size(), before);
}

// A relative group is placed round the groups of its cluster that stand somewhere: one not placed
// yet (on a fresh load at the origin) does not count, and with none placed the root's own block
// is the centre.
TEST_F(ClusterPhaseI, TheCentroidCountsPlacedGroupsOnly) {
  ASSERT_EQ(place(1).status, TCL_OK);
  const phase1_box box = get_phase1_module_box(top(), 0);
  auto centre = [&](uint64_t g) {
    const hashref m = groups()[g].members[0];
    return std::make_pair(design[0].components[m].x + width(m) / 2,
                          design[0].components[m].y + plsite.height / 2);
  };
  bool tested = false;
  for (uint64_t root = 0; root < groups().size() && !tested; ++root) {
    if (groups()[root].level != 0 || groups()[root].relatives.empty()) continue;
    const uint64_t relative = groups()[root].relatives[0];
    const auto r = centre(root), q = centre(relative);
    double x = 0, y = 0;
    EXPECT_GE(phase1_cluster_centroid(top(), root, box, x, y, 0), 2u);
    // Every group of the cluster out but these two: their mean.
    std::vector<uint64_t> others;
    for (uint64_t g = 0; g < groups().size(); ++g)
      if (g != root && g != relative && get_cellgroup_cluster_parent(g, top(), 0) == int64_t(root)) others.push_back(g);
    for (uint64_t g : others) unplace_group(top(), g, stored_group_placement_params(top(), g, 0), 0);
    EXPECT_EQ(phase1_cluster_centroid(top(), root, box, x, y, 0), 2u);
    EXPECT_NEAR(x, (r.first + q.first) / 2, 1e-9);
    EXPECT_NEAR(y, (r.second + q.second) / 2, 1e-9);
    // The relative unplaced too: the root alone, not halfway to the origin.
    unplace_group(top(), relative, stored_group_placement_params(top(), relative, 0), 0);
    EXPECT_EQ(phase1_cluster_centroid(top(), root, box, x, y, 0), 1u);
    EXPECT_NEAR(x, r.first, 1e-9);
    EXPECT_NEAR(y, r.second, 1e-9);
    // Nothing placed: the middle of the root's block.
    const cellgroup_record& L = groups()[root];
    unplace_group(top(), root, stored_group_placement_params(top(), root, 0), 0);
    EXPECT_EQ(phase1_cluster_centroid(top(), root, box, x, y, 0), 0u);
    double h = 0;
    const double w = phase1_array_width(L.columns, L.xstride, cellgroup_column_width(L, h, 0));
    EXPECT_NEAR(x, box.x + L.originx + w / 2, 1e-9);
    EXPECT_NEAR(y, coreyoffset[0] + (box.row + L.originy + L.rows * L.ystride / 2.0) * plsite.height, 1e-9);
    tested = true;
  }
  EXPECT_TRUE(tested) << "no cluster with relative groups";
}

// The member-centroid strides give each member at least its share of the cluster's cell area (a
// y stride rounded down to whole rows left the block too small for its relative groups), and the
// array width is C - 1 strides and the widest member.
TEST_F(ClusterPhaseI, StridesHoldTheClusterArea) {
  ASSERT_EQ(place(3).status, TCL_OK);
  int tested = 0;
  for (uint64_t g = 0; g < groups().size(); ++g) {
    const cellgroup_record& L = groups()[g];
    if (L.level != 0 || L.members.size() < 2) continue;
    const double share = get_cluster_tree_area(g, top(), 0) / clusterutil / double(L.members.size());
    EXPECT_GE(L.xstride * L.ystride * plsite.height, share - 1e-6) << L.name;
    ++tested;
  }
  EXPECT_GT(tested, 0);
  struct Case {
    int C;
    double stride, widest, width;
  };
  for (const Case& c : {Case{3, 10, 4, 24}, Case{1, 10, 4, 4}, Case{2, 6.4, 6.4, 12.8}, Case{0, 10, 4, 0}})
    EXPECT_DOUBLE_EQ(phase1_array_width(c.C, c.stride, c.widest), c.width) << c.C;
}

}  // namespace

namespace {

// A cluster walk lists each group once, in depth-first relative order, and the tree's depth, area
// and centroid count each group once, even when a relative list repeats a group or names an
// ancestor (the walks recursed for ever).
TEST_F(ClusterPhaseI, ClusterWalksEndOnLoopingRelatives) {
  uint64_t root = groups().size();
  for (uint64_t g = 0; g < groups().size() && root == groups().size(); ++g)
    if (groups()[g].level == 0 && !groups()[g].relatives.empty()) root = g;
  ASSERT_LT(root, groups().size());
  std::vector<uint64_t> tree;
  get_cluster_cellgroups(root, top(), tree, 0);
  ASSERT_GE(tree.size(), 2u);
  std::vector<cellgroup_record>& all = plmodule(0, top()).cellgroups;
  const uint64_t relative = all[root].relatives[0];
  const std::vector<uint64_t> kept = all[relative].relatives;
  const uint64_t depth = get_cluster_tree_depth(root, top(), 0);
  const double area = get_cluster_tree_area(root, top(), 0);
  double cx = 0, cy = 0;
  const uint64_t placed = get_cluster_tree_centroid(root, top(), cx, cy, 0);
  all[relative].relatives.push_back(root);
  all[relative].relatives.push_back(relative);
  all[root].relatives.push_back(relative);
  std::vector<uint64_t> walked{99999};  // appended to
  get_cluster_cellgroups(root, top(), walked, 0);
  // The tree measures too end, each group counted once, as on the true tree.
  EXPECT_EQ(get_cluster_tree_depth(root, top(), 0), depth);
  EXPECT_EQ(get_cluster_tree_area(root, top(), 0), area);
  double lx = 0, ly = 0;
  EXPECT_EQ(get_cluster_tree_centroid(root, top(), lx, ly, 0), placed);
  EXPECT_EQ(lx, cx);
  EXPECT_EQ(ly, cy);
  all[relative].relatives = kept;
  all[root].relatives.pop_back();
  walked.erase(walked.begin());
  EXPECT_EQ(walked, tree);
  EXPECT_EQ(get_cluster_groups(root, top(), 0), tree);
}

// A group of one member is placed by the member-centroid search: its y stride spans the member's
// row (a stride of 0 is below every member's row span, so the check refused every place).
TEST_F(ClusterPhaseI, SingleMemberGroupsArePlaced) {
  const std::vector<std::string> cells = member_names(0);
  ASSERT_GE(cells.size(), 3u);
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result one = run("create_cellgroup -module regbank -groupid 1 -groupname S {{" + cells[0] + "}}");
  ASSERT_EQ(one.status, TCL_OK) << one.out;
  const Result two =
      run("create_cellgroup -module regbank -groupid 2 -groupname T {{" + cells[1] + "} {" + cells[2] + "}}");
  ASSERT_EQ(two.status, TCL_OK) << two.out;
  ASSERT_EQ(initialplacementtype, 1);
  const Result r = place(1, 1);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Group 1 (1/2) Successfully Placed!")) << r.out;
  EXPECT_EQ(groups()[0].rows * groups()[0].columns, 1);
  EXPECT_GE(groups()[0].ystride, 1);
}

}  // namespace

namespace {

// picorv32 in a 70 % core (its register banks grown into clusters of up to 32-member groups): the
// member-centroid blocks stay near their clusters' cell area, so that the roots find room and the
// relative groups fit beside their roots. With the rows rounded up to whole rows the blocks took
// 1.8 times the cell area, two thirds of the core, and every trial failed.
class ClusterPhaseIRiscv : public CellGroupSession {};

TEST_F(ClusterPhaseIRiscv, BlocksHoldTheirClustersWithoutDoublingThem) {
  load_osu_design(TALVO_SOURCE_DIR "/examples/picorv32/picorv32_osu018.v");
  for (const char* s : {"initialise_floorplan -utilisation 70 -aspectratio 1", "set_groupsmaxsize 32",
                        "extract_cellgroups -ffname DFF", "set_cluster_place_level0intersectioniterationlimit 50"}) {
    const Result r = run(s);
    ASSERT_EQ(r.status, TCL_OK) << s << "\n" << r.out.substr(0, 2000);
  }
  srand(1);
  const Result r = run("cluster_initial_place -trials 3");
  level0intersectioniterationlimit = 1;
  centroidrowspan = 1;
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  double blocks = 0, cells = 0;
  for (uint64_t g = 0; g < groups().size(); ++g) {
    const cellgroup_record& L = groups()[g];
    if (L.level != 0) continue;
    double h = 0;
    blocks += phase1_array_width(L.columns, L.xstride, cellgroup_column_width(L, h, 0)) * L.rows * L.ystride *
              plsite.height;
    cells += get_cluster_tree_area(g, top(), 0);
  }
  ASSERT_GT(cells, 0);
  EXPECT_LT(blocks / cells, 1.4);
}

// Bit slices on their array: each goes to the place nearest what it is wired to, rows by the
// wanted y, each row by the wanted x, unless the given order costs no more.
TEST(ClusterSliceOrder, SlicesTakeThePlacesTheirConnectionsWant) {
  struct Case {
    const char* what;
    int R, C;
    std::vector<double> x, y, w;
    std::vector<uint32_t> order;
  };
  // Places (0 + 10 (j mod C), 0 + 2 (j div C)).
  const std::vector<Case> cases = {
      {"reversed in one row", 1, 4, {30, 20, 10, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {3, 2, 1, 0}},
      {"rows by y, then x", 2, 3, {0, 10, 20, 20, 10, 0}, {2, 2, 2, 0, 0, 0}, {1, 1, 1, 1, 1, 1}, {5, 4, 3, 0, 1, 2}},
      {"already in place", 2, 3, {0, 10, 20, 0, 10, 20}, {0, 0, 0, 2, 2, 2}, {1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 4, 5}},
      // Slice 1 wants nothing: it sorts as the others' mean (x 15) and takes the middle.
      {"a slice without connections", 1, 3, {30, 99, 0}, {0, 0, 0}, {1, 0, 1}, {2, 1, 0}},
      // Five slices in 2 x 3: the top row holds the two that want the greatest y.
      {"a short last row", 2, 3, {5, 0, 10, 0, 20}, {9, 0, 9, 0, 0}, {1, 1, 1, 1, 1}, {1, 3, 4, 0, 2}},
      {"nothing wanted", 1, 3, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 2}},
      {"more slices than places", 1, 2, {9, 0, 1}, {0, 0, 0}, {1, 1, 1}, {0, 1, 2}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(order_cluster_slices(c.R, c.C, 0, 0, 10, 2, c.x, c.y, c.w), c.order) << c.what;
}

// A relative laid abreast of its root against the core's right side (ac97_ctrl: origin 167.77,
// seven columns 5.7 apart, members 0.76 wide, core 202.73) ends on the box's edge; the sum misses
// it by a rounding error, and the second Phase I refused the relative and failed.
TEST(ClusterArrayFit, AnArrayFlushWithTheBoxEdgeFits) {
  const double right = 167.77 + phase1_array_width(7, 5.7, 0.76);
  ASSERT_GT(right, 202.73);  // the rounding error itself
  EXPECT_TRUE(phase1_array_ends_inside(right, 202.73, 0.19));
  EXPECT_FALSE(phase1_array_ends_inside(202.73 + 0.19, 202.73, 0.19));
  EXPECT_FALSE(phase1_array_ends_inside(202.73 + 0.001, 202.73, 0.19));
}

}  // namespace
