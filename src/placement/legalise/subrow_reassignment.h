// Subrow reassignment (SRR): a single-row-height cell goes, in each row, into the one subrow
// where it belongs by the placement order (phase 1); when that subrow is too full, room is made
// by pushing the cells at its upstream end into the preceding subrows, and as a second try the
// cell goes to the near end of the closest downstream subrow with room (phase 2). Order type 1
// (cells arriving in increasing x) pushes leftwards, 2 rightwards.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "placement/legalise/hyperrows.h"
#include "placement/legalise/legal_positions.h"

// Cells on their way into a subrow, in the order taken, with their total width.
struct moving_group {
  std::vector<hyperrows_cell> members;
  double w = 0;
};

// The subrows of one row touched by a try, saved before their first change and put back.
struct subrow_snapshot {
  int slot = 0;
  uint64_t row = 0;
  std::vector<std::pair<size_t, hyperrows_subrow_record>> saved;
  void begin(int s, uint64_t r) {
    slot = s;
    row = r;
    saved.clear();
  }
  void touch(size_t k);
  void restore();
};

// The phase-1 subrow of the cell at x in the row, or -1 (after its ERROR line) when the row
// has no subrows or x is no number.
long find_subrow_of_component_phase1(uint64_t row, int ordertype, int slot, double x);
// The closest downstream subrow of s that takes the width (the first occupied one decides), -1
// when none.
int find_subrow_of_component_phase2(int step, uint64_t row, int ordertype, long s, uint64_t gridfirstrow, int slot,
                                    double width, double gridxorigin);
double find_new_component_xcoordinate_phase1(const hyperrows_subrow_record& s, double x);
double find_new_component_xcoordinate_phase2(const hyperrows_subrow_record& s, int ordertype);

// How many cells must leave the subrow before the incoming group fits (its own members counted
// after the subrow's); 0 when it fits.
int64_t find_components_to_move_num(const hyperrows_subrow_record& s, int step, const moving_group& incoming,
                                    int ordertype, uint64_t row, uint64_t gridfirstrow, double gridxorigin, int slot);
// k cells taken off the subrow's upstream end (then from the front of the incoming group).
moving_group create_movinggroup(int step, hyperrows_subrow_record& s, int64_t k, const moving_group& incoming,
                                int ordertype);
void remove_needed_components_from_subrow_groups_IORDER(hyperrows_subrow_record& s, uint64_t m, int step);
void remove_needed_components_from_subrow_groups_DORDER(hyperrows_subrow_record& s, uint64_t m, int step);
// Places the group into subrow t, pushing t's upstream cells on into the previous subrows as
// needed: the displacement of the cells whose positions changed (appended to the list), or
// -1.0 when the first (type 1) or last (type 2) subrow would have to give up cells. Subrows are
// saved into the snapshot before they change.
double move_iteratively_components_to_previous_subrows_2D(int step, uint64_t row, long t, const moving_group& g,
                                                          hashref newcell, double gridxorigin, int ordertype,
                                                          uint64_t gridfirstrow, modifiedcomponents_list& list,
                                                          subrow_snapshot* snap = nullptr);
// The displacement of the row groups of t that the reference group's cells joined; their cells
// with their legal positions are appended to the list.
double determine_displacement_cost_2D(int step, uint64_t row, long t, int ordertype, hashref newcell,
                                      const moving_group* ref, modifiedcomponents_list& list);

// Places sortedcomponents[i]: 0 when placed, 1 (after its ERROR line) when no row took it.
int bounded_SRR_2D(int step, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype, double gridxorigin);

// The price of a try on other subrows than the flat ones (the tiers of a stack): the cost of
// subrow k of the row on the slot once the incoming cells joined it, `cell` being the cell the
// search places. The pushes add up the prices of the subrows they touched.
using srr_pricing = std::function<double(int slot, uint64_t row, long k, int ordertype, hashref cell)>;
// The same search over the subrows of each slot whose bit is set in `slots` (in increasing
// order, the row bound carried on), priced by `pricing`; the cell is left in the row groups of
// the best try only. The slot it went to, or -1 after its ERROR line.
int bounded_SRR_slots(int step, unsigned slots, uint64_t firstrow, uint64_t rowcount, uint64_t i, int ordertype,
                      double gridxorigin, const srr_pricing& pricing);
