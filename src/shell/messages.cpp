#include "shell/messages.h"
#include "shell/message_once.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdarg>
#include <mutex>
#include <unordered_set>

char outputtologfile = 0;

void print_one_attr(int attr, int colour) { fprint_one_attr(stdout, attr, colour); }

// Colour is for a person at a terminal: files, pipes and the log get the plain text. The log
// redirection is the only thing that moves standard output, and it raises outputtologfile while
// it does, so with the flag down descriptors 1 and 2 are the ones the process started with and
// are asked once (a run that prints millions of lines would otherwise make as many system calls).
static bool descriptor_is_terminal(int fd) {
  static const bool out = isatty(STDOUT_FILENO) != 0;
  static const bool err = isatty(STDERR_FILENO) != 0;
  if (fd == STDOUT_FILENO) return out;
  if (fd == STDERR_FILENO) return err;
  return isatty(fd) != 0;
}

void fprint_one_attr(FILE* f, int attr, int colour) {
  if (outputtologfile || !descriptor_is_terminal(fileno(f))) return;
  fprintf(f, "%c[%d;%dm", 27, attr, colour == COLOUR_RESET ? 0 : colour);
}

bool console_is_terminal() { return !outputtologfile && descriptor_is_terminal(STDOUT_FILENO); }

void print_divider_line() { fprint_divider_line(stdout); }

void fprint_divider_line(FILE* f) { fputs("--------------------------------------\n", f); }

namespace {
thread_local int holds = 0;
thread_local uint64_t droppedmessages = 0;
}  // namespace

MessageHold::MessageHold() : before_(droppedmessages) { ++holds; }
MessageHold::~MessageHold() { --holds; }
uint64_t MessageHold::dropped() const { return droppedmessages - before_; }

std::string vformatted_text(const char* fmt, va_list ap) {
  va_list copy;
  va_copy(copy, ap);
  const int n = vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(size_t(n > 0 ? n : 0), '\0');
  if (n > 0) vsnprintf(text.data(), size_t(n) + 1, fmt, ap);
  return text;
}

double shown_percent(double percent, int decimals) {
  if (!(percent < 100.0)) return percent;
  const double scale = std::pow(10.0, decimals);
  if (std::round(percent * scale) < 100.0 * scale) return percent;
  return std::floor(percent * scale) / scale;
}

std::string formatted_text(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string text = vformatted_text(fmt, ap);
  va_end(ap);
  return text;
}

void print_plain(const char* fmt, ...) {
  if (holds) {
    ++droppedmessages;
    return;
  }
  va_list ap;
  va_start(ap, fmt);
  vprintf(fmt, ap);
  va_end(ap);
}

static void vprint_coloured(int colour, const char* fmt, va_list ap) {
  if (holds) {
    ++droppedmessages;
    return;
  }
  print_one_attr(0, colour);
  vprintf(fmt, ap);
  print_one_attr(0, COLOUR_RESET);
}

void print_progress(bool keep, const char* fmt, ...) {
  if (holds) {
    ++droppedmessages;
    return;
  }
  const bool terminal = console_is_terminal();
  if (!terminal && !keep) return;
  va_list ap;
  va_start(ap, fmt);
  print_one_attr(0, COLOUR_INFO);
  vprintf(fmt, ap);
  print_one_attr(0, COLOUR_RESET);
  va_end(ap);
  fputs(terminal ? "\r\033[2K\r" : "\n", stdout);
}

#define TALVO_COLOURED_PRINTER(fn, colour) \
  void fn(const char* fmt, ...) {          \
    va_list ap;                            \
    va_start(ap, fmt);                     \
    vprint_coloured(colour, fmt, ap);      \
    va_end(ap);                            \
  }

void print_coloured(int colour, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprint_coloured(colour, fmt, ap);
  va_end(ap);
}
static std::atomic<uint64_t> errorlines{0};

uint64_t error_lines_printed() { return errorlines.load(); }

void print_error(const char* fmt, ...) {
  // A held line is not printed; whoever held it says again what needs saying.
  if (!holds) ++errorlines;
  va_list ap;
  va_start(ap, fmt);
  vprint_coloured(COLOUR_ERROR, fmt, ap);
  va_end(ap);
}
TALVO_COLOURED_PRINTER(print_warning, COLOUR_WARNING)
TALVO_COLOURED_PRINTER(print_info, COLOUR_INFO)
TALVO_COLOURED_PRINTER(print_success, COLOUR_SUCCESS)
TALVO_COLOURED_PRINTER(print_optinfo, COLOUR_OPTINFO)
TALVO_COLOURED_PRINTER(print_report, COLOUR_REPORT)

void syntaxerror(uint64_t line, std::string_view text) {
  print_error("ERROR: Syntax Error at Line %lu: %.*s\n", static_cast<unsigned long>(line), int(text.size()), text.data());
}

namespace {
std::mutex warnedlock;
int commanddepth = 0;  // under warnedlock
std::unordered_set<std::string> warnedkeys;
}  // namespace

void begin_command_messages() {
  std::lock_guard<std::mutex> lock(warnedlock);
  if (commanddepth++ == 0) std::unordered_set<std::string>().swap(warnedkeys);
}

void end_command_messages() {
  std::lock_guard<std::mutex> lock(warnedlock);
  if (commanddepth > 0 && --commanddepth == 0) std::unordered_set<std::string>().swap(warnedkeys);
}

void print_warning_once(const std::string& key, const char* fmt, ...) {
  // A held warning is not remembered: the walk that may print it later still does.
  if (holds) {
    ++droppedmessages;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(warnedlock);
    if (commanddepth > 0 && !warnedkeys.insert(key).second) return;
  }
  va_list ap;
  va_start(ap, fmt);
  vprint_coloured(COLOUR_WARNING, fmt, ap);
  va_end(ap);
}
