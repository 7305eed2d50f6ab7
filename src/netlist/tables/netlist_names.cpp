#include "netlist/tables/netlist_names.h"

#include <cctype>
#include <cstring>

void convert_busexpansion(std::string& s) {
  if (s.empty() || s[0] == '\\') return;
  if (s.back() == ']') s.pop_back();
  const size_t open = s.rfind('[');
  if (open != std::string::npos) s[open] = '|';
}

int replace_busexpansion(std::string& s, int form) {
  const char* open = form == 1 ? "\\[" : "[";
  const char* close = form == 1 ? "\\]" : "]";
  size_t from = 0;
  for (;;) {
    const size_t bar = s.find('|', from);
    if (bar == std::string::npos) return -1;
    // The character after the bar is taken whatever it is, then every following digit.
    size_t end = bar + 1;
    if (end < s.size()) ++end;
    while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    std::string rebuilt;
    rebuilt.reserve(s.size() + 4);
    rebuilt.append(s, 0, bar).append(open).append(s, bar + 1, end - bar - 1).append(close);
    from = rebuilt.size();
    rebuilt.append(s, end, std::string::npos);
    s.swap(rebuilt);
  }
}

int replace_escapedbrackets(std::string& s) {
  if (s.find("\\[") == std::string::npos) return -1;
  std::string work = s;
  for (;;) {
    const size_t open = work.find("\\[");
    if (open == std::string::npos) break;
    const size_t close = work.find("\\]", open + 2);
    if (close == std::string::npos) return -1;
    const size_t slash = open == 0 ? std::string::npos : work.rfind('/', open - 1);
    // The component holding the bracket starts after that slash; a slash only at the very
    // start counts as none.
    const size_t compstart = (slash == std::string::npos || slash == 0) ? 0 : slash + 1;
    std::string rebuilt(work, 0, compstart);
    if (work[compstart] != '\\') rebuilt.push_back('\\');
    rebuilt.append(work, compstart, open - compstart);
    rebuilt.push_back('[');
    rebuilt.append(work, open + 2, close - open - 2);
    rebuilt.push_back(']');
    rebuilt.append(work, close + 2, std::string::npos);
    work.swap(rebuilt);
  }
  s.swap(work);
  return 0;
}

int replace_substring(std::string& s, std::string_view f, std::string_view r, int mode) {
  std::string scratch;
  return replace_substring(s, f, r, mode, scratch);
}

int replace_substring(std::string& s, std::string_view f, std::string_view r, int mode, std::string& out) {
  if (f.empty() || r.empty()) return -1;
  if (mode == 1) {
    if (s.compare(0, f.size(), f) == 0) s.replace(0, f.size(), r);
    return 0;
  }
  size_t pos = s.find(f);
  if (pos == std::string::npos) return -1;
  out.clear();
  size_t from = 0;
  while (pos != std::string::npos) {
    out.append(s, from, pos - from).append(r);
    from = pos + f.size();
    pos = s.find(f, from);
  }
  out.append(s, from, std::string::npos);
  s.swap(out);
  return 0;
}

void replace_char(std::string& s, char find, char replacement) {
  for (char& c : s)
    if (c == find) c = replacement;
}

std::string& filter_char(std::string& s, char c) {
  size_t w = 0;
  for (char ch : s)
    if (ch != c) s[w++] = ch;
  s.resize(w);
  return s;
}

int match_char(std::string_view s, char c, int position) {
  if (s.empty()) return 0;
  if (position == 0) return s.front() == c ? 1 : 0;
  if (position == 1) return s.back() == c ? 1 : 0;
  return 0;
}

int contains_char(const char* s, char c) { return s && std::strchr(s, c) && c != '\0' ? 1 : 0; }

int contains_chars(const char* s, const char* set) {
  if (!s || !set) return 0;
  return std::strpbrk(s, set) ? 1 : 0;
}

int contains_alpha(std::string_view s) {
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
  return 0;
}

int check_closingcomment(std::string_view s) {
  const size_t p = s.find("*/");
  if (p == std::string_view::npos) return 0;
  return p + 2 == s.size() ? 1 : -1;
}

bool escaped_busbit_entry(std::string_view name, std::string& entry) {
  if (name.size() < 4 || name[0] != '\\' || name.back() != ']') return false;
  const size_t open = name.rfind('[');
  if (open == std::string_view::npos || open < 2) return false;
  const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
  entry.assign(name.substr(0, open)).append("|").append(digits);
  return true;
}

bool split_busbit(std::string_view name, std::string_view& base, long& bit) {
  size_t i = name.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  const size_t digits = i;
  if (digits == name.size()) {
    base = name;
    bit = 0;
    return false;
  }
  size_t sep = digits;
  bool negative = false;
  if (sep > 0 && name[sep - 1] == '-') {
    negative = true;
    --sep;
  }
  if (sep == 0 || name[sep - 1] != '|') {
    base = name;
    bit = 0;
    return false;
  }
  long v = 0;
  for (size_t k = digits; k < name.size(); ++k) v = v * 10 + (name[k] - '0');
  bit = negative ? -v : v;
  base = name.substr(0, sep - 1);
  return true;
}

std::string_view name_before_last_slash(std::string_view s) {
  const size_t p = s.rfind('/');
  return p == std::string_view::npos ? std::string_view() : s.substr(0, p);
}

std::string_view name_after_last_slash(std::string_view s) {
  const size_t p = s.rfind('/');
  return p == std::string_view::npos ? s : s.substr(p + 1);
}

std::string join_name(std::string_view a, std::string_view b) {
  std::string s;
  s.reserve(a.size() + 1 + b.size());
  s.append(a).append("/").append(b);
  return s;
}
