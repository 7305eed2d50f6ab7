// The I/O assignment file of an outside place-and-route tool: sections of bracketed words,
// one pin entry per line, that place the top-level ports on the sides of the die.
#pragma once

#include <string>

// Places every pin entry of the file in order; 0 when the whole file was read, -1 after the
// message of the first error (pins placed before it stay placed).
int processInnovusIO(const std::string& path, int step);
