#include "shell/completion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <readline/readline.h>

const std::vector<completioncommands_record> completioncommands = {
#include "shell/completion_table.inc"
};

const std::vector<completioncommands_record>* currentcompletionlist = &completioncommands;

static char* copy_word(const char* w) {
  const size_t n = strlen(w) + 1;
  // The line editor frees the match with free().
  char* p = static_cast<char*>(malloc(n));
  memcpy(p, w, n);
  return p;
}

char* match_generator(const char* text, int state) {
  // One completion runs at a time: the walk's position is kept between calls.
  static size_t row = 0;
  static size_t length = 0;
  if (state == 0) {
    row = 0;
    length = strlen(text);
  }
  const auto& table = *currentcompletionlist;
  while (row < table.size()) {
    const char* name = table[row++].name;
    if (strncmp(name, text, length) == 0) return copy_word(name);
  }
  return nullptr;
}

char* params_match_generator_for_line(const char* line, const char* text, int state) {
  static const std::vector<const char*>* words = nullptr;
  static size_t next = 0;
  static size_t length = 0;
  if (state == 0) {
    words = nullptr;
    next = 0;
    length = strlen(text);
    const char* blank = strchr(line, ' ');
    if (!blank) return nullptr;
    const size_t command_length = static_cast<size_t>(blank - line);
    for (const auto& row : *currentcompletionlist) {
      if (strlen(row.name) == command_length && strncmp(row.name, line, command_length) == 0) {
        words = &row.switches;
        break;
      }
    }
  }
  if (!words) return nullptr;
  while (next < words->size()) {
    const char* w = (*words)[next++];
    if (w && strncmp(w, text, length) == 0) return copy_word(w);
  }
  return nullptr;
}

char* params_match_generator(const char* text, int state) {
  return params_match_generator_for_line(rl_line_buffer ? rl_line_buffer : "", text, state);
}

char** custom_completer(const char* text, int start, int) {
  rl_completion_suppress_append = 1;
  rl_completion_append_character = '\0';
  // A null result lets the line editor complete file names instead.
  return rl_completion_matches(text, start == 0 ? match_generator : params_match_generator);
}
