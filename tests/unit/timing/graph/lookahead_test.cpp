// The look-ahead window: items handled once each, in the order they came, whatever their number
// against the window's depth; each stage started once, a fixed number of places ahead, and
// always before the item is handled; the window usable again after finish().
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "timing/graph/lookahead.h"

namespace {

struct Event {
  char what;  // 's' started, 'h' handled
  int item;
  int stage;
};

template <size_t DEPTH, size_t STAGES>
std::vector<Event> run_window(LookaheadWindow<int, DEPTH, STAGES>& window, int items) {
  std::vector<Event> events;
  auto start = [&](int i, int stage) { events.push_back({'s', i, stage}); };
  auto handle = [&](int i) { events.push_back({'h', i, -1}); };
  for (int i = 0; i < items; ++i) window.push(i, start, handle);
  window.finish(handle);
  return events;
}

// Checks the events of a pass over `items` items through a window of DEPTH and STAGES.
template <size_t DEPTH, size_t STAGES>
void check(const std::vector<Event>& events, int items, const std::string& label) {
  const int step = int(DEPTH / STAGES);
  std::vector<int> handled;
  std::vector<std::vector<int>> starts(size_t(items), std::vector<int>(STAGES, 0));
  std::vector<bool> done(size_t(items), false);
  for (const Event& e : events) {
    ASSERT_GE(e.item, 0) << label;
    ASSERT_LT(e.item, items) << label;
    if (e.what == 'h') {
      handled.push_back(e.item);
      done[size_t(e.item)] = true;
    } else {
      EXPECT_FALSE(done[size_t(e.item)]) << label << ": item " << e.item << " started after it was handled";
      ++starts[size_t(e.item)][size_t(e.stage)];
    }
  }
  std::vector<int> order(static_cast<size_t>(items));
  for (int i = 0; i < items; ++i) order[size_t(i)] = i;
  EXPECT_EQ(handled, order) << label;
  for (int i = 0; i < items; ++i)
    for (int s = 0; s < int(STAGES); ++s)
      // Stage s comes s steps after the item: items that close to the end are handled by finish()
      // without it.
      EXPECT_EQ(starts[size_t(i)][size_t(s)], s == 0 || i + s * step < items ? 1 : 0)
          << label << ": item " << i << " stage " << s;
}

TEST(LookaheadWindow, EveryItemHandledOnceInOrderWithItsStagesBefore) {
  for (const int items : {0, 1, 3, 4, 7, 8, 9, 16, 29}) {
    LookaheadWindow<int, 8, 2> two;
    check<8, 2>(run_window(two, items), items, "depth 8, 2 stages, " + std::to_string(items) + " items");
    LookaheadWindow<int, 16, 4> four;
    check<16, 4>(run_window(four, items), items, "depth 16, 4 stages, " + std::to_string(items) + " items");
  }
}

TEST(LookaheadWindow, AWindowFinishedTakesANewPassFromItsStart) {
  LookaheadWindow<int, 8, 2> window;
  run_window(window, 11);
  check<8, 2>(run_window(window, 5), 5, "second pass of 5");
  check<8, 2>(run_window(window, 12), 12, "third pass of 12");
}

}  // namespace
