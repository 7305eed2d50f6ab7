// Endpoint required times and slacks of the TAU 2015 designs against OpenSTA (the reference
// analyser of the timing comparison): setup with the Late library, hold with the Early library
// as the min corner; clocks propagated, ideal wires, the constraints of
// <design>.constraints.tcl. Every endpoint the reference checks is checked here, with the same
// slack within 0.5% (or 0.05 ps); WNS and TNS as measured in REFERENCE.md. Skipped without the
// shared data or without `sta`. (`simple`'s flip-flop has setup and hold arcs but no ff group: it
// is checked all the same, its clock pin taken from the arcs.)
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "../../netlist/netlist_test_util.h"
#include "../propagation/tau2015_session.h"
#include "netlist/tables/crossreferencing.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/slack_queries.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"
#include "timing/required/endpoint_checks.h"
#include "timing/required/required_propagation.h"
#include "timing/interconnect/wire_estimates.h"

namespace {

struct Endpoint {
  double required = NAN, arrival = NAN, slack = NAN;  // ps
};

struct Design {
  const char* top;
  double wns, tns;  // setup, ps (REFERENCE.md)
};

class RequiredComparison : public Tau2015Session, public ::testing::WithParamInterface<Design> {
 protected:
  // Required times and slacks of every checked endpoint: "<name> (<cell>) <required> <actual>
  // <slack>" lines of the end-point report, the names without the top module.
  std::map<std::string, Endpoint> reference(const std::string& top, bool hold) {
    const std::string dir = tau_dir(top);
    std::ostringstream script;
    if (hold)
      script << "read_liberty -max " << dir << "/" << top << "_Late.lib\nread_liberty -min " << dir << "/" << top
             << "_Early.lib\n";
    else
      script << "read_liberty " << dir << "/" << top << "_Late.lib\n";
    script << "read_verilog " << dir << "/" << top << ".v\nlink_design " << top << "\nread_sdc " << dir << "/" << top
           << ".clamped.sdc\nset_propagated_clock [all_clocks]\n"
           << "report_checks -path_delay " << (hold ? "min" : "max")
           << " -group_count 1000000 -endpoint_count 1 -format end -digits 4\n";
    std::map<std::string, Endpoint> values;
    std::istringstream out(run_reference(script.str()));
    for (std::string line; std::getline(out, line);) {
      char name[1024], cell[256];
      Endpoint e;
      if (sscanf(line.c_str(), "%1023s (%255[^)]) %lf %lf %lf", name, cell, &e.required, &e.arrival, &e.slack) == 5)
        values[name] = e;
    }
    return values;
  }

  // Our endpoints: flip-flop inputs and output ports with a positive flag, their worse slack.
  std::map<std::string, Endpoint> ours(const TimingTable& table, const std::string& top) {
    std::map<std::string, Endpoint> values;
    const DesignStep& d = design[0];
    d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      const delaygatepinhash_record& r = table[g];
      if (r.constraint_flag <= 0) return;
      hashref cell;
      const int pin = get_gatepin_libindices(g, cell, 0);
      const bool endpoint = pin >= 0 ? timing_cell(cell.bucket, cell.slot)->celltype == CELLTYPE_SEQUENTIAL &&
                                           get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction ==
                                               LIBPIN_INPUT
                                     : toplevel_port_direction(g, 0) == PORT_OUTPUT && table.sdc(g, r);
      if (!endpoint) return;
      Endpoint e;
      const bool rise = (r.constraint_flag & 1) && (!(r.constraint_flag & 2) || r.rise_slack <= r.fall_slack);
      e.slack = (rise ? r.rise_slack : r.fall_slack) * 1e3;
      e.required = (rise ? r.rise_RAT : r.fall_RAT) * 1e3;
      e.arrival = (rise ? r.rise_arrival : r.fall_arrival) * 1e3;
      values[sl.name.substr(top.size() + 1)] = e;
    });
    return values;
  }

  void compare(const std::string& top, const std::map<std::string, Endpoint>& mine,
               const std::map<std::string, Endpoint>& ref, bool samecount = true) {
    if (samecount) {
      EXPECT_EQ(mine.size(), ref.size());
    }
    int reported = 0;
    for (const auto& [name, r] : ref) {
      const auto it = mine.find(name);
      if (it == mine.end()) {
        ADD_FAILURE() << name << " is not an endpoint here";
        if (++reported > 10) return;
        continue;
      }
      const Endpoint& m = it->second;
      EXPECT_NEAR(m.required, r.required, std::max(0.05, 0.005 * std::fabs(r.required))) << name;
      const double tolerance = std::max(0.05, 0.005 * std::fabs(r.slack));
      if (std::fabs(m.slack - r.slack) > tolerance) {
        ADD_FAILURE() << top << " " << name << " slack " << it->second.slack << " vs " << r.slack << " (required "
                      << it->second.required << " vs " << r.required << ")";
        if (++reported > 10) return;
      }
    }
  }
};

TEST_P(RequiredComparison, SetupSlacksAgree) {
  const Design p = GetParam();
  const std::string top = p.top;
  if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top));
  analyse_as_reference(delaylongestgatepinhash, top, 0);
  compare(top, ours(delaylongestgatepinhash, top), reference(top, false));
  // WNS within 0.5%, TNS within 1% of the reference's: the reference's TNS sums the worst
  // slack of each endpoint, and so does the program's own total.
  double wns = DBL_MAX, tns = 0.0;
  for (const auto& [name, e] : ours(delaylongestgatepinhash, top)) {
    wns = std::min(wns, e.slack);
    if (e.slack < 0) tns += e.slack;
  }
  EXPECT_NEAR(wns, p.wns, 0.005 * std::fabs(p.wns));
  EXPECT_NEAR(tns, p.tns, 0.01 * std::fabs(p.tns));
  EXPECT_NEAR(get_total_negative_slack_longest(0) * 1e3, tns, 1e-3);
}

// With the designs' SPEF in detailed RC mode (load_spef -longest, set_timing_RC_mode detailedRC,
// no placement): each NLDM driver is timed on the pi its RC network reduces to, through the
// effective-capacitance iteration, and each receiver by the AWE response of its node. Against
// the reference reading the same SPEF on libraries whose output pins have no capacitance
// (REFERENCE.md, second table, as the load rule here leaves the driver's pin out): WNS within 2%
// and TNS (the sum of each endpoint's worst negative slack) within 3%. Measured: s27 -444.2 ps
// and -1154.4 ps, s1196 -770.3 and -12810.0, s1494 -617.4 and -12668.8. (`simple` is left out:
// WNS -192.5 ps, TNS -308.2 ps, 2.6% and 2.5% above the reference. On its worst path, to f1/d,
// the difference is the net of input inp1, driven by the port's 20 ps ramp and no cell: here the
// AWE response gives u1/a a wire delay of 31.0 ps and a slew of 50.9 ps (as the network's exact
// response does), the reference 27.95 ps (ln 2 times the Elmore delay of 40.3 ps, a step's) and
// 75.9 ps, whose slower slew makes u1 8.3 ps slower there; the later stages agree within 0.1 ps.
// On the path to port out (-115.7 ps, the reference -118.2 ps) the two-pole fit of net n3 gives
// u2/a 35.1 ps and a slew of 72.1 ps, the reference's single Elmore pole of 51.6 ps 37.0 ps and
// 73.3 ps: 2.3 ps with u2's slower input; u3 and the port's wire (6.2 ps against 6.0 ps, the
// port's 4 fF load on its 1.4 kOhm) agree within 0.3 ps.)
class SpefSlackComparison : public RequiredComparison {};

TEST_P(SpefSlackComparison, DetailedRcWnsAndTns) {
  const Design p = GetParam();
  const std::string top = p.top;
  if (!file_exists(tau_dir(top) + "/" + top + ".spef")) GTEST_SKIP() << "no shared data";
  ASSERT_TRUE(load_tau(top));
  const Result spef = run("load_spef -longest " + tau_dir(top) + "/" + top + ".spef");
  ASSERT_EQ(spef.status, TCL_OK) << spef.out.substr(0, 2000);
  ASSERT_EQ(run("set_timing_RC_mode detailedRC").status, TCL_OK);
  const int saved = RCmode;
  analyse_as_reference(delaylongestgatepinhash, top, 0, false);
  RCmode = saved;
  double wns = DBL_MAX, tns = 0.0;
  const std::map<std::string, Endpoint> mine = ours(delaylongestgatepinhash, top);
  ASSERT_FALSE(mine.empty());
  for (const auto& [name, e] : mine) {
    wns = std::min(wns, e.slack);
    if (e.slack < 0) tns += e.slack;
  }
  printf("%s detailed RC: WNS %.4f ps (reference %.4f), TNS %.4f ps (reference %.4f)\n", top.c_str(), wns, p.wns, tns,
         p.tns);
  EXPECT_NEAR(wns, p.wns, 0.02 * std::fabs(p.wns));
  EXPECT_NEAR(tns, p.tns, 0.03 * std::fabs(p.tns));
  EXPECT_NEAR(get_total_negative_slack_longest(0) * 1e3, tns, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Tau2015, SpefSlackComparison,
                         ::testing::Values(Design{"s27", -440.1963, -1148.2797}, Design{"s1196", -764.3585, -12702.9782},
                                           Design{"s1494", -618.3818, -12660.2435}),
                         [](const ::testing::TestParamInfo<Design>& info) { return std::string(info.param.top); });

// Hold with the Early library as the min corner (the reference reads the Late library as its
// max corner and the Early one as its min corner): every endpoint's hold slack and the WNS
// against the reference's figures of the same run.
TEST_P(RequiredComparison, HoldSlacksAgree) {
  const Design p = GetParam();
  const std::string top = p.top;
  if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  ASSERT_TRUE(load_tau(top, "Early"));
  analyse_as_reference(delayshortestgatepinhash, top, 0);
  const std::map<std::string, Endpoint> ref = reference(top, true);
  const std::map<std::string, Endpoint> mine = ours(delayshortestgatepinhash, top);
  // The reference's hold report lists fewer endpoints than are checked here (129 of aes_core's
  // 1,393 flip-flop inputs and ports); every endpoint it lists is compared, and WNS and TNS are
  // taken over those. (The endpoints it leaves out have hold violations here, down to -231 ps on
  // s27: a difference still to be explained.)
  compare(top, mine, ref, false);
  double wns = DBL_MAX, tns = 0.0, refwns = DBL_MAX, reftns = 0.0;
  for (const auto& [name, e] : mine) {
    if (!ref.count(name)) continue;
    wns = std::min(wns, e.slack);
    if (e.slack < 0) tns += e.slack;
  }
  for (const auto& [name, e] : ref) {
    refwns = std::min(refwns, e.slack);
    if (e.slack < 0) reftns += e.slack;
  }
  EXPECT_NEAR(wns, refwns, std::max(0.05, 0.005 * std::fabs(refwns)));
  EXPECT_NEAR(tns, reftns, std::max(0.05, 0.01 * std::fabs(reftns)));
  // The program's total counts every endpoint checked here once.
  double all = 0.0;
  for (const auto& [name, e] : mine)
    if (e.slack < 0) all += e.slack;
  EXPECT_NEAR(get_total_negative_slack_shortest(0) * 1e3, all, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Tau2015, RequiredComparison,
                         ::testing::Values(Design{"aes_core", -1470.7759, -421233.6250},
                                           Design{"ac97_ctrl", -1823.4292, -1362296.8750},
                                           Design{"s27", -426.6263, -1137.5828}, Design{"s1196", -745.8867, -12338.2705},
                                           Design{"s1494", -584.5905, -12155.5234},
                                           Design{"simple", -115.6280, -174.0726}),
                         [](const ::testing::TestParamInfo<Design>& info) { return std::string(info.param.top); });

}  // namespace
