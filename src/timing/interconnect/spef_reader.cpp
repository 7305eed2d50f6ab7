#include "timing/interconnect/spef_reader.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdarg>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "io/mapped_file.h"
#include "io/plain_decimal.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/run_parts.h"
#include "netlist/tables/text_index.h"
#include "shell/messages.h"
#include "shell/shell_state.h"
#include "timing/interconnect/rc_net.h"

per_flow_step<int> spefloaded{};
size_t spefreadpartsize = size_t(4) << 20;
int ignoredcouplingcapacitorswarning = 0;

namespace {

// ---- the file's bytes ---------------------------------------------------------------------
// The file is mapped and read front to back; the pages behind the reading are handed back as
// it goes on, so that memory holds the nets and not the file.
class SpefBytes {
 public:
  SpefBytes() = default;
  SpefBytes(const SpefBytes&) = delete;
  SpefBytes& operator=(const SpefBytes&) = delete;
  ~SpefBytes() {
    if (map_) munmap(map_, size_);
    if (fd_ >= 0) close(fd_);
  }

  bool open(const std::string& path) {
    fd_ = open_regular_file(path);
    if (fd_ < 0) return false;
    struct stat st;
    if (fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      void* m = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd_, 0);
      if (m != MAP_FAILED) {
        map_ = static_cast<char*>(m);
        size_ = size_t(st.st_size);
        madvise(map_, size_, MADV_SEQUENTIAL);
        return true;
      }
    }
    // Not mappable (a pipe, an empty file): read it whole.
    char chunk[1 << 16];
    for (;;) {
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n < 0) return false;
      if (n == 0) break;
      copy_.append(chunk, size_t(n));
    }
    return true;
  }
  bool mapped() const { return map_ != nullptr; }
  const char* begin() const { return map_ ? map_ : copy_.data(); }
  const char* end() const { return map_ ? map_ + size_ : copy_.data() + copy_.size(); }

 private:
  int fd_ = -1;
  char* map_ = nullptr;
  size_t size_ = 0;
  std::string copy_;
};

// Hands the pages wholly inside [from, to) of a mapped file back; reading them again reads the
// file again, so readers of neighbouring ranges are not disturbed.
void release_pages(const char* from, const char* to) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t a = (uintptr_t(from) + page - 1) / page * page;
  const uintptr_t b = uintptr_t(to) / page * page;
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED);
}

// ---- tokens ---------------------------------------------------------------------------------

struct Token {
  std::string_view text;
  int line = 0;
  bool eof = false;
};

// Blank, tab, newline, carriage return, form feed and vertical tab.
inline bool is_space(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  constexpr uint64_t blanks = (uint64_t(1) << ' ') | (uint64_t(1) << '\t') | (uint64_t(1) << '\n') |
                              (uint64_t(1) << '\r') | (uint64_t(1) << '\f') | (uint64_t(1) << '\v');
  return u <= ' ' && ((uint64_t(1) << u) & blanks) != 0;
}

// Words separated by blanks; "//" starts a comment to the end of the line; a double-quoted
// text is one word.
class Scanner {
 public:
  Scanner(const char* b, const char* e, int line) : p_(b), end_(e), line_(line) {}
  Token next() {
    for (;;) {
      while (p_ < end_ && is_space(*p_)) {
        if (*p_ == '\n') ++line_;
        ++p_;
      }
      if (p_ + 1 < end_ && p_[0] == '/' && p_[1] == '/') {
        while (p_ < end_ && *p_ != '\n') ++p_;
        continue;
      }
      break;
    }
    Token t;
    t.line = line_;
    if (p_ >= end_) {
      t.eof = true;
      return t;
    }
    const char* s = p_;
    if (*p_ == '"') {
      ++p_;
      while (p_ < end_ && *p_ != '"') {
        if (*p_ == '\n') ++line_;
        ++p_;
      }
      if (p_ < end_) ++p_;
    } else {
      while (p_ < end_ && !is_space(*p_)) ++p_;
    }
    t.text = std::string_view(s, size_t(p_ - s));
    return t;
  }

 private:
  const char* p_;
  const char* end_;
  int line_;
};

enum Keyword {
  KW_NONE,
  KW_SPEF, KW_DESIGN, KW_DATE, KW_VENDOR, KW_PROGRAM, KW_VERSION, KW_DESIGN_FLOW,
  KW_DIVIDER, KW_DELIMITER, KW_BUS_DELIMITER, KW_T_UNIT, KW_C_UNIT, KW_R_UNIT, KW_L_UNIT,
  KW_NAME_MAP, KW_POWER_NETS, KW_GROUND_NETS, KW_PORTS, KW_D_NET, KW_CONN, KW_CAP, KW_RES, KW_END,
  KW_I, KW_P, KW_N, KW_C, KW_L, KW_S, KW_D, KW_V
};

Keyword keyword(std::string_view t) {
  if (t.size() < 2 || t[0] != '*' || !(t[1] >= 'A' && t[1] <= 'Z')) return KW_NONE;
  struct Word {
    std::string_view text;
    Keyword k;
  };
  static const Word words[] = {
      {"*SPEF", KW_SPEF}, {"*DESIGN", KW_DESIGN}, {"*DATE", KW_DATE}, {"*VENDOR", KW_VENDOR},
      {"*PROGRAM", KW_PROGRAM}, {"*VERSION", KW_VERSION}, {"*DESIGN_FLOW", KW_DESIGN_FLOW},
      {"*DIVIDER", KW_DIVIDER}, {"*DELIMITER", KW_DELIMITER}, {"*BUS_DELIMITER", KW_BUS_DELIMITER},
      {"*T_UNIT", KW_T_UNIT}, {"*C_UNIT", KW_C_UNIT}, {"*R_UNIT", KW_R_UNIT}, {"*L_UNIT", KW_L_UNIT},
      {"*NAME_MAP", KW_NAME_MAP}, {"*POWER_NETS", KW_POWER_NETS}, {"*GROUND_NETS", KW_GROUND_NETS},
      {"*PORTS", KW_PORTS}, {"*D_NET", KW_D_NET}, {"*CONN", KW_CONN}, {"*CAP", KW_CAP}, {"*RES", KW_RES},
      {"*END", KW_END}, {"*I", KW_I}, {"*P", KW_P}, {"*N", KW_N}, {"*C", KW_C}, {"*L", KW_L}, {"*S", KW_S},
      {"*D", KW_D}, {"*V", KW_V}};
  for (const Word& w : words)
    if (t == w.text) return w.k;
  return KW_NONE;
}

inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool all_digits(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (!is_digit(c)) return false;
  return true;
}

bool parse_index(std::string_view t, uint64_t& out) {
  if (!all_digits(t)) return false;
  const auto r = std::from_chars(t.data(), t.data() + t.size(), out);
  return r.ec == std::errc() && out > 0;
}

// A number as the standard writes it: an optional sign, digits with an optional fraction (or
// a fraction alone), and an optional exponent of either case with an optional sign.
bool parse_number(std::string_view t, double& out) {
  size_t i = 0;
  const size_t n = t.size();
  bool negative = false;
  if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  // Up to 15 digits without an exponent: read exactly without the full conversion.
  const std::string_view body = t.substr(i);
  double plain = 0.0;
  if (!body.empty() && body[0] != '-' && plain_decimal(body, plain)) {
    out = negative ? -plain : plain;
    return true;
  }
  size_t digits = 0;
  for (; i < n && is_digit(t[i]); ++i) ++digits;
  if (i < n && t[i] == '.')
    for (++i; i < n && is_digit(t[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < n && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t expdigits = i;
    while (i < n && is_digit(t[i])) ++i;
    if (i == expdigits) return false;
  }
  if (i != n) return false;
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(first, t.data() + n, out);
  return r.ec == std::errc() && r.ptr == t.data() + n;
}

// ---- the reader ------------------------------------------------------------------------------

// What the statements before the nets set, shared read-only by the readers of the nets.
struct SpefSettings {
  double capacitanceunit = 1.0;  // to pF
  double resistanceunit = 0.001; // to kOhm
  char divider = '/';
  char delimiter = ':';
  std::unordered_map<uint64_t, std::string> namemap;
  uint64_t maxindex = 0;
};

// What a reader produced, in file order: its nets and its console lines. A line is printed
// when the nets before it have been stored, so the output is that of one reader reading the
// whole file, however the file was shared out.
struct SpefOutput {
  struct Message {
    size_t netsbefore;
    int colour;  // 0: plain
    std::string text;
  };
  struct Net {
    hashref driver;
    int line = 0;
    std::unique_ptr<spefnet_record> net;
  };
  std::vector<Message> messages;
  std::vector<Net> nets;
  bool coupling = false;
  bool failed = false;
  bool sequentialonly = false;  // met a statement that only a reader of the whole file may take

  // Emptied for the next part, keeping its storage.
  void reset() {
    messages.clear();
    nets.clear();
    coupling = failed = sequentialonly = false;
  }
};

// Where the nets read go: the nets of the load so far, with the console lines in order.
struct SpefSink {
  rcnet_store& staged;
  int step;
  bool coupling = false;

  // Prints an output's lines and stores its nets in order, and empties it; false when the
  // reader had failed.
  bool flush(SpefOutput& out) {
    size_t m = 0;
    auto print_until = [&](size_t nets) {
      for (; m < out.messages.size() && out.messages[m].netsbefore <= nets; ++m) {
        const SpefOutput::Message& msg = out.messages[m];
        if (msg.colour) print_coloured(msg.colour, "%s", msg.text.c_str());
        else fputs(msg.text.c_str(), stdout);
      }
    };
    for (size_t k = 0; k < out.nets.size(); ++k) {
      print_until(k);
      SpefOutput::Net& n = out.nets[k];
      if (staged.put(n.driver, std::move(n.net)))
        print_warning("WARNING: Line: %d, SPEF Driver Gatepin %s already holds an RC Net, replaced.\n", n.line,
                      design[step].gatepins.name(n.driver).c_str());
    }
    print_until(out.nets.size());
    coupling = coupling || out.coupling;
    const bool ok = !out.failed;
    out.reset();
    return ok;
  }
};

enum class SpefPart {
  Head,   // up to the first net
  Rest,   // everything from there on
  Nets    // nets only, from one net start to another
};

class SpefParser {
 public:
  // `mapped`: the bytes are a mapped file whose pages may be handed back behind the reading.
  // `sink`: where a reader of the rest of a file stores what it has read as it goes.
  SpefParser(SpefSettings& settings, SpefOutput& out, int step, const char* begin, const char* end, int line,
             SpefPart part, bool mapped, SpefSink* sink = nullptr)
      : settings_(settings), out_(out), scanner_(begin, end, line), step_(step), design_(design[step]), part_(part),
        released_(mapped ? begin : nullptr), sink_(sink) {
    if (design_.modules.valid(design_.topmodule)) top_ = design_.modules.name(design_.topmodule) + "/";
  }

  // False after an error (its lines are in the output).
  bool parse() {
    advance();
    if (part_ == SpefPart::Head && tok_.eof) return syntax("syntax error, the file is empty");
    while (!tok_.eof) {
      const Keyword k = keyword(tok_.text);
      if (part_ == SpefPart::Head && k == KW_D_NET) {
        restposition_ = tok_.text.data();
        restline_ = tok_.line;
        return true;
      }
      if (part_ == SpefPart::Nets && k != KW_D_NET && k != KW_END) {
        out_.sequentialonly = true;
        return false;
      }
      bool ok = true;
      switch (k) {
        case KW_SPEF:
        case KW_DESIGN:
        case KW_DATE:
        case KW_VENDOR:
        case KW_PROGRAM:
        case KW_VERSION:
          advance();
          if (!quoted()) return syntax("syntax error, expecting a quoted text");
          advance();
          break;
        case KW_DESIGN_FLOW:
          advance();
          if (!quoted()) return syntax("syntax error, expecting a quoted text");
          while (quoted()) advance();
          break;
        case KW_DIVIDER: ok = symbol("./:|", settings_.divider); break;
        case KW_DELIMITER: ok = symbol(":./|", settings_.delimiter); break;
        case KW_BUS_DELIMITER: ok = bus_delimiter(); break;
        case KW_T_UNIT: ok = unit('S', nullptr); break;
        case KW_C_UNIT: ok = unit('F', &settings_.capacitanceunit); break;
        case KW_R_UNIT: ok = resistance_unit(); break;
        case KW_L_UNIT: ok = inductance_unit(); break;
        case KW_NAME_MAP: ok = name_map(); break;
        case KW_POWER_NETS:
        case KW_GROUND_NETS:
          advance();
          while (!tok_.eof && keyword(tok_.text) == KW_NONE) advance();
          break;
        case KW_PORTS: ok = ports(); break;
        case KW_D_NET:
          release_behind(tok_.text.data());
          if (sink_ && out_.nets.size() >= 4096) sink_->flush(out_);
          ok = net();
          break;
        case KW_END: advance(); break;
        default: return syntax("syntax error, expecting a SPEF statement");
      }
      if (!ok) return false;
    }
    return true;
  }

  // Where the nets start (after a Head part that reached them), or nullptr.
  const char* restposition() const { return restposition_; }
  int restline() const { return restline_; }

 private:
  void advance() { tok_ = scanner_.next(); }
  // Memory holds the nets and not the file: the pages behind the net being read go back.
  void release_behind(const char* p) {
    constexpr ptrdiff_t step = ptrdiff_t(4) << 20;
    if (released_ && p - released_ >= step) {
      release_pages(released_, p);
      released_ = p;
    }
  }
  bool quoted() const { return tok_.text.size() >= 2 && tok_.text.front() == '"' && tok_.text.back() == '"'; }

  void say(int colour, const char* fmt, ...) __attribute__((format(printf, 3, 4))) {
    va_list ap;
    va_start(ap, fmt);
    std::string text = vformatted_text(fmt, ap);
    va_end(ap);
    out_.messages.push_back(SpefOutput::Message{out_.nets.size(), colour, std::move(text)});
  }

  // "%s Token: %s, Line: %d": the parser's message, the current token and its line.
  bool syntax(const char* message) {
    const std::string_view t = tok_.eof ? std::string_view("end of file") : tok_.text;
    say(COLOUR_ERROR, "%s Token: %.*s, Line: %d\n", message, int(t.size()), t.data(), tok_.line);
    out_.failed = true;
    return false;
  }
  // A failed action: its own message has been given.
  bool failed(const char* message = "") { return syntax(message); }

  bool number(double& v) {
    if (tok_.eof || !parse_number(tok_.text, v)) return syntax("syntax error, expecting a number");
    advance();
    return true;
  }

  bool symbol(const char* allowed, char& out) {
    advance();
    if (tok_.eof || tok_.text.size() != 1 || !std::strchr(allowed, tok_.text[0]))
      return syntax("syntax error, expecting a delimiter symbol");
    out = tok_.text[0];
    advance();
    return true;
  }

  bool bus_delimiter() {
    advance();
    const std::string_view t = tok_.text;
    if (tok_.eof || t.empty() || t.size() > 2 || !std::strchr("[{(<:.", t[0]) ||
        (t.size() == 2 && !std::strchr("]})>", t[1])))
      return syntax("syntax error, expecting bus delimiters");
    advance();
    if (t.size() == 1 && tok_.text.size() == 1 && std::strchr("]})>", tok_.text[0])) advance();
    return true;
  }

  // The prefix letters of the time and capacitance units.
  static bool prefix_exponent(char c, int& e) {
    switch (c) {
      case 'K': e = 3; return true;
      case 'N': e = -9; return true;
      case 'P': e = -12; return true;
      case 'F': e = -15; return true;
      case 'A': e = -18; return true;
      default: return false;
    }
  }

  // The number of a unit: above 0, since every value of the file is scaled by it (a unit of 0
  // or below would zero every value or turn its sign).
  bool unit_number(double& n) {
    if (!tok_.eof && parse_number(tok_.text, n) && !(n > 0.0)) return syntax("syntax error, expecting a unit above 0");
    return number(n);
  }

  // *T_UNIT / *C_UNIT number prefix+letter; a capacitance unit scales values to pF.
  bool unit(char letter, double* scale) {
    advance();
    double n = 0.0;
    if (!unit_number(n)) return false;
    int e = 0;
    if (tok_.eof || tok_.text.size() != 2 || tok_.text[1] != letter || !prefix_exponent(tok_.text[0], e))
      return syntax("syntax error, expecting a unit with a prefix letter");
    if (scale) *scale = n * std::pow(10.0, e + 12);
    advance();
    return true;
  }

  bool resistance_unit() {
    advance();
    double n = 0.0;
    if (!unit_number(n)) return false;
    if (tok_.text == "OHM") settings_.resistanceunit = n * 0.001;
    else if (tok_.text == "KOHM") settings_.resistanceunit = n;
    else return syntax("syntax error, expecting OHM or KOHM");
    advance();
    return true;
  }

  // Inductances are not used; the standard's three units are accepted.
  bool inductance_unit() {
    advance();
    double n = 0.0;
    if (!unit_number(n)) return false;
    if (tok_.text != "HENRY" && tok_.text != "MH" && tok_.text != "UH")
      return syntax("syntax error, expecting HENRY, MH or UH");
    advance();
    return true;
  }

  // An index reference "*n" (or "*" and n as two words); false when the token is none.
  bool star_index(uint64_t& n) {
    if (tok_.text == "*") {
      advance();
      return parse_index(tok_.text, n);
    }
    return tok_.text.size() > 1 && tok_.text[0] == '*' && parse_index(tok_.text.substr(1), n);
  }

  // Indices may come in any order; an index mapped twice is an inconsistency.
  bool name_map() {
    advance();
    while (!tok_.eof && (tok_.text == "*" || (tok_.text.size() > 1 && tok_.text[0] == '*' && is_digit(tok_.text[1])))) {
      uint64_t n = 0;
      if (!star_index(n)) return syntax("syntax error, expecting a name map index");
      const int line = tok_.line;
      advance();
      std::string_view name = tok_.text;
      if (tok_.eof || all_digits(name) || (name.size() > 1 && name[0] == '*' && name != "*Logic0*" && name != "*Logic1*"))
        return syntax("syntax error, expecting a name");
      if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
      else if (name == "*Logic0*" || name == "*Logic1*") name = name.substr(1, 6);
      const uint64_t expected = settings_.maxindex + 1;
      if (settings_.namemap.count(n)) {
        say(COLOUR_WARNING, "ERROR: Line: %d, Expected Name Map Node %lu, but Name Map Node is %lu!\n", line,
            static_cast<unsigned long>(expected), static_cast<unsigned long>(n));
        return failed("SPEF Namemap Inconsistency.");
      }
      if (n > expected)
        say(COLOUR_WARNING, "WARNING: Line: %d, Expected Name Map Node %lu, but Name Map Node is %lu > %lu!\n", line,
            static_cast<unsigned long>(expected), static_cast<unsigned long>(n), static_cast<unsigned long>(expected));
      if (n > settings_.maxindex) settings_.maxindex = n;
      settings_.namemap.emplace(n, unescape_slashes(name));
      advance();
    }
    return true;
  }

  // A name written with backslash-escaped dividers is kept with plain ones.
  static std::string unescape_slashes(std::string_view name) {
    const size_t first = name.find('\\');
    if (first == std::string_view::npos) return std::string(name);
    for (size_t i = first; i < name.size(); ++i)
      if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] != '/') return std::string(name);
    std::string out;
    for (char c : name)
      if (c != '\\') out.push_back(c);
    return out;
  }

  const std::string* mapped(uint64_t n) const {
    const auto it = settings_.namemap.find(n);
    return it == settings_.namemap.end() ? nullptr : &it->second;
  }

  // Connection attributes: *C x y, *L load, *S rise fall, *D cell, in any order.
  bool conn_attributes() {
    for (;;) {
      const Keyword k = keyword(tok_.text);
      double v = 0.0;
      if (k == KW_C || k == KW_S) {
        advance();
        if (!number(v) || !number(v)) return false;
      } else if (k == KW_L) {
        advance();
        if (!number(v)) return false;
      } else if (k == KW_D) {
        advance();
        if (tok_.eof || keyword(tok_.text) != KW_NONE) return syntax("syntax error, expecting a cell name");
        advance();
      } else {
        return true;
      }
    }
  }

  bool direction(char& dir) {
    if (tok_.text != "I" && tok_.text != "O" && tok_.text != "B")
      return syntax("syntax error, expecting a direction I, O or B");
    dir = tok_.text[0];
    advance();
    return true;
  }

  bool ports() {
    advance();
    while (!tok_.eof && keyword(tok_.text) == KW_NONE) {
      uint64_t n = 0;
      if (tok_.text[0] == '*' && !star_index(n)) return syntax("syntax error, expecting a port");
      advance();
      char dir = 0;
      if (!direction(dir) || !conn_attributes()) return false;
    }
    return true;
  }

  // ---- gatepins ----

  // SPEF names are relative to the top module: "inst/pin" and "port" are tried as keys of the
  // top module first, then as keys, then as user hierarchical names.
  bool find_gatepin(const std::string& name, hashref& g) {
    if (find_gatepin_as_written(name, g)) return true;
    // An element that is no plain name is an escaped identifier of the netlist ("\a[0]",
    // "\u.x"), which the file writes with its own escapes ("a\[0\]", "u\.x") or bare ("a[0]",
    // "u.x": a bus bit of a netlist whose buses were split into one port a bit, a flattened name).
    std::string escaped;
    return as_escaped_identifiers(name, escaped) && find_gatepin_as_written(escaped, g);
  }

  bool find_gatepin_as_written(const std::string& name, hashref& g) {
    if (!top_.empty()) {
      scratchname_.assign(top_).append(name);
      if (design_.gatepins.find(scratchname_, g)) return true;
    }
    if (design_.gatepins.find(name, g)) return true;
    return get_gatepinhash_indices_from_hierarchy_name(name, g, step_) == 1;
  }

  static bool plain_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }

  // `name` with every element (between unescaped "/") that holds a character other than a
  // letter, a digit or "_" written as an escaped identifier: a backslash, then the element
  // with the file's escapes taken out. An element that starts with a backslash and a letter
  // is one already. False when no element changes.
  static bool as_escaped_identifiers(const std::string& name, std::string& out) {
    out.clear();
    bool changed = false;
    size_t start = 0;
    while (start <= name.size()) {
      size_t end = start;
      while (end < name.size() && name[end] != '/') end += name[end] == '\\' && end + 1 < name.size() ? 2 : 1;
      const std::string_view element(name.data() + start, end - start);
      const bool identifier = element.size() > 1 && element[0] == '\\' && plain_char(element[1]);
      const bool plain = std::all_of(element.begin(), element.end(), plain_char);
      if (identifier || plain) {
        out.append(element);
      } else {
        out.push_back('\\');
        for (size_t i = 0; i < element.size(); ++i) {
          if (element[i] == '\\' && i + 1 < element.size()) ++i;
          out.push_back(element[i]);
        }
        changed = true;
      }
      if (end >= name.size()) break;
      out.push_back('/');
      start = end + 1;
    }
    return changed && out != name;
  }

  void assign_with_slashes(std::string& out, std::string_view name) const {
    out.assign(name.data(), name.size());
    if (settings_.divider != '/')
      for (char& c : out)
        if (c == settings_.divider) c = '/';
  }

  enum class Ref { Gatepin, Internal, Unknown, Bad };

  // Resolves a reference: a gatepin, or the name of an internal node. `written` is what the
  // messages show (the gatepin name formed from a pin reference).
  Ref resolve(std::string_view text, hashref& g, std::string& internal, std::string& written) {
    std::string_view base = text;
    std::string_view rest;
    bool haspin = false;
    const size_t colon = text.find(settings_.delimiter);
    if (!text.empty() && text[0] == '*') {
      const std::string_view index = text.substr(1, colon == std::string_view::npos ? text.npos : colon - 1);
      uint64_t n = 0;
      if (!parse_index(index, n)) return Ref::Bad;
      if (colon != std::string_view::npos) {
        rest = text.substr(colon + 1);
        haspin = true;
      }
      const std::string* name = mapped(n);
      if (!name) {
        written.assign(text);
        return Ref::Unknown;
      }
      base = *name;
    } else if (colon != std::string_view::npos) {
      base = text.substr(0, colon);
      rest = text.substr(colon + 1);
      haspin = true;
    }
    if (haspin) {
      if (rest.empty()) return Ref::Bad;
      if (!is_letter(rest[0])) {
        internal.assign(base).push_back(':');
        internal.append(rest.data(), rest.size());
        return Ref::Internal;
      }
      assign_with_slashes(written, base);
      written.push_back('/');
      written.append(rest.data(), rest.size());
    } else {
      assign_with_slashes(written, base);
    }
    return find_gatepin(written, g) ? Ref::Gatepin : Ref::Unknown;
  }

  bool is_toplevel_input(hashref g) const {
    if (globalcrossreferencing == 1) return design_.gatepins[g].kind == (GATEPIN_MODULEPORT | GATEPIN_TOPLEVEL);
    const long port = get_topmoduleport_index_from_gatepin(g, step_);
    if (port < 0 || !design_.modules.valid(design_.topmodule)) return false;
    const auto& ports = design_.modules[design_.topmodule].ports;
    return size_t(port) < ports.size() && ports[size_t(port)].direction != PORT_OUTPUT;
  }

  // The gatepin becomes the driver of the net being read.
  bool designate(hashref g, int line) {
    if (driver_.none()) {
      driver_ = g;
      return true;
    }
    if (g == driver_) return true;
    if (is_toplevel_input(g)) {
      say(COLOUR_ERROR, "ERROR: Line: %d, SPEF Driver Gatepin already set as %s, please check SPEF file!\n", line,
          design_.gatepins.name(driver_).c_str());
      return failed();
    }
    say(0, "DEBUG: Line: %d, SPEF Driver Gatepin %s, replaced by Component Driver Gatepin %s.\n", line,
        design_.gatepins.name(driver_).c_str(), design_.gatepins.name(g).c_str());
    driver_ = g;
    return true;
  }

  // ---- one net ----

  bool net() {
    advance();
    driver_ = hashref{};
    netline_ = tok_.line;
    bidirectionalwarned_ = false;
    nodes_.clear();
    building_.nodes.clear();
    building_.names.clear();
    building_.capacitors.clear();
    building_.resistors.clear();
    resolved_.clear();
    if (tok_.eof || keyword(tok_.text) != KW_NONE) return syntax("syntax error, expecting a net name");
    netname_.assign(tok_.text);
    if (tok_.text[0] == '*') {
      uint64_t n = 0;
      if (!parse_index(tok_.text.substr(1), n)) return syntax("syntax error, expecting a name map index");
      // A net named after its driving port or pin gets its driver from the name.
      if (const std::string* name = mapped(n)) netname_ = *name;
      hashref g;
      if (resolve(tok_.text, g, internal_, written_) == Ref::Gatepin && !designate(g, tok_.line)) return false;
    }
    advance();
    double total = 0.0;
    if (!number(total)) return false;
    if (keyword(tok_.text) == KW_V) {
      advance();
      if (!number(total)) return false;
    }
    for (;;) {
      switch (keyword(tok_.text)) {
        case KW_CONN:
          if (!conn()) return false;
          break;
        case KW_CAP:
          if (!caps()) return false;
          break;
        case KW_RES:
          if (!resistors()) return false;
          break;
        case KW_END:
          advance();
          finish_net();
          return true;
        default: return syntax("syntax error, expecting *CONN, *CAP, *RES or *END");
      }
    }
  }

  // An input port, an output pin, and the first entry of a section when it is an output
  // designate the driver; a bidirectional pin is a receiver.
  bool conn() {
    advance();
    bool first = true;
    for (;;) {
      const Keyword k = keyword(tok_.text);
      if (k != KW_P && k != KW_I && k != KW_N) return true;
      advance();
      if (tok_.eof || keyword(tok_.text) != KW_NONE) return syntax("syntax error, expecting a connection name");
      const Token ref = tok_;
      if (k == KW_N) {
        advance();
        if (!conn_attributes()) return false;
        continue;
      }
      if (ref.text[0] == '*') {
        const size_t colon = ref.text.find(settings_.delimiter);
        uint64_t n = 0;
        if (!parse_index(ref.text.substr(1, colon == std::string_view::npos ? std::string_view::npos : colon - 1), n))
          return syntax("syntax error, expecting a name map index");
      }
      advance();
      char dir = 0;
      if (!direction(dir) || !conn_attributes()) return false;
      if (dir == 'B' && !bidirectionalwarned_) {
        bidirectionalwarned_ = true;
        say(COLOUR_WARNING, "WARNING: Line: %d, SPEF Net %s has a Bidirectional Pin %.*s, read as a Receiver.\n",
            ref.line, netname_.c_str(), int(ref.text.size()), ref.text.data());
      }
      const bool designates = (k == KW_I && dir == 'O') || (k == KW_P && dir == 'I') || (first && dir == 'O');
      first = false;
      if (!designates) continue;
      hashref g;
      written_.clear();
      if (resolve(ref.text, g, internal_, written_) != Ref::Gatepin) {
        driver_ = hashref{};
        const std::string shown = written_.empty() ? std::string(ref.text) : written_;
        say(COLOUR_ERROR, "ERROR: Line: %d, SPEF Driver Gatepin %s NOT Found!\n", ref.line, shown.c_str());
        return failed();
      }
      if (!designate(g, ref.line)) return false;
    }
  }

  // Is the current token the first word of another *CAP or *RES entry?
  bool entry_id() const { return !tok_.eof && all_digits(tok_.text); }

  bool terminal_token() const {
    return !tok_.eof && keyword(tok_.text) == KW_NONE && !all_digits(tok_.text) && tok_.text != "*";
  }

  // The node of a terminal in the net being read, made when new; -1 after the error. The
  // index holds the node names and the terminals as written, which differ for pins and
  // name-map references.
  int node_of(std::string_view text, const char* role) {
    const int known = nodes_.find(text);
    if (known >= 0) return known;
    hashref g;
    internal_.clear();
    written_.clear();
    const Ref r = resolve(text, g, internal_, written_);
    if (r == Ref::Bad || r == Ref::Unknown) {
      const std::string shown = written_.empty() ? std::string(text) : written_;
      say(COLOUR_ERROR, "ERROR: %s Terminal Gatepin %s NOT Found!\n", role, shown.c_str());
      failed();
      return -1;
    }
    const std::string_view name = r == Ref::Gatepin ? std::string_view(design_.gatepins.name(g)) : internal_;
    const bool same = name == text;
    int node = same ? -1 : nodes_.find(name);
    if (node < 0) {
      node = building_.add_node(name, r == Ref::Gatepin ? spefnode_receiver_gatepin(g, step_) : hashref{});
      resolved_.push_back(r == Ref::Gatepin ? g : hashref{});
      nodes_.insert(name, node);
    }
    if (!same) nodes_.insert(text, node);
    return node;
  }

  // The terminals are views into the file, which stays mapped while it is read.
  bool caps() {
    advance();
    while (entry_id()) {
      const int line = tok_.line;
      advance();
      if (!terminal_token()) return syntax("syntax error, expecting a capacitor terminal");
      const std::string_view first = tok_.text;
      advance();
      double value = 0.0;
      bool couples = false;
      if (tok_.eof || !parse_number(tok_.text, value)) {
        if (!terminal_token()) return syntax("syntax error, expecting a capacitor terminal or value");
        couples = true;
        advance();
        if (!number(value)) return false;
      } else {
        advance();
      }
      if (driver_.none()) {
        say(COLOUR_WARNING,
            "WARNING: NO SPEF Driver Declared, for SPEF Capacitor statement at Line %d, statement ignored, please "
            "check SPEF file.\n",
            line);
        continue;
      }
      const int node = node_of(first, "Capacitor Positive");
      if (node < 0) return false;
      // The second node of a coupling capacitor is not modelled: its share goes to ground here.
      if (couples) out_.coupling = true;
      building_.add_capacitor(node, (couples ? 2.0 : 1.0) * value * settings_.capacitanceunit);
    }
    return true;
  }

  bool resistors() {
    advance();
    while (entry_id()) {
      const int line = tok_.line;
      advance();
      if (!terminal_token()) return syntax("syntax error, expecting a resistor terminal");
      const std::string_view a = tok_.text;
      advance();
      if (!terminal_token()) return syntax("syntax error, expecting a resistor terminal");
      const std::string_view b = tok_.text;
      advance();
      double value = 0.0;
      if (!number(value)) return false;
      if (driver_.none()) {
        say(COLOUR_WARNING,
            "WARNING: NO SPEF Driver Declared, for SPEF Resistor statement at Line %d, statement ignored, please "
            "check SPEF file.\n",
            line);
        continue;
      }
      const int na = node_of(a, "Resistor Positive");
      if (na < 0) return false;
      const int nb = node_of(b, "Resistor Negative");
      if (nb < 0) return false;
      building_.add_resistor(na, nb, value * settings_.resistanceunit);
    }
    return true;
  }

  // The net read goes to the output for its driver, in arrays of exactly its size.
  void finish_net() {
    if (driver_.none() || !design_.gatepins.valid(driver_)) return;
    auto net = std::make_unique<spefnet_record>();
    net->nodes.assign(building_.nodes.begin(), building_.nodes.end());
    net->names.assign(building_.names);
    net->capacitors.assign(building_.capacitors.begin(), building_.capacitors.end());
    net->resistors.assign(building_.resistors.begin(), building_.resistors.end());
    for (size_t i = 0; i < resolved_.size(); ++i)
      if (resolved_[i] == driver_) {
        net->drivernode = int(i);
        break;
      }
    out_.nets.push_back(SpefOutput::Net{driver_, netline_, std::move(net)});
  }

  SpefSettings& settings_;
  SpefOutput& out_;
  Scanner scanner_;
  int step_;
  const DesignStep& design_;
  SpefPart part_;
  std::string top_;  // the top module's name and "/"
  Token tok_;
  const char* restposition_ = nullptr;
  int restline_ = 0;
  const char* released_;
  SpefSink* sink_;

  // The net being read.
  hashref driver_;
  int netline_ = 0;
  std::string netname_;
  bool bidirectionalwarned_ = false;
  spefnet_record building_;
  std::vector<hashref> resolved_;  // per node the gatepin its name resolved to
  TextIndex nodes_;                // node names and terminals as written -> node
  std::string scratchname_, internal_, written_;
};

// A thread's malloc heap grows a page at a time, each growth a system call that every page
// fault of the process waits for. A reader thread grows its heap once for the nets it will
// make: the memory goes back at once, the heap's reach stays.
void pregrow_thread_heap(size_t bytes) {
  constexpr size_t block = size_t(96) << 10;  // below the size that malloc maps on its own
  std::vector<void*> blocks;
  blocks.reserve(bytes / block + 1);
  for (size_t done = 0; done < bytes; done += block) blocks.push_back(malloc(block));
  for (void* b : blocks) free(b);
}

// The nets of a file are read in parts of a few megabytes, each from one net start to
// another, on up to `maxthreads` threads; the parts are stored in file order as they come, at
// most a few ahead of the storing, so that memory holds the nets and not the file. A part that
// meets any statement other than a net makes the rest of the file be read in one piece.
bool read_nets(const SpefBytes& bytes, const char* from, int line, SpefSettings& settings, SpefSink& sink) {
  const char* end = bytes.end();
  std::vector<const char*> starts{from};
  while (size_t(end - starts.back()) > spefreadpartsize) {
    const char* s = starts.back() + spefreadpartsize;
    static const char marker[] = "\n*D_NET";
    const char* next = end;
    while (s < end) {
      const void* hit = memmem(s, size_t(end - s), marker, sizeof marker - 1);
      if (!hit) break;
      s = static_cast<const char*>(hit) + 1;
      if (s + 6 < end && is_space(s[6])) {
        next = s;
        break;
      }
    }
    if (next >= end) break;
    starts.push_back(next);
  }
  starts.push_back(end);
  const size_t parts = starts.size() - 1;
  const int threads = int(std::min<size_t>(size_t(std::max(1, maxthreads)), parts));

  auto rest_from = [&](size_t part, int partline) {
    SpefOutput out;
    SpefParser parser(settings, out, sink.step, starts[part], end, partline, SpefPart::Rest, bytes.mapped(), &sink);
    parser.parse();
    return sink.flush(out);
  };
  if (parts == 1) return rest_from(0, line);

  const size_t window = size_t(2 * threads);
  std::vector<SpefOutput> outputs(window);
  std::vector<char> done(parts, 0);
  // Each part's first line: the newlines before it, counted by the reader of each part just
  // before it reads it.
  std::vector<int> lines(parts, line);
  std::vector<long> newlines(parts, -1);
  size_t counted = 0;  // the leading parts whose newlines are known
  std::mutex mutex;
  std::condition_variable changed;
  size_t stored = 0;  // parts stored so far
  size_t taken = 0;   // parts handed to a reader
  bool stop = false;
  auto read_part = [&](size_t p) {
    SpefOutput& out = outputs[p % window];
    SpefParser parser(settings, out, sink.step, starts[p], starts[p + 1], lines[p], SpefPart::Nets, bytes.mapped());
    parser.parse();
    if (bytes.mapped()) release_pages(starts[p], starts[p + 1]);
  };
  auto reader = [&] {
    pregrow_thread_heap(std::min<size_t>(size_t(48) << 20, size_t(end - from) / size_t(threads) * 3 / 2));
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stop || taken >= parts || taken < stored + window; });
      if (stop || taken >= parts) return;
      const size_t p = taken++;
      lock.unlock();
      const long n = long(std::count(starts[p], starts[p + 1], '\n'));
      lock.lock();
      newlines[p] = n;
      for (; counted < parts && newlines[counted] >= 0; ++counted)
        if (counted + 1 < parts) lines[counted + 1] = lines[counted] + int(newlines[counted]);
      changed.notify_all();
      changed.wait(lock, [&] { return stop || counted >= p; });
      if (stop) return;
      lock.unlock();
      read_part(p);
      lock.lock();
      done[p] = 1;
      changed.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(reader);
  bool ok = true;
  size_t restart = parts;  // the part from which the rest is read in one piece
  for (size_t p = 0; p < parts; ++p) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return done[p] != 0; });
    lock.unlock();
    SpefOutput& out = outputs[p % window];
    if (out.sequentialonly) {
      restart = p;
      break;
    }
    ok = sink.flush(out);
    lock.lock();
    ++stored;
    if (!ok) stop = true;
    changed.notify_all();
    lock.unlock();
    if (!ok) break;
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  changed.notify_all();
  for (auto& t : pool) t.join();
  if (ok && restart < parts) {
    // The lines and nets of the part before its other statement, then the rest in one piece.
    return rest_from(restart, lines[restart]);
  }
  return ok;
}

}  // namespace

bool load_spef_files(const std::vector<std::string>& files, int analysis, int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return false;
  if (!hierarchymodulehash.built()) create_hierarchymodulehash(modulenum(step), step);
  rcnet_store staged(step);
  SpefSink sink{staged, step};
  // At most about one net per half kilobyte of SPEF: the staged nets are not rehashed as they grow.
  size_t total = 0;
  for (const std::string& file : files) {
    struct stat st;
    if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += size_t(st.st_size);
  }
  staged.reserve(total / 512);
  for (const std::string& file : files) {
    printf("Parsing SPEF file: %s \n", file.c_str());
    SpefBytes bytes;
    if (!bytes.open(file)) {
      print_error("ERROR: Unable to Open File %s.\n", file.c_str());
      return false;
    }
    // The units and the name map restart with each file.
    SpefSettings settings;
    SpefOutput head;
    SpefParser parser(settings, head, step, bytes.begin(), bytes.end(), 1, SpefPart::Head, false);
    bool ok = parser.parse();
    ok = sink.flush(head) && ok;
    if (ok && parser.restposition()) ok = read_nets(bytes, parser.restposition(), parser.restline(), settings, sink);
    if (!ok) {
      print_error("ERROR: Syntax Error(s) Encountered during SPEF Parsing.\n");
      return false;
    }
    printf("SPEF In Complete.\n");
    if (sink.coupling || ignoredcouplingcapacitorswarning)
      print_warning("WARNING: SPEF contains Coupling Capacitors. All secondary Capacitor nodes will be ignored!\n");
  }
  rcnet_store& store = rcnets(analysis, step);
  store.mark_loaded();
  store.absorb(staged, [&](hashref driver) {
    print_warning("WARNING: SPEF Driver Gatepin %s already holds an RC Net, replaced.\n",
                  design[step].gatepins.name(driver).c_str());
  });
  if (sink.coupling) ignoredcouplingcapacitorswarning = 1;
  print_info("INFO: Loading SPEF Complete.\n");
  spefloaded[size_t(step)] = 1;
  return true;
}

void release_spef_step(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  release_spefnets(step);
  spefloaded[size_t(step)] = 0;
}

void clear_spef_data(int step) {
  if (step < 0 || step >= FLOWSTEPNUM) return;
  clear_spefnets(RCNET_LONGEST, step);
  clear_spefnets(RCNET_SHORTEST, step);
  ignoredcouplingcapacitorswarning = 0;
  spefloaded[size_t(step)] = 0;
}
