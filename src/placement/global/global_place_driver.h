// One flat global placement run of a flow step from start to finish: rows, connected
// components, the initial quadratic solution (one solve, or bound-to-bound rounds from the core
// centre), the spreading loop, the final write-back and display refresh, and placement state 9.
#pragma once

#include <cstdint>

// 1 when the run finished; 0 when a step failed, after its ERROR lines, with the run's systems,
// vectors and run values released, the placement state as it was and the display list sorted
// again. The callers check the design, floorplan and pins first.
int global_place_top(int solver, int gradient, uint64_t iterations, int qc, int mc, int weighting, int terminator,
                     int incremental, int sizedmatrix, int timingdriven, int step);

// The flat run commands' own choices within the same flow: the bound-to-bound builder of the
// initial rounds and of an incremental start, the spreading loop, the thread-count line, and
// how the run is timed: 1 GPtimingdriven from the loop on, the placement state 2 meanwhile;
// 2 GPtimingdriven from the start, the state left as it is. Null members take global_place's.
using b2b_builder = int (*)(int, int, int, int, int, int);
using spreading_loop_function = int (*)(int, int, uint64_t, int, int, int, int, uint64_t, uint64_t, uint64_t,
                                        uint64_t, int);
struct flat_run_choice {
  b2b_builder rounds = nullptr;
  b2b_builder incremental = nullptr;
  spreading_loop_function loop = nullptr;
  bool threadsline = false;
  int timing = 0;
};
int global_place_flat_run(const flat_run_choice& choice, int solver, int gradient, uint64_t iterations, int qc,
                          int mc, int weighting, int terminator, int incremental, int step);
