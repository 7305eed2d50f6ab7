// CCS delay: threshold points, current-vector search, arc delay against the NLDM tables of
// the same characterisation, annotation of drivers, the single-arc calculation, the model
// commands and the CCS forward propagation on the EPFL adder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "../../test_files.h"
#include "delay_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/connectivity/successors.h"
#include "shell/shell_commands.h"
#include "timing/delay/ccs_annotation.h"
#include "timing/delay/ccs_delay.h"
#include "timing/delay/ccs_vectors.h"
#include "timing/delay/interpolation.h"
#include "timing/delay/load_capacitance.h"
#include "timing/interconnect/rc_net.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/ccs_thresholds.h"
#include "timing/propagation/ccs_propagation.h"
#include "timing/propagation/forward_propagation.h"

namespace {

const std::string kCcsLib = TALVO_SOURCE_DIR "/tests/data/ccs/osu018_ccs.lib";

// The characterised grid of the library.
const std::vector<double> kSlews = {0.05, 0.1, 0.2, 0.4, 0.8};
const std::vector<double> kLoads = {0.005, 0.01, 0.02, 0.05, 0.1};

// Runs `deck` in ngspice in `dir` and returns its measures by name; empty when ngspice fails.
std::map<std::string, double> ngspice_measures(const ScratchDir& dir, const std::string& deck) {
  write_file(dir.file("deck.cir"), deck);
  program_options options;
  options.workdir = dir.path;
  options.output = dir.file("deck.out");
  std::map<std::string, double> m;
  if (run_program({"ngspice", "-b", "deck.cir"}, options) != 0) return m;
  std::istringstream in(read_file(dir.file("deck.out")));
  for (std::string l; std::getline(in, l);) {
    char name[64];
    double v = 0.0;
    if (sscanf(l.c_str(), " %63[a-z0-9] = %lf", name, &v) == 2) m[name] = v;
  }
  return m;
}

class CcsSession : public DelaySession {
 protected:
  void SetUp() override {
    DelaySession::SetUp();
    saved_model_ = timingmodel, saved_rcmode_ = RCmode, saved_tol_ = ccstol, saved_iters_ = maxccsiterations;
  }
  void TearDown() override {
    timingmodel = saved_model_, RCmode = saved_rcmode_, ccstol = saved_tol_, maxccsiterations = saved_iters_;
    init_FWPthresholds();
    DelaySession::TearDown();
  }
  void use_ccs_library() {
    use_osu(false);
    const Result r = run("load_lib {{" + kCcsLib + "}}");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    ASSERT_EQ(r.out.find("ERROR"), std::string::npos) << r.out;
  }
  static int arc_index(const timinghash_arccontainer_record& c, const std::string& name) {
    for (size_t i = 0; i < c.arcnames.size(); ++i)
      if (c.arcnames[i] == name) return int(i);
    return -1;
  }

  // The top-level inputs timed from 0, as an input delay of 0 would leave them.
  static void constrain_inputs(TimingTable& table) {
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      if (toplevel_port_direction(g, 0) == PORT_INPUT) table[g].constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
    });
  }

  int saved_model_ = 0, saved_rcmode_ = 0, saved_iters_ = 0;
  double saved_tol_ = 0.0;
};

TEST_F(CcsSession, ThresholdPointsForBothModels) {
  init_CCSthresholds(1);
  ASSERT_EQ(CCSthresholds.size(), 80u);
  EXPECT_NEAR(CCSthresholds[78], 0.975, 1e-12);
  EXPECT_EQ(CCSthresholds[79], 1.0);  // the last step is 0.025, not 0.0125
  EXPECT_EQ(FWPpointsnum, 80);
  EXPECT_EQ(FWPthresholds[40], CCSthresholds[40]);

  set_thresholds(0.2, 0.5, 0.8);
  timingmodel = TIMINGMODEL_NLDM;
  init_FWPthresholds();
  EXPECT_EQ(FWPpointsnum, 5);
  const std::vector<double> nldm(FWPthresholds.begin(), FWPthresholds.begin() + 5);
  EXPECT_EQ(nldm, (std::vector<double>{0.0, 0.2, 0.5, 0.8, 1.0}));
}

TEST_F(CcsSession, ModelCommands) {
  struct Case {
    std::string command;
    int status;
    std::string line;
    int points;
  } cases[] = {
      {"set_timing_model ccs", TCL_OK, "INFO: Timing Model set to CCS.", 80},
      {"report_timing_model", TCL_OK, "INFO: Timing Model is CCS.", 80},
      {"set_timing_model CCS", TCL_ERROR, "ERROR: Invalid Timing Model Specified. Must be \"nldm\" OR \"ccs\"", 80},
      {"set_timing_model nldm", TCL_OK, "INFO: Timing Model set to NLDM.", 5},
      {"report_timing_model", TCL_OK, "INFO: Timing Model is NLDM.", 5},
      {"set_ccs_receiver_capacitance_heuristic_method 2", TCL_ERROR,
       "ERROR: CCS Receiver Capacitance heuristic method must be 0 or 1.", 5},
      {"set_ccs_receiver_capacitance_consider_unateness x", TCL_ERROR, "ERROR: TCL Error reading value.", 5},
  };
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.command << "\n" << r.out;
    EXPECT_EQ(FWPpointsnum, c.points) << c.command;
  }
}

// Every vector of the characterised library is prepared while it loads: its waveform reaches
// the threshold points in time order, and the last point is the vector's last sample.
TEST_F(CcsSession, VectorsArePreparedOnLoad) {
  use_ccs_library();
  const hashref inv = libcell("INVX1");
  const timinghash_ccsvectorset_record* set = get_ccs_vector_set(inv.bucket, inv.slot, 0, libpin(inv, "Y"), 0, 1);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->vectorcount(), 42);  // 7 slews of 6 loads
  ASSERT_EQ(set->inputslewstarts, (std::vector<int>{0, 6, 12, 18, 24, 30, 36}));
  for (const auto& v : set->vectors) {
    ASSERT_EQ(v->thresholdtimes.size(), 80u);
    for (int i = 1; i < 80; ++i) EXPECT_GE(v->thresholdtimes[i], v->thresholdtimes[i - 1]);
    EXPECT_EQ(v->thresholdtimes[79], v->timevalues.back());
    EXPECT_NEAR(v->thresholdvoltages[40], 1.8 * 0.5, 1e-12);
  }
  EXPECT_EQ(get_ccs_vector_set(inv.bucket, inv.slot, 1, libpin(inv, "Y"), 0, 1), nullptr);  // corner 0 only
}

TEST_F(CcsSession, SurroundingVectors) {
  use_ccs_library();
  const hashref inv = libcell("INVX1");
  const int y = libpin(inv, "Y");
  // Slews 0.01, 0.025, 0.05, 0.1, 0.2, 0.4, 0.8 (runs 0-6), loads 0.002, 0.005, 0.01, 0.02, 0.05,
  // 0.1 (0-5): vector 6 run + load. Both brackets of an inner tabulated value are sound (the
  // interpolation lands on the tabulated vector either way): the linear scan keeps the last
  // enclosing pair (the entry after), the binary search whichever its halving meets first.
  struct Case {
    double slew, load;
    std::vector<int> binary, linear;  // a1, a2, b1, b2
  } cases[] = {
      {0.005, 0.001, {0, 1, 6, 7}, {0, 1, 6, 7}},          // below both: the first two of runs 0 and 1
      {2.0, 1.0, {34, 35, 40, 41}, {34, 35, 40, 41}},      // above both: the last two of the last two runs
      {0.01, 0.015, {2, 3, 8, 9}, {2, 3, 8, 9}},           // first slew exactly; loads 2, 3 around
      {0.05, 0.02, {14, 15, 20, 21}, {15, 16, 21, 22}},    // an inner slew and an inner load exactly
      {0.3, 0.015, {26, 27, 32, 33}, {26, 27, 32, 33}},    // inside: runs 4, 5 around 0.3; loads 2, 3
      {0.2, 0.1, {22, 23, 28, 29}, {28, 29, 34, 35}},      // an inner slew exactly; the last load with its neighbour
      {0.005, 0.07, {4, 5, 10, 11}, {4, 5, 10, 11}},       // below the slews only
  };
  for (const Case& c : cases) {
    std::vector<int> b(4, -9), l(4, -9);
    ASSERT_EQ(find_interpolation_current_vector_indices(inv.bucket, inv.slot, 0, y, 0, 1, c.slew, c.load, b[0], b[1],
                                                        b[2], b[3]),
              1);
    ASSERT_EQ(find_interpolation_current_vector_indices_linear_search(inv.bucket, inv.slot, 0, y, 0, 1, c.slew,
                                                                      c.load, l[0], l[1], l[2], l[3]),
              1);
    EXPECT_EQ(b, c.binary) << "slew " << c.slew << " load " << c.load;
    EXPECT_EQ(l, c.linear) << "slew " << c.slew << " load " << c.load;
  }
  int a1, a2, b1, b2;
  EXPECT_EQ(find_interpolation_current_vector_indices(inv.bucket, inv.slot, 1, y, 0, 1, 0.1, 0.01, a1, a2, b1, b2), -1);
  // The reference-time vectors: one of each run around the slew; the linear scan takes the
  // first enclosing pair, so both forms agree on an inner tabulated slew too.
  struct Reference {
    double slew;
    int first, second;
  } references[] = {{0.3, 24, 30}, {0.2, 18, 24}, {0.005, 0, 6}, {2.0, 30, 40}};
  for (const Reference& r : references) {
    int f = -9, s = -9, fl = -9, sl = -9;
    ASSERT_EQ(find_reference_time_interpolation_current_vector_indices(inv.bucket, inv.slot, 0, y, 0, 1, r.slew, f, s),
              1);
    ASSERT_EQ(find_reference_time_interpolation_current_vector_indices_linear_search(inv.bucket, inv.slot, 0, y, 0, 1,
                                                                                     r.slew, fl, sl),
              1);
    EXPECT_EQ((std::vector<int>{f, s}), (std::vector<int>{r.first, r.second})) << r.slew;
    EXPECT_EQ((std::vector<int>{fl, sl}), (std::vector<int>{r.first, r.second})) << r.slew;
  }
}

TEST(CcsThresholdScaling, RestatesATransition) {
  EXPECT_DOUBLE_EQ(scale_value_to_new_thresholds(0.3, 0.2, 0.8, 0.1, 0.9), 0.4);
  EXPECT_DOUBLE_EQ(scale_value_to_new_thresholds(0.3, 0.8, 0.2, 0.9, 0.1), 0.4);
}

// The current vectors and the NLDM tables describe the same simulated waveforms: the CCS delay
// and slew at grid and off-grid points stay within 5 % of the NLDM lookup.
TEST_F(CcsSession, ArcDelayAgreesWithTheNldmTables) {
  use_ccs_library();
  const std::vector<std::pair<double, double>> points = {
      {0.05, 0.005}, {0.2, 0.02}, {0.8, 0.1}, {0.1, 0.05}, {0.07, 0.007}, {0.3, 0.03}, {0.6, 0.075}, {0.15, 0.012}};
  int checked = 0;
  // The pass-gate output of XOR2X1 creeps before its edge; at its fastest corner the lumped
  // reading of that creep costs a few per cent more.
  const std::vector<std::pair<const char*, double>> cells = {{"INVX1", 0.05},   {"NAND2X1", 0.05}, {"NOR2X1", 0.05},
                                                             {"DFFPOSX1", 0.05}, {"AOI22X1", 0.05}, {"XOR2X1", 0.08}};
  for (const auto& [name, tolerance] : cells) {
    const hashref cell = libcell(name);
    const int out = libpin(cell, std::string(name) == "DFFPOSX1" ? "Q" : "Y");
    const timinghash_pin_record* p = timing_pin(cell.bucket, cell.slot, 0, out);
    ASSERT_NE(p, nullptr) << name;
    for (int k = 0; k < p->containercount(); ++k) {
      for (const int edge : {1, 0}) {
        const int delaytable = arc_index(p->containers[k], edge == 1 ? "cell_rise" : "cell_fall");
        const int slewtable = arc_index(p->containers[k], edge == 1 ? "rise_transition" : "fall_transition");
        ASSERT_GE(delaytable, 0);
        for (const auto& [x, c] : points) {
          double delay = 0.0, slew = 0.0;
          get_CCS_delay_at_load(cell, 0, x, c, out, k, edge, delay, slew);
          const double nd = get_LUT_delay(cell.bucket, cell.slot, 0, out, k, delaytable, x, c);
          const double ns = get_LUT_delay(cell.bucket, cell.slot, 0, out, k, slewtable, x, c);
          EXPECT_NEAR(delay, nd, tolerance * nd) << name << " arc " << k << " edge " << edge << " at " << x << ", " << c;
          EXPECT_NEAR(slew, ns, tolerance * ns) << name << " arc " << k << " edge " << edge << " at " << x << ", " << c;
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(checked, 100);
}

// A small design with a flip-flop and an inverter chain, placed in step 0 tables.
const char* kChain = R"(module chain (clk, d, q);
  input clk, d;
  output q;
  wire q0, n1;
  DFFPOSX1 ff (.D(d), .CLK(clk), .Q(q0));
  INVX1 i1 (.A(q0), .Y(n1));
  NAND2X1 i2 (.A(n1), .B(d), .Y(q));
endmodule
)";

// The related pin's timing as the propagation would have left it.
void arrive(hashref g, double rise, double fall, double slew) {
  delaygatepinhash_record& r = delaylongestgatepinhash[g];
  r.rise_arrival = rise, r.fall_arrival = fall;
  r.rise_transition = r.fall_transition = slew;
  r.previous_rise_gatepin = g;
  r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
}

int annotate(hashref g) {
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(g.bucket, g.slot, fanout, 0);
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  return timing_annotate_CCS_output_gatepin(delaylongestgatepinhash, g, fanout, 0.0, 0.0, 0.0, 0, 0, 0, rt.data(),
                                            rv.data(), 80, ft.data(), fv.data(), 80);
}

// A clocked arc adds its CCS delay to the clock arrival once; without an RC network in detailed
// RC mode the delay is 0 and the clock arrival is not added a second time.
TEST_F(CcsSession, EdgeArcAddsTheClockArrivalOnce) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  const hashref clk = gatepin("chain/ff/CLK"), q = gatepin("chain/ff/Q");
  struct Case {
    int rcmode;
    bool delayed;
  } cases[] = {{RCMODE_DETAILED, false}, {RCMODE_LUMPED, true}};
  for (const Case& c : cases) {
    RCmode = c.rcmode;
    reset_delaylongestgatepinhash(0);
    arrive(clk, 1.0, 1.5, 0.1);
    ASSERT_EQ(annotate(q), 0);
    const delaygatepinhash_record& r = delaylongestgatepinhash[q];
    if (c.delayed) {
      EXPECT_GT(r.rise_arrival, 1.05);
      EXPECT_LT(r.rise_arrival, 2.0);
      EXPECT_GT(r.fall_arrival, 1.05);
    } else {
      EXPECT_DOUBLE_EQ(r.rise_arrival, 1.0);
      EXPECT_DOUBLE_EQ(r.fall_arrival, 1.0);  // rising_edge: both edges from the clock's rise
    }
    EXPECT_EQ(hashref(r.previous_rise_gatepin), clk);
    EXPECT_EQ(r.constraint_flag, 3);
  }
}

// In detailed RC mode the CCS annotation times a driver on its RC network (the fault was a
// delay of 0: the annotation never found the network). A star network of negligible resistance
// carries the receivers' pin capacitances; the pi model with that capacitance near the driver
// and no resistance is the same circuit, and both go through the effective-capacitance
// waveform calculation, so their delays agree closely.
TEST_F(CcsSession, DetailedModeTimesTheDriversNetwork) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  timingmodel = TIMINGMODEL_CCS;
  init_FWPthresholds();
  init_delaylongestgatepinhash(0);
  const hashref a = gatepin("chain/i1/A"), y = gatepin("chain/i1/Y");
  spefnet_record* net = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, y, &net, 0, 0), 1);
  EXPECT_EQ(delaylongestgatepinhash.spefnet(y), net);
  EXPECT_EQ(delayshortestgatepinhash.spefnet(y), nullptr);  // no hold table, no hold network
  double total = 0.0;
  for (const auto& c : net->capacitors) total += c.value;
  ASSERT_GT(total, 0.001);

  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(y.bucket, y.slot, fanout, 0);
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  double detailed[2], pi[2];
  for (int rc : {RCMODE_DETAILED, RCMODE_PIMODEL}) {
    RCmode = rc;
    reset_delaylongestgatepinhash(0);
    arrive(a, 1.0, 1.0, 0.1);
    ASSERT_EQ(timing_annotate_CCS_output_gatepin(delaylongestgatepinhash, y, fanout, rc == RCMODE_PIMODEL ? total : 0.0,
                                                 0.0, 0.0, 0, 0, 0, rt.data(), rv.data(), 80, ft.data(), fv.data(), 80),
              0);
    double* out = rc == RCMODE_DETAILED ? detailed : pi;
    out[0] = delaylongestgatepinhash[y].rise_arrival - 1.0;
    out[1] = delaylongestgatepinhash[y].fall_arrival - 1.0;
  }
  clear_gatepin_spefnet(RCNET_LONGEST, y, 0);
  EXPECT_EQ(delaylongestgatepinhash.spefnet(y), nullptr);
  for (int e = 0; e < 2; ++e) {
    EXPECT_GT(pi[e], 0.01) << e;
    EXPECT_NEAR(detailed[e], pi[e], 0.1 * pi[e]) << e;
  }
}

// The single-arc calculation reads the table and writes nothing; pins of two components of the
// same cell have no arc between them.
TEST_F(CcsSession, SingleArcCalculation) {
  use_ccs_library();
  ASSERT_EQ(load_text(R"(module two (a, b, y, z);
  input a, b;
  output y, z;
  NAND2X1 u1 (.A(a), .B(b), .Y(y));
  NAND2X1 u2 (.A(a), .B(b), .Y(z));
endmodule
)")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  const hashref a1 = gatepin("two/u1/A"), y1 = gatepin("two/u1/Y"), y2 = gatepin("two/u2/Y");
  arrive(a1, 0.5, 0.6, 0.1);
  const double before = delaylongestgatepinhash[y1].rise_arrival;
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  double rs = 0, fs = 0, ra = 0, fa = 0;
  EXPECT_EQ(calculate_CCS_timing_from_input_to_output_gatepin(delaylongestgatepinhash, a1, y1, 0, 0, 0, 0, 0,
                                                              rt.data(), rv.data(), 80, ft.data(), fv.data(), 80, rs,
                                                              fs, ra, fa),
            0);
  EXPECT_GT(ra, 0.6);  // negative unate: the rise output follows the input's fall arrival
  EXPECT_GT(fa, 0.5);
  EXPECT_LT(fa, ra + 0.5);
  EXPECT_GT(rs, 0.0);
  EXPECT_EQ(delaylongestgatepinhash[y1].rise_arrival, before);

  double r2 = 0, f2 = 0, a2 = 0, b2 = 0;
  std::string out = captured([&] {
    EXPECT_EQ(calculate_CCS_timing_from_input_to_output_gatepin(delaylongestgatepinhash, a1, y2, 0, 0, 0, 0, 0,
                                                                rt.data(), rv.data(), 80, ft.data(), fv.data(), 80, r2,
                                                                f2, a2, b2),
              1);
  });
  EXPECT_NE(out.find("ERROR: No Timing Arcs Exist From two/u1/A To two/u2/Y!"), std::string::npos) << out;
  EXPECT_EQ(a2, 0.0);
}

// A slew that never settles warns once, at the iteration limit, and keeps the last evaluation.
TEST_F(CcsSession, IterationLimitWarnsOnce) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  init_CCSthresholds(1);
  const hashref y = gatepin("chain/i1/Y");
  hashref cell;
  const int pin = get_gatepin_libindices(y, cell, 0);
  // The lumped form, and the waveform form with its pi-model receiver iteration.
  auto delay = [&](int mode, double& d, double& s) {
    RCmode = mode;
    std::vector<double> t(80), v(80);
    if (mode == RCMODE_LUMPED)
      get_CCS_delay(delaylongestgatepinhash, y, cell, 0, 0.1, pin, 0, 1, d, s, 0);
    else
      get_CCS_FWPtimepoints_ceff(delaylongestgatepinhash, y, cell, 0, 0.1, 0.001, 0.1, 0.002, pin, 0, 1, nullptr,
                                 t.data(), v.data(), 80, d, s, 0);
  };
  for (const int mode : {RCMODE_LUMPED, RCMODE_PIMODEL}) {
    ccstol = 1e-7, maxccsiterations = 100;
    double d = 0, s = 0;
    const std::string settles = captured([&] { delay(mode, d, s); });
    EXPECT_GT(d, 0.0);
    EXPECT_EQ(settles.find("WARNING: CCS MAX ITERS"), std::string::npos) << settles;
    ccstol = -1.0;  // no slew difference is ever small enough
    maxccsiterations = 4;
    double fd = 0, fs = 0;
    const std::string forced = captured([&] { delay(mode, fd, fs); });
    size_t count = 0;
    for (size_t at = forced.find("WARNING: CCS MAX ITERS"); at != std::string::npos;
         at = forced.find("WARNING: CCS MAX ITERS", at + 1))
      ++count;
    EXPECT_EQ(count, 1u) << mode << forced;
    EXPECT_NE(forced.find("gatepin chain/i1/Y, iter = 4"), std::string::npos) << forced;
    EXPECT_NEAR(fd, d, 1e-6) << mode;  // the last evaluation is kept
    EXPECT_NEAR(fs, s, 1e-6) << mode;
  }
}

// A fan-out entry that names no gatepin ends the traversal: the ERROR line, the table
// discarded, and a failure the caller sees, from both operations that take a fan-out list.
TEST_F(CcsSession, UnresolvableFanoutEndsTheTraversal) {
  use_ccs_library();
  ASSERT_EQ(load_text(R"(module open (a, y);
  input a;
  output y;
  wire n1;
  INVX1 i1 (.A(a), .Y(n1));
  NAND2X1 u (.A(n1), .Y(y));
endmodule
)")
                .status,
            TCL_OK);
  const hashref driver = gatepin("open/i1/Y"), in = gatepin("open/i1/A");
  hashref component;
  ASSERT_TRUE(design[0].components.find("open/u", component));
  const hashref nand = libcell("NAND2X1");
  const int unconnected = libpin(nand, "B");  // u/B is not connected: no gatepin
  const hashref pin = flatconns_entry_gatepin(component, unconnected, 0);
  const gatepinflatconns_ptr list = make_gatepinflatconns(&component, &unconnected, &pin, 1, 1);
  const gatepinflatconns_record& fanout = *list;
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  using operation = int (*)(const gatepinflatconns_record&, hashref, std::vector<double>*);
  const operation operations[] = {
      [](const gatepinflatconns_record& f, hashref g, std::vector<double>* w) {
        return timing_annotate_CCS_output_gatepin(delaylongestgatepinhash, g, &f, 0, 0, 0, 0, 0, 0, w[0].data(),
                                                  w[1].data(), 80, w[2].data(), w[3].data(), 80);
      },
      [](const gatepinflatconns_record& f, hashref g, std::vector<double>* w) {
        return annotate_output_gatepin_iterative_transition_CCS(delaylongestgatepinhash, g, &f, 0, 0, 0, 0, 0,
                                                                w[0].data(), w[1].data(), 80, w[2].data(),
                                                                w[3].data(), 80);
      },
  };
  for (const operation op : operations) {
    init_delaylongestgatepinhash(0);
    arrive(in, 0.1, 0.1, 0.1);
    std::vector<double> w[4] = {rt, rv, ft, fv};
    int result = 0;
    const std::string out = captured([&] { result = op(fanout, driver, w); });
    EXPECT_EQ(result, -1);
    EXPECT_NE(out.find("ERROR: Cannot Find Reachable Component Input Gatepin open/u/B."), std::string::npos) << out;
    EXPECT_FALSE(delaylongestgatepinhash.exists());
  }
}

// The CCS propagation of the EPFL adder: it finishes without an iteration warning, every
// arrival is at least the arrival it came from, and the stage report changes no arrival.
TEST_F(CcsSession, AdderPropagation) {
  use_ccs_library();
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  init_delaylongestgatepinhash(0);
  constrain_inputs(delaylongestgatepinhash);
  int64_t level = -1;
  const std::string out = captured([&] { level = propagate_delay_CCS(&delaylongestgatepinhash, 0, 0); });
  ASSERT_GT(level, 10) << out;
  EXPECT_EQ(out.find("WARNING: CCS MAX ITERS"), std::string::npos);
  EXPECT_EQ(out.find("ERROR"), std::string::npos);
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  EXPECT_EQ(maxlllevel, uint64_t(level));

  size_t chained = 0;
  double latest = 0.0;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    const delaygatepinhash_record& r = delaylongestgatepinhash[g];
    latest = std::max(latest, r.rise_arrival);
    if (r.previous_rise_gatepin.none() || hashref(r.previous_rise_gatepin) == g) return;
    const delaygatepinhash_record& p = delaylongestgatepinhash[r.previous_rise_gatepin];
    const double from = r.rise_from_fall ? p.fall_arrival : p.rise_arrival;
    EXPECT_GE(r.rise_arrival, from) << design[0].gatepins.name(g);
    ++chained;
  });
  EXPECT_GT(chained, 500u);
  EXPECT_GT(latest, 1.0);  // 100+ stages of a few tens of ps

  std::vector<double> before;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    before.push_back(delaylongestgatepinhash[g].rise_arrival);
    before.push_back(delaylongestgatepinhash[g].fall_arrival);
  });
  const Result r = run("report_local_delay_calculation -from adder/_0600_/A -to adder/_0600_/Y -longest -ccs");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Reporting CCS Timing Annotation From adder/_0600_/A To adder/_0600_/Y."),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("INFO: Rise Delay: "), std::string::npos) << r.out;
  std::vector<double> after;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
    after.push_back(delaylongestgatepinhash[g].rise_arrival);
    after.push_back(delaylongestgatepinhash[g].fall_arrival);
  });
  EXPECT_EQ(before, after);

  init_delayshortestgatepinhash(0);
  constrain_inputs(delayshortestgatepinhash);
  const uint64_t longestlevel = maxlllevel;
  const std::string hold = captured([&] { propagate_delay_CCS(&delayshortestgatepinhash, 0, 0); });
  EXPECT_NE(hold.find("INFO: Shortest Path Level = "), std::string::npos);
  EXPECT_EQ(delayshortestgatepinhash.state, TABLE_ARRIVALS);
  EXPECT_EQ(maxlllevel, longestlevel);
}

TEST_F(CcsSession, LocalCalculationRefusals) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  struct Case {
    std::string args;
    std::string line;
  } cases[] = {
      {"-to chain/i1/Y -longest -ccs x", "ERROR: -from Component Pin NOT Specified."},
      {"-from chain/i1/A -longest -ccs -to", "ERROR: No Gatepin Name Specified!"},
      {"-from chain/nope -to chain/i1/Y -longest", "ERROR: Pin chain/nope Not Found."},
      {"-from chain/i1/A -to chain/i1/Y -longest -riseslew 0.1", "ERROR: Fall Slew NOT Specified."},
      {"-from chain/i1/Y -to chain/i1/Y -longest", "ERROR: -from gatepin must be a Component Input, but is a "
                                                    "Component Output instead!"},
      {"-from chain/i1/A -to chain/i1/A -longest", "ERROR: -to gatepin must be a Component Output, but is a "
                                                    "Component Input instead!"},
      {"-from chain/i1/A -to chain/i1/Y -upto chain/ff/D -longest", "ERROR: -upto gatepin is NOT a successor of -to "
                                                                     "gatepin!"},
      {"-from chain/i1/A -to chain/i2/Y -longest -ccs", "ERROR: No Timing Arcs Exist From chain/i1/A To chain/i2/Y!"},
  };
  for (const Case& c : cases) {
    const Result r = run("report_local_delay_calculation " + c.args);
    EXPECT_EQ(r.status, TCL_ERROR) << c.args;
    EXPECT_NE(r.out.find(c.line), std::string::npos) << c.args << "\n" << r.out;
  }
  const Result upto = run("report_local_delay_calculation -from chain/i1/A -to chain/i1/Y -upto chain/i2/A -longest -ccs");
  EXPECT_EQ(upto.status, TCL_OK) << upto.out;
  EXPECT_NE(upto.out.find("INFO: Total Rise Delay: "), std::string::npos) << upto.out;
}

}  // namespace

namespace {

// The committed library is what the generator writes: one cell characterised afresh gives the
// same tables (skipped where ngspice is not installed).
TEST(CcsCharacterisation, RegeneratedCellMatchesTheLibrary) {
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) GTEST_SKIP() << "ngspice not installed";
  const ScratchDir scratch;
  const std::string out = scratch.file("inv.lib");
  const std::string command = "python3 " TALVO_SOURCE_DIR "/tests/tools/characterise_osu018.py --cells INVX1 --out " +
                              out + " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto cell_text = [](const std::string& text) {
    const size_t from = text.find("cell (INVX1)");
    const size_t to = text.find("\n  }\n", from);
    return from == std::string::npos ? std::string() : text.substr(from, to - from);
  };
  const std::string fresh = cell_text(read_file(out));
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh, cell_text(read_file(kCcsLib)));
}

}  // namespace

namespace {

// Without placement the pi model has no wire, and the waveform form of the CCS delay gives the
// lumped arrival and slew at every pin of the adder, receivers included, as long as the input
// slews lie within the characterised grid. (Input ports left at slew 0 lie below it; see the
// stage test below for what the waveform form does there.)
TEST_F(CcsSession, PiModelWithoutWireEqualsLumped) {
  use_ccs_library();
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  std::vector<double> arrivals[2], slews[2];
  for (const int mode : {RCMODE_LUMPED, RCMODE_PIMODEL}) {
    RCmode = mode;
    init_delaylongestgatepinhash(0);
    constrain_inputs(delaylongestgatepinhash);
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      if (toplevel_port_direction(g, 0) != PORT_INPUT) return;
      delaylongestgatepinhash[g].rise_transition = delaylongestgatepinhash[g].fall_transition = 0.1;
    });
    const std::string out = captured([&] { ASSERT_GT(propagate_delay_CCS(&delaylongestgatepinhash, 0, 0), 0); });
    EXPECT_EQ(out.find("ERROR"), std::string::npos);
    EXPECT_EQ(out.find("WARNING: CCS MAX ITERS"), std::string::npos);
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      const delaygatepinhash_record& r = delaylongestgatepinhash[g];
      arrivals[mode].insert(arrivals[mode].end(), {r.rise_arrival, r.fall_arrival});
      slews[mode].insert(slews[mode].end(), {r.rise_transition, r.fall_transition});
    });
  }
  ASSERT_EQ(arrivals[0].size(), arrivals[1].size());
  EXPECT_GT(*std::max_element(arrivals[0].begin(), arrivals[0].end()), 1.0);
  for (size_t i = 0; i < arrivals[0].size(); ++i) {
    // The receiver iteration stops within its slew tolerance: agreement to a fraction of a ps.
    ASSERT_NEAR(arrivals[1][i], arrivals[0][i], 1e-6) << i;
    ASSERT_NEAR(slews[1][i], slews[0][i], 1e-6) << i;
  }
}

// Arc delays for given slews: with zero arrivals and max the results are the arcs' delays; a
// negative-unate arc driven by a rising input computes the falling output only.
TEST_F(CcsSession, ArcDelaysForGivenSlews) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  const hashref y = gatepin("chain/i2/Y");
  hashref cell;
  const int out = get_gatepin_libindices(y, cell, 0);
  const int a = libpin(cell, "A");
  delaylongestgatepinhash.write_loads(y).total_load = 0.02;
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  struct Case {
    int model, both;
    combine_function combine;
    bool rise, fall;
  } cases[] = {
      {TIMINGMODEL_CCS, 0, combine_max, false, true},  {TIMINGMODEL_NLDM, 0, combine_max, false, true},
      {TIMINGMODEL_CCS, 1, combine_max, true, true},   {TIMINGMODEL_CCS, 1, combine_min, true, true},
  };
  for (const Case& c : cases) {
    timingmodel = c.model;
    init_FWPthresholds();
    double rr = -1, fr = -1;
    int outtr = -1, rs = -9, fs = -9, both = c.both;
    get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
        y, cell, out, a, 0.0, 0.0, 0.1, 0.1, 0.0, 0.0, 0.0, 1, c.combine, &rr, &fr, &outtr, &rs, &fs, &both, rt.data(),
        rv.data(), 80, ft.data(), fv.data(), 80, 0, 0);
    EXPECT_EQ(outtr, 0);
    EXPECT_EQ(fs, 1);
    EXPECT_GT(fr, 0.01);
    EXPECT_LT(fr, 0.5);
    if (c.rise) {
      EXPECT_EQ(rs, 1);
      EXPECT_GT(rr, 0.01);
      EXPECT_LT(rr, 0.5);
    } else {
      EXPECT_EQ(rs, -1);
      EXPECT_EQ(rr, 0.0);  // the direction not computed keeps its initial value
    }
  }
  // The CCS and NLDM delays of one arc come from the same runs.
  double ccs = 0, nldm = 0, rr = 0;
  int outtr, rs, fs, both = 0;
  timingmodel = TIMINGMODEL_CCS;
  init_FWPthresholds();
  get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
      y, cell, out, a, 0.0, 0.0, 0.1, 0.1, 0.0, 0.0, 0.0, 1, combine_max, &rr, &ccs, &outtr, &rs, &fs, &both,
      rt.data(), rv.data(), 80, ft.data(), fv.data(), 80, 0, 0);
  timingmodel = TIMINGMODEL_NLDM;
  get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
      y, cell, out, a, 0.0, 0.0, 0.1, 0.1, 0.0, 0.0, 0.0, 1, combine_max, &rr, &nldm, &outtr, &rs, &fs, &both,
      rt.data(), rv.data(), 80, ft.data(), fv.data(), 80, 0, 0);
  EXPECT_NEAR(ccs, nldm, 0.05 * nldm);
}

// The cyclic slew step raises the driver's slews once, then reports the driver settled.
TEST_F(CcsSession, CyclicSlewStepSettles) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  const hashref a = gatepin("chain/i1/A"), y = gatepin("chain/i1/Y");
  arrive(a, 0.0, 0.0, 0.2);
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(y.bucket, y.slot, fanout, 0);
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  auto step = [&] {
    return annotate_output_gatepin_iterative_transition_CCS(delaylongestgatepinhash, y, fanout, 0, 0, 0, 0, 0,
                                                            rt.data(), rv.data(), 80, ft.data(), fv.data(), 80);
  };
  EXPECT_EQ(step(), 0);
  const double rise = delaylongestgatepinhash[y].rise_transition;
  EXPECT_GT(rise, 0.0);
  EXPECT_GT(delaylongestgatepinhash.loads(y).rise_load, 0.0);
  EXPECT_EQ(delaylongestgatepinhash[y].constraint_flag, 3);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(delaylongestgatepinhash[y].rise_transition, rise);
  EXPECT_EQ(delaylongestgatepinhash[y].rise_arrival, 0.0);  // arrivals are not this step's
}

// The hold table keeps the smallest positive arrival.
TEST_F(CcsSession, HoldTableKeepsTheEarliestArrival) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  init_delayshortestgatepinhash(0);
  const hashref a = gatepin("chain/i2/A"), b = gatepin("chain/i2/B"), y = gatepin("chain/i2/Y");
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    for (auto [pin, at] : {std::pair<hashref, double>{a, 0.2}, {b, 1.0}}) {
      delaygatepinhash_record& r = (*t)[pin];
      r.rise_arrival = r.fall_arrival = at;
      r.rise_transition = r.fall_transition = 0.1;
      r.previous_rise_gatepin = pin;
      r.constraint_flag = 3;
    }
  }
  const gatepinflatconns_record* fanout = nullptr;
  get_gatepin_successors(y.bucket, y.slot, fanout, 0);
  std::vector<double> rt(80), rv(80), ft(80), fv(80);
  for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
    ASSERT_EQ(timing_annotate_CCS_output_gatepin(*t, y, fanout, 0, 0, 0, 0, 0, 0, rt.data(), rv.data(), 80, ft.data(),
                                                 fv.data(), 80),
              0);
  EXPECT_EQ(hashref(delaylongestgatepinhash[y].previous_rise_gatepin), b);
  EXPECT_EQ(hashref(delayshortestgatepinhash[y].previous_rise_gatepin), a);
  EXPECT_GT(delaylongestgatepinhash[y].rise_arrival, 1.0);
  EXPECT_GT(delayshortestgatepinhash[y].rise_arrival, 0.2);
  EXPECT_LT(delayshortestgatepinhash[y].rise_arrival, 1.0);
}

}  // namespace

namespace {

// With no wire the waveform form's effective capacitance is the whole load in every region: it
// gives the lumped delay and slew, and a waveform that ends at the full swing, on the grid,
// between its points and beyond its ends, below the slew grid too (where both keep the shape of
// the fastest run), with no load as well (i2 drives an unloaded port).
TEST_F(CcsSession, WaveformFormWithoutWireEqualsLumped) {
  use_ccs_library();
  ASSERT_EQ(load_text(R"(module chain (a, y);
  input a;
  output y;
  wire n1;
  INVX1 i1 (.A(a), .Y(n1));
  INVX1 i2 (.A(n1), .Y(y));
endmodule
)")
                .status,
            TCL_OK);
  init_delaylongestgatepinhash(0);
  init_CCSthresholds(1);
  struct Case {
    const char* driver;  // i1 drives an INVX1 input, i2 an unloaded port (below the load grid)
    double slew;
  } cases[] = {
      {"chain/i1/Y", 0.05}, {"chain/i1/Y", 0.07}, {"chain/i1/Y", 0.3}, {"chain/i1/Y", 0.8},
      {"chain/i1/Y", 1.2},  {"chain/i1/Y", 0.0},  {"chain/i2/Y", 0.05}, {"chain/i2/Y", 0.3},
      {"chain/i2/Y", 2.0},  {"chain/i2/Y", 0.02}, {"chain/i2/Y", 0.0},
  };
  for (const Case& c : cases) {
    const hashref y = gatepin(c.driver);
    hashref cell;
    const int pin = get_gatepin_libindices(y, cell, 0);
    for (const int edge : {1, 0}) {
      double d = 0, s = 0, dw = 0, sw = 0;
      RCmode = RCMODE_LUMPED;
      get_CCS_delay(delaylongestgatepinhash, y, cell, 0, c.slew, pin, 0, edge, d, s, 0);
      std::vector<double> t(80), v(80);
      RCmode = RCMODE_PIMODEL;
      get_CCS_FWPtimepoints_ceff(delaylongestgatepinhash, y, cell, 0, c.slew, 0, 0, 0, pin, 0, edge, nullptr,
                                 t.data(), v.data(), 80, dw, sw, 0);
      const std::string what = std::string(c.driver) + " slew " + std::to_string(c.slew) + " edge " +
                               std::to_string(edge);
      // Far beyond the grid (a 2 ns input, no load) the output crosses before its input does.
      if (c.slew <= 0.8) {
        EXPECT_GT(d, 0.0) << what;
      }
      EXPECT_NEAR(sw, s, 1e-9) << what;
      EXPECT_NEAR(dw, d, 1e-9) << what;
      EXPECT_EQ(v[79], 1.0);
      for (int i = 1; i < 80; ++i) EXPECT_GE(t[i], t[i - 1]) << what;
    }
  }
}

}  // namespace

namespace {

// An input faster than the fastest characterised ramp (10 ps) leaves the output's transition
// that of the fastest run: the transistors switch an INVX1 with the same 20-80 % transition for
// a step as for that ramp. Extrapolating the trip times linearly in slew instead gave 2.5/4.7 ps
// at 2 fF and, unloaded, a negative slew. Here the lumped form against ngspice on the cell's
// own transistor netlist and model card, with inputs below the slew grid, unloaded and at the
// grid's smallest load; a zero slew is a 0.1 ps ramp. (The delays still follow the output
// crossing extrapolated in slew: unloaded and stepped, 5.6/6.3 ps against the transistors'
// 2.8/2.3 ps; the library holds nothing faster.)
TEST_F(CcsSession, InputsFasterThanTheGridSwitchLikeTheTransistors) {
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) GTEST_SKIP() << "ngspice not installed";
  const std::string cells = "/usr/share/qflow/tech/osu018/osu018_stdcells.sp";
  if (!file_exists(cells)) GTEST_SKIP() << "no OSU 0.18 um transistor netlists";
  use_ccs_library();
  ASSERT_EQ(load_text(R"(module one (a, y);
  input a;
  output y;
  INVX1 i1 (.A(a), .Y(y));
endmodule
)")
                .status,
            TCL_OK);
  hashref cell;
  const int pin = get_gatepin_libindices(gatepin("one/i1/Y"), cell, 0);
  ASSERT_GE(pin, 0);
  struct Case {
    double slew, load;  // ns (20 % to 80 %), pF
  } cases[] = {{0.0, 0.0}, {0.005, 0.0}, {0.0, 0.002}};
  std::ostringstream deck;
  deck << "* INVX1 below the slew grid\n.include " TALVO_SOURCE_DIR "/tests/data/ccs/mos018.mod\n.include " << cells
       << "\nVvdd vdd 0 1.8\n";
  const size_t n = sizeof cases / sizeof cases[0];
  for (size_t k = 0; k < n; ++k) {
    const double full = cases[k].slew > 0 ? cases[k].slew / 0.6 : 1e-4, start = 0.2;
    // Input k rises (its inverter's output falls); input k+n falls.
    for (const bool rising : {true, false}) {
      const size_t id = rising ? k : k + n;
      deck << "Va" << id << " a" << id << " 0 PWL(0 " << (rising ? 0 : 1.8) << " " << start << "n "
           << (rising ? 0 : 1.8) << " " << start + full << "n " << (rising ? 1.8 : 0) << ")\nX" << id << " a" << id
           << " y" << id << " vdd 0 INVX1\n";
      if (cases[k].load > 0) deck << "C" << id << " y" << id << " 0 " << cases[k].load << "p\n";
      const char* dir = rising ? "fall" : "rise";
      deck << ".meas tran lo" << id << " when v(y" << id << ")=" << (rising ? 1.44 : 0.36) << " " << dir << "=1\n"
           << ".meas tran hi" << id << " when v(y" << id << ")=" << (rising ? 0.36 : 1.44) << " " << dir << "=1\n";
    }
  }
  deck << ".options reltol=1e-5\n.tran 0.1p 0.5n 0 0.1p\n.end\n";
  const ScratchDir dir;
  std::map<std::string, double> m = ngspice_measures(dir, deck.str());
  for (size_t k = 0; k < n; ++k) {
    for (const int edge : {1, 0}) {
      const size_t id = edge == 1 ? k + n : k;
      const std::string lo = "lo" + std::to_string(id), hi = "hi" + std::to_string(id);
      ASSERT_TRUE(m.count(lo) && m.count(hi)) << read_file(dir.file("deck.out"));
      const double spice = (m[hi] - m[lo]) * 1e9;
      double delay = 0, slew = 0;
      get_CCS_delay_at_load(cell, 0, cases[k].slew, cases[k].load, pin, 0, edge, delay, slew);
      EXPECT_NEAR(slew, spice, 0.1 * spice) << "slew " << cases[k].slew << " load " << cases[k].load << " edge "
                                             << edge;
      EXPECT_GT(delay, 0.0);
    }
  }
}

// Below both grids, for every arc and edge of the library, the transition stays positive.
TEST_F(CcsSession, EveryArcBelowTheGridsHasAPositiveTransition) {
  use_ccs_library();
  int arcs = 0;
  library.libhash.for_each([&](hashref h, const auto& slot) {
    const timinghash_slot* ts = timing_cell(h.bucket, h.slot);
    if (!ts || !ts->present) return;
    for (size_t p = 0; p < slot.rec.pins.size(); ++p) {
      const timinghash_pin_record* tp = timing_pin(h.bucket, h.slot, 0, int(p));
      if (!tp) continue;
      for (int g = 0; g < tp->containercount(); ++g)
        for (const int edge : {1, 0}) {
          const timinghash_ccsvectorset_record* set = get_ccs_vector_set(h.bucket, h.slot, 0, int(p), g, edge);
          if (!set || set->vectorcount() == 0) continue;
          ++arcs;
          for (const double slew : {0.0, 0.004, 0.008})
            for (const double load : {0.0, 0.001}) {
              double d = 0, s = 0;
              get_CCS_delay_at_load(h, 0, slew, load, int(p), g, edge, d, s);
              EXPECT_GT(s, 0.0) << slot.name << " pin " << p << " group " << g << " edge " << edge << " slew "
                                << slew << " load " << load;
            }
        }
    }
  });
  EXPECT_GT(arcs, 20);
}

}  // namespace

namespace {

// Four OSU inverters in a row, from input port a to output port y.
const char* const kInverterChain = R"(module chain (a, y);
  input a;
  output y;
  wire n1, n2, n3;
  INVX1 i1 (.A(a), .Y(n1));
  INVX1 i2 (.A(n1), .Y(n2));
  INVX1 i3 (.A(n2), .Y(n3));
  INVX1 i4 (.A(n3), .Y(y));
endmodule
)";

// A chain of inverters whose last one drives only an unloaded port. The CCS receiver
// capacitance of the last inverter's input is read at its own output load, 0, and bounded by
// twice the pin capacitance plus that load; the library gives the pin a plain capacitance
// only, which must still count, or the stage before it sees no load at all. The input port
// switches with the grid's fastest slew; below the load grid (the last stage's load of 0) both
// models extrapolate the same simulated waveforms, so every slew and arrival agrees. (Below the
// slew grid they part: the tables go on extrapolating the transition, the current vectors keep
// the fastest run's shape.)
TEST_F(CcsSession, InverterChainAgreesWithNldm) {
  use_ccs_library();
  ASSERT_EQ(load_text(kInverterChain).status, TCL_OK);
  const std::vector<std::string> outputs = {"chain/i1/Y", "chain/i2/Y", "chain/i3/Y", "chain/i4/Y"};
  struct Timing {
    double rs, fs, ra, fa;
  };
  std::vector<Timing> models[2];
  for (const int model : {TIMINGMODEL_NLDM, TIMINGMODEL_CCS}) {
    timingmodel = model;
    init_FWPthresholds();
    init_delaylongestgatepinhash(0);
    constrain_inputs(delaylongestgatepinhash);
    delaylongestgatepinhash[gatepin("chain/a")].rise_transition = 0.01;
    delaylongestgatepinhash[gatepin("chain/a")].fall_transition = 0.01;
    const std::string out = captured([&] {
      ASSERT_GT(model == TIMINGMODEL_CCS ? propagate_delay_CCS(&delaylongestgatepinhash, 0, 0)
                                         : propagate_delay_BFS(delaylongestgatepinhash, 0, 0),
                0);
    });
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    for (const std::string& name : outputs) {
      const delaygatepinhash_record& r = delaylongestgatepinhash[gatepin(name)];
      models[model].push_back({r.rise_transition, r.fall_transition, r.rise_arrival, r.fall_arrival});
    }
  }
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Timing &n = models[TIMINGMODEL_NLDM][i], &c = models[TIMINGMODEL_CCS][i];
    EXPECT_NEAR(c.rs, n.rs, 0.05 * n.rs) << outputs[i];
    EXPECT_NEAR(c.fs, n.fs, 0.05 * n.fs) << outputs[i];
    EXPECT_NEAR(c.ra, n.ra, 0.05 * n.ra) << outputs[i];
    EXPECT_NEAR(c.fa, n.fa, 0.05 * n.fa) << outputs[i];
  }
  // The third inverter drives the fourth: a full INVX1 input, not the slew of an unloaded output.
  EXPECT_GT(models[TIMINGMODEL_CCS][2].rs, 1.3 * models[TIMINGMODEL_CCS][3].rs);

  // The receiver capacitance itself: the pin's plain capacitance, whatever its output drives.
  const hashref in4 = gatepin("chain/i4/A");
  double c1 = 0.0, c2 = 0.0;
  get_gatepin_CCS_receiver_capacitance_rise_or_fall(delaylongestgatepinhash, in4, 0, 1, 0, 0.02, c1, c2);
  const hashref inv = libcell("INVX1");
  const double cpin = timing_pin(inv.bucket, inv.slot, 0, libpin(inv, "A"))->capacitance;
  EXPECT_GT(cpin, 0.005);
  EXPECT_DOUBLE_EQ(c1, cpin);
  EXPECT_DOUBLE_EQ(c2, cpin);
}

}  // namespace

namespace {

// The input ramp of the driver waveform points: it crosses half the swing at t50 with the
// library's slew thresholds `slew` apart, holds 0 before it starts, and ends at the full swing.
// Its trapezoids integrate to the area under the ramp.
TEST_F(CcsSession, InputRampCrossesHalfSwingAtT50) {
  set_thresholds(0.2, 0.5, 0.8);
  struct Case {
    double t50, slew;
    int count;
    double k, y0;  // the ramp's slope and its value at time 0
  } cases[] = {
      {1.0, 0.3, 80, 2.0, -1.5},       // starts at 0.75, full swing at 1.25
      {0.05, 0.6, 20, 1.0, 0.45},      // already under way at time 0
      {0.0, -1.0, 10, 600.0, -0.1},    // t50 and slew not above 0 are taken as 0.001
  };
  for (const Case& c : cases) {
    std::vector<double> t(size_t(c.count), -1.0), v(t);
    create_input_FWP_rise_waveform(t.data(), v.data(), c.count, c.t50, c.slew);
    const double end = (1.0 - c.y0) / c.k, dt = end / c.count;
    EXPECT_NEAR(t.back(), end, 1e-12) << c.t50;
    EXPECT_NEAR(v.back(), 1.0, 1e-9) << c.t50;
    double area = 0.0;
    for (int i = 0; i < c.count; ++i) {
      EXPECT_NEAR(t[i], (i + 1) * dt, 1e-12);
      EXPECT_NEAR(v[i], std::max(0.0, c.k * t[i] + c.y0), 1e-9) << c.t50 << " point " << i;
      if (i > 0) area += calculate_trapezoidal_integral_part(t[i], t[i - 1], v[i], v[i - 1]);
    }
    // The exact area from the first point to the last; only the step over the ramp's start
    // differs from it.
    auto integral = [&](double x) {
      const double from = std::max(x, -c.y0 / c.k);
      return from >= end ? 0.0 : 0.5 * c.k * (end * end - from * from) + c.y0 * (end - from);
    };
    EXPECT_NEAR(area, integral(t[0]), dt) << c.t50;
    if (c.y0 >= 0.0) {
      EXPECT_NEAR(area, integral(t[0]), 1e-12) << c.t50;  // no start inside: exact
    }
  }
  set_thresholds(0.5, 0.5, 0.5);  // thresholds that span nothing give no ramp
  std::vector<double> t(4, -1.0), v(4, -1.0);
  create_input_FWP_rise_waveform(t.data(), v.data(), 4, 1.0, 0.3);
  EXPECT_EQ(t, std::vector<double>(4, -1.0));
}

// The slew at two loads and the durations of the voltage regions read the same vectors as the
// arc delay: one load everywhere gives the arc's slew and delay; a heavier second load moves
// only the upper trip time; a region whose bounds are not the library's thresholds repeats the
// previous duration.
TEST_F(CcsSession, SlewAndRegionDurationsOfTheVectors) {
  use_ccs_library();
  const hashref nand = libcell("NAND2X1");
  const int y = libpin(nand, "Y");
  const double x = 0.15, l1 = 0.012, l2 = 0.03;
  for (const int edge : {1, 0}) {
    double d1 = 0, s1 = 0, d2 = 0, s2 = 0;
    get_CCS_delay_at_load(nand, 0, x, l1, y, 1, edge, d1, s1);  // group 1 (pin B) is the pin's last
    get_CCS_delay_at_load(nand, 0, x, l2, y, 1, edge, d2, s2);
    double slew = 0.0;
    EXPECT_DOUBLE_EQ(get_CCS_slew(nand, 0, y, edge, slew, x, l1, l1), s1);
    EXPECT_DOUBLE_EQ(slew, s1);
    const double split = get_CCS_slew(nand, 0, y, edge, slew, x, l1, l2);
    EXPECT_GT(split, s1);
    EXPECT_LT(split, s2 + (d2 - d1));

    const double bounds[] = {0.0, 0.2, 0.5, 0.8, 1.0};
    struct Case {
      int group;
      std::vector<double> loads;
      double delay, slew;
    } cases[] = {
        {1, {l1, l1, l1, l1}, d1, s1},
        {-1, {l1, l1, l1, l1}, d1, s1},  // every group in turn, the last one's values
        {1, {l2, l1, l2, l2}, d1, split},
    };
    for (const Case& c : cases) {
      double delay = -1, rslew = -1;
      std::vector<double> durations(4, -1.0);
      get_CCS_delay_and_multiregion_slews(nand, 0, y, c.group, edge, x, delay, rslew, durations.data(),
                                          c.loads.data(), bounds, 5);
      EXPECT_NEAR(delay, c.delay, 1e-12) << edge << " group " << c.group;
      EXPECT_NEAR(rslew, c.slew, 1e-12) << edge << " group " << c.group;
      EXPECT_GT(durations[0], 0.0);
      EXPECT_EQ(durations[3], durations[2]);  // (0.8, 1.0) is no region of its own
      if (c.loads[1] == c.loads[2]) {
        EXPECT_NEAR(durations[1] + durations[2], c.slew, 1e-12);
      }
    }
    // Bounds a little off the thresholds match nothing; the first region has no predecessor.
    const double off[] = {0.0, 0.2 + 1e-9, 0.5, 0.8};
    const std::vector<double> loads = {l1, l1, l1};
    double delay = -1, rslew = -1;
    std::vector<double> durations(3, -1.0);
    get_CCS_delay_and_multiregion_slews(nand, 0, y, 1, edge, x, delay, rslew, durations.data(), loads.data(), off, 4);
    EXPECT_EQ(durations[0], 0.0);
    EXPECT_EQ(durations[1], 0.0);
    EXPECT_GT(durations[2], 0.0);
    EXPECT_EQ(delay, 0.0);
    EXPECT_EQ(rslew, 0.0);  // no lower trip time was met
  }
  // Vectors exist for corner 0 only.
  double slew = -7.0, delay = -1, rslew = -1;
  EXPECT_EQ(get_CCS_slew(nand, 1, y, 1, slew, x, l1, l1), -7.0);
  std::vector<double> durations(1, -1.0);
  const double bounds[] = {0.2, 0.5}, loads[] = {l1};
  get_CCS_delay_and_multiregion_slews(nand, 1, y, 0, 1, x, delay, rslew, durations.data(), loads, bounds, 2);
  EXPECT_EQ(delay, 0.0);
  EXPECT_EQ(durations[0], -1.0);
}

}  // namespace

namespace {

// In detailed RC mode a driver without an RC network has no delay source. The arc calculations
// for given slews leave such a direction out: the related arrival alone is neither combined
// into the results nor taken as the arc's arrival.
TEST_F(CcsSession, DetailedModeWithoutNetworkLeavesArcsOut) {
  use_ccs_library();
  ASSERT_EQ(load_text(kChain).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  timingmodel = TIMINGMODEL_CCS;
  init_FWPthresholds();
  RCmode = RCMODE_DETAILED;
  const hashref a = gatepin("chain/i2/A"), y = gatepin("chain/i2/Y");
  hashref cell;
  const int out = get_gatepin_libindices(y, cell, 0);
  std::vector<double> rt(80), rv(80), ft(80), fv(80);

  double rr = -1, fr = -1;
  int outtr = -1, rsrc = -9, fsrc = -9, both = 1;
  get_input_to_output_timing_arc_delays_for_annotated_slews_and_risefall(
      y, cell, out, libpin(cell, "A"), 0.5, 0.7, 0.1, 0.1, 0.0, 0.0, 0.0, 1, combine_max, &rr, &fr, &outtr, &rsrc,
      &fsrc, &both, rt.data(), rv.data(), 80, ft.data(), fv.data(), 80, 0, 0);
  EXPECT_EQ(rr, 0.0);
  EXPECT_EQ(fr, 0.0);
  EXPECT_EQ(rsrc, -1);
  EXPECT_EQ(fsrc, -1);

  arrive(a, 0.5, 0.6, 0.1);
  double rs = 0.05, fs = 0.05, ra = 0.0, fa = 0.0;
  EXPECT_EQ(calculate_CCS_timing_from_input_to_output_gatepin(delaylongestgatepinhash, a, y, 0, 0, 0, 0, 0, rt.data(),
                                                              rv.data(), 80, ft.data(), fv.data(), 80, rs, fs, ra, fa),
            0);
  EXPECT_EQ(ra, 0.0);
  EXPECT_EQ(fa, 0.0);
  EXPECT_EQ(rs, 0.05);
  EXPECT_EQ(fs, 0.05);
}

}  // namespace

namespace {

// CCS with RC networks (detailed RC mode, no placement) against a transistor-level ngspice run
// of the same circuit: four OSU INVX1 cells of the characterised library's own transistor
// netlists and model card, each inner net a two-segment RC ladder (0.4 kOhm and 10 fF per
// segment, well above the cells' pin capacitance) given to the drivers as their RC networks.
// The first cell, driven by a ramp as the library was characterised, and its wire agree within
// 5% for both edges of the input (measured: 3% to 4%). The later cells are driven by the RC-shaped
// waveforms of the wires before them, which a cell model read at one input slew cannot describe:
// their arrivals come out 6% to 9% early (with the resistance near 0, 1% to 4%), held here to 12%.
TEST_F(CcsSession, DetailedRcChainAgreesWithNgspice) {
  if (std::system("command -v ngspice > /dev/null 2>&1") != 0) GTEST_SKIP() << "ngspice not installed";
  const std::string cells = "/usr/share/qflow/tech/osu018/osu018_stdcells.sp";
  if (!file_exists(cells)) GTEST_SKIP() << "no OSU 0.18 um transistor netlists";
  use_ccs_library();
  ASSERT_EQ(load_text(kInverterChain).status, TCL_OK);
  const double r = 0.4, c = 0.01, inslew = 0.1;  // kOhm, pF, ns (20% to 80%)
  // The nets of the input and output ports: wires of no consequence, so that the first cell sees
  // the port's ramp and the last drives no load, as in the deck.
  struct Net {
    const char *driver, *receiver;
    double r, c;
  } nets[] = {{"chain/a", "chain/i1/A", 1e-6, 1e-7},
              {"chain/i1/Y", "chain/i2/A", r, c},
              {"chain/i2/Y", "chain/i3/A", r, c},
              {"chain/i3/Y", "chain/i4/A", r, c},
              {"chain/i4/Y", "chain/y", 1e-6, 1e-7}};
  for (const Net& n : nets) {
    const hashref d = gatepin(n.driver);
    ASSERT_NE(allocate_spefnet(RCNET_LONGEST, d, 0), nullptr) << n.driver;
    const int dn = insert_gatepin_spefnode(RCNET_LONGEST, d, n.driver, 0);
    const int mid = insert_gatepin_spefnode(RCNET_LONGEST, d, std::string(n.driver) + ":1", 0);
    const int rn = insert_gatepin_spefnode(RCNET_LONGEST, d, n.receiver, 0);
    insert_gatepin_spefresistor(RCNET_LONGEST, d, dn, mid, 0, n.r);
    insert_gatepin_spefresistor(RCNET_LONGEST, d, mid, rn, 0, n.r);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, d, mid, 0, n.c);
    insert_gatepin_grounded_spefcapacitor(RCNET_LONGEST, d, rn, 0, n.c);
  }
  timingmodel = TIMINGMODEL_CCS;
  RCmode = RCMODE_DETAILED;
  init_delaylongestgatepinhash(0);
  const hashref a = gatepin("chain/a");
  // The input switches at 1 ns: a port's ramp is sampled from time 0 on.
  delaylongestgatepinhash[a].rise_transition = delaylongestgatepinhash[a].fall_transition = inslew;
  delaylongestgatepinhash[a].rise_arrival = delaylongestgatepinhash[a].fall_arrival = 1.0;
  constrain_inputs(delaylongestgatepinhash);
  const std::string out = captured([&] { ASSERT_GT(propagate_delay_CCS(&delaylongestgatepinhash, 0, 0), 0); });
  EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
  EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;

  // The same chain in ngspice; node names of the deck per pin, with their inversion count.
  struct Pin {
    const char* name;
    const char* node;
    int stage;
  } pins[] = {{"chain/i1/Y", "n1d", 1}, {"chain/i2/A", "n1r", 1}, {"chain/i2/Y", "n2d", 2},
              {"chain/i3/A", "n2r", 2}, {"chain/i3/Y", "n3d", 3}, {"chain/i4/A", "n3r", 3}};
  const ScratchDir dir;
  for (const bool rising : {true, false}) {
    std::ostringstream deck;
    deck.precision(12);
    const double full = inslew / 0.6, start = 0.2;
    deck << "* chain\n.include " << TALVO_SOURCE_DIR << "/tests/data/ccs/mos018.mod\n.include " << cells
         << "\nVvdd vdd 0 1.8\nVa a 0 PWL(0 " << (rising ? 0 : 1.8) << " " << start << "n " << (rising ? 0 : 1.8) << " "
         << start + full << "n " << (rising ? 1.8 : 0) << ")\n"
         << "X1 a n1d vdd 0 INVX1\nX2 n1r n2d vdd 0 INVX1\nX3 n2r n3d vdd 0 INVX1\nX4 n3r y vdd 0 INVX1\n";
    for (const char* n : {"n1", "n2", "n3"})
      deck << "R" << n << "a " << n << "d " << n << "m " << r * 1e3 << "\nC" << n << "m " << n << "m 0 " << c << "p\nR"
           << n << "b " << n << "m " << n << "r " << r * 1e3 << "\nC" << n << "r " << n << "r 0 " << c << "p\n";
    deck << ".options reltol=1e-5\n.tran 1p 6n\n.meas tran ta when v(a)=0.9 " << (rising ? "rise" : "fall") << "=1\n";
    for (const Pin& p : pins) {
      const bool up = rising == (p.stage % 2 == 0);
      deck << ".meas tran t" << p.node << " when v(" << p.node << ")=0.9 " << (up ? "rise" : "fall") << "=1\n";
    }
    deck << ".end\n";
    std::map<std::string, double> m = ngspice_measures(dir, deck.str());
    ASSERT_EQ(m.count("ta"), 1u) << read_file(dir.file("deck.out"));
    for (const Pin& p : pins) {
      const bool up = rising == (p.stage % 2 == 0);
      ASSERT_EQ(m.count(std::string("t") + p.node), 1u) << p.node;
      const double spice = (m[std::string("t") + p.node] - m["ta"]) * 1e9;
      const delaygatepinhash_record& rec = delaylongestgatepinhash[gatepin(p.name)];
      const double ours = (up ? rec.rise_arrival : rec.fall_arrival) - 1.0;
      EXPECT_NEAR(ours, spice, (p.stage == 1 ? 0.05 : 0.12) * spice) << p.name << (up ? " rise" : " fall");
    }
  }
  release_spefnets(0);
}

}  // namespace
