// What a spreading loop asks of the objects it spreads. The flat loops and the clustered ones
// run the same iteration; only what they measure, how they rebuild the bound-to-bound systems
// and where the positions go differ, and those come in here. A run passes its set and its frame
// (spreading_frame.h) explicitly so that runs over other rows (cell groups, one multi-level
// scope) are the same loop code.
#pragma once

#include <cstdint>
#include <memory>

#include "placement/global/spreading_frame.h"

struct slack_thresholds;
class ccnet_hpwl_job;

struct spreading_hooks {
  // The HPWL the loop logs and controls with.
  double (*hpwl)(int step) = nullptr;
  // Rebuilds both bound-to-bound systems over the run's rows (the loop adds the spreading weights
  // afterwards); null: the loop's own flat builder. 1 rebuilt, 0 after its ERROR line.
  int (*b2b)(int solver, const spreading_frame& f, int step) = nullptr;
  // The hybrid rebuild over the run's rows; null: the flat hybrid builder.
  int (*hybrid)(int solver, int step) = nullptr;
  // Writes KW2xy (clamped) into the design: components, and whatever else the rows stand for;
  // the fixed components back at their places.
  void (*write_back)(int solver, const spreading_frame& f, int step) = nullptr;
  // After a timing analysis of a timed loop: per-object weights the rebuild reads; may be null.
  void (*timing_weights)(const spreading_frame& f, int step, const slack_thresholds& s) = nullptr;
  // Before a timing analysis: the design as the analysis should see it; may be null.
  void (*before_timing)(const spreading_frame& f, int step) = nullptr;
  // The hpwl measure as a job that another thread may take while the systems are solved; null (the
  // hook, or what it returns) where it has no such form: the loop then measures with hpwl.
  std::unique_ptr<ccnet_hpwl_job> (*hpwl_job)(int step) = nullptr;
};

// Component rows only (global_place and its flat twins).
const spreading_hooks& flat_spreading_hooks();
// Components and level-0 cell-group clusters (the clustered run commands).
const spreading_hooks& cellgroup_spreading_hooks();

// One multi-level step (ml_spreading.h): its numbering in the frame.
const spreading_hooks& mlstep_spreading_hooks();
// The same for a worker of a parallel level: no wirelength measure (0), and only the fixed cells
// of its own step put back.
const spreading_hooks& mlstep_worker_spreading_hooks();
// Its timed twin: the timing-weighted all-clique-edges rebuild, the step's weight lists renewed
// after every analysis, and the members at their clusters' places before it.
const spreading_hooks& mlstep_timed_spreading_hooks();
// Around the loop of one step: within a mlcluster scope the step's HPWL (by GPHPWLtype, with
// or without cell groups) re-measures only the nets of the scope's cells, the rest summed here
// from the lengths kept since the scope before (only its nets measured again).
void mlstep_hpwl_begin(int step);
void mlstep_hpwl_end();

// The loops over a hook set and a frame. The plain names of spreading_loop.h and
// variant_loops.h are these with the flat set over the core.
int KW2_optimise_placement_hooked(const spreading_hooks& h, const spreading_frame& f, int solver, int gradient,
                                  uint64_t iterations, int weighting, int qc, int mc, int terminator, int step);
// mlscope, mlscope_timed: the loop of one multi-level step (the delta-overlap exit test, terminator
// 5; movement beyond the bounds re-weights through quality control); mlscope_worker: mlscope on a
// worker of a parallel level, which writes no progress files.
enum class lean_loop_kind { packets, openmp, timed, timed_packets, sized, mlscope, mlscope_timed, mlscope_worker };
int KW2_lean_loop_hooked(const spreading_hooks& h, const spreading_frame& f, lean_loop_kind kind, int solver,
                         int gradient, uint64_t iterations, int qc, int mc, int terminator, int step);
