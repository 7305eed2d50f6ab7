// Case analysis: constants of tie cells, constant nets and user values pushed through the cells'
// covers and functions, the don't-care marks, the walk's error exit, the `when` conditions, and
// the carry chain of the EPFL adder on the OSU 0.18 um cells.
#include <gtest/gtest.h>

#include <string>

#include "timing_session.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/case_analysis.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/graph/levelisation.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_clear.h"
#include "timing/graph/timing_tables.h"

namespace {

// Hand-made cells: ties, gates, a flip-flop, and a 17-input AND whose function has too many
// inputs for a cover (it is evaluated as an expression).
std::string cells_lib() {
  std::string lib = R"LIB(library (case_fixture) {
  time_unit : "1ns" ;
  capacitive_load_unit (1,pf) ;
  voltage_unit : "1V" ;
  current_unit : "1uA" ;
  cell (TIELO) { area : 1 ; pin (Y) { direction : output ; function : "0" ; } }
  cell (TIEHI) { area : 1 ; pin (Y) { direction : output ; function : "1" ; } }
  cell (INV) { area : 1 ;
    pin (A) { direction : input ; capacitance : 0.01 ; }
    pin (Y) { direction : output ; function : "!A" ; } }
  cell (AND2) { area : 1 ;
    pin (A) { direction : input ; capacitance : 0.01 ; }
    pin (B) { direction : input ; capacitance : 0.01 ; }
    pin (Y) { direction : output ; function : "(A B)" ; } }
  cell (OR2) { area : 1 ;
    pin (A) { direction : input ; capacitance : 0.01 ; }
    pin (B) { direction : input ; capacitance : 0.01 ; }
    pin (Y) { direction : output ; function : "(A+B)" ; } }
  cell (DFF) { area : 1 ;
    ff (IQ, IQN) { next_state : "D" ; clocked_on : "CK" ; }
    pin (D) { direction : input ; capacitance : 0.01 ; }
    pin (CK) { direction : input ; capacitance : 0.01 ; clock : true ; }
    pin (Q) { direction : output ; function : "IQ" ;
      timing () { related_pin : "CK" ; timing_type : rising_edge ; } } }
  cell (AND17) { area : 1 ;
)LIB";
  std::string function;
  for (int i = 0; i < 17; ++i) {
    lib += "    pin (I" + std::to_string(i) + ") { direction : input ; capacitance : 0.01 ; }\n";
    function += (i ? " & I" : "I") + std::to_string(i);
  }
  lib += "    pin (Y) { direction : output ; function : \"" + function + "\" ; } }\n}\n";
  return lib;
}

const char* kGates = R"(module top (a, b, c, clk, y, q, w);
input a, b, c, clk;
output y, q, w;
wire t0, t1, n1, n2, n3;
TIELO tl (.Y(t0));
TIEHI th (.Y(t1));
AND2 u1 (.A(a), .B(t0), .Y(n1));
INV u2 (.A(n1), .Y(n2));
OR2 u3 (.A(n2), .B(b), .Y(n3));
DFF f1 (.D(n3), .CK(clk), .Q(q));
AND2 u4 (.A(t1), .B(b), .Y(y));
AND17 u5 (.I0(c), .I1(c), .I2(c), .I3(c), .I4(c), .I5(c), .I6(c), .I7(c), .I8(c), .I9(c), .I10(c), .I11(c),
          .I12(c), .I13(c), .I14(c), .I15(c), .I16(t0), .Y(w));
endmodule
)";

class CaseAnalysis : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    TimingSession::SetUp();
    clear_design_and_library();
    const std::string lib = scratch_.file("cells.lib");
    write_file(lib, cells_lib());
    ASSERT_EQ(run("load_lib {{" + lib + "}}").status, TCL_OK);
  }
  void TearDown() override {
    clear_case_analysis();
    clear_all_timing_data();
    clear_levelisation_data();
    TimingSession::TearDown();
  }
  const delaygatepinhash_record& rec(const std::string& pin) { return delaylongestgatepinhash[gatepin("top/" + pin)]; }
  char value(const std::string& pin) { return rec(pin).constant_value; }
  int propagate(std::string* out = nullptr) {
    int rc = 0;
    const std::string text = captured([&] { rc = propagate_constants(delaylongestgatepinhash, 0, 0); });
    if (out) *out = text;
    return rc;
  }
};

TEST_F(CaseAnalysis, TieCellsAndConstantNetsPropagateThroughCovers) {
  ASSERT_EQ(load_text(kGates).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  std::string out;
  ASSERT_EQ(propagate(&out), 0) << out;
  EXPECT_TRUE(contains(out, "INFO: Top-Level Module is top."));
  EXPECT_EQ(delaylongestgatepinhash.boolconstantsstate, 2);
  struct Case {
    const char* pin;
    char value;
    int falsepathbits;  // -1: not checked
  };
  const Case cases[] = {
      {"tl/Y", '0', 2},  {"th/Y", '1', 1},  {"u1/B", '0', 3},  {"u1/Y", '0', 2},  {"u1/A", 'd', -1},
      {"u2/A", '0', 3},  {"u2/Y", '1', 1},  {"u3/A", '1', 3},  {"u3/B", 'd', -1}, {"u3/Y", '1', 1},
      {"f1/D", '1', 3},  {"f1/Q", 'x', 0},  {"u4/A", '1', 3},  {"u4/Y", 'x', 0},  {"y", 'x', 0},
      {"u5/Y", '0', 2},  {"u5/I0", 'd', -1}, {"u5/I15", 'd', -1}, {"w", '0', 3},  {"1'b0", '0', 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value(c.pin), c.value) << c.pin;
    if (c.falsepathbits >= 0) {
      EXPECT_EQ(rec(c.pin).false_path_bits, c.falsepathbits) << c.pin;
    }
  }
  // The expression path marks its don't cares as it finds them.
  EXPECT_TRUE(contains(out, "DEBUG: Boolean Expression Tree Node I3 is Don't Care."));
  // The walk leaves nothing behind.
  EXPECT_TRUE(bfsfrontiers.current.empty() && bfsfrontiers.next.empty());
  ASSERT_TRUE(llgatepinhash);

  out = captured([] { dump_constant_gatepins(delaylongestgatepinhash, 0); });
  EXPECT_TRUE(contains(out, "INFO: Constant Gatepins List: "));
  EXPECT_TRUE(contains(out, "Gatepin top/u1/Y, Value 1'b0\n"));
  EXPECT_TRUE(contains(out, "Gatepin top/u3/Y, Value 1'b1\n"));
  EXPECT_FALSE(contains(out, "top/u1/A,"));
}

TEST_F(CaseAnalysis, UserConstantsAndClockTreePins) {
  ASSERT_EQ(load_text(kGates).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  insert_constant_PI_to_case_analysis(0, gatepin("top/b"), '0');
  insert_constant_PI_to_case_analysis(0, gatepin("top/a"), 'x');  // stored, not propagated
  EXPECT_EQ(delaylongestgatepinhash.boolconstantsstate, 1);
  EXPECT_EQ(delayshortestgatepinhash.boolconstantsstate, 1);
  // A clock-tree pin in the frontier is left as it is.
  delaylongestgatepinhash[gatepin("top/th/Y")].constraint_flag = CONSTRAINT_CLOCK_TREE;
  ASSERT_EQ(propagate(), 0);
  EXPECT_EQ(value("b"), '0');
  EXPECT_EQ(rec("b").false_path_bits, 2);
  EXPECT_EQ(value("u4/B"), '0');
  EXPECT_EQ(value("u4/Y"), '0');
  EXPECT_EQ(value("y"), '0');  // a top-level output takes the constant of its driver
  EXPECT_EQ(rec("y").false_path_bits, 3);
  EXPECT_EQ(value("th/Y"), '1');  // seeded, but not expanded
  EXPECT_EQ(rec("th/Y").false_path_bits, 0);
  EXPECT_EQ(value("u4/A"), 'd');  // no longer needed for u4's constant
  EXPECT_EQ(value("a"), 'x');
  EXPECT_EQ(rec("a").false_path_bits, 0);
  // A reset takes the constants away, and its state says to propagate again.
  reset_delaylongestgatepinhash(0);
  EXPECT_EQ(value("u4/Y"), 'x');
  EXPECT_EQ(delaylongestgatepinhash.boolconstantsstate, 0);
  clear_case_analysis();
  EXPECT_TRUE(constantPIs.empty());
}

TEST_F(CaseAnalysis, NothingWithoutATableOrANetlist) {
  EXPECT_EQ(propagate(), 0);  // no table
  ASSERT_EQ(load_text(kGates).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  char v = 'q';
  EXPECT_EQ(calculate_output_gatepin_constant_value(delaylongestgatepinhash, gatepin("top/f1/Q"), 0, 0, v), 0);
  EXPECT_EQ(v, 0);  // sequential
  EXPECT_EQ(calculate_output_gatepin_constant_value(delaylongestgatepinhash, gatepin("top/tl/Y"), 0, 0, v), 0);
  EXPECT_EQ(v, '0');
  // A top-level port answers with its stored constant.
  EXPECT_EQ(calculate_output_gatepin_constant_value(delaylongestgatepinhash, gatepin("top/a"), 0, 0, v), 0);
  EXPECT_EQ(v, 'x');
}

TEST_F(CaseAnalysis, MissingInputGatepinEndsTheWalkThroughTheErrorExit) {
  // u9's input B is unconnected: the constant reaching A needs it.
  ASSERT_EQ(load_text("module top (a, y);\ninput a;\noutput y;\nwire t0, n;\nTIELO tl (.Y(t0));\n"
                      "AND2 u9 (.A(t0), .Y(n));\nINV u8 (.A(n), .Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  std::string out;
  EXPECT_EQ(propagate(&out), -1);
  EXPECT_TRUE(contains(out, "ERROR: Cannot Find PI Gatepin top/u9/B.")) << out;
  // The analysis is discarded; the hold table is not.
  EXPECT_FALSE(delaylongestgatepinhash.exists());
  EXPECT_FALSE(llgatepinhash);
  EXPECT_TRUE(bfsfrontiers.current.empty() && bfsfrontiers.next.empty());
  EXPECT_NE(delaylongestgatepinhash.boolconstantsstate, 2);
  EXPECT_TRUE(delayshortestgatepinhash.exists());
}

TEST_F(CaseAnalysis, WhenConditions) {
  ASSERT_EQ(load_text(kGates).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  hashref u4;
  ASSERT_EQ(get_componenthash_indices("top/u4", u4, 0), 1);
  struct Case {
    const char* when;
    char a, b;
    char want;
  };
  // An arc is used when its condition is '1' or 'x'.
  const Case cases[] = {
      {"!A&B", '1', '1', '0'},   // the negated pin is 1: the arc is off
      {"!A&B", 'x', '1', 'x'},   // unknown: kept
      {"!A&B", '0', '1', '1'},
      {"!A&B", 'd', '1', 'x'},   // a don't care reads as unknown
      {"!A&B", 'x', '0', '0'},
      {"A|B", 'x', '1', '1'},
      {"A^B", '1', '1', '0'},
      {"A&1'b1", '1', 'x', '1'},  // constant leaves need no gatepin
  };
  for (const Case& c : cases) {
    delaylongestgatepinhash[gatepin("top/u4/A")].constant_value = c.a;
    delaylongestgatepinhash[gatepin("top/u4/B")].constant_value = c.b;
    char v = 0;
    EXPECT_EQ(calculate_when_constant_value(delaylongestgatepinhash, c.when, u4, 0, v), 0);
    EXPECT_EQ(v, c.want) << c.when << " with A=" << c.a << " B=" << c.b;
  }
  char v = 'q';
  EXPECT_EQ(calculate_when_constant_value(delaylongestgatepinhash, nullptr, u4, 0, v), 0);
  EXPECT_EQ(v, 0);
  // A pin the cell does not have ends the analysis.
  std::string out = captured([&] {
    EXPECT_EQ(calculate_when_constant_value(delaylongestgatepinhash, "A&EN", u4, 0, v), -1);
  });
  EXPECT_TRUE(contains(out, "ERROR: Cannot Find PI Gatepin top/u4/EN.")) << out;
  EXPECT_FALSE(delaylongestgatepinhash.exists());
  EXPECT_EQ(calculate_when_constant_value(delaylongestgatepinhash, "A", u4, 0, v), 0);
  EXPECT_EQ(v, 0);
}

// The EPFL adder (128-bit a + b, outputs f and cOut) on the OSU cells: constants on every input
// reach every output through the cells' covers, along the whole carry chain.
class AdderCaseAnalysis : public TimingSession {
 protected:
  void SetUp() override {
    clear_all_timing_data();
    TimingSession::SetUp();
    use_osu(true);
    ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  }
  void TearDown() override {
    clear_case_analysis();
    clear_all_timing_data();
    clear_levelisation_data();
    TimingSession::TearDown();
  }
  // Sets every a input to `a`, b[0] to `b0` and the other b inputs to 0, propagates into the
  // hold table, and returns the outputs' constants: f[0..127] then cOut.
  std::string sum(char a, char b0) {
    const DesignStep& d = design[0];
    clear_case_analysis();
    init_delayshortestgatepinhash(0);
    for (const ModulePortEntry& p : d.modules[d.topmodule].ports) {
      if (p.direction != PORT_INPUT) continue;
      const char v = p.name.rfind("\\a[", 0) == 0 ? a : p.name == "\\b[0]" ? b0 : '0';
      insert_constant_PI_to_case_analysis(0, p.gatepin, v);
    }
    int rc = 0;
    const std::string out = captured([&] { rc = propagate_constants(delayshortestgatepinhash, 0, 0); });
    EXPECT_EQ(rc, 0) << out;
    std::string f;
    for (int i = 0; i < 128; ++i) f += delayshortestgatepinhash[gatepin("adder/\\f[" + std::to_string(i) + "]")].constant_value;
    return f + delayshortestgatepinhash[gatepin("adder/cOut")].constant_value;
  }
};

TEST_F(AdderCaseAnalysis, ConstantInputsGiveTheSum) {
  EXPECT_EQ(sum('0', '0'), std::string(129, '0'));
  EXPECT_EQ(sum('1', '0'), std::string(128, '1') + "0");
  // All ones plus one: the carry runs through every stage.
  EXPECT_EQ(sum('1', '1'), std::string(128, '0') + "1");
  // With a unknown and b zero, f follows a: nothing is constant but the carry out.
  const std::string unknown = sum('x', '0');
  EXPECT_EQ(unknown.substr(0, 128), std::string(128, 'x'));
  EXPECT_EQ(unknown[128], '0');
  EXPECT_TRUE(lsgatepinhash);
  EXPECT_FALSE(llgatepinhash);
}

}  // namespace
