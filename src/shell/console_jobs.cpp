#include "shell/console_jobs.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "shell/shell_state.h"

namespace {
std::mutex jobsmutex;
std::deque<std::function<void()>> jobs;
std::atomic<bool> taking{false};
int wakefds[2] = {-1, -1};

void make_pipe() {
  if (wakefds[0] >= 0) return;
  if (pipe(wakefds) != 0) {
    wakefds[0] = wakefds[1] = -1;
    return;
  }
  for (int fd : wakefds) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}
}  // namespace

void set_console_taking_jobs(bool on) {
  {
    std::lock_guard<std::mutex> hold(jobsmutex);
    if (on) make_pipe();
  }
  taking = on;
}

int console_jobs_fd() {
  std::lock_guard<std::mutex> hold(jobsmutex);
  return wakefds[0];
}

void run_on_console_thread(std::function<void()> job) {
  if (!taking || on_console_thread()) {
    job();
    return;
  }
  std::lock_guard<std::mutex> hold(jobsmutex);
  jobs.push_back(std::move(job));
  const char c = 1;
  if (wakefds[1] >= 0) {
    const ssize_t ignored = write(wakefds[1], &c, 1);
    (void)ignored;
  }
}

void run_console_jobs() {
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard<std::mutex> hold(jobsmutex);
      char drain[64];
      while (wakefds[0] >= 0 && read(wakefds[0], drain, sizeof drain) > 0) {
      }
      if (jobs.empty()) return;
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    job();
  }
}
