// Stack backtraces of fatal errors: printed, and written to a file in the temporary output directory.
#pragma once

#include <string>

// The backtrace file of this process: <tempoutputdirectory>backtrace-<pid>.temp
std::string backtrace_file_name();

// Prints up to 10 frames of the calling stack and writes them to backtrace_file_name().
// A file that cannot be created is skipped; the console output stays.
void dump_backtrace();
