// The painter thread merges the requests that arrive during a paint.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "gui/painter_thread.h"

TEST(PainterThread, BurstDuringSlowPaintGivesAtMostTwoPaints) {
  // The first paint lasts until the burst has been asked (not a fixed sleep, which a loaded
  // machine can outlast between two requests); a later paint returns at once.
  std::atomic<int> paints{0}, presents{0};
  std::atomic<bool> burstdone{false};
  PainterThread painter([&] {
    ++paints;
    for (int i = 0; i < 30000 && !burstdone.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }, [&] { ++presents; });
  painter.request();
  // Wait until the first paint is under way, then ask 100 times.
  for (int i = 0; i < 10000 && !painter.drawing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(painter.drawing());
  for (int i = 0; i < 100; ++i) painter.request();
  EXPECT_TRUE(painter.drawing()) << "the burst outlasted the first paint";
  burstdone = true;
  ASSERT_TRUE(painter.wait_painted(30.0));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_GE(paints.load(), 1);
  EXPECT_LE(paints.load(), 2);
  EXPECT_EQ(presents.load(), paints.load());
  painter.stop();
}

TEST(PainterThread, RequestWhileIdlePaintsAndWaitCoversIt) {
  std::atomic<int> paints{0};
  PainterThread painter([&] { ++paints; }, [] {});
  EXPECT_FALSE(painter.wait_painted(0.01));  // no thread yet
  for (int round = 1; round <= 3; ++round) {
    painter.request();
    ASSERT_TRUE(painter.wait_painted(30.0));
    EXPECT_GE(paints.load(), round);
  }
  painter.stop();
}
