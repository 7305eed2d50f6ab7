#include "netlist/tables/assign_processing.h"
#include "netlist/tables/module_table.h"
#include "netlist/tables/parse_tables.h"
#include "netlist_test_util.h"

// One module "m" being read, with its wire tables.
class ModuleBeingRead : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    init_gatepinhash(0, 1024);
    init_modules(0, 4);
    insert_module(0, "m", module);
    init_specialnets(0, SPECIALNETNUM);
    init_wires(64);
    init_wiredescriptors(64);
  }
  // Empty wire and descriptor tables of `buckets` buckets each.
  void fresh_wire_tables(uint64_t buckets) {
    clear_wires();
    clear_wiredescriptors();
    init_wires(buckets);
    init_wiredescriptors(buckets);
  }
  // Gatepin m/<name> attached to wire w.
  hashref pin_on(const std::string& w, const std::string& name) {
    hashref g;
    get_gatepin(0, "m/" + name, g, 1);
    insert_gatepin_to_wire(0, w, g, 0);
    return g;
  }
  hashref wire(const std::string& name) {
    hashref w;
    check_wire_exists(name, w);
    return w;
  }
  std::vector<std::string> wire_pins(const std::string& name) {
    std::vector<std::string> out;
    for (hashref g : modulewirehash()[wire(name)].gatepins) out.push_back(design[0].gatepins.name(g));
    return out;
  }
  std::vector<std::string> cons(const std::string& gatepin) {
    hashref g;
    get_gatepin(0, gatepin, g, 0);
    std::vector<std::string> out;
    for (hashref p : design[0].gatepins[g].cons) out.push_back(design[0].gatepins.name(p));
    return out;
  }
  hashref module;
};

TEST_F(ModuleBeingRead, BusDeclarationsInRangeOrder) {
  store_wire("b", 1, 0, 3, 0);
  store_wire("c", 1, 3, 0, 0);
  store_wire("\\x", 1, 1, 0, 0);
  std::vector<std::string> bmembers, cmembers;
  hashref d;
  check_wiredescriptor_exists("b", d);
  for (hashref w : modulewiredescriptorhash()[d].members) bmembers.push_back(modulewirehash().name(w));
  check_wiredescriptor_exists("c", d);
  for (hashref w : modulewiredescriptorhash()[d].members) cmembers.push_back(modulewirehash().name(w));
  EXPECT_EQ(bmembers, (std::vector<std::string>{"b|0", "b|1", "b|2", "b|3"}));
  EXPECT_EQ(cmembers, (std::vector<std::string>{"c|3", "c|2", "c|1", "c|0"}));
  for (const char* n : {"\\x", "\\x[1]", "\\x[0]"}) EXPECT_EQ(check_wiredescriptor_exists(n, d), 0) << n;
  for (const char* n : {"\\x[1]", "\\x[0]"}) EXPECT_FALSE(wire(n).none()) << n;
  // A negative bit is its own wire, distinct from the positive one.
  store_wire("n", 1, 1, -1, 0);
  EXPECT_FALSE(wire("n|-1").none());
  EXPECT_NE(wire("n|-1"), wire("n|1"));
  int msb, lsb;
  EXPECT_EQ(wireport_find("n|-1", msb, lsb), 0);
  EXPECT_EQ(msb, 1);
  EXPECT_EQ(lsb, -1);
}

// A port may also be declared a wire, in either order, silently (yosys writes `input a;
// wire a;` for every port); two declarations of one kind, or of two sizes, are errors.
TEST_F(ModuleBeingRead, Redeclarations) {
  struct Case {
    int firstio, secondio, secondmsb;
    int rc;
    const char* message;  // nullptr: nothing printed
    int io;               // the wire's kind afterwards
  } cases[] = {
      {1, 1, 0, -1, "ERROR: I/O Port Wire w already exists.\n", 1},
      {0, 0, 0, -1, "ERROR: Wire w already exists.\n", 0},
      {1, 0, 0, 0, nullptr, 1},
      {0, 1, 0, 0, nullptr, 1},
      {2, 1, 0, 0, nullptr, 2},
      {2, 0, 0, 0, nullptr, 2},
      {0, 0, 2, -1, "ERROR: Inconsistent Size for Wire w! Wire w already exists as [0:0], and is redeclared as [2:0]!\n",
       0},
  };
  for (const auto& c : cases) {
    fresh_wire_tables(8);
    store_wire("w", 0, 0, 0, c.firstio);
    int rc = 0;
    std::string out = captured([&] { rc = store_wire("w", c.secondmsb != 0, c.secondmsb, 0, c.secondio); });
    EXPECT_EQ(rc, c.rc) << c.firstio << " " << c.secondio;
    if (c.message)
      EXPECT_TRUE(contains(out, c.message)) << out;
    else
      EXPECT_EQ(out, "") << c.firstio << " " << c.secondio;
    EXPECT_EQ(modulewirehash()[wire("w")].io, c.io) << c.firstio << " " << c.secondio;
  }
  // A bus declared a wire after its port, and a bus wire that becomes a port: every bit is
  // the port's.
  fresh_wire_tables(16);
  store_wire("\\a", 1, 1, 0, 1);
  store_wire("b", 1, 1, 0, 0);
  std::string out = captured([] {
    EXPECT_EQ(store_wire("\\a", 1, 1, 0, 0), 0);
    EXPECT_EQ(store_wire("b", 1, 1, 0, 1), 0);
  });
  EXPECT_EQ(out, "");
  for (const char* w : {"\\a[1]", "\\a[0]", "b|1", "b|0"}) EXPECT_EQ(modulewirehash()[wire(w)].io, 1) << w;
  // A dotted-port wire takes the new range with a warning, then the redeclaration message.
  fresh_wire_tables(8);
  store_wire("dp", 1, 1, 0, 2, 1);
  out = captured([] { store_wire("dp", 1, 3, 0, 2); });
  EXPECT_TRUE(contains(out, "WARNING: Resetting Dotted Port Wire dp from [1:0] to [3:0]!"));
  EXPECT_TRUE(contains(out, "WARNING: Wire dp already exists."));
}

// Names met before their declaration: an escaped bit declared on its own, then its bus; a
// wire whose descriptor is gone (the module's nets were built), declared again. Each finds
// the wire it had, and the declaration is judged against the kind it was.
TEST_F(ModuleBeingRead, DeclarationsThatFindTheirWire) {
  struct Case {
    int bitio, busio;
    int rc;
    const char* message;  // nullptr: nothing printed
  } cases[] = {
      {0, 1, 0, nullptr},
      {1, 0, 0, nullptr},
      {0, 0, -1, "ERROR: Wire \\x[1] already exists.\n"},
      {1, 1, -1, "ERROR: I/O Port Wire \\x[1] already exists.\n"},
  };
  for (const auto& c : cases) {
    fresh_wire_tables(8);
    ASSERT_EQ(store_wire("\\x[1]", 0, 0, 0, c.bitio), 0);
    const hashref bit = wire("\\x[1]");
    int rc = 0;
    const std::string out = captured([&] { rc = store_wire("\\x", 1, 1, 0, c.busio); });
    EXPECT_EQ(rc, c.rc) << c.bitio << " " << c.busio;
    if (c.message)
      EXPECT_TRUE(contains(out, c.message)) << out;
    else
      EXPECT_EQ(out, "") << c.bitio << " " << c.busio;
    if (rc < 0) continue;
    EXPECT_EQ(wire("\\x[1]"), bit);
    EXPECT_EQ(modulewirehash()[bit].io, 1);
    hashref d;
    ASSERT_EQ(check_wiredescriptor_exists("\\x", d), 0);
    std::vector<std::string> members;
    for (hashref w : modulewiredescriptorhash()[d].members) members.push_back(modulewirehash().name(w));
    EXPECT_EQ(members, (std::vector<std::string>{"\\x[1]", "\\x[0]"}));
  }
  // The wires outlive their descriptors: a scalar and a bus bit declared again are the same
  // wires, the scalar now a port.
  fresh_wire_tables(8);
  store_wire("s", 0, 0, 0, 0);
  store_wire("b", 1, 1, 0, 0);
  const hashref s = wire("s"), b0 = wire("b|0");
  clear_wiredescriptors();
  init_wiredescriptors(8);
  const size_t count = modulewirehash().count();
  EXPECT_EQ(captured([] {
              EXPECT_EQ(store_wire("s", 0, 0, 0, 1), 0);
              EXPECT_EQ(store_wire("b", 1, 1, 0, 1), 0);
            }),
            "");
  EXPECT_EQ(modulewirehash().count(), count);
  EXPECT_EQ(wire("s"), s);
  EXPECT_EQ(wire("b|0"), b0);
  EXPECT_EQ(modulewirehash()[s].io, 1);
  EXPECT_EQ(modulewirehash()[b0].io, 1);
  const std::string out = captured([] { EXPECT_EQ(store_wire("b", 1, 1, 0, 1), -1); });
  EXPECT_TRUE(contains(out, "ERROR: I/O Port Wire b already exists.\n")) << out;
}

TEST_F(ModuleBeingRead, GatepinsOnWiresAndBusLookups) {
  store_wire("w", 0, 0, 0, 0);
  hashref g;
  get_gatepin(0, "m/u1/A", g, 1);
  EXPECT_EQ(insert_gatepin_to_wire(0, "w", g, 1), 0);
  std::string out = captured([&] { EXPECT_EQ(insert_gatepin_to_wire(0, "w", g, 1), 1); });
  EXPECT_TRUE(contains(out, "DEBUG: Gate pin m/u1/A already exists in Wire w."));
  EXPECT_EQ(modulewirehash()[wire("w")].conscount(), 1u);
  insert_gatepin_to_wire(0, "w", g, 0);
  EXPECT_EQ(modulewirehash()[wire("w")].conscount(), 2u);
  out = captured([&] { EXPECT_EQ(insert_gatepin_to_wire(0, "nowire", g, 0), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to find Wire nowire to Insert Gatepin!"));

  store_wire("q", 1, 5, 5, 0);  // a one-bit bus stored under its bit name
  hashref w, d;
  EXPECT_EQ(strip_bus_suffix_and_check_wire_exists("ab", w, d), -1);
  store_wire("s", 0, 5, 5, 0);  // a scalar whose descriptor says [5:5]
  EXPECT_EQ(strip_bus_suffix_and_check_wire_exists("s|5", w, d), 0);
  EXPECT_EQ(w, wire("s"));
  int msb, lsb;
  EXPECT_EQ(wireport_find("q|5", msb, lsb), 1);
  out = captured([&] { EXPECT_EQ(wireport_find("data2", msb, lsb), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Unable to find Wire Descriptor data2!"));
}

TEST_F(ModuleBeingRead, InternalAssignMergesWires) {
  store_wire("x", 0, 0, 0, 0);
  store_wire("y", 0, 0, 0, 0);
  pin_on("x", "u1/Z");
  pin_on("y", "u2/A");
  pin_on("y", "u3/A");
  insert_assign_to_modulewireassigns(wire("y"), wire("x"));
  EXPECT_EQ(check_assigns(), 0);
  captured([this] { process_assigns(0, "m"); });
  EXPECT_EQ(wire_pins("x"), (std::vector<std::string>{"m/u1/Z", "m/u2/A", "m/u3/A"}));
  EXPECT_TRUE(wire("y").none());
  hashref d;
  EXPECT_EQ(check_wiredescriptor_exists("y", d), -1);
  captured([this] { process_wires(0, "m"); });
  EXPECT_EQ(cons("m/u1/Z"), (std::vector<std::string>{"m/u2/A", "m/u3/A"}));
  EXPECT_EQ(cons("m/u3/A"), (std::vector<std::string>{"m/u1/Z", "m/u2/A"}));
}

TEST_F(ModuleBeingRead, PortToPortAssign) {
  store_wire("out", 0, 0, 0, 1);
  store_wire("in", 0, 0, 0, 1);
  pin_on("out", "u1/A");
  pin_on("in", "u2/Z");
  insert_assign_to_modulewireassigns(wire("out"), wire("in"));
  std::string out = captured([this] { process_assigns(0, "m"); });
  EXPECT_TRUE(contains(out, "WARNING: Port to Port Wire Assignment, Wires out, in!"));
  EXPECT_EQ(modulewirehash()[wire("in")].parent, wire("out"));
  EXPECT_EQ(wire_pins("in"), (std::vector<std::string>{"m/u2/Z", "m/u1/A"}));
  EXPECT_EQ(wire_pins("out"), (std::vector<std::string>{"m/u1/A", "m/u2/Z", "m/in"}));
  out = captured([this] { process_wires(0, "m"); });
  EXPECT_TRUE(contains(out, "DEBUG: Ignoring Wire in (is Module I/O), as corresponds to a Port to Port Wire Assignment!"));
  EXPECT_EQ(cons("m/out"), (std::vector<std::string>{"m/u1/A", "m/u2/Z", "m/in"}));
  EXPECT_EQ(cons("m/in"), (std::vector<std::string>{"m/out", "m/u1/A", "m/u2/Z"}));
}

TEST_F(ModuleBeingRead, CyclicConstantAndConflictingAssigns) {
  store_wire("a", 0, 0, 0, 1);
  store_wire("b", 0, 0, 0, 1);
  insert_assign_to_modulewireassigns(wire("a"), wire("b"));
  insert_assign_to_modulewireassigns(wire("b"), wire("a"));
  std::string out = captured([this] { process_assigns(0, "m"); });
  EXPECT_TRUE(contains(out, "WARNING: Cyclic assignment b = a detected; will be ignored."));
  clear_modulewireassigns();

  store_wire("1'b1", 0, 0, 0, 0);
  store_wire("o", 0, 0, 0, 1);
  insert_assign_to_modulewireassigns(wire("o"), wire("1'b1"));
  out = captured([this] { process_assigns(0, "m"); });
  EXPECT_TRUE(contains(out, "WARNING: Port to Port Wire Assignment, Wires o, 1'b1!"));
  EXPECT_EQ(wire_pins("o"), (std::vector<std::string>{"m/1'b1"}));
  clear_modulewireassigns();

  insert_assign_to_modulewireassigns(wire("a"), wire("b"));
  insert_assign_to_modulewireassigns(wire("a"), wire("o"));
  out = captured([] { EXPECT_EQ(check_assigns(), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Multiple Assignments to same Destination Wire a!"));
  EXPECT_FALSE(contains(out, "Port to Port"));
  clear_modulewireassigns();
  EXPECT_EQ(check_assigns(), -1);
}

TEST_F(ModuleBeingRead, HighFanoutPortBecomesOneSpecialNet) {
  store_wire("clk", 0, 0, 0, 1);
  std::vector<hashref> pins;
  for (int i = 0; i < 200; ++i) pins.push_back(pin_on("clk", "u" + std::to_string(i) + "/CK"));
  captured([this] { EXPECT_EQ(process_wires(0, "m"), 0); });
  hashref sn;
  ASSERT_EQ(find_specialnet(0, "m/clk", sn), 0);
  EXPECT_EQ(design[0].specialnets[sn].conscount(), 200u);
  hashref port;
  ASSERT_EQ(get_gatepin(0, "m/clk", port, 0), 1);
  EXPECT_EQ(design[0].gatepins[port].specialnet, sn);
  for (hashref g : pins) {
    EXPECT_EQ(design[0].gatepins[g].specialnet, sn);
    EXPECT_TRUE(design[0].gatepins[g].cons.empty());
  }
}

TEST_F(ModuleBeingRead, ThresholdBetweenPairsAndSpecialNet) {
  store_wire("w127", 0, 0, 0, 0);
  store_wire("w128", 0, 0, 0, 0);
  for (int i = 0; i < 127; ++i) pin_on("w127", "a" + std::to_string(i));
  for (int i = 0; i < 128; ++i) pin_on("w128", "b" + std::to_string(i));
  captured([this] { process_wires(0, "m"); });
  uint64_t pairs = 0;
  for (int i = 0; i < 127; ++i) pairs += cons("m/a" + std::to_string(i)).size();
  EXPECT_EQ(pairs, 127u * 126u);
  hashref sn;
  EXPECT_EQ(find_specialnet(0, "m/w127", sn), -1);
  EXPECT_EQ(find_specialnet(0, "m/w128", sn), 0);
  EXPECT_EQ(design[0].modules[module].gatepins.size(), 255u);
}
