// Full and incremental forward propagation with a stand-in cell delay: start points, levels,
// live fan-out counts, constants and unconnected inputs, the progress lines, the receiver
// annotation rules, and incremental updates (topological and levelised) that give exactly
// the values of a fresh full run, with the restore store putting every saved value back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "netlist/tables/design_checks.h"
#include "propagation_session.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/levels.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/propagation/receiver_annotation.h"
#include "timing/delay/nldm_delay.h"
#include "timing/interconnect/pi_model.h"
#include "timing/interconnect/wire_estimates.h"

namespace {

const char* kSmall = R"(module top (a, b, c, clk, y, z);
input a, b, c, clk;
output y, z;
wire n1, n2, n3, q, nc;
NAND2X1 u1 (.A(a), .B(b), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n2), .B(q), .Y(n3));
DFFPOSX1 f1 (.D(n3), .CLK(clk), .Q(q));
NAND2X1 u4 (.A(n3), .B(nc), .Y(y));
BUFX2 u5 (.A(c), .Y(z));
endmodule
)";

class ForwardPropagation : public PropagationSession {
 protected:
  int64_t full(std::string* out = nullptr) {
    int64_t rc = -2;
    const std::string text = captured([&] {
      if (propagate_clocks_longest(0, 0, 1) == 0) rc = propagate_delay_longest_BFS(0, 0);
    });
    if (out) *out = text;
    return rc;
  }
  uint64_t level(const std::string& pin) { return level_entry(llgatepinhash.get(), gatepin(pin))->level; }
};

TEST_F(ForwardPropagation, WalksInTopologicalOrderFromTheStartPoints) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
  stand_in_delays()["top/f1"] = 2.0;
  std::string out;
  ASSERT_EQ(full(&out), 9) << out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  EXPECT_EQ(maxlllevel, 9u);
  EXPECT_TRUE(contains(out, "INFO: Longest Path Level = 9, Gatepin = top/y")) << out;
  // Progress is for a terminal: the captured output (a file) has none.
  EXPECT_FALSE(contains(out, "STA Progress")) << out;
  struct Case {
    const char* pin;
    double arrival;
    uint64_t level;
  };
  // f1/Q arrives 2 after its clock pin's latest edge (5); u3 waits for both inputs and is
  // released two levels above the later driver (u2/Y); u4's unconnected input is not awaited.
  const Case cases[] = {
      {"top/u1/Y", 1, 2}, {"top/u2/A", 1, 3}, {"top/u2/Y", 2, 4}, {"top/f1/Q", 7, 0}, {"top/u3/B", 7, 1},
      {"top/u3/Y", 8, 6}, {"top/u4/A", 8, 7}, {"top/u4/Y", 9, 8}, {"top/y", 9, 9},    {"top/f1/D", 8, 7},
      {"top/z", 1, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rec(c.pin).rise_arrival, c.arrival) << c.pin;
    EXPECT_EQ(level(c.pin), c.level) << c.pin;
  }
  // Drivers count their live receivers; the flip-flop data pin is annotated as an end point.
  EXPECT_EQ(counts("top/u3/Y").fanout_count, 2);
  EXPECT_EQ(counts("top/u3/Y").processed_fanouts, 0);
  EXPECT_EQ(rec("top/clk").constraint_flag, CONSTRAINT_CLOCK_TREE);
  EXPECT_EQ(hashref(rec("top/u4/A").previous_rise_gatepin), gatepin("top/u3/Y"));
}

TEST_F(ForwardPropagation, ConstantsAndSpecialPinsAreNotReceivers) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  delaylongestgatepinhash[gatepin("top/u1/B")].constant_value = '1';
  ASSERT_EQ(full(), 9);
  // u1 is released by its one live input; the constant pin is neither annotated nor counted.
  EXPECT_EQ(counts("top/b").fanout_count, 0);
  EXPECT_EQ(rec("top/u1/B").rise_arrival, 0.0);
  EXPECT_EQ(rec("top/u1/Y").rise_arrival, 1.0);
  EXPECT_EQ(counts("top/u1/A").fanout_count, 1);  // the counted-input mark
  // A constrained receiver with user values keeps its required times; others lose theirs.
  init_delaylongestgatepinhash(0);
  gatepin_sdc_record* kept = init_gatepin_SDC(delaylongestgatepinhash, gatepin("top/u2/A"));
  kept->annotated = 1;
  init_gatepin_SDC(delaylongestgatepinhash, gatepin("top/u4/A"));
  delaylongestgatepinhash[gatepin("top/u2/A")].rise_RAT = 3.0;
  delaylongestgatepinhash[gatepin("top/u4/A")].rise_RAT = 3.0;
  ASSERT_GE(full(), 0);
  EXPECT_EQ(rec("top/u2/A").rise_RAT, 3.0);
  EXPECT_EQ(rec("top/u4/A").rise_RAT, DBL_MAX);
}

// A constant tie as yosys writes it (1'h1) is the netlist's constant net: the walk does not
// wait for it, and compute_delay marks the tied pin '1' before the walk.
TEST_F(ForwardPropagation, ConstantTiesAreNotAwaited) {
  std::string text = kSmall;
  text.replace(text.find(".B(b)"), 5, ".B(1'h1)");
  ASSERT_EQ(load_text(text).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  ASSERT_EQ(full(), 9);
  EXPECT_EQ(level("top/u1/Y"), 2u);
  const Result r = run("compute_delay -corner 0 -longest");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(rec("top/u1/B").constant_value, '1');
  EXPECT_EQ(level("top/u1/Y"), 2u);
  EXPECT_EQ(level("top/y"), 9u);
}

TEST_F(ForwardPropagation, DesignWithoutStartPoints) {
  ASSERT_EQ(load_text("module top (y);\noutput y;\nwire n;\nINVX1 u (.A(n), .Y(y));\nendmodule\n").status, TCL_OK);
  std::string out;
  EXPECT_EQ(full(&out), 0) << out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  EXPECT_TRUE(contains(out, "INFO: Longest Path Level = 0, Gatepin = none")) << out;
}

// A receiver the netlist lists but whose gatepin is gone discards the analysis: no table is
// left for the next command to read.
TEST_F(ForwardPropagation, MissingReceiverDiscardsTheAnalysis) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  ASSERT_GE(full(), 0);  // the fan-out lists are kept from here on
  ASSERT_EQ(delete_gatepin(0, "top/u2/A"), 0);
  std::string out;
  EXPECT_EQ(full(&out), -1);
  EXPECT_TRUE(contains(out, "ERROR: Cannot Find Reachable Component Input Gatepin top/u2/A.")) << out;
  EXPECT_FALSE(delaylongestgatepinhash.exists());
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_RESET);
  EXPECT_FALSE(llgatepinhash);
}

TEST_F(ForwardPropagation, FailedAnnotationEndsTheRun) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  set_driver_annotator({stand_in_wirelength, failing_annotate});
  std::string out = captured([&] { EXPECT_EQ(propagate_delay_shortest_BFS(0, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: stand-in failure.")) << out;
  EXPECT_NE(delayshortestgatepinhash.state, TABLE_ARRIVALS);
}

// Receiver annotation rules on a driver and receiver of kSmall (no placement: no wire).
TEST_F(ForwardPropagation, ReceiverAnnotationRules) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;
  init_delaylongestgatepinhash(0);
  const hashref d = gatepin("top/u3/Y"), r = gatepin("top/u4/A"), port = gatepin("top/y"), dy = gatepin("top/u4/Y");
  driver_waveforms w(NLDM_WAVEFORM_POINTS);
  t[d].rise_arrival = 2.0;
  t[d].fall_arrival = 3.0;
  t[d].rise_transition = 0.2;
  t[d].fall_transition = 0.3;
  t[d].constraint_flag = 3;
  t[r].rise_from_fall = 1;
  gatepin_sdc_record* sdc = init_gatepin_SDC(t, r);
  sdc->rise_uncertainty = 0.5;
  timing_annotate_successor_input_gatepin(t, d, r, 0, 0, pi_model{}, 0, w);
  EXPECT_EQ(t[r].rise_arrival, 3.0);  // 2 x (1 + 0.5)
  EXPECT_EQ(t[r].fall_arrival, 3.0);
  EXPECT_EQ(t[r].rise_transition, 0.2);
  EXPECT_EQ(t[r].fall_transition, 0.3);
  EXPECT_EQ(t[r].rise_from_fall, 0);
  EXPECT_EQ(t[r].constraint_flag, 3);
  ASSERT_EQ(get_gatepin_arcdelays_count(t, r), 1);
  EXPECT_EQ(get_gatepin_arcdelay(t, r, 0, 1), 0.0);
  // Hold: the uncertainty makes arrivals earlier.
  init_delayshortestgatepinhash(0);
  TimingTable& h = delayshortestgatepinhash;
  h[d].rise_arrival = 2.0;
  init_gatepin_SDC(h, r)->rise_uncertainty = 0.5;
  timing_annotate_successor_input_gatepin(h, d, r, 0, 0, pi_model{}, 0, w);
  EXPECT_EQ(h[r].rise_arrival, 1.0);
  // A false rise or fall on either pin leaves the receiver unconstrained.
  t[d].false_path_bits = FALSE_FALL;
  timing_annotate_successor_input_gatepin(t, d, r, 0, 0, pi_model{}, 0, w);
  EXPECT_EQ(t[r].constraint_flag, 0);
  t[d].false_path_bits = 0;
  // A top-level output takes the driver's flag only when it is constrained itself.
  t[dy].constraint_flag = 3;
  for (const int own : {0, -32, 1}) {
    t[port].constraint_flag = int8_t(own);
    timing_annotate_successor_input_gatepin(t, dy, port, 0, 0, pi_model{}, 0, w);
    EXPECT_EQ(t[port].constraint_flag, own > 0 ? 3 : own) << own;
  }
  // During an incremental update the overwrite mode chooses what is written.
  ASSERT_EQ(insert_delay_incremental_queue_element(t, d, 1, 1, 1, 1, 1, -1, 0), 0);
  for (const int mode : {1, 2}) {
    t[r].rise_arrival = t[r].rise_transition = 9.0;
    t[r].previous_rise_gatepin = gatepinref();
    incrementaltimingoverwritemode = mode;
    timing_annotate_successor_input_gatepin(t, d, r, 0, 0, pi_model{}, 0, w);
    EXPECT_EQ(t[r].rise_transition, mode == 1 ? 0.2 : 9.0) << mode;
    EXPECT_EQ(t[r].rise_arrival, mode == 2 ? 3.0 : 9.0) << mode;
    EXPECT_EQ(hashref(t[r].previous_rise_gatepin), d) << mode;
  }
  incrementaltimingoverwritemode = 3;
  clear_delay_incremental_update_queue(t);
}

// In pi-model mode a receiver takes the slower of its driver's slew and the slew the wire's far
// end gives: a short wire keeps the driver's slew, a long one (its own far-end slew larger)
// passes its own. Taking the smaller of the two fails one case or the other.
TEST_F(ForwardPropagation, PiModelReceiverTakesTheSlowerSlew) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;
  init_delaylongestgatepinhash(0);
  const hashref d = gatepin("top/u3/Y"), r = gatepin("top/u4/A");
  struct Case {
    const char* what;
    pi_model pi;  // pF, kOhm, pF
    bool wireslower;
  } cases[] = {{"short wire", {0.001, 0.001, 0.001}, false}, {"long wire", {0.05, 5.0, 0.5}, true}};
  const int saved = RCmode;
  RCmode = RCMODE_PIMODEL;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver_waveforms w(NLDM_WAVEFORM_POINTS);
    // The driver's rising and falling ramps: 0.2 ns from 0 to the full swing.
    for (int i = 0; i < NLDM_WAVEFORM_POINTS; ++i) {
      w.risetimes[size_t(i)] = w.falltimes[size_t(i)] = 1.0 + 0.05 * i;
      w.risevalues[size_t(i)] = w.fallvalues[size_t(i)] = 0.25 * i;
    }
    t[d].rise_arrival = t[d].fall_arrival = 1.1;
    t[d].rise_transition = t[d].fall_transition = 0.16;
    t.write_loads(d).rise_load = t.write_loads(d).fall_load = 0.0;
    t.write_loads(d).net_hpwl = 100.0;
    t[r].rise_transition = t[r].fall_transition = 0.0;
    timing_annotate_successor_input_gatepin(t, d, r, 0, 0, c.pi, 0, w);
    double delay = 0.0, slew = 0.0;
    ASSERT_TRUE(compute_pi_model_analytical_delay_slew_multiramp_rise(w.risetimes.data(), w.risevalues.data(),
                                                                      NLDM_WAVEFORM_POINTS, delay, slew, c.pi.r,
                                                                      c.pi.cfar));
    EXPECT_EQ(slew > 0.16, c.wireslower) << slew;
    EXPECT_DOUBLE_EQ(t[r].rise_transition, std::max(slew, 0.16));
    EXPECT_GE(t[r].fall_transition, 0.16);
    if (c.wireslower) {
      EXPECT_GT(t[r].fall_transition, 0.16);
    } else {
      EXPECT_EQ(t[r].fall_transition, 0.16);
    }
  }
  RCmode = saved;
}

// Detailed RC on a net the parasitics leave out: the wire is ideal, so the receiver carries its
// driver's arrivals and slews (not the zero slew of a wire nobody modelled, which made every
// cell behind such a net far too fast).
TEST_F(ForwardPropagation, DetailedReceiverOfANetWithoutParasiticsKeepsTheDriversSlew) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;
  init_delaylongestgatepinhash(0);
  const hashref d = gatepin("top/u3/Y"), r = gatepin("top/u4/A");
  const int saved = RCmode;
  RCmode = RCMODE_DETAILED;
  driver_waveforms w(NLDM_WAVEFORM_POINTS);
  t[d].rise_arrival = 1.1, t[d].fall_arrival = 1.3;
  t[d].rise_transition = 0.16, t[d].fall_transition = 0.21;
  const std::string out = captured([&] { timing_annotate_successor_input_gatepin(t, d, r, 0, 0, pi_model{}, 0, w); });
  EXPECT_TRUE(contains(out, "WARNING: Cannot Find SPEF Node top/u4/A, Wire Delay Annotation Skipped!")) << out;
  EXPECT_EQ(t[r].rise_arrival, 1.1);
  EXPECT_EQ(t[r].fall_arrival, 1.3);
  EXPECT_EQ(t[r].rise_transition, 0.16);
  EXPECT_EQ(t[r].fall_transition, 0.21);
  RCmode = saved;
}

// The EPFL adder: arrivals are the stage counts of the levelisation.
TEST_F(ForwardPropagation, AdderArrivalsAreStageCounts) {
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_GT(full(), 0);
  ASSERT_GT(levelise_longest_path(0), 0);
  size_t compared = 0;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    hashref cell;
    const int pin = get_gatepin_libindices(g, cell, 0);
    if (pin < 0 || get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction != LIBPIN_OUTPUT) return;
    EXPECT_EQ(delaylongestgatepinhash[g].rise_arrival, double(level_entry(llgatepinhash.get(), g)->level)) << sl.name;
    ++compared;
  });
  EXPECT_GT(compared, 500u);
}

// After a change, an incremental update gives exactly the values of a fresh full run.
class IncrementalPropagation : public ForwardPropagation, public ::testing::WithParamInterface<bool> {};

TEST_P(IncrementalPropagation, EqualsAFreshFullRun) {
  const bool levelised = GetParam();
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  ASSERT_GT(full(), 0);
  const std::vector<double> before = timing_values(delaylongestgatepinhash);
  // Three cells made slower and one faster; their outputs queued.
  const std::map<std::string, double> changed = {
      {"adder/_0600_", 3.5}, {"adder/_0750_", 3.5}, {"adder/_0900_", 3.5}, {"adder/_1100_", 0.25}};
  std::vector<hashref> queued;
  design[0].components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
    for (const auto& [name, delay] : changed)
      if (sl.name == name) {
        stand_in_delays()[name] = delay;
        const libcell_record* lc = get_libcell(sl.rec.libcell.bucket, sl.rec.libcell.slot);
        for (size_t p = 0; p < lc->pins.size(); ++p)
          if (lc->pins[p].direction == LIBPIN_OUTPUT) {
            hashref g;
            ASSERT_EQ(get_gatepin_from_component_pin(c, int(p), g, 0), 1);
            queued.push_back(g);
          }
      }
  });
  ASSERT_EQ(queued.size(), 4u);
  reset_incrementalrestorehashlongest(0);
  for (const hashref g : queued)
    ASSERT_EQ(insert_delay_incremental_queue_element(delaylongestgatepinhash, g, 1, 1, 1, 1, 1, -1, 0), 0);
  std::string out = captured([&] {
    if (levelised)
      EXPECT_EQ(update_timing(&delaylongestgatepinhash, 0, 0, 1, 1), 0);
    else
      EXPECT_EQ(incremental_update_delay_longest_prepare_RAT_TopoSort(0, 0, 1), 0);
  });
  EXPECT_TRUE(delay_incremental_queue(delaylongestgatepinhash).empty());
  // The placer's update carries on into the required times; the sorted forward update leaves
  // its queue for compute_slack.
  EXPECT_EQ(RAT_incremental_queue(delaylongestgatepinhash).empty(), levelised);
  if (levelised) {
    EXPECT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
  }
  const std::vector<double> incremental = timing_values(delaylongestgatepinhash);
  EXPECT_NE(incremental, before);
  // The restore store gives back the values from before the change, bit for bit.
  {
    ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
    EXPECT_EQ(timing_values(delaylongestgatepinhash), before);
  }
  init_delaylongestgatepinhash(0);
  ASSERT_GT(full(), 0);
  EXPECT_EQ(incremental, timing_values(delaylongestgatepinhash));
}
INSTANTIATE_TEST_SUITE_P(Both, IncrementalPropagation, ::testing::Values(false, true));

// A netlist edit queues what it changed: both forward updates (the placer's levelised one, whose
// levels predate the buffer, and the sorted one) then give every pin of the edited netlist the
// arrivals of a fresh full run.
TEST_P(IncrementalPropagation, AfterANetlistEditEqualsAFreshFullRun) {
  const bool levelised = GetParam();
  ASSERT_EQ(run("load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  stand_in_delays()["adder/_0600_"] = 3.5;
  ASSERT_GT(full(), 0);
  const Result r = run("eco_insert_buffer BUFX2 -from adder/_0600_/Y");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  ASSERT_FALSE(delay_incremental_queue(delaylongestgatepinhash).empty());
  captured([&] {
    if (levelised)
      EXPECT_EQ(update_timing(&delaylongestgatepinhash, 0, 0, 1, 0), 0);
    else
      EXPECT_EQ(incremental_update_delay_longest_prepare_RAT_TopoSort(0, 0, 0), 0);
  });
  const std::vector<double> incremental = timing_values(delaylongestgatepinhash);
  init_delaylongestgatepinhash(0);
  ASSERT_GT(full(), 0);
  EXPECT_EQ(incremental, timing_values(delaylongestgatepinhash));
}

// The drivers the stand-in annotator was asked for, in order.
std::vector<hashref>& annotated_drivers() {
  static std::vector<hashref> drivers;
  return drivers;
}
int counting_annotate(TimingTable& table, hashref g, const gatepinflatconns_record* fanout, int corner, int step,
                      uint8_t save, driver_waveforms& waveform, const pi_model& pi) {
  annotated_drivers().push_back(g);
  return stand_in_annotate(table, g, fanout, corner, step, save, waveform, pi);
}

// A ladder of reconvergent stages: each NAND takes the stage's net directly and through an
// inverter, so a change at its start reaches every NAND by two paths of different length. The
// sorted update takes each driver once, after all its inputs have their new values (taken once
// per changed input in waves, the 25 drivers of twelve stages took 37 annotations, each NAND
// two), and gives every pin the values of a fresh full run.
TEST_F(ForwardPropagation, SortedIncrementalAnnotatesEachDriverOnce) {
  const int stages = 12;
  std::string text = "module top (a, y);\ninput a;\noutput y;\nINVX1 d (.A(a), .Y(n0));\n";
  for (int i = 0; i < stages; ++i) {
    const std::string n = "n" + std::to_string(i), m = "m" + std::to_string(i);
    const std::string next = i + 1 == stages ? "y" : "n" + std::to_string(i + 1);
    text += "INVX1 p" + std::to_string(i) + " (.A(" + n + "), .Y(" + m + "));\n";
    text += "NAND2X1 g" + std::to_string(i) + " (.A(" + n + "), .B(" + m + "), .Y(" + next + "));\n";
  }
  text += "endmodule\n";
  ASSERT_EQ(load_text(text).status, TCL_OK);
  ASSERT_GT(full(), 0);
  stand_in_delays()["top/d"] = 2.5;
  ASSERT_EQ(insert_delay_incremental_queue_element(delaylongestgatepinhash, gatepin("top/d/Y"), 1, 1, 1, 1, 1, -1, 0), 0);
  set_driver_annotator({stand_in_wirelength, counting_annotate});
  annotated_drivers().clear();
  captured([&] { EXPECT_EQ(incremental_update_delay_longest_prepare_RAT_TopoSort(0, 0, 0), 0); });
  set_driver_annotator({stand_in_wirelength, stand_in_annotate});
  std::map<std::string, int> times;
  for (const hashref g : annotated_drivers()) ++times[design[0].gatepins.name(g)];
  EXPECT_EQ(annotated_drivers().size(), size_t(1 + 2 * stages));
  EXPECT_EQ(times.size(), size_t(1 + 2 * stages));
  for (const auto& [name, n] : times) EXPECT_EQ(n, 1) << name;
  const std::vector<double> incremental = timing_values(delaylongestgatepinhash);
  EXPECT_EQ(rec("top/g11/Y").rise_arrival, rec("top/d/Y").rise_arrival + 2.0 * stages);
  init_delaylongestgatepinhash(0);
  ASSERT_GT(full(), 0);
  EXPECT_EQ(incremental, timing_values(delaylongestgatepinhash));
}

TEST_F(ForwardPropagation, IncrementalWithoutQueueOrLevelsChangesNothing) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  ASSERT_GE(full(), 0);
  delaylongestgatepinhash.state = TABLE_REQUIRED;
  EXPECT_EQ(incremental_update_delay_longest_prepare_RAT_TopoSort(0, 0, 0), 0);
  EXPECT_EQ(incremental_update_delay_levelised_longest(0, 0, 0), 0);
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
  EXPECT_EQ(update_timing(nullptr, 0, 0, 1, 0), 0);
  // A queued pin without level table stays queued.
  ASSERT_EQ(insert_delay_incremental_queue_element(delaylongestgatepinhash, gatepin("top/u1/Y"), 1, 1, 1, 1, 1, -1, 0), 0);
  clear_llgatepinhash();
  EXPECT_EQ(incremental_update_delay_levelised_longest(0, 0, 0), 0);
  EXPECT_EQ(delay_incremental_queue(delaylongestgatepinhash).size(), 1u);
  // A pin beyond the last run's deepest level waits in the last bucket instead of overrunning.
  init_llgatepinhash(0);
  level_entry(llgatepinhash.get(), gatepin("top/u1/Y"))->level = maxlllevel + 40;
  stand_in_delays()["top/u1"] = 2.0;
  EXPECT_EQ(incremental_update_delay_levelised_longest(0, 0, 0), 0);
  EXPECT_EQ(rec("top/u1/Y").rise_arrival, 2.0);
  EXPECT_EQ(rec("top/u2/A").rise_arrival, 2.0);
}

}  // namespace
