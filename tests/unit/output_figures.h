// Figures read back from a command's console output.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>

// The number printed right after the first `label` in `out`; NAN when the label is missing.
inline double number_after(const std::string& out, const std::string& label) {
  const size_t at = out.find(label);
  return at == std::string::npos ? NAN : std::strtod(out.c_str() + at + label.size(), nullptr);
}
