// The layout painter's thread: it sleeps in sigwaitinfo until SIGALRM wakes it, paints one frame
// off-screen, then presents it. Requests that arrive while it paints cost one integer read and
// are merged into at most one catch-up paint, so a burst during a slow paint never piles up.
#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class PainterThread {
 public:
  // paint: draws the frame (currentlydrawing is 1 meanwhile); present: copies it to the window.
  PainterThread(std::function<void()> paint, std::function<void()> present);
  ~PainterThread();
  PainterThread(const PainterThread&) = delete;
  PainterThread& operator=(const PainterThread&) = delete;

  // Wakes the painter (creating its thread on the first call) unless it is painting; a request
  // during a paint only marks that one more paint is due.
  void request();
  // 1 from the wake-up until the frame is drawn (before the copy).
  bool drawing() const { return currentlydrawing.load() != 0; }
  bool started() const { return started_; }
  uint64_t paints() const { return paints_.load(); }
  // Waits until every request made before the call has been painted and presented; false after
  // `seconds` without that (or when no thread exists).
  bool wait_painted(double seconds);
  // Ends the thread (tests; the program's painter lives as long as the process).
  void stop();

  std::atomic<int> currentlydrawing{0};

 private:
  static void* run(void* self);
  void loop();

  std::function<void()> paint_, present_;
  pthread_t thread_{};
  bool started_ = false;
  std::mutex startmutex_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> missed_{false};
  std::atomic<uint64_t> requested_{0};
  std::atomic<uint64_t> paints_{0};
  uint64_t done_ = 0;  // requests covered by the last presented frame; under donemutex_
  std::mutex donemutex_;
  std::condition_variable donecv_;
};
