// Runs the built binary as a child process for start-up and console tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "../test_files.h"

// True in a build with the address sanitizer, whose allocator answers impossible sizes itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

struct TalvoRun {
  int status = -1;     // exit status; 128 + signal when a signal ended it; -2 on time-out
  std::string output;  // standard output and standard error together, colour escapes removed
  std::string raw;     // the same as written, escapes included
};

// The built binary.
std::string talvo_binary();

// One running binary with a pipe on its standard input and one on its output (stdout and stderr),
// or a terminal (pseudo-terminal) for all three.
class TalvoProcess {
 public:
  struct Options {
    bool close_stdin = false;     // start with standard input closed
    long address_space_kb = 0;    // > 0 limits its memory
    std::string binary;           // the built binary when empty
    bool terminal = false;        // a terminal instead of the pipes (close_stdin is then ignored)
  };
  TalvoProcess(const std::vector<std::string>& args, const Options& options);
  ~TalvoProcess();

  void write_input(const std::string& text);
  // Closes the input pipe; on a terminal, types the end-of-input character instead.
  void close_input();
  void send_signal(int signal);
  // Reads output until `text` has appeared (true) or the time is up (false).
  bool wait_for(const std::string& text, int timeout_s = 30);
  // The same, until the text stands `count` times in the output (colour escapes removed).
  bool wait_for_count(const std::string& text, size_t count, int timeout_s = 30);
  // What it printed so far, colour escapes removed.
  std::string output_so_far() const;
  // Reads the rest of the output and waits for the end; kills the process after timeout_s.
  TalvoRun finish(int timeout_s = 60);

 private:
  bool read_some(int timeout_ms);
  bool terminal_ = false;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string raw_;
};

// Runs the binary with `args`; `input` is written to its standard input, which then reaches its end.
TalvoRun run_talvo(const std::vector<std::string>& args, const std::string& input = "",
                   const TalvoProcess::Options& options = {}, int timeout_s = 60);

