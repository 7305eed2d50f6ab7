// Seed groups rebuilt from connection lists, the swap search inside a group and the
// intersection cost of a group's block, on small netlists whose connection lists are set by hand.
#include "placement/cellgroups/cellgroup_strong_seeds.h"

#include <gtest/gtest.h>

#include "cellgroup_fixture.h"
#include "netlist/ccnets/cc_model.h"
#include "placement/ccnets/group_connections.h"
#include "placement/cellgroups/cellgroup_swaps.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/cellgroups/cluster_intersection.h"

namespace {

// Six flip-flops fed from ports (growth adds nothing) and two inverters.
const char* const kSeeds = R"(module seeds (clk, a, b, y, z);
  input clk, a, b;
  output y, z;
  wire q0, q1, q2, q3, p0, p1;
  DFFPOSX1 r_reg_0_ (.D(a), .CLK(clk), .Q(q0));
  DFFPOSX1 r_reg_1_ (.D(a), .CLK(clk), .Q(q1));
  DFFPOSX1 r_reg_2_ (.D(a), .CLK(clk), .Q(q2));
  DFFPOSX1 r_reg_3_ (.D(a), .CLK(clk), .Q(q3));
  DFFPOSX1 s_reg_0_ (.D(b), .CLK(clk), .Q(p0));
  DFFPOSX1 s_reg_1_ (.D(b), .CLK(clk), .Q(p1));
  INVX1 x_g (.A(q0), .Y(y));
  INVX1 w_g (.A(p0), .Y(z));
endmodule
)";

class CellGroupConnections : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text(kSeeds).status, TCL_OK);
  }
  void TearDown() override {
    clear_cccomponenthash(0);
    CellGroupSession::TearDown();
  }
  hashref c(const std::string& instance) {
    hashref r;
    EXPECT_TRUE(design[0].components.find("seeds/" + instance, r)) << instance;
    return r;
  }
  void create(int id, const std::string& name, const std::vector<std::string>& members) {
    std::string list;
    for (const std::string& m : members) list += " seeds/" + m;
    const Result r = run("create_cellgroup -module seeds -groupid " + std::to_string(id) + " -groupname " + name +
                         " {" + list + "}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // A connection model in `mode` whose lists are exactly these.
  void lists(int mode, const std::vector<std::pair<std::string, std::vector<std::string>>>& entries) {
    clear_cccomponenthash(0);
    init_cccomponenthash(0);
    CCstate[0] = mode;
    for (const auto& [from, to] : entries)
      for (const std::string& t : to) (*cccomponenthash[0])[c(from)].cc.push_back(c(t));
  }
};

TEST_F(CellGroupConnections, ConnectedSeedsMergeIntoTheLowestSet) {
  create(1, "R", {"r_reg_0_", "r_reg_1_", "r_reg_2_", "r_reg_3_"});
  create(2, "S", {"s_reg_0_", "s_reg_1_"});
  // r0-r1 open set 0, r2-s0 set 1; s0 reaches set 0 but its own set stays apart (it names no
  // member of it); s1 joins set 0 through r0 and pulls set 1 in; x_g is reached only by s1;
  // r_reg_3_ has no list and nobody reaches it.
  lists(CC_INTRAGROUP, {{"r_reg_0_", {"r_reg_1_"}},
                        {"r_reg_2_", {"s_reg_0_"}},
                        {"s_reg_0_", {"r_reg_0_"}},
                        {"s_reg_1_", {"r_reg_2_", "r_reg_0_", "x_g"}}});
  testing::internal::CaptureStdout();
  ASSERT_TRUE(extract_strongly_connected_cellgroups_from_intra_cluster_connections(0));
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(groups().size(), 1u);
  EXPECT_EQ(groups()[0].name, "seeds/r_reg_0_");
  EXPECT_EQ(groups()[0].level, 0);
  EXPECT_EQ(member_names(0), (std::vector<std::string>{"seeds/r_reg_0_", "seeds/r_reg_1_", "seeds/s_reg_1_",
                                                       "seeds/r_reg_2_", "seeds/s_reg_0_", "seeds/x_g"}));
  EXPECT_EQ(totalgroupedcells, 6u);
  EXPECT_NE(out.find("INFO: Extracting Strongly-Connected Seed Groups for N-level (2) backwards connections."),
            std::string::npos);
  EXPECT_NE(out.find("INFO: Added Group of Size 6 to Total Grouped Cells (+6)."), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Original Level 0 Seed Cells = 6, Strongly-Connected Level 0 Seed Cells = 6, Reduction "
                     "Ratio = 100.00%"),
            std::string::npos)
      << out;
  EXPECT_EQ(plmodulecellgroups[0], 1);
}

TEST_F(CellGroupConnections, SizeOrderListsTheLargerLaterGroupFirst) {
  create(1, "R", {"r_reg_0_", "r_reg_1_"});
  create(2, "S", {"r_reg_2_", "r_reg_3_", "s_reg_0_", "s_reg_1_"});
  ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
  const Result r = run("list_placeable_modules -sort");
  ASSERT_EQ(r.status, TCL_OK);
  const size_t second = r.out.find(
      "Sorted Group 2 - Group Name: S - Level: 0 - Size: 4\nGroup Members: seeds/r_reg_2_, "
      "seeds/r_reg_3_, seeds/s_reg_0_, seeds/s_reg_1_.\nNo Relatives to this Group.\n"
      "Group Physical Parameters:\n");
  const size_t first = r.out.find("Sorted Group 1 - Group Name: R - Level: 0 - Size: 2\n");
  ASSERT_NE(second, std::string::npos) << r.out;
  ASSERT_NE(first, std::string::npos);
  EXPECT_LT(second, first);
}

TEST_F(CellGroupConnections, SeedsWithoutListsLeaveNoGroupsAndRefusalsChangeNothing) {
  create(1, "R", {"r_reg_0_", "r_reg_1_"});
  lists(CC_ALLGROUP, {});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(extract_strongly_connected_cellgroups_from_intra_cluster_connections(0));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Cell Groups Connectivity Mode be set to Intra."), std::string::npos);
  EXPECT_EQ(groups().size(), 1u);
  lists(CC_INTRAGROUP, {});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(extract_strongly_connected_cellgroups_from_intra_cluster_connections(0));
  out = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(groups().empty());
  EXPECT_EQ(plmodulecellgroups[0], 0);
  EXPECT_NE(out.find("WARNING: No Strongly-Connected Seed Groups Cells Extracted!"), std::string::npos);
}

TEST_F(CellGroupConnections, CommandRebuildsSeedsAndFailsWithoutGroups) {
  Result r = run("extract_strongly_connected_seed_cellgroups");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Module Groups do NOT exist! You must Extract Groups before Extracting "
                       "Strongly-Connected Seed Cell Groups."),
            std::string::npos);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const int internal = enableinternalgroupconnections, intra = enableintragroupconnections;
  r = run("extract_strongly_connected_seed_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Cell Groups Connectivity Mode set to Intra."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: N-level (2) Strongly-Connected Seed Group Extraction Complete."), std::string::npos);
  EXPECT_EQ(enableinternalgroupconnections, internal);
  EXPECT_EQ(enableintragroupconnections, intra);
  EXPECT_EQ(run("extract_strongly_connected_seed_cellgroups x").status, TCL_ERROR);
}

TEST_F(CellGroupConnections, SwapSearchFindsTheFarthestMemberAndItsMeanPlace) {
  ASSERT_EQ(set_libffname("DFF"), 0);
  create(1, "R", {"r_reg_0_", "r_reg_1_", "r_reg_2_", "r_reg_3_"});
  create(2, "S", {"s_reg_0_", "s_reg_1_"});
  // Member 0 talks to 2 and 3 (and to an inverter, which is no flip-flop): distance 5, and the
  // running mean is 2, then (3 + 2) / 2 = 2.5 rounded up to 3.
  lists(CC_INTRAGROUP, {{"r_reg_0_", {"r_reg_2_", "x_g", "r_reg_3_"}}, {"r_reg_1_", {"r_reg_2_"}}});
  uint64_t position = 9, target = 9, distance = 9;
  EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), 1);
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(target, 3u);
  EXPECT_EQ(distance, 5u);
  hashref m;
  uint64_t g = 9;
  EXPECT_EQ(get_globally_optimal_intra_cluster_swap(m, g, 0), 1);
  EXPECT_EQ(g, 0u);
  const Result r = run("list_placeable_modules -centroids_group_intersection");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("(Intra-Cluster Optimal Swap Indices: 0, 3)"), std::string::npos) << r.out;

  // A flip-flop of another group: the error in intra-group mode, passed over in the other.
  lists(CC_INTRAGROUP, {{"r_reg_0_", {"s_reg_0_", "r_reg_1_"}}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to find CC seeds/s_reg_0_ in Group R!"),
            std::string::npos);
  lists(CC_ALLGROUP, {{"r_reg_0_", {"s_reg_0_", "r_reg_1_"}}});
  EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), 1);
  EXPECT_EQ(distance, 1u);
  // Member 1 sits between the two it talks to: a move that stays in place, never chosen globally.
  lists(CC_ALLGROUP, {{"r_reg_1_", {"r_reg_0_", "r_reg_2_"}}});
  EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), 1);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(target, 1u);
  EXPECT_EQ(distance, 2u);
  EXPECT_EQ(get_globally_optimal_intra_cluster_swap(m, g, 0), 0);
  clear_cccomponenthash(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "ERROR: CCs are Empty - Cannot Obtain the Optimal Intra-Cluster Swap."),
            std::string::npos);
}

// Only a member that is a flip-flop counts, in either mode, however often it is named; a member
// that is no flip-flop still looks along the group for those it talks to.
TEST_F(CellGroupConnections, SwapSearchCountsOnlyFlipFlopMembers) {
  ASSERT_EQ(set_libffname("DFF"), 0);
  create(1, "S", {"x_g", "s_reg_0_", "w_g", "s_reg_1_"});
  struct row {
    int mode;
    std::vector<std::pair<std::string, std::vector<std::string>>> lists;
    int result;
    uint64_t position, target, distance;
  };
  const std::vector<row> rows = {
      {CC_ALLGROUP, {{"s_reg_1_", {"x_g", "w_g", "x_g"}}}, 0, 0, 0, 0},
      {CC_INTRAGROUP, {{"s_reg_1_", {"x_g", "w_g", "x_g"}}}, 0, 0, 0, 0},
      {CC_ALLGROUP, {{"s_reg_1_", {"w_g", "s_reg_0_", "x_g"}}}, 1, 3, 1, 2},
      {CC_ALLGROUP, {{"x_g", {"s_reg_1_", "w_g", "s_reg_1_"}}}, 1, 0, 3, 6},
      {CC_INTRAGROUP, {{"x_g", {"s_reg_1_", "w_g", "s_reg_1_"}}}, 1, 0, 3, 6},
  };
  for (size_t k = 0; k < rows.size(); ++k) {
    lists(rows[k].mode, rows[k].lists);
    uint64_t position = 9, target = 9, distance = 9;
    EXPECT_EQ(get_optimal_intra_cluster_swap(0, top(), position, target, distance, 0), rows[k].result) << k;
    EXPECT_EQ(position, rows[k].position) << k;
    EXPECT_EQ(target, rows[k].target) << k;
    EXPECT_EQ(distance, rows[k].distance) << k;
  }
}

// The kept answers give the global search's answer; a group named as moved is asked again
// (its order changed), and an answer that printed its ERROR line prints it on every search.
TEST_F(CellGroupConnections, KeptSwapAnswersAreTheGlobalSearchs) {
  ASSERT_EQ(set_libffname("DFF"), 0);
  create(1, "R", {"r_reg_0_", "r_reg_1_", "r_reg_2_", "r_reg_3_"});
  create(2, "S", {"s_reg_0_", "s_reg_1_"});
  lists(CC_ALLGROUP, {{"r_reg_0_", {"r_reg_2_", "r_reg_3_"}}, {"s_reg_0_", {"s_reg_1_"}}});
  auto same = [&](intra_cluster_swap_cache& kept, const char* when) {
    hashref m1, m2;
    uint64_t g1 = 9, g2 = 9;
    const int a = get_globally_optimal_intra_cluster_swap(m1, g1, 0), b = kept.best(m2, g2, 0);
    EXPECT_EQ(a, b) << when;
    if (a == 1 && b == 1) {
      EXPECT_EQ(m1, m2) << when;
      EXPECT_EQ(g1, g2) << when;
    }
    return b == 1 ? g2 : uint64_t(99);
  };
  intra_cluster_swap_cache kept;
  EXPECT_EQ(same(kept, "first"), 0u);
  // R's far member moved between the two it talks to (its target is its place): S wins.
  std::vector<hashref>& r = plmodule(0, top()).cellgroups[0].members;
  r = {r[2], r[0], r[3], r[1]};
  kept.forget(top(), 0);
  EXPECT_EQ(same(kept, "after the move"), 1u);
  // Equal distances (R's r0 a place from r2, S's s0 from s1): the first group in walk order,
  // however often either was asked again.
  lists(CC_ALLGROUP, {{"r_reg_0_", {"r_reg_2_"}}, {"s_reg_0_", {"s_reg_1_"}}});
  intra_cluster_swap_cache tied;
  EXPECT_EQ(same(tied, "tied"), 0u);
  tied.forget(top(), 0);
  EXPECT_EQ(same(tied, "tied, R asked again"), 0u);
  tied.forget(top(), 1);
  EXPECT_EQ(same(tied, "tied, S asked again"), 0u);
  // Intra-group mode, a connection outside the group: the line on every search.
  lists(CC_INTRAGROUP, {{"r_reg_0_", {"s_reg_0_"}}});
  intra_cluster_swap_cache strict;
  for (int k = 0; k < 2; ++k) {
    testing::internal::CaptureStdout();
    hashref m;
    uint64_t g = 0;
    strict.best(m, g, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: Unable to find CC seeds/s_reg_0_ in Group R!"),
              std::string::npos)
        << k;
  }
}

// Groups R and S of two members each, S one row of two columns a cell apart at x 10, rows 5 to 6
// (y stride 1).
class CellGroupIntersection : public CellGroupConnections {
 protected:
  // The width of a member's cell.
  double r_and_s() {
    create(1, "R", {"r_reg_0_", "r_reg_1_"});
    create(2, "S", {"s_reg_0_", "s_reg_1_"});
    lists(CC_INTRAGROUP, {});
    double h = 0;
    uint64_t n = 0;
    const double cell = get_group_maxcellwidth_maxcellheight_and_size(1, top(), h, n, 0);
    cellgroup_record& s = plmodule(0, top()).cellgroups[1];
    s.rows = 1;
    s.columns = 2;
    s.ystride = 1;
    s.xstride = cell;
    s.originx = 10;
    s.originy = 5;
    return cell;
  }
};

TEST_F(CellGroupIntersection, IntersectionCountsOverlapsOfOtherClustersOnly) {
  const double cell = r_and_s();
  plmodule_record& r = plmodule(0, top());
  cellgroup_record& s = r.cellgroups[1];
  const double sright = 10 + 2 * cell;
  struct Case {
    double originx;
    int originy;
    uint64_t overlaps;
  } cases[] = {
      {10, 5, 1},                    // the same place
      {10 - 2 * cell, 5, 0},         // touching S's left edge
      {10 - 2 * cell + 1e-4, 5, 0},  // within the edge tolerance
      {10 - 2 * cell + 0.01, 5, 1},  // past it
      {sright, 5, 0},                // touching S's right edge
      {10, 6, 1},                    // sharing S's top row
      {10, 7, 0},                    // above it
      {10, 3, 0},                    // below it (rows 3 to 4)
      {10, 4, 1},                    // its top row is S's bottom row
  };
  for (const Case& k : cases) {
    double distance = -1;
    const cellgroup_block_shape shape{1, 2, 1, cell, k.originx, k.originy};
    EXPECT_EQ(compute_group_intersection_cost(top(), 0, shape, distance, 0, 0), k.overlaps)
        << k.originx << " " << k.originy;
    // Centres: x differs by the origins' difference, the centre rows by the row origins'.
    EXPECT_NEAR(distance, std::fabs(k.originx - 10) + std::abs(k.originy - 5), 1e-9) << k.originx;
  }
  // A group of R's own cluster at the same place costs nothing. The new group may move the
  // group array: S is copied first.
  const cellgroup_record shapeofs = s;
  ASSERT_EQ(
      run("create_cellgroup -module seeds -groupid 3 -groupname R1 -parentgroupid 1 {seeds/x_g seeds/w_g}").status,
      TCL_OK);
  cellgroup_record& child = r.cellgroups[2];
  child = shapeofs;
  child.name = "R1";
  child.level = 1;
  child.members = {c("x_g"), c("w_g")};
  r.cellgroups[1].originx = 100;
  double distance = -1;
  EXPECT_EQ(compute_group_intersection_cost(top(), 0, cellgroup_block_shape{1, 2, 1, cell, 10, 5}, distance, 1, 0), 0u);
  EXPECT_NEAR(distance, 90.0, 1e-9);
  clear_cccomponenthash(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(compute_group_intersection_cost(top(), 0, cellgroup_block_shape{1, 2, 1, cell, 100, 5}, distance, 1, 0),
            0u);
  EXPECT_NE(
      testing::internal::GetCapturedStdout().find("ERROR: CCs are Empty - Unable to Compute Group Intersection Cost."),
      std::string::npos);
  EXPECT_EQ(distance, 0.0);
}

// A Phase I run's index of the blocks gives the cost's own counts and orders the distance sums as
// the cost's doubles do, and follows a record the run notes.
TEST_F(CellGroupIntersection, RunIndexCostsAsTheCost) {
  const double cell = r_and_s();
  cellgroup_record& s = plmodule(0, top()).cellgroups[1];
  const group_extent_cache_scope extents(0);
  const group_block_index_scope blocks;
  const std::pair<double, int> places[] = {{10, 5},         {10 - 2 * cell, 5}, {10 - 2 * cell + 0.01, 5},
                                           {10 + 2 * cell, 5}, {10, 6},         {10, 7},
                                           {10, 4},         {0, 0},            {20 - 0.1, 5}};
  auto check = [&](const char* when) {
    std::vector<intersection_probe> probes;
    std::vector<double> distances;
    for (const auto& [x, y] : places) {
      const cellgroup_block_shape shape{1, 2, 1, cell, x, y};
      double distance = 0;
      const uint64_t count = compute_group_intersection_cost(top(), 0, shape, distance, 0, 0);
      probes.push_back(probe_group_intersection(top(), 0, shape, 0, 0));
      EXPECT_FALSE(probes.back().measured) << when;
      EXPECT_EQ(probes.back().count, count) << when << " " << x << " " << y;
      distances.push_back(distance);
    }
    for (size_t a = 0; a < probes.size(); ++a)
      for (size_t b = 0; b < probes.size(); ++b) {
        intersection_probe pa = probes[a], pb = probes[b];
        EXPECT_EQ(intersection_distance_exceeds(pa, pb), distances[a] > distances[b]) << when << " " << a << " " << b;
      }
  };
  check("as created");
  // The run moves S and notes it: the index follows.
  s.originx = 40;
  s.originy = 2;
  note_group_block_changed(top(), 1, 0);
  check("after the move");
}

}  // namespace

namespace {

// Two module slots with a seed group each, whose connection lists reach into each other.
class CellGroupConnectionsAcrossModules : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text(R"(module sub (clk, d, q0, q1);
  input clk, d;
  output q0, q1;
  DFFPOSX1 s_reg_0_ (.D(d), .CLK(clk), .Q(q0));
  DFFPOSX1 s_reg_1_ (.D(d), .CLK(clk), .Q(q1));
endmodule
module top (clk, d, y0, y1, z0, z1);
  input clk, d;
  output y0, y1, z0, z1;
  DFFPOSX1 t_reg_0_ (.D(d), .CLK(clk), .Q(y0));
  DFFPOSX1 t_reg_1_ (.D(d), .CLK(clk), .Q(y1));
  sub u (.clk(clk), .d(d), .q0(z0), .q1(z1));
endmodule
)")
                  .status,
              TCL_OK);
  }
  void TearDown() override {
    clear_cccomponenthash(0);
    CellGroupSession::TearDown();
  }
  hashref c(const std::string& name) {
    hashref r;
    EXPECT_TRUE(design[0].components.find(name, r)) << name;
    return r;
  }
};

TEST_F(CellGroupConnectionsAcrossModules, ACellTakenByOneSlotIsNotTakenByAnother) {
  ASSERT_EQ(run("create_cellgroup -module top -groupid 1 -groupname T {top/t_reg_0_ top/t_reg_1_}").status, TCL_OK);
  ASSERT_EQ(run("create_cellgroup -module sub -groupid 1 -groupname S {sub/s_reg_0_ sub/s_reg_1_}").status, TCL_OK);
  init_cccomponenthash(0);
  CCstate[0] = CC_INTRAGROUP;
  auto link = [&](const char* a, const char* b) { (*cccomponenthash[0])[c(a)].cc.push_back(c(b)); };
  link("top/t_reg_0_", "sub/s_reg_0_");
  link("top/t_reg_1_", "top/t_reg_0_");
  link("sub/s_reg_0_", "top/t_reg_1_");
  link("sub/s_reg_1_", "sub/s_reg_0_");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(extract_strongly_connected_cellgroups_from_intra_cluster_connections(0));
  testing::internal::GetCapturedStdout();
  // Whichever slot comes first takes the shared cells; each cell ends in one group only.
  EXPECT_EQ(totalgroupedcells, 4u);
  EXPECT_EQ(get_total_grouped_cells(0), 4u);
  const Result r = run("check_cellgroups");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Stored Groups Verified OK."), std::string::npos);
}

}  // namespace
