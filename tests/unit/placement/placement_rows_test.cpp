// Placement site and rows: the rows covering the core of real designs, the rounding of the
// row and site counts, and the sorted row contents with their search, orientation rule,
// overlap test and listing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "placement_session.h"

namespace {

class PlacementRows : public PlacementSession {
 protected:
  void TearDown() override {
    plsitename = "CORE";
    minimumcellspacinginrow = 0;
    for (int s = 0; s < FLOWSTEPNUM; ++s)
      coreareax[s] = coreareay[s] = corexoffset[s] = coreyoffset[s] = dieareax[s] = dieareay[s] = 0;
    PlacementSession::TearDown();
  }
  // A core of the given size at the given corner, with the top module laid out on it.
  void set_core(double width, double height, double x = 0, double y = 0) {
    coreareax[0] = width;
    coreareay[0] = height;
    corexoffset[0] = x;
    coreyoffset[0] = y;
    plmodule_record& top = plmodule(0, design[0].topmodule);
    top.width = width;
    top.height = height;
  }
  void load_adder() {
    use_osu();
    ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
    check_placement_site(0);
  }
  // The elements of a row as "name@x" (blockages as "#index@x").
  std::string contents(uint64_t row) {
    std::string out;
    for (const rows_element_record& e : rows[0][row].elements) {
      out += e.kind == ROWELEMENT_COMPONENT ? design[0].components.name(hashref{e.bucket, e.slot})
                                            : "#" + std::to_string(e.bucket);
      char x[32];
      snprintf(x, sizeof x, "@%g ", e.x);
      out += x;
    }
    return out;
  }
};

TEST_F(PlacementRows, CountsRoundHalvesUpAndRefusals) {
  load_adder();
  // Site 0.8 x 10: 10.4 heights give 10 rows, 10.5 give 11.
  const struct {
    double width, height;
    uint64_t rows;
    const char* error;
  } cases[] = {
      {80, 104, 10, nullptr},
      {80, 105, 11, nullptr},
      {80, 4.9, 0, "ERROR: Core Area cannot be Covered Vertically by Site core Rows."},
      {0.39, 100, 0, "ERROR: Core Area cannot be Covered Horizontally by Site core."},
  };
  for (const auto& c : cases) {
    clear_placement_rows(0);
    set_core(c.width, c.height);
    std::string out = captured([] { create_placement_rows(0); });
    EXPECT_EQ(rownum(0), c.rows) << c.height;
    if (c.error) {
      EXPECT_TRUE(contains(out, c.error)) << out;
    }
    if (c.rows == 0) continue;
    EXPECT_TRUE(contains(out, "INFO: Core Area Width = 80.000, Height = " + std::string(c.rows == 10 ? "104" : "105") +
                                  ".000. Covered by " + std::to_string(c.rows) + " Vertical Rows, 100 Horizontal Sites"));
    int result = 0;
    out = captured([&] { result = create_placement_rows(0); });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(contains(out, "ERROR: Placement Rows already Exist."));
    EXPECT_EQ(rownum(0), c.rows);
  }
  clear_placement_rows(0);
  plmodule(0, design[0].topmodule).width = plmodule(0, design[0].topmodule).height = 0;
  const std::string out = captured([] { create_placement_rows(0); });
  EXPECT_TRUE(contains(out, "ERROR: Top-level Module Floorplan Area Invalid - Cannot Create Placement Rows - Please "
                            "Initialise the Floorplan."));
  plsitename = "NOSITE";
  set_core(80, 100);
  EXPECT_TRUE(contains(captured([] { create_placement_rows(0); }), "ERROR: Site NOSITE is not Defined!"));
  EXPECT_TRUE(contains(captured([] { check_placement_site(0); }), "WARNING: Resetting Site to core"));
  EXPECT_EQ(plsitename, "core");
}

// A core given exactly that is not a whole number of rows (or sites) keeps its nearest whole
// number while the die has room for the last one; where it has none the rows stop at the last
// one the die holds, which kept the legaliser from putting cells past the die.
TEST_F(PlacementRows, CountsNeverReachPastTheDie) {
  load_adder();
  // Site 0.8 x 10.
  const struct {
    const char* what;
    double width, height, x, y, diewidth, dieheight;
    uint64_t rows, sites;
  } cases[] = {
      {"10.5 rows on a die as high", 80, 105, 0, 0, 80, 105, 10, 100},
      {"10.5 rows with room below", 80, 105, 0, 10, 80, 125, 11, 100},
      {"10.5 rows with too little room below", 80, 105, 0, 2, 80, 109, 10, 100},
      {"100.5 sites on a die as wide", 80.4, 100, 0, 0, 80.4, 100, 10, 100},
      {"100.5 sites with room right", 80.4, 100, 4, 0, 88.4, 100, 10, 101},
      {"whole rows and sites", 80, 100, 0, 0, 80, 100, 10, 100},
      {"no die yet", 80, 105, 0, 0, 0, 0, 11, 100},
  };
  for (const auto& c : cases) {
    clear_placement_rows(0);
    set_core(c.width, c.height, c.x, c.y);
    dieareax[0] = c.diewidth;
    dieareay[0] = c.dieheight;
    ASSERT_EQ(create_placement_rows(0), 0) << c.what;
    EXPECT_EQ(rownum(0), c.rows) << c.what;
    const defrows_record& last = design[0].rows[rownum(0) - 1];
    EXPECT_NEAR(last.width, double(c.sites) * 0.8, 1e-9) << c.what;
    if (c.dieheight > 0) {
      EXPECT_LE(last.y + last.height, c.dieheight + 1e-9) << c.what;
      EXPECT_LE(last.x + last.width, c.diewidth + 1e-9) << c.what;
    }
  }
  // A core of less than a row that rounds to one, on a die no higher: no row at all.
  clear_placement_rows(0);
  set_core(80, 6);
  dieareax[0] = 80;
  dieareay[0] = 6;
  const std::string out = captured([] { create_placement_rows(0); });
  EXPECT_EQ(rownum(0), 0u);
  EXPECT_TRUE(contains(out, "ERROR: Core Area cannot be Covered Vertically by Site core Rows.")) << out;
  dieareax[0] = dieareay[0] = 0;
}

TEST_F(PlacementRows, ContentsStaySortedAndTakeTheRowsOrientation) {
  load_adder();
  set_core(80, 100);
  ASSERT_EQ(create_placement_rows(0), 0);
  const hashref a = component("adder/_0586_"), b = component("adder/_0755_"), c = component("adder/_1130_");
  for (hashref h : {a, b, c}) design[0].components[h].orientation = 0;  // N
  insert_component_to_row(0, a.bucket, a.slot, ROWELEMENT_COMPONENT, 0, 10, 3.2);
  insert_component_to_row(0, b.bucket, b.slot, ROWELEMENT_COMPONENT, 0, 4, 3.2);
  insert_component_to_row(0, c.bucket, c.slot, ROWELEMENT_COMPONENT, 0, 10, 3.2);  // before a at the same x
  insert_component_to_row(0, 2, 0, ROWELEMENT_BLOCKAGE, 0, 20, 5);
  EXPECT_EQ(contents(0), "adder/_0755_@4 adder/_1130_@10 adder/_0586_@10 #2@20 ");
  EXPECT_EQ(design[0].components[a].orientation, 3);  // FS in row 0
  insert_component_to_row(1, a.bucket, a.slot, ROWELEMENT_COMPONENT, 0, 0, 3.2);
  EXPECT_EQ(design[0].components[a].orientation, 0);  // back to N in row 1
  // The search gives the number of elements left of x.
  EXPECT_EQ(get_nearest_row_element(0, 0, 0, 0, 1), 0u);
  EXPECT_EQ(get_nearest_row_element(0, 0, 0, 0, 10), 1u);
  EXPECT_EQ(get_nearest_row_element(0, 0, 0, 0, 15), 3u);
  EXPECT_EQ(get_nearest_row_element(0, 0, 0, 0, 99), 4u);
  EXPECT_TRUE(contains(captured([] { get_nearest_row_element(5, 0, 0, 0, 1); }), "ERROR: Row Contents are Empty!"));
  double x = 0;
  EXPECT_EQ(check_component_is_placed_in_row(0, b.bucket, b.slot, x, 0, 4), 1);
  EXPECT_DOUBLE_EQ(x, 4);
  EXPECT_EQ(check_component_is_placed_in_row(0, a.bucket, a.slot, x, 0, 4), 0);
  EXPECT_EQ(check_component_is_placed_in_row(99, b.bucket, b.slot, x, 0, 4), 0);
  // Removal takes the named component among those starting at x, and nothing else.
  remove_component_from_row(0, a.bucket, a.slot, 0, 10);
  EXPECT_EQ(contents(0), "adder/_0755_@4 adder/_1130_@10 #2@20 ");
  EXPECT_TRUE(contains(captured([&] { remove_component_from_row(0, a.bucket, a.slot, 0, 10); }),
                       "ERROR: Component adder/_0586_ is not placed in Row 0 - Cannot Remove."));
  EXPECT_EQ(contents(0), "adder/_0755_@4 adder/_1130_@10 #2@20 ");
  EXPECT_TRUE(contains(captured([&] { insert_component_to_row(10, a.bucket, a.slot, 0, 0, 0, 1); }),
                       "ERROR: Row 10 exceeds number of Core Boundary Rows (10) - Cannot Insert Component to Row."));
}

TEST_F(PlacementRows, NonFixedComponentsLeaveTheRows) {
  load_adder();
  set_core(80, 100);
  ASSERT_EQ(create_placement_rows(0), 0);
  extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
  const hashref a = component("adder/_0586_"), b = component("adder/_0755_"), c = component("adder/_1130_"),
                e = component("adder/_0700_");
  (*cccomponenthash[0])[a].state = CC_FIXED;
  (*cccomponenthash[0])[b].state = CC_TEMPORARILYFIXED;
  (*cccomponenthash[0])[c].state = CC_PLACED;
  (*cccomponenthash[0])[e].state = CC_LEGALISED;
  int x = 0;
  for (hashref h : {a, b, c, e}) insert_component_to_row(2, h.bucket, h.slot, ROWELEMENT_COMPONENT, 0, x += 5, 3.2);
  insert_component_to_row(2, 0, 0, ROWELEMENT_BLOCKAGE, 0, 1, 1);
  remove_non_fixed_components_from_rows(0);
  EXPECT_EQ(contents(2), "#0@1 adder/_0586_@5 adder/_0755_@10 ");
}

TEST_F(PlacementRows, OverlapTestNamesTheOverlap) {
  load_adder();
  set_core(80, 100);
  ASSERT_EQ(create_placement_rows(0), 0);
  const hashref a = component("adder/_0586_"), b = component("adder/_0755_"), n = component("adder/_1130_");
  EXPECT_EQ(check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, 5, 3, 80), 1);  // empty row
  insert_component_to_row(0, a.bucket, a.slot, ROWELEMENT_COMPONENT, 0, 10, 4);
  const struct {
    double x, width;
    const char* type;  // null: it fits
  } one[] = {{14, 2, nullptr}, {13.5, 2, "1a"}, {6, 4, nullptr}, {6.5, 4, "1b"}, {13.7, 2, nullptr}};
  for (const auto& c : one) {
    int fits = -1;
    const std::string out =
        captured([&] { fits = check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, c.x, c.width, 80); });
    EXPECT_EQ(fits, c.type ? 0 : 1) << c.x;
    if (c.type) {
      EXPECT_TRUE(contains(out, std::string("INFO: Overlap Detected (type ") + c.type +
                                    ") for Cell adder/_1130_, with Placed Cell adder/_0586_"))
          << out;
    }
  }
  insert_component_to_row(0, b.bucket, b.slot, ROWELEMENT_COMPONENT, 0, 30, 4);
  const struct {
    double x;
    const char* type;
    const char* placed;
  } more[] = {{2, nullptr, nullptr},           {8, "2", "adder/_0586_"},  {20, nullptr, nullptr},
              {12, "4a", "adder/_0586_"},     {28, "4b", "adder/_0755_"}, {36, nullptr, nullptr},
              {33, "3", "adder/_0755_"}};
  for (const auto& c : more) {
    int fits = -1;
    const std::string out =
        captured([&] { fits = check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, c.x, 3, 80); });
    EXPECT_EQ(fits, c.type ? 0 : 1) << c.x;
    if (c.type) {
      EXPECT_TRUE(contains(out, std::string("(type ") + c.type + ") for Cell adder/_1130_, with Placed Cell " + c.placed))
          << c.x << out;
    }
  }
  // Spacing between cells counts as occupied.
  minimumcellspacinginrow = 1;
  EXPECT_EQ(check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, 14.2, 2, 80), 0);
  int fits = 0;
  const std::string bounds = captured([&] {
    fits += check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, -1, 2, 80);
    fits += check_component_insertion_to_row_for_overlaps(0, n.bucket, n.slot, 0, 50, 2, 40);
    fits += check_component_insertion_to_row_for_overlaps(10, n.bucket, n.slot, 0, 1, 2, 80);
  });
  EXPECT_EQ(fits, 0);
  EXPECT_TRUE(contains(bounds, "INFO: Cell adder/_1130_ is Out of Row Bounds (x = -1.000, Row = 0)"));
  EXPECT_TRUE(contains(bounds, "INFO: Cell adder/_1130_ is Out of BB (x = 50.000, Row = 0)"));
  EXPECT_TRUE(contains(bounds, "INFO: Row is Out of Row Bounds (Row = 10, Number of Rows = 10)"));
}

TEST_F(PlacementRows, ListingPrintsEveryRow) {
  load_adder();
  EXPECT_TRUE(contains(captured([] { dump_row_contents(0); }), "ERROR: Row Contents are Empty!"));
  set_core(8, 20, 1, 2);
  ASSERT_EQ(create_placement_rows(0), 0);
  const hashref a = component("adder/_0586_");
  insert_component_to_row(1, a.bucket, a.slot, ROWELEMENT_COMPONENT, 0, 1.5, 3.2);
  insert_component_to_row(1, 4, 0, ROWELEMENT_BLOCKAGE, 0, 6, 2);
  EXPECT_EQ(captured([] { dump_row_contents(0); }),
            "--------------------------------------\nDumping Row Contents:\nRow #0, Orientation:FS\nRow Name: COREROW_0, "
            "Type: core, Layout Location: (1.000, 2.000), Width and Height: (8.000, 10.000)\nRow #1, "
            "Orientation:N\nRow Name: COREROW_1, Type: core, Layout Location: (1.000, 12.000), Width and Height: "
            "(8.000, 10.000)\nCOMPONENT: adder/_0586_, X-offset: 1.500, Width: 3.200\nPLACEMENT BLOCKAGE, X-offset: "
            "6.000, Width: 2.000\n--------------------------------------\n");
  clear_placement_rows(0);
  EXPECT_EQ(rownum(0), 0u);
  EXPECT_TRUE(rows[0].empty());
  EXPECT_TRUE(plsite.name.empty());
}

}  // namespace
