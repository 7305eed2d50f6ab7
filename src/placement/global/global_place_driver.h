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
