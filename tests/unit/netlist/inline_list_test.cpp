#include "netlist/tables/inline_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "netlist/connectivity/successors.h"
#include "netlist/tables/design_tables.h"

namespace {

std::vector<int> values(const inline_list<int, 2>& l) { return std::vector<int>(l.begin(), l.end()); }

}  // namespace

// Elements stay in place up to N and move to the heap beyond, in order; inserts and erases
// anywhere keep the order of the rest, across the move too.
TEST(InlineList, InsertAndEraseKeepOrderInPlaceAndOnTheHeap) {
  inline_list<int, 2> l;
  l.push_back(1);
  l.push_back(3);
  EXPECT_EQ(l.heap_bytes(), 0u);
  const int two[] = {2};
  l.insert(l.begin() + 1, two, two + 1);  // past the room in place
  EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3}));
  EXPECT_GE(l.heap_bytes(), 3 * sizeof(int));
  const int tail[] = {4, 5, 6};
  l.insert(l.end(), tail, tail + 3);
  EXPECT_EQ(values(l), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  l.erase(l.begin());
  EXPECT_EQ(values(l), (std::vector<int>{2, 3, 4, 5, 6}));
  l.erase(l.begin() + 1, l.begin() + 3);
  EXPECT_EQ(values(l), (std::vector<int>{2, 5, 6}));
  l.erase(l.end() - 1);
  EXPECT_EQ(values(l), (std::vector<int>{2, 5}));
  l.erase(l.begin(), l.end());
  EXPECT_TRUE(l.empty());

  inline_list<int, 2> small{7};
  small.insert(small.begin(), two, two + 1);  // fits in place
  EXPECT_EQ(values(small), (std::vector<int>{2, 7}));
  EXPECT_EQ(small.heap_bytes(), 0u);
}

// A one-entry connection list needs no heap block; clear gives a longer one's block back.
TEST(InlineList, HashrefListKeepsOneEntryInPlace) {
  hashref_list l;
  l.push_back(hashref{3, 1});
  EXPECT_EQ(l.items.heap_bytes(), 0u);
  l.push_back(hashref{4, 0});
  EXPECT_GT(l.items.heap_bytes(), 0u);
  EXPECT_EQ(l[1], (hashref{4, 0}));
  l.clear();
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.items.heap_bytes(), 0u);
}

// A gatepin's connections in the 8-byte form: 16 bytes in the record, the first entry in
// place, every bucket and slot a table can hold read back, in order, as the wide list a walk
// copies them to.
TEST(InlineList, GatepinConnectionListKeepsOneEntryInPlaceInTheShortForm) {
  static_assert(sizeof(compact_hashref_list) == 16, "a count pair and one entry");
  compact_hashref_list l;
  l.push_back(hashref{0xFFFFFFFFu, 0x7FFFFFFF});
  EXPECT_EQ(l.items.heap_bytes(), 0u);
  EXPECT_EQ(hashref(l[0]), (hashref{0xFFFFFFFFu, 0x7FFFFFFF}));
  const std::vector<hashref> more{{4, 0}, {1, 3}, {0, 0}, {70000, 9}};
  for (hashref r : more) l.push_back(r);
  EXPECT_GT(l.items.heap_bytes(), 0u);
  const std::vector<hashref> wide = l.items;
  ASSERT_EQ(wide.size(), 5u);
  EXPECT_EQ(wide[0], (hashref{0xFFFFFFFFu, 0x7FFFFFFF}));
  EXPECT_EQ(std::vector<hashref>(wide.begin() + 1, wide.end()), more);
  l.clear();
  EXPECT_TRUE(l.empty());
  EXPECT_EQ(l.items.heap_bytes(), 0u);
}

// The flat-connection record holds only its count and direction: each list finds its entries
// from there, for one entry and for several.
TEST(InlineList, FlatConnectionListsReadBackFromTheirRecord) {
  for (size_t n : {size_t(1), size_t(2), size_t(5)}) {
    std::vector<hashref> entries, pins;
    std::vector<int> libpins;
    for (size_t i = 0; i < n; ++i) {
      entries.push_back(hashref{10 + i, int(i)});
      pins.push_back(hashref{20 + i, int(i) + 1});
      libpins.push_back(int(i) - 1);
    }
    const gatepinflatconns_ptr r = make_gatepinflatconns(entries.data(), libpins.data(), pins.data(), n, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->direction, 0);
    ASSERT_EQ(r->gatepins.size(), n);
    ASSERT_EQ(r->pins.size(), n);
    ASSERT_EQ(r->libpins.size(), n);
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(r->gatepins[i], entries[i]) << n << " " << i;
      EXPECT_EQ(r->pins[i], pins[i]) << n << " " << i;
      EXPECT_EQ(r->libpins[i], libpins[i]) << n << " " << i;
    }
    const flatconns_span<compact_hashref> span = r->pins;
    EXPECT_EQ(span.size(), n);
  }
}

// A component's pin references are held in the 8-byte form: every bucket and slot a table can
// hold reads back through pingatepin(), for cells that fit in the record and for larger ones;
// an unconnected pin and a pin number outside the cell read as none. A wide list (as cell
// resizing builds) and a copy of the record carry every entry over.
TEST(InlineList, ComponentPinReferencesReadBackInPlaceAndOnTheHeap) {
  for (size_t n : {size_t(0), size_t(1), size_t(5), size_t(6), size_t(12)}) {
    std::vector<hashref> wide;
    for (size_t p = 0; p < n; ++p)
      wide.push_back(p == 2 ? hashref{} : hashref{p == 0 ? uint64_t(0xFFFFFFFFu) : 1000 + p, int(7 * p + 1)});
    ComponentRec c;
    c.pingatepins = wide;
    EXPECT_EQ(c.pingatepins.heap_bytes() != 0, n > 5) << n;
    const ComponentRec copy = c;
    const ComponentRec* both[] = {&c, &copy};
    for (const ComponentRec* r : both) {
      ASSERT_EQ(r->pingatepins.size(), n);
      for (size_t p = 0; p < n; ++p) {
        EXPECT_EQ(r->pingatepin(int(p)), wide[p]) << n << " " << p;
        EXPECT_EQ(r->pingatepin(int(p)).none(), p == 2) << n << " " << p;
      }
      EXPECT_TRUE(r->pingatepin(-1).none()) << n;
      EXPECT_TRUE(r->pingatepin(int(n)).none()) << n;
    }
    c.pingatepins.assign(n, hashref{});
    for (size_t p = 0; p < n; ++p) EXPECT_TRUE(c.pingatepin(int(p)).none()) << n << " " << p;
  }
}
