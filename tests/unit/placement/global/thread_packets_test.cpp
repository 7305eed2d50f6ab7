// The thread-packet dispatcher: every entry runs once, never more than maxthreads at a time,
// started in index order; argument words carry every double exactly; the self-test's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "placement/global/thread_packets.h"
#include "shell/shell_state.h"

namespace {

// What the entries of one packet saw: how many ran at once at most, and for each entry how
// many had finished when it began.
struct Log {
  std::atomic<int> running{0}, most{0};
  std::atomic<uint64_t> finished{0};
  std::mutex lock;
  std::vector<uint64_t> finishedatstart, runs;
};

struct EntryArgs {
  Log* log;
  uint64_t index;
};

void logged_entry(void* p) {
  const EntryArgs& a = *static_cast<EntryArgs*>(p);
  Log& log = *a.log;
  const int now = ++log.running;
  int seen = log.most.load();
  while (now > seen && !log.most.compare_exchange_weak(seen, now)) {
  }
  {
    std::lock_guard<std::mutex> hold(log.lock);
    log.finishedatstart[a.index] = log.finished.load();
    ++log.runs[a.index];
  }
  std::this_thread::sleep_for(std::chrono::microseconds(300 + 200 * (a.index % 3)));
  --log.running;
  ++log.finished;
}

class ThreadPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    keep = maxthreads;
    testing::internal::CaptureStdout();
    create_threadpacket_sync();
  }
  void TearDown() override {
    free_threadpacket_sync();
    fflush(stdout);
    testing::internal::GetCapturedStdout();
    maxthreads = keep;
  }
  int keep = 8;
};

TEST_F(ThreadPackets, AtMostMaxthreadsRunAndEntriesStartInIndexOrder) {
  struct Case {
    int maxthreads;
    uint64_t entries;
  } cases[] = {{1, 6}, {2, 3}, {3, 20}, {4, 4}, {8, 5}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxthreads) + " threads, " + std::to_string(c.entries) + " entries");
    maxthreads = c.maxthreads;
    Log log;
    log.finishedatstart.assign(c.entries, 0);
    log.runs.assign(c.entries, 0);
    std::vector<EntryArgs> args(c.entries);
    threadpacket_record packet;
    uint64_t n = 0;
    for (uint64_t k = 0; k < c.entries; ++k) {
      args[k] = EntryArgs{&log, k};
      pack_functionpointers(packet.functions, logged_entry, n);
      n = pack_functionpointers_arguments(packet.arguments, &args[k], n);
    }
    const uint64_t index = dispatchindex;
    dispatcher_run_threadpacket(packet, n);
    EXPECT_EQ(dispatchindex, index + 1);
    EXPECT_EQ(numthreads, 0);
    EXPECT_EQ(runcond, 0);
    EXPECT_EQ(log.finished.load(), c.entries);  // all done when the run returns
    EXPECT_LE(log.most.load(), c.maxthreads);
    for (uint64_t k = 0; k < c.entries; ++k) {
      EXPECT_EQ(log.runs[k], 1u) << k;
      // Entry k starts once fewer than maxthreads of entries 0..k-1 are unfinished.
      if (k >= uint64_t(c.maxthreads)) {
        EXPECT_GE(log.finishedatstart[k], k + 1 - uint64_t(c.maxthreads)) << k;
      }
    }
    // One thread: strictly one after the other.
    if (c.maxthreads == 1) {
      for (uint64_t k = 0; k < c.entries; ++k) EXPECT_EQ(log.finishedatstart[k], k);
    }
  }
}

// The threads of this process (Linux: one directory per thread).
size_t process_threads() {
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
    ++count;
  return count;
}

// The thread count once it is at most `limit`, or after two seconds: a joined thread's entry can
// outlive pthread_join briefly (the kernel clears the thread id before it reaps the task).
size_t process_threads_settled(size_t limit) {
  size_t count = process_threads();
  for (int k = 0; k < 200 && count > limit; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = process_threads();
  }
  return count;
}

TEST(ThreadPacketWorkers, ServeEveryPacketUntilTheSynchronisationIsFreed) {
  const int keep = maxthreads;
  const size_t before = process_threads();
  testing::internal::CaptureStdout();
  create_threadpacket_sync();
  maxthreads = 3;
  for (int round = 0; round < 3; ++round) {
    Log log;
    log.finishedatstart.assign(7, 0);
    log.runs.assign(7, 0);
    std::vector<EntryArgs> args(7);
    threadpacket_record packet;
    uint64_t n = 0;
    for (uint64_t k = 0; k < 7; ++k) {
      args[k] = EntryArgs{&log, k};
      pack_functionpointers(packet.functions, logged_entry, n);
      n = pack_functionpointers_arguments(packet.arguments, &args[k], n);
    }
    dispatcher_run_threadpacket(packet, n);
    EXPECT_EQ(log.finished.load(), 7u) << round;
    EXPECT_LE(log.most.load(), 3) << round;
    // No more workers than one packet can use, however many packets ran.
    EXPECT_LE(process_threads_settled(before + 3), before + 3) << round;
  }
  free_threadpacket_sync();
  fflush(stdout);
  testing::internal::GetCapturedStdout();
  maxthreads = keep;
  EXPECT_EQ(process_threads_settled(before), before);  // every worker joined
}

TEST_F(ThreadPackets, ArgumentWordsCarryEveryDoubleExactly) {
  // A scaled integer (ten decimal places) held values within +-9.2e8 only: unconstrained slacks
  // (1e30, infinity) and tiny ones came back wrong.
  const double values[] = {0.0, -0.0, 1.5, -2.25e-3, 0.1234567890123456789, 9.2e8, -9.3e8, 1e30, -DBL_MAX,
                           DBL_MIN, std::numeric_limits<double>::infinity(), 4.9e-324};
  std::vector<uint64_t> words;
  uint64_t i = 0;
  for (double v : values) i = pack_function_argument(words, v, i);
  ASSERT_EQ(words.size(), std::size(values));
  for (size_t k = 0; k < std::size(values); ++k) {
    const double back = unpack_function_argument<double>(words.data(), k);
    EXPECT_EQ(std::memcmp(&back, &values[k], sizeof(double)), 0) << values[k];
  }
  const double nan = std::nan("");
  pack_function_argument(words, nan, 0);
  EXPECT_TRUE(std::isnan(unpack_function_argument<double>(words.data(), 0)));
  // Other words: integers of both signs, characters and pointers.
  int dummy = 0;
  pack_function_argument(words, int64_t(-25), 0);
  pack_function_argument(words, 'M', 1);
  pack_function_argument(words, &dummy, 2);
  EXPECT_EQ(unpack_function_argument<int64_t>(words.data(), 0), -25);
  EXPECT_EQ(unpack_function_argument<char>(words.data(), 1), 'M');
  EXPECT_EQ(unpack_function_argument<int*>(words.data(), 2), &dummy);
}

TEST_F(ThreadPackets, InsertKeepsBothArraysNullEnded) {
  threadpacket_record packet;
  int a = 0, b = 0;
  insert_function_and_arguments_to_threadpacket(packet, logged_entry, &a);
  insert_function_and_arguments_to_threadpacket(packet, logged_entry, &b);
  ASSERT_EQ(packet.functions.size(), 3u);
  ASSERT_EQ(packet.arguments.size(), 3u);
  EXPECT_EQ(packet.arguments[0], &a);
  EXPECT_EQ(packet.arguments[1], &b);
  EXPECT_EQ(packet.functions[2], nullptr);
  EXPECT_EQ(packet.arguments[2], nullptr);
}

TEST(ThreadPacketSample, SelfTestPrintsEachEntrysArgumentsAndSum) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(dispatcher_sample_main(), 0);
  fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  for (const char* line : {"HELLO, my arguments are: -25, !\n", "my result = 8\n", "HELLO, my arguments are: -72, #\n",
                           "my result = -37\n", "HELLO, my arguments are: -11, X\n", "my result = 77\n",
                           "HELLO, my arguments are: 18, M\n", "my result = 95\n",
                           "DEBUG: Dispatcher Thread Packet Complete.\n"})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  EXPECT_EQ(numthreadsmutex, nullptr);
  EXPECT_EQ(threadexitcond, nullptr);
}

}  // namespace
