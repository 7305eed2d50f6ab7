// Half-perimeter wirelength with cell groups: placed cells at their own points, unplaced
// clustered cells at their cluster's, and the report commands that number the clusters for it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../floorplan/floorplan_session.h"
#include "cluster_fixtures.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placement_positions.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/netmetrics/wirelength_cellgroups.h"

namespace {

class CellgroupWirelength : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, y);\n input a;\n output y;\n wire n1, n2;\n"
                 " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
                 " INV_X1 u3 (.A(n1), .ZN());\n INV_X1 u4 (.A(n2), .ZN(y));\nendmodule\n");
    place_components({"{10 10} top/u1", "{20 12} top/u2", "{12 22} top/u3", "{30 30} top/u4"});
    place_ports({"{0 8} a", "{50 20} y"});
    extract_gateout_ccs();
  }
  void TearDown() override {
    clear_test_clusters(0);
    FloorplanSession::TearDown();
  }
  hashref component(const char* name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(std::string("top/") + name, c)) << name;
    return c;
  }
  void unplace(const char* name) { (*cccomponenthash[0])[component(name)].state = 0; }
};

TEST_F(CellgroupWirelength, UnplacedClusteredCellsStandAtTheirCluster) {
  // Without numbered clusters: the ERROR line and 0.
  THPWL = 7;
  EXPECT_NE(captured([] { EXPECT_EQ(compute_placement_connections_cost_CCs_HPWL_cellgroups(0), 0.0); })
                .find("ERROR: Component to Cluster Index does not exist - Cannot Compute Cell Groups Placement HPWL."),
            std::string::npos);
  EXPECT_EQ(THPWL, 0.0);

  add_cellgroup(0, design[0].topmodule, "g23", {component("u2"), component("u3")}, 0, 1, 2, 1.0, 1, 12.0, 6);
  number_cellgroup_clusters(0);
  // Every cell placed: the flat measures.
  const double flatcc = compute_placement_connections_cost_CCs_HPWL(0);
  const double flatpin = compute_placement_connections_cost_HPWL(0);
  EXPECT_DOUBLE_EQ(compute_placement_connections_cost_CCs_HPWL_cellgroups(0), flatcc);
  EXPECT_DOUBLE_EQ(compute_placement_connections_cost_HPWL_cellgroups(0), flatpin);

  // u2 and u3 unplaced: both at the cluster point; u1's net spans u1 and that point, u2's net
  // (u2, u4) the point and u4; u3 adds nothing (no net of its own).
  unplace("u2");
  unplace("u3");
  double gx = 0, gy = 0;
  cellgroup_cluster_point(0, sclusterWH, 0, gx, gy);
  const placement_position p1 = component_location(component("u1"), 0), p4 = component_location(component("u4"), 0);
  const double ay = 8;  // port a stands at (0, 8)
  const double expected = (p1.x - 0 + std::fabs(p1.y - ay)) + (std::fabs(gx - p1.x) + std::fabs(gy - p1.y)) +
                          (std::fabs(p4.x - gx) + std::fabs(p4.y - gy)) + (50 - p4.x + std::fabs(p4.y - 20));
  const double cc = compute_placement_connections_cost_CCs_HPWL_cellgroups(0);
  EXPECT_NEAR(cc, expected, 1e-9);
  EXPECT_NEAR(compute_placement_connections_cost_HPWL_cellgroups(0), expected, 1e-9);
}

// With every cell placed the clusters change no point, so the cluster measures are the flat ones,
// also for a group whose members share a net (u1 drives u2; u2 drives u4 outside the group) and
// for one that holds every cell of a net (u2 and u4).
TEST_F(CellgroupWirelength, PlacedClustersMeasureAsTheFlatDesign) {
  const double flatcc = compute_placement_connections_cost_CCs_HPWL(0);
  const double flatpin = compute_placement_connections_cost_HPWL(0);
  ASSERT_GT(flatcc, 0.0);
  ASSERT_GT(flatpin, 0.0);
  const std::vector<std::vector<const char*>> groups = {{"u1", "u2"}, {"u2", "u4"}, {"u1", "u2", "u3", "u4"}};
  for (const auto& names : groups) {
    std::vector<hashref> members;
    std::string label;
    for (const char* n : names) {
      members.push_back(component(n));
      label += std::string(n) + " ";
    }
    add_cellgroup(0, design[0].topmodule, "g", members, 0, 1, int(members.size()), 1.0, 1, 12.0, 6);
    number_cellgroup_clusters(0);
    EXPECT_DOUBLE_EQ(compute_placement_connections_cost_CCs_HPWL_cellgroups(0), flatcc) << label;
    EXPECT_DOUBLE_EQ(compute_placement_connections_cost_HPWL_cellgroups(0), flatpin) << label;
    clear_test_clusters(0);
  }
}

TEST_F(CellgroupWirelength, ReportsNumberTheClustersOnlyForTheMeasure) {
  add_cellgroup(0, design[0].topmodule, "g23", {component("u2"), component("u3")}, 0, 1, 2, 1.0, 1, 12.0, 6);
  for (const char* cmd : {"report_placement_HPWL_cellgroups", "report_HPWL_cellgroups",
                          "report_placement_CCs_HPWL_cellgroups", "report_CCs_HPWL_cellgroups"}) {
    const Result r = run(cmd);
    EXPECT_EQ(r.status, TCL_OK) << cmd;
    const bool cc = std::string(cmd).find("CCs") != std::string::npos;
    EXPECT_NE(r.out.find(cc ? "INFO: Current Placement Cellgroups CCs THPWL = " : "INFO: Current Placement "
                                                                                     "Cellgroups THPWL = "),
              std::string::npos)
        << r.out;
    EXPECT_FALSE(componentclusterindexhash) << cmd;
    EXPECT_TRUE(level0cellgrouplist.empty()) << cmd;
  }
  EXPECT_EQ(run("report_HPWL_cellgroups extra").status, TCL_ERROR);
  clear_test_clusters(0);
  clear_design_and_library();
  const Result r = run("report_placement_HPWL_cellgroups");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Placement Cell Groups Exist!"), std::string::npos) << r.out;
}

}  // namespace
