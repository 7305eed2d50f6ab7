// The one way the system writes a file: whole or not at all, every write and the close checked.
// A regular file (or a path not there yet) is written to a temporary file beside it that is
// renamed over it once everything is written, so a full disk or a failed writer leaves the old
// file as it was; a device or a pipe is written in place and never removed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file not committed is dropped: its temporary removed, the target untouched.
  ~OutputFile();

  // False (errno set, nothing printed) when the file cannot be opened: the caller names what the
  // file was for.
  bool open(const std::string& path);
  FILE* get() const { return f_; }
  const std::string& path() const { return path_; }

  // Flushes and closes the stream, then puts the file in place. False after
  // "ERROR: Unable to write the <kind> file <path>." when anything was refused on the way.
  bool commit(const char* kind);
  // The first half of commit alone, for a set of files that must all be written before any
  // replaces its target: false after the same message.
  bool finish(const char* kind);
  // Closes and removes the temporary of a writer that failed for a reason of its own.
  void discard();

 private:
  FILE* f_ = nullptr;
  std::string path_;     // the target, as given
  std::string target_;   // what the rename replaces: the target with its symbolic links resolved
  std::string temp_;     // empty when writing in place
  bool finished_ = false;
  bool failed_ = false;
};

// Lines gathered and written to a stream a few MiB at a time: one write per stretch, not per
// line. What is still gathered goes out with flush().
class LineBuffer {
 public:
  explicit LineBuffer(FILE* f) : f_(f) { text_.reserve(kFlush + 4096); }
  LineBuffer& operator<<(const std::string& s) {
    text_.append(s);
    return *this;
  }
  LineBuffer& operator<<(const char* s) {
    text_.append(s);
    return *this;
  }
  void end_line() {
    text_.push_back('\n');
    if (text_.size() >= kFlush) flush();
  }
  void flush() {
    fwrite(text_.data(), 1, text_.size(), f_);
    text_.clear();
  }

 private:
  static constexpr size_t kFlush = size_t(4) << 20;
  FILE* f_;
  std::string text_;
};
