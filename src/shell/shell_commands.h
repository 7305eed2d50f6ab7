// Helpers of the shell commands that other commands may use.
#pragma once

#include <string>
#include <vector>

// How a program runs: in another working directory, with its standard output and error in a
// file, and without some environment variables (each empty or none: as the process has them).
struct program_options {
  std::string workdir;
  std::string output;
  std::vector<std::string> unset;
  // false: the program is left running (a viewer); the call returns 0 once it has started, and
  // the process is reaped by a later call.
  bool wait = true;
};

// Runs a program with an argument vector (no shell) and waits for it (unless options.wait is
// false); words[0] is looked up in PATH. Returns its exit status (128 + the signal that ended it), or -1 (with an ERROR
// line) when it could not be started.
int run_program(const std::vector<std::string>& words, const program_options& options = {});

// True for a word made only of letters, digits and underscores (a command name).
bool is_command_name_word(const char* word);
