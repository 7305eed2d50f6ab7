// Incremental updates of the CC model: after each netlist edit the lists kept current by the
// edit equal those of a new extraction (a property test of random edits on the EPFL adder),
// and the single-object updates behave at their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "placement/ccnets/cc_updates.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/tables/module_hierarchy.h"
#include "placement_session.h"
#include "shell/shell_state.h"

namespace {

// Every list of the model of step 0 by name: components, pin-level lists, both port tables
// and the reverse table (port lists by component name).
std::string model_text() {
  std::string text = captured([] {
    dump_cccomponenthash(0);
    dump_cccomponenthashp(0);
    dump_moduleportscc(0);
    dump_moduleportsccp(0);
  });
  std::map<std::string, std::vector<int64_t>> reverse;
  topmodulecomponentshash[0].for_each([&](hashref, const auto& sl) { reverse[sl.name] = sl.rec; });
  for (const auto& [name, ports] : reverse) {
    text += name + ":";
    for (int64_t p : ports) text += " " + std::to_string(p);
    text += "\n";
  }
  return text;
}

class CCUpdates : public PlacementSession {
 protected:
  void SetUp() override {
    PlacementSession::SetUp();
    use_osu();
    ASSERT_EQ(run("load_lib {{" + kDesignData + "osu/osu018_stdcells.lib}}").status, TCL_OK);
    ASSERT_EQ(load_file(TALVO_SOURCE_DIR "/examples/adder_osu018.v").status, TCL_OK);
  }
  void TearDown() override {
    maxthreads = 8;
    PlacementSession::TearDown();
  }
  // The component that drives top-level port number port (none when no output is listed).
  static hashref port_driver(long port) {
    hashref driver;
    for (const ccport_entry& e : (*moduleportscc[0])[size_t(port)].cc)
      if (e.direction == LIBPIN_OUTPUT) driver = e.ref;
    return driver;
  }
  void extract_all(int mode, int pinmode) {
    extract_componenthash_connected_components(mode, 0, 0);
    extract_componenthashp_connected_components(pinmode, 0);
    extract_moduleports_connected_components(design[0].topmodule, 0);
    extract_moduleportsp_connected_components(design[0].topmodule, 0);
  }
  // The model as a new extraction makes it now; the kept tables are put back afterwards.
  std::string fresh_text() {
    auto main = std::move(cccomponenthash[0]);
    auto pins = std::move(cccomponenthashp[0]);
    auto ports = std::move(moduleportscc[0]);
    auto portsp = std::move(moduleportsccp[0]);
    TopModuleComponentsTable reverse;
    std::swap(reverse, topmodulecomponentshash[0]);
    const uint64_t size = topmodulecomponentshashsize[0];
    const int mode = CCstate[0], pinmode = CCstatep[0];
    CCstate[0] = CCstatep[0] = CC_NOCCS;
    clear_topmodulecomponentshash(0);
    extract_all(mode, pinmode);
    const std::string text = model_text();
    clear_cc_model(0);
    moduleportspmhash[0] = design[0].topmodule;
    cccomponenthash[0] = std::move(main);
    cccomponenthashp[0] = std::move(pins);
    moduleportscc[0] = std::move(ports);
    moduleportsccp[0] = std::move(portsp);
    std::swap(reverse, topmodulecomponentshash[0]);
    topmodulecomponentshashsize[0] = size;
    CCstate[0] = mode;
    CCstatep[0] = pinmode;
    return text;
  }
  std::vector<hashref> components() {
    std::vector<hashref> out;
    design[0].components.for_each([&](hashref c, const auto&) { out.push_back(c); });
    return out;
  }
  // The name of a component's first pin of a direction, or "".
  std::string pin(hashref c, int direction, size_t which = 0) {
    const libcell_record& cell = library.libhash[design[0].components[c].libcell];
    for (const libpin_record& p : cell.pins)
      if (p.direction == direction && which-- == 0) return design[0].components.name(c) + "/" + p.name;
    return "";
  }
  // A component may be port-listed exactly when the reverse table holds its name (all of them
  // while there is no such table).
  void expect_port_listed_marks(const std::string& when) {
    const PortListedComponents listed(0);
    const bool table = topmodulecomponentshash[0].built();
    int marked = 0;
    design[0].components.for_each([&](hashref c, const auto&) {
      const std::string name = design[0].components.name(c);
      hashref r;
      const bool held = !table || topmodulecomponentshash[0].find(name, r);
      EXPECT_EQ(listed.may_be_listed(c), held) << when << ": " << name;
      marked += held;
    });
    EXPECT_GT(marked, 0) << when;
    if (!table) return;
    // And the output ports a component is found to drive are those whose lists hold it as an
    // output entry.
    std::map<uint32_t, std::vector<uint64_t>> driven;
    for (size_t p = 0; p < moduleportscc[0]->size(); ++p)
      for (const ccport_entry& e : (*moduleportscc[0])[p].cc)
        if (e.type == CC_ENTRY_COMPONENT && e.direction == LIBPIN_OUTPUT)
          driven[design[0].components.record_number(e.ref)].push_back(p);
    int drivers = 0;
    design[0].components.for_each([&](hashref c, const auto&) {
      std::vector<uint64_t> ports;
      get_component_toplevel_pins(c, PORT_OUTPUT, LIBPIN_OUTPUT, ports, 0);
      std::sort(ports.begin(), ports.end());
      const auto it = driven.find(design[0].components.record_number(c));
      EXPECT_EQ(ports, it == driven.end() ? std::vector<uint64_t>{} : it->second)
          << when << ": " << design[0].components.name(c);
      drivers += !ports.empty();
    });
    EXPECT_GT(drivers, 0) << when;
  }
  // The component input pins on the net of an output pin.
  std::vector<std::string> loads(const std::string& output) {
    std::vector<std::string> out;
    hashref g;
    if (!design[0].gatepins.find(output, g)) return out;
    for (hashref m : design[0].gatepins[g].cons) {
      const GatepinRec& r = design[0].gatepins[m];
      if (r.kind == GATEPIN_COMPONENT) out.push_back(design[0].gatepins.name(m));
    }
    return out;
  }
};

// The update paths differ by extraction mode: all gates, the nets of the input pins only, the
// nets of the output pins only (component and pin-level lists alike).
class CCUpdatesByMode : public CCUpdates, public ::testing::WithParamInterface<int> {};

TEST_P(CCUpdatesByMode, RandomEditsKeepTheListsOfANewExtraction) {
  maxthreads = 1;
  const int mode = GetParam();
  extract_all(mode, mode == CC_ALL ? CC_GATEOUT : mode);
  ASSERT_EQ(model_text(), fresh_text());
  std::mt19937 random(20251);
  auto pick = [&](const std::vector<hashref>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(random)]; };
  std::map<std::string, int> done;
  int edits = 0, names = 0;
  for (int attempt = 0; attempt < 400 && edits < 100; ++attempt) {
    const std::vector<hashref> all = components();
    const hashref a = pick(all), b = pick(all);
    const std::string out = pin(a, LIBPIN_OUTPUT), out2 = pin(b, LIBPIN_OUTPUT);
    if (out.empty() || out2.empty() || a == b) continue;
    const std::vector<std::string> fanout = loads(out);
    std::string command, kind;
    switch (attempt % 6) {
      case 0:
        kind = "eco_insert_buffer";
        command = "eco_insert_buffer BUFX2 -from " + out;
        break;
      case 1:
        if (fanout.size() < 2) continue;
        kind = "eco_insert_buffer -to";
        command = "eco_insert_buffer BUFX4 -from " + out + " -to {" + fanout[0] + "}";
        break;
      case 2:
        kind = "eco_upsize_component";
        command = "eco_upsize_component " + design[0].components.name(a);
        break;
      case 3:
        kind = "eco_insert_new_component";
        command = "eco_insert_new_component -name fresh" + std::to_string(names++) + " -type NAND2X1 -predecessors {" +
                  out + " " + out2 + "} -successors {{" + (fanout.empty() ? "" : fanout.back()) + "}}";
        break;
      case 4:
        kind = "eco_replicate_component";
        command = "eco_replicate_component -component " + design[0].components.name(a) + " -successors {}";
        break;
      default:
        kind = "eco_tmr_component";
        command = "eco_tmr_component " + design[0].components.name(a);
        break;
    }
    if (run(command).status != TCL_OK) continue;
    ++edits;
    ++done[kind];
    const std::string kept = model_text();
    ASSERT_TRUE(kept == fresh_text()) << "after edit " << edits << ": " << command;
  }
  EXPECT_EQ(edits, 100);
  for (const char* k : {"eco_insert_buffer", "eco_insert_buffer -to", "eco_upsize_component", "eco_insert_new_component",
                        "eco_replicate_component", "eco_tmr_component"})
    EXPECT_GT(done[k], 0) << k;
}

INSTANTIATE_TEST_SUITE_P(Modes, CCUpdatesByMode, ::testing::Values(CC_ALL, CC_GATEIN, CC_GATEOUT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == CC_ALL ? "AllGates"
                                              : info.param == CC_GATEIN ? "GateInputs" : "GateOutputs");
                         });

// A fanout repair brings the model up to date once, at its end, for all of its buffers: the
// lists are then those of a new extraction, by either method and over more than one level.
TEST_F(CCUpdates, FanoutRepairKeepsTheListsOfANewExtraction) {
  maxthreads = 1;
  extract_all(CC_GATEOUT, CC_GATEOUT);
  ASSERT_EQ(run("report_timing -corner 0 -longest -backannotate").status, TCL_OK);
  // Drivers of four sinks: two buffers of two at the first level.
  for (const char* command : {"set_max_fanout 2 adder/_0709_/Y BUFX2 -arbitrary",
                              "set_max_fanout 2 adder/_0720_/Y BUFX2 -capacitance",
                              "set_max_fanout 3 adder/_0721_/Y BUFX4 -arbitrary"}) {
    const auto r = run(command);
    ASSERT_EQ(r.status, TCL_OK) << command << "\n" << r.out;
    ASSERT_TRUE(model_text() == fresh_text()) << command;
  }
}

TEST_F(CCUpdates, TablesThatDoNotExistStayAbsent) {
  // No table: an edit builds nothing.
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from adder/_0586_/Y").status, TCL_OK);
  EXPECT_FALSE(cccomponenthash[0]);
  EXPECT_FALSE(moduleportscc[0]);
  // Only the component table: the port tables stay absent, the list is rebuilt.
  extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
  (*cccomponenthash[0])[design[0].topmodule].state = 0;
  hashref c;
  ASSERT_TRUE(design[0].components.find("adder/_0586_", c));
  (*cccomponenthash[0])[c].state = CC_FIXED;
  ASSERT_EQ(run("eco_insert_buffer BUFX4 -from adder/_0586_/Y").status, TCL_OK);
  EXPECT_FALSE(moduleportscc[0]);
  EXPECT_EQ(cc_component_state(0, c), CC_FIXED);  // states survive updates
  ASSERT_EQ((*cccomponenthash[0])[c].cc.size(), 1u);
  EXPECT_EQ(design[0].components.name((*cccomponenthash[0])[c].cc[0]).rfind("adder/Vuruzavuvudar_BUF", 0), 0u);
  // A group mode cannot be rebuilt from the netlist: one line, nothing changed.
  CCstate[0] = CC_ALLGROUP;
  const hashref_list before = (*cccomponenthash[0])[c].cc;
  const std::string out = captured([&] { update_component_componenthash_and_componenthashp_connected_components(c, 0); });
  EXPECT_TRUE(contains(out, "ERROR: Invalid Component CC Extraction Parameter."));
  EXPECT_EQ((*cccomponenthash[0])[c].cc.items, before.items);
  // With no mode at all, nothing and no message.
  CCstate[0] = CC_NOCCS;
  EXPECT_TRUE(captured([&] { update_component_componenthash_and_componenthashp_connected_components(c, 0); }).empty());
}

TEST_F(CCUpdates, PortUpdatesFollowTheirNetsOnly) {
  extract_all(CC_ALL, CC_GATEOUT);
  const std::string before = model_text();
  // A component pin and a port whose net did not change: nothing moves, nothing printed.
  hashref g;
  ASSERT_TRUE(design[0].gatepins.find("adder/_0586_/A", g));
  EXPECT_TRUE(captured([&] { update_moduleport_moduleports_and_moduleportsp_connected_components(g, 0); }).empty());
  ASSERT_TRUE(design[0].gatepins.find("adder/cOut", g));
  update_moduleport_moduleports_and_moduleportsp_connected_components(g, 0);
  EXPECT_EQ(model_text(), before);
  // The driver of cOut behind a new buffer: it leaves the port's net and its reverse slot.
  const long port = get_topmoduleport_index_from_portname("adder/cOut", 0);
  ASSERT_GE(port, 0);
  const hashref driver = port_driver(port);
  ASSERT_FALSE(driver.none());
  const std::string name = design[0].components.name(driver);
  hashref r;
  ASSERT_TRUE(topmodulecomponentshash[0].find(name, r));
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from " + pin(driver, LIBPIN_OUTPUT)).status, TCL_OK);
  EXPECT_FALSE(topmodulecomponentshash[0].find(name, r)) << name << " still listed";
  for (const ccport_entry& e : (*moduleportscc[0])[size_t(port)].cc) EXPECT_NE(e.ref, driver);
  EXPECT_EQ(model_text(), fresh_text());
}

// The marks of the components on port lists are kept between instances while neither table
// changes: every edit of either must be seen by the next instance, one made before keeps its own.
TEST_F(CCUpdates, PortListedMarksFollowEveryChangeOfTheirTables) {
  maxthreads = 1;
  extract_all(CC_ALL, CC_GATEOUT);
  expect_port_listed_marks("after the extraction");
  expect_port_listed_marks("again, nothing changed");
  const long port = get_topmoduleport_index_from_portname("adder/cOut", 0);
  ASSERT_GE(port, 0);
  const hashref driver = port_driver(port);
  ASSERT_FALSE(driver.none());
  const PortListedComponents before(0);
  ASSERT_TRUE(before.may_be_listed(driver));
  // The driver behind a new buffer: it leaves the reverse table, the buffer (a new component
  // record) drives the port instead.
  ASSERT_EQ(run("eco_insert_buffer BUFX2 -from " + pin(driver, LIBPIN_OUTPUT)).status, TCL_OK);
  expect_port_listed_marks("after eco_insert_buffer");
  EXPECT_TRUE(before.may_be_listed(driver)) << "an earlier instance keeps what it saw";
  const std::string name = design[0].components.name(driver);
  // The reverse table edited alone (the components as they were).
  hashref r;
  ASSERT_EQ(topmodulecomponentshash[0].insert(name, r), InsertStatus::Inserted);
  expect_port_listed_marks("with " + name + " put back by hand");
  ASSERT_TRUE(topmodulecomponentshash[0].erase(r));
  expect_port_listed_marks("with " + name + " taken out again");
  // Another step's marks are its own.
  {
    const PortListedComponents other(1);
    EXPECT_TRUE(other.may_be_listed(driver));
  }
  expect_port_listed_marks("after step 1's marks");
  // No reverse table: every component may be.
  clear_topmodulecomponentshash(0);
  expect_port_listed_marks("without the reverse table");
  extract_moduleports_connected_components(design[0].topmodule, 0);
  expect_port_listed_marks("with the reverse table built again");
}

}  // namespace
