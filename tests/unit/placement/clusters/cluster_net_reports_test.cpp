// The net reports over clusters on a hand hierarchy: how the largest nets fall into the
// multi-level clusters, the bounding-box reports that collapse clusters (flat at level 0 and
// without groups), the star counts and largest lists with cell groups, and their refusals.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "../../test_files.h"
#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "shell/shell_state.h"

namespace {

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

// The lines of a report without the ignore lines, which only the cluster forms print.
std::string without_ignore_lines(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string l; std::getline(in, l);)
    if (l.rfind("DEBUG: Ignore ", 0) != 0) out += l + "\n";
  return out;
}

// The fields of the table row whose second field is `name`.
std::vector<std::string> table_row(const std::string& text, const std::string& name) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::vector<std::string> fields;
    for (std::string w; f >> w;) fields.push_back(w);
    if (fields.size() > 1 && fields[1] == name) return fields;
  }
  return {};
}

class ClusterNetReports : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    QPSession::TearDown();
  }
  hashref cell(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find("top/" + name, c)) << name;
    return c;
  }
  // u0..u5 in a chain (u2 also drives d); level 1: MLC0 {u0, u1}, MLC1 {u2, u3}, MLC2 {u4}
  // emptied; level 2: MLC3 {MLC0, MLC1}. Every cell and pin placed.
  void build() {
    std::string v = "module top (a, y);\n input a;\n output y;\n wire n0, n1, n2, n3, n4, nd;\n";
    for (int i = 0; i < 6; ++i)
      v += " INV_X1 u" + std::to_string(i) + " (.A(" + (i ? "n" + std::to_string(i - 1) : std::string("a")) +
           "), .ZN(" + (i < 5 ? "n" + std::to_string(i) : std::string("y")) + "));\n";
    load_on_core(v + " INV_X1 d (.A(n2), .ZN(nd));\nendmodule\n");
    place_pin("a", 5, 12);
    place_pin("y", 45, 12);
    const char* names[] = {"u0", "u1", "u2", "u3", "u4", "u5", "d"};
    for (int i = 0; i < 7; ++i) {
      design[0].components[cell(names[i])].x = 6 + 5 * i;
      design[0].components[cell(names[i])].y = 6 + (i % 3) * 2.8;
    }
    add_mlcluster(0, {1, {cell("u0"), cell("u1")}, {}, {}, 6, 6, 3, 4});
    add_mlcluster(0, {1, {cell("u2"), cell("u3")}, {}, {}, 16, 6, 3, 4});
    add_mlcluster(0, {1, {cell("u4")}, {}, {}, 26, 6, 3, 4});
    add_mlcluster(0, {2, {}, {0, 1}, {}, 6, 6, 20, 4});
    finish_mlclusters(0);
    remove_mlcluster_member(2, 0, 0, 0);
    build_componentmllookuphash(0);
  }
};

TEST_F(ClusterNetReports, LargestNetsDistribution) {
  build();
  const std::string cmd = "report_top_largest_size_fanout_nets_mlclusters_distribution -fanouts 10 ";
  Result r = run(cmd + "-level 1 -perlevel -summaryonly");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  // Nets: u0 -> u1 in one cluster; u1 -> u2 across two; u2 -> u3, d: a cluster and a cell;
  // u4 -> u5 wholly unclustered.
  const struct {
    const char* net;
    const char* level1;
  } cases[] = {{"top/u0/ZN", "1"}, {"top/u1/ZN", "2"}, {"top/u2/ZN", "2"}, {"top/u4/ZN", "1"}};
  for (const auto& c : cases) {
    const std::vector<std::string> f = table_row(r.out, c.net);
    ASSERT_EQ(f.size(), 4u) << c.net << "\n" << r.out;
    EXPECT_EQ(f[3], c.level1) << c.net;
  }
  EXPECT_FALSE(has(r.out, "Component Net:")) << "summary only";
  // At the top level, per level, u1 -> u2 lies in MLC3 alone; -toplevel is -level 2.
  const Result two = run(cmd + "-level 2 -perlevel");
  const Result top = run(cmd + "-toplevel -perlevel");
  ASSERT_EQ(two.status, TCL_OK);
  EXPECT_EQ(two.out, top.out);
  EXPECT_EQ(table_row(two.out, "top/u1/ZN").at(3), "1");
  EXPECT_TRUE(has(two.out, "\t\tLevel 1, Distribution: 1 -> MLC3 (2) |")) << two.out;
  EXPECT_TRUE(has(two.out, "Unclustered (2) |"));
  // Per scope u4's net, unclustered at every level, stays one entry; all levels show both.
  r = run(cmd + "-alllevels");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(table_row(r.out, "top/u4/ZN").size(), 5u) << r.out;
  EXPECT_TRUE(has(r.out, "-AVERAGE-"));
  // A count far past the nets lists the nets there are.
  EXPECT_EQ(run(cmd.substr(0, cmd.find("10")) + "10000000000 -level 1").status, TCL_OK);

  const struct {
    std::string words;
    const char* message;  // nullptr: the usage answer
  } refusals[] = {
      {"-fanouts -3 -level 1", "ERROR: Invalid Fanouts Value. Must be greater than 0!"},
      {"-fanouts 0 -level 1", "ERROR: Invalid Fanouts Value. Must be greater than 0!"},
      {"-fanouts 2.5 -level 1", "ERROR: TCL Error reading -fanouts argument"},
      {"-fanouts 3 -level x", "ERROR: TCL Error reading -level argument"},
      {"-fanouts 3 -level 0", "ERROR: Invalid Level Value. Must be greater than 0 and lower than 2!"},
      {"-fanouts 3 -level 3", "ERROR: Invalid Level Value. Must be greater than 0 and lower than 2!"},
      {"-fanouts 3 -level 1 -alllevels", nullptr},
      {"-fanouts 3 -level 1 -perlevel -perscope", nullptr},
      {"-fanouts 3 -perlevel", nullptr},
  };
  for (const auto& c : refusals) {
    r = run("report_top_largest_size_fanout_nets_mlclusters_distribution " + c.words);
    EXPECT_EQ(r.status, TCL_ERROR) << c.words;
    if (c.message) {
      EXPECT_TRUE(has(r.out, c.message)) << c.words << "\n" << r.out;
    }
  }
}

// Level 0 collapses nothing, and without groups the cell-group forms collapse nothing: the
// boxes and edges are the flat reports'.
TEST_F(ClusterNetReports, FlatWhereNothingCollapses) {
  build();
  // The cell-group forms make the placement rows first; made here, both sides print the same.
  ASSERT_EQ(run("report_starinfo_cellgroups").status, TCL_OK);
  const struct {
    const char* cluster;
    const char* flat;
  } cases[] = {
      {"report_all_components_CC_net_BB_size_mlclusters -level 0", "report_all_components_CC_net_BB_size"},
      {"report_component_CC_net_BB_size_mlclusters -level 0 top/u2", "report_component_CC_net_BB_size top/u2"},
      {"report_all_moduleport_CC_net_BB_size_mlclusters -level 0", "report_all_moduleport_CC_net_BB_size"},
      {"report_moduleport_net_BB_size_mlclusters -level 0 a", "report_moduleport_net_BB_size a"},
      {"report_component_nets_BB_sizes_mlclusters -level 0 top/u2", "report_component_nets_BB_sizes top/u2"},
      {"report_all_moduleport_CC_net_BB_size_cellgroups", "report_all_moduleport_CC_net_BB_size"},
      {"report_component_nets_BB_sizes_cellgroups top/u2", "report_component_nets_BB_sizes top/u2"},
      {"report_all_components_nets_BB_sizes_cellgroups", "report_all_components_nets_BB_sizes"},
  };
  for (const auto& c : cases) {
    const Result a = run(c.cluster), b = run(c.flat);
    ASSERT_EQ(a.status, TCL_OK) << c.cluster << "\n" << a.out;
    ASSERT_EQ(b.status, TCL_OK) << c.flat;
    EXPECT_EQ(without_ignore_lines(a.out), b.out) << c.cluster;
    EXPECT_FALSE(has(a.out, " : 1")) << c.cluster << ": nothing is left out\n" << a.out;
  }
  // The lenient forms read the level from the second word.
  EXPECT_EQ(without_ignore_lines(run("report_component_nets_BB_sizes_mlclusters 0 x top/u2").out),
            run("report_component_nets_BB_sizes top/u2").out);
}

TEST_F(ClusterNetReports, MembersOfOneClusterCountOnce) {
  build();
  // u2's net at level 1: u3 stands for MLC1, which u2 already counted; d is a cell of its own.
  Result r = run("report_component_CC_net_BB_size_mlclusters -level 1 top/u2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "DEBUG: Ignore Clustered Component 0 : 1")) << r.out;
  EXPECT_TRUE(has(r.out, "DEBUG: Ignore Clustered Component 1 : 0")) << r.out;
  const std::string edges = r.out.substr(r.out.find("B2B Clique Edges"));
  EXPECT_FALSE(has(edges, "top/u3")) << edges;
  EXPECT_TRUE(has(edges, "top/d")) << edges;
  // Flat, both count.
  r = run("report_component_CC_net_BB_size_mlclusters -level 0 top/u2");
  EXPECT_TRUE(has(r.out.substr(r.out.find("B2B Clique Edges")), "top/u3")) << r.out;

  const struct {
    const char* command;
    const char* message;  // nullptr: the usage answer
  } refusals[] = {
      {"report_all_components_CC_net_BB_size_mlclusters -level 3",
       "ERROR: Invalid Multi-Level Cluster Level! Maximum Multi-Level Cluster Level is 2, Minimum is 0 (Flat)."},
      {"report_all_components_CC_net_BB_size_mlclusters -level -1", "Minimum is 0 (Flat)."},
      {"report_all_components_CC_net_BB_size_mlclusters -level x", "ERROR: TCL Error reading -level argument"},
      {"report_component_CC_net_BB_size_mlclusters top/u0 -level 1", nullptr},
      {"report_component_nets_BB_sizes_mlclusters top/u0 x -level", nullptr},
      {"report_component_CC_net_BB_size_mlclusters -level 1 nosuch", "ERROR: Specified Component nosuch, does not exist!"},
      {"report_component_CC_net_BB_size_cellgroups top/u0",
       "ERROR: Module Groups do NOT exist! You must Create Groups before Reporting the CC net BB Size."},
      {"report_largest_size_component_CC_nets_cellgroups 5", "ERROR: Invalid Size Value. Must be greater than 5!"},
      {"report_largest_HPWL_component_nets_grouped_cells 10",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before Reporting Largest HPWL Nets for Grouped "
       "Cells."},
      {"report_number_of_grouped_cells_nets",
       "ERROR: Module Groups do NOT exist! You must Extract Groups before Reporting Number of Grouped Cells Nets."},
  };
  for (const auto& c : refusals) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    if (c.message) {
      EXPECT_TRUE(has(r.out, c.message)) << c.command << "\n" << r.out;
    }
  }
  clear_test_clusters(0);
  r = run("report_all_components_nets_BB_sizes_mlclusters -level 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: Multi-Level Clusters do NOT exist! You must Create Multi-Level Clusters before "
                         "Reporting the net BB Sizes."));
}

// A port net of three members of one group and a plain cell is a star of 3 with the group
// collapsed (below the star threshold), of 5 without.
TEST_F(ClusterNetReports, CellGroupStarsAndLargestLists) {
  load_on_core("module top (a, y);\n input a;\n output y;\n wire n0, n1, n2, n3;\n"
               " INV_X1 g0 (.A(a), .ZN(n0));\n INV_X1 g1 (.A(a), .ZN(n1));\n INV_X1 g2 (.A(a), .ZN(n2));\n"
               " INV_X1 p (.A(a), .ZN(n3));\n NAND2_X1 s (.A1(n0), .A2(n3), .ZN(y));\nendmodule\n");
  place_pin("a", 5, 12);
  place_pin("y", 45, 12);
  const char* names[] = {"g0", "g1", "g2", "p", "s"};
  for (int i = 0; i < 5; ++i) {
    design[0].components[cell(names[i])].x = 8 + 6 * i;
    design[0].components[cell(names[i])].y = 6 + (i % 2) * 2.8;
  }
  const Result flat = run("report_starinfo");
  ASSERT_EQ(flat.status, TCL_OK) << flat.out;
  EXPECT_TRUE(has(flat.out, "INFO: Moduleport CC Net Star Mode Nodes = 1")) << flat.out;
  // Without groups the collapsed counts are the flat ones.
  Result r = run("report_starinfo_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Moduleport CC Net Star Mode Nodes = 1")) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Component, Cluster CC Net Star Model Nodes ="));
  const std::string cg = run("report_largest_size_component_CC_nets_cellgroups 6").out;
  const std::string plain = run("report_largest_size_component_CC_nets 6").out;
  EXPECT_EQ(cg.substr(cg.find('\n')), plain.substr(plain.find('\n'))) << cg << plain;

  r = run("report_unconnected_components_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: 0 Unconnected Components, 5 Connected Components, 0 Groups, 0 Grouped Components, 5 "
                         "Total."))
      << r.out;

  add_cellgroup(0, design[0].topmodule, "G", {cell("g0"), cell("g1"), cell("g2")});
  r = run("report_unconnected_components_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: 0 Unconnected Components, 2 Connected Components, 1 Groups, 3 Grouped Components, 5 "
                         "Total."))
      << r.out;
  r = run("report_starinfo_cellgroups");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Moduleport CC Net Star Mode Nodes = 0")) << r.out;
  // Nets of grouped cells with a length: g0 -> s only (g1 and g2 drive nothing).
  r = run("report_number_of_grouped_cells_nets");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Total Number of Grouped Cell Nets: 1")) << r.out;
  r = run("report_largest_HPWL_component_nets_grouped_cells 10");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: Reporting Largest 10, 1 Actual Size, HPWL Nets for Grouped Cells:")) << r.out;
  EXPECT_TRUE(has(r.out, "Component Net 0: top/g0/ZN (")) << r.out;
  EXPECT_FALSE(has(r.out, "Component Net 1:"));
  // The cluster numbering is the command's own.
  EXPECT_EQ(componentclusterindexhash, nullptr);
}

}  // namespace
