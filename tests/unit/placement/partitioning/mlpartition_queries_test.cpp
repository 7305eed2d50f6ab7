// The mlpartition queries and cut reports over hand-made mlpartitions of small netlists, their
// refusals, and the fix files that pin components.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "../clusters/cluster_fixtures.h"
#include "../quadratic/qp_fixture.h"
#include "partition_fixtures.h"
#include "placement/partitioning/partition_fixes.h"

namespace {

class MLPartitionQueries : public QPSession {
 protected:
  void TearDown() override {
    for (int fs = 0; fs < FLOWSTEPNUM; ++fs) {
      clear_test_graph(fs);
      mlpartitionfixedobjects[fs].clear();
      mlpartitionfixedobjectspartitionslists[fs].clear();
    }
    clear_test_clusters(0);
    currentflowstep = 0;
    QPSession::TearDown();
  }
  // U1 drives U2..U5; with `toport` its net is also the output y.
  void load_fanout(bool toport) {
    std::string v = "module top (a, y);\n input a;\n output y;\n wire n, m;\n INV_X1 U1 (.A(a), .ZN(n));\n";
    for (int i = 2; i <= 5; ++i) v += " INV_X1 U" + std::to_string(i) + " (.A(n), .ZN(" + (i == 5 ? "m" : "") + "));\n";
    v += toport ? " assign y = n;\n" : " INV_X1 U6 (.A(m), .ZN(y));\n";
    load_on_core(v + "endmodule\n");
  }
  // Mlpartitions at level 0 made by hand: each named mlobject in its part, the others in none.
  void partition_by_hand(const std::map<std::string, int>& parts, int count, int fs = 0) {
    auto& p = mlpartitions[fs];
    p.assign(size_t(count), mlpartitions_record{});
    for (int i = 0; i < count; ++i) p[size_t(i)].name = "MLP" + std::to_string(i);
    mlobjectsmlpartitioninglevel[fs] = 0;
    const uint64_t size = mlobjects_level_size(0, fs);
    mlpartitionslookuphashsize[fs] = size;
    mlpartitionslookuphashoffset[fs] = 0;
    auto& lookup = mlpartitionslookuphash[fs];
    lookup.assign(size + 1, {});
    for (uint64_t b = 0; b <= size; ++b) lookup[b].assign(size_t(mlobjectsCCs[fs].lookup[b].depth()), -1);
    for (const auto& [name, part] : parts) {
      uint64_t b = 0;
      int s = 0, found = 0;
      get_mlobjectsCCs_mlobject_index_by_name(name, size, 0, b, s, found, fs);
      ASSERT_EQ(found, 1) << name;
      lookup[b][size_t(s)] = part;
    }
  }
};

TEST_F(MLPartitionQueries, RefusalsWithoutMlpartitions) {
  load_fanout(false);
  const struct {
    const char* command;
    const char* message;
  } cases[] = {
      {"report_net_based_mlpartitions_cutsize", "ERROR: Multi-Level Partitions not created yet"},
      {"report_CC_based_mlpartitions_cutsize", "ERROR: Uninitialised mlpartitions"},
      {"remove_mlpartitions", "ERROR: Multi-Level Partitions do not exist!"},
      {"get_partitions", "ERROR: The mlpartition-structure is empty and therefore there is no mlcluster to get!"},
      {"get_partitions -flowstep 6", "ERROR: invalid flowstep value."},
      {"get_partitions -flowstep x", "ERROR: TCL Error reading flowstep value."},
      {"get_partitions -flowstep", "wrong # args"},
      {"report_cutsize_3D", "ERROR: Selected Vertical Integration Mode: 2D - Nothing to report."},
      {"report_component_mlpartition top/U1", "ERROR: Partitioning information do not exists"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE((r.out + result()).find(c.message), std::string::npos) << c.command << "\n" << r.out << result();
  }
}

TEST_F(MLPartitionQueries, NetBasedCutOfOneNet) {
  for (bool toport : {false, true}) {
    load_fanout(toport);
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
    std::map<std::string, int> parts = {{"top/U1", 0}, {"top/U2", 0}, {"top/U3", 1}, {"top/U4", 1}, {"top/U5", 2}};
    if (!toport) parts["top/U6"] = 2;
    partition_by_hand(parts, 3);
    const Result r = run("report_net_based_mlpartitions_cutsize");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    // U1's net: sinks in MLP1 twice and in MLP2 once; U5 -> U6 stays inside MLP2.
    EXPECT_NE(r.out.find(toport ? "Cutsize: HOC 0, COC 0" : "Cutsize: HOC 2, COC 3"), std::string::npos) << r.out;
    Result q = run("report_component_mlpartition top/U3");
    EXPECT_NE(q.out.find("Component top/U3 belongs to partition 1"), std::string::npos) << q.out;
    q = run("report_component_mlpartition top/zz");
    EXPECT_EQ(q.status, TCL_ERROR);
    EXPECT_NE(q.out.find("ERROR: Specified Component top/zz, does not exist!"), std::string::npos);
    ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
    EXPECT_FALSE(mlobjectsCCs[0].built);
    reset();
    ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  }
}

// The connection-based cut of a hand graph: MLC0 -> MLC1 of weight 3 crosses from MLP0 to MLP1,
// MLC1 -> MLC2 of weight 2 stays inside MLP1. With the weights on the cut connection counts 3
// times, without them once; either way one mlobject reaches one other mlpartition.
TEST_F(MLPartitionQueries, ConnectionCutCountsTheWeights) {
  const struct {
    int weights;
    uint64_t hoc, coc;
  } cases[] = {{1, 1, 3}, {0, 1, 1}};
  for (const auto& c : cases) {
    make_test_graph({1, 1, 1}, {{0, 1, 3}, {1, 2, 2}}, 3);
    partition_by_hand({{"MLC0", 0}, {"MLC1", 1}, {"MLC2", 1}}, 2);
    FMweightsactivated[0] = c.weights;
    uint64_t hoc = 0, coc = 0;
    extract_mlpartitions_cutsize(hoc, coc, 0);
    EXPECT_EQ(hoc, c.hoc) << "weights " << c.weights;
    EXPECT_EQ(coc, c.coc) << "weights " << c.weights;
    clear_test_graph();
  }
}

TEST_F(MLPartitionQueries, KeptNetsCountAsTheWalk) {
  // Within a run's scope the counts come from the nets and cells kept at the first count: the
  // same as the walk's, also after a move between two counts (U6 is in no mlpartition).
  for (bool toport : {false, true}) {
    load_fanout(toport);
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
    partition_by_hand({{"top/U1", 0}, {"top/U2", 0}, {"top/U3", 1}, {"top/U4", 1}, {"top/U5", 2}}, 3);
    uint64_t hoc = 0, coc = 0, h = 0, c = 0;
    ASSERT_TRUE(extract_mlpartitions_nets_based_cutsize(hoc, coc, 0));
    uint64_t b = 0;
    int s = 0, found = 0;
    get_mlobjectsCCs_mlobject_index_by_name("top/U3", mlobjects_level_size(0, 0), 0, b, s, found, 0);
    ASSERT_EQ(found, 1);
    uint64_t moved_hoc = 0, moved_coc = 0;
    {
      const mlpartitions_cut_scope scope(0);
      for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(extract_mlpartitions_nets_based_cutsize(h, c, 0));
        EXPECT_EQ(h, hoc) << toport << " " << round;
        EXPECT_EQ(c, coc) << toport << " " << round;
      }
      mlpartitionslookuphash[0][b][size_t(s)] = 2;
      ASSERT_TRUE(extract_mlpartitions_nets_based_cutsize(moved_hoc, moved_coc, 0));
    }
    ASSERT_TRUE(extract_mlpartitions_nets_based_cutsize(h, c, 0));
    EXPECT_EQ(h, moved_hoc) << toport;
    EXPECT_EQ(c, moved_coc) << toport;
    if (!toport) {
      EXPECT_EQ(hoc, 3u);
      EXPECT_EQ(coc, 4u);
    }
    ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
    reset();
    ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  }
}

TEST_F(MLPartitionQueries, PartitionsOfAnotherFlowStep) {
  load_fanout(false);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  mlobjectsCCs[1] = mlobjectsCCs[0];
  partition_by_hand({{"top/U1", 0}}, 2, 0);
  partition_by_hand({{"top/U1", 0}}, 3, 1);
  EXPECT_EQ(result_of("get_partitions"), "MLP0 MLP1");
  EXPECT_EQ(result_of("get_partitions -flowstep 1"), "MLP0 MLP1 MLP2");
  EXPECT_EQ(result_of("get_partitions -all -flowstep 1"), "MLP0 MLP1 MLP2");
  EXPECT_EQ(run("get_partitions -bogus").status, TCL_ERROR);
}

TEST_F(MLPartitionQueries, FixFiles) {
  load_fanout(false);
  const std::string good = scratch_.file("good.fix"), more = scratch_.file("more.fix");
  write_file(good, "top/U1 0\ntop/U2,1");  // no final line break
  write_file(more, "top/U3 , 2\n\n");
  Result r = run("load_mlpartition_fix_file " + good);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("DEBUG: component name (top/U1), component partition (0)\n"
                       "DEBUG: component name (top/U2), component partition (1)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("INFO: Multi-Level Partitioning fixed objects are successfully loaded"), std::string::npos);
  ASSERT_EQ(run("load_mlpartition_fix_file " + more).status, TCL_OK);
  EXPECT_EQ(mlpartitionfixedobjects[0].size(), 3u);
  EXPECT_EQ(mlpartitionfixedobjectspartitionslists[0], (std::vector<int>{0, 1, 2}));
  // A bad line refuses its whole file and keeps what was pinned before.
  const struct {
    const char* text;
    const char* message;
  } bad[] = {
      {"top/U4 1\ntop/U5\n", "ERROR: TCL Error uncompleted line found. Lines should be <component name> <partition index>."},
      {"top/U4 one\n", "ERROR: TCL Error uncompleted line found."},
      {"top/U4 1\ntop/zz 0\n", "ERROR: Specified Component top/zz, does not exist!"},
  };
  for (const auto& b : bad) {
    const std::string f = scratch_.file("bad.fix");
    write_file(f, b.text);
    r = run("load_mlpartition_fix_file " + f);
    EXPECT_EQ(r.status, TCL_ERROR) << b.text;
    EXPECT_NE(r.out.find(b.message), std::string::npos) << r.out;
    EXPECT_EQ(mlpartitionfixedobjects[0].size(), 3u) << b.text;
  }
  r = run("load_mlpartition_fix_file " + scratch_.file("absent.fix"));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: TCL Error unable to read"), std::string::npos);
  ASSERT_EQ(run("remove_mlpartition_fix_file").status, TCL_OK);
  EXPECT_TRUE(mlpartitionfixedobjects[0].empty());
  EXPECT_EQ(run("remove_mlpartition_fix_file").status, TCL_OK);
  hashref u1;
  ASSERT_TRUE(design[0].components.find("top/U1", u1));
  add_mlcluster(0, {1, {u1}, {}, {}});
  finish_mlclusters(0);
  r = run("load_mlpartition_fix_file " + good);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Clusters exist! You must Delete Multi-Level Clusters before reading a "
                       "mlpartition fix file."),
            std::string::npos);
  // With clusters and no mlpartitions a component's answer is its top-level cluster.
  r = run("report_component_mlpartition top/U1");
  EXPECT_NE(r.out.find("Component top/U1 belongs to partition 0"), std::string::npos) << r.out;
  r = run("report_component_mlpartition top/U2");
  EXPECT_NE(r.out.find("Component top/U2 belongs to partition -1"), std::string::npos) << r.out;
}

}  // namespace
