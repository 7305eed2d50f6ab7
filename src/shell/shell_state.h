// Process-wide state of the shell: start-up options, the interpreter, the console thread and
// the thread limit. Plain globals, read by every subsystem.
#pragma once

#include <tcl.h>

#include <atomic>
#include <string>
#include <thread>

// The program's name, shown in the banner, the prompt and the window title.
constexpr const char* PROGRAM_NAME = "Talvo";

extern int processid;            // getpid(), used in backtrace file names and by the signal handlers
extern std::atomic<int> threadexit;           // 1 once the main loop has returned; the console thread then ends
extern char showgui;             // 1 = open the main window (default), 0 with -no_gui
extern int qamode;               // 1 with -qamode: a Tcl error of a console line ends the process with 13
extern std::string tclinitscript;       // the -f script, empty when none
extern std::string configscript;        // <executable's directory>/config.qel
extern Tcl_Interp* tclinterp;    // the one interpreter, created by the console thread
extern int maxthreads;           // most worker threads of parallel kernels; 8 at start

// Reachability walks also cross special nets (1 at start); set while a walk starts at one (0 at start).
extern int reachablecomponentsusespecialnets;
extern int reachablecomponentscalledfromspecialnet;

// True on the console thread (the thread that evaluates typed and sourced commands).
bool on_console_thread();
void mark_console_thread();

// The main loop of the main thread: the toolkit's when a window is shown, otherwise a wait for the
// end (or for a window started from the console, whose toolkit's loop then takes over).
// main_loop_running() is what the console thread waits for before it evaluates anything.
bool main_loop_running();
// Ends the main loop; safe from any thread.
void quit_main_loop();
// Runs the main loop on the calling (main) thread until quit_main_loop(); gui selects the toolkit loop.
void run_main_loop(bool gui);

// Called on the console thread after each console line and start-up script; the window sets it
// to show what the command changed. Null without a window.
extern void (*after_console_command)();

// The prompt: "[Talvo-<version>]%> ".
std::string console_prompt();
