// The constraint commands: the TAU 2015 constraint scripts are accepted line by line and leave
// exactly the records their lines ask for; the refusals print their texts; and the sound
// behaviour where a plain reading of the commands goes wrong (every annotated pin queued, edge
// lists of set_false_path recorded, hold listings, top-module prefixes, refused clocks).
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../../common/shared_data.h"
#include "../graph/timing_session.h"
#include "timing/graph/case_analysis.h"
#include "timing/graph/clocks.h"
#include "timing/graph/false_paths.h"
#include "timing/graph/sdc_records.h"
#include "timing/graph/timing_tables.h"
#include "timing/interconnect/wire_estimates.h"
#include "timing/library/timing_library.h"

namespace {

class ConstraintCommands : public TimingSession {
 protected:
  void TearDown() override {
    clear_case_analysis();
    TimingSession::TearDown();
  }
  // s27 (two flip-flops) with its Late library, both from tests/data.
  void load_s27() {
    ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
    ASSERT_TRUE(load_design("tau2015/s27.v"));
  }
};

// What one side of one pin must hold after a constraint script (times in ns, loads in pF).
struct expected_pin {
  double rise_arrival = 0, fall_arrival = 0, rise_slew = 0, fall_slew = 0;
  int flag = 0;
  bool sdc = false;
  double pin_load = 0, rise_output_delay = 0, fall_output_delay = 0;
  int rise_clock = -1, fall_clock = -1;
};

// The records a TAU constraint script or SDC file asks for, read from the file independently of
// the commands: the port list is "[get_ports {name}]" or "[get_ports name]" wherever it stands,
// the value the first number, in ps and fF.
struct expected_records {
  std::map<std::string, expected_pin> side[2];  // setup, hold; keyed by the port name
  std::string clockport, clockname;
  double period = 0;
};

expected_records read_constraints(const std::string& file) {
  expected_records e;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    std::istringstream ws(line);
    std::vector<std::string> w;
    for (std::string s; ws >> s;) w.push_back(s);
    if (w.empty()) continue;
    std::string port;
    if (const size_t at = line.find("get_ports "); at != std::string::npos) {
      port = line.substr(at + 10, line.find(']', at) - at - 10);
      if (!port.empty() && port.front() == '{') port = port.substr(1, port.size() - 2);
    }
    auto after = [&](const char* sw) {
      for (size_t i = 1; i + 1 < w.size(); ++i)
        if (w[i] == sw) return w[i + 1];
      return std::string();
    };
    if (w[0] == "create_clock") {
      e.clockport = port.empty() ? w[1] : port;
      e.period = std::stod(after("-period")) * 1e-3;
      e.clockname = after("-name");
      continue;
    }
    double v = 0;
    for (size_t i = 1; i < w.size(); ++i) {
      const char c = w[i][0] == '-' && w[i].size() > 1 ? w[i][1] : w[i][0];
      if (std::isdigit(static_cast<unsigned char>(c))) {
        v = std::stod(w[i]) * 1e-3;
        break;
      }
    }
    const bool rise = contains(line, "-rise") || !contains(line, "-fall");
    const bool fall = contains(line, "-fall") || !contains(line, "-rise");
    for (int s = 0; s < 2; ++s) {
      if (contains(line, s == 0 ? "-min" : "-max")) continue;
      if (port == e.clockport && w[0] != "set_load" && w[0] != "set_output_delay") continue;
      expected_pin& p = e.side[s][port];
      if (w[0] == "set_input_delay") {
        if (rise) p.rise_arrival = v, p.flag |= 1;
        if (fall) p.fall_arrival = v, p.flag |= 2;
        p.sdc = true;
      } else if (w[0] == "set_input_transition") {
        if (rise) p.rise_slew = v;
        if (fall) p.fall_slew = v;
        p.sdc = true;
      } else if (w[0] == "set_output_delay") {
        const double sign = s == 0 ? 1.0 : -1.0;
        if (rise) p.rise_output_delay = sign * v, p.flag |= 1, p.rise_clock = 0;
        if (fall) p.fall_output_delay = sign * v, p.flag |= 2, p.fall_clock = 0;
        p.sdc = true;
      } else if (w[0] == "set_load") {
        p.pin_load = v;
        p.sdc = true;
      }
    }
  }
  return e;
}

class TauConstraintScripts : public ConstraintCommands, public ::testing::WithParamInterface<const char*> {};

TEST_P(TauConstraintScripts, EveryLineAcceptedAndRecordsAsWritten) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top;
  if (!file_exists(dir + "/" + top + ".v")) GTEST_SKIP() << "no shared data";
  ASSERT_EQ(run("load_lib {{" + dir + "/" + top + "_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + dir + "/" + top + ".v").status, TCL_OK);
  ASSERT_EQ(timeunit, -12);
  ASSERT_EQ(capacitanceunit, -15);
  std::ifstream in(dir + "/" + top + ".constraints.tcl");
  int lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    const Result r = run(line);
    ASSERT_EQ(r.status, TCL_OK) << line << "\n" << r.out << result();
    ASSERT_FALSE(contains(r.out, "ERROR")) << line << "\n" << r.out;
    ++lines;
  }
  ASSERT_GT(lines, 0);

  const expected_records e = read_constraints(dir + "/" + top + ".constraints.tcl");
  ASSERT_EQ(clocksnum(), 1u);
  EXPECT_EQ(clocksarray[0].name, e.clockname);
  EXPECT_EQ(design[0].gatepins.name(clocksarray[0].source), top + "/" + e.clockport);
  EXPECT_DOUBLE_EQ(clocksarray[0].period, e.period);
  ASSERT_EQ(clocksarray[0].waveform.rising, std::vector<double>{0.0});
  ASSERT_EQ(clocksarray[0].waveform.falling, std::vector<double>{e.period / 2});

  // Every gatepin of both tables: the ports named hold their values, all others the initial ones.
  for (int s = 0; s < 2; ++s) {
    const TimingTable& table = s == 0 ? delaylongestgatepinhash : delayshortestgatepinhash;
    ASSERT_TRUE(table.exists());
    int checked = 0;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
      const std::string name = slot.name.substr(top.size() + 1);
      const auto it = e.side[s].find(name);
      const expected_pin want = it == e.side[s].end() ? expected_pin{} : it->second;
      const delaygatepinhash_record& r = table[g];
      const std::string at = slot.name + (s == 0 ? " setup" : " hold");
      EXPECT_NEAR(r.rise_arrival, want.rise_arrival, 1e-12) << at;
      EXPECT_NEAR(r.fall_arrival, want.fall_arrival, 1e-12) << at;
      EXPECT_NEAR(r.rise_transition, want.rise_slew, 1e-12) << at;
      EXPECT_NEAR(r.fall_transition, want.fall_slew, 1e-12) << at;
      EXPECT_EQ(int(r.constraint_flag), want.flag) << at;
      const gatepin_sdc_record* sdc = table.sdc(g, r);
      ASSERT_EQ(sdc != nullptr, want.sdc) << at;
      if (sdc) {
        EXPECT_EQ(int(sdc->annotated), 1) << at;
        EXPECT_NEAR(sdc->pin_load, want.pin_load, 1e-12) << at;
        EXPECT_EQ(sdc->wire_load, 0.0) << at;
        EXPECT_NEAR(sdc->rise_output_delay, want.rise_output_delay, 1e-12) << at;
        EXPECT_NEAR(sdc->fall_output_delay, want.fall_output_delay, 1e-12) << at;
        EXPECT_EQ(sdc->rise_clock_index, want.rise_clock) << at;
        EXPECT_EQ(sdc->fall_clock_index, want.fall_clock) << at;
      }
      ++checked;
    });
    EXPECT_GT(checked, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Tau2015, TauConstraintScripts,
                         ::testing::Values("aes_core", "ac97_ctrl", "s27", "s1196", "s1494", "simple"));

// The contest's SDC files sourced as they are (object lists before the trailing -clock, the clock
// source last, set_load's value after its switch, negative output delays): every line accepted,
// and the records exactly those the lines ask for.
class TauSdcFiles : public ConstraintCommands, public ::testing::WithParamInterface<const char*> {};

TEST_P(TauSdcFiles, SourcedAsTheyAre) {
  const std::string top = GetParam();
  const std::string dir = shared_data_dir() + "/tau2015/" + top;
  if (!file_exists(dir + "/" + top + ".sdc")) GTEST_SKIP() << "no shared data";
  ASSERT_EQ(run("load_lib {{" + dir + "/" + top + "_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(run("load_verilog " + dir + "/" + top + ".v").status, TCL_OK);
  const Result r = run("source " + dir + "/" + top + ".sdc");
  ASSERT_EQ(r.status, TCL_OK) << r.out << result();
  ASSERT_FALSE(contains(r.out, "ERROR")) << r.out;

  const expected_records e = read_constraints(dir + "/" + top + ".sdc");
  ASSERT_EQ(clocksnum(), 1u);
  EXPECT_EQ(clocksarray[0].name, e.clockname);
  EXPECT_EQ(clocksarray[0].type, CLOCK_USER_DEFINED);
  EXPECT_EQ(design[0].gatepins.name(clocksarray[0].source), top + "/" + e.clockport);
  EXPECT_DOUBLE_EQ(clocksarray[0].period, e.period);
  for (int s = 0; s < 2; ++s) {
    const TimingTable& table = s == 0 ? delaylongestgatepinhash : delayshortestgatepinhash;
    ASSERT_TRUE(table.exists());
    size_t seen = 0;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
      const auto it = e.side[s].find(slot.name.substr(top.size() + 1));
      const expected_pin want = it == e.side[s].end() ? expected_pin{} : it->second;
      seen += it != e.side[s].end();
      const delaygatepinhash_record& rec = table[g];
      const std::string at = slot.name + (s == 0 ? " setup" : " hold");
      EXPECT_NEAR(rec.rise_arrival, want.rise_arrival, 1e-12) << at;
      EXPECT_NEAR(rec.fall_arrival, want.fall_arrival, 1e-12) << at;
      EXPECT_NEAR(rec.rise_transition, want.rise_slew, 1e-12) << at;
      EXPECT_NEAR(rec.fall_transition, want.fall_slew, 1e-12) << at;
      EXPECT_EQ(int(rec.constraint_flag), want.flag) << at;
      const gatepin_sdc_record* sdc = table.sdc(g, rec);
      ASSERT_EQ(sdc != nullptr, want.sdc) << at;
      if (sdc) {
        EXPECT_NEAR(sdc->pin_load, want.pin_load, 1e-12) << at;
        EXPECT_NEAR(sdc->rise_output_delay, want.rise_output_delay, 1e-12) << at;
        EXPECT_NEAR(sdc->fall_output_delay, want.fall_output_delay, 1e-12) << at;
        EXPECT_EQ(sdc->rise_clock_index, want.rise_clock) << at;
        EXPECT_EQ(sdc->fall_clock_index, want.fall_clock) << at;
      }
    });
    EXPECT_EQ(seen, e.side[s].size());
  }
}

INSTANTIATE_TEST_SUITE_P(Tau2015, TauSdcFiles,
                         ::testing::Values("aes_core", "ac97_ctrl", "s27", "s1196", "s1494", "simple"));

// Everything the constraint commands recorded: the clocks and every gatepin's records of both
// tables.
std::string constraint_records() {
  std::ostringstream o;
  o.precision(17);
  for (const clocksarray_record& c : clocksarray) {
    o << c.name << " " << c.sourcename << " " << c.type << " " << c.period;
    for (size_t k = 0; k < c.waveform.rising.size(); ++k) o << " " << c.waveform.rising[k] << "/" << c.waveform.falling[k];
    o << "\n";
  }
  for (const TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
    if (!t->exists()) continue;
    design[0].gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& slot) {
      const delaygatepinhash_record& r = (*t)[g];
      o << slot.name << " " << r.rise_arrival << " " << r.fall_arrival << " " << r.rise_transition << " "
        << r.fall_transition << " " << int(r.constraint_flag);
      if (const gatepin_sdc_record* sdc = t->sdc(g, r))
        o << " sdc " << sdc->wire_load << " " << sdc->pin_load << " " << sdc->rise_clock_index << " "
          << sdc->fall_clock_index << " " << sdc->rise_output_delay << " " << sdc->fall_output_delay;
      o << "\n";
    });
  }
  return o.str();
}

// The object list (and a clock's source) read wherever it stands among the switches: each SDC
// line leaves the records of the same constraint written with the list last, and records
// something. Each pair runs on a fresh s27 with the clock "c" on clk_net (the create_clock pairs
// on one without it).
TEST_F(ConstraintCommands, ObjectListWhereverItStands) {
  struct Case {
    bool clock;
    const char* sdc;
    const char* last;
  };
  const Case cases[] = {
      {false, "create_clock -period 1000 -name c [get_ports clk_net]", "create_clock clk_net -period 1000 -name c"},
      {false, "create_clock -period 1000 [get_ports {clk_net}]", "create_clock clk_net -period 1000"},
      {false, "create_clock -name c -waveform {100 600} -period 1000 clk_net",
       "create_clock clk_net -period 1000 -name c -waveform {100 600}"},
      {true, "set_input_delay 7 -max -rise [get_ports G1] -clock c", "set_input_delay 7 -clock c -max -rise {s27/G1}"},
      {true, "set_input_delay 7 [get_ports G1] -clock c -clock_fall", "set_input_delay -clock c 7 -clock_fall {s27/G1}"},
      {true, "set_input_delay -clock c -min 3 [get_ports G1 G2] -add_delay",
       "set_input_delay 3 -clock c -min -add_delay {s27/G1 s27/G2}"},
      {true, "set_output_delay -2.1 -min -fall [get_ports G17] -clock c",
       "set_output_delay -2.1 -clock c -min -fall {s27/G17}"},
      {true, "set_output_delay 40 [get_ports G17] -max -clock c", "set_output_delay 40 -max -clock c {s27/G17}"},
      {true, "set_input_transition 5 -min -rise [get_ports G1] -clock c", "set_input_transition 5 -min -rise {s27/G1}"},
      {true, "set_input_transition -max 5 [get_ports G1]", "set_input_transition 5 -max {s27/G1}"},
      {true, "set_load -pin_load 4 [get_ports G17]", "set_load 4 -pin_load {s27/G17}"},
      {true, "set_load -max 4 [get_ports G17] -wire_load", "set_load 4 -max -wire_load {s27/G17}"},
  };
  auto records_after = [&](bool clock, const char* command) {
    clear_all_timing_data();
    clear_design_and_library();
    load_s27();
    if (clock) {
      EXPECT_EQ(run("create_clock clk_net -period 1000 -name c").status, TCL_OK);
    }
    const std::string before = constraint_records();
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out << result();
    EXPECT_FALSE(contains(r.out, "ERROR")) << command << "\n" << r.out;
    const std::string after = constraint_records();
    EXPECT_NE(after, before) << command << ": nothing recorded";
    return after;
  };
  for (const Case& c : cases) EXPECT_EQ(records_after(c.clock, c.sdc), records_after(c.clock, c.last)) << c.sdc;
  // A port clock named through get_ports is the primary input's clock, named after the port.
  records_after(false, "create_clock -period 1000 [get_ports clk_net]");
  ASSERT_EQ(clocksnum(), 1u);
  EXPECT_EQ(clocksarray[0].name, "clk_net");
  EXPECT_EQ(clocksarray[0].type, CLOCK_USER_DEFINED);
}

// The refusals and their exact texts, each on a fresh s27 with one clock "c" on port clk_net.
TEST_F(ConstraintCommands, UsageFailuresPrintTheirTexts) {
  struct Case {
    const char* command;
    const char* text;
  };
  const Case cases[] = {
      {"compute_delay -corner 5 -longest", "ERROR: Invalid Corner Number."},
      {"compute_delay -corner x -longest", "ERROR: Invalid Corner Number."},
      {"report_timing -corner 0 -longest -to", "ERROR: No Gatepin Name Specified!"},
      {"create_clock G0 -period 0", "ERROR: The given period is not valid."},
      {"create_clock G0 -period -4", "ERROR: The given period is not valid."},
      {"create_clock G0 -name d", "ERROR: Argument \"-period\" was not used."},
      {"create_clock G0 -period 10 -waveform {0 5 10}", "ERROR: Invalid list of edges."},
      {"create_clock G0 -period 10 -waveform {0 x}", "ERROR: TCL Error reading list of edges."},
      {"create_clock G0 -period 10 -name c", "There is already a clock with name \"c\"."},
      {"set_input_delay -2 -clock c {s27/G0}", "ERROR: set_input_delay Delay Value must be greater than 0.0!"},
      {"set_input_delay -clock c -2 {s27/G0}", "ERROR: set_input_delay Delay Value must be greater than 0.0!"},
      {"set_input_delay x -clock c {s27/G0}", "ERROR: Error reading input delay value!\nSyntax: "},
      {"set_input_delay 1 -clock nope {s27/G0}", "ERROR: Clock nope NOT Found!"},
      {"set_output_delay 1 -clock c {s27/nope}", "ERROR: Gatepin s27/nope NOT Found!"},
      {"set_input_delay 1 {s27/G17}", "ERROR: Moduleport s27/G17 is NOT Top-Level Input!"},
      {"set_input_transition x -rise {s27/G0}", "ERROR: TCL Error reading transition value.\nSyntax: "},
      {"set_input_transition 1 -rise {s27/G17}", "ERROR: Moduleport G17 is NOT an Input."},
      {"set_load -1 -max {s27/G17}", "ERROR: Load Value < 0!"},
      {"set_load 1 -max {s27/G0}", "ERROR: Moduleport G0 is NOT an Output."},
      {"set_load 1 -max {s27/inst_1/A1}", "ERROR: Gatepin s27/inst_1/A1 Does NOT Drive Any Net."},
      // Words left over besides the switches: no guess at which is the object list.
      {"set_input_delay 1 -clock c {s27/G0} {s27/G1}",
       "ERROR: set_input_delay takes <delay_value> then {port_pin_list}, with its switches before, between or after "
       "them; found 3 words besides the switches and their values."},
      {"set_output_delay 1 -max -clock c", "ERROR: set_output_delay takes <delay_value> then {port_pin_list}"},
      {"set_input_transition 5 -rise [get_ports G1] c", "ERROR: set_input_transition takes <transitionvalue> then"},
      {"set_input_transition 5 -rise [get_ports G1] -clock nope", "ERROR: Clock nope NOT Found!"},
      {"set_load -pin_load 4", "ERROR: set_load takes <loadvalue> then {port_pin_list}, with its switches"},
      {"create_clock -period 10 G0 G1 G2", "ERROR: create_clock takes <source_object>, with its switches"},
      {"create_clock -period 10 -name d [get_ports G0 G1]", "ERROR: create_clock takes one source object, given 2."},
      {"create_clock -period 10 -name d [get_ports nope]", "ERROR: create_clock takes one source object, given 0."},
      {"set_false_path -rise -rise_to {s27/G17}", "ERROR: Mixed Arguments -rise/-fall with -rise_from"},
      {"set_false_path -from {s27/G0} -to", "ERROR: No Gatepin Name Specified!"},
      {"set_false_path -from {s27/inst_1/ZN}", "ERROR: Gatepin s27/inst_1/ZN is NOT a Timing Path Startpoint!"},
      {"set_false_path -to {s27/G0}", "ERROR: Gatepin s27/G0 is NOT a Timing Path Endpoint!"},
      // Paths through two lists in turn, or two lists of one switch: read as one list, the line
      // would make false paths it does not name.
      {"set_false_path -through {s27/inst_1/ZN} -through {s27/G17}",
       "ERROR: set_false_path: more than one through list; paths through several lists in turn are not supported."},
      {"set_false_path -rise_through {s27/inst_1/ZN} -fall_through {s27/G17}",
       "ERROR: set_false_path: more than one through list"},
      {"set_false_path -to {s27/G17} -from {s27/G0} -to {s27/G17}", "ERROR: set_false_path: -to is given more than once."},
      {"set_timing_derate 0.05 {s27/inst_1}", "ERROR: Derate Factor 0.050000 Out of Range!\n\tValid Range is [0.1, 10]"},
      {"set_timing_derate 12 -net_delay {s27/inst_1}", "ERROR: Derate Factor 12.000000 Out of Range!"},
      {"set_timing_derate -rise {s27/inst_1}", "ERROR: INVALID Derate Factor -rise Specified!"},
      {"set_timing_derate 1.2 {s27/nope}", "ERROR: Component s27/nope NOT Found!"},
      {"set_delay_uncertainty 150 {s27/G0}", "ERROR: Invalid Uncertainty Value! Valid range: [0, 100] !"},
      {"set_case_analysis 01 {G0}", "ERROR: Invalid Boolean Constant. Valid Values: {0 1 x z}"},
      {"set_case_analysis 1 {other/G0}", "ERROR: Gatepin other/G0 is NOT a Top Module Primary Input (PI)!"},
      {"list_gatepin_constraints s27/nope -longest", "ERROR: Specified Gatepin s27/nope, does not exist!"},
  };
  for (const Case& c : cases) {
    clear_all_timing_data();
    clear_design_and_library();
    ASSERT_EQ(run("load_lef {" + kDesignData + "nangate45/NangateOpenCellLibrary.tech.lef " + kDesignData +
                  "nangate45/NangateOpenCellLibrary.macro.mod.lef}")
                  .status,
              TCL_OK);
    load_s27();
    ASSERT_EQ(run("create_clock clk_net -period 1000 -name c").status, TCL_OK);
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << "\n" << r.out;
  }
  // A source list of other than one object: the Tcl result says so too, with the count.
  const struct {
    const char* command;
    const char* result;
  } sources[] = {{"create_clock -period 10 -name d [get_ports G0 G1]", "create_clock takes one source object, given 2"},
                 {"create_clock -period 10 -name d [get_ports nope]", "create_clock takes one source object, given 0"}};
  for (const auto& c : sources) {
    EXPECT_EQ(run(c.command).status, TCL_ERROR) << c.command;
    EXPECT_EQ(result(), c.result) << c.command;
  }
}

TEST_F(ConstraintCommands, GuardsWithoutDesignOrLibrary) {
  const char* design_guard = "ERROR: No Design Information Loaded For the Current Flow Step.\n Please load VERILOG Netlist or DEF!";
  for (const char* command : {"create_clock G0 -period 10", "set_input_delay 1 {top/a}", "set_false_path -to {top/y}",
                              "set_case_analysis 1 {a}", "compute_delay -corner 0 -longest", "report_timing",
                              "get_ports *"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_TRUE(contains(r.out, design_guard)) << command << "\n" << r.out;
  }
  ASSERT_TRUE(load_design("tau2015/s27.v"));
  const Result r = run("compute_delay -corner 0 -longest");
  EXPECT_EQ(r.status, TCL_ERROR);
  EXPECT_TRUE(contains(r.out, "ERROR: No Timing Library Loaded.")) << r.out;
}

TEST_F(ConstraintCommands, ClocksAndPorts) {
  load_s27();
  // Library time unit ps: a period of 1000 is 1 ns; four edges are two pairs.
  ASSERT_EQ(run("create_clock clk_net -period 1000 -waveform {0 500 600 800}").status, TCL_OK);
  ASSERT_EQ(clocksnum(), 1u);
  EXPECT_EQ(clocksarray[0].name, "clk_net");
  EXPECT_DOUBLE_EQ(clocksarray[0].period, 1.0);
  EXPECT_EQ(clocksarray[0].waveform.rising, (std::vector<double>{0.0, 0.6}));
  EXPECT_EQ(clocksarray[0].waveform.falling, (std::vector<double>{0.5, 0.8}));
  EXPECT_EQ(clocksarray[0].type, CLOCK_USER_DEFINED);

  EXPECT_EQ(result_of("get_ports G0"), "s27/G0");
  EXPECT_EQ(result_of("get_ports -exact G17"), "s27/G17");
  EXPECT_EQ(result_of("get_ports -inputs -outputs *"), "");
  EXPECT_EQ(result_of("get_ports -outputs *"), "s27/G17");
  EXPECT_EQ(result_of("get_ports -nocase g1?"), "s27/G17");
  EXPECT_EQ(run("get_ports G0 -nocase").status, TCL_ERROR);

  // The reference edge of an input delay: the clock's first rising (or, -clock_fall, falling)
  // edge; -add_delay adds to the present arrival; a value may follow -clock and its name.
  ASSERT_EQ(run("set_input_delay 200 -clock clk_net -rise -max {s27/G0}").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay -clock clk_net 100 -clock_fall -fall -max {s27/G0}").status, TCL_OK);
  const hashref g0 = gatepin("s27/G0");
  EXPECT_NEAR(delaylongestgatepinhash[g0].rise_arrival, 0.2, 1e-12);
  EXPECT_NEAR(delaylongestgatepinhash[g0].fall_arrival, 0.6, 1e-12);
  EXPECT_EQ(int(delaylongestgatepinhash[g0].constraint_flag), 3);
  EXPECT_EQ(int(delayshortestgatepinhash[g0].constraint_flag), 0);
  ASSERT_EQ(run("set_input_delay 50 -add_delay -rise -max {s27/G0}").status, TCL_OK);
  EXPECT_NEAR(delaylongestgatepinhash[g0].rise_arrival, 0.25, 1e-12);
  // The clock source is skipped with a warning.
  const Result skip = run("set_input_delay 1 {s27/clk_net}");
  EXPECT_EQ(skip.status, TCL_OK);
  EXPECT_TRUE(contains(skip.out, "WARNING: Skipping PI s27/clk_net, as is defined as a Clock.")) << skip.out;
}

TEST_F(ConstraintCommands, OutputDelaysWithoutClocksAreKeptWithTheirRequiredTimes) {
  // Without a clock the capture time is 0: the setup required time is 0 less the delay, the
  // hold one the delay as the hold record keeps it (negated). -add_delay adds to the delay.
  load_s27();
  ASSERT_EQ(run("set_output_delay 500 {s27/G17}").status, TCL_OK);
  const hashref g = gatepin("s27/G17");
  EXPECT_NEAR(delaylongestgatepinhash[g].rise_RAT, -0.5, 1e-12);
  EXPECT_NEAR(delayshortestgatepinhash[g].fall_RAT, -0.5, 1e-12);
  EXPECT_EQ(delaylongestgatepinhash.sdc(g)->rise_output_delay, 0.5);
  EXPECT_EQ(delayshortestgatepinhash.sdc(g)->fall_output_delay, -0.5);
  ASSERT_EQ(run("set_output_delay 100 -add_delay -max {s27/G17}").status, TCL_OK);
  EXPECT_NEAR(delaylongestgatepinhash.sdc(g)->rise_output_delay, 0.6, 1e-12);
  EXPECT_NEAR(delaylongestgatepinhash[g].fall_RAT, -0.6, 1e-12);
}

TEST_F(ConstraintCommands, LoadsAndUncertainties) {
  load_s27();
  const hashref g = gatepin("s27/G17");
  // Without -max / -min both sides take the load (as every other constraint command does),
  // rather than nothing being stored.
  ASSERT_EQ(run("set_load 4 -wire_load {s27/G17}").status, TCL_OK);
  ASSERT_TRUE(delaylongestgatepinhash.sdc(g) && delayshortestgatepinhash.sdc(g));
  EXPECT_NEAR(delaylongestgatepinhash.sdc(g)->wire_load, 0.004, 1e-15);
  EXPECT_NEAR(delayshortestgatepinhash.sdc(g)->wire_load, 0.004, 1e-15);
  ASSERT_EQ(run("set_load 6 -min -pin_load {s27/G17}").status, TCL_OK);
  EXPECT_NEAR(delayshortestgatepinhash.sdc(g)->pin_load, 0.006, 1e-15);
  EXPECT_EQ(delaylongestgatepinhash.sdc(g)->pin_load, 0.0);

  ASSERT_EQ(run("set_delay_uncertainty 5 -rise -max {s27/G17}").status, TCL_OK);
  EXPECT_NEAR(delaylongestgatepinhash.sdc(g)->rise_uncertainty, 0.05, 1e-15);
  EXPECT_EQ(delaylongestgatepinhash.sdc(g)->fall_uncertainty, 0.0);
  EXPECT_EQ(delayshortestgatepinhash.sdc(g)->rise_uncertainty, 0.0);

  const Result listed = run("list_constrained_gatepins -longest");
  EXPECT_TRUE(contains(listed.out, "s27/G17 (1).")) << listed.out;
  ASSERT_EQ(run("remove_gatepin_constraints {s27/G17} -shortest").status, TCL_OK);
  EXPECT_EQ(delayshortestgatepinhash.sdc(g), nullptr);
  EXPECT_NE(delaylongestgatepinhash.sdc(g), nullptr);
}

TEST_F(ConstraintCommands, FalsePathEdgeListsAndHoldListing) {
  load_s27();
  const hashref g17 = gatepin("s27/G17"), g0 = gatepin("s27/G0");
  // An edge list records its own edge only, rather than being dropped.
  ASSERT_EQ(run("set_false_path -setup -rise_from {s27/G0} -fall_to {s27/G17}").status, TCL_OK);
  ASSERT_EQ(falsepathrequestslongest.size(), 1u);
  EXPECT_TRUE(falsepathrequestsshortest.empty());
  ASSERT_EQ(falsepathrequestslongest[0].from.size(), 1u);
  EXPECT_EQ(falsepathrequestslongest[0].from[0].bits, FROM_CANDIDATE_RISE);
  ASSERT_EQ(falsepathrequestslongest[0].to.size(), 1u);
  EXPECT_EQ(falsepathrequestslongest[0].to[0].bits, TO_CANDIDATE_FALL);
  EXPECT_EQ(delaylongestgatepinhash[g0].false_path_bits, FROM_CANDIDATE_RISE);
  EXPECT_EQ(delaylongestgatepinhash[g17].false_path_bits, TO_CANDIDATE_FALL);

  // A failing element takes back the requests of its command.
  EXPECT_EQ(run("set_false_path -from {s27/G0} -to {s27/nope}").status, TCL_ERROR);
  EXPECT_EQ(falsepathrequestslongest.size(), 1u);
  EXPECT_TRUE(falsepathrequestsshortest.empty());

  ASSERT_EQ(run("set_false_path -hold -to {s27/G17}").status, TCL_OK);
  ASSERT_EQ(falsepathrequestsshortest.size(), 1u);
  const Result hold = run("list_false_path_gatepins -hold");
  EXPECT_TRUE(contains(hold.out, "INFO: False Paths Request 0:\nTo:\ns27/G17 r/f\n")) << hold.out;
  EXPECT_FALSE(contains(hold.out, "s27/G0 r\n")) << hold.out;  // the setup request's start pin
  const Result setup = run("list_false_path_gatepins -setup");
  EXPECT_TRUE(contains(setup.out, "s27/G0 r")) << setup.out;
}

TEST_F(ConstraintCommands, CaseAnalysisNames) {
  // A port whose name contains the top module's name is still completed with it.
  ASSERT_EQ(run("load_lib {{" + kDesignData + "tau2015/c17_Late.lib}}").status, TCL_OK);
  ASSERT_EQ(load_text("module top (stop, y);\ninput stop;\noutput y;\nINV_X1 u1 (.A(stop), .ZN(y));\nendmodule\n").status,
            TCL_OK);
  Result r = run("set_case_analysis X {stop}");
  EXPECT_EQ(r.status, TCL_OK) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Set PI stop Constant Value as x.")) << r.out;
  r = run("set_case_analysis 1 {top/stop}");
  EXPECT_TRUE(contains(r.out, "INFO: Replaced PI top/stop Constant Value of x with 1.")) << r.out;
  ASSERT_EQ(constantPIs.size(), 1u);
  EXPECT_EQ(constantPIs[0].value, '1');
  r = run("list_case_analysis_constants");
  EXPECT_TRUE(contains(r.out, "0 : Gatepin top/stop, Constant Value 1.")) << r.out;
  ASSERT_EQ(run("remove_case_analysis_constants").status, TCL_OK);
  EXPECT_TRUE(constantPIs.empty());
}

TEST_F(ConstraintCommands, AfterATimingRun) {
  load_s27();
  ASSERT_EQ(run("create_clock clk_net -period 1000 -name c").status, TCL_OK);
  ASSERT_EQ(run("compute_delay -corner 0 -longest").status, TCL_OK);
  ASSERT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  ASSERT_EQ(delaylongestgatepinhash.clocksstate, 1);
  // Every port of the list is queued for the incremental update, not only the last one.
  ASSERT_EQ(run("set_input_delay 10 -max {s27/G0 s27/G1 s27/G2}").status, TCL_OK);
  for (const char* name : {"s27/G0", "s27/G1", "s27/G2"}) {
    const gatepin_sdc_record* sdc = delaylongestgatepinhash.sdc(gatepin(name));
    ASSERT_NE(sdc, nullptr) << name;
    EXPECT_GE(sdc->delay_queue_index, 0) << name;
  }
  // A refused clock discards no timing data; an accepted one resets the propagated table.
  EXPECT_EQ(run("create_clock G0 -period 0").status, TCL_ERROR);
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_ARRIVALS);
  const Result r = run("create_clock clk_net -period 2000 -name c2");
  EXPECT_TRUE(contains(r.out, "WARNING: Resetting Timing Data, Clock(s) Information Updated!")) << r.out;
  EXPECT_EQ(delaylongestgatepinhash.state, TABLE_RESET);
  EXPECT_EQ(delaylongestgatepinhash.clocksstate, 0);
}

// Numbers that are not finite or not numbers, values outside their range and port lists that
// are no Tcl list: each command refuses them with its read or range error and changes nothing.
TEST_F(ConstraintCommands, NumbersAndListsRefusedWithNothingChanged) {
  struct Case {
    const char* command;
    const char* text;
  };
  const char* const list_error = "ERROR: Invalid list {s27/G1: unmatched open brace in list.";
  const Case cases[] = {
      {"create_clock G0 -period inf", "ERROR: The given period is not valid."},
      {"create_clock G0 -period nan", "ERROR: The given period is not valid."},
      {"create_clock G0 -period 1e400", "ERROR: The given period is not valid."},
      {"create_clock G0 -period 10 -waveform {0 inf}", "ERROR: TCL Error reading list of edges."},
      {"set_input_delay inf -clock c {s27/G1}", "ERROR: Error reading input delay value!\nSyntax: "},
      {"set_input_delay 1e400 -clock c {s27/G1}", "ERROR: Error reading input delay value!\nSyntax: "},
      {"set_input_delay -clock c 1e400 {s27/G1}", "ERROR: Error reading input delay value!\nSyntax: "},
      {"set_output_delay nan -clock c {s27/G17}", "ERROR: Error reading input delay value!\nSyntax: "},
      {"set_input_transition -1 -rise {s27/G1}", "ERROR: TCL Error reading transition value.\nSyntax: "},
      {"set_input_transition inf -rise {s27/G1}", "ERROR: TCL Error reading transition value.\nSyntax: "},
      {"set_load inf -max {s27/G17}", "ERROR: TCL Error reading load value.\nSyntax: "},
      {"set_load abc -max {s27/G17}", "ERROR: TCL Error reading load value.\nSyntax: "},
      {"set_load nan -max {s27/G17}", "ERROR: TCL Error reading load value.\nSyntax: "},
      {"set_delay_uncertainty abc {s27/G17}", "ERROR: Invalid Uncertainty Value! Valid range: [0, 100] !"},
      {"set_delay_uncertainty inf {s27/G17}", "ERROR: Invalid Uncertainty Value! Valid range: [0, 100] !"},
      {"set_timing_derate abc {s27/inst_1}", "ERROR: INVALID Derate Factor abc Specified!"},
      {"set_timing_derate inf -net_delay {s27/inst_1}", "ERROR: INVALID Derate Factor inf Specified!"},
      {"set_input_delay 5 -clock c \"\\{s27/G1\"", list_error},
      {"set_output_delay 5 -clock c \"\\{s27/G1\"", list_error},
      {"set_input_transition 5 -rise \"\\{s27/G1\"", list_error},
      {"set_load 5 -max \"\\{s27/G1\"", list_error},
      {"set_input_delay 5 -clock c {s27/G1} {s27/G0}", "ERROR: set_input_delay takes <delay_value> then"},
      {"set_load 5 -max {s27/G17} {s27/G17}", "ERROR: set_load takes <loadvalue> then"},
      {"set_input_transition 5 -clock nope {s27/G1}", "ERROR: Clock nope NOT Found!"},
      {"set_false_path -from {s27/G0} -to \"\\{s27/G1\"", list_error},
      {"set_delay_uncertainty 5 \"\\{s27/G1\"", list_error},
      {"set_case_analysis 1 \"\\{s27/G1\"", list_error},
      {"remove_gatepin_constraints \"\\{s27/G1\" -longest", list_error},
  };
  load_s27();
  ASSERT_EQ(run("create_clock clk_net -period 1000 -name c").status, TCL_OK);
  ASSERT_EQ(run("set_input_delay 100 -clock c {s27/G0 s27/G1}").status, TCL_OK);
  ASSERT_EQ(run("set_input_transition 20 -rise {s27/G1}").status, TCL_OK);
  ASSERT_EQ(run("set_load 4 -max {s27/G17}").status, TCL_OK);
  ASSERT_EQ(run("set_delay_uncertainty 5 {s27/G17}").status, TCL_OK);
  const hashref g1 = gatepin("s27/G1"), g17 = gatepin("s27/G17");
  // What the refused commands could have touched.
  auto state = [&] {
    std::ostringstream o;
    o << clocksnum() << " " << clocksarray[0].period << " " << wireRCderatefactor;
    for (TimingTable* t : {&delaylongestgatepinhash, &delayshortestgatepinhash}) {
      const delaygatepinhash_record& r = (*t)[g1];
      o << " " << r.rise_arrival << " " << r.fall_arrival << " " << r.rise_transition << " " << int(r.constraint_flag)
        << " " << (t->sdc(g1) != nullptr) << " " << int((*t)[g1].false_path_bits);
      const gatepin_sdc_record* sdc = t->sdc(g17);
      if (sdc) o << " " << sdc->wire_load << " " << sdc->rise_uncertainty;
    }
    o << " " << constantPIs.size() << " " << falsepathrequestslongest.size();
    return o.str();
  };
  const std::string before = state();
  for (const Case& c : cases) {
    const Result r = run(c.command);
    EXPECT_EQ(r.status, TCL_ERROR) << c.command << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, c.text)) << c.command << "\n" << r.out;
    EXPECT_EQ(state(), before) << c.command;
  }
}

// The names the port queries print are the names the constraint commands take, on a design read
// from DEF, whose bus ports are keyed "adder/a|1" and printed "adder/a[1]".
TEST_F(ConstraintCommands, PortQueryNamesOnADefDesign) {
  use_osu(true);
  ASSERT_EQ(run("load_def " + std::string(TALVO_SOURCE_DIR) + "/tests/data/def/adder_qflow.def").status, TCL_OK);
  ASSERT_EQ(result_of("lindex [all_inputs] 0"), "adder/a[1]");
  const char* const commands[] = {
      "set_input_delay 3 [all_inputs]",
      "set_input_transition 2 -rise [all_inputs]",
      "set_load 1 -max [all_outputs]",
      "set_delay_uncertainty 5 [lrange [all_inputs] 0 1]",
      "set_false_path -from [lindex [all_inputs] 2]",
      "set_case_analysis 0 [lindex [all_inputs] 3]",
  };
  for (const char* command : commands) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    EXPECT_FALSE(contains(r.out, "ERROR")) << command << "\n" << r.out;
  }
  const hashref a1 = gatepin("adder/a|1");
  EXPECT_NEAR(delaylongestgatepinhash[a1].rise_arrival, 3.0, 1e-12);
  EXPECT_NEAR(delaylongestgatepinhash[a1].rise_transition, 2.0, 1e-12);
  ASSERT_EQ(constantPIs.size(), 1u);
  ASSERT_EQ(run("remove_gatepin_constraints [lindex [all_inputs] 0] -longest").status, TCL_OK);
  EXPECT_EQ(delaylongestgatepinhash.sdc(a1), nullptr);
}

TEST_F(ConstraintCommands, ComposedWordsReachTheCommandsVerbatim) {
  load_s27();
  // A word that Tcl would evaluate if it were pasted into a command line stays a word.
  const Result r = run("report_timing -corner 0 -longest {[puts INJECTED]} -to {s27/inst_1/A1;puts INJECTED}");
  EXPECT_FALSE(contains(r.out, "INJECTED\n")) << r.out;
  EXPECT_TRUE(contains(r.out, "INFO: Timing Model is NLDM.")) << r.out;
}

}  // namespace
