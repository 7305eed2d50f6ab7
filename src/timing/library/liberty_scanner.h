// Liberty scanner: turns the text of one Liberty file into tokens for the grammar.
//
// The file is read into one buffer; token texts are views into it and live as long as the
// buffer, so scanning allocates nothing per token. Which rules apply depends on the start
// condition, switched by the scanner itself (keywords that take free text, ";" ")" "}") and
// by the grammar (the value of a user-defined attribute).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Token kinds. Values below 256 are single characters that no rule takes.
enum liberty_token : int {
  LT_EOF = 0,
  LT_FIRST = 256,
  LT_TMINUS = LT_FIRST,
  LT_TEXCLAM,
  LT_TAND,
  LT_TLOG_AND,
  LT_B_DOUBLE,
  LT_S_DOUBLE,
  LT_STRING_ID,  // identifier
  LT_READABLE_STRING,
  LT_GENERIC_STRING,
  LT_TCOLON,
  LT_TSCOLON,
  LT_TLPAREN,
  LT_TRPAREN,
  LT_TLBRACE,
  LT_TRBRACE,
  LT_SQR_TLBRACE,
  LT_SQR_TRBRACE,
  LT_TQUOTES,
  LT_TCOMMA,
  LT_TBSLASH,
  LT_TSTAR,
  LT_TPLUS,
  LT_TOR,
  LT_TXOR,
  LT_TLOG_OR,
  LT_TEQUAL,
  LT_ERROR,  // a token longer than the scanner accepts
#define X(k) LTK_##k,
#include "timing/library/liberty_token_kinds.inc"
#undef X
  LT_KIND_END
};

enum liberty_scan_state { LIBSTATE_INITIAL = 0, LIBSTATE_READABLE_ACTIVE, LIBSTATE_GENERIC_ACTIVE, LIBSTATE_COMMENT };

// The longest token the scanner takes; a longer one is an error, not a crash.
constexpr size_t LIBERTY_MAX_TOKEN = size_t(1) << 20;

struct liberty_tok {
  int kind = LT_EOF;
  std::string_view text;  // the matched text (a keyword as written, a quoted text with its quotes)
  int line = 1;           // line where the token starts
  // The value of a number token (0 for text that does not convert). Converted when asked: each
  // file is parsed twice and each pass keeps only some of the tables' values.
  double number() const;
};

// Name of a token kind for messages ("STRING", "TSCOLON", "CELL", ...).
const char* liberty_token_name(int kind);

class LibertyScanner {
 public:
  // The buffer must stay alive while the scanner is used.
  void reset(std::string_view buffer);
  liberty_tok next();
  // The numbers of a list, read as next() reads them: from here blanks, line continuations,
  // commas and quotes are passed over, and up to `cap` numbers that begin with a digit are
  // taken (their values stored in `out` when `convert`). Stops before anything else, which
  // next() reads then. Returns how many numbers were taken; 0 outside INITIAL.
  size_t take_numbers(double* out, size_t cap, bool convert);

  // Each file is parsed twice, and its tables' numbers are most of its text. The first parse
  // keeps what take_numbers found at each place (all values converted); the second, over the
  // same buffer, takes that back instead of reading the numbers again. A call the first parse
  // did not make at that place reads the text, as always.
  void keep_numbers();
  void reuse_numbers();
  void forget_numbers();

  int state() const { return state_; }
  void set_state_INITIAL() { state_ = LIBSTATE_INITIAL; }
  void set_state_READABLE_ACTIVE() { state_ = LIBSTATE_READABLE_ACTIVE; }
  void set_state_GENERIC_ACTIVE() { state_ = LIBSTATE_GENERIC_ACTIVE; }
  // "YYSTATE = INITIAL" ... with a line end; only the prefix for the comment condition.
  void dump_YYSTATE() const;

  int yylineno = 1;
  int commenttype = 0;

 private:
  liberty_tok scan_generic();
  bool skip_comment();  // at "/*" or "//"; false at end of input
  size_t bdouble_len(size_t i) const;
  size_t sdouble_len(size_t i) const;
  size_t idrun_len(size_t i, bool withcolon) const;
  size_t quoted_len(size_t i, bool generic) const;
  liberty_tok make(int kind, size_t start, size_t len);
  void count_lines(size_t start, size_t len);

  size_t scan_numbers(double* out, size_t cap, bool convert);

  const char* s_ = nullptr;
  size_t n_ = 0;
  size_t pos_ = 0;
  int state_ = LIBSTATE_INITIAL;

  // What one take_numbers call found: from where, with which cap, up to where, over how many
  // line ends, and its values (count of them at `values`).
  struct number_run {
    size_t from, to;
    const double* values;
    uint32_t cap, count;
    int lines;
  };
  enum { NUMBERS_READ, NUMBERS_KEPT, NUMBERS_REUSED } numbers_ = NUMBERS_READ;
  const char* kept_text_ = nullptr;  // the buffer the runs were found in
  size_t kept_size_ = 0;
  // Both kept in blocks well below the size the allocator maps on its own: a mapped block,
  // once freed, raises the size from which it maps blocks for the rest of the process, and
  // the heap then holds on to more memory.
  static constexpr size_t VALUE_BLOCK = 4096;
  std::deque<number_run> runs_;
  std::vector<std::unique_ptr<double[]>> valueblocks_;
  size_t blockused_ = VALUE_BLOCK;
  size_t nextrun_ = 0;
};

// Tests and tools: every token of a text, with the state switches applied.
std::string liberty_token_dump(std::string_view text);
