// The moves of placed clusters: each leaves the cluster placed at what its records say, with no
// two cells of a row overlapping, or refuses; and the shapes the restructuring proposes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cellgroup_fixture.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/cellgroups/placement_snapshots.h"

namespace {

TEST(ClusterMoves, RestructuredShapes) {
  struct Case {
    int64_t R, C, n;
    bool addcolumn;
    int64_t r, c;
  };
  const Case cases[] = {{3, 3, 9, true, 2, 5}, {3, 3, 9, false, 5, 2}, {3, 4, 10, false, 4, 3},
                        {3, 4, 10, true, 2, 5}, {1, 4, 4, false, 2, 2}, {4, 1, 4, true, 2, 2}};
  for (const Case& k : cases) {
    int64_t r = 0, c = 0;
    restructured_shape(k.R, k.C, k.n, k.addcolumn, r, c);
    EXPECT_EQ(r, k.r) << k.R << "x" << k.C << " of " << k.n << (k.addcolumn ? " +column" : " +row");
    EXPECT_EQ(c, k.c) << k.R << "x" << k.C << " of " << k.n << (k.addcolumn ? " +column" : " +row");
  }
}

class PlacedClusters : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kDesignData + "cellgroups/regbank.v");
    ASSERT_EQ(run("initialise_floorplan -utilisation 20 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
    ASSERT_EQ(run("set_cluster_place_level0intersectioniterationlimit 50").status, TCL_OK);
    srand(3);
    const Result r = run("cluster_initial_place -trials 5");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  void TearDown() override {
    level0intersectioniterationlimit = 1;
    centroidrowspan = 1;
    CellGroupSession::TearDown();
  }
  // The first level-0 group with the given member count.
  uint64_t root_of_size(size_t n) {
    for (uint64_t g = 0; g < groups().size(); ++g)
      if (groups()[g].level == 0 && groups()[g].members.size() == n) return g;
    ADD_FAILURE() << "no cluster of " << n;
    return 0;
  }
  // Every row sorted and free of overlaps, and every cluster placed where its records say.
  void expect_consistent(const std::string& what) {
    for (size_t r = 0; r < rows[0].size(); ++r) {
      const auto& e = rows[0][r].elements;
      for (size_t i = 1; i < e.size(); ++i) EXPECT_LE(e[i - 1].x + e[i - 1].width, e[i].x + 1e-9) << what << " row " << r;
    }
    for (uint64_t g = 0; g < groups().size(); ++g)
      if (groups()[g].level == 0) {
        EXPECT_EQ(check_cluster_is_placed_no_parameters(top(), g, 0), 1) << what << " " << g;
      }
  }
};

// Each move either succeeds, leaving the cluster where its records say, or fails and is undone
// by the temporary snapshot, as the edit commands do it.
TEST_F(PlacedClusters, EachMoveLeavesThePlacementConsistent) {
  const uint64_t g = root_of_size(4);
  const std::vector<hashref> before = groups()[g].members;
  EXPECT_EQ(swap_two_cluster_cells(g, top(), 1, 0, 3, 0, 0), 0);
  EXPECT_EQ(groups()[g].members[0], before[3]);
  EXPECT_EQ(groups()[g].members[3], before[0]);
  expect_consistent("cell swap");
  struct Move {
    const char* name;
    int (*run)(uint64_t, hashref);
  };
  const Move moves[] = {
      {"compaction", [](uint64_t c, hashref m) { return compact_or_expand_cluster(c, m, 10, 0, 0, 0, 0); }},
      {"expansion", [](uint64_t c, hashref m) { return compact_or_expand_cluster(c, m, 10, 1, 0, 0, 0); }},
      {"random compaction", [](uint64_t c, hashref m) { return compact_or_expand_cluster(c, m, 30, 0, 0, 50, 0); }},
      {"random move", [](uint64_t c, hashref m) { return move_cluster(c, m, 0, 50); }},
      {"random cell swap", [](uint64_t c, hashref m) { return swap_two_cluster_cells(c, m, 0, 0, 0, 0, 0); }},
      {"RC swap", [](uint64_t c, hashref m) { return swap_cluster_RC(c, m, 0, 0, 0, 0, 0, 50); }},
      {"restructuring", [](uint64_t c, hashref m) { return RC_restruct_cluster(c, m, 0); }},
  };
  int succeeded = 0;
  for (const Move& m : moves) {
    srand(11);
    store_temp_placement(0);
    const int result = m.run(g, top());
    if (result != 0) load_temp_placement(0);
    succeeded += result == 0;
    expect_consistent(m.name);
  }
  clear_temp_placement(0);
  EXPECT_GE(succeeded, 4);
}

TEST_F(PlacedClusters, MovingToAnOriginAndSwappingTwoClusters) {
  const uint64_t a = root_of_size(4);
  uint64_t b = a;
  for (uint64_t g = 0; g < groups().size(); ++g)
    if (g != a && groups()[g].level == 0 && groups()[g].columns == groups()[a].columns &&
        groups()[g].rows == groups()[a].rows)
      b = g;
  ASSERT_NE(a, b);
  const double ax = groups()[a].originx, bx = groups()[b].originx;
  const int ay = groups()[a].originy, by = groups()[b].originy;
  const int result = swap_clusters(a, b, top(), 0);
  if (result == 0) {
    EXPECT_EQ(groups()[a].originx, bx);
    EXPECT_EQ(groups()[a].originy, by);
    EXPECT_EQ(groups()[b].originx, ax);
    EXPECT_EQ(groups()[b].originy, ay);
    expect_consistent("swap");
  }
  // Far outside the box: refused by the box test.
  testing::internal::CaptureStdout();
  EXPECT_EQ(move_cluster_to_origin(a, top(), 0, 0, 1e6), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Cluster Move to Specified Origin Location is Invalid. BB Violation!"), std::string::npos)
      << out;
}

TEST_F(PlacedClusters, ARowOrColumnSwapNeedsTwoFullLines) {
  const uint64_t g = root_of_size(4);
  cellgroup_record& r = plmodule(0, top()).cellgroups[g];
  // 4 members in 2 x 3: one full row, one full column.
  const int R = r.rows, C = r.columns;
  r.rows = 2;
  r.columns = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(swap_cluster_RC(g, top(), 0, 0, 0, 0, 0, 50), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: No Row or Column Swaps Possible for Cluster"), std::string::npos) << out;
  r.rows = R;
  r.columns = C;
  expect_consistent("refused swap");
}

}  // namespace

namespace {

// The edit commands on a placed cluster: each prints its success line and leaves the placement
// consistent, or prints its refusal and changes nothing.
TEST_F(PlacedClusters, EditCommands) {
  const uint64_t g = root_of_size(4);
  const std::string address = "-module regbank -groupid " + std::to_string(g + 1);
  struct Case {
    std::string command, line;
    bool ok;
  };
  const Case cases[] = {
      {"eco_swap_placed_cluster_cells " + address + " -indices {1 4}", "INFO: ECO Cell Swap Performed Successfully.", true},
      {"eco_swap_placed_cluster_cells " + address + " -indices {2 2}", "ERROR: Equal Cell Group Indices", false},
      {"eco_swap_placed_cluster_cells " + address + " -indices {0 3}", "ERROR: Negative/Zero Cell Group Index", false},
      {"eco_swap_placed_cluster_cells " + address + " -indices {1 9}", "ERROR: Invalid Cell Group Indices, Group Size is 4",
       false},
      {"eco_swap_placed_cluster_cells " + address + " -indices {1 2 3}", "wrong # args", false},
      {"eco_compact_expand_placed_cluster " + address + " -compact", "INFO: ECO Compact/Expand Cluster Performed Successfully.",
       true},
      {"eco_compact_expand_placed_cluster " + address, "wrong # args", false},
      {"eco_move_cluster_to_origin " + address + " -origin {0 5}", "ERROR: Specified groupx and groupy must be positive!",
       false},
      {"eco_move_cluster_to_origin " + address + " -origin {100000 0}", "INFO: Reverting to Prior Placement Data.", false},
      {"eco_move_placed_cluster -module regbank -groupid 0", "ERROR: Invalid Group ID (0)", false},
      {"eco_swap_placed_cluster_RC " + address + " -R -C -indices {1 2}", "wrong # args", false},
      {"eco_manual_init_place_cluster " + address + " -origin {1 0} -clusteraspectscale 10.5",
       "ERROR:clusteraspectscale must be between 0.0 and 10.0.", false},
      {"eco_manual_init_place_cluster " + address + " -origin {1 0} -R 1 -C 3",
       "ERROR: (R x C) Organisation specified, (1 x 3), is invalid for Group Size, 4!", false},
  };
  for (const Case& k : cases) {
    const auto before = design[0].components[groups()[g].members[0]].x;
    const Result r = run(k.command);
    EXPECT_EQ(r.status, k.ok ? TCL_OK : TCL_ERROR) << k.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out + result(), k.line)) << k.command << "\n" << r.out << result();
    if (!k.ok && k.line != "wrong # args") {
      EXPECT_EQ(design[0].components[groups()[g].members[0]].x, before) << k.command;
    }
    expect_consistent(k.command);
  }
  // A relative group is no cluster; the relative-group move takes one.
  for (uint64_t r = 0; r < groups().size(); ++r)
    if (groups()[r].level > 0) {
      const Result m = run("eco_move_placed_cluster -module regbank -groupid " + std::to_string(r + 1));
      EXPECT_TRUE(contains(m.out, "is not a Cluster!")) << m.out;
      break;
    }
  // Finalised designs refuse every edit but the manual placement.
  placementstate[0] = 13;
  const Result f = run("eco_move_placed_cluster " + address);
  EXPECT_EQ(f.status, TCL_ERROR);
  EXPECT_TRUE(contains(f.out, "ERROR: Design is NOT Initially Clustered Placed or Clustered Placement Optimised! ECO "
                              "Move Cluster cannot be performed this point."))
      << f.out;
  placementstate[0] = 3;
}

}  // namespace

namespace {

// Every component's place and state, every row's elements and every group's organisation, as
// text: what a failed edit must leave exactly as it found.
std::string whole_placement(hashref module) {
  std::string s;
  char line[160];
  design[0].components.for_each([&](hashref c, auto& e) {
    std::snprintf(line, sizeof line, "%lu.%d %.17g %.17g %d %d\n", (unsigned long)c.bucket, c.slot, e.rec.x, e.rec.y,
                  e.rec.orientation, (*cccomponenthash[0])[c].state);
    s += line;
  });
  for (size_t r = 0; r < rows[0].size(); ++r)
    for (const rows_element_record& e : rows[0][r].elements) {
      std::snprintf(line, sizeof line, "row %zu: %d %lu.%d %.17g %.17g\n", r, e.kind, (unsigned long)e.bucket, e.slot,
                    e.x, e.width);
      s += line;
    }
  for (const cellgroup_record& g : plmodule(0, module).cellgroups) {
    std::snprintf(line, sizeof line, "%s %.17g %d %d %d %.17g %d\n", g.name.c_str(), g.xstride, g.ystride, g.rows,
                  g.columns, g.originx, g.originy);
    s += line;
    for (hashref m : g.members) s += design[0].components.name(m) + " ";
  }
  return s;
}

// A move that fails after it has unplaced the cluster and taken the new origin (onto another
// cluster's cells) is put back whole, costs too, and leaves no temporary snapshot behind.
TEST_F(PlacedClusters, AFailedEditPutsBackTheWholePlacement) {
  const uint64_t a = root_of_size(4);
  uint64_t b = a;
  for (uint64_t g = 0; g < groups().size() && b == a; ++g)
    if (g != a && groups()[g].level == 0) b = g;
  ASSERT_NE(a, b);
  // The target overlaps b's first member: inside the box, so only the overlap test refuses it.
  char origin[64];
  std::snprintf(origin, sizeof origin, "{%.3f %d}", std::max(groups()[b].originx, 0.001), groups()[b].originy);
  store_temp_placement(0);  // an earlier snapshot: the edit's own start empties it
  placementcost = 12.5;
  const std::string before = whole_placement(top());
  const Result r = run("eco_move_cluster_to_origin -module regbank -groupid " + std::to_string(a + 1) + " -origin " +
                       origin);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Reverting to Prior Placement Data.")) << r.out;
  EXPECT_EQ(whole_placement(top()), before);
  EXPECT_EQ(placementcost, 12.5);
  testing::internal::CaptureStdout();
  load_temp_placement(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: temp Placement Cells Structure is empty, cannot Load."), std::string::npos) << out;
  expect_consistent("failed move");
}

}  // namespace

namespace {

// Points, origins, strides and shapes far outside the design: each is refused by its range line
// before the move runs (the placers turn them into rows and columns in ints), and nothing changes.
TEST_F(PlacedClusters, HostileCoordinatesAndShapesAreRefusedBeforeTheMove) {
  const uint64_t g = root_of_size(4);
  const std::string address = "-module regbank -groupid " + std::to_string(g + 1);
  const std::string rows = std::to_string(rownum(0));
  const std::string nearest = "compute_nearest_cellgroup_member_to_x_y " + address + " -coordinate ";
  const std::string origin = "eco_move_cluster_to_origin " + address + " -origin ";
  const std::string manual = "eco_manual_init_place_cluster " + address + " -origin ";
  const std::string rowsline = " Placement Rows!";
  struct Case {
    std::string command, line;
  };
  const Case cases[] = {
      {nearest + "{1e308 1e308}", "ERROR: Coordinate (1e+308, 1e+308) does not fit the DEF Database Units."},
      {nearest + "{1 1e300}", "ERROR: Coordinate (1, 1e+300) does not fit the DEF Database Units."},
      {nearest + "{3e6 1}", "ERROR: Coordinate (3e+06, 1) does not fit the DEF Database Units."},
      {nearest + "{inf 1}", "ERROR: TCL Error reading x coordinate."},
      {nearest + "{1 nan}", "ERROR: TCL Error reading y coordinate."},
      {origin + "{1e308 0}", "ERROR: Coordinate (1e+308, 0) does not fit the DEF Database Units."},
      {origin + "{1 2147483647}", "ERROR: Specified groupy (2147483647) exceeds the " + rows + rowsline},
      {origin + "{1 2147483000}", "ERROR: Specified groupy (2147483000) exceeds the " + rows + rowsline},
      {origin + "{-inf 0}", "ERROR: TCL Error reading groupx coordinate"},
      {manual + "{1e308 0}", "ERROR: Coordinate (1e+308, 0) does not fit the DEF Database Units."},
      {manual + "{1 2147483647}", "ERROR: Specified groupy (2147483647) exceeds the " + rows + rowsline},
      {manual + "{1 0} -strides {1e308 1}", "ERROR: Specified xstride 1e+308 does not fit the DEF Database Units."},
      {manual + "{1 0} -strides {1 2147483647}", "ERROR: Specified ystride (2147483647) exceeds the " + rows + rowsline},
      {manual + "{1 0} -strides {1 2147483647} -R 2147483647 -C 1",
       "ERROR: Specified ystride (2147483647) exceeds the " + rows + rowsline},
      {manual + "{1 0} -R 2147483647 -C 1",
       "ERROR: (R x C) Organisation specified, (2147483647 x 1), is invalid for Group Size, 4!"},
      {manual + "{1 0} -R 1 -C 2147483647",
       "ERROR: (R x C) Organisation specified, (1 x 2147483647), is invalid for Group Size, 4!"},
      {manual + "{1 0} -R 5 -C 1", "ERROR: (R x C) Organisation specified, (5 x 1), is invalid for Group Size, 4!"},
  };
  const std::string before = whole_placement(top());
  for (const Case& k : cases) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, k.line)) << k.command << "\n" << r.out;
    EXPECT_TRUE(contains(result(), k.line)) << k.command << "\n" << result();
    EXPECT_FALSE(contains(r.out, "Attempting to ECO")) << k.command << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "Nearest Member Index")) << k.command << "\n" << r.out;
    EXPECT_EQ(whole_placement(top()), before) << k.command;
  }
  // The largest values inside the ranges still reach the move, which refuses what does not fit.
  const Result r = run(manual + "{1 " + rows + "} -strides {1 " + rows + "} -R 4 -C 4");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(contains(r.out, "ERROR: Manual Initial Cluster Placement Failed. BB Violation!")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Reverting to Prior Placement Data.")) << r.out;
  EXPECT_EQ(whole_placement(top()), before);
  expect_consistent("hostile values");
}

}  // namespace
