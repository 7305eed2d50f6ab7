#include "io/verilog_constant.h"

#include <cstdint>
#include <vector>

#include "shell/messages.h"

namespace {

// Decimal digits of a value whose bits are worth reading: more would only cost time.
constexpr size_t MAXDECIMALDIGITS = 2000;

// The binary digits of a decimal number, most significant first, without leading zeros.
std::string decimal_bits(const std::string& digits) {
  std::vector<uint32_t> limbs;  // least significant first
  for (char d : digits) {
    uint64_t carry = uint64_t(d - '0');
    for (uint32_t& l : limbs) {
      const uint64_t v = uint64_t(l) * 10 + carry;
      l = uint32_t(v);
      carry = v >> 32;
    }
    if (carry) limbs.push_back(uint32_t(carry));
  }
  std::string bits;
  for (size_t i = limbs.size(); i-- > 0;)
    for (int b = 31; b >= 0; --b) bits.push_back((limbs[i] >> b) & 1u ? '1' : '0');
  const size_t first = bits.find('1');
  return first == std::string::npos ? std::string("0") : bits.substr(first);
}

std::string pad_or_cut(const std::string& bits, size_t width, char fill) {
  if (bits.size() >= width) return bits.substr(bits.size() - width);
  return std::string(width - bits.size(), fill) + bits;
}

}  // namespace

std::string VerilogConstant::fitted(size_t width) const { return pad_or_cut(bits, width, fill); }

int constant_parse(std::string_view text, VerilogConstant& c) {
  if (!looks_like_constant(text)) return 0;
  auto invalid = [&] {
    print_error("ERROR: Invalid constant string %.*s?\n", int(text.size()), text.data());
    return -1;
  };
  const size_t q = text.find('\'');
  bool sized = false, is_signed = false;
  size_t size = 0;
  char base = 'd';
  std::string_view value = text;
  if (q == std::string_view::npos) {
    is_signed = true;  // a plain decimal number is a signed integer
  } else {
    for (size_t i = 0; i < q; ++i) {
      const char ch = text[i];
      if (ch == '_' && i > 0) continue;
      if (ch < '0' || ch > '9') return invalid();
      size = size * 10 + size_t(ch - '0');
      if (size > size_t(MAXBUSBITS)) return invalid();
    }
    sized = q > 0;
    if (sized && size == 0) return invalid();
    size_t i = q + 1;
    if (i < text.size() && (text[i] == 's' || text[i] == 'S')) {
      is_signed = true;
      ++i;
    }
    if (i >= text.size()) return invalid();
    base = char(text[i] | 0x20);
    if (base != 'b' && base != 'o' && base != 'd' && base != 'h') return invalid();
    value = text.substr(i + 1);
  }
  if (value.empty() || value[0] == '_') return invalid();

  std::string literal;
  if (base == 'd') {
    std::string digits;  // without leading zeros
    bool digitseen = false;
    int unknowns = 0;
    char unknown = 0;
    for (char ch : value) {
      if (ch == '_') continue;
      const char lower = char(ch | 0x20);
      if (ch >= '0' && ch <= '9') {
        digitseen = true;
        if (!digits.empty() || ch != '0') digits.push_back(ch);
      } else if (lower == 'x' || lower == 'z' || ch == '?') {
        unknown = lower == 'x' ? 'x' : 'z';
        ++unknowns;
      } else {
        return invalid();
      }
    }
    // A decimal number is either digits or one x or z digit.
    if (unknowns > 1 || (unknowns && digitseen)) return invalid();
    if (digits.size() > MAXDECIMALDIGITS) return invalid();
    literal = unknown ? std::string(1, unknown) : decimal_bits(digits);
  } else {
    const int per = base == 'b' ? 1 : base == 'o' ? 3 : 4;
    const int radix = 1 << per;
    for (char ch : value) {
      if (ch == '_') continue;
      const char lower = char(ch | 0x20);
      int v;
      if (lower == 'x' || lower == 'z' || ch == '?') {
        literal.append(size_t(per), lower == 'x' ? 'x' : 'z');
        continue;
      }
      if (ch >= '0' && ch <= '9') v = ch - '0';
      else if (lower >= 'a' && lower <= 'f') v = lower - 'a' + 10;
      else return invalid();
      if (v >= radix) return invalid();
      for (int b = per - 1; b >= 0; --b) literal.push_back((v >> b) & 1 ? '1' : '0');
      if (literal.size() > size_t(MAXBUSBITS) + 64) return invalid();
    }
  }
  // Verilog pads a number whose leftmost digit is x or z with that digit, others with 0.
  const char pad = literal[0] == 'x' || literal[0] == 'z' ? literal[0] : '0';
  c.sized = sized;
  if (sized) {
    c.bits = pad_or_cut(literal, size, pad);
    c.fill = is_signed ? c.bits[0] : '0';
  } else {
    // An unsized number has at least 32 bits; its x or z extends to any width.
    c.bits = literal.size() < 32 ? pad_or_cut(literal, 32, pad) : literal;
    c.fill = is_signed || pad != '0' ? c.bits[0] : '0';
  }
  return 1;
}
