#include "shell/startup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "shell/backtrace.h"
#include "shell/console.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

void print_version() {
  print_coloured(COLOUR_ERROR, "%s, Version: %s - Compiled on %s %s on host %s\n", PROGRAM_NAME, TALVO_VERSION, __DATE__, __TIME__,
                 TALVO_BUILD_HOST);
}

void print_usage() {
  printf("Usage: %s [COMMAND LINE OPTIONS]\n\n", PROGRAM_NAME);
  printf("-help                     print this message.\n");
  printf("-f <TCLscriptfilename>    execute <TCLscriptfilename> at startup.\n");
  printf("-no_gui                   disable GUI window at startup.\n\n");
  fflush(stdout);
}

int check_command_line(int argc, char** argv) {
  bool valid = true;
  for (int i = 1; i < argc; ++i) {
    const char* w = argv[i];
    if (!strcmp(w, "-help")) {
      print_usage();
      // An invalid word before it was already reported: the command line stays a mistake.
      return valid ? 0 : EXIT_USAGE;
    }
    if (!strcmp(w, "-f")) {
      if (i + 1 >= argc) {
        print_usage();
        return EXIT_USAGE;
      }
      ++i;  // the file name, whatever it is
    } else if (strcmp(w, "-no_gui") != 0 && strcmp(w, "-qamode") != 0) {
      print_error("Invalid Command Line Parameter \"%s\"\n", w);
      valid = false;
    }
  }
  if (valid) return -1;
  print_usage();
  return EXIT_USAGE;
}

void apply_command_line(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (!strcmp(argv[i], "-no_gui")) showgui = 0;
    else if (!strcmp(argv[i], "-f") && i + 1 < argc) tclinitscript = argv[i + 1];
    else if (!strcmp(argv[i], "-qamode")) qamode = 1;
  }
}

void set_configscript(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The running image itself, so that a program found through PATH still finds its own file.
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) exe = fs::weakly_canonical(fs::path(argv0), ec);
  configscript = (exe.parent_path() / "config.qel").string();
}

namespace {

struct registered_reset {
  int rank;
  void (*reset)();
};

// Never destroyed: registrations come from other files' static objects.
std::vector<registered_reset>& startup_resets() {
  static auto* all = new std::vector<registered_reset>;
  return *all;
}

}  // namespace

StartupReset::StartupReset(int rank, void (*reset)()) { startup_resets().push_back({rank, reset}); }

// The random choices of clustered placement follow the clock, so that trials differ from run to
// run; TALVO_TEST_SEED (a whole number) fixes the sequence for tests that must repeat.
static unsigned startup_seed() {
  if (const char* s = getenv("TALVO_TEST_SEED")) {
    char* end = nullptr;
    const unsigned long v = strtoul(s, &end, 10);
    if (end != s && *end == '\0') return static_cast<unsigned>(v);
  }
  return static_cast<unsigned>(time(nullptr));
}

void init_globals() {
  srand(startup_seed());
  std::vector<registered_reset> due = startup_resets();
  std::stable_sort(due.begin(), due.end(),
                   [](const registered_reset& a, const registered_reset& b) { return a.rank < b.rank; });
  for (const registered_reset& r : due) r.reset();
}

static void write_text(int fd, const char* text) {
  ssize_t ignored = write(fd, text, strlen(text));
  (void)ignored;
}

void sigint_handler(int) {
  // Only descriptor calls: the signal may arrive inside any buffered output.
  close_redirection_from_signal();
  // With no terminal nobody is there to answer: a script run from a file or a pipe ends at once.
  if (isatty(STDIN_FILENO) &&
      !ask_exit_question(STDIN_FILENO, "\nCtrl-C Interrupt Detected.\nAre you sure you want to exit? (y/n): "))
    return;
  write_text(STDERR_FILENO, isatty(STDERR_FILENO) ? "\033[0;34mINFO: Forcing Exit!\n\033[0;0m" : "INFO: Forcing Exit!\n");
  remove_private_temp_folder();
  // The command may be anywhere inside a long run: the process ends here, with the status a
  // shell gives to a run ended by Ctrl-C, its private folder already gone.
  _exit(128 + SIGINT);
}

void sigsegv_handler(int) {
  close_redirection_from_signal();
  print_error("ERROR: Segmentation Violation! Please contact the EDA Tool developers for fixing this problem.\n");
  dump_backtrace();
  remove_temp_files_but_backtrace();
  printf("Exit...\n");
  fflush(stdout);
  kill(processid, SIGKILL);
}

void sigterm_handler(int signal) {
  remove_private_temp_folder();
  // Then the signal's own default end, so that whoever sent it sees the process ended by it.
  ::signal(signal, SIG_DFL);
  raise(signal);
}
