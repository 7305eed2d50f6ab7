// The bin runs of the flat bipartition keep their cut and gains by recounting only the nets
// that a bin's moves touch; the switch that recounts the whole design at every step must give
// the same result file and the same printed cut sizes.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "../placement_session.h"
#include "placement/partitioning/flat/flat_bipartition.h"

namespace {

class FlatPartitionBins : public PlacementSession {
 protected:
  void TearDown() override {
    partitionfullrecount = false;
    partitionwideheaprecords = false;
    partitionwholepasses = false;
    PlacementSession::TearDown();
  }
  std::string file() const {
    std::ifstream in(scratch_.file("out/partitionfile.temp"));
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // i2c globally placed, the balance loose enough for bins, the result file in the scratch folder.
  void prepare_i2c() {
    static const UnpackedGzip netlist(kDesignData + "epfl/i2c_osu018.v.gz", "i2c_osu018.v");
    ASSERT_FALSE(netlist.path.empty());
    use_osu();
    ASSERT_EQ(load_file(netlist.path).status, TCL_OK);
    for (const char* step : {"initialise_floorplan -utilisation 70 -aspectratio 1", "io_place",
                             "global_place -solver 2 -gradient 3 -iterations 3", "set_partition_areabalance 0.6"})
      ASSERT_EQ(run(step).status, TCL_OK) << step;
    ASSERT_EQ(run("file mkdir " + scratch_.file("out") + "; set_tempoutputdirectory " + scratch_.file("out")).status,
              TCL_OK);
  }
  // Each command run with a test switch off, then on: the same cut size lines and result file.
  void expect_same_with(bool& flag, std::initializer_list<const char*> commands) {
    for (const char* command : commands) {
      SCOPED_TRACE(command);
      flag = false;
      const Result off = run(command);
      ASSERT_EQ(off.status, TCL_OK) << off.out;
      const std::string offfile = file();
      flag = true;
      const Result on = run(command);
      ASSERT_EQ(on.status, TCL_OK) << on.out;
      EXPECT_FALSE(cuts(off.out).empty());
      EXPECT_EQ(cuts(off.out), cuts(on.out));
      EXPECT_EQ(offfile, file());
    }
  }
  // The cut size lines of a run's output, without the times.
  static std::string cuts(const std::string& out) {
    static const std::regex line("(INITIAL Cutsize|Minimum Cutsize|Best Cutsize|FINAL Cutsize)[^\n]*");
    std::string all;
    for (std::sregex_iterator i(out.begin(), out.end(), line), e; i != e; ++i) all += i->str() + "\n";
    return all;
  }
};

TEST_F(FlatPartitionBins, IncrementalRecountEqualsTheFullOne) {
  prepare_i2c();
  if (HasFatalFailure()) return;
  expect_same_with(partitionfullrecount,
                   {"bin_based_partition -binsx 3 -binsy 2", "greedy_bin_based_partition -binsx 3 -binsy 2"});
}

// The gain heap's one-word records (gain above the id) against the two-field ones that designs
// of 2^20 - 1 cells or more take: the same moves, so the same cuts and partitions, whole and in bins.
TEST_F(FlatPartitionBins, PackedHeapRecordsEqualTheWideOnes) {
  prepare_i2c();
  if (HasFatalFailure()) return;
  expect_same_with(partitionwideheaprecords, {"partition", "bin_based_partition -binsx 3 -binsy 2"});
}

// A pass ends once the nets with members at rest on both sides are as many as its least cut so
// far; run to the end instead, every pass finds the same best prefix, so the same cuts and files.
TEST_F(FlatPartitionBins, PassesEndedEarlyEqualWholePasses) {
  prepare_i2c();
  if (HasFatalFailure()) return;
  expect_same_with(partitionwholepasses, {"partition", "bin_based_partition -binsx 3 -binsy 2",
                                          "greedy_bin_based_partition -binsx 3 -binsy 2"});
}

}  // namespace
