#include "netlist/tables/netlist_names.h"

#include <gtest/gtest.h>

TEST(NetlistNames, ConvertBusexpansion) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a[3]", "a|3"},   {"a[-1]", "a|-1"},  // the sign is kept: a[-1] and a[1] stay different bits
      {"\\a[3]", "\\a[3]"}, {"a", "a"}, {"a]", "a"}, {"x[1][2]", "x[1]|2"}, {"-n", "-n"}, {"", ""},
  };
  for (const auto& c : cases) {
    std::string s = c.in;
    convert_busexpansion(s);
    EXPECT_EQ(s, c.out) << c.in;
  }
  std::string neg = "a[-1]", pos = "a[1]";
  convert_busexpansion(neg);
  convert_busexpansion(pos);
  EXPECT_NE(neg, pos);
}

TEST(NetlistNames, ReplaceBusexpansion) {
  struct Case {
    const char* in;
    int form;
    const char* out;
  } cases[] = {{"d|12", 0, "d[12]"}, {"a|1/b|2", 0, "a[1]/b[2]"}, {"d|12", 1, "d\\[12\\]"}, {"plain", 0, "plain"},
               {"a|-1", 0, "a[-1]"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(replace_busexpansion(s, c.form), -1);
    EXPECT_EQ(s, c.out) << c.in;
  }
  // Long names grow as needed instead of being refused or overrun.
  std::string big(5000, 'x');
  big += "|7";
  replace_busexpansion(big, 0);
  EXPECT_EQ(big.substr(5000), "[7]");
}

TEST(NetlistNames, ReplaceSubstring) {
  std::string s = "a(b)";
  EXPECT_EQ(replace_substring(s, "(", " ( ", 0), 0);
  EXPECT_EQ(s, "a ( b)");
  s = "xinput[";
  EXPECT_EQ(replace_substring(s, "input[", "input [", 1), 0);
  EXPECT_EQ(s, "xinput[");
  s = "input[";
  EXPECT_EQ(replace_substring(s, "input[", "input [", 1), 0);
  EXPECT_EQ(s, "input [");
  s = "abc";
  EXPECT_EQ(replace_substring(s, "", "x", 0), -1);
  EXPECT_EQ(replace_substring(s, "q", "x", 0), -1);
  EXPECT_EQ(s, "abc");
  s = "aaa";
  replace_substring(s, "aa", "b", 0);
  EXPECT_EQ(s, "ba");
  s = "a";
  replace_substring(s, "a", "aa", 0);  // a replacement containing the text is not replaced again
  EXPECT_EQ(s, "aa");
  s = std::string(3000, ',');
  EXPECT_EQ(replace_substring(s, ",", " , ", 0), 0);
  EXPECT_EQ(s.size(), 9000u);
}

TEST(NetlistNames, ReplaceEscapedbrackets) {
  struct Case {
    const char* in;
    int rc;
    const char* out;
  } cases[] = {{"top/u1/q_reg\\[3\\]", 0, "top/u1/\\q_reg[3]"},
               {"top/\\m\\[1\\]", 0, "top/\\m[1]"},
               {"a\\[3", -1, "a\\[3"},
               {"plain", -1, "plain"},
               {"q\\[1\\]", 0, "\\q[1]"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    EXPECT_EQ(replace_escapedbrackets(s), c.rc) << c.in;
    EXPECT_EQ(s, c.out) << c.in;
  }
}

TEST(NetlistNames, CharacterTests) {
  EXPECT_EQ(match_char("abc;", ';', 1), 1);
  EXPECT_EQ(match_char(";abc", ';', 1), 0);
  EXPECT_EQ(match_char(";abc", ';', 0), 1);
  EXPECT_EQ(match_char("", ';', 1), 0);
  EXPECT_EQ(check_closingcomment("*/"), 1);
  EXPECT_EQ(check_closingcomment("x*/y"), -1);
  EXPECT_EQ(check_closingcomment("x"), 0);
  EXPECT_EQ(contains_char(nullptr, 'a'), 0);
  EXPECT_EQ(contains_chars("a.b", "[."), 1);
  EXPECT_EQ(contains_alpha("123"), 0);
  std::string f = "a b c";
  EXPECT_EQ(filter_char(f, ' '), "abc");
}

TEST(NetlistNames, SplitBusbit) {
  struct Case {
    const char* name;
    bool bus;
    const char* base;
    long bit;
  } cases[] = {{"d|7", true, "d", 7}, {"d|-1", true, "d", -1}, {"a1", false, "a1", 0}, {"x|", false, "x|", 0},
               {"m/u|12", true, "m/u", 12}};
  for (const auto& c : cases) {
    std::string_view base;
    long bit = 99;
    EXPECT_EQ(split_busbit(c.name, base, bit), c.bus) << c.name;
    EXPECT_EQ(base, c.base) << c.name;
    EXPECT_EQ(bit, c.bit) << c.name;
  }
}
