// Netlist edits on a real netlist (the EPFL adder in OSU 0.18 um cells) keep its function:
// the edited netlist, written by save_verilog, simulates like the original file under
// iverilog on random vectors; with one TMR replica stuck at 0 the outputs still agree.
#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/verilog_reader.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "shell/command_registry.h"
#include "../command_session.h"
#include "../test_files.h"
#include "netlist_test_util.h"

namespace {

const std::string kData = TALVO_SOURCE_DIR "/tests/data/";
const char* const kCellModels = "/usr/share/qflow/tech/osu018/osu018_stdcells.v";

std::string escaped(const std::string& name) { return (name[0] == '\\' ? name : "\\" + name) + " "; }

class EditsSimulation : public CommandSession {
 protected:
  void SetUp() override {
    clear_design_and_library();
    CommandSession::SetUp();
    ASSERT_EQ(run("load_lef {" + kData + "osu/osu018_stdcells.lef}"), TCL_OK);
    ASSERT_EQ(run("load_lib {{" + kData + "osu/osu018_stdcells.lib}}"), TCL_OK);
    ASSERT_EQ(run("load_verilog " + std::string(TALVO_SOURCE_DIR "/examples/adder_osu018.v")), TCL_OK);
  }
  void TearDown() override {
    CommandSession::TearDown();
    clear_design_and_library();
  }
  int run(const std::string& script) {
    int status = TCL_OK;
    last_ = captured([&] { status = Tcl_Eval(interp_, script.c_str()); });
    return status;
  }
  hashref gatepin(const std::string& name) {
    hashref g;
    design[0].gatepins.find(name, g);
    return g;
  }

  // Simulates the original adder against the current netlist; the number of differing
  // vectors, or -1 when the simulation could not run. `stuck`: instances of the copy whose
  // output Y is held at 0.
  int mismatches(const std::vector<std::string>& stuck = {}) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    if (dir.empty() || run("save_verilog " + dir + "/dut.v") != TCL_OK) return -1;
    write_file(dir + "/gold.v", std::regex_replace(read_file(std::string(TALVO_SOURCE_DIR "/examples/adder_osu018.v")),
                                                   std::regex("module adder\\b"), "module adder_gold"));
    const DesignStep& d = design[0];
    const ModuleRec& top = d.modules[d.topmodule];
    std::ostringstream tb, gold, dut;
    int ni = 0, no = 0;
    for (const ModulePortEntry& p : top.ports) {
      const std::string sig = p.direction == PORT_INPUT ? "in[" + std::to_string(ni++) + "]" : "";
      const std::string o = p.direction == PORT_INPUT ? "" : std::to_string(no++);
      gold << (gold.tellp() > 0 ? ", " : "") << "." << escaped(p.name) << "(" << (o.empty() ? sig : "g[" + o + "]") << ")";
      dut << (dut.tellp() > 0 ? ", " : "") << "." << escaped(p.name) << "(" << (o.empty() ? sig : "t[" + o + "]") << ")";
    }
    tb << "module tb;\nreg [" << ni - 1 << ":0] in;\nwire [" << no - 1 << ":0] g, t;\n"
       << "adder_gold gold(" << gold.str() << ");\nadder dut(" << dut.str() << ");\n"
       << "integer i, k, bad;\ninitial begin\n";
    for (const std::string& n : stuck) tb << "  force dut." << escaped(n) << ".Y = 1'b0;\n";
    tb << "  bad = 0;\n  for (i = 0; i < 300; i = i + 1) begin\n"
       << "    for (k = 0; k < " << ni << "; k = k + 1) in[k] = $random;\n"
       << "    #1; if (g !== t) bad = bad + 1;\n  end\n  $display(\"MISMATCHES %0d\", bad);\n  $finish;\nend\nendmodule\n";
    {
      std::ofstream f(dir + "/tb.v");
      f << tb.str();
    }
    const std::string cmd = "iverilog -o " + dir + "/sim " + dir + "/tb.v " + dir + "/gold.v " + dir + "/dut.v " +
                            kCellModels + " > " + dir + "/log 2>&1 && vvp " + dir + "/sim > " + dir + "/out 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream out(dir + "/out");
    std::string line;
    while (std::getline(out, line))
      if (line.rfind("MISMATCHES ", 0) == 0) return std::atoi(line.c_str() + 11);
    return -1;
  }

  // Component outputs driving at least n component inputs.
  std::vector<hashref> outputs_with_loads(size_t n) {
    std::vector<hashref> found;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
      if (slot.rec.kind != (GATEPIN_COMPONENT | GATEPIN_OUTPUT) || slot.rec.cons.size() < n) return;
      for (hashref l : slot.rec.cons)
        if (design[0].gatepins[l].kind != GATEPIN_COMPONENT) return;
      found.push_back(g);
    });
    return found;
  }

  bool simulator_present() {
    return std::system("which iverilog > /dev/null 2>&1") == 0 && std::ifstream(kCellModels).good();
  }

  std::string last_;
};

TEST_F(EditsSimulation, EditedNetlistSimulatesLikeTheOriginal) {
  if (!simulator_present()) GTEST_SKIP() << "iverilog or the OSU 0.18 cell models are missing";
  ASSERT_EQ(mismatches(), 0) << "the written netlist itself must match";

  // Complete fanout, one load, a subset of loads, and a removal of a buffer.
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from adder/_0584_/Y"), TCL_OK) << last_;
  ASSERT_EQ(run("eco_insert_buffer BUFX4 -from adder/_0588_/Y -to {adder/_0588_/Y}"), TCL_ERROR);
  const std::vector<hashref> outs = outputs_with_loads(3);
  ASSERT_GE(outs.size(), 2u);
  const auto loads = design[0].gatepins[outs[0]].cons.items;
  const std::string from = design[0].gatepins.name(outs[0]);
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from " + from + " -to {" + design[0].gatepins.name(loads[0]) + "}"), TCL_OK)
      << last_;
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from " + from + " -to {" + design[0].gatepins.name(loads[1]) + " " +
                design[0].gatepins.name(loads[2]) + "}"),
            TCL_OK)
      << last_;
  ASSERT_EQ(run("remove_buffer adder/Vuruzavuvudar_BUF_ALLF_0"), TCL_OK) << last_;
  EXPECT_EQ(mismatches(), 0);

  // A replica that takes over one load, and a swap of a NAND's symmetric inputs.
  const hashref y2 = gatepin("adder/_0588_/Y");
  const auto loads2 = design[0].gatepins[y2].cons.items;
  ASSERT_GE(loads2.size(), 1u);
  ASSERT_EQ(run("eco_replicate_component -component adder/_0588_ -successors {{" + design[0].gatepins.name(loads2[0]) +
                "}}"),
            TCL_OK)
      << last_;
  ASSERT_EQ(run("eco_swap_component_pins adder/_0584_/A adder/_0584_/B"), TCL_OK) << last_;
  EXPECT_EQ(mismatches(), 0);

  // Triple-modular redundancy: equal outputs, also with the first replica stuck at 0.
  const std::string tmrkey = design[0].gatepins.name(outs[1]).substr(0, design[0].gatepins.name(outs[1]).rfind('/'));
  std::string base = tmrkey;
  for (char& ch : base)
    if (ch == '/') ch = '_';
  ASSERT_EQ(run("eco_tmr_component " + tmrkey), TCL_OK) << last_;
  ASSERT_FALSE(gatepin("adder/" + base + "_tmr_replica_1/Y").none());
  EXPECT_EQ(mismatches(), 0);
  EXPECT_EQ(mismatches({base + "_tmr_replica_1"}), 0);
  // The same fault on the final voter shows: the check does see a stuck output.
  EXPECT_GT(mismatches({base + "_tmr_voter_nand3_0"}), 0);
}

}  // namespace
