// Fast reading of the plain decimals that timing and parasitics files are mostly made of.
#pragma once

#include <cstdint>
#include <string_view>

// The common case of the number readers, for files of millions of values: a plain decimal
// ("-0.1234": an optional minus, at most 15 digits, at most one point, nothing else) read into
// `value`; false for anything else. Its digits as an integer divided by an exact power of ten is
// the correctly rounded value while they fit in a double's mantissa.
inline bool plain_decimal(std::string_view token, double& value) {
  const char* q = token.data();
  const char* end = q + token.size();
  const bool negative = q < end && *q == '-';
  if (negative) ++q;
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; q < end; ++q) {
    const unsigned d = unsigned(*q) - unsigned('0');
    if (d <= 9) {
      digits = digits * 10 + d;
      ++count;
      decimals += point;
    } else if (*q == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  static constexpr double tens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (count == 0 || count > 15) return false;
  const double v = double(digits) / tens[decimals];
  value = negative ? -v : v;
  return true;
}
