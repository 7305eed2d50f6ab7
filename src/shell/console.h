// The console thread: welcome notice, temporary directory, line editing with history and
// completion, the interpreter, the start-up scripts, then the console lines until the end.
#pragma once

#include <string>

// The interpreter library's process-wide set-up (its encodings read and briefly change the
// process locale): run on the main thread before any other thread starts.
void prepare_interpreter_library();
// The thread body. Returns when the process ends (exit/quit, end of input, or threadexit).
void start_console();

// The line handler of the line editor: one completed line (freed here), nullptr at end of input.
void readlinehandler(char* line);

// History expansion of a typed line. Returns 1 with the command to evaluate (the expansion when
// the line changed, else the line as typed); 0 when the expansion failed: its message is printed
// and nothing is to be evaluated.
int expand_console_line(const char* typed, std::string& command);

// Asks `question` on standard error and reads one byte of standard input from `fd`.
// True for 'y' and at the end of input (nothing more can ever be typed), false otherwise.
bool ask_exit_question(int fd, const char* question);

// Removes the line handler (restoring the terminal) when one is installed.
void console_restore_terminal();

// The orderly end from the console thread: handler removed, "Thank you. Bye now.", main loop quit.
void console_exit();
