#include "netlist/tables/boxed_vector.h"

#include <gtest/gtest.h>

#include <vector>

#include "netlist/tables/design_tables.h"

namespace {

std::vector<int> values(const boxed_vector<int>& v) { return std::vector<int>(v.begin(), v.end()); }

}  // namespace

// Empty, one element and many: sizes, values, deep copies and the storage given back.
TEST(BoxedVector, HoldsNothingUntilFilledAndCopiesDeep) {
  boxed_vector<int> v;
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.size(), 0u);
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(v.begin(), v.end());
  v.assign(0, 7);  // still no block
  EXPECT_EQ(v.capacity(), 0u);

  for (size_t n : {size_t(1), size_t(5)}) {
    v.assign(n, 3);
    ASSERT_EQ(v.size(), n);
    EXPECT_FALSE(v.empty());
    v[n - 1] = 9;
    boxed_vector<int> copy(v);
    copy[0] = 4;  // the copy has its own storage
    EXPECT_EQ(v[0], n == 1 ? 9 : 3);
    EXPECT_EQ(values(v).back(), 9);
    EXPECT_EQ(copy.size(), n);
    boxed_vector<int> assigned;
    assigned = v;
    EXPECT_EQ(values(assigned), values(v));
    boxed_vector<int> moved(std::move(assigned));
    EXPECT_EQ(values(moved), values(v));
  }
  v.assign(0, 1);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), 0u);
  v.assign(2, 1);
  v.release();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), 0u);
  // A copy of an empty one is empty.
  boxed_vector<int> none(v);
  EXPECT_TRUE(none.empty());
}

// A component record keeps its multi-level pins behind the pointer: a copied record has its own.
TEST(BoxedVector, ComponentRecordsCopyTheirMultiLevelPins) {
  ComponentRec a;
  a.mlpingatepins.assign(3, hashref{});
  a.mlpingatepins[1] = hashref{7, 1};
  ComponentRec b = a;
  b.mlpingatepins[1] = hashref{8, 0};
  EXPECT_EQ(a.mlpingatepins[1], (hashref{7, 1}));
  EXPECT_EQ(b.mlpingatepins[1], (hashref{8, 0}));
  EXPECT_EQ(b.mlpingatepins.size(), 3u);
}
