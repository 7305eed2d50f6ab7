// Records stay where they are while a table grows around them.
#include "netlist_test_util.h"

TEST(KeyedTablePool, RecordsNeverMoveAndUntouchedSlotsReadEmpty) {
  KeyedTable<std::string> t;
  t.build(3);
  hashref first;
  ASSERT_EQ(t.insert("first", first), InsertStatus::Inserted);
  std::string& held = t[first];
  held = "payload";
  for (int i = 0; i < 5000; ++i) {
    hashref r;
    t.insert("n" + std::to_string(i), r);
  }
  EXPECT_EQ(&held, &t[first]);
  EXPECT_EQ(held, "payload");
  EXPECT_EQ(t.count(), 5001u);
  // A slot that never held a record reads as free, through the const and the plain access.
  const auto& ct = t;
  KeyedTable<std::string> fresh;
  fresh.build(2);
  EXPECT_EQ(static_cast<const KeyedTable<std::string>&>(fresh).slot(1, 1).used, 0);
  EXPECT_FALSE(fresh.valid(hashref{1, 1}));
  EXPECT_TRUE(fresh.in_range(hashref{1, 1}));
  size_t visited = 0;
  ct.for_each([&](hashref, const KeyedSlot<std::string>&) { ++visited; });
  EXPECT_EQ(visited, 5001u);
}

TEST(KeyedTablePool, MovedTableKeepsItsRecords) {
  PortTable a;
  a.build(4, BucketDiscipline::Fixed);
  hashref r;
  a.insert("p", r);
  a[r].orderindex = 3;
  PortTable b(std::move(a));
  hashref f;
  ASSERT_TRUE(b.find("p", f));
  EXPECT_EQ(b[f].orderindex, 3u);
}
