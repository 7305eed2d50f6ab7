// SET pulse propagation on hand-made cells of constant delay tables, where every arrival can be
// worked out by hand: INV u0 -> BUF u1 -> INV u2 -> NAND2 u4 -> DFF u5, with XOR2 u3 leaving u2
// and joining u4 again (tests/data/set/flat_chain.v). Delays (rise, fall) in ns: BUF 0.10 0.20,
// INV 0.15 0.05, XOR2 0.20 0.25, NAND2 0.12 0.08; output slews 0.04 rising, 0.06 falling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../timing/graph/timing_session.h"
#include "analysis/set/set_incremental_queue.h"
#include "analysis/set/set_propagation.h"
#include "analysis/set/set_scenarios.h"
#include "analysis/set/set_settings.h"
#include "analysis/set/set_timing_points.h"
#include "timing/graph/timing_tables.h"

namespace {

const std::string kFlatLib = TALVO_SOURCE_DIR "/tests/data/set/flat_cells.lib";
const std::string kChain = TALVO_SOURCE_DIR "/tests/data/set/flat_chain.v";
const std::string kChainInputs = "create_clock clk -period 10\nset_input_delay 0 a\nset_input_delay 0 b\n";

class SetPropagation : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    clear_design_and_library();
    saved_ = {double(setanalysismode), double(setpropagationmode), setpulseminimumelectricalthreshold,
              setprobabilitypulseminimumlogicalthreshold};
    ASSERT_EQ(run("load_lib {{" + kFlatLib + "}}").status, TCL_OK);
  }
  void TearDown() override {
    clear_SET_scenarios();
    clear_setanalysisinfo();
    clear_settimingpointsgatepinslookup();
    std::vector<std::unique_ptr<particleprofiles_record>>().swap(particleprofiles);
    setanalysismode = int(saved_[0]);
    setpropagationmode = int(saved_[1]);
    setpulseminimumelectricalthreshold = saved_[2];
    setprobabilitypulseminimumlogicalthreshold = saved_[3];
    currentSETscenarioindex = -1;
    TimingSession::TearDown();
  }
  void time_design(const std::string& verilog_file, const std::string& inputs) {
    ASSERT_EQ(run("load_verilog " + verilog_file).status, TCL_OK);
    const Result r = run(inputs + "report_timing -corner 0 -longest -backannotate");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // A scenario on u0/Y whose generation left one pulse at u1/A (ns), set by hand.
  setscenarios_record& chain_scenario(double rise, double fall) {
    EXPECT_EQ(run("create_SET_scenario u0/Y 0 10p 50p 20f").status, TCL_OK);
    setscenarios_record& s = *setscenarios.at(0);
    s.risearrival = rise * 1e-9, s.fallarrival = fall * 1e-9, s.riseslew = s.fallslew = 0.05e-9;
    set_receiver_pulse r;
    r.gatepin = gatepin("u1/A");
    r.risearrivals = {rise * 1e-9}, r.fallarrivals = {fall * 1e-9};
    r.riseslews = {0.05e-9}, r.fallslews = {0.05e-9};
    s.receivers = {r};
    s.state = SET_POST_GENERATION;
    return s;
  }
  static const setscenarios_timingpoint_record* point(const setscenarios_record& s, const std::string& name) {
    const hashref g = gatepin(name);
    for (const auto& p : s.timingpoints)
      if (p.gatepin == g) return &p;
    return nullptr;
  }
  std::vector<double> saved_;
};

TEST_F(SetPropagation, VectorModeArrivalsEqualHandArithmetic) {
  time_design(kChain, kChainInputs);
  setanalysismode = 0;
  setscenarios_record& s = chain_scenario(1.0, 1.5);
  const uint64_t masked = electricallymaskedpulsesnum;
  propagate_scenario_SET_glitch(0, 0, 0);
  EXPECT_EQ(s.state, SET_POST_PROPAGATION);
  struct expected {
    const char* pin;
    int direction;
    double rise, fall, riseslew, fallslew;
  };
  const expected table[] = {
      {"u1/A", 1, 1.0, 1.5, 0.05, 0.05},
      // BUF: edges shifted by its own delays, width 0.5 + 0.20 - 0.10.
      {"u1/Y", 1, 1.10, 1.70, 0.04, 0.06},
      // INV: the positive pulse comes out negative; its fall follows the input's rise.
      {"u2/Y", 0, 1.70 + 0.15, 1.10 + 0.05, 0.04, 0.06},
      {"u3/A", 0, 1.85, 1.15, 0.04, 0.06},
      // XOR2 with a free side input keeps the polarity; the inverted form is narrower than nothing.
      {"u3/Y", 0, 1.85 + 0.20, 1.15 + 0.25, 0.04, 0.06},
      // NAND2 with both inputs pulsed: one pulse from the earliest rise to the latest fall.
      {"u4/Y", 1, 1.15 + 0.12, 2.05 + 0.08, 0.04, 0.06},
      {"u5/D", 1, 1.27, 2.13, 0.04, 0.06},
  };
  for (const expected& e : table) {
    const setscenarios_timingpoint_record* p = point(s, e.pin);
    ASSERT_NE(p, nullptr) << e.pin;
    ASSERT_EQ(p->casecount(), 1) << e.pin;
    const setscenarios_pulse_record& c = p->cases[0];
    ASSERT_EQ(c.risecount(), 1) << e.pin;
    EXPECT_EQ(c.directions[0], e.direction) << e.pin;
    EXPECT_NEAR(c.risearrivals[0], e.rise, 1e-9) << e.pin;
    EXPECT_NEAR(c.fallarrivals[0], e.fall, 1e-9) << e.pin;
    EXPECT_NEAR(c.riseslews[0], e.riseslew, 1e-9) << e.pin;
    EXPECT_NEAR(c.fallslews[0], e.fallslew, 1e-9) << e.pin;
  }
  // The driver holds the generated pulse; the flip-flop input is the one endpoint, reached.
  ASSERT_NE(point(s, "u0/Y"), nullptr);
  EXPECT_EQ(point(s, "q"), nullptr);
  EXPECT_EQ((*setanalysisinfo)[gatepin("u5/D")].endpoint, 1);
  EXPECT_EQ(electricallymaskedpulsesnum - masked, 1u);  // the XOR2's positive form
  const setanalysisinfo_record& u1 = (*setanalysisinfo)[gatepin("u1/Y")];
  ASSERT_EQ(u1.endpointcount, 1);
  ASSERT_EQ(u1.related.size(), 1u);
  EXPECT_DOUBLE_EQ(u1.related[0].IR, 1.0);

  // The timing results of the analysis are left as they were.
  EXPECT_NEAR(delaylongestgatepinhash[gatepin("u4/Y")].rise_arrival, 0.77, 1e-9);

  // A threshold equal to the BUF pulse's width (the narrowest on the way) masks it there and
  // counts it; nothing goes further.
  const double width = point(s, "u1/Y")->cases[0].widths[0];
  setpulseminimumelectricalthreshold = width;
  propagate_scenario_SET_glitch(0, 0, 0);
  EXPECT_NE(point(s, "u1/A"), nullptr);
  EXPECT_EQ(point(s, "u1/Y"), nullptr);
  EXPECT_EQ(point(s, "u5/D"), nullptr);
  EXPECT_EQ(electricallymaskedpulsesnum - masked, 2u);
  EXPECT_EQ((*setanalysisinfo)[gatepin("u5/D")].related.size(), 0u);
  // Just below it, the pulse passes again.
  setpulseminimumelectricalthreshold = std::nextafter(width, 0.0);
  propagate_scenario_SET_glitch(0, 0, 0);
  EXPECT_NE(point(s, "u1/Y"), nullptr);
}

TEST_F(SetPropagation, PulseShorterThanTheDelayIsMaskedByInertia) {
  time_design(kChain, kChainInputs);
  setanalysismode = 0;
  setscenarios_record& s = chain_scenario(1.0, 1.05);
  const Result r = run("propagate_SET_scenario_glitch -scenario 0");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  // 0.05 wide: the BUF's falling edge (0.20 later) comes before its rise has finished.
  EXPECT_TRUE(contains(r.out, "WARNING: Pulse is electrical masked due to pulse difference -0.050000 at gatepin "
                              "chain/u1/Y"))
      << r.out;
  EXPECT_EQ(point(s, "u1/Y"), nullptr);
  EXPECT_NE(point(s, "u1/A"), nullptr);
}

TEST_F(SetPropagation, NoPulseAndNoGenerationInfo) {
  time_design(kChain, kChainInputs);
  ASSERT_EQ(run("create_SET_scenario u0/Y 0 10p 50p 20f").status, TCL_OK);
  setscenarios_record& s = *setscenarios.at(0);
  s.state = SET_POST_GENERATION;
  Result r = run("propagate_SET_scenario_glitch -scenario 0");
  EXPECT_TRUE(contains(r.out, "INFO: No SET Pulse Generated for SET scenario 0! Skip SET Propagation!")) << r.out;
  EXPECT_EQ(s.state, SET_NO_PULSE_GENERATED);
  EXPECT_EQ((*setanalysisinfo)[gatepin("u0/Y")].totalpositive, 1);
  EXPECT_TRUE(s.timingpoints.empty());
  // A pulse but no receiver edges: the state generation left stays.
  s.risearrival = 1e-9, s.fallarrival = 2e-9, s.state = SET_POST_GENERATION;
  r = run("propagate_SET_scenario_glitch -scenario 0");
  EXPECT_TRUE(contains(r.out, "ERROR: No SET generation info have been stored for scenario 0!")) << r.out;
  EXPECT_EQ(s.state, SET_POST_GENERATION);
}

// A receiver whose probe no pulse crossed is skipped with a warning; the others propagate.
TEST_F(SetPropagation, ReceiverWithoutCrossingsIsSkipped) {
  time_design(kChain, kChainInputs);
  setanalysismode = 0;
  setscenarios_record& s = chain_scenario(1.0, 1.5);
  set_receiver_pulse quiet;
  quiet.gatepin = gatepin("u1/A");
  s.receivers.insert(s.receivers.begin(), quiet);
  const Result r = run("propagate_SET_scenario_glitch -scenario 0");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: No pulse crossed the threshold at chain/u1/A; it is not propagated.")) << r.out;
  EXPECT_EQ(s.state, SET_POST_PROPAGATION);
  EXPECT_NE(point(s, "u1/Y"), nullptr);
}

// Changing a cell after propagation: the scenario whose struck driver feeds it must be generated
// again, one whose pulses merely pass through it propagated again; each gatepin queued once.
TEST_F(SetPropagation, IncrementalQueueMovesScenarioStates) {
  time_design(kChain, kChainInputs);
  setanalysismode = 0;
  setscenarios_record& s = chain_scenario(1.0, 1.5);
  propagate_scenario_SET_glitch(0, 0, 0);
  ASSERT_EQ(s.state, SET_POST_PROPAGATION);
  struct step_case {
    const char* pin;
    const char* text;  // nullptr: no state line
    int state;
  };
  const step_case steps[] = {
      {"u4/A", "INFO: Scenario 0 changed to POSTGENERATION", SET_POST_GENERATION},
      {"u1/A", "INFO: Scenario 0 changed to PREGENERATION", SET_PRE_GENERATION},
      {"u4/B", nullptr, SET_PRE_GENERATION},  // u4/Y is queued already
      {"a", nullptr, SET_PRE_GENERATION},     // a port: queued, no scenario touched
  };
  for (const step_case& c : steps) {
    const Result r = run(std::string("insert_gatepin_delayincremental_SET ") + c.pin);
    EXPECT_EQ(r.status, TCL_OK) << c.pin << r.out;
    if (c.text)
      EXPECT_TRUE(contains(r.out, c.text)) << c.pin << r.out;
    else
      EXPECT_FALSE(contains(r.out, "changed to")) << c.pin << r.out;
    EXPECT_EQ(s.state, c.state) << c.pin;
  }
  ASSERT_EQ(delayIncrementalqueueSET.size(), 3u);
  EXPECT_EQ(delayIncrementalqueueSET[0], gatepin("u4/Y"));
  EXPECT_EQ(delayIncrementalqueueSET[1], gatepin("u1/Y"));
  EXPECT_EQ(delayIncrementalqueueSET[2], gatepin("a"));
  const Result bad = run("insert_gatepin_delayincremental_SET nosuch/A");
  EXPECT_EQ(bad.status, TCL_ERROR);
  EXPECT_TRUE(contains(bad.out, "ERROR: gatepin nosuch/A does not exists!")) << bad.out;
  clear_delay_incremental_update_queue_set();
  EXPECT_EQ((*setanalysisinfo)[gatepin("u4/Y")].queueposition, -1);
}

// Before any SET analysis the queue still works: its positions need the analysis info.
TEST_F(SetPropagation, IncrementalQueueBeforeAnyAnalysis) {
  time_design(kChain, kChainInputs);
  clear_setanalysisinfo();
  EXPECT_EQ(run("insert_gatepin_delayincremental_SET u2/A").status, TCL_OK);
  ASSERT_EQ(delayIncrementalqueueSET.size(), 1u);
  EXPECT_EQ(delayIncrementalqueueSET[0], gatepin("u2/Y"));
  clear_setanalysisinfo();
  EXPECT_TRUE(delayIncrementalqueueSET.empty());
}

// A scenario that reaches 2 of the 4 endpoints of a gatepin has impact ratio 0.5 there (a share,
// not a whole-number quotient); endpoints reconverging are counted once.
TEST_F(SetPropagation, ImpactRatioIsAShare) {
  const std::string file = scratch_.file("fan.v");
  write_file(file, "module fan (a, b, y1, y2, y3, y4);\n  input a, b;\n  output y1, y2, y3, y4;\n  wire n1;\n"
                   "  BUF u1 (.A(a), .Y(n1));\n  BUF u2 (.A(n1), .Y(y1));\n  BUF u3 (.A(n1), .Y(y2));\n"
                   "  AND2 u4 (.A(n1), .B(b), .Y(y3));\n  XOR2 u5 (.A(n1), .B(y3), .Y(y4));\nendmodule\n");
  time_design(file, "set_input_delay 0 a\nset_input_delay 0 b\n");
  ASSERT_EQ(run("create_SET_scenario u1/Y 0 10p 50p 20f").status, TCL_OK);
  currentSETscenarioindex = 0;
  init_setanalysisinfo(0);
  allocate_gatepin_timingpoint(gatepin("u1/Y"), setscenarios[0]->timingpoints, setanalysisinfo.get(), 0);
  ASSERT_TRUE(get_gatepin_SET_reachable_endpoints(gatepin("u1/Y"), 0));
  EXPECT_EQ((*setanalysisinfo)[gatepin("u1/Y")].endpointcount, 4);
  const std::unordered_set<hashref, hashref_hash> reached = {gatepin("u1/Y"), gatepin("y1"), gatepin("y3")};
  update_impact_ratio(gatepin("u1/Y"), 0, reached, 0);
  EXPECT_DOUBLE_EQ((*setanalysisinfo)[gatepin("u1/Y")].related[0].IR, 0.5);
  EXPECT_DOUBLE_EQ((*setanalysisinfo)[gatepin("u1/Y")].worstIR, 0.5);
  // An input pin gets no endpoints and no ratio.
  allocate_gatepin_timingpoint(gatepin("u2/A"), setscenarios[0]->timingpoints, setanalysisinfo.get(), 0);
  update_impact_ratio(gatepin("u2/A"), 0, reached, 0);
  EXPECT_EQ((*setanalysisinfo)[gatepin("u2/A")].endpointcount, -1);
  EXPECT_EQ((*setanalysisinfo)[gatepin("u2/A")].related[0].IR, 0.0);
}

const char* const kAnd = R"(module andy (a, b, y);
  input a, b;
  output y;
  wire n1;
  BUF u1 (.A(a), .Y(n1));
  AND2 u2 (.A(n1), .B(b), .Y(y));
endmodule
)";

TEST_F(SetPropagation, ProbabilisticSideInputHalvesThePulseProbability) {
  const std::string file = scratch_.file("andy.v");
  write_file(file, kAnd);
  time_design(file, "set_input_delay 0 a\nset_input_delay 0 b\n");
  ASSERT_EQ(run("set_static_probability -value 0.5 -startpoints\nlist_static_probabilities -significant_digits 3").status,
            TCL_OK);
  setanalysismode = 1;
  auto propagate = [&](timingpoint_list& points) {
    currentSETscenarioindex = -1;
    set_seed seed;
    seed.gatepin = gatepin("u1/A");
    seed.pulses.push_back(set_seed_pulse{1.0, 0.05, 1.5, 0.05});
    propagate_SET_glitch_from_gatepins(-1, {seed}, 0.8, 0, points, 0);
  };
  auto probability = [&](const timingpoint_list& points, const char* name) {
    const long k = get_SETgatepinhash_gatepin_timing_point_index(gatepin(name), nullptr, -1);
    if (k < 0) return -1.0;
    return points[size_t(k)].cases.at(0).probabilities.at(0);
  };
  timingpoint_list points;
  propagate(points);
  EXPECT_DOUBLE_EQ(probability(points, "u1/Y"), 0.8);  // a buffer passes every pulse
  EXPECT_DOUBLE_EQ(probability(points, "u2/A"), 0.8);
  EXPECT_DOUBLE_EQ(probability(points, "u2/Y"), 0.4);  // needs B at 1
  EXPECT_DOUBLE_EQ(probability(points, "y"), 0.4);
  // A probability equal to the threshold is masked.
  setprobabilitypulseminimumlogicalthreshold = 0.4;
  timingpoint_list again;
  propagate(again);
  EXPECT_DOUBLE_EQ(probability(again, "u1/Y"), 0.8);
  EXPECT_EQ(probability(again, "u2/Y"), -1.0);
}

// Logical masking worked by hand: a pulse of probability 0.8 passes the AND2 only while its other
// input is 1, so it leaves with 0.8 times that input's logic-one probability: 0.24 at 0.3 and
// 0.72 at 0.9 (0.56 and 0.08 if the logic-zero probability were taken).
TEST_F(SetPropagation, AndSideInputPassesThePulseWithItsLogicOneProbability) {
  const std::string file = scratch_.file("andy.v");
  write_file(file, kAnd);
  time_design(file, "set_input_delay 0 a\nset_input_delay 0 b\n");
  setanalysismode = 1;
  const struct {
    const char* side;
    double out;
  } cases[] = {{"0.3", 0.24}, {"0.9", 0.72}};
  for (const auto& c : cases) {
    ASSERT_EQ(run(std::string("set_static_probability -value ") + c.side +
                  " -startpoints\nlist_static_probabilities -significant_digits 3")
                  .status,
              TCL_OK);
    currentSETscenarioindex = -1;
    set_seed seed;
    seed.gatepin = gatepin("u1/A");
    seed.pulses.push_back(set_seed_pulse{1.0, 0.05, 1.5, 0.05});
    timingpoint_list points;
    propagate_SET_glitch_from_gatepins(-1, {seed}, 0.8, 0, points, 0);
    const long k = get_SETgatepinhash_gatepin_timing_point_index(gatepin("u2/Y"), nullptr, -1);
    ASSERT_GE(k, 0) << c.side;
    EXPECT_NEAR(points[size_t(k)].cases.at(0).probabilities.at(0), c.out, 1e-12) << c.side;
  }
}

// Timestamp modes at a reconvergent XOR2: the pulse reaches A through one BUF and B through
// three, so the inputs pulse over [1.10, 1.70] and [1.30, 2.10]. A's rise lifts the output
// (1.30), B's rise drops it (1.55), A's fall lifts it again (1.90) and B's fall ends it (2.35):
// two pulses, merged into one by the bounded mode. The non-unate arcs must time an input's rise
// to the output's fall and its fall to the output's rise; timed only to the same direction, both
// pulses lost an edge and were masked, and nothing passed the gate.
TEST_F(SetPropagation, TimestampModesAtAReconvergentXor) {
  const std::string file = scratch_.file("xor.v");
  write_file(file, "module rx (a, y);\n  input a;\n  output y;\n  wire n1, n2, n3;\n"
                   "  BUF u1 (.A(a), .Y(n1));\n  BUF u2 (.A(n1), .Y(n2));\n  BUF u4 (.A(n2), .Y(n3));\n"
                   "  XOR2 u3 (.A(n1), .B(n3), .Y(y));\nendmodule\n");
  time_design(file, "set_input_delay 0 a\n");
  setanalysismode = 0;
  struct Case {
    int mode;
    std::vector<double> rises, falls;
  } cases[] = {{1, {1.30, 1.90}, {1.55, 2.35}}, {2, {1.30}, {2.35}}};
  for (const Case& c : cases) {
    setpropagationmode = c.mode;
    timingpoint_list points;
    currentSETscenarioindex = -1;
    set_seed seed;
    seed.gatepin = gatepin("u1/A");
    seed.pulses.push_back(set_seed_pulse{1.0, 0.05, 1.5, 0.05});
    propagate_SET_glitch_from_gatepins(-1, {seed}, -1.0, 0, points, 0);
    const long k = get_SETgatepinhash_gatepin_timing_point_index(gatepin("u3/Y"), nullptr, -1);
    ASSERT_GE(k, 0) << c.mode;
    ASSERT_EQ(points[size_t(k)].casecount(), 1) << c.mode;
    const setscenarios_pulse_record& pulse = points[size_t(k)].cases[0];
    ASSERT_EQ(pulse.risearrivals.size(), c.rises.size()) << c.mode;
    ASSERT_EQ(pulse.fallarrivals.size(), c.falls.size()) << c.mode;
    for (size_t e = 0; e < c.rises.size(); ++e) {
      EXPECT_EQ(pulse.directions[e], 1) << c.mode;
      EXPECT_NEAR(pulse.risearrivals[e], c.rises[e], 1e-9) << c.mode;
      EXPECT_NEAR(pulse.fallarrivals[e], c.falls[e], 1e-9) << c.mode;
    }
  }
}

// Input-SET cubes stop at 16 inputs: a wider cell is refused with one warning, and its output
// gets no probability (and no crash) in probabilistic propagation.
TEST_F(SetPropagation, SeventeenInputCellIsRefusedOnce) {
  std::string pins, function, ports, words;
  for (int i = 0; i < 17; ++i) {
    const std::string n = "A" + std::to_string(i);
    pins += "    pin (" + n + ") { direction : input; capacitance : 0.002; }\n";
    function += (i ? "&" : "") + n;
    ports += ".A" + std::to_string(i) + "(a" + std::to_string(i) + "), ";
    words += i == 0 ? " 1e" : " dc";
  }
  const std::string lib = scratch_.file("wide.lib");
  write_file(lib, "library(wide) {\n  time_unit : \"1ns\";\n  capacitive_load_unit (1,pf);\n  cell (AND17) {\n" + pins +
                      "    pin (Y) { direction : output; function : \"" + function + "\"; }\n  }\n}\n");
  clear_design_and_library();
  ASSERT_EQ(run("load_lib {{" + lib + "}}").status, TCL_OK);
  std::string inputs;
  for (int i = 0; i < 17; ++i) inputs += (i ? ", a" : "a") + std::to_string(i);
  ASSERT_EQ(load_text("module w (" + inputs + ", y);\n  input " + inputs + ";\n  output y;\n  AND17 u1 (" + ports +
                      ".Y(y));\nendmodule\n")
                .status,
            TCL_OK);
  const Result r = run("list_cubes_propagating_input_SETs_to_output u1/Y -inputSET" + words);
  const std::string warning = "WARNING: Cell AND17 has 17 inputs; input-SET cubes are limited to 16 inputs.";
  EXPECT_TRUE(contains(r.out, warning)) << r.out;
  EXPECT_EQ(r.out.find(warning), r.out.rfind(warning)) << r.out;
}

TEST_F(SetPropagation, CommandTexts) {
  time_design(kChain, kChainInputs);
  struct text_case {
    const char* command;
    int status;
    const char* text;
  };
  const text_case cases[] = {
      {"set_SET_glitch_propagation_mode 1", TCL_OK,
       "INFO: Setting SET glitch propagation mode to 1 (Detailed Timestamp-based STA-mode)"},
      {"set_SET_glitch_propagation_mode 0", TCL_OK, "INFO: Setting SET glitch propagation mode to 0 (\"Vanila\" STA-mode)"},
      {"set_SET_glitch_propagation_mode -1", TCL_ERROR, "ERROR: Invalid SET glitch propagation mode."},
      {"set_SET_analysis_mode 0", TCL_OK, "INFO: Setting SET analysis mode to 0 (Vector-based)"},
      {"set_SET_analysis_mode 2", TCL_ERROR, "ERROR: Invalid SET analysis mode."},
      {"set_SET_logical_pulse_probability_threshhold 2", TCL_OK,
       "WARNING: Given Greater than 100% SET Logical Probability Threshold Value."},
      {"report_SET_logical_pulse_probability_threshhold", TCL_OK, "INFO: SET Logical Probability Threshold Value is 1.00000."},
      {"set_SET_logical_pulse_probability_threshhold 0", TCL_OK,
       "INFO: Setting the SET Logical Probability Threshold Value to 0.00000."},
      {"set_SET_electrical_pulse_width_masking_threshhold -1", TCL_ERROR, "ERROR: Negative SET Pulse Minimum Width Value."},
      {"set_SET_electrical_pulse_width_masking_threshhold 0", TCL_OK,
       "INFO: Setting the SET Electrical Pulse Minimum Width Value to 0.00000."},
      {"set_SET_pulseminimumwidthreport x", TCL_ERROR, "ERROR: TCL Error reading setpulseminimumwidthreportvalue."},
      {"propagate_SET_glitch -gatepin u1/A -rise {1.0 0.1}", TCL_ERROR, ""},
      {"propagate_SET_glitch -gatepin u1/Y -rise {1.0 0.1} -fall {1.5 0.1}", TCL_ERROR,
       "ERROR: Gatepin u1/Y is NOT a Component Input Gatepin!"},
      {"propagate_SET_glitch -gatepin u1/A -rise {1.0 0.1 2.0 0.1} -fall {1.5 0.1}", TCL_ERROR,
       "ERROR: Rise Edges and Fall Edges Must be Equal! #Rise Edges: 2, #Fall Edges: 1"},
      {"propagate_SET_glitch -gatepin u1/A -rise {1.0 0.1 2.0} -fall {1.5 0.1}", TCL_ERROR,
       "ERROR: Number of rise list elements is not even!"},
      {"propagate_SET_glitch -gatepin nosuch/A -rise {1.0 0.1} -fall {1.5 0.1}", TCL_ERROR,
       "ERROR: Gatepin nosuch/A NOT found!"},
      {"propagate_SET_glitch -gatepin u1/A -rise {1.0 0.1 2.0 0.1} -fall {1.5 0.1 2.5 0.1}", TCL_OK,
       "REPORT: CPU Time ="},
      {"propagate_SET_scenario_glitch -scenario 0 -all", TCL_ERROR, ""},
      {"propagate_SET_scenario_glitch -all -corner 3", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"propagate_SET_scenario_glitch -scenario 4", TCL_ERROR, "ERROR:"},
  };
  for (const text_case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << "\n" << r.out;
  }
  EXPECT_DOUBLE_EQ(setprobabilitypulseminimumlogicalthreshold, 0.0);
}

TEST_F(SetPropagation, PropagationNeedsTiming) {
  ASSERT_EQ(run("load_verilog " + kChain).status, TCL_OK);
  const Result r = run("propagate_SET_scenario_glitch -all");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Delay/Slack Information NOT Present!")) << r.out;
}

}  // namespace
