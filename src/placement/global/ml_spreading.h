// Multi-level global placement: the first level with enough objects over the core, then every
// cluster's members over its own box, top-down; each step a few bound-to-bound rounds from the
// centre of its rectangle and the spreading loop over the step's frame, its positions written
// back to components, clusters and cell-group clusters before the next step.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "placement/global/spreading_frame.h"

struct mlscopetables_record;

// The frame of the step numbered in `t`: its rectangle, rows, the rows' sizes and present points,
// and the fill of every cluster row (cell area over box area; cell-group blocks likewise).
spreading_frame mlstep_spreading_frame(const mlscopetables_record& t, int step);

struct mlplace_options {
  int solver = 2, gradient = 3, weighting = 1, qc = 1, mc = 0, terminator = 1;
  uint64_t iterations = 100;
  bool toplevelonly = false;
  bool cellgroups = false;  // structural clusters take part
  // Timing-driven throughout: the cluster index of the cell groups, all-clique-edges rounds and
  // the timed spreading loop of every step.
  bool timed = false;
  // -timing_driven: the plain rounds and loop, the loop re-timing the design on its schedule and
  // weighting the rebuilt edges by the step's timing weights.
  bool timingdriven = false;
  int phase = 9;            // placement state of a completed run
  // The scopes of each level side by side on up to maxthreads threads; every scope reads the
  // others where they stood when its level started, so the placement is the same at any count.
  bool parallel = false;
  // When set, called after each step with the clusters it numbered (currentMLGPlevel and
  // currentMLGPscope still the step's) to legalise their boxes; false ends the run.
  std::function<bool(const std::vector<uint64_t>& scope)> legalise;
};

// Objects of level index `level` when it is placed: clusters of that level, lower clusters not
// under one of them, bare components (and, with cell groups, the level-0 groups).
struct mllevel_objects {
  uint64_t components = 0, mlclusters = 0, clusters = 0;
  uint64_t total() const { return components + mlclusters + clusters; }
};
mllevel_objects count_level_objects(int64_t level, bool cellgroups, int step);

// The whole run after the command's checks; 1 completed (with its completion line), 0 after the
// ERROR line of the step that failed, the positions of earlier steps kept.
int global_mlplace_run(const mlplace_options& o, int step);
