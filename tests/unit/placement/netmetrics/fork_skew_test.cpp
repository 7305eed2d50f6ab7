// Fork skew: the spread of a driver's sink distances, and of the sinks' arc delays plus wire
// delays once a setup analysis has left them; which drivers are measured and reported.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../floorplan/floorplan_session.h"
#include "netlist/tables/design_tables.h"
#include "placement/netmetrics/fork_skew.h"
#include "timing/delay/arc_delays.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"

namespace {

// All cells INVX1, so centres are as far apart as corners. u1 (10, 10) drives u2 (13, 10) and
// u3 (10, 15): distances 3 and 5. u2 drives the output y (at the die's east side) and u4; u3
// drives z alone; a drives u1 alone.
class ForkSkew : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    use_osu();
    ASSERT_EQ(load_text("module top (a, y, z);\n input a;\n output y, z;\n wire n1;\n"
                        " INVX1 u1 (.A(a), .Y(n1));\n INVX1 u2 (.A(n1), .Y(y));\n"
                        " INVX1 u3 (.A(n1), .Y(z));\n INVX1 u4 (.A(y), .Y());\nendmodule\n")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 80 -coreheight 60 -dietocoreoffset {0 0} -exactcore").status,
              TCL_OK);
    place_components({"{10 10} top/u1", "{13 10} top/u2", "{10 15} top/u3", "{40 50} top/u4"});
    ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {80 10} y").status, TCL_OK);
  }
  void TearDown() override {
    clear_all_timing_data();
    globalcrossreferencing = 1;
    FloorplanSession::TearDown();
  }
  template <class F>
  Result run_captured(F f) {
    return {TCL_OK, without_colour(captured(f))};
  }
  hashref gatepin(const std::string& name) {
    hashref g;
    EXPECT_TRUE(design[0].gatepins.find(name, g)) << name;
    return g;
  }
};

TEST_F(ForkSkew, DistancesOfTheSinksAndWhichDriversAreMeasured) {
  struct Case {
    const char* pin;
    int result;
    uint64_t sinks;
    double distance;  // -1: left as it was
  } cases[] = {
      {"top/u1/Y", 1, 2, 2.0},
      // A port sink counts for the distance, not as a component sink.
      {"top/u2/Y", 1, 1, -2.0},
      {"top/u3/Y", 1, 0, -1},  // one sink: nothing measured
      {"top/a", 1, 0, -1},
      {"top/u1/A", 0, 0, -1},  // an input pin drives nothing
      {"top/y", 0, 0, -1},     // nor does an output port
  };
  // u2's centre to y's pin and to u4's centre.
  hashref u2, u4;
  ASSERT_TRUE(design[0].components.find("top/u2", u2));
  ASSERT_TRUE(design[0].components.find("top/u4", u4));
  const double w = library.libhash[design[0].components[u2].libcell].width;
  const double h = library.libhash[design[0].components[u2].libcell].height;
  const double toport = std::hypot(80 - (13 + w / 2), 10 - (10 + h / 2)), tou4 = std::hypot(40 - 13, 50 - 10);
  for (const Case& c : cases) {
    fork_skew s;
    s.distance = -1;
    const hashref g = gatepin(c.pin);
    EXPECT_EQ(get_gatepin_fanout_skew(g.bucket, g.slot, s, 0), c.result) << c.pin;
    EXPECT_EQ(s.sinks, c.sinks) << c.pin;
    if (c.distance == -2.0)
      EXPECT_NEAR(s.distance, std::fabs(toport - tou4), 1e-9) << c.pin;
    else
      EXPECT_NEAR(s.distance, c.distance, 1e-9) << c.pin;
  }
}

TEST_F(ForkSkew, ArcDelaysOfTheSinksWithTheirWireDelays) {
  ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
  ASSERT_EQ(get_lef_lowest_metal(), 1);
  init_delaylongestgatepinhash(0);
  // INVX1 Y has one timing group, from A: the delays the last annotation left on u2 and u3.
  const hashref y2 = gatepin("top/u2/Y"), y3 = gatepin("top/u3/Y");
  init_gatepin_arcdelays(delaylongestgatepinhash, y2, 1);
  init_gatepin_arcdelays(delaylongestgatepinhash, y3, 1);
  insert_gatepin_arcdelay(delaylongestgatepinhash, y2, 0, 0.30, 0.20);
  insert_gatepin_arcdelay(delaylongestgatepinhash, y3, 0, 0.10, 0.25);
  const double w3 = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, 3.0);
  const double w5 = get_BB_wire_lumped_RC_delay(lowestmetalh, lowestmetald, 5.0);
  ASSERT_GT(w5, w3);
  fork_skew s;
  const hashref g = gatepin("top/u1/Y");
  ASSERT_EQ(get_gatepin_fanout_skew(g.bucket, g.slot, s, 0), 1);
  EXPECT_NEAR(s.distance, 2.0, 1e-9);
  EXPECT_NEAR(s.rise, std::fabs((0.30 + w3) - (0.10 + w5)), 1e-12);
  EXPECT_NEAR(s.fall, std::fabs((0.20 + w3) - (0.25 + w5)), 1e-12);

  const Result r = run_captured([] { EXPECT_EQ(dump_gatepins_fanout_skew(0), 0); });
  EXPECT_NE(r.out.find("Fork Rise Delay Skew"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("top/u1/Y"), std::string::npos) << r.out;
}

TEST_F(ForkSkew, ReportRowsAndRefusalWithoutCrossReferencing) {
  Result r = run_captured([] { EXPECT_EQ(dump_gatepins_fanout_skew(0), 0); });
  EXPECT_NE(r.out.find("Dumping Gatepins Skew:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Fork Distance Skew"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Fork Rise Delay Skew"), std::string::npos) << r.out;
  // Only u1 drives two component sinks.
  EXPECT_NE(r.out.find("top/u1/Y"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("2.000"), std::string::npos) << r.out;
  for (const char* quiet : {"top/u2/Y", "top/u3/Y", "top/a "})
    EXPECT_EQ(r.out.find(quiet), std::string::npos) << quiet << "\n" << r.out;

  globalcrossreferencing = 0;
  r = run_captured([] { EXPECT_EQ(dump_gatepins_fanout_skew(0), -1); });
  EXPECT_NE(r.out.find("ERROR: Unable to get gatepin fanout skew as the globalcrossreferencing variable is set to 0."),
            std::string::npos);
  EXPECT_NE(r.out.find("ERROR: Reporting fork skew failed."), std::string::npos);
  EXPECT_EQ(r.out.find("top/u1/Y"), std::string::npos) << r.out;
}

}  // namespace
