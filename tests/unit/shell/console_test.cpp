// Console pieces that do not need a running console: history expansion and the exit question.
#include <gtest/gtest.h>

#include <readline/history.h>
#include <unistd.h>

#include <string>

#include "shell/console.h"

namespace {

TEST(History, Expansion) {
  clear_history();
  add_history("puts first");
  add_history("set y 2");
  struct Case {
    const char* typed;
    int status;
    const char* command;
  };
  const Case cases[] = {
      {"incr y", 1, "incr y"},          // no expansion: the line as typed
      {"!!", 1, "set y 2"},             // the previous command
      {"!pu", 1, "puts first"},         // by prefix
      {"!!:p", 1, "!!:p"},              // shown only: the line as typed
      {"!nothing_like_it", 0, ""},      // failed: nothing to evaluate
  };
  for (const auto& c : cases) {
    std::string command;
    EXPECT_EQ(expand_console_line(c.typed, command), c.status) << c.typed;
    if (c.status) {
      EXPECT_EQ(command, c.command) << c.typed;
    }
  }
  clear_history();
}

TEST(ExitQuestion, AnswersFromInput) {
  struct Case {
    std::string input;
    bool close_writer;
    bool yes;
  };
  const Case cases[] = {
      {"y", false, true},
      {"n", false, false},
      {"Y", false, false},  // only a lower-case y ends the process
      {"", true, true},     // end of input counts as yes: nothing more can come
  };
  for (const auto& c : cases) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    if (!c.input.empty()) {
      ASSERT_EQ(write(fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    }
    if (c.close_writer) close(fds[1]);
    EXPECT_EQ(ask_exit_question(fds[0], ""), c.yes) << c.input;
    close(fds[0]);
    if (!c.close_writer) close(fds[1]);
  }
  EXPECT_TRUE(ask_exit_question(-1, ""));  // input that cannot be read
}

}  // namespace
