// The pool that holds a step's flat-connection lists: rooms handed out never overlap, whether
// taken under the lock or through the shares of several threads; a room given back serves the
// next list of its length only; the blocks go with clear.
#include "netlist/tables/flatconns_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/design_tables.h"

namespace {

struct Room {
  char* at;
  size_t bytes;
  unsigned char fill;
};

// Fills each room with its own byte, then checks that no room was written over by another and
// that none overlaps the next in address order.
void expect_disjoint(std::vector<Room>& rooms) {
  for (Room& r : rooms) std::memset(r.at, r.fill, r.bytes);
  for (const Room& r : rooms)
    for (size_t i = 0; i < r.bytes; ++i)
      if (static_cast<unsigned char>(r.at[i]) != r.fill) {
        ADD_FAILURE() << "room of " << r.bytes << " bytes written over at byte " << i;
        break;
      }
  std::sort(rooms.begin(), rooms.end(), [](const Room& a, const Room& b) { return a.at < b.at; });
  for (size_t i = 1; i < rooms.size(); ++i) EXPECT_LE(rooms[i - 1].at + rooms[i - 1].bytes, rooms[i].at);
  for (const Room& r : rooms) EXPECT_EQ(reinterpret_cast<uintptr_t>(r.at) % alignof(gatepinflatconns_record), 0u);
}

// Lengths of lists as a design has them: mostly one entry, some wide, one far past a block.
const size_t kLengths[] = {1, 1, 2, 1, 3, 1, 17, 1, 5000, 1, 4, 1, 1, 60};

TEST(FlatconnsPool, RoomsTakenUnderTheLockOrByThreadsNeverOverlap) {
  FlatconnsPool pool;
  std::vector<Room> rooms;
  unsigned char fill = 1;
  for (int round = 0; round < 300; ++round)
    for (size_t n : kLengths) {
      rooms.push_back({static_cast<char*>(pool.take(n)), FlatconnsPool::list_bytes(n), fill});
      fill = fill == 255 ? 1 : fill + 1;
    }
  // Four threads with a share each, while the lock's own takes carry on.
  std::vector<std::vector<Room>> shared(4);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < shared.size(); ++t)
    threads.emplace_back([&pool, &shared, t] {
      FlatconnsPool::Share share(pool);
      for (int round = 0; round < 300; ++round)
        for (size_t n : kLengths)
          shared[t].push_back({static_cast<char*>(share.take(n)), FlatconnsPool::list_bytes(n),
                               static_cast<unsigned char>(t * 60 + size_t(round) % 60 + 1)});
    });
  for (int round = 0; round < 100; ++round)
    rooms.push_back({static_cast<char*>(pool.take(2)), FlatconnsPool::list_bytes(2), 250});
  for (std::thread& t : threads) t.join();
  for (auto& s : shared) rooms.insert(rooms.end(), s.begin(), s.end());
  expect_disjoint(rooms);
  size_t used = 0;
  for (const Room& r : rooms) used += r.bytes;
  EXPECT_GE(pool.held_bytes(), used);
  // The slack is the open blocks' tails: a few blocks, not a block per list.
  EXPECT_LT(pool.held_bytes(), used + 16 * (size_t(64) << 10));
  pool.clear();
  EXPECT_EQ(pool.held_bytes(), 0u);
}

TEST(FlatconnsPool, ARoomGivenBackServesTheNextListOfItsLength) {
  FlatconnsPool pool;
  auto list = [&](size_t n) {
    auto* r = static_cast<gatepinflatconns_record*>(pool.take(n));
    r->count = uint32_t(n);
    return r;
  };
  gatepinflatconns_record* one = list(1);
  gatepinflatconns_record* two = list(2);
  gatepinflatconns_record* wide = list(1000);
  pool.give_back(one);
  pool.give_back(two);
  pool.give_back(wide);
  pool.give_back(nullptr);
  EXPECT_NE(pool.take(3), static_cast<void*>(two));  // another length: a fresh room
  EXPECT_EQ(pool.take(2), static_cast<void*>(two));
  EXPECT_EQ(pool.take(1), static_cast<void*>(one));
  EXPECT_NE(pool.take(1), static_cast<void*>(one));  // given back once, reused once
  EXPECT_NE(pool.take(1000), static_cast<void*>(wide));  // a wide list's room stays a hole
  // Nothing given back survives a clear.
  pool.give_back(list(1));
  pool.clear();
  std::vector<Room> rooms;
  for (int i = 0; i < 50; ++i) rooms.push_back({static_cast<char*>(pool.take(1)), FlatconnsPool::list_bytes(1), 9});
  expect_disjoint(rooms);
}

// What a thread's share leaves of its last block is where the next lists go, not a hole; a
// share that made nothing leaves the pool as it was.
TEST(FlatconnsPool, AShareLeavesTheRestOfItsBlockToThePool) {
  FlatconnsPool pool;
  char* open = static_cast<char*>(pool.take(1));
  char* last = nullptr;
  { FlatconnsPool::Share idle(pool); }
  EXPECT_EQ(pool.take(1), static_cast<void*>(open + FlatconnsPool::list_bytes(1)));
  for (int i = 0; i < 4; ++i) pool.take(800);  // the pool's block all but full
  {
    // A fresh block of the share's own, with more room left than in the pool's.
    FlatconnsPool::Share share(pool);
    for (int i = 0; i < 2; ++i) last = static_cast<char*>(share.take(4));
  }
  EXPECT_EQ(pool.take(2), static_cast<void*>(last + FlatconnsPool::list_bytes(4)));
}

// A hold made by make_gatepinflatconns frees its own block; a pooled one leaves the room to the
// pool; moves carry the kind along.
TEST(FlatconnsPool, HoldsFreeOnlyWhatTheyOwn) {
  const hashref e{3, 1}, p{4, 2};
  const int libpin = 0;
  gatepinflatconns_ptr own = make_gatepinflatconns(&e, &libpin, &p, 1, 1);
  ASSERT_TRUE(own);
  EXPECT_FALSE(own.in_pool());
  FlatconnsPool pool;
  auto* r = new (pool.take(1)) gatepinflatconns_record;
  r->count = 1;
  gatepinflatconns_ptr pooled = gatepinflatconns_ptr::pooled(r);
  EXPECT_TRUE(pooled.in_pool());
  EXPECT_EQ(pooled.get(), r);
  gatepinflatconns_ptr moved = std::move(pooled);
  EXPECT_FALSE(pooled);
  EXPECT_TRUE(moved.in_pool());
  EXPECT_EQ(moved->count, 1u);
  moved = std::move(own);  // lets go of the pooled list, takes the owned block
  EXPECT_FALSE(moved.in_pool());
  EXPECT_EQ(moved->gatepins[0], compact_hashref(e));
  EXPECT_EQ(moved->pins[0], compact_hashref(p));
  moved.reset();
  EXPECT_TRUE(moved == nullptr);
  EXPECT_EQ(r->count, 1u);  // the pooled room is untouched
}

}  // namespace
