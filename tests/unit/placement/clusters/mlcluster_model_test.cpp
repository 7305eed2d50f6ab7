// The multi-level cluster model (members, levels, lookup, level objects, areas), the boxes and
// the hierarchy edits, on hand-built hierarchies of a row of inverters.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "shell/shell_state.h"

namespace {

// `n` unconnected inverters u0 .. u<n-1>.
std::string inverters(int n) {
  std::string v = "module top ();\n";
  for (int i = 0; i < n; ++i) v += " INV_X1 u" + std::to_string(i) + " (.A(), .ZN());\n";
  return v + "endmodule\n";
}

// Every component's lookup entries, to compare with a fresh build from the records.
using lookup_rows = std::vector<std::tuple<uint64_t, int, size_t, int64_t, int64_t, int64_t>>;
lookup_rows lookup_of(int fs) {
  lookup_rows rows;
  if (!componentmllookuphash[fs]) return rows;
  const auto& levels = componentmllookuphash[fs]->levels;
  design[fs].components.for_each([&](hashref c, auto&) {
    for (size_t L = 0; L < levels.size(); ++L) {
      const mllookup_entry& e = (*levels[L])[c];
      rows.emplace_back(c.bucket, c.slot, L, e.raw, e.cluster, e.level);
    }
  });
  return rows;
}

class MLModel : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    placementstate[0] = 0;  // a cluster moved or loaded placed starts the multi-level placement
    placementlocationreference = 1;
    mlminimumnumberofmembers = 50;
    cleanupperc = 20;
    QPSession::TearDown();
  }
  hashref u(int i) { return component("u" + std::to_string(i)); }
  std::vector<hashref> us(int first, int count) {
    std::vector<hashref> v;
    for (int i = first; i < first + count; ++i) v.push_back(u(i));
    return v;
  }
  // The lookup as the edits left it equals the one made afresh from the records.
  void expect_lookup_rebuilt() {
    const lookup_rows kept = lookup_of(0);
    build_componentmllookuphash(0);
    EXPECT_EQ(kept, lookup_of(0));
  }
};

TEST_F(MLModel, MembersKeepTheirOrderAndTheRecordsTheirPlace) {
  load_on_core(inverters(6));
  // Levels that claim records which do not exist: refused, nothing made.
  mlclusterslevels[0] = {2};
  std::string out = captured([&] {
    EXPECT_EQ(insert_member_to_mlcluster(0, MLOBJECT_COMPONENT, u(0).bucket, u(0).slot, 0, 1, 0), -1);
  });
  EXPECT_NE(out.find("ERROR: Multi-Level Clusters do not exist but Multi-Level Cluster Levels exist - Cannot insert "
                     "Multi-Level Cluster member!"),
            std::string::npos);
  EXPECT_TRUE(mlclusters[0].empty());
  mlclusterslevels[0].clear();

  // An index past the count appends at the next index; members keep their order of insertion.
  begin_mlclusters_level(0);
  EXPECT_EQ(insert_member_to_mlcluster(7, MLOBJECT_COMPONENT, u(2).bucket, u(2).slot, 0, 1, 0), 0);
  EXPECT_EQ(insert_member_to_mlcluster(0, MLOBJECT_COMPONENT, u(0).bucket, u(0).slot, 0, 2, 0), 0);
  EXPECT_EQ(insert_member_to_mlcluster(5, MLOBJECT_COMPONENT, u(1).bucket, u(1).slot, 0, 3, 0), 0);
  end_mlclusters_level(0);
  begin_mlclusters_level(0);
  EXPECT_EQ(insert_member_to_mlcluster(9, MLOBJECT_MLCLUSTER, 0, 0, 1, 4, 0), 0);
  EXPECT_EQ(insert_member_to_mlcluster(2, MLOBJECT_MLCLUSTER, 0, 0, 0, 5, 0), 0);
  end_mlclusters_level(0);
  ASSERT_EQ(mlclusters[0].size(), 3u);
  EXPECT_EQ(mlclusterslevels[0], (std::vector<uint64_t>{2, 3}));
  EXPECT_EQ(mlclusters[0][0].component_members(), (std::vector<hashref>{u(2), u(0)}));
  EXPECT_EQ(mlclusters[0][2].mlcluster_members(), (std::vector<uint64_t>{1, 0}));
  EXPECT_EQ(mlclusters[0][0].parent, 2);
  EXPECT_EQ(mlclusters[0][1].parent, 2);
  EXPECT_DOUBLE_EQ(mlclusters[0][2].area, 5);
  update_componentmllookuphash_for_mlcluster(0, 0, 0, 0);
  update_componentmllookuphash_for_mlcluster(0, 1, 1, 0);
  update_componentmllookuphash_for_mlcluster(1, 2, 2, 0);
  std::vector<hashref> cells;
  get_mlcluster_cells(2, cells, 0);
  EXPECT_EQ(cells, (std::vector<hashref>{u(1), u(2), u(0)}));  // depth first in member order
  EXPECT_EQ(get_component_topscope_mlcluster(u(0), 0), 2);
  EXPECT_EQ(get_component_max_mlcluster_level(u(3), 0), -1);
  expect_lookup_rebuilt();

  // Removing: a member cluster loses its parent; the last member leaves an empty named record.
  mlclusters[0][1].name = "MLC1";
  EXPECT_EQ(remove_mlcluster_member(2, 0, 2.5, 0), 0);
  EXPECT_EQ(mlclusters[0][1].parent, -1);
  EXPECT_DOUBLE_EQ(mlclusters[0][2].area, 2.5);
  EXPECT_EQ(remove_mlcluster_member(1, 0, 9, 0), 0);
  EXPECT_TRUE(mlclusters[0][1].empty());
  EXPECT_EQ(mlclusters[0][1].area, 0);
  EXPECT_EQ(mlclusters[0][1].name, "MLC1");
  out = captured([&] { EXPECT_EQ(remove_mlcluster_member(0, 2, 1, 0), -1); });
  EXPECT_NE(out.find("ERROR: Invalid Member Index, 2 (2 Members)- Cannot Remove Multi-Level Cluster Member."),
            std::string::npos);
  EXPECT_EQ(mlclusters[0][0].members.size(), 2u);
}

TEST_F(MLModel, LevelSearchAndEmptyLevelExtremes) {
  mlclusterslevels[0] = {2, 5, 5, 6};
  mlclusters[0].resize(6);
  struct {
    uint64_t index, nearest, level;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {2, 0, 2}, {4, 0, 2}, {5, 2, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(get_mlcluster_nearest_mlclusterslevels_index(c.index, 0, 0, 0), c.nearest) << c.index;
    EXPECT_EQ(get_mlcluster_level(c.index, 0), c.level) << c.index;
  }
  EXPECT_EQ(get_mlcluster_level(99, 0), 4u);
  // Level index 2 is empty: the extremes that show it.
  EXPECT_EQ(compute_minmlclusterarea(2, 0), DBL_MAX);
  EXPECT_EQ(compute_maxmlclusterarea(2, 0), DBL_MIN);
  std::string out = captured([&] { EXPECT_EQ(compute_maxmlclusterarea(4, 0), 0); });
  EXPECT_NE(out.find("ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is 3."),
            std::string::npos);
  out = captured([&] { EXPECT_EQ(compute_minmlclusterarea(-1, 0), 0); });
  EXPECT_NE(out.find("ERROR: Invalid Multi-Level Cluster Level! Flat Level is not supported."), std::string::npos);
  mlclusters[0][3].area = 4;
  mlclusters[0][4].area = 2;
  int64_t at = -1;
  EXPECT_EQ(compute_minmlclusterarea_incremental(1, at, 0), 0);  // record 2 has area 0
  EXPECT_EQ(at, 2);
  EXPECT_EQ(compute_maxmlclusterarea(1, 0), 4);
}

TEST_F(MLModel, LevelObjectsAgreeAtEveryThreadCount) {
  load_on_core(inverters(40));
  // Level 1: MLC0 {u0..u9}, MLC1 {u10..u14}; level 2: MLC2 {MLC0}; u30..u34 a cell group.
  add_mlcluster(0, {1, us(0, 10), {}, {}, 0, 0, 1, 1});
  add_mlcluster(0, {1, us(10, 5), {}, {}, 0, 0, 1, 1});
  add_mlcluster(0, {2, {}, {0}, {}, 0, 0, 1, 1});
  add_cellgroup(0, design[0].topmodule, "g", us(30, 5));
  number_cellgroup_clusters(0);
  finish_mlclusters(0);
  const int saved = maxthreads;
  for (int L : {-1, 0, 1}) {
    uint64_t c = 0, m = 0, g = 0;
    std::vector<hashref> comps;
    std::vector<uint64_t> mls, groups;
    EXPECT_EQ(get_level_objects_and_components_mlclusters_clusters_lists(L, c, m, g, comps, mls, groups, 0), g);
    const uint64_t expected[3][3] = {{35, 0, 1}, {20, 2, 1}, {20, 2, 1}};
    EXPECT_EQ(c, expected[L + 1][0]) << L;
    EXPECT_EQ(m, expected[L + 1][1]) << L;
    EXPECT_EQ(g, expected[L + 1][2]) << L;
    EXPECT_EQ(comps.size(), c);
    if (L == 1) {
      EXPECT_EQ(std::set<uint64_t>(mls.begin(), mls.end()), (std::set<uint64_t>{1, 2}));
    }
    for (int threads : {1, 2, 8}) {
      maxthreads = threads;
      uint64_t c2 = 0, m2 = 0, g2 = 0;
      get_level_objects(L, c2, m2, g2, 0);
      EXPECT_EQ(std::make_tuple(c2, m2, g2), std::make_tuple(c, m, g)) << L << " " << threads;
    }
  }
  maxthreads = saved;
}

TEST_F(MLModel, BoxesAreWholeRowsAndSitesAndStayInTheCore) {
  load_on_core(inverters(6));
  add_mlcluster(0, {1, {u(0)}, {}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {1, us(1, 4), {}, {}, 0, 0, 0, 0});
  finish_mlclusters(0);
  const double rowh = plsite.height, sitew = plsite.width;
  ASSERT_GT(rowh, 0);
  const double utilisation = coreutilisation;
  coreutilisation = 0.7;
  placementlocationreference = 0;
  // Area 0: an empty box at the target utilisation.
  mlclusters[0][0].area = 0;
  ASSERT_EQ(init_mlclusters_parameters(0), 0);
  EXPECT_EQ(mlclusters[0][0].width, 0);
  EXPECT_EQ(mlclusters[0][0].height, 0);
  EXPECT_EQ(mlclusters[0][0].utilisation, coreutilisation);
  EXPECT_EQ(mlclusters[0][1].name, "MLC1");
  // A member 1.5 rows high raises the box, which is then cut to one whole row.
  add_mlcluster(0, {2, {}, {1}, {}, 0, 0, 0, 0});
  mlclusters_record& r = mlclusters[0][1];
  r.height = 1.5 * rowh;
  r.width = 3 * sitew;
  mlclusters[0][2].area = 0.01;
  ASSERT_EQ(set_mlcluster_BB_size(2, 0, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(mlclusters[0][2].height, rowh);
  EXPECT_NEAR(mlclusters[0][2].width, 3 * sitew, 1e-9);
  ASSERT_EQ(set_mlcluster_BB_size(1, 1, 1, 0, 0, 0.2 * rowh, 3 * sitew, 0, 0, 0), 0);
  EXPECT_DOUBLE_EQ(r.height, rowh);  // the inverters' own height is one row
  // A height flag with 0: nothing changes.
  const double w = r.width, h = r.height;
  EXPECT_EQ(set_mlcluster_BB_size(1, 1, 0, 0, 0, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(std::make_pair(r.width, r.height), std::make_pair(w, h));

  // Placing: corner reference at x = -5 goes to the core's left edge with one warning.
  const double x0 = corexoffset[0], y0 = coreyoffset[0];
  std::string out = captured([&] { EXPECT_EQ(set_mlcluster_BB_coordinates(1, 0, -5, y0 + 1, 0), 0); });
  EXPECT_DOUBLE_EQ(r.x, x0);
  EXPECT_DOUBLE_EQ(r.y, y0 + 1);
  EXPECT_EQ(r.placed, 1);
  size_t warnings = 0;
  for (size_t p = out.find("WARNING: Shifting Mlcluster 1 inside core."); p != std::string::npos;
       p = out.find("WARNING: Shifting Mlcluster 1 inside core.", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 1u) << out;
  for (hashref c : r.component_members()) EXPECT_DOUBLE_EQ(design[0].components[c].x, x0);
  // Centre reference: a box of width 10 centred at x = x0 + 2 moves right until its left edge
  // meets the core; the origin stays its corner.
  placementlocationreference = 1;
  r.width = 10;
  r.height = rowh;
  out = captured([&] { EXPECT_EQ(set_mlcluster_BB_coordinates(1, 1, x0 + 2, y0 + 5, 0), 0); });
  EXPECT_DOUBLE_EQ(r.x, x0);
  EXPECT_DOUBLE_EQ(r.y, y0 + 5 - rowh / 2);
  // At the far side the box ends at the core's edge, not a width beyond its centre.
  captured([&] { set_mlcluster_BB_coordinates(1, 1, x0 + coreareax[0], y0 + coreareay[0], 0); });
  EXPECT_DOUBLE_EQ(r.x + r.width, x0 + coreareax[0]);
  EXPECT_DOUBLE_EQ(r.y + r.height, y0 + coreareay[0]);
  // A box of no width is not placed and moves nothing.
  r.width = 0;
  EXPECT_EQ(set_mlcluster_BB_coordinates(1, 0, x0 + 3, y0 + 3, 0), 0);
  EXPECT_EQ(r.placed, 0);
  EXPECT_EQ(std::make_pair(r.x, r.y), std::make_pair(0.0, 0.0));
  coreutilisation = utilisation;
}

TEST_F(MLModel, MovingAPlacedTreeShiftsEveryDescendantAlike) {
  load_on_core(inverters(6));
  add_mlcluster(0, {1, {u(0), u(1)}, {}, {}, 10, 10, 2, 2});
  add_mlcluster(0, {1, {u(2)}, {}, {}, 14, 12, 1, 1});
  add_mlcluster(0, {2, {u(3)}, {0, 1}, {}, 9, 9, 8, 6});
  add_mlcluster(0, {3, {u(4)}, {2}, {}, 8, 8, 12, 10});
  finish_mlclusters(0);
  design[0].components.for_each([&](hashref, auto& s) {
    s.rec.x = 11 + s.rec.x;
    s.rec.y = 13;
  });
  std::vector<std::pair<double, double>> before;
  for (const auto& r : mlclusters[0]) before.emplace_back(r.x, r.y);
  std::vector<std::pair<double, double>> cells;
  for (int i = 0; i < 5; ++i) cells.emplace_back(design[0].components[u(i)].x, design[0].components[u(i)].y);
  const double dx = 3.5, dy = -1.25;
  ASSERT_EQ(move_mlcluster_members_location_as_parent_location(3, 0, 8 + dx, 8 + dy), 0);
  for (uint64_t m = 0; m < 3; ++m) {
    EXPECT_DOUBLE_EQ(mlclusters[0][m].x, before[m].first + dx) << m;
    EXPECT_DOUBLE_EQ(mlclusters[0][m].y, before[m].second + dy) << m;
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(design[0].components[u(i)].x, cells[size_t(i)].first + dx) << i;
    EXPECT_DOUBLE_EQ(design[0].components[u(i)].y, cells[size_t(i)].second + dy) << i;
  }
}

TEST_F(MLModel, SettersAndReports) {
  struct {
    const char* command;
    int status;
    const char* line;
  } cases[] = {
      {"set_mlupperareaboundratio 1000", TCL_OK, "INFO: Setting the Multi-Level Clustering Area Bound Ratio to 1000.000."},
      {"set_mlupperareaboundratio 1000.5", TCL_ERROR, "ERROR: mlupperareaboundratiovalue must be between 2.0 and 1000.0."},
      {"set_mllevelreduction 1", TCL_ERROR, "ERROR: mllevelreductionvalue must be between 1.0 and 4000.0."},
      {"set_global_mlplace_mllevelreduction 1.0001", TCL_OK,
       "INFO: Setting the Multi-Level Clustering Reduction Value to 1.000."},
      {"set_mlsaturation 0", TCL_ERROR, "ERROR: mlsaturationvalue must be between 1 and 10000."},
      {"set_topdownflatteningarearange 6", TCL_ERROR, "ERROR: topdownflatteningarearangevalue must be between 1 and 5."},
      {"set_mlflatten -1", TCL_ERROR, "ERROR: mlflattenvalue must be 0 or 1."},
      {"set_mlobjectsCCtype -1", TCL_OK, "INFO: Setting the Multi-Level Objects CCs Type to -1."},
      {"set_cleanupperc -7", TCL_OK, "INFO: Setting the Multi-Level Clustering Clean-Up Percentage to -7%."},
      {"set_mlsaturation x", TCL_ERROR, "ERROR: TCL Error reading mlsaturationvalue."},
      {"set_mlfinallevelclustersnum 1", TCL_ERROR, "ERROR: mlfinallevelclustersnumvalue must be between 2 and 1000000."},
      {"set_mlnetsorder 2", TCL_ERROR,
       "ERROR: Multi-Level Clustering Nets Order must be 0 (decreasing net size) or 1 (increasing net size)."},
  };
  const double upper = mlupperareaboundratio, reduction = mllevelreduction;
  const int cctype = mlobjectsCCtype, clean = cleanupperc;
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(mlupperareaboundratio, 1000);
  EXPECT_EQ(mllevelreduction, 1.0001);
  // A timing-type setting is stored without a line.
  Result r = run("set_multinettimingtype 1");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(multinettimingtype, 1);
  r = run("report_mlplace_parameters");
  EXPECT_EQ(r.out.rfind("INFO: Multi-Level Clustering Algorithm type is Multi Net.", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("INFO: Multi-Level Clustering Timing Type is Shortest."), std::string::npos);
  // The order report agrees with its setter: 0 walks from the largest nets.
  EXPECT_NE(r.out.find("INFO: Multi-Level Clustering Nets Order is Decreasing."), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Multi-Level Objects CCs Include Components Flag is 1."), std::string::npos);
  r = run("report_mlclustering_parameters");
  EXPECT_EQ(r.out.find("Timing Type"), std::string::npos);
  EXPECT_NE(r.out.find("INFO: Multi-Level Clustering Terminate Early Value (for Multi Net) is deactivated."),
            std::string::npos);
  EXPECT_EQ(run("report_mlobjects_parameters x").status, TCL_ERROR);
  mlupperareaboundratio = upper;
  mllevelreduction = reduction;
  mlobjectsCCtype = cctype;
  cleanupperc = clean;
  multinettimingtype = 0;
}

TEST_F(MLModel, FlatteningDissolvesSmallClustersByMemberCounts) {
  load_on_core(inverters(160));
  // Three level-2 holders over one small level-1 cluster each: 12 under 30 members, 9 under 50,
  // 11 under 50; the other members are components.
  const int small[3] = {12, 9, 11}, holder[3] = {30, 50, 50};
  int next = 0;
  for (int k = 0; k < 3; ++k) {
    add_mlcluster(0, {1, us(next, small[k]), {}, {}, 0, 0, 0, 0});
    next += small[k];
  }
  for (int k = 0; k < 3; ++k) {
    mlcluster_layout l{2, us(next, holder[k] - 1), {uint64_t(k)}, {}, 0, 0, 0, 0};
    next += holder[k] - 1;
    add_mlcluster(0, l);
  }
  finish_mlclusters(0);
  captured([&] { flatten_mlclusters(0); });
  EXPECT_TRUE(mlclusters[0][0].empty());  // bottom-up: |50 - 30| > |50 - 41|
  EXPECT_TRUE(mlclusters[0][1].empty());  // clean-up: 9 < 10
  EXPECT_EQ(mlclusters[0][2].members.size(), 11u);
  EXPECT_EQ(mlclusters[0][3].members.size(), 41u);
  EXPECT_EQ(mlclusters[0][4].members.size(), 58u);
  EXPECT_EQ(mlclusters[0][0].parent, -1);
  EXPECT_EQ(mlclusters[0][0].width, 0);
  // The dissolved cluster's cells follow the holder's members, in their order.
  EXPECT_EQ(mlclusters[0][3].members.back().component(), u(11));
  expect_lookup_rebuilt();
}

TEST_F(MLModel, EcoEditsKeepTheLookupTrue) {
  load_on_core(inverters(12));
  // Level 1: MLC0..MLC3 two cells each; level 2: MLC4 {MLC0, MLC1}, MLC5 {MLC2}; level 3: MLC6 {MLC4, MLC5}.
  for (int k = 0; k < 4; ++k) add_mlcluster(0, {1, us(2 * k, 2), {}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {2, {}, {0, 1}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {2, {}, {2}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {3, {u(10)}, {4, 5}, {}, 0, 0, 0, 0});
  finish_mlclusters(0);
  captured([&] { init_mlclusters_parameters(0); });
  const double a4 = mlclusters[0][4].area, a5 = mlclusters[0][5].area, a0 = mlclusters[0][0].area;

  // Into its own parent: the parent's area stays. Into an unrelated cluster: it grows.
  Result r = run("eco_merge_mlcluster MLC0 MLC4");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_DOUBLE_EQ(mlclusters[0][4].area, a4);
  EXPECT_TRUE(mlclusters[0][0].empty());
  expect_lookup_rebuilt();
  const double a1 = mlclusters[0][1].area;
  ASSERT_EQ(run("eco_merge_mlcluster MLC1 MLC5").status, TCL_OK);
  EXPECT_DOUBLE_EQ(mlclusters[0][5].area, a5 + a1);
  expect_lookup_rebuilt();
  (void)a0;

  // Emptying: no members, 0 x 0, unplaced, still its parent's member.
  mlclusters[0][5].placed = 1;
  ASSERT_EQ(run("eco_flatten_mlcluster MLC5").status, TCL_OK);
  EXPECT_TRUE(mlclusters[0][5].empty());
  EXPECT_EQ(mlclusters[0][5].width, 0);
  EXPECT_EQ(mlclusters[0][5].placed, 0);
  EXPECT_EQ(mlclusters[0][5].utilisation, coreutilisation);
  EXPECT_EQ(mlclusters[0][5].parent, 6);
  EXPECT_EQ(mlclusters[0][6].mlcluster_members(), (std::vector<uint64_t>{4, 5}));
  expect_lookup_rebuilt();

  struct {
    const char* command;
    const char* line;
  } refusals[] = {
      {"eco_merge_mlcluster MLC6 MLC2",
       "ERROR: Invalid, source and destination Multi-Level Clusters! MLC6 is in greater level than MLC2 so they can "
       "not be merged! Try the other way round"},
      {"eco_merge_mlcluster MLC2 MLC2", "ERROR: Invalid, source and destination Multi-Level Clusters are the same"},
      {"eco_flatten_mlcluster MLC7", "ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and 6."},
      {"eco_flatten_mlcluster MLC1x", "ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!"},
      {"eco_flatten_mlcluster XYZ1", "ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!"},
      {"eco_move_mlcluster -name X0 -xoffset 1 -yoffset 1",
       "ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!"},
      {"eco_move_mlcluster -name MLC7 -xoffset 1 -yoffset 1",
       "ERROR: Invalid Multi-Level Cluster Index, there are only 7 Multi-Level Clusters!"},
      {"eco_reshape_mlcluster -name MLC2 -width -3", "ERROR: Invalid Multi-Level Cluster Width, must not be negative!"},
      {"eco_reshape_mlcluster -name MLC2 -aspectratio 0",
       "ERROR: Invalid Multi-Level Cluster AspectRatio, must be greater than 0!"},
      {"flatten_all_mlclusters_of_level -level 9",
       "ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is 3, Minimum is 0 (Flat)."},
  };
  const std::vector<mlclusters_record> kept = mlclusters[0];
  for (const auto& c : refusals) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
  }
  ASSERT_EQ(mlclusters[0].size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(mlclusters[0][i].members.size(), kept[i].members.size());
    EXPECT_EQ(mlclusters[0][i].width, kept[i].width);
  }

  // Moving an unplaced cluster: to the core's edge with one warning naming it as typed.
  placementlocationreference = 0;
  r = run("eco_move_mlcluster -name MLC3 -xoffset -5 -yoffset " + std::to_string(coreyoffset[0]) + " -locationref 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_DOUBLE_EQ(mlclusters[0][3].x, corexoffset[0]);
  EXPECT_NE(r.out.find("WARNING: Shifting Mlcluster MLC3 inside core."), std::string::npos);
  EXPECT_EQ(mlclusters[0][3].placed, 1);

  // A level by number or by switch; then the whole hierarchy flattened once only.
  plmlclustersexist[0] = 1;
  EXPECT_EQ(run("flatten_all_mlclusters_of_level 0").status, TCL_OK);
  EXPECT_EQ(run("flatten_all_mlclusters_of_level -level").status, TCL_ERROR);
  ASSERT_EQ(run("flatten_all_mlclusters_of_level -level 2").status, TCL_OK);
  EXPECT_TRUE(mlclusters[0][4].empty());
  expect_lookup_rebuilt();
  ASSERT_EQ(run("flatten_all_mlclusters").status, TCL_OK);
  r = run("flatten_all_mlclusters");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Multi-Level Clusters available or Already Flattened. Cannot Flatten Multi-Level "
                       "Clusters at this point."),
            std::string::npos);
  ASSERT_EQ(run("remove_mlclusters").status, TCL_OK);
  EXPECT_TRUE(mlclusters[0].empty());
  EXPECT_TRUE(mlclusterslevels[0].empty());
  EXPECT_FALSE(componentmllookuphash[0]);
  EXPECT_EQ(run("remove_mlclusters").status, TCL_OK);
}

}  // namespace
