// Legalisation across die tiers on the EPFL adder from a random placement: an independent
// check of every tier's rows (sort by x per tier and row, sweep for overlaps, sites on the
// grid), the tier rows' listing, the cut against the listing of crossing nets, the via limit,
// 2.5D keeping every cell on its tier, and the refusals of the tier commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/tiers.h"
#include "netlist/design/placement_state.h"
#include "netlist/tables/library_tables.h"
#include "placement/legalise/abacus_rows.h"
#include "placement/tiers/tier_cut_size.h"
#include "placement/tiers/tier_legaliser.h"

namespace {

class TierLegalise : public FloorplanSession {
 protected:
  void TearDown() override {
    restore_heights();
    FloorplanSession::TearDown();
    reset_tiers();
    currentflowstep = 0;
  }
  // The adder in the given mode on two tiers, on a core that holds `share` of its cell area,
  // every cell at a random point of the core (seed 3) and, when `mixtiers`, on a random tier.
  void start(int mode, double share, bool mixtiers) {
    for (int& state : placementstate) state = PLACEMENT_NODATA;
    ASSERT_EQ(run("set_vertical_integration_mode " + std::to_string(mode)).status, TCL_OK);
    ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
    load_adder();
    double area = 0;
    design[0].components.for_each([&](hashref c, auto&) { area += placed_width(c, 0) * placed_height(c, 0); });
    const double side = std::ceil(std::sqrt(area / share) / 10) * 10;
    const Result fp = run("initialise_floorplan -corewidth " + std::to_string(side) + " -coreheight " +
                          std::to_string(side) + " -exactcore");
    ASSERT_EQ(fp.status, TCL_OK) << fp.out;
    extract_componenthash_connected_components(CC_GATEOUT, 1, 0);
    std::mt19937 random(3);
    std::uniform_real_distribution<double> wx(corexoffset[0], corexoffset[0] + coreareax[0] - 10);
    std::uniform_real_distribution<double> wy(coreyoffset[0], coreyoffset[0] + coreareay[0] - 20);
    design[0].components.for_each([&](hashref c, auto& s) {
      s.rec.x = wx(random);
      s.rec.y = wy(random);
      (*cccomponenthash[0])[c].state = CC_PLACED;
      componenttierhash[c] = mixtiers ? int(random() % 2) : 0;
    });
  }
  struct cell_at {
    double x, w;
    std::string name;
  };
  // Overlaps, cells off the site grid or off the rows, per tier and row from the component
  // and tier tables alone; the cells of each tier by name.
  std::string check_tiers(std::vector<std::set<std::string>>& pertier) {
    std::ostringstream faults;
    const double sw = plsite.width, sh = plsite.height;
    std::map<std::pair<int, long>, std::vector<cell_at>> rowsof;
    pertier.assign(2, {});
    design[0].components.for_each([&](hashref c, auto& s) {
      const int t = component_tier(c);
      const double row = (s.rec.y - coreyoffset[0]) / sh, site = (s.rec.x - corexoffset[0]) / sw;
      if (t < 0 || t > 1 || std::fabs(row - std::round(row)) > 1e-6 || std::fabs(site - std::round(site)) > 1e-6 ||
          row < -1e-6 || s.rec.x < corexoffset[0] - 1e-6 ||
          s.rec.x + placed_width(c, 0) > corexoffset[0] + coreareax[0] + 1e-6)
        faults << "off the rows: " << s.name << " (" << s.rec.x << ", " << s.rec.y << ", " << t << ")\n";
      if (t >= 0 && t <= 1) pertier[size_t(t)].insert(s.name);
      const long span = std::lround(placed_height(c, 0) / sh);
      if (s.rec.y + placed_height(c, 0) > coreyoffset[0] + coreareay[0] + 1e-6)
        faults << "above the core: " << s.name << "\n";
      for (long k = 0; k < span; ++k)
        rowsof[{t, std::lround(row) + k}].push_back(cell_at{s.rec.x, placed_width(c, 0), s.name});
    });
    for (auto& [key, cells] : rowsof) {
      std::sort(cells.begin(), cells.end(), [](const cell_at& a, const cell_at& b) { return a.x < b.x; });
      for (size_t i = 1; i < cells.size(); ++i)
        if (cells[i - 1].x + cells[i - 1].w > cells[i].x + 1e-6)
          faults << "overlap on tier " << key.first << " row " << key.second << ": " << cells[i - 1].name << ", "
                 << cells[i].name << "\n";
    }
    return faults.str();
  }
  // The component names list_row_contents prints for the current tier.
  std::set<std::string> listed_in_rows() {
    std::set<std::string> out;
    std::istringstream in(run("list_row_contents").out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("COMPONENT: ", 0) == 0) out.insert(line.substr(11, line.find(',') - 11));
    return out;
  }
  // Makes the instances of two library cells two and three rows tall (24 cells of the adder);
  // the library heights come back at the end of the test.
  void make_multi_row_height() {
    library.libhash.for_each([&](hashref, auto& s) {
      const int k = s.name == "OAI22X1" ? 2 : s.name == "AOI22X1" ? 3 : 1;
      if (k > 1) {
        tall.emplace_back(&s.rec.height, s.rec.height);
        s.rec.height *= k;
      }
    });
    ASSERT_EQ(tall.size(), 2u);
  }
  bool is_tall(hashref c) const { return placed_height(c, 0) > plsite.height * 1.5; }
  std::vector<std::pair<double*, double>> tall;
  void restore_heights() {
    for (auto& [h, was] : tall) *h = was;
    tall.clear();
  }
  static size_t count_lines(const std::string& text, const char* prefix) {
    size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

TEST_F(TierLegalise, SpillOverTwoTiersIsLegalOnEach) {
  // Subrow assignment, then reassignment (whose pushes run on each tier's own subrows).
  for (const int method : {0, 1}) {
    // 60 % of the cell area on one tier: about a third has to go up.
    start(2, 0.6, false);
    const Result r = run("legalise_components_3D -order 0 -blockagesmethod " + std::to_string(method));
    ASSERT_EQ(r.status, TCL_OK) << method << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    const size_t cells = design[0].components.count();
    EXPECT_NE(r.out.find("INFO: Total Legal Components: " + std::to_string(cells) + "\n"), std::string::npos);
    EXPECT_EQ(placementstate[0], PLACEMENT_FINALISED);
    EXPECT_EQ(placementstate[1], PLACEMENT_FINALISED);
    std::vector<std::set<std::string>> pertier;
    EXPECT_EQ(check_tiers(pertier), "");
    EXPECT_GT(pertier[1].size(), cells / 5);
    EXPECT_EQ(listed_in_rows(), pertier[0]);
    ASSERT_EQ(run("set_tier 1").status, TCL_OK);
    EXPECT_EQ(listed_in_rows(), pertier[1]);
    ASSERT_EQ(run("set_tier 0").status, TCL_OK);
    const std::string nets = run("report_nets_across_tiers").out;
    EXPECT_EQ(size_t(compute_cutsize(0)),
              count_lines(nets, "Moduleport Net:") + count_lines(nets, "Component Net:"));
    TearDown();
    SetUp();
  }
}

TEST_F(TierLegalise, ViaLimitBoundsTheCut) {
  // Room for every cell on the first tier: only the limit decides how many go up.
  for (const long limit : {300L, 1L})
    for (const int method : {0, 1}) {
      start(2, 0.5, false);
      ASSERT_EQ(run("set_vertical_integration_maximum_vias_number {" + std::to_string(limit) + "}").status, TCL_OK);
      const Result r = run("legalise_components_3D -order 1 -blockagesmethod " + std::to_string(method));
      ASSERT_EQ(r.status, TCL_OK) << limit << " " << method;
      std::vector<std::set<std::string>> pertier;
      EXPECT_EQ(check_tiers(pertier), "") << limit;
      EXPECT_LE(compute_cutsize(0), limit);
      TearDown();
      SetUp();
    }
}

TEST(ViaIndexStep, NeverZeroAndSpacesTheLeaversOverTheBudget) {
  struct step_case {
    uint64_t remaining;
    int64_t budget;
    uint64_t step;
  };
  const step_case cases[] = {{100, 10, 10}, {101, 10, 11}, {5, 10, 1}, {0, 10, 1}, {100, 0, 1}, {100, -7, 1}};
  for (const step_case& c : cases)
    EXPECT_EQ(via_index_step(c.remaining, c.budget), c.step) << c.remaining << " / " << c.budget;
}

TEST_F(TierLegalise, TwoAndAHalfDKeepsEveryCellOnItsTier) {
  for (const int method : {0, 1}) {
    start(1, 0.3, true);
    std::map<std::string, int> before;
    design[0].components.for_each([&](hashref c, auto& s) { before[s.name] = component_tier(c); });
    const Result r = run("legalise_components_3D -order 0 -blockagesmethod " + std::to_string(method));
    ASSERT_EQ(r.status, TCL_OK) << method << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    std::vector<std::set<std::string>> pertier;
    EXPECT_EQ(check_tiers(pertier), "");
    size_t moved = 0;
    design[0].components.for_each([&](hashref c, auto& s) { moved += before[s.name] != component_tier(c); });
    EXPECT_EQ(moved, 0u);
    EXPECT_EQ(count_lines(r.out, "INFO: Single Row Height Cells Number: "), 2u);
    ASSERT_EQ(run("set_tier 1").status, TCL_OK);
    EXPECT_EQ(listed_in_rows(), pertier[1]);
    TearDown();
    SetUp();
  }
}

TEST_F(TierLegalise, MultiRowHeightCellsAreLegalOnTheirTiers) {
  struct mrhc_case {
    int mode, method;
    bool mixtiers;
    long vialimit;  // 0: none
  };
  const mrhc_case cases[] = {{2, 0, false, 0}, {2, 1, false, 0}, {1, 0, true, 0}, {1, 1, true, 0}, {2, 0, false, 40}};
  for (const mrhc_case& m : cases) {
    start(m.mode, m.mode == 2 ? (m.vialimit ? 0.5 : 0.6) : 0.3, m.mixtiers);
    make_multi_row_height();
    if (m.vialimit) {
      ASSERT_EQ(run("set_vertical_integration_maximum_vias_number {" + std::to_string(m.vialimit) + "}").status,
                TCL_OK);
    }
    std::map<std::string, int> before;
    design[0].components.for_each([&](hashref c, auto& s) { before[s.name] = component_tier(c); });
    const Result r = run("legalise_components_3D -order 0 -blockagesmethod " + std::to_string(m.method));
    ASSERT_EQ(r.status, TCL_OK) << m.mode << m.method << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    const size_t cells = design[0].components.count();
    EXPECT_NE(r.out.find("INFO: Total Legal Components: " + std::to_string(cells) + "\n"), std::string::npos);
    EXPECT_NE(r.out.find("INFO: Legal MRHC Cells: 24 "), std::string::npos) << r.out;
    std::vector<std::set<std::string>> pertier;
    EXPECT_EQ(check_tiers(pertier), "") << m.mode << m.method;
    size_t moved = 0;
    design[0].components.for_each([&](hashref c, auto& s) { moved += before[s.name] != component_tier(c); });
    if (m.mode == 1) {
      EXPECT_EQ(moved, 0u);
    }
    if (m.vialimit) {
      EXPECT_LE(compute_cutsize(0), m.vialimit);
    }
    EXPECT_EQ(listed_in_rows(), pertier[0]);
    ASSERT_EQ(run("set_tier 1").status, TCL_OK);
    EXPECT_EQ(listed_in_rows(), pertier[1]);
    TearDown();
    SetUp();
  }
}

// 2.5D with nothing but multi-row-height cells: no single-row-height stage on either tier, and
// state 13 only when every tier kept its cells (a tier with more cell area than room fails the
// command and leaves the state and the cells as they were, counting no cell as legal, and the
// next run starts clean).
TEST_F(TierLegalise, TwoAndAHalfDWithOnlyTallCells) {
  struct tall_case {
    double share, rows;  // cell area over core area at one row; rows per cell
    bool fits;
  };
  for (const tall_case& t : {tall_case{0.25, 2, true}, tall_case{0.7, 4, false}}) {
    start(1, t.share, true);
    library.libhash.for_each([&](hashref, auto& s) {
      tall.emplace_back(&s.rec.height, s.rec.height);
      s.rec.height *= t.rows;
    });
    placementstate[0] = 9;
    std::vector<double> xs;
    design[0].components.for_each([&](hashref, auto& s) { xs.push_back(s.rec.x); });
    const Result r = run("legalise_components_3D -order 1 -blockagesmethod 0");
    EXPECT_EQ(r.status, t.fits ? TCL_OK : TCL_ERROR) << t.share;
    EXPECT_EQ(r.out.find("OPT-INFO: Single-Row Height Components (SRHC) Legalisation Complete."), std::string::npos);
    if (t.fits) {
      EXPECT_EQ(count_lines(r.out, "INFO: Single Row Height Cells Number: 0"), 2u) << r.out;
      EXPECT_EQ(placementstate[0], PLACEMENT_FINALISED);
      EXPECT_EQ(placementstate[1], PLACEMENT_FINALISED);
      const size_t cells = design[0].components.count();
      EXPECT_NE(r.out.find("INFO: Legal MRHC Cells: " + std::to_string(cells) + " "), std::string::npos);
      std::vector<std::set<std::string>> pertier;
      EXPECT_EQ(check_tiers(pertier), "");
    } else {
      EXPECT_EQ(placementstate[0], 9);
      EXPECT_EQ(placementstate[1], 9);
      size_t k = 0, moved = 0;
      design[0].components.for_each([&](hashref, auto& s) { moved += s.rec.x != xs[k++]; });
      EXPECT_EQ(moved, 0u);
      // Only cells written count, and a failed run leaves nothing behind: the same cells at one
      // row high then legalise.
      EXPECT_NE(r.out.find("INFO: Legal MRHC Cells: 0 (0%)\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("INFO: Total Legal Components: 0\n"), std::string::npos) << r.out;
      restore_heights();
      const Result again = run("legalise_components_3D -order 1 -blockagesmethod 0");
      EXPECT_EQ(again.status, TCL_OK) << again.out.substr(again.out.size() > 4000 ? again.out.size() - 4000 : 0);
      EXPECT_EQ(placementstate[0], PLACEMENT_FINALISED);
      std::vector<std::set<std::string>> pertier;
      EXPECT_EQ(check_tiers(pertier), "");
    }
    TearDown();
    SetUp();
  }
}

TEST_F(TierLegalise, MultiRowHeightOnlyLeavesTheOtherCells) {
  for (const int mode : {2, 1}) {
    start(mode, 0.5, mode == 1);
    make_multi_row_height();
    placementstate[0] = 9;
    struct where {
      double x, y;
      int tier;
    };
    std::map<std::string, where> before;
    design[0].components.for_each(
        [&](hashref c, auto& s) { before[s.name] = where{s.rec.x, s.rec.y, component_tier(c)}; });
    const Result r = run("legalise_MRHC_components_3D -order 0");
    ASSERT_EQ(r.status, TCL_OK) << mode << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    EXPECT_EQ(placementstate[0], 9);
    EXPECT_NE(r.out.find("INFO: Legal MRHC Cells: 24 "), std::string::npos) << r.out;
    const double sh = plsite.height, sw = plsite.width;
    std::map<std::pair<int, long>, std::vector<cell_at>> rowsof;
    size_t tallmoved = 0;
    design[0].components.for_each([&](hashref c, auto& s) {
      const where& w = before[s.name];
      if (!is_tall(c)) {
        EXPECT_TRUE(s.rec.x == w.x && s.rec.y == w.y && component_tier(c) == w.tier) << s.name;
        return;
      }
      tallmoved += s.rec.x != w.x || s.rec.y != w.y;
      if (mode == 1) {
        EXPECT_EQ(component_tier(c), w.tier) << s.name;
      }
      const double row = (s.rec.y - coreyoffset[0]) / sh, site = (s.rec.x - corexoffset[0]) / sw;
      EXPECT_NEAR(row, std::round(row), 1e-6) << s.name;
      EXPECT_NEAR(site, std::round(site), 1e-6) << s.name;
      EXPECT_LE(s.rec.y + placed_height(c, 0), coreyoffset[0] + coreareay[0] + 1e-6) << s.name;
      for (long k = 0; k < std::lround(placed_height(c, 0) / sh); ++k)
        rowsof[{component_tier(c), std::lround(row) + k}].push_back(cell_at{s.rec.x, placed_width(c, 0), s.name});
    });
    EXPECT_GT(tallmoved, 0u);
    for (auto& [key, row] : rowsof) {
      std::sort(row.begin(), row.end(), [](const cell_at& a, const cell_at& b) { return a.x < b.x; });
      for (size_t i = 1; i < row.size(); ++i) EXPECT_LE(row[i - 1].x + row[i - 1].w, row[i].x + 1e-6) << row[i].name;
    }
    TearDown();
    SetUp();
  }
}

TEST_F(TierLegalise, RefusalsLeaveThePlacementAlone) {
  struct refusal {
    int mode;  // -1: 2D without tiers
    const char* before;
    const char* command;
    const char* line;
  };
  const refusal cases[] = {
      {-1, "", "legalise_components_3D -order 0 -blockagesmethod 0",
       "ERROR: Selected Vertical Integration Mode: 2D - Perform 2.5D/3D Legalisation only on Vertical Integration "
       "Mode: 2.5D or 3D."},
      {2, "set_tier 1", "legalise_components_3D -order 0 -blockagesmethod 0",
       "ERROR: Perform 2.5D/3D Legalisation only on Tier: 0."},
      {2, "", "legalise_components_3D -order 2 -blockagesmethod", "ERROR: TCL Error reading blockagesmethod parameter"},
      {2, "", "legalise_components_3D -order 4 -blockagesmethod 0", "ERROR: Specified Order must be between 0 and 3!"},
      {1, "", "legalise_cellgroups_3D -order 0",
       "ERROR: Selected Vertical Integration Mode: 2.5D - Perform 3D Legalisation only on Vertical Integration Mode: "
       "3D."},
      {2, "", "legalise_cellgroups_3D -order 0", "ERROR: Module Groups do NOT exist!"},
  };
  for (const refusal& c : cases) {
    if (c.mode < 0) {
      load_adder();
    } else {
      start(c.mode, 0.5, false);
    }
    std::vector<double> xs;
    design[0].components.for_each([&](hashref, auto& s) { xs.push_back(s.rec.x); });
    if (*c.before) {
      ASSERT_EQ(run(c.before).status, TCL_OK);
    }
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
    size_t k = 0, changed = 0;
    design[0].components.for_each([&](hashref, auto& s) { changed += s.rec.x != xs[k++]; });
    EXPECT_EQ(changed, 0u) << c.command;
    TearDown();
    SetUp();
  }
}

TEST_F(TierLegalise, DefOnlyDesignIsRefused) {
  for (int& state : placementstate) state = PLACEMENT_NODATA;
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
  use_osu();
  ASSERT_EQ(run("load_def " + kDesignData + "def/adder_qflow.def").status, TCL_OK);
  const Result r = run("legalise_components_3D -order 0 -blockagesmethod 0");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: No Design Information Loaded For the Current Tier."), std::string::npos) << r.out;
}

}  // namespace
