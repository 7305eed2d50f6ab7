// NLDM arc delay and slew: the lumped form, the effective-capacitance iteration of the pi
// model (its bounds, its shift, its fallbacks) and the output slews caused by one input.
#include "timing/delay/nldm_delay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "delay_session.h"
#include "timing/delay/interpolation.h"

namespace {

// Slew on index_1, load on index_2. INV has all four tables; NORISE no cell_rise; SLOW a slew
// far longer than its delay; FAST slews below 0.01 ns; EXTRAP a transition that falls with the
// input slew, below 0 past a slew of about 0.7 ns.
const char* arc_library = R"(library (arcs) {
  time_unit : "1ns";
  capacitive_load_unit (1, pf);
  lu_table_template (slew_load) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    index_1 ("0.1, 0.3");
    index_2 ("0.01, 0.02, 0.04");
  }
  cell (INV) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "!A";
      timing () { related_pin : "A"; timing_sense : negative_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29"); }
        rise_transition (slew_load) { values ("0.05, 0.09, 0.17", "0.07, 0.11, 0.19"); }
        cell_fall (slew_load) { values ("0.08, 0.12, 0.20", "0.12, 0.16, 0.24"); }
        fall_transition (slew_load) { values ("0.04, 0.08, 0.16", "0.06, 0.10, 0.18"); }
      }
    }
  }
  cell (NORISE) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        rise_transition (slew_load) { values ("0.05, 0.09, 0.17", "0.07, 0.11, 0.19"); }
        cell_fall (slew_load) { values ("0.08, 0.12, 0.20", "0.12, 0.16, 0.24"); }
      }
    }
  }
  cell (SLOW) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_load) { values ("0.01, 0.01, 0.01", "0.01, 0.01, 0.01"); }
        rise_transition (slew_load) { values ("0.5, 0.5, 0.5", "0.5, 0.5, 0.5"); }
      }
    }
  }
  cell (EXTRAP) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29"); }
        rise_transition (slew_load) { values ("0.20, 0.30, 0.50", "0.10, 0.20, 0.40"); }
      }
    }
  }
  cell (FAST) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29"); }
        rise_transition (slew_load) { values ("0.001, 0.001, 0.002", "0.001, 0.001, 0.002"); }
      }
    }
  }
}
)";

class NldmDelay : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    load_liberty_text(arc_library);
    set_thresholds(0.2, 0.5, 0.8);
  }
  struct Arc {
    hashref cell;
    int pin;
  };
  Arc arc(const char* name) {
    const hashref c = libcell(name);
    return {c, libpin(c, "Y")};
  }
  // The edge's lumped delay (slew in `slew`).
  static double lumped(const Arc& a, double inslew, double load, int edge, double* slew = nullptr) {
    double rd = -1, fd = -1, rs = -1, fs = -1;
    const double d =
        get_NLDM_delay_and_slew_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, 0, inslew, load, edge, rd, fd, rs, fs);
    if (slew) *slew = edge == 1 ? rs : fs;
    return d;
  }
  struct Pi {
    double delay = -1, slew = -1, other = -1;  // other: an output of the other edge
    double times[5] = {-1, -1, -1, -1, -1}, volts[5] = {-1, -1, -1, -1, -1};
  };
  static Pi pi(const Arc& a, double inslew, double cnear, double r, double cfar, int edge, int n = 5) {
    Pi p;
    double rd = -1, fd = -1, rs = -1, fs = -1;
    p.delay = get_NLDM_delay_and_slew_pi_ceff(a.cell.bucket, a.cell.slot, a.pin, 0, 0, inslew, cnear, r, cfar, edge,
                                              p.times, p.volts, n, rd, fd, rs, fs);
    p.slew = edge == 1 ? rs : fs;
    p.other = edge == 1 ? fd : rd;
    return p;
  }
};

TEST_F(NldmDelay, LumpedReadsTheEdgeTablesAndWritesOnlyThatEdge) {
  const Arc inv = arc("INV");
  double rd = -1, fd = -1, rs = -1, fs = -1;
  EXPECT_DOUBLE_EQ(get_NLDM_delay_and_slew_lumped(inv.cell.bucket, inv.cell.slot, inv.pin, 0, 0, 0.2, 0.03, 1, rd, fd,
                                                  rs, fs),
                   0.22);
  EXPECT_DOUBLE_EQ(rd, 0.22);
  EXPECT_DOUBLE_EQ(rs, 0.14);
  EXPECT_EQ(fd, -1);  // the fall outputs untouched
  EXPECT_EQ(fs, -1);
  EXPECT_DOUBLE_EQ(get_NLDM_delay_and_slew_lumped(inv.cell.bucket, inv.cell.slot, inv.pin, 0, 0, 0.1, 0.01, 0, rd, fd,
                                                  rs, fs),
                   0.08);
  EXPECT_DOUBLE_EQ(fs, 0.04);
  EXPECT_DOUBLE_EQ(rd, 0.22);
  // Without cell_rise the rise delay is 0 while the rise slew is still read.
  double slew = -1;
  EXPECT_EQ(lumped(arc("NORISE"), 0.1, 0.02, 1, &slew), 0.0);
  EXPECT_DOUBLE_EQ(slew, 0.09);
  // A container that does not exist gives zeros, not a read outside the pin's list.
  EXPECT_EQ(get_NLDM_delay_and_slew_lumped(inv.cell.bucket, inv.cell.slot, inv.pin, 0, 4, 0.1, 0.01, 1, rd, fd, rs, fs),
            0.0);
  EXPECT_EQ(rs, 0.0);
}

TEST_F(NldmDelay, PiModelDelayLiesBetweenTheLumpedDelaysAtNearAndTotal) {
  const Arc inv = arc("INV");
  struct Case {
    double slew, cnear, r, cfar;
    int edge;
  } cases[] = {{0.1, 0.01, 1, 0.02, 1},  {0.1, 0.01, 10, 0.02, 1}, {0.3, 0.005, 5, 0.03, 0},
               {0.2, 0.01, 0.5, 0.01, 0}, {0.15, 0.0, 20, 0.04, 1}, {0.1, 0.02, 100, 0.02, 1}};
  for (const Case& c : cases) {
    const Pi p = pi(inv, c.slew, c.cnear, c.r, c.cfar, c.edge);
    const double low = lumped(inv, c.slew, c.cnear, c.edge), high = lumped(inv, c.slew, c.cnear + c.cfar, c.edge);
    EXPECT_TRUE(std::isfinite(p.delay) && std::isfinite(p.slew)) << c.r;
    EXPECT_GE(p.delay, low - 1e-12) << c.r << " " << c.cfar;
    EXPECT_LE(p.delay, high + 1e-12) << c.r << " " << c.cfar;
    EXPECT_EQ(p.other, -1);
    // The waveform: voltages {0, L, O, U, 1}, time points ascending, t2 the delay.
    const double volts[] = {0, 0.2, 0.5, 0.8, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.volts[i], volts[i]);
    for (int i = 0; i + 1 < 5; ++i) EXPECT_LE(p.times[i], p.times[i + 1]);
    EXPECT_DOUBLE_EQ(p.times[2], p.delay);
    EXPECT_NEAR(p.slew, p.times[3] - p.times[1], 1e-15);
  }
  // A strongly shielding resistance makes the delay fall clearly below the lumped total.
  const Pi shielded = pi(inv, 0.1, 0.01, 100, 0.02, 1);
  EXPECT_LT(shielded.delay, lumped(inv, 0.1, 0.03, 1) - 0.01);
  // Without a far capacitance every effective capacitance is the near one.
  EXPECT_DOUBLE_EQ(pi(inv, 0.2, 0.015, 3, 0, 1).delay, lumped(inv, 0.2, 0.015, 1));
}

TEST_F(NldmDelay, PiModelShiftAndEarlyEnd) {
  // The slew needs longer than the delay to reach the delay threshold: t0 moves to 0 and t4
  // gains the shift twice (constant 2 and the second S kept deliberately).
  const Pi slow = pi(arc("SLOW"), 0.1, 0.01, 1, 0.01, 1);
  const double A = 0.6, s = 0.5, B = s * 0.5 / A, S = B - 0.01;
  EXPECT_NEAR(slow.times[0], 0.0, 1e-15);
  EXPECT_NEAR(slow.times[2], 0.01 + S, 1e-15);
  EXPECT_DOUBLE_EQ(slow.delay, 0.01);
  const double t3 = slow.times[2] + s * 0.3 / A;
  EXPECT_NEAR(slow.times[3], t3, 1e-15);
  EXPECT_NEAR(slow.times[4], t3 + S + s * 1.2 / A, 1e-15);
  // A first slew below 0.01 ns ends at once with the delay at Cnear + Cfar.
  const Arc fast = arc("FAST");
  EXPECT_DOUBLE_EQ(pi(fast, 0.1, 0.01, 50, 0.02, 1).delay, lumped(fast, 0.1, 0.03, 1));
}

TEST_F(NldmDelay, PiModelRefusesAndFallsBack) {
  const Arc inv = arc("INV");
  // Not five points: nothing written, 0 returned.
  const Pi refused = pi(inv, 0.1, 0.01, 1, 0.02, 1, 4);
  EXPECT_EQ(refused.delay, 0);
  EXPECT_EQ(refused.slew, -1);
  EXPECT_EQ(refused.times[0], -1);
  double rd = -1, fd = -1, rs = -1, fs = -1, volts[5];
  EXPECT_EQ(get_NLDM_delay_and_slew_pi_ceff(inv.cell.bucket, inv.cell.slot, inv.pin, 0, 0, 0.1, 0.01, 1, 0.02, 1,
                                            nullptr, volts, 5, rd, fd, rs, fs),
            0);
  EXPECT_EQ(rd, -1);
  // Thresholds not set (all 0): no region to iterate on, the lumped form at the whole load.
  set_thresholds(0, 0, 0);
  const Pi unset = pi(inv, 0.1, 0.01, 10, 0.02, 1);
  double slew = 0;
  EXPECT_DOUBLE_EQ(unset.delay, lumped(inv, 0.1, 0.03, 1, &slew));
  EXPECT_DOUBLE_EQ(unset.slew, slew);
  for (double t : unset.times) EXPECT_TRUE(std::isfinite(t));
  // Nonsense loads never leave a value that is not a number.
  set_thresholds(0.2, 0.5, 0.8);
  for (double cfar : {double(NAN), double(INFINITY), -1e30}) {
    const Pi bad = pi(inv, 0.1, 0.01, -5, cfar, 0);
    EXPECT_TRUE(std::isfinite(bad.delay)) << cfar;
    EXPECT_TRUE(std::isfinite(bad.slew)) << cfar;
  }
}

// An input slew far past the table's last index: the extrapolated transition is below 0, so no
// ramp has regions to weigh the far capacitance with. The delay is the lumped one at the whole
// load (as lumpedRC gives it) and the waveform a step at the delay, not a ramp running backwards
// (whose iteration swung to delays of -1e10 ns on a placed design's large nets).
TEST_F(NldmDelay, PiModelTakesTheWholeLoadWhenTheTableSlewIsNotPositive) {
  const Arc extrap = arc("EXTRAP");
  struct Case {
    double slew, cnear, r, cfar;
  } cases[] = {{2.0, 0.005, 0.3, 0.035}, {5.0, 0.01, 1, 0.03}, {10.0, 0.001, 0.5, 0.04}};
  for (const Case& c : cases) {
    double slew = 0;
    const double whole = lumped(extrap, c.slew, c.cnear + c.cfar, 1, &slew);
    ASSERT_LT(slew, 0.0) << c.slew;  // the fixture: the table's own transition is below 0
    const Pi p = pi(extrap, c.slew, c.cnear, c.r, c.cfar, 1);
    EXPECT_DOUBLE_EQ(p.delay, whole) << c.slew;
    EXPECT_DOUBLE_EQ(p.slew, slew) << c.slew;
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(p.times[i], p.delay) << c.slew << " " << i;
  }
}

// Both edges in one call: each edge read at its own slew and load, a missing table or arc as 0,
// exactly what the two one-edge calls give.
TEST_F(NldmDelay, BothEdgesAtOnceMatchTheOneEdgeReads) {
  struct Case {
    const char* cell;
    int container;
    double riseslew, riseload, fallslew, fallload;
  };
  const Case cases[] = {
      {"INV", 0, 0.2, 0.03, 0.1, 0.01},     // inside the table, each edge elsewhere
      {"INV", 0, 0.05, 0.05, 0.35, 0.005},  // both edges beyond the ends
      {"NORISE", 0, 0.2, 0.03, 0.25, 0.015},  // no cell_rise, no fall_transition
      {"INV", 3, 0.2, 0.03, 0.1, 0.01},     // no such arc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cell) + " container " + std::to_string(c.container));
    const Arc a = arc(c.cell);
    double rd = -1, fd = -1, rs = -1, fs = -1;
    get_NLDM_delay_and_slew_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, c.container, c.riseslew, c.riseload, 1, rd,
                                   fd, rs, fs);
    get_NLDM_delay_and_slew_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, c.container, c.fallslew, c.fallload, 0, rd,
                                   fd, rs, fs);
    double brd = -1, bfd = -1, brs = -1, bfs = -1;
    get_NLDM_delays_and_slews_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, c.container, c.riseslew, c.riseload,
                                     c.fallslew, c.fallload, brd, bfd, brs, bfs);
    EXPECT_EQ(brd, rd);
    EXPECT_EQ(bfd, fd);
    EXPECT_EQ(brs, rs);
    EXPECT_EQ(bfs, fs);
  }
  // The INV values themselves, so that a read of the wrong edge's tables shows.
  const Arc inv = arc("INV");
  double rd = -1, fd = -1, rs = -1, fs = -1;
  get_NLDM_delays_and_slews_lumped(inv.cell.bucket, inv.cell.slot, inv.pin, 0, 0, 0.2, 0.03, 0.1, 0.01, rd, fd, rs, fs);
  EXPECT_DOUBLE_EQ(rd, 0.22);
  EXPECT_DOUBLE_EQ(rs, 0.14);
  EXPECT_DOUBLE_EQ(fd, 0.08);
  EXPECT_DOUBLE_EQ(fs, 0.04);
}

// Timing groups whose delay and transition tables an edge may or may not read at one bracketing:
// SAME both edges on the template's axes; LOADFIRST the load on index_1; OWNAXIS rise_transition
// on an index_2 of its own, cell_fall on an index_1 of its own; TWICE cell_rise given twice (the
// second one counts); ONEVAR one-variable tables over the slew; SCALAR a template of no axes.
const char* shape_library = R"(library (shapes) {
  time_unit : "1ns";
  capacitive_load_unit (1, pf);
  lu_table_template (slew_load) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    index_1 ("0.1, 0.3, 0.6");
    index_2 ("0.01, 0.02, 0.04");
  }
  lu_table_template (load_slew) {
    variable_1 : total_output_net_capacitance;
    variable_2 : input_net_transition;
    index_1 ("0.01, 0.02, 0.04");
    index_2 ("0.1, 0.3, 0.6");
  }
  lu_table_template (slew_only) {
    variable_1 : input_net_transition;
    index_1 ("0.1, 0.3, 0.6");
  }
  cell (SAME) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "!A";
      timing () { related_pin : "A"; timing_sense : negative_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29", "0.20, 0.26, 0.37"); }
        rise_transition (slew_load) { values ("0.05, 0.09, 0.17", "0.07, 0.11, 0.19", "0.12, 0.12, 0.26"); }
        cell_fall (slew_load) { values ("0.08, 0.12, 0.20", "0.12, 0.16, 0.24", "0.17, 0.22, 0.31"); }
        fall_transition (slew_load) { values ("0.04, 0.08, 0.16", "0.06, 0.10, 0.18", "0.10, 0.15, 0.23"); }
      }
    }
  }
  cell (LOADFIRST) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "!A";
      timing () { related_pin : "A"; timing_sense : negative_unate;
        cell_rise (load_slew) { values ("0.10, 0.14, 0.20", "0.15, 0.19, 0.26", "0.25, 0.29, 0.37"); }
        rise_transition (load_slew) { values ("0.05, 0.07, 0.12", "0.09, 0.11, 0.12", "0.17, 0.19, 0.26"); }
        cell_fall (load_slew) { values ("0.08, 0.12, 0.17", "0.12, 0.16, 0.22", "0.20, 0.24, 0.31"); }
        fall_transition (load_slew) { values ("0.04, 0.06, 0.10", "0.08, 0.10, 0.15", "0.16, 0.18, 0.23"); }
      }
    }
  }
  cell (OWNAXIS) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "!A";
      timing () { related_pin : "A"; timing_sense : negative_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29", "0.20, 0.26, 0.37"); }
        rise_transition (slew_load) { index_1 ("0.1, 0.3, 0.6"); index_2 ("0.01, 0.03, 0.05");
          values ("0.05, 0.09, 0.17", "0.07, 0.11, 0.19", "0.12, 0.12, 0.26"); }
        cell_fall (slew_load) { index_1 ("0.2, 0.4, 0.8"); index_2 ("0.01, 0.02, 0.04");
          values ("0.08, 0.12, 0.20", "0.12, 0.16, 0.24", "0.17, 0.22, 0.31"); }
        fall_transition (slew_load) { values ("0.04, 0.08, 0.16", "0.06, 0.10, 0.18", "0.10, 0.15, 0.23"); }
      }
    }
  }
  cell (LOADS) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "!A";
      timing () { related_pin : "A"; timing_sense : negative_unate;
        cell_rise (slew_load) { index_2 ("0.2, 0.4, 0.8"); values ("1, 2, 3", "5, 6, 7", "9, 10, 11"); }
        rise_transition (slew_load) { index_2 ("0.2, 0.4, 0.8"); index_1 ("1, 3, 5");
          values ("1, 2, 3", "5, 6, 7", "9, 10, 11"); }
        cell_fall (slew_load) { values ("0.08, 0.12, 0.20", "0.12, 0.16, 0.24", "0.17, 0.22, 0.31"); }
        fall_transition (slew_load) { values ("0.04, 0.08, 0.16", "0.06, 0.10, 0.18", "0.10, 0.15, 0.23"); }
      }
    }
  }
  cell (TWICE) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_load) { values ("0.10, 0.15, 0.25", "0.14, 0.19, 0.29", "0.20, 0.26, 0.37"); }
        rise_transition (slew_load) { values ("0.05, 0.09, 0.17", "0.07, 0.11, 0.19", "0.12, 0.12, 0.26"); }
        cell_rise (slew_load) { values ("0.30, 0.35, 0.45", "0.34, 0.39, 0.49", "0.40, 0.46, 0.57"); }
      }
    }
  }
  cell (ONEVAR) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (slew_only) { values ("0.10, 0.14, 0.20"); }
        rise_transition (slew_only) { values ("0.05, 0.07, 0.12"); }
        cell_fall (slew_only) { values ("0.08, 0.12, 0.17"); }
        fall_transition (slew_only) { values ("0.04, 0.06, 0.10"); }
      }
    }
  }
  cell (SCALAR) {
    pin (A) { direction : input; capacitance : 0.002; }
    pin (Y) { direction : output; function : "A";
      timing () { related_pin : "A"; timing_sense : positive_unate;
        cell_rise (scalar) { values ("0.11"); }
        rise_transition (scalar) { values ("0.06"); }
      }
    }
  }
}
)";

// Both edges at once against each table read on its own (get_LUT_delay, the last table of each
// name), bit for bit: at axis points, between them, beyond both ends, rise and fall apart.
// A table may give its own points for any of its template's variables. LOADS: an index_2 alone
// (other loads than its template's) is the load axis, index_1 kept from the template; index_2
// then index_1 each serve the variable they name. An index group past the template's variables
// is refused.
TEST_F(NldmDelay, AnIndexGroupServesTheVariableItNames) {
  load_liberty_text(shape_library);
  const Arc a = arc("LOADS");
  double slew = -1;
  // cell_rise: slew 0.1 (the template's first row), load 0.4 (its own second point) -> 2; at
  // slew 0.2 and load 0.6, halfway between rows and columns: (2.5 + 6.5) / 2.
  EXPECT_DOUBLE_EQ(lumped(a, 0.1, 0.4, 1, &slew), 2.0);
  EXPECT_DOUBLE_EQ(lumped(a, 0.2, 0.6, 1), 4.5);
  // rise_transition has both of its own, index_2 given first: slew 3 (row 1), load 0.8 -> 7.
  lumped(a, 3.0, 0.8, 1, &slew);
  EXPECT_DOUBLE_EQ(slew, 7.0);
  // The fall tables keep the template's axes.
  EXPECT_DOUBLE_EQ(lumped(a, 0.3, 0.02, 0), 0.16);

  std::string bad = shape_library;
  const std::string from = "cell_rise (slew_load) { index_2";
  bad.replace(bad.find(from), from.size(), "cell_rise (slew_load) { index_3 (\"1, 2, 3\"); index_2");
  clear_design_and_library();
  const std::string file = scratch_.file("bad.lib");
  write_file(file, bad);
  const Result r = run("load_lib {{" + file + "}}");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_NE(r.out.find("has more index groups than its template slew_load!"), std::string::npos) << r.out;
}

TEST_F(NldmDelay, BothEdgesMatchEachTableReadOnItsOwn) {
  load_liberty_text(shape_library);
  const double points[][4] = {
      // rise slew, rise load, fall slew, fall load
      {0.2, 0.03, 0.45, 0.015}, {0.1, 0.01, 0.6, 0.04},   {0.3, 0.02, 0.3, 0.02},
      {0.05, 0.005, 0.9, 0.08}, {0.45, 0.035, 0.12, 0.011}, {0.6, 0.04, 0.0, 0.0},
  };
  for (const char* name : {"SAME", "LOADFIRST", "OWNAXIS", "LOADS", "TWICE", "ONEVAR", "SCALAR"}) {
    const Arc a = arc(name);
    const timinghash_pin_record* p = timing_pin(a.cell.bucket, a.cell.slot, 0, a.pin);
    ASSERT_NE(p, nullptr) << name;
    ASSERT_EQ(p->containercount(), 1) << name;
    const timinghash_arccontainer_record& c = p->containers[0];
    for (const auto& x : points) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(x[0]) + ", " + std::to_string(x[1]) + " / " +
                   std::to_string(x[2]) + ", " + std::to_string(x[3]));
      // The reference: each name's last table, read at its edge's slew and load.
      double want[4] = {0.0, 0.0, 0.0, 0.0};  // rise delay, rise slew, fall delay, fall slew
      const char* names[4] = {"cell_rise", "rise_transition", "cell_fall", "fall_transition"};
      for (int t = 0; t < c.arccount(); ++t)
        for (int k = 0; k < 4; ++k)
          if (c.arcnames[size_t(t)] == names[k]) {
            const bool rise = k < 2;
            want[k] = get_LUT_delay(a.cell.bucket, a.cell.slot, 0, a.pin, 0, t, rise ? x[0] : x[2], rise ? x[1] : x[3]);
          }
      double rd = -1, fd = -1, rs = -1, fs = -1;
      get_NLDM_delays_and_slews_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, 0, x[0], x[1], x[2], x[3], rd, fd, rs, fs);
      EXPECT_EQ(rd, want[0]);
      EXPECT_EQ(rs, want[1]);
      EXPECT_EQ(fd, want[2]);
      EXPECT_EQ(fs, want[3]);
      // From the group at hand, as the output annotation reads it.
      double gd[4] = {-1, -1, -1, -1};
      NLDM_delays_and_slews_lumped(c, x[0], x[1], x[2], x[3], gd[0], gd[2], gd[1], gd[3]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(gd[k], want[k]) << names[k];
      double one[4] = {-1, -1, -1, -1};
      get_NLDM_delay_and_slew_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, 0, x[0], x[1], 1, one[0], one[2], one[1],
                                     one[3]);
      get_NLDM_delay_and_slew_lumped(a.cell.bucket, a.cell.slot, a.pin, 0, 0, x[2], x[3], 0, one[0], one[2], one[1],
                                     one[3]);
      for (int k = 0; k < 4; ++k) EXPECT_EQ(one[k], want[k]) << names[k];
    }
  }
  // The values themselves where the tables part: OWNAXIS's rise transition on its own index_2
  // (0.03 is its second point, 0.11 in the second row), TWICE's second cell_rise.
  double rd = -1, fd = -1, rs = -1, fs = -1;
  const Arc own = arc("OWNAXIS");
  get_NLDM_delays_and_slews_lumped(own.cell.bucket, own.cell.slot, own.pin, 0, 0, 0.3, 0.03, 0.4, 0.02, rd, fd, rs, fs);
  EXPECT_DOUBLE_EQ(rs, 0.11);
  EXPECT_DOUBLE_EQ(rd, 0.24);
  EXPECT_DOUBLE_EQ(fd, 0.16);
  const Arc twice = arc("TWICE");
  get_NLDM_delays_and_slews_lumped(twice.cell.bucket, twice.cell.slot, twice.pin, 0, 0, 0.1, 0.01, 0.1, 0.01, rd, fd,
                                   rs, fs);
  EXPECT_DOUBLE_EQ(rd, 0.30);
  EXPECT_DOUBLE_EQ(rs, 0.05);
}

}  // namespace
