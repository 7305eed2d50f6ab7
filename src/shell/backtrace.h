// Stack backtraces of fatal errors: printed, and written to a file in the temporary output directory.
#pragma once

#include <string>

// The backtrace file of this process: <temporary output directory>backtrace-<pid>.temp
std::string backtrace_file_name();

// Prints up to 10 frames of the calling stack and writes them to backtrace_file_name().
// A file that cannot be created is skipped; the console output stays.
void dump_backtrace();

// After a fatal error: the run's private folder is emptied but for this process's backtrace
// file, which the user needs and which then keeps the folder; without one the folder goes too.
// Safe in a signal handler and with no memory left.
void remove_temp_files_but_backtrace();
