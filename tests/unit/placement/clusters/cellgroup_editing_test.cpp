// Cell groups edited as whole clusters: the constraint records, the removal of a cluster with
// its records closing up, and the filter of clusters holding fixed or don't-cluster cells.
#include <gtest/gtest.h>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/design/blockages.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_editing.h"

namespace {

class CellgroupEditing : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    load_on_core(kFiveCells);
  }
  void TearDown() override {
    clear_module_cellgroups_constraints(0);
    clear_test_clusters(0);
    plfixedcomponents[0].clear();
    pldontclustercomponents[0].clear();
    totalgroupedcells = 0;
    QPSession::TearDown();
  }
  plmodule_record& top() { return plmodule(0, design[0].topmodule); }
  // Two clusters of two bits: A (u1 u2 at level 0, u3 u4 below it) and B (u5 alone, one level).
  void two_clusters() {
    const hashref m = design[0].topmodule;
    const uint64_t a = add_cellgroup(0, m, "A", {component("u1"), component("u2")});
    const uint64_t a1 = add_cellgroup(0, m, "A1", {component("u3"), component("u4")}, 1);
    top().cellgroups[a].relatives = {a1};
    add_cellgroup(0, m, "B", {component("u5")});
    totalgroupedcells = 5;
    init_module_cellgroups_constraints(0);
    // Distinct records, to follow them as the groups close up.
    for (size_t k = 0; k < top().cellgroupconstraints->size(); ++k) (*top().cellgroupconstraints)[k].chigh = int(k + 10);
  }
  std::string captured(const std::function<void()>& f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(CellgroupEditing, ConstraintsAreMadeOncePerGroupAndCleared) {
  two_clusters();
  ASSERT_TRUE(top().cellgroupconstraints.has_value());
  EXPECT_EQ(top().cellgroupconstraints->size(), 3u);
  EXPECT_EQ((*top().cellgroupconstraints)[0].rckind, 0);
  const std::string out = captured([] { init_module_cellgroups_constraints(0); });
  EXPECT_NE(out.find("ERROR: Cell Group Constraints already exist."), std::string::npos) << out;
  EXPECT_EQ((*top().cellgroupconstraints)[2].chigh, 12);
  clear_module_cellgroups_constraints(0);
  EXPECT_FALSE(top().cellgroupconstraints.has_value());
}

TEST_F(CellgroupEditing, RemovingAClusterClosesUpTheRest) {
  two_clusters();
  const std::string out = captured([&] { EXPECT_EQ(remove_cluster_from_cellgroups(0, design[0].topmodule, 0), 0); });
  EXPECT_NE(out.find("INFO: Removing Group A (1).\nINFO: Removing Group A1 (1).\n"), std::string::npos) << out;
  ASSERT_EQ(top().cellgroups.size(), 1u);
  EXPECT_EQ(top().cellgroups[0].name, "B");
  ASSERT_EQ(top().cellgroupconstraints->size(), 1u);
  EXPECT_EQ((*top().cellgroupconstraints)[0].chigh, 12);
  EXPECT_EQ(totalgroupedcells, 1u);
  EXPECT_EQ(plmodulecellgroups[0], 1);
  // The last cluster: no groups, no records, no grouped cells.
  captured([&] { EXPECT_EQ(remove_cluster_from_cellgroups(0, design[0].topmodule, 0), 0); });
  EXPECT_TRUE(top().cellgroups.empty());
  EXPECT_FALSE(top().cellgroupconstraints.has_value());
  EXPECT_EQ(totalgroupedcells, 0u);
  EXPECT_EQ(plmodulecellgroups[0], 0);
}

TEST_F(CellgroupEditing, RemovingTheFirstClusterRenumbersTheRelativesOfTheNext) {
  const hashref m = design[0].topmodule;
  add_cellgroup(0, m, "A", {component("u1")});
  const uint64_t b = add_cellgroup(0, m, "B", {component("u2")});
  const uint64_t b1 = add_cellgroup(0, m, "B1", {component("u3")}, 1);
  top().cellgroups[b].relatives = {b1};
  totalgroupedcells = 3;
  init_module_cellgroups_constraints(0);
  captured([&] { EXPECT_EQ(remove_cluster_from_cellgroups(0, m, 0), 0); });
  ASSERT_EQ(top().cellgroups.size(), 2u);
  EXPECT_EQ(top().cellgroups[0].relatives, std::vector<uint64_t>{1});
  EXPECT_EQ(get_cellgroup_cluster_parent(1, m, 0), 0);
}

// The parents found once for a run give every root, holder and refusal that the search gives:
// a relative named twice, by two holders (the first in array order holds it), by itself, in a
// loop, and a group that no root holds.
TEST_F(CellgroupEditing, ParentsFoundOnceAreTheSearchs) {
  const hashref m = design[0].topmodule;
  for (const char* n : {"A", "A1", "A2", "X", "Y", "Z"})
    add_cellgroup(0, m, n, {component("u1")}, std::string(n) == "A" ? 0 : 1);
  std::vector<cellgroup_record>& g = top().cellgroups;
  g[0].relatives = {1, 1, 9};
  g[1].relatives = {2};
  g[3].relatives = {3, 2};
  g[4].relatives = {5};
  g[5].relatives = {4};
  std::vector<int64_t> roots, holders;
  for (uint64_t k = 0; k < 7; ++k) {
    roots.push_back(get_cellgroup_cluster_parent(k, m, 0));
    holders.push_back(get_cellgroup_holder(k, m, 0));
  }
  EXPECT_EQ(roots, (std::vector<int64_t>{0, 0, 0, -1, -1, -1, -1}));
  EXPECT_EQ(holders, (std::vector<int64_t>{-1, 0, 1, -1, 5, 4, -1}));
  const cellgroup_parent_scope once(0);
  for (uint64_t k = 0; k < 7; ++k) {
    EXPECT_EQ(get_cellgroup_cluster_parent(k, m, 0), roots[k]) << k;
    EXPECT_EQ(get_cellgroup_holder(k, m, 0), holders[k]) << k;
  }
}

TEST_F(CellgroupEditing, RemovalRefusals) {
  two_clusters();
  std::string out = captured([&] { EXPECT_EQ(remove_cluster_from_cellgroups(3, design[0].topmodule, 0), -1); });
  EXPECT_NE(out.find("ERROR: Invalid group 3 - Cannot Remove Group 3 from Cell Groups."), std::string::npos);
  clear_module_cellgroups_constraints(0);
  out = captured([&] { EXPECT_EQ(remove_cluster_from_cellgroups(0, design[0].topmodule, 0), -1); });
  EXPECT_NE(out.find("ERROR: Module top does not have Cell Group Constraints - Cannot Remove Group 0 from Cell "
                     "Groups."),
            std::string::npos)
      << out;
  EXPECT_EQ(top().cellgroups.size(), 3u);
}

TEST_F(CellgroupEditing, FilterRemovesTheClustersOfFixedAndDontClusterCells) {
  struct Case {
    const char* fixed;        // a fixed cell, or null
    const char* dontcluster;  // a don't-cluster cell, or null
    int result;
    size_t groupsleft;
    const char* warning;
  } cases[] = {
      {nullptr, nullptr, 0, 3, nullptr},
      // Deep in A (its level-1 group): the whole cluster goes, root included.
      {"u4", nullptr, 1, 1,
       "WARNING: Fixed Component/Macro top/u4 is a member of Cell Group A1!\nWARNING: Removing Cluster A, as it "
       "contains Fixed Component/Macro top/u4!\n"},
      {nullptr, "u5", 1, 2,
       "WARNING: Don't Cluster Component/Macro top/u5 is a member of Cell Group B!\nWARNING: Removing Cluster B, as "
       "it contains Don't Cluster Component/Macro top/u5!\n"},
      // One of each: both clusters go in one call.
      {"u5", "u1", 1, 0, nullptr},
      // A fixed cell outside every group changes nothing.
      {"u3", nullptr, 0, 3, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixed ? c.fixed : "-") + " " + (c.dontcluster ? c.dontcluster : "-"));
    if (c.fixed && std::string(c.fixed) == "u3") {
      // u3 in no group: A holds u1 u2 only.
      const hashref m = design[0].topmodule;
      add_cellgroup(0, m, "A", {component("u1"), component("u2")});
      add_cellgroup(0, m, "B", {component("u4")});
      add_cellgroup(0, m, "C", {component("u5")});
      totalgroupedcells = 4;
      init_module_cellgroups_constraints(0);
    } else {
      two_clusters();
    }
    if (c.fixed) plfixedcomponents[0].push_back(plfixedcomponents_record{component(c.fixed), 0, 0, 0});
    if (c.dontcluster) pldontclustercomponents[0].push_back(component(c.dontcluster));
    int result = -1;
    const std::string out =
        captured([&] { result = filter_plfixedcomponents_pldontclustercomponents_module_cellgroups(0); });
    EXPECT_EQ(result, c.result) << out;
    EXPECT_EQ(top().cellgroups.size(), c.groupsleft) << out;
    if (c.warning) {
      EXPECT_NE(out.find(c.warning), std::string::npos) << out;
    }
    EXPECT_EQ(plmodulecellgroups[0], c.groupsleft ? 1 : 0);
    clear_module_cellgroups_constraints(0);
    clear_test_clusters(0);
    plfixedcomponents[0].clear();
    pldontclustercomponents[0].clear();
    totalgroupedcells = 0;
  }
}

}  // namespace
