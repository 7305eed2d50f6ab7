#include "timing/reports/column_report.h"

#include <algorithm>

#include "shell/messages.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  size_t at = 0;
  while (at < line.size()) {
    at = line.find_first_not_of("\t\n", at);
    if (at == std::string::npos) break;
    const size_t end = std::min(line.find_first_of("\t\n", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

void write_report(FILE* out, const std::vector<std::string>& lines, long divider_after) {
  if (lines.empty()) {
    fputc('\n', out);
    return;
  }
  std::vector<size_t> widths;
  for (const std::string& f : fields_of(lines[0])) widths.push_back(f.size() + 1);
  for (size_t j = 1; j < lines.size(); ++j) {
    const std::vector<std::string> fields = fields_of(lines[j]);
    for (size_t k = 0; k < fields.size() && k < widths.size(); ++k) widths[k] = std::max(widths[k], fields[k].size() + 1);
  }
  for (size_t j = 0; j < lines.size(); ++j) {
    fputc('\n', out);
    const std::vector<std::string> fields = fields_of(lines[j]);
    for (size_t k = 0; k < fields.size() && k < widths.size(); ++k)
      fprintf(out, "%-*s%*s", int(widths[k]), fields[k].c_str(), k == 0 ? 1 : int(widths[k]), "");
    if (long(j) == divider_after) {
      fputc('\n', out);
      fprint_divider_line(out);
    }
  }
  fputc('\n', out);
}

}  // namespace

void dump_columnformatted_report(const std::vector<std::string>& lines, long divider_after) {
  write_report(stdout, lines, divider_after);
}

void dump_columnformatted_report_to_file(FILE* out, const std::vector<std::string>& lines) {
  write_report(out, lines, 0);
}
