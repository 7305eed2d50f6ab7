#include "shell/log_redirection.h"

#include <unistd.h>

#include <string>

#include "shell/message_once.h"
#include "shell/messages.h"

FILE* logfile = nullptr;
int stdout_copy = -1;

namespace {
std::string logname;  // for the message when the log could not be written
}

int redirect_to_file(const char* path, const char* mode) {
  if (logfile) return REDIRECT_ALREADY_ACTIVE;
  report_repeated_warnings();
  fflush(stdout);
  FILE* f = fopen(path, mode);
  if (!f) return REDIRECT_OPEN_FAILED;
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fileno(f), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    fclose(f);
    return REDIRECT_DUP_FAILED;
  }
  // From here on a write error of stdout is the log's.
  clearerr(stdout);
  logfile = f;
  logname = path;
  stdout_copy = saved;
  outputtologfile = 1;
  return REDIRECT_OK;
}

int close_redirection() {
  if (logfile) report_repeated_warnings();
  const bool flushed = fflush(stdout) == 0;
  if (!logfile) return LOG_NOT_ACTIVE;
  // Output that the file refused, at this flush or an earlier one, is lost: the user must hear
  // of it, or the log of a full disk passes for a complete one.
  const bool lost = !flushed || ferror(stdout) != 0;
  const bool closed = fclose(logfile) == 0;
  logfile = nullptr;
  dup2(stdout_copy, STDOUT_FILENO);
  close(stdout_copy);
  stdout_copy = -1;
  outputtologfile = 0;
  clearerr(stdout);
  if (lost || !closed) {
    print_error("ERROR: Unable to write the log file %s; output sent to it is lost.\n", logname.c_str());
    return LOG_WRITE_FAILED;
  }
  return LOG_CLOSED;
}

void close_redirection_from_signal() {
  // No stdio here: only descriptor calls. The log file's stream is left to process exit.
  if (stdout_copy < 0) return;
  dup2(stdout_copy, STDOUT_FILENO);
  outputtologfile = 0;
}
