// The multi-threaded Verilog load: the same tables as the single-threaded load at every
// thread count, and its own errors.
#include "../../common/shared_data.h"
#include "design_session.h"
#include "../test_files.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "io/verilog_reader_mt.h"
#include "netlist/design/design_state.h"
#include "shell/shell_state.h"

namespace {

// A hierarchy of many modules with what the reader has to get right: buses in both
// directions, a bus connected bit by bit and by concatenation, positional connections,
// assigns between ports and to constants, a dotted port, an undeclared wire, a wire of
// 130 loads (a special net) and a submodule instantiated before its definition.
std::string hierarchy_text() {
  std::ostringstream v;
  v << "// generated fixture\n";
  v << "module top (a, b, d, y, q);\n  input a, b;\n  input [3:0] d;\n  output y;\n  output [0:3] q;\n"
    << "  wire n1, n2;\n  wire [3:0] m;\n";
  for (int k = 0; k < 9; ++k) v << "  leaf" << k << " u" << k << " (.a(a), .b(" << (k % 2 ? "n1" : "b") << "), .y(" << (k == 0 ? "n1" : k == 1 ? "n2" : "") << "));\n";
  v << "  busy ub (.d(d), .m(m), .s({n1, n2}), .nb({a, b}));\n";
  v << "  NAND2_X1 g1 (n1, n2, y);\n  assign q[0] = m[3];\n  assign q[1] = 1'b1;\n  assign q[2] = a;\n"
    << "  INV_X1 g2 (.A(m[0]), .ZN(q[3]));\nendmodule\n\n";
  for (int k = 0; k < 9; ++k) {
    v << "module leaf" << k << " (a, b, y);\n  input a, b;\n  output y;\n  wire t;\n"
      << "  NAND2_X1 g (.A1(a), .A2(b), .ZN(t));\n  INV_X1 i (.A(t), .ZN(y));\n";
    if (k == 4)
      for (int f = 0; f < 130; ++f) v << "  INV_X1 f" << f << " (.A(t), .ZN(o" << f << "));\n";
    v << "endmodule\n\n";
  }
  // Negative bit numbers, and names far longer than any fixed work buffer.
  const std::string longname(3000, 'w');
  v << "module busy (d, m, .s({s1, s0}), nb);\n  input [3:0] d;\n  output [3:0] m;\n  input s1, s0;\n"
    << "  input [-1:-2] nb;\n  wire " << longname << ";\n"
    << "  AND2_X1 " << longname << "_i (.A1(nb[-1]), .A2(nb[-2]), .ZN(" << longname << "));\n"
    << "  INV_X1 j (.A(" << longname << "), .ZN());\n"
    << "  wire x;\n  AND2_X1 a0 (.A1(d[0]), .A2(s0), .ZN(m[0]));\n  AND2_X1 a1 (.A1(d[1]), .A2(s1), .ZN(m[1]));\n"
    << "  assign m[2] = d[2];\n  assign m[3] = 1'b0;\n  assign x = d[3];\n  INV_X1 i (.A(x), .ZN(undeclared_w));\n"
    << "endmodule\n";
  return v.str();
}

// One flat module, big in statements of every kind the body of a netlist has: named,
// positional and multi-line connections, two statements on a line, comments holding ';'
// (one spanning lines), constants, a wire first met undeclared and then used again, an
// assign between instances, a submodule instance with a concatenation, escaped names (some
// ending in ';' at the end of a line), a wire of 130 loads, and `endmodule` after the last statement on its line.
std::string flat_text() {
  std::ostringstream v;
  v << "module sub (d, y);\n  input [1:0] d;\n  output y;\n  NAND2_X1 g (.A1(d[1]), .A2(d[0]), .ZN(y));\nendmodule\n\n";
  v << "module flat (a, b, c, y, z);\n  input a, b;\n  input [3:0] c;\n  output y;\n  output [1:0] z;\n";
  const int n = 60;
  for (int k = 0; k < n; ++k) v << "  wire n" << k << ";\n" << (k == 19 ? "  wire \\s19;\n  ;\n" : "");
  v << "  wire fan;\n";
  for (int k = 0; k < n; ++k) {
    const std::string in = k ? "n" + std::to_string(k - 1) : "a", out = "n" + std::to_string(k);
    v << "  INV_X1 f" << k << " (.A(fan), .ZN());\n";
    switch (k % 10) {
      case 0: v << "  INV_X1 i" << k << " (.A(" << in << "), .ZN(" << out << "));\n"; break;
      case 1: v << "  NAND2_X1 p" << k << " (" << in << ", a, " << out << ");\n"; break;
      case 2: v << "  AND2_X1 s" << k << " (\n    .A1(" << in << "),\n    .A2(b), .ZN(" << out << ")\n  );\n"; break;
      case 3:
        v << "  INV_X1 t" << k << " (.A(" << in << "), .ZN(fan)); INV_X1 u" << k << " (.A(fan), .ZN(" << out << "));\n";
        break;
      case 4:
        v << "  // a line comment; with a semicolon\n  INV_X1 c" << k << " (.A(" << in << "), .ZN(" << out
          << ")); // trailing; comment\n  /* a block\n  comment; */\n";
        break;
      case 5: v << "  NAND2_X1 k" << k << " (.A1(1'b1), .A2(" << in << "), .ZN(" << out << "));\n"; break;
      case 6:
        v << "  INV_X1 w" << k << " (.A(" << in << "), .ZN(late" << k << "));\n  INV_X1 x" << k << " (.A(late" << k
          << "), .ZN(" << out << "));\n";
        break;
      case 7: v << "  assign " << out << " = " << in << ";\n"; break;
      case 8:
        if (k == 8) v << "  sub m (.d({" << in << ", c[0]}), .y(" << out << "));\n";
        else v << "  INV_X1 i" << k << " (.A(" << in << "), .ZN(" << out << "));\n";
        break;
      default:
        if (k == 19) {  // an escaped name ending in ';' at the end of a line, inside a statement
          v << "  INV_X1 \\e" << k << "/x  (.A(" << in << "), .ZN(\\s" << k << ";\n  ));\n  assign " << out
            << " = \\s" << k << "; ;\n";
          break;
        }
        v << "  INV_X1 \\e" << k << "/x  (.A(" << in << "), .ZN(" << out << "));\n";
    }
  }
  for (int k = n; k < 130; ++k) v << "  INV_X1 f" << k << " (.A(fan), .ZN());\n";
  v << "  INV_X1 last (.A(n" << n - 1 << "), .ZN(y)); INV_X1 z0 (.A(c[3]), .ZN(z[0])); endmodule\n";
  return v.str();
}

// Modules of every size are cut for the threads while it lives.
struct CutEveryModule {
  explicit CutEveryModule(uint64_t bytes = 1) : saved(verilogsplitbytes) { verilogsplitbytes = bytes; }
  ~CutEveryModule() { verilogsplitbytes = saved; }
  uint64_t saved;
};

class VerilogMT : public DesignSession {
 protected:
  // A scratch directory per test process: tests run side by side.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = scratch_.file(name);
    std::ofstream(path) << text;
    return path;
  }
  const ScratchDir scratch_;
  // The three listings after a load of `path` with the given command, then the step is cleared.
  std::string tables(const std::string& command, const std::string& path) {
    Result r = run(command + " " + path);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out.substr(0, 3000);
    std::string out = listing("list_gatepins") + listing("list_components") + listing("list_nets");
    run("clear_design_data");
    return out;
  }
  // Every listing of a load of `path` with the given command, then the step is cleared.
  std::string all_listings(const std::string& command, const std::string& path) {
    Result r = run(command + " " + path);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out.substr(0, 3000);
    std::string all;
    for (const char* l : {"list_gatepins", "list_components", "list_nets", "list_specialnets", "report_design",
                          "list_verilog_modules", "check_design"})
      all += listing(l);
    run("clear_design_data");
    return all;
  }
  void same_tables_at_every_thread_count(const std::string& path) {
    const std::string single = tables("load_verilog", path);
    ASSERT_GT(single.size(), 100u);
    for (int t : {1, 2, 4, 8}) {
      run("set_maxthreads " + std::to_string(t));
      EXPECT_TRUE(tables("load_verilog_MT", path) == single) << path << " with " << t << " threads";
    }
    maxthreads = 8;
  }
};

TEST_F(VerilogMT, BuildsTheTablesOfTheSingleThreadedLoad) {
  const std::string path = write("hier.v", hierarchy_text());
  same_tables_at_every_thread_count(path);
  ASSERT_EQ(run("load_verilog_MT " + path).status, TCL_OK);
  const std::string gatepins = listing("list_gatepins");
  EXPECT_TRUE(contains(gatepins, "busy/nb|-1")) << "negative bits keep their sign";
  EXPECT_TRUE(contains(gatepins, "busy/" + std::string(3000, 'w') + "_i/A1"));
  run("clear_design_data");
  same_tables_at_every_thread_count(kDesignData + "verilog/hier.v");
  same_tables_at_every_thread_count(kDesignData + "tau2015/s27.v");
}

TEST_F(VerilogMT, RealDesignsOfTheSharedData) {
  const std::string data = shared_data_dir();
  const std::string aes = data + "/tau2015/aes_core/aes_core.v";
  if (!std::ifstream(aes)) GTEST_SKIP() << "no shared design data at " << data;
  for (const char* d : {"aes_core", "ac97_ctrl", "c7552", "s1494"})
    same_tables_at_every_thread_count(data + "/tau2015/" + d + "/" + d + ".v");
}

// Two renamed aes_core copies under a top module: each module commits about 100,000
// gatepins, enough for the threads to share one module's inserts, into a table with as
// many buckets as gatepins, so that many buckets take several records and grow.
TEST_F(VerilogMT, LargeHierarchyOfManyBucketCollisions) {
  const std::string aes = scratch_.file("large_aes_core.v");
  const std::string hier = scratch_.file("large_hier.v");
  const std::string cmd = "gzip -dc '" TALVO_SOURCE_DIR "/tests/data/tau2015/aes_core.v.gz' > '" + aes +
                          "' && python3 '" TALVO_SOURCE_DIR "/bench/gen_hier_netlist.py' '" + aes +
                          "' aes_core 2 '" + hier + "'";
  if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "could not generate the hierarchy (gzip, python3)";
  same_tables_at_every_thread_count(hier);
}

TEST_F(VerilogMT, RealDesignsOnTheOsu018Cells) {
  const std::string data = shared_data_dir();
  const std::string lef = "/usr/share/qflow/tech/osu018/osu018_stdcells.lef";
  if (!std::ifstream(data + "/epfl/i2c_osu018.v") || !std::ifstream(lef))
    GTEST_SKIP() << "no shared design data at " << data << " or no OSU 0.18 um library (scripts/setup)";
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + lef).status, TCL_OK);
  for (const char* d : {"adder", "i2c", "voter", "arbiter", "multiplier", "sqrt", "mem_ctrl"})
    same_tables_at_every_thread_count(data + "/epfl/" + d + "_osu018.v");
}

TEST_F(VerilogMT, ReportsItsStepsAndTheTotalsOfTheSingleThreadedLoad) {
  const std::string path = write("hier.v", hierarchy_text());
  run("set_maxthreads 4");
  Result r = run("load_verilog_MT " + path);
  maxthreads = 8;
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Syntax Checking VERILOG file: " + path));
  EXPECT_TRUE(contains(r.out, "INFO: Initial Verilog Syntax Analysis Successful."));
  EXPECT_TRUE(contains(r.out, "INFO: Verilog Parsing Number of Threads: 4."));
  EXPECT_TRUE(contains(r.out, "INFO: Verilog Netlist Loaded."));
  EXPECT_EQ(verilogloaded[0], 1);
  EXPECT_EQ(flowdata[0], 1);
  const std::string totals = r.out.substr(r.out.find("INFO: Found Total of"));
  run("clear_design_data");
  Result st = run("load_verilog " + path);
  const size_t at = st.out.find("INFO: Found Total of 11 Verilog Module Declarations, ");
  ASSERT_NE(at, std::string::npos) << st.out;
  // "... N Gate-Level Instances, and M Gate-Level Pins." against "..., M Gate-Level Pins and 0 Nets."
  const std::string counts = st.out.substr(at, st.out.find(", and", at) - at);
  EXPECT_TRUE(contains(totals, counts)) << totals.substr(0, 200) << "\n" << counts;
  EXPECT_TRUE(contains(totals, "Gate-Level Pins and 0 Nets."));
}

TEST_F(VerilogMT, TenModulesOnFourThreadsAndMoreThreadsThanModules) {
  std::string text;
  for (int k = 0; k < 10; ++k)
    text += "module m" + std::to_string(k) + " (a, y);\ninput a;\noutput y;\n" +
            (k ? "m" + std::to_string(k - 1) + " u (.a(a), .y(y));\n" : "INV_X1 i (.A(a), .ZN(y));\n") +
            "endmodule\n";
  const std::string path = write("chain.v", text);
  std::string data = text;
  std::vector<verilog_module_span> spans;
  uint64_t maxwires = 0, keywords = 0;
  std::string out = captured([&] { EXPECT_EQ(preprocessVERILOG(data, 0, 4, spans, maxwires, keywords), 0); });
  ASSERT_EQ(spans.size(), 10u) << out;
  EXPECT_EQ(keywords, 10u);
  for (size_t i = 0; i < spans.size(); ++i) {
    EXPECT_EQ(spans[i].name, "m" + std::to_string(i));
    EXPECT_EQ(spans[i].startline, int64_t(5 * i));
    EXPECT_EQ(spans[i].lines, 5);
    EXPECT_EQ(text.compare(size_t(spans[i].offset), 7, "module "), 0);
  }
  run("set_maxthreads 16");
  Result r = run("load_verilog_MT " + path);
  maxthreads = 8;
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Verilog Parsing Number of Threads: 10."));
  EXPECT_TRUE(contains(listing("report_design"), "INFO: Top-Level Module is \"m9\""));
}

// Every failure ends with the file error and leaves the step empty and loadable.
TEST_F(VerilogMT, BadFilesFailWithTheirMessageAndLeaveTheStepEmpty) {
  const std::string good = "module a (x, y);\ninput x;\noutput y;\nINV_X1 i (.A(x), .ZN(y));\nendmodule\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"an unknown cell in the third module, with the line of the whole file",
       good + "module b (x);\ninput x;\nendmodule\nmodule c (x);\ninput x;\nFOO_X1 u (.A(x));\nendmodule\n",
       "ERROR: Syntax Error at Line 11: ERROR: Unknown Module/Library Cell"},
      {"a file that ends inside a module", good + "module b (x);\ninput x;\nINV_X1 i (.A(x), .ZN());\n",
       "ERROR: Syntax Error at Line 8: Expecting endmodule."},
      {"a block comment that never closes", good + "/* open\n", "Error Parsing Comment - Expected */."},
      {"a header port without direction", "module a (x, y);\ninput x;\nendmodule\n",
       "ERROR: Port y is not declared as input, output or inout!"},
      {"the same module twice", good + good, "Module a has already been Declared!"},
      {"the same module twice, with the line of the second", good + good,
       "ERROR: Syntax Error at Line 6: ERROR: Module is Declared Multiple Times."},
      {"no module at all", "// nothing here\n\n", "ERROR: Invalid Number of Total Verilog Modules!"},
      {"a module that starts after other text on its line", "module a (x);\ninput x;\nendmodule module b;\nendmodule\n",
       "Module Declarations must begin a Line for Multi-Threaded Reading."},
      {"an instance without its bracket", "module a (x);\ninput x;\nINV_X1 i .A(x));\nendmodule\n",
       "ERROR: Syntax Error at Line 3: Expected ( character!"},
      {"a 1-bit pin given a whole bus", good + "module b (x, y);\ninput [1:0] x;\noutput y;\nINV_X1 i (.A(x), .ZN(y));\nendmodule\n",
       "ERROR: Syntax Error at Line 9: Error Parsing Gatepin (P41)."},
      {"an instance name used twice in a module",
       good + "module b (x, y);\ninput x;\noutput y;\nwire w;\nINV_X1 i (.A(x), .ZN(w));\nINV_X1 i (.A(w), .ZN(y));\nendmodule\n",
       "ERROR: Syntax Error at Line 11: Instance Name Declared Multiple Times."},
      {"a module instantiated twice",
       good + "module t (x, y);\ninput x;\noutput y;\nwire w;\na u1 (.x(x), .y(w));\na u2 (.x(w), .y(y));\nendmodule\n",
       "ERROR: Syntax Error at Line 11: Module Instantiated Multiple Times."},
  };
  for (const auto& c : cases) {
    const std::string path = write("bad.v", c.text);
    Result r = run("load_verilog_MT " + path);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what;
    EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out;
    // The failure says why.
    EXPECT_NE(result(), "") << c.what << "\n" << r.out;
    EXPECT_EQ(verilogloaded[0], 0) << c.what;
    EXPECT_FALSE(design[0].gatepins.built()) << c.what;
    // The step takes the next load.
    EXPECT_EQ(run("load_verilog_MT " + write("good.v", good)).status, TCL_OK) << c.what;
    run("clear_design_data");
  }
}

TEST_F(VerilogMT, FlatModuleSharedBetweenThreadsBuildsTheSingleThreadedTables) {
  const std::string text = flat_text();
  const std::string path = write("flat.v", text);
  const CutEveryModule cut;
  // The syntax pass cuts the flat module at the statements after its declarations; the
  // line that ends a block comment and the two after the last cut stay uncut.
  std::vector<verilog_module_span> spans;
  uint64_t maxwires = 0, keywords = 0;
  std::string out = captured([&] { EXPECT_EQ(preprocessVERILOG(text, 0, 4, spans, maxwires, keywords), 0); });
  ASSERT_EQ(spans.size(), 2u) << out;
  const verilog_module_span& flat = spans[1];
  EXPECT_GT(flat.cuts.size(), 150u);
  EXPECT_TRUE(spans[0].cuts.empty() || spans[0].cuts.size() == 1);
  EXPECT_EQ(text.compare(size_t(flat.tail.offset), 16, "  INV_X1 last (."), 0);
  const size_t lastdeclaration = text.find("  wire fan;");
  for (const auto& c : flat.cuts) {
    EXPECT_GT(size_t(c.offset), lastdeclaration);
    EXPECT_LT(c.offset, flat.tail.offset);
    EXPECT_NE(text.compare(size_t(c.offset), 10, "  comment;"), 0);
  }
  // Every listing of the load is that of the single-threaded reader.
  const std::string single = all_listings("load_verilog", path);
  EXPECT_TRUE(contains(single, "flat/fan")) << "the wire of 130 loads is a special net";
  for (int t : {2, 3, 8}) {
    run("set_maxthreads " + std::to_string(t));
    EXPECT_TRUE(all_listings("load_verilog_MT", path) == single) << t << " threads";
  }
  maxthreads = 8;
}

// The syntax pass reads pieces of the file side by side, cut at lines after a ';' or at a
// module line, and joins what each read of the modules across its seams: the modules, their
// cuts and totals are those of one reader at every thread count, also when a seam falls in a
// comment or inside a statement (the file is then read again whole).
TEST_F(VerilogMT, SyntaxPassPiecesGiveTheSpansOfOneReader) {
  std::string commented = "module c (a, y);\n  input a;\n  output y;\n  wire w;\n  /* a comment of statements\n";
  for (int k = 0; k < 40; ++k) commented += "  INV_X1 x" + std::to_string(k) + " (.A(a), .ZN(w));\n";
  commented += "  */\n  INV_X1 i (.A(a), .ZN(w));\n  INV_X1 j (.A(w), .ZN(y));\nendmodule\n";
  std::string split = "module s (a, y);\n  input a;\n  output y;\n  wire w;\n";
  for (int k = 0; k < 40; ++k) split += "  INV_X1 x" + std::to_string(k) + " (.A(a), // no end; here\n    .ZN(w));\n";
  split += "  wire v;\n  INV_X1 j (.A(w), .ZN(v));\n  INV_X1 k (.A(v), .ZN(y));\nendmodule\n";
  std::string between;
  for (int m = 0; m < 6; ++m) {
    between += "module b" + std::to_string(m) + " (a, y);\n  input a;\n  output y;\n  INV_X1 i (.A(a), .ZN(y));\nendmodule\n";
    for (int k = 0; k < 30; ++k) between += "// between modules;\n";
  }
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a flat module after a small one", flat_text()},
      {"comment lines ending in ';' between modules", between},
      {"a hierarchy of small modules", hierarchy_text()},
      {"statements in a block comment", commented},
      {"statements whose lines end in a comment holding ';', a late declaration", split},
  };
  auto describe = [](const std::vector<verilog_module_span>& spans, uint64_t maxwires, uint64_t keywords) {
    std::ostringstream o;
    o << "maxwires " << maxwires << " modules " << keywords << "\n";
    for (const auto& s : spans) {
      o << s.name << " lines " << s.lines << " at " << s.offset << " line " << s.startline << " wires " << s.wires
        << " tail " << s.tail.offset << "/" << s.tail.line << " cuts";
      for (const auto& c : s.cuts) o << " " << c.offset << "/" << c.line;
      o << "\n";
    }
    return o.str();
  };
  // Every statement a cut, and cuts a few statements apart (a stretch of 32 bytes, pieces of
  // 512 bytes or more).
  for (uint64_t bytes : {uint64_t(1), uint64_t(2048)})
  for (const auto& c : cases) {
    const CutEveryModule cut(bytes);
    std::string one;
    for (int t : {1, 2, 3, 5, 8}) {
      std::vector<verilog_module_span> spans;
      uint64_t maxwires = 0, keywords = 0;
      const std::string out =
          captured([&] { EXPECT_EQ(preprocessVERILOG(c.text, 0, t, spans, maxwires, keywords), 0) << c.what; });
      const std::string got = describe(spans, maxwires, keywords);
      if (t == 1) {
        one = got;
        EXPECT_FALSE(spans.empty()) << c.what << "\n" << out;
      } else {
        EXPECT_EQ(got, one) << c.what << " with " << t << " threads, cut every " << bytes << " bytes";
      }
    }
  }
}

// The EPFL netlist of 217,717 cells in one module, cut between eight threads, gives every
// listing of the single-threaded load. It takes about a minute, so the sanitizer build
// leaves it out.
TEST_F(VerilogMT, LargeFlatNetlistOnEightThreads) {
  const std::string big = shared_data_dir() + "/epfl/big_osu018.v";
  const std::string lef = "/usr/share/qflow/tech/osu018/osu018_stdcells.lef";
  if (!std::ifstream(big) || !std::ifstream(lef)) GTEST_SKIP() << "no " << big << " or no OSU 0.18 um library";
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + lef).status, TCL_OK);
  const std::string single = all_listings("load_verilog", big);
  EXPECT_TRUE(contains(single, "217717")) << single.substr(0, 2000);
  run("set_maxthreads 8");
  Result r = run("load_verilog_MT " + big);
  EXPECT_TRUE(contains(r.out, "INFO: Verilog Parsing Number of Threads: 8.")) << r.out.substr(0, 3000);
  run("clear_design_data");
  EXPECT_TRUE(all_listings("load_verilog_MT", big) == single);
  maxthreads = 8;
}

// Failures inside the cut part of a module say what the uncut module says, at its line.
TEST_F(VerilogMT, FlatModuleSharedBetweenThreadsFailsAsTheWholeModule) {
  std::string body;
  for (int k = 0; k < 40; ++k) body += "  INV_X1 i" + std::to_string(k) + " (.A(a), .ZN(w" + std::to_string(k) + "));\n";
  const std::string head = "module flat (a, y);\n  input a;\n  output y;\n";
  // With its wires declared, every part of the body is taken as read on its thread, unless
  // it names a wire never declared (its warning): that part is read again in turn.
  std::string wires = "  wire w0";
  for (int k = 1; k < 40; ++k) wires += ", w" + std::to_string(k);
  const std::string declared = head + wires + ";\n";
  std::string more;
  for (int k = 0; k < 10; ++k)
    more += "  INV_X1 j" + std::to_string(k) + " (.A(w" + std::to_string(k) + "), .ZN(y));\n";
  const std::string half = body.substr(0, body.find("  INV_X1 i20 "));
  const std::string rest = body.substr(half.size());
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"an instance name of an earlier part", head + body + "  INV_X1 i3 (.A(a), .ZN(y));\nendmodule\n",
       "ERROR: Syntax Error at Line 44: Instance Name Declared Multiple Times."},
      {"an instance name of an earlier part, parts after it",
       declared + body + "  INV_X1 i3 (.A(a), .ZN(y));\n" + more + "endmodule\n",
       "Instance Name Declared Multiple Times."},
      {"an instance name twice in one part",
       declared + half + "  INV_X1 d (.A(a), .ZN(y)); INV_X1 d (.A(a), .ZN(y));\n" + rest + "endmodule\n",
       "Instance Name Declared Multiple Times."},
      {"the name of an instance read in turn",
       declared + half + "  INV_X1 u (.A(a), .ZN(nowire));\n" + rest + "  INV_X1 u (.A(a), .ZN(y));\n" + more +
           "endmodule\n",
       "Instance Name Declared Multiple Times."},
      {"a part read in turn naming an earlier instance",
       declared + body + "  INV_X1 i5 (.A(a), .ZN(nowire));\n" + more + "endmodule\n",
       "Instance Name Declared Multiple Times."},
      {"parts read in turn and taken, no name twice",
       declared + half + "  INV_X1 u (.A(a), .ZN(nowire));\n" + rest + more + "endmodule\n",
       "WARNING: Wire nowire is not declared"},
      {"an unknown cell", head + body + "  FOO_X1 u (.A(a), .ZN(y));\n  INV_X1 v (.A(a), .ZN(y));\nendmodule\n",
       "ERROR: Syntax Error at Line 44: ERROR: Unknown Module/Library Cell"},
      {"a port the cell lacks", head + body + "  INV_X1 u (.B(a), .ZN(y));\nendmodule\n", "ERROR: Port B does not exist!"},
      // Reported once per load, for the first such constant of the file.
      {"constants with x and z bits",
       head + body + "  INV_X1 u (.A(1'bx), .ZN(y));\n  INV_X1 v (.A(1'bz), .ZN(w0));\nendmodule\n",
       "WARNING: Constant 1'bx has x or z bits"},
  };
  auto errors = [&](const std::string& path) {
    run("set_maxthreads 4");
    Result r = run("load_verilog_MT " + path);
    maxthreads = 8;
    run("clear_design_data");
    std::string lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
      if (contains(l, "ERROR") || contains(l, "WARNING")) lines += l + "\n";
    return std::make_pair(r.status, lines);
  };
  for (const auto& c : cases) {
    const std::string path = write("bad_flat.v", c.text);
    const auto whole = errors(path);
    const CutEveryModule cut;
    const auto parts = errors(path);
    EXPECT_TRUE(contains(whole.second, c.message)) << c.what << "\n" << whole.second;
    EXPECT_EQ(parts.first, whole.first) << c.what;
    EXPECT_EQ(parts.second, whole.second) << c.what;
  }
}

// The declarations of a shared module are read in pieces side by side and stored at once:
// thousands of wires (enough for the threads to share the stores), ports declared again as
// wires, statements and comments across the cuts between the pieces, buses; a redeclaration
// fails at its line with the message of one reader.
TEST_F(VerilogMT, FlatModuleDeclarationsReadSideBySide) {
  std::string wires;
  for (int k = 0; k < 5000; ++k) {
    wires += "  wire w" + std::to_string(k) + ";\n";
    if (k % 1000 == 500) wires += "  wire p" + std::to_string(k) + ",\n    q" + std::to_string(k) + "; // a;\n";
    if (k % 1000 == 700) wires += "  /* a comment;\n  wire not_one; */\n";
  }
  std::string body;
  for (int k = 0; k < 40; ++k)
    body += "  INV_X1 i" + std::to_string(k) + " (.A(w" + std::to_string(k) + "), .ZN(w" + std::to_string(k + 1) +
            "));\n";
  const std::string head = "module flat (a, y);\n  input a;\n  wire a;\n  output y;\n";
  const std::string tail = "  wire y;\n" + body + "  INV_X1 o (.A(a), .ZN(y));\nendmodule\n";
  const std::string half = wires.substr(0, wires.find("  wire w3000;"));
  const std::string rest = wires.substr(half.size());
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // empty: the load succeeds
  } cases[] = {
      {"scalars only", head + wires + tail, ""},
      {"a bus among them", head + half + "  wire [3:0] b;\n" + rest + tail, ""},
      {"a wire declared twice", head + half + "  wire w17;\n" + rest + tail, "ERROR: Wire w17 already exists."},
      {"a port declared twice", head + half + "  input a;\n" + rest + tail, "ERROR: I/O Port Wire a already exists."},
      {"a wire declared again as a bus", head + half + "  wire [1:0] w17;\n" + rest + tail,
       "ERROR: Inconsistent Size for Wire w17!"},
  };
  auto load = [&](const std::string& path, int threads) {
    run("set_maxthreads " + std::to_string(threads));
    Result r = run("load_verilog_MT " + path);
    maxthreads = 8;
    std::string lines;
    std::istringstream in(r.out);
    for (std::string l; std::getline(in, l);)
      if (contains(l, "ERROR") || contains(l, "WARNING")) lines += l + "\n";
    if (r.status == TCL_OK)
      for (const char* l : {"list_gatepins", "list_components", "list_nets", "report_design"}) lines += listing(l);
    run("clear_design_data");
    return std::make_pair(r.status, lines);
  };
  for (const auto& c : cases) {
    const std::string path = write("decl_flat.v", c.text);
    const auto whole = load(path, 1);
    EXPECT_EQ(whole.first, c.message.empty() ? TCL_OK : TCL_ERROR) << c.what << "\n" << whole.second.substr(0, 2000);
    EXPECT_TRUE(contains(whole.second, c.message)) << c.what << "\n" << whole.second.substr(0, 2000);
    if (c.message.empty()) {
      EXPECT_TRUE(contains(whole.second, "flat/i39/ZN")) << c.what;
    }
    const CutEveryModule cut;
    for (int t : {2, 3, 8}) {
      const auto parts = load(path, t);
      EXPECT_EQ(parts.first, whole.first) << c.what << ", " << t << " threads";
      EXPECT_TRUE(parts.second == whole.second) << c.what << ", " << t << " threads\n" << parts.second.substr(0, 2000);
    }
  }
}

// Past 50,000 wires and pins the wire walks and the pin and instance batches are split
// between the threads: a flat netlist that size, with assigns, special nets and ports, loads
// to the listings of one thread.
TEST_F(VerilogMT, NetlistPastTheSplitSizeGivesTheListingsOfOneThread) {
  std::ostringstream v;
  const int n = 60000;
  v << "module big (a, b, y, z);\n  input a, b;\n  output y;\n  output [1:0] z;\n  wire [1:0] z;\n";
  for (int k = 0; k < n; ++k) v << "  wire n" << k << ";\n";
  for (int k = 0; k < n; ++k) {
    const std::string in = k ? "n" + std::to_string(k - 1) : "a";
    if (k % 50 == 7)
      v << "  assign n" << k << " = " << in << ";\n";
    else
      v << "  INV_X1 i" << k << " (.A(" << in << "), .ZN(n" << k << "));\n";
    if (k % 10000 == 3)  // a wire of 150 loads: a special net
      for (int j = 0; j < 150; ++j) v << "  INV_X1 f" << k << "_" << j << " (.A(n" << k << "), .ZN());\n";
  }
  v << "  assign y = n" << n - 1 << ";\n  INV_X1 z0 (.A(b), .ZN(z[0]));\n  assign z[1] = a;\nendmodule\n";
  const std::string path = write("split.v", v.str());
  const std::string single = all_listings("load_verilog", path);
  ASSERT_TRUE(contains(single, "big/n3")) << single.substr(0, 2000);
  for (int t : {1, 8}) {
    run("set_maxthreads " + std::to_string(t));
    EXPECT_TRUE(all_listings("load_verilog_MT", path) == single) << t << " threads";
  }
  maxthreads = 8;
}

TEST_F(VerilogMT, GuardsAndUsage) {
  const std::string path = kDesignData + "tau2015/s27.v";
  Result r = run("load_verilog_MT");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(result(), "{<filename>}"));
  ASSERT_EQ(run("read_verilog_MT " + path).status, TCL_OK);
  r = run("load_verilog_MT " + path);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: VERILOG design data Exist in Memory!"));
  EXPECT_EQ(verilogloaded[0], 1);  // the loaded design stays
  r = run("load_verilog_MT /nonexistent/file.v");
  EXPECT_EQ(r.status, TCL_ERROR);
  run("clear_design_data");
  r = run("load_verilog_MT /nonexistent/file.v");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Unable to open VERILOG file /nonexistent/file.v."));
}

}  // namespace
