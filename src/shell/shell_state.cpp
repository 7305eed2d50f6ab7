#include "shell/shell_state.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "shell/toolkit_loop.h"

int processid = 0;
std::atomic<int> threadexit{0};
char showgui = 1;
int qamode = 0;
std::string tclinitscript;
std::string configscript;
Tcl_Interp* tclinterp = nullptr;
int maxthreads = 8;
void (*after_console_command)() = nullptr;
int reachablecomponentsusespecialnets = 1;
int reachablecomponentscalledfromspecialnet = 0;

namespace {
std::atomic<bool> console_thread_known{false};
std::thread::id console_thread_id;

// Without a window the main thread only waits for the end or for a window started from the
// console, which brings its toolkit's loop: a wait on a condition, so that a session without a
// window never maps the toolkit's event library. All under loop_mutex.
std::mutex loop_mutex;
std::condition_variable loop_wake;
bool quit_due = false;
bool toolkit_loop = false;  // the toolkit's loop runs (or is about to): it is the one to quit
void (*toolkit_run)() = nullptr;
void (*toolkit_quit)() = nullptr;
std::atomic<bool> loop_running{false};
}  // namespace

bool on_console_thread() { return console_thread_known && std::this_thread::get_id() == console_thread_id; }

void mark_console_thread() {
  console_thread_id = std::this_thread::get_id();
  console_thread_known = true;
}

bool main_loop_running() { return loop_running; }

void mark_main_loop_running() { loop_running = true; }

void quit_main_loop() {
  std::unique_lock<std::mutex> hold(loop_mutex);
  if (toolkit_loop) {
    // The loop's owner quits it: the toolkit queues the quit on the main thread's loop.
    void (*quit)() = toolkit_quit;
    hold.unlock();
    quit();
    return;
  }
  quit_due = true;
  loop_wake.notify_all();
}

void set_toolkit_loop(void (*run)(), void (*quit)()) {
  std::lock_guard<std::mutex> hold(loop_mutex);
  toolkit_run = run;
  toolkit_quit = quit;
  loop_wake.notify_all();
}

void run_main_loop(bool gui) {
  std::unique_lock<std::mutex> hold(loop_mutex);
  if (!(gui && toolkit_run && toolkit_quit)) {
    // Running once the main thread waits here: a quit from now on ends the wait.
    loop_running = true;
    loop_wake.wait(hold, [] { return quit_due || (toolkit_run && toolkit_quit); });
  }
  if (!quit_due) {
    // The toolkit marks the loop running from inside it, so nothing waiting on it starts too early.
    toolkit_loop = true;
    void (*run)() = toolkit_run;
    hold.unlock();
    run();
    hold.lock();
    toolkit_loop = false;
  }
  quit_due = false;
  loop_running = false;
}

std::string console_prompt() { return std::string("[") + PROGRAM_NAME + "-" + TALVO_VERSION + "]%> "; }
