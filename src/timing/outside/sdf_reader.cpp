#include "timing/outside/sdf_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/tables/design_tables.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/outside/outside_annotation.h"

namespace {

// Character classes. Separators: blanks, tabs, line ends, the bell character and colons (a triple
// (0.1:0.2:0.3) arrives as three tokens; the carriage return of a DOS line end is a blank too).
// Backslashes are removed from a token (escaped names: a\[3\]/Y reads a[3]/Y). Openers: what a
// keyword or a closing token can begin with before its backslashes are removed.
constexpr uint8_t SEPARATOR = 1, BACKSLASH = 2, OPENER = 4;

struct CharClasses {
  uint8_t of[256] = {};
  CharClasses() {
    for (char c : std::string_view(" \t\n\r\a:", 6)) of[uint8_t(c)] = SEPARATOR;
    of[uint8_t('\\')] = BACKSLASH | OPENER;
    of[uint8_t('(')] = OPENER;
    of[uint8_t(')')] = OPENER;
  }
};
const CharClasses kClasses;
uint8_t char_class(char c) { return kClasses.of[uint8_t(c)]; }

// The tokens a scan over passed-over text stops at, by their first two characters: a keyword
// "(X..." by its X, a token beginning with ')' always, and one beginning with a backslash or
// "(\" always too (its backslashes are not removed yet).
class Wanted {
 public:
  explicit Wanted(std::string_view letters) {
    for (char c : letters) second_[uint8_t(c)] = true;
    second_[uint8_t('\\')] = true;
  }
  bool may_be(char first, char second) const { return first != '(' || second_[uint8_t(second)]; }

 private:
  bool second_[256] = {};
};

// The tokens of an SDF text, front to back, each without its backslashes (a token that was
// nothing else is passed over). A file is read a block at a time into one buffer that is used
// again and again: a read needs no memory in proportion to the file, and a text read once from
// the system's file cache costs less than mapped pages touched for the first time. Lines are
// counted only for a message that names one.
class SdfScanner {
 public:
  static constexpr size_t BLOCK = size_t(1) << 20;

  // A file read from its start, or a text already in memory (`fd` -1). With `balance` the
  // parentheses of the whole text are counted as it is read (escaped ones too: the tokens are
  // read without their backslashes), so that a text cut short is known at its end.
  SdfScanner(int fd, std::string_view text, bool balance = false) : fd_(fd), balance_(balance) {
    if (fd_ < 0) {
      text_ = text.data();
      fill_ = text.size();
      eof_ = true;
      seen_ = !text.empty();
      if (seen_) last_ = text.back();
      count_parentheses(0, fill_);
    } else {
      buffer_.reset(new char[BLOCK]);
      capacity_ = BLOCK;
      text_ = buffer_.get();
    }
  }
  SdfScanner(const SdfScanner&) = delete;
  SdfScanner& operator=(const SdfScanner&) = delete;

  // The next token; false at the end of the text.
  bool next(std::string_view& t) {
    newline_ = false;
    for (;;) {
      while (pos_ < fill_ && (char_class(text_[pos_]) & SEPARATOR)) newline_ |= text_[pos_++] == '\n';
      if (pos_ == fill_) {
        if (!refill(pos_)) return false;
        continue;
      }
      if (take(t)) return true;
    }
  }
  // The next token that can be one of the keywords of `wanted` or a token beginning with ')':
  // the tokens before it are passed over without being read, which is most of an interconnect
  // block (names and numbers). A keyword is known by its first two characters here; the caller
  // compares the token whole.
  bool next_opener(std::string_view& t, const Wanted& wanted) {
    for (;;) {
      pos_ = find_start(pos_);
      if (pos_ == fill_) {
        if (!refill(pos_)) return false;
        continue;
      }
      if (!wanted.may_be(text_[pos_], pos_ + 1 < fill_ ? text_[pos_ + 1] : '\\')) {
        ++pos_;
        continue;
      }
      if (take(t)) return true;
    }
  }
  // True when a line break lay between the token before and the one `next` returned last.
  bool newline_before() const { return newline_; }
  // The line of the last token, counted from 1.
  uint64_t line() const { return newlines_before(start_) + 1; }
  // At the end: the number of the text's last line (its final line break ends it; 0 for an empty text).
  uint64_t last_line() const {
    if (!seen_) return 0;
    return newlines_before(fill_) + (last_ == '\n' ? 0 : 1);
  }
  bool read_failed() const { return failed_; }
  // With `balance`: the opening parentheses read so far less the closing ones.
  int64_t open_parentheses() const { return open_; }

 private:
  // The line breaks before position i of the text held. Those of the blocks already dropped are
  // counted by reading them again: only a message needs a line number.
  uint64_t newlines_before(size_t i) const {
    uint64_t n = uint64_t(std::count(text_, text_ + i, '\n'));
    std::unique_ptr<char[]> chunk;
    for (uint64_t at = 0; at < dropped_;) {
      if (!chunk) chunk.reset(new char[BLOCK]);
      const ssize_t r = ::pread(fd_, chunk.get(), size_t(std::min<uint64_t>(BLOCK, dropped_ - at)), off_t(at));
      if (r <= 0) break;
      n += uint64_t(std::count(chunk.get(), chunk.get() + r, '\n'));
      at += uint64_t(r);
    }
    return n;
  }

  // The first opener at or after i that begins a token, or fill_. Openers within tokens (the
  // closing parentheses of values, escaped brackets of names) are passed over 16 at a time.
  size_t find_start(size_t i) const {
    if (i == 0 && fill_ > 0) {
      if (separated_ && (char_class(text_[0]) & OPENER)) return 0;
      i = 1;
    }
#ifdef __SSE2__
    const __m128i open = _mm_set1_epi8('('), close = _mm_set1_epi8(')'), backslash = _mm_set1_epi8('\\');
    const __m128i blank = _mm_set1_epi8(' '), colon = _mm_set1_epi8(':');
    for (; i + 16 <= fill_; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i - 1));
      const __m128i opener = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                          _mm_cmpeq_epi8(v, backslash));
      // Every separator is a colon or a character up to the blank; the rare other control
      // character before an opener is looked at alone.
      const __m128i separated = _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(before, blank), before),
                                             _mm_cmpeq_epi8(before, colon));
      for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(opener, separated))); mask != 0; mask &= mask - 1) {
        const size_t at = i + size_t(__builtin_ctz(mask));
        if (char_class(text_[at - 1]) & SEPARATOR) return at;
      }
    }
#endif
    for (; i < fill_; ++i)
      if ((char_class(text_[i]) & OPENER) && (char_class(text_[i - 1]) & SEPARATOR)) return i;
    return fill_;
  }

  // The first separator at or after i, or fill_; `escaped` is set when a backslash lies before it.
  size_t find_separator(size_t i, bool& escaped) const {
#ifdef __SSE2__
    // Every separator is a colon or a character up to the blank: those are found 16 at a time,
    // and the first one is then looked at alone (a rare other control character is no separator).
    const __m128i blank = _mm_set1_epi8(' '), colon = _mm_set1_epi8(':'), backslash = _mm_set1_epi8('\\');
    while (i + 16 <= fill_) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + i));
      const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, blank), v);
      const unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, colon))));
      const unsigned slashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, backslash)));
      if (mask == 0) {
        escaped |= slashes != 0;
        i += 16;
        continue;
      }
      const unsigned k = unsigned(__builtin_ctz(mask));
      escaped |= (slashes & ((1u << k) - 1)) != 0;
      if (char_class(text_[i + k]) & SEPARATOR) return i + k;
      i += k + 1;
    }
#endif
    for (; i < fill_; ++i) {
      const uint8_t c = char_class(text_[i]);
      if (c & SEPARATOR) break;
      escaped |= (c & BACKSLASH) != 0;
    }
    return i;
  }

  void count_parentheses(size_t from, size_t to) {
    if (!balance_) return;
    open_ += std::count(text_ + from, text_ + to, '(') - std::count(text_ + from, text_ + to, ')');
  }

  bool take(std::string_view& t) {
    start_ = pos_;
    bool escaped = false;
    // A token that runs to the end of the buffer may go on in the next block.
    do pos_ = find_separator(pos_, escaped);
    while (pos_ == fill_ && refill(start_));
    t = std::string_view(text_ + start_, pos_ - start_);
    if (!escaped) return true;
    scratch_.assign(t.data(), t.size());
    scratch_.erase(std::remove(scratch_.begin(), scratch_.end(), '\\'), scratch_.end());
    t = scratch_;
    return !t.empty();
  }

  // Drops the text before `keep` and reads the next block behind the rest (the tokens returned
  // so far are then invalid); false at the end of the file (or on a read error) with nothing moved.
  bool refill(size_t keep) {
    if (eof_) return false;
    dropped_ += keep;
    if (keep > 0) separated_ = (char_class(text_[keep - 1]) & SEPARATOR) != 0;
    std::memmove(buffer_.get(), text_ + keep, fill_ - keep);
    fill_ -= keep;
    pos_ -= keep;
    start_ = start_ >= keep ? start_ - keep : 0;
    // A token longer than the buffer: the buffer grows.
    if (fill_ == capacity_) {
      std::unique_ptr<char[]> larger(new char[2 * capacity_]);
      std::memcpy(larger.get(), buffer_.get(), fill_);
      buffer_ = std::move(larger);
      capacity_ *= 2;
      text_ = buffer_.get();
    }
    ssize_t n;
    do {
      n = ::read(fd_, buffer_.get() + fill_, capacity_ - fill_);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      failed_ = n < 0;
      eof_ = true;
      return false;
    }
    count_parentheses(fill_, fill_ + size_t(n));
    fill_ += size_t(n);
    seen_ = true;
    last_ = text_[fill_ - 1];
    return true;
  }

  int fd_;
  bool balance_ = false;
  int64_t open_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  const char* text_ = nullptr;  // the buffer, or the text in memory
  size_t fill_ = 0;             // bytes of text held
  size_t pos_ = 0;
  size_t start_ = 0;            // of the last token
  uint64_t dropped_ = 0;        // bytes of the file before the text held
  bool separated_ = true;       // the character before the text held is a separator (or none)
  bool eof_ = false;
  bool failed_ = false;
  bool seen_ = false;           // any text at all
  char last_ = 0;               // the last character read
  bool newline_ = false;
  std::string scratch_;
};

// An SDF file open for reading: a regular file is read block by block (twice by the annotation
// pass), anything else (a pipe) is read whole first.
class SdfFile {
 public:
  SdfFile() = default;
  SdfFile(const SdfFile&) = delete;
  SdfFile& operator=(const SdfFile&) = delete;
  ~SdfFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  // False when the file cannot be opened or read (a directory included).
  bool open(const std::string& path) {
    fd_ = open_regular_file(path);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) return true;
    if (!read_all(fd_, copy_)) return false;
    ::close(fd_);
    fd_ = -1;
    return true;
  }
  // Back to the start for another reading.
  bool rewind() { return fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) == 0; }
  // The file to read block by block, or -1 with the whole text in memory.
  int fd() const { return fd_; }
  std::string_view text() const { return copy_; }

 private:
  int fd_ = -1;
  std::string copy_;
};

void maximum_line() {
  print_info("INFO: Maximum SDF Interconnect Delay: %2.3f, Arc (%s -> %s)\n", maxdelay, maxdelayfrom.c_str(),
             maxdelayto.c_str());
}

// "Unable to open" when the file could not be read to its end.
bool read_error(const SdfScanner& scan, const std::string& path) {
  if (!scan.read_failed()) return false;
  print_error("ERROR: Unable to open SDF file %s.\n", path.c_str());
  return true;
}

uint64_t count_pass(SdfScanner& scan, const std::string& path) {
  uint64_t count = 0;
  bool incell = false, blockread = false;
  // A lone ")" in a cell ends its block, unless another entry follows: then it ended an empty
  // triple "(::)" of an entry.
  bool closing = false;
  std::string_view t;
  // Only keywords and tokens that begin with ')' count here.
  const Wanted outside("CI"), inside("I");
  while (scan.next_opener(t, incell && !closing ? inside : outside)) {
    if (closing && t != "(INTERCONNECT") {
      incell = false;
      blockread = true;
    }
    closing = false;
    if (incell) {
      if (t == "(INTERCONNECT") {
        if (!blockread) count += 2;
      } else if (t[0] == ')' && t.size() == 1) {
        closing = true;
      }
    } else if (t == "(CELL") {
      incell = true;
    } else if (t == "(INTERCONNECT") {
      syntaxerror(scan.line(), t);
      return OUTSIDE_READ_FAILED;
    }
  }
  if (read_error(scan, path)) return OUTSIDE_READ_FAILED;
  if (count == 0) {
    syntaxerror(scan.last_line(), "Check File Format is SDF.");
    return OUTSIDE_READ_FAILED;
  }
  print_plain("SDF Contains %lu Interconnect Gate Pin Annotations\n", static_cast<unsigned long>(count));
  return count;
}

// "1", "10" or "100" (also written 1.0, 10.00, ...): the TIMESCALE's multiplier, else 0.
double timescale_number(std::string_view s) {
  if (s.empty() || !(s[0] >= '0' && s[0] <= '9')) return 0.0;
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return 0.0;
  return v == 1.0 || v == 10.0 || v == 100.0 ? v : 0.0;
}

// "ns)" 1, "ps)" 2, else 0.
int timescale_unit(std::string_view s) {
  if (s == "ns)") return 1;
  if (s == "ps)") return 2;
  return 0;
}

// One pass of the annotation read over the whole text. A file is read twice: first to check it
// (the syntax errors, the TIMESCALE lines), storing nothing, then to store its entries, so that a
// refused file leaves the table as it was without holding every entry until the end.
class AnnotationScan {
 public:
  // With `store` false the scan checks and prints; with true it stores onto the step's table and
  // prints nothing (the text has passed the check).
  AnnotationScan(SdfScanner& scan, int step, bool store) : scan_(scan), step_(step), store_(store) {}
  AnnotationScan(const AnnotationScan&) = delete;
  AnnotationScan& operator=(const AnnotationScan&) = delete;
  ~AnnotationScan() { finish(); }

  // The entries of the block, as far as the check counted them by keyword.
  size_t entries() const { return entries_; }

  // False after the syntax error line.
  bool run() {
    SdfScanner& scan = scan_;
    std::string_view t;
    for (;;) {
      // Inside a block every token matters (the check reads each entry whole); outside one
      // only keywords.
      const bool every = state_ == State::Timescale || state_ == State::Block;
      if (!(every ? scan.next(t) : scan.next_opener(t, wanted(state_)))) break;
      bool failed = false;
      switch (state_) {
        case State::Outside:
          if (t == "(CELL") {
            state_ = State::InCell;
          } else if (t == "(INTERCONNECT") {
            failed = true;
          } else if (t == "(TIMESCALE") {
            state_ = State::Timescale;
            tsnumber_ = 0.0;
          }
          break;
        case State::InCell:
          if (t == "(INTERCONNECT" && !blockread_) {
            state_ = State::Block;
            position_ = 1;
            entries_ = 1;
          } else if (t == "(RELATIVE") {
            failed = true;
          }
          break;
        case State::Timescale:
          // The value and unit follow on the TIMESCALE's own line: "1.0 ns)", "1ns)", "100 ps)".
          failed = scan.newline_before() || !timescale_token(t);
          break;
        case State::Block:
          if (store_)
            store_block(scan, t);
          else
            failed = !check_token(t);
          break;
      }
      if (failed) {
        syntaxerror(scan.line(), t);
        return false;
      }
    }
    if (state_ == State::Timescale) {
      syntaxerror(scan.last_line(), "(TIMESCALE");
      return false;
    }
    // A text cut short: its interconnect block, or the parentheses around it, left open.
    if (!store_ && (state_ == State::Block || scan.open_parentheses() > 0)) {
      syntaxerror(scan.last_line(), "Unexpected End of File.");
      return false;
    }
    if (!store_ && scan.open_parentheses() < 0) {
      syntaxerror(scan.last_line(), "Unmatched Closing Parenthesis.");
      return false;
    }
    if (store_) {
      hand_over();
      hand_over();
      finish();
      if (unit_ != 0) ts = unit_;
    }
    return true;
  }

 private:
  enum class State { Outside, InCell, Timescale, Block };
  // The keywords that matter in a state (in a block, to the check: its closing token, and the
  // entries' keyword, counted).
  static const Wanted& wanted(State state) {
    static const Wanted outside("CIT"), incell("IR"), block("I");
    return state == State::Outside ? outside : state == State::InCell ? incell : block;
  }

  // One INTERCONNECT entry as read, with the table buckets of its names once known, then
  // its gatepins once stored.
  struct Entry {
    uint32_t from = 0, fromsize = 0;  // the names, in their batch's text
    uint32_t to = 0, tosize = 0;      // `tosize` 0: the entry ended after its first gatepin
    double value = 0.0;               // the largest value, scaled
    bool hasvalue = false;
    uint64_t frombucket = 0, tobucket = 0;
    GatepinRec* driver = nullptr;     // records never move
    hashref load;
  };
  // Entries are stored a batch at a time in two steps, each on a thread of its own (when the
  // user allows more than one), while the next batch is read: the gatepins are made (the
  // table's probes), then the connections and delays (the heap's blocks). Each step takes the batches whole and in order, and the second
  // touches only the drivers' lists the first has made, so the table comes out as if read on
  // one thread. The table probes of the next few entries are started while one is stored (each
  // waits on memory far apart), and a driver's run of entries is known ahead, so its
  // connection list is made room for once.
  struct Batch {
    std::vector<Entry> entries;
    std::string names;  // the entries' names one after another: the text they came from moves on
    std::string_view from(const Entry& e) const { return {names.data() + e.from, e.fromsize}; }
    std::string_view to(const Entry& e) const { return {names.data() + e.to, e.tosize}; }
  };
  static constexpr size_t BATCH = 8192;
  static constexpr size_t AHEAD = 16;

  // A token after "(TIMESCALE": a number alone (its unit next), the unit after a number, or
  // both in one. False when it is none of these.
  bool timescale_token(std::string_view t) {
    if (tsnumber_ == 0.0) {
      const double whole = timescale_number(t);
      if (whole != 0.0) {
        tsnumber_ = whole;
        return true;
      }
      // Number and unit in one token: the unit is the last three characters.
      if (t.size() < 4) return false;
      const double number = timescale_number(t.substr(0, t.size() - 3));
      const int unit = timescale_unit(t.substr(t.size() - 3));
      if (number == 0.0 || unit == 0) return false;
      accept(number, unit);
      return true;
    }
    const int unit = timescale_unit(t);
    if (unit == 0) return false;
    accept(tsnumber_, unit);
    return true;
  }
  void accept(double number, int unit) {
    if (!store_) print_info("INFO: SDF TIMESCALE is %s\n", unit == 1 ? "ns" : "ps");
    scale_ = number;
    unit_ = unit;
    state_ = State::Outside;
  }

  // The block's tokens from `t` on, to its closing token or the end of the text.
  void store_block(SdfScanner& scan, std::string_view t) {
    do {
      if (position_ == 0 && t.size() == 1 && t[0] == ')') {
        blockread_ = true;
        state_ = State::Outside;
        return;
      }
      entry_token(t);
    } while (scan.next(t));
  }

  // The check of a block's token, by position as the store reads it: between entries the
  // block's closing ")" or the next "(INTERCONNECT"; in an entry two names, then values, each
  // a finite number or nothing (an empty triple "(::)" arrives as "(" and ")"), the last one
  // ending with "))". An entry without a value is refused: its names would otherwise run on
  // into the next entry's. False for a token out of place.
  bool check_token(std::string_view t) {
    if (position_ == 0) {
      if (t.size() == 1 && t[0] == ')') {
        blockread_ = true;
        state_ = State::Outside;
        return true;
      }
      if (t != "(INTERCONNECT") return false;
      ++entries_;
      position_ = 1;
      return true;
    }
    if (position_ <= 2) {
      if (t.front() == '(' || t.back() == ')') return false;
      values_ = 0;
      ++position_;
      return true;
    }
    const bool closes = t.size() >= 2 && t[t.size() - 1] == ')' && t[t.size() - 2] == ')';
    double v = 0.0;
    const bool empty = !value_of(t, v);
    if (!empty && !std::isfinite(v)) return false;
    if (!empty) ++values_;
    if (closes && values_ == 0) return false;
    position_ = closes ? 0 : position_ + 1;
    return true;
  }

  // Entries are read by position: from gatepin, to gatepin, then up to six values; a token
  // ending with "))" closes the entry, and the token after it (the next "(INTERCONNECT") is
  // passed over.
  void entry_token(std::string_view t) {
    if (position_ == 0) {
      position_ = 1;
      return;
    }
    if (position_ == 1) {
      if (reading_.entries.size() == BATCH) hand_over();
      Entry& e = reading_.entries.emplace_back();
      e.from = kept(t, e.fromsize);
    } else if (position_ == 2) {
      Entry& e = reading_.entries.back();
      e.to = kept(t, e.tosize);
    } else if (position_ <= 8) {
      double v = 0.0;
      if (value_of(t, v)) {
        v *= scale_;
        Entry& e = reading_.entries.back();
        if (!e.hasvalue || v > e.value) e.value = v;
        e.hasvalue = true;
      }
    }
    position_ = t.size() >= 2 && t[t.size() - 1] == ')' && t[t.size() - 2] == ')' ? 0 : position_ + 1;
  }
  // A name copied into the batch's text: its position there, and its size.
  uint32_t kept(std::string_view t, uint32_t& size) {
    const uint32_t at = uint32_t(reading_.names.size());
    reading_.names.append(t.data(), t.size());
    size = uint32_t(t.size());
    return at;
  }

  // The batch read goes to the gatepins' step, the one there to the connections' step.
  void hand_over() {
    finish();
    if (reading_.entries.empty() && inserting_.entries.empty()) return;
    std::swap(connecting_, inserting_);
    std::swap(inserting_, reading_);
    reading_.entries.clear();
    reading_.names.clear();
    // With one thread allowed the two steps run here, in the same order.
    const bool threaded = maxthreads > 1;
    if (!connecting_.entries.empty()) {
      if (threaded)
        connector_ = std::thread([this] { connect(connecting_); });
      else
        connect(connecting_);
    }
    if (!inserting_.entries.empty()) {
      auto& table = design[step_].gatepins;
      const size_t made = table.record_numbers(), most = 2 * inserting_.entries.size();
      if (threaded)
        inserter_ = std::thread([this] { insert(inserting_); });
      else
        insert(inserting_);
      // The pages of this batch's records were mapped with the batch before; those of the
      // next batch's are mapped now, on a thread of their own, while the records before them
      // are made (their first touches, mostly fresh from the system, are what the gatepins'
      // step would otherwise wait on). With the room for this batch reserved, making its
      // records leaves the pool's chunk list, which the mapping reads, as it is.
      if (threaded && table.record_room() >= made + most)
        mapper_ = std::thread([&table, made, most] { table.populate_records(made, most + 2 * BATCH); });
    }
  }
  // Until both steps are done with the batches they have, and the pages ahead are mapped.
  void finish() {
    if (inserter_.joinable()) inserter_.join();
    if (connector_.joinable()) connector_.join();
    if (mapper_.joinable()) mapper_.join();
  }
  // A value token without the parentheses at its ends ("(0.1", "0.3)", "0.35))"): false when
  // nothing is left (an empty value). Anything but one whole number reads as NaN, which the
  // check refuses (as it does a value that is not finite: "nan", "inf", 1e400).
  static bool value_of(std::string_view t, double& v) {
    while (!t.empty() && t.front() == '(') t.remove_prefix(1);
    while (!t.empty() && t.back() == ')') t.remove_suffix(1);
    if (t.empty()) return false;
    if (plain_decimal(t, v)) return true;
    size_t used = 0;
    if (!token_number(t, v, &used) || used != t.size() || used == 0) v = std::nan("");
    return true;
  }

  // The gatepins of the batch, made in file order (a driver's looked up once per run of its entries).
  void insert(Batch& batch) {
    auto& table = design[step_].gatepins;
    const uint64_t n = table.bucketcount();
    std::vector<Entry>& entries = batch.entries;
    const size_t count = entries.size();
    // Three steps ahead of the store: the names hashed and where their buckets live fetched,
    // then the buckets' slots, then the records whose tags match.
    auto hash = [&](Entry& e) {
      e.frombucket = hashstring(batch.from(e), n);
      table.prefetch_place(e.frombucket);
      if (e.tosize == 0) return;
      e.tobucket = hashstring(batch.to(e), n);
      table.prefetch_place(e.tobucket);
    };
    auto slots = [&](const Entry& e) {
      table.prefetch_bucket(e.frombucket);
      if (e.tosize != 0) table.prefetch_bucket(e.tobucket);
    };
    for (size_t i = 0; i < std::min(count, 2 * AHEAD); ++i) hash(entries[i]);
    for (size_t i = 0; i < std::min(count, AHEAD); ++i) slots(entries[i]);
    for (size_t i = 0; i < count; ++i) {
      if (i + 2 * AHEAD < count) hash(entries[i + 2 * AHEAD]);
      if (i + AHEAD < count) slots(entries[i + AHEAD]);
      if (i + AHEAD / 2 < count) {
        const Entry& a = entries[i + AHEAD / 2];
        table.prefetch_record(batch.from(a), a.frombucket);
        if (a.tosize != 0) table.prefetch_record(batch.to(a), a.tobucket);
      }
      Entry& e = entries[i];
      const std::string_view fromname = batch.from(e);
      if (driver_ == nullptr || fromname != drivername_) {
        hashref from;
        table.insert_hashed(fromname, e.frombucket, from, true);
        driver_ = &table[from];
        drivername_.assign(fromname.data(), fromname.size());
      }
      e.driver = driver_;
      if (e.tosize != 0) table.insert_hashed(batch.to(e), e.tobucket, e.load, true);
    }
  }
  // The batch's connections in file order: appended when new, the rise delay written.
  void connect(const Batch& batch) {
    const std::vector<Entry>& entries = batch.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      // A run of the driver's entries begins (or the one of the batch before goes on).
      if (i == 0 || e.driver != entries[i - 1].driver) reserve_outside_connections(*e.driver, run_of(batch, i));
      if (e.tosize == 0) continue;
      const size_t k = connection_of(*e.driver, e.load);
      if (!e.hasvalue) continue;
      connection_delays(*e.driver)[k].rise = e.value;
      offer_maxdelay(e.value, batch.from(e), batch.to(e));
    }
  }
  // The position of the connection to `load` in the driver's list. A long list is searched
  // through an index of its receivers, made once per driver and kept for the whole read:
  // walking it for every entry would make a driver cost the square of its receivers.
  size_t connection_of(GatepinRec& driver, hashref load) {
    if (driver.cons.size() < INDEXED) return outside_connection(driver, load);
    auto [it, made] = indexes_.try_emplace(&driver);
    std::unordered_map<hashref, size_t, hashref_hash>& index = it->second;
    if (made) {
      index.reserve(2 * driver.cons.size());
      for (size_t k = 0; k < driver.cons.size(); ++k) index.emplace(driver.cons[k], k);
    }
    const auto [at, added] = index.try_emplace(load, driver.cons.size());
    return added ? append_outside_connection(driver, load) : at->second;
  }
  static constexpr size_t INDEXED = 64;

  // The connections the batch's entries from position i on make for i's driver while its run lasts.
  static size_t run_of(const Batch& batch, size_t i) {
    size_t run = 0;
    const GatepinRec* driver = batch.entries[i].driver;
    for (; i < batch.entries.size() && batch.entries[i].driver == driver; ++i) run += batch.entries[i].tosize != 0;
    return run;
  }

  SdfScanner& scan_;
  int step_;
  bool store_;
  State state_ = State::Outside;
  bool blockread_ = false;
  int position_ = 0;
  size_t values_ = 0;  // of the entry being checked
  size_t entries_ = 0;
  double tsnumber_ = 0.0;
  double scale_ = 1.0;
  int unit_ = 0;
  Batch reading_;                // entries being read
  Batch inserting_;              // entries whose gatepins are being made, on `inserter_`
  Batch connecting_;             // entries whose connections are being made, on `connector_`
  std::thread inserter_, connector_, mapper_;
  // Of the connections' step alone: the indexes of the long lists.
  std::unordered_map<const GatepinRec*, std::unordered_map<hashref, size_t, hashref_hash>> indexes_;
  // Of the gatepins' step alone: the driver of the run being stored.
  GatepinRec* driver_ = nullptr;
  std::string drivername_;
};

}  // namespace

uint64_t processSDF(const std::string& path, int step, int pass, uint64_t N) {
  print_info("Reading SDF file: %s\n", path.c_str());
  SdfFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open SDF file %s.\n", path.c_str());
    return OUTSIDE_READ_FAILED;
  }
  if (pass == 1) {
    SdfScanner scan(file.fd(), file.text());
    return count_pass(scan, path);
  }
  if (pass != 2) {
    maximum_line();
    return 0;
  }
  if (step < 0 || step >= FLOWSTEPNUM || !design[step].gatepins.built() || N == 0 || N != gatepinnum(step)) {
    print_error("ERROR: Gate Pin Table of %lu Buckets Not Built for the Flow Step.\n", static_cast<unsigned long>(N));
    return OUTSIDE_READ_FAILED;
  }
  size_t entries = 0;
  {
    SdfScanner scan(file.fd(), file.text(), true);
    AnnotationScan check(scan, step, false);
    if (!check.run() || read_error(scan, path)) return OUTSIDE_READ_FAILED;
    entries = check.entries();
  }
  // Storage for a new gatepin at each end of every entry, taken at once: one mapping that can
  // lie in large pages, whose pages then are touched only as far as records are made.
  design[step].gatepins.reserve_records(design[step].gatepins.record_numbers() + 2 * entries);
  if (!file.rewind()) {
    print_error("ERROR: Unable to open SDF file %s.\n", path.c_str());
    return OUTSIDE_READ_FAILED;
  }
  SdfScanner scan(file.fd(), file.text());
  AnnotationScan(scan, step, true).run();
  maximum_line();
  return N;
}
