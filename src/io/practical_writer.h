// The text placement file: one flow step as plain lines for other programs to read (core
// summary, rows, placed top-level pins and the components their nets reach, and per
// component its cell, size, driven components, location and output functions).
#pragma once

#include <string>

// 0, or -1 after the writer's WARNING when the file cannot be created.
int savepracticalformat(const std::string& path, int step);
