// Rows of a multi-level step over a whole level: plain components, then the level's clusters,
// then the cell-group clusters; the report and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "placement/quadratic/ml_index.h"
#include "placement/quadratic/b2b_mlclusters.h"

namespace {

const char* const kSmall =
    "module top (a, b, y);\n input a, b;\n output y;\n wire n1, n2;\n"
    " NAND2_X1 u1 (.A1(a), .A2(b), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n INV_X1 u3 (.A(n1), .ZN(y));\n"
    " INV_X1 u4 (.A(n2), .ZN());\n INV_X1 u5 (.A(n2), .ZN());\n INV_X1 u6 (.A(), .ZN());\nendmodule\n";

class MLIndex : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_on_core(kSmall);
    place_pin("a", 5, 12);
    place_pin("b", 5, 25);
    place_pin("y", 50, 18);
    extract(CC_GATEOUT);
  }
  void TearDown() override {
    clear_componentmlindexhash(mlscopetables);
    clear_test_clusters(0);
    QPSession::TearDown();
  }
  int64_t row_of(const char* name) { return get_componentindex(component(name)); }
};

TEST_F(MLIndex, LevelRowsAreComponentsThenClustersThenGroups) {
  // Level 1: MLC0 {u2, u3}, MLC1 {u4}; level 2: MLC2 {MLC0}. u5 in a cell group.
  add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 10, 10, 4, 2.8});
  add_mlcluster(0, {1, {component("u4")}, {}, {}, 20, 10, 2, 1.4});
  add_mlcluster(0, {2, {}, {0}, {}, 10, 10, 8, 5.6});
  add_cellgroup(0, design[0].topmodule, "g5", {component("u5")});
  number_cellgroup_clusters(0);
  finish_mlclusters(0);

  init_componentmlindexhash(mlscopetables, 0);
  std::string out = captured([&] { EXPECT_EQ(create_componentmlindexhash_level(1, 0), 0); });
  // Plain: u1, u5 (no cell groups in this form); u6 is unconnected. Then MLC2 (u2, u3) and MLC1
  // (u4 from level 1).
  EXPECT_NE(out.find("INFO: Level 2, 2 Components, 2 Multi-Level Clusters, 4 Total."), std::string::npos) << out;
  EXPECT_NE(out.find("WARNING: No Connected Components stored for Component top/u6."), std::string::npos);
  // Rows in bucket order within each kind.
  EXPECT_EQ(std::set<int64_t>({row_of("u1"), row_of("u5")}), (std::set<int64_t>{0, 1}));
  EXPECT_EQ(row_of("u2"), row_of("u3"));
  EXPECT_EQ(std::set<uint64_t>(mlscopetables.scopemlclusters.begin(), mlscopetables.scopemlclusters.end()),
            (std::set<uint64_t>{1, 2}));
  EXPECT_EQ(std::set<int64_t>({row_of("u2"), row_of("u4")}), (std::set<int64_t>{2, 3}));
  EXPECT_EQ(row_of("u2"), 2 + (mlscopetables.scopemlclusters[0] == 2 ? 0 : 1));
  EXPECT_EQ(row_of("u6"), -1);
  char rect[128];
  snprintf(rect, sizeof rect, "INFO: Multi-Level Scope Rectangle: (%.3f, %.3f)-(%.3f, %.3f)", corexoffset[0],
           coreyoffset[0], corexoffset[0] + coreareax[0], coreyoffset[0] + coreareay[0]);
  EXPECT_NE(out.find(rect), std::string::npos) << out;
  EXPECT_DOUBLE_EQ(mlscopetables.mlscopeareax, coreareax[0]);

  // With cell groups: u5 stands for its cluster behind the multi-level clusters.
  init_componentmlindexhash(mlscopetables, 0);
  out = captured([&] { EXPECT_EQ(create_componentmlindexhash_level_cellgroups(1, 0), 0); });
  EXPECT_NE(out.find("INFO: Level 2, 1 Components, 2 Multi-Level Clusters, 1 Clusters, 4 Total."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("g5 (0)"), std::string::npos);
  EXPECT_EQ(row_of("u5"), 3);
  EXPECT_EQ((*mlscopetables.componentmltypeindexhash)[component("u5")], uint32_t(MLOBJECT_SDP));

  // A per-thread record numbers the same step into its own rows, leaving the global ones.
  mlscopetables_record mine;
  init_componentmlindexhash(mine, 0);
  captured([&] { EXPECT_EQ(create_componentmlindexhash_level(0, 0, mine), 0); });
  EXPECT_EQ(std::set<uint64_t>(mine.scopemlclusters.begin(), mine.scopemlclusters.end()),
            (std::set<uint64_t>{0, 1}));
  EXPECT_EQ(row_of("u5"), 3);
}

TEST_F(MLIndex, ScopeRowsFollowTheClusterCellsOverItsBox) {
  // Level 1: MLC0 {u2, u3}, MLC1 {u4}; level 2: MLC2 {MLC0, MLC1}.
  add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 10, 10, 4, 2.8});
  add_mlcluster(0, {1, {component("u4")}, {}, {}, 20, 10, 2, 1.4});
  add_mlcluster(0, {2, {}, {0, 1}, {}, 8, 9, 20, 6});
  finish_mlclusters(0);
  for (uint64_t i : {0u, 1u, 2u}) EXPECT_EQ(mlcluster_level(i, 0), i < 2 ? 0u : 1u) << i;
  init_componentmlindexhash(mlscopetables, 0);
  // Without the all-connections table a scope cannot see its neighbours.
  std::string out = captured([&] { EXPECT_EQ(create_componentmlindexhash_scope(2, 0), 1); });
  EXPECT_NE(out.find("ERROR: Auxiliary componentCCsALL do NOT exist - Cannot Create Scope Components for "
                     "Multi-Level Clusters!"),
            std::string::npos)
      << out;
  prepare_mlplace_cc_tables(0);

  // The top scope: its members stand at the level below, the box is its own.
  init_componentmlindexhash(mlscopetables, 0);
  out = captured([&] { EXPECT_EQ(create_componentmlindexhash_scope(2, 0), 0); });
  EXPECT_NE(out.find("Multi-Level Cluster Scope Index: 2, Level: 1, Number of Members: 2"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Multi-Level Cluster Scope 2, Level 1, 0 Components, 2 Multi-Level Clusters, 2 Total."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("INFO: Multi-Level Scope Rectangle: (8.000, 9.000)-(28.000, 15.000)"), std::string::npos);
  EXPECT_EQ(mlscopetables.scopemlclusters, (std::vector<uint64_t>{0, 1}));
  EXPECT_EQ(row_of("u2"), 0);
  EXPECT_EQ(row_of("u3"), 0);
  EXPECT_EQ(row_of("u4"), 1);
  EXPECT_EQ(row_of("u1"), -1);  // outside the scope: no row

  // A level-0 scope has no member level: its cells are plain components, in cell order; u3 is
  // connected through its driver u1, a neighbour of u2.
  init_componentmlindexhash(mlscopetables, 0);
  out = captured([&] { EXPECT_EQ(create_componentmlindexhash_scope(0, 0), 0); });
  EXPECT_NE(out.find("INFO: Multi-Level Cluster Scope 0, Level 0, 2 Components, 0 Multi-Level Clusters, 2 Total."),
            std::string::npos)
      << out;
  EXPECT_EQ(row_of("u2"), 0);
  EXPECT_EQ(row_of("u3"), 1);
  EXPECT_EQ(row_of("u4"), -1);
  EXPECT_DOUBLE_EQ(mlscopetables.mlscopeareax, 4);
}

TEST_F(MLIndex, ReportsNumberWithoutMovingUnconnectedComponents) {
  add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 10, 10, 4, 2.8});
  finish_mlclusters(0);
  design[0].components[component("u6")].x = 17;
  design[0].components[component("u6")].y = 19;
  for (const bool move : {false, true}) {
    init_componentmlindexhash(mlscopetables, 0);
    const std::string out =
        captured([&] { EXPECT_EQ(create_componentmlindexhash_level(0, 0, mlscopetables, move ? MLNUMBER_PLACE : MLNUMBER_REPORT), 0); });
    EXPECT_NE(out.find("WARNING: No Connected Components stored for Component top/u6."), std::string::npos);
    EXPECT_DOUBLE_EQ(design[0].components[component("u6")].x, move ? 0 : 17) << move;
    EXPECT_DOUBLE_EQ(design[0].components[component("u6")].y, move ? 0 : 19) << move;
  }
}

TEST_F(MLIndex, ReportCommandsNumberALevelOrAScope) {
  auto r = run("report_unconnected_components_mlclusters -level 1");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                       "Reporting Unconnected Components."),
            std::string::npos)
      << r.out;
  add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 10, 10, 4, 2.8});
  add_mlcluster(0, {2, {}, {0}, {}, 10, 10, 8, 5.6});
  finish_mlclusters(0);
  design[0].components[component("u6")].x = 17;
  struct Case {
    const char* line;
    int status;
    const char* expect;
  };
  const Case cases[] = {
      {"report_unconnected_components_mlclusters -level 1", TCL_OK,
       "INFO: Level 1, 3 Components, 1 Multi-Level Clusters, 4 Total."},
      {"report_mlplace_level_scope_mlclusters -level 0", TCL_OK,
       "INFO: Level 0, 5 Components, 0 Multi-Level Clusters, 5 Total."},
      {"report_unconnected_components_mlclusters -scope 1", TCL_OK,
       "INFO: Multi-Level Cluster Scope 1, Level 1, 0 Components, 1 Multi-Level Clusters, 1 Total."},
      {"report_unconnected_components_mlclusters -level 3", TCL_ERROR,
       "ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is 2, Minimum is 0 (Flat)."},
      {"report_unconnected_components_mlclusters -scope 2", TCL_ERROR,
       "ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and 1."},
      {"report_unconnected_components_mlclusters -scope x", TCL_ERROR, "ERROR: TCL Error reading -scope argument"},
      {"report_unconnected_components_mlclusters 1 -level", TCL_ERROR, ""},  // the usage text
  };
  for (const Case& c : cases) {
    r = run(c.line);
    EXPECT_EQ(r.status, c.status) << c.line;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.line << "\n" << r.out;
  }
  // A report moves nothing and leaves the gate-out table alone.
  r = run("report_unconnected_components_mlclusters -level 2");
  EXPECT_NE(r.out.find("Dumping Unconnected Components:\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("top/u6\n"), std::string::npos);
  EXPECT_DOUBLE_EQ(design[0].components[component("u6")].x, 17);
  EXPECT_EQ(CCstate[0], CC_GATEOUT);
  EXPECT_FALSE(cccomponenthashaux[0]);
}

TEST_F(MLIndex, MissingInputsAreRefused) {
  init_componentmlindexhash(mlscopetables, 0);
  std::string out = captured([&] { EXPECT_EQ(create_componentmlindexhash_level(0, 0), 1); });
  EXPECT_NE(out.find("ERROR: Multi-Level Clusters do NOT exist - Cannot Dump Unconnected Components for Cell Groups "
                     "and Multi-Level Clusters!"),
            std::string::npos);
  out = captured([&] { EXPECT_EQ(create_componentmlindexhash_level_cellgroups(0, 0), 1); });
  EXPECT_NE(out.find("ERROR: Cluster Index is Empty  - Cannot Dump Unconnected Components"), std::string::npos);
}

}  // namespace
