// What a spreading loop asks of the objects it spreads. The flat loops and the clustered ones
// run the same iteration; only what they measure, how they rebuild the bound-to-bound systems
// and where the positions go differ, and those come in here. A run passes its set explicitly so
// that runs over other rows (cell groups, one multi-level scope) are the same loop code.
#pragma once

#include <cstdint>

struct slack_thresholds;

struct spreading_hooks {
  // The HPWL the loop logs and controls with.
  double (*hpwl)(int step) = nullptr;
  // Rebuilds both bound-to-bound systems over the run's rows (the loop adds the spreading weights
  // afterwards); null: the loop's own flat builder. 1 rebuilt, 0 after its ERROR line.
  int (*b2b)(int solver, int step) = nullptr;
  // The hybrid rebuild over the run's rows; null: the flat hybrid builder.
  int (*hybrid)(int solver, int step) = nullptr;
  // Writes KW2xy (clamped) into the design: components, and whatever else the rows stand for.
  void (*write_back)(int solver, int step) = nullptr;
  // After a timing analysis of a timed loop: per-object weights the rebuild reads; may be null.
  void (*timing_weights)(int step, const slack_thresholds& s) = nullptr;
};

// Component rows only (global_place and its flat twins).
const spreading_hooks& flat_spreading_hooks();
// Components and level-0 cell-group clusters (the clustered run commands).
const spreading_hooks& cellgroup_spreading_hooks();

// The loops over a hook set. The plain names of spreading_loop.h and variant_loops.h are these
// with the flat set.
int KW2_optimise_placement_hooked(const spreading_hooks& h, int solver, int gradient, uint64_t iterations,
                                  int weighting, int qc, int mc, int terminator, int step);
enum class lean_loop_kind { packets, openmp, timed, timed_packets, sized };
int KW2_lean_loop_hooked(const spreading_hooks& h, lean_loop_kind kind, int solver, int gradient,
                         uint64_t iterations, int qc, int mc, int terminator, int step);
