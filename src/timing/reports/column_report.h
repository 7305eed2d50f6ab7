// Tab-separated report lines, header first, printed as left-aligned columns: the one writer of
// every columned report (path dumps, slack reports, comparisons).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Fields are the runs of characters other than tab and newline (several separators count as
// one). Column k is as wide as its longest field + 1; the first column is followed by one blank,
// every later one by as many blanks as its width. Fields beyond the header's count are not
// printed. Each line opens with a newline; the divider follows line `divider_after` (none for an
// index outside the lines), and a final newline ends the report. No lines: one newline.
void dump_columnformatted_report(const std::vector<std::string>& lines, long divider_after);
// The same into an open stream, with the divider under the header.
void dump_columnformatted_report_to_file(FILE* out, const std::vector<std::string>& lines);
