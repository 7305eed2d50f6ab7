#include "shell/messages.h"
#include "shell/message_once.h"

#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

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
// The innermost capture of this thread, and how many of its open captures still wait for (the
// end of) their line: with none, messages are printed without being looked at.
thread_local ErrorLineCapture* innermostcapture = nullptr;
thread_local int waitingcaptures = 0;
// Of those, the ones whose line has begun and not ended yet.
thread_local int continuingcaptures = 0;
}  // namespace

ErrorLineCapture::ErrorLineCapture() : outer_(innermostcapture) {
  innermostcapture = this;
  ++waitingcaptures;
}

ErrorLineCapture::~ErrorLineCapture() {
  innermostcapture = outer_;
  if (!complete_) --waitingcaptures;
  if (started_ && !complete_) --continuingcaptures;
}

// Colour escapes and carriage returns are not part of what a line says.
static void append_plain(std::string& line, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\033' && i + 1 < text.size() && text[i + 1] == '[') {
      size_t j = i + 2;
      while (j < text.size() && (isdigit(static_cast<unsigned char>(text[j])) || text[j] == ';')) ++j;
      if (j < text.size() && text[j] == 'm') {
        i = j;
        continue;
      }
    }
    if (text[i] != '\r') line += text[i];
  }
}

void take_printed_text(std::string_view text, bool error) {
  for (ErrorLineCapture* c = innermostcapture; c; c = c->outer_) {
    if (c->complete_) continue;
    std::string_view rest = text;
    if (!c->started_) {
      const size_t first = rest.find_first_not_of("\n\r\t ");
      if (first == std::string_view::npos) continue;
      rest.remove_prefix(first);
      if (!error && rest.compare(0, 5, "ERROR") != 0) continue;
      c->started_ = true;
      ++continuingcaptures;
    }
    const size_t end = rest.find('\n');
    append_plain(c->line_, rest.substr(0, end));
    if (end != std::string_view::npos) {
      c->complete_ = true;
      --waitingcaptures;
      --continuingcaptures;
    }
  }
}

// Whether a message can be (part of) a line a capture waits for: an error line, the rest of a
// line begun, or a text that starts with "ERROR" or may (a format that starts with a conversion).
static bool may_be_taken(const char* fmt, bool error) {
  if (waitingcaptures == 0) return false;
  if (error || continuingcaptures > 0) return true;
  while (*fmt == '\n' || *fmt == '\r' || *fmt == '\t' || *fmt == ' ') ++fmt;
  return *fmt == '%' || strncmp(fmt, "ERROR", 5) == 0;
}

// The warnings of the command being run (and of the commands it runs): each text is printed the
// first time; its repeats are counted and reported at the end of the run, or before the output
// moves to another file, so that the count stands beside the line it counts. Worker threads print
// into the same run, so the ledger is shared under a lock; `runopen` lets the printers skip it
// outside any command. A run that meets more distinct texts than `kMaxWarningTexts` prints the
// further ones uncounted rather than keep a copy of each.
namespace {
struct warning_entry {
  uint64_t first;    // the order in which the texts were first printed
  uint64_t repeats;  // occurrences after the first
};
constexpr size_t kMaxWarningTexts = size_t(1) << 20;
std::mutex runlock;
int commanddepth = 0;  // under runlock
std::atomic<bool> runopen{false};
std::unordered_map<std::string, warning_entry> warningtexts;  // under runlock
std::unordered_set<std::string> warnedkeys;                   // print_warning_once's, under runlock

std::string_view without_leading_breaks(std::string_view text) {
  const size_t first = text.find_first_not_of("\n\r\t ");
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A message a run counts: one or more whole lines that begin with "WARNING". A text that leaves
// its line open is continued by the next message and stays as it is.
bool is_warning_text(std::string_view text) {
  return !text.empty() && text.back() == '\n' && without_leading_breaks(text).compare(0, 7, "WARNING") == 0;
}

// Whether a message may be a warning a run counts (its text must then be looked at).
bool may_be_counted(const char* fmt) {
  if (!runopen.load(std::memory_order_relaxed)) return false;
  while (*fmt == '\n' || *fmt == '\r' || *fmt == '\t' || *fmt == ' ') ++fmt;
  return *fmt == '%' || strncmp(fmt, "WARNING", 7) == 0;
}

// True when the text was printed before in this run: the occurrence is counted, not printed.
bool repeated_warning(std::string_view text) {
  std::lock_guard<std::mutex> lock(runlock);
  if (commanddepth == 0) return false;
  const auto found = warningtexts.find(std::string(text));
  if (found != warningtexts.end()) {
    ++found->second.repeats;
    return true;
  }
  if (warningtexts.size() < kMaxWarningTexts) warningtexts.emplace(text, warning_entry{warningtexts.size(), 0});
  return false;
}

// The counted repeats in the order of their first lines, and a fresh ledger; under runlock.
std::vector<std::pair<std::string, uint64_t>> take_repeats() {
  std::vector<std::pair<uint64_t, std::pair<std::string, uint64_t>>> found;
  for (const auto& [text, entry] : warningtexts)
    if (entry.repeats > 0) found.push_back({entry.first, {text, entry.repeats}});
  std::unordered_map<std::string, warning_entry>().swap(warningtexts);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, uint64_t>> repeats;
  repeats.reserve(found.size());
  for (auto& f : found) repeats.push_back(std::move(f.second));
  return repeats;
}

std::string grouped_count(uint64_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}
}  // namespace

// Prints the message in its colour (none when `colour` is 0); when a capture may take it, the
// text goes past the capture too. A warning the command run has printed before is only counted.
static void print_text(int colour, const char* fmt, va_list ap, bool error, bool countable = true) {
  const bool taken = may_be_taken(fmt, error);
  const bool counted = countable && !error && may_be_counted(fmt);
  if (!taken && !counted) {
    if (colour) print_one_attr(0, colour);
    vprintf(fmt, ap);
    if (colour) print_one_attr(0, COLOUR_RESET);
    return;
  }
  thread_local std::string text;
  if (text.size() < 256) text.resize(256);
  va_list copy;
  va_copy(copy, ap);
  int n = vsnprintf(text.data(), text.size(), fmt, ap);
  if (n >= 0 && size_t(n) >= text.size()) {
    text.resize(size_t(n) + 1);
    n = vsnprintf(text.data(), text.size(), fmt, copy);
  }
  va_end(copy);
  if (n <= 0) return;
  const std::string_view printed(text.data(), size_t(n));
  if (counted && is_warning_text(printed) && repeated_warning(printed)) return;
  if (colour) print_one_attr(0, colour);
  fwrite(printed.data(), 1, printed.size(), stdout);
  if (colour) print_one_attr(0, COLOUR_RESET);
  if (taken) take_printed_text(printed, error);
}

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
  print_text(0, fmt, ap, false);
  va_end(ap);
}

// `error`: the error helper's line, an ERROR line whatever it says (a red figure is none).
static void vprint_coloured(int colour, const char* fmt, va_list ap, bool error = false) {
  if (holds) {
    ++droppedmessages;
    return;
  }
  print_text(colour, fmt, ap, error);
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

// The ERROR lines of worker threads in the command run: their thread has no command whose result
// could say them, so the command that started the workers answers with them. Under runlock; a
// few are kept (the first of each command is the one its result needs), the rest only counted.
namespace {
constexpr size_t kMaxWorkerLines = 64;
uint64_t workerlines = 0;
std::vector<std::pair<uint64_t, std::string>> workerlinetexts;  // (its number, the line)
}  // namespace

// Parallel regions and threads started by a command have no capture of their own; the console
// thread outside a parallel region has one while a command runs.
static bool on_worker_thread() { return !innermostcapture || omp_in_parallel(); }

static void note_worker_error(const char* fmt, va_list ap) {
  std::string line(without_leading_breaks(vformatted_text(fmt, ap)));
  line = line.substr(0, line.find('\n'));
  std::string plain;
  append_plain(plain, line);
  std::lock_guard<std::mutex> lock(runlock);
  if (commanddepth == 0) return;
  ++workerlines;
  if (workerlinetexts.size() < kMaxWorkerLines) workerlinetexts.emplace_back(workerlines, std::move(plain));
}

uint64_t worker_error_lines() {
  std::lock_guard<std::mutex> lock(runlock);
  return workerlines;
}

std::string worker_error_line_after(uint64_t count) {
  std::lock_guard<std::mutex> lock(runlock);
  for (const auto& [number, line] : workerlinetexts)
    if (number > count) return line;
  return std::string();
}

namespace {
thread_local ErrorDeferral* innermostdeferral = nullptr;
}  // namespace

ErrorDeferral::ErrorDeferral() : outer_(innermostdeferral) { innermostdeferral = this; }
ErrorDeferral::~ErrorDeferral() { innermostdeferral = outer_; }

void defer_error_text(std::string text) { innermostdeferral->texts_.push_back(std::move(text)); }

void ErrorDeferral::publish() {
  ErrorDeferral* const self = innermostdeferral;
  innermostdeferral = outer_;
  for (const std::string& t : texts_) print_error("%s", t.c_str());
  innermostdeferral = self;
  texts_.clear();
}

void ErrorDeferral::demote() {
  ErrorDeferral* const self = innermostdeferral;
  innermostdeferral = outer_;
  for (const std::string& t : texts_) {
    const size_t at = t.find_first_not_of("\n\r\t ");
    if (at != std::string::npos && t.compare(at, 5, "ERROR") == 0)
      print_warning("%sWARNING%s", t.substr(0, at).c_str(), t.substr(at + 5).c_str());
    else
      print_warning("%s", t.c_str());
  }
  innermostdeferral = self;
  texts_.clear();
}

void print_error(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  if (innermostdeferral && !holds) {
    defer_error_text(vformatted_text(fmt, ap));
    va_end(ap);
    return;
  }
  // A held line is not printed; whoever held it says again what needs saying.
  if (!holds) ++errorlines;
  if (!holds && runopen.load(std::memory_order_relaxed) && on_worker_thread()) {
    va_list copy;
    va_copy(copy, ap);
    note_worker_error(fmt, copy);
    va_end(copy);
  }
  vprint_coloured(COLOUR_ERROR, fmt, ap, true);
  va_end(ap);
}

void print_refusal(int colour, const char* fmt, ...) {
  if (!holds) ++errorlines;
  va_list ap;
  va_start(ap, fmt);
  vprint_coloured(colour, fmt, ap, true);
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

void begin_command_messages() {
  std::lock_guard<std::mutex> lock(runlock);
  if (commanddepth++ == 0) {
    workerlines = 0;
    workerlinetexts.clear();
    std::unordered_set<std::string>().swap(warnedkeys);
    std::unordered_map<std::string, warning_entry>().swap(warningtexts);
    runopen = true;
  }
}

// A line the ledger does not count (its own summaries).
static void print_uncounted(int colour, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void print_uncounted(int colour, const char* fmt, ...) {
  if (holds) {
    ++droppedmessages;
    return;
  }
  va_list ap;
  va_start(ap, fmt);
  print_text(colour, fmt, ap, false, false);
  va_end(ap);
}

// "<text> (repeated N times)" for each counted text, N the occurrences after the printed one.
static void print_repeats(const std::vector<std::pair<std::string, uint64_t>>& repeats) {
  for (const auto& [text, count] : repeats) {
    std::string_view line = without_leading_breaks(text);
    line.remove_suffix(1);
    print_uncounted(COLOUR_WARNING, "%.*s (repeated %s %s)\n", int(line.size()), line.data(),
                    grouped_count(count).c_str(), count == 1 ? "time" : "times");
  }
}

void end_command_messages() {
  std::vector<std::pair<std::string, uint64_t>> repeats;
  {
    std::lock_guard<std::mutex> lock(runlock);
    if (commanddepth == 0 || --commanddepth > 0) return;
    runopen = false;
    std::unordered_set<std::string>().swap(warnedkeys);
    repeats = take_repeats();
  }
  print_repeats(repeats);
}

void report_repeated_warnings() {
  std::vector<std::pair<std::string, uint64_t>> repeats;
  {
    std::lock_guard<std::mutex> lock(runlock);
    if (commanddepth == 0) return;
    repeats = take_repeats();
  }
  print_repeats(repeats);
}

void print_warning_once(const std::string& key, const char* fmt, ...) {
  // A held warning is not remembered: the walk that may print it later still does.
  if (holds) {
    ++droppedmessages;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(runlock);
    if (commanddepth > 0 && !warnedkeys.insert(key).second) return;
  }
  va_list ap;
  va_start(ap, fmt);
  vprint_coloured(COLOUR_WARNING, fmt, ap);
  va_end(ap);
}
