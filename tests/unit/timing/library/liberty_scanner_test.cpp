#include "timing/library/liberty_scanner.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct scan_case {
  const char* text;
  const char* tokens;
};

// Token kinds (with the text of value tokens) of short inputs, the start-condition switches included.
TEST(LibertyScanner, LongestMatchAndRulePriorities) {
  const scan_case cases[] = {
      {"e+", "B_DOUBLE(e+)"},
      {"1e5", "STRING(1e5)"},
      {"-5", "S_DOUBLE(-5)"},
      {".5", "STRING(.5)"},
      {"5.", "S_DOUBLE(5.)"},
      {"1.5e-3 1.5e-3x", "B_DOUBLE(1.5e-3) STRING(1.5e-3x)"},
      {"1E-5", "STRING(1E-5)"},
      {"1.2.3e-4", "STRING(1.2.3e-4)"},
      {"cell cellx Cell", "CELL STRING(cellx) STRING(Cell)"},
      {"- -- ! & &&", "TMINUS STRING(--) TEXCLAM TAND TLOG_AND"},
      {"A[3]", "STRING(A) SQR_TLBRACE S_DOUBLE(3) SQR_TRBRACE"},
      {"H L H1 \"H\"", "H L STRING(H1) H"},
      {"\"1ps\" 1ps", "SEC SEC"},
      {"a \\\nb", "STRING(a) STRING(b)"},
      {"a \\ b", "STRING(a) TBSLASH STRING(b)"},
      {"x | y || z == w", "STRING(x) TOR STRING(y) TLOG_OR STRING(z) TEQUAL STRING(w)"},
      {"test_clock", "STRING"},
      // A number and what may end it: the end of the text, a separator, a quote, or a character
      // that makes the whole run something else (a name, an exponent, a run holding ':').
      {"38.811", "S_DOUBLE(38.811)"},
      {"(\"5, 30.5\");", "TLPAREN TQUOTES S_DOUBLE(5) TCOMMA S_DOUBLE(30.5) TQUOTES TRPAREN TSCOLON"},
      {"7}8]9|", "S_DOUBLE(7) TRBRACE S_DOUBLE(8) SQR_TRBRACE S_DOUBLE(9) TOR"},
      {"2.5e-3 2.5e 25ns 2.5.1 2#", "B_DOUBLE(2.5e-3) STRING(2.5e) STRING(25ns) STRING(2.5.1) STRING(2#)"},
      {"3:4 function : 3:4 ;", "S_DOUBLE(3) TCOLON S_DOUBLE(4) FUNCTION TCOLON READABLE_STRING(3:4) TSCOLON"},
  };
  for (const auto& c : cases) EXPECT_EQ(liberty_token_dump(c.text), c.tokens) << c.text;
}

// Every keyword is found in each form it has, and only there; one more character makes it a
// plain word.
TEST(LibertyScanner, EveryKeywordInItsForms) {
  struct entry {
    const char* text;
    int kind;
    char form;
  };
  static const entry table[] = {
#include "timing/library/liberty_keywords.inc"
  };
  auto first_kind = [](const std::string& text) {
    LibertyScanner s;
    s.reset(text);
    return s.next().kind;
  };
  for (const entry& k : table) {
    const std::string bare = k.text, quoted = "\"" + bare + "\"";
    if (k.form != 'Q') {
      EXPECT_EQ(first_kind(bare), k.kind) << bare;
    } else {
      EXPECT_NE(first_kind(bare), k.kind) << bare;
    }
    if (k.form != 'N') {
      EXPECT_EQ(first_kind(quoted), k.kind) << quoted;
    } else {
      EXPECT_EQ(first_kind(quoted), LT_TQUOTES) << quoted;
    }
    EXPECT_NE(first_kind(bare + "x"), k.kind) << bare << "x";
    EXPECT_NE(first_kind("\"" + bare + "x\""), k.kind) << bare << "x quoted";
  }
}

TEST(LibertyScanner, FreeTextAfterFunctionLikeKeywords) {
  const scan_case cases[] = {
      {"function : A&B ;", "FUNCTION TCOLON STRING(A&B) TSCOLON"},
      {"function : A|B ;", "FUNCTION TCOLON STRING(A) TOR STRING(B) TSCOLON"},
      {"function : \"A|B\" ;", "FUNCTION TCOLON READABLE_STRING(\"A|B\") TSCOLON"},
      // A quoted value holding ";" is no single token.
      {"when : \"A;B\" ;", "WHEN TCOLON TQUOTES STRING(A) TSCOLON STRING(B) TQUOTES TSCOLON"},
      {"function : a:b ;", "FUNCTION TCOLON READABLE_STRING(a:b) TSCOLON"},
      // preset / clear are keywords only outside free text.
      {"next_state : preset ;", "NEXT_STATE TCOLON STRING(preset) TSCOLON"},
      {"data_in_type : preset ;", "DATA_IN_TYPE TCOLON PRESET TSCOLON"},
      {"when : \"H\" ;", "WHEN TCOLON H TSCOLON"},
  };
  for (const auto& c : cases) EXPECT_EQ(liberty_token_dump(c.text), c.tokens) << c.text;
}

TEST(LibertyScanner, CommentsAndLineNumbers) {
  EXPECT_EQ(liberty_token_dump("a /* x\n y */ b // c\n d"), "STRING(a) STRING(b) STRING(d)");
  // A line comment ended by "*/" returns to INITIAL on the same line.
  EXPECT_EQ(liberty_token_dump("a // x */ b"), "STRING(a) STRING(b)");
  // A comment always ends in INITIAL, also when it began in free text.
  EXPECT_EQ(liberty_token_dump("function /* c */ a:b"), "FUNCTION STRING(a) TCOLON STRING(b)");

  LibertyScanner s;
  const std::string text = "a\n/* one\ntwo */\nfunction : \"x\ny\";\nlast";
  s.reset(text);
  int lastline = 0;
  for (liberty_tok t = s.next(); t.kind != LT_EOF; t = s.next()) lastline = t.line;
  EXPECT_EQ(lastline, 6);
}

TEST(LibertyScanner, GenericValueOfUserAttributes) {
  LibertyScanner s;
  const std::string text = "my_attr : \"free; <text>\" ; next";
  s.reset(text);
  EXPECT_EQ(s.next().kind, LT_STRING_ID);
  s.set_state_GENERIC_ACTIVE();
  EXPECT_EQ(s.next().kind, LT_TCOLON);
  liberty_tok v = s.next();
  EXPECT_EQ(v.kind, LT_GENERIC_STRING);
  EXPECT_EQ(v.text, "\"free; <text>\"");
  EXPECT_EQ(s.state(), LIBSTATE_INITIAL);
  EXPECT_EQ(s.next().kind, LT_TSCOLON);
  EXPECT_EQ(s.next().kind, LT_STRING_ID);
}

TEST(LibertyScanner, OverlongTokenIsAnErrorToken) {
  std::string text(LIBERTY_MAX_TOKEN + 10, 'a');
  LibertyScanner s;
  s.reset(text);
  EXPECT_EQ(s.next().kind, LT_ERROR);
  const std::string digits(LIBERTY_MAX_TOKEN + 10, '7');
  const std::string number = digits + ",";
  s.reset(number);
  EXPECT_EQ(s.next().kind, LT_ERROR);
  EXPECT_EQ(s.next().kind, LT_TCOMMA);
}

// A number token's value is the nearest double, bit for bit the general conversion's, on
// both sides of the short form's limits (15 digits, powers of ten up to 22) and past them.
TEST(LibertyScanner, NumberValuesAreTheNearestDouble) {
  auto general = [](const std::string& t) {
    double v = 0.0;
    if (std::from_chars(t.data(), t.data() + t.size(), v).ec != std::errc()) v = 0.0;
    return v;
  };
  auto same_bits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  std::vector<std::string> texts = {"0", "-0", "-0.0", "5.", "38.811", "0.1", "0.3", "-0.5", "1.5e-3", "2.5e+22",
                                    "2.5e+23", "1e-22", "1e-23", "123456789012345", "1234567890123456",
                                    "0.000000000000000000001", "9007199254740993", "0.123456789012345",
                                    "0.1234567890123456", "1e+", "e+", "1.e-5", "100000000000000000000000",
                                    "4.9e-324", "1.7976931348623157e+308", "000000000000000000012.5"};
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string t = (rng() & 1) ? "-" : "";
    t += std::to_string(rng() % 100000000);
    t += '.';
    const int frac = int(rng() % 12);
    for (int d = 0; d < frac; ++d) t += char('0' + rng() % 10);
    if (rng() % 3 == 0) t += "e" + std::string(rng() & 1 ? "-" : "+") + std::to_string(rng() % 30);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    liberty_tok tok;
    tok.kind = t.find('e') == std::string::npos ? LT_S_DOUBLE : LT_B_DOUBLE;
    tok.text = t;
    EXPECT_TRUE(same_bits(tok.number(), general(t))) << t;
  }
}

// Number lists of every kind the grammar meets: rows with line continuations, quotes, numbers
// the fast path leaves to the tokens, comments, stray characters, long digit runs.
const char* const numberlists[] = {
    "( \\\n \"38.811, 42.823\", \\\n \"39.336, 43.348\" \\\n );",
    "(\"1, 2\", \\\r\n\"3, 4\");",
    "(\"0.5\") (\"1ps\", 2) (-0.5, 0.5)",
    "(1.5e-3, 2e+5, 2.5e, 25ns, 3:4, 7.)",
    "(1 /* x\n y */ 2 // z\n 3)",
    "(1 \\ 2, 1\\2, 5 ; 6) function : 1 2",
    "(12345678901234567890.5, 0.1234567890123456789, 9007199254740993, 000000000000000000000012.5)",
    "(\"1, 2\nfunction : a:b\")",
    "(1\t2\r\n3\f4)",
    "(\"\", 1\"\"2)",
};

std::string number_bits(double v) {
  char b[40];
  snprintf(b, sizeof b, "%a", v);
  return std::string(b);
}

// Reads `s` to its end as the grammar reads a list: with `fast`, the plain numbers straight from
// the text `cap` at a time (converted when `convert`), the rest token by token.
std::string read_list(LibertyScanner& s, bool fast, size_t cap = 4, bool convert = true) {
  std::string out;
  for (;;) {
    if (fast) {
      double v[64];
      for (size_t n; (n = s.take_numbers(v, cap, convert)) > 0;)
        for (size_t i = 0; i < n; ++i) out += convert ? "N(" + number_bits(v[i]) + ") " : "N ";
    }
    const liberty_tok t = s.next();
    if (t.kind == LT_EOF) break;
    if (t.kind == LT_S_DOUBLE || t.kind == LT_B_DOUBLE) {
      out += convert ? "N(" + number_bits(t.number()) + ") " : "N ";
    } else if (t.kind != LT_TCOMMA && t.kind != LT_TQUOTES) {
      out += std::string(liberty_token_name(t.kind)) + "@" + std::to_string(t.line) + " ";
    }
  }
  return out + "line " + std::to_string(s.yylineno) + " state " + std::to_string(s.state());
}

// A number list read the way the grammar reads it (plain numbers straight from the text, the rest
// token by token) gives what reading it token by token gives: the same numbers, the same other
// tokens in the same places and on the same lines, and the same line and state after it.
TEST(LibertyScanner, NumbersTakenFromTheTextMatchTheTokens) {
  for (const char* t : numberlists) {
    LibertyScanner fast, tokens;
    fast.reset(t);
    tokens.reset(t);
    EXPECT_EQ(read_list(fast, true), read_list(tokens, false)) << t;
  }
}

// The second reading of a buffer takes the numbers the first one kept: the same numbers,
// tokens, lines and state as reading the text, also when the first reading did not convert
// them. A call made with another cap, or a reading of another buffer, reads the text.
TEST(LibertyScanner, KeptNumbersReadAgainAsFromTheText) {
  for (const char* t : numberlists) {
    LibertyScanner tokens;
    tokens.reset(t);
    const std::string expected = read_list(tokens, false);
    for (const size_t secondcap : {size_t(4), size_t(3)}) {
      LibertyScanner s;
      s.reset(t);
      s.keep_numbers();
      read_list(s, true, 4, false);
      s.reset(t);
      s.reuse_numbers();
      EXPECT_EQ(read_list(s, true, secondcap), expected) << t << " cap " << secondcap;
      // Another buffer of the same text: nothing kept applies.
      const std::string copy(t);
      s.reset(copy);
      s.reuse_numbers();
      EXPECT_EQ(read_list(s, true), expected) << t;
      s.forget_numbers();
    }
  }
}

}  // namespace
