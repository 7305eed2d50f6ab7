// Building multi-level clusters: coarsening traced by hand on small netlists, extraction on real
// designs checked against the records, the replay script read back, and the other sources.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/shared_data.h"
#include "../quadratic/qp_fixture.h"
#include "cluster_fixtures.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_state.h"
#include "placement/clustering/coarsening.h"
#include "placement/clustering/mlcluster_boxes.h"
#include "placement/clustering/mlcluster_pin_queries.h"
#include "placement/global/cellgroup_origins.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/graph/timing_tables.h"
#include "placement/clustering/mlcluster_replay.h"
#include "placement/clustering/mlclustering_parameters.h"
#include "shell/shell_state.h"

namespace {

// The chain a -> u0 -> u1 -> ... -> u<n-1> -> y of inverters.
std::string chain(int n) {
  std::string v = "module top (a, y);\n input a;\n output y;\n";
  for (int i = 0; i < n; ++i) {
    const std::string in = i == 0 ? "a" : "n" + std::to_string(i - 1), out = i == n - 1 ? "y" : "n" + std::to_string(i);
    if (i < n - 1) v += " wire " + out + ";\n";
    v += " INV_X1 u" + std::to_string(i) + " (.A(" + in + "), .ZN(" + out + "));\n";
  }
  return v + "endmodule\n";
}

// What the model must satisfy whatever built it: each cell in at most one cluster per level,
// the lookup as a fresh build makes it, parents and member levels, contiguous levels.
void expect_consistent_model(int fs, bool areasums) {
  const auto& all = mlclusters[fs];
  const auto& levels = mlclusterslevels[fs];
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.back(), all.size());
  for (size_t L = 1; L < levels.size(); ++L) EXPECT_LE(levels[L - 1], levels[L]);
  uint64_t begin = 0;
  for (size_t L = 0; L < levels.size(); ++L) {
    std::set<hashref> seen;
    for (uint64_t i = begin; i < levels[L]; ++i) {
      std::vector<hashref> cells;
      get_mlcluster_cells(i, cells, fs);
      for (hashref c : cells) EXPECT_TRUE(seen.insert(c).second) << "level " << L + 1 << " cluster " << i;
      double area = 0;
      for (const mlobject& m : all[i].members) {
        area += mlmember_area(m, fs);
        if (m.type != MLOBJECT_MLCLUSTER) continue;
        EXPECT_EQ(all[m.id.first].parent, int64_t(i));
        EXPECT_LT(get_mlcluster_level(m.id.first, fs), L + 1);
      }
      if (areasums) {
        EXPECT_NEAR(all[i].area, area, 1e-6 * (1 + area)) << i;
      }
    }
    begin = levels[L];
  }
  std::vector<std::vector<mllookup_entry>> kept;
  design[fs].components.for_each([&](hashref c, auto&) {
    std::vector<mllookup_entry> row;
    for (const auto& t : componentmllookuphash[fs]->levels) row.push_back((*t)[c]);
    kept.push_back(row);
  });
  build_componentmllookuphash(fs);
  size_t k = 0;
  design[fs].components.for_each([&](hashref c, auto&) {
    for (size_t L = 0; L < kept[k].size(); ++L) EXPECT_TRUE(kept[k][L] == (*componentmllookuphash[fs]->levels[L])[c]);
    ++k;
  });
}

// The records as comparable text: level layout, members, areas, boxes.
std::string records_text(int fs) {
  std::string s;
  for (uint64_t e : mlclusterslevels[fs]) s += std::to_string(e) + " ";
  s += "\n";
  for (const mlclusters_record& r : mlclusters[fs]) {
    s += r.name + formatted_text(" %ld %.6f %.6f %.6f %.6f %.6f %d:", long(r.parent), r.area, r.width, r.height, r.x,
                                 r.y, r.placed);
    for (const mlobject& m : r.members)
      s += formatted_text(" %d/%lu/%d/%lu", m.type, (unsigned long)m.id.first, m.id.slot, (unsigned long)m.id.group);
    s += "\n";
  }
  return s;
}

class MLBuild : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    saved_ = {mlalgorithmtype, mlflatten, mlsaturation, int(mlfinallevelclustersnum), int(mlminimumnumberofmembers)};
  }
  void TearDown() override {
    mlalgorithmtype = saved_[0];
    mlflatten = saved_[1];
    mlsaturation = saved_[2];
    mlfinallevelclustersnum = uint64_t(saved_[3]);
    mlminimumnumberofmembers = uint64_t(saved_[4]);
    multinetsorttype = 0;
    placementlocationreference = 1;
    clear_test_clusters(0);
    placementstate[0] = 0;  // a cluster moved or loaded placed starts the multi-level placement
    QPSession::TearDown();
  }
  // Small designs: few final objects, clusters of two members allowed.
  void small_design_parameters(int algorithm) {
    mlalgorithmtype = algorithm;
    mlfinallevelclustersnum = 3;
    mlminimumnumberofmembers = 2;
  }
  std::vector<int> saved_;
};

TEST_F(MLBuild, SingleNetChainMakesOneClusterOfNeighbours) {
  load_on_core(chain(6));
  small_design_parameters(0);
  const Result r = run("extract_mlclusters");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(mlclusters[0].size(), 1u) << r.out;
  const std::vector<hashref> cells = mlclusters[0][0].component_members();
  ASSERT_EQ(cells.size(), 2u);
  const std::string a = design[0].components.name(cells[0]), b = design[0].components.name(cells[1]);
  // The driver first, its sink after it: u<i>, u<i+1>.
  EXPECT_EQ(std::stoi(b.substr(b.find('u') + 1)), std::stoi(a.substr(a.find('u') + 1)) + 1) << a << " " << b;
  EXPECT_EQ(occurrences(r.out, "INFO: Entering Phase II - Expected Number of Multi-Level Clusters Created."), 1u);
  EXPECT_NE(r.out.find("INFO: Extracted 1 Multi-Level Clusters at Level 0."), std::string::npos);
  EXPECT_NE(r.out.find("OPT-INFO: Multi-Level Clusters Extraction Saturated! Level 0 Multi-Level Clusters 1 are <= to "
                       "Saturation Value = 100!"),
            std::string::npos);
  EXPECT_NE(r.out.find("INFO: Multi-Level Clusters Extraction Complete."), std::string::npos);
  EXPECT_EQ(plmlclustersexist[0], 1);
  expect_consistent_model(0, true);
}

TEST_F(MLBuild, StarTakesTheSmallestSinkAndTheFirstOfEquals) {
  struct {
    const char* sinks[4];
    int expected;  // the sink that joins the driver first; -1: the first of the group
  } cases[] = {{{"INV_X4", "INV_X2", "INV_X1", "INV_X8"}, 2}, {{"INV_X1", "INV_X1", "INV_X1", "INV_X1"}, -1}};
  // The single-net and the multi-net growth pick a net's candidate alike.
  for (int algorithm : {0, 1}) {
    for (const auto& c : cases) {
      // Six cells: more objects than one level's reduction.
      std::string v = "module top (a);\n input a;\n wire n;\n INV_X1 d (.A(a), .ZN(n));\n INV_X16 z (.A(), .ZN());\n";
      for (int i = 0; i < 4; ++i) v += " " + std::string(c.sinks[i]) + " s" + std::to_string(i) + " (.A(n), .ZN());\n";
      v += "endmodule\n";
      load_on_core(v + "");
      small_design_parameters(algorithm);
      const Result r = run("extract_mlclusters");
      ASSERT_EQ(r.status, TCL_OK) << algorithm << "\n" << r.out;
      ASSERT_FALSE(mlclusters[0].empty());
      const std::vector<hashref> cells = mlclusters[0][0].component_members();
      ASSERT_GE(cells.size(), 2u);
      EXPECT_EQ(cells[0], component("d"));
      if (c.expected >= 0) {
        EXPECT_EQ(cells[1], component("s" + std::to_string(c.expected))) << algorithm;
      } else {
        const auto& cc = (*cccomponenthashp[0])[component("d")].cc;
        ASSERT_GE(cc.size(), 2u);
        EXPECT_EQ(cells[1], cc[1].component) << algorithm;  // first after the driver's own entry
      }
      clear_test_clusters(0);
      clear_design_and_library();
      ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
    }
  }
}

TEST_F(MLBuild, SaturationAndRefusals) {
  load_on_core(chain(4));
  small_design_parameters(0);
  Result r = run("extract_mlclusters");
  // Four objects are fewer than the reduction: nothing is built, and that is no success.
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("OPT-INFO: Multi-Level Clusters Extraction Saturated! Level 0, Current Level Objects 4 "
                       "(components, mlclusters, clusters) are < mllevelreduction parameter = 5.000!"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(mlclusters[0].empty());
  mlfinallevelclustersnum = 1000;
  r = run("extract_mlclusters");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Invalid value for mlfinallevelclustersnum (1000), must be less than design components "
                       "(4)."),
            std::string::npos);
  small_design_parameters(0);
  multinetsorttype = 1;
  r = run("extract_mlclusters");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Worst Case Delay Data Not Found."), std::string::npos);
  multinetsorttype = 0;
  EXPECT_EQ(run("extract_mlclusters now").status, TCL_ERROR);
  EXPECT_TRUE(mlclusters[0].empty());
}

TEST_F(MLBuild, CreateAndLoadCheckEverythingFirst) {
  load_on_core(chain(6));
  ASSERT_EQ(run("create_mlcluster {top/u0 (component) top/u1 (component)}").status, TCL_OK);
  ASSERT_EQ(run("create_mlcluster -name MLC1 {top/u2 (component)}").status, TCL_OK);
  Result r = run("create_mlcluster {MLC0 (mlcluster) MLC1 (mlcluster)}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("DEBUG: Multi-Level Cluster MLC2 inserted Successfully!"), std::string::npos);
  EXPECT_EQ(get_mlcluster_level(2, 0), 2u);
  EXPECT_EQ(mlclusters[0][0].parent, 2);
  expect_consistent_model(0, true);
  const std::string before = records_text(0);
  struct {
    const char* command;
    const char* line;
  } refusals[] = {
      {"create_mlcluster -name X0 {top/u3 (component)}",
       "ERROR: Invalid Multi-Level Cluster Name, must be of the form MLC<index>!"},
      {"create_mlcluster -name MLC7 {top/u3 (component)}", "ERROR: Invalid Multi-Level Cluster Index, must be 3!"},
      {"create_mlcluster {top/u3 (component) top/u1 (foo)}",
       "ERROR: TCL Error reading mlcluster member top/u1 type. Invalid type (foo)"},
      {"create_mlcluster {top/u3 (component) MLC0 (mlcluster)}",
       "ERROR: TCL Error reading Multi-Level Cluster member MLC0. This mlcluster is already clustered at level 2 in MLC2"},
      {"load_mlcluster MLC3 1 0 0 {top/u3 (component) nosuch (component)}",
       "ERROR: Specified Cell Name nosuch does not exist!"},
      {"load_mlcluster MLC3 1 0 0 -xoffset 1 {top/u3 (component)}", ""},
      {"create_random_mlclusters 8", "ERROR: Multi-Level Clusters already exist!"},
  };
  for (const auto& c : refusals) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
  }
  EXPECT_EQ(records_text(0), before);
  expect_consistent_model(0, true);
  // A fresh model: only index 0 may be made.
  clear_test_clusters(0);
  r = run("create_mlcluster -name MLC3 {top/u3 (component)}");
  EXPECT_NE(r.out.find("ERROR: Invalid Multi-Level Cluster Index, must be 0!"), std::string::npos);
  for (const char* n : {"1", "101"}) {
    r = run(std::string("create_random_mlclusters ") + n);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find("ERROR: Invalid Number of Multi-Level Clusters. Must be between 2 and 100."), std::string::npos);
  }
}

TEST_F(MLBuild, ReplayScriptReadsBackTheSameRecords) {
  // Escaped names that would run code or break a list if they were read as text.
  const std::string v =
      "module top (a);\n input a;\n wire n, m;\n INV_X1 \\u{1}$x\"[set::ran] (.A(a), .ZN(n));\n"
      " INV_X1 \\v\\w[2] (.A(n), .ZN(m));\n INV_X1 u3 (.A(m), .ZN());\n INV_X1 u4 (.A(m), .ZN());\nendmodule\n";
  load_on_core(v);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  ASSERT_EQ(cells.size(), 4u);
  add_mlcluster(0, {1, {cells[0], cells[1]}, {}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {1, {cells[2]}, {}, {}, 0, 0, 0, 0});
  add_mlcluster(0, {2, {cells[3]}, {0, 1}, {}, 0, 0, 0, 0});
  finish_mlclusters(0);
  captured([&] { init_mlclusters_parameters(0); });
  captured([&] { set_mlcluster_BB_coordinates(1, 0, corexoffset[0] + 3, coreyoffset[0] + 2.8, 0); });
  const std::string before = records_text(0);
  const std::string file = scratch_.file("clusters.tcl");
  for (int cctype : {3, -1}) {
    mlobjectsCCtype = cctype;
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_EQ(export_mlclusters(f, 0), 0);
    std::fclose(f);
    const std::string text = read_file(file);
    EXPECT_EQ(text.find("init_mlclusters_physical_parameters"), std::string::npos);
    EXPECT_EQ(text.find("set_global_mlplace_mlobjectsCCtype") != std::string::npos, cctype != -1);
  }
  mlobjectsCCtype = 3;
  ASSERT_EQ(run("remove_mlclusters").status, TCL_OK);
  const Result r = run("load_mlclusters " + file);
  ASSERT_EQ(r.status, TCL_OK) << r.out << read_file(file);
  EXPECT_EQ(records_text(0), before) << read_file(file);
  // Read as code, the bracket would have run a command that does not exist.
  EXPECT_EQ(r.out.find("invalid command"), std::string::npos);
  expect_consistent_model(0, true);
}

TEST_F(MLBuild, RandomAndModuleSources) {
  load_on_core(chain(12));
  Result r = run("create_random_mlclusters 8");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(mlclusters[0].size(), 8u);
  EXPECT_EQ(plmlclustersexist[0], 1);
  double lo = 1e300, hi = 0, largest = 0;
  design[0].components.for_each([&](hashref c, auto&) { largest = std::max(largest, component_cell_area(c, 0)); });
  for (const auto& m : mlclusters[0]) lo = std::min(lo, m.area), hi = std::max(hi, m.area);
  EXPECT_LE(hi - lo, largest + 1e-9);
  expect_consistent_model(0, true);
  r = run("create_random_mlclusters 3");
  EXPECT_EQ(r.status, TCL_ERROR);
  clear_test_clusters(0);
  r = run("create_random_mlclusters 13");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(mlclusters[0].empty());

  // Modules: each cluster holds its module's cells; a module without cells makes none.
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  load_on_core(
      "module leaf (a, y);\n input a;\n output y;\n INV_X1 i0 (.A(a), .ZN(y));\nendmodule\n"
      "module pair (a, y);\n input a;\n output y;\n wire n;\n leaf l0 (.a(a), .y(n));\n INV_X1 p0 (.A(n), .ZN(y));\n"
      "endmodule\nmodule empty ();\nendmodule\n"
      "module top (a, y);\n input a;\n output y;\n wire n;\n pair q (.a(a), .y(n));\n INV_X1 t0 (.A(n), .ZN(y));\n"
      " empty e ();\nendmodule\n");
  r = run("create_module_mlclusters {missing}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(mlclusters[0].empty());
  r = run("create_module_mlclusters {empty pair}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(mlclusters[0].size(), 1u);
  std::set<std::string> pair;
  for (hashref c : mlclusters[0][0].component_members()) pair.insert(design[0].components.name(c));
  EXPECT_EQ(pair, (std::set<std::string>{"pair/p0", "leaf/i0"}));
  // A cell is in one cluster of a level: a module inside one already made is refused.
  clear_test_clusters(0);
  r = run("create_module_mlclusters {pair leaf}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("is already clustered at level 1 in MLC0"), std::string::npos) << r.out;
  // The refusal takes back the cluster of the first module too.
  EXPECT_TRUE(mlclusters[0].empty());
  EXPECT_TRUE(mlclusterslevels[0].empty());
  r = run("create_mlclusters_from_mlpartitions");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Partitions do not exist!"), std::string::npos);
}

// The floorplan modules as clusters: without a floorplan or on a flat one the command refuses with
// its INFO line and an ERROR line that is its result, and makes nothing; on a floorplan that holds
// a user-defined module, one level-1 cluster of its cells.
TEST_F(MLBuild, FloorplanModuleSourcesRefuseFlatFloorplans) {
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  ASSERT_EQ(load_text("module leaf (a, y);\n input a;\n output y;\n INV_X1 i0 (.A(a), .ZN(y));\nendmodule\n"
                      "module pair (a, y);\n input a;\n output y;\n wire n;\n leaf l0 (.a(a), .y(n));\n"
                      " INV_X1 p0 (.A(n), .ZN(y));\nendmodule\n"
                      "module top (a, y);\n input a;\n output y;\n wire n;\n pair q (.a(a), .y(n));\n"
                      " INV_X1 t0 (.A(n), .ZN(y));\nendmodule\n")
                .status,
            TCL_OK);
  struct Case {
    const char* before;  // the step that makes the floorplan what the case needs
    const char* info;
    const char* error;
  } cases[] = {
      {nullptr, "INFO: Floorplan not Initialised.",
       "ERROR: Floorplan not Initialised - Cannot Translate FP Modules to MLClusters."},
      {"initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {5 5} -exactcore",
       "INFO: Floorplan is Flat.", "ERROR: Floorplan is Flat - Cannot Translate FP Modules to MLClusters."},
  };
  for (const Case& c : cases) {
    if (c.before) {
      ASSERT_EQ(run(c.before).status, TCL_OK) << c.before;
    }
    const Result r = run("create_mlclusters_from_floorplan_modules");
    EXPECT_EQ(r.status, TCL_ERROR) << c.info;
    EXPECT_NE(r.out.find(c.info), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    EXPECT_EQ(result(), c.error);
    EXPECT_TRUE(mlclusters[0].empty());
    EXPECT_TRUE(mlclusterslevels[0].empty());
  }
  ASSERT_EQ(run("toggle_floorplan_module pair").status, TCL_OK);
  ASSERT_EQ(run("set_floorplan_modules {pair}").status, TCL_OK);
  const Result r = run("create_mlclusters_from_floorplan_modules");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_EQ(mlclusters[0].size(), 1u);
  std::set<std::string> cells;
  for (hashref c : mlclusters[0][0].component_members()) cells.insert(design[0].components.name(c));
  EXPECT_EQ(cells, (std::set<std::string>{"pair/p0", "leaf/i0"}));
  EXPECT_EQ(mlclusters[0][0].name, "MLC0");
  EXPECT_EQ(plmlclustersexist[0], 1);
  expect_consistent_model(0, true);
}

// The extraction on real designs, checked from the records; the same records again and at
// other thread counts.
class MLRealBuild : public QPSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    maxthreads = 8;
    QPSession::TearDown();
  }
};

TEST_F(MLRealBuild, ExtractionOnRealDesigns) {
  const std::string file = shared_data_dir() + "/epfl/mem_ctrl_osu018.v";
  if (shared_data_dir().empty() || read_file(file).empty()) GTEST_SKIP() << "no shared design data";
  use_osu();
  ASSERT_EQ(load_file(file).status, TCL_OK);
  const int flatten = mlflatten;
  std::string first;
  // Unflattened at 8 and 1 threads (the same records), then flattened.
  for (int run_ = 0; run_ < 3; ++run_) {
    maxthreads = run_ == 1 ? 1 : 8;
    mlflatten = run_ == 2 ? 1 : 0;
    const Result r = run("extract_mlclusters");
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 4000);
    EXPECT_NE(r.out.find("INFO: Multi-Level Clusters Extraction Complete."), std::string::npos);
    // The level lines agree with the level objects of the records (a level that ends the build
    // on the saturation test has none).
    for (size_t L = 0; L + 1 < mlclusterslevels[0].size(); ++L) {
      uint64_t b = 0, c = 0, d = 0;
      get_level_objects(int(L), b, c, d, 0);
      if (mlflatten != 0) continue;
      EXPECT_NE(r.out.find(formatted_text("INFO: Level %lu, %lu Components, %lu Multi-Level Clusters, %lu Clusters, "
                                            "%lu Total.",
                                            (unsigned long)(L + 1), (unsigned long)b, (unsigned long)c,
                                            (unsigned long)d, (unsigned long)(b + c + d))),
                  std::string::npos)
            << L;
    }
    expect_consistent_model(0, mlflatten == 0);
    if (run_ < 2) {
      if (first.empty())
        first = records_text(0);
      else
        EXPECT_EQ(records_text(0), first);
    }
  }
  // The hierarchy (one record placed) through its replay script into a freshly loaded design:
  // the same records, boxes and origins.
  mlflatten = 0;
  ASSERT_EQ(run("extract_mlclusters").status, TCL_OK);
  mlflatten = flatten;
  const uint64_t top = mlclusters[0].size() - 1;
  captured([&] { set_mlcluster_BB_coordinates(top, 0, corexoffset[0] + 1, coreyoffset[0] + 1, 0); });
  ASSERT_EQ(mlclusters[0][top].placed, 1);
  const std::vector<mlclusters_record> before = mlclusters[0];
  const std::vector<uint64_t> levels = mlclusterslevels[0];
  std::map<uint64_t, std::string> names;
  design[0].components.for_each([&](hashref c, auto& s) { names[c.bucket * 1000003 + uint64_t(c.slot)] = s.name; });
  const std::string script = scratch_.file("mem_ctrl_clusters.tcl");
  FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_EQ(export_mlclusters(f, 0), 0);
  std::fclose(f);
  clear_test_clusters(0);
  clear_design_and_library();
  use_osu();
  ASSERT_EQ(load_file(file).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const Result r = run("load_mlclusters " + script);
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  ASSERT_EQ(mlclusters[0].size(), before.size());
  EXPECT_EQ(mlclusterslevels[0], levels);
  for (size_t i = 0; i < before.size(); ++i) {
    const mlclusters_record &a = before[i], &b = mlclusters[0][i];
    ASSERT_EQ(a.members.size(), b.members.size()) << i;
    for (size_t k = 0; k < a.members.size(); ++k) {
      EXPECT_EQ(a.members[k].type, b.members[k].type);
      if (a.members[k].type == MLOBJECT_COMPONENT) {
        EXPECT_EQ(design[0].components.name(b.members[k].component()),
                  names[a.members[k].id.first * 1000003 + uint64_t(a.members[k].id.slot)]);
      } else {
        EXPECT_EQ(a.members[k].id.first, b.members[k].id.first);
      }
    }
    EXPECT_EQ(a.parent, b.parent) << i;
    EXPECT_NEAR(a.area, b.area, 1e-6 * (1 + a.area)) << i;
    EXPECT_NEAR(a.width, b.width, 1e-5) << i;
    EXPECT_NEAR(a.height, b.height, 1e-5) << i;
    EXPECT_EQ(a.placed, b.placed) << i;
    if (a.placed) {
      EXPECT_NEAR(a.x, b.x, 1e-5) << i;
      EXPECT_NEAR(a.y, b.y, 1e-5) << i;
    }
  }
  expect_consistent_model(0, true);
}


// Over a design with structural clusters (the flip-flop groups of aes_core): the same checks,
// groups taken whole, and the same records at 8 and 1 threads.
TEST_F(MLRealBuild, ExtractionWithStructuralClustersOnAesCore) {
  const std::string file = shared_data_dir() + "/tau2015/aes_core/aes_core.v";
  if (shared_data_dir().empty() || read_file(file).empty()) GTEST_SKIP() << "no shared design data";
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
  ASSERT_EQ(load_file(file).status, TCL_OK);
  ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  // Unflattened: the level lines describe the levels as built.
  const int flatten = mlflatten;
  mlflatten = 0;
  std::string first;
  for (int threads : {8, 1}) {
    maxthreads = threads;
    const Result r = run("extract_mlclusters\nreport_mlclusters_type");
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 4000);
    EXPECT_NE(r.out.find("INFO: Multi-Level Clusters Extraction Complete."), std::string::npos);
    EXPECT_NE(r.out.find("cellgroups - Multi-Level Clusters exist, and do include Structural Clusters"),
              std::string::npos);
    EXPECT_EQ(plmlclustersexist[0], 2);
    uint64_t structural = 0;
    for (const mlclusters_record& m : mlclusters[0]) structural += m.group_members().size();
    EXPECT_GT(structural, 0u);
    // The structural clusters are numbered only while a build or a run needs them.
    number_cellgroup_clusters(0);
    for (size_t L = 0; L + 1 < mlclusterslevels[0].size(); ++L) {
      uint64_t b = 0, c = 0, d = 0;
      get_level_objects(int(L), b, c, d, 0);
      EXPECT_NE(r.out.find(formatted_text("INFO: Level %lu, %lu Components, %lu Multi-Level Clusters, %lu Clusters, "
                                            "%lu Total.",
                                            (unsigned long)(L + 1), (unsigned long)b, (unsigned long)c,
                                            (unsigned long)d, (unsigned long)(b + c + d))),
                std::string::npos)
          << L << ": " << b << " " << c << " " << d;
    }
    clear_componentclusterindexhash();
    expect_consistent_model(0, true);
    if (first.empty())
      first = records_text(0);
    else
      EXPECT_EQ(records_text(0), first);
  }
  mlflatten = flatten;
  // The replay script of the hierarchy (its top record placed) over the same groups: the same
  // records, structural members included.
  const uint64_t top = mlclusters[0].size() - 1;
  captured([&] { set_mlcluster_BB_coordinates(top, 0, corexoffset[0] + 1, coreyoffset[0] + 1, 0); });
  const std::string before = records_text(0);
  const std::string script = scratch_.file("aes_core_clusters.tcl");
  FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_EQ(export_mlclusters(f, 0), 0);
  std::fclose(f);
  ASSERT_EQ(run("remove_mlclusters").status, TCL_OK);
  const Result r = run("load_mlclusters " + script);
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  // The level-object graph the script ends with: ports wired to cells inside structural clusters
  // are no broken graph (no connection, as between components), and say so once.
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out.substr(r.out.find("ERROR"), 400);
  EXPECT_NE(r.out.find("Connections of Top-Level Ports to Components inside Structural Clusters"), std::string::npos);
  EXPECT_EQ(records_text(0), before);
  expect_consistent_model(0, true);
  run("remove_cellgroups");
}

// A cell far above the others (area ratio over 100, past the upper Tukey fence) never merges;
// the chain on both sides of it still does.
TEST_F(MLBuild, ACellOverTheFenceIsNeverMerged) {
  const std::string lef = scratch_.file("big_cell.lef");
  FILE* f = std::fopen(lef.c_str(), "w");
  std::fputs("VERSION 5.6 ;\nMACRO BIG_X1\n  CLASS CORE ;\n  SIZE 40 BY 14 ;\n  PIN A\n    DIRECTION INPUT ;\n"
             "  END A\n  PIN ZN\n    DIRECTION OUTPUT ;\n  END ZN\nEND BIG_X1\nEND LIBRARY\n",
             f);
  std::fclose(f);
  clear_design_and_library();
  ASSERT_EQ(run("load_lef {" + kNangateLefs + " " + lef + "}").status, TCL_OK);
  std::string v = "module top (a);\n input a;\n";
  for (int i = 0; i < 9; ++i) v += " wire n" + std::to_string(i) + ";\n";
  for (int i = 0; i < 9; ++i)
    v += std::string(i == 4 ? " BIG_X1 " : " INV_X1 ") + "u" + std::to_string(i) + " (.A(" +
         (i == 0 ? std::string("a") : "n" + std::to_string(i - 1)) + "), .ZN(n" + std::to_string(i) + "));\n";
  load_on_core(v + "endmodule\n");
  small_design_parameters(0);
  // Bounds wide enough for the big cell: only the fence keeps it out.
  const double U = mlupperareaboundratio;
  ASSERT_EQ(run("set_mlupperareaboundratio 1000").status, TCL_OK);
  const Result r = run("extract_mlclusters");
  mlupperareaboundratio = U;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_FALSE(mlclusters[0].empty());
  const hashref big = component("u4");
  for (size_t L = 0; L < mlclusterslevels[0].size(); ++L) EXPECT_EQ(get_component_level_mlcluster(big, int(L), 0), -1);
  uint64_t clustered = 0;
  for (int i = 0; i < 9; ++i) clustered += get_component_level_mlcluster(component("u" + std::to_string(i)), 0, 0) != -1;
  EXPECT_GE(clustered, 4u);
  expect_consistent_model(0, true);
}

// The affinity order: a net's components area is its driver's and its sinks' cells (a port net's
// its component entries, the first met once), and the nets come in ascending affinity, size over
// area or one over both, equal ones in their size order.
TEST_F(MLBuild, AffinityOrdersNetsByComponentsArea) {
  load_on_core(
      "module top (a);\n input a;\n wire n1, n2;\n INV_X1 d1 (.A(a), .ZN(n1));\n INV_X4 d2 (.A(a), .ZN(n2));\n"
      " INV_X1 s1 (.A(n1), .ZN());\n INV_X2 s2 (.A(n1), .ZN());\n INV_X1 s3 (.A(n2), .ZN());\nendmodule\n");
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  moduleportspmhash[0] = design[0].topmodule;
  extract_moduleports_connected_components(design[0].topmodule, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  std::vector<net_entry> nets;
  ASSERT_TRUE(get_largest_size_nets(nets, 0));
  const auto A = [&](const char* n) { return component_cell_area(component(n), 0); };
  // Each net of the list by its driver ("a" for the port), with its size (pins, the driver's
  // included) and components area.
  const auto name = [&](const net_entry& e) {
    return e.kind == 0 ? std::string("a") : design[0].components.name(hashref{e.key, e.slot}).substr(4);
  };
  const std::map<std::string, std::pair<uint64_t, double>> expected = {
      {"a", {3, A("d1") + A("d2")}}, {"d1", {3, A("d1") + A("s1") + A("s2")}}, {"d2", {2, A("d2") + A("s3")}}};
  std::vector<double> area;
  get_nets_components_area(area, nets, 0);
  ASSERT_EQ(area.size(), nets.size());
  for (size_t i = 0; i < nets.size(); ++i) {
    const auto it = expected.find(name(nets[i]));
    // An output that drives nothing has no group in the pin-level list: no area.
    if (it == expected.end()) {
      EXPECT_EQ(area[i], 0) << name(nets[i]);
      continue;
    }
    EXPECT_EQ(nets[i].size, it->second.first) << name(nets[i]);
    EXPECT_NEAR(area[i], it->second.second, 1e-9) << name(nets[i]);
  }
  const int saved = mlaffinitytype;
  for (int type : {1, 2}) {
    mlaffinitytype = type;
    std::vector<net_entry> sorted = nets;
    std::vector<double> sortedarea = area;
    sort_nets_by_affinity(sorted, sortedarea);
    std::vector<std::string> order;
    // The areas travel with their nets.
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (!expected.count(name(sorted[i]))) continue;
      order.push_back(name(sorted[i]));
      EXPECT_NEAR(sortedarea[i], expected.at(order.back()).second, 1e-9);
    }
    const auto affinity = [&](const std::string& n) {
      const double s = double(expected.at(n).first), a = expected.at(n).second;
      return type == 1 ? s / a : 1 / (a * s);
    };
    ASSERT_EQ(order.size(), 3u);
    for (size_t k = 1; k < order.size(); ++k) EXPECT_LE(affinity(order[k - 1]), affinity(order[k])) << type;
    // The nets of size 0 have affinity 0: first, in the order they had.
    std::vector<std::string> zeros, before;
    for (const net_entry& e : nets)
      if (!expected.count(name(e))) before.push_back(name(e));
    for (const net_entry& e : sorted)
      if (!expected.count(name(e))) zeros.push_back(name(e));
    EXPECT_EQ(zeros, before);
    ASSERT_FALSE(sorted.empty());
    EXPECT_FALSE(expected.count(name(sorted.front())));
  }
  mlaffinitytype = saved;
  moduleportspmhash[0] = hashref{};
}

// The additional-net lists: fanout descending, delay and slack ascending, equals in the order
// they came.
TEST(MLClusterNets, SortedInsertionKeepsEqualsInOrder) {
  const double values[] = {3, 5, 3, 1, 5};
  std::vector<mlclusternet> fanout, timing;
  for (int i = 0; i < 5; ++i) {
    mlclusternets_insert_sort_fanout(fanout, mlclusternet{hashref{}, i, values[i]});
    mlclusternets_insert_sort_delay_or_slack(timing, mlclusternet{hashref{}, i, values[i]});
  }
  std::vector<int> f, t;
  for (const auto& n : fanout) f.push_back(n.pin);
  for (const auto& n : timing) t.push_back(n.pin);
  EXPECT_EQ(f, (std::vector<int>{1, 4, 0, 2, 3}));
  EXPECT_EQ(t, (std::vector<int>{3, 0, 2, 1, 4}));
}

// The output-pin queries of the harvest: only taking-part sinks count, and a net is covered once
// every such sink is in a cluster at the level or below.
TEST_F(MLBuild, OutputPinFanoutCountsTakingPartSinksAndTellsCoverage) {
  load_on_core(
      "module top (a);\n input a;\n wire n;\n INV_X1 d (.A(a), .ZN(n));\n INV_X1 s0 (.A(n), .ZN());\n"
      " INV_X1 s1 (.A(n), .ZN());\n INV_X1 s2 (.A(n), .ZN());\nendmodule\n");
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  SideTable<uint8_t> considered(SideTableKind::Component, 1, 0);
  considered.build_like(design[0].components, 0);
  const hashref d = component("d");
  const int pin = (*cccomponenthashp[0])[d].cc.front().libpin;
  int covered = -1;
  EXPECT_EQ(get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(d, pin, covered, 0, 0, considered),
            3u);
  EXPECT_EQ(covered, 0);
  considered[component("s1")] = 0;
  add_mlcluster(0, {1, {component("s0"), component("s2")}, {}, {}, 0, 0, 0, 0});
  finish_mlclusters(0);
  EXPECT_EQ(get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(d, pin, covered, 0, 0, considered),
            2u);
  EXPECT_EQ(covered, 1);
  // An excluded driver has no group to walk.
  considered[d] = 0;
  covered = 0;
  EXPECT_EQ(get_component_output_pin_fanout_and_check_net_is_covered_by_mlclusters(d, pin, covered, 0, 0, considered),
            0u);
  EXPECT_EQ(covered, 1);
}

// Delay and slack ordering of the multi-net growth read the chosen timing table.
TEST_F(MLBuild, MultiNetGrowthSortsByDelayOrSlack) {
  use_osu();
  ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lib";
  ASSERT_EQ(run("load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\nset_output_delay 0 [all_outputs]\n"
                "report_timing -corner 0 -longest")
                .status,
            TCL_OK);
  ASSERT_TRUE(delaylongestgatepinhash.exists());
  // The queries: the later arrival and the smaller slack of the output's gatepin.
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  SideTable<uint8_t> considered(SideTableKind::Component, 1, 0);
  considered.build_like(design[0].components, 0);
  int checked = 0;
  design[0].components.for_each([&](hashref c, auto&) {
    const auto& cc = (*cccomponenthashp[0])[c].cc;
    if (cc.empty() || checked >= 5) return;
    const int pin = cc.front().libpin;
    const hashref lc = design[0].components[c].libcell;
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices(
                  (design[0].components.name(c) + "/" + get_libcell(lc.bucket, lc.slot)->pins[size_t(pin)].name).c_str(),
                  g, 0),
              1);
    const delaygatepinhash_record& r = delaylongestgatepinhash[g];
    int covered = -1;
    EXPECT_EQ(get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(&delaylongestgatepinhash, c, pin,
                                                                                    covered, 0, 0, considered),
              std::max(r.rise_arrival, r.fall_arrival));
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(get_component_output_pin_slack_and_check_net_is_covered_by_mlclusters(&delaylongestgatepinhash, c, pin,
                                                                                    covered, 0, 0, considered),
              std::min(r.rise_slack, r.fall_slack));
    ++checked;
  });
  EXPECT_EQ(checked, 5);
  // No table: the largest double, the covered flag as it was.
  int covered = 7;
  hashref any;
  design[0].components.for_each([&](hashref c, auto&) { any = c; });
  double value = 0;
  const std::string out = captured([&] {
    value = get_component_output_pin_delay_and_check_net_is_covered_by_mlclusters(nullptr, any, 0, covered, 0, 0,
                                                                                  considered);
  });
  EXPECT_NE(out.find("ERROR: Timing Delay Data Not Found!"), std::string::npos);
  EXPECT_EQ(value, DBL_MAX);
  EXPECT_EQ(covered, 7);
  for (int sort : {1, 2}) {
    small_design_parameters(1);
    multinetsorttype = sort;
    const Result r = run("extract_mlclusters");
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 3000);
    EXPECT_NE(r.out.find("INFO: Multi-Level Clusters Extraction Complete."), std::string::npos);
    EXPECT_EQ(r.out.find("Floating Output"), std::string::npos) << sort;
    expect_consistent_model(0, true);
  }
  multinetsorttype = 0;
  run("clear_lib_data");
}

// With the cells-at-centre mode of timing-driven runs, placing a cluster also puts the cells of
// its structural clusters at the point the structural cluster stands for.
TEST_F(MLBuild, StructuralClusterCellsFollowTheirClusterForTiming) {
  load_on_core(
      "module top (a);\n input a;\n wire n, m;\n INV_X1 u1 (.A(a), .ZN(n));\n INV_X1 u2 (.A(n), .ZN(m));\n"
      " INV_X2 u3 (.A(m), .ZN());\nendmodule\n");
  const hashref u1 = component("u1"), u2 = component("u2");
  add_cellgroup(0, design[0].topmodule, "g", {u1, u2});
  number_cellgroup_clusters(0);
  mlclusters_record::group_member g{design[0].topmodule, 0};
  add_mlcluster(0, {1, {component("u3")}, {}, {g}, 0, 0, 0, 0});
  finish_mlclusters(0);
  captured([&] { init_mlclusters_parameters(0); });
  placementlocationreference = 1;
  for (int centre : {0, 1}) {
    for (hashref c : {u1, u2}) design[0].components[c].x = design[0].components[c].y = -100;
    GPsetclustercomponentsatclustercentreforSTA = centre;
    const mlclusters_record& r = mlclusters[0][0];
    captured([&] { set_mlcluster_BB_coordinates(0, 0, corexoffset[0] + 4, coreyoffset[0] + 2.8, 0); });
    GPsetclustercomponentsatclustercentreforSTA = 0;
    ASSERT_EQ(r.placed, 1);
    const double cx = r.x + r.width / 2 - sclusterWH[0] / 2, cy = r.y + r.height / 2 - sclusterWH[1] / 2;
    for (hashref c : {u1, u2}) {
      const ComponentRec& rec = design[0].components[c];
      const libcell_record* cell = get_libcell(rec.libcell.bucket, rec.libcell.slot);
      if (centre) {
        EXPECT_DOUBLE_EQ(rec.x, cx - cell->width / 2);
        EXPECT_DOUBLE_EQ(rec.y, cy - cell->height / 2);
      } else {
        EXPECT_EQ(rec.x, -100);
      }
    }
  }
}

// Random clusters on a design with cell groups are refused (a structural cluster cannot be split
// over random ones); the refusal leaves the design as it found it, so the connected components of
// the objects come out as on a fresh load, with no lookup errors.
TEST_F(MLBuild, RefusedRandomClustersLeaveTheDesignAsTheyFoundIt) {
  auto fresh = [&] {
    clear_test_clusters(0);
    run("remove_mlobjectsCCs");
    run("remove_cellgroups");
    clear_design_and_library();
    ASSERT_EQ(run("load_lef " + kOsuLef).status, TCL_OK);
    ASSERT_EQ(run("load_verilog " + kDesignData + "cellgroups/regbank.v").status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 35 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("extract_cellgroups -ffname DFF").status, TCL_OK);
  };
  // The extraction's lines without its timings.
  auto extraction = [&] {
    const Result r = run("extract_mlobjects_CCs");
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    std::string kept;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Time") == std::string::npos && line.find("seconds") == std::string::npos) kept += line + "\n";
    return kept;
  };
  fresh();
  const std::string expected = extraction();
  EXPECT_EQ(expected.find("ERROR"), std::string::npos) << expected;
  fresh();
  const Result refused = run("create_random_mlclusters 4");
  ASSERT_EQ(refused.status, TCL_ERROR) << refused.out;
  EXPECT_NE(refused.out.find("is already clustered at level 1"), std::string::npos) << refused.out;
  EXPECT_TRUE(mlclusters[0].empty());
  const std::string after = extraction();
  EXPECT_EQ(after.find("ERROR"), std::string::npos) << after;
  EXPECT_EQ(after, expected);
  const Result p = run("mlpartition -partitions 2");
  EXPECT_EQ(p.out.find("ERROR"), std::string::npos) << p.out;
  run("remove_mlobjectsCCs");
  run("remove_cellgroups");
}

}  // namespace
