// The optimal region of a cell: its net boxes without the cell, the median and mean regions
// taken from their edges, and the commands that print them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../floorplan/floorplan_session.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/tables/crossreferencing.h"
#include "placement/detailed/optimal_region.h"
#include "placement/placement_threads.h"
#include "shell/shell_state.h"

namespace {

// c (NAND2_X1) is driven by u0 on A1 and by the input port b on A2, and drives s1 and s2;
// lone's pins are on wires nothing drives or reads. Nangate INV_X1 centres sit 0.19 right of
// and 0.7 above the corners.
class OptimalRegion : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, b, y, z);\n input a, b;\n output y, z;\n wire n0, n1, n8, n9;\n"
                 " INV_X1 u0 (.A(a), .ZN(n0));\n NAND2_X1 c (.A1(n0), .A2(b), .ZN(n1));\n"
                 " INV_X1 s1 (.A(n1), .ZN(y));\n INV_X1 s2 (.A(n1), .ZN(z));\n"
                 " INV_X1 lone (.A(n8), .ZN(n9));\nendmodule\n");
    place_components({"{4 10} top/u0", "{7 10} top/c", "{0 10} top/s1", "{10 10} top/s2", "{20 30} top/lone"});
  }
  void place_pins() {
    place_ports({"{0 2} a", "{0 8} b", "{50 20} y", "{50 30} z"});
  }
};

TEST_F(OptimalRegion, BoxesWithoutTheCellGiveTheMedianAndMeanRegions) {
  place_pins();
  optimal_region r;
  find_component_nets_BB_center_of_mass_ignoring_current_component(component("top/c"), r, 0, 0, 0);
  // In pin order: u0's net on A1 (only c reads it: u0's point), b's net on A2 (the pin's
  // point) and the net c drives on ZN (s1 and s2, c itself left out).
  ASSERT_EQ(r.boxes.size(), 3u);
  EXPECT_DOUBLE_EQ(r.boxes[0].xmin, 4.19);
  EXPECT_DOUBLE_EQ(r.boxes[0].xmax, 4.19);
  EXPECT_DOUBLE_EQ(r.boxes[1].xmin, 0);
  EXPECT_DOUBLE_EQ(r.boxes[1].ymax, 8);
  EXPECT_DOUBLE_EQ(r.boxes[2].xmin, 0.19);
  EXPECT_DOUBLE_EQ(r.boxes[2].xmax, 10.19);
  // xs = 0, 0, 0.19, 4.19, 4.19, 10.19; ys = 8, 8, 10.7 x 4.
  EXPECT_DOUBLE_EQ(r.xlo, 0.19);
  EXPECT_DOUBLE_EQ(r.xhi, 4.19);
  EXPECT_DOUBLE_EQ(r.ylo, 10.7);
  EXPECT_DOUBLE_EQ(r.yhi, 10.7);
  EXPECT_DOUBLE_EQ(r.medianx, 2.19);
  EXPECT_NEAR(r.centrex, (0.19 + 10.19 + 4.19 + 4.19) / 6, 1e-12);
  EXPECT_NEAR(r.centrey, (4 * 10.7 + 16) / 6, 1e-12);
  EXPECT_DOUBLE_EQ(r.centrexlo, 0.19);
  EXPECT_DOUBLE_EQ(r.centrexhi, 4.19);
  EXPECT_DOUBLE_EQ(r.centreylo, 8);
  EXPECT_DOUBLE_EQ(r.centreyhi, 10.7);

  // The cell's own coordinate widens every box when asked.
  find_component_nets_BB_center_of_mass_ignoring_current_component(component("top/c"), r, 1, 0, 0);
  EXPECT_DOUBLE_EQ(r.boxes[1].xmax, 7.285);
  EXPECT_DOUBLE_EQ(r.boxes[1].ymax, 8);

  // A cell without nets: its own point everywhere.
  find_component_nets_BB_center_of_mass_ignoring_current_component(component("top/lone"), r, 0, 0, 0);
  EXPECT_TRUE(r.boxes.empty());
  for (double v : {r.xlo, r.xhi, r.medianx, r.centrex, r.centrexlo, r.centrexhi}) EXPECT_DOUBLE_EQ(v, 20.19);
  for (double v : {r.ylo, r.yhi, r.mediany, r.centrey, r.centreylo, r.centreyhi}) EXPECT_DOUBLE_EQ(v, 30.7);
}

TEST_F(OptimalRegion, EmptyBoxEdgesAndTheNetOfAnOutputPortReadBack) {
  // s1 drives y: backwards from s1's input only c is a driver. y is the sink of s1's own net,
  // whose only other pin is the port.
  place_pins();
  optimal_region r;
  find_component_nets_BB_center_of_mass_ignoring_current_component(component("top/s1"), r, 0, 0, 0);
  ASSERT_EQ(r.boxes.size(), 2u);
  EXPECT_DOUBLE_EQ(r.boxes[0].xmin, 7.285);  // c's net without s1: c and s2
  EXPECT_DOUBLE_EQ(r.boxes[0].xmax, 10.19);
  EXPECT_DOUBLE_EQ(r.boxes[1].xmin, 50);  // s1's own net: the pin y only
  EXPECT_DOUBLE_EQ(r.boxes[1].xmax, 50);
  // Without the driving pin, a net whose only other pin is the cell itself is the empty box.
  hashref driver;
  ASSERT_EQ(get_gatepinhash_indices("top/c/ZN", driver, 0), 1);
  net_box b;
  hashref_list sinks;
  sinks.push_back(component("top/c"));
  EXPECT_EQ(compute_net_BB_ignoring_specified_component(driver, component("top/c"), sinks, {0}, b, 0), 2u);
  EXPECT_EQ(b.xmin, DBL_MAX);
  EXPECT_EQ(b.xmax, 0);
}

TEST_F(OptimalRegion, CommandsPrintTheRegionsWithoutPlacedPinsOrExtraction) {
  const int mode = CCstate[0];
  // b's pin is not placed yet: its net counts from the origin.
  const Result r = run("compute_component_nets_BB_center_of_mass top/c");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Center-of-Mass [Median] Region: (x, y) = ([0.190, 4.190], [10.700, 10.700])\n"
                       "Center-of-Mass [Median] Point: (x, y) = (2.190, 10.700)\n"
                       "Center-of-Mass [Mean] Region: (x, y) = ([0.190, 4.190], [0.000, 10.700])\n"
                       "Center-of-Mass [Mean] Point: (x, y) = (3.127, 7.133)\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(CCstate[0], mode) << "no extraction";
  struct Case {
    const char* command;
    int status;
    const char* text;
  } cases[] = {
      {"compute_component_nets_BB_center_of_mass top/lone", TCL_OK,
       "Center-of-Mass [Mean] Region: (x, y) = ([20.190, 20.190], [30.700, 30.700])"},
      {"compute_component_nets_BB_center_of_mass", TCL_ERROR, "wrong # args"},
      {"compute_component_nets_BB_center_of_mass top/c top/s1", TCL_ERROR, "wrong # args"},
      {"compute_component_nets_BB_center_of_mass -c", TCL_ERROR, "ERROR: Specified Component -c, does not exist!"},
      {"compute_component_nets_BB_center_of_mass_3D top/c", TCL_ERROR, "2D - Nothing to report"},
  };
  for (const Case& c : cases) {
    const Result res = run(c.command);
    EXPECT_EQ(res.status, c.status) << c.command << "\n" << res.out;
    EXPECT_NE((res.out + result()).find(c.text), std::string::npos) << c.command << "\n" << res.out << result();
  }
}

}  // namespace

namespace {

void expect_same_boxes(const optimal_region& a, const optimal_region& b) {
  ASSERT_EQ(a.boxes.size(), b.boxes.size());
  for (size_t i = 0; i < a.boxes.size(); ++i) {
    EXPECT_EQ(a.boxes[i].xmin, b.boxes[i].xmin) << i;
    EXPECT_EQ(a.boxes[i].xmax, b.boxes[i].xmax) << i;
    EXPECT_EQ(a.boxes[i].ymin, b.boxes[i].ymin) << i;
    EXPECT_EQ(a.boxes[i].ymax, b.boxes[i].ymax) << i;
  }
  EXPECT_EQ(a.xlo, b.xlo);
  EXPECT_EQ(a.xhi, b.xhi);
  EXPECT_EQ(a.ylo, b.ylo);
  EXPECT_EQ(a.yhi, b.yhi);
}

}  // namespace

// Runs that keep the nets of each cell must give what fresh walks give, after cells moved and
// after a cell took another library cell.
TEST_F(OptimalRegion, KeptNetsGiveWhatFreshWalksGive) {
  place_pins();
  const char* cells[] = {"top/c", "top/u0", "top/s1", "top/s2", "top/lone"};
  hashref bigger;
  ASSERT_TRUE(library.libhash.find("INV_X2", bigger));
  ComponentRec& s2 = design[0].components[component("top/s2")];
  ComponentRec& u0 = design[0].components[component("top/u0")];
  const hashref inv = u0.libcell;
  // The states the kept nets will meet: as placed, two cells moved, then u0 resized.
  auto state = [&](int k) {
    s2.x = k >= 1 ? 30 : 10;
    u0.y = k >= 1 ? 2 : 10;
    u0.libcell = k >= 2 ? bigger : inv;
  };
  std::vector<std::vector<optimal_region>> fresh(3);
  for (int k = 0; k < 3; ++k) {
    state(k);
    for (const char* name : cells) {
      fresh[size_t(k)].emplace_back();
      find_component_nets_BB_center_of_mass_ignoring_current_component(component(name), fresh[size_t(k)].back(), 0,
                                                                        0, 0);
    }
  }
  const net_walk_cache_scope kept(0);
  for (int k = 0; k < 3; ++k) {
    state(k);
    for (size_t i = 0; i < std::size(cells); ++i) {
      SCOPED_TRACE(std::string(cells[i]) + " in state " + std::to_string(k));
      optimal_region r;
      find_component_nets_BB_center_of_mass_ignoring_current_component(component(cells[i]), r, 0, 0, 0);
      expect_same_boxes(r, fresh[size_t(k)][i]);
    }
  }
}

// A pass that keeps each net's extremes and reports its moves must see the boxes fresh walks
// give: cells moved onto a small grid so that several pins share an extreme, leave it and come
// back, and a driver is asked about the net whose only other pins it shares a point with.
TEST_F(OptimalRegion, KeptExtremesFollowReportedMoves) {
  place_pins();
  const char* cells[] = {"top/c", "top/u0", "top/s1", "top/s2", "top/lone"};
  const double grid[] = {0, 10, 20};
  std::vector<std::pair<double, double>> states;
  unsigned seed = 7;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) % 3; };
  for (int k = 0; k < 40; ++k) states.emplace_back(grid[next()], grid[next()]);
  // Move k puts cell k % 4 at states[k].
  auto apply = [&](size_t k, bool report) {
    ComponentRec& r = design[0].components[component(cells[k % 4])];
    r.x = states[k].first;
    r.y = states[k].second;
    if (report) net_boxes_component_moved(component(cells[k % 4]));
  };
  std::vector<std::vector<optimal_region>> fresh(states.size());
  for (size_t k = 0; k < states.size(); ++k) {
    apply(k, false);
    for (const char* name : cells) {
      fresh[k].emplace_back();
      find_component_nets_BB_center_of_mass_ignoring_current_component(component(name), fresh[k].back(), 0, 0, 0);
    }
  }
  place_components({"{4 10} top/u0", "{7 10} top/c", "{0 10} top/s1", "{10 10} top/s2"});
  const net_walk_cache_scope kept(0);
  const net_box_tracker_scope boxes(0);
  optimal_region r;
  // Every net is taken in before the moves start.
  for (const char* name : cells) find_component_nets_BB_center_of_mass_ignoring_current_component(component(name), r, 0, 0, 0);
  for (size_t k = 0; k < states.size(); ++k) {
    apply(k, true);
    for (size_t i = 0; i < std::size(cells); ++i) {
      SCOPED_TRACE(std::string(cells[i]) + " after move " + std::to_string(k));
      find_component_nets_BB_center_of_mass_ignoring_current_component(component(cells[i]), r, 0, 0, 0);
      expect_same_boxes(r, fresh[k][i]);
    }
  }
}

// A net from an input port is noted under its loads when the first of them is asked; the later
// loads take that note instead of walking back to the port. Nets with an output port on them (q
// drives y, which r reads; t drives an output port alone) are walked as before.
namespace {

class OptimalRegionPortLoads : public FloorplanSession {
 protected:
};

}  // namespace

TEST_F(OptimalRegionPortLoads, LoadsOfAnInputPortsNetGiveWhatFreshWalksGive) {
  load_on_core("module top (a, y, w);\n input a;\n output y, w;\n wire n, m;\n"
               " INV_X1 p (.A(a), .ZN(n));\n INV_X1 q (.A(a), .ZN(y));\n INV_X1 r (.A(y), .ZN(m));\n"
               " NAND2_X1 t (.A1(a), .A2(m), .ZN(w));\nendmodule\n");
  place_components({"{4 10} top/p", "{12 2} top/q", "{20 18} top/r", "{30 6} top/t"});
  place_ports({"{0 14} a", "{50 20} y", "{50 2} w"});
  const char* cells[] = {"top/p", "top/q", "top/r", "top/t"};
  std::vector<optimal_region> fresh(std::size(cells));
  for (size_t i = 0; i < std::size(cells); ++i)
    find_component_nets_BB_center_of_mass_ignoring_current_component(component(cells[i]), fresh[i], 0, 0, 0);
  // The port's net is the first box of every cell reading a.
  ASSERT_FALSE(fresh[1].boxes.empty());
  EXPECT_EQ(fresh[1].boxes[0].xmin, 0);
  const net_walk_cache_scope kept(0, true);
  const net_box_tracker_scope boxes(0, true);
  for (size_t i = 0; i < std::size(cells); ++i) {
    SCOPED_TRACE(cells[i]);
    optimal_region r;
    find_component_nets_BB_center_of_mass_ignoring_current_component(component(cells[i]), r, 0, 0, 0);
    expect_same_boxes(r, fresh[i]);
  }
}

namespace {

// Thirty inverters reading one net, after the cells of a design's head: more points than the
// short summaries take again at each move, so the net keeps sorted prefixes of its extremes.
class FanoutSession : public FloorplanSession {
 protected:
  static constexpr int SINKS = 30;
  // The head's cells `first`, then the inverters, are `cells`.
  void load(std::string v, const char* net, const std::vector<const char*>& pins,
            const std::vector<const char*>& first) {
    for (int i = 0; i < SINKS; ++i)
      v += " INV_X1 s" + std::to_string(i) + " (.A(" + net + "), .ZN(w" + std::to_string(i) + "));\n";
    load_on_core(v + "endmodule\n");
    for (const char* p : pins)
      ASSERT_EQ(run(std::string("set_port_location -forcecoordinates -coordinate ") + p).status, TCL_OK);
    for (const char* name : first) cells.push_back(component(name));
    for (int i = 0; i < SINKS; ++i) cells.push_back(component(("top/s" + std::to_string(i)).c_str()));
  }
  std::vector<hashref> cells;
};

// d drives the inverters' net.
class OptimalRegionFanout : public FanoutSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load("module top (a);\n input a;\n wire n;\n INV_X1 d (.A(a), .ZN(n));\n", "n", {"{0 2} a"}, {"top/d"});
  }
};

// A cell moved to (x, y).
struct region_move {
  size_t cell;
  double x, y;
};

// Every cell's region after each move, asked of a run that keeps the nets and their extremes
// (the moves reported, the first cell asked before them), must be what fresh walks give; also
// when every cell was asked first and the kept stores were then settled (their room given back
// and the pins' net index let go). The cells start at the origin.
void expect_reported_moves_give_fresh_regions(const std::vector<hashref>& cells, const std::vector<region_move>& moves,
                                              bool settled);
void expect_reported_moves_give_fresh_regions(const std::vector<hashref>& cells, const std::vector<region_move>& moves) {
  for (bool settled : {false, true}) {
    SCOPED_TRACE(settled ? "settled stores" : "growing stores");
    expect_reported_moves_give_fresh_regions(cells, moves, settled);
    if (::testing::Test::HasFailure()) return;
  }
}
void expect_reported_moves_give_fresh_regions(const std::vector<hashref>& cells, const std::vector<region_move>& moves,
                                              bool settled) {
  auto apply = [&](const region_move& m, bool report) {
    ComponentRec& r = design[0].components[cells[m.cell]];
    r.x = m.x, r.y = m.y;
    if (report) net_boxes_component_moved(cells[m.cell]);
  };
  for (hashref c : cells) design[0].components[c].x = design[0].components[c].y = 0;
  std::vector<std::vector<optimal_region>> fresh(moves.size());
  for (size_t k = 0; k < moves.size(); ++k) {
    apply(moves[k], false);
    for (hashref c : cells) {
      fresh[k].emplace_back();
      find_component_nets_BB_center_of_mass_ignoring_current_component(c, fresh[k].back(), 0, 0, 0);
    }
  }
  for (hashref c : cells) design[0].components[c].x = design[0].components[c].y = 0;
  const net_walk_cache_scope kept(0);
  const net_box_tracker_scope boxes(0);
  optimal_region r;
  find_component_nets_BB_center_of_mass_ignoring_current_component(cells[0], r, 0, 0, 0);
  if (settled) {
    for (hashref c : cells) find_component_nets_BB_center_of_mass_ignoring_current_component(c, r, 0, 0, 0);
    net_caches_settled();
  }
  for (size_t k = 0; k < moves.size(); ++k) {
    apply(moves[k], true);
    for (size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i) + " after move " + std::to_string(k));
      find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], r, 0, 0, 0);
      expect_same_boxes(r, fresh[k][i]);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// n moves of random cells onto the grid of the given coordinates.
std::vector<region_move> grid_moves(size_t cells, const std::vector<double>& grid, int n, unsigned seed) {
  auto next = [&](size_t k) { return seed = seed * 1103515245u + 12345u, (seed >> 16) % k; };
  std::vector<region_move> moves;
  for (int k = 0; k < n; ++k) moves.push_back(region_move{next(cells), grid[next(grid.size())], grid[next(grid.size())]});
  return moves;
}

}  // namespace

// The prefixes are cut (more distinct keys than they hold), emptied from below until they are
// taken again from the points, and then follow moves onto a small grid where many pins tie.
TEST_F(OptimalRegionFanout, KeptPrefixesOfALargeNetFollowReportedMoves) {
  std::vector<region_move> moves;
  for (size_t i = 0; i < cells.size(); ++i) moves.push_back(region_move{i, double(i), double(2 * i)});
  for (size_t i = 0; i < 24; ++i) moves.push_back(region_move{i, 100.0 + double(i), 100.0 + double(i)});
  for (const region_move& m : grid_moves(cells.size(), {0, 1, 2}, 60, 11)) moves.push_back(m);
  expect_reported_moves_give_fresh_regions(cells, moves);
}

namespace {

// Nets of every kind a cell's region reads: plain nets (one of them read twice by one cell, one
// with two drivers), nets on top-level ports, and a cell whose output nothing reads.
class OptimalRegionNets : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, b, y);\n input a, b;\n output y;\n wire n0, n1, n2, n3, n4, n5;\n"
                 " INV_X1 u0 (.A(a), .ZN(n0));\n INV_X1 u1 (.A(b), .ZN(n1));\n"
                 " NAND2_X1 both (.A1(n0), .A2(n0), .ZN(n2));\n INV_X1 w0 (.A(n1), .ZN(n3));\n"
                 " INV_X1 w1 (.A(n2), .ZN(n3));\n NAND2_X1 r (.A1(n3), .A2(n1), .ZN(y));\n"
                 " INV_X1 s (.A(n3), .ZN(n4));\n INV_X1 t (.A(n0), .ZN(n5));\nendmodule\n");
    place_components({"{4 10} top/u0", "{9 2} top/u1", "{12 20} top/both", "{3 15} top/w0", "{25 6} top/w1",
                      "{30 22} top/r", "{17 1} top/s", "{36 9} top/t"});
    place_ports({"{0 2} a", "{0 8} b", "{50 20} y"});
  }
};

}  // namespace

// With cross references the plain nets are read from the gatepins' connection lists; without
// them every net is walked. Both must give every cell the same boxes in the same order, also
// when the kept nets of a run answer the loads of a net asked after its driver (drivers first)
// or before it (loads first).
TEST_F(OptimalRegionNets, PlainNetsReadFromListsGiveWhatTheWalksGive) {
  const char* names[] = {"top/u0", "top/u1", "top/both", "top/w0", "top/w1", "top/r", "top/s", "top/t"};
  std::vector<optimal_region> walked(std::size(names));
  std::vector<hashref> cells;
  for (const char* name : names) {
    hashref h;
    ASSERT_TRUE(design[0].components.find(name, h)) << name;
    cells.push_back(h);
  }
  disable_globalcrossreferencing(0);
  for (size_t i = 0; i < cells.size(); ++i)
    find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], walked[i], 0, 0, 0);
  enable_globalcrossreferencing(0);
  struct reading {
    const char* name;
    bool kept, reverse;
  };
  const reading readings[] = {{"read", false, false}, {"kept, drivers first", true, false},
                              {"kept, loads first", true, true}};
  for (const reading& how : readings) {
    SCOPED_TRACE(how.name);
    std::optional<net_walk_cache_scope> kept;
    if (how.kept) kept.emplace(0, true);
    std::vector<optimal_region> read(std::size(names));
    for (size_t k = 0; k < cells.size(); ++k) {
      const size_t i = how.reverse ? cells.size() - 1 - k : k;
      find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], read[i], 0, 0, 0);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(names[i]);
      expect_same_boxes(read[i], walked[i]);
    }
    // The boxes the walks give: both reads n0 once; r's n3 has two drivers (w0, w1), each its
    // own net record with the two sinks r and s.
    EXPECT_EQ(read[2].boxes.size(), 2u);
    EXPECT_EQ(read[5].boxes.size(), 4u);
  }
}

namespace {

// Nets that join top-level ports: the input b is read by c and s and passed on to the output z;
// c drives the outputs y and v.
class OptimalRegionPorts : public FloorplanSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    load_on_core("module top (a, b, y, z, v);\n input a, b;\n output y, z, v;\n wire n0, n1;\n"
                 " INV_X1 u0 (.A(a), .ZN(n0));\n NAND2_X1 c (.A1(n0), .A2(b), .ZN(y));\n"
                 " INV_X1 s (.A(b), .ZN(n1));\n assign z = b;\n assign v = y;\nendmodule\n");
    place_components({"{4 10} top/u0", "{7 10} top/c", "{20 30} top/s"});
    place_ports({"{0 2} a", "{0 8} b", "{50 20} y", "{50 30} z", "{30 38} v"});
  }
};

}  // namespace

// The wirelength measure counts such a net once per port on it, from the port's pin and the
// net's cells; the region gives one box per port the same way, read or kept.
TEST_F(OptimalRegionPorts, NetJoiningPortsGivesABoxPerPort) {
  hashref c;
  ASSERT_TRUE(design[0].components.find("top/c", c));
  optimal_region walked;
  find_component_nets_BB_center_of_mass_ignoring_current_component(c, walked, 0, 0, 0);
  // u0's net; b's net from b with s, and from z with s; c's own net from v, and from y.
  const net_box expected[] = {{4.19, 4.19, 10.7, 10.7}, {0, 20.19, 8, 30.7}, {20.19, 50, 30, 30.7},
                              {30, 30, 38, 38},         {50, 50, 20, 20}};
  ASSERT_EQ(walked.boxes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(walked.boxes[i].xmin, expected[i].xmin) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].xmax, expected[i].xmax) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].ymin, expected[i].ymin) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].ymax, expected[i].ymax) << i;
  }
  const net_walk_cache_scope kept(0, true);
  const net_box_tracker_scope boxes(0, true);
  optimal_region read;
  find_component_nets_BB_center_of_mass_ignoring_current_component(c, read, 0, 0, 0);
  expect_same_boxes(read, walked);
}

// While one lives the boxes leave the top-level ports out.
struct ports_left_out {
  ports_left_out() { net_boxes_leave_out_ports = true; }
  ~ports_left_out() { net_boxes_leave_out_ports = false; }
};

// Detailed placement's measure of the wires between cells: every box spans the net's cells
// alone, the ports left out, read or kept. b's net is c's and s's (s without c); c's own net
// reaches only ports, so without c it has no point and no box.
TEST_F(OptimalRegionPorts, BoxesOverTheCellsAloneLeaveThePortsOut) {
  hashref c;
  ASSERT_TRUE(design[0].components.find("top/c", c));
  const ports_left_out cellsalone;
  optimal_region walked;
  find_component_nets_BB_center_of_mass_ignoring_current_component(c, walked, 0, 0, 0);
  const net_box expected[] = {{4.19, 4.19, 10.7, 10.7}, {20.19, 20.19, 30.7, 30.7}};
  ASSERT_EQ(walked.boxes.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(walked.boxes[i].xmin, expected[i].xmin) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].xmax, expected[i].xmax) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].ymin, expected[i].ymin) << i;
    EXPECT_DOUBLE_EQ(walked.boxes[i].ymax, expected[i].ymax) << i;
  }
  {
    const net_walk_cache_scope kept(0, true);
    const net_box_tracker_scope boxes(0, true);
    optimal_region read;
    find_component_nets_BB_center_of_mass_ignoring_current_component(c, read, 0, 0, 0);
    expect_same_boxes(read, walked);
  }
}

namespace {

// Nets that join two top-level ports, answered by the kept extremes as the walks give them: the
// input b, read by c and by the inverters, is passed on to the output z (a large net whose
// driver is a port, and whose second port's box leaves the driver out); c drives y, passed on
// to v (a small net whose driver is a cell, left out when c itself asks).
class OptimalRegionPortFanout : public FanoutSession {
 protected:
  void SetUp() override {
    FloorplanSession::SetUp();
    // z and v lie below the origin, where a box that starts empty keeps its upper edges at 0.
    load("module top (a, b, y, z, v);\n input a, b;\n output y, z, v;\n wire n0;\n"
         " INV_X1 u0 (.A(a), .ZN(n0));\n NAND2_X1 c (.A1(n0), .A2(b), .ZN(y));\n"
         " INV_X1 r (.A(y), .ZN(w));\n assign z = b;\n assign v = y;\n",
         "b", {"{0 2} a", "{0 8} b", "{50 20} y", "{-30 -20} z", "{-20 -30} v"}, {"top/c", "top/u0", "top/r"});
  }
};

}  // namespace

// Spread out below the origin first (z's box and c's box of v leave out their nets' drivers, and
// every point they count lies there), then onto a grid round the ports where many pins tie.
TEST_F(OptimalRegionPortFanout, KeptBoxesOfNetsJoiningPortsFollowReportedMoves) {
  std::vector<region_move> moves;
  for (size_t i = 0; i < cells.size(); ++i) moves.push_back(region_move{i, -1.0 - 2.0 * double(i), -1.0 - double(i)});
  for (const region_move& m : grid_moves(cells.size(), {-10, 0, 30, 50, 60}, 80, 5)) moves.push_back(m);
  expect_reported_moves_give_fresh_regions(cells, moves);
  // The same with the ports left out of every box: a port-driven large net then starts from its
  // cells alone.
  const ports_left_out cellsalone;
  expect_reported_moves_give_fresh_regions(cells, moves);
}

namespace {

// Enough cells that the walk ahead runs on several threads: NAND2s each reading an earlier
// cell's net (a tree, so fanouts differ) and either the input port b, whose net reaches every
// fiftieth, or the net of one of the first 97 cells (some 30 loads each); pairs of inverters driving one net read by a third cell;
// cells whose output nothing reads.
class OptimalRegionAhead : public FloorplanSession {
 protected:
  static constexpr int CELLS = 3000;
  void SetUp() override {
    FloorplanSession::SetUp();
    std::string v = "module top (a, b, y);\n input a, b;\n output y;\n";
    for (int i = 0; i < CELLS; ++i) {
      const std::string in = i == 0 ? "a" : "n" + std::to_string((i - 1) / 2);
      const std::string out = "n" + std::to_string(i);
      if (i % 7 == 3) {
        // i and i + 1 drive net i; i + 2 reads it.
        v += " INV_X1 c" + std::to_string(i) + " (.A(" + in + "), .ZN(" + out + "));\n";
        v += " INV_X1 c" + std::to_string(i + 1) + " (.A(b), .ZN(" + out + "));\n";
        v += " wire n" + std::to_string(i + 1) + ";\n";
        ++i;
        continue;
      }
      const std::string other = i % 50 == 0 ? "b" : "n" + std::to_string(i % 97);
      v += " NAND2_X1 c" + std::to_string(i) + " (.A1(" + in + "), .A2(" + other + "), .ZN(" + out + "));\n";
    }
    v += " INV_X1 last (.A(n" + std::to_string(CELLS - 1) + "), .ZN(y));\nendmodule\n";
    ASSERT_EQ(load_text(v).status, TCL_OK);
    ASSERT_EQ(run("initialise_floorplan -corewidth 400 -coreheight 280 -dietocoreoffset {5 5} -exactcore").status,
              TCL_OK);
    ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {0 2} a").status, TCL_OK);
    ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {0 140} b").status, TCL_OK);
    ASSERT_EQ(run("set_port_location -forcecoordinates -coordinate {410 20} y").status, TCL_OK);
    design[0].components.for_each([&](hashref c, auto& s) {
      const int k = int(cells.size());
      s.rec.x = 5 + (k * 37) % 400;
      s.rec.y = 5 + (k * 53) % 280;
      cells.push_back(c);
    });
  }
  std::vector<gatepinref> cells;
};

}  // namespace

// Two regions are the same: the same boxes in the same order and the same median intervals.
bool same_region(const optimal_region& r, const optimal_region& f) {
  bool same = r.boxes.size() == f.boxes.size() && r.xlo == f.xlo && r.xhi == f.xhi && r.ylo == f.ylo && r.yhi == f.yhi;
  for (size_t b = 0; same && b < r.boxes.size(); ++b)
    same = r.boxes[b].xmin == f.boxes[b].xmin && r.boxes[b].xmax == f.boxes[b].xmax &&
           r.boxes[b].ymin == f.boxes[b].ymin && r.boxes[b].ymax == f.boxes[b].ymax;
  return same;
}

// Every cell's region is its fresh walk's; the first that differs says how.
void expect_regions_as_fresh(const std::vector<gatepinref>& cells, const std::vector<optimal_region>& got,
                             const std::vector<optimal_region>& fresh) {
  size_t differ = 0;
  for (size_t i = 0; i < cells.size(); ++i)
    if (!same_region(got[i], fresh[i]) && differ++ == 0) {
      SCOPED_TRACE(design[0].components.name(cells[i]));
      expect_same_boxes(got[i], fresh[i]);
    }
  EXPECT_EQ(differ, 0u);
}

// A run whose nets were walked ahead for a list of cells, on one thread or several, must give
// every cell what fresh walks give, whatever the order of the questions, and the questions the
// walk ahead reports ready may run on the threads at once; a cell left out of the list is walked
// at its question. The box tracker's nets built ahead must be the stores, in the same places,
// that the questions in list order build one by one.
TEST_F(OptimalRegionAhead, NetsWalkedAheadGiveWhatFreshWalksGive) {
  std::vector<optimal_region> fresh(cells.size());
  for (size_t i = 0; i < cells.size(); ++i)
    find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], fresh[i], 0, 0, 0);
  // Every cell but the first, listed in reverse order.
  std::vector<uint32_t> listed;
  for (size_t i = cells.size() - 1; i > 0; --i) listed.push_back(uint32_t(i));
  const int threads = maxthreads;
  // The stores as questions in list order, then the first cell's, build them one by one.
  uint64_t lazy = 0;
  {
    maxthreads = 1;
    const net_walk_cache_scope kept(0, true);
    net_walk_cache_prewalk(cells, listed, 0);
    const net_box_tracker_scope boxes(0, true);
    optimal_region r;
    for (const uint32_t i : listed) find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], r, 0, 0, 0);
    find_component_nets_BB_center_of_mass_ignoring_current_component(cells[0], r, 0, 0, 0);
    lazy = net_caches_digest();
    maxthreads = threads;
  }
  struct run_case {
    int threads;
    bool reverse;  // asked one by one, the last cell first; else the ready ones on the threads
  };
  for (const run_case how : {run_case{1, false}, run_case{4, false}, run_case{8, false}, run_case{4, true},
                             run_case{8, true}}) {
    SCOPED_TRACE(std::to_string(how.threads) + (how.reverse ? " threads, last cell first" : " threads"));
    maxthreads = how.threads;
    const net_walk_cache_scope kept(0, true);
    const net_box_tracker_scope boxes(0, true);
    const size_t ready = net_walk_cache_prewalk(cells, listed, 0);
    EXPECT_EQ(ready, listed.size());
    std::vector<optimal_region> got(cells.size());
    if (how.reverse) {
      for (size_t k = 0; k < cells.size(); ++k) {
        const size_t i = cells.size() - 1 - k;
        find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], got[i], 0, 0, 0);
      }
    } else {
      run_slices(
          (ready + 63) / 64,
          [&](uint64_t s) {
            for (size_t k = s * 64; k < std::min(ready, (s + 1) * 64); ++k)
              find_component_nets_BB_center_of_mass_ignoring_current_component(cells[listed[k]], got[listed[k]], 0,
                                                                               0, 0);
          },
          ready);
      for (size_t k = ready; k < listed.size(); ++k)
        find_component_nets_BB_center_of_mass_ignoring_current_component(cells[listed[k]], got[listed[k]], 0, 0, 0);
      find_component_nets_BB_center_of_mass_ignoring_current_component(cells[0], got[0], 0, 0, 0);
      EXPECT_EQ(net_caches_digest(), lazy);
    }
    maxthreads = threads;
    expect_regions_as_fresh(cells, got, fresh);
  }
}

// A later pass keeps the nets the first one walked and asks its cells, moved meanwhile, in
// another order under a fresh box tracker: the tracker's nets built ahead for that order must be
// the stores, in the same places, that its questions build one by one, and the questions the
// walk reports ready, run on the threads at once, give what fresh walks give.
TEST_F(OptimalRegionAhead, NetsKeptByAnEarlierPassAreBuiltAheadForTheNextOrder) {
  std::vector<uint32_t> first, next;
  for (size_t i = cells.size(); i-- > 0;) first.push_back(uint32_t(i));
  for (size_t i = 0; i < cells.size(); ++i) next.push_back(uint32_t((i * 7) % cells.size()));
  ASSERT_EQ(cells.size() % 7 == 0, false);
  auto move_some = [&] {
    for (size_t i = 0; i < cells.size(); i += 3) {
      ComponentRec& r = design[0].components[cells[i]];
      r.x = 5 + double((i * 61) % 400);
    }
  };
  auto ask = [&](const std::vector<uint32_t>& order) {
    optimal_region r;
    for (const uint32_t i : order) find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], r, 0, 0, 0);
  };
  const int threads = maxthreads;
  std::vector<double> xs;
  for (const hashref c : cells) xs.push_back(design[0].components[c].x);
  auto put_back = [&] {
    for (size_t i = 0; i < cells.size(); ++i) design[0].components[cells[i]].x = xs[i];
  };
  // The first pass, its nets kept (inside the caller's cache scope), then some cells moved.
  auto first_pass_then_move = [&] {
    {
      const net_box_tracker_scope boxes(0, true);
      net_walk_cache_prewalk(cells, first, 0);
      ask(first);
    }
    net_caches_settled();
    move_some();
  };
  uint64_t lazy = 0;
  std::vector<optimal_region> fresh(cells.size());
  {
    maxthreads = 1;
    const net_walk_cache_scope kept(0, true);
    first_pass_then_move();
    for (size_t i = 0; i < cells.size(); ++i)
      find_component_nets_BB_center_of_mass_ignoring_current_component(cells[i], fresh[i], 0, 0, 0);
    const net_box_tracker_scope boxes(0, true);
    ask(next);
    lazy = net_caches_digest();
    put_back();
  }
  for (const int t : {1, 4, 8}) {
    SCOPED_TRACE(std::to_string(t) + " threads");
    maxthreads = t;
    const net_walk_cache_scope kept(0, true);
    first_pass_then_move();
    const net_box_tracker_scope boxes(0, true);
    const size_t ready = net_walk_cache_prewalk(cells, next, 0);
    EXPECT_GT(ready, 0u);
    std::vector<optimal_region> got(cells.size());
    run_slices(
        (ready + 63) / 64,
        [&](uint64_t s) {
          for (size_t k = s * 64; k < std::min(ready, (s + 1) * 64); ++k)
            find_component_nets_BB_center_of_mass_ignoring_current_component(cells[next[k]], got[next[k]], 0, 0, 0);
        },
        ready);
    for (size_t k = ready; k < next.size(); ++k)
      find_component_nets_BB_center_of_mass_ignoring_current_component(cells[next[k]], got[next[k]], 0, 0, 0);
    EXPECT_EQ(net_caches_digest(), lazy);
    maxthreads = threads;
    expect_regions_as_fresh(cells, got, fresh);
    put_back();
  }
}
