// The clustered systems (bound-to-bound, point-to-point, clique, hybrid): numbering of the
// ungrouped components behind the clusters, clusters of one member giving the flat systems, and
// how a cluster reached through several of its cells counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "placement/netmetrics/net_boxes.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_cellgroups.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/qp_setup.h"
#include "placement/quadratic/qp_setup_cellgroups.h"

namespace {

class ClusteredB2B : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_five_cells_on_sites();
    enableccBBs = 0;
  }
  void TearDown() override {
    clear_test_clusters(0);
    enableccBBs = 1;
    uniquifyclusterccs = 1;
    QPSession::TearDown();
  }
  // The merged systems (x, y) and right-hand sides keyed by component name pairs.
  using Keyed = std::map<std::pair<std::string, std::string>, double>;
  void read(Keyed& m, std::map<std::string, double>& b, int direction, const std::function<int64_t(hashref)>& row_of,
            int type = 2) {
    std::map<int64_t, std::string> names;
    design[0].components.for_each([&](hashref c, auto&) {
      const int64_t r = row_of(c);
      if (r >= 0) names[r] = design[0].components.name(c);
    });
    const DenseView a = system_matrix(type, direction);
    const std::vector<double> rhs = system_rhs(type, direction);
    for (size_t i = 0; i < a.size(); ++i) {
      b[names[int64_t(i)]] = rhs[i];
      for (size_t j = 0; j < a.size(); ++j)
        if (a[i][j] != 0) m[{names[int64_t(i)], names[int64_t(j)]}] = a[i][j];
    }
  }
};

TEST_F(ClusteredB2B, GroupsOfOneMemberGiveTheFlatSystems) {
  Keyed flat[2], clustered[2];
  std::map<std::string, double> flatb[2], clusteredb[2];
  ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
  ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
  remove_QPmatrices_duplicates(2);
  for (int d = 0; d < 2; ++d) read(flat[d], flatb[d], d, [](hashref c) { return get_componentindex(c); });
  release_qp_run();

  // u2 and u4 each alone in a group, each group's corner where its cell stands.
  for (const char* name : {"u2", "u4"}) add_cellgroup(0, design[0].topmodule, name, {component(name)});
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  EXPECT_EQ(totalindexedcomponents, 3u);
  EXPECT_EQ(totalindexedgroups, 2u);
  EXPECT_EQ(get_componentindex(component("u2")), -1);
  for (uint64_t k = 0; k < totalindexedgroups; ++k) {
    const auto& g = plmodule(0, design[0].topmodule).cellgroups[level0cellgrouplist[k]];
    const ComponentRec& r = design[0].components[g.members.front()];
    set_cellgroup_cluster_corner(k, 0, r.x, r.y);
  }
  ASSERT_EQ(QP_resetup_B2B_cellgroups(2, 0), 1);
  remove_QPmatrices_duplicates(2);
  auto clustered_row = [](hashref c) {
    const int64_t k = get_componentclusterindex(c);
    return k >= 0 ? int64_t(totalindexedcomponents) + k : get_componentindex(c);
  };
  for (int d = 0; d < 2; ++d) {
    read(clustered[d], clusteredb[d], d, clustered_row);
    ASSERT_EQ(clustered[d].size(), flat[d].size()) << d;
    for (const auto& [key, v] : flat[d]) EXPECT_NEAR(clustered[d][key], v, 1e-12 * std::fabs(v)) << key.first;
    for (const auto& [key, v] : flatb[d]) EXPECT_NEAR(clusteredb[d][key], v, 1e-12 * std::fabs(v) + 1e-15) << key;
  }
}

TEST_F(ClusteredB2B, AClusterIsOneObjectOfItsNets) {
  // u2 and u4 in one 1 x 2 cluster: u2's net (u2, u4, u5) is the cluster and u5, one edge per
  // direction; u1's net sees the cluster once.
  add_cellgroup(0, design[0].topmodule, "g", {component("u2"), component("u4")}, 0, 1, 2, 1.0, 1, 20.0, 6);
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  ASSERT_EQ(totalindexedcomponents, 3u);
  ASSERT_EQ(QP_resetup_B2B_cellgroups(2, 0), 1);
  remove_QPmatrices_duplicates(2);
  const DenseView a = system_matrix(2, 0);
  const size_t g = totalindexedcomponents, u5 = row("u5"), u1 = row("u1"), u3 = row("u3");
  ASSERT_EQ(a.size(), 4u);
  double px = 0, py = 0;
  cellgroup_cluster_point(0, sclusterWH, 0, px, py);
  const placement_position p5 = component_location(component("u5"), 0);
  // u2's net (two objects): 2 / (1 x d); u1's net (u1, cluster, u3, u5): the cluster's B2B share.
  const double w25 = B2B_edge_weight(px, p5.x, 2);
  EXPECT_LT(a[g][u5], -w25 * (1 - 1e-12));
  EXPECT_NE(a[g][u1], 0.0);
  EXPECT_NE(a[u1][u3], 0.0);
  // The matrix stays symmetric with zero row sums on rows without a pin.
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < a.size(); ++j) EXPECT_NEAR(a[i][j], a[j][i], 1e-12);
  double sum = 0;
  for (double v : a[g]) sum += v;
  EXPECT_NEAR(sum, 0, 1e-9);
}

// Every model with groups of one member: the flat systems up to row order, whatever
// uniquifyclusterccs says (a cluster of one cell is met at most once per net).
TEST_F(ClusteredB2B, GroupsOfOneMemberGiveTheFlatSystemsOfEveryModel) {
  struct Model {
    const char* name;
    int mode;
    std::function<int()> flat, clustered;
  } models[] = {
      {"P2P", CC_ALL, [] { return QP_setup(2, 0); }, [] { return QP_setup_cellgroups(2, 0); }},
      {"CLIQUE", CC_GATEOUT, [] { return QP_setup_clique_weights(2, 0, 0, 0, 0, 0); },
       [] { return QP_setup_clique_weights_cellgroups(2, 0, 0, 0, 0, 0); }},
      {"HYBRID", CC_GATEOUT, [] { return QP_setup_globals_only(2, 0) && QP_resetup_hybrid(2, 0); },
       [] { return QP_setup_globals_only_cellgroups(2, 0) && QP_resetup_hybrid_cellgroups(2, 0); }},
  };
  auto clustered_row = [](hashref c) {
    const int64_t k = get_componentclusterindex(c);
    return k >= 0 ? int64_t(totalindexedcomponents) + k : get_componentindex(c);
  };
  for (const Model& m : models)
    for (int u : {1, 0}) {
      SCOPED_TRACE(std::string(m.name) + " uniquify " + std::to_string(u));
      uniquifyclusterccs = u;
      extract(m.mode);
      Keyed flat[2], clustered[2];
      std::map<std::string, double> flatb[2], clusteredb[2];
      ASSERT_TRUE(m.flat());
      remove_QPmatrices_duplicates(2);
      for (int d = 0; d < 2; ++d) read(flat[d], flatb[d], d, [](hashref c) { return get_componentindex(c); });
      release_qp_run();
      for (const char* name : {"u2", "u4"}) add_cellgroup(0, design[0].topmodule, name, {component(name)});
      ASSERT_TRUE(m.clustered());
      EXPECT_EQ(totalindexedgroups, 2u);
      remove_QPmatrices_duplicates(2);
      for (int d = 0; d < 2; ++d) {
        read(clustered[d], clusteredb[d], d, clustered_row);
        EXPECT_EQ(clustered[d], flat[d]) << d;
        EXPECT_EQ(clusteredb[d], flatb[d]) << d;
      }
      release_qp_run();
      clear_test_clusters(0);
    }
}

// Point-to-point connects a cell with its driver and its sinks: u2 reaches all three cells of
// the cluster {u1, u4, u5} (its driver u1, its sinks u4 and u5). One connection towards the
// cluster's row when clusters count once, three when every cell counts.
TEST_F(ClusteredB2B, PointToPointCountsAClusterOnceOrPerCellReached) {
  extract(CC_ALL);
  struct Case {
    int uniquify;
    double u2cluster, u2diagonal, clusterdiagonal;
  } cases[] = {{1, -1, 1, 4}, {0, -3, 3, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uniquify);
    uniquifyclusterccs = c.uniquify;
    add_cellgroup(0, design[0].topmodule, "g", {component("u1"), component("u4"), component("u5")}, 0, 1, 3, 1.0);
    ASSERT_EQ(QP_setup_cellgroups(2, 0), 1);
    ASSERT_EQ(totalindexedcomponents, 2u);
    remove_QPmatrices_duplicates(2);
    const size_t K = totalindexedcomponents, u2 = row("u2"), u3 = row("u3");
    double ax = 0, ay = 0, bx = 0, by = 0;
    moduleport_point(0, 0, ax, ay);
    moduleport_point(1, 0, bx, by);
    for (int d = 0; d < 2; ++d) {
      const DenseView a = system_matrix(2, d);
      EXPECT_EQ(a[u2][K], c.u2cluster);
      EXPECT_EQ(a[u2][u2], c.u2diagonal);
      // The cluster: u2 by its multiplicity, u3 once (a sink of u1), and the pins of a and b.
      EXPECT_EQ(a[K][K], c.clusterdiagonal);
      EXPECT_EQ(a[K][u3], -1.0);
      for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < a.size(); ++j) EXPECT_EQ(a[i][j], a[j][i]) << i << " " << j;
      // u2 has no pin: its row sums to zero.
      double sum = 0;
      for (double v : a[u2]) sum += v;
      EXPECT_EQ(sum, 0.0);
      EXPECT_EQ(system_rhs(2, d)[K], d == 0 ? ax + bx : ay + by);
    }
    release_qp_run();
    clear_test_clusters(0);
  }
}

// The clique of u2's net (u2, u4, u5) with u4 and u5 in one cluster: two objects of weight 1
// when the cluster counts once; with every cell counted the net has three (2/3), and the cluster's
// second cell still adds no edge of its own.
TEST_F(ClusteredB2B, CliqueWeighsByTheCountedNetSize) {
  for (auto [u, w] : {std::pair{1, 1.0}, std::pair{0, 2.0 / 3.0}}) {
    SCOPED_TRACE(u);
    uniquifyclusterccs = u;
    add_cellgroup(0, design[0].topmodule, "g", {component("u4"), component("u5")}, 0, 1, 2, 1.0);
    ASSERT_EQ(QP_setup_clique_weights_cellgroups(2, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(2);
    const DenseView a = system_matrix(2, 0);
    const size_t K = totalindexedcomponents, u2 = row("u2");
    EXPECT_NEAR(a[u2][K], -w, 1e-15);
    EXPECT_NEAR(a[K][K], w, 1e-15);
    release_qp_run();
    clear_test_clusters(0);
  }
}

// The all-clique-edges forms with groups of one member: the flat all-clique systems up to row
// order, untimed and timed (no slacks known and cluster weights of 1: every weight is 1), sparse
// and dense.
TEST_F(ClusteredB2B, AllCliqueEdgesWithGroupsOfOneMemberGiveTheFlatSystems) {
  struct Form {
    const char* name;
    std::function<int(int)> flat, clustered;
  } forms[] = {
      {"untimed", [](int type) { return QP_resetup_B2B_all_clique_edges(type, 0, 0, 0, 0, 0); },
       [](int type) { return QP_resetup_B2B_cellgroups_all_clique_edges(type, 0, 0, 0, 0, 0); }},
      {"timed", [](int type) { return QP_resetup_B2B_timing_weights_all_clique_edges(type, 0, 0, 0, 0, 0, 0, 0, 0); },
       [](int type) {
         level0timingweightlist.assign(totalindexedgroups, 1.0);
         return QP_resetup_B2B_timing_weights_cellgroups_all_clique_edges(type, 0, 0, 0, 0, 0, 0, 0, 0);
       }},
  };
  auto clustered_row = [](hashref c) {
    const int64_t k = get_componentclusterindex(c);
    return k >= 0 ? int64_t(totalindexedcomponents) + k : get_componentindex(c);
  };
  // The dense systems read as the merged sparse ones do.
  auto merge = [](int type) {
    if (type != 0) remove_QPmatrices_duplicates(type);
  };
  for (const Form& f : forms)
    for (int type : {2, 0}) {
      SCOPED_TRACE(std::string(f.name) + " type " + std::to_string(type));
      Keyed flat[2], clustered[2];
      std::map<std::string, double> flatb[2], clusteredb[2];
      ASSERT_EQ(QP_setup_globals_only(type, 0), 1);
      ASSERT_EQ(f.flat(type), 1);
      merge(type);
      for (int d = 0; d < 2; ++d)
        read(flat[d], flatb[d], d, [](hashref c) { return get_componentindex(c); }, type);
      release_qp_run();
      for (const char* name : {"u2", "u4"}) add_cellgroup(0, design[0].topmodule, name, {component(name)});
      ASSERT_EQ(QP_setup_globals_only_cellgroups(type, 0), 1);
      for (uint64_t k = 0; k < totalindexedgroups; ++k) {
        const auto& g = plmodule(0, design[0].topmodule).cellgroups[level0cellgrouplist[k]];
        const ComponentRec& r = design[0].components[g.members.front()];
        set_cellgroup_cluster_corner(k, 0, r.x, r.y);
      }
      ASSERT_EQ(f.clustered(type), 1);
      merge(type);
      for (int d = 0; d < 2; ++d) {
        read(clustered[d], clusteredb[d], d, clustered_row, type);
        ASSERT_EQ(clustered[d].size(), flat[d].size()) << d;
        for (const auto& [key, v] : flat[d]) EXPECT_NEAR(clustered[d][key], v, 1e-12 * std::fabs(v)) << key.first;
        for (const auto& [key, v] : flatb[d]) EXPECT_NEAR(clusteredb[d][key], v, 1e-12 * std::fabs(v) + 1e-15) << key;
      }
      release_qp_run();
      clear_test_clusters(0);
    }
}

// u4 and u5 in one cluster: u2's net (u2, u4, u5) is u2 and the cluster. Counted once the net
// has two objects (weight 2 / d); with every member counted three (2 / (2 d)). The cluster's
// second cell adds no edge of its own either way.
TEST_F(ClusteredB2B, AllCliqueEdgesWeighByTheCountedNetSize) {
  double edge[2] = {0, 0};
  for (int u : {1, 0}) {
    SCOPED_TRACE(u);
    uniquifyclusterccs = u;
    add_cellgroup(0, design[0].topmodule, "g", {component("u4"), component("u5")}, 0, 1, 2, 1.0);
    ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
    ASSERT_EQ(QP_resetup_B2B_cellgroups_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(2);
    const DenseView a = system_matrix(2, 0);
    const size_t K = totalindexedcomponents, u2 = row("u2");
    ASSERT_EQ(a.size(), K + 1);
    EXPECT_LT(a[u2][K], 0.0);
    EXPECT_EQ(a[K][K], -a[u2][K]);
    edge[u] = a[u2][K];
    release_qp_run();
    clear_test_clusters(0);
  }
  EXPECT_NEAR(edge[1], 2 * edge[0], 1e-12 * std::fabs(edge[1]));
}

// The timed form: every edge of a net carries its source's weight, a clustered source its
// cluster's from level0timingweightlist, whatever the members' own. u2 alone in a cluster of
// weight 3: the net it drives (u2, u4, u5) triples, u1's net (where u2 is a member) stays.
TEST_F(ClusteredB2B, TimedAllCliqueEdgesWeighANetByItsClusteredSource) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u2")});
  ASSERT_EQ(QP_setup_globals_only_cellgroups(2, 0), 1);
  const size_t K = totalindexedcomponents, u1 = row("u1"), u3 = row("u3"), u4 = row("u4"), u5 = row("u5");
  std::vector<DenseView> plain, timed;
  ASSERT_EQ(QP_resetup_B2B_cellgroups_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  remove_QPmatrices_duplicates(2);
  for (int d = 0; d < 2; ++d) plain.push_back(system_matrix(2, d));
  level0timingweightlist.assign(totalindexedgroups, 3.0);
  ASSERT_EQ(QP_resetup_B2B_timing_weights_cellgroups_all_clique_edges(2, 0, 0, 0, 0, 0, 0, 0, 0), 1);
  remove_QPmatrices_duplicates(2);
  for (int d = 0; d < 2; ++d) timed.push_back(system_matrix(2, d));
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(d);
    const DenseView &a = plain[size_t(d)], &t = timed[size_t(d)];
    // u4 and u5 meet only in u2's net.
    for (auto [i, j] : {std::pair{u4, u4}, std::pair{u5, u5}, std::pair{u4, u5}, std::pair{K, u4}, std::pair{K, u5}})
      EXPECT_NEAR(t[i][j], 3 * a[i][j], 1e-12 * std::fabs(a[i][j])) << i << " " << j;
    EXPECT_EQ(t[u1][K], a[u1][K]);
    EXPECT_EQ(t[u1][u3], a[u1][u3]);
    // The cluster's diagonal gains twice its share of u2's net.
    EXPECT_NEAR(t[K][K] - a[K][K], -2 * (a[K][u4] + a[K][u5]), 1e-12 * std::fabs(a[K][K]));
  }
}

TEST_F(ClusteredB2B, BuildersRefuseTheWrongConnectivityMode) {
  add_cellgroup(0, design[0].topmodule, "g", {component("u4"), component("u5")}, 0, 1, 2, 1.0);
  struct Case {
    int mode;
    std::function<int()> build;
    const char* error;
  } cases[] = {
      {CC_GATEOUT, [] { return QP_setup_cellgroups(2, 0); }, "ERROR: CCstate is not componentCCsALL - Cannot Setup QP!"},
      {CC_ALL, [] { return QP_setup_clique_weights_cellgroups(2, 0, 0, 0, 0, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Setup QP CLIQUE!"},
      {CC_ALL, [] { return QP_resetup_hybrid_cellgroups(2, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP HYBRID!"},
      {CC_ALL, [] { return QP_resetup_B2B_cellgroups_all_clique_edges(2, 0, 0, 0, 0, 0); },
       "ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP B2B!"},
  };
  for (const Case& c : cases) {
    extract(c.mode);
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.build(), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(c.error), std::string::npos) << c.error;
    EXPECT_EQ(componentclusterindexhash, nullptr);
  }
}

}  // namespace
