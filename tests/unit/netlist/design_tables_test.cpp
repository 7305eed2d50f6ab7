#include "netlist/tables/design_tables.h"
#include "netlist/connectivity/successors.h"

#include "netlist/tables/parse_tables.h"
#include "netlist/tables/side_table.h"
#include "netlist/tables/visit_marks.h"
#include "netlist_test_util.h"

using GatepinTable = NetlistDb;

TEST_F(GatepinTable, InsertFindAndDuplicates) {
  init_gatepinhash(0, 16);
  hashref a, b, c;
  EXPECT_EQ(insert_gatepin(0, "m/u1/A", a, 1), 0);
  EXPECT_EQ(insert_gatepin(0, "m/u1/A", b, 1), -1);
  EXPECT_EQ(b, a);
  // Without the check a second record of the same name is stored; lookups find the lower slot.
  EXPECT_EQ(insert_gatepin(0, "m/u1/A", c, 0), 0);
  EXPECT_NE(c, a);
  hashref found;
  EXPECT_EQ(get_gatepin(0, "m/u1/A", found, 0), 1);
  EXPECT_EQ(found, a);
  hashref untouched{7, 1};
  EXPECT_EQ(get_gatepin(0, "m/u1/a", untouched, 0), 0);  // case-sensitive
  EXPECT_EQ(untouched, (hashref{7, 1}));
  hashref fresh;
  EXPECT_EQ(get_gatepin(0, "m/u2/Z", fresh, 1), 0);
  EXPECT_TRUE(design[0].gatepins.valid(fresh));
  EXPECT_EQ(design[0].gatepins.name(fresh), "m/u2/Z");
}

TEST_F(GatepinTable, ConnectionAppendsKeepOrderAndCount) {
  init_gatepinhash(0, 8);
  hashref g, p1, p2;
  insert_gatepin(0, "g", g, 1);
  insert_gatepin(0, "p1", p1, 1);
  insert_gatepin(0, "p2", p2, 1);
  insert_gatepin_con(0, g, p1);
  EXPECT_EQ(design[0].gatepins[g].conscount(), 1u);
  insert_gatepin_con(0, g, p2);
  insert_gatepin_con(0, g, p1);  // no duplicate test
  EXPECT_EQ(design[0].gatepins[g].cons.items, (std::vector<hashref>{p1, p2, p1}));
}

TEST_F(GatepinTable, DeleteThenInsertReusesAZeroedSlot) {
  init_gatepinhash(0, 4);
  auto names = same_bucket_names("m/g", 4, 3);
  hashref r[2];
  insert_gatepin(0, names[0], r[0], 1);
  insert_gatepin(0, names[1], r[1], 1);
  GatepinRec& old = design[0].gatepins[r[0]];
  old.cons.push_back(r[1]);
  old.extra().delays = {{1.0, 0.0}};
  const int pin = 0;
  old.flatconns[1] = make_gatepinflatconns(&r[1], &pin, &r[1], 1, 1);
  old.specialnet = {3, 1};
  old.net = {2, 0};
  old.owner = {5, 1};
  old.pinindex = 4;
  old.kind = 3;
  EXPECT_EQ(delete_gatepin(0, names[0]), 0);
  hashref f;
  EXPECT_EQ(get_gatepin(0, names[1], f, 0), 1);  // slot 1 still found after slot 0 was freed
  EXPECT_EQ(f, r[1]);
  hashref reused;
  insert_gatepin(0, names[2], reused, 1);
  ASSERT_EQ(reused, r[0]);
  const GatepinRec& n = design[0].gatepins[reused];
  EXPECT_TRUE(n.cons.empty());
  EXPECT_FALSE(n.extras);
  EXPECT_FALSE(n.flatconns[1]);
  EXPECT_TRUE(n.specialnet.none());
  EXPECT_TRUE(n.net.none());
  EXPECT_TRUE(n.owner.none());
  EXPECT_EQ(n.pinindex, 0);
  EXPECT_EQ(n.kind, 0);
  EXPECT_EQ(design[0].gatepins.depth(reused.bucket), 2);  // never shrinks, never needlessly grows

  std::string out = captured([] { EXPECT_EQ(delete_gatepin(0, "M/G0"), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin M/G0 Does Not Exist!"));
}

TEST_F(GatepinTable, BucketGrowsByTwoAndGrowsRegisteredSideTables) {
  init_gatepinhash(0, 4);
  auto names = same_bucket_names("p", 4, 3);
  hashref r;
  insert_gatepin(0, names[0], r, 1);
  init_gatepinhashv(0);
  SideTable<double> required(SideTableKind::Gatepin, 1e300);
  required.build_like(design[0].gatepins);
  required[r] = 2.0;
  hashref r1, r2;
  insert_gatepin(0, names[1], r1, 1);
  insert_gatepin(0, names[2], r2, 1);
  EXPECT_EQ(r2.slot, 2);
  EXPECT_EQ(design[0].gatepins.depth(r.bucket), 4);
  EXPECT_EQ(required.depth(r.bucket), 4);
  EXPECT_EQ(required[r], 2.0);
  EXPECT_EQ(required[(hashref{r.bucket, 3})], 1e300);
  EXPECT_EQ(gatepinhashv.get(r2), 0);
  gatepinhashv.mark(r2);
  EXPECT_EQ(gatepinhashv.get(r2), 1);
}

using ComponentTable = NetlistDb;

TEST_F(ComponentTable, DepthZeroBucketsDuplicatesAndReuse) {
  init_componenthash(0, 4);
  auto names = same_bucket_names("top/u", 4, 4);
  hashref r0;
  EXPECT_EQ(design[0].components.depth(hashstring(names[0], 4)), 0);
  EXPECT_EQ(insert_component(0, names[0], hashref{3, 0}, r0), 0);
  EXPECT_EQ(r0.slot, 0);
  EXPECT_EQ(design[0].components.depth(r0.bucket), 2);
  EXPECT_EQ(design[0].components[r0].libcell, (hashref{3, 0}));
  EXPECT_EQ(design[0].components[r0].x, 0.0);
  EXPECT_EQ(design[0].components[r0].orientation, 0);
  hashref r1, r2;
  insert_component(0, names[1], hashref{}, r1);
  insert_component(0, names[2], hashref{}, r2);
  EXPECT_EQ(r2.slot, 2);
  EXPECT_EQ(design[0].components.depth(r0.bucket), 4);

  hashref dup;
  std::string out = captured([&] { EXPECT_EQ(insert_component(0, names[1], hashref{}, dup), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Inconsistency in Verilog Netlist Naming. Identical Component (" + names[1] +
                                ") Already Exists - Please Correct!"));
  EXPECT_EQ(dup, r1);

  design[0].components[r0].x = 5;
  design[0].components[r0].pingatepins = {hashref{1, 1}};
  design[0].components[r0].module = {2, 0};
  EXPECT_EQ(delete_component(0, names[0]), 0);
  hashref again;
  EXPECT_EQ(insert_component(0, names[3], hashref{}, again), 0);
  ASSERT_EQ(again, r0);
  EXPECT_EQ(design[0].components[again].x, 0.0);
  EXPECT_TRUE(design[0].components[again].pingatepins.empty());
  EXPECT_TRUE(design[0].components[again].module.none());
  out = captured([] { EXPECT_EQ(delete_component(0, "nope"), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Component nope Does Not Exist!"));
}

using SpecialNets = NetlistDb;

// A module wire table with one wire of k gatepins.
static hashref wire_with_gatepins(const char* name, size_t k) {
  store_wire(name, 0, 0, 0, 0);
  hashref w;
  check_wire_exists(name, w);
  for (size_t i = 0; i < k; ++i) {
    hashref g;
    insert_gatepin(0, "m/u" + std::to_string(i) + "/A", g, 1);
    insert_gatepin_to_wire(0, name, g, 0);
  }
  return w;
}

TEST_F(SpecialNets, ThresholdIs128Connections) {
  init_gatepinhash(0, 512);
  init_wires(8);
  init_wiredescriptors(8);
  wire_with_gatepins("w127", 127);
  std::string out = captured([] { EXPECT_EQ(get_specialnetsnum_from_wires(0, "m"), 0u); });
  EXPECT_FALSE(contains(out, "DEBUG"));
  clear_wires();
  clear_wiredescriptors();
  init_wires(8);
  init_wiredescriptors(8);
  wire_with_gatepins("w128", 128);
  out = captured([] { EXPECT_EQ(get_specialnetsnum_from_wires(0, "m"), 1u); });
  EXPECT_TRUE(contains(out, "DEBUG: Wire m/w128 found as special net (fanout >= 128)"));
}

TEST_F(SpecialNets, StoreFindDuplicateAndGrowth) {
  init_gatepinhash(0, 8);
  init_wires(8);
  init_wiredescriptors(8);
  init_specialnets(0, SPECIALNETNUM);
  const hashref w = wire_with_gatepins("n1", 3);
  hashref sn;
  ASSERT_EQ(store_specialnet(0, "m", "n1", w, sn), 0);
  EXPECT_EQ(design[0].specialnets[sn].conscount(), 3u);
  hashref f;
  EXPECT_EQ(find_specialnet(0, "m/n1", f), 0);
  EXPECT_EQ(f, sn);
  EXPECT_EQ(find_specialnet(0, "m/n2", f), -1);
  hashref again{9, 9};
  std::string out = captured([&] { EXPECT_EQ(store_specialnet(0, "m", "n1", w, again), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Special Net m/n1 already exists."));
  EXPECT_EQ(again, (hashref{9, 9}));
  EXPECT_EQ(design[0].specialnets[sn].conscount(), 3u);

  // Three nets in one bucket: the third grows it to depth 4 and takes slot 2.
  auto names = same_bucket_names("m/s", SPECIALNETNUM, 3);
  hashref r;
  for (const auto& n : names) ASSERT_EQ(store_specialnet(0, n.substr(0, 1), n.substr(2), hashref{}, r), 0);
  EXPECT_EQ(r.slot, 2);
  EXPECT_EQ(design[0].specialnets.depth(r.bucket), 4);

  // A net stored from no connections dumps a count of 0 and no names.
  out = captured([&] { dump_specialnet_connections(0, r); });
  EXPECT_TRUE(contains(out, "(Special Net) Connections (0):"));
  out = captured([] { dump_specialnet_connections(0, hashref{1, 40}); });
  EXPECT_TRUE(contains(out, "ERROR: Special Net at location 1, hash depth 40 is not present!"));
  // A table of modulus 0 holds nothing.
  init_nets(0, 0);
  EXPECT_EQ(find_net(0, "m/n1", f), -1);
}

TEST_F(NetlistDb, RowsPathsAndBins) {
  EXPECT_EQ(rownum(0), 0u);
  clear_defrows(0);
  EXPECT_EQ(rownum(0), 0u);
  init_defrows(1, 3);
  EXPECT_EQ(rownum(1), 3u);
  EXPECT_TRUE(design[1].rows[2].name.empty());
  clear_defrows(1);
  EXPECT_EQ(rownum(1), 0u);
  init_paths(2);
  EXPECT_TRUE(design[2].pathsbuilt);
  EXPECT_EQ(numpaths(2), 0u);
  binnum = 4;
  init_bins();
  EXPECT_EQ(binvalues.size(), 4u);
  EXPECT_EQ(bincount.size(), 4u);
  clear_bins();
  EXPECT_TRUE(binvalues.empty());
}

TEST_F(NetlistDb, ClearstructsDefaults) {
  globalcrossreferencing = 0;
  libffname = "x";
  init_gatepinhash(3, 10);
  init_scanpinnames(2);
  clearstructs();
  EXPECT_EQ(globalcrossreferencing, 1);
  EXPECT_EQ(libffname, "sdf");
  EXPECT_FALSE(design[3].gatepins.built());
  EXPECT_EQ(gatepinnum(3), 0u);
  EXPECT_FALSE(scanpinnamesbuilt);
}

TEST_F(NetlistDb, FlipFlopNameSubstringOfAtMost2047Characters) {
  EXPECT_EQ(set_libffname(std::string(2047, 'd')), 0);
  EXPECT_EQ(libffname.size(), 2047u);
  EXPECT_EQ(set_libffname("DFF"), 0);
  std::string out = captured([] { EXPECT_EQ(set_libffname(std::string(2048, 'd')), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Flip-Flop Cell Name Substring too long (2048 characters, at most 2047).")) << out;
  EXPECT_EQ(libffname, "DFF");
}
