// What the readers of outside timing files (SDF, text timing reports) share: whole lines and
// their tokens, the gatepins and connections they name, the delays they store on those
// connections and the largest delay stored since start-up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/plain_decimal.h"
#include "netlist/tables/keyed_table.h"

// Result of a failed read.
constexpr uint64_t OUTSIDE_READ_FAILED = ~uint64_t(0);

// Unit of the last SDF TIMESCALE accepted: 1 ns (also at start-up), 2 ps. Never reset.
extern int ts;
// The largest delay stored by either reader since start-up (-1.0 and empty names at start-up),
// with the gatepins of its connection. Never reset.
extern double maxdelay;
extern std::string maxdelayfrom;
extern std::string maxdelayto;

// Takes `value` as the maximum when it is strictly greater.
void offer_maxdelay(double value, std::string_view from, std::string_view to);

// The lines of a text front to back, whatever their length, numbered from 1; the line
// break ("\n") is not part of the line.
class TextLines {
 public:
  explicit TextLines(std::string_view text) : rest_(text) {}
  bool next(std::string_view& line);
  uint64_t number() const { return number_; }

 private:
  std::string_view rest_;
  uint64_t number_ = 0;
};

// The characters that separate tokens, as a set.
class Separators {
 public:
  explicit Separators(std::string_view chars) {
    for (unsigned char c : chars) is_[c] = true;
  }
  bool operator()(char c) const { return is_[static_cast<unsigned char>(c)]; }

 private:
  bool is_[256] = {};
};

// Calls f(token, line) for every token of a text, front to back, lines numbered from 1 (a
// token never spans a line break when '\n' is a separator); stops when f returns false.
// Returns the number of lines read (the last one when f stopped).
template <class F>
uint64_t for_each_token(std::string_view text, const Separators& separators, F&& f) {
  const char* p = text.data();
  const char* end = p + text.size();
  uint64_t line = text.empty() ? 0 : 1;
  while (p < end) {
    if (separators(*p)) {
      if (*p == '\n' && p + 1 < end) ++line;
      ++p;
      continue;
    }
    const char* start = p;
    while (p < end && !separators(*p)) ++p;
    if (!f(std::string_view(start, size_t(p - start)), line)) return line;
  }
  return line;
}

// The tokens of a line (views into it), empty tokens dropped.
void split_tokens(std::string_view line, const Separators& separators, std::vector<std::string_view>& tokens);

// A number as the readers read one: its leading part as a decimal floating-point number, 0 when
// it starts with none; `used` (when given) is set to the characters read. False when that number
// is not finite (nan, inf, or beyond the range of a double): the reader refuses the file.
bool token_number(std::string_view token, double& value, size_t* used = nullptr);

// The gatepin of that name in the step's table, inserted (by name only) when absent; a grown
// bucket grows the step's side tables with it.
hashref outside_gatepin(int step, std::string_view name);
// The position of the connection from -> to in from's connection list, appended when absent
// (no connection back, connection count as it was). The list's delay array is made to hold
// one entry per connection first, new entries 0.0.
size_t outside_connection(int step, hashref from, hashref to);
// Room in from's connection list and its delay array for `more` connections to come (a reader
// that knows how many it will append allocates each list once).
void reserve_outside_connections(int step, hashref from, size_t more);
struct connection_delay;
// The delays of a gatepin's connections (rise and fall), one entry per connection, new
// entries 0.0.
std::vector<connection_delay>& connection_delays(int step, hashref from);

// The same on a record already at hand (a reader storing a driver's run of connections).
struct GatepinRec;
size_t outside_connection(GatepinRec& from, hashref to);
// The same for a connection the caller knows is not in the list yet: appended without the search.
size_t append_outside_connection(GatepinRec& from, hashref to);
void reserve_outside_connections(GatepinRec& from, size_t more);
std::vector<connection_delay>& connection_delays(GatepinRec& from);
