// Process entry point: banner, signals, options, the console thread, the window and the main loop.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "gui/window_module.h"
#include "shell/allocation.h"
#include "shell/console.h"
#include "shell/evaluation.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/startup.h"
#include "shell/temp_folder.h"

// A closed standard descriptor would be taken by the next file or pipe the process opens, and the
// console would then wait on something that is not its input: give it /dev/null instead, which
// reads as the end of input.
static void open_missing_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

// The restart runs before the libraries initialise themselves and before the program's own
// static tables are built: the first start then costs no more than loading the program.
static void restart_before_start_up(int, char** argv, char** envp) { restart_with_runtime_settings(argv, envp); }
__attribute__((section(".preinit_array"), used)) static void (*const restart_entry)(int, char**, char**) =
    restart_before_start_up;

int main(int argc, char** argv) {
  open_missing_standard_descriptors();
  install_new_handler();
  static char mkl_setting[] = "MKL_THREADING_LAYER=SEQUENTIAL";
  if (putenv(mkl_setting) != 0) print_error("ERROR: Cannot Set MKL_THREADING_LAYER Enviroment variable!");

  reachablecomponentsusespecialnets = 1;
  reachablecomponentscalledfromspecialnet = 0;
  threadexit = 0;

  print_version();
  fflush(stdout);
  processid = getpid();

  if (signal(SIGINT, sigint_handler) == SIG_ERR) print_error("ERROR: Cannot Connect to SIGINT!");
  if (signal(SIGSEGV, sigsegv_handler) == SIG_ERR) print_error("ERROR: Cannot Connect to SIGSEGV!");
  if (signal(SIGTERM, sigterm_handler) == SIG_ERR) print_error("ERROR: Cannot Connect to SIGTERM!");
  if (signal(SIGHUP, sigterm_handler) == SIG_ERR) print_error("ERROR: Cannot Connect to SIGHUP!");

  // Every thread created from here on inherits the block; the layout painter takes SIGALRM
  // synchronously.
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  pthread_sigmask(SIG_BLOCK, &alarm, nullptr);

  prepare_locale();
  prepare_interpreter_library();

  if (const int status = check_command_line(argc, argv); status >= 0) return status;

  // The console prepares itself meanwhile; it evaluates nothing before the main loop runs.
  std::thread consolethread(start_console);
  // Ctrl-C is taken on the console thread: its question then reads standard input alone, never
  // racing the line editor for the answer.
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);

  showgui = 1;
  outputtologfile = 0;
  tclinitscript.clear();
  qamode = 0;
  set_configscript(argv[0]);
  apply_command_line(argc, argv);
  init_globals();

  bool toolkit = false;
  if (showgui) {
    const WindowModule* window = window_module();
    toolkit = window && window->start_gui();
  }
  // A window asked for and not started is a failure; QA mode ends on it.
  if (showgui && !toolkit && qamode) end_qa_mode("Cannot start the window.");
  run_main_loop(toolkit);

  threadexit = 1;
  consolethread.join();
  // A log still open is closed here: output it could not take makes the run a failure, or a
  // script's log on a full disk would pass for complete.
  const int status = logfile && close_redirection() == LOG_WRITE_FAILED ? 1 : 0;
  fflush(stdout);
  remove_private_temp_folder();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers check what is left at a normal exit.
  return status;
#else
  // The destructors of a loaded design's tables would free millions of blocks one by one
  // (a quarter of a second for 200,000 cells) only for the system to take the memory back
  // at once: every stream is flushed and the process ends without them.
  fflush(nullptr);
  _exit(status);
#endif
}
