// The building pass of the single-threaded reader: the cross references it makes as it
// builds, and the connection lists it takes in whole stretches of a line.
#include <algorithm>
#include <sstream>

#include "netlist/tables/crossreferencing.h"
#include "verilog_test_util.h"

namespace {

class VerilogBuildingPass : public VerilogReaderTest {
 protected:
  // Every cross reference of step 0: each gatepin's owner, pin index and kind, each
  // component's pin entries and module, each module port's gatepin.
  static std::string cross_references() {
    const DesignStep& d = design[0];
    std::ostringstream o;
    auto ref = [](hashref h) { return std::to_string(h.bucket) + "." + std::to_string(h.slot); };
    d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& sl) {
      o << "gatepin " << ref(g) << " " << std::string_view(sl.name) << " owner " << ref(sl.rec.owner) << " pin "
        << sl.rec.pinindex << " kind " << int(sl.rec.kind) << "\n";
    });
    d.components.for_each([&](hashref c, const KeyedSlot<ComponentRec>& sl) {
      o << "component " << ref(c) << " " << std::string_view(sl.name) << " module " << ref(sl.rec.module) << " pins";
      for (size_t j = 0; j < sl.rec.pingatepins.size(); ++j) o << " " << ref(sl.rec.pingatepins[j]);
      o << "\n";
    });
    d.modules.for_each([&](hashref, const KeyedSlot<ModuleRec>& sl) {
      for (const auto& e : sl.rec.ports) o << "port " << std::string_view(sl.name) << " " << e.name << " " << ref(e.gatepin) << "\n";
    });
    return o.str();
  }
  // The cross references made again from the names alone.
  static std::string cross_references_looked_up() {
    disable_globalcrossreferencing(0);
    create_crossreferencing_for_components_gatepins_and_modules(0);
    return cross_references();
  }
  // Every gatepin with its connections, in table order.
  static std::string connections() {
    std::ostringstream o;
    design[0].gatepins.for_each([&](hashref, const KeyedSlot<GatepinRec>& sl) {
      o << std::string_view(sl.name) << ":";
      for (hashref p : sl.rec.cons) o << " " << design[0].gatepins.name(p);
      o << "\n";
    });
    return o.str();
  }
};

}  // namespace

// The links made while building are those the look-up by name makes, also where the
// building pass must leave the look-up to the cross references.
TEST_F(VerilogBuildingPass, CrossReferencesAreThoseOfTheLookUp) {
  const std::string flat = R"(module top (a, b, s, y, z);
  input a, b, s;
  output y, z;
  wire [3:0] d;
  wire n;
  AND2 g1 (.A(a), .B(1'b1), .Y(n));
  INV g2 (n, y);
  MUX4 g3 (.D({a, b, n, 1'b0}), .S(s), .Y(z));
  DFF g4 (.D(n), .CK(), .Q(d[0]));
  INV \g5  (.A(\a ), .Y(d[1]));
endmodule
)";
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a flat design: named, positional, bus, open and constant pins", flat},
      {"an instance name holding '/'",
       "module top (a, y);\ninput a; output y;\nwire n;\nINV \\u/1  (.A(a), .Y(n));\nINV u2 (.A(n), .Y(y));\n"
       "endmodule\n"},
      {"a module name holding '/'",
       "module \\sub/x  (a, y);\ninput a; output y;\nINV u (.A(a), .Y(y));\nendmodule\n"
       "module top (a, y);\ninput a; output y;\n\\sub/x  s (.a(a), .y(y));\nendmodule\n"},
      {"a port name holding '/'",
       "module top (\\a/b , y);\ninput \\a/b ; output y;\nINV u (.A(\\a/b ), .Y(y));\nendmodule\n"},
      {"a module no one instantiates, set aside",
       "module spare (a, y);\ninput a; output y;\nINV u (.A(a), .Y(y));\nendmodule\n"
       "module sub (a, y);\ninput a; output y;\nINV u (.A(a), .Y(y));\nendmodule\n"
       "module top (a, y);\ninput a; output y;\nwire n;\nsub s (.a(a), .y(n));\nINV u (.A(n), .Y(y));\n"
       "endmodule\nmodule spare2 (a, y);\ninput a; output y;\nINV v (.A(a), .Y(y));\nendmodule\n"},
      {"a hierarchy",
       "module sub (a, y);\ninput a; output y;\nwire n;\nINV u (.A(a), .Y(n));\nINV v (n, y);\nendmodule\n"
       "module top (a, y);\ninput a; output y;\nwire n;\nsub s (.a(a), .y(n));\nAND2 u (.A(n), .B(a), .Y(y));\n"
       "endmodule\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(load(c.text, &out), 0) << c.what << "\n" << out;
    const std::string built = cross_references();
    EXPECT_EQ(built, cross_references_looked_up()) << c.what;
    clear_verilog_designdata(0);
  }
  // The links are there: the pins of a cell, a bus pin among them, and an open pin.
  ASSERT_EQ(load(flat), 0);
  hashref g3, g4;
  ASSERT_TRUE(design[0].components.find("top/g3", g3));
  ASSERT_TRUE(design[0].components.find("top/g4", g4));
  const GatepinRec& d2 = design[0].gatepins[gatepin("top/g3/D|2")];
  EXPECT_EQ(hashref(d2.owner), g3);
  EXPECT_EQ(d2.pinindex, 2);
  EXPECT_EQ(d2.kind, 2);
  EXPECT_EQ(design[0].components[g3].pingatepins[5], gatepin("top/g3/Y"));
  EXPECT_EQ(design[0].gatepins[gatepin("top/g3/Y")].kind, 3);
  EXPECT_TRUE(design[0].components[g4].pingatepins[1].none());  // CK is left open
  EXPECT_EQ(design[0].components[g4].pingatepins[2], gatepin("top/g4/Q"));
}

// A connection list is taken in stretches up to a character that needs the tokens: a comment
// marker, an escaped name, the ';'. Lists written across lines, with comments, tabs, carriage
// returns and escaped names give the netlist of the plain one; a bracket that closes nothing
// is reported on its line.
TEST_F(VerilogBuildingPass, ConnectionListsInAnyLayout) {
  const std::string head = "module top (a, b, s, y, z);\ninput a, b, s;\noutput y, z;\nwire n, \\m(1) ;\n";
  const std::string plain = head +
                            "AND2 g1 (.A(a), .B(b), .Y(n));\nMUX4 g2 (.D({a, b, n, 1'b0}), .S(s), .Y(z));\n"
                            "INV g3 (.A(n), .Y(\\m(1) ));\nINV g4 (\\m(1) , y);\nendmodule\n";
  ASSERT_EQ(load(plain), 0);
  const std::string expected = connections();
  clear_verilog_designdata(0);
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"one connection a line",
       head + "AND2 g1 (\n  .A(a),\n  .B(b),\n  .Y(n)\n);\nMUX4 g2 (\n .D({a,\n b, n,\n 1'b0}),\n .S(s), .Y(z)\n);\n"
              "INV g3 (.A(n),\n .Y(\\m(1) ));\nINV g4 (\\m(1) ,\n y);\nendmodule\n"},
      {"comments inside the lists",
       head + "AND2 g1 (.A(a), // the first\n .B(b), /* the second */ .Y(n));\n"
              "MUX4 g2 (.D({a, b, /* n, */ n, 1'b0}), .S(s), .Y(z)); // done\n"
              "INV g3 (.A(n), .Y(\\m(1) )); /* a ; b */\nINV g4 (\\m(1) , y);\nendmodule\n"},
      {"a comment glued to a name",
       head + "AND2 g1 (.A(a), .B(b), .Y(n));// the and\nMUX4 g2 (.D({a, b, n, 1'b0}), .S(s), .Y(z));\n"
              "INV g3 (.A(n), .Y(\\m(1) ));\nINV g4 (\\m(1) , y);\nendmodule\n"},
      {"tabs and carriage returns",
       "module top (a, b, s, y, z);\r\ninput a, b, s;\r\noutput y, z;\r\nwire n, \\m(1) ;\r\n"
       "AND2\tg1\t(\t.A(a),\t.B(b),\r\n\t.Y(n)\t);\r\nMUX4 g2 (.D({a,\tb, n, 1'b0}), .S(s), .Y(z));\r\n"
       "INV g3 (.A(n), .Y(\\m(1) ));\r\nINV g4 (\\m(1) , y);\r\nendmodule\r\n"},
      {"connections glued by ',.' (lines the tokeniser needs prepared, in every pass)",
       head + "AND2 g1 (.A(a),.B(b),.Y(n));\nMUX4 g2 (.D({a,b,n,1'b0}),.S(s),.Y(z));\n"
              "INV g3 (.A(n),.Y(\\m(1) ));\nINV g4 (\\m(1) ,y);\nendmodule\n"},
      {"blanks around every bracket",
       head + "AND2 g1 ( . A ( a ) , .B( b ), .Y (n) ) ;\nMUX4 g2 ( .D( { a , b , n , 1'b0 } ) , .S(s), .Y(z));\n"
              "INV g3 ( .A( n ), .Y( \\m(1)  ) );\nINV g4 ( \\m(1)  , y ) ;\nendmodule\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    ASSERT_EQ(load(c.text, &out), 0) << c.what << "\n" << out;
    EXPECT_EQ(connections(), expected) << c.what;
    clear_verilog_designdata(0);
  }
  struct Bad {
    const char* what;
    std::string text;
    const char* message;
  } bad[] = {
      {"a closing bracket on a line of its own",
       head + "AND2 g1 (.A(a), .B(b),\n .Y(n)}\n);\nendmodule\n",
       "ERROR: Syntax Error at Line 6: Brackets Mismatch in Instance Ports (P10b)."},
      {"a brace closed by a bracket after a comment",
       head + "MUX4 g2 (.D({a, b, /* c */ n, 1'b0)), .S(s), .Y(z));\nendmodule\n",
       "ERROR: Syntax Error at Line 5: Brackets Mismatch in Instance Ports (P10b)."},
  };
  for (const auto& c : bad) {
    std::string out;
    EXPECT_EQ(load(c.text, &out), -1) << c.what << "\n" << out;
    EXPECT_TRUE(contains(out, c.message)) << c.what << "\n" << out;
    clear_verilog_designdata(0);
  }
}

// The building pass takes the instances and declarations that the counting pass recorded
// (a statement beginning and ending its lines, read as they stand) from the record, and a
// netlist of one module keeps the counting pass's wire tables. A comment before every line
// leaves nothing to record: the netlist, the load's messages and its failures must be those
// of that text, wherever the records stop (a wire undeclared or declared late, a list laid
// out across lines or sharing one) and in a netlist of two modules, which keeps no tables.
TEST_F(VerilogBuildingPass, RecordedStatementsBuildWhatTheTextBuilds) {
  const std::string head = "module top (a, b, s, y, z, q);\n  input a, b, s;\n  output y, z;\n  output [1:0] q;\n"
                           "  wire n, \\e(1) ;\n  wire [3:0] d;\n";
  const std::string sub = "module sub (a, y);\n  input a;\n  output y;\n  INV u (.A(a), .Y(y));\nendmodule\n";
  const std::string kinds = head +
                            "  AND2 g1 (.A(a), .B(1'b1), .Y(n));\n  INV g2 (n, d[0]);\n"
                            "  MUX4 g3 (.D({a, b, n, 1'b0}), .S(s), .Y(z));\n  MUX4 g4 (.D(d), .S(\\e(1) ), .Y(q[1]));\n"
                            "  DFF g5 (.D(d[0]), .CK(), .Q(q[0]));\n  INV \\g6  (.A(\\e(1) ), .Y(y));\n"
                            "  INV g7 (.A(z), .Y(\\e(1) ));\n  AND2 g8 (.B(d[0]), .A(n), .Y(d[1]));\nendmodule\n";
  struct Case {
    const char* what;
    std::string text;
    bool loads;
  } cases[] = {
      {"every kind of connection, a statement a line", kinds, true},
      {"the same below a module", sub + kinds, true},
      {"lists across lines, two statements on a line, comments after and between",
       head + "  AND2 g1 (.A(a),\n    .B(b), .Y(n)); INV g2 (.A(n), .Y(y));\n  // a line of comment\n"
              "  INV g3 (.A(n), .Y(d[1])); // a comment after\n  INV g4\n    (.A(d[1]), .Y(z));\n  wire m;\n"
              "  INV g5 (.A(z), .Y(m));\n\n  INV g6 (.A(m), .Y(q[0]));\nendmodule\n",
       true},
      {"a wire undeclared, then more instances",
       head + "  INV g1 (.A(a), .Y(n));\n  INV g2 (.A(n), .Y(w));\n  INV g3 (.A(w), .Y(y));\n  wire v;\n"
              "  INV g4 (.A(w), .Y(v));\nendmodule\n",
       true},
      {"a wire declared after its use", head + "  INV g1 (.A(a), .Y(late));\n  wire late;\nendmodule\n", false},
      {"an instance named twice", head + "  INV g1 (.A(a), .Y(n));\n  INV g2 (.A(n), .Y(y));\n"
                                         "  INV g1 (.A(n), .Y(z));\nendmodule\n",
       false},
      {"an instance named twice below a module",
       sub + head + "  INV g1 (.A(a), .Y(n));\n  INV g1 (.A(n), .Y(z));\nendmodule\n", false},
  };
  auto commented = [](const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      const size_t eol = std::min(text.find('\n', i), text.size());
      out += "/**/ " + text.substr(i, eol - i) + "\n";
      i = eol + 1;
    }
    return out;
  };
  for (const auto& c : cases) {
    std::string out, textout;
    const int rc = load(commented(c.text), &textout);
    EXPECT_EQ(rc, c.loads ? 0 : -1) << c.what << "\n" << textout;
    const std::string textnetlist = connections() + cross_references();
    clear_verilog_designdata(0);
    EXPECT_EQ(load(c.text, &out), rc) << c.what << "\n" << out;
    EXPECT_EQ(out, textout) << c.what;
    EXPECT_EQ(connections() + cross_references(), textnetlist) << c.what;
    clear_verilog_designdata(0);
  }
}
