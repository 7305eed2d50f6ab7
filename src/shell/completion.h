// Tab completion of the console: command names at the start of a line, the command's switch
// words after it, and the line editor's own file-name completion wherever neither matches.
#pragma once

#include <vector>

struct completioncommands_record {
  const char* name;
  std::vector<const char*> switches;
};

// The completion rows, in the order offered.
extern const std::vector<completioncommands_record> completioncommands;
// The table the generators walk (the console sets it to completioncommands).
extern const std::vector<completioncommands_record>* currentcompletionlist;

// The line editor's attempted-completion function.
char** custom_completer(const char* text, int start, int end);
// Generators: a newly allocated (malloc) match per call, nullptr when there are no more.
// state is 0 on the first call of a completion.
char* match_generator(const char* text, int state);
// Switch words of the command the line (rl_line_buffer) starts with.
char* params_match_generator(const char* text, int state);
// The same over an explicit line (params_match_generator passes the editor's line).
char* params_match_generator_for_line(const char* line, const char* text, int state);
