// Redirection of standard output into a log file.
#include <gtest/gtest.h>

#include <cstdio>

#include "run_talvo.h"
#include "shell/log_redirection.h"
#include "shell/messages.h"

namespace {

TEST(LogRedirection, PlainTextInTheFileAndTheTerminalBack) {
  ScratchDir dir;
  const std::string first = dir.file("first.log");
  ASSERT_EQ(redirect_to_file(first.c_str(), "w"), REDIRECT_OK);
  EXPECT_EQ(outputtologfile, 1);
  print_info("INFO: into the first log\n");

  // A second redirection would save the first log's descriptor as "the terminal": refused,
  // and the first log goes on.
  const std::string second = dir.file("second.log");
  EXPECT_EQ(redirect_to_file(second.c_str(), "w"), REDIRECT_ALREADY_ACTIVE);
  EXPECT_FALSE(file_exists(second));
  printf("still the first\n");

  EXPECT_EQ(close_redirection(), LOG_CLOSED);
  EXPECT_EQ(outputtologfile, 0);
  EXPECT_EQ(close_redirection(), LOG_NOT_ACTIVE);  // nothing active: nothing changes
  EXPECT_EQ(logfile, nullptr);
  EXPECT_EQ(read_file(first), "INFO: into the first log\nstill the first\n");

  // Append keeps what was there; a file that cannot be opened leaves no redirection behind.
  ASSERT_EQ(redirect_to_file(first.c_str(), "a"), REDIRECT_OK);
  printf("appended\n");
  EXPECT_EQ(close_redirection(), LOG_CLOSED);
  EXPECT_EQ(read_file(first), "INFO: into the first log\nstill the first\nappended\n");
  EXPECT_EQ(redirect_to_file(dir.file("no/such/dir.log").c_str(), "w"), REDIRECT_OPEN_FAILED);
  EXPECT_EQ(outputtologfile, 0);
  EXPECT_EQ(close_redirection(), LOG_NOT_ACTIVE);
}

// A log on a device that takes nothing: closing it says that its output is lost, whether the
// last write failed at the close or long before, and none of that output reaches the terminal.
TEST(LogRedirection, OutputTheFileRefusedIsReportedWhenItCloses) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  struct Case {
    const char* what;
    size_t bytes;
    bool flushedbefore;  // the failure was met by an earlier flush, none is left for the close
  };
  const Case cases[] = {{"one line", 10, false}, {"more than a buffer", 100000, false}, {"flushed", 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStdout();
    ASSERT_EQ(redirect_to_file(full.c_str(), "w"), REDIRECT_OK);
    printf("%s\n", std::string(c.bytes, 'x').c_str());
    if (c.flushedbefore) fflush(stdout);
    const int rc = close_redirection();
    printf("the terminal again\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, LOG_WRITE_FAILED);
    EXPECT_NE(out.find("ERROR: Unable to write the log file " + full + "; output sent to it is lost."), std::string::npos) << out;
    EXPECT_NE(out.find("the terminal again\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("xxxxx"), std::string::npos) << out;
    EXPECT_EQ(logfile, nullptr);
    EXPECT_EQ(outputtologfile, 0);
  }
}

// The command fails: a script stops there instead of going on as if its log were written.
TEST(LogRedirection, CloseLogOutputFileFailsForALostLog) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  const TalvoRun run = run_talvo({"-no_gui", "-qamode"},
                                 "log_output_to_file " + full + "\nputs lost\nclose_log_output_file\nputs not_reached\n");
  EXPECT_EQ(run.status, 13) << run.output;
  EXPECT_NE(run.output.find("ERROR: Unable to write the log file " + full + "; output sent to it is lost."),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Not Activated"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("not_reached"), std::string::npos) << run.output;
}

// A log still open when the program ends, that could not take what was sent to it: the run
// fails instead of ending as if the log were whole; a log that took everything ends normally.
TEST(LogRedirection, ALostLogOpenAtExitFailsTheRun) {
  const std::string full = full_device();
  if (full.empty()) GTEST_SKIP() << "no private full device node (mknod refused)";
  ScratchDir dir;
  struct Case {
    std::string log, end;
    int status;
  } cases[] = {{full, "exit", 1}, {full, "", 1}, {dir.file("ok.log"), "exit", 0}};
  for (const Case& c : cases) {
    const TalvoRun run = run_talvo({"-no_gui"}, "log_output_to_file " + c.log + "\nputs lost\n" + c.end + "\n");
    EXPECT_EQ(run.status, c.status) << c.log << " " << c.end << "\n" << run.output;
  }
  EXPECT_NE(read_file(dir.file("ok.log")).find("lost"), std::string::npos);
}

}  // namespace
