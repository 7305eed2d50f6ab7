// Console message colours: escapes for a terminal only.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "../console_text.h"
#include "../netlist/netlist_test_util.h"
#include "../test_files.h"
#include "shell/log_redirection.h"
#include "shell/message_once.h"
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

// One command run (begin/end as the dispatcher brackets a command): a warning text printed again
// is counted, and the counts follow at the end of the outermost run.
struct command_run {
  command_run() { begin_command_messages(); }
  ~command_run() { end_command_messages(); }
};

void port_warning(const char* port) {
  print_warning("WARNING: No Connected Components stored for Module Port %s.\n", port);
}

// A step that tries alternatives: a failed one's errors are errors only when no way succeeds.
TEST(ErrorDeferral, PublishedDemotedOrDropped) {
  struct Case {
    const char* name;
    void (*end)(ErrorDeferral&);
    const char* printed;  // what the run prints, colour removed
    uint64_t errors;      // ERROR lines counted
  };
  const Case cases[] = {
      {"published", [](ErrorDeferral& d) { d.publish(); }, "INFO: trying\nERROR: Order 1 Failed!\n", 1},
      {"demoted", [](ErrorDeferral& d) { d.demote(); }, "INFO: trying\nWARNING: Order 1 Failed!\n", 0},
      {"dropped", [](ErrorDeferral&) {}, "INFO: trying\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t before = error_lines_printed();
    std::string line;
    const std::string out = without_colour(captured([&] {
      const ErrorLineCapture capture;
      {
        ErrorDeferral d;
        print_error("ERROR: Order %d Failed!\n", 1);
        print_info("INFO: trying\n");
        EXPECT_FALSE(d.empty());
        c.end(d);
      }
      line = capture.line();
    }));
    EXPECT_EQ(out, c.printed);
    EXPECT_EQ(error_lines_printed() - before, c.errors);
    EXPECT_EQ(line, c.errors ? "ERROR: Order 1 Failed!" : "");
  }
  // Nested: what the inner one publishes waits in the outer one.
  const std::string out = without_colour(captured([] {
    ErrorDeferral outer;
    {
      ErrorDeferral inner;
      print_error("ERROR: inner\n");
      inner.publish();
    }
    print_info("INFO: between\n");
    outer.publish();
  }));
  EXPECT_EQ(out, "INFO: between\nERROR: inner\n");
}

// A refusal whose exact text is no ERROR line still says why the command failed.
TEST(ErrorLineCapture, TakesARefusalInAnyColour) {
  for (int colour : {0, int(COLOUR_INFO), int(COLOUR_WARNING)}) {
    const uint64_t before = error_lines_printed();
    std::string line;
    const std::string out = without_colour(captured([&] {
      const ErrorLineCapture capture;
      print_info("INFO: Reading.\n");
      print_refusal(colour, "INFO: Specified Number of Trials is Negative or Zero!\n");
      line = capture.line();
    }));
    EXPECT_EQ(line, "INFO: Specified Number of Trials is Negative or Zero!") << colour;
    EXPECT_EQ(out, "INFO: Reading.\nINFO: Specified Number of Trials is Negative or Zero!\n") << colour;
    EXPECT_EQ(error_lines_printed() - before, 1u) << colour;
  }
}

// The ERROR lines of threads that are not the command's own (its workers) are kept for the
// command, which has no other way to learn why its workers failed.
TEST(WorkerErrorLines, KeptForTheCommandThatRuns) {
  captured([] {
    // Outside a command a thread's line belongs to no one.
    std::thread([] { print_error("ERROR: before any command\n"); }).join();
    begin_command_messages();
    const uint64_t start = worker_error_lines();
    EXPECT_EQ(start, 0u);
    {
      const ErrorLineCapture own;
      print_error("ERROR: the command's own line\n");
    }
    EXPECT_EQ(worker_error_lines(), start);
    std::thread([] {
      print_info("INFO: working\n");
      print_error("\nERROR: Unable to finish in thread %d\n", 1);
      print_error("ERROR: second\n");
    }).join();
    // A held line is not printed, so it says nothing.
    std::thread([] {
      const MessageHold hold;
      print_error("ERROR: held\n");
    }).join();
    EXPECT_EQ(worker_error_lines(), start + 2);
    EXPECT_EQ(worker_error_line_after(start), "ERROR: Unable to finish in thread 1");
    EXPECT_EQ(worker_error_line_after(start + 1), "ERROR: second");
    EXPECT_EQ(worker_error_line_after(start + 2), "");
    end_command_messages();
    // The next command starts from none.
    begin_command_messages();
    EXPECT_EQ(worker_error_lines(), 0u);
    EXPECT_EQ(worker_error_line_after(0), "");
    end_command_messages();
  });
}

TEST(RepeatedWarnings, PrintedOnceWithTheirCountAtTheEndOfTheRun) {
  struct Case {
    const char* name;
    void (*print)();
    const char* printed;
  };
  const Case cases[] = {
      {"the same warning in one command",
       [] {
         const command_run run;
         for (int i = 0; i < 13159; ++i) port_warning("po0166");
       },
       "WARNING: No Connected Components stored for Module Port po0166.\n"
       "WARNING: No Connected Components stored for Module Port po0166. (repeated 13,158 times)\n"},
      {"two different warnings, counted in the order of their first lines",
       [] {
         const command_run run;
         for (const char* p : {"po2", "po1", "po2", "po1", "po2"}) port_warning(p);
         print_warning("WARNING: once\n");
       },
       "WARNING: No Connected Components stored for Module Port po2.\n"
       "WARNING: No Connected Components stored for Module Port po1.\n"
       "WARNING: once\n"
       "WARNING: No Connected Components stored for Module Port po2. (repeated 2 times)\n"
       "WARNING: No Connected Components stored for Module Port po1. (repeated 1 time)\n"},
      {"the same warning in two commands",
       [] {
         for (int c = 0; c < 2; ++c) {
           const command_run run;
           print_warning("WARNING: Design contains No Top-Level Pins.\n");
         }
       },
       "WARNING: Design contains No Top-Level Pins.\nWARNING: Design contains No Top-Level Pins.\n"},
      {"a command run by a command counts into the outer one",
       [] {
         const command_run outer;
         print_warning("WARNING: w\n");
         {
           const command_run inner;
           print_warning("WARNING: w\n");
           print_warning("WARNING: w\n");
         }
         print_info("INFO: after the inner command\n");
         print_warning("WARNING: w\n");
       },
       "WARNING: w\nINFO: after the inner command\nWARNING: w (repeated 3 times)\n"},
      {"outside any command every line prints",
       [] {
         print_warning("WARNING: w\n");
         print_warning("WARNING: w\n");
       },
       "WARNING: w\nWARNING: w\n"},
      {"ERROR and INFO lines are never counted",
       [] {
         const command_run run;
         for (int i = 0; i < 2; ++i) {
           print_error("ERROR: e\n");
           print_info("INFO: i\n");
           print_plain("%s\n", "plain");
         }
       },
       "ERROR: e\nINFO: i\nplain\nERROR: e\nINFO: i\nplain\n"},
      {"a warning through any helper; one whose line is left open stays as it is",
       [] {
         const command_run run;
         for (int i = 0; i < 2; ++i) {
           print_plain("WARNING: skipping gatepin %s because it is not a libcell pin\n", "u1/A");
           print_info("%s", "\nWARNING: after a blank line\n");
           print_warning("WARNING: Layer %s: ", "metal1");
           print_plain("continued\n");
         }
       },
       "WARNING: skipping gatepin u1/A because it is not a libcell pin\n\nWARNING: after a blank line\n"
       "WARNING: Layer metal1: continued\nWARNING: Layer metal1: continued\n"
       "WARNING: skipping gatepin u1/A because it is not a libcell pin (repeated 1 time)\n"
       "WARNING: after a blank line (repeated 1 time)\n"},
      {"held warnings are neither printed nor counted",
       [] {
         const command_run run;
         print_warning("WARNING: w\n");
         const MessageHold hold;
         print_warning("WARNING: w\n");
       },
       "WARNING: w\n"},
      {"worker threads count into the run",
       [] {
         const command_run run;
         std::vector<std::thread> workers;
         for (int t = 0; t < 8; ++t)
           workers.emplace_back([] {
             for (int i = 0; i < 500; ++i) print_warning("WARNING: Component %s has No Connected Components stored!\n", "u7");
           });
         for (std::thread& w : workers) w.join();
       },
       "WARNING: Component u7 has No Connected Components stored!\n"
       "WARNING: Component u7 has No Connected Components stored! (repeated 3,999 times)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(without_colour(captured(c.print)), c.printed);
  }
}

// The count goes where its line went: into the log that a command opens or closes on its way.
TEST(RepeatedWarnings, CountedIntoTheLogThatHoldsTheirLine) {
  ScratchDir dir;
  const std::string log = dir.file("run.log");
  const std::string console = without_colour(captured([&] {
    const command_run run;
    print_warning("WARNING: w\n");
    print_warning("WARNING: w\n");
    ASSERT_EQ(redirect_to_file(log.c_str(), "w"), REDIRECT_OK);
    for (int i = 0; i < 3; ++i) print_warning("WARNING: w\n");
    ASSERT_EQ(close_redirection(), LOG_CLOSED);
    print_warning("WARNING: w\n");
  }));
  EXPECT_EQ(console, "WARNING: w\nWARNING: w (repeated 1 time)\nWARNING: w\n");
  EXPECT_EQ(read_file(log), "WARNING: w\nWARNING: w (repeated 2 times)\n");
}

}  // namespace
