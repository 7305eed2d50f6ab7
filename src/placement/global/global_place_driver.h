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
// how the run is timed: 1 GPtimingdriven from the loop on, 2 from the start; either way the
// placement state is 2 while the loop runs. Null members take global_place's.
using b2b_builder = int (*)(int, int, int, int, int, int);
using spreading_loop_function = int (*)(int, int, uint64_t, int, int, int, int, uint64_t, uint64_t, uint64_t,
                                        uint64_t, int);
struct spreading_hooks;
enum class lean_loop_kind;

// What the rows of a run stand for: component rows only (flat), or components and level-0
// cell-group clusters. Each member moves between the design and the run's vectors for its
// objects; the flow around them is one.
struct placement_run_objects {
  int (*number)(int solver, int step);         // rows of the run; 1, or 0 after the ERROR line
  int (*p2p)(int solver, int step);            // numbers and builds the point-to-point systems
  int (*clique)(int solver, int step);         // numbers and builds the clique systems
  int (*solve)(int solver, int step);          // the initial systems over those rows
  void (*at_core_centre)();                    // every object at the core centre
  void (*from_solution)(int solver);           // the initial solution into the design
  void (*to_solution)(int solver);             // the present positions into the solution vectors
  void (*refresh_boxes)(int step);             // the CC net box cache from the present positions
  double (*hpwl)(int step);                    // the HPWL of the initial rounds
  const spreading_hooks& (*loop_hooks)();      // what the spreading loop asks of the objects
  void (*release)();                           // the run's numbering tables
  void (*finish)(int solver, int step);        // after the final write-back; may be null
  int phase;                                   // placement state after a completed run
  const char* complete;                        // the completion line
};
const placement_run_objects& flat_run_objects();
const placement_run_objects& cellgroup_run_objects();

struct flat_run_choice {
  b2b_builder rounds = nullptr;
  b2b_builder incremental = nullptr;
  spreading_loop_function loop = nullptr;
  // A clustered run names its loop by kind (null loop and lean false: the full loop).
  bool lean = false;
  lean_loop_kind leankind{};
  bool threadsline = false;
  int timing = 0;
  const placement_run_objects* objects = nullptr;  // null: flat
};
int global_place_flat_run(const flat_run_choice& choice, int solver, int gradient, uint64_t iterations, int qc,
                          int mc, int weighting, int terminator, int incremental, int step);
