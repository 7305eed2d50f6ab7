// What the reader builds from instances, connections, assigns and dotted ports.
#include <algorithm>

#include "io/verilog_constant.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/netlist_names.h"
#include "netlist/tables/parse_tables.h"
#include "verilog_test_util.h"

TEST(VerilogOperands, BusParse) {
  struct Case {
    const char* token;
    int rc, first, second;
  } cases[] = {{"[7:0]", 1, 7, 0}, {"[0:3]", 1, 0, 3}, {"[1:-2]", 1, 1, -2}, {"abc", 0, 0, 0}};
  for (const auto& c : cases) {
    int a = 9, b = 9;
    EXPECT_EQ(bus_parse(c.token, a, b), c.rc) << c.token;
    EXPECT_EQ(a, c.first) << c.token;
    EXPECT_EQ(b, c.second) << c.token;
  }
  int a = 9, b = 9;
  EXPECT_EQ(bus_parse("[3]", a, b), -1);
  EXPECT_EQ(a, 9);
}

// The line preparation is one sweep; it must give what its rewrites give applied one after
// the other, left to right, each over the text the previous one left. An escaped name (from
// its '\\' to the next blank) is left as it stands by all but the comment rewrites.
TEST(VerilogOperands, PrepareLineEqualsItsRewritesInTurn) {
  static const struct {
    const char* find;
    const char* repl;
    int mode;  // 1: only at the start of the line
  } rules[] = {{"//*", "// ", 0},      {"*//", " //", 0},       {"endmodule/", "endmodule /", 0},
               {"\t", " ", 0},         {" [", "[", 0},          {" input[", " input [", 0},
               {"input[", "input [", 1}, {" output[", " output [", 0}, {"output[", "output [", 1},
               {" inout[", " inout [", 0}, {"inout[", "inout [", 1}, {" wire[", " wire [", 0},
               {"wire[", "wire [", 1},   {"(", " ( ", 0},        {")", " ) ", 0},
               {"{", " { ", 0},          {"}", " } ", 0},        {";", " ; ", 0},
               {"=", " = ", 0},          {",.", ", .", 0}};
  auto in_turn = [&](std::string s) {
    for (int k = 0; k < 3; ++k) replace_substring(s, rules[k].find, rules[k].repl, rules[k].mode);
    std::string out;
    for (size_t at = 0; at < s.size();) {
      const bool escaped = s[at] == '\\';
      size_t end = escaped ? s.find_first_of(" \t", at) : s.find('\\', at);
      if (end == std::string::npos) end = s.size();
      std::string piece = s.substr(at, end - at);
      if (!escaped)
        for (size_t k = 3; k < sizeof rules / sizeof rules[0]; ++k)
          if (rules[k].mode == 0 || at == 0) replace_substring(piece, rules[k].find, rules[k].repl, rules[k].mode);
      out += piece;
      at = end;
    }
    return out;
  };
  const char* pieces[] = {" ", "  ", "\t", "[", "]", "(", ")", "{", "}", ";", "=", ",", ".", "/", "*", "//*",
                          "*//", "input", "output", "inout", "wire", "endmodule", "a", "\\b", "3:0", "x"};
  const size_t n = sizeof pieces / sizeof pieces[0];
  std::vector<char> buffer;
  std::string scratch;
  uint64_t seed = 12345;
  for (int k = 0; k < 20000; ++k) {
    std::string line;
    const int parts = int(seed % 9);
    for (int p = 0; p < parts; ++p) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      line += pieces[(seed >> 33) % n];
    }
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    ASSERT_EQ(prepare_verilog_line(line, buffer, scratch), in_turn(line)) << "line: '" << line << "'";
  }
  for (const char* line : {"input [3:0] a;", "\twire[1:0] w ;", "  output  [7:0] y,z;", "a//*b*//c", "endmodule//x",
                           "INV u1 (.A(a),.Y(y));", "assign a=b;", "x input [2:0]", "(input [1:0]",
                           "wire \\n{1} ;", "INV u (.A(\\p(q)=r ),.Y(\\s,.t\tinput[1]));"}) {
    EXPECT_EQ(prepare_verilog_line(line, buffer, scratch), in_turn(line)) << line;
  }
}

TEST(VerilogOperands, WirenameParse) {
  struct Case {
    const char* in;
    int rc, bussed, kind, first, second;
    const char* out;
  } cases[] = {
      {"4'b101", 0, 1, -2, 3, 0, "0101"}, {"2'b1101", 0, 1, -2, 1, 0, "01"}, {"4'b1", 0, 1, -2, 3, 0, "0001"},
      {"1'b0", 0, 0, -1, 0, 0, "1'b0"},   {"1'h1", 0, 0, -1, 0, 0, "1'b1"},  {"4'hA", 0, 1, -2, 3, 0, "1010"},
      {"1'bx", 0, 0, -1, 0, 0, "1'bx"},   {"n[7:4]", 0, 1, 1, 7, 4, "n"},    {"n[3]", 0, 1, 0, 3, 3, "n"},
      {"n[-1]", 0, 1, 0, -1, -1, "n"},    {"plain", 0, 0, 0, 5, 5, "plain"},
      // An unsized constant takes the width of where it stands: first bound -1.
      {"'b1", 0, 1, -2, -1, 0, "00000000000000000000000000000001"},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    int bussed = 7, kind = 7, first = 5, second = 5;
    EXPECT_EQ(wirename_parse(s, bussed, kind, first, second), c.rc) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
    EXPECT_EQ(bussed, c.bussed) << c.in;
    EXPECT_EQ(kind, c.kind) << c.in;
    EXPECT_EQ(first, c.first) << c.in;
    EXPECT_EQ(second, c.second) << c.in;
  }
  for (const char* bad : {"1'b2", "n[3:3]"}) {
    std::string s = bad;
    int bussed, kind, first = 0, second = 0;
    std::string out = captured([&] { EXPECT_EQ(wirename_parse(s, bussed, kind, first, second), -1) << bad; });
    EXPECT_TRUE(contains(out, "ERROR: Invalid constant string") || contains(out, "ERROR: Incorrect Bussed Connection"));
  }
}

TEST(VerilogOperands, NumbersOfEveryBase) {
  struct Case {
    const char* text;
    int rc;
    const char* bits;  // for rc 1
    bool sized;
    char fill;
  } cases[] = {
      {"1'b0", 1, "0", true, '0'},
      {"1'h1", 1, "1", true, '0'},
      {"4'hA", 1, "1010", true, '0'},
      {"8'd3", 1, "00000011", true, '0'},
      {"6'o57", 1, "101111", true, '0'},
      {"4'b1", 1, "0001", true, '0'},          // padded with 0, not repeated
      {"2'b1101", 1, "01", true, '0'},         // cut to its rightmost bits
      {"4'bx1", 1, "xxx1", true, '0'},         // a leftmost x pads with x
      {"8'hz_F", 1, "zzzz1111", true, '0'},
      {"5'B1?", 1, "0001z", true, '0'},
      {"4'dx", 1, "xxxx", true, '0'},
      {"4'sb1010", 1, "1010", true, '1'},      // signed: extends with its sign
      {"70'd18446744073709551616", 1, "0000010000000000000000000000000000000000000000000000000000000000000000", true, '0'},
      {"'b1", 1, "00000000000000000000000000000001", false, '0'},
      {"'hx", 1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", false, 'x'},
      {"5", 1, "00000000000000000000000000000101", false, '0'},
      {"abc", 0, "", false, '0'},
      {"\\1'b0", 0, "", false, '0'},  // an escaped name
      {"1'b2", -1, "", false, '0'},
      {"4'hG", -1, "", false, '0'},
      {"0'b1", -1, "", false, '0'},
      {"1'q0", -1, "", false, '0'},
      {"4'd1x", -1, "", false, '0'},
      {"1'b", -1, "", false, '0'},
      {"1'b_1", -1, "", false, '0'},
      {"1a", -1, "", false, '0'},
      {"2000000'b1", -1, "", false, '0'},
  };
  for (const auto& c : cases) {
    VerilogConstant k;
    int rc = 0;
    const std::string out = captured([&] { rc = constant_parse(c.text, k); });
    EXPECT_EQ(rc, c.rc) << c.text;
    if (rc < 0) {
      EXPECT_TRUE(contains(out, std::string("ERROR: Invalid constant string ") + c.text + "?")) << out;
    }
    if (rc != 1 || c.rc != 1) continue;
    EXPECT_EQ(k.bits, c.bits) << c.text;
    EXPECT_EQ(k.sized, c.sized) << c.text;
    EXPECT_EQ(k.fill, c.fill) << c.text;
  }
  VerilogConstant k;
  ASSERT_EQ(constant_parse("'bx0", k), 1);
  EXPECT_EQ(k.fitted(36), std::string(35, 'x') + "0");
  ASSERT_EQ(constant_parse("4'sb1010", k), 1);
  EXPECT_EQ(k.fitted(6), "111010");
  EXPECT_EQ(k.fitted(2), "10");
  ASSERT_EQ(constant_parse("'d3", k), 1);
  EXPECT_EQ(k.fitted(3), "011");
}

TEST(VerilogOperands, ModuleportParse) {
  struct Case {
    const char* piece;
    int rc;
    const char* port;
    const char* conn;
  } cases[] = {{".A(a)", 1, "A", "a"},      {".Q()", 1, "Q", ""},         {"a", 0, "a" + 1, "a"},
               {"y)", 0, "", "y"},          {".D({a", 2, "D", "a"},       {"c})", 2, "", "c"},
               {"{a", 2, "", "a"},          {".D({a})", 1, "D", "a"},     {"();", -2, "", ""},
               {"", 0, "", ""},             {"123", -1, "", ""},          {".A", -1, "A" + 1, ""},
               {".A(a{b)", -1, "A", ""},    {"._5_(_5_)", 1, "_5_", "_5_"}};
  for (const auto& c : cases) {
    std::string port, conn;
    EXPECT_EQ(moduleport_parse(c.piece, port, conn), c.rc) << c.piece;
    if (c.rc >= 0) {
      EXPECT_EQ(port, c.port) << c.piece;
      EXPECT_EQ(conn, c.conn) << c.piece;
    }
  }
}

TEST_F(VerilogReaderTest, EmptyPositionalConnectionKeepsItsPlace) {
  std::string out;
  ASSERT_EQ(load("module m (a, y);\ninput a; output y;\nAND2 U1 (a, , y);\nendmodule\n", &out), 0) << out;
  EXPECT_FALSE(gatepin("m/U1/A").none());
  EXPECT_TRUE(gatepin("m/U1/B").none());  // left open, not shifted onto y
  EXPECT_EQ(cons("m/U1/Y"), (std::vector<std::string>{"m/y"}));
}

TEST_F(VerilogReaderTest, ModulesAndInstanceNamesAreUnique) {
  const char* cases[][2] = {
      {"second instantiation",
       "module s (a);\ninput a;\nendmodule\nmodule t (a);\ninput a;\ns i1 (.a(a));\ns i2 (.a(a));\nendmodule\n"},
      {"duplicate cell instance", "module t (a);\ninput a;\nINV u1 (.A(a));\nINV u1 (.A(a));\nendmodule\n"},
      {"cell and module instance of one name",
       "module s (a);\ninput a;\nendmodule\nmodule t (a);\ninput a;\nINV u1 (.A(a));\ns u1 (.a(a));\nendmodule\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    EXPECT_EQ(load(c[1], &out), -1) << c[0] << "\n" << out;
    EXPECT_TRUE(contains(out, "ERROR: Syntax Error at Line")) << c[0] << "\n" << out;
    EXPECT_FALSE(design[0].gatepins.built()) << c[0];
    clear_verilog_designdata(0);
  }
}

TEST_F(VerilogReaderTest, LongLinesAndNames) {
  const std::string longname(5000, 'w');
  std::string text = "module m (a, y);\ninput a; output y;\nwire " + longname + ";\nINV u1 (.A(a), .Y(" + longname +
                     "));\nINV u2 (.A(" + longname + "), .Y(y));";
  text += std::string(100000, ' ') + "// " + std::string(3000, 'c') + "\nendmodule\n";
  std::string out;
  ASSERT_EQ(load(text, &out), 0) << out.substr(0, 2000);
  EXPECT_EQ(cons("m/u1/Y"), (std::vector<std::string>{"m/u2/A"}));
}

TEST_F(VerilogReaderTest, BusesConstantsAndOpenPins) {
  std::string out;
  ASSERT_EQ(load(R"(module sub (D, Q);
  input [3:0] D;
  output Q;
endmodule
module top (a, b, y);
  input a;
  input [3:0] b;
  output y;
  wire [1:0] c;
  sub S1 (.D(b[3:0]), .Q());
  MUX4 m1 (.D(4'b1010), .S(1'b1), .Y(y));
  MUX4 m2 (.D({a, c[1:0], 1'b0}), .S(nx));
endmodule
)",
                 &out),
            0)
      << out;
  for (int bit = 0; bit < 4; ++bit) {
    const auto pins = cons("top/S1/D|" + std::to_string(bit));
    EXPECT_NE(std::find(pins.begin(), pins.end(), "top/b|" + std::to_string(bit)), pins.end()) << bit;
    EXPECT_NE(std::find(pins.begin(), pins.end(), "sub/D|" + std::to_string(bit)), pins.end()) << bit;
  }
  EXPECT_TRUE(gatepin("top/S1/Q").none());
  // 4'b1010 from the port's first bit (D|3) on.
  // (Pins on one constant are wired to each other, the constant's gatepin first.)
  EXPECT_EQ(cons("top/m1/D|3"), (std::vector<std::string>{"top/1'b1", "top/m1/D|1", "top/m1/S"}));
  EXPECT_EQ(cons("top/m1/D|2"), (std::vector<std::string>{"top/1'b0", "top/m1/D|0", "top/m2/D|0"}));
  EXPECT_EQ(cons("top/m1/S"), (std::vector<std::string>{"top/1'b1", "top/m1/D|3", "top/m1/D|1"}));
  EXPECT_EQ(cons("top/m2/D|3"), (std::vector<std::string>{"top/a"}));
  EXPECT_EQ(cons("top/m2/D|0"), (std::vector<std::string>{"top/1'b0", "top/m1/D|2", "top/m1/D|0"}));
  EXPECT_TRUE(contains(out, "WARNING: Wire nx is not declared, it will be created as a 1-bit wire."));
  EXPECT_TRUE(contains(out, "WARNING: Wire nx is not declared.\n"));
  hashref sub;
  ASSERT_TRUE(design[0].modules.find("sub", sub));
  EXPECT_EQ(design[0].modules[sub].instancename, "S1");
}

// An escaped name that ends in ']' is a whole name: a scalar declared so, or a bit of an
// escaped bus (written with a blank before its select, as the bus's name ends there). Each pin
// lands on the wire of its own name, and on no other.
TEST_F(VerilogReaderTest, EscapedNamesEndingInASelect) {
  std::string out;
  ASSERT_EQ(load(R"(module top (\p[0] , y);
  input \p[0] ;
  output y;
  wire \s[0] ;
  wire [1:0] \b ;
  INV u1 (.A(\p[0] ), .Y(\s[0] ));
  INV u2 (.A(\s[0] ), .Y(\b [1]));
  INV u3 (.A(\b [1]), .Y(\b [0]));
  AND2 u4 (.A(\b [0]), .B(\p[0] ), .Y(y));
endmodule
)",
                 &out),
            0)
      << out;
  EXPECT_EQ(cons("top/u1/Y"), (std::vector<std::string>{"top/u2/A"}));
  EXPECT_EQ(cons("top/u2/Y"), (std::vector<std::string>{"top/u3/A"}));
  EXPECT_EQ(cons("top/u3/Y"), (std::vector<std::string>{"top/u4/A"}));
  const auto in = cons("top/u1/A");
  EXPECT_NE(std::find(in.begin(), in.end(), "top/u4/B"), in.end()) << out;
  EXPECT_FALSE(contains(out, "WARNING")) << out;
}

// An escaped identifier that looks like a bit select and is not declared ("\\n[2] ") is an
// implicit 1-bit wire of that name, as any undeclared name: the load had made a wire "\\n" and
// then stopped ("Unable to find Wire \\n[2] to Insert Gatepin!").
TEST_F(VerilogReaderTest, UndeclaredEscapedNameEndingInASelect) {
  std::string out;
  ASSERT_EQ(load(R"(module top (a, y);
  input a;
  output y;
  INV u1 (.A(a), .Y(\n[2] ));
  INV u2 (.A(\n[2] ), .Y(y));
endmodule
)",
                 &out),
            0)
      << out;
  EXPECT_EQ(cons("top/u1/Y"), (std::vector<std::string>{"top/u2/A"}));
  EXPECT_TRUE(contains(out, "WARNING: Wire \\n[2] is not declared, it will be created as a 1-bit wire.")) << out;
  EXPECT_FALSE(contains(out, "Wire \\n is not declared")) << out;
}

TEST_F(VerilogReaderTest, DottedPortsAndAssigns) {
  std::string out;
  ASSERT_EQ(load(R"(module m (.p({x, y}), a, b, q);
  input x, y;
  input b;
  output a;
  output q;
  wire [0:0] w;
  assign a = b;
  assign a = b;
  assign b = a;
  assign q = w[0];
  INV u1 (.A(p[1]), .Y(w));
endmodule
)",
                 &out),
            0)
      << out;
  hashref m;
  ASSERT_TRUE(design[0].modules.find("m", m));
  const auto& ports = design[0].modules[m].ports;
  ASSERT_GE(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "p|1");
  EXPECT_EQ(ports[0].direction, PORT_INPUT);
  EXPECT_TRUE(contains(out, "WARNING: Duplicate assignment a = b, at Line 8!"));
  EXPECT_TRUE(contains(out, "WARNING: Cyclic assignment b = a, at Line 9!"));
  // p|1 = x: the inverter input is connected with the port p|1 and the wire x.
  const auto a = cons("m/u1/A");
  EXPECT_NE(std::find(a.begin(), a.end(), "m/p|1"), a.end()) << out;
}

TEST_F(VerilogReaderTest, HighFanoutWireBecomesASpecialNet) {
  std::string text = "module m (clk, d);\ninput clk, d;\n";
  for (int i = 0; i < 130; ++i) text += "DFF f" + std::to_string(i) + " (.D(d), .CK(clk));\n";
  text += "endmodule\n";
  std::string out;
  ASSERT_EQ(load(text, &out), 0);
  hashref sn;
  ASSERT_EQ(find_specialnet(0, "m/clk", sn), 0);
  EXPECT_EQ(design[0].specialnets[sn].conscount(), 130u);
  EXPECT_EQ(design[0].gatepins[gatepin("m/f7/CK")].specialnet, sn);
  EXPECT_TRUE(design[0].gatepins[gatepin("m/f7/CK")].cons.empty());
  EXPECT_TRUE(contains(out, "DEBUG: 2 Special Nets across all Modules"));
}

TEST_F(VerilogReaderTest, PassOneCountsAndOneAnnouncementPerLoad) {
  const std::string path = file("counts.v",
                                "module a (p, q, r);\ninput p, q, r;\nendmodule\nmodule b (d);\ninput [9:0] d;\nendmodule\n");
  verilog_pass_counts c;
  std::string out = captured([&] { EXPECT_EQ(processVERILOG(path, 0, 1, 0, 0, 0, c), 0); });
  EXPECT_EQ(c.modules, 2u);
  EXPECT_EQ(c.maxwires, 12u);
  EXPECT_EQ(c.lines, 6u);
  std::remove(path.c_str());

  std::string text = "module m (a);\ninput a;\n";
  for (int i = 0; i < 997; ++i) text += "// line\n";
  text += "endmodule\n";
  ASSERT_EQ(load(text, &out), 0);
  // Four passes read the file: the user hears of it once. Progress lines are for a terminal;
  // captured output is none.
  auto times = [&out](const std::string& line) {
    size_t n = 0;
    for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(times("Reading VERILOG file: "), 1u) << out;
  EXPECT_EQ(times("Module m Declared."), 1u) << out;
  EXPECT_EQ(times("INFO: Found Total of 1 Verilog Module Declarations"), 1u) << out;
  EXPECT_EQ(times("Netlist Progress"), 0u) << out;
  EXPECT_EQ(times("\r"), 0u) << out;
}

// A connection list is read the same however it is laid out: split over lines, with tabs and
// runs of blanks, with comments inside it, with escaped names in it, beside another
// statement on its line, and at the end of a file without a newline.
TEST_F(VerilogReaderTest, ConnectionListsReadAlikeWhateverTheirLayout) {
  const std::string head = "module m (a, b, y);\ninput a, b; output y;\nwire n1, n2, \\e(1) ;\nwire [1:0] w;\n";
  const char* const reference =
      "AND2 U1 (.A(a), .B(b), .Y(n1));\n"
      "INV U2 (.A(n1), .Y(\\e(1) ));\n"
      "MUX4 U3 (.D({w[1:0], n1, \\e(1) }), .S(a), .Y(n2));\n"
      "INV U4 (.A(n2), .Y(y));\n"
      "INV U5 (.A(a), .Y(w[0]));\n"
      "INV U6 (.A(b), .Y(w[1]));\n"
      "endmodule\n";
  const char* const layouts[][2] = {
      {"split over lines, tabs and blanks",
       "AND2 U1 (\n\t.A( a ),\n   .B (b) ,\n .Y(n1)\n);\nINV U2 (.A(n1),\n.Y(\\e(1) ) );\n"
       "MUX4 U3 (\t.D( { w[1:0] ,n1 , \\e(1) } ),.S(a),\n\n .Y(n2)\t)\t;\nINV U4 (.A(n2), .Y(y));\n"
       "INV U5 (.A(a), .Y(w[0]));\nINV U6 (.A(b), .Y(w[1]));\nendmodule\n"},
      {"line comments in a list",
       "AND2 U1 (.A(a), // .B(y),\n .B(b), .Y(n1)); // done\nINV U2 (.A(n1),// .Y(y)\n .Y(\\e(1) ));\n"
       "MUX4 U3 (.D({w[1:0], n1, \\e(1) }), .S(a), .Y(n2));\nINV U4 (.A(n2), .Y(y));\n"
       "INV U5 (.A(a), .Y(w[0]));\nINV U6 (.A(b), .Y(w[1]));\nendmodule\n"},
      {"block comments in a list, on one line and over two",
       "AND2 U1 (.A(a), /* .B(y), */ .B(b), .Y(n1));\nINV U2 (.A(n1), /* .Y(a),\n .Y(b), */ .Y(\\e(1) ));\n"
       "MUX4 U3 (.D({w[1:0], n1, \\e(1) }), .S(a), /**/ .Y(n2));\nINV U4 (.A(n2), .Y(y));\n"
       "INV U5 (.A(a), .Y(w[0]));\nINV U6 (.A(b), .Y(w[1]));\nendmodule\n"},
      {"escaped names at the start of a line and after plain names",
       "AND2 U1 (.A(a), .B(b), .Y(n1));\nINV U2 (.A(n1), .Y(\n\\e(1) ));\n"
       "MUX4 U3 (.D({w[1:0], n1,\n\\e(1) }), .S(a), .Y(n2));\nINV U4 (.A(n2), .Y(y));\n"
       "INV U5 (.A(a), .Y(w[0]));\nINV U6 (.A(b), .Y(w[1]));\nendmodule\n"},
      {"bus slices with blanks before their brackets",
       "AND2 U1 (.A(a), .B(b), .Y(n1));\nINV U2 (.A(n1), .Y(\\e(1) ));\n"
       "MUX4 U3 (.D({w [1:0], n1, \\e(1) }), .S(a), .Y(n2));\nINV U4 (.A(n2), .Y(y));\n"
       "INV U5 (.A(a), .Y(w\t[0]));\nINV U6 (.A(b), .Y(w [1]));\nendmodule\n"},
      {"several statements on a line, no newline at the end",
       "AND2 U1 (.A(a), .B(b), .Y(n1)); INV U2 (.A(n1), .Y(\\e(1) ));\n"
       "MUX4 U3 (.D({w[1:0], n1, \\e(1) }), .S(a), .Y(n2)); INV U4 (.A(n2), .Y(y)); INV U5 (.A(a), .Y(w[0]));\n"
       "INV U6 (.A(b), .Y(w[1])); endmodule"},
  };
  const char* const pins[] = {"U1/A", "U1/B", "U1/Y", "U2/A", "U2/Y", "U3/D|3", "U3/D|2", "U3/D|1",
                              "U3/D|0", "U3/S", "U3/Y", "U4/A", "U4/Y", "U5/Y", "U6/Y"};
  auto connections = [&] {
    std::vector<std::vector<std::string>> all;
    for (const char* p : pins) all.push_back(cons(std::string("m/") + p));
    return all;
  };
  std::string out;
  ASSERT_EQ(load(head + reference, &out), 0) << out;
  const auto expected = connections();
  const uint64_t gatepins = design[0].allgatepinnum;
  // The concatenation from the port's first bit on: w[1], w[0], n1, \e(1).
  EXPECT_EQ(expected[5], (std::vector<std::string>{"m/U6/Y"}));
  EXPECT_EQ(expected[6], (std::vector<std::string>{"m/U5/Y"}));
  EXPECT_EQ(expected[8], (std::vector<std::string>{"m/U2/Y"}));
  EXPECT_EQ(expected[2], (std::vector<std::string>{"m/U2/A", "m/U3/D|1"}));
  clear_verilog_designdata(0);
  for (const auto& l : layouts) {
    ASSERT_EQ(load(head + l[1], &out), 0) << l[0] << "\n" << out;
    EXPECT_EQ(connections(), expected) << l[0];
    EXPECT_EQ(design[0].allgatepinnum, gatepins) << l[0];
    clear_verilog_designdata(0);
  }
}
