// The optimisers of a placed cluster arrangement through their commands: the adaptive one keeps
// no worse placement at temperature 0, ends at the cheapest placement it met and in state 4 or
// with its no-improvement error; the pre-placement boxes span their clusters' rows; the HPWL one
// ends at the design's measured HPWL; the compaction of every cluster; their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "cellgroup_fixture.h"
#include "netlist/design/placement_state.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cluster_moves.h"
#include "placement/cellgroups/cluster_optimisation.h"
#include "placement/cellgroups/cluster_place_parameters.h"
#include "placement/cellgroups/placement_snapshots.h"
#include "placement/global/loop_parameters.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/largest_nets.h"
#include "placement/quadratic/qp_index.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/quadratic/qp_index.h"

namespace {

class ClusterOptimisation : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    // A global placement earlier in the process leaves its bin grid as the density map's; the
    // pre-placement density tests measure on the grid the regbank itself derives.
    densitybinsx = densitybinsy = -1;
    load_osu_design(kDesignData + "cellgroups/regbank.v");
    ASSERT_EQ(run("initialise_floorplan -utilisation 35 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  }
  void TearDown() override {
    level0intersectioniterationlimit = 1;
    centroidrowspan = 1;
    placementoptimisationtemperatureratio = 0;
    preplacedensityconstraint = 0;
    maximumdensityconstraint = 1.0;
    CellGroupSession::TearDown();
  }
  void place(unsigned seed) {
    ASSERT_EQ(run("set_cluster_place_level0intersectioniterationlimit 50").status, TCL_OK);
    srand(seed);
    const Result r = run("cluster_initial_place -trials 5");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // The (new, current) cost pairs of the evaluated moves, in order.
  static std::vector<std::pair<double, double>> costs(const std::string& out) {
    std::vector<std::pair<double, double>> v;
    const std::regex line("New Cost = ([-0-9.]+), Current Cost = ([-0-9.]+)");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
      v.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    return v;
  }
};

TEST_F(ClusterOptimisation, GreedyRunsKeepNoWorsePlacement) {
  for (const char* variant : {"", " -intra"}) {
    place(3);
    srand(7);
    const Result r = run(std::string("cluster_placement_optimisation -maxiterations 200") + variant);
    const bool complete = contains(r.out, "INFO: Phase I - Placement Optimisation Complete.") ||
                          contains(r.out, "INFO: Phase I - Intra-Cluster Connections Placement Optimisation Complete.");
    const bool none = contains(r.out, "Optimisation Failed - No Cost Improvement.");
    ASSERT_TRUE(complete != none) << variant << r.out;
    EXPECT_EQ(r.status, complete ? TCL_OK : TCL_ERROR) << variant;
    EXPECT_EQ(placementstate[0], complete ? 4 : 3) << variant;
    const auto v = costs(r.out);
    ASSERT_FALSE(v.empty()) << variant << r.out;
    // Temperature 0: the cost a move starts from never rises.
    for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i].second, v[i - 1].second + 1e-9) << variant << " move " << i;
    EXPECT_TRUE(contains(r.out, "OPT-INFO: Final Gains Breakdown:")) << r.out;
    EXPECT_TRUE(contains(r.out, variant[0] ? "Intra-Cluster Row/Column Swap (1): Gain = "
                                           : "Cluster RxC Restructuring (6): Gain = "))
        << r.out;
    // The arrays stay whole: every group of a cluster with its root's shape.
    for (uint64_t gi = 0; gi < groups().size(); ++gi) {
      const int64_t root = get_cellgroup_cluster_parent(gi, top(), 0);
      ASSERT_GE(root, 0);
      EXPECT_EQ(groups()[gi].rows, groups()[size_t(root)].rows);
      EXPECT_EQ(groups()[gi].columns, groups()[size_t(root)].columns);
    }
    ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
    placementstate[0] = 0;
  }
}

// A seeded run ends at the cheapest placement it met. Every evaluated move starts from a kept
// placement (or the initial one) and a refused move costs more than the one it started from, so
// the lowest of the initial and every new cost is the lowest kept; the run reports it as its best
// and leaves it placed, whatever the temperature lets through on the way.
TEST_F(ClusterOptimisation, RunEndsAtTheLowestCostMet) {
  const struct {
    double temperature;
    unsigned seed;
  } cases[] = {{0.0, 7}, {1.0, 11}};
  for (const auto& c : cases) {
    const std::string label = "temperature " + std::to_string(c.temperature) + " seed " + std::to_string(c.seed);
    placementoptimisationtemperatureratio = c.temperature;
    place(3);
    srand(c.seed);
    const Result r = run("cluster_placement_optimisation -maxiterations 200");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("INITIAL Placement Cost = ([-0-9.]+)"))) << label << r.out;
    const double initial = std::stod(m[1]);
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("OPT-INFO: Best Placement Cost = ([-0-9.]+)"))) << label << r.out;
    const double best = std::stod(m[1]);
    const auto v = costs(r.out);
    ASSERT_FALSE(v.empty()) << label;
    double lowest = initial;
    for (const auto& move : v) lowest = std::min(lowest, move.first);
    // The seeded run improves on its start, so that its best is told from the initial cost.
    EXPECT_LT(lowest, initial - 1e-3) << label;
    EXPECT_NEAR(best, lowest, 1e-3) << label;
    EXPECT_EQ(r.status, TCL_OK) << label;
    EXPECT_TRUE(contains(r.out, "INFO: Phase I - Placement Optimisation Complete.")) << label;
    EXPECT_NEAR(evaluate_cluster_placement_cost(0), best, 1e-3) << label;
    ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
    placementstate[0] = 0;
  }
}

// -ignoreGP counts only in the states with global placement; there the group connections
// drive the run and the state still advances when the cost moves.
TEST_F(ClusterOptimisation, IgnoringGlobalPlacement) {
  place(3);
  srand(7);
  Result r = run("cluster_placement_optimisation -maxiterations 30 -ignoreGP");
  EXPECT_TRUE(contains(r.out, "WARNING: Current Placement State does not include Global Placement GP, cannot Ignore "
                              "GP."))
      << r.out;
  EXPECT_FALSE(contains(r.out, "will ignore Global Placement")) << r.out;
  for (const int state : {5, 6}) {
    placementstate[0] = state;
    srand(7);
    r = run("cluster_placement_optimisation -maxiterations 30 -ignoreGP");
    EXPECT_TRUE(contains(r.out, "INFO: Clustered Placement Optimisation will ignore Global Placement.")) << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Starting Phase I Placement Optimisation...")) << r.out;
    if (r.status == TCL_OK)
      EXPECT_EQ(placementstate[0], 6) << state;
    else
      EXPECT_EQ(placementstate[0], state);
  }
}

TEST_F(ClusterOptimisation, DeltaIterationsAreRaised) {
  place(3);
  const Result r = run("cluster_placement_optimisation -maxiterations 1 -deltaiter 5 -initialiterations 12");
  EXPECT_TRUE(contains(r.out, "INFO: Specified Number of Delta Iterations is Less than 10! Setting Delta Iterations "
                              "to 10."))
      << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Delta Iterations is less than Total Initial Iterations (84)")) << r.out;
  // One move cannot be shown to be no better: either line ends it, the state follows.
  EXPECT_EQ(placementstate[0], r.status == TCL_OK ? 4 : 3) << r.out;
}

TEST_F(ClusterOptimisation, HPWLRunEndsAtTheMeasuredHPWL) {
  place(5);
  Result r = run("cluster_placement_HPWL_optimisation -maxiterations 5");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Top-Level I/O Pin Placement Exists!")) << r.out;
  ASSERT_EQ(run("io_place").status, TCL_OK) << result();
  r = run("cluster_placement_HPWL_optimisation -maxiterations 5 -deltaiter 1");
  EXPECT_TRUE(contains(r.out, "INFO: Specified Number of Delta Iterations is Less than 2! Setting Delta Iterations "
                              "to 2."))
      << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Clustered Placement Optimisation (largest HPWL nets) Complete.")) << r.out;
  EXPECT_TRUE(contains(r.out, "OPT-INFO: Distance from Initial (")) << r.out;
  const double kept = placementcost;
  EXPECT_NEAR(kept, measure_placement_HPWL(0), 1e-6) << r.out;
  // The run's cluster numbering goes with it: a later placement run would otherwise measure its
  // wirelength over clusters that are no longer numbered (and print an ERROR on every step).
  EXPECT_FALSE(componentclusterindexhash);
  EXPECT_TRUE(level0cellgrouplist.empty());
  EXPECT_EQ(totalindexedgroups, 0u);
  if (r.status == TCL_OK) {
    EXPECT_EQ(placementstate[0], 4);
    EXPECT_TRUE(contains(r.out, "INFO: Phase I - HPWL-based Cluster Placement Optimisation Complete.")) << r.out;
  } else {
    EXPECT_TRUE(contains(r.out, "HPWL-based Cluster Placement Optimisation Failed - No Cost Improvement.")) << r.out;
  }
}

// The kept lengths give the full list after cells move, when the moved cells are named: a
// moved cell changes its own nets and the nets of other grouped cells that hold it.
TEST_F(ClusterOptimisation, KeptNetLengthsListAsTheFullMeasure) {
  place(5);
  ASSERT_EQ(run("io_place").status, TCL_OK) << result();
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  if (!moduleportsccp[0]) extract_moduleportsp_connected_components(design[0].topmodule, 0);
  init_componentclusterindexhash(0);
  create_componentclusterindexhash(0);
  auto same = [&](grouped_net_lengths& kept, const char* when) {
    topn_list full(50), fast(50);
    const uint64_t a = get_largest_HPWL_cccomponenthashp_nets_grouped_cells(full, 0);
    const uint64_t b = kept.list(fast, 0);
    EXPECT_EQ(a, b) << when;
    for (size_t k = 0; k < full.values.size(); ++k) {
      EXPECT_EQ(full.values[k], fast.values[k]) << when << " entry " << k;
      EXPECT_EQ(full.entries[k].key, fast.entries[k].key) << when << " entry " << k;
      EXPECT_EQ(full.entries[k].slot, fast.entries[k].slot) << when << " entry " << k;
      EXPECT_EQ(full.entries[k].pin, fast.entries[k].pin) << when << " entry " << k;
      EXPECT_EQ(full.entries[k].size, fast.entries[k].size) << when << " entry " << k;
    }
  };
  grouped_net_lengths kept;
  same(kept, "first list");
  // A flip-flop sent across the core: its own net and the nets of the cones that read it grow.
  const hashref ff = groups()[0].members[0];
  design[0].components[ff].x += 0.6 * coreareax[0];
  design[0].components[ff].y += 0.5 * coreareay[0];
  kept.moved({ff});
  same(kept, "after a move");
  // Every member of a relative group too.
  std::vector<hashref> moved;
  for (const cellgroup_record& g : groups())
    if (g.level != 0) {
      for (hashref m : g.members) {
        design[0].components[m].x = 0.25 * coreareax[0];
        moved.push_back(m);
      }
      break;
    }
  ASSERT_FALSE(moved.empty());
  kept.moved(moved);
  same(kept, "after a group's move");
  clear_componentclusterindexhash();
  clear_level0grouplists();
}

TEST_F(ClusterOptimisation, CompactAllClusters) {
  place(3);
  Result r = run("eco_compact_all_clusters");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "OPT-INFO: Iteration #0:")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Attempting to ECO Compact Module regbank, Cluster ")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Iterative ECO Compact All Clusters Completed.")) << r.out;
  EXPECT_EQ(placementstate[0], 3);
  r = run("compact_all_clusters -iterations 0 -maxcompactionperc 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Specified Number of Iterations is less than 1! Setting Iterations to 1.")) << r.out;
  EXPECT_TRUE(contains(r.out, "Setting Maximum Compaction Percentage to 5.")) << r.out;
  EXPECT_EQ(run("eco_compact_all_clusters extra").status, TCL_ERROR);
}

// A count of passes beyond the maximum is refused before anything moves; within it the passes end
// as soon as one of them compacts no cluster.
TEST_F(ClusterOptimisation, CompactAllClustersIsBoundedAndStopsOnceSettled) {
  place(3);
  auto positions = [] {
    std::string s;
    design[0].components.for_each([&](hashref, auto& e) { s += std::to_string(e.rec.x) + "," + std::to_string(e.rec.y) + " "; });
    return s;
  };
  Result r = run("compact_all_clusters -iterations 10000");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  size_t passes = 0;
  for (size_t at = r.out.find("OPT-INFO: Iteration #"); at != std::string::npos; at = r.out.find("OPT-INFO: Iteration #", at + 1))
    ++passes;
  ASSERT_LT(passes, 200u) << r.out.substr(0, 2000);
  EXPECT_TRUE(contains(r.out, "INFO: No Cluster was Compacted in Iteration #" + std::to_string(passes - 1) + ". Stopping."))
      << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  EXPECT_TRUE(contains(r.out, "INFO: Iterative ECO Compact All Clusters Completed.")) << r.out;
  const std::string settled = positions();
  for (const char* count : {"2147483648", "10001", "9223372036854775807"}) {
    r = run(std::string("eco_compact_all_clusters -iterations ") + count);
    EXPECT_EQ(r.status, TCL_ERROR) << count;
    EXPECT_TRUE(contains(r.out, "ERROR: Specified Number of Iterations exceeds the Maximum of 10000!")) << count << r.out;
    EXPECT_FALSE(contains(r.out, "OPT-INFO: Iteration #")) << count;
    EXPECT_EQ(positions(), settled) << count;
  }
}

// One pass at a time: a pass stops the run ("No Cluster was Compacted") exactly when it left every
// cluster's strides as they were, whichever of the two strides a compaction narrowed. The clusters
// of two rows are first placed again three rows apart; the passes' draws pick the direction at
// random, so over the seeded passes some narrow the row stride alone.
TEST_F(ClusterOptimisation, ACompactionPassStopsTheRunOnlyWhenNoStrideChanged) {
  place(3);
  int spread = 0;
  for_each_placeable_module(0, [&](hashref, plmodule_record& r) {
    for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
      if (r.cellgroups[g].level != 0 || r.cellgroups[g].rows < 2) continue;
      // Placed again with a row stride of 3, at the first origin row where it fits.
      const cellgroup_record& c = r.cellgroups[g];
      for (uint64_t row = 0; row + 6 <= rownum(0) && c.ystride < 3; ++row)
        run("eco_manual_init_place_cluster -module regbank -groupid " + std::to_string(g + 1) + " -origin {" +
            std::to_string(c.originx) + " " + std::to_string(row) + "} -strides {" + std::to_string(c.xstride) +
            " 3}");
      if (c.ystride >= 3) ++spread;
    }
  });
  ASSERT_GT(spread, 0);
  auto strides = [] {
    std::vector<std::pair<double, int>> s;
    for_each_placeable_module(0, [&](hashref, plmodule_record& r) {
      for (const cellgroup_record& g : r.cellgroups)
        if (g.level == 0) s.emplace_back(g.xstride, g.ystride);
    });
    return s;
  };
  srand(11);
  int yonly = 0, unchanged = 0;
  for (int pass = 0; pass < 40; ++pass) {
    const auto before = strides();
    const Result r = run("compact_all_clusters -iterations 1 -maxcompactionperc 50");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    const auto after = strides();
    bool x = false, y = false;
    for (size_t k = 0; k < before.size(); ++k) {
      x = x || after[k].first != before[k].first;
      y = y || after[k].second != before[k].second;
    }
    SCOPED_TRACE(testing::Message() << "pass " << pass << ": x " << x << ", y " << y);
    EXPECT_EQ(contains(r.out, "INFO: No Cluster was Compacted in Iteration #0. Stopping."), !x && !y);
    if (y && !x) ++yonly;
    if (!x && !y) ++unchanged;
  }
  EXPECT_GT(yonly, 0);  // the case the run must not take for a settled pass was met
  EXPECT_GT(unchanged, 0);
}

TEST_F(ClusterOptimisation, Refusals) {
  struct Case {
    std::string command, line;
  };
  const std::string state = "Cannot Run Clustered Placement Optimisation at this point.";
  // Before any placement: the state refusal of each command.
  const Case unplaced[] = {
      {"cluster_placement_optimisation -maxiterations 10", state},
      {"cluster_placement_HPWL_optimisation -maxiterations 10", "Cannot Run HPWL-based Clustered Placement"},
      {"eco_compact_all_clusters", "ECO All Cluster Compaction cannot be performed this point."},
      {"eco_move_placed_cluster -module regbank -groupid 1", "ECO Move Cluster cannot be performed this point."},
  };
  for (const Case& k : unplaced) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command;
    EXPECT_TRUE(contains(r.out, k.line)) << k.command << ": " << r.out;
  }
  place(3);
  const Case cases[] = {
      {"cluster_placement_optimisation -maxiterations 10 -costcutoff 99",
       "INFO: Specified Value of Cost Cut Off is too small! Must be greater than 100."},
      {"cluster_placement_optimisation -maxiterations 10 -deltacutoff 0.001",
       "INFO: Specified Value of Delta Cut Off is too small!"},
      {"cluster_placement_optimisation -maxiterations x", "ERROR: TCL Error reading maxiterations argument"},
      {"cluster_placement_optimisation -intra -ignoreGP", "wrong # args"},
      {"cluster_placement_optimisation -deltaiter 30", "wrong # args"},
      {"report_cluster_timing_weight -module regbank -groupid 1", "ERROR: Delay/Slack Information NOT Present!"},
      {"move_clusters_to_centroids_locations",
       "ERROR: Design is NOT in Global Placement State! Cannot Move Clusters to Centroid Locations at this point."},
  };
  for (const Case& k : cases) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, TCL_ERROR) << k.command;
    EXPECT_TRUE(contains(r.out + result(), k.line)) << k.command << ": " << r.out << result();
    EXPECT_NE(result(), "") << k.command << ": the failure does not say why";
  }
  EXPECT_EQ(placementstate[0], 3);
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result r = run("cluster_placement_optimisation -maxiterations 10");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Module Groups do NOT exist! You must Extract Groups before running Clustered "
                              "Placement Optimisation."))
      << r.out;
}

}  // namespace

namespace {

TEST_F(ClusterOptimisation, PreplacementBoxesOnTheSiteGrid) {
  const Result r = run("cluster_auto_preplace");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Automatic Cluster Pre-Placement Performed Successfully.")) << r.out;
  EXPECT_EQ(placementstate[0], 0);
  EXPECT_EQ(plmodulecellgroupspreplacementBBs[0], 1);
  EXPECT_EQ(minimumcellspacinginrow, 0.0);
  const double sw = plsite.width, rh = plsite.height;
  const plmodule_record& m = plmodule(0, top());
  ASSERT_EQ(m.cellgrouppreplacementBBs.size(), groups().size());
  auto on_grid = [](double v, double unit) { return std::fabs(v / unit - std::round(v / unit)) < 1e-6; };
  // Each cluster's extent as the run reports it: the left and right ends and the lowest and
  // highest rows with its cells.
  struct reported {
    double xmin, xmax;
    int rmin, rmax;
  };
  std::map<std::string, reported> extents;
  const std::regex line("INFO: Phase I Pre-Placement Cluster (\\S+) BB Coordinates \\(xmin, ymin \\(row\\)\\)-\\(xmax, "
                        "ymax \\(row\\)\\) = \\(([-0-9.]+), (-?[0-9]+)\\)-\\(([-0-9.]+), (-?[0-9]+)\\)");
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it)
    extents[(*it)[1]] = {std::stod((*it)[2]), std::stod((*it)[4]), std::stoi((*it)[3]), std::stoi((*it)[5])};
  int boxed = 0;
  for (uint64_t g = 0; g < groups().size(); ++g) {
    if (groups()[g].level != 0) continue;
    const cellgroup_preplacementbb_record& b = m.cellgrouppreplacementBBs[g];
    ++boxed;
    // The box spans every row the cluster's cells stand in, the lowest and highest included,
    // and its cells from the left end to the right one, relative to the cluster's origin.
    const auto e = extents.find(groups()[g].name);
    ASSERT_NE(e, extents.end()) << groups()[g].name << "\n" << r.out;
    ASSERT_LE(e->second.rmin, e->second.rmax) << groups()[g].name;
    EXPECT_NEAR(b.height, double(e->second.rmax - e->second.rmin + 1) * rh, 1e-6)
        << groups()[g].name << " rows " << e->second.rmin << ".." << e->second.rmax;
    EXPECT_NEAR(b.y, double(e->second.rmin - groups()[g].originy) * rh, 1e-6) << groups()[g].name;
    EXPECT_NEAR(b.width, sw * std::round((e->second.xmax - e->second.xmin) / sw), 1e-6) << groups()[g].name;
    EXPECT_TRUE(on_grid(b.x, sw) && on_grid(b.width, sw)) << groups()[g].name << " " << b.x << " " << b.width;
    EXPECT_TRUE(on_grid(b.y, rh) && on_grid(b.height, rh)) << groups()[g].name << " " << b.y << " " << b.height;
    EXPECT_GE(b.width * b.height + 1e-6, get_cluster_tree_area(g, top(), 0)) << groups()[g].name;
    ASSERT_TRUE(m.cellgroupconstraints.has_value());
    EXPECT_EQ((*m.cellgroupconstraints)[g].originxkind, 1);
    EXPECT_EQ((*m.cellgroupconstraints)[g].originykind, 1);
  }
  EXPECT_GT(boxed, 0);
  // One cluster by a member's name; then the state refusal once placed.
  const std::string member = design[0].components.name(groups()[0].members[0]);
  const Result one = run("cluster_auto_preplace -only {" + member + "}");
  ASSERT_EQ(one.status, TCL_OK) << one.out;
  EXPECT_TRUE(contains(one.out, "INFO: Component " + member + ", Associated Cluster 1 - Group Name ")) << one.out;
  EXPECT_EQ(run("cluster_auto_preplace -only nosuchthing").status, TCL_ERROR);
  EXPECT_EQ(run("cluster_auto_preplace -xonly a").status, TCL_ERROR);
  ASSERT_EQ(run("remove_groups_preplacementBBs").status, TCL_OK);
  ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
  place(3);
  const Result late = run("cluster_auto_preplace");
  EXPECT_EQ(late.status, TCL_ERROR);
  EXPECT_TRUE(contains(late.out, "ERROR: Design is NOT in No Placement Data State! Cluster Auto Pre-Placement and "
                                 "Compaction cannot be performed this point."))
      << late.out;
}


// The density limit of the pre-placement reads bins of about ten average cells: a cluster laid
// out alone exceeds a limit below its own packing and is spread until it meets it.
TEST_F(ClusterOptimisation, PreplacementDensityLimitSpreadsTheCluster) {
  ASSERT_EQ(run("set_cluster_place_preplacedensityconstraint 1").status, TCL_OK);
  srand(1);
  // Cells in rows never overlap: the default limit 1.0 holds for every cluster.
  const Result loose = run("cluster_auto_preplace");
  ASSERT_EQ(loose.status, TCL_OK) << loose.out;
  EXPECT_FALSE(contains(loose.out, "WARNING: Maximum Density Violation")) << loose.out;
  ASSERT_EQ(run("set_global_place_maximumdensityconstraint 0.5").status, TCL_OK);
  srand(1);
  const Result r = run("cluster_auto_preplace");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Automatic Cluster Pre-Placement Performed Successfully.")) << r.out;
  EXPECT_TRUE(contains(r.out, "(maximumdensityconstraint = 0.500), Maximum Bin Density/Utilisation = ")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Performing Phase I Density Constraint Inflation Pre-Placement for Module "))
      << r.out;
  const std::regex met("Maximum Density Constraint Satisfied\\. Maximum Bin Density/Utilisation for Cluster \\S+ = "
                       "([0-9.]+)\\. Used minimumcellspacinginrow Inflation = ([0-9.]+)\\.");
  int satisfied = 0;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), met); it != std::sregex_iterator(); ++it) {
    ++satisfied;
    EXPECT_LE(std::stod((*it)[1]), 0.5);
    const double spacing = std::stod((*it)[2]);
    EXPECT_GT(spacing, 0.0);
    EXPECT_NEAR(spacing / plsite.width, std::round(spacing / plsite.width), 1e-6);
  }
  EXPECT_GT(satisfied, 0) << r.out;
  EXPECT_EQ(minimumcellspacinginrow, 0.0);
}

}  // namespace
