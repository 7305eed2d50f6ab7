#include "netlist/tables/keyed_table.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "netlist/tables/side_table.h"

TEST(Hashstring, WorkedValues) {
  struct Case {
    const char* name;
    uint64_t n;
    uint64_t bucket;
  } cases[] = {{"abc", 10, 10}, {"abc", 1024, 646}, {"", 10, 2}, {"anything", 1, 1}, {"", 1, 1}};
  for (const auto& c : cases) EXPECT_EQ(hashstring(c.name, c.n), c.bucket) << c.name << " N=" << c.n;
}

struct Rec {
  int a = 0;
  std::string s;
};

// Names that share one bucket of a table of N buckets.
static std::vector<std::string> colliding(uint64_t n, size_t k) {
  std::vector<std::string> out;
  const uint64_t want = hashstring("x0", n);
  for (int i = 0; out.size() < k; ++i) {
    std::string name = "x" + std::to_string(i);
    if (hashstring(name, n) == want) out.push_back(name);
  }
  return out;
}

TEST(KeyedTable, DynamicBucketGrowsByTwoAndReusesZeroedSlots) {
  KeyedTable<Rec> t;
  t.build(7);
  auto names = colliding(7, 3);
  hashref r[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(t.insert(names[i], r[i]), InsertStatus::Inserted);
    t[r[i]].a = 10 + i;
    t[r[i]].s = "v";
  }
  EXPECT_EQ(r[0].slot, 0);
  EXPECT_EQ(r[1].slot, 1);
  EXPECT_EQ(r[2].slot, 2);
  EXPECT_EQ(t.depth(r[0].bucket), 4);
  EXPECT_EQ(t.slot(r[0].bucket, 3).used, 0);

  hashref dup;
  EXPECT_EQ(t.insert(names[1], dup), InsertStatus::Duplicate);
  EXPECT_EQ(dup, r[1]);

  ASSERT_TRUE(t.erase(r[1]));
  hashref found;
  EXPECT_FALSE(t.find(names[1], found));
  hashref again;
  ASSERT_EQ(t.insert("fresh-" + names[1], again, false), InsertStatus::Inserted);
  // A reused slot starts from a zeroed record.
  if (again == r[1]) {
    EXPECT_EQ(t[again].a, 0);
    EXPECT_TRUE(t[again].s.empty());
  }
  // An empty slot written through (which gives it a record) and then taken by an insert: the
  // insert's record starts zeroed all the same, as does one in a slot never touched.
  KeyedTable<Rec> u;
  u.build(7);
  const auto more = colliding(7, 2);
  const uint64_t b = hashstring(more[0], 7);
  u[hashref{b, 0}].a = 99;
  u[hashref{b, 0}].s = "left";
  hashref first, second;
  ASSERT_EQ(u.insert(more[0], first), InsertStatus::Inserted);
  ASSERT_EQ(u.insert(more[1], second), InsertStatus::Inserted);
  EXPECT_EQ(first, (hashref{b, 0}));
  for (hashref g : {first, second}) {
    EXPECT_EQ(u[g].a, 0) << g.slot;
    EXPECT_TRUE(u[g].s.empty()) << g.slot;
  }
}

TEST(KeyedTable, ComponentStyleBucketStartsAtDepthZero) {
  KeyedTable<Rec> t;
  t.build(3, BucketDiscipline::Dynamic, 0);
  hashref r;
  ASSERT_EQ(t.insert("c", r), InsertStatus::Inserted);
  EXPECT_EQ(r.slot, 0);
  EXPECT_EQ(t.depth(r.bucket), 2);
}

// Buckets grown again and again, one insert at a time and in a threaded batch, from every
// starting depth: each record keeps its slot and number, the buckets that never grew keep theirs,
// and a copy of the table finds the same. Buckets that start with two slots or more keep their
// heads in the index itself, so such a table has no array of heads at all.
TEST(KeyedTable, GrownBucketsKeepTheirSlotsFromEveryStartingDepth) {
  for (int depth : {0, 1, 2, 3}) {
    for (bool batch : {false, true}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + (batch ? ", batch" : ", one by one"));
      const uint64_t n = 61;
      KeyedTable<Rec> t;
      t.build(n, BucketDiscipline::Dynamic, depth);
      std::vector<std::string> names;
      for (int i = 0; i < 6000; ++i) names.push_back("p" + std::to_string(i * 7919 % 6007));
      std::vector<hashref> refs(names.size());
      if (batch) {
        std::vector<KeyedTable<Rec>::BatchInsert> items;
        for (const std::string& name : names) items.push_back({name, hashstring(name, n), false});
        t.insert_batch(items, refs, 4);
      } else {
        for (size_t i = 0; i < names.size(); ++i) ASSERT_EQ(t.insert(names[i], refs[i]), InsertStatus::Inserted);
      }
      for (size_t i = 0; i < names.size(); ++i) t[refs[i]].a = int(i);
      EXPECT_EQ(t.head_bytes() == 0, depth >= 2);
      std::vector<char> numbered(names.size(), 0);
      KeyedTable<Rec> copy;
      copy = t;
      for (size_t i = 0; i < names.size(); ++i) {
        hashref f;
        ASSERT_TRUE(t.find(names[i], f)) << names[i];
        EXPECT_EQ(f, refs[i]);
        EXPECT_EQ(t[f].a, int(i));
        const uint32_t k = t.record_number(f);
        ASSERT_LT(k, names.size());
        EXPECT_FALSE(numbered[k]) << k;
        numbered[k] = 1;
        hashref c;
        ASSERT_TRUE(copy.find(names[i], c));
        EXPECT_EQ(c, f);
        EXPECT_EQ(copy[c].a, int(i));
      }
      size_t seen = 0;
      t.for_each_number([&](hashref, uint32_t) { ++seen; });
      EXPECT_EQ(seen, names.size());
      // A table of empty buckets beside the grown ones: nothing found there, each at its depth.
      KeyedTable<Rec> wide;
      wide.build(4 * n, BucketDiscipline::Dynamic, depth);
      const std::vector<std::string> many = colliding(4 * n, 40);
      hashref one;
      ASSERT_EQ(wide.insert(names[0], one), InsertStatus::Inserted);
      for (const std::string& name : many) {
        hashref r;
        ASSERT_EQ(wide.insert(name, r), InsertStatus::Inserted);
      }
      EXPECT_GE(wide.depth(hashstring(many[0], 4 * n)), 40);
      for (uint64_t b = 1; b <= 4 * n; ++b)
        if (b != one.bucket && b != hashstring(many[0], 4 * n)) {
          EXPECT_EQ(wide.depth(b), depth) << b;
        }
      hashref f;
      ASSERT_TRUE(wide.find(names[0], f));
      EXPECT_EQ(f, one);
    }
  }
}

TEST(KeyedTable, FixedDepthBucketRefusesTheFifthyFirstRecord) {
  KeyedTable<Rec> t;
  t.build(1, BucketDiscipline::Fixed);
  hashref r;
  for (int i = 0; i < HASHDEPTH; ++i) ASSERT_EQ(t.insert("n" + std::to_string(i), r), InsertStatus::Inserted);
  testing::internal::CaptureStdout();
  EXPECT_EQ(t.insert("one-too-many", r), InsertStatus::Full);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: Unable to allocate hash memory space at depth 50."), std::string::npos);
  EXPECT_FALSE(t.find("one-too-many", r));
}

// find_record answers as valid() and operator[] together, wherever the hashref points.
TEST(KeyedTable, FindRecordIsTheRecordOfAValidHashrefOnly) {
  KeyedTable<Rec> t;
  EXPECT_EQ(t.find_record(hashref{1, 0}), nullptr);  // not built
  t.build(7);
  const auto names = colliding(7, 3);
  hashref r[3];
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(t.insert(names[i], r[i]), InsertStatus::Inserted);
    t[r[i]].a = 10 + i;
  }
  ASSERT_TRUE(t.erase(r[1]));
  const uint64_t b = r[0].bucket;
  const hashref cases[] = {r[0],          r[1],          r[2],          hashref{b, 3},  hashref{b, 4},
                           hashref{b, -1}, hashref{0, 0}, hashref{8, 0}, hashref{b % 7 + 1, 0}};
  for (const hashref& c : cases) {
    const Rec* found = t.find_record(c);
    if (t.valid(c)) {
      EXPECT_EQ(found, &t[c]) << c.bucket << "/" << c.slot;
    } else {
      EXPECT_EQ(found, nullptr) << c.bucket << "/" << c.slot;
    }
  }
  EXPECT_EQ(t.find_record(r[2])->a, 12);
}

TEST(KeyedTable, EmptyTableFindsNothing) {
  KeyedTable<Rec> t;
  hashref r;
  EXPECT_FALSE(t.find("a", r));
  t.build(0);
  EXPECT_FALSE(t.find("a", r));
}

static void grow_side_tables(uint64_t b, int olddepth, int newdepth, void*) {
  gatepinhash_resize_hashdepth_for_all_related_hash_tables(b, olddepth, newdepth, 0);
}

TEST(SideTable, GrowsWithItsTableAndFillsTheEmptyValue) {
  KeyedTable<Rec> t;
  t.build(1);
  t.set_growth_hook(grow_side_tables, nullptr);
  SideTable<double> required(SideTableKind::Gatepin, 1e300);
  SideTable<int> unbuilt(SideTableKind::Gatepin, 0);
  hashref r;
  t.insert("a", r);
  required.build_like(t);
  required[r] = 5.0;
  t.insert("b", r);
  t.insert("c", r);  // grows bucket 1 from 2 to 4
  EXPECT_EQ(required.depth(1), 4);
  EXPECT_EQ(required[(hashref{1, 0})], 5.0);
  EXPECT_EQ(required[(hashref{1, 3})], 1e300);
  EXPECT_FALSE(unbuilt.exists());
}

// Buckets deepened after the side tables were built move to the end of their storage: every
// slot of every bucket, moved or not, keeps its value or record, and a record table whose
// index is made only after the moves finds the moved slots.
TEST(SideTable, BucketsMovedByGrowthKeepEverySlot) {
  KeyedTable<Rec> t;
  t.build(5);
  t.set_growth_hook(grow_side_tables, nullptr);
  SideTable<int> values(SideTableKind::Gatepin, -1);
  SideRecords<int> records(SideTableKind::Gatepin);
  SideRecords<int> late(SideTableKind::Gatepin);
  std::vector<hashref> refs;
  for (int i = 0; i < 12; ++i) {
    hashref r;
    t.insert("n" + std::to_string(i), r);
    refs.push_back(r);
  }
  values.build_like(t, 0);
  records.build_like(t, 0);
  late.build_like(t, 0);
  auto mark = [](hashref r) { return int(r.bucket * 100 + uint64_t(r.slot)); };
  for (hashref r : refs) {
    values[r] = mark(r);
    records.make(r) = mark(r);
  }
  // Enough inserts to deepen buckets, some twice.
  for (int i = 12; i < 40; ++i) {
    hashref r;
    t.insert("n" + std::to_string(i), r);
    refs.push_back(r);
  }
  for (uint64_t b = 0; b <= t.bucketcount(); ++b) {
    EXPECT_EQ(values.depth(b), t.depth(b)) << b;
    EXPECT_EQ(records.depth(b), t.depth(b)) << b;
    EXPECT_EQ(late.depth(b), t.depth(b)) << b;
  }
  for (size_t i = 0; i < refs.size(); ++i) {
    const hashref r = refs[i];
    ASSERT_TRUE(records.in_range(r)) << i;
    EXPECT_EQ(values[r], i < 12 ? mark(r) : -1) << i;
    const int* rec = records.find(r);
    EXPECT_EQ(rec ? *rec : -1, i < 12 ? mark(r) : -1) << i;
    EXPECT_EQ(late.find(r), nullptr) << i;
    late.make(r) = int(i);
  }
  for (size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(*late.find(refs[i]), int(i)) << i;
  EXPECT_EQ(late.count(), refs.size());
  EXPECT_FALSE(late.in_range(hashref{1, 99}));
}

// Records kept at the shadowed records' numbers: a slot reads a record only once one was made
// for it (numbers below a made one hold room, not records), a reference stays where it is while
// thousands more are made and buckets deepen, a visit sees the made records alone in bucket
// order, and a reset of the table followed drops them all.
TEST(SideTable, NumberedRecordsFindOnlyWhatWasMade) {
  KeyedTable<Rec> t;
  t.build(5);
  t.set_growth_hook(grow_side_tables, nullptr);
  std::vector<hashref> refs;
  auto add = [&](int n) {
    for (int i = 0; i < n; ++i) {
      hashref r;
      t.insert("p" + std::to_string(refs.size()), r);
      refs.push_back(r);
    }
  };
  add(12);
  NumberedRecords<int> records(SideTableKind::Gatepin);
  records.build_like(t, 0);
  EXPECT_TRUE(records.exists());
  EXPECT_EQ(records.find(refs[3]), nullptr);
  // The last number first: the room below it holds no record.
  int& last = records.make(refs[11], [](int& v) { v = 11; });
  EXPECT_EQ(records.count(), 1u);
  for (size_t i = 0; i < 11; ++i) EXPECT_EQ(records.find(refs[i]), nullptr) << i;
  // A record made again keeps its value: init runs only for a new one.
  EXPECT_EQ(records.make(refs[11], [](int& v) { v = -5; }), 11);
  int& third = records.make(refs[2], [](int& v) { v = 2; });
  add(3000);  // deepens buckets; numbers past the pool's first chunk
  for (size_t i = 12; i < refs.size(); i += 7) records.make(refs[i], [&](int& v) { v = int(i); });
  EXPECT_EQ(&last, records.find(refs[11]));
  EXPECT_EQ(&third, records.find(refs[2]));
  EXPECT_EQ(last, 11);
  EXPECT_EQ(third, 2);
  size_t made = 2;
  for (size_t i = 12; i < refs.size(); ++i) {
    const int* v = records.find(refs[i]);
    if ((i - 12) % 7 == 0) {
      ++made;
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, int(i)) << i;
    } else {
      EXPECT_EQ(v, nullptr) << i;
    }
  }
  EXPECT_EQ(records.count(), made);
  // The visit: every made record once, in the order the table's numbers are visited.
  std::vector<int> seen, expected;
  records.for_each([&](hashref, int& v) { seen.push_back(v); });
  t.for_each_number([&](hashref r, uint32_t) {
    if (const int* v = records.find(r)) expected.push_back(*v);
  });
  EXPECT_EQ(seen.size(), made);
  EXPECT_EQ(seen, expected);
  // Outside the table: nothing found, and a write goes nowhere that is read back.
  const hashref outside{t.bucketcount() + 1, 0};
  EXPECT_FALSE(records.in_range(outside));
  EXPECT_EQ(records.find(outside), nullptr);
  records.make(outside, [](int& v) { v = 7; });
  EXPECT_EQ(records.count(), made);
  EXPECT_EQ(records.find(outside), nullptr);
  records.build_like(t, 0);
  EXPECT_EQ(records.count(), 0u);
  EXPECT_EQ(records.find(refs[11]), nullptr);
  records.clear();
  EXPECT_FALSE(records.exists());
}

// Threaded placement steps make and drop side tables of their own side by side: the registry
// keeps every live table, so a growth afterwards still reaches the one that stayed.
TEST(SideTable, TablesMadeAndDroppedOnSeveralThreadsStayRegistered) {
  KeyedTable<Rec> t;
  t.build(1);
  t.set_growth_hook(grow_side_tables, nullptr);
  hashref r;
  t.insert("a", r);
  SideTable<int> kept(SideTableKind::Gatepin, -1);
  kept.build_like(t);
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([&t] {
      for (int i = 0; i < 2000; ++i) {
        SideTable<int> scratch(SideTableKind::Gatepin, 0);
        scratch.build_like(t);
      }
    });
  for (std::thread& th : threads) th.join();
  t.insert("b", r);
  t.insert("c", r);  // grows bucket 1 from 2 to 4
  EXPECT_EQ(kept.depth(1), t.depth(1));
}

// What a cache of hashrefs compares: an erase and an insert leave the count as it was but not the
// change count, and a table cleared, assigned or moved into never shows a change count it had.
TEST(KeyedTable, ChangeCountGrowsWithEveryChangeOfTheRecords) {
  KeyedTable<Rec> t;
  t.build(7);
  const auto names = colliding(7, 2);
  hashref a, b;
  ASSERT_EQ(t.insert(names[0], a), InsertStatus::Inserted);
  uint64_t last = t.changes();
  auto grew = [&](const char* what) {
    EXPECT_GT(t.changes(), last) << what;
    last = t.changes();
  };
  ASSERT_TRUE(t.erase(a));
  grew("erase");
  ASSERT_EQ(t.insert(names[1], b), InsertStatus::Inserted);
  grew("insert");
  EXPECT_EQ(t.count(), 1u);
  t[b].a = 5;
  EXPECT_EQ(t.changes(), last) << "a record's data written";
  KeyedTable<Rec> fresh;
  fresh.build(7);
  t = fresh;
  grew("assigned from a table of fewer changes");
  KeyedTable<Rec> copy(t);
  t = copy;
  grew("assigned from a copy of itself");
  t = KeyedTable<Rec>();
  grew("moved into");
  t.build(7);
  grew("built again");
}
