// Path records across flow steps: the listing, the alignment of two paths, the most similar path
// of another step, the per-point data of the path view, and the area summary.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/tables/library_tables.h"
#include "outside_session.h"
#include "timing/outside/path_records.h"

namespace {

using Names = std::vector<std::string>;

class PathRecords : public OutsideSession {
 protected:
  // A record of the step made of the named points (gatepins made by name).
  static void add_path(int step, const Names& names, double slack = 0, double arrival = 0, double required = 0) {
    if (gatepinnum(step) == 0) init_gatepinhash(step, 64);
    paths_record p;
    for (const std::string& n : names) p.gatepins.push_back(outside_gatepin(step, n));
    p.slack = slack;
    p.arrival = arrival;
    p.required = required;
    design[step].paths.push_back(std::move(p));
  }
  // The chain of path_diff as moves: D diagonal (a pair), R right (A only), W down (B only).
  static std::string moves(const Names& a, const Names& b) {
    clear_step_tables(0);
    clear_step_tables(1);
    add_path(0, a);
    add_path(1, b);
    std::vector<int> successor;
    const uint32_t count = path_diff(0, 0, 1, 0, successor);
    EXPECT_EQ(count, (a.size() + 1) * (b.size() + 1));
    EXPECT_EQ(successor.size(), count);
    std::string out;
    const int w = int(a.size()) + 1;
    for (int n = 0; n != int(count) - 1;) {
      const int s = successor[size_t(n)];
      if (s < 0) return out + "?";
      const int rows = s / w - n / w, columns = s % w - n % w;
      out += rows == 0 && columns == 1 ? "R" : rows == 1 && columns == 0 ? "W" : rows == 1 && columns == 1 ? "D" : "?";
      n = s;
    }
    return out;
  }
  // A component of the step at (x, y) of a Nangate cell (none: an I/O pin stand-in).
  static void add_component(int step, const std::string& name, const char* cell, double x, double y) {
    if (componentnum(step) == 0) init_componenthash(step, 16);
    hashref lib;
    if (cell) {
      uint64_t b = 0;
      int s = 0;
      ASSERT_EQ(get_libhash_indices(cell, &b, &s), 1) << cell;
      lib = {b, s};
    }
    hashref c;
    ASSERT_EQ(insert_component(step, name, lib, c), 0);
    design[step].components[c].x = x;
    design[step].components[c].y = y;
  }
};

TEST_F(PathRecords, DiffAlignsByName) {
  const struct {
    Names a, b;
    const char* chain;
  } cases[] = {
      {{"x", "y", "z"}, {"x", "y", "z"}, "DDD"},
      {{"x", "y", "z"}, {"x", "z"}, "DRD"},
      {{"x", "z"}, {"x", "y", "z"}, "DWD"},
      {{"x", "y"}, {"p", "q"}, "RRWW"},
      // A name twice in B pairs with its first occurrence only.
      {{"x"}, {"x", "x"}, "DW"},
      {{}, {"x"}, "W"},
  };
  for (const auto& c : cases) EXPECT_EQ(moves(c.a, c.b), c.chain) << c.chain;
  // One node: nothing to follow.
  clear_step_tables(0);
  add_path(0, {});
  std::vector<int> successor;
  EXPECT_EQ(path_diff(0, 0, 0, 0, successor), 1u);
  EXPECT_EQ(successor, std::vector<int>{-1});
  // A path that does not exist, in either step.
  for (const auto& [i1, i2, text] : {std::tuple<uint64_t, uint64_t, const char*>{3, 0, "ERROR: Invalid Parent Path "
                                                                                        "Number 3 for Flow Step Synthesis."},
                                     {0, 7, "ERROR: Invalid Parent Path Number 7 for Flow Step Synthesis."}}) {
    uint32_t r = 0;
    const std::string out = captured([&] { r = path_diff(0, i1, 0, i2, successor); });
    EXPECT_EQ(r, ~uint32_t(0));
    EXPECT_TRUE(successor.empty());
    EXPECT_TRUE(contains(out, text)) << out;
  }
}

TEST_F(PathRecords, FindsTheMostSimilarPath) {
  add_path(0, {"a", "b", "c", "d"});
  add_path(1, {"z", "y"});                      // 0.000
  add_path(1, {"d", "x", "b", "a", "q", "r"});  // 0.750, order and length play no part
  add_path(1, {"c", "b", "a"});                 // 0.750 again: the earlier one stays
  int64_t best = -2;
  std::string out = captured([&] { best = find_critical_path(0, 0, 1); });
  EXPECT_EQ(best, 1);
  for (const char* line : {"Target Path 1 - Path Similarity Index = 0.000\n", "Target Path 2 - Path Similarity Index = 0.750\n",
                           "Target Path 3 - Path Similarity Index = 0.750\n", "Path 2 possesses maximum similarity of 0.750\n"})
    EXPECT_TRUE(contains(out, line)) << out;
  // Nothing shared: every index 0 and the first path.
  add_path(2, {"p"});
  add_path(2, {"q"});
  out = captured([&] { best = find_critical_path(0, 0, 2); });
  EXPECT_EQ(best, 0);
  EXPECT_TRUE(contains(out, "Target Path 2 - Path Similarity Index = 0.000")) << out;
  // Errors.
  out = captured([&] { best = find_critical_path(0, 1, 1); });
  EXPECT_EQ(best, -1);
  EXPECT_TRUE(contains(out, "ERROR: Invalid Parent Path Number 1 for Flow Step Synthesis.")) << out;
  out = captured([&] { best = find_critical_path(0, 0, 3); });
  EXPECT_EQ(best, -1);
  EXPECT_TRUE(contains(out, "ERROR: No STA Paths found for Flow Step Clock Synthesis.")) << out;
}

TEST_F(PathRecords, DumpsEveryRecord) {
  add_path(0, {"in1", "U1/A"}, 0.5, 0.4, 0.9);
  add_path(0, {"U2/ZN"}, -1.25, 2.0, 0.75);
  const std::string out = captured([] { dump_paths(0); });
  const std::string divider(38, '-');
  EXPECT_EQ(out, "Dumping Paths:\n" + divider + "\nPath 0\nGate Pin Nodes:\nin1\nU1/A\nArrival Time: 0.400\n"
                 "Required Arrival Time: 0.900\nSlack: 0.500\n" + divider + "\nPath 1\nGate Pin Nodes:\nU2/ZN\n"
                 "Arrival Time: 2.000\nRequired Arrival Time: 0.750\nSlack: -1.250\n" + divider + "\n");
}

TEST_F(PathRecords, ExtractsThePointsOfAPath) {
  path_point_data data;
  int64_t n = 0;
  add_path(0, {"in1", "U1/A", "U1/ZN", "U2/A"});
  std::string out = captured([&] { n = path_extract_data(0, 0, data, 0); });
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(contains(out, "ERROR: No Gate Components Loaded. Please load a DEF file.")) << out;

  add_component(0, "in1", nullptr, 0.0, 10.0);
  add_component(0, "U1", "INV_X1", 4.0, 10.0);
  add_component(0, "U2", "INV_X2", 10.0, 2.0);
  // Stage delays stored on the connections U1/A -> U1/ZN; in1 has no lists: delay 0.
  hashref a, zn;
  ASSERT_TRUE(design[0].gatepins.find("U1/A", a));
  ASSERT_TRUE(design[0].gatepins.find("U1/ZN", zn));
  connection_delays(0, a)[outside_connection(0, a, zn)].rise = 0.125;
  hashref u2a;
  ASSERT_TRUE(design[0].gatepins.find("U2/A", u2a));
  connection_delays(0, zn)[outside_connection(0, zn, u2a)].rise = 0.0625;
  ASSERT_EQ(path_extract_data(0, 0, data, 0), 4);
  EXPECT_EQ(data.component, (std::vector<int>{0, 1, 1, 1}));
  EXPECT_EQ(data.direction, (std::vector<int>{-1, -1, 1, -1}));
  EXPECT_EQ(data.delay, (std::vector<double>{0.0, 0.125, 0.0625, 0.0}));
  EXPECT_EQ(data.width[0], 0.2);
  EXPECT_EQ(data.height[0], 0.2);
  uint64_t b = 0;
  int s = 0;
  ASSERT_EQ(get_libhash_indices("INV_X2", &b, &s), 1);
  EXPECT_EQ(data.width[3], get_libcell(b, s)->width);
  EXPECT_EQ(data.height[3], get_libcell(b, s)->height);
  // Steps into non-output points: |4-0|+|10-10| to U1/A, none for the output, |10-4|+|2-10| to U2/A.
  EXPECT_EQ(data.wirelength, (std::vector<double>{0.0, 4.0, 0.0, 14.0}));
  EXPECT_EQ(data.total, 18.0);

  struct Case {
    Names path;
    const char* message;
  };
  const Case failures[] = {
      // U1/A has lists, without a connection to U2/A.
      {{"U1/A", "U2/A"}, "ERROR: Cannot find Gate Connection from U1/A to U2/A.\n"},
      {{"U9/A"}, "Unable to find Component U9.\n"},
  };
  for (const Case& c : failures) {
    design[0].paths.clear();
    add_path(0, c.path);
    out = captured([&] { n = path_extract_data(0, 0, data, 0); });
    EXPECT_EQ(n, -1) << c.message;
    EXPECT_TRUE(contains(out, c.message)) << out;
  }
  out = captured([&] { n = path_extract_data(0, 5, data, 0); });
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(contains(out, "ERROR: Path 6 does not exist.")) << out;
}

TEST_F(PathRecords, AreaReport) {
  add_component(0, "U1", "INV_X1", 0, 0);
  add_component(0, "U2", "INV_X1", 0, 0);
  add_component(0, "pin", nullptr, 0, 0);
  uint64_t b = 0;
  int s = 0;
  ASSERT_EQ(get_libhash_indices("INV_X1", &b, &s), 1);
  const double cell = get_libcell(b, s)->width * get_libcell(b, s)->height;
  dieareax[0] = 10;
  dieareay[0] = 2 * cell;
  coreareax[0] = 5;
  coreareay[0] = 2 * cell;
  std::string out = captured([] { area_report(0); });
  char expected[256];
  snprintf(expected, sizeof expected, "Total Standard Cell Area = %.3f um^2, Die Utilisation = %2.f%%, Core Utilisation = %2.f%%",
           2 * cell, 10.0, 20.0);
  EXPECT_TRUE(contains(out, expected)) << out;
  EXPECT_TRUE(contains(out, "DEF Die Size is (10.000, ")) << out;
  // No core size: an infinite core utilisation.
  coreareax[0] = 0;
  out = captured([] { area_report(0); });
  EXPECT_TRUE(contains(out, "Core Utilisation = inf%")) << out;
  clear_design_state();
}

}  // namespace
