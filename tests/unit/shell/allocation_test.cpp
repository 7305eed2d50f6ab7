// Allocation that cannot be satisfied stops the process with a report and status 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include <unistd.h>

#include "run_talvo.h"
#include "shell/allocation.h"
#include "shell/backtrace.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

namespace {

// Larger than any address space, so the C library refuses it at once.
volatile size_t huge = SIZE_MAX / 4;
char* volatile kept = nullptr;  // keeps the compiler from leaving out an allocation

// Runs `fail` in a child that must end with status 1; returns what it printed.
template <class F>
std::string output_of_failure(const ScratchDir& dir, F fail) {
  const std::string out = dir.file("out.txt");
  EXPECT_EXIT(
      {
        if (!freopen(out.c_str(), "w", stdout)) _exit(99);
        fail();
      },
      testing::ExitedWithCode(1), "");
  return read_file(out);
}

TEST(AllocationDeathTest, EachWrapperStopsWithItsOwnName) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer stops impossible allocations itself";
  ScratchDir dir;
  choose_temp_output_directory(dir.path + "/");
  processid = 4242;
  const std::string backtrace = dir.file("backtrace-4242.temp");

  std::string out = output_of_failure(dir, [] { __wrap_malloc(huge); });
  EXPECT_LT(out.find("ERROR: Unable to Allocate Memory (malloc)!"), out.find("DEBUG: Attempting")) << out;
  EXPECT_NE(out.find("DEBUG: Attempting to generate Stack Backtrace:\n"), std::string::npos) << out;
  EXPECT_NE(out.find("INFO: Wrote Stack Backtrace to " + backtrace + "."), std::string::npos) << out;
  EXPECT_NE(out.find("Exit...\n"), std::string::npos) << out;
  const std::string file = read_file(backtrace);
  EXPECT_EQ(file.rfind("--------------------------------------\nDEBUG: Obtained ", 0), 0u) << file;

  out = output_of_failure(dir, [] { __wrap_calloc(huge, 4); });
  EXPECT_NE(out.find("ERROR: Unable to Allocate Memory (calloc)!"), std::string::npos) << out;
  out = output_of_failure(dir, [] { __wrap_realloc(__wrap_malloc(16), huge); });
  EXPECT_NE(out.find("ERROR: Unable to Allocate Memory (realloc)!"), std::string::npos) << out;
  out = output_of_failure(dir, [] {
    install_new_handler();
    kept = new char[huge];
  });
  EXPECT_NE(out.find("ERROR: Unable to Allocate Memory (new)!"), std::string::npos) << out;
}

TEST(AllocationDeathTest, UnwritableBacktraceFileKeepsTheConsoleReport) {
  if (kSanitizedBuild) GTEST_SKIP() << "the sanitizer stops impossible allocations itself";
  ScratchDir dir;
  choose_temp_output_directory("/nonexistent-talvo-dir/");
  const std::string out = output_of_failure(dir, [] { __wrap_malloc(huge); });
  EXPECT_NE(out.find("DEBUG: Obtained "), std::string::npos) << out;
  EXPECT_NE(out.find("Exit..."), std::string::npos) << out;
  EXPECT_EQ(out.find("Wrote Stack Backtrace"), std::string::npos) << out;
}

TEST(Allocation, SizeZeroIsNoFailure) {
  free(__wrap_malloc(0));
  free(__wrap_calloc(0, 8));
  free(__wrap_calloc(8, 0));
  void* p = __wrap_malloc(8);
  p = __wrap_realloc(p, 0);  // may free and return null: not an error
  free(p);
  void* q = __wrap_malloc(32);
  ASSERT_NE(q, nullptr);
  free(q);
}

}  // namespace
