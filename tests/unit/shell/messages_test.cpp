// Console message colours: escapes for a terminal only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../console_text.h"
#include "../netlist/netlist_test_util.h"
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

// The first ERROR line a command prints, as its result will say it: whole when printed in
// pieces, without colour or line end; the figures a report prints in red are no error.
TEST(ErrorLineCapture, KeepsTheFirstErrorLineWhole) {
  struct Case {
    const char* name;
    void (*print)();
    const char* line;
  };
  const Case cases[] = {
      {"one line", [] { print_error("ERROR: Unable to open LEF file %s.\n", "a.lef"); },
       "ERROR: Unable to open LEF file a.lef."},
      {"the first of two", [] {
         print_info("INFO: Reading.\n");
         print_error("ERROR: first\n");
         print_error("ERROR: second\n");
       }, "ERROR: first"},
      {"printed in pieces", [] {
         print_error("ERROR: Design is in Placement State: ");
         print_plain("%s", "phaseGPflat - Global Flat Placement");
         print_plain(".\n");
         print_error("ERROR: Cannot Run.\n");
       }, "ERROR: Design is in Placement State: phaseGPflat - Global Flat Placement."},
      {"after blank lines, up to the first line end",
       [] { print_error("\n\nERROR: No Design.\n Please load one!\n"); }, "ERROR: No Design."},
      {"a plain ERROR line", [] { print_plain("ERROR: Row Contents are Empty!\n"); }, "ERROR: Row Contents are Empty!"},
      {"an ERROR line in a warning's colour", [] { print_warning("ERROR: NO Clocks Exist!\n"); },
       "ERROR: NO Clocks Exist!"},
      {"colour escapes inside the text", [] { print_error("ERROR: \033[0;1mbold\033[0;0m end\r\n"); },
       "ERROR: bold end"},
      {"a red figure is no error", [] {
         print_coloured(COLOUR_ERROR, "%.2f%%\n", 99.5);
         print_plain("Errors: 0\n");
       }, ""},
      {"a held line is not printed, so not kept", [] {
         {
           const MessageHold hold;
           print_error("ERROR: held\n");
         }
         print_error("ERROR: said\n");
       }, "ERROR: said"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string line;
    captured([&] {
      const ErrorLineCapture capture;
      c.print();
      line = capture.line();
    });
    EXPECT_EQ(line, c.line);
  }

  // Nested: each capture has the first line printed while it lives.
  std::string outer, inner;
  captured([&] {
    const ErrorLineCapture a;
    print_info("INFO: start\n");
    {
      const ErrorLineCapture b;
      print_error("ERROR: inner\n");
      inner = b.line();
    }
    print_error("ERROR: outer's own\n");
    outer = a.line();
  });
  EXPECT_EQ(inner, "ERROR: inner");
  EXPECT_EQ(outer, "ERROR: inner");
  // What is printed is what was asked, capture or not.
  const std::string printed = without_colour(captured([] {
    const ErrorLineCapture a;
    print_error("ERROR: %s %d\n", std::string(3000, 'x').c_str(), 7);
    print_info("INFO: %s\n", "after");
  }));
  EXPECT_EQ(printed, "ERROR: " + std::string(3000, 'x') + " 7\nINFO: after\n");
}

}  // namespace
