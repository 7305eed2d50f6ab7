#include "timing/interconnect/spef_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "interconnect_session.h"
#include "io/verilog_reader.h"
#include "shell/shell_state.h"
#include "timing/interconnect/rc_net.h"
#include "../../../common/shared_data.h"
#include "../../test_files.h"

namespace {

struct SpefCounts {
  size_t nets = 0, nodes = 0, capacitors = 0, resistors = 0;
  bool operator==(const SpefCounts& o) const {
    return nets == o.nets && nodes == o.nodes && capacitors == o.capacitors && resistors == o.resistors;
  }
};

std::ostream& operator<<(std::ostream& os, const SpefCounts& c) {
  return os << c.nets << " nets, " << c.nodes << " nodes, " << c.capacitors << " capacitors, " << c.resistors
            << " resistors";
}

// An independent count of a SPEF file, line by line: the nets, and per net the distinct
// terminals named by its capacitors (the first one of a coupling capacitor) and resistors.
SpefCounts count_spef_text(const std::string& path) {
  std::istringstream in(read_file(path));
  SpefCounts c;
  std::string line, section;
  std::set<std::string> names;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> t;
    for (std::string w; words >> w;) t.push_back(w);
    if (t.empty()) continue;
    if (t[0] == "*D_NET") {
      ++c.nets;
      names.clear();
      section.clear();
    } else if (t[0] == "*CONN" || t[0] == "*CAP" || t[0] == "*RES") {
      section = t[0];
    } else if (t[0] == "*END") {
      c.nodes += names.size();
      section.clear();
    } else if (section == "*CAP" && t.size() >= 3) {
      ++c.capacitors;
      names.insert(t[1]);
    } else if (section == "*RES" && t.size() >= 4) {
      ++c.resistors;
      names.insert(t[1]);
      names.insert(t[2]);
    }
  }
  return c;
}

SpefCounts count_rcnets(int analysis, int step) {
  SpefCounts c;
  rcnets(analysis, step).for_each([&](hashref, const spefnet_record& net) {
    ++c.nets;
    c.nodes += size_t(net.nodecount());
    c.capacitors += size_t(net.capcount());
    c.resistors += size_t(net.rescount());
  });
  return c;
}

// Nets whose driver node is the driver gatepin's own node.
size_t nets_with_driver_node(int step) {
  size_t n = 0;
  rcnets(RCNET_LONGEST, step).for_each([&](hashref driver, const spefnet_record& net) {
    if (net.nodecount() > 0 && design[step].gatepins.name(driver) == net.nodename(net.drivernode)) ++n;
  });
  return n;
}

// Every net of the setup analysis as text, by driver name.
std::string snapshot(int step) {
  std::map<std::string, std::string> nets;
  rcnets(RCNET_LONGEST, step).for_each([&](hashref driver, const spefnet_record& net) {
    std::ostringstream o;
    o << "driver node " << net.drivernode << "\n";
    for (int i = 0; i < net.nodecount(); ++i) o << net.nodename(i) << " " << net.nodes[size_t(i)].gatepin.bucket << "\n";
    for (const auto& c : net.capacitors) o << "C " << c.nodeA << " " << c.value << "\n";
    for (const auto& r : net.resistors) o << "R " << r.nodeA << " " << r.nodeB << " " << r.value << "\n";
    nets[design[step].gatepins.name(driver)] = o.str();
  });
  std::string all;
  for (const auto& kv : nets) all += kv.first + ":\n" + kv.second;
  return all;
}

class SpefReader : public InterconnectSession {
 protected:
  void SetUp() override {
    InterconnectSession::SetUp();
    clear_spef_data(0);
  }
  void TearDown() override {
    clear_spef_data(0);
    InterconnectSession::TearDown();
  }
  // Writes a SPEF text with the c17 header and loads it.
  Result load_text(const std::string& body, const std::string& options = "-longest") {
    const std::string path = dir.file("t.spef");
    write_file(path, body);
    return run("load_spef " + options + " " + path);
  }
  const spefnet_record* net_of(const std::string& driver, int analysis = RCNET_LONGEST) {
    return get_gatepin_spefnet(analysis, gatepin(driver), 0);
  }
  ScratchDir dir;
};

const char* const kHeader =
    "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"c17\"\n*DESIGN_FLOW \"NETLIST_TYPE_VERILOG\"\n*DIVIDER /\n*DELIMITER :\n"
    "*BUS_DELIMITER [ ]\n*T_UNIT 1 PS\n*C_UNIT 1 FF\n*R_UNIT 1 KOHM\n*L_UNIT 1 UH\n";

TEST_F(SpefReader, C17CountsAndDrivers) {
  const std::string path = kTauData + "c17.spef";
  const Result r = run("load_spef -longest " + path);
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "Parsing SPEF file: " + path)) << r.out;
  EXPECT_TRUE(contains(r.out, "SPEF In Complete.")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Loading SPEF Complete.")) << r.out;
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0), count_spef_text(path));
  EXPECT_EQ(nets_with_driver_node(0), 11u);
  EXPECT_EQ(spefloaded[0], 1);

  // net_1: FF and KOHM: values to pF and kOhm.
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->nodecount(), 14);
  EXPECT_STREQ(net->nodename(net->drivernode), "c17/inst_0/ZN");
  EXPECT_DOUBLE_EQ(net->capacitors[0].value, 0.0141e-3);
  EXPECT_DOUBLE_EQ(net->resistors[0].value, 0.0021);
  const int receiver = net->find_node("c17/inst_2/A2");
  ASSERT_GE(receiver, 0);
  EXPECT_EQ(net->nodes[size_t(receiver)].gatepin, gatepin("c17/inst_2/A2"));
  // A top-level output port is a bound node of its driver's net.
  const spefnet_record* out = net_of("c17/inst_4/ZN");
  ASSERT_NE(out, nullptr);
  const int port = out->find_node("c17/nx23");
  ASSERT_GE(port, 0);
  EXPECT_EQ(out->nodes[size_t(port)].gatepin, gatepin("c17/nx23"));
  // A top-level input port drives its net.
  EXPECT_NE(net_of("c17/nx3"), nullptr);

  // A second load is refused until the data are cleared.
  const Result again = run("load_spef -longest " + path);
  EXPECT_EQ(again.status, TCL_ERROR);
  EXPECT_TRUE(contains(again.out, "ERROR: SPEF design data Exist in Memory!")) << again.out;
  EXPECT_EQ(run("clear_spef_data").status, TCL_OK);
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0).nets, 0u);
  EXPECT_EQ(spefloaded[0], 0);
  EXPECT_EQ(run("read_spef -shortest -errors " + path).status, TCL_OK);
  EXPECT_EQ(count_rcnets(RCNET_SHORTEST, 0), count_spef_text(path));
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0).nets, 0u);
  EXPECT_EQ(run("clear_spef_data x").status, TCL_ERROR);
}

// The standard's forms that extracted SPEF uses: inductance in UH, exponents of either case
// with or without a sign, bidirectional pins (receivers, one warning per net).
TEST_F(SpefReader, StandardForms) {
  const Result r = load_text(std::string(kHeader) +
                             "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*I inst_2:A2 B\n*I inst_3:A2 B\n"
                             "*CAP\n1 inst_0:ZN 1.5E-3\n2 inst_2:A2 5e3\n3 net_1:1 2E+1\n4 inst_3:A2 .5\n"
                             "*RES\n1 inst_0:ZN net_1:1 1e-1\n2 net_1:1 inst_2:A2 +2.5\n3 net_1:1 inst_3:A2 3\n"
                             "*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Line: 14, SPEF Net net_1 has a Bidirectional Pin inst_2:A2, read as a Receiver."))
      << r.out;
  EXPECT_FALSE(contains(r.out, "Pin inst_3:A2")) << r.out;
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  const double caps[] = {1.5e-3, 5e3, 2e1, 0.5};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(net->capacitors[size_t(i)].value, caps[i] * 1e-3) << i;
  EXPECT_DOUBLE_EQ(net->resistors[0].value, 0.1);
  EXPECT_DOUBLE_EQ(net->resistors[1].value, 2.5);
  EXPECT_EQ(net->nodes[size_t(net->find_node("c17/inst_2/A2"))].gatepin, gatepin("c17/inst_2/A2"));
}

// Names of any length are read whole: an internal node and a *D_NET name of 100,000 characters.
TEST_F(SpefReader, LongNamesAreReadWhole) {
  const std::string node = "net_1:1" + std::string(100000, 'x');
  const std::string netname = "net_" + std::string(100000, 'y');
  const Result r = load_text(std::string(kHeader) + "*D_NET " + netname + " 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 " +
                             node + " 1\n*RES\n1 inst_0:ZN " + node + " 1\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out.substr(0, 2000);
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->nodecount(), 2);
  EXPECT_EQ(std::string(net->nodename(net->capacitors[0].nodeA)), node);
  EXPECT_EQ(net->find_node(node), net->capacitors[0].nodeA);
}

TEST_F(SpefReader, UnitsScaleValues) {
  struct Case {
    const char* units;
    double cap, res;  // what 1 in the file becomes: pF, kOhm
  } cases[] = {
      {"*C_UNIT 1 FF\n*R_UNIT 1 OHM\n", 0.001, 0.001},  {"*C_UNIT 1 PF\n*R_UNIT 1 KOHM\n", 1.0, 1.0},
      {"*C_UNIT 1 NF\n*R_UNIT 1 KOHM\n", 1000.0, 1.0},  {"*C_UNIT 10 FF\n*R_UNIT 100 OHM\n", 0.01, 0.1},
      {"*C_UNIT 1 AF\n", 1e-6, 0.001},
      // Inductance is not used; the standard's three units are read.
      {"*L_UNIT 1 HENRY\n", 1.0, 0.001},  {"*L_UNIT 1 MH\n", 1.0, 0.001},  {"*L_UNIT 1 UH\n", 1.0, 0.001},
  };
  for (const Case& c : cases) {
    clear_spef_data(0);
    const Result r = load_text(std::string(c.units) +
                               "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN 1\n*RES\n"
                               "1 inst_0:ZN inst_2:A2 1\n*END\n");
    ASSERT_EQ(r.status, TCL_OK) << c.units << r.out;
    const spefnet_record* net = net_of("c17/inst_0/ZN");
    ASSERT_NE(net, nullptr);
    EXPECT_DOUBLE_EQ(net->capacitors[0].value, c.cap) << c.units;
    EXPECT_DOUBLE_EQ(net->resistors[0].value, c.res) << c.units;
  }
}

TEST_F(SpefReader, CouplingCapacitorGoesToGroundDoubled) {
  const Result r = load_text(std::string(kHeader) +
                             "*C_UNIT 1 PF\n*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n"
                             "1 net_1:1 net_3:1 0.004\n*RES\n1 inst_0:ZN net_1:1 1\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: SPEF contains Coupling Capacitors. All secondary Capacitor nodes will be ignored!"))
      << r.out;
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->nodecount(), 2);
  EXPECT_EQ(net->find_node("net_3:1"), -1);
  EXPECT_DOUBLE_EQ(net->capacitors[0].value, 0.008);
  EXPECT_EQ(ignoredcouplingcapacitorswarning, 1);
  clear_spef_data(0);
  EXPECT_EQ(ignoredcouplingcapacitorswarning, 0);
}

// A name map with a gap warns once and resolves the references it has.
TEST_F(SpefReader, NameMapWithAGapAndOutOfOrder) {
  const Result r = load_text(std::string(kHeader) +
                             "*NAME_MAP\n*1 inst_0\n*2 net_1\n*5 inst_2\n*4 inst_3\n"
                             "*D_NET *2 1.0\n*CONN\n*I *1:ZN O\n*I *5:A2 I\n*CAP\n1 *1:ZN 1\n2 *2:1 1\n3 *5:A2 1\n"
                             "*RES\n1 *1:ZN *2:1 1\n2 *2:1 *5:A2 1\n3 *2:1 *4:A2 1\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Line: 14, Expected Name Map Node 3, but Name Map Node is 5 > 3!")) << r.out;
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->nodecount(), 4);
  EXPECT_GE(net->find_node("net_1:1"), 0);
  EXPECT_GE(net->find_node("c17/inst_3/A2"), 0);
  EXPECT_STREQ(net->nodename(net->drivernode), "c17/inst_0/ZN");
}

// The s27 file writes its name map in descending order.
TEST_F(SpefReader, S27WithItsNameMap) {
  clear_verilog_designdata(0);
  ASSERT_EQ(run("load_verilog " + kTauData + "s27.v").status, TCL_OK);
  const std::string path = kTauData + "s27.spef";
  const Result r = run("load_spef -longest " + path);
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0), count_spef_text(path));
  EXPECT_EQ(nets_with_driver_node(0), count_spef_text(path).nets);
  clear_spef_data(0);
  clear_verilog_designdata(0);
  ASSERT_EQ(run("load_verilog " + kTauData + "c17.v").status, TCL_OK);
}

// A net named by an index whose name is no gatepin gets its driver from *CONN; a net first
// driven by its output port is taken over by the component pin.
TEST_F(SpefReader, DriverDesignation) {
  const Result r = load_text(std::string(kHeader) +
                             "*NAME_MAP\n*1 nx23\n*2 net_1\n"
                             "*D_NET *2 1.0\n*CONN\n*I inst_2:A2 I\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN 1\n*END\n"
                             "*D_NET *1 1.0\n*CONN\n*P nx23 O\n*I inst_4:ZN O\n*CAP\n1 *1 1\n2 inst_4:ZN 1\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_NE(net_of("c17/inst_0/ZN"), nullptr);
  EXPECT_TRUE(contains(r.out, "DEBUG: Line: 24, SPEF Driver Gatepin c17/nx23, replaced by Component Driver Gatepin "
                              "c17/inst_4/ZN."))
      << r.out;
  const spefnet_record* net = net_of("c17/inst_4/ZN");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->nodecount(), 2);
  EXPECT_STREQ(net->nodename(net->drivernode), "c17/inst_4/ZN");
  EXPECT_EQ(net_of("c17/nx23"), nullptr);
}

// A driver described twice keeps its second description, every capacitor with its own node.
TEST_F(SpefReader, RepeatedDriverReplacesItsNet) {
  const Result r = load_text(std::string(kHeader) +
                             "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN 1\n2 net_1:1 2\n*END\n"
                             "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 net_1:7 3\n2 inst_0:ZN 4\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: Line: 18, SPEF Driver Gatepin c17/inst_0/ZN already holds an RC Net, replaced."))
      << r.out;
  const spefnet_record* net = net_of("c17/inst_0/ZN");
  ASSERT_NE(net, nullptr);
  ASSERT_EQ(net->nodecount(), 2);
  EXPECT_STREQ(net->nodename(net->capacitors[0].nodeA), "net_1:7");
  EXPECT_STREQ(net->nodename(net->capacitors[1].nodeA), "c17/inst_0/ZN");
  EXPECT_EQ(net->drivernode, 1);

  // A net made before the load (a star net) gives way to the file's, with the same warning.
  clear_spef_data(0);
  spefnet_record* star = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_1/ZN"), &star, 0, 0), 1);
  const Result c17 = run("load_spef " + kTauData + "c17.spef");
  ASSERT_EQ(c17.status, TCL_OK) << c17.out;
  EXPECT_TRUE(contains(c17.out, "WARNING: SPEF Driver Gatepin c17/inst_1/ZN already holds an RC Net, replaced.")) << c17.out;
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0), count_spef_text(kTauData + "c17.spef"));
}

TEST_F(SpefReader, EntriesWithoutADriverAreSkipped) {
  const Result r = load_text(std::string(kHeader) +
                             "*D_NET net_9 1.0\n*CONN\n*I inst_2:A2 I\n*CAP\n1 net_9:1 1\n*RES\n1 net_9:1 inst_2:A2 1\n*END\n");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: NO SPEF Driver Declared, for SPEF Capacitor statement at Line 15")) << r.out;
  EXPECT_TRUE(contains(r.out, "WARNING: NO SPEF Driver Declared, for SPEF Resistor statement at Line 17")) << r.out;
  EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0).nets, 0u);
}

// Bad files: each is an error, the load fails, and what was there before is left as it was.
TEST_F(SpefReader, BadFilesLoadNothing) {
  const std::string longname(100000, 'x');
  const std::string net = "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN 1\n*END\n";
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  } cases[] = {
      {"empty file", "", "the file is empty"},
      {"blank file", "\n  \n// only a comment\n", "the file is empty"},
      {"capacitance unit without prefix", "*C_UNIT 1 F\n" + net, "Token: F, Line: 1"},
      {"capacitance unit 0", "*C_UNIT 0 PF\n" + net, "syntax error, expecting a unit above 0 Token: 0, Line: 1"},
      {"negative capacitance unit", "*C_UNIT -1 FF\n" + net, "expecting a unit above 0 Token: -1, Line: 1"},
      {"resistance unit 0", "*R_UNIT 0.0 OHM\n" + net, "expecting a unit above 0 Token: 0.0, Line: 1"},
      {"negative time unit", "*T_UNIT -1 NS\n" + net, "expecting a unit above 0 Token: -1, Line: 1"},
      {"capacitance unit beyond a double", "*C_UNIT 1e400 FF\n" + net, "expecting a number Token: 1e400, Line: 1"},
      {"name map going back to a mapped index", "*NAME_MAP\n*1 a\n*2 b\n*2 c\n" + net,
       "ERROR: Line: 4, Expected Name Map Node 3, but Name Map Node is 2!"},
      {"name map entry that is a number", "*NAME_MAP\n*1 123\n", "expecting a name"},
      {"truncated in a net", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN",
       "Token: end of file"},
      {"truncated before *END", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 inst_0:ZN 1\n",
       "Token: end of file"},
      {"unterminated quote", "*DESIGN \"c17\n", "expecting a quoted text"},
      {"long driver name", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I " + longname + ":ZN O\n*END\n",
       "SPEF Driver Gatepin " + longname + "/ZN NOT Found!"},
      {"long terminal name", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*CAP\n1 " + longname +
                                 ":A 1\n*END\n",
       "ERROR: Capacitor Positive Terminal Gatepin " + longname + "/A NOT Found!"},
      {"unknown resistor terminal", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*RES\n"
                                                          "1 inst_0:ZN nowhere 1\n*END\n",
       "ERROR: Resistor Negative Terminal Gatepin nowhere NOT Found!"},
      {"starred net name that is no index", "*D_NET *abc 1.0\n*END\n", "expecting a name map index"},
      {"unknown statement", "*FOO 1\n", "expecting a SPEF statement"},
      {"inductance unit", "*L_UNIT 1 KH\n", "expecting HENRY, MH or UH"},
      {"direction", std::string(kHeader) + "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN X\n*END\n",
       "expecting a direction I, O or B"},
  };
  // Something loaded before: a star net, and a good file of an earlier call in the hold analysis.
  spefnet_record* star = nullptr;
  ASSERT_EQ(create_gatepin_spefnet(RCNET_LONGEST, gatepin("c17/inst_1/ZN"), &star, 0, 0), 1);
  ASSERT_EQ(run("load_spef -shortest " + kTauData + "c17.spef").status, TCL_OK);
  const SpefCounts hold = count_rcnets(RCNET_SHORTEST, 0);
  spefloaded[0] = 0;  // allow the next loads
  for (const Case& c : cases) {
    const Result r = load_text(c.text);
    EXPECT_EQ(r.status, TCL_ERROR) << c.what;
    EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out.substr(0, 2000);
    EXPECT_TRUE(contains(r.out, "ERROR: Syntax Error(s) Encountered during SPEF Parsing.")) << c.what;
    EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0).nets, 1u) << c.what;
    EXPECT_EQ(net_of("c17/inst_1/ZN"), star) << c.what;
    EXPECT_EQ(count_rcnets(RCNET_SHORTEST, 0), hold) << c.what;
    EXPECT_EQ(spefloaded[0], 0) << c.what;
  }
  // A second file that fails takes the first file's nets with it.
  write_file(dir.file("good.spef"), std::string(kHeader) + net);
  write_file(dir.file("bad.spef"), "*C_UNIT 1 F\n");
  const Result two = run("load_spef {" + dir.file("good.spef") + " " + dir.file("bad.spef") + "}");
  EXPECT_EQ(two.status, TCL_ERROR);
  EXPECT_EQ(net_of("c17/inst_0/ZN"), nullptr);
  const Result missing = run("load_spef " + dir.file("missing.spef"));
  EXPECT_EQ(missing.status, TCL_ERROR);
  EXPECT_TRUE(contains(missing.out, "ERROR: Unable to Open File")) << missing.out;
}

// A file read in many small parts on several threads gives the nets and the console lines of
// one reader reading it whole; so does a file whose later part has a statement other than a net.
TEST_F(SpefReader, PartsOnThreadsReadAsOne) {
  const std::string c17 = read_file(kTauData + "c17.spef");
  const std::string nets = c17.substr(c17.find("*D_NET"));
  const std::string extra =
      "*D_NET net_9 1.0\n*CONN\n*I inst_2:A2 I\n*CAP\n1 net_9:1 1\n*END\n"
      "*D_NET net_1 1.0\n*CONN\n*I inst_0:ZN O\n*I inst_2:A2 B\n*CAP\n1 inst_0:ZN 1\n*END\n";
  struct Case {
    const char* what;
    std::string text;
    int status;
  } cases[] = {
      {"nets only", c17 + extra + nets, TCL_OK},
      {"a name map after the nets", c17 + "*NAME_MAP\n*1 inst_0\n" + extra + nets, TCL_OK},
      {"an error in a late part", c17 + extra + nets + "*D_NET x 1\n*CONN\n*I nowhere:Z O\n*END\n" + nets, TCL_ERROR},
  };
  const size_t savedpart = spefreadpartsize;
  const int savedthreads = maxthreads;
  for (const Case& c : cases) {
    std::string out[2], nets_read[2];
    for (int run = 0; run < 2; ++run) {
      clear_spef_data(0);
      spefreadpartsize = run == 0 ? (size_t(1) << 30) : 300;
      maxthreads = run == 0 ? 1 : 4;
      const Result r = load_text(c.text);
      EXPECT_EQ(r.status, c.status) << c.what;
      out[run] = r.out;
      nets_read[run] = snapshot(0);
    }
    EXPECT_EQ(out[0], out[1]) << c.what;
    EXPECT_EQ(nets_read[0], nets_read[1]) << c.what;
    EXPECT_TRUE(contains(out[0], "already holds an RC Net, replaced.")) << c.what;
  }
  spefreadpartsize = savedpart;
  maxthreads = savedthreads;
}

TEST_F(SpefReader, CommandChecks) {
  EXPECT_EQ(run("load_spef").status, TCL_ERROR);
  EXPECT_EQ(run("load_spef -longest -shortest -errors a b").status, TCL_ERROR);
  EXPECT_EQ(run("load_spef -longest -shortest").status, TCL_ERROR);
  clear_verilog_designdata(0);
  const Result r = run("load_spef " + kTauData + "c17.spef");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Design Information Loaded For the Current Flow Step.")) << r.out;
  ASSERT_EQ(run("load_verilog " + kTauData + "c17.v").status, TCL_OK);
}

// Every SPEF of the TAU 2015 designs loads, with the counts of an independent count.
TEST_F(SpefReader, TauDesigns) {
  const std::string tau = shared_data_dir() + "/tau2015/";
  if (!file_exists(tau + "c7552/c7552.spef")) GTEST_SKIP() << "no shared TAU 2015 data";
  struct Design {
    const char* name;
    bool ownlibrary;  // its own cell library, not c17's
  } designs[] = {{"c17", false},   {"c432", false},  {"c1355", false}, {"c6288", false},  {"c7552", false},
                 {"s27", false},   {"s1196", false}, {"s1494", false}, {"simple", true}, {"usb_phy_ispd", true}};
  for (const Design& d : designs) {
    const std::string base = tau + d.name + "/" + d.name;
    if (d.ownlibrary) {
      clear_design_and_library();
      ASSERT_EQ(run("load_lib {{" + base + "_Late.lib}}").status, TCL_OK) << d.name;
    } else {
      clear_verilog_designdata(0);
    }
    ASSERT_EQ(run("load_verilog " + base + ".v").status, TCL_OK) << d.name;
    const Result r = run("load_spef " + base + ".spef");
    ASSERT_EQ(r.status, TCL_OK) << d.name << "\n" << r.out.substr(0, 3000);
    const SpefCounts expected = count_spef_text(base + ".spef");
    EXPECT_EQ(count_rcnets(RCNET_LONGEST, 0), expected) << d.name;
    EXPECT_EQ(nets_with_driver_node(0), expected.nets) << d.name;
    clear_spef_data(0);
  }
  // Back to the suite's design.
  clear_design_and_library();
  SetUpTestSuite();
}

}  // namespace
