#include "timing/interconnect/waveform_files.h"

#include <cctype>
#include <cstdio>

#include "io/file_banner.h"
#include "io/output_file.h"
#include "shell/messages.h"

int savevoltagestimepairslist(const std::string& path, const std::string& nodename, const double* values,
                              const double* times, int n, int step) {
  OutputFile file;
  if (!file.open(path)) {
    print_warning("WARNING: Unable to create file %s, to Save Voltage, Time Pairs List.\n", path.c_str());
    return -1;
  }
  FILE* f = file.get();
  static const char rule[] = "###############################################################\n";
  savetclheader(f, step);
  fputs(rule, f);
  fprintf(f, "# Node %s:\n", nodename.c_str());
  fputs(rule, f);
  for (int i = 0; i < n; ++i) fprintf(f, "%.3f %.3f\n", times[i], values[i]);
  return file.commit("Voltage, Time Pairs") ? 0 : -1;
}

std::string file_name_part(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '/') c = '#';
    else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '#' && c != '-') c = '_';
  }
  // "." and ".." alone would name directories.
  if (out == "." || out == "..") out.assign(out.size(), '_');
  return out;
}
