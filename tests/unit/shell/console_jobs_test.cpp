// Work handed to the console thread runs there, in arrival order; without a console thread it
// runs at once on the caller's.
#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/console_jobs.h"
#include "shell/shell_state.h"

TEST(ConsoleJobs, RunOnTheConsoleThreadInOrder) {
  // No console taking jobs: the caller runs the job itself.
  std::thread::id ran;
  run_on_console_thread([&] { ran = std::this_thread::get_id(); });
  EXPECT_EQ(ran, std::this_thread::get_id());

  std::atomic<bool> ready{false}, stop{false};
  std::thread::id console;
  std::thread t([&] {
    mark_console_thread();
    console = std::this_thread::get_id();
    set_console_taking_jobs(true);
    ready = true;
    const int fd = console_jobs_fd();
    while (!stop) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 20) > 0) run_console_jobs();
    }
    run_console_jobs();
    set_console_taking_jobs(false);
  });
  while (!ready) std::this_thread::yield();
  std::mutex m;
  std::vector<int> order;
  std::vector<std::thread::id> where;
  for (int i = 0; i < 5; ++i)
    run_on_console_thread([&, i] {
      std::lock_guard<std::mutex> hold(m);
      order.push_back(i);
      where.push_back(std::this_thread::get_id());
    });
  for (int k = 0; k < 500; ++k) {
    {
      std::lock_guard<std::mutex> hold(m);
      if (order.size() == 5) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  t.join();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  for (const std::thread::id& w : where) EXPECT_EQ(w, console);
}
