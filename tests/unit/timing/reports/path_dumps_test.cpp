// Timing path dumps and the commands that print them: the worst path runs from a start point to
// the endpoint through the worst arrivals (and through the same cells as the reference
// analyser's worst path), the walk turns onto a flip-flop's clock edge, the edge cases of the
// dump and the verdicts, the column form, the refusals of the commands, and incremental
// compute_delay / compute_slack runs through the commands against a fresh full run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "../../output_figures.h"
#include "../propagation/tau2015_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "timing/graph/incremental_queues.h"
#include "timing/graph/slack_queries.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/lowest_metal.h"
#include "timing/reports/path_dumps.h"

namespace {

struct printed_point {
  int number;
  std::string name, cell;
  double delay;
  char edge;
};

// The free-text point lines of the dumps in an output, in order.
std::vector<printed_point> points_of(const std::string& out) {
  static const std::regex line(R"((\d+): (\S+) (?:\((\S+)\) )?\(Delay = (\S+) ([rf])\))");
  std::vector<printed_point> points;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
    points.push_back({std::stoi((*it)[1]), (*it)[2], (*it)[3], std::stod((*it)[4]), std::string((*it)[5])[0]});
  return points;
}

class PathDumps : public Tau2015Session {
 protected:
  void TearDown() override {
    columnformattedtimingreport = 0;
    Tau2015Session::TearDown();
  }
  // s27 of tests/data with its library, a clock and port constraints on both sides.
  void load_s27() {
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_EQ(run("load_verilog " + kDesignData + "tau2015/s27.v").status, TCL_OK);
  }
  void constrain_s27() {
    if (!design[0].gatepins.built() || design[0].gatepins.count() == 0) {
      ASSERT_NO_FATAL_FAILURE(load_s27());
    }
    const Result r = run(
        "create_clock clk_net -period 300 -name clk\n"
        "set_input_delay 100 -clock clk [get_ports {G0 G1 G2 G3 reset_net}]\n"
        "set_input_transition 20 -rise [all_inputs]\n"
        "set_input_transition 25 -fall [all_inputs]\n"
        "set_output_delay 50 -clock clk [get_ports G17]\n"
        "set_load 4 -pin_load [get_ports G17]\n");
    ASSERT_EQ(r.status, TCL_OK) << r.out << result();
  }
  std::string key(hashref g) const { return design[0].gatepins.name(g); }
  static hashref gatepin(const std::string& name) {
    hashref g;
    EXPECT_EQ(get_gatepinhash_indices(name.c_str(), g, 0), 1) << name;
    return g;
  }
  // Everything dropped, the session's LEF loaded again.
  void start_again() {
    clear_all_timing_data();
    clear_clocks();
    TearDown();
    SetUp();
  }
};

// The worst path of report_timing: numbered from 1, starting at a pin without predecessor,
// arrivals never decreasing along it, ending at the worst endpoint, whose verdict lines agree
// with the last point; through a flip-flop it continues on the clock's rising edge.
TEST_F(PathDumps, WorstPathRunsFromAStartToTheEndpoint) {
  ASSERT_NO_FATAL_FAILURE(constrain_s27());
  const Result r = run("report_timing -corner 0 -longest -backannotate");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const hashref worst = delaylongestgatepinhash.worstslack;
  ASSERT_NE(worst.bucket, 0u);
  EXPECT_TRUE(contains(r.out, "Dumping Longest Path to Gatepin " + key(worst) + "\n")) << r.out;
  const std::vector<printed_point> path = points_of(r.out);
  ASSERT_GE(path.size(), 3u) << r.out;
  std::string endpoint;
  ASSERT_EQ(get_gatepin_hierarchy_name(endpoint, worst, 0), 1);
  EXPECT_EQ(path.back().name, endpoint);
  bool throughflop = false;
  for (size_t i = 0; i < path.size(); ++i) {
    EXPECT_EQ(path[i].number, int(i) + 1);
    if (i > 0) {
      EXPECT_GE(path[i].delay, path[i - 1].delay) << path[i].name;
    }
    if (path[i].cell.rfind("DFF", 0) == 0 && contains(path[i].name, "/Q")) {
      throughflop = true;
      ASSERT_GT(i, 0u);
      EXPECT_TRUE(contains(path[i - 1].name, "/CK")) << path[i - 1].name;
      EXPECT_EQ(path[i - 1].edge, 'r');
    }
  }
  EXPECT_TRUE(throughflop) << r.out;
  hashref start;
  ASSERT_EQ(get_gatepinhash_indices(("s27/" + path.front().name).c_str(), start, 0), 1) << path.front().name;
  const delaygatepinhash_record& s = delaylongestgatepinhash[start];
  EXPECT_TRUE((path.front().edge == 'r' ? s.previous_rise_gatepin : s.previous_fall_gatepin).none());

  const double arrival = number_after(r.out, "Data arrival time: ");
  const double required = number_after(r.out, "Data required arrival time: ");
  EXPECT_NEAR(arrival, path.back().delay, 1e-7);
  const double slack = number_after(r.out, required - arrival >= 0 ? "(MET)\t " : "(VIOLATED)\t ");
  EXPECT_NEAR(slack, required - arrival, 1e-6) << r.out;
  const delaygatepinhash_record& e = delaylongestgatepinhash[worst];
  EXPECT_NEAR(slack, std::min(e.rise_slack, e.fall_slack), 1e-6);
}

// The edge cases of one dump and of the verdict printers, on records set by hand.
TEST_F(PathDumps, DumpAndVerdictEdgeCases) {
  ASSERT_NO_FATAL_FAILURE(constrain_s27());
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  TimingTable& t = delaylongestgatepinhash;

  // A gatepin without a previous link is a path of one point between the dividers.
  const hashref port = gatepin("s27/G1");
  std::string out = captured([&] { dump_delaylongestgatepinhashpath(port.bucket, port.slot, -1, 0); });
  EXPECT_EQ(points_of(out).size(), 1u) << out;
  EXPECT_TRUE(std::regex_search(out, std::regex("-{20,}\n+Dumping Longest Path to Gatepin s27/G1\n1: s27/G1 \\(Delay"
                                                "[^\n]*\n-{20,}")))
      << out;
  // Bucket 0: nothing at all.
  EXPECT_EQ(captured([] { dump_delaylongestgatepinhashpath(0, 0, -1, 0); }), "");

  // Equal rise and fall slacks: the verdict shows rise, and the automatic dump the same path.
  const hashref d = gatepin("s27/inst_15/D");
  delaygatepinhash_record& r = t[d];
  r.rise_arrival = 0.2, r.fall_arrival = 0.3, r.rise_RAT = 0.5, r.fall_RAT = 0.6;
  r.rise_slack = r.fall_slack = 0.3;
  out = captured([&] { dump_delaylongestgatepinhashpath(d.bucket, d.slot, -1, 0); });
  ASSERT_FALSE(points_of(out).empty()) << out;
  EXPECT_EQ(points_of(out).back().edge, 'r');
  out = captured([&] { EXPECT_EQ(check_gatepin_setup_slack(d.bucket, d.slot), 1); });
  EXPECT_TRUE(contains(out, "Data required arrival time: 0.5000000\nData arrival time: 0.2000000\n")) << out;
  // The forced starts.
  EXPECT_EQ(points_of(captured([&] { dump_delaylongestgatepinhashpath(d.bucket, d.slot, 1, 0); })).back().edge, 'r');
  EXPECT_EQ(points_of(captured([&] { dump_delaylongestgatepinhashpath(d.bucket, d.slot, 0, 0); })).back().edge, 'f');

  const struct {
    double rise_slack, fall_slack;
    int verdict;
    const char* line;
  } verdicts[] = {
      {0.0, 1.0, 1, "(MET)\t 0.000000"},         {-0.25, 1.0, -1, "(VIOLATED)\t -0.250000"},
      {1.0, -0.5, -1, "(VIOLATED)\t -0.500000"}, {NAN, NAN, -1, "(VIOLATED)"},
      // A transition without a slack is not the verdict's; with neither there is no slack to print.
      {DBL_MAX, 0.25, 1, "(MET)\t 0.250000"},    {DBL_MAX, DBL_MAX, 0, "has no Required Time"},
  };
  for (const auto& v : verdicts) {
    r.rise_slack = v.rise_slack, r.fall_slack = v.fall_slack;
    out = captured([&] { EXPECT_EQ(check_gatepin_setup_slack(d.bucket, d.slot), v.verdict) << v.line; });
    EXPECT_TRUE(contains(out, v.line)) << out;
  }
  t.state = TABLE_ARRIVALS;
  out = captured([&] { EXPECT_EQ(check_gatepin_setup_slack(d.bucket, d.slot), 0); });
  EXPECT_TRUE(contains(out, "Slack Information is Unavailable. Please Extract Slack First.")) << out;
  EXPECT_FALSE(contains(out, "Data arrival time")) << out;

  // Previous links that form a cycle end the walk with an error instead of looping.
  const hashref a = gatepin("s27/inst_12/A"), y = gatepin("s27/inst_12/ZN");
  t[a].previous_rise_gatepin = t[a].previous_fall_gatepin = y;
  t[y].previous_rise_gatepin = t[y].previous_fall_gatepin = a;
  t[y].rise_from_fall = t[y].fall_from_rise = 0;
  out = captured([&] { dump_delaylongestgatepinhashpath(y.bucket, y.slot, 1, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Timing Path to Gatepin s27/inst_12/ZN Does Not End")) << out.substr(0, 500);
}

// The column form: a header and one aligned row per point; the hold dump's Wireload is the
// wire capacitance there and capacitance times resistance in its free text.
TEST_F(PathDumps, ColumnFormAndHoldWireload) {
  ASSERT_NO_FATAL_FAILURE(constrain_s27());
  ASSERT_EQ(run("report_timing -corner 0 -shortest -backannotate").status, TCL_OK);
  if (lowestmetalh == 0) get_lef_lowest_metal();
  ASSERT_NE(lowestmetalh, 0u) << "the LEF gives a routing layer";
  const hashref y = gatepin("s27/inst_12/ZN");
  delayshortestgatepinhash.write_loads(y).net_hpwl = 40.0;
  const double c = get_net_BB_capacitance(lowestmetalh, lowestmetald, 40.0);
  const double rc = c * get_net_BB_resistance(lowestmetalh, lowestmetald, 40.0);
  ASSERT_GT(c, 0.0);
  ASSERT_NE(c, rc);
  char text[64];
  snprintf(text, sizeof text, "(Wireload: %lf)", rc);
  std::string out = captured([&] { dump_delayshortestgatepinhashpath(y.bucket, y.slot, -1, 0); });
  EXPECT_TRUE(contains(out, text)) << out;

  const Result set = run("set_timing_path_report_format 1");
  ASSERT_EQ(set.status, TCL_OK);
  EXPECT_TRUE(contains(set.out, "INFO: Setting columnformattedtimingreport to 1.")) << set.out;
  out = captured([&] { dump_delayshortestgatepinhashpath(y.bucket, y.slot, -1, 0); });
  EXPECT_TRUE(std::regex_search(out, std::regex("Point +Delay \\(r/f\\) +Slew\\(r\\) +Slew\\(f\\) +Cap\\(Load\\) +Wireload")))
      << out;
  EXPECT_TRUE(points_of(out).empty()) << "no free text in the column form\n" << out;
  snprintf(text, sizeof text, "%.8lf", c);
  EXPECT_TRUE(std::regex_search(out, std::regex("s27/inst_12/ZN \\(INV_X1\\) +[-0-9.]+ [rf] .* " + std::string(text))))
      << out;
  // No points: the column writer refuses.
  out = captured([] { dump_path_column_formatted(&delayshortestgatepinhash, {}, 8, 0); });
  EXPECT_TRUE(contains(out, "ERROR: NULL Parameter is Specified!")) << out;
}

// The guards and refusals of the path commands, in order of a session.
TEST_F(PathDumps, CommandRefusals) {
  ASSERT_NO_FATAL_FAILURE(load_s27());
  for (const char* command : {"report_longest_path_to s27/G17", "report_shortest_path_to s27/G17"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_TRUE(contains(r.out, std::string("ERROR: No ") + (contains(command, "longest") ? "Longest" : "Shortest") +
                                    " Path Delay Data Found."))
        << r.out;
  }
  ASSERT_NO_FATAL_FAILURE(constrain_s27());
  std::string hierarchical;
  ASSERT_EQ(get_gatepin_hierarchy_name(hierarchical, gatepin("s27/G17"), 0), 1);
  ASSERT_NE(hierarchical, "s27/G17");
  const struct {
    std::string command;
    int status;
    std::string text;
  } cases[] = {
      {"check_setup -corner 0", TCL_ERROR, "ERROR: Longest Path Delay Data Not Found."},
      {"compute_delay -corner 0 -longest", TCL_OK, ""},
      {"report_longest_path_to", TCL_ERROR, "wrong # args"},
      {"report_longest_path_to s27/G17 -rise -fall", TCL_ERROR,
       "ERROR: Invalid Request. Rise and Fall Analyses Requested Simultaneously."},
      {"report_longest_path_to nosuch", TCL_ERROR, "ERROR: Gatepin nosuch Not Found."},
      {"report_longest_path_to " + hierarchical, TCL_ERROR, "ERROR: Gatepin " + hierarchical + " Not Found."},
      {"report_longest_path_to s27/G17 -rise", TCL_OK, "(Delay = "},
      {"set_timing_path_report_format -1", TCL_ERROR, "ERROR: columnformattedtimingreportvalue must be either 0 or 1!"},
      {"set_timing_path_report_format 2", TCL_ERROR, "ERROR: columnformattedtimingreportvalue must be either 0 or 1!"},
      {"set_timing_path_report_format x", TCL_ERROR, "ERROR: TCL Error reading columnformattedtimingreportvalue."},
      {"check_setup -corner x", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"check_setup -corner 3", TCL_ERROR, "ERROR: Invalid Corner Number."},
      {"check_setup -corner 0", TCL_OK, "Data required arrival time: "},
      // The checks have already raised the table to required times.
      {"check_setup -corner 0", TCL_ERROR, "ERROR: Longest Path Delay Data Not Found."},
      {"compute_slack -corner 0 -longest -to nosuch", TCL_ERROR, "ERROR: Gatepin nosuch not found."},
      {"compute_slack -corner 0 -longest -to s27/G17", TCL_OK, "Dumping Longest Path to Gatepin s27/G17"},
      {"compute_delay -corner 0 -shortest", TCL_OK, ""},
      {"check_hold -corner 0", TCL_OK, ""},
      {"report_shortest_path_to s27/inst_15/D -fall", TCL_OK, "Dumping Shortest Path to Gatepin s27/inst_15/D"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out + result(), c.text)) << c.command << "\n" << r.out << result();
  }
  EXPECT_EQ(columnformattedtimingreport, 0);
}

// The worst path against the reference analyser's on the TAU s27 and s1196: the same endpoint
// and the same cell instances in the same order.
TEST_F(PathDumps, WorstPathThroughTheReferenceCells) {
  for (const std::string top : {"s27", "s1196"}) {
    SCOPED_TRACE(top);
    if (!file_exists(tau_dir(top) + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
    start_again();
    ASSERT_TRUE(load_tau(top));
    ASSERT_EQ(run("source " + tau_dir(top) + "/" + top + ".constraints.tcl").status, TCL_OK);
    const Result r = run("report_timing -corner 0 -longest -backannotate");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    std::vector<std::string> ours;
    for (const printed_point& p : points_of(r.out))
      if (!p.cell.empty()) {
        const std::string inst = p.name.substr(0, p.name.rfind('/'));
        if (ours.empty() || ours.back() != inst) ours.push_back(inst);
      }
    const std::string dir = tau_dir(top);
    const std::string ref = run_reference("read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" +
                                          top + ".v\nlink_design " + top + "\nread_sdc " + dir + "/" + top +
                                          ".clamped.sdc\nset_propagated_clock [all_clocks]\n"
                                          "report_checks -path_delay max -digits 4\n");
    std::vector<std::string> theirs;
    static const std::regex pin(R"(\s[\d.-]+\s+[\d.-]+ [\^v] (\S+)/\S+ \((\S+)\))");
    for (std::sregex_iterator it(ref.begin(), ref.end(), pin), end; it != end; ++it) {
      const std::string inst = (*it)[1];
      if (theirs.empty() || theirs.back() != inst) theirs.push_back(inst);
    }
    ASSERT_FALSE(theirs.empty()) << ref;
    // The reference lists the capture flip-flop again under the required time.
    const size_t required = ref.find("data arrival time");
    std::vector<std::string> arrival;
    for (std::sregex_iterator it(ref.begin(), ref.begin() + long(required), pin), end; it != end; ++it) {
      const std::string inst = (*it)[1];
      if (arrival.empty() || arrival.back() != inst) arrival.push_back(inst);
    }
    // The reference's data path starts at the launching flip-flop; ours shows the clock tree too.
    ASSERT_FALSE(arrival.empty()) << ref;
    const auto launch = std::find(ours.begin(), ours.end(), arrival.front());
    ASSERT_NE(launch, ours.end()) << r.out << ref;
    EXPECT_EQ(std::vector<std::string>(launch, ours.end()), arrival) << r.out << ref;
  }
}

// Changes made through the commands, then compute_delay and compute_slack with -incremental,
// give every arrival, slew, required time and slack of a fresh full run exactly.
class IncrementalCommands : public PathDumps, public ::testing::WithParamInterface<int> {
 protected:
  enum change { LOAD, CELL, INPUT_DELAY };
  void apply(int c, bool queue) {
    switch (c) {
      case LOAD:
        ASSERT_EQ(run("set_load 12 -pin_load [get_ports G17]").status, TCL_OK);
        break;
      case CELL: {
        // This library carries no cell functions, so the resizing command finds no cell
        // equivalent to another; the inverter is swapped in place (both have pins A, ZN in
        // that order), for the fresh and the incremental run alike.
        uint64_t bucket = 0;
        int slot = 0;
        ASSERT_EQ(get_libhash_indices("INV_X1", &bucket, &slot), 1);
        hashref c;
        ASSERT_EQ(get_component_from_gatepin(gatepin("s27/inst_9/ZN"), c, 0), 1);
        design[0].components[c].libcell = hashref{bucket, slot};
        if (!queue) break;
        // The cell's own output and the driver of its input (whose load changed).
        for (const char* g : {"s27/inst_9/ZN", "s27/inst_7/ZN"})
          for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash})
            ASSERT_EQ(insert_delay_incremental_queue_element(*t, gatepin(g), 1, 1, 1, 1, 1, -1, 0), 0);
        break;
      }
      case INPUT_DELAY:
        ASSERT_EQ(run("set_input_delay 180 -clock clk [get_ports G0]").status, TCL_OK);
        break;
    }
  }
  static std::map<std::string, std::vector<double>> values(const TimingTable& t) {
    std::map<std::string, std::vector<double>> v;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      const delaygatepinhash_record& r = t[g];
      v[sl.name] = {r.rise_arrival, r.fall_arrival, r.rise_transition, r.fall_transition, r.rise_RAT,
                    r.fall_RAT,     r.rise_slack,   r.fall_slack,      double(r.constraint_flag)};
    });
    return v;
  }
};

// A load on an output port (its driver queued), a swapped cell and a later input delay (which
// takes pins out of the hold-constrained set): the incremental commands give the full run's
// arrivals, required times, slacks, constraint flags, all-pin negative-slack sum and TNS.
TEST_P(IncrementalCommands, EqualsAFreshFullRun) {
  for (const char* side : {"-longest", "-shortest"}) {
    SCOPED_TRACE(side);
    const TimingTable& t = std::string(side) == "-longest" ? delaylongestgatepinhash : delayshortestgatepinhash;
    const std::string full = std::string("report_timing -corner 0 ") + side + " -backannotate";
    start_again();
    ASSERT_NO_FATAL_FAILURE(constrain_s27());
    ASSERT_NO_FATAL_FAILURE(apply(GetParam(), false));
    ASSERT_EQ(run(full).status, TCL_OK);
    const auto fresh = values(t);
    const double freshtns = t.allpinsnegativeslack;
    const double freshendpoints = get_total_negative_slack(t, 0);

    start_again();
    ASSERT_NO_FATAL_FAILURE(constrain_s27());
    ASSERT_EQ(run(full).status, TCL_OK);
    const auto before = values(t);
    ASSERT_NO_FATAL_FAILURE(apply(GetParam(), true));
    Result r = run(std::string("compute_delay -corner 0 -incremental ") + side);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    r = run(std::string("compute_slack -corner 0 -backannotate -incremental ") + side);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_TRUE(contains(r.out, "Data arrival time: ")) << r.out;
    const auto incremental = values(t);
    EXPECT_NE(incremental, before) << "the change changes nothing";
    for (const auto& [name, v] : fresh) EXPECT_EQ(incremental.at(name), v) << name;
    EXPECT_NEAR(t.allpinsnegativeslack, freshtns, 1e-9);
    EXPECT_EQ(get_total_negative_slack(t, 0), freshendpoints);
  }
}
INSTANTIATE_TEST_SUITE_P(Changes, IncrementalCommands, ::testing::Values(0, 1, 2));

}  // namespace
