// Placing cluster groups as rigid arrays in the rows, testing, removing and moving them, and the
// placement snapshots that put a trial back exactly.
#include <gtest/gtest.h>

#include "../../console_text.h"
#include "cellgroup_fixture.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "../../netlist/netlist_test_util.h"
#include "placement/cellgroups/cluster_primitives.h"
#include "placement/cellgroups/cluster_updates.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/netmetrics/wirelength.h"

namespace {

class ClusterPrimitives : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kDesignData + "cellgroups/register_names.v");
    const Result f = run("initialise_floorplan -utilisation 30 -aspectratio 1");
    ASSERT_EQ(f.status, TCL_OK) << f.out;
    ASSERT_EQ(create_placement_rows(0), 0);
    extract_componenthash_connected_components(CC_ALL, 0, 0);
    ASSERT_TRUE(cccomponenthash[0]);
    make_group("P", 1, {"p_reg_0_", "p_reg_1_", "p_reg_2_", "p_reg_3_", "s_reg_0_"});
    make_group("M", 2, {"m_reg_0_"});
    get_cellgroup_container_box(top(), 0, box.boxrow, box.boxx, box.boxwidth, rowsinbox);
    box.R = 2;
    box.C = 3;
    box.xstride = 24;
    box.ystride = 2;
    box.originx = 8;
    box.originy = 1;
  }
  void TearDown() override {
    clear_placement_snapshots();
    CellGroupSession::TearDown();
  }
  void make_group(const std::string& name, int id, const std::vector<std::string>& cells) {
    std::string list;
    for (const std::string& c : cells) list += "register_names/" + c + " ";
    const Result r = run("create_cellgroup -module register_names -groupid " + std::to_string(id) + " -groupname " +
                         name + " {" + list + "}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  hashref member(uint64_t g, uint64_t i) { return groups()[g].members[i]; }
  const ComponentRec& rec(hashref c) { return design[0].components[c]; }
  int state(hashref c) { return (*cccomponenthash[0])[c].state; }
  // Every row's elements as text, to compare whole row tables.
  std::string row_text() {
    std::string out;
    for (size_t r = 0; r < rows[0].size(); ++r)
      for (const rows_element_record& e : rows[0][r].elements)
        out += std::to_string(r) + ":" + std::to_string(e.bucket) + "/" + std::to_string(e.slot) + "@" +
               std::to_string(e.x) + "+" + std::to_string(e.width) + " ";
    return out;
  }
  group_placement_params box;
  int rowsinbox = 0;
};

TEST_F(ClusterPrimitives, MembersFillTheArrayRowByRowAndUnplacingRestoresTheRows) {
  const std::string empty = row_text();
  ASSERT_EQ(check_group_placement_is_valid(top(), 0, box, 0), 1);
  place_group(top(), 0, box, 0);
  const double x0 = box.boxx + 8;
  const double sh = plsite.height;
  for (uint64_t i = 0; i < 5; ++i) {
    const hashref m = member(0, i);
    EXPECT_NEAR(rec(m).x, x0 + double(i % 3) * 24, 1e-9) << i;
    const int row = box.boxrow + 1 + int(i / 3) * 2;
    EXPECT_NEAR(rec(m).y, coreyoffset[0] + row * sh, 1e-9) << i;
    EXPECT_EQ(state(m), CC_PLACED);
  }
  EXPECT_EQ(check_group_is_placed(top(), 0, box, 0), 1);
  EXPECT_EQ(check_cluster_is_placed(top(), 0, box, 0), 1);
  // The same place is taken now: the group cannot go there again.
  EXPECT_EQ(check_group_placement_is_valid(top(), 0, box, 0), 0);
  unplace_group(top(), 0, box, 0);
  EXPECT_EQ(row_text(), empty);
  EXPECT_EQ(check_group_is_placed(top(), 0, box, 0), 0);
  for (uint64_t i = 0; i < 5; ++i) EXPECT_EQ(state(member(0, i)), CC_NOTPLACED);
}

// A one-member group beside the array's second column: the row spacing decides, with half a
// site of tolerance, whether the gap to the left neighbour is enough.
// Positioning members without the rows (the cells of a block a clustered run placed) keeps every
// member whole inside the core, however far past an edge or a row end its array would put it.
TEST_F(ClusterPrimitives, PositionedMembersStayWholeInsideTheCore) {
  const double left = corexoffset[0], right = corexoffset[0] + coreareax[0];
  const double sh = plsite.height;
  const std::string empty = row_text();
  struct Case {
    const char* what;
    double originx;
    int originy;
  } cases[] = {
      {"past the right edge", right - box.boxx - 4, 0},
      {"far past the right edge", 10 * coreareax[0], 0},
      {"past the left edge", left - box.boxx - 30, 0},
      {"above the top row", 0, int(rownum(0))},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    group_placement_params p = box;
    p.originx = k.originx;
    p.originy = k.originy;
    position_group(top(), 0, p, 0);
    for (uint64_t i = 0; i < 5; ++i) {
      const hashref m = member(0, i);
      const libcell_record* cell = get_libcell(rec(m).libcell.bucket, rec(m).libcell.slot);
      ASSERT_NE(cell, nullptr);
      EXPECT_GE(rec(m).x, left - 1e-9) << i;
      EXPECT_LE(rec(m).x + cell->width, right + 1e-9) << i;
      EXPECT_GE(rec(m).y, coreyoffset[0] - 1e-9) << i;
      EXPECT_LE(rec(m).y + cell->height, coreyoffset[0] + double(rownum(0)) * sh + 1e-9) << i;
      EXPECT_EQ(state(m), CC_PLACED);
    }
  }
  EXPECT_EQ(row_text(), empty);  // positioned only: the rows hold none of them
}

TEST_F(ClusterPrimitives, AGapShortOfTheSpacingByHalfASiteOverlaps) {
  place_group(top(), 0, box, 0);
  group_placement_params single = box;
  single.C = single.R = 1;
  single.originx = 8 + 24 + 9.6;  // right against member 1 (9.6 um wide)
  struct Case {
    double spacing;
    int valid;
  };
  for (const Case& k : {Case{0.0, 1}, Case{0.3, 1}, Case{0.5, 0}, Case{0.8, 0}}) {
    minimumcellspacinginrow = k.spacing;
    int valid = -1;
    const std::string out = without_colour(captured([&] { valid = check_group_placement_is_valid(top(), 1, single, 0); }));
    EXPECT_EQ(valid, k.valid) << k.spacing;
    if (!k.valid) {
      EXPECT_TRUE(contains(out, "INFO: Overlap Detected (type 4a) for Cell register_names/m_reg_0_, with "
                                "Placed Cell register_names/p_reg_1_"))
          << out;
    }
  }
  minimumcellspacinginrow = 0;
  // Outside the rows and outside the box.
  single.originx = box.boxwidth + 10;
  std::string out = without_colour(captured([&] { EXPECT_EQ(check_group_placement_is_valid(top(), 1, single, 0), 0); }));
  EXPECT_TRUE(contains(out, "is Out of")) << out;
  single.originx = 0;
  single.originy = -box.boxrow - 1;
  out = without_colour(captured([&] { EXPECT_EQ(check_group_placement_is_valid(top(), 1, single, 0), 0); }));
  EXPECT_TRUE(contains(out, "INFO: Row is Out of Row Bounds")) << out;
  // A y stride below a member's row span: invalid without a word.
  group_placement_params flat = box;
  flat.ystride = 0;
  flat.originx = 200;
  out = without_colour(captured([&] { EXPECT_EQ(check_group_placement_is_valid(top(), 0, flat, 0), 0); }));
  EXPECT_EQ(out, "");
}

TEST_F(ClusterPrimitives, StoredParametersAndResets) {
  cellgroup_record& g = plmodule(0, top()).cellgroups[0];
  EXPECT_EQ(check_cluster_is_placed_no_parameters(top(), 0, 0), 0);  // R = C = 0: not looked at
  place_group(top(), 0, box, 0);
  g.rows = box.R;
  g.columns = box.C;
  g.xstride = box.xstride;
  g.ystride = box.ystride;
  g.originx = box.originx;
  g.originy = box.originy;
  EXPECT_EQ(check_cluster_is_placed_no_parameters(top(), 0, 0), 1);
  reset_cluster_cccomponenthash_placed_flag(top(), 0, 0);
  for (uint64_t i = 0; i < 5; ++i) EXPECT_EQ(state(member(0, i)), CC_NOTPLACED);
  unplace_cluster(top(), 0, box, 0);
  reset_cluster_parameters(top(), 0, 0);
  EXPECT_EQ(g.rows + g.columns + g.ystride + g.originy, 0);
  EXPECT_EQ(g.xstride + g.originx, 0.0);
  EXPECT_EQ(check_cluster_is_placed_no_parameters(top(), 0, 0), 0);
}

TEST_F(ClusterPrimitives, ARootHasNoParentToMoveTowards) {
  const std::string out = without_colour(captured([&] { EXPECT_EQ(move_relative_group(0, top(), 50, 0, 10), -1); }));
  EXPECT_TRUE(contains(out, "ERROR: Could not Identify Parent of Group 0.")) << out;
}

TEST_F(ClusterPrimitives, ASnapshotPutsPositionsRowsGroupsAndCostsBack) {
  place_group(top(), 0, box, 0);
  cellgroup_record& g = plmodule(0, top()).cellgroups[0];
  g.rows = box.R;
  g.columns = box.C;
  g.xstride = box.xstride;
  g.ystride = box.ystride;
  g.originx = box.originx;
  g.originy = box.originy;
  (*cccomponenthash[0])[member(0, 4)].state = CC_FIXED;
  placementcost = 7.5;
  THPWL = 11;
  IOHPWL = 3;
  const std::string rowsbefore = row_text();
  const std::vector<hashref> order = g.members;
  std::vector<ComponentRec> before;
  for (hashref m : order) before.push_back(rec(m));
  store_temp_placement(0);
  // The trial: another origin, members swapped, costs changed.
  unplace_group(top(), 0, box, 0);
  std::swap(g.members[0], g.members[1]);
  group_placement_params moved = box;
  moved.originx = 100;
  place_group(top(), 0, moved, 0);
  g.originx = 100;
  placementcost = THPWL = IOHPWL = 0;
  for (int twice = 0; twice < 2; ++twice) {
    load_temp_placement(0);
    EXPECT_EQ(row_text(), rowsbefore);
    EXPECT_EQ(g.members, order);
    EXPECT_EQ(g.originx, 8.0);
    EXPECT_EQ(placementcost, 7.5);
    EXPECT_EQ(THPWL, 11.0);
    EXPECT_EQ(IOHPWL, 3.0);
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(rec(order[i]).x, before[i].x);
      EXPECT_EQ(rec(order[i]).y, before[i].y);
      EXPECT_EQ(rec(order[i]).orientation, before[i].orientation);
      EXPECT_EQ(state(order[i]), i == 4 ? CC_FIXED : CC_PLACED) << i;  // the fixed one stays fixed
    }
  }
  clear_temp_placement(0);
  placementcost = 1;
  const std::string out = without_colour(captured([&] { load_temp_placement(0); }));
  EXPECT_EQ(out, "ERROR: temp Placement Cells Structure is empty, cannot Load.\n");
  EXPECT_EQ(placementcost, 1.0);
  EXPECT_EQ(row_text(), rowsbefore);
  // The best snapshot is a second, separate copy.
  store_best_placement(0);
  unplace_group(top(), 0, box, 0);
  load_best_placement(0);
  EXPECT_EQ(row_text(), rowsbefore);
  clear_best_placement(0);
  EXPECT_EQ(without_colour(captured([&] { load_best_placement(0); })),
            "ERROR: Best Placement Cells Structure is empty, cannot Load.\n");
  placementcost = THPWL = IOHPWL = 0;
}

// The undo log of the optimisers: what a move touched comes back as the snapshot would bring it;
// two moves kept one after the other, each handing its first values to the older log, come back
// together from that log.
TEST_F(ClusterPrimitives, AnUndoLogPutsBackWhatTheMovesTouched) {
  place_group(top(), 0, box, 0);
  cellgroup_record& g = plmodule(0, top()).cellgroups[0];
  g.originx = box.originx;
  (*cccomponenthash[0])[member(0, 4)].state = CC_FIXED;
  placementcost = 7.5;
  THPWL = 11;
  const std::string rowsbefore = row_text();
  const std::vector<hashref> order = g.members;
  std::vector<ComponentRec> before;
  for (hashref m : order) before.push_back(rec(m));
  auto expect_as_before = [&](const char* what) {
    EXPECT_EQ(row_text(), rowsbefore) << what;
    EXPECT_EQ(g.members, order) << what;
    EXPECT_EQ(g.originx, box.originx) << what;
    EXPECT_EQ(placementcost, 7.5) << what;
    EXPECT_EQ(THPWL, 11.0) << what;
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_EQ(rec(order[i]).x, before[i].x) << what << " " << i;
      EXPECT_EQ(rec(order[i]).y, before[i].y) << what << " " << i;
      EXPECT_EQ(state(order[i]), i == 4 ? CC_FIXED : CC_PLACED) << what << " " << i;
    }
  };
  // One move: the first two members swapped, the group moved from one origin to another.
  auto move = [&](placement_undo_log& log, double from, double to) {
    log.begin();
    const undo_log_recording recording(log);
    group_placement_params p = box, q = box;
    p.originx = from;
    q.originx = to;
    unplace_group(top(), 0, p, 0);
    update_cluster_swap_cells(top(), 0, 0, 1, 0);
    place_group(top(), 0, q, 0);
    g.originx = to;
    placementcost = THPWL = 0;
  };
  placement_undo_log one;
  move(one, box.originx, 100);
  EXPECT_NE(row_text(), rowsbefore);
  one.undo(0);
  expect_as_before("one move");
  EXPECT_EQ(activeundolog, nullptr);
  placement_undo_log older, first, second;
  older.begin();
  move(first, box.originx, 100);
  first.merge_into(older);
  move(second, 100, 60);
  second.merge_into(older);
  older.undo(0);
  expect_as_before("two moves");
  placementcost = THPWL = IOHPWL = 0;
}

TEST_F(ClusterPrimitives, ASnapshotWithoutGroupsRestoresOnlyTheCells) {
  place_group(top(), 0, box, 0);
  const hashref m = member(0, 0);
  const double x = rec(m).x;
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  store_temp_placement(0);
  design[0].components[m].x = 0;
  const std::string out = without_colour(captured([&] { load_temp_placement(0); }));
  EXPECT_EQ(out, "ERROR: temp Group Placement Structure is empty, cannot Load.\n");
  EXPECT_EQ(rec(m).x, x);
}

}  // namespace
