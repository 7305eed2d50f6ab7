#include "netlist/design/core_sides.h"

#include <cmath>
#include <cstdio>

#include "netlist/ccnets/cc_model.h"
#include "netlist/design/design_state.h"
#include "netlist/design/pin_layers.h"
#include "shell/messages.h"

per_flow_step<std::array<std::vector<coresides_record>, 4>> coresides{};

namespace {

const std::string& port_name(uint64_t port, int step) {
  static const std::string none;
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  return port < ports.size() ? ports[port].name : none;
}

// Clear of a placed pin despite a shortfall under the tolerance g.
bool at_least(double b, double limit, double g) { return b > limit || b == limit || std::fabs(b - limit) < g; }

}  // namespace

double side_length(int side, int step) { return side & 1 ? dieareax[step] : dieareay[step]; }

void init_coresides_contents(int step) {
  for (auto& s : coresides[step]) s.clear();
}

void clear_coresides_contents(int step) {
  for (auto& s : coresides[step]) std::vector<coresides_record>().swap(s);
}

bool coresides_hold_pins(int step) {
  for (const auto& s : coresides[step])
    if (!s.empty()) return true;
  return false;
}

namespace {

// The first slot of s whose offset is not below `offset`, looked for at `near` and the slot before
// it first: the slots are in offset order, so a slot is the one when the slot before it is below
// the offset and it is not. Elsewhere the side is searched.
uint64_t insertion_position(const std::vector<coresides_record>& s, double offset, uint64_t near) {
  const uint64_t n = s.size();
  auto first_not_below = [&](uint64_t k) {
    return (k == 0 || s[k - 1].offset < offset) && (k == n || !(s[k].offset < offset));
  };
  if (near <= n) {
    if (first_not_below(near)) return near;
    if (near > 0 && first_not_below(near - 1)) return near - 1;
  }
  uint64_t lo = 0, hi = n;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (s[mid].offset < offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Whether a pin at offset b, of the pair's size e and spacing f, fits within the side's length.
bool within_side(double b, double e, double f, double length) { return !(b < 0 || b + e > length + (e + f) / 2); }

// The slot of the side's pins s (at least one) that a pin at offset b overlaps, and the kind of
// overlap in type; null when it overlaps none. m is b's insertion position (unused with one slot).
const coresides_record* overlapped_slot(const std::vector<coresides_record>& s, double b, double e, double f,
                                        uint64_t m, const char*& type) {
  const double g = (e + f) / 2;
  auto after = [&](double q) { return at_least(b, q + e + f, g); };
  auto before = [&](double q) { return at_least(q, b + e + f, g); };
  type = nullptr;
  if (s.size() == 1) {
    if (b > s[0].offset ? !after(s[0].offset) : !before(s[0].offset)) {
      type = b > s[0].offset ? "1a" : "1b";
      return &s[0];
    }
    return nullptr;
  }
  if (m == 0) {
    if (!before(s[0].offset)) return type = "2", &s[0];
  } else if (m == s.size()) {
    if (!after(s.back().offset)) return type = "3", &s.back();
  } else if (!after(s[m - 1].offset)) {
    return type = "4a", &s[m - 1];
  } else if (!before(s[m].offset)) {
    return type = "4b", &s[m];
  }
  return nullptr;
}

}  // namespace

uint64_t get_nearest_coresides_element(int side, uint64_t /*lo*/, uint64_t /*hi*/, int step, double offset) {
  const std::vector<coresides_record>& s = coresides[step][side];
  if (s.empty()) {
    print_error("ERROR: Core Side %d Contents are Empty!\n", side);
    return 0;
  }
  return insertion_position(s, offset, s.size() + 1);
}

void insert_pin_to_coresides(int side, uint64_t port, int step, double offset) {
  std::vector<coresides_record>& s = coresides[step][side];
  const uint64_t p = s.empty() ? 0 : get_nearest_coresides_element(side, 0, 0, step, offset);
  s.insert(s.begin() + long(p), coresides_record{port, offset});
}

void remove_pin_from_coresides(int side, uint64_t port, int step) {
  if (side < 0 || side > 3) return;
  std::vector<coresides_record>& s = coresides[step][side];
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].port == port) {
      s.erase(s.begin() + long(i));
      if (s.empty()) std::vector<coresides_record>().swap(s);
      return;
    }
}

int check_pin_is_placed_in_coresides(const std::string& portname, int step) {
  for (int side = 0; side < 4; ++side)
    for (const coresides_record& r : coresides[step][side])
      if (port_name(r.port, step) == portname) return side;
  return -1;
}

int find_pin_in_coresides(uint64_t port, int step, double& offset) {
  for (int side = 0; side < 4; ++side)
    for (const coresides_record& r : coresides[step][side])
      if (r.port == port) {
        offset = r.offset;
        return side;
      }
  return -1;
}

int check_pin_insertion_to_coresides_for_overlaps(int side, uint64_t port, int verbose, int step, double b) {
  const int i = side_pair(side);
  const double e = pinsize[i], f = minimumpinspacingincoreside[i];
  if (!within_side(b, e, f, side_length(side, step))) {
    if (verbose == 1)
      print_info("INFO: Pin %s is Out of Core Side Bounds (offset = %.3f, Side = %d)\n", port_name(port, step).c_str(),
                 b, side);
    return 0;
  }
  const std::vector<coresides_record>& s = coresides[step][side];
  if (s.empty()) return 1;
  const char* type = nullptr;
  const uint64_t m = s.size() == 1 ? 0 : get_nearest_coresides_element(side, 0, 0, step, b);
  const coresides_record* against = overlapped_slot(s, b, e, f, m, type);
  if (!against) return 1;
  if (verbose == 1)
    print_info("INFO: Overlap Detected (type %s) for Pin %s, with Placed Pin %s (offset = %.3f, Side %d).\n", type,
               port_name(port, step).c_str(), port_name(against->port, step).c_str(), b, side);
  return 0;
}

side_fit::side_fit(int side, int step)
    : pins_(coresides[step][side]),
      e_(pinsize[side_pair(side)]),
      f_(minimumpinspacingincoreside[side_pair(side)]),
      length_(side_length(side, step)) {}

bool side_fit::operator()(double b, uint64_t near) const {
  if (!within_side(b, e_, f_, length_)) return false;
  if (pins_.empty()) return true;
  const char* type = nullptr;
  return !overlapped_slot(pins_, b, e_, f_, pins_.size() == 1 ? 0 : insertion_position(pins_, b, near), type);
}

int check_pin_insertion_against_adjacent_coresides_for_overlaps(int side, int& adjacent, int& corner, uint64_t port,
                                                                int step, double o, double x0, double height,
                                                                double width, double y0) {
  adjacent = corner = -1;
  const double gc = std::min(pin_pitch(0), pin_pitch(1)) / 2;
  auto below = [&](double c) { return o < c || o == c || std::fabs(o - c) < gc; };
  auto above = [&](double c) { return o > c || o == c || std::fabs(o - c) < gc; };
  if (side == SIDE_SOUTH || side == SIDE_NORTH) {
    const double h = pinheight[1];
    const double at = side == SIDE_SOUTH ? height : y0;
    if (below(x0 + h)) {
      adjacent = SIDE_WEST;
      corner = 1;
      if (!check_pin_insertion_to_coresides_for_overlaps(SIDE_WEST, port, 1, step, at)) return 0;
    }
    if (above(width - h)) {
      adjacent = SIDE_EAST;
      corner = 0;
      return check_pin_insertion_to_coresides_for_overlaps(SIDE_EAST, port, 1, step, at);
    }
    return 1;
  }
  if (side == SIDE_WEST || side == SIDE_EAST) {
    const double h = pinheight[0];
    const double at = side == SIDE_WEST ? x0 : width;
    if (below(y0 + h)) {
      adjacent = SIDE_NORTH;
      corner = 1;
      if (!check_pin_insertion_to_coresides_for_overlaps(SIDE_NORTH, port, 1, step, at)) return 0;
    }
    if (above(height - h)) {
      adjacent = SIDE_SOUTH;
      corner = 0;
      return check_pin_insertion_to_coresides_for_overlaps(SIDE_SOUTH, port, 1, step, at);
    }
    return 1;
  }
  return 1;
}

int get_coreside_minimum_pins(int step) {
  int best = SIDE_WEST;
  for (int s = 1; s < 4; ++s)
    if (coresides[step][s].size() < coresides[step][best].size()) best = s;
  return best;
}

int nearest_coreside(double x, double y, double xw, double ys, double xe, double yn) {
  const double dw = std::fabs(x - xw), de = std::fabs(x - xe), ds = std::fabs(y - ys), dn = std::fabs(y - yn);
  const int vertical = de < dw ? SIDE_EAST : SIDE_WEST;
  const int horizontal = dn < ds ? SIDE_NORTH : SIDE_SOUTH;
  return std::min(ds, dn) <= std::min(dw, de) ? horizontal : vertical;
}

int get_nearest_coreside_to_x_y(double x, double y, double xw, double ys, double xe, double yn) {
  const int side = nearest_coreside(x, y, xw, ys, xe, yn);
  switch (side) {
    case SIDE_WEST: print_info("INFO: Pin Side is West/Left, Fixed Die Side Coordinate (x) is %.3f\n", xw); break;
    case SIDE_SOUTH: print_info("INFO: Pin Side is South/Bottom, Fixed Die Side Coordinate (y) is %.3f\n", ys); break;
    case SIDE_EAST: print_info("INFO: Pin Side is East/Right, Fixed Die Side Coordinate (x) is %.3f\n", xe); break;
    default: print_info("INFO: Pin Side is North/Top, Fixed Die Side Coordinate (y) is %.3f\n", yn); break;
  }
  return side;
}

int nearest_pin_slot(double x, double y, int step, double& offset, bool quiet) {
  const double W = dieareax[step], H = dieareay[step];
  // The side from the point as given: snapped first, a point on one side within a pitch of a
  // corner could land nearer the other side's line, at an offset past that side's end.
  const int side = quiet ? nearest_coreside(x, y, 0, H, W, 0) : get_nearest_coreside_to_x_y(x, y, 0, H, W, 0);
  const int i = side_pair(side);
  const double v = side == SIDE_WEST || side == SIDE_EAST ? y : x;
  const double p = pin_pitch(i), length = side_length(side, step);
  double b = snap_to_pin_grid(v, i);
  if (p > 0 && v >= 0 && v <= length) {
    if (b < 0)
      b += p;
    else if (!within_side(b, pinsize[i], minimumpinspacingincoreside[i], length))
      b -= p;
  }
  offset = b;
  return side;
}

int check_pin_slot(int side, uint64_t port, int step, double offset, int verbose) {
  const int fits = check_pin_insertion_to_coresides_for_overlaps(side, port, verbose, step, offset);
  int adjacent = -1, corner = -1;
  const int clear = check_pin_insertion_against_adjacent_coresides_for_overlaps(side, adjacent, corner, port, step,
                                                                                offset, 0, dieareay[step],
                                                                                dieareax[step], 0);
  return fits && clear ? 1 : 0;
}

void dump_coreside_contents(int side, int step) {
  static const char* const names[4] = {"West/Left:", "South/Bottom:", "East/Right:", "North/Top:"};
  if (side < 0 || side > 3) return;
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  printf("Dumping Core Sides - I/O Pin Contents for Core Side %s\n", names[side]);
  uint64_t n = 0;
  for (const coresides_record& r : coresides[step][size_t(side)]) {
    const bool known = r.port < ports.size();
    printf("PIN %lu: %s (#%ld), Offset: %.3f\n", (unsigned long)++n, known ? ports[r.port].name.c_str() : "",
           known ? long(ports[r.port].order) : -1L, r.offset);
  }
}

void dump_coresides_contents(int step) {
  static const char* const names[4] = {"West/Left", "South/Bottom", "East/Right", "North/Top"};
  static const char* const directions[4] = {"UNKNOWN, ", "INPUT, ", "OUTPUT, ", "INOUT, "};
  const std::vector<ModulePortEntry>& ports = moduleports_of_record(step);
  print_divider_line();
  printf("Dumping Core Sides - I/O Pin Contents:\n");
  for (int s = 0; s < 4; ++s) {
    printf("Core Side: %s\n", names[s]);
    uint64_t n = 0;
    for (const coresides_record& r : coresides[step][s]) {
      const bool known = r.port < ports.size();
      printf("PIN %lu: %s (#%ld), Type: ", (unsigned long)++n, known ? ports[r.port].name.c_str() : "",
             known ? long(ports[r.port].order) : -1L);
      const int dir = known ? ports[r.port].direction : -1;
      if (dir >= 0 && dir <= 3) fputs(directions[dir], stdout);
      printf("Offset: %.3f\n", r.offset);
    }
  }
  print_divider_line();
}
