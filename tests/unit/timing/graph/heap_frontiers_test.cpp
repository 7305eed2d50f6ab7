// The gatepin max-heap with its reverse lookup, and the breadth-first frontiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "netlist/tables/design_tables.h"
#include "timing/graph/bfs_frontiers.h"
#include "timing/graph/gatepin_heap.h"

namespace {

class GatepinHeap : public NetlistDb {
 protected:
  void SetUp() override {
    NetlistDb::SetUp();
    init_gatepinhash(0, 3);
    for (int i = 0; i < 12; ++i) {
      hashref g;
      ASSERT_EQ(insert_gatepin(0, "g" + std::to_string(i), g, 1), 0);
      pins.push_back(g);
    }
    init_gatepinheap();
    init_gatepinheaplookup(0);
  }
  void TearDown() override {
    clear_gatepinheap();
    clear_gatepinheaplookup();
    clear_BFS_arrays();
    NetlistDb::TearDown();
  }
  void insert(int64_t key, int pin) { gatepinheap_insert(key, pins[size_t(pin)].bucket, pins[size_t(pin)].slot); }
  // The heap order holds and every element's lookup names its position.
  void expect_consistent() {
    for (uint64_t p = 1; p < gatepinheapsize(); ++p) {
      if (p > 1) {
        EXPECT_GE(gatepinheap[p / 2].key, gatepinheap[p].key) << "position " << p;
      }
      EXPECT_EQ(gatepinheap_position({gatepinheap[p].bucket, gatepinheap[p].slot}), p);
    }
  }
  std::vector<int64_t> drain() {
    std::vector<int64_t> keys;
    while (gatepinheapsize() > 1) {
      hashref g;
      keys.push_back(gatepinheap_extract_max(g.bucket, g.slot));
      EXPECT_EQ(gatepinheap_position(g), 0u);
      expect_consistent();
    }
    return keys;
  }
  std::vector<hashref> pins;
};

TEST_F(GatepinHeap, EmptyHeapRefusesWithItsMessages) {
  hashref g{7, 7};
  std::string out = captured([&] { EXPECT_EQ(gatepinheap_extract_max(g.bucket, g.slot), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin Heap is Empty - Cannot Extract Maximum Heap Value!"));
  EXPECT_EQ(g.bucket, 0u);
  out = captured([] { EXPECT_EQ(gatepinheap_maximum(), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin Heap is Empty - Cannot Obtain Maximum Heap Value!"));
  out = captured([] { gatepinheap_direct_delete(1); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin Heap is Empty - Cannot Delete!"));
  out = captured([] { EXPECT_EQ(gatepinheap_delete(1, 3), 0); });
  EXPECT_TRUE(contains(out, "ERROR: Gatepin Heap is Empty - Cannot Delete!"));
  out = captured([] { dump_gatepinheap(); });
  EXPECT_TRUE(contains(out, "INFO: Gatepin Heap is Empty."));
  EXPECT_EQ(gatepinheapsize(), 0u);
}

TEST_F(GatepinHeap, ExtractsInDescendingOrderWithPositionsKept) {
  const int64_t keys[] = {3, -4, 9, 0, 9, 7, -1, 12, 5, 5, 2, 8};
  for (int i = 0; i < 12; ++i) {
    insert(keys[i], i);
    expect_consistent();
  }
  EXPECT_EQ(gatepinheapsize(), 13u);  // with the placeholder
  EXPECT_EQ(gatepinheap_maximum(), 12);
  const std::vector<int64_t> want = {12, 9, 9, 8, 7, 5, 5, 3, 2, 0, -1, -4};
  EXPECT_EQ(drain(), want);
  EXPECT_TRUE(gatepinheap.empty());
}

TEST_F(GatepinHeap, EqualKeysKeepTheEarlierElementOnTop) {
  insert(5, 0);
  insert(5, 1);  // does not rise above its equal parent
  EXPECT_EQ(gatepinheap_position(pins[0]), 1u);
  EXPECT_EQ(gatepinheap_position(pins[1]), 2u);
  insert(9, 2);
  hashref g;
  EXPECT_EQ(gatepinheap_extract_max(g.bucket, g.slot), 9);
  // The last element moved to the top stays there against an equal child.
  EXPECT_EQ(gatepinheap[1].bucket, pins[0].bucket);
  EXPECT_EQ(gatepinheap[1].slot, pins[0].slot);
}

TEST_F(GatepinHeap, DeletesKeepTheOrder) {
  // Deleting position 6 moves the last element (6) under a parent of key 2: it has to move up.
  const int64_t keys[] = {10, 9, 2, 8, 7, 1, 0, 6};
  for (int i = 0; i < 8; ++i) insert(keys[i], i);
  ASSERT_EQ(gatepinheap[6].key, 1);
  gatepinheap_direct_delete(6);
  expect_consistent();
  EXPECT_EQ(gatepinheap_position(pins[5]), 0u);
  const std::string out = captured([] { gatepinheap_direct_delete(42); });
  EXPECT_TRUE(contains(out, "ERROR: Node 42 Exceeds Heap Size - Cannot Delete"));
  EXPECT_EQ(gatepinheap_delete(1, 7), 1);
  EXPECT_EQ(gatepinheap_delete(1, 7), 0);
  EXPECT_EQ(gatepinheap_delete(1, 11), 0);
  expect_consistent();
  const std::vector<int64_t> want = {10, 9, 8, 6, 2, 0};
  EXPECT_EQ(drain(), want);
}

TEST_F(GatepinHeap, DumpListsNodesAndLookups) {
  insert(4, 0);
  insert(6, 1);
  const std::string out = captured([] { dump_gatepinheap(); });
  EXPECT_TRUE(contains(out, "Node 1: Value: 6 (" + std::to_string(pins[1].bucket) + ", " +
                                std::to_string(pins[1].slot) + ")\nReverse Lookup Node: 1\n"));
  EXPECT_TRUE(contains(out, "Node 2: Value: 4 ("));
}

TEST_F(GatepinHeap, FrontiersReadLevelByLevel) {
  uint64_t b = 9;
  int s = 9;
  EXPECT_EQ(get_currentoutputgatepin(b, s), -1);
  EXPECT_EQ(b, 0u);
  for (int i = 0; i < 3; ++i) insert_successoroutputgatepin(pins[size_t(i)].bucket, pins[size_t(i)].slot);
  EXPECT_EQ(replace_current_with_successors_BFS_arrays(), 3u);
  EXPECT_TRUE(bfsfrontiers.next.empty());
  std::vector<hashref> read;
  while (get_currentoutputgatepin(b, s) == 1) {
    read.push_back({b, s});
    if (read.size() == 1) insert_successoroutputgatepin(pins[5].bucket, pins[5].slot);
  }
  EXPECT_EQ(read, std::vector<hashref>(pins.begin(), pins.begin() + 3));
  EXPECT_EQ(get_currentoutputgatepin(b, s), -1);
  EXPECT_EQ(replace_current_with_successors_BFS_arrays(), 1u);
  EXPECT_EQ(get_currentoutputgatepin(b, s), 1);
  EXPECT_EQ((hashref{b, s}), pins[5]);
  EXPECT_EQ(replace_current_with_successors_BFS_arrays(), 0u);
  insert_successoroutputgatepin(pins[0].bucket, pins[0].slot);
  clear_BFS_arrays();
  EXPECT_TRUE(bfsfrontiers.next.empty());
  EXPECT_EQ(replace_current_with_successors_BFS_arrays(), 0u);
}

}  // namespace
