// Path histogram files from families filled by the test: the bins (equal values never split, a
// bin closes once it holds its capacity), the labels of each family, the y range that takes in
// every bin; the refusals; and the script rendered to a PNG by gnuplot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../test_files.h"
#include "netlist/tables/keyed_table.h"
#include "shell/shell_commands.h"
#include "timing/reports/path_histograms.h"
#include "timing/reports/topn_endpoints.h"

namespace {

// A family holding these values (levels, or delays and slacks), each with a gatepin of its own.
void fill_family(topn_family_kind kind, const std::vector<double>& values) {
  clear_topn(kind);
  topn_family& f = topn(kind);
  for (size_t i = 0; i < values.size(); ++i) {
    topn_family::entry e;
    e.gatepin = hashref{i + 1, 0};
    e.value = values[i];
    e.level = values[i] > 0.0 ? uint64_t(values[i]) : 0;  // a level family holds no negative values
    f.entries.push_back(e);
  }
  f.size = values.size();
}

struct binning_case {
  const char* what;
  topn_family_kind kind;
  std::vector<double> values;
  histogram_request request;
  std::string data;  // the data file
  uint64_t yrange;
};

class PathHistograms : public ::testing::TestWithParam<binning_case> {
 protected:
  void TearDown() override { clear_all_topn(); }
  const ScratchDir scratch_;
};

TEST_P(PathHistograms, DataFileAndRange) {
  const binning_case& c = GetParam();
  fill_family(c.kind, c.values);
  histogram_result result;
  ASSERT_EQ(create_histogram_files(c.kind, c.request, scratch_.path + "/", result), 1) << c.what;
  EXPECT_EQ(read_file(scratch_.file(histogram_data_file(c.kind))), c.data) << c.what;
  EXPECT_EQ(result.yrange, c.yrange) << c.what;
  const std::string script = read_file(scratch_.file("gnuplot.tmp"));
  EXPECT_NE(script.find("set yrange [0:" + std::to_string(c.yrange) + "]\n"), std::string::npos) << c.what;
}

histogram_request bins(int64_t paths, int64_t number, double range = 0.0) {
  histogram_request r;
  r.paths = paths;
  r.bins = number;
  r.binsrange = range;
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathHistograms,
    ::testing::Values(
        binning_case{"a run of 9s is not split; the last bin counts in the range", TOPN_LONGEST_LEVELS,
                     {10, 10, 9, 9, 9, 5}, bins(6, 2), "\"5\" 1\n\"9,10\" 5\n", 6},
        binning_case{"no bins switch: one bin per distinct value", TOPN_LONGEST_LEVELS, {7, 7, 6, 3}, bins(4, 0),
                     "\"3\" 1\n\"6\" 1\n\"7\" 2\n", 3},
        binning_case{"a range wider than the spread: one bin of every entry", TOPN_LONGEST_DELAY,
                     {2.5, 2.0, 1.25}, bins(3, 0, 10.0), "\"1.250-2.500\" 3\n", 4},
        binning_case{"an ascending family rounds its negative spread towards zero: -7 / 3 gives 2 bins",
                     TOPN_SHORTEST_LEVELS, {1, 2, 3, 4, 5, 6, 8}, bins(7, 0, 3), "\"8,5\" 3\n\"4,1\" 4\n", 5},
        binning_case{"setup slack labels join with a comma, the largest value first", TOPN_LONGEST_SLACK,
                     {-1.0, -0.5, 0.25, 0.75}, bins(4, 2), "\"0.750,0.250\" 2\n\"-0.500,-1.000\" 2\n", 3},
        binning_case{"fewer paths asked for than filled", TOPN_SHORTEST_DELAY, {0.1, 0.2, 0.3}, bins(2, 0),
                     "\"0.200\" 1\n\"0.100\" 1\n", 2}));

TEST(PathHistogramRefusals, NothingIsWritten) {
  const ScratchDir scratch;
  const std::string dir = scratch.path + "/";
  histogram_result result;
  clear_all_topn();
  EXPECT_EQ(create_histogram_files(TOPN_LONGEST_DELAY, bins(3, 0), dir, result), 0);  // never filled
  fill_family(TOPN_LONGEST_DELAY, {3, 2, 1});
  EXPECT_EQ(create_histogram_files(TOPN_LONGEST_DELAY, bins(3, 2, 1.0), dir, result), 0);  // both bin switches
  EXPECT_EQ(create_histogram_files(TOPN_LONGEST_DELAY, bins(0, 0), dir, result), 0);
  EXPECT_FALSE(file_exists(scratch.file("toppaths.tmp")));
  // A directory that cannot be written is reported, not written through.
  EXPECT_EQ(create_histogram_files(TOPN_LONGEST_DELAY, bins(3, 0), scratch.path + "/missing/", result), -1);
  clear_all_topn();
}

TEST(PathHistogramRendering, ScriptRendersToPng) {
  if (!program_on_path("gnuplot")) GTEST_SKIP() << "no gnuplot";
  const ScratchDir scratch;
  fill_family(TOPN_LONGEST_LEVELS, {12, 12, 11, 9, 9, 9, 4, 2});
  histogram_result result;
  ASSERT_EQ(create_histogram_files(TOPN_LONGEST_LEVELS, bins(8, 3), scratch.path + "/", result), 1);
  clear_all_topn();
  const std::string png = scratch.file("levels.png");
  EXPECT_EQ(run_program({"gnuplot", "-e", "set terminal png size 640,480; set output '" + png + "'",
                         scratch.file("gnuplot.tmp")}),
            0);
  const std::string image = read_file(png);
  ASSERT_GT(image.size(), 8u);
  EXPECT_EQ(image.substr(1, 3), "PNG");
}

// The data file is named in the script in gnuplot's literal quotes, whatever the folder holds: a
// backquoted command, double quotes and a macro sign stay text, a quote is doubled, and gnuplot
// itself (when installed) reads the script without running anything.
TEST(PathHistogramRendering, FolderNameStaysText) {
  const ScratchDir scratch;
  const std::string folder = scratch.path + "/h`touch " + scratch.path + "/MARK`\"q\"'s@x/";
  ASSERT_EQ(run_program({"mkdir", "-p", folder}), 0);
  fill_family(TOPN_LONGEST_LEVELS, {12, 11, 9});
  histogram_result result;
  ASSERT_EQ(create_histogram_files(TOPN_LONGEST_LEVELS, bins(3, 0), folder, result), 1);
  clear_all_topn();
  std::string quoted;
  for (char c : folder + histogram_data_file(TOPN_LONGEST_LEVELS)) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  const std::string script = read_file(folder + "gnuplot.tmp");
  EXPECT_NE(script.find("plot '" + quoted + "' using 2:xticlabels(1)"), std::string::npos) << script;
  if (program_on_path("gnuplot")) {
    EXPECT_EQ(run_program({"gnuplot", "-e", "set terminal unknown", folder + "gnuplot.tmp"}), 0);
    EXPECT_FALSE(file_exists(scratch.path + "/MARK"));
  }
}

}  // namespace
