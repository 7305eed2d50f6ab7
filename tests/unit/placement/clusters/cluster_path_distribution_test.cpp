// How the longest paths of s27 fall into a hand hierarchy: the distribution table against a
// recount from the path dump that lists every component's clusters, and the refusals.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "cluster_fixtures.h"
#include "netlist/ccnets/cc_model.h"

namespace {

bool has(const std::string& text, const std::string& what) { return text.find(what) != std::string::npos; }

class ClusterPaths : public TimingSession {
 protected:
  void TearDown() override {
    clear_test_clusters(0);
    moduleportspmhash[0] = hashref{};
    TimingSession::TearDown();
  }
  // Every other component of s27 in MLC0 (level 1), the rest unclustered; MLC1 holds MLC0.
  void build() {
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
    ASSERT_EQ(run("create_clock clk_net -period 1000").status, TCL_OK);
    moduleportspmhash[0] = design[0].topmodule;
    std::vector<hashref> half;
    int k = 0;
    design[0].components.for_each([&](hashref c, auto&) {
      if (k++ % 2 == 0) half.push_back(c);
    });
    add_mlcluster(0, {1, half, {}, {}, 0, 0, 1, 1});
    add_mlcluster(0, {2, {}, {0}, {}, 0, 0, 1, 1});
    finish_mlclusters(0);
  }
};

// Per path of the dump: the clusters of each component at every level.
std::vector<std::vector<std::vector<long>>> dumped_paths(const std::string& text) {
  std::vector<std::vector<std::vector<long>>> paths;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("INFO: Longest Delay Path", 0) == 0)
      paths.emplace_back();
    else if (l.rfind("Component: ", 0) == 0 && !paths.empty())
      paths.back().emplace_back();
    else if (l.rfind("Level ", 0) == 0 && has(l, "Multi-Level Cluster Index") && !paths.empty() &&
             !paths.back().empty())
      paths.back().back().push_back(std::stol(l.substr(l.rfind(' ') + 1)));
  }
  return paths;
}

TEST_F(ClusterPaths, DistributionEqualsARecountOfTheDump) {
  build();
  Result r = run("report_top_longest_delay_paths_mlclusters_distribution -paths 3 -alllevels -perlevel");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_TRUE(has(r.out, "INFO: 3 Paths Found.")) << r.out;
  ASSERT_TRUE(has(r.out, "Top 3 longest delay paths distribution summary report"));
  // The table rows "k v0 v1".
  std::vector<std::vector<long>> table;
  std::istringstream in(r.out.substr(r.out.find("Path Order")));
  for (std::string l; std::getline(in, l);) {
    std::istringstream f(l);
    std::vector<long> v;
    for (long x; f >> x;) v.push_back(x);
    if (v.size() == 3) table.push_back({v[1], v[2]});
  }
  const Result dump = run("report_top_longest_delay_paths_mlclusters -paths 3");
  ASSERT_EQ(dump.status, TCL_OK) << dump.out;
  const auto paths = dumped_paths(dump.out);
  ASSERT_EQ(paths.size(), 3u) << dump.out;
  ASSERT_EQ(table.size(), 3u) << r.out;
  for (size_t p = 0; p < paths.size(); ++p)
    for (size_t level = 0; level < 2; ++level) {
      // Each unclustered pin counts by itself, each cluster once.
      std::set<long> clusters;
      long unclustered = 0;
      for (const auto& c : paths[p]) {
        ASSERT_EQ(c.size(), 2u);
        if (c[level] < 0)
          ++unclustered;
        else
          clusters.insert(c[level]);
      }
      EXPECT_EQ(table[p][level], long(clusters.size()) + unclustered) << "path " << p << " level " << level;
    }
  // The slack form empties its endpoint list; a dump needs "-paths" first.
  r = run("report_top_longest_slack_paths_mlclusters_distribution -paths 2 -toplevel -summaryonly");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(has(r.out, "INFO: 2 Constrained Paths Found.")) << r.out;
  EXPECT_FALSE(has(r.out, "INFO: Longest Slack Path")) << "summary only";
  EXPECT_EQ(run("report_top_longest_delay_paths_mlclusters 3 -paths").status, TCL_ERROR);
  r = run("report_top_longest_delay_paths_mlclusters_distribution -paths 0 -level 1");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(has(r.out, "ERROR: Invalid Paths Value. Must be greater than 0!")) << r.out;
}

}  // namespace
