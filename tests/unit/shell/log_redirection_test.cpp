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

  EXPECT_EQ(close_redirection(), 0);
  EXPECT_EQ(outputtologfile, 0);
  EXPECT_EQ(close_redirection(), -1);  // nothing active: nothing changes
  EXPECT_EQ(logfile, nullptr);
  EXPECT_EQ(read_file(first), "INFO: into the first log\nstill the first\n");

  // Append keeps what was there; a file that cannot be opened leaves no redirection behind.
  ASSERT_EQ(redirect_to_file(first.c_str(), "a"), REDIRECT_OK);
  printf("appended\n");
  EXPECT_EQ(close_redirection(), 0);
  EXPECT_EQ(read_file(first), "INFO: into the first log\nstill the first\nappended\n");
  EXPECT_EQ(redirect_to_file(dir.file("no/such/dir.log").c_str(), "w"), REDIRECT_OPEN_FAILED);
  EXPECT_EQ(outputtologfile, 0);
  EXPECT_EQ(close_redirection(), -1);
}

}  // namespace
