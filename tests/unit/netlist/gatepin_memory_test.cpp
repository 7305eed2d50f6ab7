// Memory of the largest table: a million gatepins built through the public inserts.
#include <malloc.h>

#include "netlist_test_util.h"

TEST_F(NetlistDb, MillionGatepinTableStaysWithinTwiceItsData) {
  const uint64_t n = 1000000;
  const size_t before = mallinfo2().uordblks;
  init_gatepinhash(0, n);
  // The data itself: each name with its terminator, the record's fields at their natural
  // sizes (three references of 12 bytes, pin index, kind, used flag, connection count)
  // and 12 bytes per connection entry.
  const size_t fields = 3 * 12 + 4 + 4 + 4 + 8;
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
  const size_t used = mallinfo2().uordblks - before;
  EXPECT_EQ(design[0].gatepins.count(), n);
  EXPECT_LE(double(used), 2.0 * double(raw)) << "table " << used << " bytes, data " << raw << " bytes";
}
