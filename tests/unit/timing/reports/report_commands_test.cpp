// The pin getters, the TNS reports, the global slack report and the timing state commands on s27
// with timing values set by the test, so that every cell of a report is known.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "netlist/ccnets/cc_model.h"
#include "timing/graph/clocks.h"
#include "timing/graph/levels.h"
#include "timing/graph/timing_tables.h"

namespace {

class ReportCommands : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
  void TearDown() override {
    clear_clocks();
    TimingSession::TearDown();
  }
  // Both tables with required times; G17 (an output port, so an endpoint) with known values in
  // each. The all-pin sums hold a figure no endpoint gives: the TNS is not read from them.
  void analysed() {
    for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
      init_delaygatepinhash(*t, 0);
      t->state = TABLE_REQUIRED;
      t->allpinsnegativeslack = -0.25;
    }
    delaygatepinhash_record& h = delayshortestgatepinhash[gatepin("s27/G17")];
    h.constraint_flag = CONSTRAINT_RISE;
    h.rise_slack = -0.125, h.fall_slack = -9.0;  // the fall edge is not constrained
    delaygatepinhash_record& r = delaylongestgatepinhash[gatepin("s27/G17")];
    r.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
    r.rise_arrival = 1.0, r.fall_arrival = 2.0;
    r.rise_RAT = 3.0, r.fall_RAT = 1.5;
    r.rise_slack = 2.0, r.fall_slack = -0.5;
    r.rise_transition = 0.1, r.fall_transition = 0.2;
    driver_load_record& l = delaylongestgatepinhash.write_loads(gatepin("s27/G17"));
    l.total_load = 0.03, l.rise_load = 0.01, l.fall_load = 0.0;
  }
  static std::vector<std::vector<std::string>> words_of_lines(const std::string& text) {
    std::vector<std::vector<std::string>> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      std::istringstream ws(line);
      out.emplace_back();
      for (std::string w; ws >> w;) out.back().push_back(w);
    }
    return out;
  }
  std::string value_of(const std::string& command) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_EQ(r.out, "") << command;  // the getters print nothing on success
    return result();
  }
};

TEST_F(ReportCommands, PinGetters) {
  analysed();
  struct Case {
    const char* command;
    const char* value;
  } cases[] = {
      {"get_pin_slack s27/G17 -longest -min", "-0.500000"},
      {"get_pin_slack s27/G17 -longest -max", "2.000000"},
      {"get_pin_RAT s27/G17 -longest -fall", "1.500000"},
      {"get_pin_AT s27/G17 -max -longest", "2.000000"},
      {"get_pin_AT s27/G17 -min -longest", "1.000000"},
      {"get_pin_transition s27/G17 -longest -rise", "0.100000"},
      {"get_pin_capacitance s27/G17 -longest -max", "0.030000"},  // the total load, for -max
      {"get_pin_capacitance s27/G17 -longest -min", "0.030000"},  // and for -min
      {"get_pin_capacitance s27/G17 -longest -fall", "0.000000"},
      {"get_pin_AT s27/G17 -shortest -rise", "0.000000"},  // the hold table's initial arrival
      {"get_pin_AT G17 -longest -rise", "1.000000"},       // a hierarchical name
      {"get_TNS", "-0.500000"},             // G17's worse slack, once
      {"get_TNS -shortest", "-0.125000"},  // its constrained edge only
  };
  for (const Case& c : cases) EXPECT_EQ(value_of(c.command), c.value) << c.command;

  // An edge without a slack answers the largest double in both tables: the hold table's own
  // mark, the lowest double, would read as the worst hold violation there is. G1 has a hold
  // rise slack only, G0 none at all in either table.
  delayshortestgatepinhash[gatepin("s27/G1")].rise_slack = 0.25;
  char largest[400];
  snprintf(largest, sizeof largest, "%lf", DBL_MAX);
  const Case unset[] = {
      {"get_pin_slack s27/G1 -shortest -min", "0.250000"}, {"get_pin_slack s27/G1 -shortest -rise", "0.250000"},
      {"get_pin_slack s27/G1 -shortest -max", largest},    {"get_pin_slack s27/G1 -shortest -fall", largest},
      {"get_pin_slack s27/G0 -shortest -min", largest},    {"get_pin_slack s27/G0 -shortest -max", largest},
      {"get_pin_slack s27/G0 -longest -min", largest},     {"get_pin_slack s27/G0 -longest -max", largest},
  };
  for (const Case& c : unset) EXPECT_EQ(value_of(c.command), c.value) << c.command;

  struct Refusal {
    const char* command;
    const char* message;
  } refusals[] = {
      {"get_pin_slack s27/G17 -longest", "ERROR: Invalid arguments"},
      {"get_pin_slack s27/G17", "ERROR: Invalid arguments"},
      {"get_pin_slack -longest s27/G17 -min", "ERROR: Invalid argument \"-longest\""},
      {"get_pin_slack s27/none -longest -min", "ERROR: Gatepin s27/none NOT Found!"},
      {"get_TNS extra", "ERROR: Invalid arguments"},
  };
  for (const Refusal& r : refusals) {
    const Result out = run(r.command);
    EXPECT_EQ(out.status, TCL_ERROR) << r.command;
    EXPECT_NE(out.out.find(r.message), std::string::npos) << r.command << "\n" << out.out;
  }
  // A table that does not exist is refused, also when the other one passes the guard.
  clear_delayshortestgatepinhash(0);
  EXPECT_EQ(run("get_pin_AT s27/G17 -shortest -rise").status, TCL_ERROR);
  EXPECT_NE(run("get_TNS -shortest").out.find("ERROR: Hold Slack Info NOT Present for TNS Computation!"),
            std::string::npos);
  EXPECT_EQ(run("get_TNS -shortest").status, TCL_ERROR);
  // report_TNS prints the value it has.
  const Result both = run("report_TNS");
  EXPECT_EQ(both.status, TCL_OK);
  EXPECT_NE(both.out.find("INFO: Total Negative Slack (longest):  -0.5000000"), std::string::npos);
  EXPECT_EQ(both.out.find("INFO: Total Negative Slack (shortest)"), std::string::npos);
  EXPECT_EQ(run("report_TNS -shortest").status, TCL_ERROR);
  // A flow that ran setup alone is no error of the reports that cover both analyses: the hold
  // side that is absent is a warning, and only the analysis asked for by name must be there.
  for (const char* command : {"report_TNS", "report_total_negative_slack", "report_global_slack",
                              "report_global_slack {s27/G17}"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_EQ(r.out.find("ERROR"), std::string::npos) << command << "\n" << r.out;
    EXPECT_NE(r.out.find("WARNING: Hold Slack Info NOT Present"), std::string::npos) << command << "\n" << r.out;
  }
  for (const char* command : {"report_global_slack -min", "report_TNS -shortest", "report_TNS nosuch",
                              "report_TNS -longest extra"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command << "\n" << r.out;
    EXPECT_NE(result(), "") << command;
  }
  // Without any analysis the guard refuses.
  clear_delaylongestgatepinhash(0);
  EXPECT_NE(run("get_pin_slack s27/G17 -longest -min").out.find("ERROR: Delay/Slack Information NOT Present!"),
            std::string::npos);
}

TEST_F(ReportCommands, GlobalSlackCells) {
  analysed();
  TimingTable& setup = delaylongestgatepinhash;
  TimingTable& hold = delayshortestgatepinhash;
  // inst_14/D: rise constrained without a required time, fall unconstrained; CK: clock tree.
  delaygatepinhash_record& d = setup[gatepin("s27/inst_14/D")];
  d.constraint_flag = CONSTRAINT_RISE;
  d.rise_arrival = 0.5;
  setup[gatepin("s27/inst_14/CK")].constraint_flag = CONSTRAINT_CLOCK_TREE;
  // In the hold table an unset required time is the negative of the largest double.
  delaygatepinhash_record& h = hold[gatepin("s27/G17")];
  h.constraint_flag = CONSTRAINT_RISE | CONSTRAINT_FALL;
  h.fall_RAT = 0.25, h.fall_slack = 0.75, h.fall_arrival = 1.0;
  const std::string list = "{s27/inst_14/D s27/inst_14/CK s27/G17 s27/G17}";
  const Result r = run("report_global_slack " + list);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  const std::vector<std::string> rows[] = {
      {"Longest", "Path", "Global", "Slack", "Report"},
      {"s27/inst_14/D", "inf", "*", "0.50000000000", "0.00000000000"},
      {"s27/inst_14/CK", "*", "*", "0.00000000000", "0.00000000000"},
      {"s27/G17", "2.00000000000", "-0.50000000000", "1.00000000000", "2.00000000000"},
      {"s27/G17", "2.00000000000", "-0.50000000000", "1.00000000000", "2.00000000000"},
      {"Shortest", "Path", "Global", "Slack", "Report"},
      {"s27/inst_14/D", "*", "*", "0.00000000000", "0.00000000000"},
      {"s27/inst_14/CK", "*", "*", "0.00000000000", "0.00000000000"},
      {"s27/G17", "inf", "0.75000000000", "0.00000000000", "1.00000000000"},
  };
  const std::vector<std::vector<std::string>> lines = words_of_lines(r.out);
  size_t at = 0;
  for (const std::vector<std::string>& row : rows) {
    while (at < lines.size() && lines[at] != row) ++at;
    ASSERT_LT(at, lines.size()) << row[0] << " " << row[1] << "\n" << r.out;
    ++at;
  }
  EXPECT_EQ(r.out.find("e+307"), std::string::npos);

  struct Form {
    const char* words;
    bool setup, hold;
    const char* header;
  } forms[] = {
      {"-rise {s27/G17}", true, true, "Gatepin Rise Slack Rise Delay"},
      {"-fall -max {s27/G17}", true, false, "Gatepin Fall Slack Fall Delay"},
      {"-rise -fall -min {s27/G17}", false, true, "Gatepin Rise Slack Fall Slack Rise Delay Fall Delay"},
      {"-min -max {s27/G17}", true, true, "Gatepin Rise Slack Fall Slack Rise Delay Fall Delay"},
  };
  for (const Form& f : forms) {
    const Result out = run(std::string("report_global_slack ") + f.words);
    ASSERT_EQ(out.status, TCL_OK) << f.words;
    EXPECT_EQ(out.out.find("Longest Path Global Slack Report") != std::string::npos, f.setup) << f.words;
    EXPECT_EQ(out.out.find("Shortest Path Global Slack Report") != std::string::npos, f.hold) << f.words;
    bool header = false;
    for (const std::vector<std::string>& line : words_of_lines(out.out)) {
      std::string joined;
      for (const std::string& w : line) joined += (joined.empty() ? "" : " ") + w;
      header = header || joined == f.header;
    }
    EXPECT_TRUE(header) << f.words << "\n" << out.out;
  }
  // One unknown name refuses the whole list before any table.
  const Result bad = run("report_global_slack {s27/G17 s27/none}");
  EXPECT_EQ(bad.status, TCL_ERROR);
  EXPECT_EQ(bad.out.find("Global Slack Report"), std::string::npos);
  // An empty list reports every gatepin.
  const Result all = run("report_global_slack -max {}");
  EXPECT_NE(all.out.find("s27/inst_12/ZN"), std::string::npos);
}

TEST_F(ReportCommands, TimingStateCommands) {
  analysed();
  ASSERT_GE(insert_clock("clk_net", "async", {0.0}, {0.5}, CLOCK_ASYNC_GENERATED, 1.0, 0), 0);
  ASSERT_GE(insert_clock("G0", "user", {0.0}, {0.5}, CLOCK_USER_DEFINED, 1.0, 0), 0);
  ASSERT_EQ(run("clear_timing_data -longest").status, TCL_OK);
  EXPECT_FALSE(delaylongestgatepinhash.exists());
  EXPECT_TRUE(delayshortestgatepinhash.exists());
  EXPECT_EQ(clocksnum(), 1u);  // asynchronously generated clocks never survive
  EXPECT_EQ(clocksarray[0].name, "user");
  ASSERT_EQ(run("clear_timing_data other").status, TCL_OK);  // any other word: both tables
  EXPECT_FALSE(delayshortestgatepinhash.exists());
  EXPECT_EQ(run("clear_timing_data").status, TCL_OK);
  EXPECT_EQ(run("clear_timing_data -longest -shortest").status, TCL_ERROR);

  // extract_levels: -ffname first, a value that is no switch; the module reference is restored.
  EXPECT_EQ(run("extract_levels -longest -ffname DFF").status, TCL_ERROR);
  EXPECT_EQ(run("extract_levels -ffname -DFF -longest").status, TCL_ERROR);
  ASSERT_EQ(run("extract_levels -ffname DFF other").status, TCL_OK);
  EXPECT_EQ(libffname, "DFF");
  EXPECT_EQ(llgatepinhash, nullptr);  // no switch: nothing levelised
  ASSERT_EQ(run("extract_levels -ffname DFF -longest").status, TCL_OK);
  EXPECT_NE(llgatepinhash, nullptr);
  EXPECT_EQ(moduleportspmhash[0].bucket, 0u);
  EXPECT_EQ(moduleportsccp[0], nullptr);
  EXPECT_EQ(run("clear_levelisation_data").status, TCL_OK);
  EXPECT_EQ(run("clear_levelisation_data").status, TCL_OK);
  EXPECT_EQ(llgatepinhash, nullptr);

  struct Refusal {
    const char* command;
    const char* message;
  } refusals[] = {
      {"compute_constants -corner x -longest", "ERROR: Invalid Corner Number."},
      {"compute_constants -corner 1 -longest", "ERROR: Invalid Corner Number."},
      {"compute_constants -longest -shortest -corner", ""},
      {"list_incremental_update_queue -other", ""},
      {"clear_incremental_update_queue", ""},
      {"list_timing_endpoints -longest extra", ""},
  };
  for (const Refusal& r : refusals) {
    const Result out = run(r.command);
    EXPECT_EQ(out.status, TCL_ERROR) << r.command;
    EXPECT_NE(out.out.find(r.message), std::string::npos) << r.command;
  }
  EXPECT_EQ(run("compute_constants -longest -corner 0").status, TCL_OK);
  EXPECT_EQ(delaylongestgatepinhash.boolconstantsstate, 2);
  const Result none = run("list_timing_endpoints");
  EXPECT_NE(none.out.find("WARNING: Timing Graph is NOT yet annotated."), std::string::npos);
}

}  // namespace
