// The connected-component model on real designs against the netlists read by the test
// itself: every net of the EPFL adder in list_nets, the CC lists and port lists of the EPFL
// big design (and its module area), and the multi-threaded extraction against the
// single-threaded one.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "netlist/ccnets/cc_extraction.h"
#include "netlist/ccnets/cc_listings.h"
#include "netlist/ccnets/cc_model.h"
#include "netlist/ccnets/cc_queries.h"
#include "netlist/ccnets/moduleport_extraction.h"
#include "netlist/design/placeable_modules.h"
#include "placement/ccnets/cc_updates.h"
#include "placement_session.h"
#include "shell/shell_state.h"

namespace {

// Wires joined by assigns, each to its representative. A constant is no net: the pins tied
// to it, and a port assigned to it, share no net.
struct Nets {
  std::map<std::string, std::string> parent;
  std::string find(const std::string& w) {
    if (w.empty() || is_constant_wire(w)) return "";
    auto it = parent.find(w);
    if (it == parent.end() || it->second == w) return w;
    return it->second = find(it->second);
  }
  void join(const std::string& a, const std::string& b) {
    const std::string ra = find(a), rb = find(b);
    if (ra.empty() || rb.empty() || ra == rb) return;
    parent[ra] = rb;
  }
};

struct PinOnNet {
  size_t instance;
  std::string pin;
  std::string direction;
};

class CCRealDesigns : public PlacementSession {
 protected:
  void TearDown() override {
    maxthreads = 8;
    PlacementSession::TearDown();
  }
  // The OSU design of the shared data, or "" (the test then skips).
  std::string epfl(const std::string& name) {
    const std::string path = shared_data_dir() + "/epfl/" + name + "_osu018.v";
    return file_exists(path) ? path : "";
  }
  // The pins of every net of a flat netlist, keyed by the net's representative wire.
  static std::map<std::string, std::vector<PinOnNet>> nets_of(const FlatNetlist& n, Nets& joined,
                                                               const std::map<std::string, std::map<std::string, std::string>>& dirs) {
    for (const auto& [a, b] : n.assigns) joined.join(a, b);
    std::map<std::string, std::vector<PinOnNet>> nets;
    for (size_t i = 0; i < n.instances.size(); ++i)
      for (const auto& [pin, wire] : n.instances[i].pins) {
        const std::string net = joined.find(wire);
        if (!net.empty()) nets[net].push_back(PinOnNet{i, pin, dirs.at(n.instances[i].cell).at(pin)});
      }
    return nets;
  }
  static std::string key(const FlatNetlist& n, const std::string& name) { return n.module + "/" + name; }
};

TEST_F(CCRealDesigns, AdderNetsAreEveryWireOfTheNetlist) {
  const std::string path = TALVO_SOURCE_DIR "/examples/adder_osu018.v";
  use_osu();
  ASSERT_EQ(load_file(path).status, TCL_OK);
  const FlatNetlist n = read_flat_netlist(read_file(path), lef_cell_areas({kOsuLef}));
  ASSERT_EQ(n.instances.size(), 710u);
  Nets joined;
  const auto nets = nets_of(n, joined, lef_pin_directions(kOsuLef));
  // Expected: per net its name and its connections, sorted.
  std::map<std::string, std::vector<std::string>> expected;
  std::set<std::string> ports(n.inputs.begin(), n.inputs.end());
  ports.insert(n.outputs.begin(), n.outputs.end());
  for (const auto& [wire, pins] : nets) {
    std::vector<std::string> connections;
    std::string name;
    for (const PinOnNet& p : pins) {
      connections.push_back(key(n, n.instances[p.instance].name) + "/" + p.pin);
      if (p.direction == "OUTPUT") name = connections.back();
    }
    if (ports.count(wire)) {
      name = key(n, wire) + " (Top-Level I/O)";
      connections.push_back(key(n, wire));
    }
    std::sort(connections.begin(), connections.end());
    expected[name] = connections;
  }
  for (const std::string& p : ports)
    if (!nets.count(p)) expected[key(n, p) + " (Top-Level I/O)"] = {key(n, p)};
  // What list_nets prints.
  const Result r = run("list_nets");
  ASSERT_EQ(r.status, TCL_OK);
  std::map<std::string, std::vector<std::string>> listed;
  std::istringstream in(r.out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("Net Name: ", 0) != 0) continue;
    const std::string name = line.substr(10);
    std::getline(in, line);
    const size_t count = std::stoul(line.substr(line.find('(') + 1));
    std::vector<std::string>& c = listed[name];
    for (size_t k = 0; k < count && std::getline(in, line); ++k) c.push_back(line);
    std::sort(c.begin(), c.end());
  }
  EXPECT_EQ(listed.size(), expected.size());
  EXPECT_EQ(listed.size(), 966u);
  size_t differ = 0;
  for (const auto& [name, connections] : expected)
    if (listed[name] != connections && ++differ < 5) ADD_FAILURE() << "net " << name << " differs";
  EXPECT_EQ(differ, 0u);
  const Result design = run("report_design");
  EXPECT_TRUE(contains(design.out, "Gate-Level Pins, 966 Nets.")) << design.out;
}

// The EPFL big design: its area, every component's CC list (mode 5: the drivers of its
// input nets and the loads of its output nets) and every port's components against the
// test's own reading of the netlist; the same tables on 8 threads.
TEST_F(CCRealDesigns, BigDesignListsMatchTheNetlist) {
  const std::string path = epfl("big");
  if (path.empty()) GTEST_SKIP() << "big_osu018.v is absent";
  use_osu();
  ASSERT_EQ(run("load_verilog_MT " + path).status, TCL_OK);
  const auto areas = lef_cell_areas({kOsuLef});
  const FlatNetlist n = read_flat_netlist(read_file(path), areas);
  ASSERT_EQ(n.instances.size(), 217717u);
  double area = 0;
  for (const auto& inst : n.instances) area += areas.at(inst.cell);
  EXPECT_NEAR(plmodule(0, design[0].topmodule).area, area, 1e-6 * area);
  EXPECT_NEAR(topmodulearea[0], area, 1e-6 * area);
  expect_rows_cover_core();

  Nets joined;
  const auto nets = nets_of(n, joined, lef_pin_directions(kOsuLef));
  std::vector<std::set<std::string>> expected(n.instances.size());
  for (const auto& [wire, pins] : nets)
    for (const PinOnNet& a : pins)
      for (const PinOnNet& b : pins)
        if (a.instance != b.instance &&
            ((a.direction == "INPUT" && b.direction == "OUTPUT") || (a.direction == "OUTPUT" && b.direction == "INPUT")))
          expected[a.instance].insert(key(n, n.instances[b.instance].name));

  maxthreads = 1;
  auto start = std::chrono::steady_clock::now();
  extract_componenthash_connected_components(CC_ALL, 0, 0);
  const double single = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const DesignStep& d = design[0];
  size_t differ = 0, lists = 0;
  for (size_t i = 0; i < n.instances.size(); ++i) {
    hashref c;
    ASSERT_TRUE(d.components.find(key(n, n.instances[i].name), c)) << n.instances[i].name;
    std::set<std::string> got;
    for (hashref e : (*cccomponenthash[0])[c].cc) got.insert(d.components.name(e));
    lists += !got.empty();
    EXPECT_EQ(got.size(), (*cccomponenthash[0])[c].cc.size()) << "a repeated entry in " << n.instances[i].name;
    if (got != expected[i] && ++differ < 5) ADD_FAILURE() << n.instances[i].name << ": " << got.size() << " vs " << expected[i].size();
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_GT(lists, 200000u);

  // Ports: the components on each port's net.
  extract_moduleports_connected_components(d.topmodule, 0);
  ASSERT_TRUE(moduleportscc[0]);
  const auto& ports = moduleports_of_record(0);
  size_t portdiffer = 0;
  for (size_t p = 0; p < ports.size(); ++p) {
    std::set<std::string> got, want;
    for (const ccport_entry& e : (*moduleportscc[0])[p].cc)
      if (e.type == CC_ENTRY_COMPONENT) got.insert(d.components.name(e.ref));
    const auto it = nets.find(joined.find(ports[p].name));
    if (it != nets.end())
      for (const PinOnNet& pin : it->second) want.insert(key(n, n.instances[pin.instance].name));
    if (got != want && ++portdiffer < 5) ADD_FAILURE() << "port " << ports[p].name;
  }
  EXPECT_EQ(portdiffer, 0u);
  EXPECT_EQ(ports.size(), n.inputs.size() + n.outputs.size());

  // The nets of the model and their sizes (pins) against the netlist: every port's net (the
  // port and each component pin on it), and every output pin of a component that reaches
  // another component, unless its net is a top-level output's (that net is the port's).
  const auto dirs = lef_pin_directions(kOsuLef);
  std::map<size_t, size_t> want, got;
  std::set<std::string> outputnets;
  for (const std::string& o : n.outputs) outputnets.insert(joined.find(o));
  auto pins_on = [&](const std::string& net) {
    const auto it = nets.find(net);
    return it == nets.end() ? std::vector<PinOnNet>{} : it->second;
  };
  for (const auto* list : {&n.inputs, &n.outputs})
    for (const std::string& port : *list) ++want[1 + pins_on(joined.find(port)).size()];
  for (size_t i = 0; i < n.instances.size(); ++i) {
    const FlatNetlist::Instance& inst = n.instances[i];
    std::map<std::string, std::string> wires(inst.pins.begin(), inst.pins.end());
    bool reaches = false;
    for (const auto& [pin, wire] : inst.pins)
      if (dirs.at(inst.cell).at(pin) == "OUTPUT")
        for (const PinOnNet& q : pins_on(joined.find(wire))) reaches = reaches || (q.direction == "INPUT" && q.instance != i);
    if (!reaches) continue;
    for (const auto& [pin, direction] : dirs.at(inst.cell)) {
      if (direction != "OUTPUT") continue;
      const std::string net = wires.count(pin) ? joined.find(wires[pin]) : "";
      if (outputnets.count(net)) continue;
      size_t loads = 0;
      for (const PinOnNet& q : pins_on(net)) loads += q.direction == "INPUT";
      ++want[1 + loads];
    }
  }
  extract_componenthashp_connected_components(CC_GATEOUT, 0);
  extract_moduleportsp_connected_components(d.topmodule, 0);
  ASSERT_TRUE(visit_unique_ccnets(0, [&](const ccnet_record& net) { ++got[net.pins.size() + (net.port >= 0)]; }));
  EXPECT_EQ(got, want);
  uint64_t pins = 0;
  const uint64_t total = get_total_unique_moduleportsccp_cccomponenthashp_nets(0, pins);
  size_t wantnets = 0, wantpins = 0;
  for (const auto& [size, count] : want) {
    wantnets += count;
    wantpins += size * count;
  }
  EXPECT_EQ(total, wantnets);
  EXPECT_EQ(pins, wantpins);
  RecordProperty("cc_nets", std::to_string(total));
  RecordProperty("cc_net_pins", std::to_string(pins));

  // Eight threads: the same listing. (Times are recorded, not judged: the machine is shared.)
  const std::string listing1 = captured([] { dump_cccomponenthash(0); });
  clear_cccomponenthash(0);
  maxthreads = 8;
  start = std::chrono::steady_clock::now();
  extract_componenthash_connected_components(CC_ALL, 0, 0);
  const double eight = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(captured([] { dump_cccomponenthash(0); }) == listing1);
  RecordProperty("extraction_seconds_1_thread", std::to_string(single));
  RecordProperty("extraction_seconds_8_threads", std::to_string(eight));
}

// The parallel extractions give the tables of the single-threaded ones, and a whole-table
// extraction gives each component the list that its own walk rebuilds.
class CCThreads : public CCRealDesigns, public ::testing::WithParamInterface<const char*> {};

TEST_P(CCThreads, TwinsAndSingleWalksGiveTheSameTables) {
  const std::string name = GetParam();
  std::string path;
  if (name == "aes_core") {
    path = aes_core_netlist();
  } else {
    path = epfl(name);
    use_osu();
  }
  if (path.empty()) GTEST_SKIP() << name << " is absent";
  ASSERT_EQ(load_file(path).status, TCL_OK);
  const hashref top = design[0].topmodule;
  auto tables = [&](int threads) {
    maxthreads = threads;
    clear_cc_model(0);
    extract_componenthash_connected_components(CC_ALL, 0, 0);
    extract_componenthashp_connected_components(CC_ALL, 0);
    extract_moduleports_connected_components(top, 0);
    extract_moduleportsp_connected_components(top, 0);
    return captured([] {
      dump_cccomponenthash(0);
      dump_cccomponenthashp(0);
      dump_moduleportscc(0);
      dump_moduleportsccp(0);
      dump_topmodulecomponentshash(0);
    });
  };
  const std::string single = tables(1);
  ASSERT_GT(single.size(), 100000u);
  for (int threads : {2, 8}) EXPECT_TRUE(tables(threads) == single) << threads << " threads";
  // Each component's own walk, as the incremental updates make it.
  maxthreads = 1;
  const std::string whole = captured([] {
    dump_cccomponenthash(0);
    dump_cccomponenthashp(0);
  });
  design[0].components.for_each([&](hashref c, const auto&) {
    update_component_componenthash_and_componenthashp_connected_components(c, 0);
  });
  EXPECT_TRUE(captured([] {
                dump_cccomponenthash(0);
                dump_cccomponenthashp(0);
              }) == whole);
  // The writers' mode walks no input pin: the parallel build then skips what only such walks ask.
  auto fanout = [&](int threads) {
    maxthreads = threads;
    clear_cc_model(0);
    extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
    extract_componenthashp_connected_components(CC_GATEOUT, 0);
    return captured([] {
      dump_cccomponenthash(0);
      dump_cccomponenthashp(0);
    });
  };
  const std::string fanoutsingle = fanout(1);
  EXPECT_TRUE(fanout(8) == fanoutsingle);
  // Both tables in one pass (the flat bipartition's pair, over a table left in the writers'
  // mode) equal the two extractions one after the other, on any thread count.
  auto pair = [&](int threads, bool together) {
    maxthreads = threads;
    clear_cc_model(0);
    extract_componenthash_connected_components(CC_GATEOUT, 0, 0);
    if (together) {
      extract_componenthash_and_componenthashp_connected_components(CC_ALL, 1, CC_GATEOUT, 0);
    } else {
      extract_componenthash_connected_components(CC_ALL, 1, 0);
      extract_componenthashp_connected_components(CC_GATEOUT, 0);
    }
    return captured([] {
      print_cc_state_line(false, 0);
      print_cc_state_line(true, 0);
      dump_cccomponenthash(0);
      dump_cccomponenthashp(0);
    });
  };
  const std::string separate = pair(1, false);
  for (int threads : {1, 8}) EXPECT_TRUE(pair(threads, true) == separate) << threads << " threads";
}

INSTANTIATE_TEST_SUITE_P(Designs, CCThreads, ::testing::Values("adder", "mem_ctrl", "aes_core"));

}  // namespace
