// What both Verilog readers accept and refuse alike: names declared again, and the loads
// that must fail.
#include "design_session.h"
#include "../test_files.h"

#include <algorithm>
#include <fstream>

#include "io/design_state.h"
#include "shell/shell_state.h"

namespace {

// Loads each text with both readers (the threaded one on four threads).
class BothReaders : public DesignSession {
 protected:
  std::string write(const std::string& text, const std::string& name = "design.v") {
    const std::string path = scratch_.file(name);
    std::ofstream(path) << text;
    return path;
  }
  Result load_with(const std::string& command, const std::string& path) {
    run("set_maxthreads 4");
    Result r = run(command + " " + path);
    maxthreads = 8;
    return r;
  }
  std::vector<std::string> cons(const std::string& name) {
    hashref g;
    if (!design[0].gatepins.find(name, g)) return {"<none>"};
    std::vector<std::string> out;
    for (hashref p : design[0].gatepins[g].cons) out.push_back(design[0].gatepins.name(p));
    return out;
  }
  bool connected(const std::string& a, const std::string& b) {
    const auto c = cons(a);
    return std::find(c.begin(), c.end(), b) != c.end();
  }
  static constexpr const char* kReaders[] = {"load_verilog", "load_verilog_MT"};
  const ScratchDir scratch_;
};

}  // namespace

// yosys declares every port again as a wire; a wire may also be declared before its port,
// and `input wire` names the net type.
TEST_F(BothReaders, PortsDeclaredAgainAsWiresLoadSilently) {
  const std::string path = write(R"(module m (\a[0] , b, c, e, y);
  input \a[0] ;
  wire \a[0] ;
  input [3:0] b;
  wire [3:0] b;
  wire c;
  input c;
  input wire e;
  output y;
  wire y, n;
  NAND2_X1 g1 (.A1(\a[0] ), .A2(b[2]), .ZN(n));
  NAND2_X1 g2 (.A1(c), .A2(e), .ZN(y));
endmodule
)");
  for (const char* reader : kReaders) {
    Result r = load_with(reader, path);
    ASSERT_EQ(r.status, TCL_OK) << reader << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING: Wire")) << reader << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << reader << "\n" << r.out;
    // Every one is a port, connected to its pins.
    EXPECT_TRUE(connected("m/g1/A1", "m/\\a[0]")) << reader;
    EXPECT_TRUE(connected("m/g1/A2", "m/b|2")) << reader;
    EXPECT_TRUE(connected("m/g2/A1", "m/c")) << reader;
    EXPECT_TRUE(connected("m/g2/A2", "m/e")) << reader;
    EXPECT_TRUE(connected("m/g2/ZN", "m/y")) << reader;
    run("clear_design_data");
  }
}

// Every load that prints an ERROR fails, names the line where it can, and leaves the step
// empty for the next load.
TEST_F(BothReaders, LoadsThatPrintAnErrorFail) {
  const std::string head = "module m (a, y);\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"a pin connected twice", head + "input a; output y;\nINV_X1 u (.A(a), .A(a), .ZN(y));\nendmodule\n",
       {"ERROR: Syntax Error at Line 3: Pin A of Instance u Connected Multiple Times."}},
      {"a pin connected twice among others",
       head + "input a; output y;\nNAND2_X1 u (.A1(a),\n .A2(a), .ZN(y), .A2(1'b0));\nendmodule\n",
       {"ERROR: Syntax Error at Line 4: Pin A2 of Instance u Connected Multiple Times."}},
      {"a port declared twice", head + "input a;\ninput a;\noutput y;\nendmodule\n",
       {"ERROR: I/O Port Wire a already exists.", "ERROR: Syntax Error at Line 3: Port Declared Multiple Times"}},
      {"a name glued to a comment", head + "input a// ;\nwire a ;\noutput y;\nendmodule\n",
       {"ERROR: Syntax Error at Line 3: Error Parsing Port Statement, missing semicolon (P16)."}},
      {"a wire declared twice", head + "input a; output y;\nwire w;\nwire w;\nendmodule\n",
       {"ERROR: Wire w already exists.", "ERROR: Syntax Error at Line 4: Invalid Redeclaration of a Wire or Port."}},
      {"a port declared again with another range", "module m (a);\ninput [3:0] a;\nwire [7:0] a;\nendmodule\n",
       {"ERROR: Inconsistent Size for Wire a!", "ERROR: Syntax Error at Line 3:"}},
      {"a direction for a name that is no port", head + "input a, b;\noutput y;\nendmodule\n",
       {"ERROR: Unable to find Module Port b!", "ERROR: Syntax Error at Line 2: Port is not in the Module Port List"}},
      {"a wire assigned twice", "module m (a, b, y);\ninput a, b; output y;\nassign y = a;\nassign y = b;\nendmodule\n",
       {"ERROR: Multiple Assignments to same Destination Wire y!"}},
      {"a pin the cell does not have", head + "input a; output y;\nINV_X1 u (.A(a), .Q(), .ZN(y));\nendmodule\n",
       {"ERROR: Port Q does not exist!", "ERROR: Syntax Error at Line 3: Error Parsing Gatepin (P31)."}},
  };
  const std::string good = "module g (a, y);\ninput a;\noutput y;\nINV_X1 i (.A(a), .ZN(y));\nendmodule\n";
  for (const auto& c : cases) {
    const std::string path = write(c.text);
    for (const char* reader : kReaders) {
      Result r = load_with(reader, path);
      EXPECT_EQ(r.status, TCL_ERROR) << reader << ": " << c.what << "\n" << r.out;
      for (const auto& m : c.messages) EXPECT_TRUE(contains(r.out, m)) << reader << ": " << c.what << "\n" << r.out;
      EXPECT_TRUE(contains(r.out, "ERROR: VERILOG File Error!")) << reader << ": " << c.what;
      EXPECT_EQ(verilogloaded[0], 0) << reader << ": " << c.what;
      EXPECT_FALSE(design[0].gatepins.built()) << reader << ": " << c.what;
      EXPECT_FALSE(design[0].modules.built()) << reader << ": " << c.what;
      EXPECT_EQ(load_with(reader, write(good, "good.v")).status, TCL_OK) << reader << ": " << c.what;
      run("clear_design_data");
    }
  }
}
