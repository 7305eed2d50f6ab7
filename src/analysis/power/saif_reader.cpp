#include "analysis/power/saif_reader.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "analysis/power/power_tables.h"
#include "io/mapped_file.h"
#include "netlist/tables/crossreferencing.h"
#include "netlist/tables/design_tables.h"
#include "netlist/tables/library_tables.h"
#include "netlist/tables/module_hierarchy.h"
#include "netlist/tables/netlist_names.h"
#include "shell/messages.h"

uint64_t totalsaifsimulationduration = 0;
int currentsaiftimescale = -9;
char saifhierarchydivider = '/';

namespace {

// Token kinds, in the order their names are listed in the "expecting" part of a syntax error.
enum Tok : int {
  T_END,
  T_LPAR, T_RPAR, T_STAR, T_CARET, T_BAR,
  K_SAIFILE, K_SAIFVERSION, K_NET, K_LEAKAGE, K_INSTANCE, K_VIRTUAL_INSTANCE, K_PORT, K_DATE, K_DESIGN,
  K_DIRECTION, K_DURATION, K_RISE, K_FALL, K_DIVIDER, K_IOPATH, K_IOPATH_DEFAULT, K_PROGRAM_NAME,
  K_PROGRAM_VERSION, K_TIMESCALE, K_COND, K_COND_DEFAULT, K_T0, K_T1, K_TX, K_TZ, K_TB, K_TG, K_TC, K_IG, K_IK,
  K_VENDOR,
  U_S, U_MS, U_US, U_NS, U_PS, U_FS,
  T_DOUBLE, T_ULONG, T_IDENTIFIER, T_STRING, T_CHAR,
  T_COUNT
};

const char* const toknames[T_COUNT] = {
    "$end", "'('", "')'", "'*'", "'^'", "'|'", "SAIFILE", "SAIFVERSION", "NET", "LEAKAGE", "INSTANCE",
    "VIRTUAL_INSTANCE", "PORT", "DATE", "DESIGN", "DIRECTION", "DURATION", "RISE", "FALL", "DIVIDER", "IOPATH",
    "IOPATH_DEFAULT", "PROGRAM_NAME", "PROGRAM_VERSION", "TIMESCALE", "COND", "COND_DEFAULT", "T0", "T1", "TX",
    "TZ", "TB", "TG", "TC", "IG", "IK", "VENDOR", "s", "ms", "us", "ns", "ps", "fs", "DOUBLE", "ULONG",
    "IDENTIFIER", "STRING", "CHAR"};

struct Keyword {
  std::string_view text;
  Tok tok;
};
const Keyword keywords[] = {
    {"SAIFILE", K_SAIFILE}, {"SAIFVERSION", K_SAIFVERSION}, {"NET", K_NET}, {"LEAKAGE", K_LEAKAGE},
    {"INSTANCE", K_INSTANCE}, {"VIRTUAL_INSTANCE", K_VIRTUAL_INSTANCE}, {"PORT", K_PORT}, {"DATE", K_DATE},
    {"DESIGN", K_DESIGN}, {"DIRECTION", K_DIRECTION}, {"DURATION", K_DURATION}, {"RISE", K_RISE},
    {"FALL", K_FALL}, {"DIVIDER", K_DIVIDER}, {"IOPATH", K_IOPATH}, {"IOPATH_DEFAULT", K_IOPATH_DEFAULT},
    {"PROGRAM_NAME", K_PROGRAM_NAME}, {"PROGRAM_VERSION", K_PROGRAM_VERSION}, {"VERSION", K_PROGRAM_VERSION},
    {"TIMESCALE", K_TIMESCALE}, {"COND", K_COND}, {"COND_DEFAULT", K_COND_DEFAULT}, {"T0", K_T0}, {"T1", K_T1},
    {"TX", K_TX}, {"TZ", K_TZ}, {"TB", K_TB}, {"TG", K_TG}, {"TC", K_TC}, {"IG", K_IG}, {"IK", K_IK},
    {"VENDOR", K_VENDOR}, {"s", U_S}, {"ms", U_MS}, {"us", U_US}, {"ns", U_NS}, {"ps", U_PS}, {"fs", U_FS}};

// The keywords by length, for the scanner's test of every name: most names of a SAIF file are
// pins and paths, which meet a few keywords of their length or none.
class KeywordsByLength {
 public:
  KeywordsByLength() {
    for (const Keyword& k : keywords)
      if (k.text.size() < MAXLENGTH) bylength_[k.text.size()].push_back(&k);
  }
  const std::vector<const Keyword*>& operator()(size_t length) const {
    return bylength_[length < MAXLENGTH ? length : 0];
  }

 private:
  static constexpr size_t MAXLENGTH = 24;  // longer than any keyword; [0] stays empty
  std::vector<const Keyword*> bylength_[MAXLENGTH];
};
const KeywordsByLength keywordsoflength;

// The scanner asks this of every character of every name and number: one table read.
struct IdentifierChars {
  bool in[256] = {};
  constexpr IdentifierChars() {
    for (int c = 0; c < 256; ++c)
      in[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
              c == '/' || c == '%' || c == ':' || c == '[' || c == ']' || c == '\\';
  }
};
constexpr IdentifierChars identifierchars;
bool identifier_char(unsigned char c) { return identifierchars.in[c]; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// The trace goes out in large writes: a SAIF file of a large design traces several lines per
// attribute. Other messages flush it first so that the order stays.
class Trace {
 public:
  ~Trace() { flush(); }
  Trace() : buf_(new char[CAPACITY]), capacity_(CAPACITY) {}
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  // Room for n bytes written straight into the buffer, then given back with commit: a block of
  // lines costs one capacity check instead of one per piece.
  char* room(size_t n) {
    if (n > capacity_ - used_) {
      flush();
      if (n > capacity_) {
        buf_.reset(new char[n]);
        capacity_ = n;
      }
    }
    return buf_.get() + used_;
  }
  void commit(char* end) { used_ = size_t(end - buf_.get()); }
  void text(std::string_view s) { commit(put(room(s.size()), s)); }
  // Literals without measuring them at run time.
  template <size_t N>
  void text(const char (&s)[N]) {
    text(std::string_view(s, N - 1));
  }
  void ch(char c) {
    if (used_ == capacity_) flush();
    buf_[used_++] = c;
  }
  void num(uint64_t v) { commit(put(room(20), v)); }
  void num(int v) {
    char* p = room(11);
    commit(std::to_chars(p, p + 11, v).ptr);
  }
  template <size_t N>
  void line(const char (&head)[N], std::string_view value) {
    char* p = room(N + value.size());
    p = put(p, head);
    p = put(p, value);
    *p++ = '\n';
    commit(p);
  }
  void line(std::string_view head, std::string_view value) {
    char* p = room(head.size() + value.size() + 1);
    p = put(p, head);
    p = put(p, value);
    *p++ = '\n';
    commit(p);
  }
  void flush() {
    if (used_) fwrite(buf_.get(), 1, used_, stdout);
    used_ = 0;
  }

  // Writers into the room: each returns the end of what it wrote.
  static char* put(char* p, std::string_view s) {
    memcpy(p, s.data(), s.size());
    return p + s.size();
  }
  template <size_t N>
  static char* put(char* p, const char (&s)[N]) {
    memcpy(p, s, N - 1);
    return p + N - 1;
  }
  static char* put(char* p, uint64_t v) { return std::to_chars(p, p + 20, v).ptr; }  // 20 digits at most

 private:
  static constexpr size_t CAPACITY = size_t(1) << 20;
  std::unique_ptr<char[]> buf_;
  size_t capacity_;
  size_t used_ = 0;
};

struct Token {
  Tok kind = T_END;
  std::string_view text;
  uint64_t value = 0;
};

class SaifParser {
 public:
  SaifParser(std::string_view text, int step) : s_(text), step_(step) { ensure_powerdatastructures(step); }
  int parse();

 private:
  // ---- scanner
  // Scans the next token into `t`: written in place, it is read back without a copy.
  void scan(Token& t);
  const Token& peek() {
    if (!havepeek_) {
      scan(peek_);
      havepeek_ = true;
    }
    return peek_;
  }
  // The token stays valid until the next one is scanned.
  const Token& take() {
    peek();
    havepeek_ = false;
    return peek_;
  }
  // ---- parser
  struct Failed {};
  [[noreturn]] void syntax_error(std::initializer_list<Tok> expected);
  [[noreturn]] void refuse(const std::string& message);
  const Token& want(Tok t) {
    if (peek().kind != t) syntax_error({t});
    return take();
  }
  std::string_view want_string() {
    const Token& t = want(T_STRING);
    trace_.line("STRING = ", t.text);
    return t.text;
  }
  std::string_view want_identifier() {
    const Token& t = want(T_IDENTIFIER);
    trace_.line("IDENTIFIER = ", t.text);
    return t.text;
  }
  uint64_t want_ulong() {
    const Token& t = want(T_ULONG);
    trace_.text("UNSIGNED LONG = ");
    trace_.num(t.value);
    trace_.ch('\n');
    return t.value;
  }
  void header();
  void string_entry(Tok keyword, const char* debug);
  void instance(bool first);
  void entries(bool isport);
  void attribute();
  bool quick_attribute();
  bool find_component_pin(const DesignStep& d, hashref& g, const GatepinRec*& rec);
  bool plain_name(std::string_view name) const;
  void store_entry();
  void top_and_divider(std::string& working) const;
  void transformed_rest(std::string& rest);
  void look_ahead();
  void advance_look_ahead();
  void store_instancename(std::string_view name) {
    instancename_.assign(name);
    trace_.line("DEBUG: stored saifcurrentinstancename = ", instancename_);
  }

  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 0;
  uint64_t duration_ = 0;  // DURATION in the file's own time unit
  bool dividerstate_ = false;
  Token peek_;
  bool havepeek_ = false;
  int step_;
  Trace trace_;

  std::string instancename_, path_, toplevel_, entryname_, working_, key_, rest_, scratch_;
  // The module found for the last instance path.
  bool cachedvalid_ = false;
  std::string cachedpath_;
  uint64_t cachedcut_ = 0;
  hashref cachedmodule_;
  int cachedfound_ = 0;
  // The component of the last pin found through the cross references, and its pins' gatepins
  // and records (null: no valid gatepin), found together when the component is.
  bool componentvalid_ = false;
  std::string componentkey_;
  hashref component_;
  const libcell_record* componentcell_ = nullptr;
  std::vector<std::pair<hashref, const GatepinRec*>> componentpins_;
  // The bucket of the component that the instance just read names, when the module cache tells
  // it without a look-up: its loads start while the instance's first entry is parsed.
  uint64_t aheadbucket_ = 0;
  // Each step waits for what the one before requested: 1 the bucket's place was requested,
  // 2 its slots, 3 the record, 4 the pins' bucket places, 5 their slots; 0 done or none.
  int aheadstage_ = 0;
  std::string aheadkey_, aheadrest_;
  std::vector<hashref> aheadpins_;
  const powercomponent_record* aheadpower_ = nullptr;  // the component's power record
  // The transformed path, the found module and the key of the current instance up to a plain
  // entry name, once its first plain entry is mapped.
  bool prefixvalid_ = false;
  std::string workingprefix_, keyprefix_;
  int prefixfound_ = 0;
  hashref prefixmodule_;
  bool initialinstance_ = true;
  bool isport_ = false;
  uint64_t T0_ = 0, T1_ = 0, TX_ = 0, TZ_ = 0, TB_ = 0, TC_ = 0, TG_ = 0, IG_ = 0, IK_ = 0;
};

void SaifParser::scan(Token& t) {
  const size_t n = s_.size();
  while (pos_ < n) {
    const char c = s_[pos_];
    if (dividerstate_) {
      // Exactly the character after one space is the divider; anything else is echoed.
      if (c == ' ' && pos_ + 1 < n && s_[pos_ + 1] != '\n') {
        t = Token{T_CHAR, s_.substr(pos_, 2), uint64_t(uint8_t(s_[pos_ + 1]))};
        pos_ += 2;
        trace_.line("DEBUG: char rule saifParsertext = ", t.text);
        dividerstate_ = false;
        trace_.text("DEBUG: state = SAIFINITIAL\n");
        return;
      }
      trace_.ch(c);
      ++pos_;
      continue;
    }
    if (c == '\n') {
      ++line_;
      ++pos_;
      continue;
    }
    switch (c) {
      case '(': t = Token{T_LPAR, s_.substr(pos_++, 1)};
        return;
      case ')': t = Token{T_RPAR, s_.substr(pos_++, 1)};
        return;
      case '*': t = Token{T_STAR, s_.substr(pos_++, 1)};
        return;
      case '^': t = Token{T_CARET, s_.substr(pos_++, 1)};
        return;
      case '|': t = Token{T_BAR, s_.substr(pos_++, 1)};
        return;
      case ' ':
      case '\t':
      case '\r':
        // Starts no token: echoed.
        trace_.ch(c);
        ++pos_;
        continue;
      default: break;
    }
    if (c == '"') {
      // Up to the last quote of the line.
      size_t end = s_.find('\n', pos_);
      if (end == std::string_view::npos) end = n;
      const size_t q = s_.rfind('"', end - 1);
      if (q != std::string_view::npos && q > pos_) {
        t = Token{T_STRING, s_.substr(pos_, q + 1 - pos_)};
        pos_ = q + 1;
        trace_.line("DEBUG: string rule saifParsertext = ", t.text);
        return;
      }
      trace_.ch(c);
      ++pos_;
      continue;
    }
    // The longest of: a double, an unsigned number, an identifier (keywords and time units
    // are identifiers that win a tie, a double wins a tie with an identifier, a number one too).
    size_t idlen = 0;
    while (pos_ + idlen < n && identifier_char(uint8_t(s_[pos_ + idlen]))) ++idlen;
    size_t dbl = 0, ulong = 0;
    if (digit(uint8_t(c)) || c == '-' || c == '.') {
      size_t i = pos_;
      if (i < n && s_[i] == '-') ++i;
      while (i < n && digit(uint8_t(s_[i]))) ++i;
      if (i < n && s_[i] == '.' && i + 1 < n && digit(uint8_t(s_[i + 1]))) {
        ++i;
        while (i < n && digit(uint8_t(s_[i]))) ++i;
        dbl = i - pos_;
      }
      while (pos_ + ulong < n && digit(uint8_t(s_[pos_ + ulong]))) ++ulong;
    }
    if (dbl > 0 && dbl >= idlen) {
      t = Token{T_DOUBLE, s_.substr(pos_, dbl)};
      pos_ += dbl;
      trace_.line("DEBUG: [-]?[0-9.]* double rule saifParsertext = ", t.text);
      return;
    }
    // A minus sign before digits makes a signed number, which no field of the format takes: the
    // parser names it in its syntax error instead of reading the digits alone.
    if (c == '-' && dbl == 0 && pos_ + 1 < n && digit(uint8_t(s_[pos_ + 1]))) {
      size_t i = pos_ + 1;
      while (i < n && digit(uint8_t(s_[i]))) ++i;
      t = Token{T_DOUBLE, s_.substr(pos_, i - pos_)};
      pos_ = i;
      trace_.line("DEBUG: [-]?[0-9.]* double rule saifParsertext = ", t.text);
      return;
    }
    if (ulong > 0 && ulong >= idlen) {
      t = Token{T_ULONG, s_.substr(pos_, ulong)};
      pos_ += ulong;
      trace_.line("DEBUG: [0-9]* ulong rule saifParsertext = ", t.text);
      const auto r = std::from_chars(t.text.data(), t.text.data() + t.text.size(), t.value);
      if (r.ec != std::errc()) {
        trace_.flush();
        refuse(formatted_text("ERROR: Number %s out of range at Line %d.\n", std::string(t.text).c_str(), line_));
      }
      return;
    }
    if (idlen > 0) {
      t = Token{T_IDENTIFIER, s_.substr(pos_, idlen)};
      pos_ += idlen;
      for (const Keyword* k : keywordsoflength(t.text.size()))
        if (k->text[0] == t.text[0] && t.text == k->text) {
          t.kind = k->tok;
          if (t.kind == K_DIVIDER) {
            dividerstate_ = true;
            trace_.text("DEBUG: state = SAIFDIVIDERCHAR\n");
          }
          return;
        }
      trace_.line("DEBUG: identifier rule saifParsertext = ", t.text);
      return;
    }
    // Starts no token: echoed.
    trace_.ch(c);
    ++pos_;
  }
  t = Token{T_END, std::string_view()};
}

void SaifParser::syntax_error(std::initializer_list<Tok> expected) {
  const Token& t = peek();
  std::string message = "syntax error, unexpected ";
  message += toknames[t.kind];
  // As many expected names as the message has room for, else none.
  if (expected.size() <= 4) {
    std::vector<Tok> sorted(expected);
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); ++i) {
      message += i == 0 ? ", expecting " : " or ";
      message += toknames[sorted[i]];
    }
  }
  trace_.flush();
  fflush(stdout);
  printf("\n");
  print_one_attr(0, COLOUR_ERROR);
  printf("%s, Token: %s \nLine: %d\n", message.c_str(), std::string(t.text).c_str(), line_);
  print_one_attr(0, COLOUR_RESET);
  // The parser's own line has no ERROR word: the reader's syntax-error line says it again, so
  // that the failing load answers why.
  syntaxerror(uint64_t(line_), message.substr(strlen("syntax error, ")) + ", Token: " + std::string(t.text));
  throw Failed{};
}

void SaifParser::refuse(const std::string& message) {
  trace_.flush();
  print_error("%s", message.c_str());
  throw Failed{};
}

int SaifParser::parse() {
  try {
    want(T_LPAR);
    want(K_SAIFILE);
    header();
    // One or more instances.
    bool first = true;
    do {
      instance(first);
      first = false;
    } while (peek().kind == T_LPAR);
    if (peek().kind != T_RPAR) syntax_error({T_LPAR, T_RPAR});
    take();
    if (peek().kind != T_END) syntax_error({T_END});
  } catch (const Failed&) {
    return 1;
  }
  return 0;
}

void SaifParser::string_entry(Tok keyword, const char* debug) {
  want(T_LPAR);
  want(keyword);
  const std::string_view s = want_string();
  want(T_RPAR);
  if (debug) trace_.line(debug, s);
}

void SaifParser::header() {
  string_entry(K_SAIFVERSION, "DEBUG: SAIF version = ");
  string_entry(K_DIRECTION, "DEBUG: SAIF direction = ");
  want(T_LPAR);
  want(K_DESIGN);
  if (peek().kind == T_STRING) {
    const std::string_view s = want_string();
    want(T_RPAR);
    trace_.line("DEBUG: SAIF design = ", s);
  } else {
    if (peek().kind != T_RPAR) syntax_error({T_RPAR, T_STRING});
    take();
    trace_.text("DEBUG: empty SAIF design.\n");
  }
  string_entry(K_DATE, "DEBUG: SAIF date string = ");
  string_entry(K_VENDOR, "DEBUG: VENDOR string = ");
  string_entry(K_PROGRAM_NAME, nullptr);
  string_entry(K_PROGRAM_VERSION, nullptr);
  // (DIVIDER c)
  want(T_LPAR);
  want(K_DIVIDER);
  const Token c = want(T_CHAR);
  trace_.text("CHAR = ");
  trace_.ch(char(c.value));
  trace_.ch('\n');
  want(T_RPAR);
  saifhierarchydivider = char(c.value);
  trace_.text("DEBUG: HIERARCHY DIVIDER = ");
  trace_.ch(saifhierarchydivider);
  trace_.ch('\n');
  // (TIMESCALE n unit): n is 1, 10 or 100 of the unit.
  want(T_LPAR);
  want(K_TIMESCALE);
  const uint64_t multiplier = want_ulong();
  const Tok unit = peek().kind;
  static const char* const unitnames[] = {"s", "ms", "us", "ns", "ps", "fs"};
  if (unit < U_S || unit > U_FS) syntax_error({U_S, U_MS, U_US, U_NS, U_PS, U_FS});
  take();
  trace_.text("DEBUG: TIMESCALE = ");
  trace_.text(unitnames[unit - U_S]);
  trace_.ch('\n');
  if (multiplier != 1 && multiplier != 10 && multiplier != 100)
    refuse(formatted_text("ERROR: SAIF TIMESCALE %lu %s not supported (1, 10 or 100 of a unit).\n",
                          (unsigned long)multiplier, unitnames[unit - U_S]));
  currentsaiftimescale = -3 * int(unit - U_S) + (multiplier == 100 ? 2 : multiplier == 10 ? 1 : 0);
  want(T_RPAR);
  // (DURATION d)
  want(T_LPAR);
  want(K_DURATION);
  const uint64_t d = want_ulong();
  want(T_RPAR);
  trace_.text("DEBUG: DURATION = ");
  trace_.num(d);
  trace_.ch('\n');
  const double ns = double(d) * std::pow(10.0, currentsaiftimescale + 9);
  trace_.text("DEBUG: Original saif duration is ");
  trace_.num(d);
  trace_.text("\nDEBUG: Saif timescale unit is ");
  trace_.num(currentsaiftimescale);
  trace_.ch('\n');
  // Probabilities and toggle rates divide by the duration: a file whose duration is not a
  // whole nanosecond or more is refused before anything is stored.
  if (!(ns >= 1.0) || ns >= 1.8e19)
    refuse(formatted_text("ERROR: SAIF DURATION %lu is not a duration of 1 ns or more: file NOT read.\n",
                          (unsigned long)d));
  totalsaifsimulationduration = uint64_t(ns);
  duration_ = d;
  trace_.text("DEBUG: Total simulation duration is ");
  trace_.num(totalsaifsimulationduration);
  trace_.ch('\n');
}

void SaifParser::instance(bool first) {
  want(T_LPAR);
  want(K_INSTANCE);
  store_instancename(want_string());
  const std::string_view path = want_identifier();
  trace_.line("DEBUG: PATH = ", path);
  path_.assign(path);
  prefixvalid_ = false;
  if (initialinstance_) {
    toplevel_ = path_;
    trace_.line("DEBUG: stored saiftoplevelmodule = ", toplevel_);
    initialinstance_ = false;
  }
  look_ahead();
  bool list = false;
  if (peek().kind == T_LPAR) {
    take();
    const Tok kind = peek().kind;
    if (kind != K_NET && kind != K_PORT) syntax_error({K_NET, K_PORT});
    take();
    entries(kind == K_PORT);
    list = true;
  }
  // One list at most: a second one is a syntax error.
  if (peek().kind != T_RPAR) {
    if (list) syntax_error({T_RPAR});
    syntax_error({T_LPAR, T_RPAR});
  }
  take();
  if (first) store_instancename(instancename_);
}

void SaifParser::entries(bool isport) {
  // One or more entries, then the list's ')'.
  do {
    want(T_LPAR);
    const std::string_view name = want_identifier();
    trace_.line(isport ? "DEBUG portname = " : "DEBUG netname = ", name);
    entryname_.assign(name);
    trace_.line("DEBUG: stored saifcurrentpinornetname = ", entryname_);
    isport_ = isport;
    do attribute();
    while (peek().kind == T_LPAR);
    if (peek().kind != T_RPAR) syntax_error({T_LPAR, T_RPAR});
    take();
    store_entry();
  } while (peek().kind == T_LPAR);
  if (peek().kind != T_RPAR) syntax_error({T_LPAR, T_RPAR});
  take();
}

void SaifParser::attribute() {
  want(T_LPAR);
  if (quick_attribute()) return;
  const Tok kind = peek().kind;
  if (kind < K_T0 || kind > K_IK) syntax_error({K_T0, K_T1, K_TX, K_TZ, K_TB, K_TG, K_TC, K_IG, K_IK});
  take();
  const uint64_t v = want_ulong();
  want(T_RPAR);
  if (aheadstage_) advance_look_ahead();
  int code = 0;
  bool timing = true;
  switch (kind) {
    case K_T0: T0_ = v; code = 0; break;
    case K_T1: T1_ = v; code = 1; break;
    case K_TX: TX_ = v; code = 2; break;
    case K_TZ: TZ_ = v; code = 3; break;
    case K_TB: TB_ = v; code = 4; break;
    case K_TC: TC_ = v; code = 0; timing = false; break;
    case K_TG: TG_ = v; code = 1; timing = false; break;
    case K_IG: IG_ = v; code = 2; timing = false; break;
    default: IK_ = v; code = 3; timing = false; break;
  }
  trace_.text(timing ? "DEBUG: timing attribute = " : "DEBUG: toggle attribute = ");
  trace_.num(code);
  trace_.text(timing ? "\nDEBUG: timing attribute value = " : "\nDEBUG: toggle attribute value = ");
  trace_.num(v);
  trace_.ch('\n');
}

// An attribute as writers put it, "T0 4810000)" after its '(': read and traced at once, as its
// tokens one by one would be. Any other form (more spacing, a line end, leading zeros, a number
// that may not fit, a syntax error) is left to the tokens.
bool SaifParser::quick_attribute() {
  if (havepeek_ || dividerstate_) return false;
  const char* const p = s_.data() + pos_;
  const char* const end = s_.data() + s_.size();
  if (end - p < 5 || p[2] != ' ') return false;
  uint64_t* counter = nullptr;
  char code = '0';
  bool timing = true;
  if (p[0] == 'T') {
    switch (p[1]) {
      case '0': counter = &T0_; code = '0'; break;
      case '1': counter = &T1_; code = '1'; break;
      case 'X': counter = &TX_; code = '2'; break;
      case 'Z': counter = &TZ_; code = '3'; break;
      case 'B': counter = &TB_; code = '4'; break;
      case 'C': counter = &TC_; code = '0'; timing = false; break;
      case 'G': counter = &TG_; code = '1'; timing = false; break;
      default: return false;
    }
  } else if (p[0] == 'I' && (p[1] == 'G' || p[1] == 'K')) {
    counter = p[1] == 'G' ? &IG_ : &IK_;
    code = p[1] == 'G' ? '2' : '3';
    timing = false;
  } else {
    return false;
  }
  const char* const digits = p + 3;
  const char* q = digits;
  uint64_t v = 0;
  while (q < end && digit(uint8_t(*q))) v = v * 10 + uint64_t(*q++ - '0');
  const size_t n = size_t(q - digits);
  // Up to 19 digits always fit; the value is printed as its text when that has no leading zero.
  if (n == 0 || n > 19 || q == end || *q != ')' || (n > 1 && *digits == '0')) return false;
  *counter = v;
  pos_ = size_t(q + 1 - s_.data());
  const std::string_view text(digits, n);
  char* o = trace_.room(160 + 3 * n);
  o = Trace::put(o, " DEBUG: [0-9]* ulong rule saifParsertext = ");
  o = Trace::put(o, text);
  o = Trace::put(o, "\nUNSIGNED LONG = ");
  o = Trace::put(o, text);
  o = Trace::put(o, timing ? std::string_view("\nDEBUG: timing attribute = ") : std::string_view("\nDEBUG: toggle attribute = "));
  *o++ = code;
  o = Trace::put(o, timing ? std::string_view("\nDEBUG: timing attribute value = ")
                           : std::string_view("\nDEBUG: toggle attribute value = "));
  o = Trace::put(o, text);
  *o++ = '\n';
  trace_.commit(o);
  if (aheadstage_) advance_look_ahead();
  return true;
}

// A component pin's name is its component's name, a slash and the library pin's name: the
// entries of one instance then cost one look-up of the component instead of one gatepin look-up
// each, whose table is far larger than the caches. The gatepin records of all the component's
// pins are found at once, when the component is: their cache misses overlap instead of
// following one another, one per entry. Anything else takes the gatepin look-up.
bool SaifParser::find_component_pin(const DesignStep& d, hashref& g, const GatepinRec*& rec) {
  if (!globalcrossreferencing || !d.components.built()) return false;
  const size_t slash = key_.rfind('/');
  if (slash == std::string::npos || slash == 0) return false;
  const std::string_view component(key_.data(), slash);
  if (!componentvalid_ || component != componentkey_) {
    componentkey_.assign(component);
    componentvalid_ = d.components.find(componentkey_, component_);
    componentcell_ = nullptr;
    componentpins_.clear();
    if (componentvalid_) {
      const ComponentRec& c = d.components[component_];
      componentcell_ = c.libcell.none() ? nullptr : get_libcell(c.libcell.bucket, c.libcell.slot);
      if (componentcell_)
        for (size_t j = 0; j < componentcell_->pins.size(); ++j) {
          const hashref pin = c.pingatepin(int(j));
          const GatepinRec* r = d.gatepins.find_record(pin);
          componentpins_.emplace_back(pin, r);
          // Read again when the entry is stored: their misses overlap here instead.
          if (r) __builtin_prefetch(r);
        }
    }
  }
  if (!componentvalid_ || !componentcell_) return false;
  const std::string_view pin(key_.data() + slash + 1, key_.size() - slash - 1);
  for (size_t j = 0; j < componentcell_->pins.size(); ++j)
    if (componentcell_->pins[j].name == pin) {
      g = componentpins_[j].first;
      rec = componentpins_[j].second;
      return rec != nullptr;
    }
  return false;
}

// The file's top path stands for the netlist's top module: only as the leading part of a path,
// ending at a divider.
void SaifParser::top_and_divider(std::string& working) const {
  const DesignStep& d = design[size_t(step_)];
  if (d.modules.valid(d.topmodule) && working.compare(0, toplevel_.size(), toplevel_) == 0 &&
      working.size() > toplevel_.size() &&
      (working[toplevel_.size()] == saifhierarchydivider || working[toplevel_.size()] == '/'))
    working.replace(0, toplevel_.size(), d.modules.name(d.topmodule));
  if (saifhierarchydivider != '/') replace_char(working, saifhierarchydivider, '/');
}

// The part of a path below its module, written as the netlist's names are.
void SaifParser::transformed_rest(std::string& rest) {
  if (rest.size() > 1 && rest[1] == '\\') {
    replace_substring(rest, "\\[", "[", 0, scratch_);
    replace_substring(rest, "\\]", "]", 0, scratch_);
  } else {
    filter_char(rest, '\\');
    convert_busexpansion(rest);
  }
}

// The component an instance's entries will name, found as store_entry finds it for a pin
// without a slash: its bucket's loads are started now and carried on while the first entry is
// parsed, instead of being waited for one after the other when the entry is stored. Nothing
// is kept: the entries look everything up themselves.
void SaifParser::look_ahead() {
  aheadstage_ = 0;
  const DesignStep& d = design[size_t(step_)];
  if (!globalcrossreferencing || !d.components.built()) return;
  aheadkey_ = path_;
  aheadkey_ += "/x";
  top_and_divider(aheadkey_);
  const size_t pathend = aheadkey_.size() - 2;
  uint64_t cut = 0;
  hashref module;
  if (cachedvalid_ && pathend == cachedpath_.size() && aheadkey_.compare(0, pathend, cachedpath_) == 0) {
    if (cachedfound_ != 1) return;
    cut = cachedcut_;
    module = cachedmodule_;
  } else {
    MessageHold quiet;
    const int found = get_gatepin_module_by_hierarchyname_using_hierarchymodulehash(aheadkey_, cut, module);
    // What the instance's entries will look up, unless the divider turned the stand-in name.
    if (saifhierarchydivider != 'x') {
      cachedvalid_ = true;
      cachedpath_.assign(aheadkey_, 0, pathend);
      cachedcut_ = cut;
      cachedmodule_ = module;
      cachedfound_ = found;
    }
    if (found != 1) return;
  }
  if (!d.modules.valid(module) || cut > aheadkey_.size()) return;
  aheadrest_.assign(aheadkey_, size_t(cut), std::string::npos);
  transformed_rest(aheadrest_);
  aheadkey_.assign(d.modules.name(module));
  aheadkey_ += aheadrest_;
  const size_t slash = aheadkey_.rfind('/');
  if (slash == std::string::npos || slash == 0) return;
  aheadkey_.resize(slash);
  aheadbucket_ = hashstring(aheadkey_, d.components.bucketcount());
  d.components.prefetch_place(aheadbucket_);
  aheadstage_ = 1;
}

void SaifParser::advance_look_ahead() {
  const DesignStep& d = design[size_t(step_)];
  switch (aheadstage_++) {
    case 1: d.components.prefetch_bucket(aheadbucket_); return;
    case 2: d.components.prefetch_record(aheadkey_, aheadbucket_); return;
    case 3: {
      // The component's pins: what their gatepins' look-ups will wait on comes next.
      aheadpins_.clear();
      aheadpower_ = nullptr;
      hashref c;
      if (d.components.find(aheadkey_, c)) {
        const PowerStep* p = powertables[size_t(step_)].get();
        if (p && p->components.exists() && c.bucket < p->components.bucketcount() &&
            c.slot < p->components.depth(c.bucket)) {
          aheadpower_ = &p->components[c];
          __builtin_prefetch(aheadpower_);
        }
        const ComponentRec& rec = d.components[c];
        const libcell_record* cell = rec.libcell.none() ? nullptr : get_libcell(rec.libcell.bucket, rec.libcell.slot);
        if (cell)
          for (size_t j = 0; j < cell->pins.size(); ++j) {
            aheadpins_.push_back(rec.pingatepin(int(j)));
            d.gatepins.prefetch_place(aheadpins_.back().bucket);
          }
      }
      if (aheadpins_.empty()) aheadstage_ = 0;
      return;
    }
    case 4: {
      for (hashref pin : aheadpins_) d.gatepins.prefetch_bucket(pin.bucket);
      const PowerStep* p = powertables[size_t(step_)].get();
      if (aheadpower_ && p && aheadpower_->firstpin < p->pins.size()) __builtin_prefetch(&p->pins[aheadpower_->firstpin]);
      return;
    }
    default:
      for (hashref pin : aheadpins_) d.gatepins.prefetch_slot(pin);
      aheadstage_ = 0;
      return;
  }
}

// A name that the path's transformations leave as it is and that cannot end a path: its entries
// share their instance's transformed path and key up to the name.
bool SaifParser::plain_name(std::string_view name) const {
  for (const char c : name)
    if (c == '/' || c == '\\' || c == '[' || c == ']' || c == saifhierarchydivider) return false;
  return !name.empty();
}

// Maps the entry just read to a component pin of the step and annotates it.
void SaifParser::store_entry() {
  // Times beyond the duration would make probabilities above 1, and the tables hold toggle
  // counts in 32 bits: either is refused rather than stored bent.
  if (T0_ > duration_ || T1_ > duration_ - T0_ || TX_ > duration_ - T0_ - T1_)
    refuse(formatted_text("ERROR: SAIF %s: T0 + T1 + TX beyond DURATION %lu at Line %d.\n", entryname_.c_str(),
                          (unsigned long)duration_, line_));
  if (TC_ > 2147483647 || TG_ > 2147483647)
    refuse(formatted_text("ERROR: SAIF %s: toggle count %lu beyond 2147483647 at Line %d.\n", entryname_.c_str(),
                          (unsigned long)std::max(TC_, TG_), line_));
  const DesignStep& d = design[size_t(step_)];
  const bool plain = plain_name(entryname_);
  hashref module;
  int found = 0;
  if (plain && prefixvalid_) {
    working_.assign(workingprefix_);
    working_ += entryname_;
    found = prefixfound_;
    module = prefixmodule_;
    if (found == 1) {
      key_.assign(keyprefix_);
      key_ += entryname_;
    }
  } else {
    working_ = path_;
    working_ += '/';
    working_ += entryname_;
    top_and_divider(working_);
    uint64_t cut = 0;
    // The entries of one instance share its module: the look-up cuts the name from the right, and
    // a pin name without a slash (nor a divider, which becomes one) leaves only cuts inside the path.
    const size_t pathend = working_.size() - entryname_.size() - 1;
    const bool nocut = entryname_.find_first_of(std::string{'/', saifhierarchydivider}) == std::string::npos;
    if (cachedvalid_ && nocut && pathend == cachedpath_.size() &&
        working_.compare(0, pathend, cachedpath_) == 0) {
      cut = cachedcut_;
      module = cachedmodule_;
      found = cachedfound_;
    } else {
      MessageHold quiet;  // the look-up's own not-found line: the warning below says it
      found = get_gatepin_module_by_hierarchyname_using_hierarchymodulehash(working_, cut, module);
      cachedvalid_ = nocut;
      cachedpath_.assign(working_, 0, pathend);
      cachedcut_ = cut;
      cachedmodule_ = module;
      cachedfound_ = found;
    }
    if (found == 1) {
      rest_.assign(working_, size_t(cut), std::string::npos);
      transformed_rest(rest_);
      key_.assign(d.modules.name(module));
      key_ += rest_;
    }
    const size_t n = entryname_.size();
    const auto ends_with_name = [&](const std::string& s) {
      return s.size() > n && s.compare(s.size() - n, n, entryname_) == 0;
    };
    prefixvalid_ = plain && ends_with_name(working_) && (found != 1 || ends_with_name(key_));
    if (prefixvalid_) {
      workingprefix_.assign(working_, 0, working_.size() - n);
      prefixfound_ = found;
      prefixmodule_ = module;
      if (found == 1) keyprefix_.assign(key_, 0, key_.size() - n);
    }
  }
  if (found != 1) {
    trace_.flush();
    print_warning("WARNING: SAIF gatepin %s path is NOT found in netlist. Its timing attributes will NOT be "
                  "annotated!\n",
                  working_.c_str());
    return;
  }
  const auto& modulename = d.modules.name(module);
  {
    char* o = trace_.room(64 + working_.size() + modulename.size());
    o = Trace::put(o, "DEBUG: SAIF gatepin ");
    o = Trace::put(o, working_);
    o = Trace::put(o, ", corresponding Module ");
    o = Trace::put(o, modulename);
    o = Trace::put(o, ".\n");
    trace_.commit(o);
  }
  hashref g;
  const GatepinRec* rec = nullptr;
  if (!find_component_pin(d, g, rec) && (!d.gatepins.built() || !d.gatepins.find(key_, g))) {
    trace_.flush();
    print_warning("WARNING: SAIF gatepin %s is NOT found in netlist. Its timing attributes will NOT be annotated!\n",
                  working_.c_str());
    return;
  }
  // The entry's trace, written as the console's divider lines and DEBUG lines are.
  static const char divider[] = "--------------------------------------\n";
  char* o = trace_.room(1024 + 2 * key_.size() + path_.size() + instancename_.size() + entryname_.size());
  *o++ = '\n';
  o = Trace::put(o, divider);
  o = Trace::put(o, "DEBUG: saifcurrentgatepin = ");
  o = Trace::put(o, key_);
  o = Trace::put(o, "\nDEBUG: saifcurrentpath = ");
  o = Trace::put(o, path_);
  o = Trace::put(o, "\nDEBUG: saifcurrentinstancename = ");
  o = Trace::put(o, instancename_);
  o = Trace::put(o, "\nDEBUG  gatepin = ");
  o = Trace::put(o, key_);
  o = Trace::put(o, " (");
  o = Trace::put(o, uint64_t(g.bucket));
  o = Trace::put(o, ", ");
  o = std::to_chars(o, o + 11, g.slot).ptr;
  o = Trace::put(o, ")\nDEBUG: saifisport = ");
  *o++ = isport_ ? '1' : '0';
  o = Trace::put(o, ", saifcurrentpinornetname = ");
  o = Trace::put(o, entryname_);
  o = Trace::put(o, "\nDEBUG: Timing Attribute Information:DEBUG: saifT0count = ");
  o = Trace::put(o, T0_);
  o = Trace::put(o, ", saifT1count = ");
  o = Trace::put(o, T1_);
  o = Trace::put(o, "\nDEBUG: saifTXcount = ");
  o = Trace::put(o, TX_);
  o = Trace::put(o, ", saifTZcount = ");
  o = Trace::put(o, TZ_);
  o = Trace::put(o, ", saifTBcount = ");
  o = Trace::put(o, TB_);
  o = Trace::put(o, "\nDEBUG: Toggle Attribute Information:DEBUG: saifTCcount = ");
  o = Trace::put(o, TC_);
  o = Trace::put(o, ", saifTGcount = ");
  o = Trace::put(o, TG_);
  o = Trace::put(o, "\nDEBUG: saifIGcount = ");
  o = Trace::put(o, IG_);
  o = Trace::put(o, ", saifTK = ");
  o = Trace::put(o, IK_);
  *o++ = '\n';
  o = Trace::put(o, divider);
  trace_.commit(o);
  // A pin that is not a component pin is refused with a message, which comes after the trace.
  if (!((rec ? *rec : d.gatepins[g]).kind & GATEPIN_COMPONENT)) trace_.flush();
  insert_gatepin_saifinfo(g, double(TC_), double(TG_), step_, double(T0_), double(T1_), double(TX_));
}

}  // namespace

int read_saif_text(std::string_view text, int step) {
  SaifParser parser(text, step);
  return parser.parse();
}

int load_saif_file(const std::string& path, int step) {
  printf("Parsing SAIF file: %s \n", path.c_str());
  MappedFile file;
  if (!file.open(path)) {
    print_error("ERROR: Unable to Open File %s.\n", path.c_str());
    return -1;
  }
  const int result = read_saif_text(file.text(), step);
  printf("SAIF In Complete.\n");
  return result;
}

int insert_gatepin_saifinfo(hashref gatepin, double TC, double TG, int step, double T0, double T1, double TX) {
  const DesignStep& d = design[size_t(step)];
  const auto& name = d.gatepins.name(gatepin);
  hashref component, libcell;
  int libpin = -1;
  const GatepinRec& rec = d.gatepins[gatepin];
  if (globalcrossreferencing && (rec.kind & GATEPIN_COMPONENT) && d.components.valid(rec.owner)) {
    // The cross references give the owner and pin without a look-up by name.
    component = rec.owner;
    libpin = rec.pinindex;
  } else {
    if (get_component_from_gatepin(gatepin, component, step) != 1) {
      print_error("ERROR: Component NOT Found For Gatepin %s!\n", name.c_str());
      return -1;
    }
    libpin = get_gatepin_libindices(gatepin, libcell, step);
  }
  int count = 0;
  PowerStep& p = ensure_powerdatastructures(step);
  powercomponenthash_pin_record* pins = component_power_pins(p, component, &count);
  if (libpin < 0 || !pins || libpin >= count) {
    print_warning("ERROR: Cannot Find Component Gatepin %s!\n", name.c_str());
    return -1;
  }
  powercomponenthash_pin_record& pin = pins[libpin];
  set_pin_activity(p, pin, T0, T1, TX, TC > 2147483647.0 ? 2147483647 : int(TC),
                   TG > 2147483647.0 ? 2147483647 : int(TG));
  double t0 = 0.0, t1 = 0.0;
  share_unknown_time(T0, T1, TX, t0, t1);
  // The same power of ten for every pin of a file.
  thread_local int scale = INT_MIN;
  thread_local double factor = 0.0;
  if (scale != currentsaiftimescale) {
    scale = currentsaiftimescale;
    factor = std::pow(10.0, -9 - currentsaiftimescale);
  }
  const double duration = factor * double(totalsaifsimulationduration);
  pin.p1 = duration > 0.0 ? t1 / duration : 0.0;
  pin.p0 = duration > 0.0 ? t0 / duration : 0.0;
  pin.state = PINSTATE_SAIF;
  return 1;
}

int dump_saif_information(int step) {
  if (!power_tables_exist(step)) {
    print_error("ERROR: Power Data Structures have not been intialized!\n");
    return -1;
  }
  const PowerStep& p = *powertables[size_t(step)];
  const DesignStep& d = design[size_t(step)];
  printf("Dumping SAIF information:\n");
  d.components.for_each([&](hashref r, const auto& sl) {
    const hashref cell = sl.rec.libcell;
    if (cell.none() || !library.libhash.valid(cell)) return;
    const auto& libpins = library.libhash[cell].pins;
    int count = 0;
    const powercomponenthash_pin_record* pins = find_component_power_pins(p, r, &count);
    for (size_t j = 0; j < libpins.size(); ++j) {
      if (libpins[j].direction != LIBPIN_INPUT && libpins[j].direction != LIBPIN_OUTPUT) continue;
      const std::string name = sl.name + "/" + libpins[j].name;
      gatepinsaifinfo_record activity;
      const gatepinsaifinfo_record* a = pins && int(j) < count && pin_activity(p, pins[j], activity) ? &activity : nullptr;
      if (!a) {
        print_warning("WARNING: Gatepin %s NOT annotated by SAIF!\n", name.c_str());
        continue;
      }
      printf("\tGatepin: %s\n", name.c_str());
      printf("\t\tLogical one duration: %lf\n\t\tLogical zero duration: %lf\n\t\tUknown state duration: %lf\n", a->T1,
             a->T0, a->TX);
      printf("\t\tTransitions toggle count: %d\n\t\tTotal glitches: %d\n", a->TC, a->glitches);
      printf("\t\tLogical one probability: %lf\n\t\tLogical zero probability: %lf\n", pins[j].p1, pins[j].p0);
    }
  });
  return 1;
}
