// Memory of the largest table: a million gatepins built through the public inserts.
#include <malloc.h>

#include "netlist_test_util.h"

namespace {
// Bytes held by the allocator for the program: the heap's chunks and the blocks it maps alone.
// A large block goes to either, by a threshold that earlier frees in the process move: the sum
// is the same whatever ran before.
size_t heap_in_use() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}
}  // namespace

TEST_F(NetlistDb, MillionGatepinTableStaysWithinTwiceItsData) {
  const uint64_t n = 1000000;
  const size_t before = heap_in_use();
  init_gatepinhash(0, n);
  // The data itself: each name with its terminator, the record's fields at their natural
  // sizes (three references of 12 bytes, pin index, kind, used flag, connection count, and
  // the pointers of the extras and of the two flat-connection caches) and 12 bytes per
  // connection entry.
  const size_t fields = 3 * 12 + 4 + 4 + 4 + 8 + 3 * 8;
  size_t raw = 0;
  std::string name;
  hashref prev;
  for (uint64_t i = 0; i < n; ++i) {
    // Four pins per instance, the last three wired to the one before.
    name = "top/u" + std::to_string(i / 4) + "/" + "ABCZ"[i % 4];
    hashref r;
    ASSERT_EQ(insert_gatepin(0, name, r, 0), 0);
    raw += name.size() + 1 + fields;
    if (i % 4) {
      insert_gatepin_con(0, r, prev);
      insert_gatepin_con(0, prev, r);
      raw += 2 * sizeof(hashref);
    }
    prev = r;
  }
  const size_t after = heap_in_use();
  ASSERT_GE(after, before);
  const size_t used = after - before;
  EXPECT_EQ(design[0].gatepins.count(), n);
  EXPECT_LE(double(used), 2.0 * double(raw)) << "table " << used << " bytes, data " << raw << " bytes";
}
