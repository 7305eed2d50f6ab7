// Required times and endpoint checks with the stand-in cell delay of the propagation tests:
// the sequential pin lookups of the OSU cells, the port and flip-flop checks, the full
// backward pass (fan-out counting, release of a cell's inputs, successors, slacks, the negative
// slack summed over the constrained pins), and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "../propagation/propagation_session.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/clocks.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/restore_store.h"
#include "timing/propagation/incremental_propagation.h"
#include "timing/required/incremental_required.h"
#include "timing/graph/levels.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/slack_queries.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/required_propagation.h"
#include "timing/required/sequential_pins.h"

namespace {

const char* kSequential = R"(module top (d, clk, r, s, q1, q2, q3, q4);
input d, clk, r, s;
output q1, q2, q3, q4;
DFFNEGX1 fn (.D(d), .CLK(clk), .Q(q1));
DFFPOSX1 fp (.D(d), .CLK(clk), .Q(q2));
DFFSR fs (.D(d), .CLK(clk), .R(r), .S(s), .Q(q3));
LATCH la (.D(d), .CLK(clk), .Q(q4));
endmodule
)";

// u1 -> u2 -> u3 -> f1 (data) and u4 -> y; u5 feeds z; u6 drives nothing.
const char* kSmall = R"(module top (a, b, c, clk, y, z);
input a, b, c, clk;
output y, z;
wire n1, n2, n3, q, nc, dead;
NAND2X1 u1 (.A(a), .B(b), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n2), .B(q), .Y(n3));
DFFPOSX1 f1 (.D(n3), .CLK(clk), .Q(q));
NAND2X1 u4 (.A(n3), .B(nc), .Y(y));
BUFX2 u5 (.A(c), .Y(z));
INVX1 u6 (.A(a), .Y(dead));
endmodule
)";

class RequiredTimes : public PropagationSession {
 protected:
  hashref component(const std::string& name) {
    hashref c;
    EXPECT_EQ(get_componenthash_indices(name.c_str(), c, 0), 1) << name;
    return c;
  }
  bool standin_ = true;
  std::string pin_name(hashref g) { return g.bucket ? design[0].gatepins.name(g) : std::string("-"); }

  // Clock of period 10 on clk, inputs constrained, output delay 2 on both outputs; arrivals
  // propagated.
  void arrivals(const std::string& verilog, double period = 10.0, const std::function<void()>& change = {},
                double edge = 0.0) {
    ASSERT_EQ(load_text(verilog).status, TCL_OK);
    if (period > 0) {
      ASSERT_EQ(insert_clock("clk", "", {edge}, {edge + period / 2}, CLOCK_USER_DEFINED, period, 0), 0);
    }
    init_delaylongestgatepinhash(0);
    for (const char* in : {"top/a", "top/b", "top/c"}) delaylongestgatepinhash[gatepin(in)].constraint_flag = 3;
    for (const char* out : {"top/y", "top/z"}) {
      gatepin_sdc_record* sdc = init_gatepin_SDC_longest(gatepin(out));
      sdc->rise_output_delay = sdc->fall_output_delay = 2.0;
      sdc->annotated = 1;  // a user's constraint, as set_output_delay marks it
      delaylongestgatepinhash[gatepin(out)].constraint_flag = 3;
    }
    if (change) change();
    int64_t rc = -2;
    const std::string log = captured([&] {
      if (propagate_clocks_longest(0, 0, 1) == 0) rc = propagate_delay_longest_BFS(0, 0);
    });
    ASSERT_GT(rc, 0) << log;
    // The stand-in delay leaves the flags of cell outputs alone; the real output annotation
    // constrains every pin reached from a constrained start point, as here.
    if (!standin_) return;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      delaygatepinhash_record& r = delaylongestgatepinhash[g];
      if (r.constraint_flag == 0) r.constraint_flag = 3;
    });
  }
  double full(std::string* out = nullptr) {
    double worst = 0;
    const std::string text = captured([&] {
      init_BFS_arrays();
      moduleports_setup_check(design[0].topmodule.bucket, design[0].topmodule.slot, 1, 0);
      worst = propagate_RAT_longest(0, 0);
    });
    if (out) *out = text;
    return worst;
  }
};

TEST_F(RequiredTimes, SequentialPinLookups) {
  ASSERT_EQ(load_text(kSequential).status, TCL_OK);
  using lookup = int (*)(hashref, hashref, hashref&, int, int);
  struct Case {
    const char* component;
    lookup f;
    const char* pin;  // nullptr: no pin
  };
  // An inverted clock is still its clock pin; inverted clear and preset name no pin; a latch's
  // enable answers the clock lookup.
  const Case cases[] = {
      {"top/fn", get_ff_clock_gatepin, "top/fn/CLK"}, {"top/fp", get_ff_clock_gatepin, "top/fp/CLK"},
      {"top/fp", get_ff_data_gatepin, "top/fp/D"},    {"top/fs", get_ff_reset_gatepin, nullptr},
      {"top/fs", get_ff_preset_gatepin, nullptr},     {"top/la", get_ff_clock_gatepin, "top/la/CLK"},
      {"top/la", get_latch_enable_gatepin, "top/la/CLK"}, {"top/la", get_latch_data_gatepin, "top/la/D"},
      {"top/fp", get_latch_data_gatepin, nullptr},
  };
  for (const Case& c : cases) {
    const hashref comp = component(c.component);
    hashref g;
    const int pin = c.f(comp, design[0].components[comp].libcell, g, 0, 0);
    if (!c.pin) {
      EXPECT_EQ(pin, -1) << c.component;
      continue;
    }
    EXPECT_GE(pin, 0) << c.component << " " << c.pin;
    EXPECT_EQ(pin_name(g), c.pin);
  }
  struct Type {
    const char* component;
    int type;
  };
  for (const Type& t : {Type{"top/fn", 1}, Type{"top/fp", 0}, Type{"top/fs", 0}, Type{"top/la", -1}}) {
    const hashref cell = design[0].components[component(t.component)].libcell;
    const libcell_record* lc = get_libcell(cell.bucket, cell.slot);
    int q = -1;
    for (size_t p = 0; p < lc->pins.size(); ++p)
      if (lc->pins[p].direction == LIBPIN_OUTPUT) {
        q = int(p);
        break;
      }
    EXPECT_EQ(get_ff_type(cell, 0, q), t.type) << t.component;
  }
}

TEST_F(RequiredTimes, NoArrivalsNoPass) {
  ASSERT_EQ(load_text(kSmall).status, TCL_OK);
  init_delaylongestgatepinhash(0);
  std::string out;
  EXPECT_EQ(full(&out), -DBL_MAX);
  EXPECT_TRUE(contains(out, "ERROR: Delay Information NOT Found!")) << out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_RESET);
}

TEST_F(RequiredTimes, PortCheckOneClockAndNoClock) {
  // Output delay 2 and arrival 5 at the port y. Setup: the required time is the clock's period
  // plus its first rising edge less the delay, the slack stored (twice: the second run replaces
  // the port's share of the total); hold: the first rising edge plus the delay. Without a clock
  // the capture time is 0, and the slacks are stored all the same. Each port's negative slacks
  // are counted once in the total (that of y and of z, the other output with the same delay).
  struct Case {
    double period, edge;
    double setup_RAT, setup_slack, hold_RAT, hold_slack;
  } cases[] = {
      {10.0, 0.0, 8.0, 3.0, 2.0, 3.0},
      {10.0, 3.0, 11.0, 6.0, 5.0, 0.0},  // waveform {3 8}
      {0.0, 0.0, -2.0, -7.0, 2.0, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.period) + " " + std::to_string(c.edge));
    clear_all_timing_data();
    clear_clocks();
    clear_design_and_library();
    use_osu(true);
    arrivals(kSmall, c.period, {}, c.edge);
    const hashref y = gatepin("top/y");
    delaygatepinhash_record& r = delaylongestgatepinhash[y];
    r.rise_arrival = r.fall_arrival = 5.0;
    r.rise_slack = r.fall_slack = 42.0;
    delaylongestgatepinhash.allpinsnegativeslack = -1.0;
    init_BFS_arrays();
    for (int i = 0; i < 2; ++i)
      captured([&] { moduleports_setup_check(design[0].topmodule.bucket, design[0].topmodule.slot, i, 0); });
    EXPECT_EQ(r.rise_RAT, c.setup_RAT);
    EXPECT_EQ(r.fall_RAT, c.setup_RAT);
    EXPECT_EQ(r.rise_slack, c.setup_slack);
    double negative = -1.0;
    for (const char* port : {"top/y", "top/z"}) {
      const delaygatepinhash_record& p = delaylongestgatepinhash[gatepin(port)];
      negative += std::min(p.rise_slack, 0.0) + std::min(p.fall_slack, 0.0);
    }
    EXPECT_DOUBLE_EQ(delaylongestgatepinhash.allpinsnegativeslack, negative);
    // Frontier flag 1 on the second run only: both output ports once.
    EXPECT_EQ(bfsfrontiers.next.size(), 2u);

    init_delayshortestgatepinhash(0);
    TimingTable& hold = delayshortestgatepinhash;
    gatepin_sdc_record* sdc = init_gatepin_SDC_shortest(y);
    sdc->rise_output_delay = sdc->fall_output_delay = 2.0;
    sdc->annotated = 1;
    delaygatepinhash_record& h = hold[y];
    h.constraint_flag = 3;
    h.rise_arrival = h.fall_arrival = 5.0;
    h.rise_slack = h.fall_slack = 42.0;
    hold.state = TABLE_ARRIVALS;
    captured([&] { moduleports_hold_check(design[0].topmodule.bucket, design[0].topmodule.slot, 0, 0); });
    EXPECT_EQ(h.rise_RAT, c.hold_RAT);
    EXPECT_EQ(h.fall_RAT, c.hold_RAT);
    EXPECT_EQ(h.rise_slack, c.hold_slack);
  }
}

TEST_F(RequiredTimes, FullPassFoldsFanoutsAndReleasesInputs) {
  arrivals(kSmall);
  stand_in_delays()["top/u1"] = 1.0;
  std::string out;
  const double worst = full(&out);
  const TimingTable& t = delaylongestgatepinhash;
  EXPECT_EQ(t.state, TABLE_REQUIRED);
  EXPECT_TRUE(contains(out, "INFO: Top-Level Module is top.")) << out;
  // u6 drives nothing: its input leaves the constrained set.
  EXPECT_TRUE(contains(out, "WARNING: Component top/u6 has all Outputs Unconnected!")) << out;
  EXPECT_EQ(propagateRATcomponentswithalloutputsunconnecteddetected, 1);
  EXPECT_EQ(t[gatepin("top/u6/A")].constraint_flag, 0);

  // Ports: 10 - 2; u4/Y takes the port's; n3 drives f1/D and u4/A and takes the tighter.
  EXPECT_EQ(rec("top/y").rise_RAT, 8.0);
  EXPECT_EQ(rec("top/u4/Y").rise_RAT, 8.0);
  EXPECT_EQ(hashref(rec("top/u4/Y").next_rise_gatepin), gatepin("top/y"));
  const delaygatepinhash_record& n3 = rec("top/u3/Y");
  const delaygatepinhash_record& d = rec("top/f1/D");
  const delaygatepinhash_record& a4 = rec("top/u4/A");
  for (int tr = 0; tr < 2; ++tr) {
    const double fd = tr ? d.fall_RAT : d.rise_RAT, fa = tr ? a4.fall_RAT : a4.rise_RAT;
    EXPECT_EQ(tr ? n3.fall_RAT : n3.rise_RAT, std::min(fd, fa)) << tr;
    EXPECT_EQ(hashref(tr ? n3.next_fall_gatepin : n3.next_rise_gatepin),
              gatepin(fd <= fa ? "top/f1/D" : "top/u4/A"))
        << tr;
  }
  // The setup check: clock arrival + period - setup time, below the period.
  EXPECT_LT(d.rise_RAT, 10.0 + rec("top/f1/CLK").rise_arrival);
  EXPECT_GT(d.rise_RAT, 9.0);
  // Through the inverting cells: u2/A's rise comes from u2/Y's fall less the stored fall delay.
  const delaygatepinhash_record& y2 = rec("top/u2/Y");
  EXPECT_EQ(rec("top/u2/A").rise_RAT, y2.fall_RAT - arcs("top/u2/Y").fall(0));
  EXPECT_EQ(rec("top/u2/A").fall_RAT, y2.rise_RAT - arcs("top/u2/Y").rise(0));
  // Counters are back at 0 and every driver on the path was reached once.
  for (const char* p : {"top/u1/Y", "top/u2/Y", "top/u3/Y", "top/u4/Y", "top/a", "top/b"}) {
    EXPECT_EQ(counts(p).processed_fanouts, 0) << p;
    EXPECT_EQ(counts(p).fanout_count, 0) << p;
    EXPECT_LT(rec(p).rise_RAT, 10.0) << p;
  }
  // Slack = RAT - AT on every constrained pin; the total is the sum of the negative ones over
  // the pins the pass takes (cell inputs and endpoints, not drivers); the worst endpoint is
  // the worse of the port the port check recorded and the flip-flop's data pin.
  double tns = 0.0;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    const delaygatepinhash_record& r = t[g];
    if (r.constraint_flag <= 0) return;
    EXPECT_EQ(r.rise_slack, r.rise_RAT - r.rise_arrival) << sl.name;
    EXPECT_EQ(r.fall_slack, r.fall_RAT - r.fall_arrival) << sl.name;
    const bool taken = sl.rec.kind == GATEPIN_COMPONENT || toplevel_port_direction(g, 0) == PORT_OUTPUT;
    if (!taken) return;
    if ((r.constraint_flag & 1) && r.rise_slack < 0) tns += r.rise_slack;
    if ((r.constraint_flag & 2) && r.fall_slack < 0) tns += r.fall_slack;
  });
  EXPECT_LT(tns, 0.0);  // the stand-in's arc delays of second inputs exceed its arrivals
  EXPECT_DOUBLE_EQ(t.allpinsnegativeslack, tns);
  const double dslack = std::min(d.rise_slack, d.fall_slack);
  const double yslack = std::min(rec("top/y").rise_slack, rec("top/y").fall_slack);
  EXPECT_EQ(worst, std::min(dslack, yslack));
  EXPECT_EQ(t.worstslack, gatepin(dslack < yslack ? "top/f1/D" : "top/y"));
  // Inverse levels grow from the endpoints: y 0, u4/Y 1, u4/A 2, u3/Y 3 (through u4/A).
  const auto inverse = [&](const char* p) { return level_entry(llgatepinhash.get(), gatepin(p))->inverse_level; };
  EXPECT_EQ(inverse("top/u4/Y"), 1);
  EXPECT_EQ(inverse("top/u3/Y"), 3);
  EXPECT_GE(maxllinverselevel, inverse("top/a"));
}

// A loop keeps a driver from finishing: u1/Y is counted on for u2/A, u3/A and u4/A, and u2/A is
// never released (u2/Y waits on u1's other input). The counts of a driver left unfinished stay in
// its timing record, where the incremental updates read them (3 and 2 here, not the forward
// walk's 2 inputs and 1 arrival); the finished drivers' are cleared.
TEST_F(RequiredTimes, UnfinishedDriverKeepsItsCountsInItsRecord) {
  arrivals(R"(module top (a, b, c, clk, y, z);
input a, b, c, clk;
output y, z;
wire n1, n2;
NAND2X1 u1 (.A(a), .B(n2), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
BUFX2 u3 (.A(n1), .Y(y));
BUFX2 u4 (.A(n1), .Y(z));
endmodule
)");
  full();
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
  EXPECT_EQ(counts("top/u1/Y").fanout_count, 3);
  EXPECT_EQ(counts("top/u1/Y").processed_fanouts, 2);
  for (const char* p : {"top/u3/Y", "top/u4/Y", "top/u3/A", "top/u4/A"}) {
    EXPECT_EQ(counts(p).fanout_count, 0) << p;
    EXPECT_EQ(counts(p).processed_fanouts, 0) << p;
  }
  // A second pass starts its counts afresh rather than from the record's.
  full();
  EXPECT_EQ(counts("top/u1/Y").fanout_count, 3);
  EXPECT_EQ(counts("top/u1/Y").processed_fanouts, 2);
}

// A receiver whose gatepin is gone while the lists naming it are kept is found missing, not
// read through a stale entry: the pass warns and leaves every counter at 0.
TEST_F(RequiredTimes, MissingReceiverOfKeptListsIsNotRead) {
  arrivals(kSmall);
  full();  // the fan-in and fan-out lists are kept from here on
  ASSERT_EQ(delete_gatepin(0, "top/u2/A"), 0);
  std::string out;
  full(&out);
  EXPECT_TRUE(contains(out, "WARNING: Cannot Find Input Gatepin top/u2/A, Floating Input?")) << out;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    EXPECT_EQ(delaylongestgatepinhash.fanouts(g).processed_fanouts, 0) << sl.name;
    EXPECT_EQ(delaylongestgatepinhash.fanouts(g).fanout_count, 0) << sl.name;
  });
}

TEST_F(RequiredTimes, TightOutputDelayMakesNegativeSlackAndTns) {
  arrivals(kSmall);
  // An output delay of 9.5 leaves 0.5 ns; the path to y takes longer.
  gatepin_sdc_record* sdc = init_gatepin_SDC_longest(gatepin("top/y"));
  sdc->rise_output_delay = sdc->fall_output_delay = 9.5;
  sdc->annotated = 1;
  const double worst = full();
  EXPECT_LT(rec("top/y").rise_slack, 0.0);
  EXPECT_LT(rec("top/a").rise_slack, 0.0);
  EXPECT_LT(delaylongestgatepinhash.allpinsnegativeslack, 0.0);
  // The port check recorded the port as the worst endpoint; the pass starts from it.
  EXPECT_EQ(delaylongestgatepinhash.worstslack, gatepin("top/y"));
  EXPECT_EQ(worst, rec("top/y").rise_slack);
  EXPECT_DOUBLE_EQ(get_all_pins_negative_slack_longest(0),
                   std::round(delaylongestgatepinhash.allpinsnegativeslack * 1e7) / 1e7);
}

TEST_F(RequiredTimes, FlipFlopWithoutClockIsNoEndpoint) {
  // No clock: f1's clock pin is outside any clock network, so its data pin is unconstrained
  // and its drivers still finish (from the port alone).
  arrivals(kSmall, 0.0);
  std::string out;
  full(&out);
  EXPECT_EQ(rec("top/f1/D").constraint_flag, 0);
  EXPECT_EQ(rec("top/u3/Y").rise_RAT, rec("top/u4/A").rise_RAT) << out;
  EXPECT_EQ(rec("top/y").rise_RAT, -2.0);
}

}  // namespace

namespace {

// The levelised incremental update against a fresh full run, with the real cell delays of the
// OSU library: after a load change, a cell change and an output-delay change, every pin's
// required times, slacks and flags are exactly those of a full run on the changed design; with
// `save`, a restore puts every saved field back bit for bit.
class IncrementalRequiredTimes : public RequiredTimes {
 protected:
  void SetUp() override {
    RequiredTimes::SetUp();
    set_driver_annotator(previous_);  // the NLDM delay calculation
    standin_ = false;
  }

  enum change { LOAD, CELL, OUTPUT_DELAY };

  void apply(change c) {
    TimingTable& t = delaylongestgatepinhash;
    switch (c) {
      case LOAD:
        insert_gatepin_SDC_pinload_longest(gatepin("top/y"), 0.2);
        break;
      case CELL: {
        uint64_t b;
        int s;
        ASSERT_EQ(get_libhash_indices("INVX4", &b, &s), 1);
        design[0].components[component("top/u2")].libcell = hashref{b, s};
        break;
      }
      case OUTPUT_DELAY:
        init_gatepin_SDC(t, gatepin("top/y"))->rise_output_delay = 4.0;
        init_gatepin_SDC(t, gatepin("top/y"))->annotated = 1;
        break;
    }
  }
  // The queues a change fills, as the editing commands do.
  void queue(change c) {
    TimingTable& t = delaylongestgatepinhash;
    switch (c) {
      case LOAD:
        insert_delay_incremental_queue_element(t, gatepin("top/u4/Y"), 1, 1, 1, 1, 1, -1, 0);
        break;
      case CELL:
        insert_delay_incremental_queue_element(t, gatepin("top/u2/Y"), 1, 1, 1, 1, 1, -1, 0);
        insert_delay_incremental_queue_element(t, gatepin("top/u1/Y"), 1, 1, 1, 1, 1, -1, 0);
        insert_RAT_incremental_queue_element(t, gatepin("top/u2/Y"), 1, 1, 1, 1, 1, 0);
        break;
      case OUTPUT_DELAY:
        insert_RAT_incremental_queue_element(t, gatepin("top/y"), 1, 1, 1, 1, 1, 0);
        break;
    }
  }

  // Per constrained pin, by name, so that a difference names the pin.
  static std::map<std::string, std::vector<double>> required_values() {
    std::map<std::string, std::vector<double>> v;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      const delaygatepinhash_record& r = delaylongestgatepinhash[g];
      if (r.constraint_flag <= 0) return;
      v[sl.name] = {r.rise_RAT, r.fall_RAT, r.rise_slack, r.fall_slack, double(r.constraint_flag),
                    r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition};
    });
    return v;
  }
  static std::string differences(const std::map<std::string, std::vector<double>>& a,
                                 const std::map<std::string, std::vector<double>>& b) {
    std::ostringstream out;
    out.precision(17);
    for (const auto& [name, values] : a) {
      const auto it = b.find(name);
      if (it == b.end()) {
        out << name << " only on the left\n";
        continue;
      }
      if (it->second == values) continue;
      out << name << ":";
      for (size_t i = 0; i < values.size(); ++i)
        if (values[i] != it->second[i]) out << " [" << i << "] " << values[i] << " vs " << it->second[i];
      out << "\n";
    }
    for (const auto& [name, values] : b)
      if (!a.count(name)) out << name << " only on the right\n";
    return out.str();
  }
};

// Each form of the update, after each change, against a fresh full run; the all-pin negative
// slack sum follows (except in the queue-driven form, which does not keep it).
TEST_F(IncrementalRequiredTimes, UpdateEqualsFullRun) {
  using update = int (*)(TimingTable&, int, int, int, uint8_t);
  const struct {
    const char* name;
    update run;
    bool tns;
  } forms[] = {{"levelised", incremental_update_RAT_levelised, true},
               {"sorted", incremental_update_RAT_TopoSort, true},
               {"queue", incremental_update_RAT, false}};
  for (const auto& form : forms)
    for (const change c : {LOAD, CELL, OUTPUT_DELAY}) {
      SCOPED_TRACE(std::string(form.name) + " " + std::to_string(int(c)));
      // Fresh: the change first, then a full run.
      clear_all_timing_data();
      clear_clocks();
      clear_design_and_library();
      use_osu(true);
      set_driver_annotator(previous_);
      ASSERT_NO_FATAL_FAILURE(arrivals(kSmall, 10.0, [&] { apply(c); }));
      full();
      const auto fresh = required_values();
      const double freshtns = delaylongestgatepinhash.allpinsnegativeslack;

      // Incremental: a full run, the change, the delay update and the required-time update.
      clear_all_timing_data();
      clear_clocks();
      clear_design_and_library();
      use_osu(true);
      set_driver_annotator(previous_);
      ASSERT_NO_FATAL_FAILURE(arrivals(kSmall));
      full();
      const auto before = required_values();
      reset_incrementalrestorehash(incrementalrestorehashlongest);
      apply(c);
      queue(c);
      std::string out = captured([&] {
        EXPECT_EQ(incremental_update_delay_levelised(delaylongestgatepinhash, 0, 0, 1), 0);
        EXPECT_EQ(form.run(delaylongestgatepinhash, 0, 0, 1, 1), 0);
      });
      EXPECT_EQ(delaylongestgatepinhash.state, TABLE_REQUIRED);
      EXPECT_TRUE(RAT_incremental_queue(delaylongestgatepinhash).empty());
      const auto incremental = required_values();
      EXPECT_NE(incremental, before) << "the change changes nothing";
      EXPECT_TRUE(incremental == fresh) << differences(incremental, fresh) << out;
      if (form.tns) {
        EXPECT_NEAR(delaylongestgatepinhash.allpinsnegativeslack, freshtns, 1e-9);
      }
      // Rolled back: every saved field as before the change.
      ASSERT_EQ(restore_delaylongestgatepinhash_values(0), 0);
      EXPECT_TRUE(required_values() == before) << differences(required_values(), before);
    }
}

// Without propagation only the queued pins themselves are treated: a flip-flop data pin gets
// its check again, nothing upstream moves.
TEST_F(IncrementalRequiredTimes, WithoutPropagationOnlyQueuedEndpointsChange) {
  using update = int (*)(TimingTable&, int, int, int, uint8_t);
  for (const update run : {incremental_update_RAT_levelised, incremental_update_RAT_TopoSort, incremental_update_RAT}) {
    clear_all_timing_data();
    clear_clocks();
    clear_design_and_library();
    use_osu(true);
    set_driver_annotator(previous_);
    ASSERT_NO_FATAL_FAILURE(arrivals(kSmall));
    full();
    const auto before = required_values();
    delaygatepinhash_record& d = delaylongestgatepinhash[gatepin("top/f1/D")];
    d.rise_RAT = d.fall_RAT = 0.0;
    const double upstream = rec("top/u3/Y").rise_RAT;
    delaylongestgatepinhash[gatepin("top/u3/Y")].rise_RAT = -1.0;
    insert_RAT_incremental_queue_element(delaylongestgatepinhash, gatepin("top/f1/D"), 1, 1, 1, 1, 1, 0);
    captured([&] { EXPECT_EQ(run(delaylongestgatepinhash, 0, 0, 0, 0), 0); });
    EXPECT_EQ(rec("top/u3/Y").rise_RAT, -1.0);
    delaylongestgatepinhash[gatepin("top/u3/Y")].rise_RAT = upstream;
    EXPECT_TRUE(required_values() == before) << differences(required_values(), before);
    EXPECT_TRUE(RAT_incremental_queue(delaylongestgatepinhash).empty());
  }
}

}  // namespace
