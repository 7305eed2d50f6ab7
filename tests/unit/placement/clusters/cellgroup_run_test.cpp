// The pieces of a clustered run on a small netlist: the initial solve over the cluster rows, the
// cluster blocks of the spreading set-up, the origins written back from the run's positions, and
// the run command's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "netlist/design/blockages.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/loop_parameters.h"
#include "netlist/design/placement_state.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/global/spreading_setup.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "shell/shell_state.h"

namespace {

class CellgroupRun : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_five_cells_on_sites();
    enableccBBs = 0;
  }
  void TearDown() override {
    clear_KW2wh_vector();
    clear_KW2solution();
    KW2_reset_globals();
    clear_test_clusters(0);
    clear_clusters_origins(0);
    GPsetclustercomponentsatclustercentreforSTA = 0;
    incrementalclusters = 1;
    enableccBBs = 1;
    QPSession::TearDown();
  }
  cellgroup_record& group(uint64_t k) { return plmodule(0, design[0].topmodule).cellgroups[level0cellgrouplist[k]]; }
  // The lower-left corner of the top module's frame on the rows.
  double frame_x() const { return plmodule(0, design[0].topmodule).x; }
};

TEST_F(CellgroupRun, GroupsOfOneMemberSolveWhereTheFlatSystemsPutTheirCells) {
  ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
  ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
  remove_QPmatrices_duplicates(2);
  ASSERT_EQ(QP_solve(2, 0), 1);
  std::map<std::string, std::pair<double, double>> flat;
  for (const char* name : {"u1", "u2", "u3", "u4", "u5"}) {
    double x = 0, y = 0;
    ASSERT_TRUE(solved_position(2, row(name), x, y));
    flat[name] = {x, y};
  }
  release_qp_run();

  for (const char* name : {"u2", "u4"}) add_cellgroup(0, design[0].topmodule, name, {component(name)});
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const ComponentRec& r = design[0].components[group(k).members.front()];
    set_cellgroup_cluster_corner(k, 0, r.x, r.y);
  }
  ASSERT_EQ(QP_resetup_B2B_cellgroups(2, 0), 1);
  remove_QPmatrices_duplicates(2);
  ASSERT_EQ(QP_solve_cellgroups(2, 0), 1);
  for (const char* name : {"u1", "u3", "u5"}) {
    double x = 0, y = 0;
    ASSERT_TRUE(solved_position(2, row(name), x, y));
    EXPECT_NEAR(x, flat[name].first, 1e-9) << name;
    EXPECT_NEAR(y, flat[name].second, 1e-9) << name;
  }
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    double x = 0, y = 0;
    ASSERT_TRUE(solved_position(2, totalindexedcomponents + k, x, y));
    EXPECT_NEAR(x, flat[group(k).name].first, 1e-9) << group(k).name;
    EXPECT_NEAR(y, flat[group(k).name].second, 1e-9) << group(k).name;
  }
}

TEST_F(CellgroupRun, ClusterBlocksTakeTheirOrganisationOrAskTheChooser) {
  // u2 and u4 side by side: two columns of the wider cell's pitch, one row.
  const double pitch = 2 * plsite.width * 4;
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, pitch, 1);
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  kw2state->KW2xy.assign(2 * KW2_object_count(), 0.0);
  testing::internal::CaptureStdout();
  ASSERT_EQ(init_KW2wh_vector(0), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("INFO: Using Existing Cluster Organisation for Cluster: g\n"), std::string::npos) << out;
  const uint64_t n = KW2_object_count(), q = totalindexedcomponents;
  ASSERT_EQ(n, 4u);
  const libcell_record* inv = get_libcell(design[0].components[component("u2")].libcell.bucket,
                                          design[0].components[component("u2")].libcell.slot);
  // Two columns of the widest member, the gap between them the pitch less that width.
  EXPECT_NEAR(kw2state->KW2wh[q], inv->width + pitch, 1e-12);
  EXPECT_DOUBLE_EQ(kw2state->KW2wh[n + q], plsite.height);
  ASSERT_EQ(kw2state->KW2clusterBButil.size(), 1u);
  EXPECT_NEAR(kw2state->KW2clusterBButil[0],
              2 * inv->width * inv->height / (kw2state->KW2wh[q] * kw2state->KW2wh[n + q]), 1e-12);
  EXPECT_EQ(kw2state->KW2whoriginal, kw2state->KW2wh);
  clear_KW2wh_vector();

  // With a spacing in the rows every member takes its width and the spacing of its block: the
  // cluster is charged that area, not its cells' alone.
  minimumcellspacinginrow = plsite.width;
  testing::internal::CaptureStdout();
  const int spaced = init_KW2wh_vector(0);
  testing::internal::GetCapturedStdout();
  minimumcellspacinginrow = 0;
  ASSERT_EQ(spaced, 1);
  EXPECT_NEAR(kw2state->KW2clusterBButil[0],
              2 * (inv->width + plsite.width) * inv->height / (kw2state->KW2wh[q] * kw2state->KW2wh[n + q]), 1e-12);
  clear_KW2wh_vector();

  // Without an organisation to keep (no incremental clusters), one is chosen for the core at the
  // block's start point and written into the group.
  incrementalclusters = 0;
  cellgroup_record& g = plmodule(0, design[0].topmodule).cellgroups[0];
  g.rows = g.columns = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(init_KW2wh_vector(0), 1);
  const std::string chosen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(chosen.find("Using Existing Cluster Organisation"), std::string::npos) << chosen;
  EXPECT_NE(chosen.find("INFO: Cluster: g, Width, Height: ("), std::string::npos) << chosen;
  EXPECT_GE(g.rows * g.columns, 2);
  EXPECT_GE(g.xstride, inv->width);
  EXPECT_GT(kw2state->KW2wh[q], 0.0);
  EXPECT_GE(kw2state->KW2wh[n + q], plsite.height);
  clear_KW2wh_vector();
}

TEST_F(CellgroupRun, OriginsFollowTheBlocksOnRowsAndNeverLeftOfTheCore) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  const uint64_t n = KW2_object_count(), q = totalindexedcomponents;
  kw2state->KW2xy.assign(2 * n, 0.0);
  kw2state->KW2whoriginal.assign(2 * n, 0.0);
  kw2state->KW2whoriginal[q] = 4.0;
  kw2state->KW2whoriginal[n + q] = plsite.height;
  const double h = plsite.height, left = corexoffset[0];
  const placement_position u2 = component_location(component("u2"), 0);
  struct Case {
    double cornerx, rows;  // the block's corner: x, and rows above the core bottom
    double originx;        // from the core's left side
    int row;
  } cases[] = {{left + 6.0, 2.4, 6.0, 2}, {left + 6.0, 2.5, 6.0, 3}, {left - 3.0, 1.0, 0.0, 1}, {left, 0.0, 0.0, 0}};
  for (const Case& c : cases) {
    // Centre mode: the run holds the block's centre.
    kw2state->KW2xy[q] = c.cornerx + 2.0;
    kw2state->KW2xy[n + q] = coreyoffset[0] + c.rows * h + h / 2;
    set_clusters_origin_from_KW2xy_vectors(2, 0);
    EXPECT_NEAR(frame_x() + group(0).originx - left, c.originx, 1e-9) << c.cornerx << " " << c.rows;
    EXPECT_EQ(cellgroup_cluster_row(0, 0), c.row) << c.rows;
  }
  // The members stay where they were unless a timing analysis needs them at their block.
  const placement_position now = component_location(component("u2"), 0);
  EXPECT_EQ(now.x, u2.x);
  EXPECT_EQ(now.y, u2.y);
  GPsetclustercomponentsatclustercentreforSTA = 1;
  set_clusters_origin_from_KW2xy_vectors(2, 0);
  const ComponentRec& r2 = design[0].components[component("u2")];
  const libcell_record* inv = get_libcell(r2.libcell.bucket, r2.libcell.slot);
  EXPECT_NEAR(r2.x + inv->width / 2, kw2state->KW2xy[q], 1e-9);
  EXPECT_NEAR(r2.y + inv->height / 2, kw2state->KW2xy[n + q], 1e-9);
  // Solver type 0 writes nothing; the saved origins are one per group.
  group(0).originx = 99;
  set_clusters_origin_from_KW2xy_vectors(0, 0);
  EXPECT_EQ(group(0).originx, 99);
  save_clusters_origins(0);
  ASSERT_EQ(clusterX[0].size(), 1u);
  EXPECT_EQ(clusterX[0][0], 99);
}

TEST_F(CellgroupRun, AScopesGroupsCarryTheirDescendantsAlong) {
  // Level-0 groups a and b (clusters 0 and 1), each with one descendant; the arrangement frozen,
  // then a moved 8 um and 2 rows, b 4 um and 1 row. Only the listed clusters' descendants
  // follow, and only when every listed cluster has fixed origin constraints.
  const hashref top = design[0].topmodule;
  const uint64_t a = add_cellgroup(0, top, "a", {component("u1")}, 0, 1, 1, 1.0, 1, 10.0, 1);
  const uint64_t a1 = add_cellgroup(0, top, "a1", {component("u2")}, 1, 1, 1, 1.0, 1, 12.0, 3);
  const uint64_t b = add_cellgroup(0, top, "b", {component("u3")}, 0, 1, 1, 1.0, 1, 20.0, 1);
  const uint64_t b1 = add_cellgroup(0, top, "b1", {component("u4")}, 1, 1, 1, 1.0, 1, 25.0, 2);
  plmodule(0, top).cellgroups[a].relatives = {a1};
  plmodule(0, top).cellgroups[b].relatives = {b1};
  number_cellgroup_clusters(0);
  ASSERT_EQ(totalindexedgroups, 2u);
  ASSERT_EQ(level0cellgrouplist[0], a);
  struct Case {
    const char* what;
    std::vector<uint64_t> scope;
    bool unfrozen;    // a's origin constraint unset
    int incremental;  // incrementalclusters
    double a1x, b1x;
    int a1row, b1row;
  };
  const Case cases[] = {
      {"a's scope", {0}, false, 1, 20.0, 25.0, 5, 2},
      {"both", {0, 1}, false, 1, 20.0, 29.0, 5, 3},
      {"empty scope", {}, false, 1, 12.0, 25.0, 3, 2},
      {"b's scope, a unfrozen", {1}, true, 1, 12.0, 29.0, 3, 3},
      {"both, a unfrozen", {0, 1}, true, 1, 12.0, 25.0, 3, 2},
      {"incremental clusters off", {0, 1}, false, 0, 12.0, 25.0, 3, 2},
  };
  const std::vector<cellgroup_record> start = plmodule(0, top).cellgroups;
  for (const Case& c : cases) {
    plmodule_record& m = plmodule(0, top);
    m.cellgroups = start;
    set_clusters_constraints_as_cluster_parameters(0);
    if (c.unfrozen) (*m.cellgroupconstraints)[a].originxkind = 0;
    m.cellgroups[a].originx += 8.0;
    m.cellgroups[a].originy += 2;
    m.cellgroups[b].originx += 4.0;
    m.cellgroups[b].originy += 1;
    incrementalclusters = c.incremental;
    shift_clusters_relative_groups_origins_mlclusters(0, c.scope);
    EXPECT_DOUBLE_EQ(m.cellgroups[a1].originx, c.a1x) << c.what;
    EXPECT_EQ(m.cellgroups[a1].originy, c.a1row) << c.what;
    EXPECT_DOUBLE_EQ(m.cellgroups[b1].originx, c.b1x) << c.what;
    EXPECT_EQ(m.cellgroups[b1].originy, c.b1row) << c.what;
    // The level-0 groups stay where they were put.
    EXPECT_DOUBLE_EQ(m.cellgroups[a].originx, 18.0) << c.what;
    EXPECT_DOUBLE_EQ(m.cellgroups[b].originx, 24.0) << c.what;
  }
}

TEST_F(CellgroupRun, ThreadedTwinsGiveTheSamePlacement) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  const std::vector<ComponentRec> start = [&] {
    std::vector<ComponentRec> v;
    design[0].components.for_each([&](hashref, const auto& s) { v.push_back(s.rec); });
    return v;
  }();
  std::vector<double> placed[2];
  const char* commands[2] = {"global_place_cellgroups_MT", "global_place_cellgroups_openMP_MT"};
  for (int k = 0; k < 2; ++k) {
    size_t i = 0;
    design[0].components.for_each([&](hashref, auto& s) { s.rec = start[i++]; });
    plmodule(0, design[0].topmodule).cellgroups[0].originx = 0;
    plmodule(0, design[0].topmodule).cellgroups[0].originy = 0;
    placementstate[0] = 0;
    const Result r = run(std::string(commands[k]) + " -solver 4 -gradient 3 -iterations 6");
    ASSERT_EQ(r.status, TCL_OK) << commands[k] << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Global Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                                "Optimisation Complete.\n"));
    EXPECT_EQ(placementstate[0], 12);
    design[0].components.for_each([&](hashref, const auto& s) {
      placed[k].push_back(s.rec.x);
      placed[k].push_back(s.rec.y);
    });
    placed[k].push_back(plmodule(0, design[0].topmodule).cellgroups[0].originx);
    placed[k].push_back(plmodule(0, design[0].topmodule).cellgroups[0].originy);
  }
  EXPECT_EQ(placed[0], placed[1]);
}

TEST_F(CellgroupRun, WirelengthRoundsOverClustersEndInTheClusteredQPState) {
  const Result refused = run("minimise_WL_B2B_cellgroups -solver 2");
  EXPECT_EQ(refused.status, TCL_ERROR);
  EXPECT_TRUE(contains(refused.out, "ERROR: Cell Groups do not Exist! You must create Cell Groups before Minimising "
                                    "Cell Group and ungrouped cell Total WL.\n"))
      << refused.out;
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  for (const char* command : {"minimise_WL_B2B_cellgroups -solver 2", "minimise_WL_B2B_cellgroups_MT -solver 4"}) {
    // Started far right, where none of its nets pulls it.
    plmodule(0, design[0].topmodule).cellgroups[0].originx = 35;
    const Result r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Attempting to run Global QP-based, Cell Group and ungrouped cell, WL "
                                "Minimisation, "));
    EXPECT_TRUE(contains(r.out, "INFO: QP WL Minimisation Complete.\n"));
    EXPECT_EQ(placementstate[0], 10);
    EXPECT_EQ(totalindexedgroups, 0u);
    // The group's nets reach u1 and u5 only: it ends beside them, left of the core's middle.
    const double x = plmodule(0, design[0].topmodule).x + plmodule(0, design[0].topmodule).cellgroups[0].originx;
    EXPECT_LT(x, corexoffset[0] + coreareax[0] / 2) << command;
    EXPECT_LT(std::fabs(x - component_location(component("u5"), 0).x), 3.0) << command;
  }
  EXPECT_EQ(run("minimise_WL_B2B_cellgroups_MT -solver 0").status, TCL_ERROR);
}

TEST_F(CellgroupRun, RunCommandRefusals) {
  struct Case {
    const char* setup;  // a Tcl line run first, or empty
    bool groups;
    const char* command;
    const char* error;
  } cases[] = {
      // No groups: refused before the switches are read, even wrong ones.
      {"", false, "global_place_cellgroups -solver 9 -gradient 3",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based Clustered "
       "Placement."},
      {"", true, "global_place_cellgroups -solver 2 -gradient 3 -incremental",
       "ERROR: Design is NOT in Global (Clustered) Placement state! Cannot Run Incremental Global (Clustered) "
       "Placement at this point."},
      {"", true, "global_place_cellgroups -solver 2 -gradient 3 -timing_driven", "ERROR: No Timing Library Loaded."},
  };
  for (const Case& c : cases) {
    if (c.groups) add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
    if (*c.setup) {
      ASSERT_EQ(run(c.setup).status, TCL_OK) << c.setup;
    }
    const int state = placementstate[0];
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_TRUE(contains(r.out, c.error)) << c.command << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "Attempting to run")) << c.command;
    EXPECT_EQ(placementstate[0], state);
    clear_test_clusters(0);
    qpnetmodel = NETMODEL_B2B;
  }
}

// Every initial model and the hybrid spreading model place the clusters: the run completes in
// the clustered state with the group's organisation kept and its block inside the core.
TEST_F(CellgroupRun, EveryNetModelPlacesTheClusters) {
  struct Case {
    int qpnetmodel, gpnetmodel, allcliqueedges;
  } cases[] = {{NETMODEL_P2P, NETMODEL_B2B, 0},    {NETMODEL_CLIQUE, NETMODEL_B2B, 0},
               {NETMODEL_B2B, NETMODEL_B2B, 1},    {NETMODEL_B2B, NETMODEL_HYBRID, 0},
               {NETMODEL_P2P, NETMODEL_HYBRID, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.qpnetmodel) + " " + std::to_string(c.gpnetmodel) + " " +
                 std::to_string(c.allcliqueedges));
    add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
    qpnetmodel = c.qpnetmodel;
    gpnetmodel = c.gpnetmodel;
    useallcliqueedges = c.allcliqueedges;
    placementstate[0] = 0;
    // The cells never overlap here: the maximum-density exit, out of reach, leaves every pass to
    // rebuild the spreading model.
    ASSERT_EQ(run("set_global_place_maximumdensityexit 0.0001").status, TCL_OK);
    const Result r = run("global_place_cellgroups -solver 2 -gradient 3 -iterations 6 -terminator 3");
    run("set_global_place_maximumdensityexit 5.0");
    qpnetmodel = NETMODEL_B2B;
    gpnetmodel = NETMODEL_B2B;
    useallcliqueedges = 0;
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Global Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                                "Optimisation Complete.\n"));
    if (c.gpnetmodel == NETMODEL_HYBRID) {
      EXPECT_TRUE(contains(r.out, "INFO: Re-Computing HYBRID Connectivity.\n"));
    }
    EXPECT_EQ(placementstate[0], 12);
    EXPECT_EQ(plmodule(0, design[0].topmodule).cellgroups[0].rows, 1);
    EXPECT_EQ(plmodule(0, design[0].topmodule).cellgroups[0].columns, 2);
    const double x = frame_x() + plmodule(0, design[0].topmodule).cellgroups[0].originx;
    EXPECT_GE(x, corexoffset[0] - 1e-9);
    EXPECT_LE(x, corexoffset[0] + coreareax[0]);
    EXPECT_GE(plmodule(0, design[0].topmodule).cellgroups[0].originy, 0);
    clear_test_clusters(0);
    clear_clusters_origins(0);
  }
}

// The timed clustered run: the design re-timed on the pass schedule with the members at their
// cluster, TNS and WNS logged, the flags down and the clustered state afterwards.
TEST_F(CellgroupRun, TimingDrivenRunRetimesOnItsSchedule) {
  const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/tau2015/c17_Late.lib";
  ASSERT_EQ(run("load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\nset_output_delay 0 [all_outputs]").status,
            TCL_OK);
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  // The case's own folder: one of a fixed name in the shared temporary folder would be every
  // run's on the machine at once, and would keep an earlier run's logs.
  const std::string dir = scratch_.file("cellgroup_timed/");
  ASSERT_EQ(run("file mkdir " + dir + "\nset_tempoutputdirectory " + dir +
                "\nset_global_place_maximumdensityexit 0.0001\nset_global_place_tdplacestaiterationinterval 2\n"
                "set_global_place_tdplacemaxstaiterations 2")
                .status,
            TCL_OK);
  // The loop re-times through the program's own interpreter: this session's.
  Tcl_Interp* const console = tclinterp;
  tclinterp = interp_;
  const Result r = run("global_place_cellgroups -solver 2 -gradient 3 -iterations 6 -terminator 3 -timing_driven");
  tclinterp = console;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  size_t analyses = 0;
  for (size_t at = r.out.find("Slack: "); at != std::string::npos; at = r.out.find("Slack: ", at + 1)) ++analyses;
  EXPECT_EQ(analyses, 2u) << r.out;
  EXPECT_EQ(placementstate[0], 12);
  EXPECT_EQ(GPtimingdriven, 0);
  EXPECT_EQ(GPsetclustercomponentsatclustercentreforSTA, 0);
  for (const char* name : {"TNS.temp", "WNS.temp"}) {
    const int rows = data_rows(dir + name);
    ASSERT_GE(rows, 0) << name;
    EXPECT_GE(rows, 2) << name;
  }
  run("set_global_place_tdplacestaiterationinterval 4\nset_global_place_tdplacemaxstaiterations 4\n"
      "set_global_place_maximumdensityexit 5.0\n"
      "set_tempoutputdirectory /tmp/\nclear_lib_data");
}

// A cluster holding a fixed cell is not placed as a block: the run removes it first and makes
// the constraints afresh.
TEST_F(CellgroupRun, ClustersWithFixedCellsAreFilteredBeforeTheRun) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  add_cellgroup(0, design[0].topmodule, "h", {component("u5")}, 0, 1, 1, 2.0, 1);
  totalgroupedcells = 3;
  init_module_cellgroups_constraints(0);
  plfixedcomponents[0].push_back(plfixedcomponents_record{component("u4"), 0, 0, 0});
  const Result r = run("global_place_cellgroups -solver 2 -gradient 3 -iterations 4");
  plfixedcomponents[0].clear();
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Removing Cluster g, as it contains Fixed Component/Macro top/u4!\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Stored Cell Group Placement Constraints Removed, due to Cluster Filtering.\n"));
  ASSERT_EQ(plmodule(0, design[0].topmodule).cellgroups.size(), 1u);
  EXPECT_EQ(plmodule(0, design[0].topmodule).cellgroups[0].name, "h");
  ASSERT_TRUE(plmodule(0, design[0].topmodule).cellgroupconstraints.has_value());
  EXPECT_EQ(plmodule(0, design[0].topmodule).cellgroupconstraints->size(), 1u);
  clear_module_cellgroups_constraints(0);
  totalgroupedcells = 0;
}

// One point-to-point or clique solve over the clusters: the clustered QP state, the group pulled
// to its nets, every table of the run released; the dense solver stays dense.
TEST_F(CellgroupRun, OneSolveOverClustersEndsInTheClusteredQPState) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 2.0, 1);
  for (const char* command : {"minimise_WL_cellgroups -solver 2", "minimise_WL_clique_weights_cellgroups -solver 0",
                              "minimise_WL_clique_weights_cellgroups -solver 4"}) {
    plmodule(0, design[0].topmodule).cellgroups[0].originx = 35;
    placementstate[0] = 0;
    const Result r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Attempting to run Global QP-based, Cell Group and ungrouped cell, WL "
                                "Minimisation, "));
    EXPECT_TRUE(contains(r.out, "INFO: QP WL Minimisation Complete.\n"));
    EXPECT_EQ(placementstate[0], 10);
    EXPECT_EQ(totalindexedgroups, 0u);
    EXPECT_EQ(componentclusterindexhash, nullptr);
    const double x = frame_x() + plmodule(0, design[0].topmodule).cellgroups[0].originx;
    EXPECT_LT(x, corexoffset[0] + coreareax[0] / 2) << command;
  }
  clear_test_clusters(0);
  const Result refused = run("minimise_WL_cellgroups -solver 2");
  EXPECT_EQ(refused.status, TCL_ERROR);
  EXPECT_TRUE(contains(refused.out, "ERROR: Cell Groups do not Exist! You must create Cell Groups before Minimising "
                                    "Cell Group and ungrouped cell Total WL.\n"));
}

}  // namespace
