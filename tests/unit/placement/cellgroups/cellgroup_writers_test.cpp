// The files the cell groups are written to. The replay scripts bring back the same groups,
// parameters and placement constraints, also for names that Tcl reads specially; the report,
// member list and SDP file read as their golden texts; the scripts for the outside tools, sourced
// into a plain interpreter with tests/tools/pnr_mock.tcl, name every instance by its netlist path;
// the save commands refuse what they cannot write without writing anything.
#include "placement/cellgroups/cellgroup_writers.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "../../../common/shared_data.h"
#include "cellgroup_fixture.h"
#include "io/floorplan_scripts.h"
#include "io/replay_files.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement/cellgroups/cellgroup_ordering.h"
#include "placement/cellgroups/cellgroup_pnr_scripts.h"
#include "placement/cellgroups/cluster_geometry.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlcluster_pnr_scripts.h"
#include "placement/clustering/mlclusters.h"
#include "placement/global/loop_parameters.h"
#include "placement/partitioning/partition_scripts.h"

namespace {

const std::string kOddNames = kDesignData + "cellgroups/odd_names.v";

// What the outside tool would be told: every call of a script sourced after the mock, as words.
using Calls = std::vector<std::vector<std::string>>;
Calls mock_calls(const std::string& script) {
  Tcl_Interp* tcl = Tcl_CreateInterp();
  Calls calls;
  const std::string mock = std::string(TALVO_SOURCE_DIR) + "/tests/tools/pnr_mock.tcl";
  EXPECT_EQ(Tcl_EvalFile(tcl, mock.c_str()), TCL_OK) << Tcl_GetStringResult(tcl);
  EXPECT_EQ(Tcl_EvalFile(tcl, script.c_str()), TCL_OK) << script << ": " << Tcl_GetStringResult(tcl);
  Tcl_Obj* list = Tcl_GetVar2Ex(tcl, "pnr_calls", nullptr, TCL_GLOBAL_ONLY);
  int n = 0;
  Tcl_Obj** items = nullptr;
  if (list && Tcl_ListObjGetElements(tcl, list, &n, &items) == TCL_OK)
    for (int k = 0; k < n; ++k) {
      int m = 0;
      Tcl_Obj** words = nullptr;
      Tcl_ListObjGetElements(tcl, items[k], &m, &words);
      std::vector<std::string> call;
      for (int w = 0; w < m; ++w) call.push_back(Tcl_GetString(words[w]));
      calls.push_back(call);
    }
  Tcl_DeleteInterp(tcl);
  return calls;
}

// The text after the banner (six lines) and, with `core`, the core summary header (four more).
std::string body(const std::string& text, bool core) {
  size_t at = 0;
  for (int k = 0; k < (core ? 10 : 6) && at != std::string::npos; ++k) at = text.find('\n', at) + 1;
  return at == std::string::npos ? "" : text.substr(at);
}

class CellGroupWritersTest : public CellGroupSession {
 protected:
  void SetUp() override {
    CellGroupSession::SetUp();
    load_osu_design(kOddNames);
    ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(create_placement_rows(0), 0);
  }
  void TearDown() override {
    placementstate[0] = 0;
    originxrange = originrowrange = stridexrange = striderowrange = 0;
    mlclusters[0].clear();
    mlclusterslevels[0].clear();
    clear_componenttierhash();
    CellGroupSession::TearDown();
  }
  static std::string word(const std::string& s) { return tcl_list_element(s); }
  static std::string words(const std::vector<std::string>& s) { return word(tcl_list(s)); }
  // The instances of the fixture, as the Verilog names them, by module.
  const std::vector<std::string> top_flops = {"\\data[3]_reg", "\\u{1}$x", "\\q\"t", "\\b\\s"};
  const std::vector<std::string> top_gates = {"\\inv{0}", "\\inv$1", "\\inv\"2", "\\inv\\3"};
  static std::vector<std::string> keys(const std::string& module, const std::vector<std::string>& instances) {
    std::vector<std::string> out;
    for (const std::string& i : instances) out.push_back(module + "/" + i);
    return out;
  }
  // A cluster of two levels at the top, one group in each submodule, with parameters.
  void make_groups() {
    const Result a = run("create_cellgroup -module odd_names -groupid 1 -groupname " + word("g[0] {x}") + " " +
                         words(keys("odd_names", top_flops)));
    ASSERT_EQ(a.status, TCL_OK) << a.out;
    const Result b = run("create_cellgroup -module odd_names -groupid 2 -groupname " + word("inv \"q\"") +
                         " -parentgroupid 1 " + words(keys("odd_names", top_gates)));
    ASSERT_EQ(b.status, TCL_OK) << b.out;
    ASSERT_EQ(run("create_cellgroup -module leaf -groupid 1 -groupname {$a} " + words({"leaf/\\data[3]_reg"})).status,
              TCL_OK);
    ASSERT_EQ(run("create_cellgroup -module leaf2 -groupid 1 -groupname {b;c} " +
                  words({"leaf2/\\data[3]_reg", "leaf2/\\g[0]"}))
                  .status,
              TCL_OK);
    ASSERT_EQ(run("remove_groups_placement_constraints").status, TCL_OK);
    for (const std::string& p :
         std::vector<std::string>{"-module odd_names -groupname " + word("g[0] {x}") +
                                      " -R 2 -C 2 -origin {1.6 1} -strides {12.8 2} -preplacementBB {0.8 0 24 40}",
                                  "-module odd_names -groupid 2 -R 2 -C 2 -origin {11.2 1} -strides {12.8 2}",
                                  std::string("-module leaf -groupid 1 -R 1 -C 1 -origin {0 0} -strides {0 0}"),
                                  std::string("-module leaf2 -groupid 1 -R 1 -C 2 -origin {0.8 0} -strides {9.6 0}")}) {
      const Result r = run("set_group_parameters " + p);
      ASSERT_EQ(r.status, TCL_OK) << p << r.out;
    }
  }
  // Every group with what the replay scripts carry, one line each, walk order.
  std::string groups_listing() {
    std::ostringstream o;
    for_each_placeable_module(0, [&](hashref m, plmodule_record& r) {
      for (uint64_t g = 0; g < r.cellgroups.size(); ++g) {
        const cellgroup_record& c = r.cellgroups[g];
        o << design[0].modules.name(m) << '|' << g << '|' << c.level << '|' << c.name << "|rel";
        for (uint64_t x : c.relatives) o << ' ' << x;
        o << '|' << c.rows << ' ' << c.columns << ' ' << c.originx << ' ' << c.originy << ' ' << c.xstride << ' '
          << c.ystride;
        if (g < r.cellgrouppreplacementBBs.size()) {
          const cellgroup_preplacementbb_record& b = r.cellgrouppreplacementBBs[g];
          o << "|bb " << b.x << ' ' << b.y << ' ' << b.width << ' ' << b.height;
        }
        for (hashref x : c.members) o << '|' << design[0].components.name(x);
        o << '\n';
      }
    });
    return o.str();
  }
  std::string file(const std::string& name) { return scratch_.file(name); }
  std::vector<defrows_record> saved_rows_;
};

TEST_F(CellGroupWritersTest, ReplayScriptsBringBackTheGroupsTheirParametersAndPlacement) {
  make_groups();
  // A member order that differs from the creation order, for the placement script to restore.
  ASSERT_EQ(
      run("set_group_order -module leaf2 -groupname {b;c} " + words({"leaf2/\\g[0]", "leaf2/\\data[3]_reg"})).status,
      TCL_OK);
  placementstate[0] = PLACEMENT_MANUAL;
  const std::string before = groups_listing();
  const Result g = run("save_cellgroups " + file("g.tcl"));
  ASSERT_EQ(g.status, TCL_OK) << g.out;
  EXPECT_NE(g.out.find("INFO: Saving Cell Groups Complete."), std::string::npos);
  ASSERT_EQ(run("save_cellgroups_parameters " + file("p.tcl")).status, TCL_OK);
  const Result pl = run("save_cellgroups_placement " + file("pl.tcl"));
  ASSERT_EQ(pl.status, TCL_OK) << pl.out;
  EXPECT_NE(pl.out.find("INFO: Saving Cell Groups Placement, of all Groups, to File: "), std::string::npos);

  // Names stand as one word each; plain names print as always.
  const std::string groups = read_file(file("g.tcl"));
  EXPECT_NE(
      groups.find("create_cellgroup -module odd_names -groupid 1 -groupname {g[0] {x}} {{odd_names/\\data[3]_reg} "),
      std::string::npos)
      << groups;
  EXPECT_NE(groups.find("create_cellgroup -module odd_names -groupid 2 -groupname {inv \"q\"} -parentgroupid 1 {"),
            std::string::npos);
  // A submodule's members by their instance paths, as the DEF names them.
  EXPECT_NE(groups.find("create_cellgroup -module leaf2 -groupid 1 -groupname {b;c} {{odd_names/u2/\\g[0]} "
                        "{odd_names/u2/\\data[3]_reg}}\n# -flatsortedgroupid 2\n\n"),
            std::string::npos)
      << groups;
  EXPECT_NE(groups.find("remove_groups_placement_constraints\n\n# verify that all specified cellgroup components are "
                        "indeed unique\ncheck_cellgroups\n"),
            std::string::npos);
  const std::string parameters = read_file(file("p.tcl"));
  EXPECT_NE(parameters.find("set_group_parameters -module odd_names -groupname {g[0] {x}} -R 2 -C 2 -origin {1.600 1} "
                            "-strides {12.800 2} -preplacementBB {0.800 0.000 24.000 40.000}\n# -groupid 1\n"
                            "# -flatsortedgroupid 0\n\n"),
            std::string::npos)
      << parameters;

  const std::string placement = read_file(file("pl.tcl"));
  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result back = run("source " + file("g.tcl"));
  ASSERT_EQ(back.status, TCL_OK) << back.out;
  EXPECT_NE(back.out.find("INFO: Stored Groups Verified OK."), std::string::npos) << back.out;
  ASSERT_EQ(run("source " + file("p.tcl")).status, TCL_OK);
  EXPECT_EQ(groups_listing(), before);

  // The placement script sets each group's exact constraints and its member order.
  ASSERT_EQ(
      run("set_group_order -module leaf2 -groupname {b;c} " + words({"leaf2/\\data[3]_reg", "leaf2/\\g[0]"})).status,
      TCL_OK);
  const Result s = run("source " + file("pl.tcl"));
  ASSERT_EQ(s.status, TCL_OK) << s.out << placement;
  EXPECT_EQ(groups_listing(), before);
  hashref top = design[0].topmodule;
  const cellgroup_constraint_record& c = (*plmodule(0, top).cellgroupconstraints)[0];
  EXPECT_EQ(c.rckind, 1);
  EXPECT_EQ(c.rlow, 2);
  EXPECT_EQ(c.originxkind, 1);
  EXPECT_DOUBLE_EQ(c.originxlow, 1.6);
  EXPECT_EQ(c.ystridelow, 2);

  // Level-0 groups alone: no parent to name.
  ASSERT_EQ(run("save_cellgroups -level0only " + file("g0.tcl")).status, TCL_OK);
  const std::string level0 = read_file(file("g0.tcl"));
  EXPECT_EQ(level0.find("-parentgroupid"), std::string::npos);
  EXPECT_EQ(level0.find("inv \"q\""), std::string::npos);
  ASSERT_EQ(run("save_cellgroups_placement -level0only " + file("pl0.tcl")).status, TCL_OK);
  EXPECT_EQ(read_file(file("pl0.tcl")).find("inv \"q\""), std::string::npos);
}

// A group file refused at its last line, loaded as a whole, leaves the groups and the count of
// grouped cells as they were, over no groups and over other groups.
TEST_F(CellGroupWritersTest, ARefusedGroupFileLeavesTheGroupsAndTheirCellCount) {
  make_groups();
  ASSERT_EQ(run("save_cellgroups " + file("g.tcl")).status, TCL_OK);
  const std::string bad = file("bad.tcl");
  {
    std::ofstream f(bad);
    f << read_file(file("g.tcl")) << "create_cellgroup -module leaf -groupid 7 -groupname z {leaf/nosuch}\n";
  }
  for (const bool over : {false, true}) {
    SCOPED_TRACE(over ? "over other groups" : "over no groups");
    ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
    if (over) {
      ASSERT_EQ(run("create_cellgroup -module leaf2 -groupid 1 -groupname solo " + words({"leaf2/\\g[0]"})).status,
                TCL_OK);
    }
    const std::string before = groups_listing();
    const uint64_t grouped = totalgroupedcells;
    EXPECT_EQ(grouped, over ? 1u : 0u);
    std::string out;
    int status = TCL_OK;
    out = captured([&] { status = load_replay_file(interp_, bad, 0); });
    EXPECT_EQ(status, TCL_ERROR) << out;
    EXPECT_EQ(groups_listing(), before);
    EXPECT_EQ(totalgroupedcells, grouped);
  }
}

TEST_F(CellGroupWritersTest, GroupOrderTakesEachMemberExactlyOnce) {
  make_groups();
  const std::string before = groups_listing();
  const struct {
    std::vector<std::string> order;
    std::string error;
  } cases[] = {
      {{"leaf2/\\data[3]_reg", "leaf2/\\data[3]_reg"},
       "ERROR: Group Component leaf2/\\data[3]_reg is specified multiple times!"},
      {{"leaf2/\\g[0]", "leaf/\\g[0]"}, "ERROR: Group Component leaf2/\\data[3]_reg does not exist in specified cells!"},
      {{"leaf2/\\g[0]"}, "ERROR: Specified Number of Cells, 1, does not match Group Size, 2!"},
  };
  for (const auto& c : cases) {
    const Result r = run("set_group_order -module leaf2 -groupname {b;c} " + words(c.order));
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
  }
  EXPECT_EQ(groups_listing(), before);
}

TEST_F(CellGroupWritersTest, PlacementScriptInGlobalPlacementWritesRanges) {
  make_groups();
  placementstate[0] = 12;
  struct Case {
    int ox, orow, sx, srow;
    std::string line;  // the constraint line of the first group
  } cases[] = {
      {0, 0, 0, 0, "-R 2 -C 2 -origin {1.600000 1} -strides {12.800 2}\n"},
      {50, 100, 25, 50, "-R 2 -C 2 -originbounds {0.800 2.400 0 2} -stridebounds {9.600 16.000 1 3}\n"},
  };
  for (const Case& k : cases) {
    originxrange = k.ox;
    originrowrange = k.orow;
    stridexrange = k.sx;
    striderowrange = k.srow;
    const Result r = run("save_cellgroups_placement " + file("r.tcl"));
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_EQ(r.out.find("Origin (x, row) Ranges") != std::string::npos, k.ox != 0) << r.out;
    EXPECT_NE(read_file(file("r.tcl"))
                  .find("set_group_placement_constraint -module odd_names -groupname {g[0] {x}} " + k.line),
              std::string::npos)
        << read_file(file("r.tcl"));
  }
}

TEST_F(CellGroupWritersTest, ReportAndMemberListReadAsTheirGoldenTexts) {
  make_groups();
  ASSERT_EQ(run("save_cellgroups_report_file " + file("r.txt")).status, TCL_OK);
  const std::string report = body(read_file(file("r.txt")), false);
  EXPECT_NE(report.find("# 4 Total Groups, 3 Total Level 0 (Seed) Groups:\n# Total Sorted Level 0 Group Index: 0\n"
                        "# * Module: odd_names, Global Hierarchy Name: odd_names/, Group 1 - Group Name: g[0] {x}, "
                        "Level: 0, Size: 4\n    odd_names/\\data[3]_reg\n    odd_names/\\u{1}$x\n    odd_names/\\q\"t\n"
                        "    odd_names/\\b\\s\n#   0: Relative Group Index 2\n"
                        "# |---- Module: odd_names, Global Hierarchy Name: odd_names/, Group 2 - Group Name: inv "
                        "\"q\", Level: 1, Size: 4\n        odd_names/\\inv{0}\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("# Total Sorted Level 0 Group Index: 2\n# * Module: leaf2, "), std::string::npos) << report;

  ASSERT_EQ(run("save_cellgroups_components_list " + file("c.txt")).status, TCL_OK);
  const std::string list = body(read_file(file("c.txt")), false);
  EXPECT_NE(
      list.find("# Module: leaf2\n# Global Hierarchy Name: odd_names/u2/\n# Group 1 - Group Name: b;c - Level: 0 - "
                "Size: 2\n# Group Members: u2/\\data[3]_reg\nu2/\\g[0]\n# No Relatives to this Group.\n"),
      std::string::npos)
      << list;
  EXPECT_NE(list.find("# Group Members: \\inv{0}\n\\inv$1\n\\inv\"2\n\\inv\\3\n# No Relatives to this Group.\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("# Group Members: \\data[3]_reg\n\\u{1}$x\n\\q\"t\n\\b\\s\n# 0: Relative Group Index 2\n"),
            std::string::npos)
      << list;
}

TEST_F(CellGroupWritersTest, ReportTreePrintsEveryClusterDepthFirst) {
  // A root with two children of level 1, each with one child of level 2.
  const std::vector<std::string> f = keys("odd_names", top_flops), g = keys("odd_names", top_gates);
  const struct {
    const char* name;
    int parent;
    std::vector<std::string> members;
  } tree[] = {{"r", 0, {f[0], f[1]}},
              {"a", 1, {f[2], f[3]}},
              {"b", 1, {g[0], g[1]}},
              {"a2", 2, {g[2], g[3]}},
              {"b2", 3, {"leaf/\\data[3]_reg", "leaf/\\g[0]"}}};
  for (size_t k = 0; k < 5; ++k) {
    const std::string parent = tree[k].parent ? " -parentgroupid " + std::to_string(tree[k].parent) : "";
    const std::string command = "create_cellgroup -module odd_names -groupid " + std::to_string(k + 1) +
                                " -groupname " + tree[k].name + parent + " " + words(tree[k].members);
    ASSERT_EQ(run(command).status, TCL_OK) << command;
  }
  ASSERT_EQ(run("save_cellgroups_report_file " + file("tree.txt")).status, TCL_OK);
  const std::string head = "Module: odd_names, Global Hierarchy Name: odd_names/, Group ";
  EXPECT_EQ(body(read_file(file("tree.txt")), false),
            "# 5 Total Groups, 1 Total Level 0 (Seed) Groups:\n# Total Sorted Level 0 Group Index: 0\n"
            "# * " +
                head + "1 - Group Name: r, Level: 0, Size: 2\n    " + f[0] + "\n    " + f[1] +
                "\n"
                "#   0: Relative Group Index 2\n"
                "# |---- " +
                head + "2 - Group Name: a, Level: 1, Size: 2\n        " + f[2] + "\n        " + f[3] +
                "\n"
                "#       0: Relative Group Index 4\n"
                "# |-------- " +
                head + "4 - Group Name: a2, Level: 2, Size: 2\n            " + g[2] + "\n            " + g[3] +
                "\n"
                "#   1: Relative Group Index 3\n"
                "# |---- " +
                head + "3 - Group Name: b, Level: 1, Size: 2\n        " + g[0] + "\n        " + g[1] +
                "\n"
                "#       0: Relative Group Index 5\n"
                "# |-------- " +
                head +
                "5 - Group Name: b2, Level: 2, Size: 2\n            leaf/\\data[3]_reg\n"
                "            leaf/\\g[0]\n");
}

TEST_F(CellGroupWritersTest, ClusterRowsFollowTheGroupsOriginRowsAndX) {
  // Root at row 10, children at rows 12 and 10 (the latter left of the root, then one at the
  // root's x): rows 0 and 2, row 1 empty; equal x keeps the depth-first order.
  const std::vector<std::string> f = keys("odd_names", top_flops), g = keys("odd_names", top_gates);
  const struct {
    int parent;
    std::vector<std::string> members;
    const char* origin;
  } tree[] = {{0, {f[0]}, "{4.8 10}"}, {1, {f[1]}, "{0.8 12}"}, {1, {f[2]}, "{1.6 10}"}, {1, {f[3]}, "{4.8 10}"}};
  for (size_t k = 0; k < 4; ++k) {
    const std::string parent = tree[k].parent ? " -parentgroupid 1" : "";
    ASSERT_EQ(run("create_cellgroup -module odd_names -groupid " + std::to_string(k + 1) + " -groupname c" +
                  std::to_string(k) + parent + " " + words(tree[k].members))
                  .status,
              TCL_OK);
    ASSERT_EQ(run("set_group_parameters -module odd_names -groupid " + std::to_string(k + 1) + " -R 1 -C 1 -origin " +
                  tree[k].origin + " -strides {0 0}")
                  .status,
              TCL_OK);
  }
  EXPECT_EQ(physically_sort_plmodule_cellgroup(design[0].topmodule, 0, 0),
            (std::vector<std::vector<uint64_t>>{{2, 0, 3}, {}, {1}}));
}

TEST_F(CellGroupWritersTest, SdpFileGivesEveryClusterItsRowsAndColumns) {
  make_groups();
  // No pre-placement box, so that the origin is the group's own.
  ASSERT_EQ(run("remove_groups_preplacementBBs").status, TCL_OK);
  const Result r = run("save_cellgroups_SDP " + file("s.sdp"));
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Saving Cell Groups in Placement in SDP Format Complete."), std::string::npos);
  const std::string sdp = body(read_file(file("s.sdp")), true);
  // The top cluster: flip-flops (9.6 wide) at 12.8 pitch leave 3.2, four sites: one skipSpace per
  // column after the first; the gates of the second group share the sub-row at their own origin.
  EXPECT_NE(sdp.find("datapath g[0] {x} {\n\n\torigin "), std::string::npos) << sdp;
  EXPECT_NE(sdp.find("\trow g[0] {x}_rows2 {\n\t\tcolumn g[0] {x}_rows2_col2 {\n"
                     "\t\t\trow g[0] {x}_rows_0_of_2_col_2_subrow0 {\n"
                     "\t\t\t\tinst \\data[3]_reg\n\t\t\t\tinst \\inv{0}\n\t\t\t\tskipSpace 1.600 micron\n"
                     "\t\t\t\tinst \\u{1}$x\n\t\t\t\tinst \\inv$1\n\t\t\t}\n\n\t\t\tskipSpace 1\n"
                     "\t\t\trow g[0] {x}_rows_1_of_2_col_2_subrow0 {\n"),
            std::string::npos)
      << sdp;
  // R = 1: no trailing row skip; edge to edge, no skip.
  EXPECT_NE(sdp.find("\t\tcolumn b;c_rows1_col2 {\n\t\t\trow b;c_rows_0_of_1_col_2_subrow0 {\n"
                     "\t\t\t\tinst u2/\\data[3]_reg\n\t\t\t\tinst u2/\\g[0]\n\t\t\t}\n\n\t\t}\n\t}\n\n}\n"),
            std::string::npos)
      << sdp;
  // The y stride of 2 rows over one sub-row leaves one row after each array row of the top cluster
  // (above after the first).
  EXPECT_NE(sdp.find("\t\t\t}\n\n\t\t\tskipSpace 1\n\t\t}\n"), std::string::npos) << sdp;
  // A gap of 0.6 sites gets its skip, one of 0.4 sites none.
  const std::pair<const char*, const char*> gaps[] = {
      {"10.08", "\t\t\t\tinst u2/\\data[3]_reg\n\t\t\t\tskipSpace 0.480 micron\n\t\t\t\tinst u2/\\g[0]\n"},
      {"9.92", "\t\t\t\tinst u2/\\data[3]_reg\n\t\t\t\tinst u2/\\g[0]\n"}};
  for (const auto& gap : gaps) {
    ASSERT_EQ(run(std::string("set_group_parameters -module leaf2 -groupid 1 -R 1 -C 2 -origin {0.8 0} -strides {") +
                  gap.first + " 0}")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("save_cellgroups_SDP " + file("gap.sdp")).status, TCL_OK);
    EXPECT_NE(read_file(file("gap.sdp")).find(gap.second), std::string::npos) << gap.first;
  }
  // The multi-column form, which nothing calls: a skip before every column and every member.
  ASSERT_EQ(run("remove_cellgroups_preplacementBBs").status, TCL_OK);
  const hashref top = design[0].topmodule;
  const std::string multi = file("m.sdp");
  FILE* f = fopen(multi.c_str(), "w");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(saveclusterSDPmultiplecolumns(f, top, 0, physically_sort_plmodule_cellgroup(top, 0, 0), 2, 0.0, 12.8, 1.6,
                                            2, 2, 0));
  fclose(f);
  const std::string columns = std::string(
      "\t\tskipSpace 0.000 micron\n\t\tcolumn g[0] {x}_rows2_col0 {\n"
      "\t\t\trow g[0] {x}_rows_2_col_0_subrow0 {\n\t\t\t\tskipSpace 0.000 micron\n"
      "\t\t\t\tinst \\data[3]_reg\n\t\t\t\tskipSpace 0.000 micron\n\t\t\t\tinst \\inv{0}\n"
      "\t\t\t}\n\t\t\tskipSpace 1\n"
      "\t\t\trow g[0] {x}_rows_2_col_0_subrow0 {\n\t\t\t\tskipSpace 0.000 micron\n"
      "\t\t\t\tinst \\q\"t\n\t\t\t\tskipSpace 0.000 micron\n\t\t\t\tinst \\inv\"2\n"
      "\t\t\t}\n\t\t\tskipSpace 1\n\t\t}\n"
      "\t\tskipSpace 1.600 micron\n\t\tcolumn g[0] {x}_rows2_col1 {\n");
  EXPECT_EQ(read_file(multi).substr(0, columns.size()), columns);
  // Every instance back at module x + origin x + column x stride, within half a site.
  // Offsets from the datapath origin: the flip-flops at 0 and 12.8, the gates 9.6 after them.
  const std::string check = "python3 " TALVO_SOURCE_DIR "/tests/tools/sdp_positions.py '" + file("s.sdp") +
                            "' 0.8 '\\data[3]_reg=9.6@0' '\\u{1}$x=9.6@12.8' '\\q\"t=9.6@0' '\\b\\s=9.6@12.8' "
                            "'\\inv{0}=1.6@9.6' '\\inv$1=1.6@22.4' '\\inv\"2=1.6@9.6' '\\inv\\3=1.6@22.4' "
                            "'u2/\\data[3]_reg=9.6@0' 'u2/\\g[0]=1.6@9.6' '\\u[1]/\\data[3]_reg=9.6@0' > '" +
                            file("sdp.txt") + "' 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << read_file(file("sdp.txt"));
}

TEST_F(CellGroupWritersTest, OutsideToolScriptsNameEveryInstanceByItsNetlistPath) {
  make_groups();
  const std::vector<std::string> flops = top_flops, gates = top_gates;
  // Soft-fixed cells: every member, by path, at its place, with its full cell.
  ASSERT_EQ(run("save_cellgroups_components_Innovus_softfix_tcl " + file("soft.tcl")).status, TCL_OK);
  std::set<std::string> changed, fixed;
  for (const auto& call : mock_calls(file("soft.tcl"))) {
    if (call[0] == "ecoChangeCell") {
      ASSERT_EQ(call.size(), 8u);
      EXPECT_EQ(call[1], "-inst");
      EXPECT_TRUE(call[4] == "DFFPOSX1" || call[4] == "INVX1") << call[4];
      changed.insert(call[2]);
    } else {
      ASSERT_EQ(call, (std::vector<std::string>{"dbSetInstPlacementStatus", call[1], "SoftFixed"}));
      fixed.insert(call[1]);
    }
  }
  std::set<std::string> members(flops.begin(), flops.end());
  members.insert(gates.begin(), gates.end());
  for (const char* n : {"\\u[1]/\\data[3]_reg", "u2/\\data[3]_reg", "u2/\\g[0]"}) members.insert(n);
  EXPECT_EQ(changed, members);
  EXPECT_EQ(fixed, members);

  // Instance groups of the toggled-on modules: every instance once, the box by type.
  std::set<std::string> all = members;
  all.insert("\\u[1]/\\g[0]");
  for (int type = 0; type <= 3; ++type) {
    const Result r = run("save_Innovus_group_instances_toggled_on_modules_tcl -file " + file("t.tcl") + " -grouptype " +
                         std::to_string(type));
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    std::multiset<std::string> seen;
    std::set<std::string> groups, boxed;
    for (const auto& call : mock_calls(file("t.tcl"))) {
      if (call[0] == "createInstGroup") groups.insert(call[1]);
      if (call[0] == "addInstToInstGroup") {
        ASSERT_EQ(call.size(), 3u);
        EXPECT_EQ(groups.count(call[1]), 1u);
        int n = 0;
        Tcl_Obj* list = Tcl_NewStringObj(call[2].c_str(), -1);
        Tcl_IncrRefCount(list);
        Tcl_Obj** items = nullptr;
        ASSERT_EQ(Tcl_ListObjGetElements(nullptr, list, &n, &items), TCL_OK);
        for (int k = 0; k < n; ++k) seen.insert(Tcl_GetString(items[k]));
        Tcl_DecrRefCount(list);
      }
      if (call[0] == innovus_group_box_command(type)) {
        EXPECT_EQ(call.size(), 6u);
        boxed.insert(call[1]);
      }
    }
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), all) << type;
    EXPECT_EQ(seen.size(), all.size());
    EXPECT_EQ(boxed, groups);
  }

  // Cluster bounds: the module and group as one name, width and height third and fourth.
  ASSERT_EQ(run("remove_groups_preplacementBBs").status, TCL_OK);
  ASSERT_EQ(run("save_cellgroups_floorplan " + file("b.tcl")).status, TCL_OK);
  const Calls bounds = mock_calls(file("b.tcl"));
  ASSERT_EQ(bounds.size(), 3u);
  EXPECT_EQ(bounds[0], (std::vector<std::string>{"create_bounds", "-name", "odd_names/g[0] {x}_bound", "-coordinate",
                                                 bounds[0][4], "-type", "soft", "odd_names/g[0] {x}"}));
  // Two columns of flip-flops 12.8 apart: 9.6 + 12.8 wide; two rows two apart plus the cell.
  const std::string coordinate = bounds[0][4];
  double x = 0, y = 0, w = 0, h = 0;
  ASSERT_EQ(sscanf(coordinate.c_str(), "%lf %lf %lf %lf", &x, &y, &w, &h), 4) << coordinate;
  EXPECT_DOUBLE_EQ(w, 22.4);
  EXPECT_DOUBLE_EQ(h, 50.0);
  EXPECT_EQ(bounds[2][7], "leaf/$a");
}

TEST_F(CellGroupWritersTest, TierAndPartitionScriptsChangeCellsByTier) {
  // Golden texts of the two-tier scripts: a partition-1 cell is pre-placed in the second tier
  // only; the others get their base cell.
  hashref flop, gate;
  ASSERT_TRUE(design[0].components.find("odd_names/\\q\"t", flop));
  ASSERT_TRUE(design[0].components.find("leaf/\\g[0]", gate));
  const std::string base = file("tiers");
  ASSERT_EQ(save3DInnovuspartitioningtcl(base, 0, [&](hashref c) { return c == flop || c == gate ? 1 : 0; }), 0);
  const Calls eco = mock_calls(base + ".ecochangecells"), t0 = mock_calls(base + ".tiereco0"),
              t1 = mock_calls(base + ".tiereco1");
  EXPECT_EQ(eco.size(), 10u);
  EXPECT_EQ(t0.size(), 12u);
  for (const auto& call : eco) {
    EXPECT_NE(call[2], "\\q\"t");
    EXPECT_TRUE(call[4] == "DFFPOSX1" || call[4] == "INVX1") << call[4];  // no "_" in these cells
  }
  std::set<std::string> one;
  for (size_t k = 0; k < t0.size(); ++k) {
    EXPECT_EQ(t0[k][1], t1[k][1]);
    EXPECT_NE(t0[k][2], t1[k][2]);
    if (t0[k][2] == "1") one.insert(t0[k][1]);
  }
  EXPECT_EQ(one, (std::set<std::string>{"\\q\"t", "\\u[1]/\\g[0]"}));
  const std::string golden = read_file(base + ".tiereco1");
  EXPECT_NE(golden.find("dbSetIsInstPreplaced {u2/\\g[0]} 1\n"), std::string::npos) << golden;
  EXPECT_NE(golden.find("dbSetIsInstPreplaced {\\q\"t} 0\n"), std::string::npos) << golden;
  EXPECT_EQ(base_cell_name("NAND2_X1"), "NAND2");
  EXPECT_EQ(base_cell_name("INVX1"), "INVX1");

  // Tier 1 alone gets cell changes.
  init_componenttierhash(design[0].components.bucketcount());
  componenttierhash[flop] = 1;
  ASSERT_EQ(save3DInnovustierassignmenttcl(file("tier.tcl"), 0), 0);
  EXPECT_EQ(read_file(file("tier.tcl")), "ecoChangeCell -inst {\\q\"t} -cell {DFFPOSX1}\n");
  clear_componenttierhash();
  EXPECT_EQ(save3DInnovustierassignmenttcl("/nonexistent/dir/t.tcl", 0), -1);
}

TEST_F(CellGroupWritersTest, BracedWordsReadBackAsTheName) {
  // Names braced as they are must read back unchanged; those braces cannot hold take the list
  // quoting, which stays one word.
  const std::vector<std::string> names = {"u1/x",        "\\u1._33891_", "a\\\\b",  "\\q\"t",    "$a [b] c;d",
                                          "#top\\x",     "a\\",          "a\\\\",   "a\\\nb",   "a{b}",
                                          "a}b{",         "\\{",          "x\\ y",   "",          "tab\\\t"};
  for (const std::string& name : names) {
    const std::string word = tcl_braced_word(name);
    int count = 0;
    const char** items = nullptr;
    ASSERT_EQ(Tcl_SplitList(nullptr, word.c_str(), &count, &items), TCL_OK) << word;
    ASSERT_EQ(count, 1) << word;
    EXPECT_EQ(std::string(items[0]), name) << word;
    Tcl_Free(reinterpret_cast<char*>(items));
    if (word.front() == '{' && word.back() == '}' && name.find_first_of("{}") == std::string::npos &&
        name.find('\\') != std::string::npos) {
      EXPECT_EQ(word, tcl_list_element(name)) << name;  // the same braces the list quoting gives
    }
  }
  EXPECT_EQ(tcl_braced_word("\\u1._33891_"), "{\\u1._33891_}");
  EXPECT_EQ(tcl_braced_word("a\\"), tcl_list_element("a\\"));
}

TEST_F(CellGroupWritersTest, TopLevelClusterScriptsGroupTheirCells) {
  make_groups();
  hashref a, b;
  ASSERT_TRUE(design[0].components.find("odd_names/\\inv$1", a));
  ASSERT_TRUE(design[0].components.find("leaf2/\\g[0]", b));
  mlclusters[0].clear();
  mlclusters_record one;
  one.name = "MLC 0";
  one.members.push_back(mlobject{MLOBJECT_COMPONENT, {a.bucket, a.slot, 0}});
  one.x = 1, one.y = 2, one.width = 3, one.height = 4;
  mlclusters_record two;
  two.name = "MLC1";
  two.members.push_back(mlobject{MLOBJECT_COMPONENT, {b.bucket, b.slot, 0}});
  two.members.push_back(mlobject{MLOBJECT_MLCLUSTER, {0, 0, 0}});
  mlclusters_record empty;
  empty.name = "MLC2";
  mlclusters[0] = {one, two, empty};
  mlclusterslevels[0] = {3};
  ASSERT_EQ(saveInnovusgroupinstancestoplevelmlclusterstcl(INNOVUS_FENCE, 0, file("ml.tcl"), "net", 0), 0);
  const Calls fence = mock_calls(file("ml.tcl"));
  ASSERT_EQ(fence.size(), 8u);
  EXPECT_EQ(fence[0], (std::vector<std::string>{"createInstGroup", "MLC 0"}));
  EXPECT_EQ(fence[2], (std::vector<std::string>{"addInstToInstGroup", "MLC 0", " {\\inv$1} "}));
  EXPECT_EQ(fence[3], (std::vector<std::string>{"createFence", "MLC 0", "1.000", "2.000", "4.000", "6.000"}));
  EXPECT_EQ(fence[6][2], " {u2/\\g[0]} {\\inv$1} ");
  ASSERT_EQ(saveInnovusgroupinstancestoplevelmlclusterstcl(-1, 1, file("h.tcl"), "part", 0), 0);
  const Calls hierarchy = mock_calls(file("h.tcl"));
  ASSERT_EQ(hierarchy.size(), 7u);
  EXPECT_EQ(hierarchy[5], (std::vector<std::string>{"createLogicHierarchy", "-commit", "-cell", "Module_MLC1",
                                                    "-newHinst", "Module_MLC1", "-objects", "MLC1 {MLC 0} "}));
  EXPECT_EQ(hierarchy[6], (std::vector<std::string>{"saveNetlist", "part.v"}));
  // Two levels with a box type: refused, nothing written, unless the hierarchy is asked for.
  mlclusterslevels[0] = {1, 3};
  const std::string refused = file("refused.tcl");
  EXPECT_EQ(saveInnovusgroupinstancestoplevelmlclusterstcl(INNOVUS_FENCE, 0, refused, "net", 0), -1);
  EXPECT_FALSE(std::filesystem::exists(refused));
  EXPECT_EQ(saveInnovusgroupinstancestoplevelmlclusterstcl(INNOVUS_FENCE, 1, refused, "net", 0), 0);
  EXPECT_EQ(read_file(refused).find("createFence"), std::string::npos);
}

TEST_F(CellGroupWritersTest, SaveCommandsRefuseWithoutWritingAnything) {
  const std::string out = file("out.tcl");
  struct Case {
    std::string command;
    std::string error;  // empty: the usage answer
  } before[] = {
      {"save_cellgroups " + out, "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups."},
      {"save_cellgroups_parameters " + out,
       "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Parameters!"},
      {"save_cellgroups_report_file " + out,
       "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Report."},
      {"save_cellgroups_components_list " + out,
       "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Components List!"},
      {"save_cellgroups_components_Innovus_softfix_tcl " + out,
       "ERROR: No Cell Groups exist in the Design. Cannot Save Cell Groups Components List!"},
      {"save_cellgroups_placement " + out,
       "ERROR: No Component Placement Data Exists For the Current Flow Step! Cannot Save Group Placement."},
  };
  for (const Case& c : before) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // The bounds script has no group test: without groups it is the headers alone.
  const Result bounds = run("save_cellgroups_floorplan " + file("b.tcl"));
  EXPECT_EQ(bounds.status, TCL_OK);
  EXPECT_EQ(body(read_file(file("b.tcl")), true), "");
  make_groups();
  const Case cases[] = {
      {"save_cellgroups " + out + " -level0only", ""},
      {"save_cellgroups -level0only", ""},
      {"save_cellgroups -file.tcl", ""},
      {"save_cellgroups a b c", ""},
      {"save_cellgroups_parameters", ""},
      {"save_cellgroups_SDP a b", ""},
      {"save_cellgroups /nonexistent/x.tcl",
       "WARNING: Unable to create file /nonexistent/x.tcl, to output the Cell Groups."},
      {"save_cellgroups_SDP /nonexistent/x.sdp",
       "WARNING: Unable to create file /nonexistent/x.sdp, to output the Cell Group Placement in SDP Format."},
      {"save_cellgroups_parameters /nonexistent/x.tcl",
       "WARNING: Unable to create file /nonexistent/x.tcl, to output the Cell Group Parameters."},
      {"save_cellgroups_report_file /nonexistent/x.rpt",
       "WARNING: Unable to create file /nonexistent/x.rpt, to output the Cell Group Clustering Report."},
      {"save_cellgroups_components_list /nonexistent/x.txt",
       "WARNING: Unable to create file /nonexistent/x.txt, to output the Cell Groups Components List."},
      {"save_cellgroups_components_Innovus_softfix_tcl /nonexistent/x.tcl",
       "WARNING: Unable to create file /nonexistent/x.tcl, to output the Cell Groups Components List."},
      {"save_cellgroups_floorplan /nonexistent/x.tcl",
       "WARNING: Unable to create file /nonexistent/x.tcl, to output the Cell Groups Floorplan."},
      {"save_Innovus_group_instances_toggled_on_modules_tcl -file " + out + " -grouptype 4",
       "ERROR: Group Instances type must be 0 (Guide), 1 (Fence), 2 (Region) or 3 (Soft Guide)!"},
      {"save_Innovus_group_instances_toggled_on_modules_tcl -file " + out + " -grouptype -1",
       "ERROR: Group Instances type must be 0 (Guide), 1 (Fence), 2 (Region) or 3 (Soft Guide)!"},
      {"save_Innovus_group_instances_toggled_on_modules_tcl -file " + out + " -grouptype x",
       "ERROR: TCL Error reading grouptype parameter"},
      {"save_Innovus_group_instances_toggled_on_modules_tcl -grouptype 1 -file", ""},
      {"save_Innovus_group_instances_toggled_on_modules_tcl -file /nonexistent/x.tcl -grouptype 1",
       "WARNING: Unable to create file /nonexistent/x.tcl, to output the Innovus Group Instances List."},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    if (!c.error.empty()) {
      EXPECT_NE(r.out.find(c.error), std::string::npos) << c.command << r.out;
      // A file that cannot be made is the reason the command gives, not only a line it prints.
      if (c.error.rfind("WARNING: Unable to create file", 0) == 0) {
        EXPECT_EQ(result(), c.error) << c.command;
      }
    } else {
      EXPECT_TRUE(result().find("wrong # args") != std::string::npos ||
                  r.out.find("Unknown switch") != std::string::npos)
          << c.command << result() << r.out;
    }
    EXPECT_EQ(r.out.find("Complete"), std::string::npos) << c.command;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
  // No rows: the SDP refusal comes before anything else.
  design[0].rows.swap(saved_rows_);
  const Result r = run("save_cellgroups_SDP " + out);
  design[0].rows.swap(saved_rows_);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Core Rows do not exist in the Design. Cannot Save Cell Groups SDP File."),
            std::string::npos);
  // The groups are as they were.
  EXPECT_EQ(get_total_cellgroups(0), 4u);
}

}  // namespace

namespace {

// aes_core's groups through their scripts, the SDP file and a design directory.
class RealCellGroupWriters : public CellGroupSession {
 protected:
  std::string listing() {
    std::ostringstream o;
    for_each_placeable_module(0, [&](hashref m, plmodule_record& r) {
      for (const cellgroup_record& g : r.cellgroups) {
        o << design[0].modules.name(m) << '|' << g.level << '|' << g.name << '|' << g.rows << ' ' << g.columns << ' '
          << g.originx << ' ' << g.originy << ' ' << g.xstride << ' ' << g.ystride << "|rel";
        for (uint64_t x : g.relatives) o << ' ' << x;
        for (hashref c : g.members) o << '|' << design[0].components.name(c);
        o << '\n';
      }
    });
    return o.str();
  }
};

TEST_F(RealCellGroupWriters, AesCoreGroupsComeBackFromTheirScriptsTheSdpFileAndADesignDirectory) {
  const std::string dir = shared_data_dir();
  const std::string netlist = dir + "/tau2015/aes_core/aes_core.v";
  if (dir.empty() || !file_exists(netlist) || !program_on_path("python3")) GTEST_SKIP() << "aes_core or python3 absent";
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  ASSERT_EQ(load_file(netlist).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(create_placement_rows(0), 0);
  ASSERT_EQ(run("set_groupsmaxsize 32").status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  ASSERT_GT(get_total_cellgroups(0), get_total_level0_cellgroups(0));

  // Every cluster in columns of the widest cell plus a site, one sub-row per group.
  const double sw = plsite.width;
  std::string sdpargs;
  const hashref top = design[0].topmodule;
  const std::vector<cellgroup_record> groups = plmodule(0, top).cellgroups;
  std::vector<std::string> commands;
  int subrow = 0;
  std::function<void(uint64_t, int, double)> lay = [&](uint64_t g, int C, double stride) {
    const cellgroup_record& c = groups[g];
    const int R = int((c.members.size() + size_t(C) - 1) / size_t(C));
    commands.push_back("set_group_parameters -module " + design[0].modules.name(top) + " -groupid " +
                       std::to_string(g + 1) + " -R " + std::to_string(R) + " -C " + std::to_string(C) + " -origin {" +
                       std::to_string(8 * sw) + " " + std::to_string(subrow++) + "} -strides {" +
                       std::to_string(stride) + " 1}");
    std::string name;
    for (size_t k = 0; k < c.members.size(); ++k) {
      ASSERT_EQ(get_component_flat_module_hierarchy_name(c.members[k], name, 0), 1);
      const hashref lc = design[0].components[c.members[k]].libcell;
      sdpargs += " '" + name + "=" + std::to_string(get_libcell(lc.bucket, lc.slot)->width) + "@" +
                 std::to_string(double(k % size_t(C)) * stride) + "'";
    }
    for (uint64_t r : c.relatives) lay(r, C, stride);
  };
  for (uint64_t g = 0; g < groups.size(); ++g) {
    if (groups[g].level != 0) continue;
    std::vector<hashref> cells;
    get_cluster_cells(g, top, cells, 0);
    double widest = 0;
    for (hashref c : cells) {
      const hashref lc = design[0].components[c].libcell;
      widest = std::max(widest, get_libcell(lc.bucket, lc.slot)->width);
    }
    subrow = 0;
    lay(g, int(std::min<size_t>(8, groups[g].members.size())), sw * std::ceil(widest / sw) + sw);
  }
  for (const std::string& c : commands) ASSERT_EQ(run(c).status, TCL_OK) << c;
  const std::string before = listing();
  const std::string g = scratch_.file("g.tcl"), p = scratch_.file("p.tcl"), s = scratch_.file("s.sdp");
  ASSERT_EQ(run("save_cellgroups " + g).status, TCL_OK);
  ASSERT_EQ(run("save_cellgroups_parameters " + p).status, TCL_OK);
  ASSERT_EQ(run("save_cellgroups_SDP " + s).status, TCL_OK);
  const std::string check = "python3 " TALVO_SOURCE_DIR "/tests/tools/sdp_positions.py '" + s + "' " +
                            std::to_string(sw) + sdpargs + " > '" + scratch_.file("sdp.txt") + "' 2>&1";
  EXPECT_EQ(std::system(check.c_str()), 0) << read_file(scratch_.file("sdp.txt"));

  ASSERT_EQ(run("remove_cellgroups").status, TCL_OK);
  const Result back = run("source " + g);
  ASSERT_EQ(back.status, TCL_OK);
  EXPECT_NE(back.out.find("INFO: Stored Groups Verified OK."), std::string::npos);
  ASSERT_EQ(run("source " + p).status, TCL_OK);
  EXPECT_EQ(listing(), before);

  // A design directory keeps them.
  const std::string saved = scratch_.file("aes");
  const Result r = run("save_design " + saved);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* f : {"cellgroups.4", "cellgroups.4.parameters", "cellgroups.4.placement"})
    EXPECT_TRUE(file_exists(saved + "/" + f)) << f;
  run("remove_cellgroups");
  clear_design_and_library();
  const Result l = run("load_design " + saved);
  ASSERT_EQ(l.status, TCL_OK) << l.out.substr(l.out.size() > 3000 ? l.out.size() - 3000 : 0);
  EXPECT_EQ(listing(), before);
}

}  // namespace
