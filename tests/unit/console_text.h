// What the console prints, made comparable.
#pragma once

#include <regex>
#include <string>

// Console text without its colour escapes.
inline std::string without_colour(const std::string& text) {
  static const std::regex escapes("\x1b\\[[0-9;]*m");
  return std::regex_replace(text, escapes, "");
}
