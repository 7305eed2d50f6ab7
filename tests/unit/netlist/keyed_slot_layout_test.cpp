// The used flag of a slot whose record owns storage lives in the record's tail padding: it must
// survive every way a record is written (assigned whole, swapped, moved, reset by an erase and
// a reinsert), and the slot must not grow for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "netlist/tables/design_tables.h"
#include "netlist/tables/keyed_table.h"

namespace {

// Owns storage and ends in padding, as the gatepin record does.
struct PaddedRec {
  std::unique_ptr<int> owned;
  uint32_t number = 0;
  uint8_t kind = 0;
};

TEST(KeyedSlotLayout, FlagTakesNoRoomOfItsOwn) {
  EXPECT_EQ(sizeof(KeyedSlot<PaddedRec>), sizeof(KeyName) + sizeof(PaddedRec));
  EXPECT_EQ(sizeof(KeyedSlot<GatepinRec>), sizeof(KeyName) + sizeof(GatepinRec));
  EXPECT_LE(sizeof(KeyedSlot<ComponentRec>), sizeof(KeyName) + sizeof(ComponentRec));
  // A slot per pin and per component of a design: the gatepin record keeps its rare extras out of
  // line, the component record its references in the 8-byte form.
  EXPECT_LE(sizeof(KeyedSlot<GatepinRec>), 72u);
  EXPECT_LE(sizeof(KeyedSlot<ComponentRec>), 104u);
}

// The extras held out of line follow their record through every write a table makes of it, and
// a record that goes (erased and reused, the table reset or cleared) leaves none to the record
// that takes its place.
TEST(KeyedSlotLayout, GatepinExtrasFollowTheirRecord) {
  KeyedTable<GatepinRec> t;
  t.build(3);
  std::vector<hashref> refs;
  for (const char* name : {"a", "b", "c", "d"}) {
    hashref r;
    ASSERT_EQ(t.insert(name, r), InsertStatus::Inserted);
    refs.push_back(r);
  }
  auto delay_of = [&](hashref r) { return t[r].extras ? t[r].extras->delays.at(0).rise : -1.0; };
  t[refs[0]].extra().delays = {{1.0, 0.0}};
  t[refs[1]].extra().delays = {{2.0, 0.0}};
  EXPECT_FALSE(t[refs[2]].extras);
  EXPECT_EQ(t[refs[2]].extras.get(), nullptr);

  std::swap(t[refs[0]], t[refs[2]]);  // to a record without, and back from it
  EXPECT_EQ(delay_of(refs[0]), -1.0);
  EXPECT_EQ(delay_of(refs[2]), 1.0);
  GatepinRec kept = std::move(t[refs[1]]);
  EXPECT_FALSE(t[refs[1]].extras);
  EXPECT_EQ(kept.extras->delays.at(0).rise, 2.0);
  t[refs[2]] = std::move(kept);  // replaces the extras the target had
  EXPECT_FALSE(kept.extras);
  EXPECT_EQ(delay_of(refs[2]), 2.0);
  t[refs[3]].extra().delays = {{4.0, 0.0}};
  t[refs[3]].extra().delays.push_back({5.0, 0.0});  // the same extras, not fresh ones
  EXPECT_EQ(t[refs[3]].extras->delays.size(), 2u);

  ASSERT_TRUE(t.erase(refs[3]));
  hashref again;
  ASSERT_EQ(t.insert("d", again), InsertStatus::Inserted);
  ASSERT_EQ(again, refs[3]);
  EXPECT_FALSE(t[again].extras);

  // Rebuilt and cleared, the records at the same places start without extras.
  t.build(3);
  for (const char* name : {"a", "b", "c", "d"}) {
    hashref r;
    ASSERT_EQ(t.insert(name, r), InsertStatus::Inserted);
    EXPECT_FALSE(t[r].extras) << name;
  }
  t[refs[2]].extra().delays = {{3.0, 0.0}};
  t.clear();
  t.build(3);
  for (const char* name : {"a", "b", "c", "d"}) {
    hashref r;
    ASSERT_EQ(t.insert(name, r), InsertStatus::Inserted);
    EXPECT_FALSE(t[r].extras) << name;
  }
}

TEST(KeyedSlotLayout, FlagSurvivesEveryWriteOfTheRecord) {
  KeyedTable<PaddedRec> t;
  t.build(5);
  std::vector<hashref> refs;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
    hashref r;
    ASSERT_EQ(t.insert(name, r), InsertStatus::Inserted);
    refs.push_back(r);
  }
  // Every byte of the records written, through each kind of write.
  for (size_t i = 0; i < refs.size(); ++i) {
    PaddedRec full;
    full.owned = std::make_unique<int>(int(i));
    full.number = ~uint32_t(0);
    full.kind = 0xff;
    t[refs[i]] = std::move(full);
  }
  std::swap(t[refs[0]], t[refs[1]]);
  PaddedRec moved = std::move(t[refs[2]]);
  t[refs[2]] = PaddedRec{};
  t[refs[3]] = std::move(moved);
  for (const hashref r : refs) {
    EXPECT_TRUE(t.valid(r));
    EXPECT_EQ(t.slot(r.bucket, r.slot).used, 1);
  }
  EXPECT_EQ(*t[refs[0]].owned, 1);
  EXPECT_EQ(*t[refs[3]].owned, 2);

  // An erase clears only its own slot; a reinsert at the freed slot starts from a fresh record.
  ASSERT_TRUE(t.erase(refs[4]));
  EXPECT_FALSE(t.valid(refs[4]));
  EXPECT_EQ(t.slot(refs[4].bucket, refs[4].slot).used, 0);
  size_t live = 0;
  t.for_each([&](hashref, const KeyedSlot<PaddedRec>&) { ++live; });
  EXPECT_EQ(live, refs.size() - 1);
  hashref again;
  ASSERT_EQ(t.insert("e", again), InsertStatus::Inserted);
  EXPECT_TRUE(t.valid(again));
  EXPECT_FALSE(t[again].owned);
  EXPECT_EQ(t[again].kind, 0);
  for (const hashref r : refs) {
    if (r == refs[4]) continue;
    EXPECT_TRUE(t.valid(r));
  }
}

}  // namespace
