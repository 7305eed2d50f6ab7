// Records stay where they are while a table grows around them.
#include <thread>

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

namespace {
struct Rec3 {
  int value = 0;
};
using Table3 = KeyedTable<Rec3>;

// Every used record as "bucket/slot #number name", in table order.
std::vector<std::string> layout(const Table3& t) {
  std::vector<std::string> out;
  t.for_each_numbered([&](hashref r, uint32_t number, const KeyedSlot<Rec3>& sl) {
    out.push_back(std::to_string(r.bucket) + "/" + std::to_string(r.slot) + " #" + std::to_string(number) + " " +
                  sl.name);
  });
  return out;
}

// The growth hook's calls, as "bucket old->new", for side tables that follow the table.
void note_growth(uint64_t b, int olddepth, int newdepth, void* log) {
  static_cast<std::vector<std::string>*>(log)->push_back(std::to_string(b) + " " + std::to_string(olddepth) + "->" +
                                                         std::to_string(newdepth));
}

// A table of few buckets holding some records, two of them freed, so that a batch meets
// full buckets, reusable slots and names already stored.
void prefill(Table3& t, uint64_t buckets) {
  t.build(buckets);
  for (int i = 0; i < 300; ++i) {
    hashref r;
    t.insert("old" + std::to_string(i), r, false);
    t[r].value = i + 1;
  }
  hashref r;
  ASSERT_TRUE(t.find("old7", r));
  t.erase(r);
  ASSERT_TRUE(t.find("old150", r));
  t.erase(r);
}
}  // namespace

// Storage reserved ahead takes the records added up to its size without a new chunk, and
// mapping its pages ahead, also over records being made meanwhile on another thread, leaves
// every record as it was written.
TEST(KeyedTablePool, ReservedRoomMappedAheadKeepsItsRecords) {
  Table3 t;
  t.build(64);
  for (int i = 0; i < 100; ++i) {
    hashref r;
    t.insert("a" + std::to_string(i), r, false);
    t[r].value = i + 1;
  }
  t.reserve_records(t.record_numbers() + 20000);
  const size_t room = t.record_room();
  ASSERT_GE(room, 20100u);
  std::thread mapper([&] { t.populate_records(0, room); });
  std::vector<hashref> made;
  for (int i = 0; i < 20000; ++i) {
    hashref r;
    t.insert("b" + std::to_string(i), r, false);
    t[r].value = -i;
    made.push_back(r);
  }
  mapper.join();
  t.populate_records(50, room);  // past the room: only the room is mapped
  EXPECT_EQ(t.record_room(), room);
  for (int i = 0; i < 100; ++i) {
    hashref r;
    ASSERT_TRUE(t.find("a" + std::to_string(i), r));
    EXPECT_EQ(t[r].value, i + 1);
  }
  for (int i = 0; i < 20000; ++i) EXPECT_EQ(t[made[size_t(i)]].value, -i) << i;
}

// A batch gives the slots, growths (with their hook calls, in order) and record numbers of
// the same inserts made one by one, on any number of threads: new names, repeated names,
// names found first among the stored records and among the batch's own, and reused freed
// slots; also a batch of plain inserts only, whose repeated names take slots of their own.
// Few buckets fill up and grow many times; many buckets spread over every thread's range.
TEST(KeyedTableBatch, SameSlotsAsOneByOneOnAnyNumberOfThreads) {
  for (auto [finds, buckets] : {std::pair<bool, uint64_t>{true, 97}, {false, 97}, {true, 3001}}) {
    SCOPED_TRACE(std::string(finds ? "with findfirst items" : "plain inserts only") + ", buckets " +
                 std::to_string(buckets));
    std::vector<std::string> names;
    std::vector<bool> findfirst;
    for (int i = 0; i < 9000; ++i) {
      names.push_back("n" + std::to_string(i % 6000));  // 3000 names met twice
      findfirst.push_back(finds && i % 3 == 0);
    }
    for (int i = 0; i < 40; ++i) {
      names.push_back("old" + std::to_string(i * 7));  // stored (old7 was freed)
      findfirst.push_back(finds && i % 2 == 0);
    }
    Table3 expected;
    prefill(expected, buckets);
    std::vector<std::string> wantgrowths;
    expected.set_growth_hook(note_growth, &wantgrowths);
    std::vector<hashref> want(names.size());
    std::vector<char> wantfound(names.size(), 0);
    for (size_t i = 0; i < names.size(); ++i) {
      const uint64_t b = hashstring(names[i], expected.bucketcount());
      if (findfirst[i] && expected.find_hashed(names[i], b, want[i]))
        wantfound[i] = 1;
      else
        expected.insert_hashed(names[i], b, want[i], false);
    }
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(threads);
      Table3 t;
      prefill(t, buckets);
      std::vector<std::string> growths;
      t.set_growth_hook(note_growth, &growths);
      std::vector<Table3::BatchInsert> batch;
      for (size_t i = 0; i < names.size(); ++i)
        batch.push_back({names[i], hashstring(names[i], t.bucketcount()), bool(findfirst[i])});
      std::vector<hashref> got;
      std::vector<char> found;
      t.insert_batch(batch, got, threads, &found);
      EXPECT_EQ(got, want);
      EXPECT_EQ(found, wantfound);
      EXPECT_EQ(t.count(), expected.count());
      EXPECT_EQ(layout(t), layout(expected));
      EXPECT_EQ(t.record_numbers(), expected.record_numbers());
      EXPECT_EQ(growths, wantgrowths);
      for (uint64_t b = 1; b <= t.bucketcount(); ++b) ASSERT_EQ(t.depth(b), expected.depth(b)) << b;
      // Stored records keep their values; new and reused records start empty.
      hashref r;
      ASSERT_TRUE(t.find("old8", r));
      EXPECT_EQ(t[r].value, 9);
      ASSERT_TRUE(t.find("old7", r));
      EXPECT_EQ(t[r].value, 0);
      // A copy is a table of its own.
      Table3 copy(t);
      EXPECT_EQ(layout(copy), layout(t));
      copy[r].value = 5;
      EXPECT_EQ(t[r].value, 0);
    }
  }
}
