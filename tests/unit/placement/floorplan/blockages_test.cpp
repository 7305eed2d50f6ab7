// Placement blockages and fixed components: snapping to sites and rows, clipping to the core,
// names, removal with the rows kept consistent, and the quantised fixed locations.
#include <gtest/gtest.h>

#include <string>

#include "floorplan_session.h"
#include "netlist/design/blockages.h"

namespace {

// Four inverters on the Nangate 45 nm cells (site 0.19 x 1.4), on a core of 40 x 28 whose
// corner is at (10, 12).
class Blockages : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    ASSERT_EQ(load_text("module top (a, y);\n input a;\n output y;\n wire n1, n2, n3;\n"
                        " INV_X1 u1 (.A(a), .ZN(n1));\n INV_X1 u2 (.A(n1), .ZN(n2));\n"
                        " INV_X1 u3 (.A(n2), .ZN(n3));\n INV_X1 u4 (.A(n3), .ZN(y));\nendmodule\n")
                  .status,
              TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {10 12} -exactcore").status,
              TCL_OK);
  }
  // Blockage elements in the rows: (row, blockage index) pairs.
  static std::vector<std::pair<size_t, uint64_t>> blockage_elements() {
    std::vector<std::pair<size_t, uint64_t>> out;
    for (size_t r = 0; r < rows[0].size(); ++r)
      for (const rows_element_record& e : rows[0][r].elements)
        if (e.kind == ROWELEMENT_BLOCKAGE) out.push_back({r, e.bucket});
    return out;
  }
};

TEST_F(Blockages, SnapToTheGridFromZeroAndClipToTheCore) {
  struct Case {
    const char* bbox;
    const char* rectangle;  // as listed, or the refusal
  } cases[] = {
      // Starting left of and below the core corner: clipped there.
      {"9.5 11 10.75 14", "(10.000, 12.000)-(0.830, 2.000)"},
      // Inside the core: snapped from 0, not from the core corner.
      {"20 20 21.25 23", "(19.950, 19.600)-(1.330, 2.800)"},
      // Past the right edge: ends at the core edge.
      {"45 20 55 25", "(45.030, 19.600)-(4.970, 5.600)"},
      {"30 30 30.05 35", "ERROR: Blockage BB Width too small!"},
      {"30 30 35 30.5", "ERROR: Blockage BB Height too small!"},
      {"10 10 5 20", "ERROR: Invalid Coordinates. Coordinates or Width, Height are negative!"},
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("create_placement_blockage -bbox {") + c.bbox + "}");
    const bool refused = c.rectangle[0] == 'E';
    EXPECT_EQ(r.status, refused ? TCL_ERROR : TCL_OK) << c.bbox << "\n" << r.out;
    if (refused)
      EXPECT_NE(r.out.find(c.rectangle), std::string::npos) << c.bbox << "\n" << r.out;
    else
      EXPECT_NE(run("list_placement_blockages").out.find(std::string("Rectangle: ") + c.rectangle), std::string::npos)
          << c.bbox;
  }
  EXPECT_EQ(run("create_placement_blockage -bbox {1 2 3}").status, TCL_ERROR);
  EXPECT_EQ(plblockages[0].size(), 3u);
}

TEST_F(Blockages, NamesStayUniqueAndRemovalKeepsTheRowsConsistent) {
  for (int k = 0; k < 3; ++k)
    ASSERT_EQ(run("create_placement_blockage -bbox {" + std::to_string(14 + 8 * k) + " 20 " +
                  std::to_string(19 + 8 * k) + " 30}")
                  .status,
              TCL_OK);
  EXPECT_EQ(result_of("get_placement_blockages"), "BLOCKAGE0 BLOCKAGE1 BLOCKAGE2");
  EXPECT_EQ(run("create_placement_blockage -bbox {40 20 45 30} -name BLOCKAGE1").status, TCL_ERROR);
  // Rows made by a location command take the blockages in.
  ASSERT_EQ(run("set_component_location -coordinate {10 12} top/u1").status, TCL_OK);
  const auto before = blockage_elements();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(run("remove_placement_blockage -name BLOCKAGE1").status, TCL_OK);
  // BLOCKAGE1's elements left the rows, BLOCKAGE2's now point at index 1.
  for (const auto& e : blockage_elements()) EXPECT_LT(e.second, 2u);
  size_t ones = 0;
  for (const auto& e : blockage_elements()) ones += e.second == 1;
  size_t twos = 0;
  for (const auto& e : before) twos += e.second == 2;
  EXPECT_EQ(ones, twos);
  EXPECT_EQ(blockage_elements().size(), before.size() - twos);
  // The freed name is taken again; no name is used twice.
  ASSERT_EQ(run("create_placement_blockage -bbox {40 20 45 30}").status, TCL_OK);
  EXPECT_EQ(result_of("get_placement_blockages"), "BLOCKAGE0 BLOCKAGE2 BLOCKAGE1");
  ASSERT_EQ(run("create_placement_blockage -bbox {40 31 45 38}").status, TCL_OK);
  EXPECT_EQ(result_of("get_placement_blockages"), "BLOCKAGE0 BLOCKAGE2 BLOCKAGE1 BLOCKAGE3");
  EXPECT_EQ(run("remove_placement_blockage -name nosuch").status, TCL_ERROR);
  EXPECT_EQ(run("remove_placement_blockage -name BLOCKAGE0 -all").status, TCL_ERROR);
  EXPECT_EQ(run("remove_placement_blockage -all").status, TCL_OK);
  EXPECT_TRUE(blockage_elements().empty());
  EXPECT_EQ(run("get_placement_blockages").status, TCL_ERROR);
}

TEST_F(Blockages, FixedComponentsAreQuantisedFromTheCoreCorner) {
  // (12.34, 7.5): x to 10 + 12 sites, y below the core raised to its corner.
  ASSERT_EQ(run("set_component_fixed_constraint -coordinate {12.34 7.5} top/u1").status, TCL_OK);
  // Partly past the right edge: moved left to end at it (INV_X1 is 0.38 wide).
  ASSERT_EQ(run("set_component_fixed_constraint -coordinate {49.9 20} -orientation FN top/u2").status, TCL_OK);
  const std::string listed = run("list_fixed_components").out;
  EXPECT_NE(listed.find("Fixed Component/Macro Name: top/u1\nFixed Component/Macro Location: (12.280, 12.000)"),
            std::string::npos)
      << listed;
  EXPECT_NE(listed.find("Fixed Component/Macro Name: top/u2\nFixed Component/Macro Location: (49.620, 20.400)"),
            std::string::npos)
      << listed;
  const Result twice = run("set_component_fixed_constraint -coordinate {30 30} top/u1");
  EXPECT_EQ(twice.status, TCL_ERROR);
  EXPECT_NE(twice.out.find("ERROR: Component top/u1 is already Fixed!"), std::string::npos);
  EXPECT_EQ(run("remove_component_fixed_constraint top/u1").status, TCL_OK);
  EXPECT_EQ(run("remove_component_fixed_constraint top/u1").status, TCL_ERROR);
  EXPECT_EQ(run("set_component_fixed_constraint -coordinate {30 30} top/u1").status, TCL_OK);
  ASSERT_EQ(plfixedcomponents[0].size(), 2u);
  EXPECT_EQ(design[0].components.name(plfixedcomponents[0][0].component), "top/u2");
  struct Case {
    const char* command;
    const char* message;
  } cases[] = {
      {"set_component_fixed_constraint -coordinate {1 2} top/nosuch", "ERROR: Specified Component top/nosuch, does not exist!"},
      {"set_component_fixed_constraint -coordinate {1 2} -orientation Q top/u3", "ERROR: Invalid Component Orientation!"},
      {"set_component_fixed_constraint -coordinate {1 x} top/u3", "ERROR: TCL Error reading y coordinate"},
      {"set_component_fixed_constraint -coordinate {1} top/u3", "wrong # args"},
      {"set_component_location -coordinate {1 2} top/nosuch", "ERROR: Specified Component Name top/nosuch does not exist!"},
      {"set_component_row_location -row -1 -offset 2 top/u3", "ERROR: Row Index must be positive!"},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE((r.out + result()).find(c.message), std::string::npos) << c.command << "\n" << r.out << result();
  }
  const Result outside = run("set_component_location -coordinate {200 20} top/u3");
  EXPECT_EQ(outside.status, TCL_OK);
  EXPECT_NE(outside.out.find("WARNING: Component is Outside of Core Area Bounds!"), std::string::npos);
  hashref u3;
  ASSERT_TRUE(design[0].components.find("top/u3", u3));
  EXPECT_EQ(design[0].components[u3].x, 200.0);
}

// A cell that ends on the core's edge is inside, though the sum of its corner and its size in
// floating point lands a little beyond (49.52 + 0.38 = 49.900000000000006 against a right edge
// of 10 + 39.9; 39.2 + 1.4 = 40.6 against a top of 11.2 + 29.4 = 40.599999999999994).
TEST_F(Blockages, CellsOnTheCoreEdgeAreInside) {
  const Result core = run("initialise_floorplan -corewidth 39.9 -coreheight 29.4 -dietocoreoffset {10 11.2} -exactcore");
  ASSERT_EQ(core.status, TCL_OK) << core.out << result();
  struct Case {
    const char* at;
    bool outside;
  } cases[] = {
      {"49.52 20", false},  // ending at the right edge (INV_X1 is 0.38 wide)
      {"20 39.2", false},   // the top row
      {"10 11.2", false},   // the lower left corner
      {"49.6 20", true},    // past the right edge
      {"20 39.4", true},    // above the top
      {"9.81 20", true},    // left of the core
  };
  for (const Case& c : cases) {
    const Result r = run(std::string("set_component_location -coordinate {") + c.at + "} top/u3");
    EXPECT_EQ(r.status, TCL_OK) << c.at;
    EXPECT_EQ(r.out.find("WARNING: Component is Outside of Core Area Bounds!") != std::string::npos, c.outside)
        << c.at << "\n" << r.out;
  }
}

}  // namespace
