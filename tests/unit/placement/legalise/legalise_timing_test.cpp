// Timing-driven legalisation times every try incrementally and rolls it back: after each roll-back
// the timing tables must hold exactly what a fresh full analysis of the committed positions gives,
// or the next try's cost (the all-pin negative slack) is measured against a stale design; the
// total negative slack of the endpoints, read after a try's roll-back or a commit, is the fresh
// analysis's too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../io/design_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "timing/graph/clock_domains.h"
#include "timing/graph/clocks.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"
#include "timing/library/timing_library.h"

namespace {

struct timed_values {
  double rise_arrival, fall_arrival, rise_transition, fall_transition, total_load, net_hpwl;
  double rise_RAT, fall_RAT, rise_slack, fall_slack;
};
struct timed_pin {
  hashref gatepin;
  timed_values record;
};

std::vector<timed_pin> table_values(int step) {
  std::vector<timed_pin> out;
  const TimingTable& t = delaylongestgatepinhash;
  design[step].gatepins.for_each([&](hashref g, auto&) {
    if (!t.in_range(g)) return;
    const delaygatepinhash_record& r = t[g];
    const driver_load_record& l = t.loads(g);
    out.push_back(timed_pin{g, timed_values{r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition,
                                            l.total_load, l.net_hpwl, r.rise_RAT, r.fall_RAT, r.rise_slack,
                                            r.fall_slack}});
  });
  return out;
}

bool near(double a, double b) { return a == b || std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

class LegaliseTiming : public DesignSession {
 protected:
  void TearDown() override {
    legalisation_try_observer = nullptr;
    legalisation_commit_observer = nullptr;
    DesignSession::TearDown();
  }
};

// The per-clock records of a pin (data launched by each clock, required-time references per
// capturing clock) as a fresh analysis leaves them; empty without any.
struct clock_domain_values {
  std::vector<int32_t> launch, capture;
  std::vector<double> rise, fall, RATrise, RATfall;
  double worstrise = 0, worstfall = 0;
};
clock_domain_values clock_domains_of(hashref g) {
  clock_domain_values v;
  if (const gatepinclockdomainhash_record* r = get_gatepin_clockdomains(g)) {
    v = clock_domain_values{r->launchclocks, r->shown_capture().captureclocks, r->delayrise, r->delayfall,
                            r->shown_capture().RATreferencerise, r->shown_capture().RATreferencefall,
                            r->worsecdcslackarrivalrise, r->worsecdcslackarrivalfall};
  }
  return v;
}
bool near(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!near(a[i], b[i])) return false;
  return true;
}

struct timed_design {
  const char* name;
  std::string load;         // design, floorplan and global placement
  const char* constraints;  // after the library
  size_t clocks;
};

// Faults this caught: arc delays of the tried drivers left behind by the roll-back (the required
// times of their inputs then came from the tried loads), a flip-flop check redone before its pin
// was kept, the total negative slack undone by sums, and a full analysis that took no wire delay
// into a driver's required time while the incremental update did, and a flip-flop check that
// changed the pin's slack outside the total; with two clocks, the per-clock arrivals and
// required-time references of the tried pins left behind by the roll-back, per-clock required
// references and cell-output arrivals that an update could only tighten, never relax, and a
// capture clock's reference that moved under an unchanged worst required time without its
// drivers (flip-flop outputs among them) folding it again.
TEST_F(LegaliseTiming, TablesEqualAFreshAnalysisAfterEveryTry) {
  const std::string tau = kDesignData + "tau2015/";
  const std::string place =
      "; initialise_floorplan -utilisation 40 -aspectratio 1; io_place; global_place -solver 2 -gradient 3";
  const timed_design designs[] = {
      {"s27", "load_verilog " + tau + "s27.v" + place,
       "create_clock clk_net -period 50 -name clk; set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}];"
       " set_output_delay 20 -clock clk -max [get_ports G17]",
       1},
      // Periods short enough that both domains and the path between them fail setup.
      {"two clocks", "load_verilog " + kDesignData + "verilog/two_clocks.v" + place,
       "create_clock clka -period 0.12 -name ca; create_clock clkb -period 0.18 -name cb;"
       " set_input_delay 0.05 -clock ca [get_ports {in1 in2}]; set_input_delay 0.05 -clock cb [get_ports in3];"
       " set_output_delay 0.05 -clock ca -max [get_ports out1]; set_output_delay 0.05 -clock cb -max [get_ports out2]",
       2},
  };
  // The subrow assignment search from the global placement, then the reassignment search with
  // its pushes from that result.
  const char* cases[] = {"-order 1 -blockagesmethod 0", "-order 0 -blockagesmethod 1"};
  for (const timed_design& td : designs) {
    SCOPED_TRACE(td.name);
    reset();
    ASSERT_EQ(run("load_lef {" + kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " + kDesignData +
                  "nangate45/NangateOpenCellLibrary.macro.mod.lef}")
                  .status,
              TCL_OK);
    ASSERT_EQ(run(td.load).status, TCL_OK);
    ASSERT_EQ(run("load_lib {{" + tau + "c17_Late.lib}}").status, TCL_OK);
    ASSERT_EQ(run(td.constraints).status, TCL_OK);
    ASSERT_EQ(clocksnum(), td.clocks);
    for (const char* c : cases) {
      SCOPED_TRACE(c);
      ASSERT_EQ(run("set_placementstate 9 {1 0 0 0 0}").status, TCL_OK);
      ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
      ASSERT_LT(get_all_pins_negative_slack_longest(currentflowstep), 0.0) << "nothing for the tries to weigh";
      int tries = 0, commits = 0;
      size_t multiclock = 0;  // pins timed for more than one launch clock
      // Collected, not asserted, inside the run: the command's output is being captured. Each
      // check leaves the fresh analysis in place, so a difference points at the one update since.
      std::vector<std::string> problems;
      auto check = [&](int step, const std::string& when) {
        const std::vector<timed_pin> kept = table_values(step);
        std::vector<clock_domain_values> keptdomains;
        for (const timed_pin& p : kept) keptdomains.push_back(clock_domains_of(p.gatepin));
        const double cost = get_all_pins_negative_slack_longest(step);
        const double tns = get_total_negative_slack_longest(step);
        if (Tcl_Eval(interp_, "report_timing -corner 0 -longest -backannotate") != TCL_OK) {
          problems.push_back("the fresh analysis failed");
          return;
        }
        const std::vector<timed_pin> fresh = table_values(step);
        if (!near(cost, get_all_pins_negative_slack_longest(step)))
          problems.push_back("all-pin negative slack " + std::to_string(cost) + " fresh " +
                             std::to_string(get_all_pins_negative_slack_longest(step)) + when);
        if (!near(tns, get_total_negative_slack_longest(step)))
          problems.push_back("TNS " + std::to_string(tns) + " fresh " +
                             std::to_string(get_total_negative_slack_longest(step)) + when);
        if (kept.size() != fresh.size()) {
          problems.push_back("pin count" + when);
          return;
        }
        for (size_t i = 0; i < fresh.size(); ++i) {
          const timed_values &a = kept[i].record, &b = fresh[i].record;
          const std::string pin = design[step].gatepins.name(fresh[i].gatepin) + when;
          if (!near(a.rise_arrival, b.rise_arrival) || !near(a.fall_arrival, b.fall_arrival))
            problems.push_back("arrival of " + pin);
          if (!near(a.rise_transition, b.rise_transition) || !near(a.fall_transition, b.fall_transition))
            problems.push_back("transition of " + pin);
          if (!near(a.total_load, b.total_load) || !near(a.net_hpwl, b.net_hpwl))
            problems.push_back("load of " + pin);
          if (!near(a.rise_RAT, b.rise_RAT) || !near(a.fall_RAT, b.fall_RAT)) problems.push_back("RAT of " + pin);
          if (!near(a.rise_slack, b.rise_slack) || !near(a.fall_slack, b.fall_slack))
            problems.push_back("slack of " + pin);
          const clock_domain_values &ka = keptdomains[i], kb = clock_domains_of(fresh[i].gatepin);
          if (kb.launch.size() > 1) ++multiclock;
          if (ka.launch != kb.launch || ka.capture != kb.capture) problems.push_back("clocks of " + pin);
          if (!near(ka.rise, kb.rise) || !near(ka.fall, kb.fall)) problems.push_back("per-clock arrival of " + pin);
          if (!near(ka.RATrise, kb.RATrise) || !near(ka.RATfall, kb.RATfall))
            problems.push_back("per-clock required time of " + pin);
          if (!near(ka.worstrise, kb.worstrise) || !near(ka.worstfall, kb.worstfall))
            problems.push_back("worst per-clock arrival of " + pin);
        }
      };
      legalisation_try_observer = [&](int step) { check(step, " after try " + std::to_string(++tries)); };
      // A committed cell is timed for good by the same update without copies.
      legalisation_commit_observer = [&](int step) { check(step, " after commit " + std::to_string(++commits)); };
      EXPECT_EQ(run(std::string("legalise_components ") + c + " -timingdriven longest").status, TCL_OK);
      legalisation_try_observer = nullptr;
      legalisation_commit_observer = nullptr;
      EXPECT_GT(tries, 0);
      EXPECT_GT(commits, 0);
      if (td.clocks > 1) {
        EXPECT_GT(multiclock, 0u) << "no pin carries data of both clocks";
      }
      std::string first;
      for (size_t i = 0; i < problems.size() && i < 8; ++i) first += "\n  " + problems[i];
      EXPECT_TRUE(problems.empty()) << problems.size() << " differences, first:" << first;
      if (HasFailure()) return;
    }
  }
}

}  // namespace
