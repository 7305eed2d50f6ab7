// Helpers of the shell commands that other commands may use.
#pragma once

#include <string>
#include <vector>

// Runs a program with an argument vector (no shell) and waits for it; words[0] is looked up
// in PATH. Returns its exit status, or -1 (with an ERROR line) when it could not be started.
int run_program(const std::vector<std::string>& words);

// True for a word made only of letters, digits and underscores (a command name).
bool is_command_name_word(const char* word);
