// Row legalisation: the subrows a row's obstacles leave, the cut of a subrow by a placed object,
// the Abacus row groups (alike from either end, and the exact undo of a try), the tolerant sort's
// order on equal keys, the density-bin fit, the legality check, and the running wirelength of the
// weighted mode against a full measure after every committed cell, and the nets a try's
// wirelength term prices.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "legal_names_session.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/blockages.h"
#include "netlist/design/design_state.h"
#include "netlist/design/placement_positions.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legalisation_density.h"
#include "placement/legalise/legalisation_parameters.h"
#include "placement/legalise/legal_positions.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legality_check.h"
#include "placement/legalise/subrow_assignment.h"
#include "placement/netmetrics/wirelength.h"

namespace {

class LegaliseTest : public LegalNamesSession {
 protected:
  const double sw = 0.8;
};

// One row of subrows over [0, 20] with the given obstacles (x, width) as blockages.
std::vector<std::pair<double, double>> subrows_with(const std::vector<std::pair<double, double>>& obstacles) {
  rows[0][0].elements.clear();
  for (size_t i = 0; i < obstacles.size(); ++i)
    insert_component_to_row(0, i, 0, ROWELEMENT_BLOCKAGE, 0, obstacles[i].first, obstacles[i].second);
  init_hyperrows(0, rownum(0));
  create_hyperrows(0, 0, 1, 0, 20);
  std::vector<std::pair<double, double>> out;
  for (const auto& s : hyperrows[0][0].subrows) out.emplace_back(s.x, s.width);
  rows[0][0].elements.clear();
  return out;
}

TEST_F(LegaliseTest, SubrowsAreTheFreeStretchesBetweenObstacles) {
  using v = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    v obstacles, subrows;
  } cases[] = {
      {"empty row", {}, {{0, 20}}},
      {"covered", {{-1, 22}}, {}},
      {"from the left", {{-2, 4.4}}, {{2.4, 17.6}}},
      {"past the right", {{16, 8}}, {{0, 16}}},
      {"inside", {{4, 2.4}}, {{0, 4}, {6.4, 13.6}}},
      {"overlapping obstacles", {{4, 4}, {6, 4.4}}, {{0, 4}, {10.4, 9.6}}},
      {"gap below half a site", {{4, 4}, {8.3, 2}}, {{0, 4}, {10.4, 9.6}}},
      {"off-grid edges move inwards", {{4.1, 2}}, {{0, 4}, {6.4, 13.6}}},
  };
  for (const Case& c : cases) {
    const v got = subrows_with(c.obstacles);
    ASSERT_EQ(got.size(), c.subrows.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.subrows[i].first, 1e-9) << c.what;
      EXPECT_NEAR(got[i].second, c.subrows[i].second, 1e-9) << c.what;
    }
  }
}

TEST_F(LegaliseTest, PlacedObjectsCutTheirSubrow) {
  struct Case {
    double x, width;
    std::vector<std::pair<double, double>> left;
  } cases[] = {
      {0, 4, {{4, 16}}},                 // flush with the left end
      {0.72, 18.56, {}},                 // 0.9 site left on both sides: removed
      {0.8, 18.4, {{0, 0.8}, {19.2, 0.8}}},  // one site on both sides: split
      {16, 4, {{0, 16}}},
  };
  for (const Case& c : cases) {
    subrows_with({});
    ASSERT_TRUE(update_row_subrows(1, 0, 0, c.x, c.width));
    const auto& s = hyperrows[0][0].subrows;
    ASSERT_EQ(s.size(), c.left.size()) << c.x;
    for (size_t i = 0; i < s.size(); ++i) {
      EXPECT_NEAR(s[i].x, c.left[i].first, 1e-9);
      EXPECT_NEAR(s[i].width, c.left[i].second, 1e-9);
    }
  }
  // A span no subrow holds is a failure, not the end of the process.
  subrows_with({{4, 4}});
  EXPECT_FALSE(update_row_subrows(1, 0, 0, 3, 3));
}

TEST_F(LegaliseTest, AbacusGroupsMergeAtTheWeightedMeanAndTriesUndoExactly) {
  subrows_with({});
  std::vector<double> xs;
  // Three two-site cells all wanting x = 10 sites, increasing: one group at 8 sites.
  for (int k = 0; k < 3; ++k) place_row(0, 0, 0, rowcomponent_record{cells[size_t(k)], 10 * sw}, 1, 0);
  const hyperrows_subrow_record& s = hyperrows[0][0].subrows[0];
  ASSERT_EQ(s.rowgroups.size(), 1u);
  rowgroup_member_positions(s, s.rowgroups[0], 0, xs);
  EXPECT_NEAR(xs[0], 8 * sw, 1e-9);
  EXPECT_NEAR(xs[1], 10 * sw, 1e-9);
  EXPECT_NEAR(xs[2], 12 * sw, 1e-9);

  // Tries at either end are taken back to the very same groups and cells.
  auto snapshot = [&] {
    std::vector<double> v;
    for (size_t g = 0; g < s.rowgroups.size(); ++g)
      v.insert(v.end(), {s.rowgroups[g].x, s.rowgroups[g].e, s.rowgroups[g].w, s.rowgroups[g].q,
                         double(s.rowgroups[g].first), double(s.rowgroups[g].count)});
    v.push_back(double(s.cells.size()));
    v.push_back(double(s.cells.front_index()));
    return v;
  };
  const std::vector<double> before = snapshot();
  for (int type : {1, 2})
    for (double x : {0.0, 6.0, 9.0, 30.0}) {
      rowgroup_undo log;
      place_row(0, 0, 0, rowcomponent_record{cells[3], x}, type, 0, &log);
      undo_place_row(0, 0, 0, log);
      EXPECT_EQ(snapshot(), before) << type << " " << x;
    }
}

// A group stands at the mean of its members' wanted left edges less their offsets in the group,
// whichever end the cells join it from: the same two-site cells arriving in decreasing x end where
// they end arriving in increasing x. A cell put in front of a group moves every member one cell
// width from the group's left edge, and in the last case the front group runs into its right
// neighbour and merges with it.
TEST_F(LegaliseTest, AbacusGroupsStandAlikeFromEitherEnd) {
  struct Case {
    std::vector<double> wanted, placed;  // sites
  };
  for (const Case& c : {Case{{10, 10, 10}, {8, 10, 12}}, Case{{8, 9, 10, 11}, {7, 9, 11, 13}},
                        Case{{3, 4, 9, 10}, {3, 5, 9, 11}}, Case{{9, 10, 10.5, 13}, {8, 10, 12, 14}}}) {
    for (int type : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "order type " << type << ", first wanted " << c.wanted[0]);
      subrows_with({});
      for (size_t k = 0; k < c.wanted.size(); ++k) {
        const size_t i = type == 1 ? k : c.wanted.size() - 1 - k;
        place_row(0, 0, 0, rowcomponent_record{cells[i], c.wanted[i] * sw}, type, 0);
      }
      const hyperrows_subrow_record& s = hyperrows[0][0].subrows[0];
      std::vector<double> all, xs;
      for (size_t g = 0; g < s.rowgroups.size(); ++g) {
        rowgroup_member_positions(s, s.rowgroups[g], 0, xs);
        all.insert(all.end(), xs.begin(), xs.end());
      }
      ASSERT_EQ(all.size(), c.placed.size());
      for (size_t k = 0; k < all.size(); ++k) EXPECT_NEAR(all[k], c.placed[k] * sw, 1e-9) << k;
    }
  }
}

TEST_F(LegaliseTest, AbacusNewGroupBelowHalfASiteOfOverlap) {
  subrows_with({});
  place_row(0, 0, 0, rowcomponent_record{cells[0], 4.0}, 1, 0);
  place_row(0, 0, 0, rowcomponent_record{cells[1], 5.3}, 1, 0);  // overlaps 0.3 < 0.4: own group
  EXPECT_EQ(hyperrows[0][0].subrows[0].rowgroups.size(), 2u);
  place_row(0, 0, 0, rowcomponent_record{cells[2], 6.5}, 1, 0);  // overlaps 0.4: joins and merges
  const hyperrows_subrow_record& s = hyperrows[0][0].subrows[0];
  ASSERT_EQ(s.rowgroups.size(), 1u);
  // Worked by hand: the group's start is the mean of 4.0, 5.3 - 1.6 and 6.5 - 3.2, 3.67, on the
  // 0.8 site grid 4.0; its cells abut from there.
  ASSERT_DOUBLE_EQ(sw, 0.8);
  std::vector<double> xs;
  rowgroup_member_positions(s, s.rowgroups[0], 0, xs);
  ASSERT_EQ(xs.size(), 3u);
  EXPECT_NEAR(xs[0], 4.0, 1e-9);
  EXPECT_NEAR(xs[1], 5.6, 1e-9);
  EXPECT_NEAR(xs[2], 7.2, 1e-9);
}

TEST_F(LegaliseTest, TolerantSortKeepsItsOrderOnEqualKeys) {
  // Three equal keys a, b, c come out b, c, a; two, second first; keys half a site apart are equal.
  auto sorted = [](const std::vector<double>& keys) {
    sortedcomponents.clear();
    for (size_t i = 0; i < keys.size(); ++i)
      sortedcomponents.push_back(sortedcomponents_record{keys[i], 0, 0, 0, hashref{i + 1, 0}});
    EXPECT_EQ(quicksort_SRHC_iterative(0, keys.size() - 1, keys.size()), 1);
    std::vector<uint64_t> order;
    for (const auto& r : sortedcomponents) order.push_back(r.component.bucket);
    return order;
  };
  EXPECT_EQ(sorted({5, 5, 5}), (std::vector<uint64_t>{2, 3, 1}));
  EXPECT_EQ(sorted({10, 10}), (std::vector<uint64_t>{2, 1}));
  EXPECT_EQ(sorted({3, 1, 2}), (std::vector<uint64_t>{2, 3, 1}));
  EXPECT_EQ(sorted({1.0, 1.3}), (std::vector<uint64_t>{2, 1}));  // within 0.4
  EXPECT_EQ(sorted({1.0, 1.5}), (std::vector<uint64_t>{1, 2}));
  sortedcomponents.clear();
}

TEST_F(LegaliseTest, DensityBinsFitWholeSites) {
  const uint64_t x = lgdensitybinsx, y = lgdensitybinsy;
  const double coreareaxsaved = coreareax[0];
  coreareax[0] = 80;
  struct Case {
    uint64_t requested;
    double width;
    uint64_t count;
    double binwidth;
  } cases[] = {{30, 80, 25, 3.2}, {4, 8, 4, 2.4}, {1, 80, 1, 80}, {200, 80, 100, 0.8}};
  for (const Case& c : cases) {
    lgdensitybinsx = c.requested;
    lgdensitybinsy = 1;
    run("");  // keeps the session's output capture in step
    set_lgdensitybins_dimensions(0, c.width, 20);
    EXPECT_EQ(lgdensitybinsx, c.count) << c.requested;
    EXPECT_NEAR(lgdensitybinswidth, c.binwidth, 1e-9) << c.requested;
  }
  coreareax[0] = coreareaxsaved;
  lgdensitybinsx = x;
  lgdensitybinsy = y;
}

TEST_F(LegaliseTest, LegalityCheckOverlapsAndMissingRows) {
  // Cells touching exactly are legal; 2e-9 of overlap is not.
  for (uint64_t r = 0; r < rows[0].size(); ++r) rows[0][r].elements.clear();
  auto put = [&](hashref c, uint64_t row, double x) {
    ComponentRec& rec = design[0].components[c];
    rec.x = x;
    rec.y = coreyoffset[0] + double(row) * 10;
    insert_component_to_row(row, c.bucket, c.slot, ROWELEMENT_COMPONENT, 0, x, 1.6);
  };
  put(cells[0], 0, 0);
  put(cells[1], 0, 1.6);
  put(cells[2], 1, 0);
  put(cells[3], 1, 1.6 - 2e-9);
  EXPECT_EQ(check_cell_row_legality(0, cells[1], 0, 1), 0);
  EXPECT_EQ(check_cell_row_legality(0, cells[3], 1, 1), 1);
  // A cell that spans two rows but stands in one of them only is illegal.
  EXPECT_EQ(check_cell_row_legality(0, cells[0], 0, 2), 1);
  // A row past the last one.
  EXPECT_EQ(check_cell_row_legality(0, cells[2], 1, 2), 1);
  // Looked up where the cell should stand, or (not there) anywhere in the row: the same verdicts.
  for (const double x : {0.0, 1.6, 0.8, -5.0}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(check_cell_row_legality(0, cells[1], 0, 1, x), 0);
    EXPECT_EQ(check_cell_row_legality(0, cells[3], 1, 1, x), 1);
    EXPECT_EQ(check_cell_row_legality(0, cells[0], 0, 2, x), 1);
  }
  EXPECT_EQ(is_placement_legal(0), 0);
  EXPECT_NE(run("check_placement_is_legal").out.find("names/g[1]"), std::string::npos);
}

// Fixed and temporarily fixed cells need no placed mark (no placer marks them), and a fixed cell
// is judged by where it was fixed too: one that stands legally in the rows but away from its
// fixed place is illegal, and named so.
TEST_F(LegaliseTest, LegalityCheckOfFixedCells) {
  for (uint64_t r = 0; r < rows[0].size(); ++r) rows[0][r].elements.clear();
  if (!cccomponenthash_exists(0)) init_cccomponenthash(0);
  auto put = [&](hashref c, double x) {
    ComponentRec& rec = design[0].components[c];
    rec.x = x;
    rec.y = coreyoffset[0];
    insert_component_to_row(0, c.bucket, c.slot, ROWELEMENT_COMPONENT, 0, x, 1.6);
  };
  for (size_t k = 0; k < cells.size(); ++k) put(cells[k], 3.2 * double(k));
  (*cccomponenthash[0])[cells[0]].state = CC_TEMPORARILYFIXED;
  (*cccomponenthash[0])[cells[1]].state = CC_NOTPLACED;  // fixed below: the fixing marks it
  (*cccomponenthash[0])[cells[2]].state = CC_PLACED;
  (*cccomponenthash[0])[cells[3]].state = CC_LEGALISED;
  double x = 3.2, y = coreyoffset[0];
  ASSERT_EQ(insert_plfixedcomponent(cells[1], x, y, 0), 1);
  ASSERT_EQ(cc_component_state(0, cells[1]), CC_FIXED);
  EXPECT_EQ(is_placement_legal(0), 1) << run("check_placement_is_legal").out;
  // Moved by one site, still alone in its row: illegal as a fixed cell that moved.
  rows[0][0].elements.clear();
  put(cells[0], 0);
  put(cells[1], 4.0);
  put(cells[2], 6.4);
  put(cells[3], 9.6);
  EXPECT_EQ(is_placement_legal(0), 0);
  const std::string out = run("check_placement_is_legal").out;
  EXPECT_NE(out.find("Fixed cell (names/c;d) moved from (3.200000, 0.000000) to (4.000000, 0.000000)"), std::string::npos)
      << out;
  EXPECT_NE(out.find("1. names/c;d (4.000000, 0.000000) [w = 1.600000, h = 10.000000] Fixed, Moved"), std::string::npos)
      << out;
  EXPECT_NE(out.find("INFO: Fixed Components Moved: 1"), std::string::npos) << out;
  EXPECT_EQ(out.find("names/a$b (0"), std::string::npos) << out;  // the temporarily fixed cell is fine
  // Back at its place: legal again; and a wirelength-style write-back keeps the fixed marks.
  rows[0][0].elements.clear();
  for (size_t k = 0; k < cells.size(); ++k) put(cells[k], 3.2 * double(k));
  EXPECT_EQ(is_placement_legal(0), 1) << run("check_placement_is_legal").out;
  for (hashref c : cells) mark_cc_component_placed(0, c);
  EXPECT_EQ(cc_component_state(0, cells[0]), CC_TEMPORARILYFIXED);
  EXPECT_EQ(cc_component_state(0, cells[1]), CC_FIXED);
  EXPECT_EQ(cc_component_state(0, cells[2]), CC_PLACED);
  // A rebuilt model knows the fixed cell as fixed.
  clear_cccomponenthash(0);
  init_cccomponenthash(0);
  EXPECT_EQ(cc_component_state(0, cells[1]), CC_FIXED);
  EXPECT_EQ(cc_component_state(0, cells[2]), CC_NOTPLACED);
  clear_plfixedcomponents(0);
}

TEST_F(LegaliseTest, ElementSearchesOfARow) {
  for (uint64_t r = 0; r < rows[0].size(); ++r) rows[0][r].elements.clear();
  for (int k = 0; k < 3; ++k) insert_component_to_row(0, cells[size_t(k)].bucket, cells[size_t(k)].slot, 0, 0, 4.0 * k, 1.6);
  EXPECT_EQ(find_closest_greater_row_element_index(0, 0, 8.8), 2u);
  EXPECT_EQ(find_closest_greater_row_element_index(0, 0, 12), 3u);
  EXPECT_EQ(find_closest_lesser_row_element_index(0, 0, -3), 3u);
  EXPECT_EQ(find_closest_lesser_row_element_index(0, 0, 5), 1u);
}

// The weighted mode keeps the total wirelength up to date cell by cell.
class WeightedLegaliseTest : public PlacementSession {};

TEST_F(WeightedLegaliseTest, RunningWirelengthMatchesAFullMeasureAfterEveryCommit) {
  use_osu();
  ASSERT_EQ(run("load_def " + kDesignData + "def/adder_qflow.def").status, TCL_OK);
  // Every cell 30 um right and one row up of where graywolf put it, off the site grid.
  design[0].components.for_each([](hashref, auto& s) {
    s.rec.x = std::fmod(s.rec.x * 1.37 + 30.3, 780.0);
    s.rec.y = std::fmod(s.rec.y + 10.2, 620.0);
  });
  ASSERT_EQ(run("set_legalisation_displacementweight 0.5").status, TCL_OK);
  double worst = 0;
  uint64_t commits = 0;
  legalisation_commit_observer = [&](int step) {
    const double running = THPWL, runningio = IOHPWL;
    compute_placement_connections_cost_HPWL(step);
    worst = std::max({worst, std::fabs(THPWL - running), std::fabs(IOHPWL - runningio)});
    THPWL = running;
    IOHPWL = runningio;
    ++commits;
  };
  const Result r = run("legalise_components -order 1 -blockagesmethod 0");
  legalisation_commit_observer = nullptr;
  run("set_legalisation_displacementweight 1");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(commits, 710u);
  EXPECT_LT(worst, 1e-6);
  EXPECT_NE(run("check_placement_is_legal").out.find("INFO: Current Placement is legal."), std::string::npos);
}

// A cell that no placer placed, though the rows hold it (its state unplaced, as a command that
// places cluster blocks alone left their members): the check calls the placement illegal and
// counts it, the wirelength report says it leaves the cell out, the DEF writes it without a
// position; the legaliser says it legalises an unplaced cell, and the cell is placed after it.
TEST_F(WeightedLegaliseTest, ACellWithoutAPlacementIsIllegalUntilTheLegaliserPlacesIt) {
  use_osu();
  ASSERT_EQ(run("load_def " + kDesignData + "def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(run("legalise_components -order 1 -blockagesmethod 0").status, TCL_OK);
  ASSERT_EQ(run("check_placement_is_legal").status, TCL_OK);
  ASSERT_EQ(result(), "1");
  const int step = currentflowstep;
  hashref cell;
  uint64_t movable = 0;
  design[step].components.for_each([&](hashref c, auto& s) {
    if (s.rec.libcell.none()) return;
    ++movable;
    if (cell.none()) cell = c;
  });
  ASSERT_FALSE(cell.none());
  const std::string name = design[step].components.name(cell);
  const std::string tail = name.substr(name.find('/') + 1);
  const std::string def = scratch_.file("unplaced.def");
  (*cccomponenthash[step])[cell].state = CC_NOTPLACED;
  const std::string count = std::to_string(movable);
  struct Case {
    std::string command, result;
    std::vector<std::string> lines;  // in the output, in order
  } cases[] = {
      {"check_placement_is_legal", "0",
       {"Current cell (" + name + ") is not placed", name + " (", "NOT Placed",
        "INFO: Total Illegal Components: 1 (NOT Placed: 1)"}},
      {"report_placement_HPWL", "",
       {"WARNING: 1 of " + count + " Movable Components are NOT Placed - their Connections are left out of the THPWL.",
        "INFO: Current Placement THPWL = "}},
      {"save_def -nets " + def, "", {}},
      {"legalise_components -order 1 -blockagesmethod 0", "",
       {"WARNING: 1 of " + count + " Movable Components are NOT Placed - Legalising them from their present "
                                   "Coordinates.",
        "INFO: Total Legal Components: " + count}},
      {"check_placement_is_legal", "1", {"INFO: Current Placement is legal."}},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    ASSERT_EQ(r.status, TCL_OK) << c.command << "\n" << r.out;
    EXPECT_EQ(result(), c.result) << c.command;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      at = r.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.command << ": no \"" << line << "\"\n" << r.out;
      if (at == std::string::npos) break;
    }
  }
  // The DEF written while the cell had no placement names it without one.
  const std::string text = read_file(def);
  EXPECT_NE(text.find("- " + tail + " " + std::string(library.libhash.name(design[step].components[cell].libcell)) +
                      " ;\n"),
            std::string::npos);
  EXPECT_EQ(cc_component_state(step, cell), CC_PLACED);
  EXPECT_EQ(run("report_placement_HPWL").out.find("NOT Placed"), std::string::npos);
}

// The bounded search gives every cell a subrow of least cost: before each cell of the adder's
// increasing and decreasing orders (its cells crowded off the site grid, weight 0.9 as the
// full-core flow weighs them), every subrow with room of every row is tried and costed by
// the same measure; the subrow the search commits is among the cheapest. The row bound of that
// measure is its displacement alone, which the wirelength term could in principle beat far away.
TEST_F(WeightedLegaliseTest, BoundedSearchPlacesEveryCellInACheapestSubrow) {
  use_osu();
  struct Defaults {
    ~Defaults() { displacementweight = 1.0; }
  } defaults;
  for (const int ordertype : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "order type " << ordertype);
    ASSERT_EQ(run("load_def " + kDesignData + "def/adder_qflow.def").status, TCL_OK);
    // The cells crowded into the first four rows' first 200 um, three times their room there.
    const int step = currentflowstep;
    const double x0 = corexoffset[step], y0 = coreyoffset[step];
    design[step].components.for_each([&](hashref, auto& s) {
      s.rec.x = x0 + std::fmod(std::fabs(s.rec.x) * 1.37 + 30.3, 200.0);
      s.rec.y = y0 + std::fmod(std::fabs(s.rec.y) * 0.61 + 4.1, 40.0);
    });
    displacementweight = 0.9;
    remove_non_fixed_components_from_rows(step);
    start_legalisation_run(step, true);
    const legal_region g = core_region(step);
    init_legalisedflag(step);
    create_legalisedflag_2D(step, g.first, g.count);
    build_region_subrows(step, g);
    init_bestSRHClegalisedcoordinates(step);
    const long n = create_SRHC_sortedcomponents_flat(step);
    ASSERT_GT(n, 700);
    modifiedcomponents_list list;
    rowgroup_undo log;
    size_t checked = 0, elsewhere = 0;
    for (long k = 0; k < n; ++k) {
      const uint64_t i = uint64_t(ordertype == 1 ? k : n - 1 - k);
      const sortedcomponents_record cell = sortedcomponents[i];
      // Every subrow with room, as the search tries it.
      std::vector<std::pair<double, uint64_t>> tries;  // cost, row
      for (uint64_t r = g.first; r < g.first + g.count; ++r) {
        auto& subs = hyperrows[step][r].subrows;
        for (size_t j = 0; j < subs.size(); ++j) {
          const hyperrows_subrow_record& sr = subs[j];
          if (get_subrow_full(cell.width, sr.width, sr.usedwidth)) continue;
          const double cx = cell.x > sr.x + sr.width ? sr.x + sr.width : std::max(sr.x, cell.x);
          place_row(r, j, step, rowcomponent_record{cell.component, cx}, ordertype, step, &log);
          const double th = THPWL, io = IOHPWL;
          double bound = 0;
          tries.emplace_back(determine_cost_2D(list, bound, step, r, j, ordertype, cell.component, false, false, false), r);
          THPWL = th;
          IOHPWL = io;
          undo_place_row(r, j, step, log);
        }
      }
      ASSERT_FALSE(tries.empty()) << "cell " << i;
      double least = tries[0].first;
      for (const auto& t : tries) least = std::min(least, t.first);
      ASSERT_EQ(bounded_SRA_2D(step, g.first, g.count, i, ordertype, g.x0), 0) << "cell " << i;
      const double y = (*legalcomponenthash[size_t(step)])[cell.component].y;
      const uint64_t row = uint64_t(std::llround((y - coreyoffset[step]) / plsite.height));
      bool cheapest = false;
      for (const auto& t : tries) cheapest = cheapest || (t.second == row && t.first <= least + 1e-9 * std::fabs(least));
      EXPECT_TRUE(cheapest) << "cell " << i << " in row " << row;
      elsewhere += row != uint64_t(std::llround((cell.y - coreyoffset[step]) / plsite.height)) ? 1 : 0;
      ++checked;
    }
    EXPECT_EQ(checked, size_t(n));
    EXPECT_GT(elsewhere, 10u);  // cells that went to another row than their nearest
    clear_rowgroup(step, g.first, g.count);
    clear_hyperrows(step);
    clear_bestSRHClegalisedcoordinates();
    std::vector<sortedcomponents_record>().swap(sortedcomponents);
    clear_legalisedflag();
    clear_legalcomponenthash(step);
    ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  }
}

// Under the single-cell displacement measure a try's wirelength term is the total as it would be
// had only the nets of the cell just placed changed: those it is on and the other nets of its
// drivers. That cell is the last listed when cells arrive in increasing x and the first when they
// arrive in decreasing x. Cells p (a half adder), b, q, a: p's two outputs drive b and q, b drives
// r, a drives s.
TEST_F(WeightedLegaliseTest, SingleCellMeasurePricesTheLastCellsNets) {
  use_osu();
  ASSERT_EQ(run("load_def " + kDesignData + "def/legal_cost_nets.def").status, TCL_OK);
  ASSERT_EQ(run("set_legalisation_displacementweight 0.25").status, TCL_OK);
  ASSERT_EQ(run("set_legalisation_boundweight 0.5").status, TCL_OK);
  struct Defaults {
    ~Defaults() {
      displacementweight = boundweight = 1.0;
      displacementcostfunction = 2;
      clear_legalcomponenthash(0);
    }
  } defaults;
  auto cell = [](const char* n) {
    hashref c;
    EXPECT_TRUE(design[0].components.find(std::string("costnets/") + n, c)) << n;
    return c;
  };
  const hashref a = cell("a"), q = cell("q"), b = cell("b");
  start_legalisation_run(0, true);
  auto& legal = *legalcomponenthash[0];
  const placement_position wasa = legal[a], wasq = legal[q], wasb = legal[b];
  // The try: a, q and b side by side in row 0, b last.
  modifiedcomponents_list list;
  list.push(a, 20.0, 0);
  list.push(q, 21.6, 0);
  list.push(b, 23.2, 0);
  // The totals by full measures: all three moved, a left where it was, and a moved alone.
  auto measured = [&](bool movea, bool moveqb) {
    if (movea) legal[a] = placement_position{20.0, 0};
    if (moveqb) legal[q] = placement_position{21.6, 0};
    if (moveqb) legal[b] = placement_position{23.2, 0};
    const double h = measure_placement_HPWL(0);
    legal[a] = wasa;
    legal[q] = wasq;
    legal[b] = wasb;
    return h;
  };
  const double all = measured(true, true), withouta = measured(false, true), onlya = measured(true, false);
  const double T0 = measure_placement_HPWL(0);
  ASSERT_GT(std::fabs(all - withouta), 1.0);  // a's own net moves: the measures differ
  ASSERT_GT(std::fabs(all - onlya), 1.0);
  const double D = 5;
  struct Case {
    int costfunction;
    long placed;  // the list index of the cell just placed, -1 none
    double H, change;
  };
  for (const Case& k : {Case{2, 2, withouta, withouta - T0}, Case{2, 0, onlya, onlya - T0},
                        Case{2, -1, all, all - T0}, Case{0, 2, all, all - T0}}) {
    SCOPED_TRACE(testing::Message() << "cost function " << k.costfunction << ", placed cell " << k.placed);
    displacementcostfunction = k.costfunction;
    double bound = 0;
    const double cost = legalisation_try_cost(list, D, 3, bound, 0, false, k.placed);
    EXPECT_NEAR(cost, 0.25 * D + 0.75 * k.H, 1e-6);
    EXPECT_NEAR(bound, 0.5 * D + 0.5 * std::fabs(k.change), 1e-6);
    EXPECT_NEAR(THPWL, all, 1e-6);  // the running total is the try's whole one
    EXPECT_EQ(legal[a].x, wasa.x);  // the try is taken back
    THPWL = T0;
  }
  EXPECT_NEAR(measure_placement_HPWL(0), T0, 1e-9);
}

}  // namespace
