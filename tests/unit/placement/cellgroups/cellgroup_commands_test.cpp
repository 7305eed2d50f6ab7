// The cell-group commands over extracted groups: cluster division, geometry and ordering, the
// constraint and parameter commands with their checks, removal and filters, and the cluster
// placement parameters.
#include <gtest/gtest.h>

#include <sstream>

#include "cellgroup_fixture.h"
#include "placement/cellgroups/cellgroup_clusters.h"
#include "placement/cellgroups/cellgroup_constraints.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/cellgroups/cluster_place_parameters.h"

namespace {

const std::string kRegisterNames = kDesignData + "cellgroups/register_names.v";

class CellGroupCommands : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kRegisterNames);
  }
  std::string name(const std::string& instance) { return "register_names/" + instance; }
  // Groups of `size` members chained by -parentgroupid, made by create_cellgroup.
  void chain(const std::vector<size_t>& sizes) {
    ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
    const char* cells[] = {"p_reg_0_", "p_reg_1_", "p_reg_2_", "p_reg_3_", "pi0_g", "pi1_g",
                           "pi2_g",    "pi3_g",    "px0_g",    "px1_g",    "px2_g", "px3_g"};
    size_t next = 0;
    for (size_t k = 0; k < sizes.size(); ++k) {
      std::string list;
      for (size_t m = 0; m < sizes[k]; ++m) list += name(cells[next++ % 12]) + " ";
      std::string command = "create_cellgroup -module register_names -groupid " + std::to_string(k + 1) +
                            " -groupname G" + std::to_string(k);
      if (k > 0) command += " -parentgroupid " + std::to_string(k);
      const Result r = run(command + " {" + list + "}");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
    }
    ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
  }
  std::vector<int> levels() {
    std::vector<int> out;
    for (const cellgroup_record& g : groups()) out.push_back(g.level);
    return out;
  }
};

TEST_F(CellGroupCommands, ClustersAreCutBelowClusterMaxSize) {
  struct Case {
    long maxsize;
    std::vector<int> levels;
    std::vector<size_t> relatives;  // relative counts
  };
  const Case cases[] = {{10, {0, 1, 2, 0}, {1, 1, 0, 0}}, {9, {0, 1, 0, 3}, {1, 0, 1, 0}}, {-1, {0, 1, 2, 3}, {1, 1, 1, 0}}};
  for (const Case& k : cases) {
    chain({3, 3, 3, 3});
    ASSERT_EQ(run("set_clustermaxsize " + std::to_string(k.maxsize)).status, TCL_OK);
    const Result r = run("divide_clusters");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_EQ(levels(), k.levels) << k.maxsize;
    std::vector<size_t> relatives;
    for (const cellgroup_record& g : groups()) relatives.push_back(g.relatives.size());
    EXPECT_EQ(relatives, k.relatives) << k.maxsize;
  }
  chain({12});
  ASSERT_EQ(run("set_clustermaxsize 12").status, TCL_OK);
  const Result r = run("divide_clusters");
  EXPECT_NE(r.out.find("ERROR: Group 1 - Group Name: G0 - Level: 0 violates (groupsize = 12 <  clustermaxsize = 12) "
                       "constraint. Please use groupsmaxsize to constrain groupsize first. Cannot Divide Clusters!"),
            std::string::npos)
      << r.out;
}

TEST_F(CellGroupCommands, WidthsAndOrdersOfGroups) {
  chain({3, 3});
  // Members of widths 1, 3 and 2.
  cellgroup_record& g = plmodule(0, top()).cellgroups[0];
  std::vector<double> saved;
  const double widths[3] = {1.0, 3.0, 2.0};
  for (size_t k = 0; k < 3; ++k) {
    libcell_record* cell = get_libcell(design[0].components[g.members[k]].libcell.bucket,
                                       design[0].components[g.members[k]].libcell.slot);
    saved.push_back(cell->width);
  }
  // The three are DFFPOSX1 cells: give them separate cells of the widths wanted.
  const char* cells[3] = {"INVX1", "DFFPOSX1", "NAND2X1"};
  for (size_t k = 0; k < 3; ++k) {
    uint64_t b = 0;
    int s = 0;
    ASSERT_EQ(get_libhash_indices(cells[k], &b, &s), 1);
    design[0].components[g.members[k]].libcell = hashref{b, s};
  }
  std::vector<double> original;
  for (size_t k = 0; k < 3; ++k) {
    libcell_record* cell = get_libcell(design[0].components[g.members[k]].libcell.bucket,
                                       design[0].components[g.members[k]].libcell.slot);
    original.push_back(cell->width);
    cell->width = widths[k];
  }
  double height = 0;
  EXPECT_DOUBLE_EQ(cellgroup_column_width(g, height, 0), 3.0);
  minimumcellspacinginrow = 1.5;
  EXPECT_DOUBLE_EQ(cellgroup_column_width(g, height, 0), 2.0);
  minimumcellspacinginrow = 0;
  for (size_t k = 0; k < 3; ++k)
    get_libcell(design[0].components[g.members[k]].libcell.bucket, design[0].components[g.members[k]].libcell.slot)
        ->width = original[k];
  // A relative of another size: the inconsistency line names both groups.
  plmodule(0, top()).cellgroups[1].members.pop_back();
  double h = 0, average = 0;
  uint64_t treesize = 77, size = 0;
  testing::internal::CaptureStdout();
  get_cluster_maxcellwidth_maxcellheight_averagemaxcellwidth_and_size(0, top(), h, average, treesize, size, 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Inconsistency in Cluster Group Sizes for Group 0 and Relative Group 1"), std::string::npos);
  EXPECT_EQ(treesize, 77u);
  // Sizes 4, 8, 4, 8 sort as 1, 3, 0, 2, the flat IDs likewise.
  chain({4, 8, 4, 8});
  EXPECT_EQ(sort_plmodule_cellgroups_by_size(top(), 0), (std::vector<uint64_t>{1, 3, 0, 2}));
  const uint64_t expected[4] = {1, 3, 0, 2};
  for (uint64_t id = 0; id < 4; ++id) {
    hashref m;
    uint64_t group = 99;
    ASSERT_EQ(get_plmodule_and_group_by_flatsortedgroupid(id, m, group, 0), 1);
    EXPECT_EQ(group, expected[id]);
  }
  hashref m;
  uint64_t group = 99;
  EXPECT_EQ(get_plmodule_and_group_by_flatsortedgroupid(4, m, group, 0), 0);
  EXPECT_EQ(group, 99u);
  EXPECT_EQ(get_cluster_tree_size(0, top(), 0), 4u);
}

TEST_F(CellGroupCommands, ConstraintsAndParametersByFlatSortedID) {
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  Result r = run("set_group_placement_constraint -flatsortedgroupid 0 -origin {10.0 3} -strides {1.2 1}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Successfully Set Exact Origin Constraint: (10.000, 3)."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Successfully Set Exact Strides Constraint: (1.200, 1)."), std::string::npos) << r.out;
  hashref m;
  uint64_t first = 0, second = 0;
  ASSERT_EQ(get_plmodule_and_group_by_flatsortedgroupid(0, m, first, 0), 1);
  ASSERT_EQ(get_plmodule_and_group_by_flatsortedgroupid(1, m, second, 0), 1);
  EXPECT_EQ(cellgroup_constraint(m, first, 0).rckind, 0);
  EXPECT_EQ(cellgroup_constraint(m, first, 0).originxkind, 1);
  r = run("set_group_parameters -flatsortedgroupid 1 -R 4 -C 8 -origin {10.0 3} -strides {1.2 2}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  testing::internal::CaptureStdout();
  dump_plmodulehash_cellgroup_parameters_constraints(m, second, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Group Physical Parameters:\nStrides (x, y): (1.200, 2), RxC Organisation: (4, 8), Group Origin (x, y): "
            "(10.000, 3)\n");
  struct Case {
    std::string command;
    const char* line;
  };
  const Case refused[] = {
      {"set_group_placement_constraint -flatsortedgroupid 0 -R 0 -C 1 -origin {1 1}", "ERROR: Invalid (R x C)"},
      {"set_group_placement_constraint -flatsortedgroupid 0 -origin {1 1}", nullptr},
      {"set_group_placement_constraint -flatsortedgroupid 0 -origin {10.0} -strides {1 1}", nullptr},
      {"set_group_placement_constraint -flatsortedgroupid 999 -origin {1 1} -strides {1 1}", "ERROR: Invalid Flat, Sorted Group ID 999!"},
      {"set_group_placement_constraint -module register_names -groupname nosuch -origin {1 1}",
       "ERROR: Specified Group Name nosuch, does not exist!"},
      {"set_group_placement_constraint -module register_names -groupid 500 -origin {1 1}",
       "ERROR: Invalid Group ID 500!"},
      {"set_group_placement_constraint -module register_names -flatsortedgroupid 0 -origin {1 1}", nullptr},
      {"set_group_placement_constraint -flatsortedgroupid 0 -origin {x 1} -strides {1 1}", "ERROR: TCL Error reading originx coordinate"},
      {"set_group_parameters -flatsortedgroupid 0 -R 2 -C 1 -origin {0 0} -strides {0 0}", "ERROR: Invalid Group "
                                                                                             "Organisation"},
      {"set_group_parameters -flatsortedgroupid 0 -R -1 -C -4 -origin {0 0} -strides {0 0}", "ERROR: Invalid Group "
                                                                                               "Organisation"},
  };
  for (const Case& k : refused) {
    const cellgroup_constraint_record before = cellgroup_constraint(m, first, 0);
    const Result out = run(k.command);
    EXPECT_EQ(out.status, TCL_ERROR) << k.command << "\n" << out.out;
    if (k.line) {
      EXPECT_NE(out.out.find(k.line), std::string::npos) << k.command << "\n" << out.out;
    }
    EXPECT_EQ(cellgroup_constraint(m, first, 0).originxlow, before.originxlow) << k.command;
  }
  // The all-zero organisation of a group not placed yet is accepted.
  EXPECT_EQ(run("set_group_parameters -flatsortedgroupid 0 -R 0 -C 0 -origin {0 0} -strides {0 0}").status, TCL_OK);
  // Without records (between preparing and completing growth) a constraint has nowhere to go.
  ASSERT_EQ(run("prepare_grow_individual_seed_cellgroup").status, TCL_OK);
  r = run("set_group_placement_constraint -flatsortedgroupid 0 -origin {1 1} -strides {1 1}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Placement Constraint Record for Module register_names, Group "), std::string::npos)
      << r.out;
  ASSERT_EQ(run("complete_grow_individual_seed_cellgroup").status, TCL_OK);
}

TEST_F(CellGroupCommands, GroupedCellCountsBelowAModule) {
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  uint64_t cells = 0, flipflops = 0;
  EXPECT_EQ(get_plmodule_total_grouped_cells_down(top(), cells, 0), 31u);
  EXPECT_EQ(cells, 35u);
  // Sixteen flip-flops, fifteen of them in register groups (data_reg, without a digit, in none).
  EXPECT_EQ(get_plmodule_total_grouped_sequential_cells_down(top(), flipflops, 0), 15u);
  EXPECT_EQ(flipflops, 16u);
  EXPECT_EQ(get_total_grouped_cells(0), 31u);
  EXPECT_EQ(get_total_level0_grouped_cells(0), 15u);
}

TEST_F(CellGroupCommands, ConstraintCheckRaisesXStridesAndRefusesCrossedBounds) {
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const std::string address = "-module register_names -groupname " + name("a_1");
  ASSERT_EQ(run("set_group_placement_constraint " + address + " -stridebounds {0.5 3.0 1 2}").status, TCL_OK);
  Result r = run("check_groups_placement_constraints");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Unsatisfiable x Stride (lb) Constraint (0.500), should be greater than 9.600"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("modified to 10.100 (+9.600)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("x Stride (ub) Constraint (3.000), modified to 12.600 (+9.600)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n1\n"), std::string::npos) << r.out;
  const cellgroup_constraint_record& c = cellgroup_constraint(top(), uint64_t(group_of(name("a_1"))), 0);
  EXPECT_NEAR(c.xstridelow, 10.1, 1e-9);
  EXPECT_NEAR(c.xstridehigh, 12.6, 1e-9);
  // A second check repairs nothing more.
  r = run("check_groups_placement_constraints");
  EXPECT_EQ(r.out.find("modified"), std::string::npos) << r.out;
  struct Case {
    const char* bounds;
    const char* line;
  };
  const Case cases[] = {
      {"-stridebounds {12 13 4 2}", "Unsatisfiable y Stride (lb, ub) Constraints (4, 2), ub should be greater than lb!"},
      // Rows closer than the cells are tall: no placement meets them.
      {"-stridebounds {12 13 0 0}",
       "Unsatisfiable y Stride (lb, ub) Constraints (0, 0), smaller than Group's Cell Row Height!"},
      {"-stridebounds {12 13 -1 2}", "Negative y Stride Constraint (-1/2)!"},
      {"-stridebounds {13 12 1 2}", "Unsatisfiable x Stride (lb, ub) Constraints (13.000, 12.000), ub should be greater "
                                    "than lb!"},
      {"-originbounds {5 2 0 1}", "Unsatisfiable x Origin (lb, ub) Constraints (5.000, 2.000), ub should be greater "
                                  "than lb!"},
      {"-originbounds {0 1 3 1}", "Unsatisfiable y Origin (lb, ub) Constraints (3, 1), ub should be greater than lb!"},
      {"-originbounds {-1 2 0 1}", "Negative x Origin Constraints (-1.000, 2.000)!"},
      {"-originbounds {0 1 -2 1}", "Negative y Origin Constraints (-2, 1)!"},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(run("set_group_placement_constraint " + address + " " + k.bounds).status, TCL_OK);
    r = run("check_groups_placement_constraints");
    EXPECT_NE(r.out.find(k.line), std::string::npos) << k.bounds << "\n" << r.out;
    EXPECT_NE(r.out.find("\n0\n"), std::string::npos) << k.bounds << "\n" << r.out;
  }
}

TEST_F(CellGroupCommands, RemovalFiltersAndResets) {
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  const size_t before = groups().size();
  ASSERT_EQ(run("set_component_dont_cluster_constraint " + name("pi1_g")).status, TCL_OK);
  Result r = run("filter_fixed_dont_cluster_components_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("WARNING: Removing Cluster " + name("p_reg_0_") + ", as it contains Don't Cluster "
                       "Component/Macro " + name("pi1_g") + "!"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("INFO: Stored Cell Group Placement Constraints Removed, due to Cluster Filtering."),
            std::string::npos);
  EXPECT_EQ(groups().size(), before - 3);
  EXPECT_EQ(group_of(name("p_reg_0_")), -1);
  ASSERT_GE(group_of(name("data_reg_0_")), 0);
  // Clusters of one group go with a minimum depth of 2.
  r = run("filter_cellgroups -mintreedepth 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const cellgroup_record& g : groups())
    if (g.level == 0) {
      EXPECT_FALSE(g.relatives.empty()) << g.name;
    }
  EXPECT_NE(r.out.find("INFO: Cell Group Filtering Complete."), std::string::npos);
  EXPECT_EQ(run("filter_cellgroups -x 1").status, TCL_ERROR);
  EXPECT_EQ(run("filter_cellgroups -mingroupsize").status, TCL_ERROR);
  // Parameters back to zero, then everything removed: boxes and the component table with them.
  ASSERT_EQ(run("set_group_parameters -flatsortedgroupid 0 -R 1 -C 3 -origin {2 1} -strides {3 1} "
                "-preplacementBB {0 0 10 20}")
                .status,
            TCL_OK);
  EXPECT_EQ(plmodulecellgroupspreplacementBBs[0], 1);
  ASSERT_EQ(run("reset_cellgroups_parameters").status, TCL_OK);
  for (const cellgroup_record& g : groups()) EXPECT_EQ(g.rows + g.columns + g.originy, 0) << g.name;
  ASSERT_EQ(run("prepare_grow_individual_seed_cellgroup").status, TCL_OK);
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  EXPECT_EQ(plmodulecellgroups[0], 0);
  EXPECT_EQ(plmodulecellgroupspreplacementBBs[0], 0);
  EXPECT_TRUE(plmodule(0, top()).cellgrouppreplacementBBs.empty());
  EXPECT_FALSE(cellgrouplookuphash.exists());
  // Without groups the resets fail.
  for (const char* command : {"reset_cellgroups_parameters", "reset_cellgroups_connections -intra", "divide_clusters",
                              "check_cellgroups", "grow_seed_cellgroups"})
    EXPECT_EQ(run(command).status, TCL_ERROR) << command;
}

class ClusterPlaceParameters : public CellGroupSession {
 protected:
  void TearDown() override {
    run("set_cluster_place_clusterutil 1.0");
    run("set_groupaspectratiomultiplier 1.0");
    run("set_placementoptimisationtemperatureratio 0");
    run("set_cluster_place_localspread0 3");
    run("set_cluster_place_centroidrowspan 1");
    run("set_cluster_place_preplacemaxcompactionperc 30");
    run("set_cluster_place_preplacecompactioniterations 50");
    run("set_placementoptimisationnumHPWLnets 1000");
    run("set_initialplacementtype 1");
    plsitename = "CORE";
    CellGroupSession::TearDown();
  }
};

TEST_F(ClusterPlaceParameters, SettersAcceptRefuseAndReport) {
  ASSERT_EQ(run("set_lefsitename FreePDK45_38x28_10R_NP_162NW_34O").status, TCL_OK);
  struct Case {
    std::string command;
    int status;
    const char* line;
  };
  const Case cases[] = {
      {"set_groupsmaxsize 0", TCL_OK,
       "INFO: Specified Maximum Group Size is Negative or Zero! Setting Maximum Group Size to its Default: No "
       "Maximum.\n"},
      {"set_cluster_place_clustermaxsize 40", TCL_OK, "INFO: Setting Maximum Cluster Size to 40"},
      {"set_cluster_place_clusterutil 0", TCL_ERROR, "ERROR: clusterutilvalue must be between 0.0 and 2.0."},
      {"set_cluster_place_clusterutil 2.5", TCL_ERROR, "ERROR: clusterutilvalue must be between 0.0 and 2.0."},
      {"set_cluster_place_clusterutil 2.0", TCL_OK, "INFO: Setting the Cluster Utilisation to 2.000."},
      {"set_groupaspectratiomultiplier 0.1", TCL_OK, "INFO: Setting the Group Aspect Ratio Multiplier to 0.100."},
      {"set_cluster_place_groupaspectratiomultiplier 10", TCL_OK, "to 10.000."},
      {"set_cluster_place_placementoptimisationcosttype -1", TCL_ERROR,
       "ERROR: placementoptimisationcosttypevalue must be 0 or 1."},
      {"set_cluster_place_localspread0 1", TCL_ERROR, "ERROR: localspread0value must be greater than 1."},
      {"set_cluster_place_centroidrowspan 0", TCL_OK, "INFO: Setting the Centroid Row Span to 0."},
      {"set_placementoptimisationtemperatureratio 3", TCL_OK,
       "WARNING: Specified Value of Placement Optimisation Temperature Ratio is greater than 1.0! Setting to 1.0\nINFO: "
       "Setting the Placement Optimisation Temperature Ratio to 1.000."},
      {"set_cluster_place_preplacemaxcompactionperc 0", TCL_ERROR,
       "ERROR: preplacemaxcompactionpercvalue must be between 0 and 50."},
      {"set_cluster_place_preplacemaxcompactionperc 50", TCL_OK, "to 50."},
      {"set_cluster_place_preplacecompactioniterations 0", TCL_OK, "Iterations to 0."},
      {"set_placementoptimisationnumHPWLnets 10", TCL_ERROR,
       "INFO: Placement Optimisation Number of Largest HPWL Nets Optimised per Iteration must be greater than 10!"},
      {"set_initialplacementtype 2", TCL_ERROR, nullptr},
      {"set_initialplacementtype 0", TCL_OK, "INFO: Setting Initial Placement Type to 0 (random spread)."},
      {"set_cluster_place_intragroupconnectionslevels 51", TCL_ERROR, "between 0 and 50."},
      {"set_cluster_place_verifycellgroupcomponentsunique x", TCL_ERROR,
       "ERROR: TCL Error reading verifycellgroupcomponentsuniquevalue."},
      {"set_cluster_place_minimumcellspacinginrow -1", TCL_ERROR, "ERROR: minimumcellspacinginrowvalue must be positive."},
      // The Nangate site is 0.19 wide: the spacing goes down to whole sites.
      {"set_cluster_place_minimumcellspacinginrow 0.5", TCL_OK, "INFO: Setting the Minimum Cell Spacing to 0.380."},
  };
  for (const Case& k : cases) {
    const Result r = run(k.command);
    EXPECT_EQ(r.status, k.status) << k.command << "\n" << r.out;
    if (k.line) {
      EXPECT_NE(r.out.find(k.line), std::string::npos) << k.command << "\n" << r.out;
    }
  }
  EXPECT_EQ(groupsmaxsize, -1);
  EXPECT_NEAR(minimumcellspacinginrow, 0.38, 1e-12);
  EXPECT_EQ(localspread0, 3);
  const Result report = run("report_cluster_place_parameters");
  ASSERT_EQ(report.status, TCL_OK);
  std::istringstream lines(report.out);
  std::string line, first;
  int count = 0;
  while (std::getline(lines, line))
    if (!line.empty() && count++ == 0) first = line;
  EXPECT_EQ(count, 37) << report.out;
  EXPECT_EQ(first, "INFO: Pre-Placement Cluster Compaction is 1.");
  EXPECT_NE(report.out.find("INFO: Maximum Group Size, i.e. Datapath Width, is not bounded."), std::string::npos);
  // No size is ever shown as -1 read unsigned.
  EXPECT_EQ(report.out.find("18446744073709551615"), std::string::npos) << report.out;
  EXPECT_EQ(run("report_cluster_place_parameters x").status, TCL_ERROR);
}

// A refused count of nets prints its INFO line and fails with that line as the result (a script's
// catch learns why); the count before stays.
TEST_F(ClusterPlaceParameters, NumHPWLNetsRefusalSaysWhyAndKeepsTheCount) {
  ASSERT_EQ(run("set_placementoptimisationnumHPWLnets 500").status, TCL_OK);
  const std::string why =
      "INFO: Placement Optimisation Number of Largest HPWL Nets Optimised per Iteration must be greater than 10!";
  for (const char* command : {"set_placementoptimisationnumHPWLnets 10", "set_placementoptimisationnumHPWLnets 0",
                              "set_cluster_place_placementoptimisationnumHPWLnets -5"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_EQ(r.out, why + "\n") << command;
    EXPECT_EQ(result(), why) << command;
    EXPECT_EQ(placementoptimisationnumHPWLnets, 500) << command;
  }
  ASSERT_EQ(run("set_cluster_place_placementoptimisationnumHPWLnets 11").status, TCL_OK);
  EXPECT_EQ(placementoptimisationnumHPWLnets, 11);
}

}  // namespace
