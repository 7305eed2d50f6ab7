// The bound-to-bound systems of a multi-level step: clusters of one component reproduce the flat
// systems and solution; a scope sees the outside as fixed points; the rebuild's refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/netmetrics/cluster_net_boxes.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_setup.h"
#include "shell/shell_state.h"

namespace {

// The clusters made: their lookup and tables, and the whole of level 0 numbered as one step.
void number_level0_step() {
  finish_mlclusters(0);
  prepare_mlplace_cc_tables(0);
  currentMLGPlevel = 0;
  currentMLGPscope = -2;
  captured([&] { ASSERT_EQ(QP_setup_globals_only_mlclusters(0), 1); });
}

class MLB2B : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_five_cells({"{12 8} top/u1", "{30 20} top/u2", "{35 9} top/u3", "{40 26} top/u4", "{21 14} top/u5"});
    extract(CC_GATEOUT);
    enableccBBs = 0;
  }
  void TearDown() override {
    clear_componentmlindexhash(mlscopetables);
    clear_test_clusters(0);
    enableccBBs = 1;
    QPSession::TearDown();
  }
  // A level-1 cluster holding only `name`, with the cell's box.
  uint64_t single(const char* name) {
    const hashref c = component(name);
    const ComponentRec& r = design[0].components[c];
    const libcell_record* cell = get_libcell(r.libcell.bucket, r.libcell.slot);
    return add_mlcluster(0, {1, {c}, {}, {}, r.x, r.y, cell->width, cell->height});
  }
  // The step of scope MLC0 {u4, u5} (a 10 x 6 box at (20, 12)), numbered.
  void number_scope_u4_u5() {
    const uint64_t s = add_mlcluster(0, {1, {component("u4"), component("u5")}, {}, {}, 20, 12, 10, 6});
    finish_mlclusters(0);
    prepare_mlplace_cc_tables(0);
    currentMLGPlevel = -2;
    currentMLGPscope = int64_t(s);
    captured([&] { ASSERT_EQ(QP_setup_globals_only_mlclusters(0), 1); });
  }
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 alone; with their tables.
  void add_two_levels() {
    const hashref u2 = component("u2"), u3 = component("u3"), u4 = component("u4"), u5 = component("u5");
    add_mlcluster(0, {1, {u2, u3}, {}, {}, 14, 8, 6, 4});
    add_mlcluster(0, {1, {u4, u5}, {}, {}, 30, 14, 6, 4});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 12, 6, 26, 14});
    finish_mlclusters(0);
    prepare_mlplace_cc_tables(0);
  }
  // A step: a level (scope -2) or a scope (level -2).
  struct Step {
    int64_t level, scope;
  };
  // The merged system of a direction keyed by the rows' first component names.
  using Keyed = std::map<std::pair<std::string, std::string>, double>;
  void read(Keyed& m, std::map<std::string, double>& b, int direction) {
    std::map<int64_t, std::string> names;
    design[0].components.for_each([&](hashref c, auto&) {
      const int64_t r = get_componentindex(c);
      if (r >= 0 && !names.count(r)) names[r] = design[0].components.name(c);
    });
    const DenseView a = system_matrix(2, direction);
    const std::vector<double> rhs = system_rhs(2, direction);
    for (size_t i = 0; i < a.size(); ++i) {
      b[names[int64_t(i)]] = rhs[i];
      for (size_t j = 0; j < a.size(); ++j)
        if (a[i][j] != 0) m[{names[int64_t(i)], names[int64_t(j)]}] = a[i][j];
    }
  }
};

TEST_F(MLB2B, ClustersOfOneComponentGiveTheFlatSystemsAndSolution) {
  for (const int reference : {0, 1}) {
    placementlocationreference = reference;
    Keyed flat[2], ml[2];
    std::map<std::string, double> flatb[2], mlb[2];
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(2);
    for (int d = 0; d < 2; ++d) read(flat[d], flatb[d], d);
    ASSERT_EQ(QP_solve(2, 0), 1);
    const std::vector<double> fx = solution(2, 0), fy = solution(2, 1);
    std::map<std::string, std::pair<double, double>> flatsolved;
    for (const char* n : {"u1", "u2", "u3", "u4", "u5"}) flatsolved[n] = {fx[row(n)], fy[row(n)]};
    release_qp_run();

    for (const char* n : {"u1", "u2", "u3", "u4", "u5"}) single(n);
    number_level0_step();
    EXPECT_EQ(mlscopetables.totalindexedcomponentsatmlscope, 0u);
    EXPECT_EQ(mlscopetables.totalindexedmlclustersatmlscope, 5u);
    ASSERT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1);
    remove_QPmatrices_duplicates(2);
    for (int d = 0; d < 2; ++d) {
      read(ml[d], mlb[d], d);
      ASSERT_EQ(ml[d].size(), flat[d].size()) << d;
      for (const auto& [key, v] : flat[d]) EXPECT_NEAR(ml[d][key], v, 1e-12 * std::fabs(v)) << key.first;
      for (const auto& [key, v] : flatb[d]) EXPECT_NEAR(mlb[d][key], v, 1e-12 * std::fabs(v) + 1e-15) << key;
    }
    clear_QPsolution(2);
    ASSERT_EQ(QP_solve_mlclusters_cellgroups(2, 0), 1);
    const std::vector<double> mx = qpsystems->QPx_cs, my = qpsystems->QPy_cs;
    ASSERT_EQ(mx.size(), 5u);
    set_mlclusters_members_origin_from_QPx_QPy_vectors(2, mlscopetables, 0);
    for (const auto& [n, p] : flatsolved) {
      EXPECT_NEAR(mx[row(n)], p.first, 1e-9) << n;
      EXPECT_NEAR(my[row(n)], p.second, 1e-9) << n;
      // The cluster moved; its component follows once members are put at their parents.
      double cx = 0, cy = 0;
      mlcluster_point(uint64_t((*mlscopetables.componentmlindexhash)[component(n)]), 0, cx, cy);
      EXPECT_NEAR(cx, p.first, 1e-9) << n;
    }
    release_qp_run();
    clear_componentmlindexhash(mlscopetables);
    clear_test_clusters(0);
  }
  placementlocationreference = 1;
}

TEST_F(MLB2B, AScopeSeesTheOutsideAsFixedPoints) {
  // Scope MLC0 {u4, u5}: u2 drives both from outside; u4 and u5 drive nothing.
  number_scope_u4_u5();
  std::string out;
  ASSERT_EQ(mlstep_order(mlscopetables), 2u);
  EXPECT_EQ(mlstep_effective_level(0), -1);
  out = captured([&] { ASSERT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
  EXPECT_NE(out.find("Multi-Level Cluster Scope Index: 0, Level: 0, Number of Members: 2"), std::string::npos) << out;
  remove_QPmatrices_duplicates(2);
  const placement_position p2 = component_location(component("u2"), 0);
  for (int d = 0; d < 2; ++d) {
    const DenseView a = system_matrix(2, d);
    const std::vector<double> b = system_rhs(2, d);
    ASSERT_EQ(a.size(), 2u);
    // Each member is tied to the fixed driver: the right-hand side carries the driver's point in
    // the same proportion as the diagonal's share of that tie.
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_GT(a[i][i], 0) << d;
      EXPECT_GT(b[i], 0) << d;
    }
    EXPECT_NEAR(a[0][1], a[1][0], 1e-12);
    const double anchor = (d == 0 ? p2.x : p2.y);
    EXPECT_NEAR((a[0][0] + a[0][1]) * anchor, b[0], 1e-9 * std::fabs(b[0])) << d;
  }
  // Solved, both stay inside the scope box.
  ASSERT_EQ(QP_solve_mlclusters_cellgroups(2, 0), 1);
  set_mlclusters_members_origin_from_QPx_QPy_vectors(2, mlscopetables, 0);
  for (const char* n : {"u4", "u5"}) {
    const ComponentRec& r = design[0].components[component(n)];
    EXPECT_GE(r.x, 20 - 1e-9) << n;
    EXPECT_LE(r.x, 30 + 1e-9) << n;
    EXPECT_GE(r.y, 12 - 1e-9) << n;
    EXPECT_LE(r.y, 18 + 1e-9) << n;
  }
}

TEST_F(MLB2B, TimingDrivenRebuildWeighsEachTieByItsObjectInTheStep) {
  // Scope MLC0 {u4, u5}; u2 drives both from outside. While the run is timing-driven every tie to
  // the outside takes the weight of its end inside the step, so each row's right-hand side
  // scales by that row's own weight; otherwise the weight lists are not read.
  number_scope_u4_u5();
  ASSERT_EQ(mlscopetables.totalindexedcomponentsatmlscope, 2u);
  auto rebuilt_rhs = [&](int d) {
    captured([&] { EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
    remove_QPmatrices_duplicates(2);
    return system_rhs(2, d);
  };
  GPtimingdriven = 0;
  const std::vector<double> plain[2] = {rebuilt_rhs(0), rebuilt_rhs(1)};
  const size_t r4 = size_t(get_componentindex(component("u4"))), r5 = size_t(get_componentindex(component("u5")));
  struct Case {
    const char* what;
    int timingdriven;
    std::vector<double> weights;  // by row; empty: no analysis yet
    bool weighted;                // the rows' weights expected in the system
  };
  const Case cases[] = {
      {"not timing-driven", 0, {2.0, 3.0}, false},
      {"timing-driven, no analysis yet", 1, {}, false},
      {"timing-driven", 1, {2.0, 3.0}, true},
  };
  for (const Case& c : cases) {
    mlscopetables.scopemlcomponentstimingweightlist = c.weights;
    GPtimingdriven = c.timingdriven;
    const double w4 = c.weighted ? c.weights[r4] : 1.0, w5 = c.weighted ? c.weights[r5] : 1.0;
    for (int d = 0; d < 2; ++d) {
      const std::vector<double> b = rebuilt_rhs(d);
      ASSERT_EQ(b.size(), 2u) << c.what;
      EXPECT_GT(plain[d][r4], 0) << c.what;
      EXPECT_NEAR(b[r4], w4 * plain[d][r4], 1e-12 * std::fabs(w4 * plain[d][r4])) << c.what << " " << d;
      EXPECT_NEAR(b[r5], w5 * plain[d][r5], 1e-12 * std::fabs(w5 * plain[d][r5])) << c.what << " " << d;
    }
  }
  GPtimingdriven = 0;
  clear_componentmlindexhash_timing_weights(mlscopetables);
}

TEST_F(MLB2B, AllCliqueRebuildsGiveTheFlatSystemsTimesTheSourceWeight) {
  // Untimed: the flat all-clique systems. Timed with every object weighing w: every entry, port
  // edges and right-hand sides included, w times as large.
  Keyed flat[2];
  std::map<std::string, double> flatb[2];
  ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  remove_QPmatrices_duplicates(2);
  for (int d = 0; d < 2; ++d) read(flat[d], flatb[d], d);
  release_qp_run();
  for (const char* n : {"u1", "u2", "u3", "u4", "u5"}) single(n);
  number_level0_step();
  struct Case {
    const char* what;
    int (*rebuild)(int, int, const mlscopetables_record&);
    double weight;  // of every object; 0: no weight lists
  };
  const Case cases[] = {
      {"with cell groups", QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges, 1.0},
      {"clusters only", QP_resetup_B2B_mlclusters_all_clique_edges, 1.0},
      {"timed, no analysis yet", QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges, 0.0},
      {"timed, weight 1", QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges, 1.0},
      {"timed, weight 2.5", QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges, 2.5},
      {"timed clusters only, weight 4", QP_resetup_B2B_timing_weights_mlclusters_all_clique_edges, 4.0},
  };
  for (const Case& c : cases) {
    const bool timed = c.rebuild == QP_resetup_B2B_timing_weights_mlclusters_cellgroups_all_clique_edges ||
                       c.rebuild == QP_resetup_B2B_timing_weights_mlclusters_all_clique_edges;
    clear_componentmlindexhash_timing_weights(mlscopetables);
    if (c.weight > 0) mlscopetables.scopemlclusterstimingweightlist.assign(5, c.weight);
    const double scale = timed && c.weight > 0 ? c.weight : 1.0;
    ASSERT_EQ(c.rebuild(2, 0, mlscopetables), 1) << c.what;
    remove_QPmatrices_duplicates(2);
    for (int d = 0; d < 2; ++d) {
      Keyed ml;
      std::map<std::string, double> mlb;
      read(ml, mlb, d);
      ASSERT_EQ(ml.size(), flat[d].size()) << c.what;
      for (const auto& [key, v] : flat[d])
        EXPECT_NEAR(ml[key], scale * v, 1e-12 * std::fabs(scale * v)) << c.what << " " << key.first;
      for (const auto& [key, v] : flatb[d])
        EXPECT_NEAR(mlb[key], scale * v, 1e-12 * std::fabs(scale * v) + 1e-15) << c.what << " " << key;
    }
  }
  clear_componentmlindexhash_timing_weights(mlscopetables);
}

TEST_F(MLB2B, RebuildAfterAMoveReadsTheBoxesOfThePresentPositions) {
  // With the box cache on, a rebuild after the objects moved must stamp the same systems as one
  // that measures every box: u2 moved past u3 becomes the bound of u1's net.
  enableccBBs = 1;
  for (const char* n : {"u1", "u2", "u3", "u4", "u5"}) single(n);
  number_level0_step();
  using Rebuild = int (*)(int, int, const mlscopetables_record&);
  for (Rebuild rebuild : {Rebuild(QP_resetup_B2B_mlclusters_cellgroups),
                          Rebuild(QP_resetup_B2B_mlclusters_cellgroups_all_clique_edges)}) {
    update_componentccBBshash_mlclusters_cellgroups(0);
    ASSERT_EQ(rebuild(2, 0, mlscopetables), 1);
    mlclusters_record& u2 = mlclusters[0][size_t((*mlscopetables.componentmlindexhash)[component("u2")])];
    const double x = u2.x, y = u2.y;
    u2.x = 44;
    u2.y = 6;
    Keyed cached[2], fresh[2];
    std::map<std::string, double> cachedb[2], freshb[2];
    ASSERT_EQ(rebuild(2, 0, mlscopetables), 1);
    remove_QPmatrices_duplicates(2);
    for (int d = 0; d < 2; ++d) read(cached[d], cachedb[d], d);
    enableccBBs = 0;
    ASSERT_EQ(rebuild(2, 0, mlscopetables), 1);
    enableccBBs = 1;
    remove_QPmatrices_duplicates(2);
    for (int d = 0; d < 2; ++d) {
      read(fresh[d], freshb[d], d);
      EXPECT_EQ(cached[d], fresh[d]) << d;
      EXPECT_EQ(cachedb[d], freshb[d]) << d;
    }
    u2.x = x;
    u2.y = y;
  }
}

TEST_F(MLB2B, BoxCacheRenewedAlongAWalkHoldsWhatAFullRenewalGives) {
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 alone. Along a walk
  // (the level, then scopes) each step rebuilds, moves its objects and renews the box cache; a
  // scope's renewal makes stale only the entries stored since the one before. The cache must then
  // hold what making every entry stale and measuring the step's cells gives: the same entries
  // measured, with the same boxes, and no box of an earlier step left.
  enableccBBs = 1;
  add_two_levels();
  using Entry = std::tuple<uint64_t, double, double, double, double, int64_t, int64_t, int64_t, int64_t>;
  auto cache = [&] {
    std::map<std::string, Entry> m;
    design[0].components.for_each([&](hashref c, auto&) {
      const netBB_record& e = (*componentccBBshash[0])[c];
      m[design[0].components.name(c)] =
          e.size == ~uint64_t(0) ? Entry{e.size, 0, 0, 0, 0, 0, 0, 0, 0}
                                 : Entry{e.size, e.xmin, e.xmax, e.ymin, e.ymax, e.xminindex, e.xmaxindex,
                                         e.yminindex, e.ymaxindex};
    });
    return m;
  };
  const Step walk[] = {{1, -2}, {-2, 2}, {-2, 1}, {-2, 0}, {-2, 1}};
  double shift = 3;
  for (const Step& s : walk) {
    const std::string what = "level " + std::to_string(s.level) + " scope " + std::to_string(s.scope);
    currentMLGPlevel = s.level;
    currentMLGPscope = s.scope;
    captured([&] { ASSERT_EQ(QP_setup_globals_only_mlclusters(0), 1); });
    captured([&] { ASSERT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
    // The step's objects move: its clusters and its plain cells.
    const mlscopetables_record& t = mlscopetables;
    for (uint64_t m : t.scopemlclusters) mlclusters[0][size_t(m)].x += shift;
    for (hashref c : t.scopemlcomponenthash) design[0].components[c].y += shift;
    shift = -shift * 1.5;
    captured([&] { update_componentccBBshash_mlclusters_cellgroups(0); });
    const auto renewed = cache();
    captured([&] {
      reset_componentccBBshash(0);
      create_componentccBBshash_mlclusters_cellgroups(0);
    });
    EXPECT_EQ(renewed, cache()) << what;
    park_componentmlindexhash(mlscopetables);
  }
  clear_componentindexhash();
}

TEST_F(MLB2B, AStepAfterOthersNumbersAndStampsAsAFreshOne) {
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 alone. The tables a run
  // keeps between steps must leave the next step as if numbered from clean tables: no row, object
  // or type of an earlier step left behind, and every rebuild visiting its sources afresh.
  add_two_levels();
  struct State {
    std::map<std::string, std::array<int64_t, 3>> entries;  // object, type, row
    Keyed a[2][2];
    std::map<std::string, double> b[2][2];
    bool operator==(const State& o) const {
      for (int k = 0; k < 2; ++k)
        for (int d = 0; d < 2; ++d)
          if (a[k][d] != o.a[k][d] || b[k][d] != o.b[k][d]) return false;
      return entries == o.entries;
    }
  };
  auto setup = [&](Step s) {
    currentMLGPlevel = s.level;
    currentMLGPscope = s.scope;
    captured([&] { ASSERT_EQ(QP_setup_globals_only_mlclusters(0), 1); });
  };
  // The step's entries and its system, rebuilt twice.
  auto state = [&] {
    State st;
    const mlscopetables_record& t = mlscopetables;
    design[0].components.for_each([&](hashref c, auto&) {
      st.entries[design[0].components.name(c)] = {(*t.componentmlindexhash)[c],
                                                   int64_t((*t.componentmltypeindexhash)[c]),
                                                   mlstep_component_row(t, c)};
    });
    for (int k = 0; k < 2; ++k) {
      captured([&] { EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
      remove_QPmatrices_duplicates(2);
      for (int d = 0; d < 2; ++d) read(st.a[k][d], st.b[k][d], d);
    }
    return st;
  };
  const Step level{1, -2}, s0{-2, 0}, s1{-2, 1}, s2{-2, 2};
  struct Case {
    const char* what;
    std::vector<Step> before;
    Step step;
    bool newrows;  // a rows table made by someone else while the record's are parked
  };
  const Case cases[] = {
      {"level then a scope", {level}, s0, false},
      {"a scope then a smaller one", {s2}, s1, false},
      {"a scope then a disjoint one", {s1}, s0, false},
      {"a scope then the level", {s0}, level, false},
      {"the walk's order", {level, s2, s1}, s0, false},
      {"rows replaced while parked", {level}, s1, true},
  };
  for (const Case& c : cases) {
    for (const Step& s : c.before) {
      setup(s);
      // A step rebuilds (finding the nets it stamps), then what a run does between its steps.
      captured([&] { EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
      park_componentmlindexhash(mlscopetables);
      EXPECT_FALSE(componentindexhash) << c.what;
    }
    if (c.newrows) init_componentindexhash(0);
    setup(c.step);
    const State kept = state();
    EXPECT_FALSE(kept.a[0][0].empty()) << c.what;
    for (int d = 0; d < 2; ++d) EXPECT_TRUE(kept.a[0][d] == kept.a[1][d] && kept.b[0][d] == kept.b[1][d]) << c.what;
    clear_componentindexhash();
    clear_componentmlindexhash(mlscopetables);
    setup(c.step);
    EXPECT_TRUE(kept == state()) << c.what;
    clear_componentindexhash();
    clear_componentmlindexhash(mlscopetables);
  }
}

TEST_F(MLB2B, ARebuildMeasuresEachNetFromItsRowsAsFromTheLookUps) {
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 alone. A rebuild's box
  // measure reads each member's cluster from the step's rows: in every step the boxes, flags and
  // points must be those the look-ups give (members in a cluster, in none, outside the step, and
  // repeated in one net). The ends outside the step are kept from the first measure of a
  // numbering: read again, and after an outside cell moved and the step was numbered again, they
  // must still be what the look-ups give.
  add_two_levels();
  for (const Step s : {Step{0, -2}, Step{1, -2}, Step{-2, 0}, Step{-2, 2}, Step{-2, 1}}) {
    for (const bool moved : {false, true}) {
      const std::string what = "level " + std::to_string(s.level) + " scope " + std::to_string(s.scope) +
                               (moved ? " after u1 moved" : "");
      currentMLGPlevel = s.level;
      currentMLGPscope = s.scope;
      if (moved) {
        // u1 stands alone: outside every scope (at a level step its own row).
        design[0].components[component("u1")].x += 17;
        design[0].components[component("u1")].y += 9;
      }
      captured([&] { ASSERT_EQ(QP_setup_globals_only_mlclusters(0), 1); });
      // The first rebuild finds the nets the step stamps and their rows.
      captured([&] { ASSERT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0), 1); });
      const mlscopetables_record& t = mlscopetables;
      const int level = int(mlstep_effective_level(0));
      EXPECT_FALSE(t.stampsources.empty()) << what;
      ASSERT_EQ(t.stampoutside.size(), t.stamprows.size()) << what;
      for (size_t i = 0; i < t.stampsources.size(); ++i) {
        for (const bool kept : {false, true}) {
          const hashref c = t.stampsources[i];
          const hashref_list& list = (*cccomponenthash[0])[c].cc;
          std::vector<placement_position> points;
          const numbered_net_rows numbered{t.stamprows.data() + t.stamprowsat[i], t.totalindexedcomponentsatmlscope,
                                           &t.scopemlclusters, &points,
                                           kept ? t.stampoutside.data() + t.stamprowsat[i] : nullptr};
          netBB_record looked, read;
          cluster_net_lists lookedlists, readlists;
          const uint64_t n = get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(
              c, level, looked, sclusterWH, lookedlists, t.stamprules[i], 0);
          EXPECT_EQ(get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(
                        c, level, read, sclusterWH, readlists, t.stamprules[i], 0, &numbered),
                    n)
              << what;
          const std::string net = what + " net of " + design[0].components.name(c);
          EXPECT_EQ(std::make_tuple(read.xmin, read.xmax, read.ymin, read.ymax, read.centroidx, read.centroidy),
                    std::make_tuple(looked.xmin, looked.xmax, looked.ymin, looked.ymax, looked.centroidx,
                                    looked.centroidy))
              << net;
          EXPECT_EQ(std::make_tuple(read.xminindex, read.xmaxindex, read.yminindex, read.ymaxindex, read.ionet),
                    std::make_tuple(looked.xminindex, looked.xmaxindex, looked.yminindex, looked.ymaxindex,
                                    looked.ionet))
              << net;
          EXPECT_EQ(readlists.flags, lookedlists.flags) << net;
          EXPECT_EQ(readlists.seenml, lookedlists.seenml) << net;
          // Each measured point is where the rebuild's own look-up stands the entry.
          ASSERT_EQ(points.size(), list.size() + 1) << net;
          for (size_t j = 0; j < points.size(); ++j) {
            if (std::isnan(points[j].x)) continue;
            int64_t row = -1;
            double x = 0, y = 0;
            get_component_scope_and_index_location_as_mlclusters_member(j < list.size() ? list[j] : c, level, row, x, y,
                                                                        t, 0);
            EXPECT_EQ(points[j].x, x) << net << " entry " << j;
            EXPECT_EQ(points[j].y, y) << net << " entry " << j;
          }
        }
      }
      if (!moved) {
        // As a run between two steps: the same record numbers the step again.
        park_componentmlindexhash(mlscopetables);
        continue;
      }
      design[0].components[component("u1")].x -= 17;
      design[0].components[component("u1")].y -= 9;
      clear_componentmlindexhash(mlscopetables);
    }
  }
}

TEST_F(MLB2B, WirelengthRoundsWalkTheHierarchyTopDown) {
  const hashref u2 = component("u2"), u3 = component("u3"), u4 = component("u4"), u5 = component("u5");
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 alone.
  add_mlcluster(0, {1, {u2, u3}, {}, {}, 0, 0, 4, 2.8});
  add_mlcluster(0, {1, {u4, u5}, {}, {}, 0, 0, 3, 2.8});
  add_mlcluster(0, {2, {}, {0, 1}, {}, 0, 0, 8, 5.6});
  finish_mlclusters(0);
  enableccBBs = 1;
  const auto r = run("mlplace_minimise_WL_B2B -solver 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // The level first, then each cluster with members, highest index first.
  const size_t level = r.out.find("INFO: Setting ML Scope to Level 2.");
  const size_t s2 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 2.");
  const size_t s1 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 1.");
  const size_t s0 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 0.");
  ASSERT_NE(s0, std::string::npos) << r.out;
  EXPECT_LT(level, s2);
  EXPECT_LT(s2, s1);
  EXPECT_LT(s1, s0);
  EXPECT_NE(r.out.find("INFO: MLQP WL Minimisation Complete."), std::string::npos);
  EXPECT_EQ(placementstate[0], 8);
  EXPECT_FALSE(cccomponenthashaux[0]);
  // Every member inside its parent's box, every box inside the core.
  const auto& all = mlclusters[0];
  auto inside = [](double x, double y, double w, double h, const mlclusters_record& p) {
    return x >= p.x - 1e-9 && y >= p.y - 1e-9 && x + w <= p.x + p.width + 1e-9 && y + h <= p.y + p.height + 1e-9;
  };
  for (uint64_t m : {0u, 1u}) {
    EXPECT_TRUE(inside(all[m].x, all[m].y, all[m].width, all[m].height, all[2])) << m;
    for (hashref c : all[m].component_members()) {
      const ComponentRec& rec = design[0].components[c];
      const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
      EXPECT_TRUE(inside(rec.x, rec.y, cell->width, cell->height, all[m])) << design[0].components.name(c);
    }
  }
  EXPECT_GE(all[2].x, corexoffset[0] - 1e-9);
  EXPECT_LE(all[2].x + all[2].width, corexoffset[0] + coreareax[0] + 1e-9);
}

TEST_F(MLB2B, WirelengthRoundsRefuseAMissingOrWrongHierarchy) {
  auto r = run("mlplace_minimise_WL_B2B -solver 2");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                       "performing Multi-Level Minimisation of Cell Total WL."),
            std::string::npos)
      << r.out;
  add_mlcluster(0, {1, {component("u2")}, {}, {}, 0, 0, 4, 2.8});
  finish_mlclusters(0);
  r = run("mlplace_minimise_WL_B2B_cellgroups -solver 2");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Cell Groups do not Exist!"), std::string::npos) << r.out;
  plmodulecellgroups[0] = 1;
  r = run("mlplace_minimise_WL_B2B_cellgroups -solver 2");
  plmodulecellgroups[0] = 0;
  EXPECT_NE(r.out.find("ERROR: Design Multi-Level Clusters Type: nocellgroups - Multi-Level Clusters exist, and do "
                       "NOT include Structural Clusters."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ERROR: Design Multi-Level Clusters Type is NOT with cellgroups!"), std::string::npos);
}

TEST_F(MLB2B, RunCommandsCheckTheHierarchyFirst) {
  struct Case {
    const char* line;
    const char* expect;
  };
  const Case none[] = {
      {"global_mlplace -solver 4 -gradient 3",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running Multi-Level "
       "Global Placement."},
      {"global_timing_driven_mlplace -solver 4 -gradient 3",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running Multi-Level "
       "Global Clustered Placement."},
      {"global_mlplace_cellgroups -solver 4 -gradient 3",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based, Multi-Level "
       "Clustered Placement."},
      {"global_mlplace_MT -solver 4 -gradient 3",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running Multi-Level "
       "Global Placement."},
      {"global_mlplace_MT_single_thread -solver 4 -gradient 3",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running Multi-Level "
       "Global Clustered Placement."},
      {"global_mlplace_cellgroups_MT -solver 4 -gradient 3",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before running Global Group-Based, Multi-Level "
       "Clustered Placement."},
  };
  for (const Case& c : none) {
    const auto r = run(c.line);
    EXPECT_EQ(r.status, TCL_ERROR) << c.line;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.line << "\n" << r.out;
  }
  add_mlcluster(0, {1, {component("u2")}, {}, {}, 0, 0, 4, 2.8});
  finish_mlclusters(0);
  plmodulecellgroups[0] = 1;
  const Case kind1[] = {
      {"global_mlplace_cellgroups -solver 4 -gradient 3",
       "ERROR: Design Multi-Level Clusters Type is NOT with cellgroups! Multi-Level Global Clustered Placement "
       "cannot be performed at this point."},
      {"global_timing_driven_mlplace_cellgroups -solver 4 -gradient 3",
       "ERROR: Design Multi-Level Clusters Type is NOT with cellgroups! Multi-Level Global Clustered Placement "
       "cannot be performed at this point."},
      {"global_mlplace_cellgroups_MT_single_thread -solver 4 -gradient 3",
       "ERROR: Design Multi-Level Clusters Type is NOT with cellgroups! Multi-Level Global Clustered Placement "
       "cannot be performed at this point."},
      // The single-thread twins take no timing switch; their usage text ends with a line break.
      {"global_mlplace_MT_single_thread -solver 4", nullptr},
  };
  for (const Case& c : kind1) {
    const auto r = run(c.line);
    EXPECT_EQ(r.status, TCL_ERROR) << c.line;
    if (c.expect)
      EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.line << "\n" << r.out;
    else
      EXPECT_NE(result().find("?-toplevelonly?\n"), std::string::npos) << result();
  }
  // The parallel run without cell groups names its own run when the hierarchy holds groups.
  plmlclustersexist[0] = 2;
  const auto r = run("global_mlplace_MT -solver 4 -gradient 3");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Design Multi-Level Clusters Type is NOT without cellgroups! Multi-Level Global "
                       "Placement cannot be performed at this point."),
            std::string::npos)
      << r.out;
  plmlclustersexist[0] = 1;
  plmodulecellgroups[0] = 0;
}

// A level of enough cells that the rebuild walks its nets in slices on the loop threads, and
// merges their entries part by part of the columns: the merged systems (what the solvers read)
// and the right-hand sides must be those of the one-thread walk to the bit at any thread count.
class MLB2BLarge : public QPSession {
 protected:
  void TearDown() override {
    clear_componentmlindexhash(mlscopetables);
    clear_test_clusters(0);
    QPSession::TearDown();
  }
};

TEST_F(MLB2BLarge, ALevelStampsTheSameSystemsAtAnyThreadCount) {
  // A chain of 17,000 inverters, every fifth also driving a NAND2 with its successor's output:
  // nets of two and three members, some edges inside one cluster and some between clusters.
  constexpr int kCells = 17000;
  std::string v = "module top (a, y);\n input a;\n output y;\n";
  for (int k = 0; k < kCells; ++k) v += " wire n" + std::to_string(k) + ";\n";
  for (int k = 0; k < kCells; ++k) {
    const std::string in = k == 0 ? "a" : "n" + std::to_string(k - 1);
    if (k % 5 == 4)
      v += " NAND2_X1 u" + std::to_string(k) + " (.A1(" + in + "), .A2(n" + std::to_string(k - 3) + "), .ZN(n" +
           std::to_string(k) + "));\n";
    else
      v += " INV_X1 u" + std::to_string(k) + " (.A(" + in + "), .ZN(n" + std::to_string(k) + "));\n";
  }
  v += " INV_X1 uy (.A(n" + std::to_string(kCells - 1) + "), .ZN(y));\nendmodule\n";
  load_on_core(v);
  place_pin("a", 5, 12);
  place_pin("y", 45, 18);
  // Cells scattered over the core, then 60 clusters of every 60th cell: almost every net joins
  // two clusters.
  uint64_t seed = 7;
  auto next = [&seed](double span) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return double(seed >> 11) / double(1ull << 53) * span;
  };
  std::vector<hashref> cells;
  for (int k = 0; k < kCells; ++k) {
    cells.push_back(component("u" + std::to_string(k)));
    ComponentRec& r = design[0].components[cells.back()];
    r.x = 5 + next(38);
    r.y = 5 + next(26);
  }
  extract(CC_GATEOUT);
  for (int j = 0; j < 60; ++j) {
    std::vector<hashref> members;
    for (int k = j; k < kCells; k += 60) members.push_back(cells[size_t(k)]);
    add_mlcluster(0, {1, members, {}, {}, 5 + next(30), 5 + next(20), 8, 6});
  }
  number_level0_step();
  ASSERT_EQ(mlscopetables.totalindexedmlclustersatmlscope, 60u);
  struct Systems {
    std::vector<long> i[2], p[2];
    std::vector<double> x[2], b[2];
  };
  auto rebuild = [&](int threads) {
    const int kept = maxthreads;
    maxthreads = threads;
    EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(4, 0), 1);
    remove_QPmatrices_duplicates(4);
    maxthreads = kept;
    Systems s;
    for (int d = 0; d < 2; ++d) {
      const cs_dl* t = d == 0 ? qpsystems->QPmatrix_X_cs : qpsystems->QPmatrix_Y_cs;
      s.i[d].assign(t->i, t->i + t->nz);
      s.p[d].assign(t->p, t->p + t->nz);
      s.x[d].assign(t->x, t->x + t->nz);
      s.b[d] = d == 0 ? qpsystems->Bvector_X_cs : qpsystems->Bvector_Y_cs;
    }
    return s;
  };
  const Systems one = rebuild(1);
  // Each of the 60 clusters tied to others: more entries than the diagonal.
  ASSERT_GT(one.x[0].size(), 120u);
  for (const int threads : {2, 8}) {
    const Systems many = rebuild(threads);
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(many.i[d], one.i[d]) << threads << " threads, direction " << d;
      EXPECT_EQ(many.p[d], one.p[d]) << threads << " threads, direction " << d;
      EXPECT_EQ(many.x[d], one.x[d]) << threads << " threads, direction " << d;
      EXPECT_EQ(many.b[d], one.b[d]) << threads << " threads, direction " << d;
    }
  }
}

TEST_F(MLB2B, RebuildRefusesMissingInputs) {
  mlscopetables_record empty;
  std::string out = captured([&] { EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0, empty), 0); });
  EXPECT_NE(out.find("ERROR: Multi-Level Components are Empty - Cannot Re-Setup QP B2B!"), std::string::npos) << out;
  EXPECT_EQ(out.find("Auxiliary"), std::string::npos);
  init_componentmlindexhash(empty, 0);
  out = captured([&] { EXPECT_EQ(QP_resetup_B2B_mlclusters_cellgroups(2, 0, empty), 0); });
  EXPECT_NE(out.find("ERROR: Auxiliary componentCCsALL do NOT exist - Cannot Re-Setup QP B2B!"), std::string::npos);
  currentMLGPlevel = currentMLGPscope = -2;
  out = captured([&] { EXPECT_EQ(QP_setup_globals_only_mlclusters(0, empty), 0); });
  EXPECT_NE(out.find("ERROR: Invalid MLGP State - Cannot Setup MLGP QP!"), std::string::npos) << out;
  currentMLGPlevel = 0;
  out = captured([&] { EXPECT_EQ(QP_setup_globals_only_mlclusters(0, empty), 0); });
  EXPECT_NE(out.find("ERROR: Multi-Level Clusters do NOT exist"), std::string::npos) << out;
}

}  // namespace
