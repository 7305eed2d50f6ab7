// Equivalent pull-down and pull-up resistances of drivers from the CCS vectors of the
// characterised OSU 0.18 um library. At the library's first load and slew no interpolation
// applies: the result is the first vector's |(Vend + VDD) / Iend| (pull-down) or
// |(VDD - Vend) / Iend| (pull-up), Vend the current integrated over the load up to the
// second-last sample, Iend the last sample; the values below were computed by hand from the
// vectors' text (the largest over the pin's timing groups).
#include <gtest/gtest.h>

#include "../delay/delay_session.h"
#include "timing/interconnect/simulation/driver_resistance.h"

namespace {

const std::string kCcsLib = TALVO_SOURCE_DIR "/tests/data/ccs/osu018_ccs.lib";

class DriverResistance : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    clear_design_and_library();
    const Result r = run("load_lib {{" + kCcsLib + "}}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
};

TEST_F(DriverResistance, FromTheFirstVectorsOfInverterAndNand) {
  struct Case {
    const char* cell;
    const char* pin;
    double pulldown, pullup;  // kOhm
  } cases[] = {{"INVX1", "Y", 390.9417351648615, 612.1135379172017},
               {"NAND2X1", "Y", 553.893361985968, 1183.916371270806}};
  for (const Case& c : cases) {
    const hashref cell = libcell(c.cell);
    const int pin = libpin(cell, c.pin);
    ASSERT_GE(pin, 0) << c.cell;
    int arc = -1;
    EXPECT_NEAR(get_cell_equivalent_pulldown_resistance(cell.bucket, cell.slot, 0, pin, 0, &arc, 0.005), c.pulldown,
                1e-6 * c.pulldown)
        << c.cell;
    EXPECT_GE(arc, 0);
    EXPECT_NEAR(get_cell_equivalent_pullup_resistance(cell.bucket, cell.slot, 0, pin, 0, nullptr, 0.005), c.pullup,
                1e-6 * c.pullup)
        << c.cell;
    // No such corner, or an input pin: no resistance.
    EXPECT_EQ(get_cell_equivalent_pullup_resistance(cell.bucket, cell.slot, int(libcornerscount), pin, 0, nullptr, 0.005), 0.0);
    EXPECT_EQ(get_cell_equivalent_pulldown_resistance(cell.bucket, cell.slot, 0, libpin(cell, "A"), 0, nullptr, 0.005), 0.0);
  }
  // Between two loads of a slew run the resistance lies between the two vectors' values.
  const hashref inv = libcell("INVX1");
  const int y = libpin(inv, "Y");
  const double r1 = get_cell_equivalent_pulldown_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, 0.005);
  const double r2 = get_cell_equivalent_pulldown_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, 0.01);
  const double mid = get_cell_equivalent_pulldown_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, 0.0075);
  EXPECT_NEAR(mid, (r1 + r2) / 2, 1e-9 * r1);
}

}  // namespace
