// The top-down walk of the multi-level placers: first one level of the hierarchy over the whole
// core, then every cluster with members, from the highest index down, over its own box. Parents
// have higher indices than their members, so each cluster is placed after its parent and starts
// from the box its parent's step gave it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// One placement step with currentMLGPlevel / currentMLGPscope set; false ends the walk.
using mlplace_step = std::function<bool()>;

// Places level `level` (0-based), then walks the clusters. `marks` (one per cluster, resized and
// kept) holds those that are never a scope (1); the walk marks every scope it places. 1 when the
// walk completed, 0 when a step failed or the level layout ran out (its ERROR line).
int mlclusters_scope_walk(int step, int64_t level, std::vector<char>& marks, const mlplace_step& place);

// Called after the chosen level and after the last cluster of every level of the walk (the
// first index of that level), with the walk's level counter; false ends the walk. With it the
// steps of a level may be gathered and placed together: a level's clusters are all placed before
// the first of the next lower level is looked at.
using mlplace_level_end = std::function<bool(uint64_t counter)>;
int mlclusters_scope_walk(int step, int64_t level, std::vector<char>& marks, const mlplace_step& place,
                          const mlplace_level_end& levelend);
