// Work handed to the console thread, which owns the interpreter: the window's buttons evaluate
// the program's commands there, never on the toolkit's thread.
#pragma once

#include <functional>

// Runs `job` on the console thread: at once when called there or when no console thread runs
// (a test, a script without console), else queued and the console woken.
void run_on_console_thread(std::function<void()> job);

// The console side: the descriptor that becomes readable when jobs wait (-1 before the first
// use), and the run of every waiting job in arrival order.
int console_jobs_fd();
void run_console_jobs();
// Marks whether the console thread is taking jobs (it stops at its end).
void set_console_taking_jobs(bool taking);
