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

double pin_pitch(int pair) { return pinsize[pair] + minimumpinspacingincoreside[pair]; }

double snap_to_pin_grid(double v, int pair) {
  const double p = pin_pitch(pair);
  return pinoffset[pair] + p * std::round((v - pinoffset[pair]) / p);
}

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

uint64_t get_nearest_coresides_element(int side, uint64_t /*lo*/, uint64_t /*hi*/, int step, double offset) {
  const std::vector<coresides_record>& s = coresides[step][side];
  if (s.empty()) {
    print_error("ERROR: Core Side %d Contents are Empty!\n", side);
    return 0;
  }
  uint64_t lo = 0, hi = s.size();
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (s[mid].offset < offset)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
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
  const double e = pinsize[i], f = minimumpinspacingincoreside[i], g = (e + f) / 2;
  const double length = side_length(side, step);
  if (b < 0 || b + e > length + g) {
    if (verbose == 1)
      print_info("INFO: Pin %s is Out of Core Side Bounds (offset = %.3f, Side = %d)\n", port_name(port, step).c_str(),
                 b, side);
    return 0;
  }
  const std::vector<coresides_record>& s = coresides[step][side];
  if (s.empty()) return 1;
  auto after = [&](double q) { return at_least(b, q + e + f, g); };
  auto before = [&](double q) { return at_least(q, b + e + f, g); };
  const char* type = nullptr;
  const coresides_record* against = nullptr;
  if (s.size() == 1) {
    if (b > s[0].offset ? !after(s[0].offset) : !before(s[0].offset)) {
      type = b > s[0].offset ? "1a" : "1b";
      against = &s[0];
    }
  } else {
    const uint64_t m = get_nearest_coresides_element(side, 0, 0, step, b);
    if (m == 0) {
      if (!before(s[0].offset)) type = "2", against = &s[0];
    } else if (m == s.size()) {
      if (!after(s.back().offset)) type = "3", against = &s.back();
    } else if (!after(s[m - 1].offset)) {
      type = "4a", against = &s[m - 1];
    } else if (!before(s[m].offset)) {
      type = "4b", against = &s[m];
    }
  }
  if (!type) return 1;
  if (verbose == 1)
    print_info("INFO: Overlap Detected (type %s) for Pin %s, with Placed Pin %s (offset = %.3f, Side %d).\n", type,
               port_name(port, step).c_str(), port_name(against->port, step).c_str(), b, side);
  return 0;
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

int get_nearest_coreside_to_x_y(double x, double y, double xw, double ys, double xe, double yn) {
  const double dw = std::fabs(x - xw), de = std::fabs(x - xe), ds = std::fabs(y - ys), dn = std::fabs(y - yn);
  const int vertical = de < dw ? SIDE_EAST : SIDE_WEST;
  const int horizontal = dn < ds ? SIDE_NORTH : SIDE_SOUTH;
  const int side = std::min(ds, dn) <= std::min(dw, de) ? horizontal : vertical;
  switch (side) {
    case SIDE_WEST: print_info("INFO: Pin Side is West/Left, Fixed Die Side Coordinate (x) is %.3f\n", xw); break;
    case SIDE_SOUTH: print_info("INFO: Pin Side is South/Bottom, Fixed Die Side Coordinate (y) is %.3f\n", ys); break;
    case SIDE_EAST: print_info("INFO: Pin Side is East/Right, Fixed Die Side Coordinate (x) is %.3f\n", xe); break;
    default: print_info("INFO: Pin Side is North/Top, Fixed Die Side Coordinate (y) is %.3f\n", yn); break;
  }
  return side;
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
