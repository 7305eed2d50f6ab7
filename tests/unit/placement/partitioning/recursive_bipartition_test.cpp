// The one-thread recursive bipartition on real netlists: its total cut against the
// connection-based count of the mlpartitions it leaves, their names and balance, the net-based
// count against the independent checker fed every component's answer, and pinned components.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "../placement_session.h"
#include "partition_fixtures.h"
#include "placement/partitioning/bipartition/recursive_bipartition.h"
#include "placement/partitioning/mlobjects/level_mlobjects.h"
#include "placement/partitioning/partition_fixes.h"
#include "shell/shell_state.h"

namespace {

struct RealDesign {
  const char* name;
  const char* gz;
  bool osu;
};
const RealDesign kDesigns[] = {
    {"mem_ctrl", "epfl/mem_ctrl_osu018.v.gz", true},
    {"aes_core", "tau2015/aes_core.v.gz", false},
};

class MLRecursiveBipartition : public PlacementSession {
 protected:
  void TearDown() override {
    for (int fs = 0; fs < FLOWSTEPNUM; ++fs) {
      clear_test_graph(fs);
      mlpartitionfixedobjects[fs].clear();
      mlpartitionfixedobjectspartitionslists[fs].clear();
    }
    PlacementSession::TearDown();
  }
  std::string netlist_;
  std::string lefs_;
  std::unique_ptr<UnpackedGzip> unpacked_;

  void load(const RealDesign& d) {
    if (d.osu) {
      use_osu();
      lefs_ = kOsuLef;
    } else {
      clear_design_and_library();
      ASSERT_EQ(run("load_lef {" + kNangateLefs + "}").status, TCL_OK);
      lefs_ = kDesignData + "nangate45/NangateOpenCellLibrary.macro.mod.lef";
    }
    unpacked_ = std::make_unique<UnpackedGzip>(kDesignData + d.gz, std::string(d.name) + "_part.v");
    ASSERT_FALSE(unpacked_->path.empty());
    netlist_ = unpacked_->path;
    ASSERT_EQ(load_file(netlist_).status, TCL_OK);
    const Result r = run("extract_mlobjects_CCs");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // The driver run at a level (0 unless given) as the partitioning command's run will call it.
  std::string partition(uint64_t k, uint64_t& cut, int level = 0) {
    mlobjectsmlpartitioninglevel[0] = level;
    std::vector<uint64_t> ids;
    double area = 0, ratio = 0;
    get_level_mlobjects(ids, area, level, 0);
    testing::internal::CaptureStdout();
    cut = recursive_bipartition(ids, k, level, 0, ratio, area, 0);
    return testing::internal::GetCapturedStdout();
  }
  // Every component's answer of report_component_mlpartition, as "name part" lines.
  std::string component_parts() {
    std::string names;
    design[0].components.for_each([&](hashref, auto& s) { names += s.name + " "; });
    const std::string log = scratch_.file("answers.txt");
    const Result r = run("log_output_to_file " + log + "\nforeach c {" + names +
                         "} { report_component_mlpartition $c }\nclose_log_output_file");
    EXPECT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000) << result();
    std::ifstream in(log);
    std::ostringstream parts;
    std::string line;
    static const std::regex answer("^Component (\\S+) belongs to partition (-?\\d+)");
    std::smatch m;
    size_t n = 0;
    while (std::getline(in, line))
      if (std::regex_search(line, m, answer)) {
        parts << m[1] << " " << m[2] << "\n";
        ++n;
      }
    EXPECT_EQ(n, design[0].components.count());
    const std::string file = scratch_.file("parts.txt");
    write_file(file, parts.str());
    return file;
  }
  std::string checker_cut(const std::string& parts) {
    const std::string out = scratch_.file("cut.txt");
    const std::string cmd = "python3 " TALVO_SOURCE_DIR "/tests/tools/partition_check.py cut '" + netlist_ +
                            "' --lef " + lefs_ + " --parts '" + parts + "' > '" + out + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(out);
    return read_file(out);
  }
};

long number_after(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::stol(text.substr(at + key.size()));
}

TEST_F(MLRecursiveBipartition, CutsNamesBalanceAndTheNetCount) {
  if (!program_on_path("python3")) GTEST_SKIP() << "python3 absent";
  for (const RealDesign& d : kDesigns) {
    load(d);
    for (uint64_t k : {2, 4, 8}) {
      uint64_t cut = 0;
      const std::string out = partition(k, cut);
      ASSERT_LT(cut, ~uint64_t(0) - 1) << d.name << " k " << k << "\n" << out.substr(0, 3000);
      EXPECT_EQ(number_after(out, "INFO: Total cutsize: "), long(cut)) << out.substr(0, 2000);
      Result r = run("report_CC_based_mlpartitions_cutsize");
      ASSERT_EQ(r.status, TCL_OK);
      EXPECT_EQ(number_after(r.out, ", COC "), long(cut)) << d.name << " k " << k << r.out;
      std::string names;
      for (uint64_t p = 0; p < k; ++p) names += (p ? " MLP" : "MLP") + std::to_string(p);
      EXPECT_EQ(result_of("get_partitions"), names);
      if (k == 2) {
        const double a0 = mlpartitions[0][0].area, a1 = mlpartitions[0][1].area;
        EXPECT_GE(a0 / a1, 0.9) << d.name;
        EXPECT_LE(a0 / a1, 1.1) << d.name;
      }
      r = run("report_net_based_mlpartitions_cutsize");
      ASSERT_EQ(r.status, TCL_OK) << r.out;
      // The checker reads the whole netlist: once per design keeps the test quick.
      if (k != 4) {
        ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
        ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
        continue;
      }
      const long hoc = number_after(r.out, "Cutsize: HOC "), coc = number_after(r.out, ", COC ");
      const std::string check = checker_cut(component_parts());
      EXPECT_EQ(number_after(check, "HOC "), hoc) << d.name << " k " << k << " " << check << r.out;
      EXPECT_EQ(number_after(check, ", COC "), coc) << d.name << " k " << k << " " << check;
      ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
      EXPECT_EQ(run("remove_mlpartitions").status, TCL_ERROR);
      ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
    }
  }
}

TEST_F(MLRecursiveBipartition, PinnedComponentsEndInTheirPartitions) {
  load(kDesigns[0]);
  std::vector<std::pair<std::string, int>> pins;
  int n = 0;
  design[0].components.for_each([&](hashref, auto& s) {
    if (n < 20 && (n++ % 1) == 0) pins.push_back({s.name, int(pins.size() % 4)});
  });
  std::string text;
  for (auto& [name, p] : pins) text += name + " " + std::to_string(p) + "\n";
  const std::string file = scratch_.file("fix.txt");
  write_file(file, text);
  ASSERT_EQ(run("load_mlpartition_fix_file " + file).status, TCL_OK);
  // Per split star, a pinned star centre is re-keyed whenever a member moves: it must stay out of
  // the heap all the same.
  const int saved = mlobjectbipartgaincalculationtype[0];
  for (int gaintype : {0, 1}) {
    mlobjectbipartgaincalculationtype[0] = gaintype;
    uint64_t cut = 0;
    const std::string out = partition(4, cut);
    ASSERT_LT(cut, ~uint64_t(0) - 1) << out.substr(0, 3000);
    EXPECT_EQ(out.find("Verification ERROR"), std::string::npos) << gaintype;
    for (auto& [name, p] : pins) {
      hashref c;
      ASSERT_TRUE(design[0].components.find(name, c));
      EXPECT_EQ(get_component_mlpartition(c, 0), p) << name << " gain type " << gaintype;
    }
    ASSERT_EQ(run("remove_mlpartitions").status, TCL_OK);
    ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  }
  mlobjectbipartgaincalculationtype[0] = saved;
}

// The threaded driver splits the nodes of a depth side by side: every component ends in the
// same mlpartition, with the same total cut, at any thread count (the one-thread driver at 1).
TEST_F(MLRecursiveBipartition, ThreadCountsGiveTheSameMlpartitions) {
  load(kDesigns[0]);
  const int saved = maxthreads;
  auto run_at = [&](int threads, uint64_t k, std::string& total) {
    maxthreads = threads;
    uint64_t cut = 0;
    const std::string out = partition(k, cut);
    EXPECT_LT(cut, ~uint64_t(0) - 1) << out.substr(0, 3000);
    const size_t at = out.find("INFO: Total cutsize");
    total = at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    std::vector<int64_t> parts;
    design[0].components.for_each([&](hashref c, auto&) { parts.push_back(get_component_mlpartition(c, 0)); });
    EXPECT_EQ(run("remove_mlpartitions").status, TCL_OK);
    EXPECT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
    return parts;
  };
  for (uint64_t k : {2, 8, 64}) {
    std::string one, eight;
    const auto a = run_at(1, k, one);
    const auto b = run_at(8, k, eight);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, eight) << k;
    EXPECT_TRUE(a == b) << k;
  }
  // Scaled heap values at the top of the clustered levels, split per net: a node's level ranges
  // must not take in the gains its parent's split left on the other node's mlobjects, and the
  // ranges left for the heap values that follow (the area balance's) are the last split's.
  ASSERT_EQ(run("extract_mlclusters").status, TCL_OK);
  ASSERT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  const int top = mlobjects_levels(0) - 1;
  ASSERT_GT(top, 0);
  mlobjectpartheapscaledvalues[0] = 1;
  mlobjectbipartgaincalculationtype[0] = 1;
  std::string totals[2];
  std::vector<int> parts[2];
  std::vector<double> ranges[2];
  for (int i = 0; i < 2; ++i) {
    minimumlevelgain[0] = maximumlevelgain[0] = 0;
    maxthreads = i == 0 ? 1 : 8;
    uint64_t cut = 0;
    const std::string out = partition(8, cut, top);
    ASSERT_LT(cut, ~uint64_t(0) - 1) << out.substr(0, 3000);
    const size_t at = out.find("INFO: Total cutsize");
    totals[i] = at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
    parts[i] = mlpartition_of_level_records(0);
    ranges[i] = {double(minimumlevelgain[0]), double(maximumlevelgain[0]), minimumlevelarea[0], maximumlevelarea[0],
                 minimumleveltimingweight[0], maximumleveltimingweight[0]};
    EXPECT_EQ(run("remove_mlpartitions").status, TCL_OK);
    EXPECT_EQ(run("extract_mlobjects_CCs").status, TCL_OK);
  }
  EXPECT_NE(ranges[0][1], 0.0);
  EXPECT_EQ(ranges[0], ranges[1]);
  EXPECT_FALSE(totals[0].empty());
  EXPECT_EQ(totals[0], totals[1]);
  EXPECT_TRUE(parts[0] == parts[1]);
  maxthreads = saved;
}

}  // namespace
