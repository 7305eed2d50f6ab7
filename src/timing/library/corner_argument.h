// The corner index a timing command reads from one of its words.
#pragma once

#include "shell/switches.h"

// "ERROR: Invalid Corner Number." and a second ERROR line that says which corners there are (or
// that no library is loaded yet).
void print_invalid_corner();

// The corner in word `at`: false after "ERROR: Invalid Corner Number." when the word is no
// integer (with the usage) or names no loaded corner.
bool corner_word(const CommandArgs& args, int at, int& corner);
