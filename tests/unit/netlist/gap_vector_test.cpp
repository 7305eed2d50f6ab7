#include "netlist/tables/gap_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct item {
  double x;
  int id;
  bool operator==(const item& o) const { return x == o.x && id == o.id; }
};

template <class T>
gap_vector<T> made_of(const std::vector<T>& v) {
  gap_vector<T> g;
  for (const T& e : v) g.push_back(e);
  return g;
}

template <class T>
std::vector<T> read_by_index(const gap_vector<T>& g) {
  std::vector<T> out;
  for (size_t i = 0; i < g.size(); ++i) out.push_back(g[i]);
  return out;
}

// Every way of reading the sequence gives the vector's elements in order: by index, by
// iterator, and as the runs of any stretch.
template <class T>
void expect_same(const gap_vector<T>& g, const std::vector<T>& v) {
  ASSERT_EQ(g.size(), v.size());
  EXPECT_EQ(read_by_index(g), v);
  EXPECT_EQ(std::vector<T>(g.begin(), g.end()), v);
  for (size_t a = 0; a <= v.size(); a += 3)
    for (size_t b = a; b <= v.size(); b += 5) {
      const auto r = g.runs_of(a, b);
      std::vector<T> got(r.a, r.a + r.an);
      got.insert(got.end(), r.b, r.b + r.bn);
      EXPECT_EQ(got, std::vector<T>(v.begin() + long(a), v.begin() + long(b))) << a << ".." << b;
    }
}

}  // namespace

// Edits at random places, and runs of edits moving along the sequence as a pass over a row
// makes them, give what a vector gives after the same edits; so do the copies taken between.
TEST(GapVector, EditsGiveWhatAVectorGives) {
  struct plan {
    const char* name;
    size_t start, edits;
    int stride;  // 0: random places; else each edit this far from the last
  };
  const plan plans[] = {{"random", 40, 600, 0}, {"walking right", 200, 400, 1}, {"walking left", 200, 400, -2},
                        {"from empty", 0, 300, 0}};
  for (const plan& p : plans) {
    SCOPED_TRACE(p.name);
    std::mt19937 rng(7);
    std::vector<item> v;
    for (size_t i = 0; i < p.start; ++i) v.push_back(item{double(i), int(i)});
    gap_vector<item> g = made_of(v);
    size_t at = v.size() / 2;
    for (size_t k = 0; k < p.edits; ++k) {
      const bool add = v.empty() || rng() % 2 == 0;
      if (p.stride == 0)
        at = rng() % (v.size() + (add ? 1 : 0));
      else
        at = std::min(v.size() - (add || v.empty() ? 0 : 1), size_t(std::max<long>(0, long(at) + p.stride)));
      if (add) {
        const item e{double(k) + 0.5, 1000 + int(k)};
        v.insert(v.begin() + long(at), e);
        EXPECT_EQ(g.insert(g.begin() + long(at), e) - g.begin(), long(at));
      } else {
        v.erase(v.begin() + long(at));
        g.erase(g.begin() + long(at));
      }
      if (k % 97 == 0) {
        expect_same(g, v);
        const gap_vector<item> copy = g;
        expect_same(copy, v);
        EXPECT_EQ(copy.capacity(), v.size());  // a copy holds no gap
      }
    }
    expect_same(g, v);
  }
}

// An element inserted from the sequence itself is the value it had; erasing ranges, resizing
// and clearing keep the rest in order; front, back and writes by index reach the right slots.
TEST(GapVector, RangesResizesAndSelfInserts) {
  gap_vector<int> g = made_of(std::vector<int>{1, 2, 3, 4, 5, 6});
  g.erase(g.begin() + 1);  // the gap now sits inside
  g.insert(g.begin(), g[3]);  // a reference into the array, across a move of the gap
  expect_same(g, std::vector<int>{5, 1, 3, 4, 5, 6});
  g.erase(g.begin() + 1, g.begin() + 4);
  expect_same(g, std::vector<int>{5, 5, 6});
  g[1] = 9;
  g.back() = 8;
  EXPECT_EQ(g.front(), 5);
  expect_same(g, std::vector<int>{5, 9, 8});
  g.insert(g.begin() + 1, 7);
  g.resize(6, 0);
  expect_same(g, std::vector<int>{5, 7, 9, 8, 0, 0});
  g.resize(2);
  expect_same(g, std::vector<int>{5, 7});
  g.push_back(4);
  g.erase(g.end() - 1);
  g.clear();
  g.resize(3, 1);
  expect_same(g, std::vector<int>{1, 1, 1});
  g.clear();
  EXPECT_TRUE(g.empty());
  g.push_back(2);
  expect_same(g, std::vector<int>{2});

  // Packed, it is one run in order, and a sort of the run is the sequence's.
  gap_vector<int> p = made_of(std::vector<int>{4, 2, 8, 6});
  p.erase(p.begin() + 1);
  int* run = p.packed();
  expect_same(p, std::vector<int>{4, 8, 6});
  std::sort(run, run + p.size());
  expect_same(p, std::vector<int>{4, 6, 8});
  p.insert(p.begin(), 1);
  expect_same(p, std::vector<int>{1, 4, 6, 8});

  // The standard algorithms search it as a sorted range.
  gap_vector<int> s = made_of(std::vector<int>{1, 3, 5, 7, 9, 11});
  s.erase(s.begin() + 2);
  s.insert(s.begin() + 4, 10);
  expect_same(s, std::vector<int>{1, 3, 7, 9, 10, 11});
  EXPECT_EQ(std::lower_bound(s.begin(), s.end(), 8) - s.begin(), 3);
  const gap_vector<int>& cs = s;
  EXPECT_EQ(std::upper_bound(cs.begin(), cs.end(), 10) - cs.begin(), 5);
}
