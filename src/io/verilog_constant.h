// Verilog numbers in gate-level netlists: 1'b0, 1'h1, 4'hA, 8'd3, 'b1, 0, with x and z
// digits and '_' separators, read as the bits they stand for. The netlist has only the two
// constant nets 1'b0 and 1'b1; an x or z bit drives nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The widest bus or constant the reader accepts: wider ones are input errors, not designs.
constexpr int MAXBUSBITS = 1 << 20;

struct VerilogConstant {
  std::string bits;  // most significant first, each '0', '1', 'x' or 'z'
  bool sized = false;
  char fill = '0';   // what pads it on the left in a wider context (sign, x or z extension)

  // The value at `width` bits: padded on the left with `fill`, or its rightmost bits.
  std::string fitted(size_t width) const;
};

// True when the text can only be a number: it starts with a digit or a quote, which no
// Verilog name does (an escaped name starts with a backslash).
inline bool looks_like_constant(std::string_view text) {
  return !text.empty() && (text[0] == '\'' || (text[0] >= '0' && text[0] <= '9'));
}

// 1 with the constant's bits (a sized one at its size, an unsized one at 32 bits or more),
// 0 when the text is no number, -1 after "ERROR: Invalid constant string %s?".
int constant_parse(std::string_view text, VerilogConstant& c);

// The constant net of one bit: "1'b0" or "1'b1"; empty for an x or z bit.
inline std::string_view constant_net(char bit) {
  return bit == '0' ? std::string_view("1'b0") : bit == '1' ? std::string_view("1'b1") : std::string_view();
}
