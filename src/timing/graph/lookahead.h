// A look-ahead window for a pass that is handed its items one at a time (a table's for_each)
// and whose items' records lie scattered: each item is started when it comes (start(item, 0)),
// then again at each further stage of the window, STAGES in all spread evenly over its DEPTH
// (start(item, s), for the next link of a chain of loads), and handled DEPTH items after it
// came, in the order the items came. finish() handles the items still in the window. start
// must change nothing that handle reads (it is meant for prefetch hints), so the pass does
// exactly what it did without the window.
#pragma once

#include <cstddef>

template <class T, size_t DEPTH = 8, size_t STAGES = 2>
class LookaheadWindow {
  static_assert(DEPTH >= 2 && (DEPTH & (DEPTH - 1)) == 0, "a power of two");
  static_assert(STAGES >= 1 && DEPTH % STAGES == 0, "stages a whole number of places apart");

 public:
  template <class Start, class Handle>
  void push(const T& item, Start&& start, Handle&& handle) {
    T& place = ring_[count_ % DEPTH];
    if (count_ >= DEPTH) handle(place);
    place = item;
    start(place, 0);
    for (size_t s = 1; s < STAGES; ++s)
      if (count_ >= s * (DEPTH / STAGES)) start(ring_[(count_ - s * (DEPTH / STAGES)) % DEPTH], int(s));
    ++count_;
  }
  template <class Handle>
  void finish(Handle&& handle) {
    for (size_t i = count_ > DEPTH ? count_ - DEPTH : 0; i < count_; ++i) handle(ring_[i % DEPTH]);
    count_ = 0;
  }

 private:
  T ring_[DEPTH];
  size_t count_ = 0;
};
