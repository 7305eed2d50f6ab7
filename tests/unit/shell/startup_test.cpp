// The binary as a user runs it: options, scripts, the console on standard input, QA mode and
// the ends of the process.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>

#include "run_talvo.h"

namespace {

const char* const kUsage = "Usage: Talvo [COMMAND LINE OPTIONS]";
const char* const kBanner = "Welcome to the Talvo";

struct OptionCase {
  std::vector<std::string> args;
  int status;
  std::vector<std::string> present;
  std::vector<std::string> absent;
};

TEST(Startup, OptionsThatStopStartUp) {
  const std::vector<OptionCase> cases = {
      {{"-help"}, 0, {"Talvo, Version: ", kUsage, "-f <TCLscriptfilename>    execute <TCLscriptfilename> at startup."},
       {kBanner, "Invalid"}},
      // -help before an invalid word: the usage once, no complaint about the word.
      {{"-help", "-bogus"}, 0, {kUsage}, {"Invalid", kBanner}},
      // A mistake stays one when -help follows it.
      {{"-bogus", "-help"}, 2, {"Invalid Command Line Parameter \"-bogus\"", kUsage}, {kBanner}},
      // Any invalid word stops start-up, wherever it stands.
      {{"-bogus", "-no_gui"}, 2, {"Invalid Command Line Parameter \"-bogus\"", kUsage}, {kBanner}},
      {{"-no_gui", "--help"}, 2, {"Invalid Command Line Parameter \"--help\"", kUsage}, {kBanner}},
      {{"-no_gui", "-f"}, 2, {kUsage}, {kBanner, "Invalid"}},
  };
  for (const auto& c : cases) {
    const TalvoRun run = run_talvo(c.args);
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const auto& s : c.present) EXPECT_NE(run.output.find(s), std::string::npos) << s << "\n" << run.output;
    for (const auto& s : c.absent) EXPECT_EQ(run.output.find(s), std::string::npos) << s << "\n" << run.output;
    // The usage is printed exactly once.
    EXPECT_EQ(run.output.find(kUsage), run.output.rfind(kUsage)) << run.output;
  }
}

TEST(Startup, ScriptWithoutExitEndsAtEndOfInput) {
  ScratchDir dir;
  write_file(dir.file("s.tcl"), "puts \"from script\"\nset_maxthreads 3\n");
  for (bool closed : {false, true}) {
    const TalvoRun run = run_talvo({"-no_gui", "-f", dir.file("s.tcl")}, "", {closed, 0, ""}, 30);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("from script"), std::string::npos) << run.output;
    // Nobody is there to answer a question on input that is no terminal.
    EXPECT_EQ(run.output.find("Ctrl-D Detected."), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Thank you. Bye now."), std::string::npos) << run.output;
  }
}

TEST(Startup, ExitEndsTheScriptEvenInsideCatch) {
  ScratchDir dir;
  write_file(dir.file("s.tcl"), "puts before\nproc leave {} { catch { exit } }\nleave\nputs \"not reached\"\n");
  const TalvoRun run = run_talvo({"-no_gui", "-qamode", "-f", dir.file("s.tcl")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("before"), std::string::npos);
  EXPECT_NE(run.output.find("Thank you. Bye now."), std::string::npos);
  EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Ctrl-D"), std::string::npos) << run.output;
}

TEST(Startup, QaModeEndsAtTheFirstErrorWithStatus13) {
  ScratchDir dir;
  write_file(dir.file("bad.tcl"), "puts one\nerror \"broken on purpose\"\nputs after_the_error\n");
  TalvoRun run = run_talvo({"-no_gui", "-qamode", "-f", dir.file("bad.tcl")});
  EXPECT_EQ(run.status, 13) << run.output;
  EXPECT_NE(run.output.find("QA MODE ERROR: broken on purpose"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("after_the_error"), std::string::npos);

  // Without QA mode the failure is reported with the failing command and its line, and the
  // console goes on.
  run = run_talvo({"-no_gui", "-f", dir.file("bad.tcl")}, "puts \"still here\"\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("broken on purpose\n    while executing\n\"error \"broken on purpose\"\"\n"
                            "    (file \"" + dir.file("bad.tcl") + "\" line 2)\n"
                            "ERROR: TCL Error for File \"" + dir.file("bad.tcl") + "\"."),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("still here"), std::string::npos) << run.output;

  // A failing command inside a procedure: the procedure and the line that called it.
  write_file(dir.file("proc.tcl"), "proc p {} {\n  list_component\n}\nputs one\np\n");
  run = run_talvo({"-no_gui", "-f", dir.file("proc.tcl")});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("(procedure \"p\" line 2)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(file \"" + dir.file("proc.tcl") + "\" line 5)"), std::string::npos) << run.output;

  // A console line in QA mode.
  run = run_talvo({"-no_gui", "-qamode"}, "puts ok\nno_such_command\nputs late\n");
  EXPECT_EQ(run.status, 13) << run.output;
  EXPECT_NE(run.output.find("QA MODE ERROR: invalid command name \"no_such_command\""), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("late\n"), std::string::npos);
}

TEST(Startup, ConfigScriptBesideTheExecutableRunsBeforeTheScript) {
  ScratchDir dir;
  const std::string binary = dir.file("Talvo");
  std::filesystem::copy_file(talvo_binary(), binary);
  std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
  write_file(dir.file("config.qel"), "puts \"config ran\"\nset_maxthreads 2\n");
  write_file(dir.file("s.tcl"), "puts \"script ran\"\nreport_maxthreads\nexit\n");
  TalvoRun run = run_talvo({"-no_gui", "-f", dir.file("s.tcl")}, "", {false, 0, binary});
  EXPECT_EQ(run.status, 0) << run.output;
  const size_t config = run.output.find("config ran");
  ASSERT_NE(config, std::string::npos) << run.output;
  EXPECT_LT(config, run.output.find("script ran")) << run.output;
  EXPECT_NE(run.output.find("INFO: Maximum Number of Threads is 2"), std::string::npos) << run.output;

  // A failing start-up file in QA mode ends the process before any console line runs.
  write_file(dir.file("config.qel"), "error \"bad config\"\n");
  run = run_talvo({"-no_gui", "-qamode"}, "puts typed\n", {false, 0, binary});
  EXPECT_EQ(run.status, 13) << run.output;
  EXPECT_NE(run.output.find("QA MODE ERROR: bad config"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("typed\n"), std::string::npos) << run.output;

  // Without the file nothing is sourced and nothing is said about it.
  std::filesystem::remove(dir.file("config.qel"));
  run = run_talvo({"-no_gui"}, "", {false, 0, binary});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("config.qel"), std::string::npos) << run.output;
}

TEST(Startup, WithoutADisplayTheConsoleStillRuns) {
  // The window cannot open (no display): the error, and the console goes on without it.
  const TalvoRun run = run_talvo({}, "puts \"console works\"\n");
  EXPECT_EQ(run.status, 0) << run.output;
  // The console thread prints its notice meanwhile: the two lines need not be adjacent.
  const size_t starting = run.output.find("Starting Talvo GUI...");
  ASSERT_NE(starting, std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR: Cannot start Talvo Tool!", starting), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("console works"), std::string::npos) << run.output;
}

TEST(Startup, QaModeEndsWhenTheWindowCannotStart) {
  // No display: the window asked for cannot start, and QA mode takes that as the failure it is,
  // before any line of the console or the script runs.
  ScratchDir dir;
  write_file(dir.file("s.tcl"), "puts \"script ran\"\n");
  const TalvoRun run = run_talvo({"-qamode", "-f", dir.file("s.tcl")}, "puts \"console ran\"\n");
  EXPECT_EQ(run.status, 13) << run.output;
  EXPECT_NE(run.output.find("ERROR: Cannot start Talvo Tool!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("QA MODE ERROR: Cannot start the window."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("script ran"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("console ran"), std::string::npos) << run.output;
}

// A gzip-compressed manual page whose text names where it came from.
void write_page(const std::string& folder, const std::string& command, const std::string& marker) {
  std::filesystem::create_directories(folder);
  const std::string plain = folder + "/" + command + ".man";
  write_file(plain, ".TH " + command + " 1\n.SH NAME\n" + marker + "\n");
  ASSERT_EQ(std::system(("gzip -f " + plain).c_str()), 0);
}

// Runs the binary from another working folder (the child takes the test's own).
TalvoRun run_in(const std::string& folder, const std::string& input, const std::string& binary = "") {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const TalvoRun run = run_talvo({"-no_gui"}, input, {false, 0, binary});
  std::filesystem::current_path(here);
  return run;
}

TEST(Startup, ManualPagesFoundWhateverTheWorkingFolder) {
  if (std::system("man -w man > /dev/null 2>&1") != 0) GTEST_SKIP() << "no man program";
  ScratchDir dir;
  const std::string lines = "man exit\nman no_such_command\n";
  // The built program from a folder that holds no man/: the pages of its own tree.
  TalvoRun run = run_in(dir.path, lines);
  EXPECT_EQ(run.output.find("ERROR: No Manual Entry for exit"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR: No Manual Entry for no_such_command"), std::string::npos) << run.output;

  // A copy with its own pages in its parent folder (bin/Talvo beside man/): those win over the
  // tree's; the working folder's man/ is never read.
  std::filesystem::create_directories(dir.file("bin"));
  const std::string binary = dir.file("bin/Talvo");
  std::filesystem::copy_file(talvo_binary(), binary);
  std::filesystem::permissions(binary, std::filesystem::perms::owner_all);
  write_page(dir.file("man"), "exit", "page_beside_the_program");
  write_page(dir.file("work/man"), "exit", "page_of_the_working_folder");
  run = run_in(dir.file("work"), lines, binary);
  EXPECT_NE(run.output.find("page_beside_the_program"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("page_of_the_working_folder"), std::string::npos) << run.output;

  // Talvo_INSTALL_DIR comes first when it holds the page.
  write_page(dir.file("install/man"), "exit", "page_of_the_install_folder");
  setenv("Talvo_INSTALL_DIR", dir.file("install").c_str(), 1);
  run = run_in(dir.file("work"), lines, binary);
  unsetenv("Talvo_INSTALL_DIR");
  EXPECT_NE(run.output.find("page_of_the_install_folder"), std::string::npos) << run.output;
}

TEST(Startup, MissingScriptAndScriptNamedLikeAnOption) {
  // The word after -f is the file name whatever it is; the second scan still turns the window off.
  const TalvoRun run = run_talvo({"-f", "-no_gui"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("ERROR: TCL Error for File \"-no_gui\"."), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Starting Talvo GUI"), std::string::npos) << run.output;
}

TEST(Console, LinesHistoryAndEndOfInput) {
  const std::string input =
      "set x 41\n"
      "incr x\n"
      "!!\n"         // the previous command again: 43
      "!nosuch\n"    // a failed expansion is reported and nothing runs
      "history\n"
      "\n"           // an empty line: nothing, not in the history
      "no_such_command\n";
  const TalvoRun run = run_talvo({"-no_gui"}, input);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("42\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("43\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR: !nosuch: event not found"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("invalid command name \"!nosuch"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("1: set x 41\n2: incr x\n3: incr x\n4: history\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("ERROR: TCL Error for Command \"no_such_command\"."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Thank you. Bye now."), std::string::npos);
}

TEST(Console, CtrlDOnATerminalAsksAndNoGoesOn) {
  // Ctrl-D on an empty line of a terminal asks; 'n' goes on.
  TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
  ASSERT_TRUE(talvo.wait_for("]%> "));
  talvo.write_input("\x04");
  ASSERT_TRUE(talvo.wait_for("Are you sure you want to exit? (y/n): "));
  talvo.write_input("n\n");
  talvo.write_input("puts \"went [expr 40 + 2]\"\r");
  ASSERT_TRUE(talvo.wait_for("went 42"));
  talvo.write_input("exit\r");
  const TalvoRun run = talvo.finish(30);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Thank you. Bye now."), std::string::npos) << run.output;
}

TEST(Console, ColourOnlyOnATerminal) {
  ScratchDir dir;
  const std::string log = dir.file("c.log");
  const std::string lines = "set_maxthreads 0\nlog_output_to_file " + log + "\nset_maxthreads 0\nclose_log_output_file\n";
  const char* const error = "ERROR: maxthreads value must be greater than zero.";

  // Output into a pipe, and the log file: plain text.
  TalvoRun run = run_talvo({"-no_gui"}, lines);
  EXPECT_NE(run.raw.find(error), std::string::npos) << run.raw;
  EXPECT_EQ(run.raw.find('\x1b'), std::string::npos) << run.raw;
  EXPECT_NE(read_file(log).find(error), std::string::npos);
  EXPECT_EQ(read_file(log).find('\x1b'), std::string::npos) << read_file(log);

  // On a terminal the same line is red, and the log still gets none.
  TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
  ASSERT_TRUE(talvo.wait_for("]%> "));
  for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
    talvo.write_input(lines.substr(start, end - start) + "\r");
  talvo.write_input("exit\r");
  run = talvo.finish(30);
  EXPECT_NE(run.raw.find(std::string("\x1b[0;31m") + error), std::string::npos) << run.raw;
  EXPECT_NE(read_file(log).find(error), std::string::npos);
  EXPECT_EQ(read_file(log).find('\x1b'), std::string::npos) << read_file(log);
}

TEST(Console, ProgressLinesRewriteThemselvesOnlyOnATerminal) {
  ScratchDir dir;
  const std::string log = dir.file("p.log");
  const std::string lines = std::string("load_lef " TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lef\n"
                                        "load_lib " TALVO_SOURCE_DIR "/tests/data/osu/osu018_stdcells.lib\n"
                                        "load_verilog " TALVO_SOURCE_DIR "/examples/adder_osu018.v\n"
                                        "initialise_floorplan -utilisation 70 -aspectratio 1\n"
                                        "log_output_to_file ") +
                            log + "\nio_place\nreport_timing\nclose_log_output_file\nio_place\nreport_timing\n";
  const char* const placed = "Successfully Placed on Side";
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // A pipe and the log: no progress lines (neither a line per placed pin of the 385 ports nor the
  // timing walk's), no rewriting, no erasing; io_place sums the pins up a side a line.
  TalvoRun run = run_talvo({"-no_gui", "-qamode"}, lines);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 3000);
  for (const std::string& text : {run.raw, read_file(log)}) {
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find("Placing Module Port"), std::string::npos);
    EXPECT_EQ(count(text, placed), 0u);
    EXPECT_EQ(count(text, "STA Progress"), 0u);
    size_t pins = 0;
    for (const char* side : {"West/Left", "South/Bottom", "East/Right", "North/Top"}) {
      const std::string head = std::string("INFO: Side ") + side + ": ";
      const size_t at = text.find(head);
      ASSERT_NE(at, std::string::npos) << side;
      pins += std::stoul(text.substr(at + head.size()));
    }
    EXPECT_EQ(pins, 385u);
  }

  // On a terminal each line gives way to the next.
  TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
  ASSERT_TRUE(talvo.wait_for("]%> "));
  for (size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1)
    talvo.write_input(lines.substr(start, end - start) + "\r");
  talvo.write_input("exit\r");
  run = talvo.finish(60);
  EXPECT_NE(run.raw.find("Placing Module Port"), std::string::npos);
  EXPECT_EQ(count(run.raw, placed), 385u);
  EXPECT_NE(run.raw.find("\r\x1b[2K\r"), std::string::npos);
  size_t progress = 0;
  for (size_t at = run.raw.find("STA Progress: "); at != std::string::npos; at = run.raw.find("STA Progress: ", at + 1)) {
    ++progress;
    // The line ends by erasing itself (after its colour's reset), never by a line end.
    const size_t end = run.raw.find('\r', at);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(run.raw.compare(end, 6, "\r\x1b[2K\r"), 0) << run.raw.substr(at, 40);
    EXPECT_EQ(run.raw.substr(at, end - at).find('\n'), std::string::npos);
  }
  EXPECT_GT(progress, 0u);
}

TEST(Console, CtrlCAsksAtATerminalAndEndsWithItsStatus) {
  {
    // 'n' goes on with the console.
    TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
    ASSERT_TRUE(talvo.wait_for("]%> "));
    talvo.send_signal(SIGINT);
    ASSERT_TRUE(talvo.wait_for("Are you sure you want to exit? (y/n): "));
    talvo.write_input("n");
    talvo.write_input("puts alive\r");
    ASSERT_TRUE(talvo.wait_for("alive\r\n"));
    talvo.write_input("exit\r");
    const TalvoRun run = talvo.finish();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Ctrl-C Interrupt Detected."), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Forcing Exit"), std::string::npos) << run.output;
  }
  {
    // 'y' ends the run as a shell reports Ctrl-C (128 + SIGINT), never by a kill, its folder gone.
    TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
    ASSERT_TRUE(talvo.wait_for("]%> "));
    talvo.send_signal(SIGINT);
    ASSERT_TRUE(talvo.wait_for("Are you sure you want to exit? (y/n): "));
    talvo.write_input("y");
    const TalvoRun run = talvo.finish(30);
    EXPECT_EQ(run.status, 128 + SIGINT) << run.output;
    EXPECT_NE(run.output.find("INFO: Forcing Exit!"), std::string::npos) << run.output;
  }
}

TEST(Console, CtrlCWithNoTerminalEndsAtOnceWithoutAsking) {
  // A script fed through a pipe, busy in a long loop: nobody can answer a question.
  TalvoProcess talvo({"-no_gui"}, {});
  ASSERT_TRUE(talvo.wait_for("]%> "));
  talvo.write_input("puts started; while {1} {incr i}\n");
  ASSERT_TRUE(talvo.wait_for("started"));
  talvo.send_signal(SIGINT);
  const TalvoRun run = talvo.finish(30);
  EXPECT_EQ(run.status, 128 + SIGINT) << run.output;
  EXPECT_EQ(run.output.find("Are you sure"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("INFO: Forcing Exit!"), std::string::npos) << run.output;
}

// A command over several lines is gathered until it is complete, from a pipe and at a terminal.
TEST(Console, CommandsOverSeveralLines) {
  {
    const TalvoRun run = run_talvo({"-no_gui"}, "foreach x {1 2} {\n  puts \"item $x\"\n}\n"
                                               "set s \"a\nb\"; puts \"[string length $s] chars\"\n"
                                               "puts [expr {\n 2 +\n 3}]\nputs done\n");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("item 1\nitem 2\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("3 chars"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("5\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("done"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("missing close-brace"), std::string::npos) << run.output;
  }
  {
    // A script that ends inside a command: the interpreter's own reason, and QA mode fails.
    const TalvoRun run = run_talvo({"-no_gui", "-qamode"}, "puts before\nforeach x {1 2} {\n  puts $x\n");
    EXPECT_EQ(run.status, 13) << run.output;
    EXPECT_NE(run.output.find("before"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("missing close-brace"), std::string::npos) << run.output;
  }
  {
    // At a terminal: the continuation prompt, and Ctrl-D there drops the unfinished command.
    // Each line is typed once its prompt shows (the main and the continuation prompt both end
    // in "> "): typed ahead, the Ctrl-D could reach the terminal between two reads of a line,
    // where the console does not read keys.
    TalvoProcess talvo({"-no_gui"}, {false, 0, "", true});
    ASSERT_TRUE(talvo.wait_for("]%> "));
    const char* const lines[] = {"foreach x {1 2} {\r", "puts \"dropped $x\"\r", "\x04",
                                 "foreach y {3 4} {\r", "puts \"kept $y\"\r", "}\r"};
    size_t prompts = 1;
    for (const char* line : lines) {
      ASSERT_TRUE(talvo.wait_for_count("> ", prompts)) << talvo.output_so_far();
      talvo.write_input(line);
      ++prompts;
    }
    ASSERT_TRUE(talvo.wait_for("kept 4"));
    talvo.write_input("exit\r");
    const TalvoRun run = talvo.finish();
    EXPECT_EQ(run.status, 0) << run.output;
    // The continuation prompt asks for the rest of the command.
    const size_t opened = run.output.find("foreach x {1 2} {");
    ASSERT_NE(opened, std::string::npos) << run.output;
    EXPECT_LT(run.output.find("> ", opened), run.output.find("puts \"dropped", opened)) << run.output;
    EXPECT_EQ(run.output.find("dropped 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("kept 3"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Ctrl-D Detected"), std::string::npos) << run.output;
  }
}

TEST(Console, WholeLineQuitAndSourceByFirstWordOnly) {
  ScratchDir dir;
  write_file(dir.file("a.tcl"), "puts \"sourced a\"\n");
  const std::string input = "puts \"source " + dir.file("a.tcl") + "\"\n" +  // a message, not a source command
                            "set f " + dir.file("a.tcl") + "\n" +
                            "source $f\n" +
                            "source quit\n" +  // the file word is never run as a command
                            "puts \"after source quit\"\n" +
                            "quit\n" +
                            "puts \"not reached\"\n";
  const TalvoRun run = run_talvo({"-no_gui"}, input);
  EXPECT_EQ(run.status, 0) << run.output;
  const size_t first = run.output.find("sourced a");
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("sourced a", first + 1), std::string::npos) << "sourced twice:\n" << run.output;
  EXPECT_NE(run.output.find("ERROR: TCL Error for File \"quit\"."), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("after source quit"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not reached"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Ctrl-D"), std::string::npos) << run.output;
}

// What a failed console line says: the reason, never the trace of an earlier failure.
TEST(Console, FailuresSayWhyAndNeverRepeatAnEarlierOne) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::string lef = "ERROR: Unable to open LEF file /nonexistent/cells.lef.";
  const std::string missing = "couldn't read file \"/nonexistent/script.tcl\": no such file or directory";
  const std::vector<Case> cases = {
      {"a missing file after a failed command",
       {"-no_gui"},
       "load_lef /nonexistent/cells.lef\nsource /nonexistent/script.tcl\nputs after\n",
       0,
       {missing + "\nERROR: TCL Error for File \"/nonexistent/script.tcl\".", "after\n"},
       {"while executing\n\"load_lef"}},
      {"a missing file after a failure inside a script",
       {"-no_gui"},
       "catch {load_lef /nonexistent/cells.lef}\nsource /nonexistent/script.tcl\n",
       0,
       {missing},
       {"while executing"}},
      {"QA mode names the failed command's reason",
       {"-no_gui", "-qamode"},
       "load_lef /nonexistent/cells.lef\n",
       13,
       {"QA MODE ERROR: " + lef},
       {}},
      {"QA mode names the missing file",
       {"-no_gui", "-qamode"},
       "catch {load_lef /nonexistent/cells.lef}\nsource /nonexistent/script.tcl\n",
       13,
       {"QA MODE ERROR: " + missing},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TalvoRun run = run_talvo(c.args, c.input);
    EXPECT_EQ(run.status, c.status) << run.output;
    for (const auto& s : c.present) EXPECT_NE(run.output.find(s), std::string::npos) << s << "\n" << run.output;
    for (const auto& s : c.absent) EXPECT_EQ(run.output.find(s), std::string::npos) << s << "\n" << run.output;
    // The command's own ERROR line once: its result is not printed after it again.
    const std::string line = "\n" + lef + "\n";
    const size_t at = run.output.find(line);
    if (at != std::string::npos) {
      EXPECT_EQ(run.output.find(line, at + 1), std::string::npos) << run.output;
    }
  }
}

TEST(Console, LogHoldsTheOutputNotThePromptOrTheTyping) {
  ScratchDir dir;
  const std::string log = dir.file("typed.log");
  const TalvoRun run =
      run_talvo({"-no_gui"}, "log_output_to_file " + log + "\nputs \"only this\"\nclose_log_output_file\n");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(read_file(log), "only this\n");
  EXPECT_NE(run.output.find("]%> close_log_output_file"), std::string::npos) << run.output;
}

TEST(Console, FailingLineEndsTheLogAndShowsTheErrorOnTheTerminal) {
  ScratchDir dir;
  const std::string log = dir.file("run.log");
  const TalvoRun run =
      run_talvo({"-no_gui"}, "log_output_to_file " + log + "\nputs \"into the log\"\nerror \"boom here\"\nputs back\n");
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string text = read_file(log);
  EXPECT_NE(text.find("into the log"), std::string::npos) << text;
  EXPECT_NE(text.find("boom here"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos) << "colour escapes in the log";
  EXPECT_EQ(text.find("back"), std::string::npos) << text;
  EXPECT_EQ(run.output.find("\ninto the log\n"), std::string::npos) << run.output;  // only its typing
  EXPECT_NE(run.output.find("boom here"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("back\n"), std::string::npos) << run.output;
}

TEST(Allocation, FailingNewInTheBinaryStopsWithItsReport) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer reserves more address space than the limit";
  // A name far larger than the memory left: Tcl builds it, the command's own copy cannot be made.
  ScratchDir dir;
  write_file(dir.file("big.tcl"), "set_tempoutputdirectory " + dir.path +
                                      "\nset_tempoutputdirectory [string repeat a 300000000]\nputs survived\n");
  const TalvoRun run = run_talvo({"-no_gui", "-qamode", "-f", dir.file("big.tcl")}, "", {false, 600 * 1024, ""});
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("ERROR: Unable to Allocate Memory (new)!"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("DEBUG: Attempting to generate Stack Backtrace:"), std::string::npos);
  // The frames of the program's own functions are named (the program exports few of them).
  EXPECT_NE(run.output.find("(_Z14dump_backtracev+0x"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("(_Z18allocation_failurePKc+0x"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Exit..."), std::string::npos);
  EXPECT_EQ(run.output.find("survived"), std::string::npos);
  const size_t named = run.output.find("INFO: Wrote Stack Backtrace to " + dir.path + "/backtrace-");
  ASSERT_NE(named, std::string::npos) << run.output;
  const size_t start = run.output.find(dir.path, named);
  const std::string file = run.output.substr(start, run.output.find(".temp.", start) + 5 - start);
  EXPECT_NE(read_file(file).find("DEBUG: Obtained"), std::string::npos) << file;
}

}  // namespace
