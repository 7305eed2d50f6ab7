#include "timing/outside/outside_annotation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "netlist/tables/design_tables.h"

int ts = 1;
double maxdelay = -1.0;
std::string maxdelayfrom;
std::string maxdelayto;

void offer_maxdelay(double value, std::string_view from, std::string_view to) {
  if (!(value > maxdelay)) return;
  maxdelay = value;
  maxdelayfrom.assign(from.data(), from.size());
  maxdelayto.assign(to.data(), to.size());
}

bool TextLines::next(std::string_view& line) {
  if (rest_.empty()) return false;
  const void* nl = std::memchr(rest_.data(), '\n', rest_.size());
  const size_t n = nl ? size_t(static_cast<const char*>(nl) - rest_.data()) : rest_.size();
  line = rest_.substr(0, n);
  rest_.remove_prefix(nl ? n + 1 : n);
  ++number_;
  return true;
}

void split_tokens(std::string_view line, const Separators& separators, std::vector<std::string_view>& tokens) {
  tokens.clear();
  const char* p = line.data();
  const char* end = p + line.size();
  while (p < end) {
    while (p < end && separators(*p)) ++p;
    const char* start = p;
    while (p < end && !separators(*p)) ++p;
    if (p > start) tokens.emplace_back(start, size_t(p - start));
  }
}

bool token_number(std::string_view token, double& value, size_t* used) {
  if (plain_decimal(token, value)) {
    if (used) *used = token.size();
    return true;
  }
  const char* p = token.data();
  const char* end = p + token.size();
  // Leading blanks and a plus sign, as the C library's reading accepts them.
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  if (p < end && *p == '+' && p + 1 < end && *(p + 1) != '-') ++p;
  value = 0.0;
  if (used) *used = 0;
  double v = 0.0;
  const auto r = std::from_chars(p, end, v);
  if (r.ec == std::errc::invalid_argument) return true;
  if (used) *used = size_t(r.ptr - token.data());
  if (r.ec == std::errc::result_out_of_range) {
    // Beyond the range, or below the smallest number: only the former is refused.
    const std::string text(p, r.ptr);
    v = std::strtod(text.c_str(), nullptr);
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

hashref outside_gatepin(int step, std::string_view name) {
  hashref g;
  // One probe finds the name or takes the first free slot; the table's growth hook grows every
  // side table of the step with a bucket that deepens.
  design[step].gatepins.insert(name, g, true);
  return g;
}

namespace {
gatepin_extras& extras_with_delays(GatepinRec& rec) {
  gatepin_extras& x = rec.extra();
  // Lists made by the netlist readers carry no delays: every connection gets its 0.0 entries.
  if (x.delays.size() < rec.cons.size()) x.delays.resize(rec.cons.size());
  return x;
}
}  // namespace

size_t outside_connection(GatepinRec& rec, hashref to) {
  const size_t n = rec.cons.size();
  for (size_t k = 0; k < n; ++k)
    if (rec.cons[k] == to) return k;
  return append_outside_connection(rec, to);
}

size_t append_outside_connection(GatepinRec& rec, hashref to) {
  gatepin_extras& x = extras_with_delays(rec);
  const size_t n = rec.cons.size();
  // A driver's list is mostly short: room for four at once spares the first regrowths.
  if (n == 0 && rec.cons.items.capacity() == 0) {
    rec.cons.items.reserve(4);
    x.delays.reserve(4);
  }
  rec.cons.push_back(to);
  x.delays.resize(n + 1);
  x.delays[n] = connection_delay{};
  return n;
}

void reserve_outside_connections(GatepinRec& rec, size_t more) {
  if (more == 0) return;
  gatepin_extras& x = extras_with_delays(rec);
  size_t n = rec.cons.size() + more;
  // Runs of one driver apart from each other each ask for a little more: the room grows at least
  // twofold, or a driver of many such runs would be copied once per run.
  if (n > rec.cons.items.capacity()) n = std::max(n, 2 * rec.cons.items.capacity());
  rec.cons.items.reserve(n);
  x.delays.reserve(n);
}

std::vector<connection_delay>& connection_delays(GatepinRec& rec) { return extras_with_delays(rec).delays; }

size_t outside_connection(int step, hashref from, hashref to) { return outside_connection(design[step].gatepins[from], to); }
void reserve_outside_connections(int step, hashref from, size_t more) {
  reserve_outside_connections(design[step].gatepins[from], more);
}
std::vector<connection_delay>& connection_delays(int step, hashref from) {
  return connection_delays(design[step].gatepins[from]);
}
