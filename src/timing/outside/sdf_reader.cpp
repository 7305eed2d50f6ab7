#include "timing/outside/sdf_reader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <string_view>
#include <vector>

#include "io/mapped_file.h"
#include "netlist/design_tables.h"
#include "shell/messages.h"
#include "timing/outside/outside_annotation.h"

namespace {

// Blanks, tabs, line ends, the bell character and colons: a triple (0.1:0.2:0.3) arrives as
// three tokens. The carriage return of a DOS line end is a blank too.
const Separators kSdfSeparators(std::string_view(" \t\n\r\a:", 6));

// True when the text holds a backslash anywhere: only then can a token need unescaping, and a
// file without any (the usual case) is not searched again token by token.
bool has_escapes(std::string_view text) { return std::memchr(text.data(), '\\', text.size()) != nullptr; }

// A token without its backslashes (escaped names: a\[3\]/Y reads a[3]/Y), written into `s` when
// it had any; empty when it was nothing else.
std::string_view unescaped(std::string_view t, std::string& s) {
  if (std::memchr(t.data(), '\\', t.size()) == nullptr) return t;
  s.assign(t.data(), t.size());
  s.erase(std::remove(s.begin(), s.end(), '\\'), s.end());
  return s;
}

void maximum_line() {
  print_info("INFO: Maximum SDF Interconnect Delay: %2.3f, Arc (%s -> %s)\n", maxdelay, maxdelayfrom.c_str(),
             maxdelayto.c_str());
}

uint64_t count_pass(std::string_view text) {
  uint64_t count = 0;
  bool incell = false, blockread = false, failed = false;
  std::string scratch;
  const bool escapes = has_escapes(text);
  const uint64_t lines = for_each_token(text, kSdfSeparators, [&](std::string_view raw, uint64_t line) {
    const std::string_view t = escapes ? unescaped(raw, scratch) : raw;
    if (t.empty()) return true;
    if (incell) {
      if (t == "(INTERCONNECT") {
        if (!blockread) count += 2;
      } else if (t[0] == ')' && t.size() == 1) {
        incell = false;
        blockread = true;
      }
    } else if (t == "(CELL") {
      incell = true;
    } else if (t == "(INTERCONNECT") {
      syntaxerror(line, t);
      failed = true;
      return false;
    }
    return true;
  });
  if (failed) return OUTSIDE_READ_FAILED;
  if (count == 0) {
    syntaxerror(lines, "Check File Format is SDF.");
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

// One INTERCONNECT entry as read, stored only once the whole file has been read.
struct SdfEntry {
  std::string_view from, to;  // `to` empty: the entry ended after its first gatepin
  double value = 0.0;         // the largest value, scaled
  bool hasvalue = false;
};

class AnnotationPass {
 public:
  // False after the syntax error line.
  bool read(std::string_view text) {
    // About one entry per 60 bytes: reserved, not touched, so the list never moves while it grows.
    entries_.reserve(text.size() / 60 + 16);
    uint64_t tsline = 0;
    bool failed = false;
    const bool escapes = has_escapes(text);
    const uint64_t lines = for_each_token(text, kSdfSeparators, [&](std::string_view raw, uint64_t line) {
      std::string_view t = escapes ? unescaped(raw, scratch_) : raw;
      if (t.empty()) return true;
      // Names outlive the token: one that lost its backslashes is kept.
      if (t.data() == scratch_.data()) t = kept_.emplace_back(scratch_);
      switch (state_) {
        case State::Outside:
          if (t == "(CELL") {
            state_ = State::InCell;
          } else if (t == "(INTERCONNECT") {
            failed = true;
          } else if (t == "(TIMESCALE") {
            state_ = State::Timescale;
            tsline = line;
            tsnumber_ = 0.0;
          }
          break;
        case State::InCell:
          if (t == "(INTERCONNECT" && !blockread_) {
            state_ = State::Block;
            position_ = 1;
          } else if (t == "(RELATIVE") {
            failed = true;
          }
          break;
        case State::Timescale:
          // The value and unit follow on the TIMESCALE's own line: "1.0 ns)", "1ns)", "100 ps)".
          failed = line != tsline || !timescale_token(t);
          break;
        case State::Block:
          if (t.size() == 1 && t[0] == ')') {
            blockread_ = true;
            state_ = State::Outside;
          } else {
            entry_token(t);
          }
          break;
      }
      if (failed) syntaxerror(line, t);
      return !failed;
    });
    if (failed) return false;
    if (state_ == State::Timescale) {
      syntaxerror(lines, "(TIMESCALE");
      return false;
    }
    return true;
  }

  void store(int step) const {
    // A driver's entries mostly follow one another: its gatepin is looked up once for the run,
    // and its connection lists are made room for the whole run at once.
    hashref from;
    std::string_view fromname;
    bool first = true;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const SdfEntry& e = entries_[i];
      if (first || e.from != fromname) {
        from = outside_gatepin(step, e.from);
        fromname = e.from;
        first = false;
        size_t run = 0;
        for (size_t j = i; j < entries_.size() && entries_[j].from == fromname; ++j) run += !entries_[j].to.empty();
        reserve_outside_connections(step, from, run);
      }
      if (e.to.empty()) continue;
      const hashref to = outside_gatepin(step, e.to);
      const size_t k = outside_connection(step, from, to);
      if (!e.hasvalue) continue;
      connection_rise_delays(step, from)[k] = e.value;
      offer_maxdelay(e.value, e.from, e.to);
    }
    if (unit_ != 0) ts = unit_;
  }

 private:
  enum class State { Outside, InCell, Timescale, Block };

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
    print_info("INFO: SDF TIMESCALE is %s\n", unit == 1 ? "ns" : "ps");
    scale_ = number;
    unit_ = unit;
    state_ = State::Outside;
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
      entries_.push_back(SdfEntry{t, {}, 0.0, false});
    } else if (position_ == 2) {
      entries_.back().to = t;
    } else if (position_ <= 8) {
      double v = value_of(t) * scale_;
      SdfEntry& e = entries_.back();
      if (!e.hasvalue || v > e.value) e.value = v;
      e.hasvalue = true;
    }
    position_ = t.size() >= 2 && t[t.size() - 1] == ')' && t[t.size() - 2] == ')' ? 0 : position_ + 1;
  }
  // Parentheses removed wherever they are; what is left read as a number (nothing: 0).
  static double value_of(std::string_view t) {
    // Usually they stand only at the ends: "(0.1", "0.3)", "0.35))".
    while (!t.empty() && t.front() == '(') t.remove_prefix(1);
    while (!t.empty() && t.back() == ')') t.remove_suffix(1);
    // (A loop of its own: find_first_of searches the set once per character of the token.)
    if (std::none_of(t.begin(), t.end(), [](char c) { return c == '(' || c == ')'; })) return token_number(t);
    char buf[128];
    size_t n = 0;
    for (char c : t)
      if (c != '(' && c != ')' && n < sizeof buf) buf[n++] = c;
    return token_number(std::string_view(buf, n));
  }

  State state_ = State::Outside;
  bool blockread_ = false;
  int position_ = 0;
  double tsnumber_ = 0.0;
  double scale_ = 1.0;
  int unit_ = 0;
  std::vector<SdfEntry> entries_;
  std::string scratch_;
  std::deque<std::string> kept_;  // tokens whose backslashes were removed
};

}  // namespace

uint64_t processSDF(const std::string& path, int step, int pass, uint64_t N) {
  print_info("Reading SDF file: %s\n", path.c_str());
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to open SDF file %s.\n", path.c_str());
    return OUTSIDE_READ_FAILED;
  }
  if (pass == 1) return count_pass(file.text());
  if (pass != 2) {
    maximum_line();
    return 0;
  }
  if (step < 0 || step >= FLOWSTEPNUM || !design[step].gatepins.built() || N == 0 || N != gatepinnum(step)) {
    print_error("ERROR: Gate Pin Table of %lu Buckets Not Built for the Flow Step.\n", static_cast<unsigned long>(N));
    return OUTSIDE_READ_FAILED;
  }
  AnnotationPass reading;
  if (!reading.read(file.text())) return OUTSIDE_READ_FAILED;
  reading.store(step);
  maximum_line();
  return N;
}
