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
  for (const char* command : {"bin_based_partition -binsx 3 -binsy 2", "greedy_bin_based_partition -binsx 3 -binsy 2"}) {
    SCOPED_TRACE(command);
    partitionfullrecount = false;
    const Result fast = run(command);
    ASSERT_EQ(fast.status, TCL_OK) << fast.out;
    const std::string fastfile = file();
    partitionfullrecount = true;
    const Result full = run(command);
    ASSERT_EQ(full.status, TCL_OK) << full.out;
    EXPECT_FALSE(cuts(fast.out).empty());
    EXPECT_EQ(cuts(fast.out), cuts(full.out));
    EXPECT_EQ(fastfile, file());
  }
}

// The gain heap's one-word records (gain above the id) against the two-field ones that designs
// above 2^20 cells take: the same moves, so the same cuts and partitions, whole and in bins.
TEST_F(FlatPartitionBins, PackedHeapRecordsEqualTheWideOnes) {
  prepare_i2c();
  if (HasFatalFailure()) return;
  for (const char* command : {"partition", "bin_based_partition -binsx 3 -binsy 2"}) {
    SCOPED_TRACE(command);
    partitionwideheaprecords = false;
    const Result packed = run(command);
    ASSERT_EQ(packed.status, TCL_OK) << packed.out;
    const std::string packedfile = file();
    partitionwideheaprecords = true;
    const Result wide = run(command);
    ASSERT_EQ(wide.status, TCL_OK) << wide.out;
    EXPECT_FALSE(cuts(packed.out).empty());
    EXPECT_EQ(cuts(packed.out), cuts(wide.out));
    EXPECT_EQ(packedfile, file());
  }
}

// A pass ends once the nets with members at rest on both sides are as many as its least cut so
// far; run to the end instead, every pass finds the same best prefix, so the same cuts and files.
TEST_F(FlatPartitionBins, PassesEndedEarlyEqualWholePasses) {
  prepare_i2c();
  if (HasFatalFailure()) return;
  for (const char* command :
       {"partition", "bin_based_partition -binsx 3 -binsy 2", "greedy_bin_based_partition -binsx 3 -binsy 2"}) {
    SCOPED_TRACE(command);
    partitionwholepasses = false;
    const Result early = run(command);
    ASSERT_EQ(early.status, TCL_OK) << early.out;
    const std::string earlyfile = file();
    partitionwholepasses = true;
    const Result whole = run(command);
    ASSERT_EQ(whole.status, TCL_OK) << whole.out;
    EXPECT_FALSE(cuts(early.out).empty());
    EXPECT_EQ(cuts(early.out), cuts(whole.out));
    EXPECT_EQ(earlyfile, file());
  }
}

}  // namespace
