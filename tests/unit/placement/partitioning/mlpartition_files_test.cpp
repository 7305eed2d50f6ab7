// Mlpartitions made by hand, saved as scripts and loaded again, reported, edited and turned
// into mlclusters, over a small netlist, with the refusals that leave them as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../clusters/cluster_fixtures.h"
#include "../quadratic/qp_fixture.h"
#include "netlist/design/fptree.h"
#include "partition_fixtures.h"
#include "placement/clustering/mlcluster_editing.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/partitioning/mlpartition_files.h"
#include "placement/partitioning/mlpartitions.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

namespace {

class MLPartitionFiles : public QPSession {
 protected:
  void TearDown() override {
    for (int fs = 0; fs < FLOWSTEPNUM; ++fs) clear_test_graph(fs);
    clear_test_clusters(0);
    currentflowstep = 0;
    QPSession::TearDown();
  }
  // U1 (or the name given) drives U2..U5, U5 drives U6; ports a and y.
  void load_six(const std::string& first = "U1") {
    std::string v = "module top (a, y);\n input a;\n output y;\n wire n, m;\n INV_X1 " + first + " (.A(a), .ZN(n));\n";
    for (int i = 2; i <= 5; ++i) v += " INV_X1 U" + std::to_string(i) + " (.A(n), .ZN(" + (i == 5 ? "m" : "") + "));\n";
    v += " INV_X1 U6 (.A(m), .ZN(y));\n";
    load_on_core(v + "endmodule\n");
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  }
  // MLP0 {U1 a}, MLP1 {U2 U3}, MLP2 {U4}, MLP3 {U5 U6}.
  void four_by_hand() {
    for (const char* members : {"{top/U1 (component) top/a (IO)}", "{top/U2 (component) top/U3 (component)}",
                                "{top/U4 (component)}", "{top/U5 (component) top/U6 (component)}"})
      ASSERT_EQ(run(std::string("create_mlpartition ") + members).status, TCL_OK) << members;
  }
  std::map<std::string, std::string> membership() {
    std::map<std::string, std::string> m;
    for (int i = 1; i <= 6; ++i) {
      const std::string c = "top/U" + std::to_string(i);
      m[c] = run("report_component_mlpartition " + c).out;
    }
    return m;
  }
  void expect_refused(const std::string& command, const std::string& message) {
    const size_t before = mlpartitions[0].size();
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_NE((r.out + result()).find(message), std::string::npos) << command << "\n" << r.out << result();
    EXPECT_EQ(mlpartitions[0].size(), before) << command;
  }
};

TEST_F(MLPartitionFiles, CreateInIndexOrderAndRefusals) {
  expect_refused("create_mlpartition {top/U1 (component)}", "ERROR: No Design Information Loaded");
  load_six();
  four_by_hand();
  EXPECT_EQ(result_of("get_partitions"), "MLP0 MLP1 MLP2 MLP3");
  EXPECT_NE(run("report_component_mlpartition top/U6").out.find("belongs to partition 3"), std::string::npos);
  const double cell = mlpartitions[0][2].area;
  EXPECT_GT(cell, 0);
  EXPECT_NEAR(mlpartitions[0][1].area, 2 * cell, 1e-9);
  EXPECT_EQ(mlpartitions[0][0].types, (std::vector<int>{MLOBJECT_COMPONENT, MLOBJECT_PORT}));
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"create_mlpartition -name MLP3 {top/U1 (component)}",
       "ERROR: Invalid Multi-Level Partition Index, was Expecting Multi-Level Partition 4!"},
      {"create_mlpartition -name XLP4 {top/U1 (component)}", "must be of the form MLP<index>"},
      {"create_mlpartition {top/zz (component)}", "ERROR: Specified Cell Name top/zz does not exist!"},
      {"create_mlpartition {top/U1 (component)}", "ERROR: Specified Cell Name top/U1 is already assigned"},
      {"create_mlpartition {top/a (IO)}", "ERROR: Specified Topmodule Name top/a is already assigned"},
      {"create_mlpartition {top/q (IO)}", "ERROR: Specified Topmodule port Name top/q does not exist!"},
      {"create_mlpartition {top/U1 (foo)}", "ERROR: Invalid Cell Type (foo)"},
      {"create_mlpartition {ML (mlcluster)}", "ERROR: Specified Multi-Level Cluster 0 does not exist!"},
      {"create_mlpartition {top/U1}", "ERROR: TCL Error reading Cell Type"},
      {"create_mlpartition \"{top/U1 (component)\"", "ERROR: TCL Error reading Multi-Level Partition Members."},
      {"create_mlpartition -aspectratio 0 {top/U1 (component)}", "Aspect Ratio"},
      {"create_mlpartition -height -2 {top/U1 (component)}", "ERROR: Invalid, or Unspecified Multi-Level Partition Height"},
      {"create_mlpartition -width x {top/U1 (component)}", "ERROR: TCL Error reading -width argument"},
      {"create_mlpartition -height 1 -width 1 -aspectratio 1 {top/U1 (component)}", "Only two of them"},
      {"create_mlpartition -height 1 {top/U1 (component)} extra", "wrong # args"},
  };
  for (const auto& c : cases) expect_refused(c.command, c.message);
  // A failed member later in the list leaves nothing of the earlier ones behind.
  run("remove_mlpartitions");
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  expect_refused("create_mlpartition {top/U1 (component) top/zz (component)}", "does not exist");
  EXPECT_FALSE(mlpartitions_exist(0));
  // A member named twice in one list, by name or once more through an mlcluster, and a port
  // named twice: the cell would count its area once per naming.
  ASSERT_EQ(run("create_mlcluster {top/U2 (component) top/U3 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  for (const char* list : {"{top/U1 (component) top/U1 (component)}", "{top/U1 (component) top/U4 (component) top/U1 (component)}",
                           "{MLC0 (mlcluster) top/U3 (component)}", "{top/a (IO) top/U1 (component) top/a (IO)}"})
    expect_refused(std::string("create_mlpartition ") + list, "is named more than once! Cannot Create Multi-Level Partition.");
  EXPECT_FALSE(mlpartitions_exist(0));
  run("remove_mlclusters");
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  EXPECT_EQ(run("create_mlpartition {top/U1 (component)}").status, TCL_OK);
  EXPECT_EQ(result_of("get_partitions"), "MLP0");
  // A lookup of another shape than the level's is not made afresh under the mlpartitions there are.
  mlpartitionslookuphash[0].emplace_back();
  expect_refused("create_mlpartition {top/U2 (component)}", "over other mlobjects!");
}

TEST_F(MLPartitionFiles, AnMlclusterGivesItsCells) {
  load_six();
  ASSERT_EQ(run("create_mlcluster {top/U2 (component) top/U3 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(run("create_mlpartition {MLC0 (mlcluster) top/U4 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(mlpartitions[0].size(), 1u);
  EXPECT_EQ(mlpartitions[0][0].types, (std::vector<int>(3, MLOBJECT_COMPONENT)));
  EXPECT_EQ(get_mlpartition_member_name(0, 0, 0), "top/U2");
  EXPECT_EQ(get_mlpartition_member_name(0, 2, 0), "top/U4");
  expect_refused("create_mlpartition {MLC0 (mlcluster)}", "ERROR: Specified Cell Name top/U2 is already assigned");
  expect_refused("create_mlpartition {MLC9 (mlcluster)}", "ERROR: Specified Multi-Level Cluster 9 does not exist!");
}

// Where the graph has parted from the members all the same (an engine edit that no command
// followed: MLC0's cells U2 and U3 are level-1 mlobjects the graph does not hold), the run stops
// at the first mlobject it cannot find, with its ERROR line and the error status, and leaves no
// mlpartitions and the graph's levels behind: through the cut count of the levels run, and
// through the k-way pass of the direct run, which counts no cut.
TEST_F(MLPartitionFiles, RunStopsWhereTheGraphHasPartedFromTheMembers) {
  load_six();
  ASSERT_EQ(run("create_mlcluster {top/U2 (component) top/U3 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(run("create_mlcluster {top/U4 (component) top/U5 (component)}").status, TCL_OK) << result();
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(mlobjects_levels(0), 2);
  empty_mlcluster(0, 0);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"mlpartition -partitions 2", "ERROR: Unable to located mlobject top/U"},
      {"mlpartition -partitions 2 -toplevelonly -performance",
       "ERROR: Inserting mlobjects into mlobjectkwaypartlist FAILED due to mlobjectsCCslookuphash inconsistency "
       "(top/U"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_FALSE(mlpartitions_exist(0)) << c.command << "\n" << r.out;
    EXPECT_EQ(mlobjects_levels(0), 2) << c.command;
  }
}

TEST_F(MLPartitionFiles, BoxesFromTheGivenSizes) {
  load_six();
  const double r = coreareax[0] / coreareay[0];
  // A box-sized area instead of the one cell's.
  ASSERT_EQ(run("create_mlpartition {top/U1 (component)}").status, TCL_OK);
  mlpartitions[0][0].area = 800;
  set_mlpartition_box(mlpartitions[0][0], 0);
  EXPECT_NEAR(mlpartitions[0][0].width / mlpartitions[0][0].height, r, 1e-9);
  ASSERT_EQ(run("eco_reshape_mlpartition -name MLP0 -aspectratio 2").status, TCL_OK);
  EXPECT_NEAR(mlpartitions[0][0].height, 20, 1e-9);
  EXPECT_NEAR(mlpartitions[0][0].width, 40, 1e-9);
  ASSERT_EQ(run("eco_reshape_mlpartition MLP0 -height 10 -width 3").status, TCL_OK);
  EXPECT_NEAR(mlpartitions[0][0].height, 10, 1e-9);
  EXPECT_NEAR(mlpartitions[0][0].width, 10 * r, 1e-9);
  ASSERT_EQ(run("eco_reshape_mlpartitions_to_core_aspect").status, TCL_OK);
  EXPECT_NEAR(mlpartitions[0][0].height, std::sqrt(800 / r), 1e-9);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"eco_reshape_mlpartition -name MLP9", "ERROR: Invalid Multi-Level Partition Index, was Expecting Multi-Level "
                                             "Partition index lower than 1!"},
      {"eco_reshape_mlpartition -name MLC0", "must be of the form MLP<index>"},
      {"eco_reshape_mlpartition -name MLP0 -aspectratio 0", "aspectratio!"},
      {"eco_reshape_mlpartition -name MLP0 -aspectratio x", "ERROR: TCL Error reading -aspectratio argument"},
      {"eco_reshape_mlpartition -name MLP0 -height", "wrong # args"},
  };
  const double h = mlpartitions[0][0].height;
  for (const auto& c : cases) expect_refused(c.command, c.message);
  EXPECT_EQ(mlpartitions[0][0].height, h);
}

TEST_F(MLPartitionFiles, SavedScriptLoadsTheSameMembership) {
  load_six();
  expect_refused("save_mlpartitions " + scratch_.file("none.tcl"),
                 "INFO: There is nothing to save! Multi-level Partitions Uninitialised!");
  EXPECT_FALSE(file_exists(scratch_.file("none.tcl")));
  four_by_hand();
  const auto before = membership();
  const std::string file = scratch_.file("p.tcl");
  ASSERT_EQ(run("save_mlpartitions " + file).status, TCL_OK);
  const std::string text = read_file(file);
  // A copy: the records go with remove_mlpartitions below.
  const mlpartitions_record p0 = mlpartitions[0][0];
  EXPECT_NE(text.find(formatted_text("create_mlpartition -name MLP0 -height %lf -width %lf {top/U1 (component) top/a "
                                     "(IO)}\n# area = %.3f\n",
                                     p0.height, p0.width, p0.area)),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("set_mlkwaypartition_heap_size_strategy 1 \n"), std::string::npos);
  EXPECT_NE(text.find("### - IO                                           ###\n"), std::string::npos);
  // Into a directory that is not there: an error, and the saved script stays as it was.
  expect_refused("save_mlpartitions " + scratch_.file("no/p.tcl"), "ERROR: Unable to create requested file");
  ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  const Result r = run("load_mlpartitions " + file);
  ASSERT_EQ(r.status, TCL_OK) << r.out << result();
  EXPECT_EQ(membership(), before);
  EXPECT_NEAR(mlpartitions[0][0].height, p0.height, 1e-6);
  // Loading on top of mlpartitions stops at the first line's name.
  EXPECT_EQ(run("load_mlpartitions " + file).status, TCL_ERROR);
  EXPECT_EQ(mlpartitions[0].size(), 4u);
  EXPECT_EQ(read_file(file), text);
}

// A partition file refused at its last line leaves the partitioning level where it was (a run
// that stopped short leaves its level with no mlpartitions; the file's first line would restart
// them at level 0).
TEST_F(MLPartitionFiles, ARefusedFileLeavesThePartitioningLevel) {
  load_six();
  four_by_hand();
  const std::string file = scratch_.file("p.tcl");
  ASSERT_EQ(run("save_mlpartitions " + file).status, TCL_OK);
  const std::string bad = scratch_.file("bad.tcl");
  {
    std::ofstream f(bad);
    f << read_file(file) << "create_mlpartition {top/zz (component)}\n";
  }
  ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  mlobjectsmlpartitioninglevel[0] = 1;
  const Result r = run("load_mlpartitions " + bad);
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_TRUE(mlpartitions[0].empty());
  EXPECT_EQ(mlobjectsmlpartitioninglevel[0], 1);
  mlobjectsmlpartitioninglevel[0] = 0;
}

TEST_F(MLPartitionFiles, EscapedNamesAreWrittenSoTheyReadBack) {
  load_six("\\u[1] ");
  std::string escaped;
  design[0].components.for_each([&](hashref, const auto& s) {
    if (s.name.find('\\') != std::string::npos) escaped = s.name;
  });
  ASSERT_EQ(escaped, "top/\\u[1]");
  ASSERT_EQ(run("create_mlpartition {" + mlpartition_member_word(escaped) + " (component) top/U2 (component)}").status,
            TCL_OK);
  EXPECT_EQ(mlpartition_member_word("top/{x y}"), "{top/{x y}}");
  const std::string file = scratch_.file("e.tcl");
  ASSERT_EQ(run("save_mlpartitions " + file).status, TCL_OK);
  EXPECT_NE(read_file(file).find("{top/\\\\u\\[1\\] (component) top/U2 (component)}"), std::string::npos)
      << read_file(file);
  ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(run("load_mlpartitions " + file).status, TCL_OK) << result();
  ASSERT_EQ(mlpartitions[0].size(), 1u);
  EXPECT_EQ(get_mlpartition_member_name(0, 0, 0), escaped);
}

TEST_F(MLPartitionFiles, ReportIntoAFileNamedWithTclCharacters) {
  load_six();
  expect_refused("report_mlpartitions -file x", "ERROR: Multi-Level Partitions do not exist!");
  four_by_hand();
  const std::string file = scratch_.file("a b[1];.txt");
  const Result r = run("report_mlpartitions -file {" + file + "}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::string text = read_file(file);
  EXPECT_NE(text.find("Mlpartitions contents at level 0"), std::string::npos) << text;
  EXPECT_NE(text.find("top/U6"), std::string::npos);
  EXPECT_EQ(run("report_mlpartitions -file").status, TCL_ERROR);
}

TEST_F(MLPartitionFiles, StatisticsAndDetail) {
  load_six();
  four_by_hand();
  for (int i = 0; i < 4; ++i) mlpartitions[0][size_t(i)].area = 10.0 * (i + 1);
  Result r = run("report_mlpartitions_stats");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (const char* v : {"10.000", "25.000", "12.910", "40.000", "INFO: Nets Based Multi-Level Partitions Cutsize",
                        "INFO: Multi-Level Partitions Cutsize"})
    EXPECT_NE(r.out.find(v), std::string::npos) << v << "\n" << r.out;
  EXPECT_EQ(run("report_mlpartitions_hierarchy_stats").out, r.out);
  r = run("report_mlpartition 0");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("Multi-Level Cluster Index: 0, Name: MLP0, Number of Members: 2, Area: 10.000um^2"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Member is Component, Component top/U1\nMember is Topmodule port, Component top/a\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Multi-Level Partition Index: 0, Total Cells: 2\ntop/U1, top/a\n"), std::string::npos);
  for (const char* bad : {"report_mlpartition 4", "report_mlpartition -1"})
    expect_refused(bad, "ERROR: Invalid Multi-Level Cluster Index. Must be between 0 and 3.");
  expect_refused("report_mlpartition x", "ERROR: TCL Error reading mlpartitionindex argument");
  // One mlpartition: no deviation to divide out.
  ASSERT_EQ(run("eco_merge_mlpartitions 1 0").status, TCL_OK);
  ASSERT_EQ(run("eco_merge_mlpartitions 1 0").status, TCL_OK);
  ASSERT_EQ(run("eco_merge_mlpartitions 1 0").status, TCL_OK);
  r = run("report_mlpartitions_stats");
  EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("0.000"), std::string::npos);
}

TEST_F(MLPartitionFiles, Histograms) {
  expect_refused("report_mlpartitions_members_histogram -intervals 2",
                 "ERROR: Multi-Level Partitions do NOT exist! You must Create Multi-Level Partitions");
  load_six();
  four_by_hand();
  // Five mlpartitions of 1..5 members.
  mlpartitions[0].resize(5);
  for (uint64_t i = 0; i < 5; ++i) {
    mlpartitions[0][i].members.assign(i + 1, mlobject_id_record{});
    mlpartitions[0][i].types.assign(i + 1, MLOBJECT_COMPONENT);
  }
  const std::string saved = temp_output_directory();
  choose_temp_output_directory(scratch_.file(""));
  Result r = run("report_mlpartitions_members_histogram -intervals 2");
  choose_temp_output_directory(saved);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("||" + std::string(46, '#') + std::string(24, ' ') + "     | (02) (0.000 - 2.000)"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("||" + std::string(70, '#') + "     | (03) (2.000 - 4.000)"), std::string::npos);
  EXPECT_EQ(read_file(scratch_.file("uniform.dat")), "[0.0,2.0) 2\n[2.0,4.0) 3\n");
  EXPECT_NE(read_file(scratch_.file("gnuplot_script.gnu")).find("set xlabel 'Number of members'"), std::string::npos);
  for (const char* bad : {"report_mlpartitions_areas_histogram 5 -intervals", "report_mlpartitions_areas_histogram -intervals 0",
                          "report_mlpartitions_areas_histogram -intervals x"})
    expect_refused(bad, "ERROR: TCL Error reading intervals argument");
  choose_temp_output_directory(scratch_.file(""));
  r = run("report_mlpartitions_areas_histogram 5 8");
  choose_temp_output_directory(saved);
  ASSERT_EQ(r.status, TCL_OK);
  size_t bars = 0;
  for (size_t at = r.out.find("\n||"); at != std::string::npos; at = r.out.find("\n||", at + 1)) ++bars;
  EXPECT_EQ(bars, 5u) << r.out;
}

TEST_F(MLPartitionFiles, DissolveAndMerge) {
  load_six();
  four_by_hand();
  const double w1 = mlpartitions[0][1].width, h1 = mlpartitions[0][1].height;
  const double area = mlpartitions[0][1].area + mlpartitions[0][3].area;
  ASSERT_EQ(run("eco_merge_mlpartitions 3 1").status, TCL_OK);
  ASSERT_EQ(mlpartitions[0].size(), 3u);
  EXPECT_EQ(mlpartitions[0][1].count(), 4u);
  EXPECT_NEAR(mlpartitions[0][1].area, area, 1e-9);
  EXPECT_NEAR(mlpartitions[0][1].width / mlpartitions[0][1].height, w1 / h1, 1e-9);
  EXPECT_NE(run("report_component_mlpartition top/U6").out.find("belongs to partition 1"), std::string::npos);
  // Back to four, then MLP1 dissolved: its cells in none, MLP2's now at index 1.
  run("remove_mlpartitions");
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  four_by_hand();
  ASSERT_EQ(run("eco_flatten_mlpartition 1").status, TCL_OK);
  EXPECT_EQ(result_of("get_partitions"), "MLP0 MLP2 MLP3");
  EXPECT_NE(run("report_component_mlpartition top/U2").out.find("belongs to partition -1"), std::string::npos);
  EXPECT_NE(run("report_component_mlpartition top/U4").out.find("belongs to partition 1"), std::string::npos);
  // The saved script names them by index, so that it loads again.
  const std::string file = scratch_.file("d.tcl");
  ASSERT_EQ(run("save_mlpartitions " + file).status, TCL_OK);
  EXPECT_NE(read_file(file).find("create_mlpartition -name MLP2 -height"), std::string::npos);
  EXPECT_EQ(read_file(file).find("-name MLP3"), std::string::npos);
  const auto before = membership();
  run("remove_mlpartitions");
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(run("load_mlpartitions " + file).status, TCL_OK) << result();
  EXPECT_EQ(membership(), before);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"eco_flatten_mlpartition 3", "index lower than 3!"},
      {"eco_flatten_mlpartition -1", "index lower than 3!"},
      {"eco_flatten_mlpartition x", "ERROR: TCL Error reading Multi-Level Partition index"},
      {"eco_merge_mlpartitions 1 1", "into itself"},
      {"eco_merge_mlpartitions 0 7", "index lower than 3!"},
      {"eco_merge_mlpartitions x 1", "ERROR: TCL Error reading Source Multi-Level Partition index"},
      {"eco_merge_mlpartitions 1 y", "ERROR: TCL Error reading Destination Multi-Level Partition index"},
  };
  for (const auto& c : cases) expect_refused(c.command, c.message);
  // A member that is no mlobject refuses the whole edit: the members before it keep their place.
  mlpartitions[0][0].types.push_back(MLOBJECT_MLCLUSTER);
  mlpartitions[0][0].members.push_back(mlobject_id_record{99, 0, 0});
  expect_refused("eco_flatten_mlpartition 0", "ERROR: Mlobject MLC99 does not exists into mlobjectsCCs");
  expect_refused("eco_merge_mlpartitions 0 1", "ERROR: Mlobject MLC99 does not exists into mlobjectsCCs");
  EXPECT_NE(run("report_component_mlpartition top/U1").out.find("belongs to partition 0"), std::string::npos);
}

TEST_F(MLPartitionFiles, ToMlclusters) {
  EXPECT_EQ(run("create_mlclusters_from_mlpartitions").status, TCL_ERROR);
  load_six();
  four_by_hand();
  // A zero-area mlpartition makes no mlcluster and leaves no gap in their numbers.
  mlpartitions[0][1].area = 0;
  const Result r = run("create_mlclusters_from_mlpartitions");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_FALSE(mlpartitions_exist(0));
  ASSERT_EQ(mlclusters[0].size(), 3u);
  for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(mlclusters[0][i].name, "MLC" + std::to_string(i));
  hashref u6, u2;
  ASSERT_TRUE(design[0].components.find("top/U6", u6));
  ASSERT_TRUE(design[0].components.find("top/U2", u2));
  EXPECT_EQ(get_component_level_mlcluster(u6, 0, 0), 2);
  EXPECT_EQ(get_component_level_mlcluster(u2, 0, 0), -1);
  EXPECT_EQ(mlclusters[0][2].members.size(), 2u);
  EXPECT_TRUE(mlobjectsCCs[0].built);
  EXPECT_NE(run("report_component_mlpartition top/U6").out.find("belongs to partition 2"), std::string::npos);
}

// The partitioner reads the sides of the graph its type names: a type set after the graph was
// extracted is refused (nothing made) until the graph is extracted again, for every pair of
// types; the graph's own type runs, and so does a type the command extracts the graph with.
TEST_F(MLPartitionFiles, GraphTypeChangedAfterExtraction) {
  load_six();
  const std::string missing =
      "ERROR: Predecessors information not initialised!\nSet mlobjectsCCtype to 2 or 3 and extract mlobjects_CCs again";
  // made -1: no graph, which the command makes with the chosen type.
  for (int made = -1; made <= 3; ++made)
    for (int chosen = -1; chosen <= 3; ++chosen) {
      const std::string what = "extracted as " + std::to_string(made) + ", then " + std::to_string(chosen);
      mlobjectsCCtype = made;
      ASSERT_EQ(run(made < 0 ? "remove_mlobjectsCCs" : "extract_mlobjects_CCs").status, TCL_OK) << what;
      ASSERT_EQ(mlobjectsCCsaux[0].built, made >= 2) << what;
      ASSERT_EQ(run("set_global_mlplace_mlobjectsCCtype " + std::to_string(chosen)).status, TCL_OK) << what;
      std::string refusal;
      if (made < 0 && chosen < 0)
        refusal = "ERROR: MlobjectsCCs are deactivated";
      else if (made < 0)
        refusal = chosen < 2 ? missing : "";
      else if (made < 2 || chosen < 2)
        refusal = missing;
      else if (made != chosen)
        refusal = "ERROR: MlobjectsCCs were extracted with mlobjectsCCtype " + std::to_string(made) + ", not " +
                  std::to_string(chosen) + "!\nExtract mlobjects_CCs again";
      const Result r = run("mlpartition -partitions 2");
      if (refusal.empty()) {
        EXPECT_EQ(r.status, TCL_OK) << what << "\n" << r.out;
        EXPECT_EQ(mlpartitionssize(0), 2) << what;
        EXPECT_EQ(run("remove_mlpartitions").status, TCL_OK) << what;
      } else {
        EXPECT_EQ(r.status, TCL_ERROR) << what;
        EXPECT_NE(r.out.find(refusal), std::string::npos) << what << "\n" << r.out;
        EXPECT_FALSE(mlpartitions_exist(0)) << what;
      }
    }
  mlobjectsCCtype = 3;
}

TEST_F(MLPartitionFiles, PartitioningCommandRefusals) {
  const std::string six =
      "module top (a, y);\n input a;\n output y;\n wire n, m;\n INV_X1 U1 (.A(a), .ZN(n));\n INV_X1 U2 (.A(n), "
      ".ZN());\n INV_X1 U3 (.A(n), .ZN());\n INV_X1 U4 (.A(n), .ZN());\n INV_X1 U5 (.A(n), .ZN(m));\n INV_X1 U6 "
      "(.A(m), .ZN(y));\nendmodule\n";
  ASSERT_EQ(load_text(six).status, TCL_OK);
  // Nine words: refused before anything is prepared.
  expect_refused("mlpartition -partitions 2 -tool ORVEL -level 0 -effort low -verbose", "wrong # args");
  EXPECT_EQ(fptreesize(), 0u);
  unsetenv("HMETIS_EXECUTABLE_PATH");
  setenv("NODE2VEC_EXECUTABLE_PATH", "/bin/true", 1);
  setenv("KMEANS_EXECUTABLE_PATH", "", 1);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"mlpartition -partitions 2 -effort extreme", "ERROR: TCL Error reading effort value parameter"},
      {"mlpartition -partitions 1", "Multi-Level Partitioning effort type set to normal\nERROR: Invalid partitions number!"},
      {"mlpartition -partitions x", "ERROR: TCL Error reading partitions number parameter"},
      {"mlpartition -partitions 2 -level 1", "ERROR: Level must be lower than 1"},
      {"mlpartition -partitions 2 -level -1", "ERROR: Level must be lower than 1"},
      {"mlpartition -partitions 2 -level 0 -toplevelonly", "Either select level using -level argument"},
      {"mlpartition -partitions 2 -tool hmetis", "ERROR: TCL Error reading tool value parameter"},
      {"mlpartition -partitions 2 -tool hMETIS",
       "Multi-Level Partitioning tool type set to hMETIS\nERROR: Environment variable HMETIS_EXECUTABLE_PATH is not set"},
      {"mlpartition -partitions 2 -tool Nod2Vec_kmeans", "ERROR: Environment variable KMEANS_EXECUTABLE_PATH is not set"},
      {"mlpartition -partitions 2 -tool Node2Vec_kmeans", "ERROR: Environment variable KMEANS_EXECUTABLE_PATH is not set"},
      {"mlpartition -tool ORVEL", "wrong # args"},
  };
  for (const auto& c : cases) expect_refused(c.command, c.message);
  unsetenv("NODE2VEC_EXECUTABLE_PATH");
  unsetenv("KMEANS_EXECUTABLE_PATH");
  // The preparation stays: a floorplan with placed pins and the mlobject connectivity.
  EXPECT_GT(fptreesize(), 0u);
  EXPECT_TRUE(mlobjectsCCs[0].built);
  // More partitions than mlobjects: level 0 refuses and there is no level below it to try. The
  // parameters the run changes are back as they were.
  movablemlobjectsstrategy[0] = 3;
  mlobjectkwaypartheapsizestartegy[0] = 2;
  mlobjectkwaypartgaincalculationtype[0] = 1;
  const Result r = run("mlpartition -partitions 100 -toplevelonly");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_NE(r.out.find("ERROR: Can not perform recursive bipartitioning at level 0"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("previous level -1"), std::string::npos) << r.out;
  EXPECT_EQ(movablemlobjectsstrategy[0], 3);
  EXPECT_EQ(mlobjectkwaypartheapsizestartegy[0], 2);
  EXPECT_EQ(mlobjectkwaypartgaincalculationtype[0], 1);
  ASSERT_EQ(run("create_mlpartition {top/U1 (component)}").status, TCL_OK);
  expect_refused("mlpartition -partitions 2", "ERROR: Multi-Level Partitions already exist!");
}

}  // namespace
