#include "shell/log_redirection.h"

#include <unistd.h>

#include "shell/messages.h"

FILE* logfile = nullptr;
int stdout_copy = -1;

int redirect_to_file(const char* path, const char* mode) {
  if (logfile) return REDIRECT_ALREADY_ACTIVE;
  fflush(stdout);
  FILE* f = fopen(path, mode);
  if (!f) return REDIRECT_OPEN_FAILED;
  const int saved = dup(STDOUT_FILENO);
  if (saved < 0 || dup2(fileno(f), STDOUT_FILENO) < 0) {
    if (saved >= 0) close(saved);
    fclose(f);
    return REDIRECT_DUP_FAILED;
  }
  logfile = f;
  stdout_copy = saved;
  outputtologfile = 1;
  return REDIRECT_OK;
}

int close_redirection() {
  fflush(stdout);
  if (!logfile) return -1;
  fclose(logfile);
  logfile = nullptr;
  dup2(stdout_copy, STDOUT_FILENO);
  close(stdout_copy);
  stdout_copy = -1;
  outputtologfile = 0;
  return 0;
}

void close_redirection_from_signal() {
  // No stdio here: only descriptor calls. The log file's stream is left to process exit.
  if (stdout_copy < 0) return;
  dup2(stdout_copy, STDOUT_FILENO);
  outputtologfile = 0;
}
