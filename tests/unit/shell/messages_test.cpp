// Console message colours: escapes for a terminal only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../test_files.h"
#include "shell/messages.h"

namespace {

// What a terminal's other side has received so far.
std::string drain(int master) {
  std::string got;
  char buf[256];
  struct pollfd p = {master, POLLIN, 0};
  while (poll(&p, 1, 100) > 0) {
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

TEST(Messages, ColourEscapesOnlyIntoATerminal) {
  // A file: the text alone.
  ScratchDir dir;
  FILE* file = fopen(dir.file("out.txt").c_str(), "w");
  ASSERT_NE(file, nullptr);
  fprint_one_attr(file, 0, COLOUR_ERROR);
  fputs("ERROR: plain\n", file);
  fprint_one_attr(file, 0, COLOUR_RESET);
  fclose(file);
  EXPECT_EQ(read_file(dir.file("out.txt")), "ERROR: plain\n");

  // A terminal: coloured, unless the output goes to a log file.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  FILE* terminal = fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  fprint_one_attr(terminal, 0, COLOUR_ERROR);
  fputs("red", terminal);
  fprint_one_attr(terminal, 0, COLOUR_RESET);
  fflush(terminal);
  EXPECT_EQ(drain(master), "\x1b[0;31mred\x1b[0;0m");

  outputtologfile = 1;
  fprint_one_attr(terminal, 0, COLOUR_INFO);
  fputs("logged", terminal);
  fflush(terminal);
  outputtologfile = 0;
  EXPECT_EQ(drain(master), "logged");
  fclose(terminal);
  close(master);
}

// Report cells and file headers are formatted to their full width: a wide number (an unset
// arrival of 1e300 prints 300 digits) or a long name is never cut at a buffer's end.
TEST(FormattedText, KeepsEveryCharacter) {
  const std::string name(5000, 'n');
  const std::string wide = formatted_text("%s\t%.11lf|", name.c_str(), 1e300);
  EXPECT_EQ(wide.size(), name.size() + 1 + 301 + 12 + 1);
  EXPECT_EQ(wide.substr(0, name.size() + 2), name + "\t1");
  EXPECT_EQ(wide.back(), '|');
  EXPECT_EQ(formatted_text("%s", ""), "");
  EXPECT_EQ(formatted_text("%3f_%d", 0.5, 7), "0.500000_7");
}

// A percentage short of 100 never prints as 100 at the line's precision; everything else prints
// as printf rounds it (a full or overfull core shows as it is).
TEST(ShownPercent, NeverRoundsUpToFull) {
  struct Case {
    double percent;
    int decimals;
    const char* shown;
  } cases[] = {{99.6, 0, "99"},       {99.5, 0, "99"},       {99.99, 0, "99"},        {99.4, 0, "99"},
               {99.94, 1, "99.9"},    {99.95, 1, "99.9"},    {99.999, 2, "99.99"},    {99.994, 2, "99.99"},
               {100.0, 0, "100"},     {100.4, 0, "100"},     {100.6, 0, "101"},       {70.4, 0, "70"},
               {69.6, 0, "70"},       {0.4, 0, "0"},         {99.96, 6, "99.960000"}, {55.555, 2, "55.55"}};
  for (const Case& c : cases) {
    const std::string text = formatted_text("%.*f", c.decimals, shown_percent(c.percent, c.decimals));
    EXPECT_EQ(text, c.shown) << c.percent << " at " << c.decimals << " decimals";
  }
}

}  // namespace
