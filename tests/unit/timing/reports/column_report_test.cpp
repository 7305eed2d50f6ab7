// The column writer: widths from the longest field, padding of the first and later columns,
// divider placement, short lines, repeated tabs and fields beyond the header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../../netlist/netlist_test_util.h"
#include "../../test_files.h"
#include "timing/reports/column_report.h"

namespace {

const std::string kDivider = "--------------------------------------\n";

TEST(ColumnReport, Layouts) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    long divider;
    std::string expected;
  };
  const Case cases[] = {
      {"no lines", {}, 0, "\n"},
      {"header alone", {"A\tBB"}, 0, "\nA  BB    \n" + kDivider + "\n"},
      {"widths 4 and 3", {"A\tBB", "xyz\tq"}, 0, "\nA    BB    \n" + kDivider + "\nxyz  q     \n"},
      {"short line, no divider", {"A\tB\tC", "x"}, -1, "\nA  B   C   \nx  \n"},
      {"repeated tabs and trailing newline", {"A\tB", "x\t\t\ty\n"}, 5, "\nA  B   \nx  y   \n"},
      {"fields beyond the header, divider under the last line", {"A", "x\ty\tz"}, 1, "\nA  \nx  \n" + kDivider + "\n"},
  };
  for (const Case& c : cases) {
    const std::string out = captured([&] { dump_columnformatted_report(c.lines, c.divider); });
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(ColumnReport, FileWriterRulesTheHeader) {
  const ScratchDir scratch;
  const std::string path = scratch.file("report.txt");
  FILE* f = fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  dump_columnformatted_report_to_file(f, {"A\tBB", "xyz\tq"});
  fclose(f);
  EXPECT_EQ(read_file(path), "\nA    BB    \n" + kDivider + "\nxyz  q     \n");
}

}  // namespace
