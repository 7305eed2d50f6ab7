// The outside partitioner runs against the fake program of the test tree: what each tool is
// given, the level-0 mlclusters made of its result, the files left behind, and every way a run
// fails (old mlclusters kept, files removed, a Tcl error).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "../placement_session.h"
#include "netlist/tables/design_tables.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/partitioning/component_numbering.h"
#include "placement/partitioning/mlobjects/mlobjects.h"
#include "placement/partitioning/outside/outside_parameters.h"
#include "placement/partitioning/outside/partitioner_runs.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

namespace {

// Ten cells: a chain with a fan-out, a 2-pin net, a submodule cell and an output port's net.
const char* const kDesign = R"(
module sub (p, q);
  input p;
  output q;
  INV_X1 s1 (.A(p), .ZN(q));
endmodule
module %TOP% (a, b, y, z);
  input a, b;
  output y, z;
  wire n1, n2, n3, n4, n5, n6, n7;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(n1));
  INV_X1 g2 (.A(n1), .ZN(n2));
  INV_X1 g3 (.A(n1), .ZN(n3));
  NAND2_X1 g4 (.A1(n2), .A2(n3), .ZN(n4));
  sub core (.p(n4), .q(n5));
  INV_X1 g5 (.A(n5), .ZN(n6));
  NOR2_X1 g6 (.A1(n6), .A2(n1), .ZN(n7));
  INV_X1 g7 (.A(n7), .ZN(y));
  INV_X1 g8 (.A(y), .ZN(z));
  INV_X1 g9 (.A(n7), .ZN());
endmodule
)";

const char* const kVariables[] = {"HMETIS_EXECUTABLE_PATH",  "TRITONPART_EXECUTABLE_PATH", "KHMETIS_EXECUTABLE_PATH",
                                  "PATOH_EXECUTABLE_PATH",   "KAHYPAR_EXECUTABLE_PATH",    "MTKAHYPAR_EXECUTABLE_PATH",
                                  "NODE2VEC_EXECUTABLE_PATH", "KMEANS_EXECUTABLE_PATH"};
const char* const kLinks[] = {"hmetis", "tritonpart", "khmetis", "patoh", "kahypar", "mtkahypar", "node2vec", "kmeans"};

struct tool_case {
  const char* name;
  std::function<int(int)> run;
  int* k;
  const char* timeline;  // empty: none expected
  std::vector<const char*> tools;  // the fake's tool names, in run order
};

const std::vector<tool_case>& tool_cases() {
  static const std::vector<tool_case> cases = {
      {"hMETIS", call_hmetis, &hmetispartitionsnumber, "INFO: hMETIS Execution time ", {"hmetis"}},
      {"TritonPart", call_triton_part, &hmetispartitionsnumber, "INFO: TritonPart Execution time ", {"tritonpart"}},
      {"khMETIS", call_kmetis, &kmetispartitionsnumber, "INFO: khMETIS Execution time ", {"khmetis"}},
      {"PaToH", call_patoh, &patohpartitionsnumber, "INFO: PaToH Execution time ", {"patoh"}},
      {"KaHyPar", call_kahypar, &kahyparpartitionsnumber, "INFO: KaHyPar Execution time ", {"kahypar"}},
      {"KaHyParMT", call_mtkahypar, &kahyparMTpartitionsnumber, "INFO: MT-KaHyPar Execution time ", {"mtkahypar"}},
      {"Nod2Vec_kmeans", call_Node2Vec, &Kmeansclustersnumber, "INFO: kMeans Execution time ", {"node2vec", "kmeans"}},
  };
  return cases;
}

// The JSON argv lists of the fake's log, one per run, as word lists (the fake writes plain
// strings without escapes for these names).
std::vector<std::pair<std::string, std::vector<std::string>>> read_log(const std::string& path) {
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) {
    auto strings = [&](size_t from, size_t to) {
      std::vector<std::string> out;
      for (size_t q = line.find('"', from); q != std::string::npos && q < to; q = line.find('"', q + 1)) {
        const size_t e = line.find('"', q + 1);
        out.push_back(line.substr(q + 1, e - q - 1));
        q = e;
      }
      return out;
    };
    const size_t tool = line.find("\"tool\": \"") + 9;
    const size_t a = line.find("\"argv\": [") + 9, b = line.find(']', a);
    runs.push_back({line.substr(tool, line.find('"', tool) - tool), strings(a, b)});
  }
  return runs;
}

// The folder part of a path, with its "/".
std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The run folders left in the temporary output directory.
std::set<std::string> run_folders() {
  std::set<std::string> s;
  for (const auto& e : std::filesystem::directory_iterator(temp_output_directory()))
    if (e.path().filename().string().rfind("partitioner-", 0) == 0) s.insert(e.path().string());
  return s;
}

class OutsideRuns : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    currentflowstep = 0;
    for (size_t i = 0; i < 8; ++i) {
      const std::string link = bin_.file(kLinks[i]);
      std::filesystem::create_symlink(std::string(TALVO_SOURCE_DIR) + "/tests/tools/fake_partitioner.py", link);
      setenv(kVariables[i], link.c_str(), 1);
    }
    setenv("FAKE_PARTITIONER_LOG", log_.c_str(), 1);
    setenv("FAKE_PARTITIONER_KEEP", keep_.c_str(), 1);
    unsetenv("FAKE_PARTITIONER_MODE");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(work_.path);
    // A temporary output folder that lives as long as the test (another test's may be gone).
    choose_temp_output_directory(temp_.path);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    if (!private_temp_folder().empty()) choose_temp_output_directory(private_temp_folder());
    for (const char* v : kVariables) unsetenv(v);
    for (const char* v : {"FAKE_PARTITIONER_LOG", "FAKE_PARTITIONER_KEEP", "FAKE_PARTITIONER_MODE"}) unsetenv(v);
    hmetispartitionsnumber = kmetispartitionsnumber = patohpartitionsnumber = kahyparpartitionsnumber =
        kahyparMTpartitionsnumber = 20;
    Kmeansclustersnumber = 10;
    PlacementSession::TearDown();
  }
  void load_design(const std::string& top = "top") {
    std::string text = kDesign;
    text.replace(text.find("%TOP%"), 5, top);
    ASSERT_EQ(load_text(text).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
  }
  // Every file left in the working directory.
  std::set<std::string> left() const {
    std::set<std::string> s;
    for (const auto& e : std::filesystem::directory_iterator(work_.path)) s.insert(e.path().filename().string());
    return s;
  }
  // The cluster of every component: each in exactly one, by the numbering of the run.
  void expect_clusters_by_number(int k, bool identity) {
    component_numbering n;
    n.build(0);
    ASSERT_EQ(mlclusters[0].size(), size_t(k));
    ASSERT_EQ(mlclusterslevels[0], std::vector<uint64_t>{uint64_t(k)});
    std::map<hashref, int> seen;
    for (size_t j = 0; j < mlclusters[0].size(); ++j) {
      EXPECT_EQ(mlclusters[0][j].name, "MLC" + std::to_string(j));
      for (const hashref c : mlclusters[0][j].component_members()) EXPECT_TRUE(seen.emplace(c, int(j)).second);
    }
    ASSERT_EQ(seen.size(), n.size());
    for (uint32_t v = 0; v < n.size(); ++v) {
      EXPECT_EQ(seen[n.components[v]], identity ? int(v) : int(v % uint32_t(k)));
      int64_t found = 0;
      EXPECT_EQ(get_component_mlcluster(n.components[v], 0, found, 0), seen[n.components[v]]);
    }
  }
  const ScratchDir bin_, work_, keep_dir_, temp_;
  const std::string log_ = bin_.file("log.jsonl"), keep_ = keep_dir_.file("kept");
  std::filesystem::path old_;
};

TEST_F(OutsideRuns, EveryToolGivesLevelZeroClustersByNodeNumberAndLeavesNoFiles) {
  load_design();
  for (const tool_case& t : tool_cases()) {
    SCOPED_TRACE(t.name);
    std::filesystem::remove(log_);
    *t.k = 4;
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.run(0), TCL_OK);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("system: ") + bin_.file(t.tools.front())), std::string::npos) << out;
    EXPECT_NE(out.find(t.timeline), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    expect_clusters_by_number(4, false);
    const std::set<std::string> files = left();
    for (const std::string& f : files) EXPECT_EQ(f.rfind("top.", 0), std::string::npos) << f;
    const auto runs = read_log(log_);
    ASSERT_EQ(runs.size(), t.tools.size());
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i].first, t.tools[i]);
    EXPECT_EQ(files, std::set<std::string>{});
    std::vector<std::string> argv = runs.front().second;
    // The tool's files are in a folder of the run's own in the temporary output directory, gone
    // once the run ended.
    const std::string name = t.name;
    const size_t input = name == "KaHyPar" || name == "KaHyParMT" ? 1 : 0;
    ASSERT_GT(argv.size(), input);
    const std::string folder = folder_of(argv[input].substr(name == "Nod2Vec_kmeans" ? 3 : 0));
    EXPECT_EQ(folder.rfind(temp_output_directory() + "partitioner-", 0), 0u) << folder;
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    EXPECT_EQ(run_folders(), std::set<std::string>{});
    for (std::string& a : argv)
      if (a.rfind(folder, 0) == 0) a = a.substr(folder.size());
    if (name == "hMETIS") {
      EXPECT_EQ(argv, (std::vector<std::string>{"top.hgr", "4", "5", "20", "2", "2", "2", "0", "32"}));
    }
    if (name == "khMETIS") {
      EXPECT_EQ(argv, (std::vector<std::string>{"top.hgr", "4", "10", "20", "2", "1", "2", "32"}));
    }
    if (name == "PaToH") {
      EXPECT_EQ(argv, (std::vector<std::string>{"top.txt", "4"}));
    }
    if (name == "KaHyPar" || name == "KaHyParMT") {
      ASSERT_GE(argv.size(), 6u);
      EXPECT_EQ(std::vector<std::string>(argv.begin(), argv.begin() + 6),
                (std::vector<std::string>{"-h", "top.txt", "-k", "4", "-e", "0.030000"}));
    }
    if (name == "TritonPart") {
      EXPECT_EQ(argv, std::vector<std::string>{"triton_part.tcl"});
      EXPECT_EQ(read_file(keep_ + "/triton_part.tcl"),
                "triton_part_hypergraph -hypergraph_file " + folder +
                    "top.hgr -num_parts 4 -balance_constraint 5 -seed 2\nexit\n");
    }
    if (name == "Nod2Vec_kmeans") {
      ASSERT_GE(argv.size(), 2u);
      EXPECT_EQ(argv.front(), "-i:" + folder + "top.edgelist");
      EXPECT_EQ(std::vector<std::string>(argv.end() - 2, argv.end()), (std::vector<std::string>{"-v", "-dr"}));
      const std::vector<std::string>& km = runs.back().second;
      ASSERT_GE(km.size(), 5u);
      EXPECT_EQ(std::vector<std::string>(km.begin(), km.begin() + 5),
                (std::vector<std::string>{"-a", "-p", "8", "-i", folder + "top.emb"}));
      // The embedding reached the clustering program without its header line.
      EXPECT_EQ(read_file(keep_ + "/top.emb").substr(0, 2), "0 ");
    }
  }
}

// The command takes the embedding partitioner by its name spelt right and by the spelling that
// stored scripts use; the run is the same.
TEST_F(OutsideRuns, EmbeddingPartitionerByEitherSpelling) {
  load_design();
  for (const char* keyword : {"Nod2Vec_kmeans", "Node2Vec_kmeans"}) {
    SCOPED_TRACE(keyword);
    std::filesystem::remove(log_);
    ASSERT_EQ(run("remove_mlclusters").status, TCL_OK);
    const Result r = run(std::string("mlpartition -partitions 3 -tool ") + keyword);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_NE(r.out.find("Multi-Level Partitioning tool type set to Nod2Vec_kmeans\n"), std::string::npos) << r.out;
    const auto runs = read_log(log_);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].first, "node2vec");
    EXPECT_EQ(runs[1].first, "kmeans");
    expect_clusters_by_number(3, false);
  }
}

TEST_F(OutsideRuns, IdentityModeMapsEveryNodeToItsComponent) {
  load_design();
  component_numbering n;
  n.build(0);
  setenv("FAKE_PARTITIONER_MODE", "identity", 1);
  for (const tool_case& t : {tool_cases()[0], tool_cases()[4], tool_cases()[6]}) {
    SCOPED_TRACE(t.name);
    *t.k = int(n.size()) + 2;  // two parts receive no node
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.run(0), TCL_OK);
    const std::string out = testing::internal::GetCapturedStdout();
    expect_clusters_by_number(int(n.size()) + 2, true);
    for (size_t j = n.size(); j < mlclusters[0].size(); ++j) {
      EXPECT_TRUE(mlclusters[0][j].empty());
      EXPECT_EQ(mlclusters[0][j].area, 0);
      EXPECT_EQ(mlclusters[0][j].name, "MLC" + std::to_string(j));
    }
    const Result r = run("report_component_mlpartition " + design[0].components.name(n.components[3]));
    EXPECT_NE(r.out.find("belongs to partition 3\n"), std::string::npos) << r.out;
  }
}

TEST_F(OutsideRuns, FailuresKeepTheOldClustersAndRemoveTheFiles) {
  load_design();
  hmetispartitionsnumber = 4;
  testing::internal::CaptureStdout();
  ASSERT_EQ(call_hmetis(0), TCL_OK);
  testing::internal::GetCapturedStdout();
  const auto before = mlclusters[0].size();
  struct failure {
    const char* mode;
    size_t tool;  // index in tool_cases()
    const char* message;
    const char* file = "";  // the end of the line, after the run folder's path
  } cases[] = {
      {"exit1", 0, "ERROR: hMETIS exited with status 1"},
      {"nothing", 2, "ERROR: khMETIS wrote no result file ", "/top.hgr.part.3\n"},
      {"outofrange", 3, "line 6: partition outside"},
      {"short", 4, "fewer lines than nodes"},
      {"badtoken", 5, "line 6: not an integer"},
      {"exit1", 6, "ERROR: Node2Vec exited with status 1"},
      {"nothing", 6, "ERROR: Node2Vec wrote no result file ", "/top.emb\n"},
      {"outofrange", 6, "cluster outside 0 .. k-1"},
      {"badtoken", 6, "not an integer"},
  };
  for (const failure& f : cases) {
    const tool_case& t = tool_cases()[f.tool];
    SCOPED_TRACE(std::string(t.name) + " " + f.mode);
    setenv("FAKE_PARTITIONER_MODE", f.mode, 1);
    *t.k = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.run(0), TCL_ERROR);
    const std::string out = testing::internal::GetCapturedStdout();
    const size_t at = out.find(f.message);
    EXPECT_NE(at, std::string::npos) << out;
    if (at != std::string::npos && *f.file) {
      EXPECT_EQ(out.find(f.file, at), out.find('\n', at) + 1 - strlen(f.file)) << out;
    }
    EXPECT_EQ(mlclusters[0].size(), before);
    EXPECT_EQ(left(), std::set<std::string>{}) << *left().begin();
    EXPECT_EQ(run_folders(), std::set<std::string>{});
  }
  // A last line without its line end is read.
  setenv("FAKE_PARTITIONER_MODE", "nonewline", 1);
  patohpartitionsnumber = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(call_patoh(0), TCL_OK);
  testing::internal::GetCapturedStdout();
  expect_clusters_by_number(3, false);
}

TEST_F(OutsideRuns, ProgramLookupRefusesBeforeAnythingIsWritten) {
  load_design();
  const struct {
    const char* variable;
    const char* value;  // null: unset
    std::function<int(int)> run;
    const char* message;
  } cases[] = {
      {"HMETIS_EXECUTABLE_PATH", nullptr, call_hmetis, "ERROR: Environment variable HMETIS_EXECUTABLE_PATH is not set"},
      {"KMEANS_EXECUTABLE_PATH", "", call_Node2Vec, "ERROR: Environment variable KMEANS_EXECUTABLE_PATH is not set"},
      {"HMETIS_EXECUTABLE_PATH", "/nonexistent/hmetis", call_hmetis, "ERROR: Unable to locate hMETIS executable"},
      {"MTKAHYPAR_EXECUTABLE_PATH", "/", call_mtkahypar, "ERROR: Unable to locate KaHyPar_MT executable"},
      {"NODE2VEC_EXECUTABLE_PATH", "missing", call_Node2Vec, "ERROR: Unable to locate Node2Vec executable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string saved = std::getenv(c.variable);
    if (c.value) {
      setenv(c.variable, c.value, 1);
    } else {
      unsetenv(c.variable);
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.run(0), TCL_ERROR);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_TRUE(mlclusters[0].empty());
    EXPECT_EQ(left(), std::set<std::string>{});
    EXPECT_FALSE(file_exists(log_));
    setenv(c.variable, saved.c_str(), 1);
  }
}

TEST_F(OutsideRuns, AHostileTopModuleNameIsOneWordOnly) {
  load_design("\\top;$(touch_pwned)`touch_x`|y ");
  const std::string top = "\\top;$(touch_pwned)`touch_x`|y";  // the reader keeps the backslash
  for (const tool_case& t : tool_cases()) {
    SCOPED_TRACE(t.name);
    std::filesystem::remove(log_);
    *t.k = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(t.run(0), TCL_OK);
    testing::internal::GetCapturedStdout();
    const auto runs = read_log(log_);
    ASSERT_EQ(runs.size(), t.tools.size());
    EXPECT_EQ(left(), std::set<std::string>{});
    expect_clusters_by_number(2, false);
  }
  EXPECT_TRUE(file_exists(keep_ + "/" + top + ".hgr"));
}

TEST_F(OutsideRuns, TilosPartitionFilesFollowTheIdFileOrder) {
  load_design();
  const std::string ids = scratch_.file("ids.txt"), out = scratch_.file("out.part");
  Result r = run("save_TILOS_hmetis_format_mlpartitions " + ids + " " + out);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Multi-Level Clusters and Partitions do NOT exist! Cannot write hMETIS format "
                       "partitions."),
            std::string::npos)
      << r.out;
  hmetispartitionsnumber = 4;
  testing::internal::CaptureStdout();
  ASSERT_EQ(call_hmetis(0), TCL_OK);
  testing::internal::GetCapturedStdout();
  auto part = [&](const char* cell) {
    const Result q = run(std::string("report_component_mlpartition top/") + cell);
    const size_t at = q.out.find("belongs to partition ");
    return at == std::string::npos ? std::string("?") : q.out.substr(at + 21, q.out.find('\n', at) - at - 21);
  };
  // A name the design does not have is refused, the first one named, and nothing is written:
  // it would stand as "no partition" in the file.
  const struct {
    const char* text;
    const char* message;
  } unknown[] = {
      {"4 nodes\nstdcell n_g1 0 g1\nstdcell n_zz 1 zz\nport n_q 2 q\nstdcell n_yy 3 yy\n",
       "ERROR: Inconsistency in TILOS Netlist Naming. Unable to locate Component top/zz!"},
      {"3 nodes\nport n_a 0 a\nport n_q 1 q\nmacro n_zz 2 zz\n",
       "ERROR: Inconsistency in TILOS Netlist Naming. Unable to locate Top module moduleport top/q!"},
  };
  for (const auto& c : unknown) {
    SCOPED_TRACE(c.text);
    write_file(out, "the user's\n");
    write_file(ids, c.text);
    r = run("save_TILOS_hmetis_format_mlpartitions " + ids + " " + out);
    EXPECT_EQ(r.status, TCL_ERROR) << r.out;
    EXPECT_EQ(result(), c.message) << r.out;
    EXPECT_EQ(r.out.find("created successfully"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(out), "the user's\n");
  }
  // Hand-made, with CR-LF line ends and a blank line at the end.
  write_file(ids, "4 nodes\r\nstdcell n_g1 0 g1\r\nport n_a 1 a\r\nmacro n_g4 2 g4\r\n"
                  "macro_pin n_g9 3 g9\r\n\r\n");
  r = run("save_TILOS_hmetis_format_mlpartitions " + ids + " " + out);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Tilos hMETIS format Partition created successfully"), std::string::npos) << r.out;
  // The port has no mlpartition.
  EXPECT_EQ(read_file(out), part("g1") + "\n-1\n" + part("g4") + "\n" + part("g9") + "\n");

  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"2\nstdcell n_g1 0 g1\nstdcell n_g2 1\n", "line 3: not four fields"},
      {"2\nPORT n_a 0 a\nstdcell n_g2 1 g2\n", "line 2: unknown type word"},
      {"1\nstdcell n_g1 0 g1\nstdcell n_g2 1 g2\n", "line 3: more nodes than the count"},
      {"3\nstdcell n_g1 0 g1\nstdcell n_g2 1 g2", "line 4: fewer nodes than the count"},
      {"stdcell n_g1 0 g1\n", "line 1: no node count"},
      {"1\nstdcell n_g1 x g1\n", "line 2: the node id is no whole number"},
      {"1\nstdcell n_g1 0 g1 extra\n", "line 2: not four fields"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    std::filesystem::remove(out);
    write_file(ids, c.text);
    r = run("save_TILOS_hmetis_format_mlpartitions " + ids + " " + out);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_FALSE(file_exists(out));
  }
  r = run("save_TILOS_hmetis_format_mlpartitions " + ids);
  EXPECT_EQ(r.status, TCL_ERROR);
  r = run("save_TILOS_hmetis_format_mlpartitions " + scratch_.file("none.txt") + " " + out);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Unable to create requested file " + scratch_.file("none.txt")), std::string::npos);
}

TEST_F(OutsideRuns, TierAssignmentScriptNamesEveryTierOneCell) {
  load_design();
  const std::string t = scratch_.file("t.tcl");
  EXPECT_EQ(run("save_Innovus_components_partition_to_file " + t).status, TCL_ERROR);
  EXPECT_EQ(run("save_Innovus_components_partition_to_file -file " + t).status, TCL_ERROR);
  ASSERT_EQ(run("set_vertical_integration_mode 1").status, TCL_OK);
  ASSERT_EQ(run("set_tempoutputdirectory " + scratch_.path + "/").status, TCL_OK);
  const Result p = run("partition");
  EXPECT_EQ(p.status, TCL_OK) << p.out;
  const Result r = run("save_Innovus_components_partition_to_file -filename " + t);
  ASSERT_EQ(run("set_vertical_integration_mode 0").status, TCL_OK);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  // The cells the bipartition put on side 1 are the tier-1 cells, each on one line.
  std::set<std::string> side1, script;
  std::istringstream result(read_file(scratch_.file("partitionfile.temp")));
  for (std::string line; std::getline(result, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.substr(line.size() - 2) == " 1") side1.insert(line.substr(0, line.size() - 2));
  }
  std::istringstream lines(read_file(t));
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.rfind("ecoChangeCell -inst {", 0), 0u) << line;
    script.insert(line.substr(21, line.find('}') - 21));
  }
  EXPECT_FALSE(side1.empty());
  EXPECT_EQ(script, side1);
}

TEST_F(OutsideRuns, UserFilesNamedLikeTheRunsFilesStayIntact) {
  load_design();
  // Every name a run writes or a tool leaves, in the working folder and in a temporary output
  // folder of the user's.
  const std::vector<std::string> names = {
      "top.hgr", "top.txt", "triton_part.tcl", "top.hgr.part.4", "top.txt.part.4",
      "top.txt.part4.epsilon0.03.seed0.KaHyPar", "top.edgelist", "top.emb", "top.emb.membership",
      "top.emb.cluster_centres", "Hmetis_fixed_objects_file.txt", "kmetis_fixed_objects_file.txt"};
  const ScratchDir own;
  const std::string kept_temp = temp_output_directory();
  for (const std::string& folder : {work_.path, own.path})
    for (const std::string& n : names) write_file(folder + "/" + n, "the user's own " + n + "\n");
  auto intact = [&](const std::string& folder) {
    std::set<std::string> there;
    for (const auto& e : std::filesystem::directory_iterator(folder)) there.insert(e.path().filename().string());
    EXPECT_EQ(there, std::set<std::string>(names.begin(), names.end())) << folder;
    for (const std::string& n : names) EXPECT_EQ(read_file(folder + "/" + n), "the user's own " + n + "\n") << n;
  };
  for (const bool chosen : {false, true}) {
    if (chosen) choose_temp_output_directory(own.path);
    for (const char* mode : {"", "exit1"}) {
      for (const tool_case& t : tool_cases()) {
        SCOPED_TRACE(std::string(t.name) + (chosen ? " in the user's temporary folder " : " ") + mode);
        setenv("FAKE_PARTITIONER_MODE", mode, 1);
        *t.k = 4;
        testing::internal::CaptureStdout();
        EXPECT_EQ(t.run(0), *mode ? TCL_ERROR : TCL_OK);
        const std::string out = testing::internal::GetCapturedStdout();
        if (!*mode) {
          EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
          expect_clusters_by_number(4, false);
        }
        intact(work_.path);
        intact(own.path);
        EXPECT_EQ(run_folders(), std::set<std::string>{});
      }
    }
  }
  choose_temp_output_directory(kept_temp);
}

TEST_F(OutsideRuns, NamesInTheTritonPartScriptAreDataForTheTool) {
  // Legal escaped module names; the fake evaluates the script with tclsh, as the tool does.
  const struct {
    const char* top;   // as written in the netlist
    const char* file;  // the hypergraph file's name in the run's folder
  } cases[] = {
      {"\\t[{*}\"exec\\x20touch\\x20MARK_INJECTED\"] ", "\\t[{*}\"exec\\x20touch\\x20MARK_INJECTED\"].hgr"},
      {"\\t;exec\\x20touch\\x20MARK_INJECTED;$env(HOME) ", "\\t;exec\\x20touch\\x20MARK_INJECTED;$env(HOME).hgr"},
      {"\\a{b}}{c ", "\\a{b}}{c.hgr"},
      {"\\a\\ ", "\\a\\.hgr"},
      {"\\a/../../b ", "\\a_.._.._b.hgr"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.top);
    clear_design_and_library();
    ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
    load_design(c.top);
    std::filesystem::remove(log_);
    std::filesystem::remove_all(keep_);
    hmetispartitionsnumber = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_triton_part(0), TCL_OK);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // The tool opened the file by the name it was given and wrote its result beside it.
    expect_clusters_by_number(3, false);
    EXPECT_FALSE(file_exists("MARK_INJECTED"));
    EXPECT_FALSE(file_exists(temp_output_directory() + "MARK_INJECTED"));
    EXPECT_EQ(left(), std::set<std::string>{});
    // The script's first command is the list of exactly these words.
    const auto runs = read_log(log_);
    ASSERT_EQ(runs.size(), 1u);
    const std::string folder = folder_of(runs[0].second.at(0));
    std::string script = read_file(keep_ + "/triton_part.tcl");
    ASSERT_EQ(script.substr(script.size() - 6), "\nexit\n");
    script.resize(script.size() - 6);
    Tcl_Obj* list = Tcl_NewStringObj(script.data(), int(script.size()));
    Tcl_IncrRefCount(list);
    int count = 0;
    Tcl_Obj** words = nullptr;
    ASSERT_EQ(Tcl_ListObjGetElements(interp_, list, &count, &words), TCL_OK);
    std::vector<std::string> got;
    for (int i = 0; i < count; ++i) got.push_back(Tcl_GetString(words[i]));
    Tcl_DecrRefCount(list);
    EXPECT_EQ(got, (std::vector<std::string>{"triton_part_hypergraph", "-hypergraph_file", folder + c.file,
                                             "-num_parts", "3", "-balance_constraint", "5", "-seed", "2"}));
  }
}

TEST_F(OutsideRuns, NoPartitionerTakesMorePartsThanLevelZeroHasObjects) {
  load_design();
  const std::string own = "ERROR: Can not perform recursive bipartitioning at level 0: too few mlobjects for ";
  // The own partitioner's refusal; it builds the mlobjects first.
  Result r = run("mlpartition -partitions 1000 -tool ORVEL");
  ASSERT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_EQ(result(), own + "1000 partitions!") << r.out;
  const uint64_t objects = mlobjects_level_size(0, 0);
  ASSERT_GT(objects, 2u);
  const char* const keywords[] = {"hMETIS", "TritonPart", "khMETIS", "KaHyPar", "KaHyParMT", "PaToH", "Nod2Vec_kmeans"};
  for (const std::string& k : {std::to_string(objects + 1), std::string("1000000000"), std::string("2147483647")})
    for (const char* tool : keywords) {
      SCOPED_TRACE(std::string(tool) + " " + k);
      r = run("mlpartition -partitions " + k + " -tool " + tool);
      ASSERT_EQ(r.status, TCL_ERROR) << r.out;
      EXPECT_EQ(result(), own + k + " partitions!") << r.out;
      EXPECT_FALSE(file_exists(log_));  // the tool never ran
      EXPECT_EQ(run_folders(), std::set<std::string>{});
      EXPECT_TRUE(mlclusters[0].empty());
    }
  r = run("mlpartition -partitions " + std::to_string(objects) + " -tool hMETIS");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(mlclusters[0].size(), objects);
}

TEST_F(OutsideRuns, KMeansMembershipNamesEveryEmbeddedNodeAndEveryCellGetsACluster) {
  // Two cells the edge list cannot name: one only between ports, one connected to nothing.
  ASSERT_EQ(load_text(R"(
module top (a, b, c, y, z);
  input a, b, c;
  output y, z;
  wire n1, n2, n3;
  NAND2_X1 g1 (.A1(a), .A2(b), .ZN(n1));
  INV_X1 g2 (.A(n1), .ZN(n2));
  INV_X1 g3 (.A(n1), .ZN(n3));
  NAND2_X1 g4 (.A1(n2), .A2(n3), .ZN(y));
  INV_X1 lone (.A(c), .ZN(z));
  INV_X1 idle (.A(), .ZN());
endmodule
)").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  Kmeansclustersnumber = 2;
  testing::internal::CaptureStdout();
  ASSERT_EQ(call_Node2Vec(0), TCL_OK);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  component_numbering n;
  n.build(0);
  ASSERT_EQ(n.size(), 6u);
  std::map<std::string, int> cluster;
  for (size_t j = 0; j < mlclusters[0].size(); ++j)
    for (const hashref c : mlclusters[0][j].component_members())
      EXPECT_TRUE(cluster.emplace(design[0].components.name(c).str(), int(j)).second);
  EXPECT_EQ(cluster.size(), n.size());
  // The embedded ones as the clustering program said (number mod 2); the other two each to the
  // cluster of less area then (the NAND2 cells make cluster 0 larger).
  for (uint32_t v = 0; v < n.size(); ++v) {
    const std::string name = design[0].components.name(n.components[v]).str();
    if (name == "top/lone" || name == "top/idle") continue;
    EXPECT_EQ(cluster[name], int(v % 2)) << name;
  }
  EXPECT_EQ(cluster.count("top/lone"), 1u);
  EXPECT_EQ(cluster.count("top/idle"), 1u);
  const auto members = [] {
    std::vector<std::vector<hashref>> m;
    for (const auto& c : mlclusters[0]) m.push_back(c.component_members());
    return m;
  };
  const auto before = members();
  // A membership that leaves out embedded nodes is refused and changes nothing.
  for (const char* mode : {"short", "empty"}) {
    SCOPED_TRACE(mode);
    setenv("FAKE_PARTITIONER_MODE", mode, 1);
    Kmeansclustersnumber = 3;
    testing::internal::CaptureStdout();
    EXPECT_EQ(call_Node2Vec(0), TCL_ERROR);
    const std::string refused = testing::internal::GetCapturedStdout();
    EXPECT_NE(refused.find("ERROR: Invalid partition file "), std::string::npos) << refused;
    EXPECT_NE(refused.find("has no line"), std::string::npos) << refused;
    EXPECT_EQ(members(), before);
    EXPECT_EQ(run_folders(), std::set<std::string>{});
  }
}

}  // namespace
