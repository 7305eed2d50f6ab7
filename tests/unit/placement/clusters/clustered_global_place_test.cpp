// Clustered global placement end to end on aes_core (Nangate 45): its flip-flops in groups of
// eight, one row of eight columns each, placed as rigid blocks among the other cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "../../io/real_designs.h"
#include "../placement_session.h"
#include "cluster_fixtures.h"
#include "netlist/design/design_state.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_model.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/quadratic/qp_parameters.h"
#include "placement/global/cellgroup_origins.h"
#include "netlist/design/placement_state.h"
#include "placement/quadratic/qp_index.h"

namespace {

struct organisation {
  int rows, columns, ystride;
  double xstride;
  size_t members;
};

class ClusteredGlobalPlace : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    savedb2biterations_ = qpb2biterations;
    const std::string netlist = aes_core_netlist();
    if (netlist.empty()) GTEST_SKIP() << "aes_core could not be unpacked";
    ASSERT_EQ(load_file(netlist).status, TCL_OK);
    // Short runs: the flow, not the final quality, is under test here.
    for (const char* step : {"initialise_floorplan -utilisation 70 -aspectratio 1", "io_place",
                             "set_global_place_qpb2biterations 2"})
      ASSERT_EQ(run(step).status, TCL_OK) << step;
  }
  void TearDown() override {
    clear_test_clusters(0);
    for (int s = 0; s < FLOWSTEPNUM; ++s) clear_clusters_origins(s);
    // The short runs' setting must not reach later tests of the same process.
    qpb2biterations = savedb2biterations_;
    PlacementSession::TearDown();
  }
  int savedb2biterations_ = 0;
  // The flip-flops in name order, eight to a group of one row (the last group may be short).
  void group_flip_flops() {
    std::vector<std::pair<std::string, hashref>> flops;
    double widest = 0;
    design[0].components.for_each([&](hashref c, const auto& s) {
      const std::string cell = library.libhash.name(s.rec.libcell);
      if (cell.rfind("DFF", 0) != 0) return;
      flops.emplace_back(design[0].components.name(c), c);
      widest = std::max(widest, get_libcell(s.rec.libcell.bucket, s.rec.libcell.slot)->width);
    });
    std::sort(flops.begin(), flops.end());
    ASSERT_GE(flops.size(), 64u);
    for (size_t i = 0; i < flops.size(); i += 8) {
      std::vector<hashref> members;
      for (size_t j = i; j < std::min(flops.size(), i + 8); ++j) members.push_back(flops[j].second);
      add_cellgroup(0, design[0].topmodule, "FFG" + std::to_string(i / 8), members, 0, 1, int(members.size()),
                    widest, 1);
    }
  }
  std::vector<organisation> organisations() const {
    std::vector<organisation> out;
    for (const cellgroup_record& g : plmodule(0, design[0].topmodule).cellgroups)
      out.push_back({g.rows, g.columns, g.ystride, g.xstride, g.members.size()});
    return out;
  }
  // Every group's block (its origin in the top module's frame, its columns and row) in the core.
  void expect_blocks_in_core() const {
    const plmodule_record& top = plmodule(0, design[0].topmodule);
    for (const cellgroup_record& g : top.cellgroups) {
      const double x = top.x + g.originx;
      const double y = coreyoffset[0] + plsite.height * std::lround((top.y - coreyoffset[0]) / plsite.height) +
                       g.originy * plsite.height;
      EXPECT_GE(x, corexoffset[0] - 1e-6) << g.name;
      EXPECT_LE(x + g.columns * g.xstride, corexoffset[0] + coreareax[0] + g.xstride) << g.name;
      EXPECT_GE(y, coreyoffset[0] - 1e-6) << g.name;
      EXPECT_LE(y + g.rows * plsite.height, coreyoffset[0] + coreareay[0] + 1e-6) << g.name;
    }
  }
  void expect_components_in_core() const {
    design[0].components.for_each([&](hashref c, const auto& s) {
      if (get_componentclusterindex(c) >= 0) return;
      EXPECT_GE(s.rec.x, corexoffset[0] - 1e-6);
      EXPECT_LE(s.rec.x, corexoffset[0] + coreareax[0] + 1e-6);
      EXPECT_GE(s.rec.y, coreyoffset[0] - 1e-6);
      EXPECT_LE(s.rec.y, coreyoffset[0] + coreareay[0] + 1e-6);
    });
  }
  std::string def_of(const std::string& name) {
    const std::string file = scratch_.file(name);
    EXPECT_EQ(run("save_def " + file).status, TCL_OK);
    std::ifstream in(file);
    // Everything but the line that stamps the time of writing.
    std::string out, line;
    while (std::getline(in, line))
      if (line.rfind("# Generated on:", 0) != 0) out += line + "\n";
    return out;
  }
};

TEST_F(ClusteredGlobalPlace, UnorganisedGrownClustersAreOrganisedForTheCore) {
  // Grown groups, no Phase I: no group has an organisation when the run starts.
  ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const Result r = run("global_place_cellgroups -solver 4 -gradient 3 -iterations 6");
  groupsmaxsize = -1;
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_FALSE(contains(r.out, "Unable to Select (R x C) Organisation")) << r.out.substr(0, 4000);
  EXPECT_TRUE(contains(r.out, "INFO: Global Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                              "Optimisation Complete.\n"));
  EXPECT_EQ(placementstate[0], 12);
  const auto& groups = plmodule(0, design[0].topmodule).cellgroups;
  ASSERT_FALSE(groups.empty());
  for (uint64_t g = 0; g < groups.size(); ++g) {
    EXPECT_GE(uint64_t(groups[g].rows) * uint64_t(groups[g].columns), groups[g].members.size()) << groups[g].name;
    const int64_t root = get_cellgroup_cluster_parent(g, design[0].topmodule, 0);
    ASSERT_GE(root, 0);
    EXPECT_EQ(groups[g].rows, groups[size_t(root)].rows) << groups[g].name;
    EXPECT_EQ(groups[g].columns, groups[size_t(root)].columns) << groups[g].name;
    EXPECT_EQ(groups[g].xstride, groups[size_t(root)].xstride) << groups[g].name;
  }
  expect_blocks_in_core();
  run("remove_cellgroups");
}

TEST_F(ClusteredGlobalPlace, PlacesGroupsAsRigidBlocksInsideTheCore) {
  group_flip_flops();
  const std::vector<organisation> before = organisations();
  const Result r = run("global_place_cellgroups -solver 4 -gradient 3 -iterations 6");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
  EXPECT_TRUE(contains(r.out, "INFO: Attempting to run Global Clustered, QP-based, minimum WL, minimum Overlap "
                              "Analytical Placer (KW2), using Custom Conjugate Gradient Iterative Solver, FFTW "
                              "Poisson Gradient Solver, and based on existing Top-Level I/O Pin Locations.\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Using Existing Cluster Organisation for Cluster: FFG0\n"));
  EXPECT_TRUE(contains(r.out, "INFO: Global Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                              "Optimisation Complete.\n"));
  EXPECT_EQ(placementstate[0], 12);
  EXPECT_TRUE(contains(run("report_placementstate").out, "phaseGP - Global Clustered Placement"));
  // Rigid: every group keeps its members, organisation and strides.
  const std::vector<organisation> after = organisations();
  ASSERT_EQ(after.size(), before.size());
  for (size_t k = 0; k < after.size(); ++k) {
    EXPECT_EQ(after[k].rows, before[k].rows);
    EXPECT_EQ(after[k].columns, before[k].columns);
    EXPECT_EQ(after[k].ystride, before[k].ystride);
    EXPECT_EQ(after[k].xstride, before[k].xstride);
    EXPECT_EQ(after[k].members, before[k].members);
  }
  expect_blocks_in_core();
  expect_components_in_core();
  // The groups spread: not all at one origin.
  const auto& groups = plmodule(0, design[0].topmodule).cellgroups;
  const auto distinct = std::count_if(groups.begin(), groups.end(), [&](const cellgroup_record& g) {
    return g.originx != groups.front().originx || g.originy != groups.front().originy;
  });
  EXPECT_GT(distinct, long(groups.size() / 2));
  // The run's numbering is released; the origins are saved, one per group.
  EXPECT_EQ(totalindexedgroups, 0u);
  EXPECT_TRUE(sclusterWH.empty());
  EXPECT_EQ(clusterX[0].size(), groups.size());
  const Result hpwl = run("report_placement_HPWL_cellgroups");
  ASSERT_EQ(hpwl.status, TCL_OK) << hpwl.out;
  EXPECT_TRUE(contains(hpwl.out, "INFO: Current Placement Cellgroups THPWL = ")) << hpwl.out;
  EXPECT_FALSE(def_of("clustered.def").empty());
  // An incremental run continues from state 12.
  EXPECT_EQ(run("global_place_cellgroups -solver 4 -gradient 3 -incremental -iterations 2").status, TCL_OK);
  EXPECT_EQ(placementstate[0], 12);
}

}  // namespace
