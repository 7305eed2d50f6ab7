// The moves of placed clusters: each leaves the cluster placed at what its records say, with no
// two cells of a row overlapping, or refuses; and the shapes the restructuring proposes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    minimumcellspacinginrow = spacing();
    srand(3);
    const Result r = run("cluster_initial_place -trials 5");
    minimumcellspacinginrow = 0;
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // The gap the placement leaves between the cells of a row (none, so the arrays abut).
  virtual double spacing() const { return 0; }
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

namespace {

// The clusters placed with a gap of two sites between the cells of a row, then the gap given up:
// a group grown beside its parent's cells has room to move towards them.
class SpacedClusters : public PlacedClusters {
 protected:
  double spacing() const override { return 2 * plsite.width; }
};

// The relative move of every grown group: towards its parent, by at most half of the way in x
// and in rows, starting from where the group stands; or refused, the placement as it was, with
// the reason as the result. A parent a few sites away is never "identical": a draw that lands
// where the group stands is drawn again.
TEST_F(SpacedClusters, ARelativeGroupMovesPartOfTheWayToItsParent) {
  int moved = 0;
  for (uint64_t g = 0; g < groups().size(); ++g) {
    if (groups()[g].level == 0) continue;
    const int64_t parent = get_cellgroup_holder(g, top(), 0);
    ASSERT_GE(parent, 0) << g;
    const double x0 = groups()[g].originx, px = groups()[size_t(parent)].originx;
    const int y0 = groups()[g].originy, py = groups()[size_t(parent)].originy;
    const std::string before = whole_placement(top());
    const std::string command = "eco_move_placed_cluster_relative_group -module regbank -groupid " + std::to_string(g + 1);
    const Result r = run(command);
    const std::string what = command + "\n" + r.out + result();
    if (r.status == TCL_OK) {
      ++moved;
      const double x1 = groups()[g].originx;
      const int y1 = groups()[g].originy;
      EXPECT_TRUE(x1 != x0 || y1 != y0) << what;
      EXPECT_GE((x1 - x0) * (px - x0), 0.0) << what;  // towards the parent, never away
      EXPECT_LE(std::fabs(x1 - x0), std::fabs(px - x0) / 2 + plsite.width / 2) << what;
      EXPECT_GE((y1 - y0) * (py - y0), 0) << what;
      EXPECT_LE(2 * std::abs(y1 - y0), std::abs(py - y0)) << what;
      EXPECT_TRUE(contains(r.out, "INFO: ECO Move Relative Group Performed Successfully.")) << what;
      expect_consistent(command);
    } else {
      EXPECT_EQ(r.status, TCL_ERROR) << what;
      EXPECT_EQ(result().rfind("ERROR: ", 0), 0u) << what;
      EXPECT_TRUE(contains(r.out, result())) << what;
      EXPECT_EQ(whole_placement(top()), before) << what;
      if (std::fabs(px - x0) >= 4 * plsite.width || std::abs(py - y0) >= 4) {
        EXPECT_FALSE(contains(r.out, "Identical to Current Origin")) << what;
      }
    }
  }
  EXPECT_GE(moved, 1);
}

// Every pair of clusters traded: a swap that does not fit says why (its ERROR line, which is
// the result) and leaves the placement as it was.
TEST_F(PlacedClusters, ARefusedSwapOfTwoClustersSaysWhy) {
  std::vector<uint64_t> roots;
  for (uint64_t g = 0; g < groups().size(); ++g)
    if (groups()[g].level == 0) roots.push_back(g);
  int refused = 0;
  for (size_t i = 0; i < roots.size(); ++i)
    for (size_t j = i + 1; j < roots.size(); ++j) {
      const std::string before = whole_placement(top());
      const std::string command = "eco_swap_placed_clusters -module1 regbank -groupid1 " + std::to_string(roots[i] + 1) +
                                  " -module2 regbank -groupid2 " + std::to_string(roots[j] + 1);
      const Result r = run(command);
      const std::string what = command + "\n" + r.out + result();
      if (r.status == TCL_OK) {
        EXPECT_TRUE(contains(r.out, "INFO: ECO Swap Clusters Performed Successfully.")) << what;
        expect_consistent(command);
        continue;
      }
      ++refused;
      EXPECT_TRUE(result() == "ERROR: Cluster Swap Failed. BB Violation!" ||
                  result() == "ERROR: Cluster Swap Failed. Unable to Identify Valid Location for All Cluster Cells!")
          << what;
      EXPECT_TRUE(contains(r.out, result() + "\nINFO: Reverting to Prior Placement Data.")) << what;
      EXPECT_EQ(whole_placement(top()), before) << what;
    }
  EXPECT_GE(refused, 1);
}

// A group that does not exist: the command's result is the address's ERROR line, not the usage;
// an address of the wrong form still answers with the usage.
TEST_F(PlacedClusters, AGroupThatDoesNotExistIsTheReason) {
  const std::string many = std::to_string(groups().size() + 5);
  struct Case {
    std::string address, error;  // error empty: the usage
  };
  const Case cases[] = {
      {"-module regbank -groupname nosuch", "ERROR: Specified Group Name nosuch, does not exist!"},
      {"-module nosuch -groupid 1", "ERROR: Specified Module nosuch, does not exist!"},
      {"-module regbank -groupid " + many, "ERROR: Invalid Group ID " + many + "!"},
      {"-module regbank -groupid 0", "ERROR: Invalid Group ID (0)"},
      {"-flatsortedgroupid " + many, "ERROR: Invalid Flat, Sorted Group ID " + many + "!"},
      {"-module regbank -flatsortedgroupid 0", ""},
  };
  const std::string before = whole_placement(top());
  for (const char* command : {"eco_move_placed_cluster", "eco_move_placed_cluster_relative_group",
                              "eco_RC_restruct_placed_cluster", "report_cluster_cellgroups", "remove_cluster"}) {
    for (const Case& k : cases) {
      const std::string line = std::string(command) + " " + k.address;
      const Result r = run(line);
      EXPECT_EQ(r.status, TCL_ERROR) << line;
      if (k.error.empty()) {
        EXPECT_TRUE(contains(result(), "wrong # args")) << line << "\n" << result();
      } else {
        EXPECT_EQ(result(), k.error) << line << "\n" << r.out;
        EXPECT_TRUE(contains(r.out, k.error)) << line << "\n" << r.out;
      }
    }
  }
  // Each address of the swap by its own switches; a wrong form answers with the swap's usage.
  for (const Case& k : cases) {
    std::string first = k.address;
    for (const char* sw : {"-module", "-groupname", "-groupid", "-flatsortedgroupid"}) {
      const size_t at = first.find(std::string(sw) + " ");
      if (at != std::string::npos) first.insert(at + std::string(sw).size(), "1");
    }
    const std::string line = "eco_swap_placed_clusters " + first + " -flatsortedgroupid2 0";
    const Result r = run(line);
    EXPECT_EQ(r.status, TCL_ERROR) << line;
    if (k.error.empty()) {
      EXPECT_TRUE(contains(result(), "wrong # args: should be \"eco_swap_placed_clusters (-module1")) << line << result();
    } else {
      EXPECT_EQ(result(), k.error) << line << "\n" << r.out;
    }
  }
  EXPECT_EQ(whole_placement(top()), before);
}

}  // namespace
