// The top-level I/O pins on the four die sides of a flow step: per side the pins placed on it,
// sorted by their offset along the side, and the queries every pin placer shares (insertion
// position, fit on a side, clearance at the corners, fewest pins, nearest side, dump).
// The die spans (0, 0) to (dieareax, dieareay), y growing towards the South side.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "netlist/design/pin_layers.h"
#include "netlist/tables/flow_step.h"

// core_side; loops over the sides run in this order.
enum core_side { SIDE_WEST = 0, SIDE_SOUTH = 1, SIDE_EAST = 2, SIDE_NORTH = 3 };

struct coresides_record {
  uint64_t port = 0;  // index in the port list of the module recorded in moduleportspmhash
  double offset = 0;  // West and East: y from the North end; South and North: x from the West end
  bool operator==(const coresides_record& o) const { return port == o.port && offset == o.offset; }
};

extern per_flow_step<std::array<std::vector<coresides_record>, 4>> coresides;

// The pin parameter pair a side uses: 1 (horizontal layer) for West and East, 0 for South and North.
inline int side_pair(int side) { return (side & 1) ^ 1; }
// The pin pitch of a pair: pin size plus minimum spacing.
inline double pin_pitch(int pair) { return pinsize[pair] + minimumpinspacingincoreside[pair]; }
// A value snapped to the pin track grid of a pair (halves away from zero). Inline: the pin
// placer snaps a slot for every pin it steps over.
inline double snap_to_pin_grid(double v, int pair) {
  const double p = pin_pitch(pair);
  return pinoffset[pair] + p * std::round((v - pinoffset[pair]) / p);
}
// Length of a side of the step's die.
double side_length(int side, int step);

void init_coresides_contents(int step);
void clear_coresides_contents(int step);
bool coresides_hold_pins(int step);
// Index of the first slot whose offset is not below `offset` (lo = hi = 0: the whole side).
uint64_t get_nearest_coresides_element(int side, uint64_t lo, uint64_t hi, int step, double offset);
// No overlap test: callers test first. Equal offsets: the new slot goes before the others.
void insert_pin_to_coresides(int side, uint64_t port, int step, double offset);
// Removes the side's first slot of the port; nothing when the side does not hold it.
void remove_pin_from_coresides(int side, uint64_t port, int step);
// The side whose slot holds the port named, -1 when none.
int check_pin_is_placed_in_coresides(const std::string& portname, int step);
// The side (and slot offset) of a port by index, -1 when none.
int find_pin_in_coresides(uint64_t port, int step, double& offset);
// 1 when a pin of the port fits at the offset of the side, else 0 (with verbose 1 the reason).
int check_pin_insertion_to_coresides_for_overlaps(int side, uint64_t port, int verbose, int step, double offset);
// check_pin_insertion_to_coresides_for_overlaps(side, port, 0, step, offset) == 1 for a scan along
// one side's pins, the side's pins and pin parameters taken once: fits(offset, near), near the
// slot expected to be the first not below the offset (the one after the pin stepped from, going
// up; that pin's, going down), tried with the slot before it before the side is searched. The
// side's pins must not change while it is in use.
class side_fit {
 public:
  side_fit(int side, int step);
  bool operator()(double offset, uint64_t near) const;

 private:
  const std::vector<coresides_record>& pins_;
  double e_, f_, length_;
};
// 1 when the pin is clear of the pins of the adjacent sides at the corners it reaches.
int check_pin_insertion_against_adjacent_coresides_for_overlaps(int side, int& adjacent, int& corner, uint64_t port,
                                                                int step, double offset, double x0, double height,
                                                                double width, double y0);
int get_coreside_minimum_pins(int step);
int get_nearest_coreside_to_x_y(double x, double y, double westx, double southy, double eastx, double northy);
// The core side nearest to the point, as get_nearest_coreside_to_x_y finds it, without its line.
int nearest_coreside(double x, double y, double westx, double southy, double eastx, double northy);
// The side of the step's die nearest to the point (x, y) and, in offset, the nearest slot of
// the pin grid along it: the point's own side is kept, and a point on the side whose nearest
// grid slot lies past one of its ends takes the slot a pitch inwards. quiet: without the side's
// INFO line.
int nearest_pin_slot(double x, double y, int step, double& offset, bool quiet);
// 1 when a pin of the port fits at the offset of the side and clears the pins of the adjacent
// sides at the corners it reaches (both checks run; verbose 1 prints the reasons).
int check_pin_slot(int side, uint64_t port, int step, double offset, int verbose);
void dump_coresides_contents(int step);
// The pins of one side (core_side), without their directions.
void dump_coreside_contents(int side, int step);
