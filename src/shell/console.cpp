#include "shell/console.h"

#include <sys/select.h>
#include <unistd.h>

#include <readline/history.h>
#include <readline/readline.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <tcl.h>

#include "shell/allocation.h"
#include "shell/command_registry.h"
#include "shell/completion.h"
#include "shell/console_jobs.h"
#include "shell/evaluation.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/stdout_channel.h"
#include "shell/temp_folder.h"

static bool handler_installed = false;

void console_restore_terminal() {
  if (handler_installed) {
    rl_callback_handler_remove();
    handler_installed = false;
  }
}

void console_exit() {
  console_restore_terminal();
  printf("Thank you. Bye now.\n");
  fflush(stdout);
  request_exit();
  quit_main_loop();
}

static void print_welcome() {
  print_divider_line();
  printf("Talvo project developers\n");
  printf("Welcome to the Talvo physical design toolset.\n");
  printf("----\n");
  printf("Report problems to the Talvo project's issue tracker.\n");
  printf("----\n");
  printf("THIS SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND.\n");
  print_divider_line();
}

bool ask_exit_question(int fd, const char* question) {
  ssize_t ignored = write(STDERR_FILENO, question, strlen(question));
  (void)ignored;
  char answer = 0;
  ssize_t got;
  do {
    got = read(fd, &answer, 1);
  } while (got < 0 && errno == EINTR);
  // End of input (or input that can no longer be read) answers yes: nobody can type anything more.
  return got <= 0 || answer == 'y';
}

static const char* const ctrl_d_question = "\nCtrl-D Detected.\nAre you sure you want to exit? (y/n): ";

int expand_console_line(const char* typed, std::string& command) {
  char* expansion = nullptr;
  const int result = history_expand(const_cast<char*>(typed), &expansion);
  if (result < 0) {
    print_error("ERROR: %s\n", expansion ? expansion : "History expansion failed");
    free(expansion);
    return 0;
  }
  command = result == 1 ? expansion : typed;
  free(expansion);
  return 1;
}

static void list_history() {
  HIST_ENTRY** list = history_list();
  if (!list) return;
  for (int i = 0; list[i]; ++i)
    printf("%lu: %s\n", static_cast<unsigned long>(history_base + i), list[i]->line);
}

// The lines typed so far of a command that is not complete yet (an open brace, bracket or quote).
static std::string unfinished_command;

static const char* const continuation_prompt = "> ";

static void set_console_prompt(bool continuation) {
  if (!handler_installed) return;
  static const std::string main_prompt = console_prompt();
  rl_set_prompt(continuation ? continuation_prompt : main_prompt.c_str());
}

void readlinehandler(char* line) {
  std::string command;
  if (!line) {
    fflush(stdout);  // what was printed comes before the question on the terminal
    const int fd = fileno(rl_instream ? rl_instream : stdin);
    if (!unfinished_command.empty()) {
      // Ctrl-D inside a command typed at a terminal drops it, as an interactive shell does.
      const std::string pending = std::move(unfinished_command);
      unfinished_command.clear();
      set_console_prompt(false);
      if (isatty(fd)) {
        printf("\n");
        fflush(stdout);
        return;
      }
      // From a file or a pipe the script itself is wrong: the interpreter says where.
      if (tcleval(tclinterp, pending.c_str()) != TCL_OK && !exit_requested())
        print_error("ERROR: TCL Error for Command \"%s\".\n", pending.c_str());
      if (exit_requested()) {
        console_restore_terminal();
        return;
      }
    }
    // Input from a file or a pipe has simply ended: nobody is there to answer.
    if (!isatty(fd) || ask_exit_question(fd, ctrl_d_question)) command = "quit";
  } else {
    std::string typed;
    const bool expanded = expand_console_line(line, typed);
    free(line);
    if (!expanded) {
      fflush(stdout);
      return;
    }
    if (!unfinished_command.empty()) {
      command = unfinished_command + "\n" + typed;
      unfinished_command.clear();
    } else {
      command = typed;
    }
    // A command over several lines is gathered until the interpreter would take it whole.
    if (!Tcl_CommandComplete(command.c_str())) {
      unfinished_command = command;
      set_console_prompt(true);
      fflush(stdout);
      return;
    }
    set_console_prompt(false);
    if (!command.empty()) add_history(command.c_str());
  }
  if (command == "quit" || command == "exit") {
    console_exit();
    return;
  }
  if (command == "history") {
    list_history();
  } else if (tcleval(tclinterp, command.c_str()) != TCL_OK && !exit_requested()) {
    print_error("ERROR: TCL Error for Command \"%s\".\n", command.c_str());
  }
  if (exit_requested()) console_restore_terminal();
  else if (after_console_command) after_console_command();
  fflush(stdout);
}

void prepare_interpreter_library() {
  // Tcl keeps the name for `info nameofexecutable` (scripts that start this program again use it);
  // the running binary's own path, whatever the folder or the PATH it was started from.
  std::error_code ec;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  Tcl_FindExecutable(ec || self.empty() ? nullptr : self.c_str());
}

void start_console() {
  prepare_thread_heap();
  mark_console_thread();
  print_welcome();
  temp_output_directory();  // the run's private folder, before anything may write into it

  rl_completion_entry_function = nullptr;
  rl_attempted_completion_function = custom_completer;
  currentcompletionlist = &completioncommands;
  using_history();

  route_tcl_stdout_through_stdio();
  tclinterp = nullptr;
  tclinterp = Tcl_CreateInterp();
  // The script library, as tclsh loads it: clock, package, parray and the auto-loader are
  // procedures of it. The program's own commands come after, so that theirs are the ones kept.
  if (Tcl_Init(tclinterp) != TCL_OK)
    print_warning("WARNING: Tcl script library not loaded (%s): clock, package require and parray are unavailable.\n",
                  Tcl_GetStringResult(tclinterp));
  tclregistercommands(tclinterp);
  // From here on the window's evaluations wait for this thread, also while a script runs.
  set_console_taking_jobs(true);

  // Nothing is evaluated before the main thread has finished start-up and runs its loop.
  while (!main_loop_running() && !threadexit) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (threadexit) {
    set_console_taking_jobs(false);
    return;
  }

  rl_instream = stdin;
  // The prompt and the echo of typed characters stay on the terminal while a log file takes
  // standard output: the log holds what the commands print, not the typing.
  const int terminal_fd = dup(STDOUT_FILENO);
  FILE* terminal = terminal_fd >= 0 ? fdopen(terminal_fd, "w") : nullptr;
  rl_outstream = terminal ? terminal : stdout;
  const std::string prompt = console_prompt();
  rl_callback_handler_install(prompt.c_str(), readlinehandler);
  handler_installed = true;

  if (FILE* f = fopen(configscript.c_str(), "r")) {
    fclose(f);
    tclsourceeval(tclinterp, configscript);
  }
  if (!exit_requested() && !tclinitscript.empty()) tclsourceeval(tclinterp, tclinitscript);
  if (!exit_requested() && after_console_command) after_console_command();
  fflush(stdout);
  if (exit_requested()) {
    set_console_taking_jobs(false);
    console_restore_terminal();
    return;
  }

  const int fd = fileno(rl_instream);
  const int jobsfd = console_jobs_fd();
  while (!threadexit && !exit_requested()) {
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(fd, &ready);
    if (jobsfd >= 0) FD_SET(jobsfd, &ready);
    struct timeval timeout = {1, 0};
    int n = select(std::max(fd, jobsfd) + 1, &ready, nullptr, nullptr, &timeout);
    if (threadexit) break;
    if (n > 0 && jobsfd >= 0 && FD_ISSET(jobsfd, &ready)) {
      run_console_jobs();
      fflush(stdout);
      if (!FD_ISSET(fd, &ready)) continue;
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      print_warning("WARNING: I/O STREAM ERROR\n");
      fflush(stdout);
      // Input that cannot be watched can never bring a line: treat it as its end.
      readlinehandler(nullptr);
      continue;
    }
    if (n > 0) rl_callback_read_char();
  }
  set_console_taking_jobs(false);
  console_restore_terminal();
}
