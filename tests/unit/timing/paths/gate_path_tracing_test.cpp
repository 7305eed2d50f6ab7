// Gate-to-gate path tracing (report_from_gatepin_to_gatepin_path): which paths are found for
// which launch and end transitions, sequential cells, the listing options, the file, the
// refusals, and that the timing table is left as it was.
#include <gtest/gtest.h>

#include <string>

#include "../graph/timing_session.h"
#include "timing/paths/gate_path_tracing.h"

namespace {

// Two routes from a to f1/D (one through the inverter u2); u4 and f2 behind f1.
const char* kTrace = R"(module top (a, clk, y);
input a, clk;
output y;
wire n1, n2, n3, n4, q1, q2;
NAND2X1 u1 (.A(a), .B(q1), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n1), .B(n2), .Y(n3));
DFFPOSX1 f1 (.D(n3), .CLK(clk), .Q(q1));
INVX1 u4 (.A(q1), .Y(n4));
DFFPOSX1 f2 (.D(n4), .CLK(clk), .Q(q2));
BUFX2 u5 (.A(q2), .Y(y));
endmodule
)";

class GatePathTracing : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    ASSERT_EQ(load_text(kTrace).status, TCL_OK);
  }
  Result trace(const std::string& args) { return run("report_from_gatepin_to_gatepin_path -corner 0 " + args); }
};

TEST_F(GatePathTracing, PathsByLaunchAndEndTransition) {
  struct Case {
    const char* args;
    size_t paths;
  };
  const Case cases[] = {
      {"-from top/a -to top/f1/D -longest", 4},  // two routes, each launched rising and falling
      {"-rise_from top/a -to top/f1/D -longest", 2},
      {"-fall_from top/a -to top/f1/D -longest", 2},
      {"-from top/a -to top/a -longest", 0},      // a path needs two gatepins
      {"-from top/u5/A -to top/y -longest", 0},   // ports are never reached
      {"-from top/a -to top/f2/D -longest", 0},   // f1 stops the paths
      {"-from top/a -to top/f2/D -longest -stopatsequential 0", 4},  // unless paths may cross it
      {"-from top/f1/CLK -to top/f2/D -longest", 2},  // the start flip-flop is crossed
      {"-from top/a -to top/f1/D -shortest", 4},
  };
  for (const Case& c : cases) {
    const Result r = trace(c.args);
    ASSERT_EQ(r.status, TCL_OK) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find("INFO: RT Paths:"), std::string::npos) << c.args;
    EXPECT_EQ(occurrences(r.out, "Path:\tPath Delay:"), c.paths) << c.args << "\n" << r.out;
    if (c.paths) {
      EXPECT_NE(r.out.find("INFO: Total Paths: " + std::to_string(c.paths)), std::string::npos) << r.out;
    }
  }
  // An inverting stage count decides the end transition: every rising launch through u1 (NAND)
  // and u3 (NAND) ends rising on the direct route, falling through u2 as well.
  const Result rise = trace("-rise_from top/a -rise_to top/f1/D -longest");
  EXPECT_EQ(occurrences(rise.out, "Path:\tPath Delay:"), 1u) << rise.out;
  EXPECT_NE(rise.out.find("Start: r --> End: r"), std::string::npos) << rise.out;
  const Result fall = trace("-rise_from top/a -fall_to top/f1/D -longest");
  EXPECT_EQ(occurrences(fall.out, "Path:\tPath Delay:"), 1u) << fall.out;
  EXPECT_NE(fall.out.find("Start: r --> End: f"), std::string::npos) << fall.out;
}

TEST_F(GatePathTracing, ListingOptionsAndTableLeftAsFound) {
  ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
  const hashref u3 = gatepin("top/u3/Y");
  const double arrival = delaylongestgatepinhash[u3].rise_arrival, slew = delaylongestgatepinhash[u3].rise_transition;
  Result r = trace("-from top/a -to top/f1/D -longest -verbose");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("Point"), std::string::npos);
  EXPECT_NE(r.out.find("top/u3/Y:"), std::string::npos) << r.out;
  EXPECT_EQ(delaylongestgatepinhash[u3].rise_arrival, arrival);
  EXPECT_EQ(delaylongestgatepinhash[u3].rise_transition, slew);
  // Largest first; "-min" smallest first; one path by its listing position.
  const double max = std::atof(r.out.c_str() + r.out.find("INFO: Max Path Delay: ") + 22);
  const double min = std::atof(r.out.c_str() + r.out.find("INFO: Min Path Delay: ") + 22);
  EXPECT_GT(max, min);
  EXPECT_GT(min, 0);
  r = trace("-from top/a -to top/f1/D -longest -path 0");
  EXPECT_EQ(occurrences(r.out, "Path:\tPath Delay:"), 1u);
  EXPECT_NEAR(std::atof(r.out.c_str() + r.out.find("Path Delay: ") + 12), max, 1e-6) << r.out;
  r = trace("-from top/a -to top/f1/D -longest -min -path 0");
  EXPECT_NEAR(std::atof(r.out.c_str() + r.out.find("Path Delay: ") + 12), min, 1e-6) << r.out;
  r = trace("-from top/a -to top/f1/D -longest -path 9");
  EXPECT_NE(r.out.find("ERROR: 4 paths have been found; Path index 9 not available!"), std::string::npos) << r.out;
  const std::string file = scratch_.file("paths.txt");
  r = trace("-from top/a -to top/f1/D -longest -file " + file);
  ASSERT_EQ(r.status, TCL_OK);
  EXPECT_NE(r.out.find("INFO: RT Paths stored in File " + file), std::string::npos);
  EXPECT_EQ(occurrences(read_file(file), "Path:\tPath Delay:"), 4u);
}

TEST_F(GatePathTracing, Refusals) {
  struct Case {
    const char* command;
    const char* message;  // "" for a usage failure
  };
  const Case cases[] = {
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -corner 0", ""},
      {"report_from_gatepin_to_gatepin_path -from top/a -rise_from top/a -to top/f1/D -longest", ""},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -shortest -corner 0", ""},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 0 -path", ""},
      {"report_from_gatepin_to_gatepin_path -to top/f1/D -longest -corner 0 -verbose -min",
       "ERROR: Unable to determine Path Start (from) Gatepin!"},
      {"report_from_gatepin_to_gatepin_path -from top/a -longest -corner 0 -verbose -min",
       "ERROR: Unable to determine Path End (to) Gatepin!"},
      {"report_from_gatepin_to_gatepin_path -from top/x -to top/f1/D -longest -corner 0",
       "ERROR: Specified -from Gatepin top/x, does not exist!"},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/x -longest -corner 0",
       "ERROR: Specified -to Gatepin top/x, does not exist!"},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 4", "ERROR: Invalid Corner Number."},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 0 -stopatsequential -1",
       "ERROR: stopatsequential must be 0 or 1."},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 0 -stopatsequential x",
       "ERROR: TCL Error reading stopatsequential value."},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 0 -path x",
       "ERROR: TCL Error reading path parameter"},
      {"report_from_gatepin_to_gatepin_path -from top/a -to top/f1/D -longest -corner 0 -file /nonexistent/d/p.txt",
       "ERROR: Cannot Open File /nonexistent/d/p.txt!"},
  };
  for (const Case& c : cases) expect_outcome(c.command, TCL_ERROR, c.message);
}

}  // namespace
