// The timing reports on aes_core after a setup analysis, against the reference analyser
// (OpenSTA): the 100 worst endpoint slacks of the top-N slack report, the endpoint list, the
// global slack report against the pin getter, and the speed of both on the whole design.
// Skipped without the shared data or without `sta`.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../propagation/tau2015_session.h"
#include "netlist/tables/design_tables.h"

namespace {

class TimingReportsReference : public Tau2015Session {
 protected:
  // Slack (ps) of every endpoint the reference checks, keyed by name without the top module.
  std::map<std::string, double> reference_slacks(const std::string& top) {
    const std::string dir = tau_dir(top);
    std::ostringstream script;
    script << "read_liberty " << dir << "/" << top << "_Late.lib\nread_verilog " << dir << "/" << top
           << ".v\nlink_design " << top << "\nread_sdc " << dir << "/" << top
           << ".clamped.sdc\nset_propagated_clock [all_clocks]\n"
           << "report_checks -path_delay max -group_count 1000000 -endpoint_count 1 -format end -digits 4\n";
    std::map<std::string, double> values;
    std::istringstream out(run_reference(script.str()));
    for (std::string line; std::getline(out, line);) {
      char name[1024], cell[256];
      double required, arrival, slack;
      if (sscanf(line.c_str(), "%1023s (%255[^)]) %lf %lf %lf", name, cell, &required, &arrival, &slack) == 5)
        values[name] = slack;
    }
    return values;
  }

  // The numbers after `prefix` on the lines of a report that start with it.
  static std::vector<double> numbers_after(const std::string& text, const std::string& prefix) {
    std::vector<double> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      const size_t at = line.find(prefix);
      if (at != std::string::npos) out.push_back(std::stod(line.substr(at + prefix.size())));
    }
    return out;
  }

  // The commands run on the calling thread.
  static double thread_seconds() { return thread_cpu_seconds(); }
  static double seconds_since(double start) { return thread_seconds() - start; }
};

TEST_F(TimingReportsReference, AesCoreWorstSlacksEndpointsAndGlobalSlack) {
  const std::string top = "aes_core";
  if (!file_exists(tau_dir(top) + "/" + top + ".v") || !program_on_path("sta")) GTEST_SKIP() << "no data or no sta";
  ASSERT_TRUE(load_tau(top));
  analyse_as_reference(delaylongestgatepinhash, top, 0);
  const std::map<std::string, double> ref = reference_slacks(top);
  ASSERT_GE(ref.size(), 100u);

  // The 100 worst slacks, in slack order, equal the reference's 100 worst.
  const Result report = run("report_top_longest_slack_paths -paths 100");
  ASSERT_EQ(report.status, TCL_OK) << report.out.substr(0, 2000);
  const std::vector<double> ours = numbers_after(report.out, ", Slack ");
  ASSERT_EQ(ours.size(), 100u);
  EXPECT_TRUE(std::is_sorted(ours.begin(), ours.end()));
  std::vector<double> worst;
  for (const auto& [name, slack] : ref) worst.push_back(slack);
  std::sort(worst.begin(), worst.end());
  for (size_t i = 0; i < 100; ++i)
    EXPECT_NEAR(ours[i] * 1e3, worst[i], std::max(0.05, 0.005 * std::fabs(worst[i]))) << "path " << i + 1;
  EXPECT_NE(report.out.find("INFO: 100 Constrained Paths Found."), std::string::npos);

  // As many endpoints as the reference constrains.
  const Result endpoints = run("list_timing_endpoints");
  ASSERT_EQ(endpoints.status, TCL_OK);
  const size_t heading = endpoints.out.find("INFO: ** Timing Endpoints **\n");
  ASSERT_NE(heading, std::string::npos);
  const std::string names = endpoints.out.substr(heading + 29);
  EXPECT_EQ(size_t(std::count(names.begin(), names.end(), '\n')), ref.size());

  // The global slack report of 1,000 sampled pins shows what get_pin_slack returns.
  std::vector<std::string> sample;
  size_t k = 0;
  design[0].gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& slot) {
    if (k++ % 37 == 0 && sample.size() < 1000) sample.push_back(slot.name);
  });
  ASSERT_EQ(sample.size(), 1000u);
  std::string list;
  for (const std::string& s : sample) list += "{" + s + "} ";
  const Result global = run("report_global_slack -max {" + list + "}");
  ASSERT_EQ(global.status, TCL_OK) << global.out.substr(0, 2000);
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(global.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.size() == 5) rows[w[0]] = w;
  }
  int compared = 0;
  for (const std::string& pin : sample) {
    ASSERT_TRUE(rows.count(pin)) << pin;
    for (int edge = 0; edge < 2; ++edge) {
      const std::string& cell = rows[pin][1 + edge];
      if (cell == "*" || cell == "inf") continue;
      ASSERT_EQ(run("get_pin_slack {" + pin + "} -longest " + (edge == 0 ? "-rise" : "-fall")).status, TCL_OK);
      EXPECT_NEAR(std::stod(cell), std::stod(result()), 1e-6) << pin;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);

  // Speed on the whole design (processor time).
  double start = thread_seconds();
  const Result many = run("report_top_longest_slack_paths -paths 10000");
  const double topn = seconds_since(start);
  ASSERT_EQ(many.status, TCL_OK);
  RecordProperty("top_10000_seconds", std::to_string(topn));
  EXPECT_LT(topn, cpu_bound(1.0));
  start = thread_seconds();
  const Result loop = run("foreach g [get_gatepins] { get_pin_slack $g -longest -min }");
  const double pins = seconds_since(start);
  ASSERT_EQ(loop.status, TCL_OK) << loop.out.substr(0, 500) << result();
  RecordProperty("get_pin_slack_all_seconds", std::to_string(pins));
  EXPECT_LT(pins, cpu_bound(2.0));
}

// The object queries count what the reference counts on the same netlist: ports, cells, and
// the pins of the cells.
TEST_F(TimingReportsReference, AesCoreObjectCounts) {
  const std::string top = "aes_core";
  if (!file_exists(tau_dir(top) + "/" + top + ".v") || !program_on_path("sta")) GTEST_SKIP() << "no data or no sta";
  ASSERT_TRUE(load_tau(top));
  const std::string dir = tau_dir(top);
  std::istringstream ref(run_reference("read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" +
                                       top + ".v\nlink_design " + top +
                                       "\nputs \"[llength [get_ports *]] [llength [get_cells *]] "
                                       "[llength [get_pins */*]]\"\n"));
  size_t ports = 0, cells = 0, pins = 0;
  ref >> ports >> cells >> pins;
  ASSERT_GT(cells, 0u);
  auto length = [&](const std::string& command) {
    EXPECT_EQ(run(command).status, TCL_OK) << command;
    int n = -1;
    Tcl_ListObjLength(nullptr, Tcl_GetObjResult(interp_), &n);
    return size_t(n);
  };
  EXPECT_EQ(length("get_ports *"), ports);
  EXPECT_EQ(length("get_components"), cells);
  EXPECT_EQ(length("get_pins *"), pins);
}

}  // namespace
