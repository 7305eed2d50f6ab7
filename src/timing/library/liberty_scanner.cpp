#include "timing/library/liberty_scanner.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct keyword_entry {
  const char* text;
  int kind;
  char form;  // 'N' bare only, 'B' bare or quoted, 'Q' quoted only
};

const keyword_entry keywordtable[] = {
#include "timing/library/liberty_keywords.inc"
};

const char* const kindnames[] = {
    "TMINUS", "TEXCLAM", "TAND", "TLOG_AND", "B_DOUBLE", "S_DOUBLE", "STRING", "READABLE_STRING", "GENERIC_STRING",
    "TCOLON", "TSCOLON", "TLPAREN", "TRPAREN", "TLBRACE", "TRBRACE", "SQR_TLBRACE", "SQR_TRBRACE", "TQUOTES",
    "TCOMMA", "TBSLASH", "TSTAR", "TPLUS", "TOR", "TXOR", "TLOG_OR", "TEQUAL", "token too long",
#define X(k) #k,
#include "timing/library/liberty_token_kinds.inc"
#undef X
};

// Keywords after which the value may hold free text or a Boolean expression.
const char* const readablewords[] = {"library", "date", "comment", "fpga_technology", "revision", "bus_naming_style",
                                     "define", "define_cell_area", "define_group", "statetable", "table", "clocked_on",
                                     "clocked_on_also", "related_inputs", "related_outputs", "next_state", "function",
                                     "input_map", "power_down_function", "state_function", "three_state", "when",
                                     "vector", "sdf_cond", "preset", "clear", "data_in", "enable", "related_bias_pin"};
// Keywords read as identifiers while a free-text value is expected.
const char* const notreadablekeywords[] = {"min_pulse_width", "input_ccb", "output_ccb", "preset", "clear"};

struct keyword_info {
  int kind;
  bool toreadable;
  bool inreadable;  // still a keyword in READABLE_ACTIVE
};

// The keywords of one form, found by their text. Open addressing over a table four times the
// keywords' count; a word is hashed from its length and its first and last eight characters,
// two loads, where a general string hash would read it byte by byte (the reader looks up most
// of a file's words).
class keyword_set {
 public:
  void reserve(size_t n) {
    size_t size = 16;
    while (size < 4 * n) size *= 2;
    slots_.assign(size, slot{});
    mask_ = size - 1;
  }
  // The first entry of a text stays, as in a map's emplace.
  void insert(std::string_view w, const keyword_info& info) {
    for (size_t i = hash(w) & mask_;; i = (i + 1) & mask_) {
      slot& s = slots_[i];
      if (!s.text) {
        s = slot{w.data(), w.size(), info};
        return;
      }
      if (s.length == w.size() && std::memcmp(s.text, w.data(), w.size()) == 0) return;
    }
  }
  const keyword_info* find(std::string_view w) const {
    for (size_t i = hash(w) & mask_;; i = (i + 1) & mask_) {
      const slot& s = slots_[i];
      if (!s.text) return nullptr;
      if (s.length == w.size() && std::memcmp(s.text, w.data(), w.size()) == 0) return &s.info;
    }
  }

 private:
  struct slot {
    const char* text = nullptr;
    size_t length = 0;
    keyword_info info{};
  };
  static size_t hash(std::string_view w) {
    uint64_t first = 0, last = 0;
    if (w.size() >= 8) {
      std::memcpy(&first, w.data(), 8);
      std::memcpy(&last, w.data() + w.size() - 8, 8);
    } else {
      std::memcpy(&first, w.data(), w.size());
    }
    uint64_t h = (first * 0x9E3779B97F4A7C15u) ^ (last * 0xC2B2AE3D27D4EB4Fu) ^ w.size();
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    return size_t(h ^ (h >> 32));
  }
  std::vector<slot> slots_;
  size_t mask_ = 0;
};

struct keyword_maps {
  keyword_set bare;
  keyword_set quoted;  // keyed by the text inside the quotes
  // Lengths of the bare keywords by first character: most words (numbers, names) are
  // ruled out without hashing them.
  uint64_t lengths[256] = {};
  bool may_be_keyword(std::string_view w) const {
    return w.size() < 64 && (lengths[static_cast<unsigned char>(w[0])] >> w.size() & 1u);
  }
  keyword_maps() {
    bare.reserve(std::size(keywordtable));
    quoted.reserve(std::size(keywordtable));
    for (const auto& k : keywordtable) {
      const size_t len = std::strlen(k.text);
      if (len < 64) lengths[static_cast<unsigned char>(k.text[0])] |= uint64_t(1) << len;
      keyword_info info{k.kind, false, true};
      for (const char* w : readablewords)
        if (std::string_view(w) == k.text) info.toreadable = true;
      for (const char* w : notreadablekeywords)
        if (std::string_view(w) == k.text) info.inreadable = false;
      if (k.form != 'Q') bare.insert(std::string_view(k.text, len), info);
      if (k.form != 'N') quoted.insert(std::string_view(k.text, len), info);
    }
  }
};

const keyword_maps& keywords() {
  static const keyword_maps maps;
  return maps;
}

// Letters, digits and _ # % . ! & -
// What a character of a number list is to take_numbers.
enum list_class : unsigned char { LIST_OTHER = 0, LIST_SEPARATOR, LIST_NEWLINE, LIST_BACKSLASH, LIST_QUOTE, LIST_DIGIT };

struct char_classes {
  bool id[256] = {};
  unsigned char inlist[256] = {};
  bool readable[256] = {};  // inside a quoted READABLE_STRING
  bool digit[256] = {};
  char_classes() {
    for (int c = 0; c < 256; ++c) {
      id[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' ||
              c == '%' || c == '.' || c == '!' || c == '&' || c == '-';
      digit[c] = c >= '0' && c <= '9';
      inlist[c] = digit[c] ? LIST_DIGIT
                  : c == ' ' || c == '\t' || c == '\r' || c == ',' ? LIST_SEPARATOR
                  : c == '\n'                                     ? LIST_NEWLINE
                  : c == '\\'                                     ? LIST_BACKSLASH
                  : c == '"'                                      ? LIST_QUOTE
                                                                  : LIST_OTHER;
      bool printable = c >= 0x20 && c < 0x7f;
      readable[c] = c == '\t' || c == '\n' || c == '\r' || c == 0x80 || c == 0x99 || c == 0xE2 ||
                    (printable && c != '"' && c != ';' && c != '<' && c != '>' && c != '?' && c != '@' &&
                     c != '`' && c != '{' && c != '}');
    }
  }
};
const char_classes cc;

inline unsigned char uc(char c) { return static_cast<unsigned char>(c); }

}  // namespace

const char* liberty_token_name(int kind) {
  if (kind == LT_EOF) return "end of file";
  if (kind >= LT_FIRST && kind < LT_KIND_END) return kindnames[kind - LT_FIRST];
  static thread_local char buf[8];
  snprintf(buf, sizeof buf, "'%c'", kind > 32 && kind < 127 ? char(kind) : '?');
  return buf;
}

void LibertyScanner::reset(std::string_view buffer) {
  s_ = buffer.data();
  n_ = buffer.size();
  pos_ = 0;
  state_ = LIBSTATE_INITIAL;
  yylineno = 1;
  commenttype = 0;
}

void LibertyScanner::dump_YYSTATE() const {
  printf("YYSTATE = ");
  if (state_ == LIBSTATE_INITIAL) printf("INITIAL");
  if (state_ == LIBSTATE_READABLE_ACTIVE) printf("READABLE_ACTIVE");
  if (state_ == LIBSTATE_GENERIC_ACTIVE) printf("GENERIC_ACTIVE");
  printf("\n");
}

void LibertyScanner::count_lines(size_t start, size_t len) {
  const char* p = s_ + start;
  const char* const end = p + len;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
    ++yylineno;
    ++p;
  }
}

size_t LibertyScanner::bdouble_len(size_t i) const {
  const size_t b = i;
  if (i < n_ && s_[i] == '-') ++i;
  while (i < n_ && cc.digit[uc(s_[i])]) ++i;
  if (i < n_ && s_[i] == '.') ++i;
  while (i < n_ && cc.digit[uc(s_[i])]) ++i;
  if (i >= n_ || s_[i] != 'e') return 0;
  ++i;
  if (i >= n_ || (s_[i] != '+' && s_[i] != '-')) return 0;
  ++i;
  while (i < n_ && cc.digit[uc(s_[i])]) ++i;
  return i - b;
}

size_t LibertyScanner::sdouble_len(size_t i) const {
  const size_t b = i;
  if (i < n_ && s_[i] == '-') ++i;
  const size_t d = i;
  while (i < n_ && cc.digit[uc(s_[i])]) ++i;
  if (i == d) return 0;
  if (i < n_ && s_[i] == '.') {
    ++i;
    while (i < n_ && cc.digit[uc(s_[i])]) ++i;
  }
  return i - b;
}

size_t LibertyScanner::idrun_len(size_t i, bool withcolon) const {
  const size_t b = i;
  while (i < n_ && (cc.id[uc(s_[i])] || (withcolon && s_[i] == ':'))) ++i;
  return i - b;
}

// Length of a quoted text at i (quotes included) whose characters are all allowed, else 0.
size_t LibertyScanner::quoted_len(size_t i, bool generic) const {
  size_t j = i + 1;
  while (j < n_ && s_[j] != '"') {
    const unsigned char c = uc(s_[j]);
    if (!cc.readable[c] && !(generic && (c == ';' || c == '<' || c == '>'))) return 0;
    ++j;
  }
  return j < n_ ? j + 1 - i : 0;
}

liberty_tok LibertyScanner::make(int kind, size_t start, size_t len) {
  liberty_tok t;
  t.kind = kind;
  t.text = std::string_view(s_ + start, len);
  t.line = yylineno;
  if (len > LIBERTY_MAX_TOKEN) t.kind = LT_ERROR;
  // A token of one character is never a line break (blanks are skipped before a token).
  if (len > 1) count_lines(start, len);
  pos_ = start + len;
  return t;
}

namespace {

// A decimal of at most 15 significant digits with a power of ten within 22 of them is
// digits (exact as a double) times or over a power of ten (exact too): one rounding, so the
// nearest double, the value the general conversion gives. The tables' numbers are such; false
// for anything else, which the general conversion reads.
constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool short_decimal(const char* p, const char* end, double& out) {
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  uint64_t digits = 0;
  int significant = 0;  // digits after the leading zeros
  int scale = 0;        // the power of ten of the last digit
  const char* const first = p;
  for (; p < end && unsigned(*p - '0') < 10u; ++p) {
    if (digits != 0 || *p != '0') ++significant;
    digits = digits * 10 + unsigned(*p - '0');
    if (significant > 15) return false;
  }
  if (p == first) return false;
  if (p < end && *p == '.') {
    for (++p; p < end && unsigned(*p - '0') < 10u; ++p) {
      if (digits != 0 || *p != '0') ++significant;
      digits = digits * 10 + unsigned(*p - '0');
      if (significant > 15) return false;
      --scale;
    }
  }
  if (p < end && *p == 'e') {
    ++p;
    bool negexp = false;
    if (p < end && (*p == '+' || *p == '-')) negexp = *p++ == '-';
    const char* const e0 = p;
    int e = 0;
    for (; p < end && unsigned(*p - '0') < 10u; ++p) {
      e = e * 10 + (*p - '0');
      if (e > 400) return false;
    }
    if (p == e0) return false;
    scale += negexp ? -e : e;
  }
  if (p != end || scale < -22 || scale > 22) return false;
  double v = double(digits);
  v = scale < 0 ? v / powers[-scale] : v * powers[scale];
  out = negative ? -v : v;
  return true;
}

inline double decimal_value(const char* p, const char* end) {
  double v = 0.0;
  if (short_decimal(p, end, v)) return v;
  if (std::from_chars(p, end, v).ec != std::errc()) v = 0.0;
  return v;
}

}  // namespace

double liberty_tok::number() const {
  if (kind != LT_B_DOUBLE && kind != LT_S_DOUBLE) return 0.0;
  return decimal_value(text.data(), text.data() + text.size());
}

void LibertyScanner::keep_numbers() {
  forget_numbers();
  numbers_ = NUMBERS_KEPT;
  kept_text_ = s_;
  kept_size_ = n_;
}

void LibertyScanner::reuse_numbers() {
  // Only over the buffer the runs were found in.
  numbers_ = kept_text_ == s_ && kept_size_ == n_ && s_ != nullptr ? NUMBERS_REUSED : NUMBERS_READ;
  nextrun_ = 0;
}

void LibertyScanner::forget_numbers() {
  numbers_ = NUMBERS_READ;
  kept_text_ = nullptr;
  kept_size_ = 0;
  std::deque<number_run>().swap(runs_);
  std::vector<std::unique_ptr<double[]>>().swap(valueblocks_);
  blockused_ = VALUE_BLOCK;
  nextrun_ = 0;
}

size_t LibertyScanner::take_numbers(double* out, size_t cap, bool convert) {
  if (state_ != LIBSTATE_INITIAL) return 0;
  if (numbers_ == NUMBERS_REUSED) {
    // The runs are in the order of the text, as the calls are.
    while (nextrun_ < runs_.size() && runs_[nextrun_].from < pos_) ++nextrun_;
    if (nextrun_ < runs_.size() && runs_[nextrun_].from == pos_ && runs_[nextrun_].cap == cap) {
      const number_run& r = runs_[nextrun_++];
      if (convert) std::memcpy(out, r.values, r.count * sizeof(double));
      pos_ = r.to;
      yylineno += r.lines;
      return r.count;
    }
    return scan_numbers(out, cap, convert);
  }
  if (numbers_ == NUMBERS_KEPT && cap <= VALUE_BLOCK) {
    // A run's values stay together in one block.
    if (blockused_ + cap > VALUE_BLOCK) {
      valueblocks_.emplace_back(new double[VALUE_BLOCK]);
      blockused_ = 0;
    }
    double* values = valueblocks_.back().get() + blockused_;
    const size_t from = pos_;
    const int line = yylineno;
    const size_t count = scan_numbers(values, cap, true);
    blockused_ += count;
    runs_.push_back(number_run{from, pos_, values, uint32_t(cap), uint32_t(count), yylineno - line});
    if (convert) std::memcpy(out, values, count * sizeof(double));
    return count;
  }
  return scan_numbers(out, cap, convert);
}

size_t LibertyScanner::scan_numbers(double* out, size_t cap, bool convert) {
  size_t count = 0;
  const char* p = s_ + pos_;
  const char* const end = s_ + n_;
  while (p < end && count < cap) {
    const unsigned char kind = cc.inlist[uc(*p)];
    // Digits, and the blanks and commas between them, most of a list: tested before the jump
    // through the table of the rarer cases, which the changing kinds would keep missing.
    if (kind == LIST_SEPARATOR) {
      ++p;
      continue;
    }
    if (kind == LIST_DIGIT) {
      // The digits are gathered while they are passed (they wrap past 19, when they are not used).
      uint64_t digits = 0;
      const char* q = p;
      do digits = digits * 10 + unsigned(*q++ - '0');
      while (q < end && cc.digit[uc(*q)]);
      size_t fraction = 0, point = 0;
      if (q < end && *q == '.') {
        point = 1;
        const char* const f = ++q;
        while (q < end && cc.digit[uc(*q)]) digits = digits * 10 + unsigned(*q++ - '0');
        fraction = size_t(q - f);
      }
      // Followed by what continues a longer token, or too long for a number: next() decides.
      if ((q < end && (cc.id[uc(*q)] || *q == ':')) || q - p > 256) break;
      // Digits that a double holds exactly over an exact power of ten: one rounding, as in
      // short_decimal.
      if (convert)
        out[count] = size_t(q - p) - point <= 19 && digits <= (uint64_t(1) << 53) && fraction <= 22
                         ? double(digits) / powers[fraction]
                         : decimal_value(p, q);
      ++count;
      p = q;
      continue;
    }
    switch (kind) {
      case LIST_NEWLINE:
        ++p;
        ++yylineno;
        continue;
      case LIST_BACKSLASH:
        if (p + 1 < end && p[1] == '\n') {
          p += 2;
          ++yylineno;
          continue;
        }
        if (p + 2 < end && p[1] == '\r' && p[2] == '\n') {
          p += 3;
          ++yylineno;
          continue;
        }
        break;
      case LIST_QUOTE: {
        // A quoted word may be a keyword: next() decides.
        const char* j = p + 1;
        while (j < end && cc.id[uc(*j)]) ++j;
        if (j < end && *j == '"' && j > p + 1) break;
        ++p;
        continue;
      }
      default:
        break;
    }
    break;
  }
  pos_ = size_t(p - s_);
  return count;
}

bool LibertyScanner::skip_comment() {
  commenttype = s_[pos_ + 1] == '/' ? 1 : 0;
  pos_ += 2;
  while (pos_ < n_) {
    const char c = s_[pos_];
    if (c == '*' && pos_ + 1 < n_ && s_[pos_ + 1] == '/') {
      pos_ += 2;
      return true;
    }
    if (c == '\n' || (c == '\r' && pos_ + 1 < n_ && s_[pos_ + 1] == '\n')) {
      pos_ += c == '\n' ? 1 : 2;
      ++yylineno;
      if (commenttype == 1) return true;
      continue;
    }
    if (c == '"') {
      // A quoted text spanning lines is skipped whole: its line breaks do not end a line comment.
      size_t j = pos_ + 1;
      bool lb = false, ok = true;
      while (j < n_ && s_[j] != '"') {
        const char d = s_[j];
        if (d == '\n' || d == '\r') lb = true;
        if (d == '\t' || d == '$' || d == '/' || d == ';' || d == '<' || d == '>' || d == '?' || d == '@' ||
            d == '`' || d == '{' || d == '}' || d == '~') {
          ok = false;
          break;
        }
        ++j;
      }
      if (ok && lb && j < n_) {
        count_lines(pos_, j + 1 - pos_);
        pos_ = j + 1;
        continue;
      }
    }
    if (c == '\r') {
      putchar('\r');
      ++pos_;
      continue;
    }
    ++pos_;
    // the rest of a run of ordinary characters
    while (pos_ < n_ && s_[pos_] != '\n' && s_[pos_] != '\r' && s_[pos_] != '*' && s_[pos_] != '/' &&
           s_[pos_] != '"')
      ++pos_;
  }
  return false;
}

liberty_tok LibertyScanner::scan_generic() {
  while (pos_ < n_) {
    const size_t p = pos_;
    const char c = s_[p];
    if (c == ' ' || c == '\t') {
      ++pos_;
      continue;
    }
    const size_t run = idrun_len(p, true);
    if (c == ':' && run <= 1) return make(LT_TCOLON, p, 1);
    if (c == ';') {
      state_ = LIBSTATE_INITIAL;
      return make(LT_TSCOLON, p, 1);
    }
    size_t len = std::max(run, std::max(bdouble_len(p), sdouble_len(p)));
    if (len == 0 && c == '"') len = quoted_len(p, true);
    if (len > 0) {
      state_ = LIBSTATE_INITIAL;
      return make(LT_GENERIC_STRING, p, len);
    }
    if (c == '\n') ++yylineno;
    putchar(c);
    ++pos_;
  }
  liberty_tok t;
  t.line = yylineno;
  return t;
}

liberty_tok LibertyScanner::next() {
  if (state_ == LIBSTATE_GENERIC_ACTIVE) return scan_generic();
  const auto& kw = keywords();
  bool readable = state_ == LIBSTATE_READABLE_ACTIVE;
  while (pos_ < n_) {
    const size_t p = pos_;
    const char c = s_[p];
    switch (c) {
      case ' ':
      case '\t':
      case '\r':
        ++pos_;
        continue;
      case '\n':
        ++pos_;
        ++yylineno;
        continue;
      case '\\':
        if (p + 1 < n_ && s_[p + 1] == '\n') {
          pos_ += 2;
          ++yylineno;
          continue;
        }
        if (p + 2 < n_ && s_[p + 1] == '\r' && s_[p + 2] == '\n') {
          pos_ += 3;
          ++yylineno;
          continue;
        }
        return make(LT_TBSLASH, p, 1);
      case '/':
        if (p + 1 < n_ && (s_[p + 1] == '*' || s_[p + 1] == '/')) {
          // A comment always returns to INITIAL.
          state_ = LIBSTATE_INITIAL;
          readable = false;
          if (!skip_comment()) pos_ = n_;
          continue;
        }
        return make(uc(c), p, 1);
      case ':':
        if (readable && idrun_len(p, true) >= 2) return make(LT_READABLE_STRING, p, idrun_len(p, true));
        return make(LT_TCOLON, p, 1);
      case ';':
        state_ = LIBSTATE_INITIAL;
        return make(LT_TSCOLON, p, 1);
      case '(':
        return make(LT_TLPAREN, p, 1);
      case ')':
        state_ = LIBSTATE_INITIAL;
        return make(LT_TRPAREN, p, 1);
      case '{':
        return make(LT_TLBRACE, p, 1);
      case '}':
        state_ = LIBSTATE_INITIAL;
        return make(LT_TRBRACE, p, 1);
      case '[':
        return make(LT_SQR_TLBRACE, p, 1);
      case ']':
        return make(LT_SQR_TRBRACE, p, 1);
      case ',':
        return make(LT_TCOMMA, p, 1);
      case '*':
        return make(LT_TSTAR, p, 1);
      case '+':
        return make(LT_TPLUS, p, 1);
      case '^':
        return make(LT_TXOR, p, 1);
      case '|':
        if (p + 1 < n_ && s_[p + 1] == '|') return make(LT_TLOG_OR, p, 2);
        return make(LT_TOR, p, 1);
      case '=':
        if (p + 1 < n_ && s_[p + 1] == '=') return make(LT_TEQUAL, p, 2);
        return make(uc(c), p, 1);
      case '"': {
        // A quoted keyword first; then, while free text is expected, a whole quoted text.
        size_t j = p + 1;
        while (j < n_ && cc.id[uc(s_[j])]) ++j;
        if (j < n_ && s_[j] == '"' && j > p + 1) {
          const keyword_info* k = kw.quoted.find(std::string_view(s_ + p + 1, j - p - 1));
          if (k && (!readable || k->inreadable)) {
            if (k->toreadable) state_ = LIBSTATE_READABLE_ACTIVE;
            return make(k->kind, p, j + 1 - p);
          }
        }
        if (readable) {
          const size_t len = quoted_len(p, false);
          if (len > 0) return make(LT_READABLE_STRING, p, len);
        }
        return make(LT_TQUOTES, p, 1);
      }
      default:
        break;
    }
    // A number that begins with a digit, the token of a library's tables, is read once: when
    // what follows it can continue neither a name (nor an exponent, which is one) nor a run
    // holding ':', no other rule matches more of it, and no keyword is made of digits alone.
    if (cc.digit[uc(c)]) {
      size_t q = p + 1;
      while (q < n_ && cc.digit[uc(s_[q])]) ++q;
      if (q < n_ && s_[q] == '.') {
        ++q;
        while (q < n_ && cc.digit[uc(s_[q])]) ++q;
      }
      const size_t sd = q - p;
      if (q >= n_ || (!cc.id[uc(s_[q])] && s_[q] != ':')) {
        liberty_tok t;
        t.kind = sd > LIBERTY_MAX_TOKEN ? LT_ERROR : LT_S_DOUBLE;
        t.text = std::string_view(s_ + p, sd);
        t.line = yylineno;
        pos_ = q;
        return t;
      }
    }
    const size_t run = idrun_len(p, false);
    const size_t bd = bdouble_len(p);
    const size_t sd = sdouble_len(p);
    const size_t rd = readable ? idrun_len(p, true) : 0;  // only a run holding ':' counts
    size_t best = std::max(std::max(run, bd), std::max(sd, rd > run ? rd : 0));
    if (best == 0) return make(uc(c), p, 1);
    if (best > LIBERTY_MAX_TOKEN) return make(LT_ERROR, p, best);
    if (run == best) {
      const std::string_view w(s_ + p, run);
      if (kw.may_be_keyword(w)) {
        const keyword_info* k = kw.bare.find(w);
        if (k && (!readable || k->inreadable)) {
          if (k->toreadable) state_ = LIBSTATE_READABLE_ACTIVE;
          return make(k->kind, p, run);
        }
      }
      if (run == 1 && c == '-') return make(LT_TMINUS, p, 1);
      if (run == 1 && c == '!') return make(LT_TEXCLAM, p, 1);
      if (run == 1 && c == '&') return make(LT_TAND, p, 1);
      if (run == 2 && c == '&' && s_[p + 1] == '&') return make(LT_TLOG_AND, p, 2);
    }
    if (bd == best) return make(LT_B_DOUBLE, p, bd);
    if (sd == best) return make(LT_S_DOUBLE, p, sd);
    if (run == best) return make(LT_STRING_ID, p, run);
    return make(LT_READABLE_STRING, p, rd);
  }
  liberty_tok t;
  t.line = yylineno;
  return t;
}

std::string liberty_token_dump(std::string_view text) {
  LibertyScanner s;
  s.reset(text);
  std::string out;
  for (;;) {
    liberty_tok t = s.next();
    if (t.kind == LT_EOF) break;
    if (!out.empty()) out += ' ';
    out += liberty_token_name(t.kind);
    if (t.kind == LT_STRING_ID || t.kind == LT_READABLE_STRING || t.kind == LT_GENERIC_STRING ||
        t.kind == LT_B_DOUBLE || t.kind == LT_S_DOUBLE) {
      out += '(';
      out.append(t.text.data(), t.text.size());
      out += ')';
    }
  }
  return out;
}
