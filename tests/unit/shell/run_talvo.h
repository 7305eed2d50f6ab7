// Runs the built binary as a child process for start-up and console tests.
#pragma once

#include <string>
#include <vector>

struct TalvoRun {
  int status = -1;     // exit status; 128 + signal when a signal ended it; -2 on time-out
  std::string output;  // standard output and standard error together, colour escapes removed
};

// Runs `binary` (the built one when empty) with `args`; `input` is written to its standard input, which then reaches its
// end (or is closed before start when close_stdin). address_space_kb > 0 limits its memory.
// The child is killed after timeout_s seconds.
TalvoRun run_talvo(const std::vector<std::string>& args, const std::string& input = "", bool close_stdin = false,
                   long address_space_kb = 0, int timeout_s = 60, const std::string& binary = "");

// The built binary.
std::string talvo_binary();

// A fresh scratch directory, removed by the destructor.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);
