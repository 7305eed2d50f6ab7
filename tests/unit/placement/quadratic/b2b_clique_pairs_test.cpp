// The member pairs of the all-clique-edges form: every pair with an object on a bound of the
// net box, in pair order, whatever the ties on the bounds and the closeness.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "placement/quadratic/b2b_clique_nets.h"

namespace {

using b2b_internal::CliqueObject;

struct Entry {
  int d;
  int64_t i, j;
  double w;
  bool operator==(const Entry& o) const { return d == o.d && i == o.i && j == o.j && w == o.w; }
};

struct RecordingSink {
  std::vector<Entry>* out;
  void edge(int d, int64_t i, int64_t j, double w) const { out->push_back({d, i, j, w}); }
  void anchor(int, int64_t, double, double) const {}
};

// Every pair, tested one by one.
std::vector<Entry> all_pairs(const std::vector<CliqueObject>& objs, const netBB_record& bb, uint64_t size,
                             double closeness) {
  using b2b_internal::on_bound;
  std::vector<Entry> out;
  for (size_t a = 0; a < objs.size(); ++a)
    for (size_t b = a + 1; b < objs.size(); ++b) {
      const CliqueObject &A = objs[a], &B = objs[b];
      if ((on_bound(A.x, bb.xmin, bb.xmax) || on_bound(B.x, bb.xmin, bb.xmax)) && std::fabs(A.x - B.x) > closeness)
        out.push_back({0, A.row, B.row, B2B_edge_weight(A.x, B.x, size) * A.factor});
      if ((on_bound(A.y, bb.ymin, bb.ymax) || on_bound(B.y, bb.ymin, bb.ymax)) && std::fabs(A.y - B.y) > closeness)
        out.push_back({1, A.row, B.row, B2B_edge_weight(A.y, B.y, size) * A.factor});
    }
  return out;
}

// Nets on coarse grids (many objects share a bound, some lie on two), with and without a
// point outside the objects widening the box on two sides (a source or a pin: those sides
// hold no object), against every closeness that keeps or drops the short pairs.
TEST(B2BCliquePairs, EdgesOfEveryBoundPairInPairOrder) {
  std::mt19937 rng(7);
  int compared = 0;
  for (int grid : {1, 2, 4, 50})
    for (bool widened : {false, true})
      for (double closeness : {0.0, 0.5, 1.5})
        for (size_t count : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(17), size_t(90)}) {
          SCOPED_TRACE(testing::Message() << "grid " << grid << " widened " << widened << " closeness "
                                          << closeness << " objects " << count);
          std::uniform_int_distribution<int> cell(0, grid);
          std::vector<CliqueObject> objs;
          for (size_t k = 0; k < count; ++k)
            objs.push_back(CliqueObject{int64_t(k), double(cell(rng)), double(cell(rng)), 1.0 + 0.25 * double(k % 3)});
          netBB_record bb;
          bb.xmin = widened ? -1 : grid;
          bb.ymin = grid;
          bb.xmax = 0;
          bb.ymax = widened ? grid + 1 : 0;
          for (const CliqueObject& o : objs) {
            bb.xmin = std::min(bb.xmin, o.x);
            bb.xmax = std::max(bb.xmax, o.x);
            bb.ymin = std::min(bb.ymin, o.y);
            bb.ymax = std::max(bb.ymax, o.y);
          }
          bb.size = count + 1;
          std::vector<Entry> got;
          const RecordingSink sink{&got};
          b2b_internal::clique_pairs(objs, bb, bb.size, closeness, sink);
          EXPECT_EQ(got, all_pairs(objs, bb, bb.size, closeness));
          compared += got.empty() ? 0 : 1;
        }
  EXPECT_GT(compared, 50);
}

}  // namespace
