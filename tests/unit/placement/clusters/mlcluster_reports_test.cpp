// The structure reports of the multi-level clusters over a hand-made two-level hierarchy on a
// chain of six inverters: the dump, the hierarchy of indices, one cluster, parents, a component
// at every level and the names of a level, with their refusals.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../test_files.h"
#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "shell/shell_state.h"

namespace {

class MLReports : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    mlclusters[3].clear();
    mlclusterslevels[3].clear();
    QPSession::TearDown();
  }
  hashref cell(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(name, c)) << name;
    return c;
  }
  // u0..u5 in a chain; level 1: MLC0 {u0, u1}, MLC1 {u2, u3}, MLC2 emptied; level 2: MLC3 {MLC0,
  // MLC1}; u4 and u5 in no cluster.
  void load_chain() {
    std::string v = "module top (a, y);\n input a;\n output y;\n wire n0, n1, n2, n3, n4;\n";
    for (int i = 0; i < 6; ++i)
      v += " INV_X1 u" + std::to_string(i) + " (.A(" + (i ? "n" + std::to_string(i - 1) : std::string("a")) +
           "), .ZN(" + (i < 5 ? "n" + std::to_string(i) : std::string("y")) + "));\n";
    load_on_core(v + "endmodule\n");
  }
  void build() {
    load_chain();
    add_mlcluster(0, {1, {cell("top/u0"), cell("top/u1")}, {}, {}, 1, 2, 3, 4});
    add_mlcluster(0, {1, {cell("top/u2"), cell("top/u3")}, {}, {}, 10, 2, 3, 4});
    add_mlcluster(0, {1, {cell("top/u4")}, {}, {}, 20, 2, 3, 4});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 1, 2, 20, 4});
    finish_mlclusters(0);
    remove_mlcluster_member(2, 0, 0, 0);  // emptied by an edit: its lookup entry stays
    build_componentmllookuphash(0);
  }
};

TEST_F(MLReports, RefusalsWithoutHierarchy) {
  load_chain();
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"report_mlclusters", "ERROR: Multi-Level Clusters do not exist!"},
      {"report_mlcluster 0", "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                             "Reporting a Multi-Level Cluster."},
      {"report_mlclusters_areas", "ERROR: Multi-Level Clusters do NOT exist!"},
      {"report_mlcluster_timing_weight 0", "Reporting a Multi-Level Cluster Timing Weight."},
      {"get_mlclusters", "ERROR: The mlcluster-structure is empty and therefore there is no mlcluster to get!"},
      {"list_component_mlclusters nosuch", "ERROR: Specified Component nosuch, does not exist!"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(run("report_mlclusters_maxlevel").out, "INFO: Max mlclusters level: 0\n");
}

TEST_F(MLReports, ComponentLevelsFollowTheLookup) {
  build();
  Result r = run("list_component_mlclusters top/u0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Level 1, Multi-Level Cluster Index 0\nLevel 2, Multi-Level Cluster Index 3\n"),
            std::string::npos)
      << r.out;
  r = run("list_component_mlclusters top/u5");
  EXPECT_NE(r.out.find("Level 1, Unclustered\nLevel 2, Unclustered\n"), std::string::npos) << r.out;
  // Every component against the lookup itself, including the emptied record's former member.
  for (int i = 0; i < 6; ++i) {
    const std::string name = "top/u" + std::to_string(i);
    r = run("list_component_mlclusters " + name);
    for (int L = 0; L < 2; ++L) {
      const int64_t e = get_component_level_mlcluster(cell(name), L, 0);
      const std::string line = e == -1 ? "Level " + std::to_string(L + 1) + ", Unclustered\n"
                                       : "Level " + std::to_string(L + 1) + ", Multi-Level Cluster Index " +
                                             std::to_string(e) + "\n";
      EXPECT_NE(r.out.find(line), std::string::npos) << name << "\n" << r.out;
    }
  }
  EXPECT_EQ(run("list_component_mlclusters -x").status, TCL_ERROR);
}

TEST_F(MLReports, GetMlclustersByLevelAndStep) {
  build();
  const struct {
    const char* command;
    int status;
    const char* result_or_message;
  } cases[] = {
      {"get_mlclusters", TCL_OK, "MLC0 MLC1 MLC2 MLC3"},
      {"get_mlclusters -all", TCL_OK, "MLC0 MLC1 MLC2 MLC3"},
      {"get_mlclusters -level 1", TCL_OK, "MLC0 MLC1 MLC2"},
      {"get_mlclusters -level 2", TCL_OK, "MLC3"},
      {"get_mlclusters -level 0", TCL_ERROR, "ERROR: TCL Error Level must be positive number"},
      {"get_mlclusters -level 3", TCL_ERROR, "ERROR: TCL Error Level must be lower than 2"},
      {"get_mlclusters -level x", TCL_ERROR, "ERROR: TCL Error reading level argument"},
      {"get_mlclusters -flowstep 9", TCL_ERROR, "ERROR: invalid flowstep value."},
      {"get_mlclusters -flowstep 2", TCL_ERROR, "there is no mlcluster to get!"},
      {"get_mlclusters -all -level 1", TCL_ERROR, "wrong # args"},
      {"get_mlclusters -level", TCL_ERROR, "wrong # args"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    if (c.status == TCL_OK)
      EXPECT_EQ(result(), c.result_or_message) << c.command;
    else
      EXPECT_NE((r.out + result()).find(c.result_or_message), std::string::npos) << c.command << "\n" << r.out;
  }
  // Another step's hierarchy: its own names, whatever the current step holds.
  mlclusters[3].resize(3);
  mlclusters[3][0].name = "S0";
  mlclusters[3][1].name = "S1";
  mlclusters[3][2].name = "S2";
  mlclusterslevels[3] = {2, 3};
  ASSERT_EQ(run("get_mlclusters -level 2 -flowstep 3").status, TCL_OK);
  EXPECT_EQ(result(), "S2");
  ASSERT_EQ(run("get_mlclusters -flowstep 3 -level 1").status, TCL_OK);
  EXPECT_EQ(result(), "S0 S1");
}

TEST_F(MLReports, DumpHierarchyAndOneCluster) {
  build();
  Result r = run("report_mlclusters");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(occurrences(r.out, "Multi-Level Cluster Index: "), 4u);
  EXPECT_NE(r.out.find("Multi-Level Cluster Index: 2, Name: MLC2, Level: 1, Number of Members: 0, Area: 0.000um^2"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Multi-Level Cluster Index: 3, Name: MLC3, Level: 2, Number of Members: 2"), std::string::npos);
  EXPECT_NE(r.out.find("Multi-Level Cluster 3 is Placed.\nMember is Multi-Level Cluster, Index 0\n"
                       "Member is Multi-Level Cluster, Index 1\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Member is Component, Component top/u2\nMember is Component, Component top/u3\n"),
            std::string::npos);

  // Into a file whose name holds a command separator: the name is a name, the dump the same.
  ScratchDir dir;
  const std::string file = dir.file("a;b");
  const Result f = run("report_mlclusters -file {" + file + "}");
  ASSERT_EQ(f.status, TCL_OK) << f.out;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str().find("Dumping Multi-Level Clusters:"), text.str().find("Dumping"));
  EXPECT_EQ(occurrences(text.str(), "Multi-Level Cluster Index: "), 4u);
  EXPECT_EQ(run("report_mlclusters -file").status, TCL_ERROR);
  EXPECT_EQ(run("report_mlclusters x y").status, TCL_ERROR);

  r = run("report_mlclusters_hierarchy");
  EXPECT_NE(r.out.find("Top-Level Multi-Level Clusters at Level 2: 3 (2)\n"
                       "Multi-Level Clusters (Scopes) at Level 2: 3 (2)\n"
                       "Multi-Level Clusters at Level 1: 2 (1), 1 (1), 0 (1)\n"),
            std::string::npos)
      << r.out;

  r = run("report_mlcluster 3");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(run("report_mlcluster 3 -cells").out, r.out);
  EXPECT_NE(r.out.find("Multi-Level Cluster Index: 3, Total Cells: 4\ntop/u0, top/u1, top/u2, top/u3\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(occurrences(r.out, "Utilisation"), 0u);
  r = run("report_mlcluster 0 -allcccells");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("All Scope Cells, i.e. Multi-Level Cluster Cells including their CCs:\ntop/u0, "),
            std::string::npos)
      << r.out;
  for (const char* bad : {"report_mlcluster 4", "report_mlcluster -1", "report_mlcluster x", "report_mlcluster 0 -x",
                          "report_mlcluster 0 cells"})
    EXPECT_EQ(run(bad).status, TCL_ERROR) << bad;
  EXPECT_NE(run("report_mlcluster 4").out.find("ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and 3."),
            std::string::npos);

  EXPECT_NE(run("report_mlcluster_parent 0").out.find("INFO: Multi-Level Cluster 0 Parent is Multi-Level Cluster 3."),
            std::string::npos);
  EXPECT_NE(run("report_mlcluster_parent 3").out.find(
                "INFO: Multi-Level Cluster 3 does not have a Multi-Level Cluster Parent."),
            std::string::npos);
  EXPECT_EQ(run("report_mlclusters_maxlevel").out, "INFO: Max mlclusters level: 2\n");
  EXPECT_NE(run("report_mlclusters_state").out.find("INFO: Multi-Level Clusters Type: nocellgroups"),
            std::string::npos);
  r = run("report_mlclusters_areas");
  EXPECT_NE(r.out.find("Multi-Level Clusters Total Area at Level 0 = "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Multi-Level Clusters Total Area at Level 1 = "), std::string::npos) << r.out;
}

TEST_F(MLReports, StatisticsTables) {
  build();
  Result r = run("report_mlclusters_stats");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* t : {"INFO: Table 1 - Level Multi-Level Clusters Statistics:", "INFO: Table 2 - Level QOR Statistics:",
                        "INFO: Table 3 - Complete Placement Scopes Statistics:"})
    EXPECT_NE(r.out.find(t), std::string::npos) << t;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
  // Level 1 row of Table 1: three records (the emptied one among them), two with members.
  EXPECT_NE(r.out.find("3" + std::string(12, ' ') + "2" + std::string(12, ' ') + "2.000"), std::string::npos)
      << r.out;
  // The top row has no level above: its four ratios are "-".
  EXPECT_NE(r.out.find("-            -            -            -            1            1"), std::string::npos)
      << r.out;
  EXPECT_EQ(run("report_mlclusters_hierarchy_stats x").status, TCL_ERROR);

  // One level: Table 2 has no average over level steps.
  clear_test_clusters(0);
  add_mlcluster(0, {1, {cell("top/u0"), cell("top/u1")}, {}, {}, 1, 2, 3, 4});
  finish_mlclusters(0);
  r = run("report_mlclusters_hierarchy_stats");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(std::string("-") + std::string(21, ' ') + "-"), std::string::npos) << r.out;
}

}  // namespace
