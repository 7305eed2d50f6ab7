// Timing-driven legalisation times every try incrementally and rolls it back: after each roll-back
// the timing tables must hold exactly what a fresh full analysis of the committed positions gives,
// or the next try's total negative slack is measured against a stale design.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../io/design_session.h"
#include "netlist/tables/design_tables.h"
#include "placement/legalise/legalisation_run.h"
#include "placement/legalise/legalisation_timing.h"
#include "timing/graph/slack_queries.h"
#include "timing/graph/timing_tables.h"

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
    out.push_back(timed_pin{g, timed_values{r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition,
                                            r.total_load, r.net_hpwl, r.rise_RAT, r.fall_RAT, r.rise_slack,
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

// Faults this caught: arc delays of the tried drivers left behind by the roll-back (the required
// times of their inputs then came from the tried loads), a flip-flop check redone before its pin
// was kept, the total negative slack undone by sums, and a full analysis that took no wire delay
// into a driver's required time while the incremental update did, and a flip-flop check that
// changed the pin's slack outside the total.
TEST_F(LegaliseTiming, TablesEqualAFreshAnalysisAfterEveryTry) {
  const std::string tau = kDesignData + "tau2015/";
  ASSERT_EQ(run("load_verilog " + tau + "s27.v").status, TCL_OK);
  ASSERT_EQ(run("initialise_floorplan -utilisation 40 -aspectratio 1").status, TCL_OK);
  ASSERT_EQ(run("io_place").status, TCL_OK);
  ASSERT_EQ(run("global_place -solver 2 -gradient 3").status, TCL_OK);
  ASSERT_EQ(run("load_lib {{" + tau + "c17_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(run("create_clock clk_net -period 50 -name clk; set_input_delay 20 -clock clk [get_ports {G0 G1 G2 G3}];"
                " set_output_delay 20 -clock clk -max [get_ports G17]")
                .status,
            TCL_OK);
  // The subrow assignment search from the global placement, then the reassignment search with
  // its pushes from that result.
  const char* cases[] = {"-order 1 -blockagesmethod 0", "-order 0 -blockagesmethod 1"};
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    ASSERT_EQ(run("set_placementstate 9 {1 0 0 0 0}").status, TCL_OK);
    ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
    int tries = 0, commits = 0;
    // Collected, not asserted, inside the run: the command's output is being captured. Each
    // check leaves the fresh analysis in place, so a difference points at the one update since.
    std::vector<std::string> problems;
    auto check = [&](int step, const std::string& when) {
      const std::vector<timed_pin> kept = table_values(step);
      const double tns = get_total_negative_slack_longest(step);
      if (Tcl_Eval(interp_, "report_timing -corner 0 -longest -backannotate") != TCL_OK) {
        problems.push_back("the fresh analysis failed");
        return;
      }
      const std::vector<timed_pin> fresh = table_values(step);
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
        if (!near(a.total_load, b.total_load) || !near(a.net_hpwl, b.net_hpwl)) problems.push_back("load of " + pin);
        if (!near(a.rise_RAT, b.rise_RAT) || !near(a.fall_RAT, b.fall_RAT)) problems.push_back("RAT of " + pin);
        if (!near(a.rise_slack, b.rise_slack) || !near(a.fall_slack, b.fall_slack))
          problems.push_back("slack of " + pin);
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
    EXPECT_TRUE(problems.empty()) << problems.size() << " differences, first: " << problems.front();
    if (HasFailure()) break;
  }
}

}  // namespace
