// The slack of every gatepin of a real design is its required time less its arrival (setup) or
// its arrival less its required time (hold), per transition. A transition without a required
// time has an unbounded slack (setup: required time and slack both the largest double; hold:
// required time the lowest double and slack the largest, or both left at the lowest). The
// negative-slack sum the backward pass keeps adds the negative slacks of the constrained
// transitions of the pins it walks: every component input and top-level output (the drivers'
// slacks are folded from these and not counted again). The total negative slack counts each
// endpoint (flip-flop input, constrained output port) once, with its worse constrained slack.
// aes_core (one clock, so the single-clock rules give every slack) as a user times it: its
// constraint script, then compute_delay and compute_slack -backannotate, setup with the Late
// library and hold with the Early one. Skipped without the shared data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "../propagation/tau2015_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/slack_queries.h"
#include "timing/library/timing_library.h"

namespace {

class SlackProperty : public Tau2015Session {};

TEST_F(SlackProperty, SlackIsRequiredLessArrivalOnEveryGatepin) {
  const std::string top = "aes_core";
  if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  for (TimingTable* table : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    const bool longest = table->longest();
    const std::string side = longest ? " -longest" : " -shortest";
    SCOPED_TRACE(side);
    // Setup checks come from the Late library, hold checks from the Early one.
    clear_design_and_library();
    ASSERT_TRUE(load_tau(top, longest ? "Late" : "Early"));
    Result r = run("source " + tau_dir(top) + "/" + top + ".constraints.tcl");
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
    for (const std::string command : {"compute_delay -corner 0", "compute_slack -corner 0 -backannotate"}) {
      r = run(command + side);
      ASSERT_EQ(r.status, TCL_OK) << command << side << "\n" << r.out.substr(0, 2000);
    }
    const double none = table->none();
    int required = 0, wrong = 0;
    double tns = 0.0, endpoints = 0.0;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      const delaygatepinhash_record& p = (*table)[g];
      {
        hashref cell;
        const int pin = get_gatepin_libindices(g, cell, 0);
        const bool endpoint = pin >= 0 ? timing_cell(cell.bucket, cell.slot)->celltype == CELLTYPE_SEQUENTIAL &&
                                             get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction ==
                                                 LIBPIN_INPUT
                                       : toplevel_port_direction(g, 0) == PORT_OUTPUT && table->sdc(g, p);
        double worse = DBL_MAX;
        if (p.constraint_flag > 0 && (p.constraint_flag & CONSTRAINT_RISE)) worse = p.rise_slack;
        if (p.constraint_flag > 0 && (p.constraint_flag & CONSTRAINT_FALL)) worse = std::min(worse, p.fall_slack);
        if (endpoint && worse < 0.0 && worse != none) endpoints += worse;
      }
      const struct {
        double rat, at, slack;
        int bit;
      } sides[] = {{p.rise_RAT, p.rise_arrival, p.rise_slack, CONSTRAINT_RISE},
                   {p.fall_RAT, p.fall_arrival, p.fall_slack, CONSTRAINT_FALL}};
      for (const auto& s : sides) {
        const double expected = longest ? s.rat - s.at : s.at - s.rat;
        const bool unset = s.rat == none && (s.slack == none || s.slack == DBL_MAX);
        if (s.slack != expected && !unset && ++wrong <= 10)
          ADD_FAILURE() << sl.name << (s.bit == CONSTRAINT_RISE ? " rise" : " fall") << ": slack " << s.slack
                        << ", required " << s.rat << ", arrival " << s.at;
        if (s.rat != none) ++required;
        hashref cell;
        const int pin = get_gatepin_libindices(g, cell, 0);
        const bool walked = pin >= 0 ? get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction == LIBPIN_INPUT
                                     : toplevel_port_direction(g, 0) == PORT_OUTPUT;
        if (walked && p.constraint_flag > 0 && (p.constraint_flag & s.bit) && s.slack < 0.0) tns += s.slack;
      }
    });
    EXPECT_EQ(wrong, 0);
    // Most of the design lies on constrained paths.
    EXPECT_GT(size_t(required), design[0].gatepins.count());
    ASSERT_NE(table->allpinsnegativeslack, DBL_MAX);
    EXPECT_NEAR(table->allpinsnegativeslack, tns, 1e-7);
    EXPECT_NEAR(get_all_pins_negative_slack(*table, 0), tns, 1e-7);
    EXPECT_LT(endpoints, 0.0);
    EXPECT_NEAR(longest ? get_total_negative_slack_longest(0) : get_total_negative_slack_shortest(0), endpoints, 1e-6);
  }
}

}  // namespace
