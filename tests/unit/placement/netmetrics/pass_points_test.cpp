// The points a read-only pass gathers once: the same as the component and pin look-ups in every
// state the look-ups know, and stale only until the next gathering.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../floorplan/floorplan_session.h"
#include "netlist/design/floorplan_guards.h"
#include "netlist/design/placement_positions.h"
#include "netlist/tables/design_tables.h"
#include "placement/netmetrics/net_boxes.h"
#include "placement/netmetrics/pass_points.h"

namespace {

// Nangate INV_X1 is 0.38 x 1.4, INV_X2 0.57 x 1.4.
class PassPoints : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    savedreference_ = placementlocationreference;
    load_on_core(kFourInverters);
    place_components({"{10 10} top/u1", "{20 10} -orientation E top/u2", "{10 20} top/u3", "{30 30} top/u4"});
  }
  void TearDown() override {
    legalcomponenthash[0].reset();
    anchorview = nullptr;
    placementlocationreference = savedreference_;
    FloorplanSession::TearDown();
  }
  // Every component's gathered point against component_location, by name.
  static void expect_as_looked_up(const pass_points& points, const std::string& what) {
    design[0].components.for_each([&](hashref c, auto&) {
      const placement_position want = component_location(c, 0), got = points.at(c);
      EXPECT_EQ(got.x, want.x) << what << " " << design[0].components.name(c).c_str();
      EXPECT_EQ(got.y, want.y) << what << " " << design[0].components.name(c).c_str();
    });
  }
  int savedreference_ = 0;
};

TEST_F(PassPoints, GatheredPointsAreTheLookedUpOnesInEveryState) {
  const hashref u1 = component("top/u1"), u2 = component("top/u2");
  struct Case {
    int reference;
    bool legalised;
    double u1x, u1y;  // u1's expected point; u2 is turned (E): its half sizes swap
    double u2x, u2y;
  };
  // The legal table puts every corner 2 right and 4 up: u1 at (12, 14), u2 at (22, 14).
  const Case cases[] = {
      {0, false, 10, 10, 20, 10},
      {1, false, 10.19, 10.7, 20.7, 10.19},
      {0, true, 12, 14, 22, 14},
      {1, true, 12.19, 14.7, 22.7, 14.19},
  };
  for (const Case& c : cases) {
    const std::string what = "reference " + std::to_string(c.reference) + (c.legalised ? " legalised" : "");
    placementlocationreference = c.reference;
    legalcomponenthash[0].reset();
    if (c.legalised) {
      legalcomponenthash[0] = std::make_unique<SideTable<placement_position>>(SideTableKind::Component,
                                                                              placement_position{}, 0);
      legalcomponenthash[0]->build_like(design[0].components, 0);
      design[0].components.for_each(
          [](hashref r, auto& slot) { (*legalcomponenthash[0])[r] = placement_position{slot.rec.x + 2, slot.rec.y + 4}; });
    }
    const pass_points points(0);
    expect_as_looked_up(points, what);
    EXPECT_NEAR(points.at(u1).x, c.u1x, 1e-12) << what;
    EXPECT_NEAR(points.at(u1).y, c.u1y, 1e-12) << what;
    EXPECT_NEAR(points.at(u2).x, c.u2x, 1e-12) << what;
    EXPECT_NEAR(points.at(u2).y, c.u2y, 1e-12) << what;
  }
}

TEST_F(PassPoints, AMoveOrACellChangeShowsFromTheNextGathering) {
  placementlocationreference = 1;
  const hashref u1 = component("top/u1"), u3 = component("top/u3");
  const pass_points before(0);
  place_components({"{25 12} top/u3"});
  uint64_t b = 0;
  int s = 0;
  ASSERT_EQ(get_libhash_indices("INV_X2", &b, &s), 1);
  design[0].components[u1].libcell = hashref{b, s};
  // The earlier gathering keeps what it read; a new one reads the move and the wider cell.
  EXPECT_DOUBLE_EQ(before.at(u3).x, 10.19);
  EXPECT_DOUBLE_EQ(before.at(u1).x, 10.19);
  const pass_points after(0);
  EXPECT_DOUBLE_EQ(after.at(u3).x, 25.19);
  EXPECT_DOUBLE_EQ(after.at(u3).y, 12.7);
  EXPECT_DOUBLE_EQ(after.at(u1).x, 10.285);
  expect_as_looked_up(after, "after the edits");
}

TEST_F(PassPoints, OnAnAnchoredThreadEveryPointIsLookedUp) {
  placementlocationreference = 0;
  const hashref u1 = component("top/u1"), u4 = component("top/u4");
  // Another worker owns u4: this thread reads it (and only it) where the level started.
  anchor_snapshot snapshot;
  snapshot.components = std::make_unique<SideTable<placement_position>>(SideTableKind::Component,
                                                                        placement_position{}, 0);
  snapshot.components->build_like(design[0].components, 0);
  (*snapshot.components)[u4] = placement_position{3, 4};
  anchor_view view;
  view.snapshot = &snapshot;
  design[0].components.for_each([&](hashref c, auto&) {
    if (!(c == u4)) view.owncomponents.insert(anchor_view::anchor_key(c));
  });
  anchorview = &view;
  const pass_points points(0);
  EXPECT_EQ(points.at(u4).x, 3);
  EXPECT_EQ(points.at(u4).y, 4);
  // Gathered under the view, a later move of an own cell is still seen: nothing was gathered.
  place_components({"{14 16} top/u1"});
  EXPECT_EQ(points.at(u1).x, 14);
  EXPECT_EQ(points.at(u1).y, 16);
  anchorview = nullptr;
}

TEST_F(PassPoints, PinsAreTheLookedUpOnesAndStayAsGathered) {
  extract_gateout_ccs();
  const uint64_t ports = moduleports_of_record(0).size();
  ASSERT_GT(ports, 0u);
  // Before the pins are placed: not placed, at the origin.
  const pass_points unplaced(0);
  for (uint64_t p = 0; p < ports; ++p) {
    double x = 1, y = 1;
    EXPECT_FALSE(unplaced.placed_pin(p, x, y)) << p;
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  place_ports({"{0 8} a", "{50 20} y", "{50 30} z"});
  const pass_points placed(0);
  for (uint64_t p = 0; p <= ports; ++p) {  // one past the last: the look-up's refusal
    double wx = 0, wy = 0, x = 0, y = 0;
    const bool want = placed_port_pin_point(p, 0, wx, wy);
    EXPECT_EQ(placed.placed_pin(p, x, y), want) << p;
    EXPECT_EQ(x, wx) << p;
    EXPECT_EQ(y, wy) << p;
    if (p < ports) {
      EXPECT_TRUE(want) << p;
      placed.pin(p, x, y);
      EXPECT_EQ(x, wx) << p;
    }
  }
  // The earlier gathering still reads the pins unplaced.
  double x = 1, y = 1;
  EXPECT_FALSE(unplaced.placed_pin(0, x, y));
}

}  // namespace

// A stretch shares one gathering only between a hold and the next move: before the hold, after
// points_moving, outside any stretch and for another step every pass gathers afresh.
TEST_F(PassPoints, AHeldGatheringIsSharedOnlyUntilTheNextMove) {
  placementlocationreference = 0;
  const hashref u3 = component("top/u3");
  // Without a stretch a hold does nothing.
  hold_points_until_moved();
  EXPECT_NE(points_for(0), points_for(0));
  {
    const points_stretch stretch;
    EXPECT_NE(points_for(0), points_for(0)) << "open but not held";
    hold_points_until_moved();
    const std::shared_ptr<const pass_points> held = points_for(0);
    EXPECT_EQ(points_for(0), held);
    EXPECT_EQ(held->at(u3).x, 10);
    points_moving();
    place_components({"{25 12} top/u3"});
    const std::shared_ptr<const pass_points> fresh = points_for(0);
    EXPECT_NE(fresh, held);
    EXPECT_EQ(fresh->at(u3).x, 25);
    EXPECT_EQ(held->at(u3).x, 10) << "a pass still reading the old gathering keeps it";
    hold_points_until_moved();
    const std::shared_ptr<const pass_points> again = points_for(0);
    EXPECT_EQ(again->at(u3).x, 25);
    EXPECT_EQ(points_for(0), again);
    {
      // A nested stretch (a run inside a run) starts with nothing held and leaves nothing held.
      const points_stretch inner;
      EXPECT_NE(points_for(0), again);
    }
    EXPECT_NE(points_for(0), again);
  }
  // The stretch's end drops the hold.
  hold_points_until_moved();
  EXPECT_NE(points_for(0), points_for(0));
}
