// Multi-level global placement end to end on a small hierarchy (also with every step's boxes
// legalised, and the bounded retries of a legalisation that fails), and the spreading kernels
// over a frame that is not the core (a cluster's box).
#include "placement/global/ml_spreading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/tables/library_tables.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "placement/cellgroups/cellgroup_editing.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/global/cellgroup_origins.h"
#include "placement/global/density_bins.h"
#include "placement/global/loop_parameters.h"
#include "placement/global/ml_box_legalisation.h"
#include "netlist/design/placement_state.h"
#include "placement/global/spreading_controllers.h"
#include "placement/global/spreading_setup.h"
#include "placement/global/thread_packets.h"
#include "placement/legalise/box_legaliser.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/wirelength.h"
#include "netlist/design/placement_positions.h"
#include "placement/quadratic/b2b_mlclusters.h"
#include "placement/quadratic/qp_index.h"
#include "placement/quadratic/qp_parameters.h"
#include "shell/shell_state.h"

namespace {

class MLSpreading : public QPSession {
 protected:
  // MLC0 {u2, u3}; MLC1 holds group g {u4, u5}, whose cells are not placed (they stand at the
  // group's point in the cell-group measures); every other cell placed; the pin-level tables made.
  void two_scopes_one_with_a_group() {
    const hashref top = design[0].topmodule;
    add_cellgroup(0, top, "g", {component("u4"), component("u5")}, 0, 1, 2, 1.0);
    add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 0, 0, 6, 5.6});
    add_mlcluster(0, {1, {}, {}, {{top, 0}}, 0, 0, 6, 5.6});
    finish_mlclusters(0);
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
    extract_moduleportsp_connected_components(top, 0);
    number_cellgroup_clusters(0);
    auto& cc = *cccomponenthash[0];
    design[0].components.for_each([&](hashref c, auto&) {
      if (get_componentclusterindex(c) < 0) cc[c].state |= CC_PLACED;
    });
  }
  void SetUp() override {
    QPSession::SetUp();
    load_five_cells({"{12 8} top/u1", "{30 20} top/u2", "{35 9} top/u3", "{40 26} top/u4", "{21 14} top/u5"});
    extract(CC_GATEOUT);
  }
  void TearDown() override {
    mlfinallevelclustersnum = 1000;
    clear_componentmlindexhash(mlscopetables);
    clear_test_clusters(0);
    KW2_reset_globals();
    clear_KW2matrices();
    clear_KW2wh_vector();
    clear_KW2solution();
    enableccBBs = 1;
    mlclustersallowableoverlap = 0;
    hmlclusteroverlap = vmlclusteroverlap = 0.05;
    QPSession::TearDown();
  }
  // Level 1: MLC0 {u2, u3}, MLC1 {u4, u5}; level 2: MLC2 {MLC0, MLC1}; u1 in none.
  void hierarchy() {
    add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 0, 0, 6, 5.6});
    add_mlcluster(0, {1, {component("u4"), component("u5")}, {}, {}, 0, 0, 6, 5.6});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 0, 0, 14, 8.4});
    finish_mlclusters(0);
  }
  // The same with u4 and u5 as group g, which MLC1 holds.
  void grouped_hierarchy() {
    add_cellgroup(0, design[0].topmodule, "g", {component("u4"), component("u5")}, 0, 1, 2, 1.0);
    add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 0, 0, 6, 5.6});
    add_mlcluster(0, {1, {}, {}, {{design[0].topmodule, 0}}, 0, 0, 6, 5.6});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 0, 0, 14, 8.4});
    finish_mlclusters(0);
  }
  // g {u4} with its descendant h {u5} two rows up and 3 um right; MLC1 holds g. Returns g.
  uint64_t descendant_hierarchy() {
    const hashref top = design[0].topmodule;
    const uint64_t g = add_cellgroup(0, top, "g", {component("u4")}, 0, 1, 1, 1.0, 1, 10.0, 2);
    const uint64_t h = add_cellgroup(0, top, "h", {component("u5")}, 1, 1, 1, 1.0, 1, 13.0, 4);
    plmodule(0, top).cellgroups[g].relatives = {h};
    add_mlcluster(0, {1, {component("u2"), component("u3")}, {}, {}, 0, 0, 6, 5.6});
    add_mlcluster(0, {1, {}, {}, {{top, g}}, 0, 0, 6, 5.6});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 0, 0, 14, 8.4});
    finish_mlclusters(0);
    return g;
  }
};

bool inside(double x, double y, double w, double h, double bx, double by, double bw, double bh) {
  return x >= bx - 1e-9 && y >= by - 1e-9 && x + w <= bx + bw + 1e-9 && y + h <= by + bh + 1e-9;
}

// Every component of the mlcluster lies inside its box.
void expect_members_inside(const mlclusters_record& r) {
  for (hashref h : r.component_members()) {
    const ComponentRec& rec = design[0].components[h];
    const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
    EXPECT_TRUE(inside(rec.x, rec.y, cell->width, cell->height, r.x, r.y, r.width, r.height))
        << design[0].components.name(h);
  }
}

TEST_F(MLSpreading, RunWalksTheHierarchyTopDownAndKeepsEveryMemberInItsParentsBox) {
  // The first placed level must hold mlfinallevelclustersnum objects: with 1 the top level (MLC2
  // and u1) is placed first and MLC2 becomes a scope; with the default the top is skipped and
  // only the clusters of level 1 are scopes.
  struct Case {
    uint64_t finallevel;
    const char* levelline;
    bool topscope;
  };
  const Case cases[] = {{1, "INFO: Setting ML Scope to Level 2.", true},
                        {1000, "INFO: Setting ML Scope to Level 1.", false}};
  for (const Case& c : cases) {
    hierarchy();
    mlfinallevelclustersnum = c.finallevel;
    const auto r = run("global_mlplace -solver 4 -gradient 3 -iterations 20");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_NE(r.out.find("INFO: Attempting to run Global ML Clustered, QP-based, minimum WL, minimum Overlap "
                         "Analytical Placer (KW2), "),
              std::string::npos);
    const size_t level = r.out.find(c.levelline);
    const size_t s2 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 2.");
    const size_t s1 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 1.");
    const size_t s0 = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster 0.");
    ASSERT_NE(level, std::string::npos) << r.out;
    ASSERT_NE(s0, std::string::npos) << r.out;
    EXPECT_EQ(s2 != std::string::npos, c.topscope) << r.out;
    if (c.topscope) {
      EXPECT_LT(level, s2);
    }
    EXPECT_LT(level, s1);
    EXPECT_LT(s1, s0);
    if (!c.topscope) {
      EXPECT_NE(r.out.find("violates mlfinallevelclustersnum (= 1000) value.INFO: Skipping Level 2, 1 Multi-Level "
                           "Clusters."),
                std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("WARNING: Reached Minimum Multi-Level Clustering Level"), std::string::npos);
    }
    EXPECT_NE(r.out.find("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                         "Optimisation Complete."),
              std::string::npos);
    EXPECT_EQ(placementstate[0], 9);
    EXPECT_FALSE(cccomponenthashaux[0]);
    const auto& all = mlclusters[0];
    for (uint64_t m : {0u, 1u}) {
      if (c.topscope) {
        EXPECT_TRUE(inside(all[m].x, all[m].y, all[m].width, all[m].height, all[2].x, all[2].y, all[2].width,
                           all[2].height))
            << m;
      }
      expect_members_inside(all[m]);
    }
    design[0].components.for_each([&](hashref, auto& s) {
      EXPECT_TRUE(inside(s.rec.x, s.rec.y, 0, 0, corexoffset[0], coreyoffset[0], coreareax[0], coreareay[0]));
    });
    // The run leaves no spreading state behind.
    EXPECT_EQ(kw2state->KW2binsx, -1);
    EXPECT_TRUE(kw2state->KW2xy.empty());
    clear_test_clusters(0);
  }
}

// Every component and cluster position of the design, in table order.
std::vector<double> placed_positions() {
  std::vector<double> xy;
  design[0].components.for_each([&](hashref, auto& s) {
    xy.push_back(s.rec.x);
    xy.push_back(s.rec.y);
  });
  for (const mlclusters_record& r : mlclusters[0]) {
    xy.push_back(r.x);
    xy.push_back(r.y);
  }
  return xy;
}

TEST_F(MLSpreading, SingleThreadTwinsPlaceExactlyAsTheSerialRuns) {
  // The thread-safe twin run on one thread takes the serial run's steps: same start, same
  // placement to the bit, same end state; with cell groups u4 and u5 form a group held by MLC1.
  struct Case {
    bool groups;
    const char* serial;
    const char* twin;
    int phase;
  };
  const Case cases[] = {
      {false, "global_mlplace", "global_mlplace_MT_single_thread", 9},
      {true, "global_mlplace_cellgroups", "global_mlplace_cellgroups_MT_single_thread", 12},
  };
  std::map<std::string, std::pair<double, double>> start;
  design[0].components.for_each([&](hashref c, auto& s) { start[design[0].components.name(c)] = {s.rec.x, s.rec.y}; });
  auto build = [&](bool groups) {
    design[0].components.for_each([&](hashref c, auto& s) {
      const auto& p = start[design[0].components.name(c)];
      s.rec.x = p.first;
      s.rec.y = p.second;
    });
    placementstate[0] = 0;
    groups ? grouped_hierarchy() : hierarchy();
  };
  mlfinallevelclustersnum = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twin);
    std::vector<double> result[2];
    for (int k = 0; k < 2; ++k) {
      build(c.groups);
      const auto r = run(std::string(k ? c.twin : c.serial) + " -solver 2 -gradient 3 -iterations 20");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      EXPECT_EQ(placementstate[0], c.phase);
      EXPECT_NE(r.out.find("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                           "Optimisation Complete."),
                std::string::npos);
      result[k] = placed_positions();
      clear_test_clusters(0);
    }
    ASSERT_EQ(result[0].size(), result[1].size());
    for (size_t i = 0; i < result[0].size(); ++i) EXPECT_EQ(result[0][i], result[1][i]) << i;
  }
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The origins and arrangement of the top module's groups, in group order.
std::vector<double> group_positions() {
  std::vector<double> out;
  for (const cellgroup_record& g : plmodule(0, design[0].topmodule).cellgroups)
    out.insert(out.end(), {g.originx, double(g.originy), double(g.rows), double(g.columns), g.xstride,
                           double(g.ystride)});
  return out;
}

TEST_F(MLSpreading, ParallelRunPlacesTheSameAtEveryThreadCount) {
  // The top level alone, then MLC2's members, then MLC1 and MLC0 side by side. Each scope reads
  // the other where it stood when the level started, so the thread count changes nothing. With
  // cell groups MLC1 holds a group (u4 and u5, or u4 with u5 in a descendant group two rows up),
  // which the other scope reads while MLC1's worker moves it.
  enum Fixture { plain, grouped, descendant };
  struct Case {
    const char* command;
    Fixture fixture;
    const char* solver;
  };
  const Case cases[] = {
      {"global_mlplace_MT", plain, "2"},
      {"global_mlplace_MT", plain, "4"},
      {"global_mlplace_cellgroups_MT", grouped, "2"},
      {"global_mlplace_cellgroups_MT", grouped, "4"},
      {"global_mlplace_cellgroups_MT", descendant, "2"},
  };
  mlfinallevelclustersnum = 1;
  const int savedthreads = maxthreads;
  const hashref top = design[0].topmodule;
  std::map<std::string, std::pair<double, double>> start;
  design[0].components.for_each([&](hashref c, auto& s) { start[design[0].components.name(c)] = {s.rec.x, s.rec.y}; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " fixture " + std::to_string(int(c.fixture)) + " solver " + c.solver);
    std::vector<double> first;
    for (int threads : {1, 2, 4, 8}) {
      SCOPED_TRACE(threads);
      design[0].components.for_each([&](hashref h, auto& s) {
        s.rec.x = start[design[0].components.name(h)].first;
        s.rec.y = start[design[0].components.name(h)].second;
      });
      placementstate[0] = 0;
      if (c.fixture == plain)
        hierarchy();
      else if (c.fixture == grouped)
        grouped_hierarchy();
      else
        descendant_hierarchy();
      const std::vector<double> groupsbefore = group_positions();
      maxthreads = threads;
      const auto r = run(std::string(c.command) + " -solver " + c.solver + " -gradient 3 -iterations 20");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      EXPECT_NE(r.out.find("DEBUG: Maximum Number of Threads: " + std::to_string(threads) + "\n"), std::string::npos);
      // The level entry, the end of level 2 (MLC2) and the end of level 1 (MLC1, MLC0 together).
      const std::string line = "signalling end of thread packet at this point.";
      EXPECT_EQ(count_of(r.out, line), 3u) << r.out;
      EXPECT_NE(r.out.find("DEBUG: currentlevelchanged = 1, currentlevel = 1, " + line), std::string::npos);
      EXPECT_NE(r.out.find("DEBUG: issue numthreads = 2"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                           "Optimisation Complete."),
                std::string::npos);
      EXPECT_EQ(placementstate[0], 12);
      const auto& all = mlclusters[0];
      for (uint64_t m : {0u, 1u}) {
        EXPECT_TRUE(
            inside(all[m].x, all[m].y, all[m].width, all[m].height, all[2].x, all[2].y, all[2].width, all[2].height))
            << m;
        expect_members_inside(all[m]);
      }
      EXPECT_TRUE(kw2state->KW2xy.empty());
      EXPECT_EQ(qpsystems->QPmatrix_X_cs, nullptr);
      std::vector<double> xy = placed_positions();
      if (c.fixture != plain) {
        const plmodule_record& m = plmodule(0, top);
        // MLC1's group was placed inside MLC1's box, keeping its arrangement.
        init_componentclusterindexhash(0);
        create_componentclusterindexhash(0);
        std::vector<double> wh;
        ASSERT_EQ(get_clusters_WH(wh, 0), 0);
        double gx = 0, gy = 0;
        cellgroup_cluster_point(0, wh, 0, gx, gy);
        if (placementlocationreference == 1) gx -= wh[0] / 2, gy -= wh[1] / 2;
        EXPECT_TRUE(inside(gx, gy, wh[0], wh[1], all[1].x, all[1].y, all[1].width, all[1].height))
            << gx << " " << gy << " " << wh[0] << " " << wh[1];
        clear_componentclusterindexhash();
        clear_level0grouplists();
        const std::vector<double> groupsafter = group_positions();
        for (size_t k = 0; k < m.cellgroups.size(); ++k)
          for (size_t f = 2; f < 6; ++f) EXPECT_EQ(groupsafter[6 * k + f], groupsbefore[6 * k + f]) << k;
        // The arrangement is frozen where the groups ended and the level-0 origin saved, once
        // the last level has finished.
        ASSERT_TRUE(m.cellgroupconstraints);
        for (size_t k = 0; k < m.cellgroups.size(); ++k) {
          EXPECT_EQ((*m.cellgroupconstraints)[k].originxlow, std::max(0.0, m.cellgroups[k].originx)) << k;
          EXPECT_EQ((*m.cellgroupconstraints)[k].originylow, m.cellgroups[k].originy) << k;
        }
        ASSERT_EQ(clusterX[0].size(), 1u);
        EXPECT_EQ(clusterX[0][0], m.cellgroups[0].originx);
        EXPECT_EQ(clusterY[0][0], m.cellgroups[0].originy);
        // The descendant came along when MLC1's worker spread its group.
        if (c.fixture == descendant) {
          EXPECT_TRUE(groupsafter[6] != groupsbefore[6] || groupsafter[7] != groupsbefore[7]);
        }
        xy.insert(xy.end(), groupsafter.begin(), groupsafter.end());
        clear_module_cellgroups_constraints(0);
        for (int k = 0; k < FLOWSTEPNUM; ++k) clear_clusters_origins(k);
      }
      if (first.empty())
        first = xy;
      else
        EXPECT_EQ(xy, first);
      clear_test_clusters(0);
    }
  }
  maxthreads = savedthreads;
}

TEST_F(MLSpreading, ParallelRunStopsAtAFailedScopeAndLeavesThePlacement) {
  // Scope bins over a multiplier this large round to none: MLC2's worker fails after the level
  // has been placed. The run names the scope, fails, and puts every position back (the group
  // that the level moved with MLC1 too, and the arrangement it froze).
  struct Case {
    const char* command;
    bool groups;
  };
  const Case cases[] = {{"global_mlplace_MT", false}, {"global_mlplace_cellgroups_MT", true}};
  mlfinallevelclustersnum = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    c.groups ? grouped_hierarchy() : hierarchy();
    const int savedtype = staticbinstype;
    staticbinstype = 1;
    localMLGPscopebinsmultiplier = 1000;
    placementstate[0] = 4;
    const std::vector<double> before = placed_positions();
    const std::vector<double> groupsbefore = group_positions();
    const auto r = run(std::string(c.command) + " -solver 2 -gradient 3 -iterations 5");
    staticbinstype = savedtype;
    localMLGPscopebinsmultiplier = 1.0;
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find("ERROR: Invalid Number of Placement Bins! Please check Static Bins Type."),
              std::string::npos);
    EXPECT_NE(r.out.find("ERROR: Multi-Level Cluster Scope 2 could not be placed - Cannot Complete Parallel "
                         "Multi-Level Placement."),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Optimisation Complete."), std::string::npos);
    EXPECT_EQ(placementstate[0], 4);
    EXPECT_EQ(placed_positions(), before);
    EXPECT_EQ(group_positions(), groupsbefore);
    // The level entry's packet froze and saved the groups: undone as well.
    EXPECT_FALSE(plmodule(0, design[0].topmodule).cellgroupconstraints);
    EXPECT_TRUE(clusterX[0].empty());
    EXPECT_EQ(threadstartcond, nullptr);
    clear_module_cellgroups_constraints(0);
    for (int k = 0; k < FLOWSTEPNUM; ++k) clear_clusters_origins(k);
    clear_test_clusters(0);
  }
}

TEST_F(MLSpreading, LegalRunLegalisesEveryStepsBoxesInsideTheirParents) {
  // With level 1 placed first MLC0 and MLC1 are legalised over the core and fit as they are.
  // With the top level first MLC2 is legalised over the core, then its two members of four rows
  // each inside its six: the legaliser places them one by one, so they fit only once the allowed
  // overlap has shrunk them to three rows (0.25) and neighbours may overlap by that much.
  struct Case {
    uint64_t finallevel;
    int order;
    const char* ordertext;
    const char* corestep;  // the level step's count line
    double overlap;        // the allowed overlap at the end (0: off)
  };
  const Case cases[] = {{1000, 1, "Increasing Order.", "INFO: Multi-level Clusters Number: 2\n", 0},
                        {1, 0, "All Orders.", "INFO: Multi-level Clusters Number: 1\n", 0.25},
                        {1, 3, "Centre-Outwards Order.", "INFO: Multi-level Clusters Number: 1\n", 0.25}};
  for (const Case& c : cases) {
    hierarchy();
    mlclustersallowableoverlap = 0;
    hmlclusteroverlap = vmlclusteroverlap = 0.05;
    mlfinallevelclustersnum = c.finallevel;
    const auto r = run("global_legal_mlplace -solver 4 -gradient 3 -iterations 20 -order " + std::to_string(c.order));
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    const size_t runline = r.out.find("INFO: Attempting to run Global ML Clustered, QP-based, ");
    const size_t legalline =
        r.out.find(std::string("INFO: Attempting to run Multi-level Clusters BB Legalisation based on ") + c.ordertext);
    ASSERT_NE(legalline, std::string::npos) << r.out;
    EXPECT_LT(runline, legalline);
    // The level step's boxes are legalised before the first cluster becomes a scope.
    const size_t core = r.out.find("INFO: Starting Multi-level Cluster BBs Legalisation...:\n");
    const size_t corecount = r.out.find(c.corestep);
    const size_t firstscope = r.out.find("INFO: Setting ML Scope to Multi-Level Cluster ");
    ASSERT_NE(core, std::string::npos) << r.out;
    EXPECT_LT(core, corecount);
    EXPECT_LT(corecount, firstscope);
    if (c.finallevel == 1) {
      EXPECT_NE(r.out.find("INFO: Multi-level Clusters of Multilevel Cluster MLC2 Number: 2\n"), std::string::npos)
          << r.out;
      EXPECT_NE(r.out.find("INFO: Setting the Multi-Level Cluster Allowed Overlap Values as (0.070%, 0.070%).\n"),
                std::string::npos)
          << r.out;
    } else {
      EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find("ERROR: Unable to Legalise the Multi-Level Cluster BBs"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("INFO: Multi-level Clusters of Multilevel Cluster MLC0 Number: 0\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                         "Optimisation Complete."),
              std::string::npos);
    EXPECT_EQ(placementstate[0], 9);
    EXPECT_EQ(mlclustersallowableoverlap, c.overlap > 0 ? 1 : 0);
    if (c.overlap > 0) {
      EXPECT_NEAR(hmlclusteroverlap, c.overlap, 1e-9);
    }
    const auto& all = mlclusters[0];
    // Legal boxes (shrunk by the allowed overlap when on; MLC2's was legalised before it was raised)
    // on rows and inside the core; whole clusters inside MLC2's box, their cells inside them.
    double box[3][4];
    for (uint64_t m : {0u, 1u, 2u}) {
      mlcluster_box(m, 0, box[m][0], box[m][1], box[m][2], box[m][3]);
      if (c.finallevel != 1 && m == 2) continue;
      const double rows = ((m == 2 ? all[m].y : box[m][1]) - coreyoffset[0]) / plsite.height;
      EXPECT_NEAR(rows, std::round(rows), 1e-6) << all[m].name;
      EXPECT_TRUE(inside(all[m].x, all[m].y, all[m].width, all[m].height, corexoffset[0], coreyoffset[0],
                         coreareax[0], coreareay[0]))
          << all[m].name;
    }
    // The two level-1 clusters share no area, or with the allowed overlap on, reach into each
    // other by no more than their allowed fractions.
    const mlclusters_record &a = all[0], &b = all[1];
    const double ox = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double oy = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    const bool apart = ox <= 1e-9 || oy <= 1e-9;
    if (c.overlap == 0) {
      EXPECT_TRUE(apart) << a.x << "," << a.y << " " << b.x << "," << b.y;
    } else {
      EXPECT_TRUE(apart || ox <= vmlclusteroverlap * (a.width + b.width) + 1e-9 ||
                  oy <= hmlclusteroverlap * (a.height + b.height) + 1e-9)
          << a.x << "," << a.y << " " << b.x << "," << b.y;
    }
    for (uint64_t m : {0u, 1u}) {
      if (c.finallevel == 1) {
        EXPECT_TRUE(inside(all[m].x, all[m].y, all[m].width, all[m].height, all[2].x, all[2].y, all[2].width,
                           all[2].height))
            << m;
      }
      expect_members_inside(all[m]);
    }
    clear_test_clusters(0);
  }
}

TEST_F(MLSpreading, LegalRunRefusals) {
  struct Case {
    bool clusters, levels;
    const char* line;
    const char* expect;  // null: the usage text
  };
  const Case cases[] = {
      {true, true, "global_legal_mlplace -solver 4 -gradient 3 -iterations 5", nullptr},
      {true, true, "global_legal_mlplace -solver 4 -gradient 3 -order 4",
       "ERROR: Specified Order must be between 0 and 3!"},
      {true, true, "global_legal_mlplace -solver 4 -gradient 3 -order x", "ERROR: TCL Error reading order parameter"},
      {true, true, "global_legal_mlplace -solver 4 -gradient 3 -iterations 5 -order",
       "ERROR: TCL Error reading order parameter"},
      // The timing cost needs an analysis, which needs a timing library.
      {true, true, "global_legal_mlplace -solver 4 -gradient 3 -order 1 -timingdriven longest",
       "ERROR: No Timing Library Loaded."},
      {false, false, "global_legal_mlplace -solver 4 -gradient 3 -order 1",
       "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before running Multi-Level "
       "Global Placement."},
      {true, false, "global_legal_mlplace -solver 4 -gradient 3 -order 1",
       "ERROR: Multi-Level Cluster Levels do not exist - Cannot Dump Multi-Level Clusters!"},
  };
  for (const Case& c : cases) {
    if (c.clusters) hierarchy();
    if (!c.levels) mlclusterslevels[0].clear();
    const int state = placementstate[0];
    const auto r = run(c.line);
    EXPECT_EQ(r.status, TCL_ERROR) << c.line;
    if (c.expect)
      EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.line << "\n" << r.out;
    else
      EXPECT_NE(result().find("-order <0 (all) | 1 (increasing)"), std::string::npos) << c.line << "\n" << result();
    EXPECT_EQ(r.out.find("INFO: Attempting to run"), std::string::npos) << c.line;
    EXPECT_EQ(placementstate[0], state) << c.line;
    clear_test_clusters(0);
  }
}

TEST_F(MLSpreading, FailedBoxLegalisationRetriesWithMoreOverlapAndStops) {
  // Two failures, then success: the raised overlaps are announced and stay for later steps.
  int calls = 0;
  std::string out = captured([&] {
    EXPECT_TRUE(retry_mlbox_legalisation("Multi-Level Cluster MLC2", [&] { return ++calls > 2; }));
  });
  EXPECT_EQ(calls, 3);
  const size_t a = out.find("INFO: Setting the Multi-Level Cluster Allowed Overlap Values as (0.070%, 0.070%).");
  const size_t b = out.find("INFO: Setting the Multi-Level Cluster Allowed Overlap Values as (0.090%, 0.090%).");
  ASSERT_NE(a, std::string::npos) << out;
  EXPECT_LT(a, b);
  EXPECT_NE(out.find("INFO: Setting the Clusters BBs Halo to 1."), std::string::npos) << out;
  EXPECT_EQ(mlclustersallowableoverlap, 1);
  EXPECT_NEAR(hmlclusteroverlap, 0.09, 1e-12);
  // A legaliser that never succeeds stops before a box would shrink to nothing, naming the scope.
  calls = 0;
  out = captured([&] { EXPECT_FALSE(retry_mlbox_legalisation("Level 2", [&] { return ++calls < 0; })); });
  EXPECT_LE(calls, MLBOX_MAXTRIES);
  EXPECT_LT(hmlclusteroverlap, 1.0);
  EXPECT_LT(vmlclusteroverlap, 1.0);
  EXPECT_NE(out.find("ERROR: Unable to Legalise the Multi-Level Cluster BBs of Level 2"), std::string::npos) << out;
  // Overlaps already near a whole box leave no room for another try.
  hmlclusteroverlap = 0.99;
  calls = 0;
  captured([&] { EXPECT_FALSE(retry_mlbox_legalisation("Level 1", [&] { return ++calls < 0; })); });
  EXPECT_EQ(calls, 1);
}

TEST_F(MLSpreading, ClusterCellsFollowTheirClusterToWhereSpreadingLeftIt) {
  // Until its own step places them, a cluster's cells are the fixed ends of its neighbours'
  // steps: after each step they must stand at their cluster's spread box (centred in it), not
  // where the rounds before spreading had put the cluster. Bins small enough for the spreading
  // to move the clusters.
  hierarchy();
  binnumx = binnumy = 8;
  mlplace_options o;
  o.solver = 4;
  o.gradient = 3;
  o.iterations = 20;
  std::vector<int64_t> levels;
  uint64_t checked = 0;
  o.legalise = [&](const std::vector<uint64_t>& scope) {
    levels.push_back(currentMLGPlevel);
    for (uint64_t m : scope) {
      const mlclusters_record& r = mlclusters[0][m];
      for (hashref c : r.component_members()) {
        const ComponentRec& rec = design[0].components[c];
        const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
        EXPECT_NEAR(rec.x + cell->width / 2, r.x + r.width / 2, 1e-9) << design[0].components.name(c);
        EXPECT_NEAR(rec.y + cell->height / 2, r.y + r.height / 2, 1e-9) << design[0].components.name(c);
        ++checked;
      }
    }
    return true;
  };
  const int done = global_mlplace_run(o, 0);
  binnumx = binnumy = -1;
  ASSERT_EQ(done, 1);
  // The level step (MLC0 and MLC1 over the core), then the two clusters' own steps.
  EXPECT_EQ(levels, (std::vector<int64_t>{0, -2, -2}));
  EXPECT_EQ(checked, 4u);
}

TEST_F(MLSpreading, MovementBeyondTheBoundsWithoutQualityControlScalesTheForces) {
  // Without quality control there are no weights to re-adjust: solving the same system again
  // would move as far again, so the forces are scaled instead.
  hierarchy();
  mlfinallevelclustersnum = 1;
  const double saved = upperxmoveboundcoremultiplier;
  upperxmoveboundcoremultiplier = 1e-9;
  binnumx = binnumy = 8;  // slopes to move by
  // Terminator 5: only the delta-overlap test may end a step, so that every step solves.
  const auto r = run("global_mlplace -solver 2 -gradient 3 -qc 0 -terminator 5 -iterations 4");
  upperxmoveboundcoremultiplier = saved;
  binnumx = binnumy = -1;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Re-adjusting Weights."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("OPT-INFO: Spreading Movement in x exceeds Bound. Re-adjusting Movement Multiplier"),
            std::string::npos)
      << r.out;
}

TEST_F(MLSpreading, RunSwitchRefusals) {
  hierarchy();
  struct Case {
    const char* line;
    const char* expect;
  };
  const Case cases[] = {
      // -timing_driven needs a timing library; each run names it its own way.
      {"global_mlplace -solver 4 -gradient 3 -timing_driven",
       "ERROR: No Timing Library Loaded. You must load a Timing Library (.lib) to perform Timing-Driven "
       "Placemennt!\n"},
      // 5 (Delta(overlap)) is the last terminator; beyond it the usage text answers.
      {"global_mlplace -solver 4 -gradient 3 -terminator 6", nullptr},
  };
  for (const Case& c : cases) {
    const auto r = run(c.line);
    EXPECT_EQ(r.status, TCL_ERROR) << c.line;
    if (c.expect)
      EXPECT_NE(r.out.find(c.expect), std::string::npos) << c.line << "\n" << r.out;
    else
      EXPECT_NE(result().find("5 (Delta(overlap))"), std::string::npos) << result();
  }
  EXPECT_NE(placementstate[0], 9);
}

// The timed runs: every step re-timed on its own schedule with the members at their clusters,
// TNS and WNS logged, the timed state left at the end; a second run in a row does the same. The
// plain runs re-time with -timing_driven; the cell-group run then times a group's cells at its
// block, and refuses the switch without a library in its own words.
TEST_F(MLSpreading, TimedRunsRetimeEveryStepAndRunTwiceInARow) {
  struct Case {
    const char* command;
    bool groups;
    int phase;
  };
  const Case cases[] = {
      {"global_timing_driven_mlplace", false, 12},
      {"global_mlplace -timing_driven", false, 9},
      {"global_mlplace_cellgroups -timing_driven", true, 12},
  };
  // MLC0 {u2, u3}, MLC1 {u4, u5} (as group g with cell groups), MLC2 {MLC0, MLC1}.
  auto build = [&](bool groups) {
    groups ? grouped_hierarchy() : hierarchy();
  };
  build(true);
  const auto refused = run("global_mlplace_cellgroups -solver 2 -gradient 3 -timing_driven");
  EXPECT_EQ(refused.status, TCL_ERROR);
  EXPECT_NE(refused.out.find("ERROR: No Timing Library Loaded.\n"), std::string::npos) << refused.out;
  EXPECT_EQ(refused.out.find("You must load"), std::string::npos) << refused.out;
  clear_test_clusters(0);

  const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/tau2015/c17_Late.lib";
  ASSERT_EQ(run("load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\nset_output_delay 0 [all_outputs]").status,
            TCL_OK);
  // The case's own folder: one of a fixed name in the shared temporary folder would be every
  // run's on the machine at once, and would keep an earlier run's logs.
  const std::string dir = scratch_.file("ml_timed/");
  ASSERT_EQ(run("file mkdir " + dir + "\nset_tempoutputdirectory " + dir +
                "\nset_global_place_tdplacestaiterationinterval 2\nset_global_place_tdplacemaxstaiterations 2")
                .status,
            TCL_OK);
  mlfinallevelclustersnum = 1;
  // The loop re-times through the program's own interpreter: this session's.
  Tcl_Interp* const console = tclinterp;
  tclinterp = interp_;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    build(c.groups);
    for (int round = 0; round < 2; ++round) {
      for (const char* name : {"TNS.temp", "WNS.temp"}) std::remove((dir + name).c_str());
      const auto r = run(std::string(c.command) + " -solver 2 -gradient 3 -iterations 6 -terminator 1");
      ASSERT_EQ(r.status, TCL_OK) << round << "\n" << r.out;
      // u4 and u5 leave their outputs open: a cluster's weight names them, nothing else fails.
      for (size_t at = r.out.find("ERROR"); at != std::string::npos; at = r.out.find("ERROR", at + 1)) {
        const std::string line = r.out.substr(at, 22);
        EXPECT_TRUE(line == "ERROR: Gatepin top/u4/" || line == "ERROR: Gatepin top/u5/") << r.out.substr(at, 80);
      }
      // Level 2, then scopes 2, 1 and 0: each step analyses on its first pass at least.
      size_t steps = 0, analyses = 0;
      for (size_t at = r.out.find("INFO: Setting ML Scope to "); at != std::string::npos;
           at = r.out.find("INFO: Setting ML Scope to ", at + 1))
        ++steps;
      for (size_t at = r.out.find("Slack: "); at != std::string::npos; at = r.out.find("Slack: ", at + 1))
        ++analyses;
      EXPECT_EQ(steps, 4u) << r.out;
      EXPECT_GE(analyses, steps) << r.out;
      EXPECT_NE(r.out.find("INFO: Global ML Clustered, QP-based, minimum WL, minimum Overlap Analytical Placer "
                           "Optimisation Complete."),
                std::string::npos);
      EXPECT_EQ(placementstate[0], c.phase);
      EXPECT_EQ(GPtimingdriven, 0);
      EXPECT_EQ(GPsetclustercomponentsatclustercentreforSTA, 0);
      EXPECT_FALSE(componentclusterindexhash);
      EXPECT_TRUE(mlscopetables.scopemlclusterstimingweightlist.empty());
      EXPECT_TRUE(mlscopetables.scopemlcomponentstimingweightlist.empty());
      const auto& all = mlclusters[0];
      for (uint64_t m : {0u, 1u}) {
        EXPECT_TRUE(inside(all[m].x, all[m].y, all[m].width, all[m].height, all[2].x, all[2].y, all[2].width,
                           all[2].height))
            << m;
        expect_members_inside(all[m]);
      }
      if (c.groups) {
        // The group's cells were put at its block for the analyses: their centres coincide.
        const ComponentRec& u4 = design[0].components[component("u4")];
        const ComponentRec& u5 = design[0].components[component("u5")];
        const libcell_record* c4 = get_libcell(u4.libcell.bucket, u4.libcell.slot);
        const libcell_record* c5 = get_libcell(u5.libcell.bucket, u5.libcell.slot);
        EXPECT_NEAR(u4.x + c4->width / 2, u5.x + c5->width / 2, 1e-9);
        EXPECT_NEAR(u4.y + c4->height / 2, u5.y + c5->height / 2, 1e-9);
      }
      for (const char* name : {"TNS.temp", "WNS.temp"}) {
        const int rows = data_rows(dir + name);
        ASSERT_GE(rows, 0) << name;
        EXPECT_GE(rows, 1) << name;
      }
    }
    clear_test_clusters(0);
  }
  tclinterp = console;
  run("set_global_place_tdplacestaiterationinterval 4\nset_global_place_tdplacemaxstaiterations 4\n"
      "set_tempoutputdirectory /tmp/\nclear_lib_data");
}

// After a clustered run every group's arrangement is frozen into its constraints and the level-0
// origins are saved; a descendant group follows its level-0 group's moves. The flat run is run
// twice (the second from the first's constraints, with the pins mirrored so that the group ends
// elsewhere): the descendant keeps its offset. The multi-level run moves the descendant along in the scope that places its group.
TEST_F(MLSpreading, ClusteredRunsCarryDescendantGroupsAndFreezeTheArrangement) {
  const hashref top = design[0].topmodule;
  struct Case {
    const char* command;
    bool multilevel;
  };
  const Case cases[] = {{"global_place_cellgroups", false}, {"global_mlplace_cellgroups", true}};
  mlfinallevelclustersnum = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const uint64_t g = descendant_hierarchy();
    const uint64_t h = plmodule(0, top).cellgroups[g].relatives[0];
    const cellgroup_record start = plmodule(0, top).cellgroups[h];
    double dx = 0;
    int drows = 0;
    for (const int round : {0, 1}) {
      // The second run pulls the other way: the pins mirrored.
      if (round == 1) {
        place_pin("a", 50, 12);
        place_pin("b", 50, 25);
        place_pin("y", 5, 18);
      }
      const cellgroup_record before = plmodule(0, top).cellgroups[g];
      const auto r = run(std::string(c.command) + " -solver 2 -gradient 3 -iterations 6");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      const plmodule_record& m = plmodule(0, top);
      ASSERT_TRUE(m.cellgroupconstraints);
      ASSERT_EQ(m.cellgroupconstraints->size(), 2u);
      for (size_t k = 0; k < 2; ++k) {
        const cellgroup_record& group = m.cellgroups[k];
        const cellgroup_constraint_record& frozen = (*m.cellgroupconstraints)[k];
        EXPECT_EQ(frozen.originxkind, 1) << group.name;
        EXPECT_EQ(frozen.originykind, 1) << group.name;
        EXPECT_EQ(frozen.originxlow, std::max(0.0, group.originx)) << group.name;
        EXPECT_EQ(frozen.originylow, group.originy) << group.name;
        EXPECT_EQ(frozen.rlow, 1) << group.name;
        EXPECT_EQ(frozen.clow, 1) << group.name;
        EXPECT_EQ(group.rows, 1) << group.name;
        EXPECT_EQ(group.columns, 1) << group.name;
      }
      ASSERT_EQ(clusterX[0].size(), 1u);
      EXPECT_EQ(clusterX[0][0], m.cellgroups[g].originx);
      EXPECT_EQ(clusterY[0][0], m.cellgroups[g].originy);
      const double offsetx = m.cellgroups[h].originx - m.cellgroups[g].originx;
      const int offsetrows = m.cellgroups[h].originy - m.cellgroups[g].originy;
      if (c.multilevel) {
        // g was spread inside MLC1 after the arrangement was first frozen: h came along.
        EXPECT_TRUE(m.cellgroups[h].originx != start.originx || m.cellgroups[h].originy != start.originy);
        break;
      }
      if (round == 1) {
        EXPECT_TRUE(m.cellgroups[g].originx != before.originx || m.cellgroups[g].originy != before.originy);
        EXPECT_NEAR(offsetx, dx, 1e-9);
        EXPECT_EQ(offsetrows, drows);
      }
      dx = offsetx;
      drows = offsetrows;
    }
    clear_test_clusters(0);
    clear_module_cellgroups_constraints(0);
    for (int k = 0; k < FLOWSTEPNUM; ++k) clear_clusters_origins(k);
    placementstate[0] = 0;
  }
}

TEST_F(MLSpreading, ScopeWirelengthMeasuresOnlyItsCellsNetsAndGivesTheWholeDesigns) {
  // MLC0 {u2, u3}; MLC1 holds group g {u4, u5}, whose cells, not placed, stand at the group's
  // point in the cell-group measures. A scope's moves (its cells, or its group's block) change
  // only nets of its cells; the split measure must still give the whole design's figures, by
  // every measure.
  two_scopes_one_with_a_group();
  const hashref top = design[0].topmodule;
  const std::map<std::string, std::pair<double, double>> start = [&] {
    std::map<std::string, std::pair<double, double>> m;
    design[0].components.for_each([&](hashref c, auto& r) { m[design[0].components.name(c)] = {r.rec.x, r.rec.y}; });
    return m;
  }();
  const cellgroup_record groupstart = plmodule(0, top).cellgroups[0];
  struct Move {
    uint64_t scope;
    const char* name;  // a cell of the scope, or null for the scope's group
    double x, y;
  };
  const Move moves[] = {{0, "u2", 44, 30}, {0, "u3", 6, 6}, {0, "u2", 21, 14}, {0, "u3", 35, 9},
                        {1, nullptr, 40, 20}, {1, nullptr, 8, 4}};
  const hpwl_measure measures[] = {hpwl_measure::ccnets, hpwl_measure::pins, hpwl_measure::ccnets_cellgroups,
                                   hpwl_measure::pins_cellgroups};
  for (const hpwl_measure m : measures) {
    for (const uint64_t scope : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "measure " << int(m) << ", scope " << scope);
      std::vector<hashref> cells;
      get_mlcluster_cells(scope, cells, 0);
      ASSERT_EQ(cells.size(), 2u);
      testing::internal::CaptureStdout();
      const hpwl_split split = split_hpwl(cells, m, 0);
      testing::internal::GetCapturedStdout();
      ASSERT_TRUE(split.split);
      // The nets out of the scope's reach are measured once, at the split.
      EXPECT_LT(split.nets.size(), 5u);
      for (const Move& mv : moves) {
        if (mv.scope != scope) continue;
        if (mv.name) {
          ComponentRec& r = design[0].components[component(mv.name)];
          r.x = mv.x;
          r.y = mv.y;
        } else {
          set_cellgroup_cluster_corner(0, 0, mv.x, mv.y);
        }
        testing::internal::CaptureStdout();
        const double whole = measure_hpwl(m, 0);
        const double wholeio = IOHPWL;
        const double part = measure_split_hpwl(split, 0);
        const std::string lines = testing::internal::GetCapturedStdout();
        EXPECT_NEAR(part, whole, 1e-9 * whole) << (mv.name ? mv.name : "g") << " " << mv.x;
        EXPECT_NEAR(IOHPWL, wholeio, 1e-9 * wholeio + 1e-12) << (mv.name ? mv.name : "g") << " " << mv.x;
        EXPECT_EQ(lines.find("ERROR"), std::string::npos) << lines;
      }
      design[0].components.for_each([&](hashref c, auto& r) {
        const auto& p = start.at(design[0].components.name(c));
        r.rec.x = p.first;
        r.rec.y = p.second;
      });
      plmodule(0, top).cellgroups[0] = groupstart;
    }
  }
}

TEST_F(MLSpreading, ScopeSplitsKeepingLengthsBetweenScopesGiveTheFreshSplits) {
  // Scopes one after another, each moving only its own cells (or its group, or its cells' placed
  // marks) after its split: a split that reuses the lengths kept since the scope before must give
  // the split made from nothing, to the bit, by every measure, including after a scope is
  // visited again and after the cache is reset.
  two_scopes_one_with_a_group();
  auto& cc = *cccomponenthash[0];
  struct Step {
    uint64_t scope;
    const char* name;  // a cell of the scope to move, or null for the scope's group
    double x, y;
    bool place;  // the cell placed after the move (its nets read it at its own point)
    bool reset;  // the cache dropped before the split
  };
  const Step steps[] = {{0, "u2", 44, 30, false, false}, {1, nullptr, 40, 20, false, false},
                        {0, "u3", 6, 6, false, false},   {1, "u4", 12, 3, true, false},
                        {1, "u5", 30, 28, true, false},  {0, "u2", 21, 14, false, true},
                        {1, nullptr, 8, 4, false, false}};
  const hpwl_measure measures[] = {hpwl_measure::ccnets, hpwl_measure::pins, hpwl_measure::ccnets_cellgroups,
                                   hpwl_measure::pins_cellgroups};
  for (const hpwl_measure m : measures) {
    hpwl_split_cache cache;
    for (size_t i = 0; i < std::size(steps); ++i) {
      const Step& st = steps[i];
      SCOPED_TRACE(testing::Message() << "measure " << int(m) << ", step " << i);
      std::vector<hashref> cells;
      get_mlcluster_cells(st.scope, cells, 0);
      if (st.reset) cache.reset();
      testing::internal::CaptureStdout();
      const hpwl_split fresh = split_hpwl(cells, m, 0);
      const hpwl_split kept = split_hpwl(cells, m, 0, &cache);
      testing::internal::GetCapturedStdout();
      ASSERT_TRUE(kept.split);
      EXPECT_EQ(kept.still, fresh.still);
      EXPECT_EQ(kept.stillports, fresh.stillports);
      EXPECT_EQ(kept.nets, fresh.nets);
      EXPECT_EQ(kept.ports, fresh.ports);
      if (st.name) {
        const hashref c = component(st.name);
        design[0].components[c].x = st.x;
        design[0].components[c].y = st.y;
        if (st.place) cc[c].state |= CC_PLACED;
      } else {
        set_cellgroup_cluster_corner(0, 0, st.x, st.y);
      }
      testing::internal::CaptureStdout();
      const double whole = measure_hpwl(m, 0);
      const double part = measure_split_hpwl(kept, 0);
      testing::internal::GetCapturedStdout();
      EXPECT_NEAR(part, whole, 1e-9 * whole);
    }
    design[0].components.for_each([&](hashref c, auto&) {
      if (get_componentclusterindex(c) >= 0) cc[c].state &= ~CC_PLACED;
    });
  }
}

TEST_F(MLSpreading, DensityOverAClustersBoxLeavesTheCoresBlockagesOut) {
  // One 2 x 2 object at the lower left of a 10 x 10 box that lies inside the core; a blockage of
  // the core over the same box counts only when the frame is the core's.
  spreading_frame f;
  f.x = corexoffset[0] + 10;
  f.y = coreyoffset[0] + 6;
  f.width = f.height = 10;
  f.objects = 1;
  f.components = 1;
  kw2state->KW2binsx = kw2state->KW2binsy = 5;
  kw2state->KW2xy = {f.x + 1, f.y + 1};  // centre of the object: bin (0, 0) exactly
  kw2state->KW2wh = {2, 2};
  kw2state->KW2whoriginal = kw2state->KW2wh;
  plblockages[0].push_back(plblockages_record{});
  plblockages[0].back().x = f.x;
  plblockages[0].back().y = f.y;
  plblockages[0].back().width = plblockages[0].back().height = 10;
  for (const bool obstacles : {false, true}) {
    f.obstacles = obstacles;
    kw2_density_arrays a;
    init_density_demand_supply(a, 3);
    kw2_density_metrics m;
    compute_density_demand_supply(a, 3, m, f, 0);
    const double U = obstacles ? (4.0 + 100.0) / 100.0 : 4.0 / 100.0;
    EXPECT_NEAR(KW2utilisation, U, 1e-12) << obstacles;
    // Supply -U everywhere; the object fills bin (0, 0) of 2 x 2 exactly.
    EXPECT_NEAR(a.map[0], -U + 1 + (obstacles ? 1 : 0), 1e-12) << obstacles;
    EXPECT_NEAR(a.map[6], -U + (obstacles ? 1 : 0), 1e-12) << obstacles;
  }
  plblockages[0].clear();
}

TEST_F(MLSpreading, ScopeSetUpTakesItsBinsAndWeightsFromTheFrameAndKeepsFillFactors) {
  spreading_frame f;
  f.x = 10;
  f.y = 10;
  f.width = 20;
  f.height = 10;
  f.objects = 3;
  f.components = 2;
  // Two cells and one cluster of 4 x 4, half filled.
  f.sizes = {1, 1, 4, 2, 2, 4};
  f.startx = {12, 14, 20};
  f.starty = {12, 14, 15};
  f.fill = {0.5};
  f.obstacles = false;
  const int64_t saved = currentMLGPlevel;
  currentMLGPlevel = -2;
  localMLGPscopebinsmultiplier = 2.0;
  maximumweight = 0.1;
  std::string out;
  staticbinstype = 3;
  out = captured([&] { ASSERT_EQ(KW2_setup_mlclusters(0, 2, 5, f, 0), 1); });
  staticbinstype = 1;
  // The box's sides over the mean object side divided by the multiplier: 20 / (2 / 2) and
  // 10 / (8/3 / 2) = 7.5, rounded away from zero; bounds and targets from the box's sides.
  EXPECT_EQ(kw2state->KW2binsx, 20);
  EXPECT_EQ(kw2state->KW2binsy, 8);
  EXPECT_DOUBLE_EQ(kw2state->KW2Uboundmovex, 20 * upperxmoveboundcoremultiplier);
  EXPECT_DOUBLE_EQ(kw2state->KW2targetavgmovey, 10 * targetymovecoremultiplier);
  // Weights relative to the mean object (area 6): 2/6, 2/6, 16/6, capped at 0.1.
  for (double w : kw2state->KW2weightmatrix_X) EXPECT_DOUBLE_EQ(w, 0.1);
  EXPECT_NE(out.find("INFO: Scope Components = 2, Scope Multi-Level Clusters = 1, Scope Cell Groups = 0, Total = 3"),
            std::string::npos)
      << out;
  ASSERT_EQ(kw2state->KW2clusterBButil.size(), 1u);
  EXPECT_DOUBLE_EQ(kw2state->KW2clusterBButil[0], 0.5);
  // Re-inflation for new bins keeps every row's fill factor.
  placementobjectinflationstrategy = 1;
  EXPECT_EQ(inflate_placement_objects_mlclusters(f, 0), 1);
  placementobjectinflationstrategy = 0;
  EXPECT_DOUBLE_EQ(kw2state->KW2clusterBButil[0], 0.5);
  EXPECT_NEAR(kw2state->KW2wh[0], 20.0 / 20 * std::sqrt(2.0), 1e-12);
  EXPECT_DOUBLE_EQ(kw2state->KW2xy[2], 20);
  // A box too small for any bin is refused and leaves nothing set.
  KW2_reset_globals();
  f.width = 0;
  staticbinstype = 3;
  out = captured([&] { EXPECT_EQ(KW2_setup_mlclusters(0, 2, 5, f, 0), 0); });
  staticbinstype = 1;
  EXPECT_NE(out.find("ERROR: Invalid Number of Placement Bins! Please check Static Bins Type."), std::string::npos);
  EXPECT_EQ(kw2state->KW2binsx, -1);
  EXPECT_EQ(kw2state->KW2Uboundmovex, DBL_MAX);
  // An empty scope has no mean object: the same refusal, before anything is averaged.
  spreading_frame empty;
  empty.width = empty.height = 10;
  out = captured([&] { EXPECT_EQ(KW2_setup_mlclusters(0, 2, 5, empty, 0), 0); });
  EXPECT_NE(out.find("ERROR: Invalid Number of Placement Bins! Please check Static Bins Type."), std::string::npos);
  EXPECT_EQ(kw2state->KW2binsx, -1);
  EXPECT_EQ(out.find("nan"), std::string::npos) << out;
  maximumweight = DBL_MAX;
  localMLGPscopebinsmultiplier = 1.0;
  currentMLGPlevel = saved;
}

}  // namespace
