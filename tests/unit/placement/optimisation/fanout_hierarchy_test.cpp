// Maximum-fanout repair of drivers whose nets cross module ports. In a two-level netlist the
// driver `drv` of module `launch` reaches 40 receivers: 15 on its own wire (which leaves the
// module through port q), 9 in the top beside the top's output port q, and 15 in module
// `listen`; `wide` reaches 2 in its own module, 3 in the top and 200 in `listen`, where they are
// a special net held by listen's port. The listing, the estimate and the repair count the same
// receivers (found apart from the program by reference_reach); after the repair no driver of the
// tree drives more than the maximum, every receiver is still reached, the written netlist reads
// back to the same connections and an outside tool proves it the same logic.
#include <gtest/gtest.h>
#include <tcl.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "placement/optimisation/fanout_buffering.h"
#include "../../command_session.h"
#include "../../netlist/reference_reach.h"
#include "../../test_files.h"

namespace {

const std::string kOsu = TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells";
const char* const kCellModels = "/usr/share/qflow/tech/osu018/osu018_stdcells.v";

std::string hierarchy_netlist() {
  std::ostringstream v;
  v << "module launch (a, b, q, w, lo, lw);\n  input a, b;\n  output q, w;\n  output [14:0] lo;\n  output [1:0] lw;\n"
    << "  BUFX2 drv (.A(a), .Y(q));\n  BUFX2 wide (.A(b), .Y(w));\n";
  for (int i = 0; i < 15; ++i) v << "  INVX1 l" << i << " (.A(q), .Y(lo[" << i << "]));\n";
  for (int i = 0; i < 2; ++i) v << "  INVX1 m" << i << " (.A(w), .Y(lw[" << i << "]));\n";
  v << "endmodule\n\nmodule listen (x, v, ko, kv);\n  input x, v;\n  output [14:0] ko;\n  output [199:0] kv;\n";
  for (int i = 0; i < 15; ++i) v << "  INVX1 k" << i << " (.A(x), .Y(ko[" << i << "]));\n";
  for (int i = 0; i < 200; ++i) v << "  INVX1 n" << i << " (.A(v), .Y(kv[" << i << "]));\n";
  v << "endmodule\n\nmodule top (a, b, q, lo, ko, to, lw, kv, tw);\n  input a, b;\n  output q;\n"
    << "  output [14:0] lo, ko;\n  output [8:0] to;\n  output [1:0] lw;\n  output [199:0] kv;\n  output [2:0] tw;\n"
    << "  wire w;\n  launch u_launch (.a(a), .b(b), .q(q), .w(w), .lo(lo), .lw(lw));\n"
    << "  listen u_listen (.x(q), .v(w), .ko(ko), .kv(kv));\n";
  for (int i = 0; i < 9; ++i) v << "  INVX1 t" << i << " (.A(q), .Y(to[" << i << "]));\n";
  for (int i = 0; i < 3; ++i) v << "  INVX1 u" << i << " (.A(w), .Y(tw[" << i << "]));\n";
  v << "endmodule\n";
  return v.str();
}

class FanoutHierarchy : public CommandSession {
 protected:
  void SetUp() override {
    clear_design_and_library();
    CommandSession::SetUp();
    write_file(netlist_, hierarchy_netlist());
    ASSERT_EQ(run("load_lef {" + kOsu + ".lef}").status, TCL_OK);
    ASSERT_EQ(run("load_lib {{" + kOsu + ".lib}}").status, TCL_OK);
    load(netlist_);
  }
  void TearDown() override {
    CommandSession::TearDown();
    clear_design_and_library();
  }
  void load(const std::string& file) {
    run("clear_design_data");
    const Result r = run("load_verilog " + file);
    ASSERT_EQ(r.status, TCL_OK) << r.out;
  }
  hashref gatepin(const std::string& name) {
    hashref g;
    design[0].gatepins.find(name, g);
    return g;
  }
  // The entries list_gatepin_connections prints for a pin.
  size_t listed(const std::string& name) {
    const Result r = run("list_gatepin_connections " + name);
    EXPECT_EQ(r.status, TCL_OK) << r.out;
    const size_t at = r.out.find("Successors:\n");
    if (at == std::string::npos) return 0;
    const std::string line = r.out.substr(at + 12, r.out.find('\n', at + 12) - at - 12);
    return size_t(std::count(line.begin(), line.end(), ',')) + 1;
  }
  std::set<std::string> components() {
    std::set<std::string> names;
    design[0].components.for_each([&](hashref c, auto&) { names.insert(design[0].components.name(c)); });
    return names;
  }
  // Every driver's receivers (each component output pin and top-level input port by name) and
  // every receiver's drivers (each component input pin, "<-" after its name).
  std::map<std::string, std::vector<std::string>> connections() {
    std::map<std::string, std::vector<std::string>> nets;
    const DesignStep& d = design[0];
    d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& s) {
      const bool output = s.rec.kind == (GATEPIN_COMPONENT | GATEPIN_OUTPUT);
      const bool input = (s.rec.kind & GATEPIN_TOPLEVEL) && s.rec.owner == d.topmodule &&
                         d.modules[d.topmodule].ports[size_t(s.rec.pinindex)].direction == PORT_INPUT;
      if (output || input) nets[d.gatepins.name(g)] = reference_reach(g, 1, 0);
      if (s.rec.kind == GATEPIN_COMPONENT) nets[d.gatepins.name(g) + " <-"] = reference_reach(g, 0, 0);
    });
    return nets;
  }
  // The wire of every component pin, by the names of its members: the pin and its list, or the
  // members of its special net and the port that net is named after.
  std::map<std::string, std::set<std::string>> wires() {
    const DesignStep& d = design[0];
    std::map<std::string, std::set<std::string>> found;
    d.gatepins.for_each([&](hashref g, const KeyedSlot<GatepinRec>& s) {
      if (!(s.rec.kind & GATEPIN_COMPONENT)) return;
      std::set<std::string>& wire = found[d.gatepins.name(g)];
      wire.insert(d.gatepins.name(g));
      for (hashref h : s.rec.cons) wire.insert(d.gatepins.name(h));
      if (!s.rec.specialnet.none()) {
        for (hashref h : d.specialnets[s.rec.specialnet].gatepins) wire.insert(d.gatepins.name(h));
        hashref port;
        if (d.gatepins.find(d.specialnets.name(s.rec.specialnet), port)) wire.insert(d.gatepins.name(port));
      }
    });
    return found;
  }
  // The receivers met below the driver once the added buffers are looked through, and the
  // largest number of receivers the driver or one of those buffers drives.
  std::vector<std::string> leaves(hashref driver, const std::set<std::string>& added, size_t& widest) {
    const DesignStep& d = design[0];
    std::vector<std::string> found;
    std::vector<hashref> stack{driver};
    widest = 0;
    while (!stack.empty()) {
      const hashref g = stack.back();
      stack.pop_back();
      const std::vector<hashref> reached = reference_reached_gatepins(g, 1, 0);
      widest = std::max(widest, reached.size());
      for (hashref r : reached) {
        const GatepinRec& rr = d.gatepins[r];
        const std::string owner = rr.kind & GATEPIN_COMPONENT ? std::string(d.components.name(rr.owner)) : "";
        if (added.count(owner)) {
          stack.push_back(gatepin(owner + "/Y"));
          continue;
        }
        found.push_back(owner.empty() ? std::string(d.gatepins.name(r))
                                      : owner + " (/" + library.libhash[d.components[rr.owner].libcell]
                                                               .pins[size_t(rr.pinindex)].name + ")");
      }
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  ScratchDir scratch_;
  const std::string netlist_ = scratch_.file("hier_fanout.v");
};

// What the listing shows, the estimate starts from and the repair refuses to exceed: the 40 (205)
// receivers of the net, not the 16 (3) members of the driver's own wire; the pin is found by its
// key or by its name through the hierarchy.
TEST_F(FanoutHierarchy, TheThreeCommandsCountTheReceiversOfTheNet) {
  const struct {
    const char* pin;
    size_t fanout;
    int maximum;
  } cases[] = {{"launch/drv/Y", 40, 8}, {"u_launch/drv/Y", 40, 6}, {"launch/wide/Y", 205, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pin);
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices(c.pin, g, 0), 1);
    ASSERT_EQ(reference_reach(g, 1, 0).size(), c.fanout);
    EXPECT_EQ(listed(c.pin), c.fanout);
    EXPECT_EQ(gatepin_fanout_count(g, 0), c.fanout);
    // (What the estimate announces is checked against the repair's own buffers below.)
    const Result estimate = run("report_max_fanout_buffers " + std::to_string(c.maximum) + " " + c.pin);
    ASSERT_EQ(estimate.status, TCL_OK) << estimate.out;
    EXPECT_NE(estimate.out.find("Level 0: "), std::string::npos) << estimate.out;
    // A maximum of the whole fanout leaves nothing to repair: both refuse it alike.
    const std::string f = std::to_string(c.fanout);
    for (const std::string& command : {"set_max_fanout " + f + " " + c.pin + " BUFX4 -arbitrary",
                                      "report_max_fanout_buffers " + f + " " + c.pin}) {
      const Result refused = run(command);
      EXPECT_EQ(refused.status, TCL_ERROR) << command;
      EXPECT_NE(refused.out.find("specified pin Fanout (" + f + ")"), std::string::npos) << refused.out;
    }
  }
}

TEST_F(FanoutHierarchy, RepairHoldsTheLimitEverywhereAndKeepsTheNetlist) {
  const bool yosys = std::system("yosys -V > /dev/null 2>&1") == 0;
  const bool iverilog = std::system("which iverilog > /dev/null 2>&1") == 0 && std::ifstream(kCellModels).good();
  const struct {
    const char* pin;
    int maximum;
    const char* method;
  } cases[] = {{"launch/drv/Y", 8, "-arbitrary"},   {"launch/drv/Y", 8, "-capacitance"},
               {"launch/drv/Y", 3, "-arbitrary"},   {"u_launch/drv/Y", 4, "-capacitance"},
               {"launch/wide/Y", 16, "-arbitrary"}, {"launch/wide/Y", 16, "-capacitance"},
               {"launch/wide/Y", 5, "-capacitance"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pin) + " " + std::to_string(c.maximum) + " " + c.method);
    load(netlist_);
    hashref driver;
    ASSERT_EQ(get_gatepinhash_indices(c.pin, driver, 0), 1);
    const std::vector<std::string> receivers = reference_reach(driver, 1, 0);
    const std::set<std::string> before = components();
    const Result estimate = run("report_max_fanout_buffers " + std::to_string(c.maximum) + " " + c.pin);
    ASSERT_EQ(estimate.status, TCL_OK) << estimate.out;
    const Result r = run("set_max_fanout " + std::to_string(c.maximum) + " " + c.pin + " BUFX4 " + c.method);
    ASSERT_EQ(r.status, TCL_OK) << r.out;

    std::set<std::string> added;
    for (const std::string& n : components())
      if (!before.count(n)) added.insert(n);
    ASSERT_FALSE(added.empty());
    // The estimate is of the arbitrary repair: it announces the buffers that repair inserts.
    if (std::string(c.method) == "-arbitrary") {
      EXPECT_NE(estimate.out.find("Total number of buffers: " + std::to_string(added.size()) + "\n"),
                std::string::npos)
          << estimate.out;
    }
    size_t widest = 0;
    EXPECT_EQ(leaves(driver, added, widest), receivers);
    EXPECT_LE(widest, size_t(c.maximum));

    // Written and read back: the same connections, buffers included, and the same logic.
    const auto edited = connections();
    const auto editedwires = wires();
    const std::string written = scratch_.file("written.v");
    ASSERT_EQ(run("save_verilog " + written).status, TCL_OK);
    load(written);
    EXPECT_TRUE(connections() == edited) << read_file(written);
    const auto readwires = wires();
    for (const auto& [pin, wire] : editedwires)
      EXPECT_EQ(readwires.count(pin) ? readwires.at(pin) : std::set<std::string>{}, wire) << pin;
    if (iverilog) {
      const std::string cmd = "iverilog -t null " + std::string(kCellModels) + " " + written + " > /dev/null 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(written);
    }
    if (yosys) {
      const std::string log = scratch_.file("yosys.log");
      const std::string cmd = "yosys -q -p \"read_liberty " + kOsu + ".lib; read_verilog " + netlist_ +
                              "; hierarchy -top top; flatten; rename top gold; read_liberty -overwrite " + kOsu +
                              ".lib; read_verilog -overwrite " + written +
                              "; rename top gate; miter -equiv -flatten -make_assert gold gate "
                              "miter; sat -verify -prove-asserts miter\" > " + log + " 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0) << read_file(log);
    }
  }
}

// The largest-nets report names each driver through the hierarchy from the top module: without
// its first word the name is one that the pin commands take (the demo repairs the pins it reads
// there), and it is the driver's own pin.
TEST_F(FanoutHierarchy, LargestNetsAreNamedThroughTheHierarchy) {
  const Result r = run("report_largest_size_nets");
  ASSERT_EQ(r.status, TCL_OK) << r.out;
  std::istringstream lines(r.out);
  size_t named = 0;
  bool drv = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Component Net ", 0) != 0) continue;
    const size_t colon = line.find(": "), space = line.rfind(" (");
    const std::string name = line.substr(colon + 2, space - colon - 2);
    ASSERT_EQ(name.compare(0, 4, "top/"), 0) << line;
    hashref g;
    ASSERT_EQ(get_gatepinhash_indices(name.substr(4).c_str(), g, 0), 1) << line;
    EXPECT_EQ(design[0].gatepins[g].kind, GATEPIN_COMPONENT | GATEPIN_OUTPUT) << line;
    drv = drv || g == gatepin("launch/drv/Y");
    ++named;
  }
  EXPECT_GT(named, 100u);
  EXPECT_TRUE(drv) << r.out;
}

// An unknown pin is named in an ERROR line; a net that reaches more wires than the maximum
// (each wire keeps one receiver at least) is refused before anything changes.
TEST_F(FanoutHierarchy, RefusalsNameThePinAndChangeNothing) {
  for (const char* command : {"set_max_fanout 8 launch/nosuch/Y BUFX4 -arbitrary", "report_max_fanout_buffers 8 "
                                                                                    "launch/nosuch/Y",
                              "list_gatepin_connections launch/nosuch/Y"}) {
    SCOPED_TRACE(command);
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR);
    EXPECT_NE(r.out.find("ERROR: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("launch/nosuch/Y"), std::string::npos) << r.out;
    EXPECT_EQ(result().find("wrong # args"), std::string::npos) << result();
  }
  const auto nets = connections();
  const std::set<std::string> cells = components();
  for (const char* command : {"set_max_fanout 2 launch/drv/Y BUFX4 -arbitrary", "report_max_fanout_buffers 2 launch/drv/Y"}) {
    const Result r = run(command);
    EXPECT_EQ(r.status, TCL_ERROR) << command;
    EXPECT_NE(r.out.find("drives receivers on 3 wires"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("buffers to be added"), std::string::npos) << r.out;
  }
  EXPECT_TRUE(components() == cells);
  EXPECT_TRUE(connections() == nets);
}

}  // namespace
