#include "shell/backtrace.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

#include "shell/messages.h"
#include "shell/shell_state.h"
#include "shell/temp_folder.h"

// "backtrace-<pid>.temp" into `out`, with no allocation.
static void backtrace_base_name(char (&out)[48]) {
  static const char head[] = "backtrace-", tail[] = ".temp";
  char digits[24];
  int n = 0;
  unsigned long id = static_cast<unsigned long>(processid);
  do {
    digits[n++] = char('0' + id % 10);
    id /= 10;
  } while (id != 0);
  size_t at = 0;
  for (const char* c = head; *c; ++c) out[at++] = *c;
  while (n > 0) out[at++] = digits[--n];
  for (const char* c = tail; *c; ++c) out[at++] = *c;
  out[at] = '\0';
}

std::string backtrace_file_name() {
  char name[48];
  backtrace_base_name(name);
  return temp_output_directory() + name;
}

void remove_temp_files_but_backtrace() {
  char name[48];
  backtrace_base_name(name);
  remove_private_temp_folder(name);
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
