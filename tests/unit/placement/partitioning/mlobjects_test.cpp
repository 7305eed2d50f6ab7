// The mlobject graph: the connection order and the merge of parallel connections, the levels
// built over hand-made mlclusters and over the coarsening of mem_ctrl, and the refusals of a
// deactivated graph.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>

#include "../../../common/shared_data.h"
#include "../clusters/cluster_fixtures.h"
#include "../quadratic/qp_fixture.h"
#include "partition_fixtures.h"
#include "placement/partitioning/mlobjects/level_index.h"
#include "placement/partitioning/mlobjects/level_object_files.h"
#include "placement/partitioning/mlobjects/mlobjects_build.h"
#include "shell/shell_state.h"

namespace {

class MLObjects : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    clear_test_graph(0);
    mlobjectCCsincludecomponents = 1;
    QPSession::TearDown();
  }
  hashref cell(const std::string& name) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(name, c)) << name;
    return c;
  }
  // C drives both inputs of A and the three of B; a and b are ports, D is unconnected.
  void load_fanout() {
    load_on_core(
        "module top (p, q);\n input p;\n output q;\n wire n;\n INV_X1 C (.A(p), .ZN(n));\n"
        " NAND2_X1 A (.A1(n), .A2(n), .ZN(q));\n NAND3_X1 B (.A1(n), .A2(n), .A3(n), .ZN());\nendmodule\n");
  }
  // Level 1 of MLC0 = {A, B} and MLC1 = {C} over the fan-out design.
  void build_two_levels() {
    load_fanout();
    add_mlcluster(0, {1, {cell("top/A"), cell("top/B")}, {}, {}});
    add_mlcluster(0, {1, {cell("top/C")}, {}, {}});
    finish_mlclusters(0);
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
    ASSERT_EQ(mlobjects_levels(0), 2);
  }
  const mlobjectsccs_record& record_named(const std::string& name, int level) {
    uint64_t b = 0;
    int s = 0, found = 0;
    const uint64_t i = get_mlobjectsCCs_mlobject_index_by_name(name, mlobjects_level_size(level, 0),
                                                               mlobjects_level_offset(level, 0), b, s, found, 0);
    EXPECT_EQ(found, 1) << name;
    return mlobjectsCCs[0].records[i];
  }
  uint64_t weight_to(const mlobjectsccs_record& r, const std::string& name) {
    for (const auto& c : r.ccs)
      if (mlobject_name(c.type, c.id, 0) == name) return c.weight;
    return 0;
  }
};

TEST_F(MLObjects, KeyedConnectionSortKeepsTheOrderOfTheComparison) {
  // Many ties among three components and six mlclusters (the timing tags each connection): sorted
  // under the name order, one thread and eight (the long list goes to the threaded sort), the
  // lists come out as the stable sort by the comparison leaves them.
  load_fanout();
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  const std::vector<hashref> cells = {cell("top/B"), cell("top/A"), cell("top/C")};
  std::mt19937_64 rng(7);
  for (const size_t n : {size_t(2), size_t(37), size_t(5000)})
    for (const int threads : {1, 8}) {
      std::vector<mlobject_connection> list(n);
      for (size_t i = 0; i < n; ++i) {
        const uint64_t pick = rng() % 9;
        if (pick < 6) {
          list[i].type = MLOBJECT_MLCLUSTER;
          list[i].id = {pick * 3, 0, 0};
        } else {
          list[i].id = {cells[pick - 6].bucket, cells[pick - 6].slot, 0};
        }
        list[i].timing = double(i);
      }
      mlobjectsccs_record& r = mlobjectsCCs[0].records[0];
      r.ccs = list;
      std::vector<uint64_t> order(n);
      for (size_t i = 0; i < n; ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(),
                       [](uint64_t a, uint64_t b) { return less_than_or_equal_mlobjectsCCs(0, a, b, 0, 0) == 1; });
      maxthreads = threads;
      {
        const mlobjects_component_name_order names(0);
        quicksort_mlobjectsCCs_iterative(0, 0, n - 1, n, 0);
      }
      maxthreads = 1;
      ASSERT_EQ(r.ccs.size(), n);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(r.ccs[i].timing, double(order[i])) << n << " " << threads << " at " << i;
    }
}

TEST_F(MLObjects, OrderAndMergeOfConnections) {
  load_fanout();
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  mlobjectsccs_record& r = mlobjectsCCs[0].records[0];
  const hashref a = cell("top/A"), b = cell("top/B");
  hashref port;
  ASSERT_TRUE(design[0].topmoduleports.find("top/p", port));
  auto conn = [](int type, mlobject_id_record id, double t) {
    mlobject_connection c;
    c.type = type;
    c.id = id;
    c.timing = t;
    return c;
  };
  r.ccs = {conn(MLOBJECT_PORT, {port.bucket, port.slot, 0}, 0), conn(MLOBJECT_COMPONENT, {b.bucket, b.slot, 0}, 0),
           conn(MLOBJECT_MLCLUSTER, {7, 0, 0}, 0), conn(MLOBJECT_COMPONENT, {a.bucket, a.slot, 0}, 0),
           conn(MLOBJECT_MLCLUSTER, {3, 0, 0}, 0)};
  EXPECT_EQ(less_than_or_equal_mlobjectsCCs(0, 2, 0, 0, 0), 1);
  EXPECT_EQ(less_than_or_equal_mlobjectsCCs(0, 0, 2, 0, 0), 0);
  quicksort_mlobjectsCCs_iterative(0, 0, 4, 5, 0);
  std::vector<std::string> names;
  for (const auto& c : r.ccs) names.push_back(mlobject_name(c.type, c.id, 0));
  EXPECT_EQ(names, (std::vector<std::string>{"MLC3", "MLC7", "top/A", "top/B", "top/p"}));
  // Three parallel connections: weights summed, the timing weight plus the largest absorbed one.
  r.ccs = {conn(MLOBJECT_MLCLUSTER, {2, 0, 0}, 0.5), conn(MLOBJECT_MLCLUSTER, {2, 0, 0}, 0.25),
           conn(MLOBJECT_MLCLUSTER, {2, 0, 0}, 0.75)};
  filter_mlobjectsCCs_duplicates_and_update_weights(0, 0);
  ASSERT_EQ(r.count(), 1u);
  EXPECT_EQ(r.ccs[0].weight, 3u);
  EXPECT_DOUBLE_EQ(r.ccs[0].timing, 1.25);
  // The runs of a merge: on equal keys the first run's connection goes first.
  r.ccs = {conn(MLOBJECT_MLCLUSTER, {2, 0, 0}, 1), conn(MLOBJECT_COMPONENT, {b.bucket, b.slot, 0}, 0),
           conn(MLOBJECT_MLCLUSTER, {2, 0, 0}, 2), conn(MLOBJECT_COMPONENT, {a.bucket, a.slot, 0}, 0)};
  mergesort_mlobjectsCCs_partitions(0, 0, 2, 2, 2, 0);
  EXPECT_EQ(r.ccs[0].timing, 1);
  EXPECT_EQ(r.ccs[1].timing, 2);
  EXPECT_EQ(mlobject_name(r.ccs[2].type, r.ccs[2].id, 0), "top/A");
}

TEST_F(MLObjects, LevelZeroConnectionsAndTheLookup) {
  load_fanout();
  Result out = run("extract_mlobjects_CCs");
  ASSERT_EQ(out.status, TCL_OK);
  EXPECT_NE(out.out.find("OPT-INFO: MlobjectsCCs level 0 extracted successfully (5)"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("WARNING: Timing information not found! No timing weights will be annotated"),
            std::string::npos);
  EXPECT_EQ(weight_to(record_named("top/C", 0), "top/A"), 2u);
  EXPECT_EQ(weight_to(record_named("top/C", 0), "top/B"), 3u);
  EXPECT_EQ(record_named("top/A", 0).count(), 1u);  // to the output port q
  EXPECT_EQ(weight_to(record_named("top/p", 0), "top/C"), 1u);
  // Inserting a name twice keeps the first entry.
  testing::internal::CaptureStdout();
  insert_mlobject_to_mlobjectsCCslookuphash(mlobjectsCCs[0], "top/A", 0, 4);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Identical Component (top/A) Already Exists!"),
            std::string::npos);
  EXPECT_EQ(&record_named("top/A", 0), &mlobjectsCCs[0].records[1]);
  // Deactivated: refused, and the graph built before stays.
  mlobjectsCCtype = -1;
  out = run("extract_mlobjects_CCs");
  EXPECT_EQ(out.status, TCL_ERROR);
  EXPECT_NE(out.out.find("ERROR: MlobjectsCCs are deactivated"), std::string::npos);
  EXPECT_EQ(mlobjects_level_size(0, 0), 5u);
  mlobjectsCCtype = 3;
}

TEST_F(MLObjects, HigherLevelsMergeTheMembersConnections) {
  ASSERT_NO_FATAL_FAILURE(build_two_levels());
  EXPECT_EQ(mlobjects_level_size(1, 0), 4u);  // MLC0, MLC1 and the two ports
  EXPECT_EQ(mlobjects_level_offset(1, 0), mlobjects_level_size(0, 0));
  const mlobjectsccs_record& y = record_named("MLC1", 1);
  EXPECT_EQ(weight_to(y, "MLC0"), 5u);
  // The connections inside MLC0 (none here) and of MLC1 to itself are gone.
  for (const auto& c : record_named("MLC0", 1).ccs) EXPECT_NE(mlobject_name(c.type, c.id, 0), "MLC0");
  // Every connection of the level points at a record of the level.
  for (uint64_t i = mlobjects_level_offset(1, 0); i < mlobjectsCCs[0].records.size(); ++i)
    for (const auto& c : mlobjectsCCs[0].records[i].ccs) {
      EXPECT_GE(c.index, mlobjects_level_offset(1, 0));
      EXPECT_EQ(mlobject_name(c.type, c.id, 0), get_mlobjectsCCs_mlobject_name(c.index, 0, 0));
    }
}

// Every record found by kind and id lands where its name leads, at every level, also after the
// highest level is dropped (whose mlobjects are then found nowhere).
TEST_F(MLObjects, IdentityFindsTheCellsTheNamesLead) {
  ASSERT_NO_FATAL_FAILURE(build_two_levels());
  auto check = [&](int level, bool present) {
    const mlobjects_graph& g = mlobjectsCCs[0];
    const uint64_t offset = mlobjects_level_offset(level, 0), size = mlobjects_level_size(level, 0);
    const mlobjects_level_index& identity = mlobjects_level_identity(g, level, 0);
    for (uint64_t i = offset; i < offset + size && i < g.records.size(); ++i) {
      const mlobjectsccs_record& r = g.records[i];
      uint64_t nb = 0, ib = 0;
      int ns = 0, is = 0, nf = 0, idf = 0;
      const uint64_t byname = mlobjects_lookup_find(g, mlobject_name(r.type, r.id, 0), size, offset, nb, ns, nf);
      const uint64_t byid = mlobjects_identity_find(g, identity, r.type, r.id, ib, is, idf, 0);
      EXPECT_EQ(idf, present ? nf : 0) << mlobject_name(r.type, r.id, 0);
      if (!idf) continue;
      EXPECT_EQ(byid, byname);
      EXPECT_EQ(ib, nb);
      EXPECT_EQ(is, ns);
    }
  };
  check(0, true);
  check(1, true);
  // A component of level 0 is no mlobject of level 1: MLC0 stands for it there.
  uint64_t b = 0;
  int s = 0, found = 1;
  mlobjects_identity_find(mlobjectsCCs[0], mlobjects_level_identity(mlobjectsCCs[0], 1, 0), MLOBJECT_COMPONENT,
                          mlobject_id_record{cell("top/A").bucket, cell("top/A").slot, 0}, b, s, found, 0);
  EXPECT_EQ(found, 0);
  const uint64_t top = mlobjects_level_offset(1, 0), first = mlobjectsCCs[0].records.size();
  mlobjectsmlpartitioninglevel[0] = 1;
  clear_mlobjectsCCs_last_level(0);
  EXPECT_EQ(mlobjectsCCs[0].records.size(), top);
  EXPECT_LE(mlobjectsCCs[0].cells.size(), top);
  EXPECT_GT(first, top);
  check(0, true);
  mlobjectsmlpartitioninglevel[0] = 0;
}

// The predecessor side takes the successor side's names of every level: the same lookup as
// making them, and nothing taken from a level that differs or that refused a name.
TEST_F(MLObjects, PredecessorSideNamesAreTheSuccessorSides) {
  ASSERT_NO_FATAL_FAILURE(build_two_levels());
  const mlobjects_graph& aux = mlobjectsCCsaux[0];
  for (int L = 0; L < 2; ++L) {
    const uint64_t offset = mlobjects_level_offset(L, 0), size = mlobjects_level_size(L, 0);
    mlobjects_graph made = aux;
    for (uint64_t b = offset + 1; b <= offset + size; ++b) made.lookup[b].slots.assign(2, mlobjects_lookup_slot{});
    for (uint64_t i = offset; i < offset + size; ++i) made.cells[i] = mlobjects_lookup_cell{};
    insert_level_mlobjects_to_mlobjectsCCslookuphash(made, L, offset, offset + size, 0);
    for (uint64_t b = offset + 1; b <= offset + size; ++b) {
      ASSERT_EQ(made.lookup[b].depth(), aux.lookup[b].depth()) << "level " << L << " bucket " << b;
      for (int s = 0; s < made.lookup[b].depth(); ++s) {
        EXPECT_EQ(made.lookup[b].slots[size_t(s)].name, aux.lookup[b].slots[size_t(s)].name);
        EXPECT_EQ(made.lookup[b].slots[size_t(s)].used, aux.lookup[b].slots[size_t(s)].used);
        EXPECT_EQ(made.lookup[b].slots[size_t(s)].index, aux.lookup[b].slots[size_t(s)].index);
      }
    }
    for (uint64_t i = offset; i < offset + size; ++i) {
      EXPECT_EQ(made.cells[i].bucket, aux.cells[i].bucket);
      EXPECT_EQ(made.cells[i].slot, aux.cells[i].slot);
    }
  }
  const uint64_t first = mlobjects_level_offset(1, 0), end = first + mlobjects_level_size(1, 0);
  mlobjects_graph other = mlobjectsCCs[0];
  EXPECT_TRUE(copy_level_mlobjects_names(other, mlobjectsCCs[0], 1, first, end));
  std::swap(other.records[first].id, other.records[first + 1].id);
  const mlobjects_lookup_bucket kept = other.lookup[first + 1];
  EXPECT_FALSE(copy_level_mlobjects_names(other, mlobjectsCCs[0], 1, first, end));
  std::swap(other.records[first].id, other.records[first + 1].id);
  mlobjects_graph refused = mlobjectsCCs[0];
  refused.cells[first].slot = -1;
  EXPECT_FALSE(copy_level_mlobjects_names(other, refused, 1, first, end));
  EXPECT_EQ(other.lookup[first + 1].depth(), kept.depth());
}

TEST_F(MLObjects, LevelZeroOfMlclustersWithoutComponents) {
  load_fanout();
  add_mlcluster(0, {1, {cell("top/A"), cell("top/B")}, {}, {}});
  add_mlcluster(0, {1, {cell("top/C")}, {}, {}});
  finish_mlclusters(0);
  mlobjectCCsincludecomponents = 0;
  const Result r = run("extract_mlobjects_CCs");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(mlobjects_levels(0), 1);
  EXPECT_EQ(mlobjects_level_size(0, 0), 2u);
  // C's list holds A twice and B three times, all in MLC0: each entry counts, as it does one level
  // above the components when they are included.
  const mlobjectsccs_record& y = record_named("MLC1", 0);
  ASSERT_EQ(y.count(), 1u);
  EXPECT_EQ(weight_to(y, "MLC0"), 5u);
  EXPECT_EQ(record_named("MLC0", 0).count(), 0u);
}

// The bipartition counts a connection's cut on the successor side and moves its gain on the
// predecessor side too: every connection must weigh the same on both, at every level, whether
// mlclusters or components lie at either end and whether the components have a level of their own.
TEST_F(MLObjects, BothSidesWeighEveryConnectionAlike) {
  struct clustering {
    const char* what;
    std::vector<std::vector<const char*>> level1;  // mlclusters over components
    std::vector<const char*> level2;               // one mlcluster over MLC0 and these components
  };
  const clustering cases[] = {
      {"loads in one mlcluster", {{"top/A", "top/B"}, {"top/C"}}, {}},
      {"driver alone, loads unclustered", {{"top/C"}}, {}},
      {"a load with its driver", {{"top/C", "top/A"}}, {}},
      {"one load clustered", {{"top/A"}, {"top/C"}}, {}},
      {"a second level over a load", {{"top/C"}}, {"top/A"}},
  };
  load_fanout();
  for (const clustering& k : cases)
    for (int include : {0, 1}) {
      const std::string what = std::string(k.what) + ", components included " + std::to_string(include);
      for (const auto& members : k.level1) {
        mlcluster_layout m;
        for (const char* name : members) m.components.push_back(cell(name));
        add_mlcluster(0, m);
      }
      if (!k.level2.empty()) {
        mlcluster_layout m;
        m.level = 2;
        m.mlmembers = {0};
        for (const char* name : k.level2) m.components.push_back(cell(name));
        add_mlcluster(0, m);
      }
      finish_mlclusters(0);
      mlobjectCCsincludecomponents = include;
      const Result r = run("extract_mlobjects_CCs");
      ASSERT_EQ(r.status, TCL_OK) << what << r.out;
      const mlobjects_graph &g = mlobjectsCCs[0], &aux = mlobjectsCCsaux[0];
      ASSERT_EQ(aux.records.size(), g.records.size()) << what;
      for (int L = 0; L < mlobjects_levels(0); ++L) {
        // Per pair (driver, load): the successor side's weight, the predecessor side's.
        std::map<std::pair<std::string, std::string>, std::pair<uint64_t, uint64_t>> pairs;
        const uint64_t lo = mlobjects_level_offset(L, 0), hi = lo + mlobjects_level_size(L, 0);
        for (uint64_t i = lo; i < hi; ++i) {
          const std::string own = get_mlobjectsCCs_mlobject_name(i, 0, 0);
          for (const auto& c : g.records[i].ccs) pairs[{own, mlobject_name(c.type, c.id, 0)}].first += c.weight;
          for (const auto& c : aux.records[i].ccs) pairs[{mlobject_name(c.type, c.id, 0), own}].second += c.weight;
        }
        EXPECT_FALSE(pairs.empty()) << what << " level " << L;
        for (const auto& [pair, w] : pairs)
          EXPECT_EQ(w.first, w.second) << what << " level " << L << ": " << pair.first << " -> " << pair.second;
      }
      clear_test_clusters(0);
      clear_test_graph(0);
    }
}

TEST_F(MLObjects, PinLevelConnectionsOfOneMlobject) {
  load_fanout();
  add_mlcluster(0, {1, {cell("top/A"), cell("top/B")}, {}, {}});
  add_mlcluster(0, {1, {cell("top/C")}, {}, {}});
  finish_mlclusters(0);
  EXPECT_EQ(run("report_mlobjects_CCs_nets -drivermlobject top/C -level 0").status, TCL_ERROR);  // no graph yet
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  Result r = run("report_mlobjects_CCs_nets -drivermlobject top/C -level 0");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(r.out, "top/C -> top/A (/A1)\ntop/C -> top/A (/A2)\ntop/C -> top/B (/A1)\ntop/C -> top/B (/A2)\n"
                   "top/C -> top/B (/A3)\n");
  r = run("report_mlobjects_CCs_nets -level 1 -drivermlobject MLC1 -connectedmlobject MLC0");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("MLC1 -> MLC0 (top/A (/A2))\n"), std::string::npos) << r.out;
  r = run("report_mlobjects_CCsaux_nets -drivermlobject top/A -level 0");
  EXPECT_NE(r.out.find("top/A -> top/C (/ZN)"), std::string::npos) << r.out;
  const struct {
    const char* command;
    const char* message;
  } bad[] = {
      {"report_mlobjects_CCs_nets -drivermlobject top/zz -level 0", "ERROR: Specified Object top/zz, does not exist in mlobjectsCCs!"},
      {"report_mlobjects_CCs_nets -drivermlobject top/C -level x", "ERROR: TCL Error reading level argument"},
      {"report_mlobjects_CCs_nets -drivermlobject top/C -level 0 -connectedmlobject MLC9",
       "ERROR: Specified Object MLC9, does not exist in mlobjectsCCs!"},
      {"report_mlobject_CCs nosuch 0", "ERROR: Specified Object nosuch, does not exist in mlobjectsCCs!"},
  };
  for (const auto& b : bad) {
    r = run(b.command);
    EXPECT_EQ(r.status, TCL_ERROR) << b.command;
    EXPECT_NE(r.out.find(b.message), std::string::npos) << b.command << r.out;
  }
  r = run("report_mlobject_CCs MLC1 1");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("Level: 1\nMulti-Level Object Index: "), std::string::npos);
  EXPECT_NE(r.out.find("Type: Multi-Level Cluster 1\nMLC0 (5).\n"), std::string::npos) << r.out;
}

TEST_F(MLObjects, LevelWeightsOfMemCtrlLoseOnlyWhatOneClusterHolds) {
  use_osu();
  const UnpackedGzip netlist(kDesignData + "epfl/mem_ctrl_osu018.v.gz", "mem_ctrl_levels.v");
  ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
  ASSERT_EQ(run("extract_mlclusters").status, TCL_OK);
  const Result r = run("extract_mlobjects_CCs");
  ASSERT_EQ(r.status, TCL_OK);
  const int levels = mlobjects_levels(0);
  ASSERT_GE(levels, 2);
  for (const mlobjects_graph* g : {&mlobjectsCCs[0], &mlobjectsCCsaux[0]})
    for (int L = 1; L < levels; ++L) {
      // The level-L mlobject of every level-(L-1) record: its mlcluster of mlcluster level L - 1
      // when one holds it, else itself.
      const uint64_t lo = mlobjects_level_offset(L - 1, 0), hi = mlobjects_level_offset(L, 0);
      std::map<uint64_t, int64_t> holder;
      const auto& ends = mlclusterslevels[0];
      const uint64_t first = L - 1 == 0 ? 0 : ends[size_t(L - 2)], last = ends[size_t(L - 1)];
      std::map<std::string, int64_t> owner;  // name of an mlobject of level L - 1 -> its cluster
      for (uint64_t x = first; x < last; ++x)
        for (const mlobject& m : mlclusters[0][x].members) owner[mlobject_name(m.type, m.id, 0)] = int64_t(x);
      uint64_t below = 0, inside = 0, above = 0;
      for (uint64_t i = lo; i < hi; ++i) {
        const mlobjectsccs_record& rec = g->records[i];
        auto a = owner.find(mlobject_name(rec.type, rec.id, 0));
        for (const auto& c : rec.ccs) {
          below += c.weight;
          auto b = owner.find(get_mlobjectsCCs_mlobject_name(c.index, 0, 0));
          if (a != owner.end() && b != owner.end() && a->second == b->second) inside += c.weight;
        }
      }
      for (uint64_t i = hi; i < mlobjects_level_offset(L, 0) + mlobjects_level_size(L, 0); ++i)
        for (const auto& c : g->records[i].ccs) above += c.weight;
      EXPECT_EQ(above, below - inside) << "level " << L;
    }
}

// A partitioning run over the levels keeps only level 0 of the graph: the level count, the
// level getters and both sides' records agree on it, and the files of the hierarchy's top level,
// which the graph no longer holds, are refused before anything is read or written; extracted
// again, the top level is written.
TEST_F(MLObjects, PartitioningRunKeepsTheLevelTableInStep) {
  ASSERT_NO_FATAL_FAILURE(build_two_levels());
  const uint64_t level0 = mlobjects_level_size(0, 0);
  const Result r = run("mlpartition -partitions 2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(mlobjects_levels(0), 1);
  EXPECT_EQ(mlobjects_level_size(0, 0), level0);
  EXPECT_EQ(mlobjects_level_size(1, 0), 0u);
  EXPECT_EQ(mlobjects_level_offset(1, 0), 0u);
  EXPECT_EQ(mlobjectsCCs[0].records.size(), level0);
  EXPECT_EQ(mlobjectsCCsaux[0].records.size(), level0);
  EXPECT_EQ(mlobjectsCCs[0].offsets.size(), 1u);
  EXPECT_EQ(mlobjectsCCsaux[0].sizes.size(), 1u);
  const std::string json = scratch_.file("cut.json");
  for (const std::string& command : {"save_mlclusters_JSON_file -file " + json, std::string("plot_mlclusters_graph")}) {
    const Result refused = run(command);
    EXPECT_EQ(refused.status, TCL_ERROR) << command;
    EXPECT_NE(refused.out.find("ERROR: Multi-Level Object CCs of level 1 do not exist! Extract them again with "
                               "extract_mlobjects_CCs"),
              std::string::npos)
        << command << "\n" << refused.out;
  }
  EXPECT_FALSE(file_exists(json));
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(run("save_mlclusters_JSON_file -file " + json).status, TCL_OK);
  const std::string text = read_file(json);
  EXPECT_NE(text.find("\"total_clusters_number\" : 4,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"MLC1\""), std::string::npos) << text;
}

// An edit command leaves the graph over the members as they now are, one edit after another on
// the two levels: merged into MLC0, MLC1 is no mlobject of level 1; MLC0 flattened, its cells
// are. A run over the levels then finds every component's mlobject and puts every component in
// an mlpartition.
TEST_F(MLObjects, EditCommandsKeepTheGraphInStep) {
  ASSERT_NO_FATAL_FAILURE(build_two_levels());
  const struct {
    const char* edit;
    std::vector<const char*> present, absent;
  } steps[] = {
      {"eco_merge_mlcluster MLC1 MLC0", {"MLC0"}, {"MLC1", "top/C"}},
      {"eco_flatten_mlcluster MLC0", {"top/A", "top/B", "top/C"}, {"MLC0", "MLC1"}},
  };
  for (const auto& step : steps) {
    ASSERT_EQ(run(step.edit).status, TCL_OK) << step.edit;
    ASSERT_EQ(mlobjects_levels(0), 2) << step.edit;
    const uint64_t size = mlobjects_level_size(1, 0), offset = mlobjects_level_offset(1, 0);
    auto found_on = [&](bool aux, const char* name) {
      uint64_t b = 0;
      int s = 0, found = 0;
      if (aux) get_mlobjectsCCsaux_mlobject_index_by_name(name, size, offset, b, s, found, 0);
      else get_mlobjectsCCs_mlobject_index_by_name(name, size, offset, b, s, found, 0);
      return found;
    };
    for (const bool aux : {false, true}) {
      for (const char* name : step.present) EXPECT_EQ(found_on(aux, name), 1) << step.edit << ": " << name << aux;
      for (const char* name : step.absent) EXPECT_EQ(found_on(aux, name), 0) << step.edit << ": " << name << aux;
    }
    const Result r = run("mlpartition -partitions 2");
    EXPECT_EQ(r.status, TCL_OK) << step.edit << "\n" << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << step.edit << "\n" << r.out;
    for (const char* c : {"top/A", "top/B", "top/C"})
      EXPECT_NE(run(std::string("report_component_mlpartition ") + c).out.find("belongs to partition"), std::string::npos)
          << step.edit << ": " << c;
    // The run keeps level 0 alone; the next edit works on the whole graph again.
    ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  }
}

TEST_F(MLObjects, JsonAndGraphvizFilesOfTheTopLevel) {
  use_osu();
  const UnpackedGzip netlist(kDesignData + "epfl/mem_ctrl_osu018.v.gz", "mem_ctrl_files.v");
  ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
  ASSERT_EQ(run("extract_mlclusters").status, TCL_OK);
  const std::string json = scratch_.file("top.json"), dot = scratch_.file("top.dot");
  Result r = run("save_mlclusters_JSON_file -file " + json);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Object CCs do not exist!"), std::string::npos);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  ASSERT_EQ(run("save_mlclusters_JSON_file -file " + json).status, TCL_OK);
  const int L = int(mlclusterslevels[0].size());
  uint64_t objects = mlobjects_level_size(L, 0), connections = 0, drawn = 0;
  for (uint64_t i = 0; i < objects; ++i) {
    const auto& rec = mlobjectsCCs[0].records[mlobjects_level_offset(L, 0) + i];
    connections += rec.count();
    if (rec.type != MLOBJECT_PORT) ++drawn;
  }
  FILE* f = fopen(dot.c_str(), "w");
  ASSERT_NE(f, nullptr);
  create_mlclusters_graphviz_dot_file(f, L, 0);
  fclose(f);
  if (!program_on_path("python3")) GTEST_SKIP() << "python3 absent";
  const std::string out = scratch_.file("json.txt");
  const std::string check = "python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); "
                            "print(d[\"total_clusters_number\"], len(d[\"clusters\"]), len(d[\"clusters_types\"]), "
                            "len(d[\"clusters_characteristics\"]), len(d[\"clusters_connections\"]))' '" +
                            json + "' > '" + out + "'";
  ASSERT_EQ(std::system(check.c_str()), 0);
  const std::string n = std::to_string(objects);
  EXPECT_EQ(read_file(out), n + " " + n + " " + n + " " + n + " " + std::to_string(connections) + "\n");
  if (!program_on_path("dot")) GTEST_SKIP() << "dot absent";
  ASSERT_EQ(std::system(("dot -Tsvg '" + dot + "' -o '" + scratch_.file("top.svg") + "'").c_str()), 0);
  // The plain layout lists every node the graph holds.
  ASSERT_EQ(std::system(("dot -Tplain '" + dot + "' -o '" + scratch_.file("top.plain") + "'").c_str()), 0);
  std::istringstream plain(read_file(scratch_.file("top.plain")));
  size_t nodes = 0;
  for (std::string line; std::getline(plain, line);) nodes += line.rfind("node ", 0) == 0;
  EXPECT_EQ(nodes, drawn);
}

TEST_F(MLObjects, TimingWeightsOfTheDrivers) {
  const std::string dir = shared_data_dir() + "/tau2015/aes_core/";
  if (shared_data_dir().empty() || !file_exists(dir + "aes_core_Late.lib")) GTEST_SKIP() << "aes_core Liberty absent";
  ASSERT_EQ(run("load_lib {" + dir + "aes_core_Late.lib}").status, TCL_OK);
  ASSERT_EQ(load_file(dir + "aes_core.v").status, TCL_OK);
  ASSERT_EQ(run("source " + dir + "aes_core.constraints.tcl").status, TCL_OK);
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);
  ASSERT_EQ(run("log_output_to_file " + scratch_.file("timing.txt") + "\nreport_timing\nclose_log_output_file").status,
            TCL_OK);
  const Result r = run("extract_mlobjects_CCs");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_EQ(r.out.find("WARNING: Timing information not found!"), std::string::npos);
  int compared = 0;
  for (uint64_t i = 0; i < mlobjects_level_size(0, 0) && compared < 40; i += 97) {
    const mlobjectsccs_record& rec = mlobjectsCCs[0].records[i];
    if (rec.type != MLOBJECT_COMPONENT || rec.ccs.empty() || rec.ccs[0].weight != 1) continue;
    const std::string name = mlobject_name(rec.type, rec.id, 0);
    const Result w = run("list_component_timing_weight " + name);
    const size_t at = w.out.find("Timing Weight: ");
    ASSERT_NE(at, std::string::npos) << w.out;
    EXPECT_NEAR(rec.ccs[0].timing, std::stod(w.out.substr(at + 15)), 1e-9) << name;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

}  // namespace

namespace {

class MLClusterCut : public MLObjects {};

TEST_F(MLClusterCut, NetAndConnectionBasedCutsOfTheTopMlclusters) {
  load_fanout();
  EXPECT_EQ(run("report_CC_based_mlclusters_cutsize").status, TCL_ERROR);  // no mlclusters
  // C alone, A alone, B in none: C's net reaches both other parts through five pins (two
  // components); A's reaches the output q and does not count.
  add_mlcluster(0, {1, {cell("top/A")}, {}, {}});
  add_mlcluster(0, {1, {cell("top/C")}, {}, {}});
  finish_mlclusters(0);
  Result r = run("report_net_based_mlclusters_cutsize");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Nets Based Multi-Level Clusters Cutsize: HOC 2, COC 5\n"), std::string::npos) << r.out;
  r = run("report_CC_based_mlclusters_cutsize");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Multi-Level Clusters Cutsize: HOC 2, COC 2\n"), std::string::npos) << r.out;
}

}  // namespace
