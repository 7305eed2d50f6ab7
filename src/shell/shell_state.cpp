#include "shell/shell_state.h"

#include <glib.h>

#include <atomic>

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

// The plain loop used without a window; null while none runs.
std::atomic<GMainLoop*> plain_loop{nullptr};
std::atomic<bool> toolkit_loop{false};
void (*toolkit_run)() = nullptr;
void (*toolkit_quit)() = nullptr;
std::atomic<bool> loop_running{false};

gboolean mark_running(gpointer) {
  loop_running = true;
  return G_SOURCE_REMOVE;
}

gboolean quit_from_main_thread(gpointer) {
  if (GMainLoop* loop = plain_loop.load()) g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}
}  // namespace

bool on_console_thread() { return console_thread_known && std::this_thread::get_id() == console_thread_id; }

void mark_console_thread() {
  console_thread_id = std::this_thread::get_id();
  console_thread_known = true;
}

bool main_loop_running() { return loop_running; }

void quit_main_loop() {
  // The loop's owner quits it: an idle callback runs on the main thread's context, under the
  // toolkit's lock when the toolkit runs the loop.
  if (toolkit_loop) {
    toolkit_quit();
  } else {
    g_idle_add(quit_from_main_thread, nullptr);
  }
}

void set_toolkit_loop(void (*run)(), void (*quit)()) {
  toolkit_run = run;
  toolkit_quit = quit;
}

void run_main_loop(bool gui) {
  gui = gui && toolkit_run && toolkit_quit;
  toolkit_loop = gui;
  // Marked running from inside the loop, so nothing waiting on it starts too early.
  g_idle_add(mark_running, nullptr);
  if (gui) {
    toolkit_run();
  } else {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    plain_loop = loop;
    g_main_loop_run(loop);
    plain_loop = nullptr;
    g_main_loop_unref(loop);
  }
  loop_running = false;
}

std::string console_prompt() { return std::string("[") + PROGRAM_NAME + "-" + TALVO_VERSION + "]%> "; }
