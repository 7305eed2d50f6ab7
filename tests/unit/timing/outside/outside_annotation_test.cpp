// What the outside-file readers share: numbers read exactly as the C library reads them (the
// quick path for plain decimals included), and tokens with their line numbers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "timing/outside/outside_annotation.h"

namespace {

TEST(OutsideAnnotation, NumbersAsTheCLibraryReadsThem) {
  for (const char* text : {"0.1", "-0.1", "0.3191", "123456.789012345", "1234567890123456", "0.000001", "-0", "7", "3.",
                           ".5", "1e-3", "-2.5E+2", "+0.25", "0.1234567890123456789", "99999999999999999999", "1.5ns",
                           "1e-400"}) {
    char* end = nullptr;
    const double expected = std::strtod(text, &end);
    double v = -1.0;
    size_t used = 0;
    EXPECT_TRUE(token_number(text, v, &used)) << text;
    EXPECT_EQ(v, expected) << text;
    EXPECT_EQ(used, size_t(end - text)) << text;
  }
  for (const char* text : {"", ".", "-", "abc", "(0.1"}) {
    double v = -1.0;
    size_t used = 9;
    EXPECT_TRUE(token_number(text, v, &used)) << text;
    EXPECT_EQ(v, 0.0) << text;
    EXPECT_EQ(used, 0u) << text;
  }
  // Numbers that are not finite are refused: the readers refuse their files.
  for (const char* text : {"inf", "-inf", "Infinity", "nan", "-nan", "1e400", "-1e400", "1e400ns"}) {
    double v = -1.0;
    EXPECT_FALSE(token_number(text, v)) << text;
  }
}

TEST(OutsideAnnotation, TokensAndLines) {
  const Separators blanks(" \t\n");
  std::vector<std::pair<std::string, uint64_t>> seen;
  auto collect = [&](std::string_view t, uint64_t line) {
    seen.emplace_back(std::string(t), line);
    return t != "stop";
  };
  EXPECT_EQ(for_each_token("a b\n\n  c\td\n", blanks, collect), 3u);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, uint64_t>>{{"a", 1}, {"b", 1}, {"c", 3}, {"d", 3}}));
  seen.clear();
  EXPECT_EQ(for_each_token("x\nstop\ny", blanks, collect), 2u);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(for_each_token("", blanks, collect), 0u);
  EXPECT_EQ(for_each_token("\n\n", blanks, collect), 2u);
}

}  // namespace
