// The display-list builders on a small placed design: the regions of a full rebuild, the
// refresh of the floorplan, pin and blockage commands, the density overlay and the tier list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/blockages.h"
#include "netlist/design/placeable_modules.h"
#include "netlist/design/placement_rows.h"
#include "netlist/design/tiers.h"
#include "placement/clustering/mlcluster_lookup.h"
#include "placement/clustering/mlclusters.h"
#include "placement/displaylist/drawbuffer.h"
#include "placement/displaylist/drawbuffer_builders.h"
#include "placement/displaylist/drawbuffer_stripes.h"
#include "placement/netmetrics/density_map.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/tiers/tier_cut_size.h"

namespace {

// Nangate INV_X1 is 0.38 x 1.4. u1 drives u2 and u3; u3 drives the output y, u2 drives u4,
// which drives z. The core is 40 x 28 at (5, 5) in a 50 x 38 die.
class DisplayList : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core(kFourInverters);
  }
  void TearDown() override {
    FloorplanSession::TearDown();
    set_drawbuffer_view_hooks(drawbuffer_view_hooks{});
    clear_drawbuffer();
    clear_mlclusters(0);
    mlclusterslevels[0].clear();
    clear_componentmllookuphash(0);
    drawcomponentflylines = drawflylines = drawdensitybins = 0;
    densitybinsx = densitybinsy = -1;
    reset_tiers();
    currentflowstep = 0;
  }
  void place_cells() {
    place_components({"{10 10} top/u1", "{20 10} top/u2", "{10 20} top/u3", "{30 30} -orientation W top/u4"});
  }
  void place_pins() {
    place_ports({"{0 8} a", "{50 20} y", "{50 30} z"});
  }
  void extract() {
    extract_gateout_ccs();
  }
  static const drawbuffer_record& at(uint64_t i) { return (*drawbuffer)[i]; }
  // The entries of one kind in [from, to).
  static uint64_t count(int kind, uint64_t from, uint64_t to) {
    uint64_t n = 0;
    for (uint64_t i = from; i < to && i < drawbuffersize(); ++i) n += at(i).kind == kind;
    return n;
  }
  static const drawbuffer_record* named(const std::string& name, uint64_t from, uint64_t to) {
    for (uint64_t i = from; i < to && i < drawbuffersize(); ++i)
      if (at(i).name == name) return &at(i);
    return nullptr;
  }
};

TEST_F(DisplayList, FullRebuildWritesEveryRegionInItsPlace) {
  place_cells();
  place_pins();
  ASSERT_EQ(run("create_placement_blockage -bbox {30 10 38 16}").status, TCL_OK);
  extract();
  drawcomponentflylines = drawflylines = 1;
  rebuild_drawbuffer(0);
  ASSERT_TRUE(drawbuffer);
  const drawbuffer_layout l = drawbuffer_layout_2D(0);
  EXPECT_EQ(drawbuffersize(), l.densitybins_start() + 1);

  // Cells: sorted by y, u4 turned West has its size swapped.
  EXPECT_EQ(count(DRAW_CELL, 0, l.cells), 4u);
  for (uint64_t i = 0; i + 1 < 4; ++i) EXPECT_LE(at(i).y, at(i + 1).y);
  const drawbuffer_record* u4 = named("top/u4", 0, l.cells);
  ASSERT_TRUE(u4);
  EXPECT_DOUBLE_EQ(u4->width, 1.4);
  EXPECT_DOUBLE_EQ(u4->height, 0.38);
  EXPECT_EQ(u4->orientation, 4);
  EXPECT_DOUBLE_EQ(maxch, 1.4);
  EXPECT_GT(ystripesnum, 0u);

  // Floorplan nodes right after the cell slots.
  EXPECT_EQ(l.fpnodes, count(DRAW_FPMODULE, l.cells, l.cells + l.fpnodes) + count(DRAW_FPNODE, l.cells, l.cells + l.fpnodes));

  // Cell flylines between centres, the unswapped library size for u4: u2 -> u4.
  const uint64_t f0 = l.cellflylines_start();
  EXPECT_EQ(count(DRAW_CELLFLYLINE, f0, f0 + l.cellflylines), l.cellflylines);
  bool u2tou4 = false;
  for (uint64_t i = f0; i < f0 + l.cellflylines; ++i)
    u2tou4 |= std::fabs(at(i).x - 20.19) < 1e-9 && std::fabs(at(i).width - 30.19) < 1e-9 &&
              std::fabs(at(i).height - 30.7) < 1e-9;
  EXPECT_TRUE(u2tou4);

  // Pins: the pin point in the middle of the rectangle's edge on the die boundary.
  const double ps = pinsize[1], ph = pinheight[1];
  struct Pin {
    const char* name;
    double x, y, w, h;
    int orientation;
  } pins[] = {{"a", 0, 8 - ps / 2, ph, ps, 4}, {"y", 50 - ph, 20 - ps / 2, ph, ps, 5}, {"z", 50 - ph, 30 - ps / 2, ph, ps, 5}};
  for (const Pin& p : pins) {
    const drawbuffer_record* e = named(p.name, l.pins_start(), l.pins_start() + l.pins);
    ASSERT_TRUE(e) << p.name;
    EXPECT_EQ(e->kind, DRAW_PIN);
    EXPECT_NEAR(e->x, p.x, 1e-9) << p.name;
    EXPECT_NEAR(e->y, p.y, 1e-9) << p.name;
    EXPECT_NEAR(e->width, p.w, 1e-9) << p.name;
    EXPECT_NEAR(e->height, p.h, 1e-9) << p.name;
    EXPECT_EQ(e->orientation, p.orientation) << p.name;
  }
  // Pin flylines from the pin to the cells' centres.
  EXPECT_GT(l.pinflylines, 0u);
  EXPECT_EQ(count(DRAW_FLYLINE, l.pinflylines_start(), l.pinflylines_start() + l.pinflylines), l.pinflylines);
  EXPECT_DOUBLE_EQ(at(l.pinflylines_start()).x, 0);
  EXPECT_DOUBLE_EQ(at(l.pinflylines_start()).width, 10.19);

  // The blockage as stored.
  ASSERT_EQ(l.blockages, 1u);
  const drawbuffer_record& b = at(l.blockages_start());
  EXPECT_EQ(b.kind, DRAW_BLOCKAGE);
  EXPECT_EQ(b.name, plblockages[0][0].name);
  EXPECT_DOUBLE_EQ(b.x, plblockages[0][0].x);
  EXPECT_DOUBLE_EQ(b.height, plblockages[0][0].height);

  // A builder run alone drops the later regions it watches.
  append_placed_cell_flylines_to_drawbuffer(0);
  EXPECT_EQ(drawbuffersize(), l.cellflylines_start() + l.cellflylines + 1);
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 0u);
}

TEST_F(DisplayList, PlacedClustersGetBoxesAfterTheBlockages) {
  place_cells();
  ASSERT_EQ(run("create_placement_blockage -bbox {30 10 38 16}").status, TCL_OK);
  // name, origin, size, placed
  const std::vector<std::tuple<const char*, double, double, double, double, char>> boxes = {
      {"c0", 1, 2, 3, 4, 1}, {"c1", 5, 6, 7, 8, 0}, {"c2", 9, 10, 11, 12, 1}};
  for (const auto& [name, x, y, w, h, placed] : boxes) {
    mlclusters_record r;
    r.name = name, r.x = x, r.y = y, r.width = w, r.height = h, r.placed = placed;
    mlclusters[0].push_back(r);
  }
  rebuild_drawbuffer(0);
  ASSERT_TRUE(drawbuffer);
  const drawbuffer_layout l = drawbuffer_layout_2D(0);
  // Every cluster has a slot; the placed ones fill the region from its start, in order.
  ASSERT_EQ(l.mlclusters, 3u);
  EXPECT_EQ(at(l.blockages_start()).kind, DRAW_BLOCKAGE);
  EXPECT_EQ(count(DRAW_MLCLUSTER, 0, drawbuffersize()), 2u);
  const drawbuffer_record& c0 = at(l.mlclusters_start());
  const drawbuffer_record& c2 = at(l.mlclusters_start() + 1);
  EXPECT_EQ(c0.kind, DRAW_MLCLUSTER);
  EXPECT_EQ(c0.name, "c0");
  EXPECT_DOUBLE_EQ(c0.x, 1);
  EXPECT_DOUBLE_EQ(c0.height, 4);
  EXPECT_EQ(c2.name, "c2");
  EXPECT_DOUBLE_EQ(c2.width, 11);
  // The blockage commands re-append the cluster boxes behind the blockages they change.
  ASSERT_EQ(run("create_placement_blockage -bbox {38 20 44 28}").status, TCL_OK);
  EXPECT_EQ(count(DRAW_MLCLUSTER, 0, drawbuffersize()), 2u);
  const drawbuffer_record* again = named("c2", 0, drawbuffersize());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->kind, DRAW_MLCLUSTER);
}

TEST_F(DisplayList, CommandsRefreshWhatTheyChanged) {
  // A session that never drew has no list to refresh.
  EXPECT_FALSE(drawbuffer);
  place_cells();
  extract();
  update_drawbuffer();
  const uint64_t cells = design[0].allcomponentnum + 1;
  EXPECT_EQ(count(DRAW_CELL, 0, cells), 4u);
  // A new floorplan starts a new list: the tree, and empty cell slots until the next rebuild.
  ASSERT_EQ(run("initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {5 5} -exactcore").status,
            TCL_OK);
  EXPECT_EQ(count(DRAW_EMPTY, 0, cells), cells);
  EXPECT_GT(count(DRAW_FPMODULE, cells, drawbuffersize()) + count(DRAW_FPNODE, cells, drawbuffersize()), 0u);

  ASSERT_EQ(run("create_placement_blockage -bbox {30 10 38 16}").status, TCL_OK);
  EXPECT_EQ(count(DRAW_BLOCKAGE, 0, drawbuffersize()), 1u);
  ASSERT_EQ(run("remove_placement_blockage -name " + plblockages[0][0].name).status, TCL_OK);
  EXPECT_EQ(count(DRAW_BLOCKAGE, 0, drawbuffersize()), 0u);

  place_pins();
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 3u);
  // A new floorplan drops the pin placement, and the pins with it.
  ASSERT_EQ(run("initialise_floorplan -corewidth 30 -coreheight 20 -exactcore").status, TCL_OK);
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 0u);
}

TEST_F(DisplayList, ComponentTableQueryTakesUnplacedCellsAndClosedBounds) {
  // u1 and u2 placed; u3 and u4 never placed stay at the origin.
  ASSERT_EQ(run("set_component_location -coordinate {10 10} top/u1").status, TCL_OK);
  ASSERT_EQ(run("set_component_location -coordinate {20 10} top/u2").status, TCL_OK);
  struct Case {
    double x, y, w, h;
    std::vector<std::string> found;
  } cases[] = {
      {10, 10, 0, 0, {"top/u1"}},                       // the corner itself: bounds included
      {10.38, 11.4, 0, 0, {"top/u1"}},                  // the opposite corner
      {0.1, 0.1, 0, 0, {"top/u3", "top/u4"}},           // unplaced cells count where they are
      {10 + 0.38 / 2, 10 + 1.4 / 2, 5, 1, {"top/u1"}},  // a centre on the region's corner
      {10.2, 10.7, 9.98, 1, {}},                        // both centres just outside
      {5, 5, 20, 10, {"top/u1", "top/u2"}},
  };
  for (const Case& c : cases) {
    std::vector<hashref> found;
    uint64_t count = 99;
    get_components_within_region_using_componenthash(found, count, 0, c.x, c.y, c.w, c.h);
    std::vector<std::string> names;
    for (const hashref& r : found) names.push_back(design[0].components.name(r));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.found) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EXPECT_EQ(count, found.size());
  }
}

// A stand-in for the layout view: counts redraws and checks that they come without the lock.
int redraws = 0, lockedredraws = 0, highlightrefreshes = 0;
bool view_shown() { return true; }
void view_redraw(bool) {
  ++redraws;
  if (g__drawbuffermutex_lock.try_lock())
    g__drawbuffermutex_lock.unlock();
  else
    ++lockedredraws;
}
void view_highlights() { ++highlightrefreshes; }

TEST_F(DisplayList, WithAViewCommandsRedrawAfterReleasingTheLock) {
  redraws = lockedredraws = highlightrefreshes = 0;
  drawbuffer_view_hooks hooks;
  hooks.shown = view_shown;
  hooks.redraw = view_redraw;
  hooks.refresh_highlights = view_highlights;
  set_drawbuffer_view_hooks(hooks);
  place_cells();
  EXPECT_EQ(redraws, 0);
  // With a view the floorplan commands start a list of their own.
  ASSERT_EQ(run("initialise_floorplan -corewidth 40 -coreheight 28 -dietocoreoffset {5 5} -exactcore").status,
            TCL_OK);
  EXPECT_EQ(redraws, 1);
  ASSERT_TRUE(drawbuffer);
  place_pins();
  EXPECT_EQ(redraws, 4);
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 3u);
  // A report that makes the component lists anew refreshes the whole list once.
  clear_cccomponenthash(0);
  EXPECT_EQ(run("report_component_nets_BB_sizes top/u1").status, TCL_OK);
  EXPECT_EQ(redraws, 5);
  EXPECT_EQ(highlightrefreshes, 1);
  EXPECT_EQ(run("report_component_nets_BB_sizes top/u1").status, TCL_OK);
  EXPECT_EQ(redraws, 5);
  // The tier commands show the tier selected.
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 2").status, TCL_OK);
  ASSERT_EQ(run("set_tier 1").status, TCL_OK);
  EXPECT_EQ(redraws, 7);
  EXPECT_EQ(highlightrefreshes, 3);
  EXPECT_EQ(lockedredraws, 0);
}

TEST_F(DisplayList, ClusterColoursOnlyForIndicesOfTheTable) {
  struct Case {
    long index;
    bool coloured;
    double red, green, blue;
  } cases[] = {{-1, false, 0, 0, 0}, {0, true, 255, 0, 0}, {13, true, 0, 0, 128},
               {104, true, 255, 182, 193}, {105, false, 0, 0, 0}, {124, false, 0, 0, 0}};
  for (const Case& c : cases) {
    double r = -1, g = -1, b = -1;
    EXPECT_EQ(cluster_colour(c.index, r, g, b), c.coloured) << c.index;
    if (!c.coloured) continue;
    EXPECT_EQ(r, c.red);
    EXPECT_EQ(g, c.green);
    EXPECT_EQ(b, c.blue);
  }
}

TEST_F(DisplayList, DensityBinsAreLabelledWithTheirPercentage) {
  place_cells();
  extract();
  drawdensitybins = 1;
  densitybinsx = 20;  // bins of 2 x 2 over the 40 x 28 core
  densitybinsy = 14;
  rebuild_drawbuffer(0);
  const uint64_t start = drawbuffer_layout_2D(0).densitybins_start();
  ASSERT_EQ(drawbuffersize(), start + 20 * 14 + 1);
  // u1's 0.38 x 1.4 rectangle, centred on its stored corner (10, 10), lies in the bin of row
  // 2, column 2 (core-relative 4 to 6): 0.532 / 4 covered.
  const drawbuffer_record& bin = at(start + 2 * 20 + 2);
  EXPECT_EQ(bin.kind, DRAW_DENSITYBIN);
  EXPECT_EQ(bin.weight, 13);
  EXPECT_EQ(bin.name, "(2, 2) 13%");
  EXPECT_DOUBLE_EQ(bin.x, 5 + 2 * 2);
  EXPECT_DOUBLE_EQ(bin.height, 2);
  EXPECT_EQ(at(start).name, "(0, 0) 0%");

  // Without a core height there are no bins to divide it into.
  const double height = coreareay[0];
  coreareay[0] = 0;
  rebuild_drawbuffer(0);
  coreareay[0] = height;
  EXPECT_EQ(drawbuffersize(), drawbuffer_layout_2D(0).densitybins_start() + 1);
  EXPECT_EQ(count(DRAW_DENSITYBIN, 0, drawbuffersize()), 0u);
}

TEST_F(DisplayList, TierListShowsOneTierWithViasForNetsAcrossTiers) {
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 3").status, TCL_OK);
  place_cells();
  place_pins();
  extract();
  // u1 on tier 0 drives u2 (tier 1) and u3 (tier 2); u2 drives u4 on its own tier.
  componenttierhash[component("top/u2")] = 1;
  componenttierhash[component("top/u3")] = 2;
  componenttierhash[component("top/u4")] = 1;
  ASSERT_EQ(insert_plblockage_3D(nullptr, 1, 30, 10, 8, 6), 1);
  drawflylines = 1;

  // Vias: u1's net, and the nets of the outputs y (driven by u3, tier 2) and z (u4, tier 1).
  EXPECT_EQ(compute_cutsize(0), 3);
  rebuild_drawbuffer_3D(1);
  ASSERT_TRUE(drawbuffer);
  const drawbuffer_layout l = drawbuffer_layout_3D(1);
  EXPECT_EQ(count(DRAW_CELL, 0, l.cells), 2u);
  EXPECT_TRUE(named("top/u2", 0, l.cells));
  EXPECT_TRUE(named("top/u4", 0, l.cells));
  EXPECT_EQ(count(DRAW_VIA, l.vias_start(), l.vias_start() + l.vias), 3u);
  EXPECT_DOUBLE_EQ(at(l.vias_start()).width, viawidth);
  // Pins only on the first tier; their flylines to the cells of the tier shown (u4 for z).
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 0u);
  EXPECT_EQ(count(DRAW_FLYLINE, l.pinflylines_start(), l.pinflylines_start() + l.pinflylines), 1u);
  // The blockage of tier 1's slot, and the list ends after the region that follows it.
  EXPECT_EQ(at(l.blockages_start()).kind, DRAW_BLOCKAGE);
  EXPECT_EQ(l.mlclusters_start(), l.blockages_start() + 2);
  EXPECT_EQ(drawbuffersize(), l.blockages_start() + 2);

  rebuild_drawbuffer_3D(0);
  EXPECT_EQ(count(DRAW_PIN, 0, drawbuffersize()), 3u);
  EXPECT_EQ(count(DRAW_CELL, 0, design[0].allcomponentnum + 1), 1u);
  EXPECT_EQ(count(DRAW_BLOCKAGE, 0, drawbuffersize()), 0u);
  drawvias = 0;
  rebuild_drawbuffer_3D(0);
  EXPECT_EQ(count(DRAW_VIA, 0, drawbuffersize()), 0u);
}

TEST_F(DisplayList, NetBoxesAcrossTiers) {
  ASSERT_EQ(run("set_vertical_integration_mode 2").status, TCL_OK);
  ASSERT_EQ(run("set_tiers_number 3").status, TCL_OK);
  place_cells();
  extract();
  componenttierhash[component("top/u2")] = 1;
  componenttierhash[component("top/u3")] = 2;
  componenttierhash[component("top/u4")] = 1;
  tiersdistance = 2.5;

  std::vector<pinnet_box> nets;
  get_unique_cccomponenthashp_nets_BB_and_size_3D(component("top/u1"), nets, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].tiermin, 0);
  EXPECT_EQ(nets[0].tiermax, 2);
  nets.clear();
  get_unique_cccomponenthashp_nets_BB_and_size_3D(component("top/u2"), nets, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].tiermin, 1);
  EXPECT_EQ(nets[0].tiermax, 1);
  // The pins are not placed: the port is on tier 0 at the origin, whatever the step.
  nets.clear();
  get_moduleportsccp_net_BB_and_size_3D(1, nets, 0, 0);
  ASSERT_EQ(nets.size(), 1u);
  EXPECT_EQ(nets[0].tiermin, 0);
  EXPECT_EQ(nets[0].tiermax, 2);

  place_pins();
  Result r = run("report_component_nets_BB_sizes_3D top/u1");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("(10.190, 10.700, 0.000)-(20.190, 20.700, 5.000)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Location: (20.190, 10.700, 2.500)"), std::string::npos) << r.out;
  r = run("report_moduleport_net_BB_size_3D z");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  // u4 turned West: its centre swaps the library width and height.
  EXPECT_NE(r.out.find("(30.700, 30.000, 0.000)-(50.000, 30.190, 2.500)"), std::string::npos) << r.out;

  ASSERT_EQ(run("set_vertical_integration_mode 0").status, TCL_OK);
  r = run("report_moduleport_net_BB_size_3D z");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("ERROR: Selected Vertical Integration Mode: 2D - Nothing to report."), std::string::npos);
}

}  // namespace

namespace {

TEST_F(DisplayList, Level0GroupBoxesFollowTheirColumnsRowsAndStrides) {
  place_cells();
  extract();
  ASSERT_FALSE(design[0].rows.empty());
  ASSERT_NEAR(plsite.width, 0.19, 1e-9);
  ASSERT_NEAR(plsite.height, 1.4, 1e-9);
  plmodule_record& top = plmodule(0, design[0].topmodule);
  // g0 (level 0) has g1 as its relative: one cluster of three inverters. g2 asks for a row far
  // beyond the core and is drawn on the last row.
  cellgroup_record g0, g1, g2;
  g0.name = "g0", g0.level = 0, g0.relatives = {1}, g0.members = {component("top/u1"), component("top/u2")};
  g0.columns = 2, g0.rows = 3, g0.xstride = 2.0, g0.ystride = 1, g0.originx = 3.3, g0.originy = 2;
  g1.name = "g1", g1.level = 1, g1.members = {component("top/u3")};
  g2.name = "g2", g2.level = 0, g2.members = {component("top/u4")}, g2.columns = 1, g2.rows = 1, g2.originy = 1000;
  top.cellgroups = {g0, g1, g2};
  top.cellgrouppreplacementBBs = {{1, 2, 3, 4}, {}, {0.5, 0, 1, 1}};
  plmodulecellgroups[0] = 1;
  plmodulecellgroupspreplacementBBs[0] = 1;
  const std::string out = captured([] { rebuild_drawbuffer(0); });
  ASSERT_TRUE(drawbuffer);
  const drawbuffer_layout l = drawbuffer_layout_2D(0);
  plmodulecellgroups[0] = plmodulecellgroupspreplacementBBs[0] = 0;
  ASSERT_EQ(l.groups, 4u);  // two level-0 groups, each with its pre-placement box
  const double sw = 0.19, sh = 1.4;
  const double row0 = design[0].rows[0].y;
  const drawbuffer_record& box = at(l.groups_start());
  EXPECT_EQ(box.kind, DRAW_FPNODE);
  EXPECT_EQ(box.name, "g0");
  EXPECT_NEAR(box.x, std::round((top.x + 3.3) / sw) * sw, 1e-9);
  EXPECT_NEAR(box.y, row0 + 2 * sh, 1e-9);
  // Two columns of 0.38 with the pitch's gap (2.0 - 0.38) between them: 2.38 um, 13 sites.
  EXPECT_NEAR(box.width, 13 * sw, 1e-9);
  // Rows 0, 1, 2 at one row's pitch, the last one a cell high.
  EXPECT_NEAR(box.height, 3 * sh, 1e-9);
  const drawbuffer_record& pre = at(l.groups_start() + 1);
  EXPECT_EQ(pre.kind, DRAW_GROUPPREPLACEMENT);
  EXPECT_EQ(pre.name, "g0");
  EXPECT_NEAR(pre.x, box.x + 1, 1e-9);
  EXPECT_NEAR(pre.y, box.y + 2, 1e-9);
  EXPECT_NEAR(pre.width, 3, 1e-9);
  EXPECT_NEAR(pre.height, 4, 1e-9);
  const drawbuffer_record& last = at(l.groups_start() + 2);
  EXPECT_EQ(last.name, "g2");
  EXPECT_NEAR(last.y, design[0].rows.back().y, 1e-9);
  EXPECT_NE(out.find("WARNING: Group g2 groupy Row is Out of Row Bounds (groupy = 1000, Number of Rows = "),
            std::string::npos);
  top.cellgroups.clear();
  top.cellgrouppreplacementBBs.clear();
}

}  // namespace

namespace {

TEST_F(DisplayList, CellsTakeTheColourOfTheirTopLevelCluster) {
  place_cells();
  extract();
  // u1 sits in the level-0 cluster c0 and, above it, in the level-1 cluster c1; u2 only in c0;
  // u3 in none.
  begin_mlclusters_level(0);
  for (const char* c : {"top/u1", "top/u2"})
    insert_member_to_mlcluster(0, MLOBJECT_COMPONENT, component(c).bucket, component(c).slot, 0, 0, 0);
  end_mlclusters_level(0);
  update_componentmllookuphash_for_mlcluster(0, 0, 0, 0);
  begin_mlclusters_level(0);
  insert_member_to_mlcluster(1, MLOBJECT_COMPONENT, component("top/u1").bucket, component("top/u1").slot, 0, 0, 0);
  end_mlclusters_level(0);
  update_componentmllookuphash_for_mlcluster(1, 1, 1, 0);
  mlclusters[0][0].name = "c0";
  mlclusters[0][1].name = "c1";
  for (mlclusters_record& r : mlclusters[0]) r.width = r.height = 1;
  EXPECT_EQ(get_component_topscope_mlcluster(component("top/u1"), 0), 1);
  EXPECT_EQ(get_component_topscope_mlcluster(component("top/u2"), 0), 0);
  EXPECT_EQ(get_component_topscope_mlcluster(component("top/u3"), 0), -1);
  auto colour_of = [&](const char* name) {
    const drawbuffer_record* e = named(name, 0, drawbuffersize());
    EXPECT_TRUE(e) << name;
    return e ? std::vector<double>{e->red, e->green, e->blue} : std::vector<double>{};
  };
  rebuild_drawbuffer(0);
  EXPECT_EQ(colour_of("top/u1"), (std::vector<double>{-1, -1, -1}));  // coding off
  colourcodecomponentsbasedonmlclusters[0] = 1;
  rebuild_drawbuffer(0);
  EXPECT_EQ(colour_of("top/u1"), (std::vector<double>{0, 255, 0}));  // colours[1]
  EXPECT_EQ(colour_of("top/u2"), (std::vector<double>{255, 0, 0}));  // colours[0]
  EXPECT_EQ(colour_of("top/u3"), (std::vector<double>{-1, -1, -1}));
  // 125 clusters are more than the colours tell apart: the default colour.
  mlclusters[0].resize(125);
  rebuild_drawbuffer(0);
  EXPECT_EQ(colour_of("top/u1"), (std::vector<double>{-1, -1, -1}));
  colourcodecomponentsbasedonmlclusters[0] = 0;
  // The clusters name the design's components: they go with the design.
  ASSERT_EQ(run("clear_design_data").status, TCL_OK);
  EXPECT_TRUE(mlclusters[0].empty());
}

}  // namespace
