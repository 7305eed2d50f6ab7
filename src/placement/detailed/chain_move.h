// The chain move: one pass of detailed placement over a legal placement. Each root cell moves
// to its best valid candidate near its optimal region; the cells it then overlaps leave the rows
// for the cell pool and are placed the same way in turn, until the pool is empty. A completed
// chain is committed, one that cannot complete is rolled back whole; the pass leaves the best
// placement it met. Mode 0 shortens the wirelength, mode 1 reduces the setup analysis's negative
// slack summed over every constrained pin (its critical cells only, resized where a move alone
// does not pay).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "netlist/tables/keyed_table.h"
#include "placement/detailed/dp_state.h"
#include "timing/graph/gatepin_ref.h"

// Validity of a candidate: 1 valid; -1 a displaced element is visited, fixed or a blockage; -2 a
// displaced cell is larger than the moving one (modes 0 and 2); -3 the pool would exceed the chain limit.
int check_chain_move_validity(const std::vector<rows_element_record>& overlaps, uint64_t poolcount, double w,
                              double h, const DPstate& snapshot, int mode, int step);

// Roots of a pass: modes 0 and 2 every movable cell, farthest from its median point first;
// mode 1 the cells of the top setup paths, by dpcriticalcomponentssortingmethod. The gatepin
// through which a path meets each timing root comes with it.
struct dp_root {
  gatepinref component;  // 8 bytes a reference: a pass keeps a root per cell
  gatepinref gatepin;
};
int64_t create_dp_sortedcomponents_list(int mode, int reverse, std::vector<dp_root>& roots, int step);
// Modes 0 and 2, the cells alone.
int64_t create_dp_sortedcomponents_list(int mode, int reverse, std::vector<gatepinref>& roots, int step);

// Queues the pins of the root and of the first poolcount pool entries for a setup update.
void insert_chainmove_components_to_incremental_queue_longest(int step, hashref root, uint64_t poolcount,
                                                              const std::vector<cellpool_record>& pool);

// One pass; returns the best gain (mode 0: wirelength saved, 0 or more; mode 1: the all-pin
// negative slack at entry minus the best one reached), -1.0 when the rows could not be saved.
// `pass` (the driver's count, from 1) names the pass in the progress lines that a wirelength
// pass over more than DP_PROGRESS_ROOTS roots prints as it goes, one per that many roots.
double chain_move_2D(int mode, int step, int pass = 0);
constexpr size_t DP_PROGRESS_ROOTS = 65536;

// The rows of a band of a greedy wirelength pass (see chain_move.cpp); a core of fewer than
// DP_MIN_BANDS bands is gone over whole.
extern uint64_t dpbandrows;
constexpr uint64_t DP_MIN_BANDS = 4;
// A band's roots go column by column from the left, columns this many row heights wide, each
// column's in the pass's order: the cells that one column's chains read are read again by the
// next chains while they are still in the cache.
constexpr uint64_t DP_ROOT_COLUMN = 8;
// The bands of each phase taken from the top down instead (the placement is the same).
extern bool dpbandsdescending;

// Roll-back by copying whole snapshots and rows instead of the undo journal (the reference the
// journal is checked against).
extern bool dpchainmovecopywhole;
// Called after every chain (committed or rolled back) with the running and best gains and the
// working snapshot.
extern std::function<void(int step, double running, double best, const DPstate& working)> chain_move_observer;

// Thread CPU seconds a pass spends ordering its roots, asking cells for their optimal regions
// and collecting their candidates on the calling thread; added to while set (for the benchmarks:
// the clock is read around every question).
struct dp_pass_phase_times {
  double ordering = 0, regions = 0, candidates = 0;
  // With several threads, the roots whose questions were answered ahead on the threads, and of
  // those the answers still current when the root's turn came (the others asked again).
  uint64_t asked_ahead = 0, reused_ahead = 0;
};
extern dp_pass_phase_times* dp_pass_phases;
