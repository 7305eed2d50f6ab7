// What both Verilog readers accept and refuse alike: numbers as the constants they are,
// names declared again, and the loads that must fail.
#include "design_session.h"
#include "../test_files.h"

#include <algorithm>
#include <fstream>

#include "netlist/design/design_state.h"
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

TEST_F(BothReaders, ConstantsOfEveryFormAreTheConstantNets) {
  const std::string path = write(R"(module sub (d, y);
  input [3:0] d;
  output y;
  AND2_X1 g (.A1(d[3]), .A2(d[0]), .ZN(y));
endmodule
module sub2 (d, y);
  input [3:0] d;
  output y;
  AND2_X1 g (.A1(d[3]), .A2(d[0]), .ZN(y));
endmodule
module top (a, y, z, s, t, q, r);
  input a;
  output y, z, s, t;
  output [3:0] q;
  output [1:0] r;
  INV_X1 i1 (.A(1'h1), .ZN(y));
  NAND2_X1 n1 (.A1('b0), .A2(1'bz), .ZN(z));
  sub s1 (.d({2'd2, a, 1'bx}), .y(s));
  sub2 u2 (4'o7, t);
  assign q = 4'hA;
  assign r[1] = 1'B1;
  assign r[0] = 'd0;
endmodule
)");
  std::string single;
  for (const char* reader : kReaders) {
    Result r = load_with(reader, path);
    ASSERT_EQ(r.status, TCL_OK) << reader << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "is not declared")) << reader;
    EXPECT_EQ(occurrences(r.out, "WARNING: Constant 1'bz has x or z bits, which are left unconnected (reported once "
                                 "per load)."),
              1u)
        << reader << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "1'bx has x")) << reader;
    EXPECT_TRUE(connected("top/i1/A", "top/1'b1")) << reader;
    EXPECT_TRUE(connected("top/n1/A1", "top/1'b0")) << reader;
    EXPECT_EQ(cons("top/n1/A2"), std::vector<std::string>{"<none>"}) << reader;  // z: left open
    // {2'd2, a, 1'bx} from the port's most significant bit down.
    EXPECT_TRUE(connected("top/s1/d|3", "top/1'b1")) << reader;
    EXPECT_TRUE(connected("top/s1/d|2", "top/1'b0")) << reader;
    EXPECT_TRUE(connected("top/s1/d|1", "top/a")) << reader;
    EXPECT_EQ(cons("top/s1/d|0"), std::vector<std::string>{"<none>"}) << reader;
    // A positional connection: 4'o7 is 0111.
    EXPECT_TRUE(connected("top/u2/d|3", "top/1'b0")) << reader;
    for (const char* bit : {"top/u2/d|2", "top/u2/d|1", "top/u2/d|0"}) EXPECT_TRUE(connected(bit, "top/1'b1")) << bit;
    // Assigns of a whole bus, and of bits.
    EXPECT_TRUE(connected("top/q|3", "top/1'b1")) << reader;
    EXPECT_TRUE(connected("top/q|2", "top/1'b0")) << reader;
    EXPECT_TRUE(connected("top/q|1", "top/1'b1")) << reader;
    EXPECT_TRUE(connected("top/q|0", "top/1'b0")) << reader;
    EXPECT_TRUE(connected("top/r|1", "top/1'b1")) << reader;
    EXPECT_TRUE(connected("top/r|0", "top/1'b0")) << reader;
    const std::string gatepins = listing("list_gatepins");
    if (single.empty())
      single = gatepins;
    else
      EXPECT_TRUE(gatepins == single) << "the readers differ";
    run("clear_design_data");
  }
}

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
      {"a constant wider than its pin", head + "input a; output y;\nINV_X1 u (.A(2'b10), .ZN(y));\nendmodule\n",
       {"ERROR: Inconsistent Port Size for port A (is 2, 1 Expected)!", "ERROR: Syntax Error at Line 3:"}},
      {"a digit of another base", head + "input a; output y;\nINV_X1 u (.A(1'b2), .ZN(y));\nendmodule\n",
       {"ERROR: Invalid constant string 1'b2?"}},
      {"a constant assign of another width", "module m (q);\noutput [3:0] q;\nassign q = 3'b101;\nendmodule\n",
       {"ERROR: Inconsistent Size in assign q = 3'b101 (4 and 3 bits)!", "Error Processing Assignment (P45f)."}},
      {"a constant assigned to", head + "input a; output y;\nassign 1'b0 = a;\nendmodule\n",
       {"ERROR: Unable to find assign for to Wire 1'b0!"}},
      // The declaration pass passes over runs of instance statements: the lines after them
      // keep their numbers, across a statement of two lines, a comment and a blank line.
      {"a wire declared again after instances",
       head + "input a; output y;\nwire w, v;\nINV_X1 u1 (.A(a),\n  .ZN(w));\nINV_X1 u2 (.A(w), .ZN(v)); // v\n"
              "INV_X1 u3 (.A(v), .ZN(y));\n\nINV_X1 u4 (.A(v),\n .ZN());\nwire v;\nendmodule\n",
       {"ERROR: Wire v already exists.", "ERROR: Syntax Error at Line 11: Invalid Redeclaration of a Wire or Port."}},
      {"a port without a direction after instances",
       "module m (a, y, z);\ninput a; output y;\nINV_X1 u1 (.A(a), .ZN(y));\nINV_X1 u2 (.A(a),\n .ZN(y));\n"
       "endmodule\n",
       {"Port z is not declared as input, output or inout!",
        "ERROR: Syntax Error at Line 6: Not all Module Port directions are declared"}},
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

// An escaped name runs to the next blank and may hold ( ) { } , ; and comment marks; the
// written netlist reads back with the same connections.
TEST_F(BothReaders, EscapedNamesHoldAnyCharacter) {
  const std::string path = write(R"(module m (\a(x) , y, \z;1 );
  input \a(x) ;
  output y, \z;1 ;
  wire \n{1} , \m;x ;
  wire \p(q) ; // a comment naming \r(s) ;
  wire \c,d , \e//f ; /* \g*/
  INV_X1 \u{0}  (.A(\a(x) ), .ZN(\n{1} ));
  INV_X1 u1 (.A(\n{1} ), .ZN(\m;x ));
  INV_X1 u5 (\c,d );
  INV_X1 u2 (.A(\m;x ), .ZN(\p(q) ));
  INV_X1 u3 (.A(\p(q) ), .ZN(\c,d ));
  INV_X1 u4 (.A(\c,d ), .ZN(\e//f ));
  assign y = \e//f ;
  assign \z;1 = \n{1} ;
endmodule
)");
  const std::string written = scratch_.file("written.v");
  for (const char* reader : kReaders) {
    Result r = load_with(reader, path);
    ASSERT_EQ(r.status, TCL_OK) << reader << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "WARNING: Wire")) << reader << "\n" << r.out;
    auto chain = [&](const std::string& how) {
      EXPECT_TRUE(connected("m/\\u{0}/A", "m/\\a(x)")) << how;
      EXPECT_TRUE(connected("m/u1/A", "m/\\u{0}/ZN")) << how;
      EXPECT_TRUE(connected("m/u2/A", "m/u1/ZN")) << how;
      EXPECT_TRUE(connected("m/u3/A", "m/u2/ZN")) << how;
      EXPECT_TRUE(connected("m/u4/A", "m/u3/ZN")) << how;
      EXPECT_TRUE(connected("m/u5/A", "m/u3/ZN")) << how;
      EXPECT_TRUE(connected("m/u4/ZN", "m/y")) << how;
      EXPECT_TRUE(connected("m/\\u{0}/ZN", "m/\\z;1")) << how;
    };
    chain(std::string(reader) + " of the file");
    ASSERT_EQ(run("save_verilog " + written).status, TCL_OK) << reader;
    run("clear_design_data");
    r = load_with(reader, written);
    ASSERT_EQ(r.status, TCL_OK) << reader << "\n" << r.out;
    chain(std::string(reader) + " of the written file");
    run("clear_design_data");
  }
}
