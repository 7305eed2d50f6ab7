// save_verilog: what it writes, that the written netlist loads back into the same tables,
// and that a write it cannot finish is an error.
#include "../../common/shared_data.h"
#include "design_session.h"
#include "../test_files.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "io/verilog_writer.h"
#include "netlist/design/design_state.h"
#include "netlist/tables/module_table.h"

namespace {

class VerilogWriter : public DesignSession {
 protected:
  // A scratch directory per test process: tests run side by side.
  std::string path(const std::string& name) const { return scratch_.file(name); }
  const ScratchDir scratch_;
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = path(name);
    std::ofstream(p) << text;
    return p;
  }
  // The lines of the three listings, sorted: the same records and connections whatever
  // their order.
  std::string connection_set() {
    std::string all = listing("list_gatepins") + listing("list_components");
    std::vector<std::string> lines;
    std::istringstream in(all);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (auto& l : lines) out += l + "\n";
    return out;
  }
  // Loads `source`, saves it, reloads the written file; expects the same tables.
  std::string round_trip(const std::string& source) {
    Result r = run("load_verilog " + source);
    EXPECT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
    const std::string before = connection_set();
    const std::string written = path("out.v");
    r = run("save_verilog " + written);
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    EXPECT_TRUE(contains(r.out, "INFO: Writing Verilog Netlist File: " + written));
    EXPECT_TRUE(contains(r.out, "INFO: Writing Verilog Netlist File Complete."));
    run("clear_design_data");
    r = run("load_verilog " + written);
    EXPECT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000) << "\n" << read_file(written).substr(0, 2000);
    EXPECT_TRUE(connection_set() == before) << source;
    run("clear_design_data");
    return read_file(written);
  }
};

TEST_F(VerilogWriter, SmallDesignsComeBackWithTheSameConnections) {
  round_trip(kDesignData + "tau2015/s27.v");
  round_trip(kDesignData + "tau2015/c17.v");
  const std::string hier = round_trip(kDesignData + "verilog/hier.v");
  // Children before parents, every module once, named connections.
  EXPECT_LT(hier.find("module leaf ("), hier.find("module mid ("));
  EXPECT_LT(hier.find("module mid ("), hier.find("module top ("));
  EXPECT_TRUE(contains(hier, "\t\tmid u_mid ( .a(a), .b(b), .c(c), .y(y) );"));
  EXPECT_TRUE(contains(hier, "\t\tNAND2_X1 g1 ( .A1(a), .A2(b), .ZN(y) );"));
}

// A port whose wires on both sides are special nets (128 gatepins or more): inside its module the
// special net is named after the port and does not list it, and the port refers to the special
// net outside. The written module still connects its cells to the port.
TEST_F(VerilogWriter, PortWiresThatAreSpecialNetsOnBothSides) {
  std::ostringstream v;
  v << "module sub (a, y);\n  input a;\n  output [129:0] y;\n";
  for (int i = 0; i < 130; ++i) v << "  INV_X1 s" << i << " (.A(a), .ZN(y[" << i << "]));\n";
  v << "endmodule\nmodule top (a, y, z);\n  input a;\n  output [129:0] y, z;\n  sub u (.a(a), .y(y));\n";
  for (int i = 0; i < 130; ++i) v << "  INV_X1 t" << i << " (.A(a), .ZN(z[" << i << "]));\n";
  v << "endmodule\n";
  const std::string text = round_trip(write("special_port.v", v.str()));
  for (const char* cell : {"INV_X1 s0 ( .A(a), ", "INV_X1 s129 ( .A(a), ", "INV_X1 t0 ( .A(a), "})
    EXPECT_TRUE(contains(text, cell)) << cell << "\n" << text.substr(0, 3000);
}

// The faults of the plain bus grouping and naming, each a case that used to lose or merge
// connections.
TEST_F(VerilogWriter, PortsBusesAndMadeUpNames) {
  const std::string src = write("src.v",
      "module sub (io, p, c);\n"
      "  inout io;\n  input [0:3] p;\n  output c;\n"
      "  AND2_X1 a (.A1(p[0]), .A2(p[3]), .ZN(c));\n  BUF_X1 b (.A(io), .Z());\nendmodule\n"
      "module quiet;\n  INV_X1 i (.A(1'b0), .ZN());\nendmodule\n"
      "module top (io, d, asc, neg, sngl_w_u1_ZN, z);\n"
      "  inout io;\n  input [3:0] d;\n  output [0:2] asc;\n  input [-1:-2] neg;\n  output sngl_w_u1_ZN, z;\n"
      "  wire w, v;\n"
      "  sub s (.io(io), .p(d), .c(w));\n  quiet q ();\n"
      "  INV_X1 u1 (.A(w), .ZN(v));\n  INV_X1 u2 (.A(v), .ZN(sngl_w_u1_ZN));\n"
      "  NAND2_X1 u3 (.A1(neg[-1]), .A2(neg[-2]), .ZN(z));\n"
      "  assign asc[0] = d[3];\n  assign asc[1] = 1'b1;\n  assign asc[2] = d[0];\nendmodule\n");
  const std::string out = round_trip(src);
  // inout stays inout, in the header of the module and of its instance.
  EXPECT_TRUE(contains(out, "\t\tinout io;")) << out;
  // An ascending bus keeps its range and its assigns, bit by bit from its first bit.
  EXPECT_TRUE(contains(out, "\t\toutput [0:2] asc;"));
  EXPECT_TRUE(contains(out, "\t\tassign asc[0] = d[3];"));
  EXPECT_TRUE(contains(out, "\t\tassign asc[2] = d[0];"));
  EXPECT_TRUE(contains(out, "\t\tassign asc[1] = "));
  EXPECT_TRUE(contains(out, "\t\tinput [0:3] p;"));
  // Negative bit numbers keep their sign.
  EXPECT_TRUE(contains(out, "\t\tinput [-1:-2] neg;"));
  EXPECT_TRUE(contains(out, ".A1(neg[-1])"));
  // A module without ports is written, and so is its instance.
  EXPECT_TRUE(contains(out, "module quiet ();"));
  EXPECT_TRUE(contains(out, "\t\tquiet q (  );"));
  // The made-up name of u1's output would be the port sngl_w_u1_ZN: it takes a suffix.
  EXPECT_TRUE(contains(out, "sngl_w_u1_ZN_1")) << out;
  EXPECT_TRUE(contains(out, "INV_X1 u2 ( .A(sngl_w_u1_ZN_1), .ZN(sngl_w_u1_ZN) );")) << out;
}

// Ports keep the module's declared order, a bus where its first bit stands: an instance that
// connects to the module by position depends on it.
TEST_F(VerilogWriter, PortsKeepTheirDeclaredOrder) {
  const std::string src = write("src.v",
      "module top (c, b, a, e);\n  input c, b, a;\n  input [1:0] e;\n  NAND2_X1 g (.A1(a), .A2(b), .ZN());\nendmodule\n");
  ASSERT_EQ(run("load_verilog " + src).status, TCL_OK);
  const auto ports = get_bussed_moduleports(design[0].topmodule, 0);
  std::vector<std::string> names;
  for (const auto& p : ports)
    names.push_back(p.name + (p.bus ? ":" + std::to_string(p.firstbit) + ":" + std::to_string(p.lastbit) : ""));
  EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a", "e:1:0"}));
  run("clear_design_data");
  const std::string s27 = round_trip(kDesignData + "tau2015/s27.v");
  EXPECT_TRUE(contains(s27, "module s27 (G1, G2, clk_net, reset_net, G3, G0, G17);")) << s27.substr(0, 300);
}

// The (component, pin) sets of the nets of a DEF file, whatever the nets are called.
std::multiset<std::set<std::string>> def_connections(const std::string& text) {
  std::multiset<std::set<std::string>> out;
  const size_t from = text.find("\nNETS "), to = text.find("\nEND NETS");
  if (from == std::string::npos || to == std::string::npos) return out;
  std::istringstream in(text.substr(from, to - from));
  std::string record;
  std::getline(in, record, ';');  // the NETS count
  while (std::getline(in, record, ';')) {
    std::set<std::string> pins;
    for (size_t open = record.find('('); open != std::string::npos; open = record.find('(', open + 1)) {
      std::istringstream pin(record.substr(open + 1, record.find(')', open) - open - 1));
      std::string a, b;
      pin >> a >> b;
      pins.insert(a + " " + b);
    }
    if (!pins.empty()) out.insert(pins);
  }
  return out;
}

// A netlist built from a DEF names its port bits in no particular order (the adder's a[1] ..
// a[127], then a[0]): every bus is declared over the bits it has, the file reads clean in an
// independent tool, and read back it has the DEF's connections.
TEST_F(VerilogWriter, NetlistOfADefDeclaresEveryBusOverItsBits) {
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  const std::string def = kDesignData + "def/adder_qflow.def";
  ASSERT_EQ(run("load_def " + def).status, TCL_OK);
  const std::string written = path("adder.v"), fromdef = path("fromdef.def"), fromv = path("fromv.def");
  ASSERT_EQ(run("save_verilog " + written).status, TCL_OK);
  ASSERT_EQ(run("save_def -nets " + fromdef).status, TCL_OK);
  const std::string v = read_file(written);
  EXPECT_TRUE(contains(v, "module adder (a, b, f, cOut);")) << v.substr(0, 300);
  EXPECT_TRUE(contains(v, "\t\tinput [127:0] a;")) << v.substr(0, 300);
  EXPECT_TRUE(contains(v, "\t\tinput [0:127] b;")) << v.substr(0, 300);
  EXPECT_TRUE(contains(v, "\t\toutput [0:127] f;")) << v.substr(0, 300);

  if (std::system("yosys -V > /dev/null 2>&1") == 0) {
    const std::string log = path("yosys.log");
    const std::string cmd = "yosys -p \"read_liberty -lib " + kDesignData + "osu/osu018_stdcells.lib; read_verilog " +
                            written + "; hierarchy -check -top adder; check -assert\" > " + log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(log);
    EXPECT_FALSE(contains(read_file(log), "Warning")) << read_file(log);
  }

  // Read back, with the DEF's placement applied (its pins, outside the rebuilt core, left out).
  run("clear_design_data");
  std::string placement = read_file(def);
  placement.erase(placement.find("\nPINS "), placement.find("END PINS") + 8 - placement.find("\nPINS "));
  const std::string placed = write("placement.def", placement);
  ASSERT_EQ(run("load_verilog " + written).status, TCL_OK);
  ASSERT_EQ(run("load_def " + placed).status, TCL_OK);
  ASSERT_EQ(run("save_def -nets " + fromv).status, TCL_OK);
  const auto expected = def_connections(read_file(fromdef));
  EXPECT_EQ(expected.size(), 966u);
  EXPECT_TRUE(def_connections(read_file(fromv)) == expected);
  run("clear_design_data");
}

// A net that keeps its name (a special net, from a DEF whose cells have escaped names) is
// declared as the one identifier it is: an escaped name ends at a blank, never at the comma of
// the declaration.
TEST_F(VerilogWriter, EscapedNetNamesAreDeclaredAsOneIdentifier) {
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + kDesignData + "osu/osu018_stdcells.lef").status, TCL_OK);
  const int sinks = 140;
  std::ostringstream def, net;
  def << "DESIGN esc ;\nUNITS DISTANCE MICRONS 1000 ;\nDIEAREA ( 0 0 ) ( 200000 200000 ) ;\nCOMPONENTS " << sinks + 1
      << " ;\n- \\d$0 INVX1 ;\n";
  net << "- \\d$0_net_Y ( \\d$0 Y )";
  for (int i = 0; i < sinks; ++i) {
    def << "- \\s$" << i << " INVX1 ;\n";
    net << " ( \\s$" << i << " A )";
  }
  def << "END COMPONENTS\nPINS 1 ;\n- a + NET a + DIRECTION INPUT ;\nEND PINS\nNETS 2 ;\n- a ( PIN a ) ( \\d$0 A ) ;\n"
      << net.str() << " ;\nEND NETS\nEND DESIGN\n";
  const Result loaded = run("load_def " + write("esc.def", def.str()));
  ASSERT_EQ(loaded.status, TCL_OK) << loaded.out.substr(0, 2000);
  const std::string written = path("esc.v");
  ASSERT_EQ(run("save_verilog " + written).status, TCL_OK);
  const std::string v = read_file(written);
  EXPECT_TRUE(contains(v, "\t\twire \\d$0_net_Y ;")) << v.substr(0, 600);
  run("clear_design_data");
  const Result back = run("load_verilog " + written);
  ASSERT_EQ(back.status, TCL_OK) << back.out.substr(0, 2000);
  // Read back, the driver and every sink are one net again.
  const DesignStep& d = design[0];
  hashref driver, sink;
  ASSERT_TRUE(d.gatepins.find("esc/\\d$0/Y", driver));
  ASSERT_TRUE(d.gatepins.find("esc/\\s$77/A", sink));
  const hashref special = d.gatepins[sink].specialnet;
  ASSERT_TRUE(!special.none() && d.specialnets.valid(special));
  std::set<hashref> members(d.specialnets[special].gatepins.begin(), d.specialnets[special].gatepins.end());
  EXPECT_EQ(members.size(), size_t(sinks + 1));
  EXPECT_TRUE(members.count(driver));
  run("clear_design_data");
}

TEST_F(VerilogWriter, RefusalsAndWritesThatFail) {
  Result r = run("save_verilog " + path("x.v"));
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!"));
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  r = run("save_verilog -file");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(result(), "<filename>"));
  EXPECT_EQ(run("save_verilog").status, TCL_ERROR);
  r = run("save_verilog /nonexistent/dir/x.v");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Unable to create file /nonexistent/dir/x.v, to Write Verilog Netlist."));
}

// A device that takes nothing: the netlist is not written whole, and no "Complete".
TEST_F(VerilogWriter, WriteToAFullDeviceFails) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  ASSERT_EQ(load("tau2015/s27.v").status, TCL_OK);
  const Result r = run("save_verilog " + full);
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: Unable to write the Verilog file " + full + ".")) << r.out;
  EXPECT_FALSE(contains(r.out, "Complete")) << r.out;
}

// The written file is plain Verilog: a simulator's parser takes it with the cell models.
TEST_F(VerilogWriter, OsuDesignsAreAcceptedByASimulatorParser) {
  const std::string osu = "/usr/share/qflow/tech/osu018/osu018_stdcells";
  if (!std::ifstream(osu + ".lef") || std::system("iverilog -V > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no OSU 0.18 um library or no iverilog (scripts/setup)";
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + osu + ".lef").status, TCL_OK);
  std::vector<std::string> files = {std::string(TALVO_SOURCE_DIR "/examples/adder_osu018.v")};
  const std::string data = shared_data_dir();
  for (const char* d : {"i2c", "voter", "arbiter", "multiplier", "sqrt", "mem_ctrl"})
    if (std::ifstream(data + "/epfl/" + d + "_osu018.v")) files.push_back(data + "/epfl/" + d + "_osu018.v");
  for (const auto& f : files) {
    round_trip(f);
    const std::string cmd = "iverilog -t null " + osu + ".v " + path("out.v") + " > /dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << f;
  }
}

// The netlist written after a load is the logic that was read, constants included: an
// independent tool proves the two equivalent. (The readers build the same tables: one each.)
TEST_F(VerilogWriter, WrittenNetlistIsEquivalentToTheOneRead) {
  const std::string osu = "/usr/share/qflow/tech/osu018/osu018_stdcells";
  if (!std::ifstream(osu + ".lef") || std::system("yosys -V > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "no OSU 0.18 um library or no yosys (scripts/setup)";
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + osu + ".lef").status, TCL_OK);
  struct Design {
    std::string file, top, reader;
  };
  std::vector<Design> designs = {{write("consts.v", R"(module sub (d, y);
  input [3:0] d;
  output y;
  wire n;
  NAND2X1 g1 (.A(d[3]), .B(d[2]), .Y(n));
  NAND2X1 g2 (.A(d[1]), .B(n), .Y(y));
endmodule
module consts (a, b, y, z, q, r);
  input a, b;
  output y, z;
  output [3:0] q;
  output r;
  wire s;
  NAND2X1 g1 (.A(a), .B(1'h1), .Y(y));
  AND2X2 g2 (.A('b1), .B(b), .Y(s));
  sub u (.d({2'd2, s, 1'b0}), .y(z));
  assign q = 4'hA;
  assign r = 1'h0;
endmodule
)"),
                                  "consts", "load_verilog_MT"}};
  const std::string i2c = shared_data_dir() + "/epfl/i2c_osu018.v";
  if (std::ifstream(i2c)) designs.push_back({i2c, "i2c", "load_verilog"});
  for (const auto& d : designs) {
    Result r = run(d.reader + " " + d.file);
    ASSERT_EQ(r.status, TCL_OK) << d.reader << " " << d.file << "\n" << r.out.substr(0, 3000);
    const std::string written = path("written.v");
    ASSERT_EQ(run("save_verilog " + written).status, TCL_OK);
    run("clear_design_data");
    const std::string log = path("yosys.log");
    // The original is flattened first, so that the written copies of its submodules (and
    // the cells, which flattening used up) can be read again.
    const std::string cmd = "yosys -q -p \"read_liberty " + osu + ".lib; read_verilog " + d.file + "; hierarchy -top " +
                            d.top + "; flatten; rename " + d.top + " gold; read_liberty -overwrite " + osu +
                            ".lib; read_verilog -overwrite " + written + "; rename " + d.top +
                            " gate; miter -equiv -flatten -make_assert gold gate miter; sat -verify -prove-asserts "
                            "miter\" > " + log + " 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << d.reader << " " << d.file << "\n" << read_file(log);
  }
}

// Another file instantiates the written module by position: the written port order must be
// the declared one, or the instance connects the wrong nets. An open pin stays written open.
TEST_F(VerilogWriter, PositionalInstancesOfTheWrittenModuleConnectAsBefore) {
  const std::string osu = kDesignData + "osu/osu018_stdcells";
  if (std::system("yosys -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no yosys (scripts/setup)";
  ASSERT_EQ(run("clear_design_data -lef").status, TCL_OK);
  ASSERT_EQ(run("load_lef " + osu + ".lef").status, TCL_OK);
  const std::string sub = write("sub.v",
      "module sub (b, a, y, z);\n  input b, a;\n  output y, z;\n  wire nb;\n"
      "  INVX1 g3 (.A(b), .Y(nb));\n  NAND2X1 g1 (.A(a), .B(nb), .Y(y));\n  INVX1 g2 (.A(a), .Y());\n"
      "  INVX1 g4 (.A(a), .Y(z));\nendmodule\n");
  const std::string wrap = write("wrap.v",
      "module wrap (p, q, r, s);\n  input p, q;\n  output r, s;\n  sub u (p, q, r, s);\nendmodule\n");
  ASSERT_EQ(run("load_verilog " + sub).status, TCL_OK);
  const std::string written = path("written.v");
  ASSERT_EQ(run("save_verilog " + written).status, TCL_OK);
  run("clear_design_data");
  const std::string v = read_file(written);
  EXPECT_TRUE(contains(v, "module sub (b, a, y, z);")) << v;
  EXPECT_TRUE(contains(v, "INVX1 g2 ( .A(a), .Y() );")) << v;
  // Supply pins the netlist does not connect are not written.
  EXPECT_FALSE(contains(v, "vdd")) << v;

  const std::string log = path("yosys.log");
  const std::string cmd = "yosys -q -p \"read_liberty " + osu + ".lib; read_verilog " + sub + " " + wrap +
                          "; hierarchy -top wrap; flatten; rename wrap gold; read_liberty -overwrite " + osu +
                          ".lib; read_verilog -overwrite " + written + " " + wrap +
                          "; rename wrap gate; miter -equiv -flatten -make_assert gold gate miter; sat -verify "
                          "-prove-asserts miter\" > " + log + " 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(log);
}

TEST_F(VerilogWriter, TauDesignsOfTheSharedData) {
  const std::string data = shared_data_dir();
  if (!std::ifstream(data + "/tau2015/aes_core/aes_core.v")) GTEST_SKIP() << "no shared design data at " << data;
  for (const char* d : {"aes_core", "ac97_ctrl"}) round_trip(data + "/tau2015/" + d + "/" + d + ".v");
}

}  // namespace
