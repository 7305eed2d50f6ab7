// From-through-to path enumeration (get_paths): the paths of a small netlist by hand, the
// through rules of both searches, flip-flops crossed only at the start, the file, the errors;
// and on s1196 the number of paths against a dynamic-programming count.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "../graph/timing_session.h"
#include "../propagation/tau2015_session.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/library_tables.h"
#include "netlist/connectivity/successors.h"
#include "timing/graph/levels.h"
#include "timing/graph/pin_lookup.h"
#include "timing/library/timing_library.h"

namespace {

// n1 branches to u2 and u3, which meet again at u3: two paths from a to f1/D. f1 feeds back
// into u1 and forward through u4 to f2.
const char* kPaths = R"(module top (a, b, clk, y);
input a, b, clk;
output y;
wire n1, n2, n3, n4, n5, q1, q2;
NAND2X1 u1 (.A(a), .B(q1), .Y(n1));
INVX1 u2 (.A(n1), .Y(n2));
NAND2X1 u3 (.A(n1), .B(n2), .Y(n3));
DFFPOSX1 f1 (.D(n3), .CLK(clk), .Q(q1));
INVX1 u4 (.A(q1), .Y(n4));
DFFPOSX1 f2 (.D(n4), .CLK(clk), .Q(q2));
BUFX2 u5 (.A(q2), .Y(y));
NAND2X1 u6 (.A(b), .B(b), .Y(n5));
endmodule
)";

class GetPaths : public TimingSession {
 protected:
  void SetUp() override {
    TimingSession::SetUp();
    use_osu(true);
    ASSERT_EQ(load_text(kPaths).status, TCL_OK);
    ASSERT_EQ(run("create_clock clk -period 10 -name clk").status, TCL_OK);
    const Result r = run("report_timing -corner 0 -longest");
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  // The paths as "a u1/A ..." strings (names without "top/"), in result order.
  std::vector<std::string> paths(const std::string& args, int* status = nullptr, std::string* out = nullptr) {
    const Result r = run("get_paths -corner 0 -longest " + args);
    if (status) *status = r.status;
    if (out) *out = r.out;
    std::vector<std::string> list;
    Tcl_Obj* result = Tcl_GetObjResult(interp_);
    int n = 0;
    Tcl_Obj** elements = nullptr;
    if (Tcl_ListObjGetElements(nullptr, result, &n, &elements) != TCL_OK) return list;
    for (int i = 0; i < n; ++i) {
      int m = 0;
      Tcl_Obj** names = nullptr;
      Tcl_ListObjGetElements(nullptr, elements[i], &m, &names);
      std::string p;
      for (int k = 0; k < m; ++k) p += (k ? " " : "") + std::string(Tcl_GetString(names[k])).substr(4);
      list.push_back(p);
    }
    return list;
  }
};

TEST_F(GetPaths, BothSearchesFindTheSamePaths) {
  const std::string viaU2 = "a u1/A u1/Y u2/A u2/Y u3/B u3/Y f1/D";
  const std::string direct = "a u1/A u1/Y u3/A u3/Y f1/D";
  struct Case {
    const char* args;
    std::set<std::string> expected;
  };
  const Case cases[] = {
      {"-from top/a -to top/f1/D", {viaU2, direct}},
      {"-from top/a -to top/f1/D -through top/u2/Y", {viaU2}},
      {"-from top/a -to top/f1/D -through {top/u6/Y top/u3/A}", {direct}},
      {"-from top/a -to top/f1/D -through {{top/u2/A extra} top/u3/A}", {viaU2, direct}},
      {"-from top/a -to top/f1/D -through top/u6/Y", {}},  // not on any path
      {"-from top/a -to top/f2/D", {}},                    // f1/D ends every branch
      // A clock pin starts at its flip-flop's output; a later flip-flop input ends the branch.
      {"-from top/f1/CLK -to top/f2/D", {"f1/CLK f1/Q u4/A u4/Y f2/D"}},
      {"-from top/f1/CLK -to top/f1/D",
       {"f1/CLK f1/Q u1/B u1/Y u2/A u2/Y u3/B u3/Y f1/D", "f1/CLK f1/Q u1/B u1/Y u3/A u3/Y f1/D"}},
      {"-from top/f2/CLK -to top/y", {}},  // a top-level output is never a candidate
  };
  for (const Case& c : cases) {
    for (const char* mode : {"exhaustive", "fast"}) {
      int status = -1;
      std::string out;
      const std::vector<std::string> got = paths(std::string(c.args) + " -mode " + mode, &status, &out);
      EXPECT_EQ(status, TCL_OK) << c.args << " " << mode << "\n" << out;
      EXPECT_EQ(std::set<std::string>(got.begin(), got.end()), c.expected) << c.args << " " << mode << "\n" << out;
      EXPECT_EQ(got.size(), c.expected.size()) << c.args << " " << mode;
    }
  }
}

TEST_F(GetPaths, ThroughTheStartPointAndWithoutLevels) {
  // The exhaustive search counts a through pin at the start; the fast one only entered ones.
  EXPECT_EQ(paths("-from top/a -to top/f1/D -through top/a -mode exhaustive").size(), 2u);
  EXPECT_EQ(paths("-from top/a -to top/f1/D -through top/a -mode fast").size(), 0u);
  // Without the level table the fast search marks no cone and finds nothing.
  clear_llgatepinhash();
  EXPECT_EQ(paths("-from top/a -to top/f1/D -mode fast").size(), 0u);
  EXPECT_EQ(paths("-from top/a -to top/f1/D -mode exhaustive").size(), 2u);
}

TEST_F(GetPaths, FileHoldsOneBlockPerPath) {
  const std::string file = scratch_.file("paths.txt");
  write_file(file, "old contents\n");
  const Result r = run("get_paths -from top/a -to top/f1/D -longest -mode exhaustive -file " + file);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(r.out.find("INFO: Tracing Paths from top/a to top/f1/D"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("INFO: Path 2: (top/a -> top/f1/D)"), std::string::npos) << r.out;
  const std::string text = read_file(file);
  EXPECT_EQ(text.find("old contents"), std::string::npos);
  EXPECT_EQ(text.rfind("Path 1: (top/a -> top/f1/D)\n--------------------------------------\n\ttop/a\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("Path 2: (top/a -> top/f1/D)"), std::string::npos);
  // No path: the file is left empty.
  ASSERT_EQ(run("get_paths -from top/a -to top/f2/D -longest -mode fast -file " + file).status, TCL_OK);
  EXPECT_EQ(read_file(file), "");
}

TEST_F(GetPaths, Refusals) {
  struct Case {
    const char* command;
    const char* message;  // "" for a usage failure
  };
  const Case cases[] = {
      {"get_paths -from top/a -to top/f1/D -longest", ""},
      {"get_paths -from top/a -to top/f1/D -longest -shortest -mode fast", ""},
      {"get_paths -to top/f1/D -longest -mode fast -corner 0", ""},
      {"get_paths -from top/a -to top/f1/D -longest -mode fast -corner", ""},
      {"get_paths -from top/a -to top/f1/D -longest -mode quick", "ERROR: TCL Error reading mode."},
      {"get_paths -from top/a -to top/f1/D -longest -mode fast -corner zero", "ERROR: TCL Error reading cornerindex value."},
      {"get_paths -from top/x -to top/f1/D -longest -mode fast", "ERROR: Specified -from Gatepin top/x does NOT Exist!"},
      {"get_paths -from top/a -to top/x -longest -mode fast", "ERROR: Specified -to Gatepin top/x does NOT Exist!"},
      {"get_paths -from top/a -to top/f1/D -longest -mode fast -through top/x", "ERROR: Gatepin top/x NOT Found!"},
      {"get_paths -from top/u1/A -to top/f1/D -longest -mode fast",
       "ERROR: Specified -from Gatepin top/u1/A is NOT Timing Path Start Point!"},
      {"get_paths -from top/a -to top/u3/Y -longest -mode exhaustive",
       "ERROR: Specified -to Gatepin top/u3/Y is NOT Timing Path End Point!"},
      // Without a table no gatepin passes the start-point test.
      {"get_paths -from top/a -to top/f1/D -corner 0 -mode fast -min",
       "ERROR: Specified -from Gatepin top/a is NOT Timing Path Start Point!"},
      {"get_paths -from top/a -to top/f1/D -longest -mode fast -file /nonexistent/dir/p.txt",
       "ERROR: Cannot Open File /nonexistent/dir/p.txt!"},
  };
  for (const Case& c : cases) expect_outcome(c.command, TCL_ERROR, c.message);
  // The timing data survive every refusal.
  EXPECT_TRUE(delaylongestgatepinhash.exists());
  EXPECT_GE(delaylongestgatepinhash.state, TABLE_ARRIVALS);
}

class GetPathsS1196 : public Tau2015Session {
 protected:
  // The successors of a gatepin as the searches follow them (ports never, flip-flop inputs
  // only from the start): the graph of the count, written independently of the search.
  std::vector<hashref> next(hashref g, bool start) {
    std::vector<hashref> out;
    hashref cell, component;
    const int pin = get_gatepin_libindices(g, cell, 0);
    const bool componentpin = pin >= 0 && get_component_from_gatepin(g, component, 0) == 1;
    const libcell_record* lc = componentpin ? get_libcell(cell.bucket, cell.slot) : nullptr;
    if (!componentpin || lc->pins[size_t(pin)].direction == LIBPIN_OUTPUT) {
      const gatepinflatconns_record* list = nullptr;
      get_gatepin_successors(g.bucket, g.slot, list, 0);
      for (size_t i = 0; list && i < list->gatepins.size(); ++i) {
        hashref c;
        if (list->libpins[i] >= 0 && component_pin_gatepin(list->gatepins[i], list->libpins[i], c, 0))
          out.push_back(c);
      }
      return out;
    }
    if (!start && timing_cell(cell.bucket, cell.slot)->celltype == CELLTYPE_SEQUENTIAL) return out;
    for (size_t p = 0; p < lc->pins.size(); ++p) {
      hashref c;
      if (lc->pins[p].direction == LIBPIN_OUTPUT && component_pin_gatepin(component, int(p), c, 0))
        out.push_back(c);
    }
    return out;
  }
  // Paths from g to the target: the sum over the successors (the combinational graph is acyclic).
  double count(hashref g, hashref target, std::map<hashref, double>& memo, bool start = false) {
    if (g == target) return 1;
    if (!start) {
      const auto it = memo.find(g);
      if (it != memo.end()) return it->second;
    }
    double n = 0;
    for (hashref c : next(g, start)) n += count(c, target, memo);
    if (!start) memo[g] = n;
    return n;
  }
};

TEST_F(GetPathsS1196, PathCountMatchesDynamicProgramming) {
  if (!file_exists(tau_dir("s1196") + "/s1196.v")) GTEST_SKIP() << "no shared data";
  ASSERT_TRUE(load_tau("s1196"));
  ASSERT_EQ(run("source " + tau_dir("s1196") + "/s1196.constraints.tcl").status, TCL_OK);
  ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
  // The input and flip-flop data pin with the most paths below a few thousand.
  std::vector<hashref> inputs, datapins;
  design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
    if (toplevel_port_direction(g, 0) == PORT_INPUT && sl.name != "s1196/blif_clk_net") inputs.push_back(g);
    hashref cell;
    const int pin = get_gatepin_libindices(g, cell, 0);
    if (pin >= 0 && timing_cell(cell.bucket, cell.slot)->celltype == CELLTYPE_SEQUENTIAL &&
        get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].direction == LIBPIN_INPUT &&
        get_libcell(cell.bucket, cell.slot)->pins[size_t(pin)].name == "D")
      datapins.push_back(g);
  });
  ASSERT_FALSE(inputs.empty());
  ASSERT_FALSE(datapins.empty());
  double best = 0;
  hashref from, to;
  for (hashref d : datapins) {
    std::map<hashref, double> memo;
    for (hashref i : inputs) {
      const double n = count(i, d, memo, true);
      if (n > best && n <= 3000) best = n, from = i, to = d;
    }
  }
  ASSERT_GT(best, 1);
  const std::string args = "-from " + design[0].gatepins.name(from) + " -to " + design[0].gatepins.name(to);
  std::set<std::string> found[2];
  int k = 0;
  for (const char* mode : {"exhaustive", "fast"}) {
    const Result r = run("get_paths -corner 0 -longest " + args + " -mode " + mode);
    ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
    int n = 0;
    Tcl_Obj** elements = nullptr;
    ASSERT_EQ(Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp_), &n, &elements), TCL_OK);
    EXPECT_EQ(double(n), best) << mode << " " << args;
    for (int i = 0; i < n; ++i) found[k].insert(Tcl_GetString(elements[i]));
    EXPECT_EQ(found[k].size(), size_t(n)) << "a path listed twice";
    ++k;
  }
  EXPECT_EQ(found[0], found[1]);
}

}  // namespace

namespace {

class GetPathsAesCore : public Tau2015Session {};

TEST_F(GetPathsAesCore, FastSearchToTheWorstEndpointIsQuick) {
  if (!file_exists(tau_dir("aes_core") + "/aes_core.v")) GTEST_SKIP() << "no shared data";
  ASSERT_TRUE(load_tau("aes_core"));
  ASSERT_EQ(run("source " + tau_dir("aes_core") + "/aes_core.constraints.tcl").status, TCL_OK);
  ASSERT_EQ(run("report_timing -corner 0 -longest").status, TCL_OK);
  const TimingTable& table = delaylongestgatepinhash;
  const hashref end = table.worstslack;
  ASSERT_FALSE(end.none());
  // Back along the worst arrivals to the pin that launches the path.
  hashref from = end;
  for (int guard = 0; guard < 10000; ++guard) {
    const delaygatepinhash_record& r = table[from];
    if (is_clocktree_flag(r.constraint_flag) || toplevel_port_direction(from, 0) == PORT_INPUT) break;
    const hashref prev = r.previous_rise_gatepin.none() ? hashref(r.previous_fall_gatepin) : hashref(r.previous_rise_gatepin);
    ASSERT_FALSE(prev.none()) << design[0].gatepins.name(from);
    from = prev;
  }
  const std::string command = "get_paths -corner 0 -longest -mode fast -from " + design[0].gatepins.name(from) +
                              " -to " + design[0].gatepins.name(end);
  const Result r = run("set t [time {" + command + "}]; llength [lindex $t 0]");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  const long micros = std::stol(result_of("lindex $t 0"));
  EXPECT_LT(micros, cpu_bound(1.0) * 1e6);
  ASSERT_EQ(run(command).status, TCL_OK);
  int n = 0;
  Tcl_Obj** elements = nullptr;
  ASSERT_EQ(Tcl_ListObjGetElements(nullptr, Tcl_GetObjResult(interp_), &n, &elements), TCL_OK);
  EXPECT_GT(n, 0);
}

}  // namespace
