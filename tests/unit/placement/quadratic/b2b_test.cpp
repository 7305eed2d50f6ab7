// The bound-to-bound rebuilds: the enumerator and sized-matrix drivers against each other, the
// weight of one edge, the net identity sum(w d^2) = 2 x span, and the cluster numbering.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_positions.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/quadratic/b2b_edges.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/b2b_stamping.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_positions.h"
#include "placement/quadratic/qp_setup.h"
#include "../../test_files.h"
#include "qp_fixture.h"
#include "shell/shell_state.h"

namespace {

// Five cells in two nets and three pins, spread over the core.
class B2B : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_five_cells({"{12 8} top/u1", "{30 20} top/u2", "{45 9} top/u3", "{40 26} top/u4", "{21 14} top/u5"});
    extract(CC_GATEOUT);
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    update_componentccBBshash(0);
  }
  DenseView merged_x_after(int (*rebuild)(int, int, int, int, int, int)) {
    EXPECT_EQ(rebuild(2, 0, 0, 0, 0, 0), 1);
    remove_QPmatrices_duplicates(2);
    return system_matrix(2, 0);
  }
};

// The systems built apart from the drivers: each net's edges from the enumerators, stamped one
// at a time by the incremental callbacks into fresh triplets. The drivers walk the nets with
// their own code (each net's ends resolved once); both must give the same entries.
struct Systems {
  DenseView x, y;
  std::vector<double> bx, by;
  bool operator==(const Systems& o) const { return x == o.x && y == o.y && bx == o.bx && by == o.by; }
};
Systems current_systems() {
  remove_QPmatrices_duplicates(2);
  return {system_matrix(2, 0), system_matrix(2, 1), system_rhs(2, 0), system_rhs(2, 1)};
}
Systems enumerated_systems() {
  EXPECT_EQ(allocate_QPsystems(2, totalindexedcomponents), 1);
  netBB_record bb;
  design[0].components.for_each([&](hashref c, auto&) {
    if ((*cccomponenthash[0])[c].cc.empty()) return;
    get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, 0);
    if (bb.ionet == 1) return;
    for (int d = 0; d < 2; ++d)
      enumerate_B2B_clique_edges_cccomponenthash(c.bucket, c.slot, d == 0 ? bb.xminindex : bb.yminindex,
                                                 d == 0 ? bb.xmaxindex : bb.ymaxindex, bb.ionet, bb.size, d, nullptr,
                                                 nullptr, nullptr, nullptr, 0,
                                                 B2B_components_edge_add_to_QPmatrix_incremental);
  });
  int ports = 0;
  for (unsigned long k = 0; k < QP_port_count(0); ++k) {
    get_moduleportscc_net_BB_and_size(k, bb, 0, 0);
    ++ports;
    for (int d = 0; d < 2; ++d)
      enumerate_B2B_clique_edges_moduleportscc(k, d == 0 ? bb.xminindex : bb.yminindex,
                                               d == 0 ? bb.xmaxindex : bb.ymaxindex, bb.size, d, nullptr, nullptr,
                                               nullptr, nullptr, 0, B2B_moduleports_edge_add_to_QPmatrix_incremental);
  }
  EXPECT_EQ(ports, 3);
  return current_systems();
}

TEST_F(B2B, SizedMatrixAndEnumeratorDriversBuildTheSameSystems) {
  const Systems apart = enumerated_systems();
  // Something to compare: every row has its diagonal, the ports put terms on the right-hand side.
  for (size_t r = 0; r < apart.x.size(); ++r) EXPECT_GT(apart.x[r][r], 0.0) << r;
  EXPECT_NE(apart.bx, std::vector<double>(apart.bx.size(), 0.0));
  ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(current_systems() == apart);
  ASSERT_EQ(QP_sized_matrix_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(current_systems() == apart);
  // Counts that no longer fit the nets (positions moved since the refresh) grow the matrix.
  qpsystems->QPmatrix_X_componentsedgesnum = qpsystems->QPmatrix_Y_componentsedgesnum = 0;
  qpsystems->QPmatrix_X_moduleportsedgesnum = qpsystems->QPmatrix_Y_moduleportsedgesnum = 1;
  ASSERT_EQ(QP_sized_matrix_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
  EXPECT_TRUE(current_systems() == apart);
}

// Without placed pins a port edge takes the origin for its pin, with the warning, edge by edge
// as the callbacks read it; with them the rebuild reads each pin once a net. Either way the
// rebuild builds the enumerators' systems.
TEST_F(B2B, PortNetsBuildTheEnumeratorsSystemsWithAndWithoutPlacedPins) {
  auto warnings = [](const std::string& out) {
    size_t count = 0;
    for (size_t at = out.find("is NOT Placed!"); at != std::string::npos; at = out.find("is NOT Placed!", at + 1))
      ++count;
    return count;
  };
  // The top module's pin points, taken away for the unplaced round and given back after it.
  plmodule_record& top = plmodule(0, moduleportspmhash[0]);
  const std::vector<double> xs = top.portpinx, ys = top.portpiny;
  ASSERT_EQ(xs.size(), 3u);
  for (const bool placed : {true, false}) {
    if (!placed) top.portpinx.clear(), top.portpiny.clear();
    Systems apart;
    const std::string enumerated = captured([&] { apart = enumerated_systems(); });
    int status = 0;
    const std::string rebuilt = captured([&] { status = QP_resetup_B2B(2, 0, 0, 0, 0, 0); });
    top.portpinx = xs;
    top.portpiny = ys;
    ASSERT_EQ(status, 1) << placed;
    EXPECT_TRUE(current_systems() == apart) << placed;
    // Each of the three port nets has one edge each way. The enumerators read a pin for its
    // net's box and at each edge; the rebuild once more as it walks the port lists.
    EXPECT_EQ(warnings(enumerated), placed ? 0u : 3u * 3u) << enumerated;
    EXPECT_EQ(warnings(rebuilt), placed ? 0u : 3u * 4u) << rebuilt;
  }
}

TEST_F(B2B, EdgeWeightHasItsFloorInSiteWidths) {
  const double site = plsite.width;
  ASSERT_GT(site, 0);
  EXPECT_DOUBLE_EQ(B2B_edge_weight(0, site, 3), 2.0 / (2 * 9 * site));
  EXPECT_DOUBLE_EQ(B2B_edge_weight(0, 20 * site, 3), 2.0 / (2 * 20 * site));
  // A port edge in y: the component's diagonal and the pin's y on its right-hand side.
  allocate_QPsystems(2, totalindexedcomponents);
  const hashref u3 = component("u3");
  uint64_t* none = nullptr;
  B2B_moduleports_edge_add_to_QPmatrix_incremental(2, 0, u3.bucket, u3.slot, -1, 0, 1, 2, none, none, none, nullptr, 0);
  const placement_position p = component_location(u3, 0);
  const double w = B2B_edge_weight(18, p.y, 2);
  EXPECT_NEAR(system_matrix(2, 1)[row("u3")][row("u3")], w, 1e-15);
  EXPECT_NEAR(system_rhs(2, 1)[row("u3")], w * 18, 1e-12);
  EXPECT_EQ(system_rhs(2, 0)[row("u3")], 0.0);
}

// Over the edges of one net in one direction: sum of w d^2, read from the entries written.
double weighted_square_sum(hashref c, const netBB_record& bb, int direction) {
  std::vector<uint64_t> rows(64), columns(64);
  std::vector<double> values(64);
  uint64_t counter = 0;
  enumerate_B2B_clique_edges_cccomponenthash(c.bucket, c.slot, direction == 0 ? bb.xminindex : bb.yminindex,
                                             direction == 0 ? bb.xmaxindex : bb.ymaxindex, 0, bb.size, direction,
                                             &counter, rows.data(), columns.data(), values.data(), 0,
                                             B2B_components_edge_add_to_QPmatrix);
  std::vector<double> coord(totalindexedcomponents);
  design[0].components.for_each([&](hashref k, auto&) {
    const int64_t r = get_componentindex(k);
    const placement_position p = component_location(k, 0);
    if (r >= 0) coord[size_t(r)] = direction == 0 ? p.x : p.y;
  });
  double sum = 0;
  for (uint64_t e = 0; e < counter; ++e)
    if (rows[e] != columns[e]) sum += -values[e] * std::pow(coord[rows[e]] - coord[columns[e]], 2) / 2;
  return sum;
}

TEST_F(B2B, EveryNetHoldsTwiceItsSpanWhenNoDistanceIsFloored) {
  b2berrorthresholdmult = 1e-9;
  int nets = 0;
  netBB_record bb;
  design[0].components.for_each([&](hashref c, auto&) {
    if ((*cccomponenthash[0])[c].cc.empty()) return;
    get_unique_cccomponenthash_net_BB_and_size(c, bb, 0, 0);
    if (bb.ionet == 1) return;
    ++nets;
    EXPECT_NEAR(weighted_square_sum(c, bb, 0), 2 * (bb.xmax - bb.xmin), 1e-9 * (bb.xmax - bb.xmin));
    EXPECT_NEAR(weighted_square_sum(c, bb, 1), 2 * (bb.ymax - bb.ymin), 1e-9 * (bb.ymax - bb.ymin));
  });
  EXPECT_EQ(nets, 2);
}

TEST_F(B2B, CacheRefreshCountsTheEntriesOfEveryNet) {
  // u1's net (u1, u2, u3) and u2's (u2, u4, u5): 2 x 3 - 3 edges of four entries each.
  EXPECT_EQ(qpsystems->QPmatrix_X_componentsedgesnum, 2u * 4 * 3);
  EXPECT_EQ(qpsystems->QPmatrix_Y_componentsedgesnum, 2u * 4 * 3);
  QP_resetup_B2B(2, 0, 0, 0, 0, 0);
  // The port nets: no more entries than counted.
  EXPECT_LE(uint64_t(qpsystems->QPmatrix_X_cs->nz),
            qpsystems->QPmatrix_X_componentsedgesnum + qpsystems->QPmatrix_X_moduleportsedgesnum);
}

TEST_F(B2B, AllCliqueEdgesAreTheBoundEdgesOfNetsWithoutTies) {
  // No two objects of a net share a coordinate, and every port net has one component.
  const DenseView enumerated = merged_x_after(QP_resetup_B2B);
  const std::vector<double> bx = system_rhs(2, 0);
  const DenseView all = merged_x_after(QP_resetup_B2B_all_clique_edges);
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_NEAR(system_rhs(2, 0)[i], bx[i], 1e-12);
    for (size_t j = 0; j < all.size(); ++j) EXPECT_NEAR(all[i][j], enumerated[i][j], 1e-12) << i << " " << j;
  }
  // The dense storage gets the same values.
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(0, 0, 0, 0, 0, 0), 1);
  const DenseView dense = system_matrix(0, 0);
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = 0; j < all.size(); ++j) EXPECT_NEAR(dense[i][j], all[i][j], 1e-12);
}

TEST_F(B2B, CoreCentreStartPutsEveryCellCentreOnTheCentre) {
  init_QPwh_vector(2, 0);
  set_components_location_as_core_area_centre_for_B2B_using_componentindexhash();
  design[0].components.for_each([&](hashref c, auto&) {
    const placement_position p = component_location(c, 0);
    EXPECT_NEAR(p.x, 25, 1e-9);
    EXPECT_NEAR(p.y, 19, 1e-9);
  });
}

// Cluster numbers: by decreasing own member count, ties in scan order; a deeper group's members
// carry their root's number.
// A row or cluster look-up outside its table, or with no table, reads -1; every cell has its own row.
TEST_F(B2B, RowLookUpsReadMinusOneWithoutATableOrOutsideIt) {
  ASSERT_TRUE(componentindexhash);
  std::vector<char> seen(totalindexedcomponents, 0);
  for (const char* name : {"u1", "u2", "u3", "u4", "u5"}) {
    const int64_t r = get_componentindex(component(name));
    ASSERT_GE(r, 0) << name;
    ASSERT_LT(uint64_t(r), totalindexedcomponents) << name;
    EXPECT_FALSE(seen[size_t(r)]) << name;
    seen[size_t(r)] = 1;
  }
  const hashref u1 = component("u1");
  const uint64_t buckets = componentindexhash->bucketcount();
  const int depth = componentindexhash->depth(u1.bucket);
  const struct {
    const char* what;
    hashref ref;
  } outside[] = {
      {"no component", hashref{}},
      {"bucket past the table", hashref{buckets + 3, 0}},
      {"negative slot", hashref{u1.bucket, -1}},
      {"slot past the bucket", hashref{u1.bucket, depth}},
  };
  const size_t bytes = componentindexhash->value_bytes();
  for (const auto& c : outside) EXPECT_EQ(get_componentindex(c.ref), -1) << c.what;
  EXPECT_EQ(componentindexhash->value_bytes(), bytes);
  clear_componentclusterindexhash();
  EXPECT_EQ(get_componentclusterindex(u1), -1);
  init_componentclusterindexhash(0);
  EXPECT_EQ(get_componentclusterindex(u1), -1);
  clear_componentindexhash();
  EXPECT_EQ(get_componentindex(u1), -1);
}

TEST_F(B2B, ClustersAreNumberedByOwnSizeAndMembersCarryTheirRootsNumber) {
  plmodule_record& top = plmodule(0, design[0].topmodule);
  auto group = [&](const char* name, int level, std::vector<const char*> members) {
    cellgroup_record g;
    g.name = name;
    g.level = level;
    for (const char* m : members) g.members.push_back(component(m));
    top.cellgroups.push_back(g);
  };
  group("small", 0, {"u1"});
  group("big", 0, {"u2", "u3"});
  group("tie", 0, {"u4"});
  group("child", 1, {"u5"});
  top.cellgroups[1].relatives = {3};  // big -> child
  init_componentclusterindexhash(0);
  create_componentclusterindexhash(0);
  EXPECT_EQ(totalindexedgroups, 3u);
  EXPECT_EQ(get_componentclusterindex(component("u2")), 0);  // big
  EXPECT_EQ(get_componentclusterindex(component("u1")), 1);  // small, met before tie
  EXPECT_EQ(get_componentclusterindex(component("u4")), 2);
  EXPECT_EQ(get_componentclusterindex(component("u5")), 0);  // child of big
  EXPECT_EQ(level0cellgrouplist, (std::vector<uint64_t>{1, 0, 2}));
  const std::vector<cellgroup_ref> sorted = sort_total_cellgroups_by_size(0);
  EXPECT_EQ(get_level0_cellgroup_index(design[0].topmodule, 2, sorted, 0), 2);
  EXPECT_EQ(get_level0_cellgroup_index(design[0].topmodule, 9, sorted, 0), -1);
  // A weight list of another length is made again with one entry per cluster.
  level0timingweightlist.assign(7, 0.5);
  store_componentclusterindexhash_timing_weights(0, 1, 0, 0.5);
  EXPECT_EQ(level0timingweightlist, (std::vector<double>(3, 1.0)));
  // The table keeps the shape it was made with: clearing it from another flow step is safe.
  currentflowstep = 3;
  clear_componentclusterindexhash();
  currentflowstep = 0;
  EXPECT_FALSE(componentclusterindexhash);
  top.cellgroups.clear();
}

}  // namespace

namespace {

// mem_ctrl (27,228 cells): from 20,000 components on, a rebuild stamps the component nets slice
// by slice side by side and joins the slices in order.
class B2BThreads : public QPSession {};

// The raw triplets and right-hand sides, entries in their stored order.
struct Triplets {
  std::vector<long> i, p;
  std::vector<double> x, b;
  bool operator==(const Triplets& o) const { return i == o.i && p == o.p && x == o.x && b == o.b; }
};
Triplets raw(const cs_dl* t, const std::vector<double>& b) {
  return {std::vector<long>(t->i, t->i + t->nz), std::vector<long>(t->p, t->p + t->nz),
          std::vector<double>(t->x, t->x + t->nz), b};
}

TEST_F(B2BThreads, MemCtrlRebuildHoldsTheSameTripletsInTheSameOrderAtOneAndEightThreads) {
  use_osu();
  const UnpackedGzip netlist(TALVO_SOURCE_DIR "/tests/data/epfl/mem_ctrl_osu018.v.gz", "mem_ctrl_b2b.v");
  ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth 1042.4 -coreheight 780").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  scatter_and_number(3);
  ASSERT_GT(totalindexedcomponents, 20000u);
  const int kept = maxthreads;
  Triplets x[2], y[2];
  for (int k = 0; k < 2; ++k) {
    maxthreads = k == 0 ? 1 : 8;
    ASSERT_EQ(QP_resetup_B2B(2, 0, 0, 0, 0, 0), 1);
    x[k] = raw(qpsystems->QPmatrix_X_cs, qpsystems->Bvector_X_cs);
    y[k] = raw(qpsystems->QPmatrix_Y_cs, qpsystems->Bvector_Y_cs);
  }
  maxthreads = kept;
  EXPECT_GT(x[0].x.size(), 4 * totalindexedcomponents);
  EXPECT_TRUE(x[0] == x[1]);
  EXPECT_TRUE(y[0] == y[1]);
}

}  // namespace
