#include "io/gnuplot_strings.h"

#include "shell/messages.h"

namespace {

// The name on one message line: control characters shown as escapes.
std::string shown(const std::string& text) {
  std::string s;
  for (char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    s += u < 0x20 || u == 0x7f ? formatted_text("\\x%02x", u) : std::string(1, c);
  }
  return s;
}

}  // namespace

bool gnuplot_quoted(const std::string& text, std::string& quoted) {
  std::string s = "'";
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      print_error("ERROR: The name %s holds a control character and cannot be written into a gnuplot script.\n",
                  shown(text).c_str());
      return false;
    }
    if (c == '\'') s += '\'';
    s += c;
  }
  quoted = s + "'";
  return true;
}
