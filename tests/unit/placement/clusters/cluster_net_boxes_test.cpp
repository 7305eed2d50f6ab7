// Net boxes over cell-group and multi-level clusters: representatives, repeat flags, the
// cluster points and their frame, the cache and the bulk fills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../floorplan/floorplan_session.h"
#include "cluster_fixtures.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/physical_containers.h"
#include "netlist/design/placement_positions.h"
#include "placement/netmetrics/cluster_net_boxes.h"

namespace {

// u1 drives u2, u3 and u5; u3 drives the output y; u2 drives u4, which drives z. Nangate
// INV_X1 (0.38 x 1.4) and BUF_X1 (0.76 x 1.4) on a 40 x 28 core at (5, 5).
class ClusterNetBoxes : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, y, z);\n input a;\n output y, z;\n wire n1, n2;\n"
                 " BUF_X1 u1 (.A(a), .Z(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
                 " INV_X1 u3 (.A(n1), .ZN(y));\n INV_X1 u4 (.A(n2), .ZN(z));\n INV_X1 u5 (.A(n1), .ZN());\n"
                 "endmodule\n");
    place_components({"{10 10} top/u1", "{20 12} top/u2", "{12 22} top/u3", "{30 30} top/u4", "{25 8} top/u5"});
    place_ports({"{0 8} a", "{50 20} y", "{50 30} z"});
    extract_gateout_ccs();
  }
  void TearDown() override {
    clear_test_clusters(0);
    clear_componentccBBshash(0);
    placementlocationreference = 1;
    enableccBBs = 1;
    FloorplanSession::TearDown();
  }
  hashref component(const char* name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(std::string("top/") + name, c)) << name;
    return c;
  }
  std::vector<hashref> components(std::initializer_list<const char*> names) {
    std::vector<hashref> out;
    for (const char* n : names) out.push_back(component(n));
    return out;
  }
  int64_t position(hashref owner, hashref member) {
    const hashref_list& l = (*cccomponenthash[0])[owner].cc;
    for (size_t i = 0; i < l.size(); ++i)
      if (l[i] == member) return int64_t(i);
    return -2;
  }
  // The flags of u1's net as the member list orders them.
  std::vector<int> flags_by_member(hashref owner, const std::vector<int>& flags, std::vector<hashref> members) {
    std::vector<int> out;
    for (hashref m : members) {
      const int64_t p = position(owner, m);
      out.push_back(p >= 0 && size_t(p) < flags.size() ? flags[size_t(p)] : -1);
    }
    return out;
  }
  // The frame the groups of the top module are measured from, read independently.
  void frame(double& x, double& y) {
    hashref container = design[0].topmodule;
    get_physicalcontainer(design[0].topmodule, container, 0);
    x = plmodule(0, container).x;
    y = plmodule(0, container).y;
  }
};

TEST_F(ClusterNetBoxes, RepeatedClustersCountOnceAndFlagsFollowTheMemberList) {
  const hashref u1 = component("u1"), u2 = component("u2"), u3 = component("u3"), u5 = component("u5");
  // u2 and u3 in one cluster (1 x 2 of 1.0 um columns), u5 alone.
  add_cellgroup(0, design[0].topmodule, "g23", {u2, u3}, 0, 1, 2, 1.0, 1, 7.0, 4);
  add_cellgroup(0, design[0].topmodule, "g5", {u5}, 0, 1, 1, 0, 1, 20.0, 2);
  number_cellgroup_clusters(0);
  ASSERT_EQ(totalindexedgroups, 2u);
  // Widths: C x widest + (C - 1) x (stride - widest); heights: the rows of the stride.
  EXPECT_NEAR(sclusterWH[0], 2 * 0.38 + 1 * (1.0 - 0.38), 1e-12);
  EXPECT_NEAR(sclusterWH[2], 1.4, 1e-12);
  EXPECT_NE(captured([&] { get_clusters_WH(sclusterWH, 0); }).find("ERROR: Cluster W, H array is not empty"),
            std::string::npos);

  double fx = 0, fy = 0;
  frame(fx, fy);
  const long baserow = std::lround((fy - coreyoffset[0]) / plsite.height);
  const double gx = plsite.width * std::lround((fx + 7.0) / plsite.width) + sclusterWH[0] / 2;
  const double gy = design[0].rows[size_t(baserow + 4)].y + sclusterWH[2] / 2;
  double px = 0, py = 0;
  cellgroup_cluster_point(0, sclusterWH, 0, px, py);
  EXPECT_NEAR(px, gx, 1e-9);
  EXPECT_NEAR(py, gy, 1e-9);

  netBB_record bb;
  cluster_net_lists lists;
  const std::string out =
      captured([&] { get_unique_cccomponenthash_net_BB_and_size_cellgroups(u1, bb, sclusterWH, lists, 1, 0); });
  // u1, the u2/u3 cluster once, u5's cluster.
  EXPECT_EQ(bb.size, 3u);
  ASSERT_EQ(lists.flags.size(), (*cccomponenthash[0])[u1].cc.size());
  const int first = position(u1, u2) < position(u1, u3) ? 0 : 1;
  EXPECT_EQ(flags_by_member(u1, lists.flags, {u2, u3, u5}), (std::vector<int>{first, 1 - first, 0}));
  EXPECT_EQ(lists.seen, (std::vector<uint64_t>{0, 1}));
  EXPECT_NE(out.find("is member of Cluster 0 (g23) - Ignored"), std::string::npos) << out;
  EXPECT_NEAR(bb.xmin, component_location(u1, 0).x, 1e-9);
  EXPECT_NEAR(bb.xmax, std::max(gx, plsite.width * std::lround((fx + 20.0) / plsite.width) + sclusterWH[1] / 2),
              1e-9);

  // The cache answers with the same box and the same flags; the flags are the cache's own copy.
  cluster_net_lists again;
  netBB_record cached;
  get_unique_cccomponenthash_net_BB_and_size_cellgroups(u1, cached, sclusterWH, again, 0, 0);
  EXPECT_EQ(cached.size, 3u);
  EXPECT_EQ(again.flags, lists.flags);
  EXPECT_TRUE(again.seen.empty());

  // A net whose members all share the source's cluster is empty: u2's own net is u4 only, so
  // put u4 into u2's cluster by a fresh numbering.
  clear_componentccBBshash(0);
  clear_test_clusters(0);
  add_cellgroup(0, design[0].topmodule, "g24", {u2, component("u4")}, 0, 1, 2, 1.0, 1, 7.0, 4);
  number_cellgroup_clusters(0);
  lists.clear();
  EXPECT_EQ(get_unique_cccomponenthash_net_BB_and_size_cellgroups(u2, bb, sclusterWH, lists, 0, 0), 0u);
  EXPECT_EQ(lists.flags, (std::vector<int>{1}));
  cellgroup_cluster_point(0, sclusterWH, 0, px, py);
  EXPECT_DOUBLE_EQ(bb.xmin, px);
  EXPECT_DOUBLE_EQ(bb.ymax, py);
}

TEST_F(ClusterNetBoxes, GroupRowsAreHeldToTheCoreRowsAndTheWriteBackUsesTheReadFrame) {
  const hashref u2 = component("u2");
  const uint64_t g = add_cellgroup(0, design[0].topmodule, "g", {u2}, 0, 1, 1, 0, 1, 3.0, 0);
  number_cellgroup_clusters(0);
  const size_t rownum = design[0].rows.size();
  ASSERT_GT(rownum, 3u);
  double fx = 0, fy = 0;
  frame(fx, fy);
  const long baserow = std::lround((fy - coreyoffset[0]) / plsite.height);
  struct Case {
    int originy;
    size_t row;
  } cases[] = {{int(rownum) * 3, rownum - 1}, {-int(rownum) * 3, 0}, {1, size_t(baserow + 1)}};
  placementlocationreference = 0;
  for (const Case& c : cases) {
    plmodule(0, design[0].topmodule).cellgroups[g].originy = c.originy;
    double x = 0, y = 0;
    cellgroup_cluster_point(0, sclusterWH, 0, x, y);
    EXPECT_DOUBLE_EQ(y, design[0].rows[c.row].y) << c.originy;
  }
  // A corner written back reads back the same (snapped) point, in both directions.
  const double corner[][2] = {{17.1, design[0].rows[5].y}, {6.08, design[0].rows[rownum - 2].y}};
  for (const auto& p : corner) {
    set_cellgroup_cluster_corner(0, 0, p[0], p[1]);
    double x = 0, y = 0;
    cellgroup_cluster_point(0, sclusterWH, 0, x, y);
    EXPECT_NEAR(x, plsite.width * std::lround(p[0] / plsite.width), 1e-9);
    EXPECT_DOUBLE_EQ(y, p[1]);
  }
}

TEST_F(ClusterNetBoxes, MultiLevelRepresentativesFallBackToLowerLevels) {
  const hashref u1 = component("u1"), u2 = component("u2"), u3 = component("u3"), u4 = component("u4"),
                u5 = component("u5");
  // Level 1: MLC0 {u2, u3}, MLC1 {u5}; level 2: MLC2 {MLC0}. u5 has no level-2 cluster.
  add_mlcluster(0, {1, {u2, u3}, {}, {}, 14, 14, 4, 2.8});
  add_mlcluster(0, {1, {u5}, {}, {}, 24, 6, 2, 1.4});
  add_mlcluster(0, {2, {}, {0}, {}, 12, 12, 8, 5.6});
  finish_mlclusters(0);
  EXPECT_EQ(mlclusterslevels[0], (std::vector<uint64_t>{2, 3}));
  int64_t found = 0;
  EXPECT_EQ(get_component_mlcluster(u5, 1, found, 0), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(get_component_mlcluster(u3, 1, found, 0), 2);
  EXPECT_EQ(found, 1);
  // Past the highest level: the highest level's answer; below it, the level asked.
  EXPECT_EQ(get_component_mlcluster(u3, 5, found, 0), 2);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(get_component_mlcluster(u3, 0, found, 0), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(get_component_mlcluster(u4, 1, found, 0), -1);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(get_component_mlcluster(u2, -1, found, 0), -1);
  EXPECT_EQ(found, 0);
  // The last level end at or below the index (its level index is one more), else the first.
  for (uint64_t i : {0u, 1u, 2u, 3u})
    EXPECT_EQ(get_mlcluster_nearest_mlclusterslevels_index(i, 0, 0, 0), i < 3 ? 0u : 1u) << i;

  enableccBBs = 0;
  netBB_record bb;
  cluster_net_lists lists;
  const std::string out =
      captured([&] { get_unique_cccomponenthash_net_BB_and_size_mlclusters(u1, 1, bb, lists, 1, 0); });
  EXPECT_EQ(bb.size, 3u);  // u1, MLC2 (for u2 and u3), MLC1 (u5 at level 1)
  EXPECT_EQ(lists.seenml.size(), 2u);
  EXPECT_NE(out.find("u5 is member of Multi-Level Cluster 1, Corresponding Level 1, Location: (25.000, 6.700)"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Multi-Level Cluster 2, Corresponding Level 2 - Ignored"), std::string::npos) << out;
  EXPECT_NEAR(bb.xmax, 25, 1e-12);
  EXPECT_NEAR(bb.ymax, 14.8, 1e-12);

  // Level -1 measures every member at its own point: the flat box, every flag 0.
  lists.clear();
  netBB_record flat;
  get_unique_cccomponenthash_net_BB_and_size(u1, flat, 1, 0);
  get_unique_cccomponenthash_net_BB_and_size_mlclusters(u1, -1, bb, lists, 0, 0);
  EXPECT_EQ(bb.size, flat.size);
  EXPECT_DOUBLE_EQ(bb.xmin, flat.xmin);
  EXPECT_DOUBLE_EQ(bb.ymax, flat.ymax);
  EXPECT_DOUBLE_EQ(bb.centroidx, flat.centroidx);
  EXPECT_EQ(lists.flags, std::vector<int>(lists.flags.size(), 0));
}

TEST_F(ClusterNetBoxes, CombinedMeasuresPreferTheMultiLevelCluster) {
  const hashref u1 = component("u1"), u2 = component("u2"), u3 = component("u3"), u5 = component("u5");
  // u3 and u5 form a cell-group cluster; u2 and u3 are in MLC0. At level index 0 u3 stands for
  // MLC0 (with u2), u5 for the group.
  add_cellgroup(0, design[0].topmodule, "g35", {u3, u5}, 0, 1, 2, 1.0, 1, 7.0, 4);
  number_cellgroup_clusters(0);
  add_mlcluster(0, {1, {u2, u3}, {}, {}, 14, 14, 4, 2.8});
  finish_mlclusters(0);
  enableccBBs = 0;
  netBB_record bb;
  cluster_net_lists lists;
  get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(u1, 0, bb, sclusterWH, lists, 0, 0);
  EXPECT_EQ(bb.size, 3u);
  EXPECT_EQ(lists.seenml, std::vector<uint64_t>{0});
  EXPECT_EQ(lists.seen, std::vector<uint64_t>{0});
  const int first = position(u1, u2) < position(u1, u3) ? 0 : 1;
  EXPECT_EQ(flags_by_member(u1, lists.flags, {u2, u3, u5}), (std::vector<int>{first, 1 - first, 0}));
  // Below every multi-level level the combined measure is the cell-group one.
  cluster_net_lists a, b;
  netBB_record x, y;
  get_unique_cccomponenthash_net_BB_and_size_mlclusters_cellgroups(u1, -1, x, sclusterWH, a, 0, 0);
  get_unique_cccomponenthash_net_BB_and_size_cellgroups(u1, y, sclusterWH, b, 0, 0);
  EXPECT_EQ(x.size, y.size);
  EXPECT_DOUBLE_EQ(x.xmax, y.xmax);
  EXPECT_EQ(a.flags, b.flags);

  // Bulk fills: whole design at the effective level records state 3 and the level; a scope fill
  // keeps the state.
  enableccBBs = 1;
  GPcurrenteffectivelevel = 0;
  create_componentccBBshash_mlclusters_cellgroups(0);
  EXPECT_EQ(ccBBsstate, 3);
  EXPECT_EQ(mlclusterscellgroupsccBBslevel, 0);
  ccBBsstate = 0;
  currentMLGPscope = 0;
  reset_componentccBBshash(0);
  create_componentccBBshash_mlclusters_cellgroups(0);
  EXPECT_EQ(ccBBsstate, 0);
  EXPECT_NE((*componentccBBshash[0])[u2].size, ~uint64_t(0));
  EXPECT_EQ((*componentccBBshash[0])[u1].size, ~uint64_t(0));
}

TEST_F(ClusterNetBoxes, PinNetsRestartTheSeenListsAtEveryNet) {
  const hashref u1 = component("u1"), u2 = component("u2"), u4 = component("u4");
  add_cellgroup(0, design[0].topmodule, "g24", {u2, u4}, 0, 1, 2, 1.0, 1, 7.0, 4);
  number_cellgroup_clusters(0);
  std::vector<pinnet_box> nets;
  cluster_net_lists lists;
  get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(u1, nets, sclusterWH, lists, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].size, 4u);  // u1, the u2/u4 cluster (u2), u3, u5
  EXPECT_EQ(lists.flags.size(), lists.netindex.size());
  // u2 drives n2 (u4 in its own cluster): a net of the source only, flagged member.
  nets.clear();
  lists.clear();
  get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(u2, nets, sclusterWH, lists, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].size, 0u);
  EXPECT_EQ(lists.flags, std::vector<int>{1});
  EXPECT_EQ(lists.netindex, std::vector<uint64_t>{0});
  // u4 (no pin-level list of its own) drives z: the port's net, measured from the pin with u4's
  // cluster already standing in it, so u4's entry is a repeat.
  nets.clear();
  lists.clear();
  get_unique_cccomponenthashp_nets_BB_and_size_cellgroups(u4, nets, sclusterWH, lists, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].ionet, 1);
  EXPECT_EQ(nets[0].size, 0u);
  EXPECT_EQ(lists.flags, std::vector<int>{1});
  EXPECT_DOUBLE_EQ(nets[0].xmax, 50);
  // The port's own net, measured alone, counts the cluster.
  nets.clear();
  lists.clear();
  EXPECT_EQ(get_moduleportsccp_net_BB_and_size_cellgroups(2, 0, nets, sclusterWH, lists, 0, 0), 2u);

  // Star count: u1's net has four points.
  EXPECT_EQ(get_totalccstarcomponents_cellgroups(4, sclusterWH, 0), 1u);
  EXPECT_EQ(get_totalccstarcomponents_cellgroups(5, sclusterWH, 0), 0u);
}

TEST_F(ClusterNetBoxes, MembersArePutAtTheirClusterBox) {
  const hashref u2 = component("u2"), u3 = component("u3"), u5 = component("u5");
  const uint64_t g = add_cellgroup(0, design[0].topmodule, "g5", {u5}, 0, 1, 1, 0, 1, 0, 0);
  number_cellgroup_clusters(0);
  add_mlcluster(0, {1, {u2}, {}, {{design[0].topmodule, g}}, 0, 0, 4, 2.8});
  add_mlcluster(0, {2, {u3}, {0}, {}, 0, 0, 10, 5.6});
  finish_mlclusters(0);
  ASSERT_EQ(set_mlcluster_members_location_as_parent_location(1, 0, 10, 14), 0);
  // Centre mode: every member centred in its parent's box.
  EXPECT_DOUBLE_EQ(mlclusters[0][0].x, 10 + 5 - 2);
  EXPECT_DOUBLE_EQ(mlclusters[0][0].y, 14 + 2.8 - 1.4);
  const placement_position p2 = component_location(u2, 0), p3 = component_location(u3, 0);
  EXPECT_NEAR(p3.x, 15, 1e-9);
  EXPECT_NEAR(p3.y, 16.8, 1e-9);
  EXPECT_NEAR(p2.x, 13 + 2, 1e-9);
  EXPECT_NEAR(p2.y, 15.4 + 1.4, 1e-9);
  double x = 0, y = 0;
  cellgroup_cluster_point(0, sclusterWH, 0, x, y);
  EXPECT_NEAR(x, 15, plsite.width);
  EXPECT_NEAR(y, 16.8, plsite.height);

  // With cell groups the sizes must be there.
  sclusterWH.clear();
  EXPECT_NE(captured([&] { EXPECT_EQ(set_mlcluster_members_location_as_parent_location(1, 0, 10, 14), -1); })
                .find("ERROR: Multi-Level Cluster Type is with cellgroups, but global Cluster W, H array is not "
                      "available!"),
            std::string::npos);
}

}  // namespace
