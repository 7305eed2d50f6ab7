// Process start-up: banner, usage, command-line options, signal handlers and the start-up reset.
#pragma once

// The red version line: name, version, build date and host.
void print_version();
// The usage text of the command line.
void print_usage();

// Exit status of a start-up stopped by a wrong command line.
constexpr int EXIT_USAGE = 2;
// Checks every option word after the program name. When start-up must stop, prints the usage
// (after a line for each invalid word) and returns the exit status: 0 for -help, EXIT_USAGE for
// -f without a file name or an invalid word. -1 when start-up goes on.
int check_command_line(int argc, char** argv);
// Takes the options into showgui, tclinitscript and qamode.
void apply_command_line(int argc, char** argv);

// The start-up script path: config.qel in the real directory of the running executable.
void set_configscript(const char* argv0);

// The start-up reset of every global (called once, before the main loop): every area resets
// its own through a reset it registers once, so that start-up need not know the areas above
// the shell. They run in rank order.
void init_globals();
struct StartupReset {
  StartupReset(int rank, void (*reset)());
};

void sigint_handler(int signal);
void sigsegv_handler(int signal);
// SIGTERM and SIGHUP: the run's private folder removed, then the signal's default action.
void sigterm_handler(int signal);
