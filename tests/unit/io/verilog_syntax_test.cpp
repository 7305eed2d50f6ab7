// The accepted language and the syntax messages of the reader.
#include "verilog_test_util.h"

namespace {
struct SyntaxCase {
  const char* name;
  const char* text;
  const char* message;  // nullptr: the file loads
};

const SyntaxCase syntax_cases[] = {
    {"module without ports", "module m;\nendmodule\n", nullptr},
    {"empty port list", "module m ( ) ;\nendmodule\n", nullptr},
    {"port declared in header", "module m (input a);\nendmodule\n", "Expected: end of module ports ;"},
    {"not a module", "wire x;\n", "Expecting Verilog Module Definition."},
    {"line comment holding block start", "// a /* b\nmodule m;\nendmodule\n", "Error Parsing Comment - Expected */."},
    {"block end outside comment", "module m;\na */\nendmodule\n", "Error Parsing Comment - Expected /*."},
    {"characters after block end", "/* a */b\nmodule m;\nendmodule\n", "Extra Characters after Closing Comment */."},
    {"comments accepted",
     "/* multi\n line */ module m (a); // c\n input a;//c\n /* x */\nendmodule\n", nullptr},
    {"assign accepted", "module m (a, b);\ninput b; output a; assign a = b;\nendmodule\n", nullptr},
    {"assign split after keyword", "module m (a, b);\ninput b; output a;\nassign\na = b;\nendmodule\n",
     "Error Parsing Assignment (P15a)."},
    {"assign split before source", "module m (a, b);\ninput b; output a;\nassign a =\nb;\nendmodule\n",
     "Error Parsing Assignment (P15a)."},
    {"assign of a concatenation", "module m (a, b, c);\ninput b, c; output a;\nassign a = {b, c};\nendmodule\n",
     "Error Parsing Assignment (P15c)."},
    {"declarations accepted",
     "module m (a, b, c, d, e, f);\ninput [3:0] a, b;\ninput[3:0] c,d;\ninput e , f ;\nendmodule\n", nullptr},
    {"missing comma", "module m (a, b);\ninput [3:0] a b;\nendmodule\n",
     "Error Parsing Port Statement, missing comma separator (P17)."},
    {"missing semicolon after name", "module m (a, b);\ninput a\nb;\nendmodule\n",
     "Error Parsing Port Statement, missing semicolon (P16)."},
    {"missing semicolon after range", "module m (a);\ninput [3:0]\na;\nendmodule\n",
     "Error Parsing Port Statement, missing semicolon (P16)."},
    // A line is rewritten for the tokeniser when any '[' or ",." of it asks for it, not only its first.
    {"declaration after a bit select on a line",
     "module m (a, y);\ninput a; output y; wire [1:0] w;\nassign w[0] = a; wire[1:0] v;\n"
     "AND2 U1 (.A(a), .B(a),.Y(y));\nendmodule\n",
     nullptr},
    {"named instance", "module m (a, b, y);\ninput a, b; output y;\nAND2 U1 (.A(a), .B(b), .Y(y));\nendmodule\n",
     nullptr},
    {"instance over lines", "module m (a, b, y);\ninput a, b; output y;\nAND2 U1 (\n.A(a),\n .B(b),\n .Y(y)\n);\nendmodule\n",
     nullptr},
    {"mixed styles", "module m (a, b);\ninput a, b;\nAND2 U1 (.A(a), b);\nendmodule\n",
     "Error Parsing Instance Ports (P11)."},
    {"bracket mismatch", "module m (a);\ninput a;\nAND2 U1 (.A({a);\nendmodule\n",
     "Brackets Mismatch in Instance Ports (P10b)."},
    {"comment before instance name", "module m (a);\ninput a;\nINV // c\nU1 (.A(a));\nendmodule\n",
     "Expected ( character!"},
    {"stray semicolon", "module m (a, b);\ninput b; output a;\nassign a = b;;\nendmodule\n",
     "Unexpected Semicolon in Module Statement."},
    {"unknown cell", "module m (a);\ninput a;\nNAND9 U1 (.A(a));\nendmodule\n", "ERROR: Unknown Module/Library Cell"},
    {"module twice", "module m;\nendmodule\nmodule m;\nendmodule\n", "ERROR: Module is Declared Multiple Times."},
    {"port without direction", "module m (a, b);\ninput a;\nendmodule\n",
     "Not all Module Port directions are declared (P37)."},
    {"no endmodule", "module m (a);\ninput a;\n", "Expecting endmodule."},
    {"concatenation too narrow", "module m (a, b);\ninput a, b;\nMUX4 U1 (.D({a, b, a}), .S(a));\nendmodule\n",
     "Error Parsing Gatepin (P32)."},
    {"huge bus", "module m (a);\ninput [99999999:0] a;\nendmodule\n", "Bus Range Exceeds 1048576 Bits."},
    {"huge constant", "module m (a);\ninput a;\nMUX4 U1 (.D(999999999'b0), .S(a));\nendmodule\n",
     "ERROR: Invalid constant string"},
    {"multi-bit constant assign", "module m (a);\noutput a;\nassign a = 2'b10;\nendmodule\n",
     "Error Processing Assignment (P45f)."},
};
}  // namespace

TEST_F(VerilogReaderTest, SyntaxTable) {
  for (const auto& c : syntax_cases) {
    std::string out;
    const int rc = load(c.text, &out);
    if (c.message) {
      EXPECT_EQ(rc, -1) << c.name << "\n" << out;
      EXPECT_TRUE(contains(out, c.message)) << c.name << "\n" << out;
      EXPECT_TRUE(contains(out, "ERROR: VERILOG File Error!")) << c.name;
      // Nothing of a failed load stays in the step.
      EXPECT_FALSE(design[0].modules.built()) << c.name;
      EXPECT_FALSE(design[0].gatepins.built()) << c.name;
      EXPECT_EQ(verilogloaded[0], 0) << c.name;
    } else {
      EXPECT_EQ(rc, 0) << c.name << "\n" << out;
    }
    clear_verilog_designdata(0);
  }
}

TEST_F(VerilogReaderTest, LoadRefusedWhileTheStepHoldsADesign) {
  ASSERT_EQ(load("module m;\nendmodule\n"), 0);
  std::string out;
  EXPECT_EQ(load("module m;\nendmodule\n", &out), -1);
  EXPECT_TRUE(contains(out, "ERROR: VERILOG design data Exist in Memory!"));
  EXPECT_TRUE(design[0].modules.built());  // the loaded design is kept
}

TEST_F(VerilogReaderTest, NoLibraryAndMissingFile) {
  std::string out;
  int rc = 0;
  out = captured([&] { rc = load_verilog_netlist(dir_ + "/nonexistent.v", 0); });
  EXPECT_EQ(rc, -1);
  EXPECT_TRUE(contains(out, "ERROR: Unable to open VERILOG file"));
  library.clear();
  EXPECT_EQ(load("module m;\nendmodule\n", &out), -1);
  EXPECT_TRUE(contains(out, "ERROR: Syntax Error at Line 0: No LEF information loaded."));
}
