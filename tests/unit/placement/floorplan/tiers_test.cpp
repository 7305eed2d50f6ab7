// Die tiers: the mode, the tier count and the current tier, the refusals of each mode, the
// clearing of the extra tier slots when the mode changes, and the per-tier reports.
#include <gtest/gtest.h>

#include <string>

#include "floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"

namespace {

class Tiers : public FloorplanSession {
 protected:
  void TearDown() override {
    FloorplanSession::TearDown();
    reset_tiers();
    currentflowstep = 0;
  }
  void expect(const std::string& command, int status, const std::string& message) {
    const Result r = run(command);
    EXPECT_EQ(r.status, status) << command << "\n" << r.out;
    EXPECT_NE((r.out + result()).find(message), std::string::npos) << command << "\n" << r.out << result();
  }
};

TEST_F(Tiers, EachModeAcceptsItsOwnTierCountsAndNoOther) {
  struct Case {
    const char* command;
    int status;
    const char* message;
  } cases[] = {
      // 2D: no tiers to count, select or report.
      {"set_tiers_number 2", TCL_ERROR, "ERROR: Selected Vertical Integration Mode: 2D - No tiers exist"},
      {"set_tier 0", TCL_ERROR, "ERROR: Selected Vertical Integration Mode: 2D - No tiers exist"},
      {"report_tier", TCL_ERROR, "ERROR: Obsolete command for 2.5D/3D Vertical Integration Mode!"},
      {"report_tiers_number", TCL_ERROR, "Nothing to report, no tiers exist"},
      {"report_tier_components", TCL_ERROR, "Nothing to report, no tiers exist"},
      {"set_vertical_integration_maximum_vias_number 4", TCL_ERROR, "Mode: 2D - Nothing to set."},
      {"report_nets_across_tiers", TCL_ERROR, "ERROR: Selected Vertical Integration Mode: 2D - Nothing to report."},
      {"set_vertical_integration_mode 3", TCL_ERROR, "ERROR: Vertical Integration Mode index must be between 0 and 2."},
      {"set_vertical_integration_mode -1", TCL_ERROR, "must be between 0 and 2."},
      {"set_vertical_integration_mode x", TCL_ERROR, "ERROR: TCL Error reading Vertical Integration Mode index."},
      // 2.5D: exactly two tiers.
      {"set_vertical_integration_mode 1", TCL_OK, "INFO: Current Vertical Integration is 2.5D (1)."},
      {"set_tier 1", TCL_ERROR, "ERROR: Uninitialised Vertical Integration Tiers Number: 0."},
      {"report_tiers_number", TCL_OK, "WARNING: Uninitialised Vertical Integration Tiers Number: 0."},
      {"set_tiers_number 3", TCL_ERROR, "ERROR: Selected Vertical Integration Mode: 2.5D - Only 2 Tiers are allowed."},
      {"set_tiers_number two", TCL_ERROR, "ERROR: TCL Error reading tiersnumvalue."},
      {"set_tiers_number 2", TCL_OK, "INFO: Setting Vertical Integration Tiers Number to 2."},
      {"set_tier 2", TCL_ERROR, "ERROR: Tier index must be between 0 and 1."},
      {"set_tier 1", TCL_OK, "INFO: Current Tier: 1."},
      {"report_tier", TCL_OK, "INFO: Current Tier: 1."},
      {"set_vertical_integration_maximum_vias_number 4", TCL_ERROR, "Mode: 2.5D - Nothing to set."},
      {"report_vertical_integration_maximum_vias_number", TCL_ERROR, "Mode: 2.5D - Nothing to report."},
      // 3D: two to six tiers; the via bound is unset until set, and 0 is a bound.
      {"set_vertical_integration_mode 2", TCL_OK, "INFO: Current Tier: 0."},
      {"report_tiers_number", TCL_OK, "WARNING: Uninitialised Vertical Integration Tiers Number: 0."},
      {"set_tiers_number 7", TCL_ERROR, "ERROR: Selected Vertical Integration Mode: 3D - Tiers Number must be between 2 and 6."},
      {"set_tiers_number 1", TCL_ERROR, "Tiers Number must be between 2 and 6."},
      {"set_tiers_number 6", TCL_OK, "INFO: Setting Vertical Integration Tiers Number to 6."},
      {"report_tiers_number", TCL_OK, "INFO: Vertical Integration Tiers Number: 6."},
      {"set_tier 5", TCL_OK, "INFO: Current Tier: 5."},
      {"report_vertical_integration_maximum_vias_number", TCL_OK,
       "WARNING: Uninitialised Maximum Vertical Integration Vias Number: 18446744073709551615."},
      {"set_vertical_integration_maximum_vias_number -3", TCL_ERROR,
       "ERROR: Maximum Number of Vertical Vias must be greater than 0."},
      {"set_vertical_integration_maximum_vias_number {}", TCL_ERROR, "ERROR: TCL Error reading maxviasnumvalue."},
      {"set_vertical_integration_maximum_vias_number 0", TCL_OK, "INFO: Setting Maximum Number of Vertical Vias to 0."},
      {"report_vertical_integration_maximum_vias_number", TCL_OK, "INFO: Maximum Vertical Integration Vias Number: 0."},
      {"set_via_size -width 0.2 -height 0", TCL_ERROR, "ERROR: Vias Width and Height must be greater than 0"},
      {"set_via_size -width w -height 1", TCL_ERROR, "ERROR: TCL Error reading viaswidthnumvalue."},
      {"set_via_size -width 0.2", TCL_ERROR, "wrong # args"},
      {"set_via_size -width 0.2 -height 0.3", TCL_OK, "INFO: Setting Via Width, Height to (0.200000, 0.300000)."},
      {"report_tier_components", TCL_ERROR, "ERROR: No Design Information Loaded For Tier: 0."},
      // Back to 2D: the tier count is gone and the flow step is the first tier's slot.
      {"set_vertical_integration_mode 0", TCL_OK, "INFO: Current Flowstep: 0."},
      {"report_vertical_integration_mode", TCL_OK, "INFO: Current Vertical Integration is 2D (0)."},
  };
  for (const Case& c : cases) expect(c.command, c.status, c.message);
  EXPECT_EQ(tiersnum, 0);
  EXPECT_EQ(currentflowstep, 0);
  EXPECT_EQ(viawidth, 0.2);
}

TEST_F(Tiers, LeavingTheTiersClearsTheExtraSlotsAndKeepsTheFirst) {
  use_osu();
  const std::string adder = TALVO_SOURCE_DIR "/examples/adder_osu018.v";
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 4").status, TCL_OK);
  for (int t = 0; t < 4; ++t) {
    ASSERT_EQ(run("set_tier " + std::to_string(t)).status, TCL_OK);
    ASSERT_EQ(run("load_verilog " + adder).status, TCL_OK) << t;
  }
  const Result r = run("set_vertical_integration_mode 0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  for (int s = 1; s <= 3; ++s) {
    EXPECT_FALSE(design_loaded(s)) << s;
    EXPECT_NE(r.out.find("INFO: Design Data Removed from Tier: " + std::to_string(s) + "."), std::string::npos);
  }
  EXPECT_TRUE(design_loaded(0)) << "the first tier holds the netlist";
  EXPECT_EQ(tiersnum, 0);
  EXPECT_EQ(currentflowstep, 0);
  EXPECT_FALSE(componenttierhash.exists());
}

TEST_F(Tiers, ComponentTiersAreReportedPerTierAndPerComponent) {
  use_osu();
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(load_text(R"(module two (a, b, y, z);
  input a, b;
  output y, z;
  NAND2X1 u1 ( .A(a), .B(b), .Y(y) );
  NOR2X1 u2 ( .A(a), .B(b), .Y(z) );
  INVX1 u3 ( .A(a), .Y() );
endmodule
)")
                .status,
            TCL_OK);
  ASSERT_TRUE(componenttierhash.exists()) << "a netlist loaded into the first tier gets its tier table";
  ASSERT_EQ(run("report_tier_components").status, TCL_OK);  // tier count unset: a warning only
  ASSERT_EQ(run("set_tiers_number 3").status, TCL_OK);
  // The component in the table's last used bucket goes to tier 1, one more to tier 2.
  hashref last, other;
  design[0].components.for_each([&](hashref c, auto&) {
    other = last.none() ? other : last;
    last = c;
  });
  ASSERT_FALSE(other.none());
  componenttierhash[last] = 1;
  componenttierhash[other] = 2;
  const std::string lastname = design[0].components.name(last), othername = design[0].components.name(other);

  Result r = run("report_tier_components -tier 1");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("INFO: Components on Tier 1:\nComponent: " + lastname + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Tier 1, Total Components Number: 1"), std::string::npos) << r.out;
  r = run("report_tier_components");
  EXPECT_NE(r.out.find("INFO: Tier 0, Total Components Number: 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Tier 2, Total Components Number: 1"), std::string::npos) << r.out;

  r = run("report_component_tier -component [list " + othername + " " + lastname + "]");
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("INFO: Component: " + othername + " is assigned into Tier: 2\nINFO: Component: " + lastname +
                       " is assigned into Tier: 1\n"),
            std::string::npos)
      << r.out;
  r = run("report_component_tier -all");
  EXPECT_NE(r.out.find("INFO: Component: " + lastname + " is assigned into Tier: 1"), std::string::npos) << r.out;

  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"report_tier_components -tier 3", "ERROR: Specified Tier Index must be between 0 and 2!"},
      {"report_tier_components -tier x", "ERROR: TCL Error reading tier parameter"},
      {"report_tier_components 1 2", "wrong # args"},
      {"report_component_tier -component {two/u1 nosuch}", "ERROR: Specified Component nosuch, does not exist!"},
      {"report_component_tier -component \"\\{a\"", "wrong # args"},
      {"report_component_tier -some", "ERROR: Unknown switch -some for report_component_tier."},
      {"report_component_tier two/u1", "wrong # args"},
  };
  for (const Case& c : cases) expect(c.command, TCL_ERROR, c.message);
  EXPECT_EQ(run("report_component_tier -component {}").out, "");
}

// Every tier works on the first tier's core: its blockages are clipped to that core (a tier
// slot has no floorplan of its own) and its rows cover it; a new floorplan drops every tier's rows.
TEST_F(Tiers, OtherTiersUseTheFirstTiersCore) {
  use_osu();
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth 100 -coreheight 60 -dietocoreoffset {10 10} -exactcore").status,
            TCL_OK);
  ASSERT_EQ(run("set_tier 1").status, TCL_OK);
  expect("initialise_floorplan -corewidth 100 -coreheight 60", TCL_ERROR,
         "Floorplan Initialisation must be performed on Tier: 0.");
  // Far past the core on the right and below: clipped to the first tier's core, kept on tier 1.
  ASSERT_EQ(run("create_placement_blockage -bbox {50 20 400 400} -name b1").status, TCL_OK);
  ASSERT_EQ(plblockages[1].size(), 1u);
  EXPECT_TRUE(plblockages[0].empty());
  const plblockages_record& b = plblockages[1][0];
  EXPECT_NEAR(b.x + b.width, 110.0, 1e-6);
  EXPECT_NEAR(b.y + b.height, 70.0, 1e-6);

  ASSERT_EQ(create_placement_rows_3D(0, 1), 0);
  ASSERT_GT(rownum(1), 0u);
  EXPECT_EQ(design[1].rows[0].x, corexoffset[0]);
  EXPECT_EQ(design[1].rows[0].y, coreyoffset[0]);
  EXPECT_NEAR(double(rownum(1)) * design[1].rows[0].height, coreareay[0], 1e-6);
  ASSERT_EQ(run("set_tier 0").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -corewidth 80 -coreheight 60").status, TCL_OK);
  EXPECT_EQ(rownum(1), 0u) << "the rows of the old core stay on tier 1";
}

TEST_F(Tiers, NetsAcrossTiersAreThoseWithAPinOnAnotherTier) {
  use_osu();
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  // u1 drives u2 and u3; u2 drives y, u3 drives z. Only u2 goes up to tier 1.
  ASSERT_EQ(load_text(R"(module two (a, b, y, z);
  input a, b;
  output y, z;
  wire n1;
  NAND2X1 u1 ( .A(a), .B(b), .Y(n1) );
  INVX1 u2 ( .A(n1), .Y(y) );
  INVX1 u3 ( .A(n1), .Y(z) );
endmodule
)")
                .status,
            TCL_OK);
  ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
  hashref u2;
  ASSERT_TRUE(design[0].components.find("two/u2", u2));
  componenttierhash[u2] = 1;
  // Without placed components only the port nets are walked: y's pin is on tier 0, u2 is not.
  Result r = run("report_nets_across_tiers");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Dumping nets accross partitioning cut:\nModuleport Net: y\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Moduleport Net: z"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Component Net"), std::string::npos) << r.out;
  // Placed, u1's net crosses; u2's own net is y's and is not listed again.
  extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
  set_cccomponenthash_placed_flag(0);
  r = run("report_nets_across_tiers");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Component Net: two/u1 (/Y)\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Component Net: two/u2"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Component Net: two/u3"), std::string::npos) << r.out;
  componenttierhash[u2] = 0;
  r = run("report_nets_across_tiers");
  EXPECT_EQ(r.out.find(" Net: "), std::string::npos) << r.out;
}

}  // namespace
