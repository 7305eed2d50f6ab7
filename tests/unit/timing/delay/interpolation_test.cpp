// Table interpolation and the lookup-table accessors: hand values, the
// bracketing rule at and beyond the axis ends, both axis orders of delay and
// constraint tables, real library tables.
#include "timing/delay/interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../command_session.h"
#include "../../test_files.h"
#include "netlist/tables/library_tables.h"
#include "timing/library/liberty_loader.h"
#include "timing/library/timing_library.h"

namespace {

TEST(Interpolation, OneDimensionalInsideAndBeyondTheAxis) {
  const double axis[] = {1, 2, 4};
  const double values[] = {10, 20, 40};
  struct Case {
    double x, expected;
  } cases[] = {{3, 30}, {2, 20}, {1, 10}, {0, 0}, {6, 60}, {1.5, 15}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(interpolation1D(values, axis, 3, c.x), c.expected) << c.x;
  // Equal neighbours give that value exactly, also when extrapolating.
  const double flat[] = {7.25, 7.25, 9};
  EXPECT_EQ(interpolation1D(flat, axis, 3, -100), 7.25);
  EXPECT_EQ(interpolation1D(flat, axis, 3, 1.7), 7.25);
  // A single point contributes its value.
  EXPECT_EQ(interpolation1D(values, axis, 1, 3.5), 10);
}

TEST(Interpolation, FindIndicesBracketingRule) {
  const double axis[] = {1, 2, 4, 8};
  struct Case {
    double x;
    int result, lo, hi;
  } cases[] = {{0.5, -1, 0, 1}, {1, 0, 0, 1}, {1.5, 0, 0, 1}, {2, 0, 0, 1}, {3, 1, 1, 2}, {8, 2, 2, 3}, {9, -1, 2, 3}};
  for (const Case& c : cases) {
    int lo = -7, hi = -7;
    EXPECT_EQ(find_indices(axis, 4, &lo, &hi, c.x), c.result) << c.x;
    EXPECT_EQ(lo, c.lo) << c.x;
    EXPECT_EQ(hi, c.hi) << c.x;
  }
  // A single point brackets nothing.
  int lo = -7, hi = -7;
  EXPECT_EQ(find_indices(axis, 1, &lo, &hi, 1), -1);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);
}

TEST(Interpolation, TwoDimensionalGridEdgesAndInterior) {
  // 2 rows (y) of 3 columns (x).
  const double xaxis[] = {0, 1, 2}, yaxis[] = {0, 10};
  const double v[] = {0, 1, 2, 10, 11, 12};
  EXPECT_EQ(interpolation2D(v, xaxis, 3, yaxis, 2, 1, 10), 11);  // a grid point
  EXPECT_DOUBLE_EQ(interpolation2D(v, xaxis, 3, yaxis, 2, 0.5, 0),
                   0.5);  // along x only
  EXPECT_DOUBLE_EQ(interpolation2D(v, xaxis, 3, yaxis, 2, 2, 5),
                   7);  // along y only
  EXPECT_DOUBLE_EQ(interpolation2D(v, xaxis, 3, yaxis, 2, 1.5, 2.5), 4);
  EXPECT_DOUBLE_EQ(interpolation2D(v, xaxis, 3, yaxis, 2, 3, 20),
                   23);  // beyond both ends
  EXPECT_DOUBLE_EQ(bilinear_interpolation(0, 1, 0.5, 0, 10, 5, 0, 1, 10, 11), 5.5);
}

TEST(Interpolation, TimepointVariantsOrderTheirValues) {
  EXPECT_DOUBLE_EQ(linear_interpolation(0, 1, 0.25, 8, 4), 7);
  EXPECT_DOUBLE_EQ(linear_interpolation_timepoints(0, 1, 0.25, 8, 4), 5);
  // Each of the three steps orders its pair: 5 along x, then (0, 5) along y.
  EXPECT_DOUBLE_EQ(bilinear_interpolation_timepoints(0, 1, 0.25, 0, 1, 0, 8, 4, 0, 0), 0);
  EXPECT_DOUBLE_EQ(bilinear_interpolation_timepoints(0, 1, 0.25, 0, 1, 0.5, 8, 4, 0, 0), 2.5);
}

TEST(Interpolation, PiecewiseLinearListsAndSpiceNumbers) {
  const double xs[] = {0, 1, 1, 3}, ys[] = {0, 10, 20, 40};
  EXPECT_EQ(list_linear_interpolation(xs, ys, 1, 0.5), 0);
  EXPECT_DOUBLE_EQ(list_linear_interpolation(xs, ys, 4, 0.5), 5);
  // At the inner point 1 the last matching segment (the one starting there) is
  // used.
  EXPECT_DOUBLE_EQ(list_linear_interpolation(xs, ys, 4, 1), 20);
  EXPECT_DOUBLE_EQ(list_linear_interpolation(xs, ys, 4, 5), 60);
  EXPECT_DOUBLE_EQ(list_linear_interpolation(xs, ys, 4, -1), -10);

  struct Case {
    const char* text;
    double value;
  } cases[] = {{"5", 5},  {"5f", 5e-15},    {"1meg", 1},    {"", 0},      {"10p", 1e-11}, {"3M", 3e6}, {"10k", 10},
               {"2G", 2}, {"2.5n", 2.5e-9}, {"1e-9", 1e-9}, {"4m", 4e-3}, {"7u", 7e-6},   {"2K", 2000}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(spice_string_value_to_double(c.text), c.value) << c.text;
}

// A cell whose delay table has the slew first and its transposed twin with the
// load first, and constraint tables with either slew first.
const char* twin_library = R"(library (twins) {
  time_unit : "1ns";
  capacitive_load_unit (1, pf);
  lu_table_template (slew_load) {
    variable_1 : input_net_transition;
    variable_2 : total_output_net_capacitance;
    index_1 ("0.1, 0.3");
    index_2 ("0.01, 0.02, 0.04");
  }
  lu_table_template (load_slew) {
    variable_1 : total_output_net_capacitance;
    variable_2 : input_net_transition;
    index_1 ("0.01, 0.02, 0.04");
    index_2 ("0.1, 0.3");
  }
  lu_table_template (related_constrained) {
    variable_1 : related_pin_transition;
    variable_2 : constrained_pin_transition;
    index_1 ("0.1, 0.3");
    index_2 ("0.1, 0.2");
  }
  lu_table_template (constrained_related) {
    variable_1 : constrained_pin_transition;
    variable_2 : related_pin_transition;
    index_1 ("0.1, 0.3");
    index_2 ("0.1, 0.2");
  }
  lu_table_template (slew_only) {
    variable_1 : input_net_transition;
    index_1 ("0.1, 0.3");
  }
  cell (A) {
    pin (I) { direction : input; capacitance : 0.001; }
    pin (Z) { direction : output; function : "I";
      timing () { related_pin : "I";
        cell_rise (slew_load) { values ("1, 2, 4", "3, 4, 6"); }
        cell_fall (slew_only) { values ("1, 5"); }
      }
    }
  }
  cell (B) {
    pin (I) { direction : input; capacitance : 0.001; }
    pin (Z) { direction : output; function : "I";
      timing () { related_pin : "I";
        cell_rise (load_slew) { values ("1, 3", "2, 4", "4, 6"); }
      }
    }
  }
  cell (F) {
    pin (CK) { direction : input; clock : true; capacitance : 0.001; }
    pin (D) { direction : input; capacitance : 0.001;
      timing () { related_pin : "CK"; timing_type : setup_rising;
        rise_constraint (related_constrained) { values ("1, 5", "3, 9"); }
        fall_constraint (constrained_related) { values ("1, 5", "3, 9"); }
      }
    }
  }
}
)";

class LookupTables : public CommandSession {
 protected:
  void SetUp() override {
    clear();
    CommandSession::SetUp();
  }
  void TearDown() override {
    CommandSession::TearDown();
    clear();
  }
  static void clear() {
    clear_liberty_library_data();
    library.clear();
  }
  static hashref cell(const char* name) {
    hashref_out r;
    EXPECT_EQ(get_libhash_indices(name, &r.bucket, &r.slot), 1) << name;
    return r;
  }
  int run(const std::string& cmd) { return Tcl_Eval(interp_, cmd.c_str()); }
  ScratchDir dir_;
};

TEST_F(LookupTables, BothAxisOrdersOfDelayAndConstraintTables) {
  write_file(dir_.file("twins.lib"), twin_library);
  ASSERT_EQ(run("load_lib {{" + dir_.file("twins.lib") + "}}"), TCL_OK);
  const hashref a = cell("A"), b = cell("B"), f = cell("F");
  const int za = find_libhashpin(a.bucket, a.slot, "Z"), zb = find_libhashpin(b.bucket, b.slot, "Z");
  const int d = find_libhashpin(f.bucket, f.slot, "D");
  struct Point {
    double slew, load;
  } points[] = {{0.1, 0.01}, {0.2, 0.015}, {0.3, 0.04}, {0.05, 0.005}, {0.5, 0.08}, {0.25, 0.03}};
  for (const Point& p : points) {
    const double va = get_LUT_delay(a.bucket, a.slot, 0, za, 0, 0, p.slew, p.load);
    const double vb = get_LUT_delay(b.bucket, b.slot, 0, zb, 0, 0, p.slew, p.load);
    EXPECT_DOUBLE_EQ(va, vb) << p.slew << " " << p.load;
  }
  EXPECT_DOUBLE_EQ(get_LUT_delay(a.bucket, a.slot, 0, za, 0, 0, 0.2, 0.03), 4);
  // The one-variable table is read along its slew axis.
  EXPECT_DOUBLE_EQ(get_LUT_delay(a.bucket, a.slot, 0, za, 0, 1, 0.2, 123), 3);
  // Related pin slew first, then constrained pin slew first: the roles swap.
  EXPECT_DOUBLE_EQ(get_LUT_constraint(f.bucket, f.slot, 0, d, 0, 0, 0.3, 0.1), 3);
  EXPECT_DOUBLE_EQ(get_LUT_constraint(f.bucket, f.slot, 0, d, 0, 1, 0.3, 0.1),
                   9);  // 0.3 extrapolated on index_2
  EXPECT_DOUBLE_EQ(get_LUT_constraint(f.bucket, f.slot, 0, d, 0, 1, 0.1, 0.3), 3);
  // Out-of-range indices answer 0 instead of reading past the tables.
  EXPECT_EQ(get_LUT_delay(a.bucket, a.slot, 0, za, 5, 0, 0.2, 0.03), 0);
  EXPECT_EQ(get_LUT_delay(a.bucket, a.slot, 0, za, 0, 9, 0.2, 0.03), 0);
  EXPECT_EQ(get_LUT_delay(a.bucket, a.slot, 3, za, 0, 0, 0.2, 0.03), 0);
}

TEST_F(LookupTables, RealTablesOfTwoLibraries) {
  const std::string data = std::string(TALVO_SOURCE_DIR) + "/tests/data/";
  // OSU 0.18 um: the load on index_1 (rows), the slew on index_2; ns and pF.
  ASSERT_EQ(run("load_lib {{" + data + "osu/osu018_stdcells.lib}}"), TCL_OK);
  const hashref inv = cell("INVX1");
  const int y = find_libhashpin(inv.bucket, inv.slot, "Y");
  int container = -1, arc = -1;
  find_tarc(inv.bucket, inv.slot, 0, y, "cell_rise", 0, "A", &container, &arc);
  ASSERT_GE(container, 0);
  ASSERT_GE(arc, 0);
  EXPECT_DOUBLE_EQ(get_LUT_delay(inv.bucket, inv.slot, 0, y, container, arc, 0.18, 0.0125), 0.083003);
  EXPECT_NEAR(get_LUT_delay(inv.bucket, inv.slot, 0, y, container, arc, 0.3, 0.0125), 0.1010155, 1e-12);
  EXPECT_NEAR(get_LUT_delay(inv.bucket, inv.slot, 0, y, container, arc, 0.3, 0.01875), 0.1192725, 1e-12);
  clear();
  // TAU 2015 Late: the slew on index_1, ps and fF in the file, ns and pF
  // stored.
  ASSERT_EQ(run("load_lib {{" + data + "tau2015/c17_Late.lib}}"), TCL_OK);
  const hashref nand = cell("NAND2_X4");
  const int zn = find_libhashpin(nand.bucket, nand.slot, "ZN");
  find_tarc(nand.bucket, nand.slot, 0, zn, "cell_rise", 0, "A1", &container, &arc);
  ASSERT_GE(container, 0);
  ASSERT_GE(arc, 0);
  EXPECT_NEAR(get_LUT_delay(nand.bucket, nand.slot, 0, zn, container, arc, 0.030, 0.005), 0.004340, 1e-12);
  EXPECT_NEAR(get_LUT_delay(nand.bucket, nand.slot, 0, zn, container, arc, 0.040, 0.0075), 0.004949, 1e-12);
}

// Ten points of a real table of each library against values computed by hand (bilinear
// interpolation between the bracketing grid points, extrapolated with the end segments).
TEST_F(LookupTables, RealTablesAgainstHandValues) {
  const std::string data = std::string(TALVO_SOURCE_DIR) + "/tests/data/";
  struct Point {
    double slew, load, expected;
  };
  struct Library {
    std::string file, cell, pin, related;
    std::vector<Point> points;
  } libraries[] = {
      // OSU 0.18 um INVX1 cell_rise: load rows 0.005 .. 0.15 pF, slew columns 0.06 .. 1.2 ns.
      {"osu/osu018_stdcells.lib",
       "INVX1",
       "Y",
       "A",
       {{0.06, 0.005, 0.037639},                // a grid corner
        {0.1, 0.01, 0.056500222222222223},      // inside a cell
        {0.3, 0.02, 0.1229239},                 //
        {0.5, 0.05, 0.24022983333333334},       //
        {0.9, 0.1, 0.45063483333333337},        //
        {1.2, 0.15, 0.653064},                  // the far corner
        {0.03, 0.002, 0.027964249999999996},    // below both axes
        {1.5, 0.2, 0.88916983333333333},        // beyond both axes
        {0.18, 0.0125, 0.083003},               // an inner grid point
        {0.6, 0.03, 0.20518439999999999}}},     // on a slew grid line
      // TAU 2015 Late NAND2_X4 cell_rise from A1: slew rows 5 .. 350 ps, load columns 1 .. 200 fF.
      {"tau2015/c17_Late.lib",
       "NAND2_X4",
       "ZN",
       "A1",
       {{0.005, 0.001, 0.003122},
        {0.01, 0.002, 0.0033985999999999999},
        {0.04, 0.0075, 0.0049489999999999994},
        {0.1, 0.012, 0.006566},
        {0.17, 0.03, 0.008493},
        {0.3, 0.075, 0.009914},
        {0.35, 0.2, 0.01109},
        {0.001, 0.0005, 0.0029502199999999995},
        {0.5, 0.3, 0.012308},
        {0.08, 0.015, 0.006776}}},
  };
  for (const Library& l : libraries) {
    clear();
    ASSERT_EQ(run("load_lib {{" + data + l.file + "}}"), TCL_OK);
    const hashref c = cell(l.cell.c_str());
    const int pin = find_libhashpin(c.bucket, c.slot, l.pin);
    int container = -1, arc = -1;
    find_tarc(c.bucket, c.slot, 0, pin, "cell_rise", 0, l.related.c_str(), &container, &arc);
    ASSERT_GE(arc, 0) << l.cell;
    for (const Point& p : l.points)
      EXPECT_NEAR(get_LUT_delay(c.bucket, c.slot, 0, pin, container, arc, p.slew, p.load), p.expected, 1e-12)
          << l.cell << " " << p.slew << " " << p.load;
  }
}

// Every table of the real libraries looked up at and beyond its ends: scalar tables, the
// one-variable three-state tables of OSU, both axis orders. Run under AddressSanitizer by the
// sanitizer build, which catches any read outside a table.
TEST_F(LookupTables, EveryRealTableShapeLooksUpInsideItsArrays) {
  const std::string data = std::string(TALVO_SOURCE_DIR) + "/tests/data/";
  for (const char* file : {"osu/osu018_stdcells.lib", "osu/osu035_stdcells.lib", "tau2015/c17_Late.lib",
                           "tau2015/c17_Early.lib"}) {
    clear();
    ASSERT_EQ(run(std::string("load_lib {{") + data + file + "}}"), TCL_OK);
    size_t tables = 0, onevariable = 0;
    for (uint64_t b = 0; b < timinghash.size(); ++b)
      for (int s = 0; s < int(timinghash[b].size()); ++s) {
        const timinghash_cellcorner_record* cc = timing_cellcorner(b, s, 0);
        if (!cc) continue;
        for (int p = 0; p < int(cc->pins.size()); ++p) {
          const timinghash_pin_record* pr = cc->pins[size_t(p)].get();
          if (!pr) continue;
          for (int k = 0; k < pr->containercount(); ++k)
            for (int a = 0; a < pr->containers[size_t(k)].arccount(); ++a) {
              const timinghash_arc_record& t = pr->containers[size_t(k)].arcs[size_t(a)];
              if (t.templ && t.templ->variablecount() == 1) ++onevariable;
              for (double x : {-1.0, 0.0, 0.05, 1.0, 1e3}) {
                const double d = get_LUT_delay(b, s, 0, p, k, a, x, x / 10);
                const double c = get_LUT_constraint(b, s, 0, p, k, a, x, x / 2);
                EXPECT_TRUE(std::isfinite(d) && std::isfinite(c)) << file;
              }
              ++tables;
            }
        }
      }
    EXPECT_GT(tables, 100u) << file;
    if (std::string(file).find("osu018") != std::string::npos) {
      EXPECT_GT(onevariable, 0u);
    }
  }
}

}  // namespace
