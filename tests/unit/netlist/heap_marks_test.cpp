#include "netlist/tables/component_heap.h"

#include <random>

#include "netlist/tables/visit_marks.h"
#include "netlist_test_util.h"

class Heap : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    init_componenthash(0, 16);
    for (int i = 0; i < 8; ++i) {
      hashref c;
      insert_component(0, "m/c" + std::to_string(i), hashref{}, c);
      comps.push_back(c);
    }
    init_componentheap();
    init_componentheaplookup(0);
  }
  std::vector<int64_t> keys() const {
    std::vector<int64_t> k;
    for (size_t i = 1; i < componentheap.size(); ++i) k.push_back(componentheap[i].key);
    return k;
  }
  std::vector<hashref> comps;
};

TEST_F(Heap, ExtractsInKeyOrderWithEarlierEqualKeysFirst) {
  const int64_t k[] = {5, 7, 7, 3};
  for (int i = 0; i < 4; ++i) componentheap_insert(k[i], comps[size_t(i)]);
  hashref c;
  EXPECT_EQ(componentheap_extract_max(c), 7);
  EXPECT_EQ(c, comps[1]);
  EXPECT_EQ(componentheap_extract_max(c), 7);
  EXPECT_EQ(componentheap_extract_max(c), 5);
  EXPECT_EQ(componentheap_extract_max(c), 3);
  EXPECT_EQ(componentheapsize(), 0u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(componentheaplookup[comps[size_t(i)]], 0u);
  std::string out = captured([&] { EXPECT_EQ(componentheap_extract_max(c), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Component Heap is Empty - Cannot Extract Maximum Heap Value!"));

  componentheap_insert(-2, comps[0]);
  componentheap_insert(-1, comps[1]);
  EXPECT_EQ(componentheap_extract_max(c), -1);
}

TEST_F(Heap, DirectDeleteRisesOrSinks) {
  const int64_t k[] = {10, 5, 9, 4, 3, 8, 7};
  for (int i = 0; i < 7; ++i) componentheap_insert(k[i], comps[size_t(i)]);
  ASSERT_EQ(keys(), (std::vector<int64_t>{10, 5, 9, 4, 3, 8, 7}));
  EXPECT_EQ(componentheap_direct_delete(4), 0);
  EXPECT_EQ(keys(), (std::vector<int64_t>{10, 7, 9, 5, 3, 8}));
  EXPECT_EQ(componentheaplookup[comps[3]], 0u);
  EXPECT_EQ(componentheap_direct_delete(6), 0);  // the last node: nothing moves
  EXPECT_EQ(keys(), (std::vector<int64_t>{10, 7, 9, 5, 3}));
  EXPECT_EQ(componentheap_delete(1, 9), 1);
  EXPECT_EQ(componentheap_delete(1, 42), 0);
  std::string out = captured([] { EXPECT_EQ(componentheap_direct_delete(9), -1); });
  EXPECT_TRUE(contains(out, "ERROR: Node 9 Exceeds Heap Size - Cannot Delete"));
  out = captured([] { dump_componentheap(0); });
  EXPECT_FALSE(contains(out, "Inconsistent"));
  EXPECT_TRUE(contains(out, "Node 1: Value: 10, Component: m/c0"));
}

// The heap over dense ids must yield exactly the component heap's order (equal keys included)
// under the same inserts, re-keys and extractions: the flat bipartition's results depend on it.
TEST_F(Heap, IdHeapFollowsTheComponentHeapsOrder) {
  id_heap<int32_t> ids;
  ids.reset(comps.size());
  std::mt19937 random(7);
  std::vector<bool> held(comps.size(), false);
  for (int step = 0; step < 4000; ++step) {
    const uint32_t v = uint32_t(random() % comps.size());
    const int32_t key = int32_t(random() % 4) - 1;  // few keys: many ties
    const unsigned op = random() % 3;
    if (op == 0 && !held[v]) {
      componentheap_insert(key, comps[v]);
      ids.insert(key, v);
      held[v] = true;
    } else if (op == 1 && held[v]) {
      componentheap_direct_delete(componentheaplookup[comps[v]]);
      componentheap_insert(key, comps[v]);
      ids.rekey(v, key);
    } else if (op == 2 && !ids.empty()) {
      hashref c;
      uint32_t id = 0;
      const int64_t a = componentheap_extract_max(c);
      const int32_t b = ids.extract_max(id);
      ASSERT_EQ(a, b) << "step " << step;
      ASSERT_EQ(c, comps[id]) << "step " << step;
      held[id] = false;
    }
    for (uint32_t i = 0; i < comps.size(); ++i)
      ASSERT_EQ(ids.holds(i), componentheaplookup[comps[i]] != 0) << "step " << step << " id " << i;
    if (!ids.empty()) {
      ASSERT_EQ(comps[ids.top()], componentheap[1].component) << "step " << step;
    }
  }
}

TEST_F(Heap, LookupGrowsWithTheComponentTable) {
  auto names = same_bucket_names("m/x", 16, 3);
  hashref r;
  for (const auto& n : names) insert_component(0, n, hashref{}, r);
  EXPECT_EQ(componentheaplookup.depth(r.bucket), design[0].components.depth(r.bucket));
  EXPECT_EQ(componentheaplookup[r], 0u);
  componentheap_insert(1, r);
  EXPECT_EQ(componentheaplookup[r], 1u);
}

using NetWalks = NetlistDb;

TEST_F(NetWalks, RecursiveAndOneLevelWalksAcrossAModulePort) {
  init_gatepinhash(0, 16);
  init_nets(0, 4);
  hashref g1, g2, g3, g4;
  insert_gatepin(0, "T/u0/Z", g1, 1);
  insert_gatepin(0, "M/p", g2, 1);  // port of M seen from outside
  insert_gatepin(0, "M/i1/A", g3, 1);
  insert_gatepin(0, "M/i2/A", g4, 1);
  hashref outer, inner;
  design[0].nets.insert("T/n", outer);
  design[0].nets[outer].gatepins.items = {g1, g2};
  design[0].nets.insert("M/p", inner);  // net inside M named like the port
  design[0].nets[inner].gatepins.items = {g3, g4};
  for (hashref g : {g1, g2}) design[0].gatepins[g].net = outer;
  for (hashref g : {g3, g4}) design[0].gatepins[g].net = inner;

  get_gatepin_net_gatepin_connections(0, g1);
  EXPECT_EQ(netcons.items, (std::vector<hashref>{g1, g2, g3, g4}));
  EXPECT_EQ(netconssize, 5u);
  get_gatepin_net_gatepin_connections(0, g3);  // marks are reset between walks
  EXPECT_EQ(netcons.size(), 4u);

  EXPECT_EQ(get_gatepin_net_gatepin_direct_connections(0, g1), 5u);
  EXPECT_EQ(netcons.items, (std::vector<hashref>{g1, g2, g3, g4}));

  hashref lone;
  insert_gatepin(0, "T/lone", lone, 1);
  get_gatepin_net_gatepin_connections(0, lone);
  EXPECT_TRUE(netcons.empty());
  EXPECT_EQ(netconssize, 0u);
  EXPECT_EQ(get_gatepin_net_gatepin_direct_connections(0, lone), 1u);
}

TEST_F(NetWalks, ReinitClearsOnlyTouchedMarks) {
  init_gatepinhash(0, 4);
  hashref a, b;
  insert_gatepin(0, "a", a, 1);
  insert_gatepin(0, "b", b, 1);
  init_gatepinhashv(0);
  gatepinhashv.mark(a);
  gatepinhashv.mark(a);
  gatepinhashv.mark(b);
  reinit_gatepinhashv(0);
  EXPECT_EQ(gatepinhashv.get(a), 0);
  EXPECT_EQ(gatepinhashv.get(b), 0);
  EXPECT_TRUE(gatepinhashv.touched().empty());
}

TEST(ListAppends, TwoAppendsKeepOrder) {
  hashref_list list;
  std::vector<int> pins;
  insert_chashlist_chashdepthlist_clibpinlist(hashref{3, 1}, 2, list, pins);
  insert_chashlist_chashdepthlist_clibpinlist(hashref{5, 0}, -1, list, pins);
  EXPECT_EQ(list.items, (std::vector<hashref>{{3, 1}, {5, 0}}));
  EXPECT_EQ(pins, (std::vector<int>{2, -1}));
}
