#include "gui/painter_thread.h"

#include <signal.h>
#include <time.h>

#include <chrono>

PainterThread::PainterThread(std::function<void()> paint, std::function<void()> present)
    : paint_(std::move(paint)), present_(std::move(present)) {}

PainterThread::~PainterThread() { stop(); }

void* PainterThread::run(void* self) {
  static_cast<PainterThread*>(self)->loop();
  return nullptr;
}

void PainterThread::request() {
  requested_.fetch_add(1);
  {
    std::lock_guard<std::mutex> lock(startmutex_);
    if (!started_) {
      // The thread is born with SIGALRM blocked, so the signal waits for sigwaitinfo even in a
      // process whose start-up did not block it everywhere.
      sigset_t alarm, old;
      sigemptyset(&alarm);
      sigaddset(&alarm, SIGALRM);
      pthread_sigmask(SIG_BLOCK, &alarm, &old);
      started_ = pthread_create(&thread_, nullptr, &PainterThread::run, this) == 0;
      pthread_sigmask(SIG_SETMASK, &old, nullptr);
      if (!started_) return;
    }
  }
  if (currentlydrawing.load() == 0) {
    pthread_kill(thread_, SIGALRM);
  } else {
    missed_.store(true);
  }
}

void PainterThread::loop() {
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  bool catchup = false;
  while (true) {
    if (!catchup) {
      siginfo_t info;
      if (sigwaitinfo(&alarm, &info) < 1) continue;
    } else {
      // This paint covers any wake-up already pending.
      const timespec zero{0, 0};
      siginfo_t info;
      while (sigtimedwait(&alarm, &info, &zero) > 0) {
      }
    }
    if (stopping_.load()) return;
    missed_.store(false);
    currentlydrawing.store(1);
    const uint64_t covered = requested_.load();
    paint_();
    currentlydrawing.store(0);
    present_();
    paints_.fetch_add(1);
    {
      std::lock_guard<std::mutex> lock(donemutex_);
      done_ = covered;
    }
    donecv_.notify_all();
    catchup = missed_.exchange(false);
  }
}

bool PainterThread::wait_painted(double seconds) {
  if (!started_) return false;
  const uint64_t target = requested_.load();
  std::unique_lock<std::mutex> lock(donemutex_);
  return donecv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done_ >= target; });
}

void PainterThread::stop() {
  std::lock_guard<std::mutex> lock(startmutex_);
  if (!started_) return;
  stopping_.store(true);
  pthread_kill(thread_, SIGALRM);
  pthread_join(thread_, nullptr);
  started_ = false;
}
