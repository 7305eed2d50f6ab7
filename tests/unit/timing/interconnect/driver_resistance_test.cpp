// Equivalent pull-down and pull-up resistances of drivers from the CCS vectors of the
// characterised OSU 0.18 um library. At the library's first load and slew no interpolation
// applies: the result is the first vector's least-squares slope of the voltage left across the
// driver (VDD less the current integrated over the load) against the current, over the samples
// within 5 % of VDD from the rail; the values below were computed by hand from the vectors' text
// (the largest over the pin's timing groups). ngspice gives the INVX1 transistors of the same
// model card 0.74 kOhm (n) and 1.05 kOhm (p) in their linear region.
#include <gtest/gtest.h>

#include <regex>

#include "../delay/delay_session.h"
#include "../../test_files.h"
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
  } cases[] = {{"INVX1", "Y", 1.000853049505628, 1.566565996340772},
               {"NAND2X1", "Y", 1.42202113485198, 1.90276521478262}};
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

// At loads well above the cell's own output capacitance nearly all of the transistor's current
// flows into the load, and the result is the transistor's linear-region resistance. The ratio
// of voltage to current at the last sample alone came out 20 % to 75 % high here: the few
// millivolts left there are no more than the trapezoids' error in the integrated voltage.
TEST_F(DriverResistance, LargeLoadsGiveTheTransistorsOnResistance) {
  const hashref inv = libcell("INVX1");
  const int y = libpin(inv, "Y");
  for (const double load : {0.05, 0.1}) {
    EXPECT_NEAR(get_cell_equivalent_pulldown_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, load), 0.74,
                0.1 * 0.74)
        << load;
    EXPECT_NEAR(get_cell_equivalent_pullup_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, load), 1.05, 0.1 * 1.05)
        << load;
  }
}

// The current sign convention of a library must not matter: the same vectors with every
// current negated (as a characteriser measuring into the cell writes them) give the same
// resistances, where a signed sum would leave 2 VDD across the driver.
TEST_F(DriverResistance, IndependentOfTheCurrentSign) {
  const hashref inv = libcell("INVX1");
  const int y = libpin(inv, "Y");
  const double down = get_cell_equivalent_pulldown_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, 0.01);
  const double up = get_cell_equivalent_pullup_resistance(inv.bucket, inv.slot, 0, y, 0, nullptr, 0.01);
  ASSERT_GT(down, 0.0);
  ASSERT_GT(up, 0.0);
  EXPECT_LT(down, 5.0);
  EXPECT_LT(up, 5.0);

  ScratchDir dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string text = read_file(kCcsLib);
  std::string flipped;
  const std::regex values(R"((\s*values \(")([^"]*)("\);))");
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, values)) {
      std::string list, item;
      std::istringstream items(m[2].str());
      while (std::getline(items, item, ',')) {
        const size_t at = item.find_first_not_of(' ');
        item = item.substr(at);
        list += (list.empty() ? "" : ", ") + (item[0] == '-' ? item.substr(1) : "-" + item);
      }
      line = m[1].str() + list + m[3].str();
    }
    flipped += line + "\n";
  }
  ASSERT_NE(flipped, text);
  write_file(dir.file("flipped.lib"), flipped);
  clear_design_and_library();
  const Result r = run("load_lib {{" + dir.file("flipped.lib") + "}}");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const hashref inv2 = libcell("INVX1");
  EXPECT_NEAR(get_cell_equivalent_pulldown_resistance(inv2.bucket, inv2.slot, 0, y, 0, nullptr, 0.01), down,
              1e-9 * down);
  EXPECT_NEAR(get_cell_equivalent_pullup_resistance(inv2.bucket, inv2.slot, 0, y, 0, nullptr, 0.01), up, 1e-9 * up);
}

}  // namespace
