// The corner index a timing command reads from one of its words.
#pragma once

#include "shell/switches.h"

// The corner in word `at`: false after "ERROR: Invalid Corner Number." when the word is no
// integer (with the usage) or names no loaded corner.
bool corner_word(const CommandArgs& args, int at, int& corner);
