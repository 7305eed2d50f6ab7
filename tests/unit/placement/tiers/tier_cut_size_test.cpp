// The cut between die tiers: its size (and the wirelength's vertical term) on a hand-checked
// netlist for several tier assignments,
// the move of one cell to another tier through eco_move_cell, the listing of the crossing nets
// against the count, and the per-cell increment against two full counts over random moves.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placement_state.h"
#include "netlist/design/tiers.h"
#include "placement/netmetrics/wirelength.h"
#include "placement/tiers/tier_cut_size.h"
#include "placement/tiers/tier_wirelength.h"

namespace {

// Nangate inverters: a drives u1, u1 drives u2 and u3, u3 drives the output y, u2 drives u4,
// which drives the output z.
class TierCut : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    for (int& state : placementstate) state = PLACEMENT_NODATA;
    ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
    ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
    load_on_core(kFourInverters);
    place_components({"{10 10} top/u1", "{20 10} top/u2", "{10 20} top/u3", "{30 20} top/u4"});
    extract();
  }
  void TearDown() override {
    FloorplanSession::TearDown();
    reset_tiers();
  }
  static void extract() {
    extract_gateout_ccs();
  }
  void set_tiers(const std::vector<int>& tiers) {
    for (size_t i = 0; i < tiers.size(); ++i) componenttierhash[component("top/u" + std::to_string(i + 1))] = tiers[i];
  }
};

TEST_F(TierCut, CountsEachCrossingNetOnce) {
  // Nets: port a {u1}, port y {u3}, port z {u4}, u1/ZN {u2, u3}, u2/ZN {u4}; u3/ZN and u4/ZN
  // reach outputs and count with their ports only.
  struct tier_case {
    std::vector<int> tiers;  // u1 .. u4
    int64_t cut;
    const char* why;
  };
  const tier_case cases[] = {
      {{0, 0, 0, 0}, 0, "all on the first tier"},
      {{1, 0, 0, 0}, 2, "port a, u1/ZN"},
      {{0, 1, 0, 0}, 2, "u1/ZN (one crossing of a three-pin net), u2/ZN"},
      {{0, 0, 1, 0}, 2, "port y, u1/ZN"},
      {{0, 0, 0, 1}, 2, "port z, u2/ZN"},
      {{0, 1, 1, 1}, 3, "u1/ZN, ports y and z"},
      {{1, 1, 1, 1}, 3, "the three ports only: the cells share a tier"},
  };
  for (const tier_case& c : cases) {
    set_tiers(c.tiers);
    EXPECT_EQ(compute_cutsize(0), c.cut) << c.why;
    // The listing of the crossing nets names exactly the nets counted.
    const std::string out = run("report_nets_across_tiers").out;
    size_t listed = 0;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Moduleport Net:", 0) == 0 || line.rfind("Component Net:", 0) == 0) ++listed;
    EXPECT_EQ(int64_t(listed), c.cut) << c.why << "\n" << out;
  }
}

TEST_F(TierCut, WirelengthAddsEachNetsTierSpan) {
  // The plane part does not move with the tiers: only the vertical spans are added.
  const double plane = measure_placement_HPWL(0);
  struct span_case {
    std::vector<int> tiers;
    double z;
  };
  const span_case cases[] = {
      {{0, 0, 0, 0}, 0},  // no z term at all
      {{0, 1, 0, 0}, 2},  // u1/ZN and u2/ZN
      {{1, 0, 0, 0}, 2},  // port a (its pin on the first tier) and u1/ZN
      {{1, 1, 1, 1}, 3},  // the three port nets
  };
  for (const span_case& c : cases) {
    set_tiers(c.tiers);
    EXPECT_NEAR(compute_placement_connections_cost_HPWL_3D(0), plane + c.z * tiersdistance, 1e-9);
  }
  const Result r = run("report_placement_HPWL_3D");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("INFO: Current Placement 3D THPWL = "), std::string::npos) << r.out;
}

TEST_F(TierCut, MissingPinModelIsReported) {
  clear_cccomponenthashp(0);
  testing::internal::CaptureStdout();
  EXPECT_EQ(compute_cutsize(0), 0);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("ERROR: CCs with library pins are Empty!"), std::string::npos);
}

TEST_F(TierCut, MoveCellRaisesTheCutByItsNets) {
  // u2 to tier 1: u1/ZN and u2/ZN start to cross.
  EXPECT_EQ(compute_cutsize(0), 0);
  EXPECT_EQ(compute_component_incremental_cutsize(component("top/u2"), 0, 1), 2);
  const Result r = run("eco_move_cell -coordinate {20 10 1} top/u2");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Component top/u2 (INV_X1) Moved Successfully to (20.000, 10.000, 1)."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("INFO: Current Placement THPWL = "), std::string::npos);
  EXPECT_EQ(component_tier(component("top/u2")), 1);
  EXPECT_EQ(compute_cutsize(0), 2);
  // Its way back undoes both.
  EXPECT_EQ(compute_component_incremental_cutsize(component("top/u2"), 0, 0), -2);
}

TEST_F(TierCut, MoveCellChecksItsWords) {
  struct refusal {
    const char* command;
    const char* line;
  };
  const refusal cases[] = {
      {"eco_move_cell -coordinate {20 10} top/u2", ""},  // the 3D usage
      {"eco_move_cell -coordinate {20 10 x} top/u2", "ERROR: TCL Error reading tier coordinate"},
      {"eco_move_cell -coordinate {20 10 1} top/nothere", "ERROR: Specified Component Name top/nothere does not exist!"},
      {"eco_move_cell -coordinate {20 10 1} -orientation Q top/u2", "ERROR: Invalid Component Orientation!"},
  };
  for (const refusal& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_EQ(component_tier(component("top/u2")), 0) << c.command;
  }
  // A tier outside the stack warns and moves all the same.
  const Result r = run("eco_move_cell -coordinate {20 10 4} -orientation FS top/u2");
  EXPECT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("WARNING: Component tier selection is invalid!"), std::string::npos) << r.out;
  EXPECT_EQ(design[0].components[component("top/u2")].orientation, 3);
  // Without -orientation the cell stands N again.
  ASSERT_EQ(run("eco_move_cell -coordinate {20 10 0} top/u2").status, TCL_OK);
  EXPECT_EQ(design[0].components[component("top/u2")].orientation, 0);
}

class TierCutAdder : public FloorplanSession {
 protected:
  void TearDown() override {
    FloorplanSession::TearDown();
    reset_tiers();
  }
};

TEST_F(TierCutAdder, IncrementIsTheDifferenceOfTwoFullCounts) {
  for (int& state : placementstate) state = PLACEMENT_NODATA;
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
  load_adder();
  ASSERT_EQ(run("initialise_floorplan -utilisation 60 -aspectratio 1").status, TCL_OK);
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  design[0].components.for_each([](hashref c, auto&) { (*cccomponenthash[0])[c].state = CC_PLACED; });
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  extract_moduleports_connected_components(design[0].topmodule, 0);
  extract_moduleportsp_connected_components(design[0].topmodule, 0);
  std::vector<hashref> cells;
  design[0].components.for_each([&](hashref c, auto&) { cells.push_back(c); });
  ASSERT_GT(cells.size(), 100u);
  std::mt19937 random(7);
  tier_cut_index index;
  index.build(0);
  int64_t cut = compute_cutsize(0);
  EXPECT_EQ(cut, 0);
  int mismatches = 0;
  for (int k = 0; k < 1000; ++k) {
    const hashref c = cells[random() % cells.size()];
    const int target = 1 - component_tier(c);
    const int delta = index.increment(c, target);
    componenttierhash[c] = target;
    const int64_t now = compute_cutsize(0);
    if (now - cut != delta) ++mismatches;
    cut = now;
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(cut, 0);
}

}  // namespace
