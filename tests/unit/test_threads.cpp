// TALVO_TEST_MAXTHREADS=<n> starts every test with n worker threads instead of the program's
// default, so that a suite can be run at several thread counts (scripts/tsan_partitioning.sh runs
// the partitioning suites at 2, 4 and 8). Tests that choose their own counts still do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "shell/shell_state.h"

namespace {

// Set again as each test starts: a test that sets its own count and puts back the default
// would otherwise leave every later test at that default.
class MaxthreadsFromEnvironment : public ::testing::EmptyTestEventListener {
 public:
  void OnTestProgramStart(const ::testing::UnitTest&) override {
    const char* s = std::getenv("TALVO_TEST_MAXTHREADS");
    if (!s) return;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < 1 || v > 1024) {
      std::fprintf(stderr, "ERROR: TALVO_TEST_MAXTHREADS must be a whole number from 1 to 1024, not '%s'.\n", s);
      std::exit(2);
    }
    threads_ = int(v);
  }
  void OnTestStart(const ::testing::TestInfo&) override {
    if (threads_ > 0) maxthreads = threads_;
  }

 private:
  int threads_ = 0;
};

[[maybe_unused]] const bool maxthreads_listener = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new MaxthreadsFromEnvironment);
  return true;
}();

}  // namespace
