// The path comparison with an outside path report on c17: one own path against hand-written
// reports (in ps, the library unit set here): identical paths, errors cut to an integer against
// the threshold, the gatepin, direction and length checks, stray lines, and the summary. On s27
// the worst path found by path-based analysis is compared with OpenSTA's report of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "../propagation/tau2015_session.h"
#include "timing/library/timing_library.h"
#include "timing/reports/outside_path_comparison.h"

namespace {

class OutsidePathComparison : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    ASSERT_TRUE(load_design("tau2015/c17.v"));
    savedunit_ = timeunit;
    timeunit = -12;
    struct P {
      const char* pin;
      double arrival, transition;
      char direction;
    };
    for (const P& p : {P{"nx1", 0.0, 0.010, 'r'}, P{"inst_1/A1", 0.001, 0.012, 'r'}, P{"inst_1/ZN", 0.021, 0.015, 'f'},
                       P{"inst_5/A1", 0.022, 0.016, 'f'}, P{"inst_5/ZN", 0.050, 0.020, 'r'}})
      path_.push_back({gatepin(std::string("c17/") + p.pin), p.arrival, p.transition, 0.5, p.direction});
  }
  void TearDown() override {
    timeunit = savedunit_;
    TimingSession::TearDown();
  }
  // The own path as the outside report would print it (ps), one line per point.
  std::vector<std::string> lines() const {
    const char* names[] = {"nx1", "inst_1/A1", "inst_1/ZN", "inst_5/A1", "inst_5/ZN"};
    std::vector<std::string> v;
    double previous = 0.0;
    for (size_t i = 0; i < path_.size(); ++i) {
      const timingpath_point_record& p = path_[i];
      char line[256];
      snprintf(line, sizeof line, "  %-12s %10.4f %10.4f %10.4f %s %10.4f", names[i], p.transition * 1000,
               (p.arrival - previous) * 1000, p.arrival * 1000, p.direction == 'r' ? "r" : "f", p.slack * 1000);
      previous = p.arrival;
      v.push_back(line);
    }
    return v;
  }
  // Compares `paths` copies of the own path with the report; the output and the result.
  std::string compare(const std::string& report, double threshold, int& result, size_t paths = 1) {
    const std::string file = scratch_.file("paths.rpt");
    write_file(file, report);
    const std::vector<timing_path> own(paths, path_);
    return captured([&] { result = compare_PBA_to_primetime(own, file, 0, threshold); });
  }
  static std::string section(const std::vector<std::string>& points) {
    std::string s = "Path: 1\n  Point  Trans  Incr  Path  Dir  Slack\n  ----------------\n";
    for (const std::string& p : points) s += p + "\n";
    return s + "\n";
  }

  timing_path path_;
  int savedunit_ = 0;
};

TEST_F(OutsidePathComparison, IdenticalAndLenientCases) {
  struct Case {
    const char* what;
    std::string report;
  };
  std::vector<std::string> shorter = lines();
  shorter.pop_back();
  const Case cases[] = {
      {"identical", section(lines())},
      {"shorter outside path", section(shorter)},
      {"a point before any path", lines()[0] + "\n" + section(lines())},
  };
  for (const Case& c : cases) {
    int result = -2;
    const std::string out = compare(c.report, 0.0, result);
    EXPECT_EQ(result, 0) << c.what << "\n" << out;
    EXPECT_NE(out.find("INFO: PrimeTime Comparison. Paths are identical!"), std::string::npos) << c.what << "\n" << out;
  }
}

TEST_F(OutsidePathComparison, ErrorsAndTheirThreshold) {
  // The outside transition of the first point such that the own one is `percent` larger.
  auto slew_off = [&](double percent) {
    std::vector<std::string> v = lines();
    char line[256];
    snprintf(line, sizeof line, "  nx1 %.6f 0 0 r 500", 10.0 / (1 + percent / 100));
    v[0] = line;
    return section(v);
  };
  std::vector<std::string> longer = lines();
  longer.push_back("  nx22 20 1 51 r 500");
  std::vector<std::string> other = lines();
  other[1] = "  inst_1/A2 12 1 1 r 500";
  std::vector<std::string> turned = lines();
  turned[2] = "  inst_1/ZN 15 20 21 r 500";
  struct Case {
    const char* what;
    std::string report;
    double threshold;
    const char* text;  // nullptr: no error
  };
  const Case cases[] = {
      {"5.9% under threshold 5", slew_off(5.9), 5, nullptr},
      {"6.2% over threshold 5", slew_off(6.2), 5, "Gatepin c17/nx1 Trans (Slew) Error: 6.1999"},
      // The integer part decides: 0.5% passes threshold 0, 1.5% does not.
      {"0.5% at threshold 0", slew_off(0.5), 0, nullptr},
      {"1.5% at threshold 0", slew_off(1.5), 0, "Trans (Slew) Error: 1.4999"},
      {"longer outside path", section(longer), 0, "PrimeTime Path is Larger than corresponding Found Path. Path Index 0!"},
      {"another gatepin", section(other), 0,
       "PrimeTime Path 0 Gatepin c17/inst_1/A2 is Different than Expected Gatepin c17/inst_1/A1!"},
      {"another direction", section(turned), 0, "Path 0 Gatepin c17/inst_1/ZN has different direction (f) than expected!"},
      {"more outside paths", section(lines()) + section(lines()), 0,
       "ERROR: PrimeTime Comparison. PrimeTime Found More Paths than Paths Specified!"},
  };
  for (const Case& c : cases) {
    int result = -2;
    const std::string out = compare(c.report, c.threshold, result);
    if (!c.text) {
      EXPECT_EQ(result, 0) << c.what << "\n" << out;
      continue;
    }
    EXPECT_NE(out.find(c.text), std::string::npos) << c.what << "\n" << out;
    EXPECT_NE(out.find("INFO: PrimeTime Comparison. Paths with error:"), std::string::npos) << c.what << "\n" << out;
  }
  // Two own paths, the second one wrong: only it is listed.
  int result = -2;
  const std::string out = compare(section(lines()) + section(turned), 0, result, 2);
  EXPECT_EQ(result, 1);
  EXPECT_NE(out.find("Paths with error: 1\n"), std::string::npos) << out;
  EXPECT_NE(captured([&] { EXPECT_EQ(compare_PBA_to_primetime({path_}, scratch_.file("none.rpt"), 0, 0), -1); })
                .find("ERROR: PrimeTime report path " + scratch_.file("none.rpt") + " does NOT Exist!"),
            std::string::npos);
}

class OutsidePathComparisonS27 : public Tau2015Session {};

TEST_F(OutsidePathComparisonS27, WorstPathAgreesWithTheReference) {
  const std::string top = "s27";
  const std::string dir = tau_dir(top);
  if (!file_exists(dir + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  write_file(scratch_.file("paths.txt"),
             run_reference("read_liberty " + dir + "/" + top + "_Late.lib\nread_verilog " + dir + "/" + top +
                           ".v\nlink_design " + top + "\nread_sdc " + dir + "/" + top +
                           ".clamped.sdc\nset_propagated_clock [all_clocks]\nreport_checks -path_delay max -from "
                           "inst_16/CK -to G17 -fields {slew input_pins} -format full -digits 4\n"));
  ASSERT_EQ(run_program({"python3", TALVO_SOURCE_DIR "/tests/tools/opensta_paths_to_point_report.py",
                         scratch_.file("paths.txt"), scratch_.file("points.txt")}),
            0);
  ASSERT_TRUE(load_tau(top));
  ASSERT_EQ(run("source " + dir + "/" + top + ".constraints.tcl").status, TCL_OK);
  add_driver_capacitances(delaylongestgatepinhash);
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  const std::string command = "get_timing_paths -longest -corner 0 -mode exhaustive -from {s27/inst_16/CK} -to "
                              "{s27/G17} -comparetopt " + scratch_.file("points.txt") + " -threshold ";
  // Every point matches by name and edge, every number to its integer percentage.
  Result r = run(command + "0");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: PrimeTime Comparison. Paths are identical!"), std::string::npos) << r.out;
  // A slew changed in the report is found.
  std::string points = read_file(scratch_.file("points.txt"));
  const size_t at = points.find("inst_0/ZN 20.1158");
  ASSERT_NE(at, std::string::npos) << points;
  points.replace(at, 17, "inst_0/ZN 25.0000");
  write_file(scratch_.file("points.txt"), points);
  r = run(command + "0");
  EXPECT_NE(r.out.find("Gatepin s27/inst_0/ZN Trans (Slew) Error: -19.5"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Paths with error: 0\n"), std::string::npos) << r.out;
}

}  // namespace
