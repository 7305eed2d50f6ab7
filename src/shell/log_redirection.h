// Redirection of standard output into a log file and back. Process-wide: while it is active
// the output of every thread goes to the file, without colour escapes.
#pragma once

#include <cstdio>

extern FILE* logfile;    // the open log file, or nullptr
extern int stdout_copy;  // the terminal's descriptor 1, saved while a log is active; -1 otherwise

enum redirect_status {
  REDIRECT_OK = 0,
  REDIRECT_DUP_FAILED = -1,
  REDIRECT_OPEN_FAILED = -2,
  REDIRECT_ALREADY_ACTIVE = -3  // a second log would lose the terminal's saved descriptor
};

enum close_redirection_status { LOG_CLOSED = 0, LOG_NOT_ACTIVE = -1, LOG_WRITE_FAILED = -2 };

// Sends standard output into `path`, opened with `mode` ("w" or "a").
int redirect_to_file(const char* path, const char* mode);
// Restores standard output: LOG_CLOSED; LOG_NOT_ACTIVE when no log file is active;
// LOG_WRITE_FAILED, after an ERROR line on the restored output, when some of the output could
// not be written to the file (a full disk or device); the redirection has ended then too.
int close_redirection();
// The same, limited to calls that are safe inside a signal handler.
void close_redirection_from_signal();
