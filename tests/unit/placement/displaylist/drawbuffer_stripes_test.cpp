// The sorted stripes of the display list's cell region and the point and region queries over
// them, checked against a plain scan of the same cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "netlist/design/design_state.h"
#include "netlist/design/placement_rows.h"
#include "netlist/tables/library_tables.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "shell/messages.h"
#include "../../netlist/netlist_test_util.h"

namespace {

// A core of 1000 x 1000 at (50, 20) in step 0; the list is dropped after each test.
class Stripes : public ::testing::Test {
 protected:
  void SetUp() override {
    savedsite = plsite;
    plsite.width = 0;  // keys compared exactly
    coreareax[0] = coreareay[0] = 1000;
    corexoffset[0] = 50;
    coreyoffset[0] = 20;
    clear_drawbuffer();
    drawbuffer = std::make_unique<std::vector<drawbuffer_record>>();
  }
  void TearDown() override {
    clear_drawbuffer();
    plsite = savedsite;
    coreareax[0] = coreareay[0] = corexoffset[0] = coreyoffset[0] = 0;
  }
  static drawbuffer_record cell(const std::string& name, double x, double y, double w, double h) {
    drawbuffer_record e;
    e.name = name;
    e.kind = DRAW_CELL;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    maxch = std::max(maxch, h);
    return e;
  }
  // n cells on rows 10 high, random x and widths, with every 50th slot a component without a
  // library cell (kind 18, sorted along but never found); then the region's empty slot.
  void random_cells(uint64_t n, unsigned seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> xs(50, 1040), ws(1, 10);
    std::uniform_int_distribution<int> rows(0, 99);
    for (uint64_t i = 0; i < n; ++i) {
      drawbuffer_record e = cell("c" + std::to_string(i), xs(rng), 20 + 10.0 * rows(rng), ws(rng), 10);
      if (i % 50 == 0) e.kind = DRAW_EMPTY;
      drawbuffer->push_back(e);
    }
    drawbuffer->emplace_back();
  }
  std::set<std::string> names(const std::vector<uint64_t>& list) const {
    std::set<std::string> s;
    for (uint64_t i : list) s.insert((*drawbuffer)[i].name);
    return s;
  }
  lefsites_record savedsite;
};

TEST_F(Stripes, PointAndRegionQueriesFindWhatAScanOfTheCellsFinds) {
  const uint64_t n = 3000;
  random_cells(n, 7);
  quicksort_placed_cells_drawbuffer(n, 0);
  ASSERT_EQ(ystripesnum, 10u);
  // Every stripe holds the cells of its y range, in x order.
  for (const ystripesy_record& s : ystripesy) {
    EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted(s.first, s.last), 1);
    if (s.last == s.first) continue;
    for (uint64_t i = s.first; i <= s.last; ++i) {
      EXPECT_GE((*drawbuffer)[i].y, s.ylow);
      EXPECT_LT((*drawbuffer)[i].y, s.yhigh);
    }
  }

  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> xs(50, 1050), ys(20, 1020), sizes(0, 60);
  for (int q = 0; q < 10000; ++q) {
    const bool region = q % 2 == 1;
    const double x = xs(rng), y = ys(rng);
    const double w = region ? sizes(rng) : 0, h = region ? std::min(sizes(rng), 1020 - y) : 0;
    std::set<std::string> expected;
    for (uint64_t i = 0; i < n; ++i) {
      const drawbuffer_record& c = (*drawbuffer)[i];
      if (c.kind != DRAW_CELL) continue;
      const double cx = c.x + c.width / 2, cy = c.y + c.height / 2;
      const bool inside = region ? (cx >= x && cx <= x + w && cy >= y && cy <= y + h)
                                 : (c.x < x && x < c.x + c.width && c.y < y && y < c.y + c.height);
      if (inside) expected.insert(c.name);
    }
    std::vector<uint64_t> found;
    uint64_t count = 99;
    ASSERT_EQ(get_components_within_region_using_drawbuffer(found, count, x, y, w, h), 1);
    ASSERT_EQ(count, found.size());
    ASSERT_EQ(names(found), expected) << (region ? "region " : "point ") << x << " " << y << " " << w << " " << h;
  }
}

TEST_F(Stripes, EdgesOfCellsAndRegions) {
  drawbuffer->push_back(cell("a", 100, 20, 10, 10));
  drawbuffer->emplace_back();
  quicksort_placed_cells_drawbuffer(1, 0);
  struct Case {
    double x, y, w, h;
    size_t found;
  } cases[] = {
      {105, 25, 0, 0, 1},   // inside
      {100, 25, 0, 0, 0},   // on the left edge: not inside
      {110, 25, 0, 0, 0},   // on the right edge
      {105, 20, 0, 0, 0},   // on the bottom edge
      {105, 25, 5, 5, 1},   // region whose corner is the cell's centre: bounds included
      {100, 20, 5, 5, 1},   // region whose far corner is the centre
      {106, 20, 10, 10, 0}, // centre just left of the region
  };
  for (const Case& c : cases) {
    std::vector<uint64_t> found;
    uint64_t count = 0;
    ASSERT_EQ(get_components_within_region_using_drawbuffer(found, count, c.x, c.y, c.w, c.h), 1);
    EXPECT_EQ(found.size(), c.found) << c.x << " " << c.y << " " << c.w << " " << c.h;
  }
  // One cell: every stripe refers to it.
  for (const ystripesy_record& s : ystripesy) {
    EXPECT_EQ(s.first, 0u);
    EXPECT_EQ(s.last, 0u);
  }
}

TEST_F(Stripes, EmptyStripesPointAtTheNextCell) {
  // Cells in stripes 0 and 3 only (stripes are 100 high from y = 20).
  drawbuffer->push_back(cell("low1", 100, 30, 5, 10));
  drawbuffer->push_back(cell("low2", 200, 40, 5, 10));
  drawbuffer->push_back(cell("high", 300, 350, 5, 10));
  drawbuffer->emplace_back();
  quicksort_placed_cells_drawbuffer(3, 0);
  ASSERT_EQ(ystripesnum, 10u);
  EXPECT_EQ(ystripesy[0].first, 0u);
  EXPECT_EQ(ystripesy[0].last, 1u);
  for (int s = 1; s <= 2; ++s) {
    EXPECT_EQ(ystripesy[s].first, 2u) << s;
    EXPECT_EQ(ystripesy[s].last, 2u) << s;
  }
  EXPECT_EQ(ystripesy[3].first, 2u);
  EXPECT_EQ(ystripesy[3].last, 2u);
  EXPECT_EQ(ystripesy[9].last, 2u);
  EXPECT_EQ(get_nearest_drawable_ystripe(0, 0, 19), 0u);
  EXPECT_EQ(get_nearest_drawable_ystripe(0, 0, 120), 0u);  // on the upper edge of stripe 0
  EXPECT_EQ(get_nearest_drawable_ystripe(0, 0, 121), 1u);
  EXPECT_EQ(get_nearest_drawable_ystripe(0, 0, 2000), ystripesnum);
  EXPECT_EQ(ystripesbacktosearch, 1);
}

TEST_F(Stripes, RefusalsLeaveTheCallersListAlone) {
  std::vector<uint64_t> found{42};
  uint64_t count = 7;
  // No stripes yet.
  EXPECT_EQ(get_components_within_region_using_drawbuffer(found, count, 1, 1, 0, 0), -1);
  drawbuffer->push_back(cell("a", 100, 20, 10, 10));
  drawbuffer->emplace_back();
  quicksort_placed_cells_drawbuffer(1, 0);
  const double bad[][4] = {{-1, 30, 0, 0}, {100, -1, 0, 0}, {100, 30, -1, 5}, {100, 30, 5, -1},
                           // beyond the core's last stripe, although it overlaps the core
                           {100, 1000, 10, 100}, {100, 2000, 0, 0}};
  for (const auto& b : bad) {
    EXPECT_EQ(get_components_within_region_using_drawbuffer(found, count, b[0], b[1], b[2], b[3]), -1);
    EXPECT_EQ(found, std::vector<uint64_t>{42});
    EXPECT_EQ(count, 7u);
  }
  // A core without height has no stripes to cut (nor a division by it).
  coreareay[0] = 0;
  quicksort_placed_cells_drawbuffer(1, 0);
  EXPECT_EQ(ystripesnum, 0u);
  EXPECT_EQ(get_components_within_region_using_drawbuffer(found, count, 100, 25, 0, 0), -1);
}

TEST_F(Stripes, ParallelStripeSortEqualsTheSerialSort) {
  // One stripe of 9,000 cells, x distinct: above 8 x 1000, so one thread already splits it.
  const uint64_t n = 9000;
  std::mt19937_64 rng(3);
  std::vector<double> xs(n);
  for (uint64_t i = 0; i < n; ++i) xs[i] = double(i) * 0.5;
  std::shuffle(xs.begin(), xs.end(), rng);
  for (uint64_t i = 0; i < n; ++i) drawbuffer->push_back(cell("c" + std::to_string(i), xs[i], 30, 0.5, 10));
  std::vector<drawbuffer_record> copy = *drawbuffer;

  EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted_MT(0, n - 1, n, 1), 0);
  quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative_MT(0, n - 1, n, 1);
  std::vector<std::string> parallel;
  for (const drawbuffer_record& e : *drawbuffer) parallel.push_back(e.name);
  EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted_MT(0, n - 1, n, 1), 1);

  *drawbuffer = copy;
  quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(0, n - 1, n);
  std::vector<std::string> serial;
  for (const drawbuffer_record& e : *drawbuffer) serial.push_back(e.name);
  EXPECT_EQ(parallel, serial);

  // Sorted chunks with one pair out of order across the border of chunks 3 and 4: the check
  // compares every border too.
  const uint64_t border = 4 * (n / 8);
  std::swap((*drawbuffer)[border - 1], (*drawbuffer)[border]);
  EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted(0, border - 1), 1);
  EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted(border, n - 1), 1);
  EXPECT_EQ(check_drawbuffer_placed_cells_is_sorted_MT(0, n - 1, n, 1), 0);
}

// Stripes are 100 high from y = 20; cells 10 high reach one stripe down. Two cells in stripe 0,
// one in stripe 3 and one above the core, which the last stripe holds but whose y no stripe
// covers: it finds no in-stripe place and looks back from the last stripe.
TEST_F(Stripes, ListingShowsEachCellsStripeAndTheStripesLookedBackTo) {
  EXPECT_EQ(captured([] { dump_drawbuffer_ystripes(0); }), "DEBUG: ystripesnum = 0\n");
  for (const drawbuffer_record& c :
       {cell("A1", 100, 30, 4, 10), cell("A2", 150, 40, 4, 10), cell("B", 200, 330, 4, 10), cell("C", 60, 1500, 4, 10)})
    drawbuffer->push_back(c);
  quicksort_placed_cells_drawbuffer(4, 0);
  ASSERT_EQ(ystripesnum, 10u);
  ASSERT_EQ(ystripesbacktosearch, 1);
  const std::string out = captured([] { dump_drawbuffer_ystripes(4); });
  const char* const present[] = {
      "DEBUG: ystripesnum = 10\nDEBUG: y stripe index: 0\n"
      "DEBUG: ystart = 20.000, yend = 120.000, drawbuffer start = 0, drawbuffer end = 1\n"
      "DEBUG: i = 0, Component = A1, cx = 100.000, cy = 30.000\n"
      "DEBUG: i = 1, Component = A2, cx = 150.000, cy = 40.000\n---",
      "DEBUG: y stripe index: 3\nDEBUG: ystart = 320.000, yend = 420.000, drawbuffer start = 2, drawbuffer end = 2\n"
      "DEBUG: i = 2, Component = B, cx = 200.000, cy = 330.000\n---",
      "DEBUG: i = 0, name = A1, cx = 100.000, cy = 30.000, ystripe = 0\n"
      "DEBUG: i = 0, cx = 100.000, cy = 30.000, Draw Buffer index = 0\nDEBUG: index = 0, name = A1\n"
      "DEBUG: i = 1, name = A2",
      "DEBUG: i = 2, name = B, cx = 200.000, cy = 330.000, ystripe = 3\n"
      "DEBUG: i = 2, cx = 200.000, cy = 330.000, Draw Buffer index = 2\nDEBUG: index = 2, name = B\n"
      "DEBUG: i = 2, cx = 200.000, cy = 330.000, ystripe = 2, Draw Buffer index = 2\nDEBUG: index = 2, name = B\n",
      "DEBUG: i = 3, name = C, cx = 60.000, cy = 1500.000, ystripe = 10\n"
      "DEBUG: i = 3, cx = 60.000, cy = 1500.000, ystripe = 9, Draw Buffer index = 3\nDEBUG: index = 3, name = C\n",
  };
  for (const char* text : present) EXPECT_NE(out.find(text), std::string::npos) << text << "\n" << out;
  // A cell of stripe 0 has no stripe below it to look back to.
  EXPECT_EQ(out.find("cy = 30.000, ystripe = 0, Draw Buffer index"), std::string::npos) << out;
}

TEST_F(Stripes, ASortThatOutgrowsItsStackStopsWithItsError) {
  // The first pivot splits the range in two halves: the right one needs a second pair.
  drawbuffer->push_back(cell("pivot", 32, 30, 1, 1));
  for (int i = 0; i < 64; ++i)
    if (i != 32) drawbuffer->push_back(cell("c", double(i), 30, 1, 1));
  const uint64_t before = error_lines_printed();
  quicksort_drawbuffer_placed_cells_by_x_per_ystripe_iterative(0, 63, 2);
  EXPECT_GT(error_lines_printed(), before);
}

}  // namespace
