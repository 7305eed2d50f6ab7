// Multi-row-height cells (taller than one placement row): collected into object vectors
// (positions x at [i], y at [n + i]; sizes likewise), sorted by x or area, and legalised one at
// a time over consecutive rows, each at the cheapest position where every row it spans has a
// free subrow under it; three selection orders.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"

struct mrhc_vectors {
  std::vector<double> positions;  // 2n
  std::vector<double> sizes;      // 2n
  std::vector<hashref> components;
  // Boxes (a cell-group cluster or a multi-level cluster each, by their callers' numbering) in
  // place of components. The search writes no component: a box's members follow it only when
  // its caller writes the box back.
  std::vector<uint64_t> boxes;
  // The cells each box carries, by box number. With them a box's position is costed like a
  // cell's in the weighted and timing-driven modes: its cells stand at their legal positions
  // moved by the box's displacement. Without them (or in neither mode) by displacement alone.
  const std::vector<std::vector<hashref>>* boxcells = nullptr;
  bool boxed() const { return components.empty(); }
  uint64_t size() const { return boxed() ? boxes.size() : components.size(); }
};

// Positions of the order being tried and of the best order so far.
extern std::vector<double> tempXY, bestXY;

uint64_t create_MRHC_sorted_vectors_flat(int step, mrhc_vectors& v);
// The same restricted to the components of the listed netlist modules (a physical container).
uint64_t create_MRHC_sorted_vectors_of(int step, const std::vector<hashref>* modules, mrhc_vectors& v);
// The tolerant quicksorts of the vectors (x with tolerance 1e-6, area with half a site).
void quicksort_MRHC_iterative(uint64_t lo, uint64_t hi, mrhc_vectors& v);
void quicksort_MRHC_by_area_iterative(uint64_t lo, uint64_t hi, mrhc_vectors& v);
// Writes the positions into the components (and legal positions) and the rows they span.
void insert_MRHC_to_rows_2D(const mrhc_vectors& v, const std::vector<double>& positions, int step);

// How the placement of a radiation-hardened group member differs in the search of one object:
// its own failure line, no probes below the start row for a one-row object (they repeat the
// probes above it), and a step run once the search has ended, found or not, before the
// position is taken out of the subrows (the member's reshaped subrows are given back there).
struct mrhc_search_mode {
  bool radhard = false;
  std::function<void()> after_search;
};

// Places object i (region rows [a, a + I), x origin x0): its cost, or -1.0 (after its ERROR
// line, nothing changed) when it fits nowhere. The displacement of the position kept goes to
// `displacement`.
double legalise_MRHC_2D(const mrhc_vectors& v, uint64_t a, double& displacement, uint64_t I, double x0, uint64_t i,
                        uint64_t& failed, int slot, const mrhc_search_mode* mode = nullptr);
// The same search over the subrows of several slots (the tiers of a stack: bit t of `slots`
// for slot t, searched in increasing order with the row bound carried on), a span on slot t
// adding t x dz to the displacement under the root; the row grid is that of `step`. The
// cheapest span is taken into tempXY and the subrows (and bins) of its slot, which goes to
// `placedslot`. Its cost, or -1.0 (after its ERROR line, nothing changed).
// Cells are measured by displacement alone; boxes with their cells by the measure of
// legalise_MRHC_2D, the legal positions and timing being those of `step`. The displacement of
// the span kept goes to `displacement` when given.
double legalise_MRHC_slots(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t i, uint64_t& failed,
                           int step, unsigned slots, double dz, int& placedslot, double* displacement = nullptr);
// One selection order over all objects: the sum of their displacements, or -1.0 at the first
// object that fits nowhere.
double legalise_MRHC_2D_increasing_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t& failed,
                                         int slot);
double legalise_MRHC_2D_decreasing_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0, uint64_t& failed,
                                         int slot);
// The object indices of the centre-outwards order: from the middle object outwards, the nearer
// (in x, ties to the left) side first.
std::vector<uint64_t> centre_outwards_sequence(const mrhc_vectors& v);
double legalise_MRHC_2D_centre_outwards_order(const mrhc_vectors& v, uint64_t a, uint64_t I, double x0,
                                              uint64_t& failed, int slot);
