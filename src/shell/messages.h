// Console messages: coloured lines through print_one_attr, coloured only on a terminal (never in a
// log file, a file or a pipe).
// Every helper prints the caller's text exactly (the caller supplies "ERROR: " and any "\n").
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Colours of the console lines.
enum message_colour {
  COLOUR_RESET = 30,
  COLOUR_ERROR = 31,     // red: "ERROR: "
  COLOUR_SUCCESS = 32,   // green
  COLOUR_WARNING = 33,   // yellow: "WARNING: "
  COLOUR_INFO = 34,      // blue: "INFO: "
  COLOUR_OPTINFO = 35,   // magenta: "OPT-INFO: "
  COLOUR_REPORT = 90     // grey: "REPORT: "
};

// 1 while standard output is redirected into a log file (no colour escapes then).
extern char outputtologfile;

// ESC "[" attr ";" colour "m"; colour 30 is written as 0 (reset). Nothing while logging or when
// standard output is no terminal.
void print_one_attr(int attr, int colour);
// The same into a stream (listings that may go to a file): nothing unless it is a terminal.
void fprint_one_attr(FILE* f, int attr, int colour);
// 38 '-' characters and a newline.
void print_divider_line();
void fprint_divider_line(FILE* f);

// One coloured message: colour, the formatted text, reset.
void print_coloured(int colour, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void print_error(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A refusal whose text is no ERROR line (an INFO or WARNING line, or a plain one: 0): printed in
// that colour, and taken as the failing command's reason as an ERROR line is (ErrorLineCapture,
// error_lines_printed).
void print_refusal(int colour, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void print_info(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_success(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_optinfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_report(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// ERROR lines printed so far by print_error (and so by syntaxerror), from any thread: a
// command that must fail on any error of its own compares it before and after.
uint64_t error_lines_printed();
// ERROR lines printed while a command runs on threads that are not the command's own (worker
// threads, and any thread inside a parallel region), counted from the outermost command's start;
// and the first of them after the count `count`, without colour or line end ("" when none).
// The dispatcher fails a command whose workers printed one, with that line as its result.
uint64_t worker_error_lines();
std::string worker_error_line_after(uint64_t count);

// The printf-formatted text as a string of whatever length it needs (no fixed buffer to cut a
// long name or a wide number short).
std::string formatted_text(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformatted_text(const char* fmt, va_list ap);

// A percentage as a line prints it with `decimals` places: as printf rounds it, except that a
// figure short of 100 never shows as 100 (a core 99.7 % full is not full): it is then cut at
// those places instead.
double shown_percent(double percent, int decimals);

// A blue INFO progress line (text without its line end) that the next one replaces: rewritten in
// place only on a terminal; in a file, a pipe or the log it is one plain line when `keep`, else
// nothing, so that a log never holds carriage returns or erase escapes.
void print_progress(bool keep, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// 1 when standard output is a terminal (and not redirected into a log file).
bool console_is_terminal();

// A message without colour, such as the readers' plain ERROR lines.
void print_plain(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// While a MessageHold lives on a thread, that thread's messages through the helpers above
// are dropped and counted: a thread that reads ahead on a chance, keeping its results only
// when nothing needed saying, stays silent.
class MessageHold {
 public:
  MessageHold();
  ~MessageHold();
  MessageHold(const MessageHold&) = delete;
  MessageHold& operator=(const MessageHold&) = delete;
  // Messages dropped on this thread since the hold began.
  uint64_t dropped() const;

 private:
  uint64_t before_;
};

// While an ErrorDeferral lives on a thread, that thread's print_error texts are kept instead of
// printed (nor counted): a step that tries alternatives says why one failed as an error only when
// none succeeds. publish() prints the kept texts as the errors they were (into an outer deferral
// when there is one); demote() prints them as warnings ("ERROR" at the start of a text becomes
// "WARNING"), for a run that found another way; texts neither published nor demoted are dropped.
class ErrorDeferral {
 public:
  ErrorDeferral();
  ~ErrorDeferral();
  ErrorDeferral(const ErrorDeferral&) = delete;
  ErrorDeferral& operator=(const ErrorDeferral&) = delete;
  void publish();
  void demote();
  bool empty() const { return texts_.empty(); }

 private:
  friend void defer_error_text(std::string text);
  std::vector<std::string> texts_;
  ErrorDeferral* outer_;
};

// The first ERROR line printed on this thread while it lives: the first text printed through
// print_error, or starting with "ERROR" through any of the helpers above (line ends before it
// skipped), with what the helpers print after it up to its line end; kept without the line end
// and without colour. A command's dispatcher makes its Tcl result of it when the command fails.
// Captures nest (a command run by a command): each keeps the first line printed while it lives.
// Held messages are not printed, so not kept either.
class ErrorLineCapture {
 public:
  ErrorLineCapture();
  ~ErrorLineCapture();
  ErrorLineCapture(const ErrorLineCapture&) = delete;
  ErrorLineCapture& operator=(const ErrorLineCapture&) = delete;
  // "" while no ERROR line was printed.
  const std::string& line() const { return line_; }

 private:
  friend void take_printed_text(std::string_view text, bool error);
  std::string line_;
  bool started_ = false;
  bool complete_ = false;
  ErrorLineCapture* outer_;
};

// "ERROR: Syntax Error at Line %lu: %s" in red: the one syntax-error line of every line-oriented
// reader (line 0 for checks made before the file is read).
void syntaxerror(uint64_t line, std::string_view text);
