#include "run_talvo.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "../console_text.h"

std::string talvo_binary() { return std::string(TALVO_BINARY_DIR) + "/Talvo"; }

// The child's side: the binary with its standard descriptors already in place.
[[noreturn]] static void exec_talvo(const std::string& binary, const std::vector<std::string>& args,
                                    const TalvoProcess::Options& options) {
  if (options.address_space_kb > 0) {
    const rlim_t bytes = static_cast<rlim_t>(options.address_space_kb) * 1024;
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
  }
  unsetenv("DISPLAY");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(binary.c_str(), argv.data());
  _exit(127);
}

TalvoProcess::TalvoProcess(const std::vector<std::string>& args, const Options& options)
    : terminal_(options.terminal) {
  const std::string binary = options.binary.empty() ? talvo_binary() : options.binary;
  if (options.terminal) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const std::string slave_name = ptsname(master);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // the terminal becomes the child's controlling terminal when opened
      const int slave = open(slave_name.c_str(), O_RDWR);
      for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) dup2(slave, fd);
      if (slave > STDERR_FILENO) close(slave);
      close(master);
      exec_talvo(binary, args, options);
    }
    in_ = master;
    out_ = dup(master);
    return;
  }
  int in_pipe[2], out_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    if (options.close_stdin) {
      close(STDIN_FILENO);
    } else {
      dup2(in_pipe[0], STDIN_FILENO);
    }
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(out_pipe[1], STDERR_FILENO);
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(out_pipe[1]);
    exec_talvo(binary, args, options);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  in_ = in_pipe[1];
  out_ = out_pipe[0];
}

TalvoProcess::~TalvoProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (in_ >= 0) close(in_);
  if (out_ >= 0) close(out_);
}

void TalvoProcess::write_input(const std::string& text) {
  // Small texts: they fit the pipe.
  if (in_ >= 0 && !text.empty()) {
    ssize_t ignored = write(in_, text.data(), text.size());
    (void)ignored;
  }
}

void TalvoProcess::close_input() {
  // Closing a terminal's master side would hang the terminal up under the process.
  if (terminal_) return write_input("\x04");
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void TalvoProcess::send_signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

bool TalvoProcess::read_some(int timeout_ms) {
  struct pollfd p = {out_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return true;
  char buf[4096];
  const ssize_t n = read(out_, buf, sizeof buf);
  if (n <= 0) return false;
  raw_.append(buf, static_cast<size_t>(n));
  return true;
}

bool TalvoProcess::wait_for(const std::string& text, int timeout_s) { return wait_for_count(text, 1, timeout_s); }

bool TalvoProcess::wait_for_count(const std::string& text, size_t count, int timeout_s) {
  auto seen = [&] {
    const std::string out = without_colour(raw_);
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos && n < count; at = out.find(text, at + text.size())) ++n;
    return n >= count;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  while (!seen()) {
    if (std::chrono::steady_clock::now() >= deadline || out_ < 0) return false;
    if (!read_some(100)) return seen();
  }
  return true;
}

std::string TalvoProcess::output_so_far() const { return without_colour(raw_); }

TalvoRun TalvoProcess::finish(int timeout_s) {
  TalvoRun run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_s);
  bool timed_out = false;
  while (out_ >= 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      break;
    }
    if (!read_some(100)) break;
  }
  if (timed_out) kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  run.status = timed_out ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = without_colour(raw_);
  run.raw = raw_;
  return run;
}

TalvoRun run_talvo(const std::vector<std::string>& args, const std::string& input,
                   const TalvoProcess::Options& options, int timeout_s) {
  TalvoProcess process(args, options);
  process.write_input(input);
  process.close_input();
  return process.finish(timeout_s);
}
