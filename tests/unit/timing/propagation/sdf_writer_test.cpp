// The SDF writer on a timed design (stand-in cell delays): the header, one INTERCONNECT line
// per connection with the receiver's wire delays, one IOPATH line per timing arc with the
// output's arc delays, the timing checks of rising- and falling-edge flip-flops, and its
// failures.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../../netlist/netlist_test_util.h"
#include "../../test_files.h"
#include "propagation_session.h"
#include "shell/shell_commands.h"
#include "timing/interconnect/sdf_writer.h"
#include "timing/propagation/clock_propagation.h"
#include "timing/propagation/forward_propagation.h"

namespace {

const char* kFlops = R"(module top (clk, a, b, y, q, qn);
input clk, a, b;
output y, q, qn;
wire n1;
NAND2X1 u1 (.A(a), .B(b), .Y(n1));
DFFPOSX1 f1 (.D(n1), .CLK(clk), .Q(q));
DFFNEGX1 f2 (.D(n1), .CLK(clk), .Q(qn));
INVX1 u2 (.A(n1), .Y(y));
endmodule
)";

// A bus input, an escaped port and escaped instances, as synthesis writes them.
const char* kEscaped = R"(module top (clk, a, \d[0] , y, \q[1] );
input clk;
input [1:0] a;
input \d[0] ;
output y, \q[1] ;
wire n1;
NAND2X1 \u[0] (.A(a[0]), .B(\d[0] ), .Y(n1));
DFFPOSX1 \r.1 (.D(n1), .CLK(clk), .Q(\q[1] ));
NAND2X1 u2 (.A(a[1]), .B(n1), .Y(y));
endmodule
)";

// A flip-flop with set and reset: conditional checks (the library's when and sdf_cond) and
// recovery checks of one asynchronous pin against the other.
const char* kSetReset = R"(module top (clk, d, rn, sn, q);
input clk, d, rn, sn;
output q;
DFFSR f1 (.D(d), .CLK(clk), .R(rn), .S(sn), .Q(q));
endmodule
)";

class SdfWriter : public PropagationSession {
 protected:
  void timed(const char* netlist = kFlops) {
    ASSERT_EQ(load_text(netlist).status, TCL_OK);
    ASSERT_EQ(insert_clock("clk", "", {0.0}, {5.0}, CLOCK_USER_DEFINED, 10.0, 0), 0);
    stand_in_delays()["top/u1"] = 0.125;
    captured([&] {
      ASSERT_EQ(propagate_clocks_longest(0, 0, 1), 0);
      ASSERT_GE(propagate_delay_longest_BFS(0, 0), 0);
    });
    // Wire delays of the receivers as a wire model would leave them.
    int k = 1;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>&) {
      hashref cell;
      const int pin = get_gatepin_libindices(g, cell, 0);
      if (pin >= 0 && get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction == LIBPIN_OUTPUT) return;
      if (get_gatepin_arcdelays_count(delaylongestgatepinhash, g) > 0) {
        insert_gatepin_arcdelay(delaylongestgatepinhash, g, 0, 0.001 * k, 0.002 * k);
        ++k;
      }
    });
  }
  std::string write(int longest = 1) {
    const std::string file = scratch_.file("top.sdf");
    int rc = -2;
    last_out_ = captured([&] { rc = saveSDF(file, 0, longest, 0); });
    EXPECT_EQ(rc, 0) << last_out_;
    std::ifstream in(file);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::string last_out_;
  // The reference analyser's output after it has read `netlist` (as top.v) and the written
  // top.sdf, then run `commands`; its status must be 0.
  std::string reference_reads(const char* netlist, const std::string& commands = "") {
    write_file(scratch_.file("top.v"), netlist);
    write_file(scratch_.file("run.tcl"), "read_liberty " + kOsuLib +
                                             "\nread_verilog top.v\nlink_design top\nread_sdf top.sdf\n" +
                                             commands + "exit\n");
    program_options options;
    options.workdir = scratch_.path;
    options.output = scratch_.file("sta.out");
    EXPECT_EQ(run_program({"sta", "-no_init", "-no_splash", "-exit", "run.tcl"}, options), 0);
    return read_file(scratch_.file("sta.out"));
  }
};

// "(a:a:a)" with one value three times.
std::string triple(double v) {
  char buf[128];
  snprintf(buf, sizeof buf, "(%lf:%lf:%lf)", v, v, v);
  return buf;
}

TEST_F(SdfWriter, WritesTheTimingTablesValues) {
  timed();
  const std::string sdf = write();
  for (const char* line : {"(DELAYFILE\n", "\t(SDFVERSION\t\"OVI 3.0\")\n", "\t(DESIGN\t\"top\")\n",
                           "\t(PROGRAM\t\"Talvo\")\n", "\t(DIVIDER\t/)\n", "// \t(RC Mode\t: 0) //\n",
                           "\t(TIMESCALE\t1ns)\n", "(CELL\n\t(CELLTYPE\t\"top\")\n\t(INSTANCE)\n"})
    EXPECT_TRUE(contains(sdf, line)) << line << sdf;
  // Every connection, from a cell output or a top-level input, with its receiver's wire delays.
  struct Connection {
    const char* from;
    const char* to;
    const char* receiver;
  };
  const Connection connections[] = {
      {"u1/Y", "f1/D", "top/f1/D"}, {"u1/Y", "f2/D", "top/f2/D"}, {"u1/Y", "u2/A", "top/u2/A"},
      {"u2/Y", "y", "top/y"},       {"f1/Q", "q", "top/q"},       {"a", "u1/A", "top/u1/A"},
      {"clk", "f1/CLK", "top/f1/CLK"},
  };
  for (const Connection& c : connections) {
    const arcdelays_view a = arcs(c.receiver);
    const std::string line = std::string("\t\t\t(INTERCONNECT ") + c.from + " " + c.to + " " + triple(a.rise(0)) +
                             " " + triple(a.fall(0)) + ")\n";
    EXPECT_TRUE(contains(sdf, line)) << line << sdf;
  }
  // One IOPATH per arc of each output with the output's arc delays.
  const arcdelays_view nand = arcs("top/u1/Y");
  ASSERT_EQ(nand.size(), 2u);
  EXPECT_TRUE(contains(sdf, "(CELL\n\t(CELLTYPE\t\"NAND2X1\")\n\t(INSTANCE\tu1)\n\t(DELAY\n\t\t(ABSOLUTE\n")) << sdf;
  EXPECT_TRUE(contains(sdf, "\t\t\t(IOPATH\t A Y \t " + triple(nand.rise(0)) + " " +
                                triple(nand.fall(0)) + ")\n"))
      << sdf;
  EXPECT_TRUE(contains(sdf, "\t\t\t(IOPATH\t B Y \t " + triple(nand.rise(1)) + " " +
                                triple(nand.fall(1)) + ")\n"))
      << sdf;
  EXPECT_TRUE(contains(sdf, "\t\t\t(IOPATH\t CLK Q \t " + triple(1.0) + " " + triple(1.0) + ")\n")) << sdf;
  // Timing checks against the clock edge of each flip-flop ("(!CLK)": falling).
  EXPECT_TRUE(contains(sdf, "\t(TIMINGCHECK\n\t\t(HOLD (posedge D) (posedge CLK) \t (")) << sdf;
  EXPECT_TRUE(contains(sdf, "\t\t(SETUP (negedge D) (posedge CLK) \t (")) << sdf;
  EXPECT_TRUE(contains(sdf, "\t\t(SETUP (posedge D) (negedge CLK) \t (")) << sdf;
  EXPECT_EQ(sdf.substr(sdf.size() - 2), ")\n");
}

// The reference analyser reads the file without an error and uses its delays.
TEST_F(SdfWriter, ReadByTheReferenceAnalyser) {
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  timed();
  write();
  const std::string out = reference_reads(kFlops, "report_checks -unconstrained -from a -to y -digits 4\n");
  EXPECT_FALSE(contains(out, "Error")) << out;
  EXPECT_FALSE(contains(out, "Warning")) << out;
  // The path a (falling) -> u1 -> u2 -> y: the file's wire and cell delays, in ns.
  auto rise = [&](const char* pin) { return arcs(pin).rise(0); };
  auto fall = [&](const char* pin) { return arcs(pin).fall(0); };
  const double arrival = fall("top/u1/A") + rise("top/u1/Y") + rise("top/u2/A") + fall("top/u2/Y") + fall("top/y");
  char total[64];
  snprintf(total, sizeof total, "%.4f   data arrival time", arrival);
  EXPECT_TRUE(contains(out, total)) << total << "\n" << out;
}

// Names as SDF spells them: an escaped identifier without its backslash and with its special
// characters escaped, a bus bit as a bit reference; the reference analyser finds every one.
TEST_F(SdfWriter, EscapedNamesAndBusBits) {
  timed(kEscaped);
  const std::string sdf = write();
  for (const char* text : {" u\\[0\\]/Y r\\.1/D (", " u\\[0\\]/Y u2/B (", " r\\.1/Q q\\[1\\] (", " clk r\\.1/CLK (",
                           " a[0] u\\[0\\]/A (", " a[1] u2/A (", " d\\[0\\] u\\[0\\]/B (", "(INSTANCE\tu\\[0\\])\n",
                           "(INSTANCE\tr\\.1)\n"})
    EXPECT_TRUE(contains(sdf, text)) << text << "\n" << sdf;
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  const std::string out = reference_reads(kEscaped);
  EXPECT_FALSE(contains(out, "Error")) << out;
  EXPECT_FALSE(contains(out, "Warning")) << out;
}

// A check with a condition names it with its data port, as SDF has it ("(COND S\&R (posedge D))",
// the library's sdf_cond), and a check against another pin than the clock names that pin. The
// condition had stood before the ports ("(HOLD COND S&R (posedge D) ..."), which the reference
// analyser refuses at that line, and the reset's recovery from the set was written against CLK.
TEST_F(SdfWriter, ConditionalAndAsynchronousChecks) {
  timed(kSetReset);
  const std::string sdf = write();
  for (const char* text : {"\t\t(HOLD (COND S\\&R (posedge D)) (posedge CLK) \t (",
                           "\t\t(SETUP (COND S\\&R (negedge D)) (posedge CLK) \t (",
                           "\t\t(RECOVERY (COND D\\&S (posedge R)) (posedge CLK) \t (",
                           "\t\t(REMOVAL (COND D\\&S (posedge R)) (posedge CLK) \t (",
                           "\t\t(RECOVERY (COND \\~D\\&R (posedge S)) (posedge CLK) \t (",
                           "\t\t(RECOVERY (posedge R) (posedge S) \t (", "\t\t(RECOVERY (posedge S) (posedge R) \t ("})
    EXPECT_TRUE(contains(sdf, text)) << text << "\n" << sdf;
  EXPECT_FALSE(contains(sdf, " COND S&R")) << sdf;
  if (!program_on_path("sta")) GTEST_SKIP() << "OpenSTA (sta) is not installed";
  const std::string out = reference_reads(kSetReset);
  EXPECT_FALSE(contains(out, "Error")) << out;
}

TEST_F(SdfWriter, Failures) {
  const std::string dir = scratch_.file("no/such/dir/out.sdf");
  std::string out = captured([&] { EXPECT_EQ(saveSDF(dir, 0, 1, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to create file " + dir + ", to Write SDF.")) << out;
  out = captured([&] { EXPECT_EQ(saveSDF(scratch_.file("x.sdf"), 0, 0, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Longest Delay Gate Pins are Empty - ")) << out;
}

}  // namespace
