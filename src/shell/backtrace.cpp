#include "shell/backtrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

#include "shell/messages.h"
#include "shell/shell_state.h"

std::string backtrace_file_name() {
  return tempoutputdirectory + "backtrace-" + std::to_string(static_cast<unsigned long>(processid)) + ".temp";
}

static void write_frames(FILE* f, char** symbols, int frames) {
  fprint_divider_line(f);
  fprintf(f, "DEBUG: Obtained %zd Stack Frames\n", static_cast<ssize_t>(frames));
  for (int i = 0; i < frames; ++i)
    fprintf(f, "DEBUG: %zd : %s\n", static_cast<ssize_t>(i), symbols ? symbols[i] : "?");
  fprint_divider_line(f);
}

void dump_backtrace() {
  printf("DEBUG: Attempting to generate Stack Backtrace:\n");
  void* frames[10];
  const int n = backtrace(frames, 10);
  char** symbols = backtrace_symbols(frames, n);
  write_frames(stdout, symbols, n);
  const std::string name = backtrace_file_name();
  if (FILE* f = fopen(name.c_str(), "w")) {
    write_frames(f, symbols, n);
    fclose(f);
    print_info("INFO: Wrote Stack Backtrace to %s.\n", name.c_str());
  }
  fflush(stdout);
  free(symbols);
}
