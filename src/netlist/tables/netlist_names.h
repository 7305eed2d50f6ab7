// Netlist names and the string functions every reader and writer shares.
//
// Keys inside the tables: module "m", component "m/inst", component pin "m/inst/pin",
// module port "m/port", bus bit "name|N" (N in decimal, sign kept: "a|-1"), constants
// "m/1'b0" and "m/1'b1". Escaped identifiers keep their backslash and, for bus bits,
// their square brackets.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Verilog bus bit to internal form, in place: the last "[" becomes "|" and a trailing
// "]" is dropped ("a[3]" -> "a|3", "a[-1]" -> "a|-1", "x[1][2]" -> "x[1]|2"). Names that
// begin with a backslash, and empty names, are left unchanged.
void convert_busexpansion(std::string& s);

// A bit of an escaped bus as its table entry: "\\d[3]" -> "\\d|3". Escaped names keep their
// brackets (the wires of such a bus are named so), but the bus's port entries and port gatepins
// are "|"-numbered like every other bus's. False (entry untouched) for any other name.
bool escaped_busbit_entry(std::string_view name, std::string& entry);

// Every "|N" back to "[N]" (form != 1) or "\[N\]" (form 1, for text read by Tcl).
// Returns -1 when every separator has been replaced (always, strings grow as needed).
int replace_busexpansion(std::string& s, int form);

// Every escaped bus bit "\[N\]" of a hierarchical name into escaped-identifier form:
// "top/u1/q_reg\[3\]" -> "top/u1/\q_reg[3]". 0 when done; -1 (string unchanged) when the
// string holds no "\[" or a "\[" has no closing "\]".
int replace_escapedbrackets(std::string& s);

// Every occurrence of f replaced by r (mode 0; 0 when replaced, -1 when f does not occur)
// or only an occurrence at the very start (mode 1; always 0). Empty f or r: -1, unchanged.
// Occurrences are found left to right and never overlap; replaced text is not searched.
int replace_substring(std::string& s, std::string_view f, std::string_view r, int mode);
// The same, building into a caller-kept scratch string so that a reader preparing line
// after line reuses its buffers instead of allocating.
int replace_substring(std::string& s, std::string_view f, std::string_view r, int mode, std::string& scratch);

void replace_char(std::string& s, char find, char replacement);
// Removes every occurrence of c; returns the string.
std::string& filter_char(std::string& s, char c);

// position 0: first character is c; 1: last character is c; otherwise 0.
int match_char(std::string_view s, char c, int position);
int contains_char(const char* s, char c);
int contains_chars(const char* s, const char* set);
int contains_alpha(std::string_view s);
// 0: no "*/"; 1: the first "*/" ends the string; -1: characters follow it.
int check_closingcomment(std::string_view s);

inline uint64_t ulmin(uint64_t a, uint64_t b) { return a < b ? a : b; }
inline uint64_t ulmax(uint64_t a, uint64_t b) { return a > b ? a : b; }
inline int64_t lmin(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t lmax(int64_t a, int64_t b) { return a > b ? a : b; }

// Splits a port or pin entry name into base name and bit: "d|7" -> ("d", 7, true),
// "d|-1" -> ("d", -1, true), "a1" -> ("a1", 0, false).
bool split_busbit(std::string_view name, std::string_view& base, long& bit);

// a + "/" + b: the key of a component, a pin or a port.
std::string join_name(std::string_view a, std::string_view b);

// "module/rest" helpers: the text before the last "/" (empty when none), after it.
std::string_view name_before_last_slash(std::string_view s);
std::string_view name_after_last_slash(std::string_view s);
