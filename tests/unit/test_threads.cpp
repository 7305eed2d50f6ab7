// TALVO_TEST_MAXTHREADS=<n> starts every test with n worker threads instead of the program's
// default, so that a suite can be run at several thread counts (scripts/tsan_partitioning.sh runs
// the partitioning suites at 2, 4 and 8). Tests that choose their own counts still do.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "shell/shell_state.h"

namespace {

class MaxthreadsFromEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* s = std::getenv("TALVO_TEST_MAXTHREADS");
    if (!s) return;
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    if (end == s || *end != '\0' || v < 1 || v > 1024) {
      std::fprintf(stderr, "ERROR: TALVO_TEST_MAXTHREADS must be a whole number from 1 to 1024, not '%s'.\n", s);
      std::exit(2);
    }
    maxthreads = int(v);
  }
};

[[maybe_unused]] ::testing::Environment* const maxthreads_environment =
    ::testing::AddGlobalTestEnvironment(new MaxthreadsFromEnvironment);

}  // namespace
