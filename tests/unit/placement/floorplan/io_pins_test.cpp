// Top-level I/O pins: the core-side queries, the automatic placement of every port without two
// pins on one slot, the pull of placed cells on their ports, and the failures that leave the
// pins as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../test_files.h"
#include "../../io/real_designs.h"
#include "floorplan_session.h"
#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/design/core_sides.h"
#include "netlist/design/pin_layers.h"
#include "netlist/design/placeable_modules.h"

namespace {

class IoPins : public FloorplanSession {
 protected:
  // Every side sorted, every neighbour at least a pitch away (less half a pitch of tolerance),
  // every pin within its side: from the side's start to its end less the pin's size. Returns
  // the number of pins.
  static size_t check_sides(int step) {
    size_t n = 0;
    for (int s = 0; s < 4; ++s) {
      const auto& side = coresides[step][s];
      const int pair = side_pair(s);
      const double pitch = pin_pitch(pair), end = side_length(s, step) - pinsize[pair];
      for (size_t k = 0; k < side.size(); ++k) {
        EXPECT_GE(side[k].offset, -1e-9) << "side " << s << " slot " << k;
        EXPECT_LE(side[k].offset, end + 1e-9) << "side " << s << " slot " << k;
        if (k > 0) {
          EXPECT_GT(side[k].offset - side[k - 1].offset, pitch / 2 - 1e-9) << "side " << s << " slot " << k;
        }
      }
      n += side.size();
    }
    return n;
  }
};

TEST_F(IoPins, SideQueries) {
  load_adder();
  ASSERT_EQ(run("initialise_floorplan -corewidth 10 -coreheight 10 -exactcore").status, TCL_OK);
  // The West side with size 0.05 and spacing 0.05 (tolerance 0.05).
  pinsize[1] = 0.05;
  minimumpinspacingincoreside[1] = 0.05;
  for (double o : {5.0, 1.0, 3.0}) insert_pin_to_coresides(SIDE_WEST, uint64_t(o), 0, o);
  insert_pin_to_coresides(SIDE_WEST, 9, 0, 3.0);
  const auto& west = coresides[0][SIDE_WEST];
  ASSERT_EQ(west.size(), 4u);
  EXPECT_EQ(west[0].offset, 1.0);
  EXPECT_EQ(west[1].port, 9u) << "an equal offset goes before";
  EXPECT_EQ(get_nearest_coresides_element(SIDE_WEST, 0, 0, 0, 0.5), 0u);
  EXPECT_EQ(get_nearest_coresides_element(SIDE_WEST, 0, 0, 0, 4), 3u);
  EXPECT_EQ(get_nearest_coresides_element(SIDE_WEST, 0, 0, 0, 6), 4u);
  clear_coresides_contents(0);
  insert_pin_to_coresides(SIDE_WEST, 0, 0, 1.0);
  struct Case {
    double offset;
    int fits;
  } cases[] = {{1.2, 1}, {1.06, 1}, {1.04, 0}, {-0.01, 0}, {10.0, 1}, {10.01, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(check_pin_insertion_to_coresides_for_overlaps(SIDE_WEST, 1, 0, 0, c.offset), c.fits) << c.offset;
  remove_pin_from_coresides(SIDE_WEST, 7, 0);  // not on the side: nothing changes
  EXPECT_EQ(coresides[0][SIDE_WEST].size(), 1u);
  remove_pin_from_coresides(SIDE_WEST, 0, 0);
  EXPECT_TRUE(coresides[0][SIDE_WEST].empty());
  const int counts[4] = {2, 1, 1, 0};
  for (int s = 0; s < 4; ++s)
    for (int k = 0; k < counts[s]; ++k) insert_pin_to_coresides(s, uint64_t(10 * s + k), 0, 2.0 * k);
  EXPECT_EQ(get_coreside_minimum_pins(0), SIDE_NORTH);
  EXPECT_EQ(get_nearest_coreside_to_x_y(1, 1, 0, 10, 10, 0), SIDE_NORTH) << "ties go North before West";
  EXPECT_EQ(get_nearest_coreside_to_x_y(9.5, 5, 0, 10, 10, 0), SIDE_EAST);
}

// The placer's scan tests a slot with the side's pins read once and a guess of where the slot
// falls among them: whatever the guess, the answer is the side query's, on an empty side, on one
// of a single pin, and among packed pins, a repeated offset and a gap.
TEST_F(IoPins, ScanFitTestAgreesWithTheSideQueryWhateverTheGuess) {
  load_adder();
  ASSERT_EQ(run("initialise_floorplan -corewidth 10 -coreheight 10 -exactcore").status, TCL_OK);
  pinsize[1] = 0.05;
  minimumpinspacingincoreside[1] = 0.05;
  const std::vector<std::vector<double>> sides = {{}, {4.0}, {1.0, 1.1, 1.2, 1.2, 1.3, 2.0, 2.1, 5.0}};
  for (const std::vector<double>& offsets : sides) {
    clear_coresides_contents(0);
    for (size_t k = 0; k < offsets.size(); ++k) insert_pin_to_coresides(SIDE_WEST, k, 0, offsets[k]);
    const side_fit fits(SIDE_WEST, 0);
    const uint64_t n = offsets.size();
    for (double b = -0.1; b < 10.2; b += 0.025)
      for (uint64_t near = 0; near <= n + 2; ++near)
        EXPECT_EQ(fits(b, near), check_pin_insertion_to_coresides_for_overlaps(SIDE_WEST, 99, 0, 0, b) == 1)
            << "offset " << b << ", guess " << near << ", " << n << " pins";
  }
}

TEST_F(IoPins, EveryPortGetsItsOwnSlotAndFailuresKeepThePins) {
  load_adder();
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  const size_t ports = design[0].modules[design[0].topmodule].ports.size();
  EXPECT_EQ(check_sides(0), ports);
  EXPECT_FALSE(moduleportspmhash[0].none());
  const auto placed = coresides[0];

  // io_place takes no words: one it does not know is refused and changes nothing.
  for (const char* extra : {"io_place extra", "io_place -all"}) {
    EXPECT_EQ(run(extra).status, TCL_ERROR) << extra;
    EXPECT_EQ(coresides[0], placed) << extra;
  }
  EXPECT_NE(result().find("io_place"), std::string::npos) << result();

  // A refused toggle (unknown module) keeps the placed pins.
  EXPECT_EQ(run("toggle_floorplan_module nosuch").status, TCL_ERROR);
  EXPECT_EQ(coresides[0], placed);
  EXPECT_FALSE(moduleportspmhash[0].none());

  // Moving a pin onto another one is refused; the pin keeps its slot.
  const coresides_record first = coresides[0][SIDE_WEST][0], second = coresides[0][SIDE_WEST][1];
  const auto& names = design[0].modules[design[0].topmodule].ports;
  const std::string moved = names[second.port].name;
  const Result r = run("set_port_location -coordinate {0 " + std::to_string(first.offset) + "} {" + moved + "}");
  EXPECT_EQ(r.status, TCL_ERROR) << r.out;
  EXPECT_NE(r.out.find("ERROR: User-Specified Pin Location is Invalid."), std::string::npos);
  EXPECT_EQ(coresides[0], placed);
  // A free point is taken.
  ASSERT_EQ(run("set_port_location -coordinate {0 1.0} {" + moved + "}").status, TCL_OK);
  double offset = 0;
  EXPECT_EQ(find_pin_in_coresides(second.port, 0, offset), SIDE_WEST);
  EXPECT_NEAR(offset, 1.0, 1e-9);
  EXPECT_EQ(check_sides(0), ports);
  EXPECT_EQ(run("set_port_location -coordinate {0 1.0} nosuch").status, TCL_ERROR);

  // A die too small for the ports: no pin placed, TCL_ERROR, and the I/O placement state
  // cleared.
  ASSERT_EQ(run("initialise_floorplan -corewidth 10 -coreheight 10 -exactcore").status, TCL_OK);
  const Result small = run("io_place");
  EXPECT_EQ(small.status, TCL_ERROR);
  EXPECT_NE(small.out.find("ERROR: Top-Level Pin Placement Failed."), std::string::npos);
  EXPECT_EQ(check_sides(0), 0u);
  EXPECT_TRUE(moduleportspmhash[0].none());
}

// A port is drawn towards the placed cells of its net only in a floorplan of several modules;
// in a single-module floorplan the ports are dealt round the sides whatever is placed. a and b
// reach only g1, placed at (3, 7); c reaches g2, which is not placed.
TEST_F(IoPins, PortsAreDrawnToPlacedCellsOnlyInAFloorplanOfSeveralModules) {
  ASSERT_EQ(load_text("module blk (x, y);\n input x;\n output y;\n INV_X1 g (.A(x), .ZN(y));\nendmodule\n"
                      "module top (a, b, c, o);\n input a, b, c;\n output o;\n wire w, v;\n"
                      " NAND2_X1 g1 (.A1(a), .A2(b), .ZN(w));\n INV_X1 g2 (.A(c), .ZN(v));\n"
                      " blk u (.x(w), .y(o));\nendmodule\n")
                .status,
            TCL_OK);
  struct Pin {
    int side;
    double offset;
  };
  // Places g1 (only) and the pins with the built-in pin parameters; the side and offset per port.
  auto place = [&](bool modules) {
    EXPECT_EQ(run("initialise_floorplan -corewidth 10 -coreheight 10 -exactcore").status, TCL_OK);
    if (modules) {
      EXPECT_EQ(run("toggle_floorplan_module blk").status, TCL_OK);
    }
    EXPECT_EQ(fptreesize() > 2, modules);
    extract_componenthash_connected_components(CC_ALL, 0, 0);
    hashref g1;
    EXPECT_TRUE(design[0].components.find("top/g1", g1));
    design[0].components[g1].x = 3.0;
    design[0].components[g1].y = 7.0;
    (*cccomponenthash[0])[g1].state = CC_PLACED;
    plioparametersexist = plionamesinleffile = 1;  // keep the built-in pin parameters
    EXPECT_EQ(run("io_place").status, TCL_OK);
    std::vector<Pin> pins;
    for (uint64_t p = 0; p < 4; ++p) {
      Pin pin{-1, 0};
      pin.side = find_pin_in_coresides(p, 0, pin.offset);
      pins.push_back(pin);
    }
    return pins;
  };
  const std::vector<Pin> drawn = place(true);
  ASSERT_DOUBLE_EQ(dieareax[0], 10);
  ASSERT_DOUBLE_EQ(dieareay[0], 10);
  // a: the centre (3.01, 7.0) on the pin grid; South at 3.01 is nearest (3.0 against 3.01 West).
  EXPECT_EQ(drawn[0].side, SIDE_SOUTH);
  EXPECT_NEAR(drawn[0].offset, 3.01, 1e-9);
  const plmodule_record& top = plmodule(0, design[0].topmodule);
  EXPECT_NEAR(top.portpinx[0], 3.01, 1e-9);
  EXPECT_NEAR(top.portpiny[0], 10.0, 1e-9);
  EXPECT_EQ(top.portpinside[0], SIDE_SOUTH);
  // b: South's next slot, a pitch away, is 3.14 from the centre; West at 7.0 is 3.01.
  EXPECT_EQ(drawn[1].side, SIDE_WEST);
  EXPECT_NEAR(drawn[1].offset, 7.0, 1e-9);
  // c has no centre: the side with the fewest pins (East before North on a tie).
  EXPECT_EQ(drawn[2].side, SIDE_EAST);
  EXPECT_GE(drawn[3].side, 0);

  const std::vector<Pin> dealt = place(false);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(dealt[p].side, p) << "port " << p << ": West, South, East, North in port order";
    // Each side fills from its middle.
    EXPECT_NEAR(dealt[p].offset, 5.0, 0.15) << "port " << p;
  }
}

TEST_F(IoPins, BigDesignPlacesEveryPort) {
  const std::string big = big_osu018_netlist();
  if (big.empty()) GTEST_SKIP() << "the shared EPFL big netlist is absent";
  use_osu();
  ASSERT_EQ(load_file(big).status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 70 -aspectratio 1").status, TCL_OK);
  // The first run extracts the port lists (without a visit-mark table per thread for a few
  // thousand short walks). Processor time of this thread, so that a busy machine does not decide.
  const double c0 = thread_cpu_seconds();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  EXPECT_LT(thread_cpu_seconds() - c0, cpu_bound(0.5));
  EXPECT_EQ(check_sides(0), 2435u);
  // Again, with the port lists in place: the placement itself.
  const double t0 = thread_cpu_seconds();
  ASSERT_EQ(run("io_place").status, TCL_OK);
  EXPECT_LT(thread_cpu_seconds() - t0, cpu_bound(0.5));
  EXPECT_EQ(check_sides(0), 2435u);
}

}  // namespace
