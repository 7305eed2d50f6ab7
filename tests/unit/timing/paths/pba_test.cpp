// Path-based analysis: on s1494 every endpoint's worst path-based slack is no worse than the
// graph-based slack (each path carries its own slews rather than the worst at every pin), both
// engines find the same paths, and the command's refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "../propagation/tau2015_session.h"
#include "timing/paths/pba_enumeration.h"
#include "timing/reports/timing_endpoints.h"

namespace {

class PathBasedAnalysis : public Tau2015Session {
 protected:
  bool analyse(const std::string& top) {
    if (!file_exists(tau_dir(top) + "/" + top + ".v")) return false;
    EXPECT_TRUE(load_tau(top));
    EXPECT_EQ(run("source " + tau_dir(top) + "/" + top + ".constraints.tcl").status, TCL_OK);
    const Result r = run("report_timing -corner 0 -longest -backannotate");
    EXPECT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
    return true;
  }
  // The worst slack of the paths of every endpoint.
  static std::map<hashref, double> worst_by_endpoint(const std::vector<timing_path>& paths) {
    std::map<hashref, double> worst;
    for (const timing_path& p : paths) {
      auto it = worst.emplace(p.back().gatepin, DBL_MAX).first;
      it->second = std::min(it->second, p.back().slack);
    }
    return worst;
  }
};

TEST_F(PathBasedAnalysis, NoEndpointWorseThanGraphBasedOnS1494) {
  if (!analyse("s1494")) GTEST_SKIP() << "no shared data";
  const TimingTable& table = delaylongestgatepinhash;
  pba_request r;
  r.table = &table;
  get_timing_startpoints(&table, r.starts, 0);
  get_timing_endpoints(&table, r.ends, 0);
  ASSERT_FALSE(r.starts.empty());
  ASSERT_FALSE(r.ends.empty());
  std::vector<timing_path> paths;
  std::string out = captured([&] { EXPECT_EQ(get_timing_paths_using_logic_cones(r, paths), 1); });
  EXPECT_TRUE(std::is_sorted(paths.begin(), paths.end(), [](const auto& a, const auto& b) {
    return a.back().slack < b.back().slack;
  }));
  const std::map<hashref, double> worst = worst_by_endpoint(paths);
  size_t checked = 0;
  for (hashref e : r.ends) {
    const delaygatepinhash_record& rec = table[e];
    const double graph = std::min(rec.rise_slack, rec.fall_slack);
    if (graph == DBL_MAX) continue;  // not reached by the analysis
    const auto it = worst.find(e);
    ASSERT_NE(it, worst.end()) << design[0].gatepins.name(e) << " has no path";
    EXPECT_GE(it->second, graph - 1e-6) << design[0].gatepins.name(e);
    ++checked;
  }
  EXPECT_GT(checked, 10u);
  // The exhaustive engine finds the same paths for a few endpoints.
  pba_request few = r;
  few.ends.resize(std::min<size_t>(3, r.ends.size()));
  std::vector<timing_path> cones, all;
  captured([&] {
    EXPECT_EQ(get_timing_paths_using_logic_cones(few, cones), 1);
    EXPECT_EQ(get_timing_paths_exhaustive(few, all), 1);
  });
  EXPECT_EQ(cones.size(), all.size());
  auto key = [](const timing_path& p) {
    std::string k;
    for (const auto& pt : p) k += std::to_string(pt.gatepin.bucket) + ":" + std::to_string(pt.gatepin.slot) + pt.direction + " ";
    return k;
  };
  std::set<std::string> a, b;
  for (const auto& p : cones) a.insert(key(p));
  for (const auto& p : all) b.insert(key(p));
  EXPECT_EQ(a, b);
}

TEST_F(PathBasedAnalysis, Command) {
  ASSERT_EQ(run("load_lib {{" TALVO_SOURCE_DIR "/tests/data/tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/tests/data/tau2015/s27.v").status, TCL_OK);
  ASSERT_EQ(run("create_clock clk_net -period 1000 -name clk").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3}]").status, TCL_OK);
  ASSERT_EQ(run("set_output_delay 50 -clock clk -max [get_ports G17]").status, TCL_OK);
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  Result r = run("get_timing_paths -longest -corner 0 -mode blcsingle -to s27/G17 -significant_digits 3");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("DEBUG: Total Timing Paths Found"), std::string::npos);
  EXPECT_NE(r.out.find("DEBUG: Path 0: ("), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Point"), std::string::npos);
  int n = 0;
  Tcl_Obj** elements = nullptr;
  ASSERT_EQ(Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp_), &n, &elements), TCL_OK);
  EXPECT_GT(n, 0);
  const int single = n;
  ASSERT_EQ(run("get_timing_paths -longest -corner 0 -mode blcall -to s27/G17").status, TCL_OK);
  ASSERT_EQ(Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp_), &n, &elements), TCL_OK);
  EXPECT_EQ(n, single);
  struct Case {
    const char* command;
    const char* text;
  };
  const Case cases[] = {
      {"get_timing_paths -longest -shortest -corner 0 -mode exhaustive", "wrong # args"},
      {"get_timing_paths -longest -corner 0 -mode fastest", "ERROR: TCL Error reading mode."},
      {"get_timing_paths -longest -corner 7 -mode exhaustive", "ERROR: Invalid Corner Number."},
      {"get_timing_paths -longest -corner 0 -mode exhaustive -to s27/nosuch", "ERROR: Gatepin s27/nosuch NOT Found!"},
      {"get_timing_paths -longest -corner 0 -mode exhaustive -comparetopt x.rpt", "wrong # args"},
      {"get_timing_paths -longest -corner 0 -mode exhaustive -from s27/inst_9/ZN -to s27/G17",
       "ERROR: Specified -from Gatepin s27/inst_9/ZN is NOT Start Point gatepin!"},
  };
  for (const Case& c : cases) {
    r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(c.text), std::string::npos) << c.command << "\n" << r.out;
  }
}

}  // namespace

namespace {

TEST_F(PathBasedAnalysis, AesCoreEndpointsNoWorseThanGraphBased) {
  if (!analyse("aes_core")) GTEST_SKIP() << "no shared data";
  const TimingTable& table = delaylongestgatepinhash;
  pba_request r;
  r.table = &table;
  get_timing_startpoints(&table, r.starts, 0);
  std::vector<hashref> ends;
  get_timing_endpoints(&table, ends, 0);
  // Endpoints spread over the design's list. 1,000 of them hold 2.25 million paths and take over a
  // minute: the suite checks a tenth of them, TALVO_LARGE_TESTS=1 all 1,000.
  const size_t count = std::getenv("TALVO_LARGE_TESTS") ? 1000 : 100;
  ASSERT_GE(ends.size(), count);
  for (size_t i = 0; i < count; ++i) r.ends.push_back(ends[i * ends.size() / count]);
  r.conemode = 1;  // the cones of all of them marked at once
  std::vector<timing_path> paths;
  captured([&] { EXPECT_EQ(get_timing_paths_using_logic_cones(r, paths), 1); });
  const std::map<hashref, double> worst = worst_by_endpoint(paths);
  size_t checked = 0, below = 0;
  for (hashref e : r.ends) {
    const delaygatepinhash_record& rec = table[e];
    const double graph = std::min(rec.rise_slack, rec.fall_slack);
    if (graph == DBL_MAX) continue;
    const auto it = worst.find(e);
    ASSERT_NE(it, worst.end()) << design[0].gatepins.name(e) << " has no path";
    if (it->second < graph - 1e-6 && ++below <= 10) ADD_FAILURE() << design[0].gatepins.name(e) << " " << it->second << " < " << graph;
    ++checked;
  }
  EXPECT_EQ(below, 0u);
  EXPECT_GT(checked, count * 9 / 10);
}

}  // namespace
