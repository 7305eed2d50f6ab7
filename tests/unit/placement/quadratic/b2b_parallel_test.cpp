// The parallel B2B rebuilds (thread packets, OpenMP, timing-weighted) on the EPFL adder at a
// scattered placement: the raw triplets and right-hand sides are byte for byte those of the
// serial all-clique-edges rebuild for every thread count, also with more threads than buckets.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "placement/quadratic/b2b_parallel.h"
#include "placement/quadratic/b2b_resetup.h"
#include "placement/quadratic/ccbb_refresh.h"
#include "placement/quadratic/qp_setup.h"
#include "qp_fixture.h"
#include "shell/shell_state.h"
#include "timing/propagation/timing_weights.h"

namespace {

// The systems as bytes: entries of both triplets in stored order, then both right-hand sides.
struct RawSystems {
  std::vector<long> i, p;
  std::vector<double> x, b;
  bool operator==(const RawSystems& o) const {
    auto same = [](const auto& a, const auto& c) {
      return a.size() == c.size() && std::memcmp(a.data(), c.data(), a.size() * sizeof(a[0])) == 0;
    };
    return same(i, o.i) && same(p, o.p) && same(x, o.x) && same(b, o.b);
  }
};

RawSystems raw_systems() {
  RawSystems r;
  for (const cs_dl* t : {qpsystems->QPmatrix_X_cs, qpsystems->QPmatrix_Y_cs}) {
    r.i.insert(r.i.end(), t->i, t->i + t->nz);
    r.p.insert(r.p.end(), t->p, t->p + t->nz);
    r.x.insert(r.x.end(), t->x, t->x + t->nz);
    r.i.push_back(-1);  // the end of one direction
  }
  r.b = qpsystems->Bvector_X_cs;
  r.b.insert(r.b.end(), qpsystems->Bvector_Y_cs.begin(), qpsystems->Bvector_Y_cs.end());
  return r;
}

class B2BParallel : public QPSession {
 protected:
  void SetUp() override {
    QPSession::SetUp();
    keepthreads = maxthreads;
    use_osu();
    ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
    ASSERT_EQ(run("io_place").status, TCL_OK);
    scatter_and_number(3);
  }
  void TearDown() override {
    maxthreads = keepthreads;
    QPSession::TearDown();
  }
  int keepthreads = 8;
};

TEST_F(B2BParallel, EveryThreadCountGivesTheSerialTripletsByteForByte) {
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  const RawSystems serial = raw_systems();
  ASSERT_GT(serial.x.size(), 1000u);
  ASSERT_GT(design[0].components.bucketcount(), 8u);
  for (int t = 1; t <= 8; ++t) {
    SCOPED_TRACE(t);
    maxthreads = t;
    ASSERT_EQ(QP_resetup_B2B_all_clique_edges_MT(2, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(raw_systems() == serial);
    ASSERT_EQ(QP_resetup_B2B_all_clique_edges_OpenMP_MT(2, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(raw_systems() == serial);
    EXPECT_TRUE(GPthreadargs_MT.empty());
    // Without timing data every component weighs 1: the timed rebuild gives the same bytes.
    ASSERT_EQ(QP_resetup_B2B_timing_weights_all_clique_edges_MT(2, 0, 0, 0, 0, 0, 1.0, -1.0, 0.0), 1);
    EXPECT_TRUE(raw_systems() == serial);
  }
}

// A small design on a core, placed and extracted, with the thread limit put back afterwards.
class B2BParallelPlaced : public QPSession {
 protected:
  struct pin_at {
    const char* name;
    double x, y;
  };
  void place(const char* netlist, std::initializer_list<pin_at> pins, std::initializer_list<const char*> cells) {
    keepthreads = maxthreads;
    load_on_core(netlist);
    for (const pin_at& p : pins) place_pin(p.name, p.x, p.y);
    place_components(cells);
    extract(CC_GATEOUT);
    ASSERT_EQ(QP_setup_globals_only(2, 0), 1);
    update_componentccBBshash(0);
  }
  void TearDown() override {
    maxthreads = keepthreads;
    QPSession::TearDown();
  }
  int keepthreads = 8;
};

// Five cells in two nets and three pins: fewer buckets than threads leaves all but the last
// slice empty.
class B2BParallelSmall : public B2BParallelPlaced {
 protected:
  void SetUp() override {
    B2BParallelPlaced::SetUp();
    place("module top (a, b, y);\n input a, b;\n output y;\n wire n1, n2;\n"
          " NAND2_X1 u1 (.A1(a), .A2(b), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n INV_X1 u3 (.A(n1), .ZN(y));\n"
          " INV_X1 u4 (.A(n2), .ZN());\n INV_X1 u5 (.A(n2), .ZN());\nendmodule\n",
          {{"a", 5, 12}, {"b", 5, 25}, {"y", 50, 18}},
          {"{12 8} top/u1", "{30 20} top/u2", "{45 9} top/u3", "{40 26} top/u4", "{21 14} top/u5"});
  }
};

TEST_F(B2BParallelSmall, MoreThreadsThanBucketsGiveTheSerialTriplets) {
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  const RawSystems serial = raw_systems();
  ASSERT_GT(serial.x.size(), 10u);
  const uint64_t buckets = design[0].components.bucketcount();
  for (int t : {1, int(buckets), int(buckets) + 1, int(buckets) + 5}) {
    SCOPED_TRACE(t);
    maxthreads = t;
    ASSERT_EQ(QP_resetup_B2B_all_clique_edges_MT(2, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(raw_systems() == serial);
    ASSERT_EQ(QP_resetup_B2B_all_clique_edges_OpenMP_MT(2, 0, 0, 0, 0, 0), 1);
    EXPECT_TRUE(raw_systems() == serial);
  }
}

// Ports without connected components (c and d, between connected ones): each driver warns of
// them as the serial rebuild does, once each and in port order.
class B2BParallelLoosePorts : public B2BParallelPlaced {
 protected:
  void SetUp() override {
    B2BParallelPlaced::SetUp();
    place("module top (c, a, d, b, y);\n input c, a, d, b;\n output y;\n wire n1;\n"
          " NAND2_X1 u1 (.A1(a), .A2(b), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(y));\nendmodule\n",
          {{"a", 5, 12}, {"b", 5, 25}, {"c", 5, 30}, {"d", 20, 33}, {"y", 50, 18}},
          {"{12 8} top/u1", "{30 20} top/u2"});
  }
};

TEST_F(B2BParallelLoosePorts, WarnInPortOrder) {
  auto warnings = [](int (*rebuild)(int, int, int, int, int, int)) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(rebuild(2, 0, 0, 0, 0, 0), 1);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string kept;
    for (size_t at = out.find("WARNING"); at != std::string::npos; at = out.find("WARNING", at + 1))
      kept += out.substr(at, out.find('\n', at) - at + 1);
    return kept;
  };
  const std::string serial = warnings(QP_resetup_B2B_all_clique_edges);
  EXPECT_EQ(serial,
            "WARNING: No Connected Components stored for Module Port c.\n"
            "WARNING: No Connected Components stored for Module Port d.\n");
  const RawSystems systems = raw_systems();
  for (int t : {1, 2, 3}) {
    SCOPED_TRACE(t);
    maxthreads = t;
    EXPECT_EQ(warnings(QP_resetup_B2B_all_clique_edges_MT), serial);
    EXPECT_TRUE(raw_systems() == systems);
    EXPECT_EQ(warnings(QP_resetup_B2B_all_clique_edges_OpenMP_MT), serial);
    EXPECT_TRUE(raw_systems() == systems);
  }
}

TEST_F(B2BParallel, SlicesCoverEveryBucketOnce) {
  struct Case {
    uint64_t N, T;
  } cases[] = {{100, 8}, {7, 8}, {0, 3}, {16, 1}, {9, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + " " + std::to_string(c.T));
    uint64_t next = 0;
    for (uint64_t s = 0; s < c.T; ++s) {
      uint64_t first = 0, last = 0;
      B2B_slice_buckets(c.N, c.T, s, first, last);
      EXPECT_EQ(first, next);
      next = last + 1;  // an empty slice ends just before it starts
    }
    EXPECT_EQ(next, c.N + 1);
  }
}

TEST_F(B2BParallel, RefusalsKeepThePreviousSystems) {
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  const RawSystems before = raw_systems();
  extract(CC_ALL);  // another CC mode
  for (auto rebuild : {QP_resetup_B2B_all_clique_edges_MT, QP_resetup_B2B_all_clique_edges_OpenMP_MT}) {
    testing::internal::CaptureStdout();
    const int status = rebuild(2, 0, 0, 0, 0, 0);
    fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("ERROR: CCstate is not componentCCsgateout - Cannot Re-Setup QP B2B!"), std::string::npos);
    EXPECT_TRUE(raw_systems() == before);
  }
}

}  // namespace

// The serial timing-weighted rebuild: the untimed systems bit for bit while every weight is 1
// (no slacks yet, or a slack triple without spread, whose weights would be 0/0), and with real
// slacks the threaded rebuild's systems, which differ from the untimed ones.
TEST_F(B2BParallel, SerialTimedRebuildWeighsAsTheThreadedOne) {
  ASSERT_EQ(QP_resetup_B2B_all_clique_edges(2, 0, 0, 0, 0, 0), 1);
  const RawSystems untimed = raw_systems();
  ASSERT_EQ(QP_resetup_B2B_timing_weights_all_clique_edges(2, 0, 0, 0, 0, 0, 1.0, -1.0, 0.0), 1);
  EXPECT_TRUE(raw_systems() == untimed);

  const std::string lib = std::string(TALVO_SOURCE_DIR) + "/tests/data/osu/osu018_stdcells.lib";
  ASSERT_EQ(run("load_lib {{" + lib + "}}\nset_input_delay 0 [all_inputs]\nset_output_delay 0 [all_outputs]\n"
                "report_timing -corner 0 -longest -backannotate")
                .status,
            TCL_OK);
  const slack_thresholds t = identify_slack_to_weight_max_min_threshold(0);
  ASSERT_LT(t.minimum, t.maximum);
  ASSERT_EQ(QP_resetup_B2B_timing_weights_all_clique_edges(2, 0, 0, 0, 0, 0, t.maximum, t.minimum, t.mean), 1);
  const RawSystems timed = raw_systems();
  EXPECT_FALSE(timed == untimed);
  for (int threads : {1, 4}) {
    maxthreads = threads;
    ASSERT_EQ(QP_resetup_B2B_timing_weights_all_clique_edges_MT(2, 0, 0, 0, 0, 0, t.maximum, t.minimum, t.mean), 1);
    EXPECT_TRUE(raw_systems() == timed) << threads;
  }
  const double s = t.minimum;
  ASSERT_EQ(QP_resetup_B2B_timing_weights_all_clique_edges(2, 0, 0, 0, 0, 0, s, s, s), 1);
  EXPECT_TRUE(raw_systems() == untimed);
  ASSERT_EQ(run("clear_lib_data").status, TCL_OK);
}
